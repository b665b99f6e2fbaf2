// A right the server refuses (insufficient_privilege) reaches the user as one French sentence:
// a missing grant and a row refused by row security name the table's rubric, a rule of the
// dossier keeps its own sentence, and the server's whole text stays for the error log.

#include "data/KvPgDataBase.h"
#include "tests/support/PgTest.h"

#include <QtCore/QUuid>
#include <gtest/gtest.h>

namespace DroitRefuseTest {

// The roles of a test with their grants in the suite's database, which dropping a role needs gone.
inline void DropRolesAndGrants(const QString &ADatabase, const QString &APrefix) {
    try {
        VelmorTest::AdminExec(
            ADatabase, QStringLiteral("DO $$ DECLARE r record; BEGIN FOR r IN SELECT rolname FROM pg_roles "
                                      "WHERE starts_with(rolname, '%1') LOOP EXECUTE format('DROP OWNED "
                                      "BY %I', r.rolname); END LOOP; END $$")
                           .arg(APrefix));
    } catch (...) {
    }
    VelmorTest::DropRolesWithPrefix(APrefix);
}

class DroitRefuse : public PgDatabaseTest {
protected:
    void TearDown() override {
        if (!FRole.isEmpty())
            DropRolesAndGrants(DbName(), FRole);
    }
    QString FRole;
};

TEST_F(DroitRefuse, TheUserReadsTheRubricRefusedAndTheLogTheServersText) {
    FRole = QStringLiteral("droitref_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(10));
    const QString motDePasse = QUuid::createUuid().toString(QUuid::Id128);
    // A role that may connect and use the schemas, and a table of each kind it meets: not
    // granted, and granted behind a policy that refuses every new row.
    VelmorTest::AdminExec(DbName(),
                          QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2';"
                                         "GRANT CONNECT ON DATABASE \"%3\" TO \"%1\";"
                                         "GRANT USAGE ON SCHEMA public, velmor_runtime TO \"%1\";"
                                         "CREATE TABLE compta_essai_droits (id integer);"
                                         "CREATE TABLE paie_essai_droits (id integer);"
                                         "ALTER TABLE compta_essai_droits ENABLE ROW LEVEL SECURITY;"
                                         "CREATE POLICY refus ON compta_essai_droits WITH CHECK (false);"
                                         "GRANT INSERT ON compta_essai_droits TO \"%1\";")
                              .arg(FRole, motDePasse, DbName()));
    VelmorTest::ServerParams serveur;
    QString pourquoi;
    ASSERT_TRUE(VelmorTest::Server(serveur, pourquoi)) << pourquoi.toStdString();
    TKvPgDataBase db;
    db.SetHost(serveur.host);
    db.SetPort(serveur.port);
    db.SetDatabaseName(DbName());
    db.SetUserName(FRole);
    db.SetPassword(motDePasse);
    db.SetConnected(true);

    const struct {
        const char *nom, *sql, *phrase, *serveur;
    } cas[] = {
        {"a table of the payroll not granted", "SELECT * FROM paie_essai_droits",
         "Votre groupe d'utilisateurs n'a pas accès à la paie ni aux dossiers des salariés.",
         "permission denied for table paie_essai_droits"},
        {"the users' table not granted", "UPDATE utilisateurs SET administrateur = true",
         "Seul un administrateur du dossier peut modifier les utilisateurs, les groupes et leurs droits.",
         "permission denied for table utilisateurs"},
        {"the documents not granted", "SELECT * FROM listfacture",
         "Votre groupe d'utilisateurs n'a pas accès à ces documents.",
         "permission denied for table listfacture"},
        {"a view of the rules not granted", "SELECT * FROM velmor_runtime.regles_compte",
         "Votre compte n'a pas le droit d'accéder à « regles_compte ».",
         "permission denied for view regles_compte"},
        {"a new row that row security refuses", "INSERT INTO compta_essai_droits VALUES (1)",
         "Votre groupe d'utilisateurs n'a pas le droit de modifier la comptabilité.",
         "new row violates row-level security policy for table \"compta_essai_droits\""},
        {"a rule of the dossier",
         "DO $$ BEGIN RAISE EXCEPTION 'Phrase de la règle.' USING ERRCODE = '42501'; END $$",
         "Phrase de la règle.", "CONTEXT:"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        try {
            db.ExecuteDirect(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "refusal expected";
        } catch (const EKvPostgreSQLError &e) {
            EXPECT_EQ(e.Kind(), TKvPgErrorKind::InsufficientPrivilege);
            EXPECT_EQ(e.Message().toStdString(), c.phrase);
            EXPECT_TRUE(e.Details().contains(QLatin1String(c.serveur))) << e.Details().toStdString();
        }
    }
}

} // namespace DroitRefuseTest
