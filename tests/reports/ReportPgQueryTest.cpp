// PostgreSQL query components of a report against the dossier: parameters bound from their
// expressions (never written into the SQL), a detail query under its master, dates, a connection
// component of the report, and errors that name the report and the query.
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/KvRptPg.h"
#include "platform/Exception.h"
#include "platform/report/ReportBuilder.h"
#include "platform/report/ReportOutputs.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each row serves a case. L2 is inserted before L1, so only ORDER BY can print L1 first; A002 has
// no lot; the semicolon of A003 forces quotes in the CSV. The dates of A001 and A002 lie on either
// side of midnight, and A003 has none.
const char *const SetupSql =
    "DELETE FROM lot; DELETE FROM article;"
    "INSERT INTO article (id, codearticle, designation, datesuppression) VALUES"
    " ('a0000000-0000-7000-8000-000000000001', 'A001', 'Marteau', '2024-01-15 08:00'),"
    " ('a0000000-0000-7000-8000-000000000002', 'A002', 'Scie d''atelier', '2024-01-14 23:00'),"
    " ('a0000000-0000-7000-8000-000000000003', 'A003', 'Peinture; mate', NULL);"
    "INSERT INTO lot (codeart_id, nom) VALUES"
    " ('a0000000-0000-7000-8000-000000000001', 'L2'),"
    " ('a0000000-0000-7000-8000-000000000001', 'L1'),"
    " ('a0000000-0000-7000-8000-000000000003', 'L3');";

// Holds one report, its builder and its PostgreSQL components. The three object pointers lead into
// the report, so a test that calls r.Clear() must name the report and create its pages again
// before it calls Articles.
class ReportPgQuery : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QString::fromLatin1(SetupSql));
        // A query without a Database property runs on this connection.
        pg.SetDefaultDatabase(db.get());
        // The name appears in the prefix of the error messages that the tests compare.
        b.Name(QStringLiteral("Inventaire"));
        donnees = &b.DataPage(QStringLiteral("Donnees"));
        page = &b.Page(QStringLiteral("Page1")).Object();
    }

    // A query "Articles" printed by a master band of code and designation.
    TRptObject &Articles(const QString &ASql) {
        // The query is returned so that a test can still add parameters or a Database property
        // before the report runs.
        TRptObject &q = RptAjouterRequetePg(*donnees, QStringLiteral("Articles"), ASql);
        // The band is kept in maitre so that tests can hang detail bands, texts or a script on it.
        // It finds its rows by the name of the query.
        maitre = &TRptPageBuilder(*page)
                      .Band(RptKind::MasterData, QStringLiteral("Maitre"), 5)
                      .DataSet(QStringLiteral("Articles"))
                      .Object();
        TRptBandBuilder m(*maitre);
        // These two texts fix the column names: any SQL given to Articles must return codearticle
        // and designation, by alias if need be. Each printed row gives one CSV line, the code on
        // the left and the designation after it.
        m.Text(QStringLiteral("Code"), QStringLiteral("[<Articles.\"codearticle\">]")).At(0, 0, 30, 4);
        m.Text(QStringLiteral("Designation"), QStringLiteral("[<Articles.\"designation\">]"))
            .At(40, 0, 60, 4);
        return q;
    }

    // A new engine for each call, so that parameters and connection are worked out again. The
    // pages exist only after PrepareReport, and an error in it goes up to the test.
    QByteArray Csv() {
        TRptEngine e(r);
        e.PrepareReport();
        return RptCsvBytes(e.Prepared());
    }

    // Reads the first column of the first row outside the report, and gives an empty string when
    // there is no row. It uses the same connection, so it also shows that the report left it
    // usable.
    QString Scalaire(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }

    // Gives the text of the exception, or a fixed phrase when the report succeeds, so that a
    // missing error shows up as a failed comparison.
    QString Erreur() {
        try {
            TRptEngine e(r);
            e.PrepareReport();
        } catch (const Exception &ex) {
            return MessageException(ex);
        }
        return QStringLiteral("(aucune erreur)");
    }

    // Declaration order matters: the builder takes a reference to the report, which must exist
    // before it, and the component list is destroyed after both.
    TRptPgComposants pg;
    TRptReport r;
    TRptBuilder b{r};
    TRptObject *donnees = nullptr;
    TRptObject *page = nullptr;
    TRptObject *maitre = nullptr;
};

TEST_F(ReportPgQuery, BindsParametersFromTheirExpressionsInOrder) {
    struct Cas {
        const char *Motif;
        const char *Code; // expression of :code; empty: no value, the server gets NULL
        QByteArray Attendu;
    };
    // With no code the second condition is true, so the pattern decides alone: "A00%" matches
    // three articles and "%3" only A003. The code 'A002' has quotes because it is a report
    // expression, here a text constant. When no row matches, no band prints and the CSV is empty.
    const Cas cas[] = {
        {"A00%", "", "A001;Marteau\r\nA002;Scie d'atelier\r\nA003;\"Peinture; mate\"\r\n"},
        {"%3", "", "A003;\"Peinture; mate\"\r\n"},
        {"A00%", "'A002'", "A002;Scie d'atelier\r\n"},
        // a value is a value: quotes in it change nothing to the statement
        {"x' OR '1'='1", "", ""},
        {"%' --", "", ""},
    };
    for (const auto &c : cas) {
        // Clearing removes the objects of the previous case, so donnees and page must be set again
        // before Articles uses them. The builder stays valid, as it works on the same report.
        r.Clear();
        b.Name(QStringLiteral("Inventaire")).Variable(QStringLiteral("Motif"), QString::fromUtf8(c.Motif));
        donnees = &b.DataPage(QStringLiteral("Donnees"));
        page = &b.Page(QStringLiteral("Page1")).Object();
        // The SQL uses :code twice for one declared parameter, and the "::" of the cast must not
        // be taken for the start of another. The cast also gives the server a type for the NULL.
        TRptObject &q = Articles(QStringLiteral("SELECT codearticle, designation FROM article\n"
                                                "WHERE codearticle LIKE :motif\n"
                                                "  AND (:code::text IS NULL OR codearticle = :code)\n"
                                                "ORDER BY codearticle"));
        // declared in another order than the SQL uses them
        TRptReport::AddParam(q,
                             {QStringLiteral("code"), QString::fromUtf8(c.Code), QStringLiteral("String")});
        // The value comes in two steps: the expression reads the report variable Motif, and the
        // result is bound to :motif.
        TRptReport::AddParam(q,
                             {QStringLiteral("motif"), QStringLiteral("<Motif>"), QStringLiteral("String")});
        // Declared but absent from the SQL. It must be left out of the binding, as the server
        // refuses more values than the statement has parameters.
        TRptReport::AddParam(q, {QStringLiteral("inutile"), QStringLiteral("1"), QStringLiteral("Integer")});
        EXPECT_EQ(Csv(), c.Attendu) << c.Motif << " / " << c.Code;
    }
}

TEST_F(ReportPgQuery, DetailQueryRunsForEachMasterRowOnBothPasses) {
    Articles(QStringLiteral("SELECT id, codearticle, designation FROM article ORDER BY codearticle"));
    // The parameter art reads the id of the current article, so the query has to be opened again
    // after each move of the master.
    TRptObject &lots =
        RptAjouterRequetePg(*donnees, QStringLiteral("Lots"),
                            QStringLiteral("SELECT nom FROM lot WHERE codeart_id = :art ORDER BY nom"));
    TRptReport::AddParam(
        lots, {QStringLiteral("art"), QStringLiteral("<Articles.\"id\">"), QStringLiteral("String")});
    TRptBandBuilder(*maitre)
        .Band(RptKind::DetailData, QStringLiteral("Detail"), 5)
        .DataSet(QStringLiteral("Lots"))
        .Text(QStringLiteral("Lot"), QStringLiteral("- [<Lots.\"nom\">]"))
        .At(10, 0, 30, 4);
    // The number of pages is known only once the whole report has been laid out, so this footer
    // needs the first pass to finish.
    TRptPageBuilder(*page)
        .Band(RptKind::PageFooter, QStringLiteral("Pied"), 5)
        .Text(QStringLiteral("NumPage"), QStringLiteral("Page [Page] / [TotalPages]"))
        .At(0, 0, 40, 4);
    // A001 prints its two lots in name order, A002 has none and prints no detail line, and A003
    // prints one. The lines appear once, though the queries run on both passes.
    EXPECT_EQ(Csv(), QByteArray("A001;Marteau\r\n- L1\r\n- L2\r\n"
                                "A002;Scie d'atelier\r\n"
                                "A003;\"Peinture; mate\"\r\n- L3\r\n"
                                "Page 1 / 1\r\n"));
}

// Each query holds a savepoint of the connection while it is open: reopened for the next master
// row or the next pass, the queries opened after it close first, so that no savepoint is lost.
TEST_F(ReportPgQuery, SeveralDetailQueriesOfOneMasterReopenOnBothPasses) {
    Articles(QStringLiteral("SELECT id, codearticle, designation FROM article ORDER BY codearticle"));
    // The first letter chooses the SQL: "Lots" lists the names and "Nombre" counts them. Both
    // depend on the same master row.
    for (const char *nom : {"Lots", "Nombre"}) {
        TRptObject &q = RptAjouterRequetePg(
            *donnees, QString::fromLatin1(nom),
            nom[0] == 'L' ? QStringLiteral("SELECT nom FROM lot WHERE codeart_id = :art ORDER BY nom")
                          : QStringLiteral("SELECT count(*) AS n FROM lot WHERE codeart_id = :art"));
        TRptReport::AddParam(
            q, {QStringLiteral("art"), QStringLiteral("<Articles.\"id\">"), QStringLiteral("String")});
    }
    TRptBandBuilder(*maitre)
        .Band(RptKind::DetailData, QStringLiteral("Detail"), 5)
        .DataSet(QStringLiteral("Lots"))
        .Text(QStringLiteral("Lot"), QStringLiteral("- [<Lots.\"nom\">]"))
        .At(10, 0, 30, 4);
    // A second detail band of the same master, printed after all the rows of the first. Its query
    // returns one row even when nothing matches, so A002 prints "= 0" while its list of lots stays
    // empty.
    TRptBandBuilder(*maitre)
        .Band(RptKind::DetailData, QStringLiteral("Compte"), 5)
        .DataSet(QStringLiteral("Nombre"))
        .Text(QStringLiteral("N"), QStringLiteral("= [<Nombre.\"n\">]"))
        .At(10, 0, 30, 4);
    TRptPageBuilder(*page)
        .Band(RptKind::PageFooter, QStringLiteral("Pied"), 5)
        .Text(QStringLiteral("NumPage"), QStringLiteral("Page [Page] / [TotalPages]"))
        .At(0, 0, 40, 4);
    EXPECT_EQ(Csv(), QByteArray("A001;Marteau\r\n- L1\r\n- L2\r\n= 2\r\n"
                                "A002;Scie d'atelier\r\n= 0\r\n"
                                "A003;\"Peinture; mate\"\r\n- L3\r\n= 1\r\n"
                                "Page 1 / 1\r\n"));
    EXPECT_EQ(db->TransactionLevel(), 0) << "every transaction of the report is closed";
    // PostgreSQL refuses further statements in a failed transaction, so this simple count also
    // shows that none was left in that state.
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM lot")), QStringLiteral("3"));
}

TEST_F(ReportPgQuery, DateParametersAndDateColumnsStayDates) {
    // The date column takes the name designation so that the existing band prints it. The
    // parameter becomes 15 January 2024 at midnight: A001 at 08:00 that day is kept, A002 at 23:00
    // the day before is not, and the NULL of A003 fails the comparison. With the 10:30 of the
    // text, A001 would be lost too.
    TRptObject &q =
        Articles(QStringLiteral("SELECT codearticle, datesuppression AS designation FROM article\n"
                                "WHERE datesuppression >= :depuis ORDER BY codearticle"));
    // a date parameter keeps the day of a date-time text: 08:00 that day is after it
    TRptReport::AddParam(
        q, {QStringLiteral("depuis"), QStringLiteral("'15/01/2024 10:30'"), QStringLiteral("Date")});
    // The field must still be a date when it reaches the expression, for FormatDateTime to give
    // 2024-01-15.
    TRptBandBuilder(*maitre)
        .Text(QStringLiteral("Jour"),
              QStringLiteral("[FormatDateTime('yyyy-mm-dd', <Articles.\"designation\">)]"))
        .At(100, 0, 30, 4);
    const QByteArray csv = Csv();
    // The start, the end and the number of lines are checked apart, so that the way the time is
    // printed in the middle column stays free.
    ASSERT_TRUE(csv.startsWith("A001;")) << csv.constData();
    EXPECT_TRUE(csv.endsWith(";2024-01-15\r\n")) << csv.constData();
    EXPECT_EQ(csv.count("\r\n"), 1) << csv.constData();
    EXPECT_TRUE(csv.contains("15/01/2024")) << "printed as a date: " << csv.constData();
}

// Each case breaks one thing, at a different stage: the server's reading of the SQL, the parameter
// values, the choice of the connection and the printing of a field. The prefix must be the same
// for all of them.
TEST_F(ReportPgQuery, ErrorsNameTheReportAndTheQuery) {
    struct Cas {
        const char *Sql;
        const char *Type;       // of the parameter "depuis"
        const char *Expression; // of the parameter "depuis"
        const char *Database;
        const char *Attendu;
    };
    // 31/02/2024 has the form of a date, but the day does not exist. In the last case the SQL
    // itself succeeds, and the error comes only when the band asks for the missing column. For the
    // server's error just the column name is compared, since its wording depends on the language
    // of the server.
    const Cas cas[] = {
        {"SELECT absente FROM article", "", "", "", "absente"},
        {"SELECT codearticle, designation FROM article WHERE datesuppression >= :depuis", "Date",
         "'31/02/2024'", "", "Paramètre « depuis » : « 31/02/2024 » n'est pas une date valide."},
        {"SELECT codearticle, designation FROM article WHERE codearticle = :depuis", "String", "<Absente>",
         "", "Variable « Absente » inconnue"},
        {"SELECT codearticle, designation FROM article", "", "", "Ailleurs",
         "Connexion « Ailleurs » introuvable dans le rapport."},
        {"SELECT codearticle FROM article", "", "", "", "Champ « designation » absent du résultat"},
    };
    for (const auto &c : cas) {
        r.Clear();
        b.Name(QStringLiteral("Inventaire"));
        donnees = &b.DataPage(QStringLiteral("Donnees"));
        page = &b.Page(QStringLiteral("Page1")).Object();
        TRptObject &q = Articles(QString::fromUtf8(c.Sql));
        // An empty type means that the SQL has no parameter, so none is declared.
        if (*c.Type)
            TRptReport::AddParam(
                q, {QStringLiteral("depuis"), QString::fromUtf8(c.Expression), QString::fromUtf8(c.Type)});
        // Left unset, the property sends the query to the default connection.
        if (*c.Database)
            q.SetProp(QStringLiteral("Database"), QString::fromUtf8(c.Database));
        const QString m = Erreur();
        EXPECT_TRUE(m.contains(QStringLiteral("Rapport « Inventaire », requête « Articles » : ")))
            << m.toStdString();
        EXPECT_TRUE(m.contains(QString::fromUtf8(c.Attendu))) << m.toStdString();
    }
}

// The report adds its prefix to the message, yet the exception keeps its class and its kind, so
// that a caller can still tell a missing table from another error. An exception of another class
// would not be caught here and would fail the test.
TEST_F(ReportPgQuery, ServerErrorKeepsItsKind) {
    Articles(QStringLiteral("SELECT codearticle, designation FROM article_absente"));
    try {
        TRptEngine e(r);
        e.PrepareReport();
        ADD_FAILURE() << "the query should fail";
    } catch (const EKvPostgreSQLError &ex) {
        EXPECT_EQ(ex.Kind(), TKvPgErrorKind::UndefinedTable);
        EXPECT_TRUE(
            ex.Message().startsWith(QStringLiteral("Rapport « Inventaire », requête « Articles » : ")));
    }
}

// A report reads: SQL that writes (a data-modifying WITH, a function that writes) is refused by
// the server, alone or inside a caller's transaction, which goes on and keeps its own writes.
TEST_F(ReportPgQuery, AReportCannotWrite) {
    // The function is called from a plain SELECT, so the text of the query does not show that it
    // deletes. Only a read-only transaction on the server can refuse it.
    ExecAdmin(QStringLiteral("CREATE OR REPLACE FUNCTION rpt_efface() RETURNS SETOF article LANGUAGE sql AS "
                             "$$ DELETE FROM article RETURNING * $$"));
    const char *const ecritures[] = {
        "WITH e AS (DELETE FROM article RETURNING codearticle, designation) SELECT * FROM e",
        "SELECT codearticle, designation FROM rpt_efface()",
    };
    // Two ways of writing, each tried alone and then inside a transaction of the caller, which
    // makes four runs. The article table must come out of each with its three rows.
    for (const bool dansUneTransaction : {false, true}) {
        for (const char *sql : ecritures) {
            SCOPED_TRACE(sql);
            r.Clear();
            b.Name(QStringLiteral("Inventaire"));
            donnees = &b.DataPage(QStringLiteral("Donnees"));
            page = &b.Page(QStringLiteral("Page1")).Object();
            Articles(QString::fromUtf8(sql));
            // Empty in the first round. In the second it opens the caller's transaction, so the
            // report starts at level 1 instead of 0.
            std::optional<TKvPgTransaction> appelant;
            if (dansUneTransaction) {
                appelant.emplace(*db);
                db->ExecuteDirect(QStringLiteral("UPDATE article SET designation = 'Marteau neuf' "
                                                 "WHERE codearticle = 'A001'"));
            }
            try {
                TRptEngine e(r);
                e.PrepareReport();
                ADD_FAILURE() << "a report must not write";
            } catch (const EKvPostgreSQLError &ex) {
                // The kind matters: a wrong table or column would also raise an error, but would
                // not prove that writing is refused.
                EXPECT_EQ(ex.Kind(), TKvPgErrorKind::ReadOnlyTransaction) << ex.Message().toStdString();
            }
            if (appelant) {
                // The report has undone its own level and left the caller's. Had the error reached
                // the outer transaction, PostgreSQL would turn the commit into a rollback and the
                // new designation would be lost.
                EXPECT_EQ(db->TransactionLevel(), 1);
                appelant->Commit();
            }
            EXPECT_EQ(db->TransactionLevel(), 0);
            EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM article")), QStringLiteral("3"));
        }
    }
    // This value was written by the caller before the refused report, so reading it back proves
    // that the commit took effect.
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT designation FROM article WHERE codearticle = 'A001'")),
              QStringLiteral("Marteau neuf"));
    // Reading still works, and leaves no transaction behind.
    r.Clear();
    // The report is built again on the same connection, which must not have stayed read-only or in
    // a failed transaction.
    b.Name(QStringLiteral("Inventaire"));
    donnees = &b.DataPage(QStringLiteral("Donnees"));
    page = &b.Page(QStringLiteral("Page1")).Object();
    Articles(QStringLiteral("SELECT codearticle, designation FROM article ORDER BY codearticle"));
    EXPECT_TRUE(Csv().contains("A003"));
    EXPECT_EQ(db->TransactionLevel(), 0);
}

// The report brings its own connection, described by properties. The application name set in
// Params is read back through SQL, which tells on which connection the query ran.
TEST_F(ReportPgQuery, ConnectionComponentOfTheReport) {
    VelmorTest::ServerParams server;
    QString why;
    ASSERT_TRUE(VelmorTest::Server(server, why)) << why.toStdString();
    TRptObject &base = RptAjouterConnexionPg(*donnees, QStringLiteral("Base"));
    base.SetProp(QStringLiteral("Host"), server.host);
    base.SetNum(QStringLiteral("Port"), server.port);
    base.SetProp(QStringLiteral("DatabaseName"), DbName());
    base.SetProp(QStringLiteral("UserName"), server.user);
    TRptObject &q =
        Articles(QStringLiteral("SELECT codearticle, current_setting('application_name') AS designation "
                                "FROM article WHERE codearticle = 'A001'"));
    // Written in lower case while the component is called "Base": the search ignores case.
    q.SetProp(QStringLiteral("Database"), QStringLiteral("base"));
    // The value contains a space and must reach the server whole.
    base.SetProp(QStringLiteral("Params"), QStringLiteral("application_name=rapport velmor"));
    // Without a default, a query that failed to use its own component would end in an error
    // instead of quietly reading the same database.
    pg.SetDefaultDatabase(nullptr); // the report's own connection, not the default one
    EXPECT_EQ(Csv(), QByteArray("A001;rapport velmor\r\n"));

    // a password never sits in the report, whichever way it is written
    for (const auto &[prop, valeur] :
         {std::pair{"Password", "secret"}, std::pair{"Params", "application_name=x\n Password = secret"}}) {
        // One component per turn: the first carries the password in its own property, the second
        // on a line of Params with spaces around the name and the equals sign. Both must be
        // refused, so the key is compared without those spaces.
        TRptObject &autre = RptAjouterConnexionPg(*donnees, QStringLiteral("AvecMotDePasse"));
        autre.SetProp(QString::fromLatin1(prop), QString::fromLatin1(valeur));
        q.SetProp(QStringLiteral("Database"), QStringLiteral("AvecMotDePasse"));
        const QString m = Erreur();
        EXPECT_TRUE(m.contains(QStringLiteral("La connexion « AvecMotDePasse » contient un mot de passe")))
            << m.toStdString();
        // The component stays in the report, so it gives up its name. Otherwise the query of the
        // second turn could find the first one again.
        autre.SetName(QStringLiteral("Retire"));
    }
}

TEST_F(ReportPgQuery, DefaultDatabaseOfTheCurrentComponentList) {
    // Component lists stack up: a new one becomes current when it is created, and the previous one
    // takes over again when it is destroyed. The report itself does not change between the runs.
    Articles(QStringLiteral("SELECT codearticle, designation FROM article WHERE codearticle = 'A003'"));
    {
        TRptPgComposants sansBase; // the newest list answers, and it has no default database
        EXPECT_EQ(TRptPgComposants::Courant(), &sansBase);
        EXPECT_TRUE(Erreur().contains(QStringLiteral("Aucune base de données n'est associée")))
            << Erreur().toStdString();
    }
    // Leaving the block has destroyed the inner list, so pg answers again and the same report
    // prints.
    EXPECT_EQ(TRptPgComposants::Courant(), &pg);
    EXPECT_EQ(Csv(), QByteArray("A003;\"Peinture; mate\"\r\n"));
    {
        // The second connection is destroyed at the end of this block while it is still the
        // default. The list must notice it and go back to null, or the next report would use a
        // dead connection.
        auto autre = Connect();
        pg.SetDefaultDatabase(autre.get());
    }
    EXPECT_EQ(pg.DefaultDatabase(), nullptr) << "a destroyed connection is not kept as the default";
}

TEST_F(ReportPgQuery, TheDefaultInForceAtEachStartIsUsed) {
    Articles(QStringLiteral("SELECT codearticle, current_setting('application_name') AS designation "
                            "FROM article WHERE codearticle = 'A001'"));
    // The two connections reach the same data, so each gets its own application name to show which
    // one answered.
    auto autre = Connect();
    autre->ExecuteDirect(QStringLiteral("SET application_name = 'seconde'"));
    db->ExecuteDirect(QStringLiteral("SET application_name = 'premiere'"));
    EXPECT_EQ(Csv(), QByteArray("A001;premiere\r\n"));
    // Only the default changes; the report is the same object. A connection remembered from the
    // first run would print "premiere" again.
    pg.SetDefaultDatabase(autre.get());
    EXPECT_EQ(Csv(), QByteArray("A001;seconde\r\n"));
}

TEST_F(ReportPgQuery, QueryBuilderListsTablesAndFields) {
    // The schema has a space, the table an accent and a double quote, so the names work only if
    // they are quoted properly. The doubled quote in the SQL stands for a single one in the name.
    // The objects may remain from an earlier run, hence IF NOT EXISTS, and the rights let the
    // connected role read the table.
    ExecAdmin(
        QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"ventes 2\";"
                       "CREATE TABLE IF NOT EXISTS \"ventes 2\".\"Détail\"\"s\" (num integer, \"Nom\" text);"
                       "GRANT USAGE ON SCHEMA \"ventes 2\" TO \"%1\";"
                       "GRANT SELECT ON \"ventes 2\".\"Détail\"\"s\" TO \"%1\";")
            .arg(VelmorTest::TestUserRole()));
    TfrxEnginePg e(db.get());
    QStringList tables;
    e.ReadTableList(tables);
    EXPECT_TRUE(tables.contains(QStringLiteral("article")));
    // The list shows names for a reader: schema and table joined by a dot, without SQL quotes.
    // "article" comes without a schema.
    EXPECT_TRUE(tables.contains(QStringLiteral("ventes 2.Détail\"s")));
    EXPECT_FALSE(tables.contains(QStringLiteral("pg_catalog.pg_class")));
    // The second argument adds the system tables, which are left out by default.
    e.ReadTableList(tables, true);
    EXPECT_TRUE(tables.contains(QStringLiteral("pg_catalog.pg_class")));

    std::vector<TfrxEnginePg::TChamp> champs;
    // Takes the name just as ReadTableList gave it, so it must split and quote it itself. The
    // fields come after "*", in the order of the table.
    e.ReadFieldList(QStringLiteral("ventes 2.Détail\"s"), champs);
    ASSERT_EQ(champs.size(), 3u);
    EXPECT_EQ(champs[0].Name, QStringLiteral("*"));
    EXPECT_EQ(champs[1].Name, QStringLiteral("num"));
    EXPECT_EQ(champs[1].Type, 23u);
    EXPECT_EQ(champs[2].Name, QStringLiteral("Nom"));
    // a name is an identifier, never SQL: nothing runs, the list holds "*" alone
    e.ReadFieldList(QStringLiteral("article where 1 = 0; drop table lot; --"), champs);
    // The three fields of the previous call are gone: the list is replaced and not extended.
    ASSERT_EQ(champs.size(), 1u);
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM lot")), QStringLiteral("3"));
    // Without a connection there is no error, but the names read before are cleared.
    TfrxEnginePg sansBase(nullptr);
    sansBase.ReadTableList(tables);
    EXPECT_TRUE(tables.isEmpty());
}

TEST_F(ReportPgQuery, ExecSqlBindsItsParametersAndFreesItsStatement) {
    // An UPDATE returns no rows, so it is executed and not opened like the other queries. The
    // coalesce makes the NULL visible: the article takes the name 'sans nom'. Evaluating "1 div 0"
    // would raise an error instead.
    TRptObject &maj = RptAjouterRequetePg(
        *donnees, QStringLiteral("Maj"),
        QStringLiteral(
            "UPDATE article SET designation = coalesce(:nom, 'sans nom') WHERE codearticle = 'A001'"));
    // outside a report run an expression is never evaluated: the parameter is NULL
    TRptReport::AddParam(maj, {QStringLiteral("nom"), QStringLiteral("1 div 0"), QStringLiteral("String")});
    RptPgExecSQL(maj);
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT designation FROM article WHERE codearticle = 'A001'")),
              QStringLiteral("sans nom"));
    maj.SetProp(QStringLiteral("SQL"), QStringLiteral("UPDATE absente SET x = 1"));
    EXPECT_THROW(RptPgExecSQL(maj), Exception);
    EXPECT_EQ(db->TransactionLevel(), 0);
    // PostgreSQL lists only the prepared statements of the current session, so this must be read
    // on the connection that ran the update.
    EXPECT_EQ(Scalaire(QStringLiteral(
                  "SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE 'UPDATE absente%'")),
              QStringLiteral("0"));

    // while a query still reads its rows on the connection, SQL sent on it is refused clearly
    maj.SetProp(QStringLiteral("SQL"), QStringLiteral("SELECT 1"));
    // A forward-only read leaves rows waiting on the connection after Execute, so nothing else can
    // be sent until it ends.
    auto lecture = TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT generate_series(1, 1000)"));
    lecture->SetForwardOnly(true);
    lecture->Execute();
    try {
        RptPgExecSQL(maj);
        ADD_FAILURE() << "no error on a busy connection";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Une requête du rapport lit encore ses lignes")))
            << e.Message().toStdString();
    }
    // Giving up the reader frees the connection, and the call that was just refused now succeeds.
    lecture.reset();
    RptPgExecSQL(maj);
}

TEST_F(ReportPgQuery, AReportScriptRunsSqlBetweenTheRows) {
    Articles(QStringLiteral("SELECT codearticle, designation FROM article ORDER BY codearticle"));
    // The setting is made local to the transaction by the last argument. The SELECT returns a row
    // that nobody reads, and ExecSQL has to discard it so that the next statement can be sent.
    TRptObject &lire = RptAjouterRequetePg(*donnees, QStringLiteral("Lire"),
                                           QStringLiteral("SELECT set_config('velmor.vu', :code, true)"));
    TRptReport::AddParam(lire, {QStringLiteral("code"), QStringLiteral("<Articles.\"codearticle\">"),
                                QStringLiteral("String")});
    // The script runs before each line of the master, while the query Articles is still open on
    // the same connection. The three rows must print as if the script were not there.
    maitre->SetProp(QStringLiteral("OnBeforePrint"), QStringLiteral("Lire.ExecSQL;\nLire.Query.Prepare;"));
    EXPECT_EQ(Csv(), QByteArray("A001;Marteau\r\nA002;Scie d'atelier\r\nA003;\"Peinture; mate\"\r\n"));
}

// Follows the Database property through a designer session: no component, two components, removal
// of the bound one, and finally no default connection.
TEST_F(ReportPgQuery, DesignerBindingOfTheDatabaseProperty) {
    TRptObject &q = RptAjouterRequetePg(*donnees, QStringLiteral("Q"), QStringLiteral("SELECT 1"));
    db->setObjectName(QStringLiteral("IbFacturation"));
    // With the property empty, the text shown is the object name of the default connection.
    EXPECT_EQ(RptPgTexteDatabase(q), QStringLiteral("IbFacturation"));
    RptPgDesignCreate(q);
    EXPECT_EQ(q.Prop(QStringLiteral("Database")), QString()) << "no connection component yet";
    RptAjouterConnexionPg(*donnees, QStringLiteral("Premiere"));
    RptAjouterConnexionPg(*donnees, QStringLiteral("Seconde"));
    // With two components present, the query is bound to the one that was added first.
    RptPgDesignCreate(q);
    EXPECT_EQ(RptPgTexteDatabase(q), QStringLiteral("Premiere"));
    // The name is given in another case and still matches. The property is emptied rather than
    // moved to "Seconde", so the query falls back to the default connection.
    RptPgConnexionRetiree(r.Root(), QStringLiteral("premiere"));
    EXPECT_EQ(q.Prop(QStringLiteral("Database")), QString());
    pg.SetDefaultDatabase(nullptr);
    // With neither a component nor a default, the designer shows a fixed text instead of an empty
    // cell.
    EXPECT_EQ(RptPgTexteDatabase(q), QStringLiteral("Non affecté"));
}

} // namespace
