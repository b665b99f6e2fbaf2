// The administration of dossiers over a real parameter database and the test server, offscreen:
// the connection record (the name a path proposes, the question before overwriting, edit mode,
// the registration by AddDossier and EdiTDossier, the wizard's own dossier, cancelling), the
// dossier list (remembered selection, removal, opening and closing, maintenance on the row's own
// server, buttons and their catalogue links, the administrator's password) and the backup and
// restore windows (refusals, tool failures, the provisional database, the new dossier's rows,
// re-entry). Databases made here carry the prefix of this test process and are dropped at the end.

#include "admin/FicheConnexion.h"
#include "admin/ListDossiers.h"
#include "admin/SauveBackup.h"
#include "admin/UserEdit.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvScramVerifier.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/KvUserAccessHelpers.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/LoginDialogs.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <gtest/gtest.h>

namespace {

// Drives the dossier administration windows against real databases, playing the user from inside
// the test. A modal window blocks its caller, so its reaction is armed beforehand with
// AdmQuandModale(), and prompts take their answers from a script prepared in order. Each test
// starts from emptied parameter tables, a new session and a registry file of its own, while the
// parameter database and the dossier database serve the whole suite. Names of databases and roles
// begin with the process id built here, so two runs on one server do not collide. Databases are
// noted by name when planned and dropped after the last test, before the roles.
QString AdmPrefixe() {
    return QStringLiteral("va%1_").arg(QCoreApplication::applicationPid());
}

// Neither the result nor the reason text of Server() is looked at, so callers rely on a set-up
// that has already reached the server.
VelmorTest::ServerParams AdmServeur() {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    return p;
}

// Builds the short host:port/database form, without a scheme. The record and the restore take it
// as it is, and messages quote it, so tests compare against this same text.
QString AdmChemin(const QString &ADb) {
    const auto p = AdmServeur();
    return QStringLiteral("%1:%2/%3").arg(p.host).arg(p.port).arg(ADb);
}

// Asks from the "postgres" database, because pg_database lists the whole cluster and the base in
// question may not exist. The name is matched exactly, case included. The connection ends with the
// call, so it never stands in the way of a later drop.
bool AdmBaseExiste(const QString &ANom) {
    auto c = VelmorTest::Connection(QStringLiteral("postgres"));
    auto q = TKvPgSql::CreateRead(c.get(), QStringLiteral("select 1 from pg_database where datname = :n"));
    q->ParamByName(QStringLiteral("n"))->SetAsString(ANom);
    q->Execute();
    return !q->Eof();
}

// First column of the first row as text. The marker "<aucune>" tells a result without rows from an
// empty value.
QString AdmScalaire(TKvPgDataBase *ADb, const QString &ASql) {
    auto q = TKvPgSql::CreateRead(ADb, ASql);
    q->Execute();
    return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
}

// Replaces the content of a file that exists. The assertion leaves only this helper, so a caller
// goes on even if the file could not be opened.
void AdmEcrireFichier(const QString &AFichier, const QByteArray &AContenu, bool AExecutable = false) {
    QFile f(AFichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AContenu);
    f.close();
    // Without the execute right the shell scripts written in place of pg_restore could not be
    // started.
    if (AExecutable)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Runs AProc on a window of class W once it is shown modally.
template <class W> void AdmQuandModale(std::function<void(W *)> AProc) {
    // On the heap because it must outlive this function, which returns before the modal window is
    // opened.
    auto *t = new QTimer;
    // With a zero interval it fires on each turn of the event loop, including the loop the modal
    // window runs for itself, which is the only one turning at that time.
    t->setInterval(0);
    QObject::connect(t, &QTimer::timeout, t, [t, AProc] {
        // Another modal window is ignored and the wait goes on, so reactions for two different
        // classes can be armed together and each meets its own window.
        if (auto *w = dynamic_cast<W *>(QApplication::activeModalWidget())) {
            // Stopped before AProc runs: AProc may turn the event loop again, and a timer still
            // active would then start it a second time on the same window.
            t->stop();
            t->deleteLater();
            AProc(w);
        }
    });
    t->start();
}

// The texts of the prompts shown so far, in order, for comparisons and for failure messages.
QStringList AdmTextes(const TScriptedPrompts &APrompts) {
    QStringList r;
    for (const TPromptRequest &q : APrompts.Asked())
        r << q.Text;
    return r;
}

} // namespace

// Fixture over two databases shared by the suite: the dossier database of the base class and a
// parameter database made once. What changes from test to test is rebuilt in SetUp: table rows,
// session, registry file and temporary directory.
class DossiersAdministration : public PgDossierTest {
public:
    static void SetUpTestSuite() {
        PgDossierTest::SetUpTestSuite();
        try {
            // A failure is kept as an empty name and not raised here; SetUp then reports it in
            // each test with a clear message.
            FParam = VelmorTest::CreateParamDatabase(QStringLiteral("param_adm"));
        } catch (const std::exception &) {
            FParam.clear();
        }
    }
    static void TearDownTestSuite() {
        for (const QString &b : Autres())
            JournaliserBase(b);
        if (!FParam.isEmpty())
            VelmorTest::DropDatabase(FParam);
        FParam.clear();
        PgDossierTest::TearDownTestSuite();
        // Roles go last: PostgreSQL refuses to drop a role that still owns objects or holds rights
        // in some database.
        VelmorTest::DropRolesWithPrefix(AdmPrefixe());
    }

protected:
    // The names to drop at the end of the suite. The list may hold names that were never created,
    // which the IF EXISTS of the drop accepts.
    static QStringList &Autres() {
        static QStringList list;
        return list;
    }
    // FORCE ends the connections still open on the database, which would otherwise block the drop.
    // An error is reported as a failure and goes no further, so the remaining names are still
    // dropped.
    static void JournaliserBase(const QString &ABase) {
        try {
            VelmorTest::AdminExec(QStringLiteral("postgres"),
                                  QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(ABase));
        } catch (const Exception &e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
    }
    // Only reserves a name, it creates nothing. Noting it before the database exists means it is
    // dropped even when the test stops halfway.
    static QString NouvelleBase(const QString &AStem) {
        const QString nom = AdmPrefixe() + AStem;
        Autres() << nom;
        return nom;
    }

    void SetUp() override {
        PgDossierTest::SetUp();
        // The base set-up returns normally after a skip or a fatal failure, so this keeps the rest
        // from running without a server.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_FALSE(FParam.isEmpty()) << "the parameter database could not be made";
        ASSERT_TRUE(FDir.isValid());
        // Settings such as the remembered dossier go to a file in the test's own directory, so
        // none passes from one test to the next or into the user's own settings.
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registre.ini")));
        // Released and asked for again, so no login, path or dossier id of an earlier test
        // survives in the session.
        LibererInfoUserDossier();
        session = InfoUserDossier();
        session->SetLogPath(FDir.filePath(QStringLiteral("Logs")));
        // The path has to be set before the parameter connection is used, since the next line
        // requires that connection to be open.
        session->SetParamDbPath(AdmChemin(FParam));
        ASSERT_TRUE(session->IBParam()->Connected());
        // RESTART IDENTITY makes the ids begin again, and CASCADE also empties the tables that
        // refer to these two.
        session->IBParam()->ExecuteDirect(
            QStringLiteral("TRUNCATE users, dossiers RESTART IDENTITY CASCADE; DELETE FROM sysdbapw"));
        // An administrator's password left in this file by an earlier test would change the tests
        // that depend on none being known.
        QFile::remove(AdminPasswordFile());
        // A global flag; the closing tests read it to see whether a new login was asked for.
        RechargementDemande = false;
    }
    void TearDown() override {
        // The function put here by a test captures that test's local variables by reference, so it
        // must not stay callable after the test.
        ServicesCommandes().AssistantCommercial = nullptr;
        // The guarded pointer is null if the window has already gone, and deleting null does
        // nothing. The window goes before the session it works with.
        delete liste.data();
        QCoreApplication::processEvents();
        LibererInfoUserDossier();
        TRegistry::SetStorageFile(QString());
        PgDossierTest::TearDown();
    }

    // A dossier row of the parameter database, with login rows; its id.
    int Dossier(const QString &ANom, const QString &ABase, const QStringList &AUsers = {},
                const QString &AObservation = QString()) {
        // Short form for a dossier that lives on the test server itself.
        const auto serveur = AdmServeur();
        return Dossier(ANom, ABase, AUsers, AObservation, serveur.port, serveur.host);
    }
    int Dossier(const QString &ANom, const QString &ABase, const QStringList &AUsers,
                const QString &AObservation, int APort, const QString &AHost) {
        // An insert run as a read, because "returning id" gives back a row to fetch.
        auto q = TKvPgSql::CreateRead(
            session->IBParam(),
            QStringLiteral("insert into dossiers (dossier, dbname, dbhost, dbport, observation) "
                           "values (:n, :b, :h, :p, :o) returning id"));
        q->ParamByName(QStringLiteral("n"))->SetAsString(ANom);
        q->ParamByName(QStringLiteral("b"))->SetAsString(ABase);
        q->ParamByName(QStringLiteral("h"))->SetAsString(AHost);
        q->ParamByName(QStringLiteral("p"))->SetAsInteger(APort);
        q->ParamByName(QStringLiteral("o"))->SetAsString(AObservation);
        q->Execute();
        const int id = q->AsInt32(0);
        for (const QString &u : AUsers) {
            // The stored password is the same short text for each login; the restore test later
            // connects with it to prove that the restored user can open the new base.
            auto i = TKvPgSql::CreateWrite(
                session->IBParam(),
                QStringLiteral("insert into users (catdossier, username, motdepasse) values (:d, :u, 'x')"));
            i->ParamByName(QStringLiteral("d"))->SetAsInteger(id);
            i->ParamByName(QStringLiteral("u"))->SetAsString(u);
            i->Execute();
        }
        return id;
    }
    // For count queries. The marker for "no row" is not a number and would come out as 0.
    int Compte(const QString &ASql) { return AdmScalaire(session->IBParam(), ASql).toInt(); }
    // Writes the remembered dossier straight into the registry, as if an earlier run had left it.
    static void Retenir(int AId) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(TInfoUserDossier::CleRegistre, true));
        reg.WriteInteger(QStringLiteral("Codedossier"), AId);
    }
    // Gives -1 when nothing is remembered, which differs from the 0 stored once the last dossier
    // is removed.
    static int Retenu() {
        TRegistry reg;
        reg.OpenKey(TInfoUserDossier::CleRegistre, true);
        return reg.ValueExists(QStringLiteral("Codedossier")) ? reg.ReadInteger(QStringLiteral("Codedossier"))
                                                              : -1;
    }

    TFrKvListeDossiers *OuvrirListe() {
        // The previous window goes first, so at most one list exists; a frame returned by an
        // earlier call is no longer valid after this.
        delete liste.data();
        liste = TFoBase::Create<TFoKvListDossiers>(nullptr, nullptr, true);
        return liste->Liste();
    }
    static QStringList Elements(QListWidget *AListe) {
        QStringList r;
        for (int i = 0; i < AListe->count(); ++i)
            r << AListe->item(i)->text();
        return r;
    }

    // The superuser's password of the cluster, from the client library's password file, where the
    // program reads it (the copy through the server needs it).
    void DonnerMotDePasseSuperUtilisateur() {
        QFile pgpass(qEnvironmentVariable("PGPASSFILE"));
        ASSERT_TRUE(pgpass.open(QIODevice::ReadOnly));
        // A line of the password file reads host:port:database:user:password. Taking everything
        // from the fifth field on keeps a password whole even if it contains a colon. Only the
        // first line is used.
        const QString mdp = QString::fromUtf8(pgpass.readLine()).trimmed().section(QLatin1Char(':'), 4);
        AdmEcrireFichier(SuperUserPasswordFile(), mdp.toUtf8() + '\n');
        QFile::setPermissions(SuperUserPasswordFile(), QFile::ReadOwner | QFile::WriteOwner);
        // Drops the value held in memory, so that the next need for it reads the file just
        // written.
        OublierSuperUserPassword();
    }

    // Shared by the suite; an empty name means that the parameter database could not be made.
    static inline QString FParam;
    QTemporaryDir FDir;
    // Not owned here: valid from SetUp until LibererInfoUserDossier(), and to be fetched again
    // after that.
    TInfoUserDossier *session = nullptr;
    // A guarded pointer, since the window may be destroyed by its own closing before the fixture
    // deletes it.
    QPointer<TFoKvListDossiers> liste;
};

// ---------------------------------------------------------------------------------------------
// Connection record

TEST(FicheConnexionNom, APathProposesItsDatabaseNameUpToTheFirstDot) {
    // A full address is reduced to what follows its last slash and then cut at the first dot, so
    // ".../stock.db" gives "stock". Blanks around the path are dropped, a bare name passes
    // unchanged and a blank path gives an empty name.
    const struct {
        const char *chemin, *nom;
    } cas[] = {
        {"postgres://127.0.0.1:5432/stock.db", "stock"},
        {"gestion2024", "gestion2024"},
        {"  postgresql://10.0.0.2:5433/compta  ", "compta"},
        {"stock.db", "stock"},
        {"   ", ""},
    };
    for (const auto &c : cas)
        EXPECT_EQ(NomActiviteDepuisChemin(QLatin1String(c.chemin)), QLatin1String(c.nom)) << c.chemin;
}

TEST_F(DossiersAdministration, TheNameFollowsThePathOfTheTabShown) {
    TFicheConnexionInfoParams p;
    // FileNew opens the record to add a dossier; false opens it to edit one.
    p.FileNew = true;
    std::unique_ptr<TFoKvFicheConnexion> w(TFoBase::Create<TFoKvFicheConnexion>(
        nullptr, &p, true, InfoParamsClassOf<TFicheConnexionInfoParams>()));
    TFrKvFicheConnexion *f = w->Fiche();
    // Tab 0 takes the path of a database that exists, tab 1 the path of one to be created. Each
    // has its own path field, and only the one shown feeds the name.
    EXPECT_EQ(f->GTop()->ItemIndex(), 0);
    EXPECT_FALSE(f->ItmExisteDeja()->Visible());
    EXPECT_TRUE(f->chkLancerAssistant()->isChecked());
    f->GTop()->SetItemIndex(1);
    f->EditDbNewPath()->setText(QStringLiteral("postgres://127.0.0.1:5432/stock.db"));
    // The name is an entry in capitals.
    EXPECT_EQ(f->EditNomActivite()->text(), QStringLiteral("STOCK"));
    f->EditDbNewPath()->setText(QStringLiteral("gestion2024"));
    EXPECT_EQ(f->EditNomActivite()->text(), QStringLiteral("GESTION2024"));
    // The first tab's path does not speak while the second tab is shown.
    f->EditDbPath()->setText(QStringLiteral("autre"));
    EXPECT_EQ(f->EditNomActivite()->text(), QStringLiteral("GESTION2024"));
}

TEST_F(DossiersAdministration, ANewPathThatAnswersIsOverwrittenOnlyAfterYes) {
    // The suite's own dossier answers: the record asks before anything, No keeps all as it was.
    const QString chemin = AdmChemin(DbName());
    TFicheConnexionInfoParams p;
    p.FileNew = true;
    std::unique_ptr<TFoKvFicheConnexion> w(TFoBase::Create<TFoKvFicheConnexion>(
        nullptr, &p, true, InfoParamsClassOf<TFicheConnexionInfoParams>()));
    TFrKvFicheConnexion *f = w->Fiche();
    f->GTop()->SetItemIndex(1);
    // The leading blanks are there to be trimmed: the question below must quote the path without
    // them.
    f->EditDbNewPath()->setText(QStringLiteral("  ") + chemin);
    // A single answer is prepared, so any further question is recorded as unexpected and caught at
    // the end of the test.
    TScriptedPrompts prompts({TPromptResult::No});
    w->btValiderClick();
    EXPECT_TRUE(f->InfoParams()->flgError) << "the window stays open";
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("La base de données : ") + chemin +
                                           QStringLiteral(" existe déjà.\nVoulez-vous l'écraser ?..."));
    EXPECT_TRUE(f->ItmExisteDeja()->Visible());
    EXPECT_TRUE(w->btValider()->isEnabled()) << "given back after the refusal";
    EXPECT_EQ(f->EditNomActivite()->text(), DbName().toUpper());
    // The count can be read only if the table is still there; had the base been recreated or
    // dropped, the query would fail.
    EXPECT_NE(AdmScalaire(db.get(), QStringLiteral("select count(*) from utilisateurs")),
              QStringLiteral("<aucune>"));

    // Yes on the database of the open dossier: it is refused and stays whole.
    session->SetDossierDbPath(chemin);
    // Two answers for the second attempt: Yes to the overwriting question, then OK on the refusal
    // that follows it.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    w->btValiderClick();
    EXPECT_TRUE(f->InfoParams()->flgError);
    EXPECT_EQ(AdmTextes(prompts).last(),
              QStringLiteral("La base du dossier ouvert ne peut pas être supprimée."));
    EXPECT_TRUE(AdmBaseExiste(DbName()));
    EXPECT_TRUE(prompts.Unexpected().isEmpty()) << AdmTextes(prompts).join(QLatin1Char('|')).toStdString();
}

TEST_F(DossiersAdministration, OnlyANewEntryChecksTheNameAgainstTheRegisteredDossiers) {
    const int gestion = Dossier(QStringLiteral("Gestion"), QStringLiteral("gestion"));
    const QString base = NouvelleBase(QStringLiteral("fiche_nouvelle"));
    struct {
        bool fileNew;
        bool cree;
    } cas[] = {{true, false}, {false, true}};
    // The same entry goes through twice. As an addition it is refused, because the name "GESTION"
    // matches the registered "Gestion" without regard to case; as an edit the name is not
    // questioned and the base is created.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.fileNew ? "add" : "edit");
        TFicheConnexionInfoParams p;
        p.FileNew = c.fileNew;
        p.Nom = QStringLiteral("GESTION");
        p.IdExistant = gestion;
        std::unique_ptr<TFoKvFicheConnexion> w(TFoBase::Create<TFoKvFicheConnexion>(
            nullptr, &p, true, InfoParamsClassOf<TFicheConnexionInfoParams>()));
        TFrKvFicheConnexion *f = w->Fiche();
        f->GTop()->SetItemIndex(1);
        f->EditDbNewPath()->setText(AdmChemin(base));
        // Set after the path, because a change of path proposes a name and would replace this one.
        f->EditNomActivite()->setText(QStringLiteral("GESTION"));
        // Add: the registered name asks to replace it; No refuses with the uniqueness message.
        TScriptedPrompts prompts({TPromptResult::No, TPromptResult::OK});
        w->btValiderClick();
        EXPECT_EQ(f->InfoParams()->flgError, !c.cree)
            << AdmTextes(prompts).join(QLatin1Char('|')).toStdString();
        // In the refused case the base must not exist: the name is checked before anything is
        // created on the server.
        EXPECT_EQ(AdmBaseExiste(base), c.cree);
        if (c.cree) {
            // The id given on entry is cleared and NouveauDossier raised, so the caller sees a
            // newly made dossier.
            EXPECT_EQ(f->InfoParams()->IdExistant, 0);
            EXPECT_EQ(f->InfoParams()->dbpath, AdmChemin(base));
            EXPECT_TRUE(f->InfoParams()->NouveauDossier);
            EXPECT_TRUE(f->InfoParams()->LancerAssistant);
            // The temporary connection lives until the end of the whole expression, long enough
            // for the query.
            EXPECT_EQ(AdmScalaire(VelmorTest::Connection(base).get(),
                                  QStringLiteral("select count(*) from information_schema.tables where "
                                                 "table_name = 'utilisateurs'")),
                      QStringLiteral("1"))
                << "the schema script ran";
        } else {
            EXPECT_EQ(AdmTextes(prompts).last(),
                      QStringLiteral("Erreur : le nom du dossier GESTION doit être unique"));
        }
    }
}

TEST_F(DossiersAdministration, AnExistingDatabaseMustAnswer) {
    TFicheConnexionInfoParams p;
    p.FileNew = true;
    std::unique_ptr<TFoKvFicheConnexion> w(TFoBase::Create<TFoKvFicheConnexion>(
        nullptr, &p, true, InfoParamsClassOf<TFicheConnexionInfoParams>()));
    TFrKvFicheConnexion *f = w->Fiche();
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK, TPromptResult::OK});
    // Nothing is filled in yet: the missing name is reported before any database is tried.
    w->btValiderClick();
    EXPECT_EQ(AdmTextes(prompts).value(0), QStringLiteral("Indiquez le nom du dossier (nom de l'activité)."));
    const QString absente = AdmChemin(AdmPrefixe() + QStringLiteral("absente"));
    // Setting the path also fills in the name, so the second attempt can fail only on the
    // database.
    f->EditDbPath()->setText(absente);
    EXPECT_EQ(f->EditNomActivite()->text(), (AdmPrefixe() + QStringLiteral("absente")).toUpper());
    w->btValiderClick();
    EXPECT_TRUE(f->InfoParams()->flgError);
    EXPECT_TRUE(AdmTextes(prompts).value(1).startsWith(QStringLiteral("La base de données : ") + absente +
                                                       QStringLiteral(" n'existe pas\n")));
    f->EditDbPath()->setText(AdmChemin(DbName()));
    f->EditNomActivite()->setText(QStringLiteral("ESSAI"));
    w->btValiderClick();
    // An existing base that answers is accepted as it is, and NouveauDossier stays false because
    // nothing was created.
    EXPECT_FALSE(f->InfoParams()->flgError);
    EXPECT_EQ(f->InfoParams()->dbpath, AdmChemin(DbName()));
    EXPECT_EQ(f->InfoParams()->Nom, QStringLiteral("ESSAI"));
    EXPECT_FALSE(f->InfoParams()->NouveauDossier);
}

TEST_F(DossiersAdministration, AddDossierWithoutAnyPasswordStopsBeforeWritingARow) {
    // Both passwords the session could offer are cleared, and SetUp has removed the
    // administrator's password file.
    session->SetMotpasse(QString());
    session->SetRootPassWord(QString());
    // Armed before AddDossier(), which does not return until the record is closed.
    AdmQuandModale<TFoKvFicheConnexion>([this](TFoKvFicheConnexion *w) {
        w->Fiche()->EditDbPath()->setText(AdmChemin(DbName()));
        w->btValiderClick();
    });
    TInfoUserDossierUIHelper helper(*session);
    try {
        helper.AddDossier();
        ADD_FAILURE() << "no ADMIN password is known";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Mot de passe ADMIN inconnu : définissez le mot de passe ADMIN par "
                                 "défaut de l'installation."));
    }
    // The refusal comes after the record was confirmed but before the first insert, so no dossier
    // is left without a login.
    EXPECT_EQ(Compte(QStringLiteral("select count(*) from dossiers")), 0);
    EXPECT_EQ(Compte(QStringLiteral("select count(*) from users")), 0);
    EXPECT_EQ(session->NomDossier(), DbName().toUpper()) << "the confirmed record became the session's";
}

// A new base made by the connection record knows its maker as a user: the dossier it adds opens
// as that login, without superuser rights (looked at while the users' window is shown).
TEST_F(DossiersAdministration, ANewBaseAddedByTheRecordOpensAsItsMaker) {
    const QString base = NouvelleBase(QStringLiteral("fiche_ouverte"));
    // The role carries the process prefix, so the end of the suite drops it with the others.
    const QString createur = AdmPrefixe() + QStringLiteral("createur");
    session->SetUsername(createur);
    session->SetMotpasse(QStringLiteral("secret-fiche"));
    AdmQuandModale<TFoKvFicheConnexion>([base](TFoKvFicheConnexion *w) {
        TFrKvFicheConnexion *f = w->Fiche();
        f->GTop()->SetItemIndex(1);
        f->EditDbNewPath()->setText(AdmChemin(base));
        f->EditNomActivite()->setText(QStringLiteral("FICHE OUVERTE"));
        // Ticked by default when adding; cleared here so that the wizard plays no part in this
        // test.
        f->chkLancerAssistant()->setChecked(false);
        w->btValiderClick();
    });
    QString vu;
    // Armed together with the previous reaction. The users' window comes after the record, and
    // each timer waits for its own class.
    AdmQuandModale<TFoKvUserEdit>([&](TFoKvUserEdit *w) {
        // The login as the dossier's opening makes it: the user's role and own password.
        const auto serveur = AdmServeur();
        // A separate connection under the maker's own login, so what it reads is what that user is
        // allowed to do, not what the administrator's connection would see.
        TKvPgDataBase connexion;
        connexion.SetHost(serveur.host);
        connexion.SetPort(serveur.port);
        connexion.SetDatabaseName(base);
        connexion.SetUserName(createur);
        connexion.SetPassword(QStringLiteral("secret-fiche"));
        try {
            connexion.SetConnected(true);
            vu = AdmScalaire(&connexion,
                             QStringLiteral("select current_database() || '|' || u.username || '|' || "
                                            "u.administrateur || '|' || r.rolsuper from utilisateurs u join "
                                            "pg_roles r on r.rolname = current_user where u.username = "
                                            "current_user"));
        } catch (const std::exception &e) {
            // The error text takes the place of the result, so the comparison at the end shows the
            // cause. It also keeps the exception from leaving a Qt event handler, which Qt does
            // not support.
            vu = QString::fromUtf8(e.what());
        }
        // AddDossier() is waiting on this window and goes on only when it closes.
        w->close();
    });
    TScriptedPrompts prompts;
    // Enough OK answers for the messages on the way; their number is not part of what is checked.
    for (int i = 0; i < 4; ++i)
        prompts.Add(TPromptResult::OK);
    TInfoUserDossierUIHelper helper(*session);
    EXPECT_TRUE(helper.AddDossier()) << AdmTextes(prompts).join(QLatin1Char('|')).toStdString();
    // Read as base, login, administrator of the dossier, superuser of the server: the maker is
    // known to the base and is neither of the last two.
    EXPECT_EQ(vu, base + QLatin1Char('|') + createur + QStringLiteral("|false|false"));
    // The new dossier has one login row, that of its maker.
    EXPECT_EQ(Compte(QStringLiteral("select count(*) from users u join dossiers d on d.id = u.catdossier "
                                    "where d.dbname = '") +
                     base + QStringLiteral("'")),
              1);
}

TEST_F(DossiersAdministration, AWizardMadeDossierIsAdoptedOnlyWithoutAnOpenDossier) {
    const int ouvert = Dossier(QStringLiteral("Ouvert"), DbName());
    // Never opened: it plays the part of the dossier connection when no dossier is open.
    TKvPgDataBase fermee;
    for (const bool dossierOuvert : {true, false}) {
        SCOPED_TRACE(dossierOuvert ? "a dossier is open" : "no dossier is open");
        session->SetIdDossier(ouvert);
        // The connection lookup is replaced for the second pass only: the dossier side gives the
        // closed connection, the parameter side stays the real one. An id is set in the session in
        // both passes, so it is the state of the connection that decides.
        if (!dossierOuvert)
            DatabaseAccessor = [&fermee](bool AFact) {
                return AFact ? &fermee : InfoUserDossier()->IBParam();
            };
        int idAssistant = 0;
        QString recu;
        ServicesCommandes().AssistantCommercial = [&](QWidget *, bool ANouveau, const QString &ANom,
                                                      const QString &ABase, double, int &AId) {
            // Keeps what the wizard was given, to be compared after the record has closed.
            recu = QStringLiteral("%1|%2|%3").arg(ANouveau ? 1 : 0).arg(ANom, ABase);
            // The wizard registers its dossier itself.
            AId = idAssistant =
                Dossier(QStringLiteral("Par assistant %1").arg(dossierOuvert), QStringLiteral("assist"));
            // True tells the caller that the wizard finished; the id of its dossier goes back
            // through the reference argument.
            return true;
        };
        AdmQuandModale<TFoKvFicheConnexion>([](TFoKvFicheConnexion *w) {
            TFrKvFicheConnexion *f = w->Fiche();
            f->GTop()->SetItemIndex(1);
            f->EditDbNewPath()->setText(QStringLiteral("127.0.0.1:5432/boutique"));
            // Starts the wizard from the record itself. The name was not typed: it comes from the
            // path, "boutique" shown as "BOUTIQUE".
            f->btAssist()->click();
        });
        const int avant = Compte(QStringLiteral("select count(*) from dossiers"));
        TInfoUserDossierUIHelper helper(*session);
        EXPECT_TRUE(helper.AddDossier());
        // The new-dossier flag, the name in capitals and the bare database name, without server or
        // port.
        EXPECT_EQ(recu, QStringLiteral("1|BOUTIQUE|boutique"));
        EXPECT_EQ(helper.DernierDossierAssistant(), idAssistant);
        EXPECT_EQ(Compte(QStringLiteral("select count(*) from dossiers")), avant + 1)
            << "the wizard's row only";
        EXPECT_EQ(Compte(QStringLiteral("select count(*) from users")), 0);
        // With a dossier open the session keeps it; with none open it takes the one the wizard has
        // just made.
        EXPECT_EQ(session->IdDossier(), dossierOuvert ? ouvert : idAssistant);
    }
}

TEST_F(DossiersAdministration, CancellingLeavesTheSessionAndTheParameterDatabase) {
    const int id =
        Dossier(QStringLiteral("Essai"), DbName(), {QStringLiteral("ADMIN")}, QStringLiteral("obs"));
    ASSERT_TRUE(session->LoadDossierFromDataBase(id));
    // Taken before the windows open, to compare with the session after each cancelled round.
    const QString nom = session->NomDossier(), chemin = session->DossierDbPath();
    TInfoUserDossierUIHelper helper(*session);
    // The first round cancels an addition, the second an edit of the same dossier.
    for (int tour = 0; tour < 2; ++tour) {
        AdmQuandModale<TFoKvFicheConnexion>([](TFoKvFicheConnexion *w) {
            // A change is made before closing, so the record has something to lose and asks about
            // it.
            w->Fiche()->EditNomActivite()->setText(QStringLiteral("AUTRE"));
            w->close();
        });
        TScriptedPrompts prompts({TPromptResult::No}); // leaving without saving
        EXPECT_FALSE(tour == 0 ? helper.AddDossier() : helper.EdiTDossier(id));
        EXPECT_EQ(session->NomDossier(), nom);
        EXPECT_EQ(session->DossierDbPath(), chemin);
    }
    // Name and observation are read as one text, "Essai" followed by "obs", so a change to either
    // would show.
    EXPECT_EQ(AdmScalaire(session->IBParam(), QStringLiteral("select dossier || observation from dossiers")),
              QStringLiteral("Essaiobs"));
    EXPECT_EQ(Compte(QStringLiteral("select count(*) from dossiers")), 1);

    // Confirmed, the edit writes the row; an unknown id is refused.
    AdmQuandModale<TFoKvFicheConnexion>([](TFoKvFicheConnexion *w) {
        TFrKvFicheConnexion *f = w->Fiche();
        EXPECT_EQ(f->EditObservation()->text(), QStringLiteral("obs"));
        f->EditNomActivite()->setText(QStringLiteral("RENOMME"));
        w->btValiderClick();
    });
    TScriptedPrompts confirmation;
    // An id of 0 means the session's own dossier: the only row is the one renamed.
    EXPECT_TRUE(helper.EdiTDossier(0)) << AdmTextes(confirmation).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(AdmScalaire(session->IBParam(), QStringLiteral("select dossier from dossiers")),
              QStringLiteral("RENOMME"));
    try {
        // An id no row has: the edit raises before any window is shown, so no reaction needs to be
        // armed.
        helper.EdiTDossier(id + 100);
        ADD_FAILURE() << "an unknown dossier is refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Editer le dossier id dossier incorrect"));
    }
}

// ---------------------------------------------------------------------------------------------
// Dossier list

TEST_F(DossiersAdministration, TheListRemembersItsSelectionAndShowsTheRowsDetails) {
    // Rows go in as beta, Alpha, gamma with logins out of order, so the sorting of both lists
    // shows.
    const int b = Dossier(QStringLiteral("beta"), QStringLiteral("b"),
                          {QStringLiteral("ZOE"), QStringLiteral("ALI")}, QStringLiteral("observation b"));
    const int a = Dossier(QStringLiteral("Alpha"), QStringLiteral("a"));
    const int c = Dossier(QStringLiteral("gamma"), QStringLiteral("c"), {}, QStringLiteral("observation c"));
    // A remembered dossier that exists is selected. One that is unknown (c + 50) or absent falls
    // back to the last row, GAMMA.
    const struct {
        int retenu; // -1: none in the registry
        int choisi;
    } cas[] = {{b, b}, {c + 50, c}, {-1, c}};
    for (const auto &k : cas) {
        SCOPED_TRACE(k.retenu);
        TRegistry reg;
        reg.OpenKey(TInfoUserDossier::CleRegistre, true);
        // Removed on each pass so that the case with -1 really starts without a remembered value.
        reg.DeleteValue(QStringLiteral("Codedossier"));
        if (k.retenu >= 0)
            Retenir(k.retenu);
        TFrKvListeDossiers *f = OuvrirListe();
        EXPECT_EQ(Elements(f->LbDossiers()), QStringList({"ALPHA", "BETA", "GAMMA"}));
        EXPECT_EQ(f->codedossier(), k.choisi);
        EXPECT_EQ(f->IdDossier(), k.choisi);
        // With an argument IdDossier() takes a row number: row 0 is ALPHA whatever is selected.
        EXPECT_EQ(f->IdDossier(0), a);
        EXPECT_EQ(f->Memo()->toPlainText(),
                  k.choisi == b ? QStringLiteral("observation b") : QStringLiteral("observation c"));
        EXPECT_EQ(Elements(f->LBDossierUsers()), k.choisi == b ? QStringList({"ALI", "ZOE"}) : QStringList());
    }
    // A click changes what is shown, not what is remembered.
    TFrKvListeDossiers *f = liste->Liste();
    const int avant = Retenu();
    // Row 1 is BETA. The details follow the click while the registry value stays as it was.
    f->LbDossiers()->setCurrentRow(1);
    EXPECT_EQ(f->codedossier(), b);
    EXPECT_EQ(Elements(f->LBDossierUsers()), QStringList({"ALI", "ZOE"}));
    EXPECT_EQ(Retenu(), avant);
    EXPECT_EQ(session->Username(), QStringLiteral("ADMIN"));
}

TEST_F(DossiersAdministration, WithoutDossiersOpenCancelsAndClosingEndsTheAdministratorMode) {
    // The list here serves an administrator's login; the next test closes the same list without
    // that mode.
    session->SetSuperADmin(true);
    TFrKvListeDossiers *f = OuvrirListe();
    EXPECT_EQ(f->LbDossiers()->count(), 0);
    EXPECT_EQ(f->LBDossierUsers()->count(), 0);
    // With no row there is nothing to open, so the button ends the window as a cancel.
    f->btOpenClick();
    EXPECT_EQ(liste->ModalResult(), mrCancel);
    // The connection must be open before closing, or finding it closed afterwards would prove
    // nothing.
    ASSERT_TRUE(db->Connected());
    TCloseAction action = caNone;
    // Ends the administrator mode, closes the dossier connection and asks for a new login, all in
    // one call.
    f->BoutonCancel(action);
    EXPECT_EQ(action, caFree);
    EXPECT_FALSE(session->SuperADmin());
    EXPECT_FALSE(db->Connected()) << "the dossier connection is closed";
    EXPECT_TRUE(RechargementDemande);

    // Without a connected parameter database the refresh leaves the lists as they are.
    Dossier(QStringLiteral("Un"), QStringLiteral("un"));
    // A row exists by now, so an empty list after the refresh shows that the refresh stopped at
    // the closed connection.
    session->IBParam()->SetConnected(false);
    f->Rafraichir();
    EXPECT_EQ(f->LbDossiers()->count(), 0);
}

TEST_F(DossiersAdministration, ClosingTheListOpenedOverADossierOnlyClosesTheWindow) {
    // The application menu's action opens the list while a user works in a dossier.
    session->SetSuperADmin(false);
    session->SetUsername(QStringLiteral("KARIM"));
    RechargementDemande = false;
    TFrKvListeDossiers *f = OuvrirListe();
    TCloseAction action = caNone;
    f->BoutonCancel(action);
    EXPECT_EQ(action, caFree);
    EXPECT_TRUE(db->Connected()) << "the open dossier stays open";
    EXPECT_FALSE(RechargementDemande) << "no new login is asked for";
    EXPECT_FALSE(session->SuperADmin());
    EXPECT_EQ(session->Username(), QStringLiteral("KARIM"));
}

TEST_F(DossiersAdministration, AnotherParameterDatabaseIsTakenAndRemembered) {
    Dossier(QStringLiteral("Un"), QStringLiteral("un"));
    // Closed before the list opens, which is why it starts empty although a dossier is registered.
    session->IBParam()->SetConnected(false);
    TFrKvListeDossiers *f = OuvrirListe();
    EXPECT_EQ(f->LbDossiers()->count(), 0);
    const auto serveur = AdmServeur();
    // The same database written with a scheme, so the remembered path can be told apart from the
    // one SetUp gave.
    const QString autre =
        QStringLiteral("postgresql://%1:%2/%3").arg(serveur.host).arg(serveur.port).arg(FParam);
    TScriptedPrompts prompts;
    // The prompt takes the typed text first, then the button that confirms it.
    prompts.AddText(autre);
    prompts.Add(TPromptResult::OK);
    f->EditParamButtonClick();
    EXPECT_EQ(session->ParamDbPath(), autre);
    EXPECT_TRUE(session->IBParam()->Connected());
    // The list was filled again by the change itself, with no separate refresh.
    EXPECT_EQ(Elements(f->LbDossiers()), QStringList({"UN"}));
    TRegistry reg;
    reg.OpenKey(TInfoUserDossier::CleRegistre, true);
    EXPECT_EQ(reg.ReadString(QStringLiteral("ParamDBPath")), autre);
}

TEST_F(DossiersAdministration, RemovingAnEntrySelectsItsNeighbour) {
    const int un = Dossier(QStringLiteral("Un"), QStringLiteral("un"));
    const int deux = Dossier(QStringLiteral("Deux"), QStringLiteral("deux"));
    const int trois = Dossier(QStringLiteral("Trois"), QStringLiteral("trois"));
    // Selects UN, the last row, so that the warning below has to name it.
    Retenir(un); // DEUX, TROIS, UN: the last row
    TFrKvListeDossiers *f = OuvrirListe();
    {
        // A refusal removes nothing: the three rows are still listed.
        TScriptedPrompts prompts({TPromptResult::No});
        f->btEffaceerDossierClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(
            prompts.Asked()[0].Text,
            QStringLiteral("Attention vous êtes sur le point de supprimer la connexion au dossier : UN"));
        EXPECT_EQ(f->LbDossiers()->count(), 3);
    }
    // Removing UN, the last of three, selects TROIS, the new last row. Removing DEUX at row 0
    // selects TROIS, which moves up into its place. Removing the only row left selects nothing and
    // gives id 0.
    const struct {
        int selection; // row selected before
        QStringList restent;
        int choisi;
    } cas[] = {{2, {"DEUX", "TROIS"}, trois}, {0, {"TROIS"}, trois}, {0, {}, 0}};
    for (const auto &c : cas) {
        f->LbDossiers()->setCurrentRow(c.selection);
        TScriptedPrompts prompts({TPromptResult::Yes});
        f->btEffaceerDossierClick();
        EXPECT_EQ(Elements(f->LbDossiers()), c.restent);
        EXPECT_EQ(f->codedossier(), c.choisi);
        EXPECT_EQ(f->IdDossier(), c.choisi);
        // Unlike a click, a removal writes the new selection to the registry, so that the next
        // opening does not look for a dossier that is gone.
        EXPECT_EQ(Retenu(), c.choisi);
    }
    EXPECT_EQ(f->LbDossiers()->currentRow(), -1);
    EXPECT_TRUE(AdmBaseExiste(DbName())) << "only the row goes";
    (void)deux;
}

TEST_F(DossiersAdministration, MaintenanceReachesTheDatabaseOnTheRowsOwnServer) {
    const auto serveur = AdmServeur();
    // On the default port a lost port number would still lead to the right server and the test
    // would pass for the wrong reason.
    ASSERT_NE(serveur.port, 5432)
        << "the test server must not be the default one for this test to mean something";
    Dossier(QStringLiteral("Distant"), DbName());
    TFrKvListeDossiers *f = OuvrirListe();
    // The path kept for the row includes host and port, and the maintenance actions take their
    // target from it.
    EXPECT_EQ(f->PathDossier(), QStringList({CheminDossierParam(serveur.host, serveur.port, DbName())}));
    const QString script = FDir.filePath(QStringLiteral("essai.sql"));
    AdmEcrireFichier(script, "create table maintenance_essai (a int);\n");
    TScriptedPrompts prompts;
    // The file question takes the text and then an OK; the second OK closes the message of
    // success.
    prompts.AddText(script);
    prompts.Add(TPromptResult::OK); // the file chosen
    prompts.Add(TPromptResult::OK); // the script ran
    f->btScriptClick();
    EXPECT_EQ(AdmTextes(prompts).last(), QStringLiteral("Le script a été exécuté avec succès."));
    // The table can be read through the suite's own connection, so the script ran in this database
    // and not in another of the same name.
    EXPECT_EQ(AdmScalaire(db.get(), QStringLiteral("select count(*) from maintenance_essai")),
              QStringLiteral("0"));
    // Neither the rebuilding of the indexes nor the repair asks or reports anything; a question
    // would be caught as unexpected just below.
    f->btConstruitIndexClick();
    f->btdbrepaireClick();
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(DossiersAdministration, EveryButtonIsBoundToItsCatalogueAction) {
    // One row for each button: its name, caption, action id in the catalogue, bar, shortcut (0 for
    // none) and whether it can be seen.
    const struct {
        const char *nom, *caption, *action, *bar;
        int raccourci;
        bool montre;
    } cas[] = {
        {"bActualiser", "Actualiser", "commun.actualiser", "main", Qt::Key_F5, true},
        {"btOpen", "Ouvrir dossier", "ouvrir-le-dossier", "main", int(Qt::CTRL) | Qt::Key_M, true},
        {"btAjout", "Ajouter dossier", "ajouter-un-dossier", "main", int(Qt::CTRL) | Qt::Key_A, false},
        {"btEditer", "Editer dossier", "modifier-le-dossier", "main", int(Qt::CTRL) | Qt::Key_E, false},
        {"btEffaceerDossier", "Retirer dossier", "retirer-le-dossier", "main", int(Qt::CTRL) | Qt::Key_Delete,
         false},
        {"btAssistantModelRemplissage", "Assistant", "assistant-de-remplissage", "main",
         int(Qt::CTRL | Qt::SHIFT) | Qt::Key_A, false},
        {"btAddUser", "Utilisateurs", "utilisateurs", "main", int(Qt::CTRL) | Qt::Key_U, false},
        {"btMajVelmor", "Maj Velmor", "mettre-a-jour-velmor7", "main", 0, false},
        {"majvers", "Maj  Bd", "mettre-a-jour-la-base", "main", int(Qt::CTRL | Qt::ALT) | Qt::Key_M, false},
        {"btConstruitIndex", "Indexes", "reconstruire-les-index", "main", 0, true},
        {"btMajParamdb", "Maj  Param", "mettre-a-jour-les-parametres", "main", 0, true},
        {"btScript", "Exécute script", "executer-un-script", "tool", int(Qt::CTRL) | Qt::Key_X, false},
        {"btBackup", "BD->fbk", "sauvegarder-la-base", "tool", int(Qt::CTRL) | Qt::Key_S, false},
        {"btRestaurer", "BD<-fbk", "restaurer-la-base", "tool", int(Qt::CTRL) | Qt::Key_R, false},
        {"btdbrepaire", "Réparer BD", "reparer-la-base", "tool", 0, false},
        {"btMotDePasseAdmin", "Admin PWD", "mot-de-passe-administrateur", "tool",
         int(Qt::CTRL | Qt::ALT) | Qt::Key_P, false},
        {"btTestInterface", "Test serveur", "tester-le-serveur", "tool", 0, false},
        {"btUsersFirebird", "Utilisateurs serveur", "utilisateurs-du-serveur", "tool",
         int(Qt::CTRL | Qt::ALT) | Qt::Key_U, false},
        {"btDelSymTriggers", "Eff triggers sym", "effacer-les-declencheurs-symmetricds", "tool", 0, false},
    };
    TFrKvListeDossiers *f = OuvrirListe();
    // At opening the main bar is shown and the tool bar is not.
    EXPECT_TRUE(f->BarMain()->Visible());
    EXPECT_FALSE(f->BarTool()->Visible());
    EXPECT_FALSE(f->ItmCurrent()->Visible());
    EXPECT_FALSE(f->ItmParam()->Visible());
    EXPECT_EQ(f->LbDossiers()->contextMenuPolicy(), Qt::NoContextMenu);
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        TBarButton *b = f->Bouton(QLatin1String(c.nom));
        ASSERT_TRUE(b);
        // The link is looked up by frame class and button name, so renaming either one breaks it
        // without any error from the compiler.
        EXPECT_EQ(
            RegistreActions().IdentifiantLiaison(QStringLiteral("TFrKvListeDossiers"), QLatin1String(c.nom)),
            QLatin1String(c.action));
        EXPECT_TRUE(RegistreActions().Definition(QLatin1String(c.action)))
            << "the action is in the catalogue";
        EXPECT_EQ(b->ShortCut(), c.raccourci);
        // One side is turned into a std::string, because comparing two char pointers would compare
        // addresses.
        TBar *barre = c.bar == std::string("main") ? f->BarMain() : f->BarTool();
        EXPECT_TRUE(barre->ToolBar()->actions().contains(b->QtAction()));
        // A button is seen only if its bar is too, so the buttons of the hidden tool bar are
        // expected unseen whatever their own state.
        EXPECT_EQ(b->Visible() != ivNever && barre->Visible(), c.montre);
        // The catalogue's wording wins; the design's caption is the button's own.
        EXPECT_FALSE(b->Caption().isEmpty());
    }
    // One OK for each of the three buttons clicked next; each only shows a message.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK, TPromptResult::OK});
    for (const char *n : {"btBackup", "btRestaurer", "btUsersFirebird"})
        f->Bouton(QLatin1String(n))->Click();
    EXPECT_EQ(
        AdmTextes(prompts),
        QStringList(
            {"La sauvegarde s'effectue via l'administration PostgreSQL.",
             "La restauration s'effectue via l'administration PostgreSQL.",
             "VELMOR7 utilise PostgreSQL. La gestion des utilisateurs Firebird n'est plus applicable."}));
    // The wizard is a feature of its own area; without it the button says so.
    prompts.Add(TPromptResult::OK);
    // No wizard is installed in this test, so the button answers with a message that names the
    // feature.
    f->btAssistantModelRemplissageClick();
    EXPECT_TRUE(AdmTextes(prompts).last().contains(QStringLiteral("Assistant gestion commerciale")));
}

TEST_F(DossiersAdministration, TheAdministratorsPasswordIsChanged) {
    session->IBParam()->ExecuteDirect(QStringLiteral("INSERT INTO sysdbapw (pwd) VALUES ('ancien')"));
    const int id = Dossier(QStringLiteral("Essai"), DbName(), {QStringLiteral("ADMIN")});
    // The change also reaches the ADMIN login of the session's dossier, so the session needs to
    // know which one it is.
    session->SetIdDossier(id);
    TInfoUserDossierUIHelper helper(*session);
    // First a cancel: the helper returns false and the stored value is not touched.
    AdmQuandModale<TFoKvRootPassWord>([](TFoKvRootPassWord *d) { d->reject(); });
    EXPECT_FALSE(helper.ChangeRootPassword());
    EXPECT_EQ(AdmScalaire(session->IBParam(), QStringLiteral("select pwd from sysdbapw")),
              QStringLiteral("ancien"));
    AdmQuandModale<TFoKvRootPassWord>([](TFoKvRootPassWord *d) {
        d->edRootPassWord()->setText(QStringLiteral("nouveau"));
        d->btValider()->click();
    });
    EXPECT_TRUE(helper.ChangeRootPassword());
    // Only the new password's verifier is kept, by the session and by both rows.
    const QString verifier = AdmScalaire(session->IBParam(), QStringLiteral("select pwd from sysdbapw"));
    EXPECT_TRUE(TScramVerifier::IsVerifier(verifier)) << verifier.toStdString();
    // A verifier contains a random salt, so it cannot be compared with a fixed text; the password
    // is checked against it.
    EXPECT_TRUE(TScramVerifier::Check(QStringLiteral("nouveau"), verifier));
    EXPECT_EQ(session->RootPassWord(), verifier);
    EXPECT_TRUE(session->VerifierRootPassWord(QStringLiteral("nouveau")));
    EXPECT_FALSE(session->VerifierRootPassWord(QStringLiteral("ancien")));
    EXPECT_EQ(AdmScalaire(session->IBParam(),
                          QStringLiteral("select motdepasse from users where username = 'ADMIN'")),
              verifier);
}

// ---------------------------------------------------------------------------------------------
// Backup and restore

TEST_F(DossiersAdministration, TheBackupRefusesWarnsAndDoesNotRunTwice) {
    TSauveBackupInfoParams p;
    // A path made of blanks only counts as no directory at all.
    p.SetChamp(QStringLiteral("Path"), QStringLiteral("   "));
    std::unique_ptr<TFoKvSauveBackup> w(
        TFoBase::Create<TFoKvSauveBackup>(nullptr, &p, true, InfoParamsClassOf<TSauveBackupInfoParams>()));
    TfrkvSauveBackup *f = w->Sauvegarde();
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK, TPromptResult::OK});
    f->BoutonOk();
    EXPECT_TRUE(f->InfoParams()->flgError);
    EXPECT_EQ(AdmTextes(prompts).value(0), QStringLiteral("Indiquez le répertoire de sauvegarde."));

    // The tool's failure (a database that is not there) keeps the window open.
    const QString dossier = FDir.filePath(QStringLiteral("sauvegardes"));
    f->sauvapath()->setText(dossier);
    // The base does not exist, so pg_dump starts and fails by itself; its text follows the
    // program's own heading in the message.
    session->SetDossierDbPath(AdmChemin(AdmPrefixe() + QStringLiteral("absente")));
    f->BoutonOk();
    EXPECT_TRUE(f->InfoParams()->flgError);
    // The busy mark must fall after a failure too, or the next attempt would be ignored like a
    // second click.
    EXPECT_FALSE(f->EnCours());
    EXPECT_TRUE(
        AdmTextes(prompts).value(1).startsWith(QStringLiteral("La sauvegarde a échoué :\npg_dump : ")))
        << AdmTextes(prompts).value(1).toStdString();

    // While the dump runs, the window keeps answering; a second "Valider" does nothing.
    session->SetDossierDbPath(AdmChemin(DbName()));
    // A fixed clock makes the file name predictable, since the date and time are part of it.
    f->Helper().SetHorloge([] { return QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)); });
    bool pendant = false;
    // Queued to run at the first turn of the event loop, which comes while BoutonOk() waits for
    // the dump. The call inside it finds a backup in progress and returns without starting
    // another.
    QTimer::singleShot(0, f, [&] {
        pendant = f->EnCours();
        f->BoutonOk();
    });
    f->BoutonOk();
    EXPECT_TRUE(pendant) << "the second click came during the dump";
    EXPECT_FALSE(f->InfoParams()->flgError);
    // One message for the blank directory, one for the failed tool and one for the finished
    // backup; a second dump would have added a fourth.
    ASSERT_EQ(prompts.Asked().size(), 3) << "one message for one backup";
    // Database name, then the fixed time: 14:05:09 on 3 March 2026 is written "2026-03-03
    // 14h05mn09s".
    const QString fichier = QDir(dossier).filePath(DbName() + QStringLiteral("-2026-03-03 14h05mn09s.bak"));
    EXPECT_EQ(AdmTextes(prompts).value(2), QStringLiteral("Sauvegarde terminée :\n") + fichier);
    EXPECT_TRUE(QFile::exists(fichier));
    EXPECT_EQ(f->InfoParams()->Path, dossier);
}

TEST_F(DossiersAdministration, ARestoreIsRefusedBeforeAnyDatabaseIsMade) {
    Dossier(QStringLiteral("Pris"), QStringLiteral("pris"));
    const QString fichier = FDir.filePath(QStringLiteral("gestion-2026-03-03 14h05mn09s.bak"));
    // The content is no backup. The refusals must come before any tool reads it, or the message
    // would be the tool's.
    AdmEcrireFichier(fichier, "pas une sauvegarde");
    TRestaurerDossierInfoParams p;
    std::unique_ptr<TFoKvRestaurerDossier> w(TFoBase::Create<TFoKvRestaurerDossier>(
        nullptr, &p, true, InfoParamsClassOf<TRestaurerDossierInfoParams>()));
    TFrKvRestaurerDossier *f = w->Restauration();
    // Choosing a file proposes its name without the extension for both the dossier and the
    // database.
    f->SauvegardeChoisie(fichier);
    EXPECT_EQ(f->teDossier()->text(), QStringLiteral("gestion-2026-03-03 14h05mn09s"));
    EXPECT_EQ(f->teBase()->text(), QStringLiteral("gestion-2026-03-03 14h05mn09s"));
    f->teDossier()->setText(QStringLiteral("Autre nom"));
    f->SauvegardeChoisie(fichier);
    EXPECT_EQ(f->teDossier()->text(), QStringLiteral("Autre nom")) << "a name given is kept";

    // Each case breaks one condition: a file that does not exist, a database that does, and a
    // dossier name already taken, "pris" matching "Pris" without regard to case. A null file means
    // the one written above.
    const struct {
        const char *fichier, *dossier;
        QString base, message;
    } cas[] = {
        {"absent.bak", "Nouveau", AdmPrefixe() + "nouvelle",
         QStringLiteral("Choisissez le fichier de sauvegarde.")},
        {nullptr, "Nouveau", DbName(),
         QStringLiteral("La base de données ") + DbName() + QStringLiteral(" existe déjà.")},
        {nullptr, "pris", AdmPrefixe() + "nouvelle", QStringLiteral("Le dossier pris existe déjà.")},
    };
    // The clock is fixed so that the name the provisional database would have had can be worked
    // out below.
    f->SetHorloge([] { return QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)); });
    for (const auto &c : cas) {
        SCOPED_TRACE(c.message.toStdString());
        f->edSauvegarde()->setText(c.fichier ? FDir.filePath(QLatin1String(c.fichier)) : fichier);
        f->teDossier()->setText(QLatin1String(c.dossier));
        f->teBase()->setText(c.base);
        // One answer and one message: the first condition that fails ends the attempt.
        TScriptedPrompts prompts({TPromptResult::OK});
        f->BoutonOk();
        EXPECT_TRUE(f->InfoParams()->flgError);
        EXPECT_FALSE(f->EnCours());
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(prompts.Asked()[0].Text, c.message);
        // Neither the provisional database nor the final one may be left after a refusal.
        EXPECT_FALSE(AdmBaseExiste(
            TFrKvRestaurerDossier::NomBaseProvisoire(c.base, QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)))));
        EXPECT_FALSE(AdmBaseExiste(AdmPrefixe() + "nouvelle"));
    }
}

TEST_F(DossiersAdministration, AFailedRestoreDropsItsProvisionalDatabase) {
    // A restore tool that tells what it was given and fails.
    const QString prog = FDir.filePath(QStringLiteral("prog"));
    QDir().mkpath(prog);
    AdmEcrireFichier(QDir(prog).filePath(QStringLiteral("pg_restore")),
                     "#!/bin/sh\necho \"args:$*\"\nexit 1\n", true);
    // The program takes its PostgreSQL tools from this directory, so the script above runs in
    // place of the real pg_restore.
    session->SetBinPath(prog);
    session->SetDossierDbPath(AdmChemin(DbName()));
    const QString fichier = FDir.filePath(QStringLiteral("gestion.bak"));
    AdmEcrireFichier(fichier, "x");
    const QString base = NouvelleBase(QStringLiteral("gestion"));
    // The provisional name is the wanted one followed by "_r" and the time of the restore:
    // 2026-03-03 14:05:09 gives 20260303140509.
    const QString provisoire = base + QStringLiteral("_r20260303140509");
    // Noted for the final drop as well, in case the restore does not remove it.
    Autres() << provisoire;

    TRestaurerDossierInfoParams p;
    std::unique_ptr<TFoKvRestaurerDossier> w(TFoBase::Create<TFoKvRestaurerDossier>(
        nullptr, &p, true, InfoParamsClassOf<TRestaurerDossierInfoParams>()));
    TFrKvRestaurerDossier *f = w->Restauration();
    f->SetHorloge([] { return QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)); });
    f->edSauvegarde()->setText(fichier);
    f->teDossier()->setText(QStringLiteral("Gestion restaurée"));
    f->teBase()->setText(base);
    TScriptedPrompts prompts({TPromptResult::OK});
    f->BoutonOk();
    EXPECT_TRUE(f->InfoParams()->flgError);
    ASSERT_EQ(prompts.Asked().size(), 1);
    // The script's output, which repeats its arguments, ends up in the message; this is how the
    // test learns which database the tool was given.
    const QString m = prompts.Asked()[0].Text;
    EXPECT_TRUE(m.startsWith(QStringLiteral("La restauration a échoué :\npg_restore : args:")))
        << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral(" -d ") + provisoire + QLatin1Char(' ')))
        << "restored into the provisional base";
    EXPECT_TRUE(
        m.endsWith(QStringLiteral("\n\nLe dossier actuel n'a pas changé. Si la base ") + base +
                   QStringLiteral(" existe, elle est incomplète : supprimez-la avant de recommencer.")));
    EXPECT_FALSE(AdmBaseExiste(provisoire)) << "dropped after the failure";
    EXPECT_FALSE(AdmBaseExiste(base));
    // The dossier row belongs to a successful restore, so a failed one leaves the table empty.
    EXPECT_EQ(Compte(QStringLiteral("select count(*) from dossiers")), 0);
}

// The provisional databases of restores that stopped with the program (no drop of their own)
// go at the next restore on that server: only those a restore marked, and not one whose restore
// still runs on another workstation.
TEST_F(DossiersAdministration, TheNextRestoreDropsTheProvisionalDatabasesOfInterruptedOnes) {
    const QString prog = FDir.filePath(QStringLiteral("prog"));
    QDir().mkpath(prog);
    // The tool fails at once. The removal of old provisional databases must have happened all the
    // same.
    AdmEcrireFichier(QDir(prog).filePath(QStringLiteral("pg_restore")), "#!/bin/sh\nexit 1\n", true);
    session->SetBinPath(prog);
    session->SetDossierDbPath(AdmChemin(DbName()));
    const QString fichier = FDir.filePath(QStringLiteral("gestion.bak"));
    AdmEcrireFichier(fichier, "x");
    const QString abandonnee = NouvelleBase(QStringLiteral("morte_r20260101000000"));
    const QString enCours = NouvelleBase(QStringLiteral("ailleurs_r20260101000001"));
    const QString aLui = NouvelleBase(QStringLiteral("utilisateur_r20260101000002"));
    // The three names have the same form. What differs is the comment that marks a restore's
    // database and, for one of them, a lock held elsewhere.
    for (const QString &b : {abandonnee, enCours, aLui}) {
        VelmorTest::AdminExec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(b));
        // The third base gets no mark: its name looks like a provisional one, and that alone must
        // not get it dropped.
        if (b != aLui)
            VelmorTest::AdminExec(
                QStringLiteral("postgres"),
                QStringLiteral("COMMENT ON DATABASE \"%1\" IS 'Velmor : base provisoire d''une restauration'")
                    .arg(b));
    }
    // Another workstation's restore holds its lock.
    auto autre = VelmorTest::Connection(QStringLiteral("postgres"));
    // The lock is tied to the name of the database through its hash and is held as long as this
    // connection lives. PostgreSQL keeps advisory locks separate for each database, so it counts
    // only for those who ask from "postgres" too.
    autre->ExecuteDirect(QStringLiteral("SELECT pg_advisory_lock(7160, hashtext('%1'))").arg(enCours));
    const QString base = NouvelleBase(QStringLiteral("gestion2"));
    Autres() << base + QStringLiteral("_r20260303140509");

    TRestaurerDossierInfoParams p;
    std::unique_ptr<TFoKvRestaurerDossier> w(TFoBase::Create<TFoKvRestaurerDossier>(
        nullptr, &p, true, InfoParamsClassOf<TRestaurerDossierInfoParams>()));
    TFrKvRestaurerDossier *f = w->Restauration();
    f->SetHorloge([] { return QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)); });
    f->edSauvegarde()->setText(fichier);
    f->teDossier()->setText(QStringLiteral("Gestion deux"));
    f->teBase()->setText(base);
    TScriptedPrompts prompts({TPromptResult::OK});
    f->BoutonOk();
    // Dropping the old databases adds no message of its own.
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_TRUE(prompts.Asked()[0].Text.startsWith(QStringLiteral("La restauration a échoué :\npg_restore")))
        << "the restore's own cause: " << prompts.Asked()[0].Text.toStdString();
    EXPECT_FALSE(AdmBaseExiste(abandonnee)) << "left by a restore that died";
    EXPECT_TRUE(AdmBaseExiste(enCours)) << "its restore still runs";
    EXPECT_TRUE(AdmBaseExiste(aLui)) << "not a restore's";
    EXPECT_FALSE(AdmBaseExiste(base + QStringLiteral("_r20260303140509")));
    // Closing the connection releases the lock.
    autre.reset();
}

// The superuser's password known only to the client library's password file (no password kept
// by the program): the copy through the server still reaches the restored data, and the new
// dossier opens as its user. A failure after the new base was made removes it and says its cause.
TEST_F(DossiersAdministration, ARestoreWithThePasswordFileOnlyOpensAsItsUserOrLeavesNoBase) {
    // Both the file and the value held in memory are removed, so that only the client library's
    // password file is left to supply the password.
    QFile::remove(SuperUserPasswordFile());
    OublierSuperUserPassword();
    ASSERT_FALSE(qEnvironmentVariable("PGPASSFILE").isEmpty());
    const QString caisse = AdmPrefixe() + QStringLiteral("caisse_pgpass");
    const struct {
        const char *stem;
        const char *utilisateur; // the current dossier's login, known to its users table
        bool reussit;
    } cas[] = {
        {"pgpass", nullptr, true},
        // The server's own superuser is no business login: provisioning it fails after the copy.
        {"pgpass_refus", "postgres", false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.stem);
        const QString login = c.utilisateur ? QLatin1String(c.utilisateur) : caisse;
        // Each case begins with no registered dossier, so the counts below belong to it alone.
        session->IBParam()->ExecuteDirect(
            QStringLiteral("TRUNCATE users, dossiers RESTART IDENTITY CASCADE"));
        const int courant = Dossier(QStringLiteral("Courant"), DbName(), {login});
        ASSERT_TRUE(session->LoadDossierFromDataBase(courant));
        // The login must be known to the dossier's own table as well. The NOT EXISTS lets the
        // statement run again on this database, which the suite shares.
        VelmorTest::AdminExec(DbName(),
                              QStringLiteral("INSERT INTO utilisateurs (username) SELECT '%1' WHERE NOT "
                                             "EXISTS (SELECT 1 FROM utilisateurs WHERE username = '%1')")
                                  .arg(login));
        TInfoUserDossierUIHelper helper(*session);
        // Returns the full path of the file written, which the restore window then takes.
        const QString fichier =
            helper.BackupDatabase(AdmChemin(DbName()), FDir.filePath(QStringLiteral("sauvegardes")));
        const QString base = NouvelleBase(QLatin1String(c.stem));

        TRestaurerDossierInfoParams p;
        std::unique_ptr<TFoKvRestaurerDossier> w(TFoBase::Create<TFoKvRestaurerDossier>(
            nullptr, &p, true, InfoParamsClassOf<TRestaurerDossierInfoParams>()));
        TFrKvRestaurerDossier *f = w->Restauration();
        f->SauvegardeChoisie(fichier);
        // The names are set after the choice of file, which proposes its own.
        f->teDossier()->setText(QLatin1String(c.stem));
        f->teBase()->setText(base);
        // One answer more than needed, so that a second message would be answered and then
        // counted.
        TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
        f->BoutonOk();
        // One message, the last word: no step's success told before the outcome.
        ASSERT_EQ(prompts.Asked().size(), 1) << AdmTextes(prompts).join(QLatin1Char('|')).toStdString();
        const QString texte = prompts.Asked()[0].Text;
        if (!c.reussit) {
            EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
            EXPECT_TRUE(
                texte.startsWith(QStringLiteral("La restauration a échoué :\nLe compte administrateur "
                                                "PostgreSQL ne peut pas être modifié")))
                << texte.toStdString();
            // The failure comes after the data was copied, so it is the finished base that has to
            // be removed, not only the provisional one.
            EXPECT_FALSE(AdmBaseExiste(base)) << "the base the restore made is removed";
            // Only the current dossier is registered; the failed restore added no row.
            EXPECT_EQ(Compte(QStringLiteral("select count(*) from dossiers")), 1);
            continue;
        }
        EXPECT_EQ(texte,
                  QStringLiteral("Restauration terminée : le dossier pgpass est disponible à la connexion."));
        // The join gives one row: the new dossier with its single login.
        EXPECT_EQ(Compte(QStringLiteral("select count(*) from dossiers d join users u on u.catdossier = d.id "
                                        "where d.dbname = '") +
                         base + QStringLiteral("'")),
                  1);
        const auto serveur = AdmServeur();
        TKvPgDataBase connexion;
        connexion.SetHost(serveur.host);
        connexion.SetPort(serveur.port);
        connexion.SetDatabaseName(base);
        connexion.SetUserName(login);
        // The password Dossier() stored for this login, which the restore carried over to the new
        // dossier.
        connexion.SetPassword(QStringLiteral("x"));
        ASSERT_NO_THROW(connexion.SetConnected(true));
        // Names are compared in capitals, since the role and the row may differ in case. The
        // result must be the login itself, without superuser rights.
        EXPECT_EQ(
            AdmScalaire(&connexion, QStringLiteral("select username || '|' || rolsuper from utilisateurs "
                                                   "join pg_roles on rolname = current_user "
                                                   "where upper(username) = upper(current_user)")),
            login + QStringLiteral("|false"));
    }
}

TEST_F(DossiersAdministration, ARestoreMakesANewDossierWithTheCurrentUsers) {
    DonnerMotDePasseSuperUtilisateur();
    // Roles are cluster-wide: the users carry the prefix of this process.
    const QString admin = AdmPrefixe() + QStringLiteral("ADMIN"),
                  caisse = AdmPrefixe() + QStringLiteral("CAISSE");
    const int courant = Dossier(QStringLiteral("Courant"), DbName(), {admin, caisse});
    ASSERT_TRUE(session->LoadDossierFromDataBase(courant));
    session->SetDateDebDos(DateTime::EncodeDate(2026, 1, 1));
    // A recognisable row written before the backup, to be found in the restored base. On a
    // conflict it is left alone, so the statement can be repeated.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO artdepot (id, nom) VALUES ('0190eeee-0000-7000-8006-0000000000a1', "
                       "'DEPOT RESTAURE') ON CONFLICT (id) DO NOTHING"));
    TInfoUserDossierUIHelper helper(*session);
    const QString dossier = FDir.filePath(QStringLiteral("sauvegardes"));
    const QString fichier = helper.BackupDatabase(AdmChemin(DbName()), dossier);
    const QString base = NouvelleBase(QStringLiteral("restauree"));
    // Noted for the final drop, in case the restore stops before it replaces the provisional base.
    Autres() << base + QStringLiteral("_r20260303140509");

    TRestaurerDossierInfoParams p;
    std::unique_ptr<TFoKvRestaurerDossier> w(TFoBase::Create<TFoKvRestaurerDossier>(
        nullptr, &p, true, InfoParamsClassOf<TRestaurerDossierInfoParams>()));
    TFrKvRestaurerDossier *f = w->Restauration();
    f->SetHorloge([] { return QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)); });
    f->SauvegardeChoisie(fichier);
    f->teDossier()->setText(QStringLiteral("Restaurée"));
    f->teBase()->setText(base);
    TScriptedPrompts prompts;
    // More answers than the outcome needs; only the last message is compared.
    for (int i = 0; i < 4; ++i)
        prompts.Add(TPromptResult::OK);
    f->BoutonOk();
    EXPECT_FALSE(f->InfoParams()->flgError) << AdmTextes(prompts).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(AdmTextes(prompts).last(),
              QStringLiteral("Restauration terminée : le dossier Restaurée est disponible à la connexion."));
    // After a success no database is left under the provisional name.
    EXPECT_FALSE(AdmBaseExiste(base + QStringLiteral("_r20260303140509")));
    // The row put in before the backup is read from the new base itself, which shows that the data
    // came through the file.
    EXPECT_EQ(AdmScalaire(VelmorTest::Connection(base).get(),
                          QStringLiteral(
                              "select nom from artdepot where id = '0190eeee-0000-7000-8006-0000000000a1'")),
              QStringLiteral("DEPOT RESTAURE"));
    // The observation of the new dossier names the file it came from, without its directory.
    EXPECT_EQ(AdmScalaire(session->IBParam(),
                          QStringLiteral("select observation from dossiers where dossier = 'Restaurée'")),
              QStringLiteral("RESTAURATION DE ") + QFileInfo(fichier).fileName());
    // Both logins of the current dossier are registered for the new one; they are sorted in the
    // query so that the text has a fixed order.
    EXPECT_EQ(
        AdmScalaire(session->IBParam(),
                    QStringLiteral("select string_agg(u.username, ',' order by u.username) from users u join "
                                   "dossiers d on d.id = u.catdossier where d.dossier = 'Restaurée'")),
        admin + QLatin1Char(',') + caisse);
    EXPECT_EQ(session->IdDossier(), courant) << "the current dossier stays the session's";
}
