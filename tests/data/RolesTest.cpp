// Users' roles and maintenance against the real server: every role made here carries the prefix
// of this test process and is dropped when the suite ends, whatever happened.

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvRoles.h"
#include "data/KvScramVerifier.h"
#include "data/KvSession.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Prefixe() {
    return QStringLiteral("vr%1_").arg(QCoreApplication::applicationPid());
}

QString Chemin(const QString &db) {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    return QStringLiteral("%1:%2/%3").arg(p.host).arg(p.port).arg(db);
}

QString Scalaire(const QString &db, const QString &sql) {
    auto c = VelmorTest::Connection(db);
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(c.get(), sql));
    q->Execute();
    const QString v = q->Eof() ? QString() : q->AsString(0);
    q->Close();
    return v;
}

bool RoleExiste(const QString &role) {
    auto c = VelmorTest::Connection(QStringLiteral("postgres"));
    std::unique_ptr<TKvPgSql> q(
        TKvPgSql::CreateRead(c.get(), QStringLiteral("select 1 from pg_roles where rolname = :r")));
    q->ParamByName(QStringLiteral("r"))->SetAsString(role);
    q->Execute();
    return !q->Eof();
}

// Logs in as a role and reads the users table; the server's message when refused.
QString EssaiConnexion(const QString &db, const QString &role, const QString &password) {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    TKvPgDataBase c;
    c.SetHost(p.host);
    c.SetPort(p.port);
    c.SetDatabaseName(db);
    c.SetUserName(role);
    c.SetPassword(password);
    try {
        c.SetConnected(true);
        std::unique_ptr<TKvPgSql> q(
            TKvPgSql::CreateRead(&c, QStringLiteral("select count(*) from utilisateurs")));
        q->Execute();
        q->Close();
        return QStringLiteral("ok");
    } catch (const Exception &e) {
        return e.Message();
    }
}

void SupprimerRolesDeTest() {
    VelmorTest::DropRolesWithPrefix(Prefixe());
}

} // namespace

class RolesTest : public PgDatabaseTest {
public:
    static void TearDownTestSuite() {
        for (const QString &db : Autres())
            try {
                VelmorTest::AdminExec(
                    QStringLiteral("postgres"),
                    QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)")
                        .arg(QString(db).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
            } catch (...) {
            }
        Autres().clear();
        PgDatabaseTest::TearDownTestSuite();
        try {
            SupprimerRolesDeTest();
        } catch (...) {
        }
    }

protected:
    static QStringList &Autres() {
        static QStringList list;
        return list;
    }

    void SetUp() override {
        PgDatabaseTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        ASSERT_TRUE(FDir.isValid());
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registre.ini")));
        FSession = std::make_unique<TInfoUserDossier>(FDir.filePath(QStringLiteral("prog")));
        FSession->SetDossierDbPath(Chemin(DbName()));
    }

    void TearDown() override {
        FSession.reset();
        TRegistry::SetStorageFile(QString());
    }

    // An active (or not) user row of the dossier; its id.
    TGUID Utilisateur(const QString &name, bool actif = true, const QString &db = QString()) {
        auto c = VelmorTest::Connection(db.isEmpty() ? DbName() : db);
        TGUID id;
        // The row's trigger provisions its role.
        VelmorTest::TryAgainOnDeadlock([&] {
            std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateWrite(
                c.get(),
                QStringLiteral("insert into utilisateurs (username, nom, actif) values (:u, :u2, :a) "
                               "on conflict (upper(username)) do update set actif = excluded.actif "
                               "returning id")));
            q->ParamByName(QStringLiteral("u"))->SetAsString(name);
            q->ParamByName(QStringLiteral("u2"))->SetAsString(name);
            q->ParamByName(QStringLiteral("a"))->SetAsBoolean(actif);
            q->Execute();
            id = q->AsUuid(0);
            q->Close();
        });
        return id;
    }

    QTemporaryDir FDir;
    std::unique_ptr<TInfoUserDossier> FSession;
};

// Refused before any command reaches the server: the role is never created.
TEST_F(RolesTest, ProvisioningRefusesEmptyNamesAndTheSuperuser) {
    struct Cas {
        QString user, password, message;
    } cas[] = {
        {QStringLiteral("   "), QStringLiteral("x"), QStringLiteral("Nom utilisateur ou mot de passe vide")},
        {Prefixe() + QStringLiteral("a"), QString(), QStringLiteral("Nom utilisateur ou mot de passe vide")},
        {QStringLiteral("postgres"), QStringLiteral("x"),
         QStringLiteral(
             "Le compte administrateur PostgreSQL ne peut pas être modifié comme utilisateur métier")},
        {QStringLiteral("PoStGrEs"), QStringLiteral("x"),
         QStringLiteral(
             "Le compte administrateur PostgreSQL ne peut pas être modifié comme utilisateur métier")},
    };
    auto db = Connect();
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.user.toStdString());
        try {
            ProvisionnerRole(*db, c.user, c.password, false);
            ADD_FAILURE() << "accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_FALSE(RoleExiste(Prefixe() + QStringLiteral("a")));
    // The superuser's own password was not touched: the admin connection still works.
    EXPECT_EQ(Scalaire(DbName(), QStringLiteral("select 1")), QStringLiteral("1"));
}

// Names with quotes are quoted by the server, the password is stored as a SCRAM verifier, and the
// role can then log in and read the dossier; provisioning again changes the password.
TEST_F(RolesTest, QuotedNamesGetWorkingRolesWithScramPasswords) {
    const QString names[] = {Prefixe() + QStringLiteral("o'brien"), Prefixe() + QStringLiteral("Dup\"ont x"),
                             Prefixe() + QStringLiteral("x; drop role postgres; --")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        Utilisateur(name);
        CreateUserInDataBase(*FSession, name, QStringLiteral("pw'1\"é"), QString());
        EXPECT_TRUE(RoleExiste(name));
        EXPECT_EQ(EssaiConnexion(DbName(), name, QStringLiteral("pw'1\"é")), QStringLiteral("ok"));
        auto c = VelmorTest::Connection(QStringLiteral("postgres"));
        std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(
            c.get(),
            QStringLiteral("select rolpassword, rolsuper, rolcreaterole from pg_authid where rolname = :r")));
        q->ParamByName(QStringLiteral("r"))->SetAsString(name);
        q->Execute();
        EXPECT_TRUE(q->AsString(0).startsWith(QStringLiteral("SCRAM-SHA-256$")));
        EXPECT_FALSE(q->AsBoolean(1));
        EXPECT_FALSE(q->AsBoolean(2));
        q->Close();

        CreateUserInDataBase(*FSession, name, QStringLiteral("nouveau"), QString());
        EXPECT_EQ(EssaiConnexion(DbName(), name, QStringLiteral("nouveau")), QStringLiteral("ok"));
        EXPECT_NE(EssaiConnexion(DbName(), name, QStringLiteral("pw'1\"é")), QStringLiteral("ok"));
    }
    EXPECT_TRUE(RoleExiste(QStringLiteral("postgres")));
}

// Without the dossier's provisioning function the standard grants are given, still quoted.
TEST_F(RolesTest, StandardGrantsWithoutProvisioningFunction) {
    const QString other = VelmorTest::CreateDossierDatabase(QStringLiteral("rolesgrants"));
    Autres() << other;
    VelmorTest::AdminExec(
        other, QStringLiteral("DROP FUNCTION velmor_runtime.provision_user_role(uuid, name, boolean)"));
    const QString name = Prefixe() + QStringLiteral("g'r\"ant");
    Utilisateur(name, true, other);
    CreateUserInDataBase(*FSession, name, QStringLiteral("secret"), Chemin(other));
    EXPECT_EQ(EssaiConnexion(other, name, QStringLiteral("secret")), QStringLiteral("ok"));
}

// An inactive user's role command is rolled back with the rest of the transaction.
TEST_F(RolesTest, InactiveUserIsRolledBack) {
    const QString name = Prefixe() + QStringLiteral("inactif");
    Utilisateur(name, false);
    try {
        CreateUserInDataBase(*FSession, name, QStringLiteral("secret"), QString());
        ADD_FAILURE() << "accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Utilisateur VELMOR actif introuvable pour le rôle ") + name);
    }
    EXPECT_FALSE(RoleExiste(name));
}

// All accounts or none; accounts without a row in the dossier are skipped.
TEST_F(RolesTest, CreateAllUsersIsAllOrNothing) {
    const QString a = Prefixe() + QStringLiteral("tous_a"), b = Prefixe() + QStringLiteral("tous_b"),
                  absent = Prefixe() + QStringLiteral("tous_absent"),
                  inactif = Prefixe() + QStringLiteral("tous_i");
    Utilisateur(a);
    Utilisateur(b);
    Utilisateur(inactif, false);
    auto enumerer = [](std::vector<std::pair<QString, QString>> list) {
        auto i = std::make_shared<size_t>(0);
        return TEnumUsers([list, i](QString &u, QString &p) {
            if (*i >= list.size())
                return false;
            u = list[*i].first;
            p = list[*i].second;
            ++*i;
            return true;
        });
    };
    EXPECT_THROW(
        CreateAllUsersInDataBase(*FSession, Chemin(DbName()),
                                 enumerer({{a, QStringLiteral("pa")}, {inactif, QStringLiteral("pi")}})),
        Exception);
    EXPECT_FALSE(RoleExiste(a));

    CreateAllUsersInDataBase(
        *FSession, Chemin(DbName()),
        enumerer({{a, QStringLiteral("pa")}, {absent, QStringLiteral("px")}, {b, QStringLiteral("pb")}}));
    EXPECT_EQ(EssaiConnexion(DbName(), a, QStringLiteral("pa")), QStringLiteral("ok"));
    EXPECT_EQ(EssaiConnexion(DbName(), b, QStringLiteral("pb")), QStringLiteral("ok"));
    EXPECT_FALSE(RoleExiste(absent));

    try {
        CreateAllUsersInDataBase(*FSession, Chemin(DbName()), TEnumUsers());
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erreur interne pas de enumerateur"));
    }
}

TEST_F(RolesTest, ArgumentChecks) {
    struct Cas {
        QString user, password, path, message;
    } cas[] = {
        {QString(), QString(), QStringLiteral("x"), QStringLiteral("Nom utilisateur vide")},
        {QStringLiteral("u"), QString(), QStringLiteral("x"), QStringLiteral("mot de passe vide")},
    };
    for (const Cas &c : cas) {
        try {
            CreateUserInDataBase(*FSession, c.user, c.password, c.path);
            ADD_FAILURE();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    FSession->SetUsername(QStringLiteral("u"));
    FSession->SetMotpasse(QStringLiteral("p"));
    FSession->SetDossierDbPath(QString());
    try {
        CreateUserInDataBase(*FSession, QString(), QString(), QString());
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Chemin base de données vide"));
    }
}

// The connected user cannot delete their own account; the check comes before any connection.
TEST_F(RolesTest, DeletingYourselfIsRefused) {
    const TGUID me = Utilisateur(Prefixe() + QStringLiteral("moi"));
    const TGUID other = Utilisateur(Prefixe() + QStringLiteral("autre"));
    FSession->SetIDUser(me);
    try {
        SupprimerUtilisateur(*FSession, me, QStringLiteral("127.0.0.1:1/nulle_part"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Vous ne pouvez pas supprimer le compte avec lequel vous êtes connecté."));
    }
    EXPECT_FALSE(SupprimerUtilisateur(*FSession, TGUID(), QString()));
    EXPECT_TRUE(SupprimerUtilisateur(*FSession, other, QString()));
    EXPECT_FALSE(SupprimerUtilisateur(*FSession, other, QString()));
    EXPECT_EQ(Scalaire(DbName(), QStringLiteral("select count(*) from utilisateurs where id = '") +
                                     GuidToText(me) + QStringLiteral("'")),
              QStringLiteral("1"));
}

// Withdrawing a user's connection ends the sessions that role has open on the dossier.
TEST_F(RolesTest, WithdrawingAConnectionEndsIt) {
    const QString name = Prefixe() + QStringLiteral("retrait");
    const TGUID id = Utilisateur(name);
    CreateUserInDataBase(*FSession, name, QStringLiteral("pw"), QString());
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    TKvPgDataBase c;
    c.SetHost(p.host);
    c.SetPort(p.port);
    c.SetDatabaseName(DbName());
    c.SetUserName(name);
    c.SetPassword(QStringLiteral("pw"));
    c.SetConnected(true);
    RetirerConnexionUtilisateur(*FSession, id, QString(), QString());
    EXPECT_THROW(c.ExecuteDirect(QStringLiteral("select 1")), Exception);
    RetirerConnexionUtilisateur(*FSession, TGUID(), name, QStringLiteral("127.0.0.1:1/nulle_part"));
}

// Aligning passwords reaches the dossier's own server, port and database as the dossier row of
// the parameter database names them (not a database of that name on the default port).
TEST_F(RolesTest, AligningPasswordsUsesTheDossiersServer) {
    const QString param = VelmorTest::CreateDossierDatabase(QStringLiteral("rolesparam"));
    Autres() << param;
    VelmorTest::AdminExec(
        param,
        QStringLiteral("CREATE TABLE IF NOT EXISTS dossiers (id serial PRIMARY KEY, dossier text, dbname "
                       "text, dbhost text, dbport integer);"
                       "CREATE TABLE IF NOT EXISTS users (id serial PRIMARY KEY, catdossier integer, "
                       "username text, motdepasse text)"));
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    const QString name = Prefixe() + QStringLiteral("aligne");
    const QString verifie = Prefixe() + QStringLiteral("verifie");
    Utilisateur(name);
    Utilisateur(verifie);
    // An older row in clear, and a row as the parameter database keeps them now: a verifier.
    const QString verificateur = TScramVerifier::Make(QStringLiteral("Vérifié-1"));
    VelmorTest::AdminExec(param,
                          QStringLiteral("INSERT INTO dossiers VALUES (7, 'D', '%1', 'LOCALHOST', %2);"
                                         "INSERT INTO users (catdossier, username, motdepasse) VALUES "
                                         "(7, '%3', 'aligné'), (7, '%4', 'x'), (8, 'autre', 'y'), "
                                         "(7, '%5', '%6')")
                              .arg(DbName())
                              .arg(p.port)
                              .arg(name, Prefixe() + QStringLiteral("sans_ligne"), verifie, verificateur));
    FSession->SetParamDbPath(Chemin(param));
    ASSERT_TRUE(FSession->IBParam()->Connected());
    AjusterLesMotdePasseDesUtilisateurs(*FSession, 7);
    EXPECT_EQ(EssaiConnexion(DbName(), name, QStringLiteral("aligné")), QStringLiteral("ok"));
    EXPECT_EQ(EssaiConnexion(DbName(), verifie, QStringLiteral("Vérifié-1")), QStringLiteral("ok"));
    EXPECT_EQ(Scalaire(QStringLiteral("postgres"),
                       QStringLiteral("select rolpassword from pg_authid where rolname = '%1'").arg(verifie)),
              verificateur)
        << "the role takes the stored verifier as it stands";
    EXPECT_FALSE(RoleExiste(Prefixe() + QStringLiteral("sans_ligne")));
    AjusterLesMotdePasseDesUtilisateurs(*FSession, 99); // no rows: nothing happens
    FSession->IBParam()->SetConnected(false);
}

TEST_F(RolesTest, CreateDatabaseIfMissing) {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    const QString base = QStringLiteral("%1:%2/").arg(p.host).arg(p.port);
    EXPECT_FALSE(CreateDatabaseIfMissing(QStringLiteral("127.0.0.1:1/")));
    EXPECT_FALSE(CreateDatabaseIfMissing(base + DbName()));
    const QString nouvelle = QStringLiteral("%1cr\"e'ée").arg(Prefixe());
    Autres() << nouvelle;
    EXPECT_TRUE(CreateDatabaseIfMissing(base + nouvelle));
    EXPECT_EQ(
        Scalaire(QStringLiteral("postgres"),
                 QStringLiteral("select pg_encoding_to_char(encoding) from pg_database where datname = '") +
                     QString(nouvelle).replace(QLatin1Char('\''), QStringLiteral("''")) +
                     QStringLiteral("'")),
        QStringLiteral("UTF8"));
    EXPECT_FALSE(CreateDatabaseIfMissing(base + nouvelle));
}

TEST_F(RolesTest, MaintenanceCommandsRun) {
    // REINDEX DATABASE also rebuilds the cluster-wide catalogues, so it can deadlock with another
    // test process creating roles or databases at the same moment; the server then cancels one of
    // them. A short deadlock timeout for this session makes it the one that finds the deadlock and
    // is cancelled, so the other test never is, and this one tries again.
    const QByteArray options = qgetenv("PGOPTIONS");
    qputenv("PGOPTIONS", "-c deadlock_timeout=10ms");
    struct TRestaurer {
        QByteArray v;
        ~TRestaurer() {
            if (v.isEmpty())
                qunsetenv("PGOPTIONS");
            else
                qputenv("PGOPTIONS", v);
        }
    } restaurer{options};
    for (int attempt = 0;; ++attempt) {
        try {
            ReconstruirelesIndexes(*FSession, Chemin(DbName()));
            break;
        } catch (const EKvPostgreSQLError &e) {
            if (attempt >= 20 || e.Kind() != TKvPgErrorKind::DeadlockDetected)
                FAIL() << e.Message().toStdString();
        }
    }
    EXPECT_NO_THROW(ValidationDatabase(*FSession, Chemin(DbName())));
    EXPECT_NO_THROW(ValidationDatabase(*FSession, QString()));
    EXPECT_THROW(ReconstruirelesIndexes(*FSession, QStringLiteral("127.0.0.1:1/nulle_part")), Exception);

    // The version and the statistics are maintenance of the administration connection.
    auto db = ConnectAdmin();
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(db.get(), QStringLiteral("select 1")));
    SetversionDb(q.get(), 42, true);
    SetversionDb(q.get(), -1, true);
    RecalculTouslesIndexes(q.get());
    EXPECT_EQ(Scalaire(DbName(), QStringLiteral("select get_version()")), QStringLiteral("42"));
    EXPECT_EQ(Scalaire(DbName(), QStringLiteral("select last_value from version_no")), QStringLiteral("42"));
}

// Tools get their arguments as a list: text from the database never becomes shell syntax.
TEST_F(RolesTest, ChildProcessesGetArgumentLists) {
    struct Cas {
        const char *name;
        bool ok;
    } cas[] = {{"engine_1.a-b", true}, {"x; rm -rf /", false}, {"", false},
               {"a b", false},         {"$(id)", false},       {"moteur\n", false}};
    for (const Cas &c : cas)
        EXPECT_EQ(NomMoteurValide(QString::fromUtf8(c.name)), c.ok) << c.name;

    const QString out = FDir.filePath(QStringLiteral("sortie.log"));
    ExecuterCommandeCachee(QStringLiteral("/bin/echo"),
                           {QStringLiteral("a; touch %1/pwned").arg(FDir.path()), QStringLiteral("é")}, out);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(text.contains("a; touch"));
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("pwned"))));
    EXPECT_THROW(ExecuterCommandeCachee(FDir.filePath(QStringLiteral("absent")), {}, QString()), Exception);
}

// What a provisioned user's role may do on its dossier, asked of the server itself: every table,
// view and sequence of the schemas the program's work reaches is readable and writable, every
// function of them executable, except the extensions' functions that reach other databases or
// files, which neither the role nor PUBLIC may run; the copy of a dossier, which needs them, runs
// only as the superuser. Objects the dossier's owner creates later are open to the role too.
TEST_F(RolesTest, AUsersRoleReachesEveryObjectOfItsWorkAndNoExtensionOutside) {
    const QString role = VelmorTest::EnsureTestUser(DbName()).role;
    const auto manquants = [&](const QString &ARole) {
        auto c = VelmorTest::Connection(DbName());
        std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(c.get(), QStringLiteral(R"sql(
select coalesce(string_agg(o, ', ' order by o), '') from (
  select c.oid::regclass::text o from pg_class c join pg_namespace n on n.oid = c.relnamespace
  where n.nspname in ('public', 'velmor_runtime') and c.relkind in ('r', 'v', 'm', 'p', 'f')
    and not (has_table_privilege(:r, c.oid, 'SELECT') and has_table_privilege(:r, c.oid, 'INSERT')
             and has_table_privilege(:r, c.oid, 'UPDATE') and has_table_privilege(:r, c.oid, 'DELETE'))
  union all
  select c.oid::regclass::text from pg_class c join pg_namespace n on n.oid = c.relnamespace
  where n.nspname in ('public', 'velmor_runtime') and c.relkind = 'S'
    and not (has_sequence_privilege(:r, c.oid, 'USAGE') and has_sequence_privilege(:r, c.oid, 'UPDATE'))
  union all
  select p.oid::regprocedure::text from pg_proc p join pg_namespace n on n.oid = p.pronamespace
  where n.nspname in ('public', 'velmor_runtime') and not has_function_privilege(:r, p.oid, 'EXECUTE')
    and not exists (select 1 from pg_depend d where d.classid = 'pg_proc'::regclass and d.objid = p.oid
                    and d.deptype = 'e')) m)sql")));
        q->ParamByName(QStringLiteral("r"))->SetAsString(ARole);
        q->Execute();
        const QString v = q->AsString(0);
        q->Close();
        return v;
    };
    EXPECT_EQ(manquants(role), QString());
    // No extension function that reaches outside is executable by the role or by PUBLIC (a role
    // with no right of its own).
    EXPECT_EQ(Scalaire(DbName(),
                       QStringLiteral("select count(*) from pg_proc p join pg_depend d on d.classid = "
                                      "'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e' join "
                                      "pg_extension e on e.oid = d.refobjid where e.extname = 'dblink' and "
                                      "(has_function_privilege('%1', p.oid, 'EXECUTE') or "
                                      "coalesce(aclcontains(p.proacl, makeaclitem(0, p.proowner, 'EXECUTE', "
                                      "false)), true))")
                           .arg(role)),
              QStringLiteral("0"));

    // Used for real, on the user's own connection.
    auto user = VelmorTest::UserConnection(DbName());
    const auto essai = [&](const QString &sql) {
        try {
            std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(user.get(), sql));
            q->Execute();
            q->Close();
            return QStringLiteral("ok");
        } catch (const EKvPostgreSQLError &e) {
            return e.Message().section(QLatin1Char('\n'), 0, 0);
        }
    };
    struct Cas {
        const char *sql;
        bool permis;
    };
    const Cas cas[] = {
        {"select count(*) from velmor_runtime.catstock_documents", true},
        {"select count(*) from velmor_runtime.reste_documents", true},
        {"select count(*) from velmor_runtime.regles_compte", true},
        {"select count(*) from velmor_runtime.mouvements_lignes", true},
        {"select count(*) from velmor_runtime.stock_actuel_mouvements", true},
        {"select dblink_connect('c', 'dbname=postgres')", false},
        {"select dblink_exec('dbname=postgres', 'select 1')", false},
        {"select * from dblink('dbname=postgres', 'select 1') as x(n int)", false},
        {"select pg_read_file('postgresql.conf')", false},
        {"select cloture_copier_dossier('postgres', '')", false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.sql);
        const QString r = essai(QString::fromLatin1(c.sql));
        if (c.permis)
            EXPECT_EQ(r, QStringLiteral("ok"));
        else
            EXPECT_TRUE(r.contains(QStringLiteral("permission denied")) ||
                        r.contains(QStringLiteral("n'a pas le droit")))
                << r.toStdString();
    }

    // What the owner adds afterwards (a schema update) is open to the role without provisioning
    // it again.
    VelmorTest::AdminExec(DbName(),
                          QStringLiteral("CREATE TABLE velmor_runtime.roles_plus_tard (id serial, v text);"
                                         "CREATE VIEW public.roles_plus_tard_v AS SELECT * FROM "
                                         "velmor_runtime.roles_plus_tard;"
                                         "CREATE FUNCTION public.roles_plus_tard_f() RETURNS int "
                                         "LANGUAGE sql AS 'SELECT 1'"));
    EXPECT_EQ(manquants(role), QString());
    EXPECT_EQ(
        essai(QStringLiteral("insert into velmor_runtime.roles_plus_tard (v) values ('a') returning "
                             "(select count(*) from public.roles_plus_tard_v), public.roles_plus_tard_f()")),
        QStringLiteral("ok"));
    VelmorTest::AdminExec(DbName(), QStringLiteral("DROP VIEW public.roles_plus_tard_v; DROP TABLE "
                                                   "velmor_runtime.roles_plus_tard; DROP FUNCTION "
                                                   "public.roles_plus_tard_f()"));
}

// A dossier whose users' roles were provisioned by an older version (public's tables and
// functions only, dblink's functions among them, no default rights) gets them right again by the
// schema update: mise_a_jour.sql provisions the roles of its active users again.
TEST_F(RolesTest, TheSchemaUpdateProvisionsTheUsersRolesAgain) {
    const QString base = VelmorTest::CreateDossierDatabase(QStringLiteral("rolesmaj"));
    Autres() << base;
    const QString role = VelmorTest::TestRolePrefix() + QStringLiteral("u");
    VelmorTest::AdminExec(
        base, QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA velmor_runtime FROM \"%1\";"
                             "REVOKE ALL ON ALL SEQUENCES IN SCHEMA velmor_runtime FROM \"%1\";"
                             "ALTER DEFAULT PRIVILEGES IN SCHEMA public, velmor_runtime REVOKE ALL "
                             "ON TABLES FROM \"%1\";"
                             "GRANT EXECUTE ON FUNCTION dblink_exec(text, text) TO \"%1\";"
                             "GRANT EXECUTE ON FUNCTION dblink_exec(text, text) TO PUBLIC")
                  .arg(role));
    auto user = VelmorTest::UserConnection(base);
    EXPECT_THROW(user->ExecuteDirect(QStringLiteral("select count(*) from velmor_runtime.regles_compte")),
                 EKvPostgreSQLError);

    QFile script(VelmorTest::SourceDir() + QStringLiteral("/sql/dossier/mise_a_jour.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    VelmorTest::AdminExec(base, QString::fromUtf8(script.readAll()));

    EXPECT_NO_THROW(user->ExecuteDirect(QStringLiteral("select count(*) from velmor_runtime.regles_compte")));
    EXPECT_EQ(Scalaire(base, QStringLiteral("select has_function_privilege('%1', 'dblink_exec(text, text)', "
                                            "'EXECUTE')::text")
                                 .arg(role)),
              QStringLiteral("false"));
    VelmorTest::AdminExec(base, QStringLiteral("CREATE TABLE public.roles_apres_maj (v int)"));
    EXPECT_NO_THROW(user->ExecuteDirect(QStringLiteral("insert into public.roles_apres_maj values (1)")));
}

// The tests' users are made as the program makes a user: a login role without any of the
// superuser's attributes, whose session finds its own user row and group, and a user of another
// group gets that group's rights document.
TEST_F(RolesTest, TestUsersAreProvisionedAsTheProgramMakesThem) {
    const QString droits = QStringLiteral(R"({"main": ["compta"]})");
    const VelmorTest::DossierUser autre =
        VelmorTest::CreateDossierUser(DbName(), QStringLiteral("sans_compta"), droits, false);
    for (const QString &role : {VelmorTest::TestUserRole(), autre.role}) {
        SCOPED_TRACE(role.toStdString());
        EXPECT_EQ(
            Scalaire(QStringLiteral("postgres"),
                     QStringLiteral("select (rolcanlogin and not (rolsuper or rolcreatedb or rolcreaterole "
                                    "or rolreplication or rolbypassrls))::text from pg_roles where rolname = "
                                    "'%1'")
                         .arg(role)),
            QStringLiteral("true"));
    }
    auto c = VelmorTest::UserConnection(DbName(), autre.role);
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(
        c.get(),
        QStringLiteral("select current_user::text, u.id::text, u.usergroup_id::text, "
                       "coalesce(u.administrateur, false)::text, g.access::text from utilisateurs u "
                       "join usergroups g on g.id = u.usergroup_id where u.id = get_current_user_id()")));
    q->Execute();
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->AsString(0), autre.role);
    EXPECT_EQ(q->AsString(1), autre.id);
    EXPECT_EQ(q->AsString(2), autre.groupId);
    EXPECT_EQ(q->AsString(3), QStringLiteral("false"));
    EXPECT_EQ(q->AsString(4), droits);
    q->Close();
}
