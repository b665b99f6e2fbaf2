// The main window, the login and the start-up against the test cluster: a fresh parameter
// database (sql/param) lists the suite's dossier database, whose user has a real PostgreSQL role.
// The login's questions are answered through its hooks, message boxes through scripted prompts.

#include "data/KvDossierOpening.h"
#include "data/KvNotifications.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvRoles.h"
#include "data/KvSession.h"
#include "framework/FoBase.h"
#include "kit/Kv7ImageKvor.h"
#include "kit/KvDataFactModule.h"
#include "platform/Registry.h"
#include "platform/prompts/Prompts.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/theme/Theme.h"
#include "shell/Apropos.h"
#include "shell/ErrorLog.h"
#include "shell/ErrorSinkShell.h"
#include "shell/Login.h"
#include "shell/LoginDialogs.h"
#include "shell/MainFactForm.h"
#include "shell/MainRibbon.h"
#include "shell/VelmorApplication.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/shell/SessionScriptee.h"
#include "tests/support/PgTest.h"
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString kRoot = QStringLiteral("Racine!7");

QString Prefixe() {
    return QStringLiteral("mw%1_").arg(QCoreApplication::applicationPid());
}

int Port() {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    return p.port;
}

QString Valeur(TKvPgDataBase &db, const QString &sql) {
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(&db, sql));
    q->Execute();
    const QString v = q->Eof() ? QString() : q->AsString(0);
    q->Close();
    return v;
}

bool Attendre(const std::function<bool()> &f, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!f() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return f();
}

// One answer of the password window: an empty name cancels.
struct Paire {
    const char *User;
    const char *Password;
};

// An MDI window that may refuse to close.
class FenetreRetive : public QWidget {
public:
    bool Refuser = true;

protected:
    void closeEvent(QCloseEvent *e) override {
        if (Refuser)
            e->ignore();
        else
            e->accept();
    }
};

QString gParamDb;

TEST(LoginWindow, LabelledFieldsACancelButtonAndEscapeThatCancels) {
    TMotdePasseInfoParams params;
    for (bool parEchap : {false, true}) {
        std::unique_ptr<TFoKvMotdePasse> w(TFoBase::Create<TFoKvMotdePasse>(nullptr, &params, true));
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        auto *f = dynamic_cast<TFtKVMotDePasse *>(w->GetFrame());
        ASSERT_NE(f, nullptr);
        QStringList legendes;
        for (QLabel *l : w->findChildren<QLabel *>())
            legendes << l->text();
        EXPECT_TRUE(legendes.contains(QStringLiteral("Utilisateur"))) << legendes.join('|').toStdString();
        EXPECT_TRUE(legendes.contains(QStringLiteral("Mot de passe"))) << legendes.join('|').toStdString();
        ASSERT_NE(f->btAnnuler(), nullptr);
        EXPECT_EQ(f->btAnnuler()->text(), QStringLiteral("Annuler"));
        QTimer::singleShot(0, [&] {
            if (parEchap)
                QTest::keyClick(f->edMP(), Qt::Key_Escape);
            else
                f->btAnnuler()->click();
        });
        EXPECT_EQ(w->ShowModal(), mrCancel) << (parEchap ? "Escape" : "Annuler");
    }
}

} // namespace

// The parameter database with two dossiers (the suite's and another), accounts and the
// administrator password; a session connected to it.
class MainWindowDbTest : public PgDatabaseTest {
public:
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        try {
            gParamDb = VelmorTest::CreateParamDatabase(QStringLiteral("param_mw"));
        } catch (const std::exception &) {
            gParamDb.clear();
        }
    }
    static void TearDownTestSuite() {
        StopNotifListener();
        if (!gParamDb.isEmpty())
            VelmorTest::DropDatabase(gParamDb);
        PgDatabaseTest::TearDownTestSuite();
        VelmorTest::DropRolesWithPrefix(Prefixe());
    }

protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        ASSERT_FALSE(gParamDb.isEmpty()) << "the parameter database could not be made";
        ASSERT_TRUE(FDir.isValid());
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registre.ini")));
        LibererInfoUserDossier();
        QDir().mkpath(FDir.filePath(QStringLiteral("App")));
        FSession = InfoUserDossier();
        FSession->SetParamDbPath(QStringLiteral("127.0.0.1:%1/%2").arg(Port()).arg(gParamDb));
        ASSERT_TRUE(FSession->IBParam()->Connected());
        TKvPgDataBase &p = *FSession->IBParam();
        p.ExecuteDirect(QStringLiteral("TRUNCATE users, dossiers, sysdbapw RESTART IDENTITY"));
        p.ExecuteDirect(QStringLiteral("insert into sysdbapw (pwd) values ('%1')").arg(kRoot));
        FUser = Prefixe() + QStringLiteral("ali");
        p.ExecuteDirect(
            QStringLiteral("insert into dossiers (dossier, dbname, dbhost, dbport, observation) values "
                           "('Démo', '%1', '127.0.0.1', %2, 'Essai'), "
                           "('Autre', 'velmor_autre', '127.0.0.1', %2, '')")
                .arg(DbName())
                .arg(Port()));
        p.ExecuteDirect(QStringLiteral("insert into users (catdossier, username, motdepasse) values "
                                       "(1, '%1', 'pw1'), (1, 'MULTI', 'pw2'), (2, 'MULTI', 'pw2')")
                            .arg(FUser.toUpper()));
        FSession->loadParamRootPassWord();
        FAsked = 0;
        FChoix = 0;
        FNoms.clear();
        FLogin.MotDePasse = [this](QString &user, QString &pwd) {
            FNoms << user;
            if (FAsked >= int(FPaires.size()) || !*FPaires[size_t(FAsked)].User) {
                ++FAsked;
                return false;
            }
            const Paire &r = FPaires[size_t(FAsked++)];
            user = QString::fromUtf8(r.User);
            pwd = QString::fromUtf8(r.Password);
            return true;
        };
        FErreurs.Clear();
        FLogin.Dossier = [this](const TKvArrayInteger &ids, int32_t &chosen) {
            ++FChoix;
            FIdsOfferts = ids;
            chosen = FReponseChoix;
            return FReponseChoix > 0;
        };
    }

    void TearDown() override {
        LibererInfoUserDossier();
        TRegistry::SetStorageFile(QString());
    }

    // The suite's dossier gets one group, one open exercise and the login user with its role, all
    // written by the dossier's administration; the program then logs in as that user.
    void PreparerDossier() {
        auto db = ConnectAdmin();
        db->ExecuteDirect(QStringLiteral(
            "delete from sessioncontrol; delete from utilisateurs; delete from periodeclotures;"
            "insert into periodeclotures (nom, datedeb, datefin, actif, cloture) "
            "values ('2026', '2026-01-01', '2026-12-31', true, false);"
            "insert into usergroups (nom) values ('VENTE');"));
        db->ExecuteDirect(QStringLiteral("insert into utilisateurs (username, nom, usergroup_id) "
                                         "select '%1', 'Ali', id from usergroups where nom = 'VENTE' limit 1")
                              .arg(FUser.toUpper()));
        CreateUserInDataBase(*FSession, FUser.toUpper(), QStringLiteral("pw1"),
                             QStringLiteral("127.0.0.1:%1/%2").arg(Port()).arg(DbName()));
    }

    QTemporaryDir FDir;
    TInfoUserDossier *FSession = nullptr;
    QString FUser;
    std::vector<Paire> FPaires;
    int FAsked = 0;
    int FChoix = 0;
    int32_t FReponseChoix = 0;
    TKvArrayInteger FIdsOfferts;
    QStringList FNoms;
    TSessionScriptee FLogin;
    TErreursEnregistrees FErreurs; // what the application's handler is given
    QByteArray FCompte;
    const char *Compte() {
        FCompte = FUser.toUpper().toUtf8(); // the password window types names in upper case
        return FCompte.constData();
    }
};

// ---------------------------------------------------------------------------------------------
// The login table

struct CasLogin {
    const char *Nom;
    std::vector<Paire> Paires;
    int32_t ReponseChoix; // 0: the choice is cancelled
    bool Resultat;
    bool Admin;
    int32_t Dossier; // IdDossier after the login
    int Questions;
    int Choix;
    int EssaisRestants;
};

void PrintTo(const CasLogin &c, std::ostream *os) {
    *os << c.Nom;
}

class LoginTable : public MainWindowDbTest, public ::testing::WithParamInterface<CasLogin> {};

TEST_P(LoginTable, Login) {
    const CasLogin &c = GetParam();
    // "*" stands for the test's account, typed in lower case.
    const QByteArray compte = FUser.toLower().toUtf8();
    FPaires = c.Paires;
    for (Paire &p : FPaires)
        if (QByteArray(p.User) == "*")
            p.User = compte.constData();
    FReponseChoix = c.ReponseChoix;
    TScriptedPrompts prompts;
    TLogin login(*FSession, false);
    EXPECT_EQ(login.GetUserPassword(), c.Resultat);
    // Each refused pair says so with the tries left; the last one says why the program stops.
    const int echecs = TLogin::NombreEssais - c.EssaisRestants;
    ASSERT_EQ(prompts.Asked().size(), echecs);
    for (int i = 0; i < echecs; ++i) {
        const QString texte = prompts.Asked()[i].Text;
        EXPECT_EQ(prompts.Asked()[i].Kind, TPromptKind::Error);
        EXPECT_TRUE(texte.startsWith(QStringLiteral("Utilisateur ou mot de passe incorrect.")))
            << texte.toStdString();
        const int restants = TLogin::NombreEssais - i - 1;
        if (restants > 1)
            EXPECT_TRUE(texte.endsWith(QStringLiteral("Il reste %1 essais.").arg(restants)))
                << texte.toStdString();
        else if (restants == 1)
            EXPECT_TRUE(texte.endsWith(QStringLiteral("Il reste 1 essai."))) << texte.toStdString();
        else
            EXPECT_TRUE(texte.endsWith(QStringLiteral("Les 3 essais ont échoué : le programme s'arrête.")))
                << texte.toStdString();
    }
    EXPECT_EQ(FSession->SuperADmin(), c.Admin);
    if (c.Admin) {
        EXPECT_EQ(FSession->Username(), QStringLiteral("ADMIN"));
    }
    EXPECT_EQ(FSession->IdDossier(), c.Dossier);
    EXPECT_EQ(FAsked, c.Questions);
    EXPECT_EQ(FChoix, c.Choix);
    EXPECT_EQ(login.EssaisRestants(), c.EssaisRestants);
    EXPECT_FALSE(FSession->AbortVelmor());
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, LoginTable,
    ::testing::Values(
        CasLogin{"AdminAnyCase", {{"admin", "Racine!7"}}, 0, true, true, 0, 1, 0, 3},
        CasLogin{"PostgresAnyCase", {{"PoStGrEs", "Racine!7"}}, 0, true, true, 0, 1, 0, 3},
        CasLogin{"AdminRootCaseCounts",
                 {{"ADMIN", "racine!7"}, {"ADMIN", "RACINE!7"}, {"ADMIN", "x"}},
                 0,
                 false,
                 false,
                 0,
                 3,
                 0,
                 0},
        CasLogin{"WrongPasswordCostsATry", {{"*", "bad"}, {"*", "pw1"}}, 0, true, false, 1, 2, 0, 2},
        CasLogin{"ThreeWrongTriesEnd",
                 {{"MULTI", "a"}, {"MULTI", "b"}, {"MULTI", "c"}, {"MULTI", "pw2"}},
                 0,
                 false,
                 false,
                 0,
                 3,
                 0,
                 0},
        CasLogin{"CancelEnds", {{"", ""}}, 0, false, false, 0, 1, 0, 3},
        CasLogin{"CancelOnSecondTryEnds", {{"MULTI", "bad"}, {"", ""}}, 0, false, false, 0, 2, 0, 2},
        CasLogin{"OneDossierNoChoice", {{"*", "pw1"}}, 0, true, false, 1, 1, 0, 3},
        CasLogin{"SeveralDossiersChoice", {{"multi", "pw2"}}, 2, true, false, 2, 1, 1, 3},
        CasLogin{"CancelledChoiceIsNotCounted",
                 {{"MULTI", "pw2"}, {"MULTI", "pw2"}, {"MULTI", "pw2"}, {"MULTI", "pw2"}, {"", ""}},
                 0,
                 false,
                 false,
                 0,
                 5,
                 4,
                 3}),
    [](const ::testing::TestParamInfo<CasLogin> &i) { return std::string(i.param.Nom); });

TEST_F(MainWindowDbTest, SecondTryShowsTheNameJustTyped) {
    FPaires = {{"MULTI", "bad"}, {"", ""}};
    TScriptedPrompts prompts;
    TLogin(*FSession, false).GetUserPassword();
    EXPECT_EQ(prompts.Asked().size(), 1) << "the refused pair is told";
    ASSERT_EQ(FNoms.size(), 2);
    EXPECT_EQ(FNoms[0], QStringLiteral("ADMIN")); // no stored name yet
    EXPECT_EQ(FNoms[1], QStringLiteral("MULTI"));
    // A successful login stores the name for the next run.
    FPaires = {{"multi", "pw2"}};
    FReponseChoix = 1;
    FAsked = 0;
    EXPECT_TRUE(TLogin(*FSession, false).GetUserPassword());
    EXPECT_EQ(FSession->DefaultUserName(), QStringLiteral("MULTI"));
    EXPECT_EQ(FIdsOfferts.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Start-up, re-login and shutdown

TEST_F(MainWindowDbTest, StartUpReachesTheMainWindowWithTheDossierOpen) {
    PreparerDossier();
    FPaires = {{Compte(), "pw1"}};
    TScriptedPrompts prompts;
    auto datafact = std::make_unique<TDatafact>();
    auto w = std::make_unique<TMainFactForm>();
    int arrets = 0;
    w->OnArret = [&] { ++arrets; };
    // The customer display is offered once the dossier is open, over the main window.
    QList<QWidget *> ecrans;
    const auto ecranAvant = std::exchange(ServicesCommandes().OuvrirEcranClientAuDossier,
                                          [&](QWidget *AOwner) { ecrans << AOwner; });
    w->show();
    ASSERT_TRUE(Attendre([&] { return w->DossierOuvert() || FSession->AbortVelmor(); }));
    ASSERT_FALSE(FSession->AbortVelmor()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ecrans, QList<QWidget *>({w.get()}));
    ServicesCommandes().OuvrirEcranClientAuDossier = ecranAvant;
    EXPECT_TRUE(w->RibbonMain()->isEnabled());
    // The ribbon was rebuilt for the dossier: a plain accounting button is reachable, an active
    // tab is shown.
    EXPECT_TRUE(w->ActionAccessible(QStringLiteral("comptabilite.balance")));
    ASSERT_NE(w->Ruban()->Ribbon()->ActiveTab(), nullptr);
    EXPECT_TRUE(w->Ruban()->Ribbon()->ActiveTab()->Visible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Velmor — Démo [2026]"));
    EXPECT_EQ(Valeur(*datafact->IbFacturation(), QStringLiteral("select current_user")), FUser.toUpper());
    EXPECT_EQ(w->MdiArea()->viewMode(), QMdiArea::TabbedView);
    EXPECT_EQ(FAsked, 1);

    // The about window shows the user and the dossier with its exercise.
    {
        std::unique_ptr<TFoApropos> a(TFoBase::Create<TFoApropos>(w.get(), nullptr, true));
        EXPECT_EQ(a->lBUser()->text(), FUser.toUpper());
        EXPECT_EQ(a->LbDossier()->text(), QStringLiteral("Démo [2026]"));
        EXPECT_EQ(a->ImageKvor()->titre(), QStringLiteral("VELMOR 7 version 7.0.0"));
        EXPECT_TRUE(a->ImageKvor()->version().isEmpty()) << "no placeholder under the title";
        EXPECT_TRUE(a->ImageKvor()->copyright().isEmpty());
    }
    // The command opens it modally over the main window.
    {
        QString vu;
        QTimer::singleShot(0, [&] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                vu = (dynamic_cast<TFoApropos *>(m) ? QStringLiteral("TFoApropos ")
                                                    : QStringLiteral("autre ")) +
                     m->windowTitle();
                m->close();
            }
        });
        RegistreActions().Executer(QStringLiteral("dossiers.a-propos"));
        EXPECT_EQ(vu, QStringLiteral("TFoApropos A propos"));
    }

    // A re-login while the parameter database cannot be reached fails that login only.
    FSession->IBParam()->SetConnected(false);
    FSession->SetParamDbPath(QStringLiteral("127.0.0.1:1/nowhere"));
    FPaires = {{Compte(), "pw1"}};
    FAsked = 0;
    prompts.Add(TPromptResult::OK);
    w->OuvrirDossier();
    EXPECT_FALSE(FSession->AbortVelmor());
    EXPECT_TRUE(w->DossierOuvert());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(FSession->Username(), FUser.toUpper());
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_TRUE(prompts.Asked()[0].Text.startsWith(QStringLiteral("Base de données param non connectée")));

    // A transaction left open by an interrupted operation is rolled back at shutdown, never kept.
    FErreurs.Clear();
    ExecAdmin(QStringLiteral("create table if not exists t_fermeture (x integer);"
                             "grant insert on t_fermeture to public"));
    TKvPgDataBase *db = datafact->IbFacturation();
    db->BeginTransaction();
    db->ExecuteDirect(QStringLiteral("insert into t_fermeture values (1)"));
    EXPECT_TRUE(w->close());
    EXPECT_EQ(arrets, 1);
    w.reset();
    EXPECT_FALSE(db->Connected());
    EXPECT_EQ(Valeur(*Connect(), QStringLiteral("select count(*) from t_fermeture")), QStringLiteral("0"));
    ASSERT_EQ(FErreurs.Rapports.size(), 1);
    EXPECT_TRUE(FErreurs.Rapports[0].Message.startsWith(QStringLiteral("Transaction non terminée annulée")));
    EXPECT_EQ(FErreurs.Rapports[0].Contexte, QStringLiteral("Fermeture de l'application"));
    EXPECT_FALSE(FErreurs.Rapports[0].Montre) << "logged at shutdown, not shown";
    datafact.reset();
}

// Opening another dossier stops when a window refuses to close: the dossier stays connected.
TEST_F(MainWindowDbTest, OtherDossierStopsWhenAWindowRefusesToClose) {
    PreparerDossier();
    FPaires = {{Compte(), "pw1"}};
    TScriptedPrompts prompts;
    auto datafact = std::make_unique<TDatafact>();
    auto w = std::make_unique<TMainFactForm>();
    w->OnArret = [] {};
    w->show();
    ASSERT_TRUE(Attendre([&] { return w->DossierOuvert() || FSession->AbortVelmor(); }));
    auto *retive = new FenetreRetive;
    w->MdiArea()->addSubWindow(retive)->show();
    FAsked = 0;
    w->OuvrirDossier();
    EXPECT_EQ(FAsked, 0); // no login was asked
    EXPECT_TRUE(w->DossierOuvert());
    EXPECT_TRUE(retive->isVisible());
    EXPECT_FALSE(FermetureEnCours);
    retive->Refuser = false;
    EXPECT_TRUE(w->close());
    w.reset();
    datafact.reset();
}

// The server ends the dossier's session (a restart, an administrator): the user is told in
// French and offered to reconnect in place. Reconnecting keeps every open window and puts the
// server context back on the new session; a reconnection that fails is said and asked again;
// quitting closes without further questions.
TEST_F(MainWindowDbTest, ALostConnectionIsOfferedAgainInPlace) {
    PreparerDossier();
    enum class Fin { Reconnecte, EchecPuisQuitte, Quitte };
    for (const Fin fin : {Fin::Reconnecte, Fin::EchecPuisQuitte, Fin::Quitte}) {
        SCOPED_TRACE(int(fin));
        LibererInfoUserDossier();
        FSession = InfoUserDossier();
        FSession->SetParamDbPath(QStringLiteral("127.0.0.1:%1/%2").arg(Port()).arg(gParamDb));
        FSession->loadParamRootPassWord();
        FPaires = {{Compte(), "pw1"}};
        FAsked = 0;
        TScriptedPrompts prompts;
        auto datafact = std::make_unique<TDatafact>();
        auto w = std::make_unique<TMainFactForm>();
        w->OnArret = [] {};
        w->show();
        ASSERT_TRUE(Attendre([&] { return w->DossierOuvert() || FSession->AbortVelmor(); }));
        ASSERT_FALSE(FSession->AbortVelmor()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
        auto *fenetre = new FenetreRetive;
        fenetre->Refuser = false;
        w->MdiArea()->addSubWindow(fenetre)->show();
        TKvPgDataBase *db = datafact->IbFacturation();
        const QString periode =
            Valeur(*db, QStringLiteral("select current_setting('velmor.codeperiode', true)"));
        ASSERT_FALSE(periode.isEmpty());
        const QString pid = Valeur(*db, QStringLiteral("select pg_backend_pid()"));
        // the server's administration ends the session
        EXPECT_EQ(
            Valeur(*ConnectAdmin(), QStringLiteral("select pg_terminate_backend(%1, 10000)::text").arg(pid)),
            QStringLiteral("true"));
        try {
            Valeur(*db, QStringLiteral("select 1"));
            ADD_FAILURE() << "the session was ended";
        } catch (const EKvPostgreSQLError &e) {
            EXPECT_EQ(e.Message(), EKvPostgreSQLError::TexteConnexionPerdue());
        }
        ASSERT_TRUE(db->ConnectionLost());
        // The windows' next statements on the ended link say the same, and no error box repeats
        // it before or behind the offer to reconnect.
        std::optional<EKvPostgreSQLError> suivante;
        try {
            Valeur(*db, QStringLiteral("select 2"));
        } catch (const EKvPostgreSQLError &e) {
            suivante = e;
        }
        ASSERT_TRUE(suivante);
        EXPECT_EQ(suivante->Message(), EKvPostgreSQLError::TexteConnexionPerdue());
        EXPECT_EQ(suivante->Kind(), TKvPgErrorKind::ConnectionLost);
        EXPECT_TRUE(ErreurDeConnexionPerdueProposee(*suivante));
        if (fin == Fin::EchecPuisQuitte)
            db->SetPort(1); // nothing listens there: the reconnection fails
        prompts.Add(fin == Fin::Quitte ? TPromptResult::No : TPromptResult::Yes);
        if (fin == Fin::EchecPuisQuitte)
            prompts.Add(TPromptResult::No);
        else if (fin == Fin::Reconnecte)
            prompts.Add(TPromptResult::OK);
        w->ApplicationIdle();
        w->ApplicationIdle(); // a second pass asks nothing more
        EXPECT_EQ(prompts.Remaining(), 0);
        EXPECT_TRUE(prompts.Unexpected().isEmpty()) << prompts.Unexpected().value(0).Text.toStdString();
        ASSERT_FALSE(prompts.Asked().isEmpty());
        EXPECT_TRUE(prompts.Asked()[0].Text.startsWith(EKvPostgreSQLError::TexteConnexionPerdue()));
        if (fin == Fin::Reconnecte) {
            ASSERT_EQ(prompts.Asked().size(), 2);
            EXPECT_EQ(prompts.Asked()[1].Text,
                      QStringLiteral("La connexion au serveur de données est rétablie."));
            EXPECT_TRUE(db->Connected());
            EXPECT_FALSE(ErreurDeConnexionPerdueProposee(*suivante)) << "a link up again: errors are shown";
            EXPECT_NE(Valeur(*db, QStringLiteral("select pg_backend_pid()")), pid);
            EXPECT_EQ(Valeur(*db, QStringLiteral("select current_setting('velmor.codeperiode', true)")),
                      periode);
            EXPECT_EQ(Valeur(*db, QStringLiteral("select current_user")), FUser.toUpper());
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(fenetre->isVisible());
            EXPECT_TRUE(w->close());
        } else {
            if (fin == Fin::EchecPuisQuitte) {
                ASSERT_EQ(prompts.Asked().size(), 2);
                EXPECT_TRUE(prompts.Asked()[1].Text.startsWith(
                    QStringLiteral("La reconnexion au serveur de données a échoué")));
            }
            EXPECT_FALSE(w->isVisible());
        }
        w.reset();
        datafact.reset();
    }
}

// A failed login at start-up stops the program (the abort flag) and opens nothing.
TEST_F(MainWindowDbTest, CancelledStartUpLoginStops) {
    FPaires = {{"", ""}};
    auto w = std::make_unique<TMainFactForm>();
    w->OnArret = [] {};
    ASSERT_TRUE(Attendre([&] { return FSession->AbortVelmor(); }, 5000));
    EXPECT_FALSE(w->DossierOuvert());
    EXPECT_EQ(FAsked, 1);
}

// ---------------------------------------------------------------------------------------------
// Without a database

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registre.ini")));
        LibererInfoUserDossier();
        RechargementDemande = false;
    }
    void TearDown() override {
        LibererInfoUserDossier();
        TRegistry::SetStorageFile(QString());
    }
    QTemporaryDir FDir;
    TSessionScriptee FLogin; // the start-up login of these windows is cancelled (no database here)
};

TEST_F(MainWindowTest, ReplicationWarningOncePerDossier) {
    TMainFactForm w;
    w.OnArret = [] {};
    TInfoUserDossier *s = InfoUserDossier();
    s->SetSymIdentiteAbsente(true);
    s->SetNomDossier(QStringLiteral("Démo"));
    TScriptedPrompts prompts({TPromptResult::No, TPromptResult::No});
    w.SignalerSymIdentiteAbsente();
    w.SignalerSymIdentiteAbsente();
    s->SetNomDossier(QStringLiteral("DÉMO")); // the same dossier, another case
    w.SignalerSymIdentiteAbsente();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked()[0].Buttons, pbYesNo);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("« Démo »")));
    s->SetNomDossier(QStringLiteral("Autre"));
    w.SignalerSymIdentiteAbsente();
    EXPECT_EQ(prompts.Asked().size(), 2);
    s->SetSymIdentiteAbsente(false);
    s->SetNomDossier(QStringLiteral("Troisième"));
    w.SignalerSymIdentiteAbsente();
    EXPECT_EQ(prompts.Asked().size(), 2);
}

// Replication batches reach the window as its private message, once the current event is over;
// the indicator shows the last state.
TEST_F(MainWindowTest, ReplicationEventsLightTheIndicatorAfterTheCurrentEvent) {
    TMainFactForm w;
    w.OnArret = [] {};
    auto *indicateur = w.findChild<QLabel *>(QStringLiteral("IndicateurEvenements"));
    ASSERT_NE(indicateur, nullptr);
    IIndicateurEvenements &evenements = w;
    evenements.EvenementsLivres(true);
    evenements.EvenementsLivres(false);
    EXPECT_TRUE(indicateur->styleSheet().isEmpty()) << "the message waits for the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(indicateur->styleSheet(), QStringLiteral("background: green; border-radius: 6px"));
    evenements.EvenementsLivres(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(indicateur->styleSheet(), QStringLiteral("background: red; border-radius: 6px"));
}

TEST_F(MainWindowTest, RefusedCloseKeepsTheWindowAndClearsTheClosingFlag) {
    TMainFactForm w;
    int arrets = 0;
    w.OnArret = [&] { ++arrets; };
    w.show();
    auto *retive = new FenetreRetive;
    w.MdiArea()->addSubWindow(retive)->show();
    auto *docile = new QWidget;
    w.MdiArea()->addSubWindow(docile)->show();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(FermetureEnCours);
    EXPECT_EQ(arrets, 0);
    EXPECT_TRUE(retive->isVisible());
    retive->Refuser = false;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(arrets, 1);
}

// Closing a tab hands over to its neighbour: the next tab, or the previous one after the last
// (never the first tab of all). A refused closing leaves the tabs as they were.
TEST_F(MainWindowTest, ClosingATabActivatesItsNeighbour) {
    TMainFactForm w;
    w.show();
    QList<QMdiSubWindow *> tabs;
    for (int i = 0; i < 5; ++i) {
        auto *f = new QWidget;
        f->setWindowTitle(QString::number(i));
        f->setAttribute(Qt::WA_DeleteOnClose);
        tabs << w.MdiArea()->addSubWindow(f);
        tabs.last()->setAttribute(Qt::WA_DeleteOnClose);
        tabs.last()->show();
    }
    auto fermer = [&](int i) {
        w.MdiArea()->setActiveSubWindow(tabs[i]);
        QCoreApplication::processEvents();
        tabs[i]->close();
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
        QMdiSubWindow *active = w.MdiArea()->activeSubWindow();
        return active ? active->windowTitle() : QString();
    };
    EXPECT_EQ(fermer(4), QStringLiteral("3")) << "the last tab: its left neighbour";
    EXPECT_EQ(fermer(1), QStringLiteral("2")) << "a middle tab: its right neighbour";
    auto *retive = new FenetreRetive;
    retive->setWindowTitle(QStringLiteral("R"));
    QMdiSubWindow *r = w.MdiArea()->addSubWindow(retive);
    r->show();
    w.MdiArea()->setActiveSubWindow(r);
    QCoreApplication::processEvents();
    r->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.MdiArea()->activeSubWindow(), r) << "a refused closing changes nothing";
    retive->Refuser = false;
}

TEST_F(MainWindowTest, ExactlyOneReloadMessageAndTheFatalClose) {
    TMainFactForm w;
    w.OnArret = [] {};
    // Created with a reload posted: the idle pass runs the login at once (cancelled here).
    int asked = 0;
    FLogin.MotDePasse = [&](QString &, QString &) {
        ++asked;
        return false;
    };
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(InfoUserDossier()->AbortVelmor());
}

TEST_F(MainWindowTest, ParamDatabaseComesFromTheRegistryElseTheCluster) {
    // The cluster's variables are put back for the tests that follow.
    struct Sauve {
        QByteArray h = qgetenv("VELMOR_PGHOST"), p = qgetenv("VELMOR_PGPORT"), d = qgetenv("VELMOR_PARAM_DB");
        ~Sauve() {
            qputenv("VELMOR_PGHOST", h);
            qputenv("VELMOR_PGPORT", p);
            qputenv("VELMOR_PARAM_DB", d);
        }
    } sauve;
    qputenv("VELMOR_PGHOST", "10.1.2.3");
    qputenv("VELMOR_PGPORT", "6543");
    qputenv("VELMOR_PARAM_DB", "velmor_param");
    EXPECT_EQ(CheminBaseParamDemarrage(), QStringLiteral("10.1.2.3:6543/velmor_param"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TInfoUserDossier::CleRegistre, true));
    reg.WriteString(QStringLiteral("ParamDBPath"), QStringLiteral("srv:5432/param"));
    EXPECT_EQ(CheminBaseParamDemarrage(), QStringLiteral("srv:5432/param"));
}

// ---------------------------------------------------------------------------------------------
// The banner

TEST(Banner, GeometryOfTheTextLines) {
    Tkv7ImageKvor b;
    b.resize(876, 548);
    b.Settitre(QStringLiteral("VELMOR 7"));
    b.Setversion(QStringLiteral(" version 7.0.0"));
    b.Setcopyright(QStringLiteral("(c)"));
    b.Setdescription4(QString());
    b.Setindex11(0), b.Setindex12(1), b.Setindex13(2);
    QImage img(876, 548, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    b.Dessiner(p);
    p.end();
    const auto &l = b.LignesDessinees();
    ASSERT_EQ(l.size(), 6); // title, version, three descriptions, copyright
    EXPECT_EQ(l[0].Texte, QStringLiteral("VELMOR 7"));
    EXPECT_EQ(l[0].Rect.top(), 54 + 0);
    for (const auto &ligne : l)
        EXPECT_LE(ligne.Rect.right(), 833) << ligne.Texte.toStdString();
    EXPECT_EQ(l.last().Texte, QStringLiteral("(c)"));
    EXPECT_EQ(l.last().Rect.top(), 548 - 54);
    // Without a skin the banner takes the palette's colours: never a black banner with black text.
    EXPECT_NE(img.pixel(400, 300), qRgb(0, 0, 0));
    EXPECT_EQ(b.TitleColor(), Theme::CouleursParDefaut().HeaderText);
    EXPECT_NE(b.TitleColor(), QColor(img.pixel(400, 300)));
}

TEST(Banner, LongDescriptionStartsAtZero) {
    Tkv7ImageKvor b;
    b.resize(200, 300);
    b.Setdescription1(QString(200, QLatin1Char('W')));
    QImage img(200, 300, QImage::Format_ARGB32);
    QPainter p(&img);
    b.Dessiner(p);
    p.end();
    bool trouve = false;
    for (const auto &ligne : b.LignesDessinees())
        if (ligne.Texte.startsWith(QLatin1String("WWW"))) {
            trouve = true;
            EXPECT_EQ(ligne.Rect.left(), 0);
        }
    EXPECT_TRUE(trouve);
    EXPECT_FALSE(Tkv7ImageKvor::GetVersion().isEmpty());
}
