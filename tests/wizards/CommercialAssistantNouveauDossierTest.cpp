// The commercial wizard creating a new dossier on the test server, offscreen: the name checks
// before anything is made, the base dropped when applying fails, and the registration with the
// current-dossier rule. Databases and roles made here carry the prefix of this test process and
// are dropped at the end.

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/Registry.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"
#include "wizards/FrCommercialAssistant.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Expected texts carry accents as UTF-8 bytes in the source. Decoding them explicitly makes them
// comparable with the QStrings of the wizard.
QString AndU(const char *s) {
    return QString::fromUtf8(s);
}

// The process id keeps the names of two runs on one server apart: process 4242 gives "vw4242_".
// Roles are dropped at the end by this very prefix, so a login made by a test has to start with it
// or it stays on the cluster.
QString AndPrefixe() {
    return QStringLiteral("vw%1_").arg(QCoreApplication::applicationPid());
}

// The result of the lookup and its reason are dropped here, so this is meant for tests that got
// past the skip check of SetUp, where a server is known to be there.
VelmorTest::ServerParams AndServeur() {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    return p;
}

// Asks the catalogue through the postgres database rather than trying to connect to the base
// itself. The comparison is exact, case included, and no session is left on the base being looked
// for.
bool AndBaseExiste(const QString &ANom) {
    auto c = VelmorTest::Connection(QStringLiteral("postgres"));
    auto q = TKvPgSql::CreateRead(c.get(), QStringLiteral("select 1 from pg_database where datname = :n"));
    q->ParamByName(QStringLiteral("n"))->SetAsString(ANom);
    q->Execute();
    return !q->Eof();
}

} // namespace

// Two things live as long as the suite: the parameter database and the list of base names to drop.
// The session, the registry file and the rows of the parameter database are set up again for each
// test.
class AssistantNouveauDossierTest : public PgDossierTest {
public:
    // An exception while making the parameter database is kept as an empty FParam. SetUp then
    // fails with a clear message, instead of every test stumbling over a connection that cannot
    // open.
    static void SetUpTestSuite() {
        PgDossierTest::SetUpTestSuite();
        try {
            FParam = VelmorTest::CreateParamDatabase(QStringLiteral("param_cca"));
        } catch (const std::exception &) {
            FParam.clear();
        }
    }
    static void TearDownTestSuite() {
        // Bases go before roles, because PostgreSQL refuses to drop a role that still owns objects
        // or holds rights in a database. FORCE ends sessions still open on a base, and IF EXISTS
        // covers the names that were reserved but never became one, such as "jamais".
        for (const QString &b : Bases())
            VelmorTest::AdminExec(QStringLiteral("postgres"),
                                  QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(b));
        if (!FParam.isEmpty())
            VelmorTest::DropDatabase(FParam);
        FParam.clear();
        PgDossierTest::TearDownTestSuite();
        VelmorTest::DropRolesWithPrefix(AndPrefixe());
    }

protected:
    // A function-local static shared by the tests of the suite. Names are added and never removed
    // until the final drop, which tolerates those already gone.
    static QStringList &Bases() {
        static QStringList l;
        return l;
    }
    // Reserves a name and creates nothing. The name is noted before the wizard runs, so a base is
    // dropped at the end even when the test stops halfway. A base that was made stays until then,
    // so each successful creation needs a stem of its own.
    static QString NouvelleBase(const QString &AStem) {
        Bases() << AndPrefixe() + AStem;
        return Bases().last();
    }

    // Builds a fresh session on the parameter database, with one registered current dossier and
    // one login, and puts the superuser's password where the wizard will look for it. Order
    // matters: the registry file is redirected and the old session released before the new one is
    // fetched and given its paths.
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be tested here before the server is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_FALSE(FParam.isEmpty()) << "the parameter database could not be made";
        ASSERT_TRUE(FDir.isValid());
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registre.ini")));
        LibererInfoUserDossier();
        // Fetched after the release above. The pointer is not owned by the fixture and no longer
        // holds once TearDown has released the session.
        session = InfoUserDossier();
        session->InfoUser().FAdministrateur = true;
        session->SetLogPath(FDir.filePath(QStringLiteral("Logs")));
        const auto s = AndServeur();
        // The path has the form host:port/base, the same as for the dossier below.
        session->SetParamDbPath(QStringLiteral("%1:%2/%3").arg(s.host).arg(s.port).arg(FParam));
        ASSERT_TRUE(session->IBParam()->Connected());
        session->SetDossierDbPath(QStringLiteral("%1:%2/%3").arg(s.host).arg(s.port).arg(DbName()));
        // Empties what the previous test registered and starts the ids again, so that a count of 1
        // in dossiers means the current dossier alone.
        session->IBParam()->ExecuteDirect(
            QStringLiteral("TRUNCATE users, dossiers RESTART IDENTITY CASCADE"));
        // The current dossier, with one login the new dossier inherits.
        auto q = TKvPgSql::CreateRead(session->IBParam(),
                                      QStringLiteral("insert into dossiers (dossier, dbname, dbhost, dbport) "
                                                     "values ('COURANT', :b, :h, :p) returning id"));
        q->ParamByName(QStringLiteral("b"))->SetAsString(DbName());
        q->ParamByName(QStringLiteral("h"))->SetAsString(s.host);
        q->ParamByName(QStringLiteral("p"))->SetAsInteger(s.port);
        q->Execute();
        // The id comes from the returning clause of the insert, which is why an insert goes
        // through CreateRead here.
        FCourant = q->AsInt32(0);
        // The user is tied to the current dossier through catdossier. The password stored here is
        // the one the last test gives when it connects as this login.
        auto u = TKvPgSql::CreateWrite(session->IBParam(),
                                       QStringLiteral("insert into users (catdossier, username, motdepasse) "
                                                      "values (:d, :u, 'secret-cca')"));
        u->ParamByName(QStringLiteral("d"))->SetAsInteger(FCourant);
        // The login name becomes a role on the server, hence the prefix that lets the suite drop
        // it.
        u->ParamByName(QStringLiteral("u"))->SetAsString(AndPrefixe() + QStringLiteral("gerant"));
        u->Execute();
        session->SetIdDossier(FCourant);
        // The superuser's password of the cluster, where the program reads it.
        QFile pgpass(qEnvironmentVariable("PGPASSFILE"));
        ASSERT_TRUE(pgpass.open(QIODevice::ReadOnly));
        // A line of the password file reads host:port:database:user:password. Taking everything
        // from the fifth field on keeps a password that itself holds colons:
        // "h:5432:*:postgres:a:b" gives "a:b". Trimming first removes the line end.
        const QString mdp = QString::fromUtf8(pgpass.readLine()).trimmed().section(QLatin1Char(':'), 4);
        QFile f(SuperUserPasswordFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mdp.toUtf8() + '\n');
        f.close();
        // The file holds a password in plain text, so reading and writing are left to its owner.
        QFile::setPermissions(SuperUserPasswordFile(), QFile::ReadOwner | QFile::WriteOwner);
        OublierSuperUserPassword();
    }
    // The window goes first, while the session it works on still exists. The registry is then
    // pointed away from the temporary folder, which disappears with the fixture object after this
    // method.
    void TearDown() override {
        fenetre.reset();
        LibererInfoUserDossier();
        TRegistry::SetStorageFile(QString());
        PgDossierTest::TearDown();
    }

    // Opens the wizard in new-dossier mode with the exercise 2026. The window belongs to the
    // fixture, and a second call destroys the previous one: in the tests that loop, a pointer from
    // an earlier round must not be used again.
    TFrCommercialAssistant *Ouvrir(const QString &ANom, const QString &ABase) {
        fenetre.reset(TFoBase::Create<TFoCommercialAssistant>(nullptr, nullptr, true));
        TFrCommercialAssistant *f = fenetre->Assistant();
        f->Initialiser(true, ANom, ABase, 0);
        f->edExercice()->setText(QStringLiteral("2026"));
        return f;
    }
    // The condition is pasted into the statement as it stands, so it must be valid SQL made by the
    // test itself. The default "true" counts every registered dossier.
    int Dossiers(const QString &AWhere = QStringLiteral("true")) {
        auto q = TKvPgSql::CreateRead(session->IBParam(),
                                      QStringLiteral("select count(*) from dossiers where ") + AWhere);
        q->Execute();
        return q->AsInt32(0);
    }

    static inline QString FParam;
    QTemporaryDir FDir;
    TInfoUserDossier *session = nullptr;
    int FCourant = 0;
    std::unique_ptr<TFoCommercialAssistant> fenetre;
};

// Both refusals must come before the first step. The second case asks for "courant" while
// 'COURANT' is registered, which shows that dossier names are compared without regard to case.
TEST_F(AssistantNouveauDossierTest, AnExistingBaseOrDossierNameFailsBeforeAnythingIsMade) {
    const struct {
        const char *nom;
        bool baseDuDossier;
        const char *message;
    } cas[] = {
        {"Nouveau", true, "La base de données %1 existe déjà."},
        {"courant", false, "Le dossier courant existe déjà."},
    };
    for (const auto &c : cas) {
        // The first case names the suite's own dossier base, which exists and must survive. The
        // second reserves a name that must never become a base.
        const QString base = c.baseDuDossier ? DbName() : NouvelleBase(QStringLiteral("jamais"));
        QString attendu = AndU(c.message);
        // The base name goes into the first message alone; the second has no %1, and Qt warns when
        // arg finds no place to fill.
        if (c.baseDuDossier)
            attendu = attendu.arg(base);
        // Yes answers the confirmation and OK closes the error. Exactly two questions asked means
        // that nothing was announced in between.
        TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
        TFrCommercialAssistant *f = Ouvrir(AndU(c.nom), base);
        f->TerminerClick();
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked()[1].Text, AndU("La préparation commerciale a échoué :\n") + attendu);
        // The whole log is compared, not its end: a step line such as "1/4 ..." before the error
        // would show that work had begun.
        EXPECT_EQ(f->memoRecap()->toPlainText(), AndU("ERREUR : ") + attendu);
        EXPECT_EQ(Dossiers(), 1);
        if (!c.baseDuDossier) {
            EXPECT_FALSE(AndBaseExiste(base));
        }
        // Zero is the id of a dossier that was not registered.
        EXPECT_EQ(f->NouveauIdDossier(), 0);
    }
}

// Here the failure comes after the base exists, in the second step, so the wizard has to undo the
// first one.
TEST_F(AssistantNouveauDossierTest, AFailingApplyLeavesNoBaseAndNoRegistration) {
    const QString base = NouvelleBase(QStringLiteral("refus"));
    TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
    TFrCommercialAssistant *f = Ouvrir(QStringLiteral("Refus"), base);
    // A telephone longer than the company record keeps: the server refuses the set-up.
    f->edEntNom()->setText(QStringLiteral("SARL Refus"));
    // The field has no accessor on the wizard and is found by its object name.
    f->findChild<QLineEdit *>(QStringLiteral("edEntTel"))->setText(QString(60, QLatin1Char('0')));
    f->TerminerClick();
    // The confirmation, then the failure alone: no success of the schema's step was told first.
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[1].Kind, TPromptKind::Error);
    // Drops the first line, the wizard's own sentence, and keeps everything after it, since a
    // server message may run over several lines.
    const QString message = prompts.Asked()[1].Text.section(QLatin1Char('\n'), 1);
    EXPECT_FALSE(message.isEmpty());
    const QString texte = f->memoRecap()->toPlainText();
    const QStringList journal = texte.split(QLatin1Char('\n'));
    // A lower bound, because the error text may take more than one line after the two step lines.
    ASSERT_GE(journal.size(), 3);
    EXPECT_EQ(journal[0], AndU("1/4 Création de la base PostgreSQL ") + base + AndU(" (VELMOR7DATA)..."));
    EXPECT_EQ(journal[1], AndU("2/4 Application du paramétrage commercial et des liaisons..."));
    EXPECT_TRUE(texte.endsWith(AndU("\nERREUR : ") + message));
    // The log above shows that the creation step had been passed, so the absence of the base means
    // it was dropped again.
    EXPECT_FALSE(AndBaseExiste(base));
    EXPECT_EQ(Dossiers(), 1);
    EXPECT_FALSE(f->Applique());
}

// Runs the wizard to its end twice, with and without an open dossier, and compares which dossier
// is current afterwards.
TEST_F(AssistantNouveauDossierTest, TheNewDossierIsPreparedRegisteredAndCurrentOnlyWithoutAnOpenOne) {
    const struct {
        bool ouvert;
        const char *nom;
    } cas[] = {{true, "Alger Centre"}, {false, "Oran Est"}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString base = NouvelleBase(c.ouvert ? QStringLiteral("ouvert") : QStringLiteral("ferme"));
        // Puts both rounds on the same starting point, so the comparison with FCourant below does
        // not depend on the round before.
        session->SetIdDossier(FCourant);
        // Closing the connection of the dossier is what counts as having none open; the id of the
        // current dossier remains set.
        if (!c.ouvert)
            db->SetConnected(false);
        TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
        TFrCommercialAssistant *f = Ouvrir(AndU(c.nom), base);
        f->cbProfilCommercial()->setCurrentIndex(1);
        f->TerminerClick();
        // One success, at the end.
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked()[1].Text, AndU("Préparation commerciale terminée avec succès."));
        EXPECT_TRUE(f->Applique());
        const int id = f->NouveauIdDossier();
        EXPECT_GT(id, FCourant);
        // With a dossier open the session stays on it. Without one, the new dossier becomes the
        // current one.
        EXPECT_EQ(session->IdDossier(), c.ouvert ? FCourant : id);
        // The id fills %1 first, then the two texts fill %2 and %3 in a single call, so a percent
        // sign inside one of them is not taken for a place to fill.
        EXPECT_EQ(Dossiers(QStringLiteral("id = %1 and dbname = '%2' and observation = '%3'")
                               .arg(id)
                               .arg(base, AndU("ASSISTANT COMMERCIAL : ") +
                                              f->cbProfilCommercial()->currentText())),
                  1);
        const QStringList journal = f->memoRecap()->toPlainText().split(QLatin1Char('\n'));
        // Two step lines for the creation and the set-up, the set-up's result, the report step and
        // its result, the registration step and the closing line. Result lines hold counts and are
        // compared by their beginning.
        ASSERT_EQ(journal.size(), 7);
        EXPECT_TRUE(journal[2].startsWith(AndU("Paramétrage commercial appliqué : ")));
        EXPECT_EQ(journal[3], AndU("3/4 Installation de la bibliothèque de rapports VELMOR7..."));
        EXPECT_TRUE(journal[4].startsWith(AndU("Bibliothèque de rapports : ")));
        EXPECT_EQ(journal[5], AndU("4/4 Provisionnement des utilisateurs et enregistrement dans PARAM7..."));
        EXPECT_EQ(journal[6], AndU("Dossier \"") + AndU(c.nom) + AndU("\" créé et prêt à la connexion !"));
        // The new base holds the set-up with its first exercise.
        auto nouvelle = VelmorTest::Connection(base);
        auto q = TKvPgSql::CreateRead(
            nouvelle.get(),
            QStringLiteral(
                "select (select count(*) from catfacture where categorie = 'VENTE COMPTOIR') || '/' || "
                "(select count(*) from periodes where libelle = '2026')"));
        // Read over a connection of its own to the new base. "1/1" stands for one counter-sale
        // category and one period named after the exercise.
        q->Execute();
        EXPECT_EQ(q->AsString(0), QStringLiteral("1/1"));
        if (!c.ouvert)
            db->SetConnected(true);
    }
}

// The new base knows the logins it is registered with: the open dossier's groups and users come
// along (their ties to the open dossier's rows left behind), or, without an open dossier, the
// logins themselves; each login role then works in it without superuser rights.
TEST_F(AssistantNouveauDossierTest, TheNewDossierOpensAsItsUserWithTheOpenDossiersGroupsAndUsers) {
    // The same name as the login SetUp registers, so that the user of the dossier and the login of
    // the parameter database meet in the new base.
    const QString gerant = AndPrefixe() + QStringLiteral("gerant");
    // Through the administrator's connection: the suite's dossier keeps the users it has.
    VelmorTest::AdminExec(
        DbName(), QStringLiteral("INSERT INTO usergroups (id, nom, artdepot_id) VALUES "
                                 "('0190eeee-0000-7000-8009-0000000000a1', 'GERANTS', "
                                 "'0190eeee-0000-7000-8009-0000000000d1');"
                                 "INSERT INTO utilisateurs (username, nom, usergroup_id, mag_id, connecte) "
                                 "VALUES ('%1', 'Le gérant', '0190eeee-0000-7000-8009-0000000000a1', "
                                 "'0190eeee-0000-7000-8009-0000000000e1', true), "
                                 "('%2', 'Sans login', NULL, NULL, false)")
                      .arg(gerant, AndPrefixe() + QStringLiteral("caisse")));
    // Gives the number of users and the group names as one text, for example "2|GERANTS". Without
    // coalesce, a base with no group would give null for the whole text.
    const QString totaux =
        QStringLiteral("select (select count(*) from utilisateurs) || '|' || "
                       "coalesce((select string_agg(nom, ',' order by nom) from usergroups), '')");
    QString source;
    {
        // Taken from the open dossier before the wizard runs, and not written as a constant, since
        // the suite's dossier may hold other users.
        auto q = TKvPgSql::CreateRead(db.get(), totaux);
        q->Execute();
        source = q->AsString(0);
    }
    // The expected row reads name, group, mag_id, connecte, superuser. The source user had a
    // mag_id and was marked connected; both must come out empty and false. Without an open dossier
    // even the name and group are empty.
    const struct {
        bool ouvert;
        const char *stem;
        const char *ligne; // the login's own row in the new base, as it sees it
    } cas[] = {
        {true, "par_gerant", "Le gérant|GERANTS||false|false"},
        {false, "sans_ouvert", "|||false|false"},
    };
    const auto s = AndServeur();
    for (const auto &c : cas) {
        SCOPED_TRACE(c.stem);
        const QString base = NouvelleBase(QLatin1String(c.stem));
        session->SetIdDossier(FCourant);
        if (!c.ouvert)
            db->SetConnected(false);
        TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
        TFrCommercialAssistant *f = Ouvrir(QLatin1String(c.stem), base);
        f->TerminerClick();
        // Opened again before the assertions, so that a failing one does not leave the dossier
        // closed.
        if (!c.ouvert)
            db->SetConnected(true);
        ASSERT_EQ(prompts.Asked().size(), 2) << f->memoRecap()->toPlainText().toStdString();
        EXPECT_EQ(prompts.Asked()[1].Text, AndU("Préparation commerciale terminée avec succès."));

        // The login as the program makes it: the role of the user's row, its own password.
        TKvPgDataBase login;
        login.SetHost(s.host);
        login.SetPort(s.port);
        login.SetDatabaseName(base);
        login.SetUserName(gerant);
        login.SetPassword(QStringLiteral("secret-cca"));
        // Connecting as the login proves at once that the role exists, accepts its own password
        // and may enter the new base.
        ASSERT_NO_THROW(login.SetConnected(true));
        // The left join keeps the row of a user without a group. Names are compared in upper case,
        // as the user's row and the role may differ in case.
        auto q = TKvPgSql::CreateRead(
            &login,
            QStringLiteral("select coalesce(u.nom, '') || '|' || coalesce(g.nom, '') || '|' || "
                           "coalesce(u.mag_id::text, '') || '|' || coalesce(u.connecte, false) || '|' || "
                           "rolsuper from utilisateurs u left join usergroups g on g.id = u.usergroup_id "
                           "join pg_roles r on r.rolname = current_user "
                           "where upper(u.username) = upper(current_user)"));
        q->Execute();
        ASSERT_FALSE(q->Eof()) << "the login's own row";
        EXPECT_EQ(q->AsString(0), AndU(c.ligne));
        q->Close();
        // All the open dossier's users and groups came along; without one, the login alone.
        q = TKvPgSql::CreateRead(&login, totaux);
        q->Execute();
        // Without an open dossier "1|" is expected: one user and an empty list of groups.
        EXPECT_EQ(q->AsString(0), c.ouvert ? source : QStringLiteral("1|"));
        q->Close();
        // Its rights reach the business tables, not only the users'.
        EXPECT_NO_THROW(login.ExecuteDirect(QStringLiteral("SELECT count(*) FROM catfacture")));
    }
}
