/*
 * Feeds lists of header lines to the fixture's Lire and compares the resulting field lists, word
 * for word, with expected SQL, modes and error messages. TABLE= and its CHAMPS= describe the
 * master, and a TABLEDET= line opens a detail level whose own CHAMPS= follows it. Statements are
 * built later, by PrepareMasterStatement and PrepareDetailStatements, so a mistake can surface
 * while the lines are read or when a statement is prepared. The tables behind the fixture's
 * connection decide which columns and unique indexes can be used.
 */
#include "exchange/Kv7FieldList.h"

#include "platform/prompts/Prompts.h"
#include "tests/exchange/ReceptionFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

namespace {

using FieldList = ReceptionTables;

// An empty list gives an empty QStringList, which is what a case without detail levels has to
// equal.
QStringList Lines(std::initializer_list<const char *> lines) {
    QStringList out;
    for (const char *l : lines)
        out << QString::fromUtf8(l);
    return out;
}

// A missing statement becomes a text that no case expects, so the comparison fails readably
// instead of dereferencing a null pointer.
QString Text(const std::unique_ptr<TKvPgSql> &q) {
    return q ? q->SQL().Text() : QStringLiteral("<none>");
}

// The statements a block's header lines give, prepared on the server.
TEST_F(FieldList, StatementTexts) {
    // Texts are compared whole, so spacing and letter case count. A key from UNIQUE= gives two
    // spaces before WHERE and the parameter :CODE, while a key from a unique index gives one space
    // and :code. In both forms the key leaves the SET list: CHAMPS=CODE;LIBELLE with UNIQUE=CODE
    // sets libelle alone.
    const struct {
        const char *name;
        // These lists point at arrays that live as long as the table, because the table is
        // initialised in place with braces. A row returned from a helper function would leave its
        // lists dangling.
        std::initializer_list<const char *> lines;
        // A detail level makes the master's insert end in RETURNING, so that the new row's key
        // comes back: id for ARTICLES, code for CODES, which has no id. Without a level there is
        // no RETURNING.
        const char *master;
        // Two levels in update mode give four entries, insert and delete for LIGNES, then the same
        // for LOTS. With the link CODEFACT_ID:ID the delete reads codefact_id = :CODE, the link
        // column against the master's key; LOTS names no link and uses id. The leading X of a
        // level's CHAMPS= gives no column.
        std::initializer_list<const char *> details; // insert, then delete in update mode
    } cases[] = {
        {"insert",
         {"TABLE=ARTICLES", "CHAMPS=CODE;LIBELLE"},
         "INSERT INTO articles (code, libelle) VALUES (:CODE, :LIBELLE);",
         {}},
        {"matching with a detail level",
         {"TABLE=ARTICLES", "MATCHING=CODE", "CHAMPS=CODE;LIBELLE", "TABLEDET=LIGNES,CODEFACT_ID:ID",
          "CHAMPS=X;CODEFACT_ID;QUANTITE"},
         "INSERT INTO articles (code, libelle) VALUES (:CODE, :LIBELLE) ON CONFLICT (CODE) DO NOTHING  "
         "RETURNING id;",
         {"INSERT INTO lignes (codefact_id, quantite) VALUES (:CODEFACT_ID, :QUANTITE);"}},
        {"matching without detail",
         {"TABLE=ARTICLES", "MATCHING=(code)", "CHAMPS=CODE"},
         "INSERT INTO articles (code) VALUES (:CODE) ON CONFLICT (CODE) DO NOTHING ;",
         {}},
        {"update by UNIQUE=",
         {"TABLE=ARTICLES,MODIFICATION", "UNIQUE=CODE", "CHAMPS=CODE;LIBELLE"},
         "UPDATE articles SET libelle = :LIBELLE  WHERE (code = :CODE)",
         {}},
        {"update by two UNIQUE= names",
         {"TABLE=ARTICLES,UPD", "UNIQUE=CODE,QTE", "CHAMPS=CODE;LIBELLE;QTE"},
         "UPDATE articles SET libelle = :LIBELLE  WHERE (code = :CODE) AND (qte = :QTE)",
         {}},
        {"update by the first usable unique index",
         {"TABLE=ARTICLES,UPDATE", "CHAMPS=LIBELLE;CODE"},
         "UPDATE articles SET libelle = :LIBELLE WHERE (code = :code)",
         {}},
        {"delete with WHERE=",
         {"TABLE=ARTICLES,EFFACER", "WHERE=code = :CODE", "CHAMPS=CODE;LIBELLE"},
         "DELETE FROM articles WHERE code = :CODE",
         {}},
        {"EXECUTE= kept",
         {"TABLE=CODES", "EXECUTE=INSERT INTO codes (code, libelle) VALUES (:CODE, 'x')", "CHAMPS=CODE"},
         "INSERT INTO codes (code, libelle) VALUES (:CODE, 'x')",
         {}},
        {"EXECUTE= dropped with a detail level, RETURNING code on a table without id",
         {"TABLE=CODES,REMPLACE", "EXECUTE=SELECT 1", "CHAMPS=CODE;LIBELLE", "TABLEDET=LOTS",
          "CHAMPS=X;ARTICLE_ID;NUMLOT"},
         "INSERT INTO codes (code, libelle) VALUES (:CODE, :LIBELLE) RETURNING code;",
         {"INSERT INTO lots (article_id, numlot) VALUES (:ARTICLE_ID, :NUMLOT);"}},
        {"link column added once",
         {"TABLE=ARTICLES", "CHAMPS=CODE", "TABLEDET=LIGNES,CODEFACT_ID:ID", "CHAMPS=X;ID;QUANTITE"},
         "INSERT INTO articles (code) VALUES (:CODE) RETURNING id;",
         {"INSERT INTO lignes (id, quantite, codefact_id) VALUES (:ID, :QUANTITE, :CODEFACT_ID);"}},
        {"update mode deletes the located master's detail rows",
         {"TABLE=ARTICLES,MOD", "UNIQUE=CODE", "CHAMPS=CODE;LIBELLE", "TABLEDET=LIGNES,CODEFACT_ID:ID",
          "CHAMPS=X;CODEFACT_ID;QUANTITE", "TABLEDET=LOTS", "CHAMPS=X;ARTICLE_ID;NUMLOT"},
         "UPDATE articles SET libelle = :LIBELLE  WHERE (code = :CODE)",
         {"INSERT INTO lignes (codefact_id, quantite) VALUES (:CODEFACT_ID, :QUANTITE);",
          "DELETE FROM lignes WHERE codefact_id = :CODE",
          "INSERT INTO lots (article_id, numlot) VALUES (:ARTICLE_ID, :NUMLOT);",
          "DELETE FROM lots WHERE id = :CODE"}},
        {"generated and absent columns, a name listed twice",
         {"TABLE=ARTICLES", "CHAMPS=CODE;TTC;ABSENT;CODE;LIBELLE"},
         "INSERT INTO articles (code, libelle) VALUES (:CODE, :LIBELLE);",
         {}},
        {"ANNULE= of one level",
         {"TABLE=ARTICLES", "ANNULE=LIGNES.PRIX", "CHAMPS=CODE;PRIX", "TABLEDET=LIGNES,CODEFACT_ID:ID",
          "CHAMPS=X;CODEFACT_ID;PRIX"},
         "INSERT INTO articles (code, prix) VALUES (:CODE, :PRIX) RETURNING id;",
         {"INSERT INTO lignes (codefact_id) VALUES (:CODEFACT_ID);"}},
        {"ANNULE= of every table",
         {"TABLE=ARTICLES", "ANNULE=PRIX", "CHAMPS=CODE;PRIX", "TABLEDET=LIGNES,CODEFACT_ID:ID",
          "CHAMPS=X;CODEFACT_ID;PRIX"},
         "INSERT INTO articles (code) VALUES (:CODE) RETURNING id;",
         {"INSERT INTO lignes (codefact_id) VALUES (:CODEFACT_ID);"}},
        {"AFFECTER= of a listed column and of a new one",
         {"TABLE=ARTICLES", "CHAMPS=CODE;LIBELLE",
          "AFFECTER=LIBELLE=select libelle from codes where code = :CODE", "AFFECTER=QTE SELECT 1"},
         "INSERT INTO articles (code, libelle, qte) VALUES (:CODE, :LIBELLE, :QTE);",
         {}},
        {"category column",
         {"TABLE=ARTICLES", "CATEGORIE=MEUBLES", "CHAMPS=CODE"},
         "INSERT INTO articles (code, catarticles_id) VALUES (:CODE, :catarticles_id);",
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = hote->Lire(Lines(c.lines));
        f->PrepareMasterStatement();
        f->PrepareDetailStatements();
        EXPECT_EQ(Text(f->fFields.fibsql), QString::fromUtf8(c.master));
        // Matching text is not enough: preparing makes the server resolve the table and column
        // names, so SQL that reads well but does not fit the schema is caught as well.
        EXPECT_TRUE(f->fFields.fibsql->IsPrepared());
        QStringList details;
        for (int level = 0; level < f->fCountDet; ++level) {
            details << Text(f->fFieldsdet[size_t(level)].fibsqlDet);
            // Outside update mode the delete is left out of the comparison, so this test says
            // nothing about it there.
            if (f->FUpdType == UP_UPDATE)
                details << Text(f->fFieldsdet[size_t(level)].fibsqlDel);
        }
        EXPECT_EQ(details, Lines(c.details));
    }
}

TEST_F(FieldList, StatementErrors) {
    // A message quotes what was being handled. The update without a condition shows the SET list
    // already built. In CODEFACT_ID:IDX the left name is sought in the level's table and the right
    // one among its fields, so IDX is the one reported. AFFECTER=QTE=2 splits at the first equals
    // sign, which leaves 2 as the statement.
    const struct {
        const char *name;
        std::initializer_list<const char *> lines;
        const char *error;
    } cases[] = {
        {"no condition for an update",
         {"TABLE=CODES,MODIFICATION", "CHAMPS=LIBELLE"},
         "Pas de clause WHERE pour UPDATE OU DELETE: UPDATE codes SET libelle = :LIBELLE"},
        {"an empty UNIQUE= line is no condition",
         {"TABLE=ARTICLES,DELETE", "UNIQUE=", "CHAMPS=CODE"},
         "Pas de clause WHERE pour UPDATE OU DELETE: DELETE FROM articles"},
        {"link column missing from the level's table",
         {"TABLE=ARTICLES", "CHAMPS=CODE", "TABLEDET=LIGNES,PASLA:ID", "CHAMPS=X;ID"},
         "TABLEDETAIL=LIGNES, Le champ: PASLA n'existe pas dans cette table !!!"},
        {"master column missing from the level's fields",
         {"TABLE=ARTICLES", "CHAMPS=CODE", "TABLEDET=LIGNES,CODEFACT_ID:IDX", "CHAMPS=X;QUANTITE"},
         "TABLEDETAIL=LIGNES La colonne Maitre :IDX n'existe pas dans les champs de la TABLE=LIGNES"},
        {"code lookup without condition",
         {"TABLE=CODES", "CODETABLE=CODES", "CHAMPS=LIBELLE"},
         "CODETABLE=CODES Pas de champs Unique dans la table et Clause Where absente"},
        {"AFFECTER= without statement",
         {"TABLE=ARTICLES", "CHAMPS=CODE", "AFFECTER=QTE=2"},
         "AFFECTER=2 SQL Error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = hote->Lire(Lines(c.lines));
        try {
            f->PrepareMasterStatement();
            f->PrepareDetailStatements();
            // ADD_FAILURE records the failure without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.error));
        }
    }
    auto f = hote->Lire(Lines({"TABLE=ARTICLES"}));
    try {
        f->PrepareDetailStatement(QStringLiteral("NOPE"));
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TABLEDETAIL=NOPE, La table : NOPE n'existe pas!!!"));
    }
}

TEST_F(FieldList, HeaderLineErrors) {
    // These errors come out of Lire itself, before a statement is built. The name is what stands
    // before the comma, in upper case: "articles; DROP TABLE codes,INSERT" is reported as
    // ARTICLES; DROP TABLE CODES. Neither a semicolon nor a schema prefix is accepted in it.
    const struct {
        std::initializer_list<const char *> lines;
        const char *error;
    } cases[] = {
        {{"TABLE=articles; DROP TABLE codes,INSERT"}, "Nom de table invalide : ARTICLES; DROP TABLE CODES"},
        {{"TABLE=rcp.articles"}, "Nom de table invalide : RCP.ARTICLES"},
        {{"TABLE=,INSERT"}, "Nom de table invalide : "},
        {{"TABLE=T0", "TABLEDET=T1", "TABLEDET=T2", "TABLEDET=T3", "TABLEDET=T4", "TABLEDET=T5",
          "TABLEDET=T6"},
         "Nombre maximum de niveaux atteint MAXDETAIL:6"},
        {{"TABLE=T0", "TABLEDET=,A:B"}, "Erreur de syntaxe :,A:B"},
        {{"TABLE=T0", "REFERENCE="}, "Erreur de syntaxe DEST. "},
        {{"TABLE=T0", "REFERENCE=A_ID"}, "Erreur de syntaxe REF. FIELD A_ID"},
        {{"TABLE=T0", "REFERENCE=A_ID,CODE"}, "Erreur de syntaxe TABLE A_ID,CODE"},
        {{"TABLE=T0", "CODETABLE= 12"}, "Erreur de syntaxe: CODETABLE=12"},
        {{"TABLE=T0", "UPDSQL=;x"}, "Erreur de syntaxe :;x"},
    };
    for (const auto &c : cases) {
        try {
            hote->Lire(Lines(c.lines));
            ADD_FAILURE() << "no error: " << c.error;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.error));
        }
    }
    // A well-formed name of a missing table is no error until a statement names it.
    auto f = hote->Lire(Lines({"TABLE=NEXISTEPAS", "CHAMPS=A"}));
    EXPECT_EQ(f->Count(QStringLiteral("nexistepas")), 1);
    // The refusal comes from the database, hence a check on the error type instead of a message,
    // whose wording the server decides.
    EXPECT_THROW(f->PrepareMasterStatement(), EKvPostgreSQLError);
}

TEST_F(FieldList, ModeAndIfExistWords) {
    // The word after the comma picks the mode, in French or English and in either letter case. No
    // word, or a comma with nothing after it, means insert, and so does REMPLACE. Spaces around
    // the name are dropped: "articles , append" gives ARTICLES.
    const struct {
        const char *table;
        TUpdateType mode;
    } modes[] = {
        {"ARTICLES,MODIFICATION", UP_UPDATE},
        {"ARTICLES,REMPLACE", UP_INSERT},
        {"ARTICLES", UP_INSERT},
        {"articles , append", UP_INSERT},
        {"ARTICLES,EFFACER", UP_DELETE},
        {"ARTICLES,del", UP_DELETE},
        {"ARTICLES,", UP_INSERT},
    };
    for (const auto &m : modes) {
        auto f = hote->Lire({QStringLiteral("TABLE=") + QString::fromLatin1(m.table)});
        EXPECT_EQ(f->FUpdType, m.mode) << m.table;
        EXPECT_EQ(f->fMyTable, QStringLiteral("ARTICLES"));
    }
    // An empty value falls back to ignoring the row. REPERR holds both REP and ERR, so it pins
    // which of the two has priority.
    const struct {
        const char *value;
        TIfExistType kind;
    } ifExist[] = {
        {"ERREUR", IFX_ERROR},   {"REMPLACER", IFX_DELETE}, {"ecraser", IFX_DELETE}, {"REMOVE", IFX_DELETE},
        {"IGNORER", IFX_IGNORE}, {"", IFX_IGNORE},          {"REPERR", IFX_DELETE}, // replacing wins
    };
    for (const auto &i : ifExist) {
        auto f = hote->Lire(
            {QStringLiteral("TABLE=ARTICLES"), QStringLiteral("IFEXIST=") + QString::fromLatin1(i.value)});
        EXPECT_EQ(f->fifRecordExist, i.kind) << i.value;
    }
}

TEST_F(FieldList, FieldsByTableAndName) {
    auto f = hote->Lire(Lines({"TABLE=ARTICLES", "NOSPACE=LIBELLE", "CHAMPS=code;LIBELLE;CODE;PRIX",
                               "TABLEDET=LIGNES,CODEFACT_ID:ID", "CHAMPS=X;CODEFACT_ID;PRIX"}));
    // The repeated CODE gives no field and takes no column: PRIX takes the third one.
    ASSERT_EQ(f->Count(QStringLiteral("articles")), 3);
    EXPECT_EQ(f->MyField(QStringLiteral("ARTICLES"), 2)->NameField(), QStringLiteral("PRIX"));
    EXPECT_FALSE(f->MyField(QStringLiteral("ARTICLES"), 2)->Annule());
    EXPECT_EQ(f->FNbcol, 3); // the last CHAMPS= line
    EXPECT_TRUE(f->Items(QStringLiteral("ARTICLES"), QStringLiteral("libelle"))->NoSpace());
    // Position 3 would be the fourth of the four names in CHAMPS=, but three fields exist, so the
    // lookup gives null. An unknown table likewise yields a count of zero and a null field, not an
    // error.
    EXPECT_EQ(f->MyField(QStringLiteral("ARTICLES"), 3), nullptr);
    EXPECT_EQ(f->Count(QStringLiteral("NOPE")), 0);
    EXPECT_EQ(f->Items(QStringLiteral("NOPE"), QStringLiteral("CODE")), nullptr);

    // Level 0 is the master and 1 the first detail level. PRIX stands in both tables, so the level
    // alone decides which field comes back.
    EXPECT_EQ(f->MyFieldIdx(1, QStringLiteral("prix"))->Table()->TableName(), QStringLiteral("LIGNES"));
    EXPECT_EQ(f->MyFieldIdx(0, QStringLiteral("prix"))->Table()->TableName(), QStringLiteral("ARTICLES"));
    EXPECT_EQ(f->MyFieldIdx(0, QStringLiteral("QUANTITE")), nullptr);
    EXPECT_EQ(f->Table(0), QStringLiteral("ARTICLES"));
    EXPECT_EQ(f->Table(1), QStringLiteral("LIGNES"));

    // Levels outside the list throw, whereas an unknown column gave null above. With one detail
    // level the valid numbers are 0 and 1, so 2 and -1 both fail. The lambdas hold f by reference
    // and must run while f is alive.
    const struct {
        std::function<void()> call;
        const char *error;
    } errors[] = {
        {[&] { f->MyFieldIdx(2, QStringLiteral("PRIX")); }, "Indice hors limite"},
        {[&] { f->MyFieldIdx(-1, QStringLiteral("PRIX")); }, "Indice hors limite"},
        {[&] { f->Table(2); }, "Idetail Out of Range Count :1 I:2"},
        {[&] { f->AddSqltext(QStringLiteral("NOPE"), QStringLiteral("SELECT 1")); },
         "La table : NOPE n'existe pas!!!"},
    };
    for (const auto &e : errors) {
        try {
            e.call();
            ADD_FAILURE() << e.error;
        } catch (const Exception &x) {
            EXPECT_EQ(x.Message(), QString::fromLatin1(e.error));
        }
    }

    // A level named again keeps its place and its link; add() declares a new one.
    hote->SetLigne(QStringLiteral("LIGNES,AUTRE:LIEN"));
    // SetTableDet takes no argument: it works on the line put on the host just before, so SetLigne
    // has to come first. LIGNES is already known, hence the count stays at 1 and the link
    // AUTRE:LIEN is not taken.
    f->SetTableDet();
    EXPECT_EQ(f->fCountDet, 1);
    EXPECT_EQ(f->fFieldsdet[0].fCodeDet, QStringLiteral("CODEFACT_ID"));
    // LOTS stands in no header line of this list, so add makes it the second level and gives it
    // the field NUMLOT with a statement of its own.
    EXPECT_TRUE(f->add(QStringLiteral("lots"), QStringLiteral("NUMLOT=SELECT 'L1'")));
    EXPECT_EQ(f->fCountDet, 2);
    EXPECT_TRUE(f->MyField(QStringLiteral("LOTS"), 0)->Affect());
}

TEST_F(FieldList, CategoryAndCodeLookups) {
    auto f = hote->Lire(Lines(
        {"TABLE=ARTICLES", "UNIQUE=CODE", "CODETABLE=ARTICLES", "CATEGORIE=MEUBLES", "CHAMPS=CODE;LIBELLE"}));
    // The category names and the lookup are ready once the header has been read, before
    // PrepareMasterStatement runs. The value MEUBLES stays out of the SQL and has the parameter
    // :CAT in its place.
    EXPECT_EQ(f->TableCat, QStringLiteral("CATARTICLES"));
    EXPECT_EQ(f->Categorie, QStringLiteral("CATEGORIE"));
    EXPECT_EQ(f->CodeCat, QStringLiteral("catarticles_id"));
    EXPECT_EQ(f->CategorieEgal, QStringLiteral("MEUBLES"));
    EXPECT_EQ(Text(f->ibsqlCat), QStringLiteral("SELECT id FROM catarticles WHERE (categorie = :CAT)"));
    EXPECT_TRUE(f->ibsqlCat->IsPrepared());
    f->PrepareMasterStatement();
    // The condition comes from the UNIQUE= line. With no such line, no usable unique index and no
    // WHERE=, the lookup fails, as a case in StatementErrors shows.
    EXPECT_EQ(Text(f->fibsqlCodeTable), QStringLiteral("SELECT id FROM articles  WHERE (code = :CODE)"));
    ASSERT_NE(f->fFields.FcodecatField, nullptr);
    EXPECT_TRUE(f->fFields.FcodecatField->IsCodecat());
    // Built again for a later run of rows: the category column is still written, once.
    f->PrepareMasterStatement();
    EXPECT_EQ(Text(f->fFields.fibsql),
              QStringLiteral("INSERT INTO articles (code, libelle, catarticles_id) VALUES (:CODE, :LIBELLE, "
                             ":catarticles_id);"));

    // UPDSQL= names the code column when a progress callback wants each row's code.
    hote->SetNotify(true);
    // The notify flag stays on for h as well. The first word of UPDSQL= names the column, so "ID
    // les mots suivants" gives SELECT id and the rest is dropped; the condition is the WHERE= text
    // as written.
    auto g = hote->Lire(Lines({"TABLE=ARTICLES,MODIFICATION", "UPDSQL=ID les mots suivants",
                               "WHERE=code = :CODE", "CHAMPS=CODE;LIBELLE"}));
    g->PrepareMasterStatement();
    EXPECT_EQ(Text(g->fibsqlCodeTable), QStringLiteral("SELECT id FROM articles WHERE code = :CODE"));
    auto h = hote->Lire(Lines({"TABLE=ARTICLES", "CHAMPS=CODE"}));
    h->PrepareMasterStatement();
    // With neither UPDSQL= nor CODETABLE= the lookup object still exists but holds no SQL, so an
    // empty text means that no code is looked up.
    EXPECT_TRUE(h->fibsqlCodeTable->SQL().Text().isEmpty());
}

TEST_F(FieldList, UniquenessTests) {
    const struct {
        const char *name;
        std::initializer_list<const char *> lines;
        TUniqueTest result;
        // SELECT and DELETE share one condition, so the delete aims at the rows the test finds.
        // Both texts are empty for TUniqueTest::None, which here covers update mode, MATCHING=,
        // EXECUTE=, an empty UNIQUE= and fields that no unique index fits.
        const char *select;
        const char *del;
    } cases[] = {
        {"UNIQUE=",
         {"TABLE=ARTICLES", "UNIQUE=CODE", "CHAMPS=CODE;LIBELLE"},
         TUniqueTest::Ready,
         "SELECT 1 FROM articles  WHERE (code = :CODE)",
         "DELETE FROM articles  WHERE (code = :CODE)"},
        {"unique index",
         {"TABLE=ARTICLES", "CHAMPS=LIBELLE;CODE"},
         TUniqueTest::Ready,
         "SELECT 1 FROM articles WHERE (code = :code)",
         "DELETE FROM articles WHERE (code = :code)"},
        {"empty UNIQUE= line", {"TABLE=ARTICLES", "UNIQUE=", "CHAMPS=CODE"}, TUniqueTest::None, "", ""},
        {"MATCHING=",
         {"TABLE=ARTICLES", "UNIQUE=CODE", "MATCHING=CODE", "CHAMPS=CODE"},
         TUniqueTest::None,
         "",
         ""},
        {"no usable index", {"TABLE=ARTICLES", "CHAMPS=LIBELLE"}, TUniqueTest::None, "", ""},
        {"update mode", {"TABLE=ARTICLES,UPD", "UNIQUE=CODE", "CHAMPS=CODE"}, TUniqueTest::None, "", ""},
        {"EXECUTE=",
         {"TABLE=ARTICLES", "UNIQUE=CODE", "EXECUTE=SELECT 1", "CHAMPS=CODE"},
         TUniqueTest::None,
         "",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = hote->Lire(Lines(c.lines));
        auto S = TKvPgSql::CreateRead(db.get(), QString());
        auto D = TKvPgSql::CreateWrite(db.get(), QString());
        // No answers are scripted and Asked must stay empty: having no uniqueness test is a normal
        // outcome, not one to report to the user.
        TScriptedPrompts prompts;
        EXPECT_EQ(f->PrepareUniqueTest(*S, *D), c.result);
        EXPECT_EQ(S->SQL().Text(), QString::fromUtf8(c.select));
        EXPECT_EQ(D->SQL().Text(), QString::fromUtf8(c.del));
        EXPECT_EQ(S->IsPrepared(), c.result == TUniqueTest::Ready);
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
}

TEST_F(FieldList, UniquenessTestThatCannotBePreparedIsShownOnTheMainThread) {
    auto f = hote->Lire(Lines({"TABLE=ARTICLES", "UNIQUE=PASLA", "CHAMPS=CODE"}));
    auto S = TKvPgSql::CreateRead(db.get(), QString());
    auto D = TKvPgSql::CreateWrite(db.get(), QString());
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        EXPECT_EQ(f->PrepareUniqueTest(*S, *D), TUniqueTest::Failed);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("pasla")));
        // Just the end is compared exactly, with the condition that was tried; the part before it
        // is checked for the column name alone.
        EXPECT_TRUE(prompts.Asked()[0].Text.endsWith(QStringLiteral("\r\nUNIQUE= WHERE (pasla = :PASLA)")));
    }

    // From the reception's thread the box waits for the main thread.
    ExecAdmin(QStringLiteral("DROP INDEX rcp.articles_libqte_uk; DROP INDEX rcp.articles_code_uk; "
                             "CREATE UNIQUE INDEX articles_code_uk ON rcp.articles (code, qte)"));
    // The list is read while qte still exists and the column is renamed afterwards. In the reverse
    // order QTE would be an absent column and could not lead to the failing statement this part
    // needs.
    auto g = hote->Lire(Lines({"TABLE=ARTICLES", "CHAMPS=CODE;QTE"}));
    ExecAdmin(QStringLiteral("ALTER TABLE rcp.articles RENAME COLUMN qte TO quantite"));
    auto S2 = TKvPgSql::CreateRead(db.get(), QString());
    auto D2 = TKvPgSql::CreateWrite(db.get(), QString());
    TScriptedPrompts prompts({TPromptResult::OK});
    // Starts at a value other than Failed, so the check below depends on what the worker stored.
    TUniqueTest result = TUniqueTest::None;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = g->PrepareUniqueTest(*S2, *D2); }));
    worker->start();
    // Blocks the main thread without running its event loop. If the worker waited for the box to
    // be answered, both would hang here, so PrepareUniqueTest has to queue the box and return. The
    // wait also keeps g, S2, D2 and result alive for the thread, which uses them by reference.
    worker->wait();
    EXPECT_EQ(result, TUniqueTest::Failed);
    EXPECT_TRUE(prompts.Asked().isEmpty());
    // Runs the queued call, and the box appears now. Its text quotes the whole SELECT of the
    // automatic constraint, where the UNIQUE= case quoted the condition alone.
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_TRUE(prompts.Asked()[0].Text.endsWith(QStringLiteral(
        "\r\nCONTRAINTE UNIQUE AUTO\r\nSELECT 1 FROM articles WHERE (code = :code) AND (qte = :qte)")));
}

} // namespace
