// The demo dossier loads on a fresh database, twice over, and gives every ribbon sub-menu of new
// records and reports at least one entry. The first load is the one that made the tests' demo
// template, on a fresh database; the second runs on a copy of it.
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/FrameRoutines.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/bars/Bars.h"
#include "reports/ReportMenus.h"
#include "tests/support/PgDemoDossier.h"
#include "tests/support/PgTest.h"
#include "treasury/ChargesMenus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

namespace {

// Runs the sql/load script of the source tree as a child process and turns the outcome into text:
// an empty string means success, and otherwise the string says what went wrong. The caller can
// therefore compare the result with QString(), and a failing assertion prints the script's own
// error output.
QString LoadDemo(const QString &db) {
    const QString source = VelmorTest::SourceDir();
    QProcess load;
    load.start(source + QStringLiteral("/sql/load"),
               {QStringLiteral("dossier"), db, QStringLiteral("--demo")});
    // The wait is given in milliseconds, so the limit is three minutes. waitForFinished also
    // returns false when the process could not be started, so a script that cannot be run ends in
    // this same sentence.
    if (!load.waitForFinished(180000))
        return QStringLiteral("sql/load did not finish");
    // An exit code means something only after a normal exit, so a crashed process is tested for
    // first and counts as a failure.
    if (load.exitStatus() != QProcess::NormalExit || load.exitCode() != 0)
        return QString::fromLocal8Bit(load.readAllStandardError());
    return QString();
}

// Both cases need the private cluster, and make their databases themselves.
class DemoDossier : public ::testing::Test {
protected:
    // Only checks that the server can be reached; no database is made here. Without a server the
    // case is skipped if VELMOR_SKIP_DB is exactly "1", and fails otherwise, so a missing cluster
    // does not pass unnoticed.
    void SetUp() override {
        VelmorTest::ServerParams server;
        QString why;
        if (!VelmorTest::Server(server, why)) {
            if (qgetenv("VELMOR_SKIP_DB") == "1")
                GTEST_SKIP() << why.toStdString();
            FAIL() << why.toStdString();
        }
    }
};

TEST_F(DemoDossier, LoadsTwiceAndFillsEveryRibbonMenu) {
    QString name;
    try {
        // The creation gets its own try so that a load error is reported with the database's
        // message as a failure of the first load, before there is anything to drop.
        name = VelmorTest::CreateDemoDossierDatabase(QStringLiteral("demo"));
    } catch (const Exception &e) {
        FAIL() << "the demo loads on a fresh database: " << e.Message().toStdString();
    }
    // Locals are destroyed in reverse order. As drop is declared before the connection and the
    // menu objects, the database is dropped only after they are gone. The destructor swallows
    // exceptions because one that left a destructor would end the whole test program.
    struct Drop {
        QString name;
        ~Drop() {
            try {
                VelmorTest::DropDatabase(name);
            } catch (...) {
            }
        }
    } drop{name};
    {
        // The copy is the demo down to what the database itself carries: the default payment mode,
        // as its users read it.
        auto c = VelmorTest::UserConnection(name);
        // The second argument of current_setting makes an absent setting come back as NULL instead
        // of an error, so a missing default shows up in the comparison below. The enclosing block
        // closes this connection before the scripts run again.
        auto q = TKvPgSql::CreateRead(
            c.get(), QStringLiteral("SELECT current_setting('velmor.reglement_default', true)"));
        q->Execute();
        EXPECT_EQ(q->AsString(0), QStringLiteral("{0190A1B2-0095-7000-8002-000000000001}"));
    }
    // An assertion rather than an expectation: after a failed second load, the menu checks below
    // would only add failures that come from the load.
    ASSERT_EQ(LoadDemo(name), QString()) << "every script runs again without error";

    auto db = VelmorTest::UserConnection(name);
    // Code that asks for the shared connection gets this one when it passes true, and null when it
    // passes false. The lambda holds a reference to the local db, so it must be taken out again
    // before db is destroyed.
    DatabaseAccessor = [&db](bool fact) { return fact ? db.get() : nullptr; };
    QObject owner;
    TBarManager manager(&owner);
    auto *sub = new TBarSubItem(&manager, QStringLiteral("menu"));

    using Filler = std::function<void(TBarSubItem *)>;
    // Each of these small factories binds its codes and returns a closure that takes only the
    // sub-menu, so that functions with different parameters fit in one table. The codes are
    // captured by value because the closure outlives the factory call that received them.
    auto docs = [](int code) -> Filler {
        return [code](TBarSubItem *s) { RemplirMenuCategoriesDocuments(code, s, {}); };
    };
    auto arts = [](int code) -> Filler {
        return [code](TBarSubItem *s) { RemplirMenuCategoriesArticles(code, s, {}); };
    };
    auto tiers = [](int code) -> Filler {
        return [code](TBarSubItem *s) { RemplirMenuCategoriesTiers(code, s, {}); };
    };
    auto charges = [](int typex, int lien) -> Filler {
        return [typex, lien](TBarSubItem *s) { ChargerMenuCategoriesCharges(typex, lien, s, {}); };
    };
    auto reports = [](const char *cls) -> Filler {
        // Only the pointer to the text is captured. That is enough because the callers pass string
        // literals, which live as long as the program; a temporary string would not do here.
        return [cls](TBarSubItem *s) {
            TGUID g;
            TryTextToGuid(QString::fromLatin1(cls), g);
            RemplirMenuRapports(g, s, {});
        };
    };
    // Pairs the name of a menu, used only in failure messages, with the call that fills it. For
    // example, docs(101) becomes RemplirMenuCategoriesDocuments(101, sub, {}).
    const struct {
        const char *menu;
        Filler fill;
    } menus[] = {
        {"galVentes", docs(101)},
        {"galAchats", docs(102)},
        {"galCessions", docs(103)},
        {"GalNouvRegulStock", docs(108)},
        {"galstockmag", [](TBarSubItem *s) { RemplirMenuMagasins(s, {}); }},
        {"GalReglementclient", docs(13)},
        {"GalReglementFournisseur", docs(14)},
        {"galNewReglementEmployes", docs(16)},
        {"GalNewReglementCharges", charges(15, 0)},
        {"GalNewChargesIndirect", charges(15, 1)},
        {"galNewChargesProduction", charges(15, 13)},
        {"btNouTiersCharges", tiers(6)},
        {"btNouvelleReservation", docs(26)},
        {"btnAjoutArticleVente", arts(201)},
        {"btnAjoutArticleAchat", arts(202)},
        {"btnAjoutClient", tiers(301)},
        {"btnAjoutFourn", tiers(302)},
        {"btnAjoutTransporteur", tiers(10)},
        {"btNonvContLoac", [](TBarSubItem *s) { RemplirMenuCategoriesBail(s, {}); }},
        {"NouvArtlocation", arts(9)},
        {"BtnAjoutProduction", [](TBarSubItem *s) { RemplirMenuCategoriesProduction(s, {}); }},
        {"btajoutdocProd", docs(9)},
        {"BtnAjoutFicheCompos", docs(11)},
        {"btAjoutOrdreFab", docs(33)},
        {"BtRapportsVentes", reports("01a052fd-9b9d-7c43-879f-63380a2623c1")},
        {"BtRapportsAchats", reports("01a052fd-9b9d-7d69-bf6f-0752cb84a057")},
        {"btRapportProd", reports("01a052fd-9b9d-7db9-882e-be9a2272b8a6")},
        {"btRapportsTresor", reports("01a052fd-9b9d-7e0a-9a0f-7f7bc0093d65")},
        {"btRapportStock", reports("01a052fd-9b9d-7e43-af2f-532008484fb0")},
        {"btrapportCompteTiers", reports("01a052fd-9b9d-7e7c-a8e2-a4d98c52ce77")},
        {"btRapportCession", reports("01a052fd-9b9d-7f29-9765-6824de048872")},
        {"btRapportreports", reports("01a052fd-9b9d-7f65-8059-43b66d65e54f")},
        {"btControler", [](TBarSubItem *s) { RemplirMenuUtilisateurs(s, {}); }},
    };
    for (const auto &m : menus) {
        m.fill(sub);
        // An expectation, not an assertion, so that one empty menu does not hide the others; the
        // name tells which one it was.
        EXPECT_GT(sub->ItemCount(), 0) << m.menu;
    }

    // More than one store shows the tab of transfers between stores.
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT COUNT(*)::integer AS nb FROM MAGAZIN"), true);
    q->Execute();
    // Strictly more than one: a single store would satisfy a plain existence check but is not
    // enough here.
    EXPECT_GT(q->AsInt32(0), 1);

    // A document's header offers something in each of its lists, and two sales representatives.
    const struct {
        // sql holds only the end of a query, from FROM onwards; the loop puts the count in front
        // of it. "FROM CATPRIX" thus runs as SELECT COUNT(*)::integer FROM CATPRIX, and the count
        // must reach minimum.
        const char *quoi, *sql;
        int minimum;
    } listes[] = {
        {"représentants", "FROM CLIENT WHERE typex = 7 AND iscommercial AND datesuppression IS NULL", 2},
        {"modes avec compte", "FROM REGLEMENT WHERE codecompte_id IS NOT NULL", 1},
        {"modes sans compte", "FROM REGLEMENT WHERE codecompte_id IS NULL", 1},
        {"tarifs", "FROM CATPRIX", 1},
        {"dépôts", "FROM ARTDEPOT", 1},
        {"remises", "FROM CATPAYREM", 1},
        {"stocks", "FROM CATSTOCK", 1},
    };
    for (const auto &l : listes) {
        auto n =
            TKvPgSql::CreateRead(QStringLiteral("SELECT COUNT(*)::integer ") + QLatin1String(l.sql), true);
        n->Execute();
        EXPECT_GE(n->AsInt32(0), l.minimum) << l.quoi;
    }
    // The accessor is global and its lambda refers to the local db, so leaving it in place would
    // give later tests a dangling reference.
    DatabaseAccessor = nullptr;
}

// A copy of a template carries what CREATE DATABASE … TEMPLATE leaves behind, as the template has
// it: its settings (for everyone or for one role; a list stays a list, a text keeps its quotes) and
// its rights, so that a copy of the demo is the demo.
TEST_F(DemoDossier, ACopyKeepsTheSettingsAndRightsOfItsTemplate) {
    // The process id goes into the names of the databases and the role, so that test programs
    // running at the same time on one cluster do not collide. Roles need it as much as databases,
    // since they belong to the whole cluster.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString source = QStringLiteral("t_demo_source_") + pid,
                  copie = QStringLiteral("t_demo_copie_") + pid;
    const QString role = QStringLiteral("vdemo%1_lecteur").arg(pid);
    // Drops the two databases first and the roles last: PostgreSQL refuses to drop a role that
    // still holds rights on a database. Each database has its own try, so a failure on one does
    // not keep the other from being dropped.
    struct Drop {
        QStringList names;
        QString roles;
        ~Drop() {
            for (const QString &n : names) {
                try {
                    VelmorTest::DropDatabase(n);
                } catch (...) {
                }
            }
            VelmorTest::DropRolesWithPrefix(roles);
        }
    } drop{{copie, source}, QStringLiteral("vdemo%1_").arg(pid)};
    // Runs after drop has been set up, so whatever is created from here on is cleaned up even if a
    // later statement throws.
    VelmorTest::AdminExec(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(role));
    VelmorTest::AdminExec(QStringLiteral("postgres"),
                          QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(source));
    // %1 is the source database and %2 the role, filled in by replace because several statements
    // have no %2. The values are picked to be awkward: a doubled quote, accents, a list with a
    // quoted name. REVOKE ALL takes away the rights PUBLIC has by default, and TEMPORARY alone is
    // then given back, so the rights differ from those of a new database.
    for (const char *sql : {
             "ALTER DATABASE %1 SET velmor.reglement_default = '{0190A1B2-0095-7000-8002-000000000001}'",
             "ALTER DATABASE %1 SET velmor.libelle = 'l''atelier, côté rue'",
             "ALTER DATABASE %1 SET search_path = public, \"Schéma b\"",
             "ALTER ROLE %2 IN DATABASE %1 SET work_mem = '8MB'",
             "REVOKE ALL ON DATABASE %1 FROM PUBLIC",
             "GRANT CONNECT ON DATABASE %1 TO %2 WITH GRANT OPTION",
             "GRANT TEMPORARY ON DATABASE %1 TO PUBLIC",
         })
        VelmorTest::AdminExec(
            QStringLiteral("postgres"),
            QString::fromUtf8(sql).replace(QStringLiteral("%1"), source).replace(QStringLiteral("%2"), role));
    VelmorTest::AdminExec(QStringLiteral("postgres"),
                          QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(copie, source));
    VelmorTest::CopyDatabaseSettings(source, copie);

    // Lists the settings and rights of a database as sorted lines of text, so that two databases
    // can be compared as lists. It reads from the postgres database because these catalogues are
    // shared by the whole cluster. A setting for everyone has no matching role and shows as '*', a
    // right for everyone shows as PUBLIC, and the owner's own rights are left out.
    auto state = [](const QString &db) {
        auto c = VelmorTest::Connection(QStringLiteral("postgres"));
        auto q = TKvPgSql::CreateRead(c.get(), QStringLiteral(R"sql(
SELECT coalesce(r.rolname, '*') || ' ' || i.item AS e
FROM pg_db_role_setting st JOIN pg_database d ON d.oid = st.setdatabase
LEFT JOIN pg_roles r ON r.oid = st.setrole CROSS JOIN LATERAL unnest(st.setconfig) AS i (item)
WHERE d.datname = :n
UNION ALL
SELECT coalesce(r.rolname, 'PUBLIC') || ' ' || x.privilege_type || ' ' || x.is_grantable::text
FROM pg_database d CROSS JOIN LATERAL aclexplode(d.datacl) x LEFT JOIN pg_roles r ON r.oid = x.grantee
WHERE d.datname = :n AND x.grantee <> d.datdba
ORDER BY 1)sql"));
        q->ParamByName(QStringLiteral("n"))->SetAsString(db);
        q->Execute();
        QStringList out;
        for (; !q->Eof(); q->Next())
            out << q->AsString(0);
        return out;
    };
    // The lists are compared position by position, so these lines must stand in the order in which
    // the query sorts them. The role's CONNECT line ends in true because it was granted with the
    // grant option, while PUBLIC's TEMPORARY was not.
    const QStringList expected = {
        QStringLiteral("* search_path=public, \"Schéma b\""),
        QStringLiteral("* velmor.libelle=l'atelier, côté rue"),
        QStringLiteral("* velmor.reglement_default={0190A1B2-0095-7000-8002-000000000001}"),
        QStringLiteral("PUBLIC TEMPORARY false"),
        role + QStringLiteral(" CONNECT true"),
        role + QStringLiteral(" work_mem=8MB"),
    };
    // The source is asserted first: if the statements above had not taken effect, two equally bare
    // databases would agree and prove nothing about the copy.
    ASSERT_EQ(state(source), expected);
    EXPECT_EQ(state(copie), expected);
    // The catalogue shows what is stored; this new session shows that it is applied, since
    // PostgreSQL reads the settings of a database when a session starts. Here current_setting has
    // no second argument, so an absent setting is an error.
    auto c = VelmorTest::Connection(copie);
    auto q =
        TKvPgSql::CreateRead(c.get(), QStringLiteral("SELECT current_setting('velmor.reglement_default')"));
    q->Execute();
    EXPECT_EQ(q->AsString(0), QStringLiteral("{0190A1B2-0095-7000-8002-000000000001}"));
}

} // namespace
