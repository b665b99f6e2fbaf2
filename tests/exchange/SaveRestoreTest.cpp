/*
 * Runs export scripts and data files through TSaveRestore against real PostgreSQL tables and
 * compares the file's lines, the stored rows and the logged errors. A test fills src and exports
 * to one temporary file, or writes that file by hand, then receives it into dst; the rows of
 * either side come back as one compact string. The file path is shared by these steps, so a
 * reception needs an export or a WriteFile before it. Each test gets rebuilt schemas, whereas the
 * cases looped over inside one test share them.
 */
#include "exchange/Kv7SaveRestore.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgTest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

// Two dossiers side by side: the schema an export reads from and the one a reception writes to,
// each first in the search path of its own connection.
class Echange : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The scratch schemas are made by the administration connection and opened to the dossier's
        // user, who runs the scripts.
        auto admin = ConnectAdmin();
        admin->ExecuteDirect(
            QStringLiteral("SET client_min_messages = warning; DROP SCHEMA IF EXISTS ech_src "
                           "CASCADE; DROP SCHEMA IF EXISTS ech_dst CASCADE; CREATE SCHEMA ech_src; "
                           "CREATE SCHEMA ech_dst;"));
        // The same unqualified table text runs twice; the SET search_path in front of it decides
        // which schema receives it. Each arg call applies to its own literal alone, so the table
        // text is passed on as written. The grants close the batch because they cover only tables
        // already created.
        for (const char *schema : {"ech_src", "ech_dst"})
            admin->ExecuteDirect(
                QStringLiteral("SET search_path = %1; ").arg(QLatin1StringView(schema)) +
                QString::fromUtf8(Tables) +
                QStringLiteral("; GRANT USAGE ON SCHEMA %1 TO \"%2\"; GRANT SELECT, INSERT, UPDATE, "
                               "DELETE ON ALL TABLES IN SCHEMA %1 TO \"%2\"; GRANT USAGE, SELECT, "
                               "UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO \"%2\"")
                    .arg(QLatin1StringView(schema), VelmorTest::TestUserRole()));
        // search_path belongs to a session, so each side needs its own connection for one table
        // name to mean two tables.
        src = Connect();
        src->ExecuteDirect(QStringLiteral("SET search_path = ech_src, public"));
        dst = Connect();
        dst->ExecuteDirect(QStringLiteral("SET search_path = ech_dst, public"));
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("donnees.csv"));
    }

    // Runs the script on the source; answers the error lines.
    QStringList Export(const QString &AScript, const std::function<void(TSaveRestore &)> &AConfigure = {}) {
        // Declared before s, which is given a pointer to it, so the list outlives the object that
        // fills it.
        QStringList errors;
        auto s = TSaveRestore::CreateSave(src.get(), file, AScript.split(u'\n'), &errors);
        if (AConfigure)
            AConfigure(*s);
        s->Execute();
        return errors;
    }

    // The data file's lines after its DATE= line.
    QStringList FileLines() const {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Splitting on CR LF alone leaves a lone LF within its line. The closing CR LF yields one
        // empty last element, dropped below, while an empty line between rows stays.
        QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.value(0).startsWith(QLatin1StringView("DATE=")));
        // An unreadable file still splits into one empty string, so there is a first element to
        // remove.
        lines.removeFirst();
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }

    void WriteFile(const QString &AText) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Lines end with CR LF, as an export writes them (two LF in a row end one line only).
        QString text = AText;
        // CR LF is reduced to LF first; otherwise a text that already has it would end up with CR
        // CR LF. Either line end can thus be passed in.
        f.write(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    .replace(u'\n', QStringLiteral("\r\n"))
                    .toUtf8());
    }

    // Receives the data file into the destination; answers what Execute answered.
    bool Receive(QStringList &AErrors, const std::function<void(TSaveRestore &)> &AConfigure = {}) {
        // As the tests read it, true means rows were rejected and logged, false that none were; a
        // failure that undoes the whole reception arrives as an exception instead.
        auto s = TSaveRestore::CreateRestore(dst.get(), file, &AErrors);
        if (AConfigure)
            AConfigure(*s);
        return s->Execute();
    }

    // The rows of a query, fields joined by "," and rows by "|".
    static QString Rows(TKvPgDataBase &ADb, const QString &ASql) {
        auto q = TKvPgSql::CreateRead(&ADb, ASql);
        q->Execute();
        QStringList rows;
        // A null becomes "~", so it stays apart from an empty text: ('C2', NULL) reads "C2,~". A
        // query without rows gives an empty string.
        for (; !q->Eof(); q->Next()) {
            QStringList fields;
            for (int i = 0; i < q->FieldCount(); ++i)
                fields << (q->AsIsNull(i) ? QStringLiteral("~") : q->AsString(i));
            rows << fields.join(u',');
        }
        return rows.join(u'|');
    }
    QString Src(const char *ASql) { return Rows(*src, QString::fromUtf8(ASql)); }
    QString Dst(const char *ASql) { return Rows(*dst, QString::fromUtf8(ASql)); }

    std::unique_ptr<TKvPgDataBase> src;
    std::unique_ptr<TKvPgDataBase> dst;
    QTemporaryDir dir;
    QString file;

    // No schema is named, so the search path decides where the tables go. The category ids are
    // random in each schema, so a category can be carried over by its name but not by its id. The
    // codefact_id columns have no foreign key: PostgreSQL itself would accept a detail row with a
    // wrong master, and it is the joins in the tests that show the link.
    static constexpr const char *Tables = R"sql(
CREATE TABLE clients (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), ref varchar(20) NOT NULL UNIQUE,
    nom text, solde numeric(12, 2), note text);
CREATE TABLE catfactures (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), categorie varchar(20));
CREATE TABLE factures (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), numero varchar(20) NOT NULL UNIQUE,
    client text, catfact_id uuid, exporte boolean NOT NULL DEFAULT false);
CREATE TABLE lignes (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), codefact_id uuid NOT NULL,
    article text NOT NULL, qte numeric, debit numeric, credit numeric);
CREATE TABLE reglements (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), codefact_id uuid NOT NULL,
    montant numeric NOT NULL);
CREATE TABLE codes (code varchar(20) PRIMARY KEY, libelle text);
CREATE TABLE docs (ref varchar(20) PRIMARY KEY, contenu bytea);
CREATE TABLE nombres (ref varchar(20) PRIMARY KEY, a integer, b smallint, c integer);
INSERT INTO catfactures (categorie) VALUES ('VENTE'), ('AVOIR');
)sql";
};

// ---- Export, then reception into the other dossier ----

TEST_F(Echange, PlainTableComesBackWithAwkwardValues) {
    // Values that could be mistaken for the file's own syntax: the ';' separator, quotes, line
    // breaks, the word NULL, a leading '*'. The E'' string holds a real CR LF, while '|\\n'
    // reaches the server as a bar, a backslash and an n.
    src->ExecuteDirect(QString::fromUtf8(
        "INSERT INTO clients (ref, nom, solde, note) VALUES "
        "('C1', 'Durand; fils', 12.50, 'dit \"oui\"'), ('C2', '&Amp&', NULL, E'ligne 1\\r\\nligne 2'), "
        "('C3', 'NULL', -3, '|\\n'), ('C4', '*étoile', 0, '\"')"));
    // ADDFIELDS lists the query's columns and DELNAME=ID takes the id out again, so the
    // destination gives each row a new id by default.
    const QStringList errors =
        Export(QStringLiteral("RUBRIQUE=CLIENTS\nTABLE=CLIENTS\nSELECT * FROM clients "
                              "ORDER BY ref;\nADDFIELDS\nDELNAME=ID\nFILLFILEF=FALSE"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(FileLines().mid(0, 2), QStringList({"TABLE=CLIENTS,INSERT", "CHAMPS=ref;nom;solde;note"}));
    QStringList rerrors;
    EXPECT_FALSE(Receive(rerrors)) << rerrors.join(u'\n').toStdString();
    // "NULL" as a text arrives as null, and "|\n" as a line break in a text column: the file
    // cannot tell them from a null value and from an escaped line break.
    EXPECT_EQ(Dst("SELECT ref, nom, solde, note FROM clients ORDER BY ref").toStdString(),
              QString::fromUtf8("C1,Durand; fils,12.5,dit \"oui\"|C2,&Amp&,~,ligne 1\r\nligne 2|"
                                "C3,~,-3,\r\n|C4,*étoile,0,\"")
                  .toStdString());
}

TEST_F(Echange, MasterWithTwoDetailLevelsCategoriesAndUpdate) {
    // F1 has two lines and a payment, F3 one of each, F2 a line but no payment, F4 neither and no
    // category. Only F1 and F3 have rows at both detail levels.
    src->ExecuteDirect(QString::fromUtf8(R"sql(
INSERT INTO factures (numero, client, catfact_id) VALUES
    ('F1', 'Alpha', (SELECT id FROM catfactures WHERE categorie = 'VENTE')),
    ('F2', 'Beta', (SELECT id FROM catfactures WHERE categorie = 'VENTE')),
    ('F3', 'Gamma', (SELECT id FROM catfactures WHERE categorie = 'AVOIR')),
    ('F4', 'Delta', NULL);
INSERT INTO lignes (codefact_id, article, qte, debit, credit)
    SELECT id, 'A-' || numero, 2, 100, NULL FROM factures WHERE numero IN ('F1', 'F2', 'F3');
INSERT INTO lignes (codefact_id, article, qte, debit, credit)
    SELECT id, 'B-' || numero, 1, NULL, 40 FROM factures WHERE numero = 'F1';
INSERT INTO reglements (codefact_id, montant) SELECT id, 60 FROM factures WHERE numero IN ('F1', 'F3');
)sql"));
    // F2 has no payment: with the third parameter TRUE it stays behind, and so does F4.
    const QStringList errors = Export(QStringLiteral(R"(RUBRIQUE=FACTURES
TABLE=FACTURES
TABLECAT=CATFACTURES,CATFACT_ID,CATEGORIE
SELECT f.id, f.numero, f.client, c.categorie FROM factures f
  LEFT JOIN catfactures c ON c.id = f.catfact_id ORDER BY f.numero;
ADDNAMESQL
DELNAME=ID
SQLMAJ=ID,UPDATE factures SET exporte = true WHERE id = :ID
TABLEDETAIL=LIGNES,CODEFACT_ID,ID
SELECT 'X1' AS niv, codefact_id, article, qte, debit, credit FROM lignes
  WHERE codefact_id = :ID ORDER BY article;
ADDNAMESQL
TABLEDETAIL=REGLEMENTS,CODEFACT_ID,ID
SELECT 'X2' AS niv, codefact_id, montant FROM reglements WHERE codefact_id = :ID;
ADDNAMESQL
FILLDETAIL=TRUE,ID,TRUE,TRUE)"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QStringList lines = FileLines();
    // The master's header comes first, then a TABLEDET= and CHAMPS= pair for each level, with the
    // script's "CODEFACT_ID,ID" written as "CODEFACT_ID:ID". The categorie column is missing from
    // the master's CHAMPS= because its value goes into CATEGORIE= lines among the rows. The
    // constant X1 or X2 in niv tells which level a detail row belongs to.
    EXPECT_EQ(lines.mid(0, 7),
              QStringList({"TABLE=FACTURES,INSERT", "TABLECAT=CATFACTURES,CATFACT_ID,CATEGORIE",
                           "CHAMPS=numero;client", "TABLEDET=LIGNES,CODEFACT_ID:ID",
                           "CHAMPS=niv;codefact_id;article;qte;debit;credit",
                           "TABLEDET=REGLEMENTS,CODEFACT_ID:ID", "CHAMPS=niv;codefact_id;montant"}));
    EXPECT_EQ(lines.value(7), QStringLiteral("CATEGORIE=VENTE"));
    EXPECT_TRUE(lines.contains(QStringLiteral("CATEGORIE=AVOIR")));
    // SQLMAJ ran for the masters written and for no other. DELNAME=ID removed the id from the
    // file's columns only: the update and both detail queries still take :ID from the master's
    // row.
    EXPECT_EQ(Src("SELECT numero FROM factures WHERE exporte ORDER BY numero"), QStringLiteral("F1|F3"));

    QStringList rerrors;
    EXPECT_FALSE(Receive(rerrors)) << rerrors.join(u'\n').toStdString();
    // The ids of catfactures differ between the schemas, so this join holds only if the reception
    // looked the category up by name in its own table.
    EXPECT_EQ(
        Dst("SELECT numero, client, c.categorie FROM factures f JOIN catfactures c ON c.id = f.catfact_id "
            "ORDER BY numero"),
        QStringLiteral("F1,Alpha,VENTE|F3,Gamma,AVOIR"));
    // Debit and credit changed places on the way.
    EXPECT_EQ(Dst("SELECT f.numero, article, qte, debit, credit FROM lignes l JOIN factures f ON f.id = "
                  "l.codefact_id ORDER BY article"),
              QStringLiteral("F1,A-F1,2,~,100|F3,A-F3,2,~,100|F1,B-F1,1,40,~"));
    // The file carries the source's codefact_id but not the masters' ids, so the join finds rows
    // only because the reception put the new master's id in its place.
    EXPECT_EQ(Dst("SELECT f.numero, montant FROM reglements r JOIN factures f ON f.id = r.codefact_id "
                  "ORDER BY numero"),
              QStringLiteral("F1,60|F3,60"));
}

TEST_F(Echange, MasterWithNullKeyIsWrittenAlone) {
    src->ExecuteDirect(
        QStringLiteral("INSERT INTO factures (numero, client) VALUES ('F1', 'A'), ('F2', 'B'); "
                       "INSERT INTO lignes (codefact_id, article) SELECT id, 'L-' || numero FROM "
                       "factures"));
    // The alias cle is null for F2, although F2 has a line L-F2 in the table. FILLDETAIL names cle
    // as the key and the detail query is bound to :CLE; with FALSE as third parameter a master
    // without details is written all the same.
    const QStringList errors = Export(QStringLiteral(R"(TABLE=FACTURES
SELECT CASE WHEN numero = 'F2' THEN NULL ELSE id END AS cle, numero FROM factures ORDER BY numero;
ADDNAME=NUMERO
TABLEDETAIL=LIGNES,CODEFACT_ID,ID
SELECT 'X1' AS niv, codefact_id, article FROM lignes WHERE codefact_id = :CLE;
ADDNAMESQL
FILLDETAIL=FALSE,CLE,FALSE,FALSE)"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QStringList lines = FileLines();
    ASSERT_GE(lines.size(), 5);
    // The first four lines are the TABLE= and TABLEDET= headers with their CHAMPS=. After F1's
    // detail an empty line closes the master; F2 follows with no detail and no empty line.
    EXPECT_EQ(lines.mid(4), QStringList({"F1",
                                         QStringLiteral("X1;") +
                                             Src("SELECT id FROM factures WHERE "
                                                 "numero = 'F1'") +
                                             QStringLiteral(";L-F1"),
                                         "", "F2"}));
}

// ---- Commands ----

TEST_F(Echange, ScriptCommandsWriteTheFile) {
    src->ExecuteDirect(QStringLiteral("INSERT INTO codes VALUES ('A1', 'alice'), ('B2', 'Bob')"));
    // The expected lines are the whole file after DATE=, so an extra line fails a case too. Saved
    // SQL= lines come after the rows, and a section without rows writes no header.
    const struct {
        const char *name;
        // The first line of a SELECT is upper-cased, literals included: 'alice' turns into 'ALICE'
        // and matches nothing, but on a continuation line it is kept and finds A1. ADDNAMESQL
        // leaves code out here, so a query on code and libelle gives CHAMPS=libelle.
        const char *script;
        // Needed by the PARAMSQL= case: BOB, set under "lib", wins over the script's LIB=ALICE, so
        // the row found is Bob and the name is matched without regard to case.
        std::function<void(TSaveRestore &)> configure;
        QStringList expected;
    } cases[] = {
        {"TABLEMAITRE= is a command of its own",
         "TABLEMAITRE=CODES,UPDATE\nSELECT code FROM codes ORDER BY code;\nADDNAME=CODE\nFILLFILEF=FALSE",
         {},
         {"TABLE=CODES,UPDATE", "CHAMPS=CODE", "A1", "B2"}},
        {"SQLMAJ= is no saved SQL= line",
         "TABLE=CODES\nSQL=SELECT 1\nSQLMAJ=CODE,UPDATE codes SET libelle = libelle WHERE code = :C\nSELECT "
         "code FROM "
         "codes ORDER BY code;\nADDNAME=CODE\nFILLFILEF=FALSE",
         {},
         {"TABLE=CODES,INSERT", "CHAMPS=CODE", "A1", "B2", "SQL=SELECT 1"}},
        {"a one-line SELECT is upper-cased: no row, only the SQL= lines",
         "TABLE=CODES\nSQL=SELECT 2\nUNIQUE=CODE\nSELECT code FROM codes WHERE libelle = "
         "'alice';\nADDNAME=CODE\n"
         "FILLFILEF=FALSE",
         {},
         {"SQL=SELECT 2"}},
        {"the continuation of a SELECT keeps its case",
         "TABLE=CODES\nSELECT code, libelle FROM codes\n\n  WHERE libelle = "
         "'alice';\nADDNAMESQL\nFILLFILEF=FALSE",
         {},
         {"TABLE=CODES,INSERT", "CHAMPS=libelle", "alice"}},
        {"ADDCODE after ADDNAME=CODE adds nothing",
         "TABLE=CODES\nSELECT code, libelle FROM codes ORDER BY "
         "code;\nADDNAME=CODE\nADDCODE\nFILLFILEF=FALSE",
         {},
         {"TABLE=CODES,INSERT", "CHAMPS=CODE", "A1", "B2"}},
        {"PARAMSQL= keeps the caller's value; comments are passed over",
         "* TABLE=NOTHING\nPARAMSQL=LIB=ALICE\nCONSTSQL=COL=libelle\nTABLE=CODES\nSELECT [COL] FROM codes "
         "WHERE "
         "upper(libelle) = :LIB;\n*FILLFILEF=TRUE\nADDNAMESQL\nFILLFILEF=FALSE",
         [](TSaveRestore &s) { s.SetParams(QStringLiteral("lib"), QStringLiteral("BOB")); },
         {"TABLE=CODES,INSERT", "CHAMPS=libelle", "Bob"}},
        {"saved lines before the columns, EXECUTE= in place, SEPARATEUR= at once",
         "SEPARATEUR=|\nTABLE=CODES\nIFEXIST=REMPLACER\nIFEXIST=REMPLACER\nEXECUTE=SQL=SELECT 3\nSELECT "
         "code, "
         "libelle FROM codes WHERE code = 'B2';\nADDNAMESQL\nFILLFILEF=FALSE",
         {},
         {"SEPARATEUR=|", "TABLE=CODES,INSERT", "IFEXIST=REMPLACER", "CHAMPS=libelle", "Bob",
          "SQL=SELECT 3"}},
    };
    for (const auto &c : cases) {
        const QStringList errors = Export(QString::fromUtf8(c.script), c.configure);
        EXPECT_TRUE(errors.isEmpty()) << c.name << ": " << errors.join(u'\n').toStdString();
        EXPECT_EQ(FileLines(), c.expected) << c.name;
    }
}

TEST_F(Echange, ErrorsStopTheRunOrAbandonTheSection) {
    // Appended to each script: a valid section of its own that writes the row K. Whether K is in
    // the file tells if the run went on after the error.
    const char *fill =
        "\nRUBRIQUE=SUITE\nTABLE=CODES\nSELECT code FROM codes;\nADDNAME=CODE\nFILLFILEF=FALSE";
    src->ExecuteDirect(QStringLiteral("INSERT INTO codes VALUES ('K', 'k')"));
    const struct {
        const char *script;
        // Null where the start of the message is not compared, only its ending with the line
        // number.
        const char *first;
        bool stops;
    } cases[] = {
        {"TABLE=CODES\nTABLEDETAIL=LIGNES,CODEFACT_ID,ID\nTABLE=CODES",
         "TABLE DETAIL Toujours ouverte à la ligne N° :3", true},
        {"TABLE=12", "Erreur de syntaxe dans nom de table à la ligne N° :1", true},
        {"TABLE=CODES\nTABLEDETAIL=,A,B", "Erreur de syntaxe dans nom de tabledetail à la ligne N° :2", true},
        {"SQLMAJ=;", "Erreur de syntaxe : SQLMAJ à la ligne N° :1", true},
        {"TABLE=CODES\nFILLFILEF=OUI", "Erreur :FILLFILE 1er paramètre : OUI à la ligne N° :2", true},
        {"TABLE=CODES\nSELECT code FROM codes;\nADDNAMESQL\nFILLDETAIL=TRUE,,TRUE,TRUE",
         "Erreur: FILLDETAIL 2ème Paramètre à la ligne N° :4", true},
        {"TABLE=CODES\nSELECT code FROM codes;\nADDNAMESQL\nFILLDETAIL=TRUE,CODE,TRUE,OUI",
         "Erreur: FILLDETAIL 4ème Paramètre à la ligne N° :4", true},
        {"\nBONJOUR", "COMMANDE INCONNUE à la ligne N° :2", true},
        {"SEPARATEUR=  ", "Erreur de syntaxe dans SEPARATEUR= à la ligne N° :1", true},
        {"TABLE=CODES\nTABLEDETAIL=A\nTABLEDETAIL=B\nTABLEDETAIL=C\nTABLEDETAIL=D\nTABLEDETAIL="
         "E\nTABLEDETAIL=F",
         "Nombre maximum de niveaux atteint MAXDETAIL:6 à la ligne N° :7", true},
        {"TABLE=CODES\nSELECT nothing FROM codes;\nADDNAMESQL\nFILLFILEF=FALSE", nullptr, false},
        {"TABLE=CODES\nSELECT code FROM codes;\nFILLFILEF=FALSE",
         "L'instruction ADDFIELDS ou ADDNAMESQL manquante à la ligne N°: 3", false},
    };
    for (const auto &c : cases) {
        const QString script = QString::fromUtf8(c.script) + QString::fromUtf8(fill);
        const QStringList errors = Export(script);
        // One error takes six list lines, so the exact size also shows that nothing else was
        // reported. Fatal, because the lines are indexed below.
        ASSERT_EQ(errors.size(), 6) << c.script << ": " << errors.join(u'\n').toStdString();
        if (c.first)
            EXPECT_EQ(errors[0], QString::fromUtf8(c.first)) << c.script;
        else
            EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" à la ligne N°: 4"))) << errors[0].toStdString();
        EXPECT_EQ(errors[4], QStringLiteral("--------------------"));
        // A stopping error writes nothing more; an abandoned section lets the next one run.
        EXPECT_EQ(FileLines().contains(QStringLiteral("K")), !c.stops) << c.script;
    }
}

TEST_F(Echange, WithoutErrorListTheBoxOffersIgnore) {
    src->ExecuteDirect(QStringLiteral("INSERT INTO codes VALUES ('K', 'k')"));
    // The first section asks for a column that does not exist. No RUBRIQUE= precedes it, hence the
    // empty "Rubrique:" expected in the box.
    const QString script =
        QStringLiteral("TABLE=CODES\nSELECT x FROM codes;\nADDNAMESQL\nFILLFILEF=FALSE\n"
                       "RUBRIQUE=B\nTABLE=CODES\nSELECT code FROM codes;\nADDNAME=CODE\nFILLFILEF=FALSE");
    // Ignore gives up the failing section and goes on to B, which writes K; Cancel ends the run
    // before it.
    for (const TPromptResult answer : {TPromptResult::Ignore, TPromptResult::Cancel}) {
        TScriptedPrompts prompts({answer});
        auto s = TSaveRestore::CreateSave(src.get(), file, script.split(u'\n'), nullptr);
        s->Execute();
        // Destroyed before the checks, so that whatever it still does on its way out is in the
        // file and in the record of prompts.
        s.reset();
        EXPECT_TRUE(prompts.Unexpected().isEmpty());
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_TRUE(
            prompts.Asked()[0].Text.contains(QStringLiteral("à la ligne N° :4\nRubrique:\nligne:FILLFILEF")));
        EXPECT_EQ(FileLines().contains(QStringLiteral("K")), answer == TPromptResult::Ignore);
    }
}

// ---- Reception ----

TEST_F(Echange, ExistingRowsFollowIfExist) {
    // C1 exists already and C2 does not. Without IFEXIST= the existing row is kept and nothing is
    // logged, REMPLACER overwrites it, ERREUR keeps it and logs; C2 is inserted each time.
    const struct {
        const char *ifexist;
        const char *rows;
        bool logged;
    } cases[] = {
        {"", "C1,ancien|C2,nouveau", false},
        {"IFEXIST=REMPLACER\r\n", "C1,remplacé|C2,nouveau", false},
        {"IFEXIST=ERREUR\r\n", "C1,ancien|C2,nouveau", true},
    };
    for (const auto &c : cases) {
        dst->ExecuteDirect(
            QStringLiteral("DELETE FROM clients; INSERT INTO clients (ref, nom) VALUES ('C1', 'ancien')"));
        WriteFile(QStringLiteral("DATE=x\r\nTABLE=CLIENTS\r\nUNIQUE=REF\r\n") + QString::fromUtf8(c.ifexist) +
                  QString::fromUtf8("CHAMPS=REF;NOM\r\nC1;remplacé\r\nC2;nouveau\r\n"));
        QStringList errors;
        EXPECT_EQ(Receive(errors), c.logged) << c.ifexist;
        EXPECT_EQ(Dst("SELECT ref, nom FROM clients ORDER BY ref"), QString::fromUtf8(c.rows)) << c.ifexist;
        if (c.logged) {
            ASSERT_GE(errors.size(), 2);
            EXPECT_EQ(errors[0], QStringLiteral("Fichier: Script fourni"));
            EXPECT_TRUE(
                errors[1].startsWith(QStringLiteral("TABLE=CLIENTS Ligne :6\r\nL'enregistrement existe "
                                                    "déjà (locate) SELECT 1 FROM clients")))
                << errors[1].toStdString();
        }
    }
}

TEST_F(Echange, RejectedRowsAreLoggedAndTheOthersCommitted) {
    WriteFile(QString::fromUtf8(R"(DATE=x
1;orphelin
* a comment
TABLE=FACTURES
TABLECAT=CATFACTURES,CATFACT_ID,CATEGORIE
CHAMPS=NUMERO;CLIENT
TABLEDET=LIGNES,CODEFACT_ID:ID
CHAMPS=NIV;CODEFACT_ID;ARTICLE;QTE
CATEGORIE=VENTE
F1;Alpha
X1;0;a;1
X1;0;b;pas un nombre
X1;0;c;3

F2;Beta
X1;0;d;4

CATEGORIE=INCONNUE
F3;Gamma
X1;0;e;5
)"));
    QStringList errors;
    // Pairs of written and ignored masters. A rejected master counts in neither: F1 and F3 fail
    // and the last pair is still {1, 0}.
    std::vector<std::pair<quint32, quint32>> stats;
    QString lastStat;
    auto s = TSaveRestore::CreateRestore(dst.get(), file, dir.filePath(QStringLiteral("donnees.err")));
    s->SetOnStatistiques(
        [&](TSaveRestore *, const QString &ATable, quint32 AWritten, quint32 AIgnored, quint32) {
            if (ATable == u"FACTURES")
                stats.emplace_back(AWritten, AIgnored);
            lastStat = ATable;
        });
    EXPECT_TRUE(s->Execute());
    // Copied before reset, which destroys the object; the log file is read only after that.
    errors = s->ErrorLines();
    s.reset();
    SCOPED_TRACE(errors.join(u'\n').toStdString());
    // The LEFT JOIN would also show a master stored without lines, so "F2,d" rules out a bare F1
    // or F3.
    EXPECT_EQ(
        Dst("SELECT numero, string_agg(article, ' ' ORDER BY article) FROM factures f LEFT JOIN lignes l ON "
            "l.codefact_id = f.id GROUP BY numero ORDER BY numero"),
        QStringLiteral("F2,d"));
    ASSERT_GE(errors.size(), 3);
    EXPECT_EQ(errors[0], QStringLiteral("Fichier: ") + file);
    EXPECT_TRUE(errors[1].startsWith(QLatin1StringView("TABLEDET=LIGNES Ligne :12\r\n")))
        << errors[1].toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("QTE=pasunnombre")));
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const QString &e) {
        return e.startsWith(QStringLiteral("TABLE=FACTURES Ligne :19\r\nCatégorie introuvable -> "
                                           "CATEGORIE=INCONNUE dans CATFACTURES Inexistante"));
    }));
    QFile err(dir.filePath(QStringLiteral("donnees.err")));
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    // One list entry can hold several lines: errors[1] contains a CR LF, so the file split at CR
    // LF shows only the first part of it as its second line.
    EXPECT_EQ(QString::fromUtf8(err.readAll()).split(QStringLiteral("\r\n")).mid(0, 2),
              QStringList({QStringLiteral("Fichier: ") + file, QStringLiteral("TABLEDET=LIGNES Ligne :12")}));
    // Nothing was passed over: statistics after every row, then at the end.
    EXPECT_EQ(stats, (std::vector<std::pair<quint32, quint32>>{{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}}));
    EXPECT_EQ(lastStat, QStringLiteral("Fin"));
}

// A number the column's integer type cannot hold rejects its row, listed with the others'
// errors, instead of being stored wrapped; the limits themselves are received.
TEST_F(Echange, IntegersBeyondTheirColumnRejectTheirRow) {
    WriteFile(QString::fromUtf8(R"(DATE=x
TABLE=NOMBRES
CHAMPS=REF;A;B;C
x;pas_un_nombre;70000;3000000000
y;1;2;3
z;2147483647;-32768;-2147483648
w;1;2;-2147483649
v;1;70000;3
)"));
    auto s = TSaveRestore::CreateRestore(dst.get(), file, dir.filePath(QStringLiteral("donnees.err")));
    EXPECT_TRUE(s->Execute());
    const QStringList errors = s->ErrorLines();
    s.reset();
    SCOPED_TRACE(errors.join(u'\n').toStdString());
    EXPECT_EQ(Dst("SELECT ref, a, b, c FROM nombres ORDER BY a, ref"),
              QStringLiteral("y,1,2,3|z,2147483647,-32768,-2147483648"));
    const QString texte = errors.join(u'\n');
    EXPECT_TRUE(texte.contains(QStringLiteral("TABLE=NOMBRES Ligne :4")));
    EXPECT_TRUE(texte.contains(QStringLiteral("70000")) && texte.contains(QStringLiteral("type smallint")));
    EXPECT_TRUE(texte.contains(QStringLiteral("TABLE=NOMBRES Ligne :7")));
    EXPECT_TRUE(texte.contains(QStringLiteral("-2147483649")) &&
                texte.contains(QStringLiteral("type integer")));
}

TEST_F(Echange, FailuresThatRollTheReceptionBack) {
    // The empty UNIQUE= leaves no column to look duplicates up by, so the second A reaches the
    // primary key, whose default name in PostgreSQL is codes_pkey.
    const QString rows =
        QStringLiteral("TABLE=CODES\r\nUNIQUE=\r\nCHAMPS=CODE;LIBELLE\r\nA;a\r\nB;b\r\nA;double\r\n");
    int seen = 0;
    // Each case must leave codes empty, whatever was done before the failure: the SQL= case has
    // already inserted Z when its second statement fails.
    const struct {
        const char *name;
        QString text;
        std::function<void(TSaveRestore &)> configure;
        const char *message; // null: the reception ends without an error
    } cases[] = {
        {"strict mode", rows, [](TSaveRestore &s) { s.SetCommitStrict(true); }, "codes_pkey"},
        {"SQL= failure",
         QStringLiteral("SQL=INSERT INTO codes VALUES ('Z', 'z')\r\nSQL=SELECT nothing\r\n") + rows,
         {},
         "nothing"},
        {"stop among the rows", rows,
         [&seen](TSaveRestore &s) {
             seen = 0;
             // The && skips the count unless the line is CODES. The second such notification sets
             // AStop and the reception ends in an exception; stopping at the first, as in the next
             // case, ends it without one and still stores nothing.
             s.SetNotifyproc([&seen](TSaveRestore *, int, int, const QString &ALine, const QVariant &,
                                     bool &AStop) { AStop = ALine == u"CODES" && ++seen == 2; });
         },
         "Processus interrompu par l'utilisateur"},
        {"stop at the first row", rows,
         [](TSaveRestore &s) {
             s.SetNotifyproc([](TSaveRestore *, int, int, const QString &ALine, const QVariant &,
                                bool &AStop) { AStop = ALine == u"CODES"; });
         },
         nullptr},
    };
    for (const auto &c : cases) {
        WriteFile(c.text);
        QStringList errors;
        try {
            Receive(errors, c.configure);
            // Reached only if nothing was thrown, which is right for the case with a null message
            // alone.
            EXPECT_FALSE(c.message) << c.name << ": no error";
        } catch (const Exception &e) {
            ASSERT_TRUE(c.message) << c.name << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message)))
                << c.name << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(Dst("SELECT count(*) FROM codes"), QStringLiteral("0")) << c.name;
        EXPECT_TRUE(dst->Idle()) << c.name;
    }
}

TEST_F(Echange, QuietFilesAndStatements) {
    // SEPARATEUR=| makes "X|y;z" two cells, X and "y;z". In the last case the SQL= after the
    // failed insert still succeeds, although PostgreSQL refuses further statements in a
    // transaction once one has failed, until a rollback. The row ";", all of whose cells are
    // empty, adds no row and no error.
    const struct {
        const char *name;
        const char *text;
        const char *codes;
    } cases[] = {
        {"comments and DATE= only", "* rien\r\nDATE=lundi\r\n   * encore\r\n\r\n", ""},
        {"SEPARATEUR= from the next line on",
         "SEPARATEUR=|\r\nTABLE=CODES\r\nCHAMPS=CODE|LIBELLE\r\nX|y;z\r\n", "X,y;z"},
        {"SQLEXCEPT= failure ignored",
         "SQLEXCEPT=INSERT INTO pas_de_table VALUES (1)\r\nSQL=INSERT INTO codes VALUES ('S', 's')\r\n"
         "TABLE=CODES\r\nCHAMPS=CODE;LIBELLE\r\nT;NULL\r\n;\r\n",
         "S,s|T,~"},
    };
    for (const auto &c : cases) {
        dst->ExecuteDirect(QStringLiteral("DELETE FROM codes"));
        WriteFile(QString::fromUtf8(c.text));
        QStringList errors;
        EXPECT_FALSE(Receive(errors)) << c.name;
        // Even without an error the list holds its heading line.
        EXPECT_EQ(errors, QStringList({"Fichier: Script fourni"})) << c.name;
        EXPECT_EQ(Dst("SELECT code, libelle FROM codes ORDER BY code"), QString::fromUtf8(c.codes)) << c.name;
        EXPECT_TRUE(dst->Idle()) << c.name;
    }
}

// An update finds each master by its UNIQUE= column, replaces its detail rows by those of the
// file, which belong to it; a master it does not find changes nothing.
TEST_F(Echange, UpdateReplacesTheDetailsOfTheMastersItFinds) {
    // F2 is in the table but not in the file and must keep its old line; F9 is in the file but not
    // in the table.
    dst->ExecuteDirect(
        QStringLiteral("INSERT INTO factures (numero, client) VALUES ('F1', 'avant'), ('F2', 'autre'); "
                       "INSERT INTO lignes (codefact_id, article) SELECT id, 'vieux-' || numero FROM "
                       "factures"));
    QStringList seen;
    // There is no DATE= line, and the file is received all the same. The 0 given for CODEFACT_ID
    // is not what gets stored: the new lines end up under F1's id.
    WriteFile(QStringLiteral("TABLE=FACTURES,MODIFICATION\nUNIQUE=NUMERO\nCHAMPS=NUMERO;CLIENT\n"
                             "TABLEDET=LIGNES,CODEFACT_ID:ID\nCHAMPS=NIV;CODEFACT_ID;ARTICLE\n"
                             "F1;après\nX1;0;neuf-1\nX1;0;neuf-2\n\nF9;absente\nX1;0;perdu\n\n"));
    QStringList errors;
    // False although F9 is not found: a missing master is not logged as an error, and its line
    // "perdu" is dropped with it.
    EXPECT_FALSE(Receive(errors, [&seen](TSaveRestore &s) {
        s.SetOnNeedParamSQLTableDet([&seen](const QString &ATable, TKvPgParams &) { seen << ATable; });
    })) << errors.join(u'\n').toStdString();
    EXPECT_EQ(Dst("SELECT numero, client, string_agg(article, ' ' ORDER BY article) FROM factures f JOIN "
                  "lignes l ON "
                  "l.codefact_id = f.id GROUP BY numero, client ORDER BY numero"),
              QString::fromUtf8("F1,après,neuf-1 neuf-2|F2,autre,vieux-F2"));
    EXPECT_EQ(seen, QStringList({"LIGNES", "LIGNES"}));
}

TEST_F(Echange, BinaryValuesOfAHandWrittenFile) {
    // "~B64" then the Base64 text of the zlib stream of "abc".
    WriteFile(QStringLiteral("TABLE=DOCS\r\nCHAMPS=REF;CONTENU\r\nH;48656c6C6f\r\nB;~B64eJxLTEoGAAJNASc=\r\n"
                             "M;MEMO\r\nO;abc\r\n"));
    QStringList errors;
    // No row is rejected: mixed-case hex digits and the "~B64" form give bytes, while MEMO and
    // abc, three digits where hex needs pairs, end as null.
    EXPECT_FALSE(Receive(errors)) << errors.join(u'\n').toStdString();
    // encode turns the bytea into readable text, so the stored bytes can be compared as a string.
    EXPECT_EQ(Dst("SELECT ref, encode(contenu, 'escape') FROM docs ORDER BY ref"),
              QStringLiteral("B,abc|H,Hello|M,~|O,~"));
}

} // namespace
