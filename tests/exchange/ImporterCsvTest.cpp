/*
 * Checks the CSV importer on two levels: the SQL it derives from its mapped fields, and what a run
 * leaves in PostgreSQL tables. The first tests need no server: they add fields with roles (insert,
 * update, locate, key, procedure), group them into requests and compare texts and parameter
 * indexes. The ImporterCsvRun tests recreate small tables before each test, feed rows through
 * callbacks and then count the lines written. A row passes through its lookups and its locate
 * first, then through the writing requests, all in one transaction that a failure undoes. Field
 * indexes follow the order of the Add calls, so that order matters in every expectation.
 */
#include "exchange/Kv7ImporterCsv.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

namespace {

// Sets of a single role each; the tests join them with | where a field plays several roles, as in
// kUpd | kCle.
const TUpdateKInds kIns = UpdKinds({Upd_Insert});
const TUpdateKInds kUpd = UpdKinds({Upd_Update});
const TUpdateKInds kLoc = UpdKinds({Upd_Locate});
const TUpdateKInds kInsUpd = UpdKinds({Upd_InsUpd});
const TUpdateKInds kCle = UpdKinds({Upd_Key});
const TUpdateKInds kProc = UpdKinds({Upd_Proc});

// A locate field: Fn looked up in ATable, the code found filling ARef of ARefTable.
TCollectionField *AjouterLocate(Tkv7ImporterCsv &imp, const QString &ATable, const QString &AField,
                                const QString &ARefTable, const QString &ARef) {
    // AField is what the typed value is compared with, while RefTable and Reference name the
    // column that receives the code. Both must be set before the requests are grouped, since they
    // decide which writing request the locate joins.
    TCollectionField *f = imp.Add(ATable, AField, kLoc);
    f->RefTable = ARefTable;
    f->Reference = ARef;
    return f;
}

// The requests' texts, after grouping every field as a run does.
std::vector<std::pair<QString, QString>> Textes(Tkv7ImporterCsv &imp) {
    // Index i in AddQuerys is the position in Fields(), the same number that later appears in
    // FIndexSQLParam.
    imp.ClearData();
    for (int i = 0; i < imp.Fields().Count(); ++i)
        imp.AddQuerys(i);
    // Texts are made only once every field is grouped, because one statement lists columns from
    // several fields: the first INSERT below takes CODEART from field 0 and QUANTITE from field 1.
    imp.Requettes().MakeRequetteSql();
    std::vector<std::pair<QString, QString>> out;
    // The second text of a pair is filled for insert-or-update requests, which need an INSERT
    // beside their UPDATE; the other requests compared here leave it empty.
    for (int i = 0; i < imp.Requettes().Count(); ++i)
        out.emplace_back(imp.Requettes()[i]->FSql, imp.Requettes()[i]->FSqlinsert);
    return out;
}

using Textes_t = std::vector<std::pair<QString, QString>>;

TEST(ImporterCsvSql, TextsPerRoleCombination) {
    { // A line typed by barcode: the article found fills the line's article.
        Tkv7ImporterCsv imp;
        // The reference is given as listfacture and the insert as LISTFACTURE: they meet
        // regardless of case, and the statement takes the spelling of the inserted field.
        AjouterLocate(imp, QStringLiteral("ARTICLE"), QStringLiteral("CODEABARRE"),
                      QStringLiteral("listfacture"), QStringLiteral("CODEART"));
        imp.Add(QStringLiteral("LISTFACTURE"), QStringLiteral("QUANTITE"), kIns);
        EXPECT_EQ(Textes(imp),
                  (Textes_t{{QStringLiteral("SELECT CODE FROM ARTICLE WHERE CODEABARRE = :CODEABARRE"), {}},
                            {QStringLiteral(
                                 "INSERT INTO LISTFACTURE(CODEART, QUANTITE) VALUES (:CODEART, :QUANTITE)"),
                             {}}}));
        // Each entry is the field that fills the parameter at that place: :CODEART comes from the
        // locate, field 0, and :QUANTITE from field 1.
        EXPECT_EQ(imp.Requettes()[1]->FIndexSQLParam, (std::vector<int>{0, 1}));
    }
    { // The article-supplier link by its key pair.
        Tkv7ImporterCsv imp;
        // Having two roles, this field takes part in two requests: the insert-or-update that
        // writes it and the SELECT that searches the line by it.
        imp.Add(QStringLiteral("artfour"), QStringLiteral("codeart_id"), UpdKinds({Upd_InsUpd, Upd_Key}));
        imp.Add(QStringLiteral("artfour"), QStringLiteral("codecli_id"), UpdKinds({Upd_InsUpd, Upd_Key}));
        imp.Add(QStringLiteral("artfour"), QStringLiteral("reference"), kInsUpd);
        EXPECT_EQ(
            Textes(imp),
            (Textes_t{{QStringLiteral("UPDATE artfour SET codeart_id= :codeart_id, codecli_id= :codecli_id, "
                                      "reference= :reference where code = :code"),
                       QStringLiteral("INSERT INTO artfour(codeart_id, codecli_id, reference) VALUES "
                                      "(:codeart_id, :codecli_id, :reference)")},
                      {QStringLiteral("SELECT CODE FROM artfour where codeart_id= :codeart_id AND "
                                      "codecli_id= :codecli_id"),
                       {}}}));
        // The closing :code belongs to no field. IndexParamCode marks it as the code that the
        // key's SELECT finds; the INSERT has no such parameter and so lists just the three fields.
        EXPECT_EQ(imp.Requettes()[0]->FIndexSQLParam, (std::vector<int>{0, 1, 2, IndexParamCode}));
        EXPECT_EQ(imp.Requettes()[0]->FIndexInsertSQLParam, (std::vector<int>{0, 1, 2}));
    }
    { // Update by key, the key joined by the located reference; update and insert-or-update
        // by located references.
        Tkv7ImporterCsv imp;
        // Fields by index: 0 article locate, 1 ligne.cle, 2 ligne.qte, 3 stock.qte, 4 depot
        // locate, 5 mvt.qte, 6 piece locate. Each opens a request of its own here, hence seven
        // texts in the same order.
        AjouterLocate(imp, QStringLiteral("article"), QStringLiteral("codeabarre"), QStringLiteral("LIGNE"),
                      QStringLiteral("codeart"));
        imp.Add(QStringLiteral("ligne"), QStringLiteral("cle"), kCle);
        imp.Add(QStringLiteral("ligne"), QStringLiteral("qte"), kUpd);
        imp.Add(QStringLiteral("stock"), QStringLiteral("qte"), kUpd);
        AjouterLocate(imp, QStringLiteral("depot"), QStringLiteral("nom"), QStringLiteral("stock"),
                      QStringLiteral("depot"));
        imp.Add(QStringLiteral("mvt"), QStringLiteral("qte"), kInsUpd);
        AjouterLocate(imp, QStringLiteral("piece"), QStringLiteral("ref"), QStringLiteral("mvt"),
                      QStringLiteral("art"));
        const Textes_t t = Textes(imp);
        ASSERT_EQ(t.size(), 7u);
        // The located reference narrows the key search and stands before the key itself, although
        // both are needed to identify the line.
        EXPECT_EQ(t[1].first, QStringLiteral("SELECT CODE FROM ligne where codeart= :codeart AND cle= :cle"));
        // With a key the update goes by the code found, and the located codeart is not rewritten.
        EXPECT_EQ(t[2].first, QStringLiteral("UPDATE ligne SET qte= :qte where code = :code"));
        // Without a key the located reference becomes the condition itself, so one row can change
        // several lines of stock.
        EXPECT_EQ(t[3].first, QStringLiteral("UPDATE stock SET qte= :qte where depot= :depot"));
        EXPECT_EQ(imp.Requettes()[3]->FIndexSQLParam, (std::vector<int>{3, 4}));
        // Unlike a plain update, an insert-or-update also sets the located reference. :art
        // therefore occurs twice, and its field, 6, is listed at both places around field 5.
        EXPECT_EQ(t[5].first, QStringLiteral("UPDATE mvt SET art= :art, qte= :qte where art= :art"));
        EXPECT_EQ(t[5].second, QStringLiteral("INSERT INTO mvt(art, qte) VALUES (:art, :qte)"));
        EXPECT_EQ(imp.Requettes()[5]->FIndexSQLParam, (std::vector<int>{6, 5, 6}));
    }
    { // The importer's own statement: the located references first, then the fields.
        Tkv7ImporterCsv imp;
        // The lines of ProcSql are joined with a line feed into one statement. Fields reach it
        // through the table name Sql, matched without regard to case, as the locate's SQL shows.
        imp.ProcSql() = QStringList{QStringLiteral("select imp_total(:art,"), QStringLiteral(":qte)")};
        imp.Add(QStringLiteral("Sql"), QStringLiteral("qte"), kProc);
        AjouterLocate(imp, QStringLiteral("article"), QStringLiteral("ref"), QStringLiteral("SQL"),
                      QStringLiteral("art"));
        const Textes_t t = Textes(imp);
        EXPECT_EQ(t[0].first, QStringLiteral("select imp_total(:art,\n:qte)"));
        // The field qte was added first, as 0, and the locate second, as 1; the located reference
        // still comes first, which gives 1 then 0.
        EXPECT_EQ(imp.Requettes()[0]->FIndexSQLParam, (std::vector<int>{1, 0}));
    }
}

TEST(ImporterCsvSql, LocatesAndKeysWhereCaseCounts) {
    // Two locates filling one column of one table: the later one takes part in nothing.
    Tkv7ImporterCsv imp;
    AjouterLocate(imp, QStringLiteral("article"), QStringLiteral("codeabarre"), QStringLiteral("ligne"),
                  QStringLiteral("codeart"));
    AjouterLocate(imp, QStringLiteral("article2"), QStringLiteral("reference"), QStringLiteral("LIGNE"),
                  QStringLiteral("CODEART"));
    imp.Add(QStringLiteral("Ligne"), QStringLiteral("qte"), kIns);
    // A key written ARTFOUR groups with nothing of artfour for the update: case counts there.
    imp.Add(QStringLiteral("ARTFOUR"), QStringLiteral("codeart_id"), kCle);
    imp.Add(QStringLiteral("artfour"), QStringLiteral("reference"), kUpd);
    const Textes_t t = Textes(imp);
    // The locate on article2 adds no request; with one of its own there would be five.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1].first, QStringLiteral("INSERT INTO Ligne(codeart, qte) VALUES (:codeart, :qte)"));
    EXPECT_EQ(t[2].first, QStringLiteral("SELECT CODE FROM ARTFOUR where codeart_id= :codeart_id"));
    // With neither key nor locate the condition stays empty. The text is only built here; in a
    // run, an update without either ends in an error, as the "update, neither" case below expects.
    EXPECT_EQ(t[3].first, QStringLiteral("UPDATE artfour SET reference= :reference where "));
    // Field 1 is the second locate, which no request uses; field 0, the first one, is used.
    EXPECT_FALSE(imp.Requettes().ifexistFields(1));
    EXPECT_TRUE(imp.Requettes().ifexistFields(0));
}

TEST(ImporterCsvField, ValueConversion) {
    Tkv7ImporterCsv imp;
    TCollectionField *f = imp.Add(QStringLiteral("t"), QStringLiteral("c"), kIns);
    // Exactly NULL gives a null. A pair of ampersands around a text quotes it: they are taken off
    // and a doubled one inside becomes single, so &a&&b& gives a&b and &NULL& the word itself. A
    // lone & cannot both open and close, and a text without the outer pair keeps its doubled ones.
    // Numbers and booleans pass unchanged.
    const struct {
        QVariant in;
        QVariant out;
    } cases[] = {
        {QStringLiteral("NULL"), QVariant()},
        {QStringLiteral("&NULL&"), QStringLiteral("NULL")},
        {QStringLiteral("&a&&b&"), QStringLiteral("a&b")},
        {QStringLiteral("&"), QStringLiteral("&")},
        {QStringLiteral("&&"), QString()},
        {QStringLiteral("null"), QStringLiteral("null")},
        {QStringLiteral("a&&b"), QStringLiteral("a&&b")},
        {QVariant(12), QVariant(12)},
        {QVariant(true), QVariant(true)},
    };
    for (const auto &c : cases) {
        f->SetValue(c.in);
        EXPECT_EQ(f->Value(), c.out) << c.in.toString().toStdString();
        EXPECT_EQ(f->Value().isNull(), c.out.isNull()) << c.in.toString().toStdString();
    }
    EXPECT_THROW(
        {
            try {
                // The message is checked in the inner catch and the exception thrown on, so that
                // EXPECT_THROW still sees it and fails if nothing was thrown.
                f->SetUpdKInd(0);
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Update Kind vide"));
                throw;
            }
        },
        Exception);
    // The refused empty set leaves the former role in place.
    EXPECT_EQ(f->UpdKInd(), kIns);
}

TEST(ImporterCsvField, AddConstanteReplacesOnlyWithACommonRole) {
    Tkv7ImporterCsv imp;
    imp.Add(QStringLiteral("artfour"), QStringLiteral("codeart_id"), UpdKinds({Upd_InsUpd, Upd_Key}));
    // Same column when case is ignored, and the Key role is common to both, so the constant takes
    // the place of field 0 instead of being appended. Requests refer to fields by index, which is
    // why the position counts.
    TCollectionField *c = imp.AddConstante(QStringLiteral("ARTFOUR"), QStringLiteral("CODEART_ID"),
                                           QStringLiteral("Codeart"), {}, {}, kCle, QStringLiteral("&x&"));
    EXPECT_EQ(imp.Fields().Count(), 1);
    EXPECT_EQ(c, imp.Fields()[0]);
    // SetValue would have read the ampersands as quotes and kept x alone; a constant skips that
    // conversion.
    EXPECT_EQ(c->Value(), QStringLiteral("&x&")); // stored as given
    EXPECT_TRUE(c->visible);
    // Update is no role of the field already there, so this constant is appended as field 1, and
    // one column now has two fields.
    TCollectionField *d =
        imp.AddConstante(QStringLiteral("artfour"), QStringLiteral("codeart_id"), QStringLiteral("Codeart"),
                         QStringLiteral("article"), QStringLiteral("codearticle"), kUpd, 5);
    ASSERT_EQ(imp.Fields().Count(), 2);
    EXPECT_EQ(d, imp.Fields()[1]);
    EXPECT_FALSE(d->visible);
    EXPECT_EQ(d->UpdKInd(), kUpd);
    EXPECT_EQ(d->Title, QStringLiteral("Codeart"));
    EXPECT_EQ(d->RefTable, QStringLiteral("article"));
    EXPECT_EQ(d->Reference, QStringLiteral("codearticle"));
    // The role is part of the search: the names alone would fit field 0 first, but kUpd leads to
    // 1, and a role that neither field has gives -1.
    EXPECT_EQ(imp.Fields().FindField(QStringLiteral("ARTFOUR"), QStringLiteral("codeart_id"), kUpd), 1);
    EXPECT_EQ(imp.Fields().FindField(QStringLiteral("artfour"), QStringLiteral("codeart_id"), kProc), -1);
    // Find takes no role and gives the first field of that name.
    EXPECT_EQ(imp.Find(QStringLiteral("CODEART_ID")), imp.Fields()[0]);
}

// ---------------------------------------------------------------------------------------------
// Runs against the dossier server

class ImporterCsvRun : public PgDatabaseTest {
protected:
    // Gives each test its own connection and freshly made tables, so lines written by one test
    // never reach the counts of the next.
    void SetUp() override {
        PgDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it must be
        // tested here before connecting.
        if (IsSkipped() || HasFatalFailure())
            return;
        db = Connect();
        // The data is chosen for the tests: barcode B1 belongs to two lines and B2 to one, the
        // CHECK on quantite lets the server refuse a negative number, and imp_texte has a code
        // that is text, x, where the other tables have integers.
        ExecAdmin(QStringLiteral(R"sql(
SET client_min_messages = warning;
DROP TABLE IF EXISTS imp_article, imp_ligne, imp_texte;
CREATE TABLE imp_article (code serial PRIMARY KEY, codeabarre text, libelle text);
CREATE TABLE imp_ligne (code serial PRIMARY KEY, cle integer, codeart integer, quantite double precision,
                        libelle text, CHECK (quantite IS NULL OR quantite >= 0));
CREATE TABLE imp_texte (code text, nom text);
INSERT INTO imp_article (code, codeabarre, libelle) VALUES (1, 'B1', 'Vis'), (2, 'B2', 'Ecrou');
INSERT INTO imp_ligne (cle, codeart, quantite) VALUES (10, 1, 1), (11, 1, 1), (12, 2, 1);
INSERT INTO imp_texte VALUES ('x', 'a');
CREATE OR REPLACE FUNCTION imp_val(v integer) RETURNS integer LANGUAGE sql AS 'SELECT v';
)sql"));
        // The importer works on the same connection as the counting queries, so TransactionLevel()
        // of db tells whether a run has closed its transaction.
        imp.SetDatabase(db.get());
    }

    // AWhere is put into the statement as it stands; passing true counts every line.
    long Compte(const QString &AWhere) {
        auto q =
            TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT count(*) FROM imp_ligne WHERE ") + AWhere);
        q->Execute();
        return long(q->AsInt64(0, 0));
    }

    // Runs the rows over the mapped fields; the results of every request, row after row.
    std::vector<int> Run(const std::vector<int> &AChamps, const std::vector<std::vector<QVariant>> &ARows) {
        // Lives outside the callback so that each call hands over the following row; returning
        // false once they are used up ends the run.
        size_t next = 0;
        std::vector<int> results;
        imp.ExecuterImport(
            AChamps,
            [&](std::vector<QVariant> &v) {
                if (next >= ARows.size())
                    return false;
                v = ARows[next++];
                return true;
            },
            [&](int, int r) { results.push_back(r); });
        return results;
    }

    // Declared before imp, which holds its raw pointer: members are destroyed in reverse order, so
    // the importer goes first.
    std::unique_ptr<TKvPgDataBase> db;
    Tkv7ImporterCsv imp;
};

// Runs one row for each pairing of role and way of finding the line. A key already present (10)
// stops an insert, a new one (20) lets it through. Barcode B9 matches no article: insert and
// update then write nothing, while insert-or-update adds a line. With neither key nor locate an
// insert simply writes, but the other two roles cannot tell which line is meant and raise an
// error.
TEST_F(ImporterCsvRun, KeyAndLocateDecideWhatEachRoleWrites) {
    // Fields: 0 the line's key, 1 the article's barcode filling the line's article, 2 the
    // quantity. A row writes quantity 9; the lines 10 and 11 share article 1 (B1).
    const struct {
        const char *name;
        TUpdateKInd role;
        bool key, locate;
        QVariant cle, barcode;
        // What the importer reports for the request; written and added are then counted in the
        // table, so a wrong report and a wrong write are caught separately.
        int result;
        long written; // lines of quantity 9 afterwards
        long added;   // lines inserted
        // When set, the run must throw exactly this message and leave the number of lines
        // unchanged.
        const char *error;
    } cases[] = {
        {"insert, key found", Upd_Insert, true, false, 10, {}, 0, 0, 0, nullptr},
        {"insert, key new", Upd_Insert, true, false, 20, {}, 1, 1, 1, nullptr},
        {"insert, located", Upd_Insert, false, true, {}, QStringLiteral("B2"), 1, 1, 1, nullptr},
        {"insert, not located", Upd_Insert, false, true, {}, QStringLiteral("B9"), 0, 0, 0, nullptr},
        {"insert, neither", Upd_Insert, false, false, 30, {}, 1, 1, 1, nullptr},
        {"update, key found", Upd_Update, true, false, 12, {}, 1, 1, 0, nullptr},
        {"update, key missing", Upd_Update, true, false, 99, {}, 0, 0, 0, nullptr},
        {"update, located twice", Upd_Update, false, true, {}, QStringLiteral("B1"), 2, 2, 0, nullptr},
        {"update, not located", Upd_Update, false, true, {}, QStringLiteral("B9"), 0, 0, 0, nullptr},
        {"update, neither",
         Upd_Update,
         false,
         false,
         12,
         {},
         0,
         0,
         0,
         "update\nLa clé unique pour identifier l'enregistrement de la table imp_ligne\nn'éxiste pas"},
        {"insupd, key found", Upd_InsUpd, true, false, 12, {}, 1, 1, 0, nullptr},
        {"insupd, key new", Upd_InsUpd, true, false, 40, {}, 1, 1, 1, nullptr},
        {"insupd, located", Upd_InsUpd, false, true, {}, QStringLiteral("B2"), 1, 1, 0, nullptr},
        {"insupd, not located", Upd_InsUpd, false, true, {}, QStringLiteral("B9"), 1, 1, 1, nullptr},
        {"insupd, neither",
         Upd_InsUpd,
         false,
         false,
         12,
         {},
         0,
         0,
         0,
         "Insert or update\nLa clé unique pour identifier l'enregistrement de la table imp_ligne\nn'éxiste "
         "pas"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Brings back the three starting lines at quantity 1, so every 9 counted later comes from
        // this case. Lines added through a locate have no cle, and NOT IN yields null for them,
        // hence the separate IS NULL.
        db->ExecuteDirect(
            QStringLiteral("DELETE FROM imp_ligne WHERE cle NOT IN (10, 11, 12) OR cle IS NULL; "
                           "UPDATE imp_ligne SET quantite = 1"));
        const long before = Compte(QStringLiteral("true"));
        // Empties the field list so that the fields added next are again 0, 1 and 2, the indexes
        // used in champs.
        imp.Clear();
        const TUpdateKInds role = UpdKinds({c.role});
        imp.Add(QStringLiteral("imp_ligne"), QStringLiteral("cle"), c.key ? (role | kCle) : role);
        // Added in every case but mapped only in the located ones. The "insert, neither" case thus
        // also shows that a locate without a value in the row does not hold back the write.
        AjouterLocate(imp, QStringLiteral("imp_article"), QStringLiteral("codeabarre"),
                      QStringLiteral("imp_ligne"), QStringLiteral("codeart"));
        imp.Add(QStringLiteral("imp_ligne"), QStringLiteral("quantite"), role);
        // Position is the cell of the row, value is the field it fills: the second cell, 9, goes
        // to field 2, the quantity.
        std::vector<int> champs{0, 2};
        std::vector<QVariant> row{c.cle, 9};
        if (c.locate) {
            champs = {1, 2};
            row = {c.barcode, 9};
        }
        if (c.error) {
            try {
                Run(champs, {row});
                ADD_FAILURE() << "no error";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.error));
            }
            EXPECT_EQ(Compte(QStringLiteral("true")), before);
            continue;
        }
        EXPECT_EQ(Run(champs, {row}), std::vector<int>{c.result});
        EXPECT_EQ(Compte(QStringLiteral("quantite = 9")), c.written);
        EXPECT_EQ(Compte(QStringLiteral("true")), before + c.added);
        // B9 is left out because its insert-or-update adds a line although no article was found.
        if (c.locate && c.barcode != QStringLiteral("B9")) { // a located line takes the article found
            EXPECT_EQ(Compte(QStringLiteral("quantite = 9 AND codeart IS NULL")), 0);
        }
    }
    // Every run must have closed its transaction, those ended by an error included.
    EXPECT_EQ(db->TransactionLevel(), 0);
}

TEST_F(ImporterCsvRun, LookupsAndLeftoversOfTheLastRun) {
    // The label comes from the article of the barcode typed; not found and failing give NULL,
    // and the rows after a failing lookup are still written.
    TCollectionField *lib = imp.Add(QStringLiteral("imp_ligne"), QStringLiteral("libelle"), kIns);
    // The typed cell goes in as :v and the result replaces it, so B1 becomes Vis before the line
    // is written.
    lib->Sql = QStringLiteral("SELECT libelle FROM imp_article WHERE codeabarre = :v");
    TCollectionField *q = imp.Add(QStringLiteral("imp_ligne"), QStringLiteral("quantite"), kIns);
    // Integer division: 5 gives 2 and 2 gives 5, while 0 makes the server fail. PostgreSQL refuses
    // further statements in a transaction after an error unless it is rolled back, at least to a
    // savepoint, so the later rows being written shows that the failure is contained.
    q->Sql = QStringLiteral("SELECT (10 / :v::integer)::text");
    imp.Add(QStringLiteral("imp_ligne"), QStringLiteral("cle"), kIns);
    EXPECT_EQ(
        Run({0, 1, 2},
            {{QStringLiteral("B1"), 5, 50}, {QStringLiteral("B9"), 0, 51}, {QStringLiteral("B2"), 2, 52}}),
        (std::vector<int>{1, 1, 1}));
    // coalesce turns the nulls into visible marks: row 51, with an unknown barcode and a failed
    // division, reads "51 - -1".
    auto rows = TKvPgSql::CreateRead(
        db.get(), QStringLiteral("SELECT cle, coalesce(libelle, '-'), coalesce(quantite, -1) "
                                 "FROM imp_ligne WHERE cle >= 50 ORDER BY cle"));
    rows->Execute();
    ASSERT_EQ(rows->RecordCount(), 3);
    const QStringList attendu{QStringLiteral("50 Vis 2"), QStringLiteral("51 - -1"),
                              QStringLiteral("52 Ecrou 5")};
    // AsString takes the column first and the row second.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows->AsString(0, i) + u' ' + rows->AsString(1, i) + u' ' + rows->AsString(2, i),
                  attendu[i]);

    // A second run that maps only the key: the quantity and label the last row left are not
    // constants, so they write nothing; a constant given by AddConstante does.
    imp.AddConstante(QStringLiteral("imp_ligne"), QStringLiteral("codeart"), QStringLiteral("Art"), {}, {},
                     kIns, 2);
    // Row 52 ended with Ecrou and 5; if those values were carried over, the line of key 60 would
    // show them instead of nulls.
    EXPECT_EQ(Run({2}, {{60}}), std::vector<int>{1});
    EXPECT_EQ(Compte(QStringLiteral("cle = 60 AND codeart = 2 AND quantite IS NULL AND libelle IS NULL")), 1);
    // The constant is still there after a run and fills codeart once more.
    EXPECT_EQ(Run({2}, {{61}}), std::vector<int>{1});
    EXPECT_EQ(Compte(QStringLiteral("cle = 61 AND codeart = 2")), 1);
}

TEST_F(ImporterCsvRun, OnlyTheFirstLocateRuns) {
    AjouterLocate(imp, QStringLiteral("imp_article"), QStringLiteral("codeabarre"),
                  QStringLiteral("imp_ligne"), QStringLiteral("codeart"));
    imp.Add(QStringLiteral("imp_ligne"), QStringLiteral("quantite"), kIns);
    // A constant brings a second locate request (imp_texte would answer x for a); it never
    // runs, so the label is written as given.
    TCollectionField *second =
        imp.AddConstante(QStringLiteral("imp_texte"), QStringLiteral("nom"), QStringLiteral("Lib"),
                         QStringLiteral("imp_ligne"), QStringLiteral("libelle"), kLoc, QStringLiteral("a"));
    // B2 leads to article 2 through the first locate. If the second had run as well, the label
    // would have become x.
    EXPECT_EQ(Run({0, 1}, {{QStringLiteral("B2"), 3}}), std::vector<int>{1});
    EXPECT_EQ(second->Value(), QStringLiteral("a"));
    // The code found replaces the barcode in the field itself, as text, and that is what the
    // insert then writes.
    EXPECT_EQ(imp.Fields()[0]->Value(), QStringLiteral("2"));
    EXPECT_EQ(Compte(QStringLiteral("codeart = 2 AND quantite = 3 AND libelle = 'a'")), 1);
}

TEST_F(ImporterCsvRun, TheLocateOfARowServesEveryRequest) {
    // An insert and an update after one locate: the update must not look up the code the
    // insert's locate found (it would find nothing and change nothing).
    AjouterLocate(imp, QStringLiteral("imp_article"), QStringLiteral("codeabarre"),
                  QStringLiteral("imp_ligne"), QStringLiteral("codeart"));
    // The two roles make two requests, an insert and then an update, both depending on the value
    // of field 0.
    imp.Add(QStringLiteral("imp_ligne"), QStringLiteral("quantite"), kIns | kUpd);
    EXPECT_EQ(Run({0, 1}, {{QStringLiteral("B2"), 7}, {QStringLiteral("B9"), 8}}),
              (std::vector<int>{1, 2, 0, 0}));
    EXPECT_EQ(Compte(QStringLiteral("codeart = 2 AND quantite = 7")), 2);
    EXPECT_EQ(Compte(QStringLiteral("quantite = 8")), 0);
}

TEST_F(ImporterCsvRun, ProcedureResults) {
    imp.ProcSql() = QStringList{QStringLiteral("SELECT imp_val(:v)")};
    imp.Add(QStringLiteral("Sql"), QStringLiteral("v"), kProc);
    // When the statement returns a row, its first column decides: above zero counts as 1, zero or
    // less as 0. The text 1 is accepted like the number.
    EXPECT_EQ(Run({0}, {{5}, {0}, {-3}, {QStringLiteral("1")}}), (std::vector<int>{1, 0, 0, 1}));
    imp.ProcSql() = QStringList{QStringLiteral("UPDATE imp_ligne SET quantite = :v WHERE cle >= 10")};
    // A statement that returns no rows reports the lines it changed, here 10, 11 and 12. The new
    // ProcSql text is taken up by this run without adding the field again.
    EXPECT_EQ(Run({0}, {{4}}), std::vector<int>{3});
    // A first column that is no number stops the run with the data layer's type error.
    imp.ProcSql() = QStringList{QStringLiteral("SELECT nom FROM imp_texte WHERE nom <> :v")};
    // The row returned is a, which differs from z but cannot be read as a number.
    EXPECT_THROW(Run({0}, {{QStringLiteral("z")}}), EKvPostgreSQLError);
}

TEST_F(ImporterCsvRun, AFailedRunWritesNothing) {
    // fin starts at -1, a value no count would give, so an end callback that was not called would
    // show.
    int debut = 0, fin = -1;
    imp.OnImporterJobBegin = [&](QObject *) { ++debut; };
    imp.OnImporterJobEnd = [&](QObject *, int n) { fin = n; };
    imp.Add(QStringLiteral("imp_ligne"), QStringLiteral("cle"), kIns);
    imp.Add(QStringLiteral("imp_ligne"), QStringLiteral("quantite"), kIns);
    // The server refuses the second row: the run ends with that row's own error, not with the
    // failed commit that follows from it.
    try {
        Run({0, 1}, {{70, 1}, {71, -1}, {72, 1}});
        ADD_FAILURE() << "no error";
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("imp_ligne"))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("ROLLBACK"))) << e.Message().toStdString();
    }
    EXPECT_EQ(debut, 1);
    // The end callback runs although the import failed.
    EXPECT_EQ(fin, 1);
    EXPECT_EQ(Compte(QStringLiteral("cle >= 70")), 0);
    EXPECT_EQ(db->TransactionLevel(), 0);

    // The program stops the run after a row was written (a key whose code is no number): the
    // written row goes too.
    imp.Add(QStringLiteral("imp_texte"), QStringLiteral("nom"), kUpd | kCle);
    EXPECT_THROW(Run({0, 1, 2}, {{80, 1, QStringLiteral("a")}}), EKvPostgreSQLError);
    EXPECT_EQ(Compte(QStringLiteral("cle >= 70")), 0);
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(fin, 1);
    // The connection serves the next run.
    EXPECT_EQ(Run({0, 1}, {{90, 2}}), (std::vector<int>{1}));
}

// A number beyond the column's integer type stops the run as the server's refusal does: nothing
// is written, neither the number cut to its low bits nor a NULL in its place.
TEST_F(ImporterCsvRun, ANumberBeyondItsColumnStopsTheRun) {
    imp.Add(QStringLiteral("imp_ligne"), QStringLiteral("cle"), kIns);
    imp.Add(QStringLiteral("imp_ligne"), QStringLiteral("codeart"), kIns);
    // An integer column holds -2147483648 to 2147483647. The values lie just or far outside and
    // come as text, as a 64-bit number and as a double, so each way of passing a number is tried.
    for (const QVariant &trop : {QVariant(QStringLiteral("3000000000")), QVariant(qlonglong(-2147483649LL)),
                                 QVariant(2147483648.0)}) {
        try {
            // Row 60 is valid and goes first; it must disappear along with the refused one.
            Run({0, 1}, {{60, 1}, {61, trop}});
            ADD_FAILURE() << "no error for " << trop.toString().toStdString();
        } catch (const EKvPostgreSQLError &e) {
            // 22003 is the SQL standard's state for a numeric value out of range.
            EXPECT_EQ(e.SqlState(), QStringLiteral("22003"));
            EXPECT_TRUE(e.Message().contains(QStringLiteral("type integer"))) << e.Message().toStdString();
        }
        EXPECT_EQ(Compte(QStringLiteral("cle >= 60")), 0);
        EXPECT_EQ(db->TransactionLevel(), 0);
    }
    // The highest value of the type still passes, so the limit itself is not refused.
    EXPECT_EQ(Run({0, 1}, {{62, 2147483647}}), (std::vector<int>{1}));
    EXPECT_EQ(Compte(QStringLiteral("codeart = 2147483647")), 1);
}

TEST_F(ImporterCsvRun, TableNamesOfThePublicSchema) {
    const QStringList &noms = imp.TableNames();
    EXPECT_TRUE(noms.contains(QStringLiteral("imp_ligne")));
    EXPECT_TRUE(noms.contains(QStringLiteral("artfour")));
    ExecAdmin(QStringLiteral("CREATE TABLE IF NOT EXISTS imp_tard (a int)"));
    // The table exists by now, but the list was filled by the first call on this importer and is
    // not read again.
    EXPECT_FALSE(imp.TableNames().contains(QStringLiteral("imp_tard"))); // read once
}

} // namespace
