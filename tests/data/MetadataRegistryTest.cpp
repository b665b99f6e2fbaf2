/*
 * Checks the registry that keeps the operation-type tables in memory, first against a PostgreSQL
 * database, then for labels and small functions that need no table. Each fixture test works in a
 * transaction on FDb: it may change rows, calls Load to read them through that same connection,
 * then questions the registry. The rollback in TearDown undoes the rows, not what the registry has
 * read, so a test must load before it relies on any row. Tests that alter the tables switch FDb to
 * the administration connection before anything else.
 */
#include "data/KvMetadataRegistry.h"
#include "data/KvOperationKinds.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgLib.h"
#include "data/KvPgSql.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

namespace {

// Gives the message of the Exception that f throws, or a marker text when it throws nothing, so
// that both outcomes can be compared as strings. An exception of another type is not caught here
// and fails the test.
QString ExceptionText(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// The registry over the stand-in tables of a fresh dossier; changes made inside a test's
// transaction are rolled back, so every test starts from the same rows.
class MetadataRegistry : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        FDb = Connect();
        // PostgreSQL also undoes ALTER TABLE and RENAME on rollback, so even the tests that change
        // the structure leave nothing behind.
        FDb->BeginTransaction();
    }
    // Acts on the connection FDb holds at that time, which is the administration one after
    // SurConnexionAdmin.
    void TearDown() override { FDb->RollBackTransaction(); }
    // For a test that alters the tables (an older or damaged dossier), which only the
    // administration connection may: the test's transaction moves there.
    void SurConnexionAdmin() {
        // The first transaction must end before FDb is replaced: any lock it held on the tables
        // could make the ALTER TABLE of the new connection wait.
        FDb->RollBackTransaction();
        FDb = ConnectAdmin();
        FDb->BeginTransaction();
    }

    // Reads through FDb because the test's changes are not committed, and another connection would
    // not see them. The result refers to the shared registry, so a second Load also changes what
    // an earlier reference shows.
    TMetadataRegistry &Load() {
        // The reader ends with this method; the registry goes on answering from the rows it has
        // copied.
        std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(FDb.get(), QString()));
        GetRegistry()->LoadFromDatabase(q.get());
        return *GetRegistry();
    }
    int Count(const char *table) {
        PGresult *r = Pq.PQexec(FDb->Handle(), QByteArray("SELECT count(*) FROM ") + table);
        // The text belongs to the result, so it is turned into a number before PQclear frees it.
        const int n = QByteArray(Pq.PQgetvalue(r, 0, 0)).toInt();
        Pq.PQclear(r);
        return n;
    }

    std::unique_ptr<TKvPgDataBase> FDb;
};

TEST_F(MetadataRegistry, ReadsTheFourTablesWithTheDossiersOwnConnectionByDefault) {
    TKvPgDataBase *db = FDb.get();
    // The accessor is global and the replacement below captures a pointer that FDb owns, so it
    // must be put back before the connection goes away.
    const TKvDatabaseAccessor saved = DatabaseAccessor;
    // Only a request made with true gets the connection; a load that asked with false would get a
    // null pointer.
    DatabaseAccessor = [db](bool fact) { return fact ? db : nullptr; };
    GetRegistry()->LoadFromDatabase();
    DatabaseAccessor = saved;
    const TMetadataRegistry &r = *GetRegistry();

    EXPECT_EQ(r.Docs().size(), Count("typeoperdoc"));
    EXPECT_EQ(r.Arts().size(), Count("typeoperart"));
    EXPECT_EQ(r.Clis().size(), Count("typeopercli"));
    ASSERT_EQ(r.Liens().size(), Count("typeliendoc"));
    // Every fixed kind has a row, hence a title, in the stand-in dossier.
    for (int k = 1; k <= OperationKinds::DocKindCount; ++k)
        EXPECT_FALSE(r.GetDocTitle(k).isEmpty()) << "document kind " << k;
    for (int k = 1; k <= OperationKinds::ArtKindCount; ++k)
        EXPECT_FALSE(r.GetArtTitle(k).isEmpty()) << "article kind " << k;
    for (int k = 1; k <= OperationKinds::CliKindCount; ++k)
        EXPECT_FALSE(r.GetCliTitle(k).isEmpty()) << "kind of third party " << k;
    // the families the menus open lists of: rental documents (109) among them
    for (int f : {100, 101, 102, 103, 104, 108, 109})
        EXPECT_TRUE(r.IsDocument(f)) << f;
    EXPECT_TRUE(r.IsTypeDocIn(22, 109));
    EXPECT_TRUE(r.IsTypeDocIn(32, 109));
    EXPECT_FALSE(r.IsTypeDocIn(1, 109));
    for (int f = 200; f <= 207; ++f)
        EXPECT_TRUE(r.IsArticle(f)) << f;
    for (int f = 300; f <= 303; ++f)
        EXPECT_TRUE(r.IsClient(f)) << f;
    // Links come ordered by kind, their id kept twice.
    for (qsizetype i = 0; i < r.Liens().size(); ++i) {
        EXPECT_EQ(r.Liens()[i].Code, r.Liens()[i].Id);
        EXPECT_GT(r.Liens()[i].Id, 0);
        // Several links may share a kind, so equal neighbours are accepted; the first link has
        // none before it.
        if (i > 0) {
            EXPECT_LE(r.Liens()[i - 1].Typex, r.Liens()[i].Typex);
        }
    }
    EXPECT_EQ(r.Liens()[0].Categorie, QStringLiteral("Transformation"));
    EXPECT_EQ(r.Liens()[0].TypeOperCol, 101);
}

TEST_F(MetadataRegistry, AnswersFromTheRowsItRead) {
    const TMetadataRegistry &r = Load();
    EXPECT_EQ(r.GetDocFamilyTitle(101), QStringLiteral("Ventes"));
    EXPECT_EQ(r.GetDocFamilyTitle(105), QString());
    // Kind 0 stands for the whole family and gives the family's title; kind 5 below gives its own.
    EXPECT_EQ(r.GetDocTitleType(0, 102), QStringLiteral("Achats"));
    EXPECT_EQ(r.GetDocTitleType(5, 102), QStringLiteral("Importation"));
    EXPECT_TRUE(r.IsTypeDocIn(1, 101));
    EXPECT_FALSE(r.IsTypeDocIn(3, 101));
    EXPECT_EQ(r.GetOperTypeDocArt(101), 201);
    EXPECT_EQ(r.GetOperTypeDocCli(102), 302);
    EXPECT_EQ(r.GetOperTypeDocArt(109), 201); // rental documents, sold as sales are
    EXPECT_EQ(r.GetOperTypeDocArt(199), 0);
    EXPECT_EQ(r.GetOperTypeDocInvCli(303), 100); // the last row using family 303
    EXPECT_EQ(r.GetOperTypeDocInvCli(300), 104);
    EXPECT_EQ(r.GetOperTypeDocInvCli(399), 0);

    // The start values are ones the lookup must not leave: an output it forgot to set would show
    // up as -1 or as a GUID that is not empty.
    int cli = -1, art = -1;
    TGUID code = TGUID::New();
    EXPECT_TRUE(r.IsTypeDocInTypeOperDocParam(5, 102, cli, art, code));
    EXPECT_EQ(cli, 302);
    EXPECT_EQ(art, 203);
    EXPECT_TRUE(code.IsEmpty()); // NULL codecli
    code = TGUID::New();
    // A miss also writes its outputs. Kind 5 is not in family 101, so 302 and 203 from the call
    // before become 0 and the new GUID becomes empty.
    EXPECT_FALSE(r.IsTypeDocInTypeOperDocParam(5, 101, cli, art, code));
    EXPECT_EQ(cli, 0);
    EXPECT_EQ(art, 0);
    EXPECT_TRUE(code.IsEmpty());
    int codeInt = 7;
    // The variant with an integer code sets it to 0 even when the row is found, hence the start
    // value 7.
    EXPECT_TRUE(r.IsTypeDocInTypeOperDocParam(1, 101, cli, art, codeInt));
    EXPECT_EQ(codeInt, 0);

    // This flag tells a caller that no title was found. Kind 33 is found and leaves it false; kind
    // 1, though a known kind, has no title among the stock documents, so the text is empty and the
    // flag true.
    bool end = false;
    EXPECT_EQ(r.GetDocTitleFactStock(33, end), QStringLiteral("Ordre de fabrication"));
    EXPECT_FALSE(end);
    EXPECT_EQ(r.GetDocTitleFactStock(1, end), QString());
    EXPECT_TRUE(end);
    EXPECT_EQ(r.GetArtTitleProdMatiere(16, end), QStringLiteral("Déchet / Rebut"));
    EXPECT_EQ(r.GetArtTitleCharges(6, end), QStringLiteral("Consommable"));
    EXPECT_EQ(r.GetArtTitleCharges(4, end), QString());
    EXPECT_TRUE(end);
    EXPECT_EQ(r.GetCliTitleAchat(10, end), QStringLiteral("Transporteur"));
    EXPECT_EQ(r.GetCliTitleVente(2, end), QString());
    EXPECT_TRUE(end);

    // Article flags by kind (first row of the kind) or by family (any row of it).
    EXPECT_TRUE(r.IsTypeArtHasTarif(1));
    EXPECT_FALSE(r.IsTypeArtHasTarif(4));
    EXPECT_TRUE(r.IsTypeArtStockable(4));
    EXPECT_FALSE(r.IsTypeArtStockable(7));
    EXPECT_TRUE(r.IsTypeArtHasFournisseur(2));
    // An unknown kind answers false and raises nothing, as does the unknown family 299 further
    // down.
    EXPECT_FALSE(r.IsTypeArtHasFournisseur(99));
    EXPECT_TRUE(r.IsTypeArtStockable(206));
    EXPECT_FALSE(r.IsTypeArtHasTarif(206));
    EXPECT_TRUE(r.IsTypeArtCharge(5));
    EXPECT_TRUE(r.IsTypeArtCharge(6));
    EXPECT_FALSE(r.IsTypeArtCharge(4));
    EXPECT_TRUE(r.IsTypeArtCharge(206));  // holds kind 5
    EXPECT_FALSE(r.IsTypeArtCharge(205)); // no charge kind
    EXPECT_FALSE(r.IsTypeArtCharge(299));
}

TEST_F(MetadataRegistry, FirstRowWinsForTitlesAndScansStopAtTheBound) {
    // The same kind in two families, first the sales one; kinds of 100 and above.
    FDb->ExecuteDirect(QStringLiteral(
        "DELETE FROM typeoperdoc;"
        "INSERT INTO typeoperdoc (typeoper, typex, typeopercli, typeoperart, codecli, categorie, famille) "
        "VALUES "
        "(101, 1, 301, 201, '0190a1b2-dddd-7000-8000-00000000000d', 'Facture client', 'Ventes'),"
        "(100, 1, 303, 200, NULL, 'Facture', 'Facturation'),"
        "(100, 100, 303, 200, NULL, 'Cent', 'Facturation');"
        "INSERT INTO typeoperart (typeoper, typex, categorie, famille) VALUES (207, 150, 'Hors série', "
        "'Stock');"
        "INSERT INTO typeopercli (typeoper, typex, categorie, famille) VALUES (303, 150, 'Hors série', "
        "'Comptes')"));
    const TMetadataRegistry &r = Load();
    EXPECT_EQ(r.GetDocTitle(1), QStringLiteral("Facture client"));
    // Starts as true so that the check after the three lookups proves that a found title clears
    // it.
    bool end = true;
    // Kind 1 now has two rows. The invoice lookup takes the one of family 100 although it comes
    // second, while the lookup without a family takes the first row, that of family 101.
    EXPECT_EQ(r.GetDocTitleFacture(1, end), QStringLiteral("Facture"));
    EXPECT_EQ(r.GetDocTitleFactVente(1, end), QStringLiteral("Facture client"));
    EXPECT_EQ(r.GetDocTitleTypex(1, end), QStringLiteral("Facture client"));
    EXPECT_FALSE(end);
    EXPECT_EQ(r.GetDocTitleTypex(100, end), QString()); // never matches from 100 on
    EXPECT_TRUE(end);
    EXPECT_EQ(r.GetDocTitle(100), QStringLiteral("Cent"));
    // Kind 150 shows that articles and third parties differ: GetArtTitle finds it and
    // GetArtTitleTypex does not, while for third parties it is the other way round.
    EXPECT_EQ(r.GetArtTitle(150), QStringLiteral("Hors série")); // looked up
    EXPECT_EQ(r.GetCliTitle(150), QString());                    // not looked up
    EXPECT_EQ(r.GetCliTitleTypex(150, end), QStringLiteral("Hors série"));
    EXPECT_EQ(r.GetArtTitleTypex(150, end), QString());
    EXPECT_TRUE(end);

    int cli = 0, art = 0;
    TGUID code;
    EXPECT_TRUE(r.IsTypeDocInTypeOperDocParam(1, 101, cli, art, code));
    EXPECT_EQ(GuidToText(code), QStringLiteral("0190a1b2-dddd-7000-8000-00000000000d"));
}

TEST_F(MetadataRegistry, FillsListsForComboBoxes) {
    const TMetadataRegistry &r = Load();
    TCodeItems items;
    // The list begins with the family's title under code 0, then come its kinds. The same list is
    // passed to each call without being cleared, so these checks also prove that a fill replaces
    // the old content.
    r.FillDocItems(items, 103);
    EXPECT_EQ(items,
              (TCodeItems{
                  {"Cessions", 0}, {"Cession Magasin", 6}, {"Cession Inventaire", 7}, {"Bon d'Avarie", 31}}));
    r.FillDocItems(items, 199); // not checked: the family line alone
    EXPECT_EQ(items, (TCodeItems{{QString(), 0}}));
    r.FillStockDocItems(items);
    // This list has no family line: its first item is already a kind, 8. The size is asserted
    // because items[0] is read next.
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[0], (TCodeItem{"Stock Initial", 8}));
    r.FillArtItems(items, 205);
    EXPECT_EQ(
        items,
        (TCodeItems{
            {"Production produits", 0}, {"Produit fini", 1}, {"Semi-fini", 3}, {"Article composé", 15}}));
    r.FillCliItems(items, 301);
    EXPECT_EQ(items, (TCodeItems{{"Clients", 0}, {"Client", 1}, {"Mixte", 3}}));

    // An absent family raises before the list is touched.
    EXPECT_EQ(ExceptionText([&] { r.FillCliItems(items, 304); }),
              QStringLiteral("Type client incorrect 304"));
    // Still the three lines of family 301, so a caller that catches the exception keeps its former
    // list.
    EXPECT_EQ(items.size(), 3);
    EXPECT_EQ(ExceptionText([&] { r.FillArtItems(items, 208); }),
              QStringLiteral("Type article incorrect 208"));
    // Here an absent family raises, whereas FillDocItems accepted 199 in silence.
    EXPECT_EQ(ExceptionText([&] { r.GetDocTitleType(1, 99); }), QStringLiteral("Type Document incorrect 99"));
    EXPECT_EQ(ExceptionText([&] { r.GetCliTitleType(1, 300); }), QStringLiteral("<no exception>"));
}

TEST_F(MetadataRegistry, ReadsYesNoColumnsStoredAsText) {
    SurConnexionAdmin();
    // NOT NULL has to go because kind 8 stores a NULL. What the conversion puts in the old rows
    // does not matter, as they are deleted right after it.
    FDb->ExecuteDirect(QStringLiteral(
        "ALTER TABLE typeoperart ALTER hastarif DROP DEFAULT, ALTER hastarif DROP NOT NULL, ALTER hastarif "
        "TYPE text USING '';"
        "DELETE FROM typeoperart;"
        "INSERT INTO typeoperart (typeoper, typex, categorie, famille, hastarif) VALUES "
        "(201, 1, 'a', 'f', 'oui'), (201, 2, 'b', 'f', ' o '), (201, 3, 'c', 'f', 'true'), (201, 4, 'd', "
        "'f', '1'),"
        "(201, 5, 'e', 'f', 'Y'), (201, 6, 'g', 'f', 'T'), (201, 7, 'h', 'f', ''), (201, 8, 'i', 'f', NULL),"
        "(201, 9, 'j', 'f', 'N'), (201, 10, 'k', 'f', E'\\tO\\n')"));
    const TMetadataRegistry &r = Load();
    // Entry k - 1 belongs to kind k. Blanks, tabs and line breaks around the value are ignored, so
    // ' o ' (kind 2) and the O between a tab and a line break (kind 10) count as yes; an empty
    // text, NULL and N count as no.
    const bool expected[] = {false, true, true, true, true, true, false, false, false, true};
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(r.IsTypeArtHasTarif(k), expected[k - 1]) << "kind " << k;
}

TEST_F(MetadataRegistry, AFailedLoadKeepsTheRowsReadSoFarWithoutTitles) {
    SurConnexionAdmin();
    // Documents and articles are read before third parties, so hiding this table makes the load
    // fail with two lists already filled.
    FDb->ExecuteDirect(QStringLiteral("ALTER TABLE typeopercli RENAME TO typeopercli_old"));
    TMetadataRegistry *r = GetRegistry();
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(FDb.get(), QString()));
    EXPECT_THROW(r->LoadFromDatabase(q.get()), EKvPostgreSQLError);
    // From here on the checks ask only the registry, since after a failed statement PostgreSQL
    // refuses further queries until the rollback.
    EXPECT_FALSE(r->Docs().isEmpty());
    EXPECT_FALSE(r->Arts().isEmpty());
    EXPECT_TRUE(r->Clis().isEmpty());
    // The rows are there but the lookups by kind and family answer as if nothing were loaded, so a
    // filled Docs() is no sign of a complete load.
    EXPECT_EQ(r->GetDocTitle(1), QString());
    EXPECT_FALSE(r->IsDocument(101));
}

// ---------------------------------------------------------------------------------------------
// Fixed labels and small functions: no table involved.

struct TitleCaseCase {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    const char *caption;
    bool all;
    const char *expected;
};
// GoogleTest finds this function through the type's namespace; without it a failure would print
// the bytes of the structure.
void PrintTo(const TitleCaseCase &c, std::ostream *os) {
    *os << c.name;
}

class TitleCase : public ::testing::TestWithParam<TitleCaseCase> {};

// The whole caption is lowered, É included, but only a to z are raised again: "ÉCOLE PRIMAIRE"
// gives "école Primaire". Only the character right after a blank is considered, so in "jean  paul"
// the second blank takes that place and the p stays small.
TEST_P(TitleCase, LowersThenRaisesAsciiLettersAfterOneBlank) {
    const TitleCaseCase &c = GetParam();
    EXPECT_EQ(TMetadataRegistry::TitleCase(QString::fromUtf8(c.caption), c.all),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TitleCase,
    ::testing::Values(TitleCaseCase{"empty", "", true, ""},
                      TitleCaseCase{"first_only", "FACTURE DE VENTE", false, "Facture de vente"},
                      TitleCaseCase{"every_word", "FACTURE DE VENTE", true, "Facture De Vente"},
                      TitleCaseCase{"accented_first_letter", "ÉCOLE PRIMAIRE", true, "école Primaire"},
                      TitleCaseCase{"two_blanks", "jean  paul", true, "Jean  paul"},
                      TitleCaseCase{"digit_first", "1ER ÉTAGE", true, "1er étage"}),
    [](const ::testing::TestParamInfo<TitleCaseCase> &i) { return std::string(i.param.name); });

TEST(MetadataRegistryFixed, KindsMasksAndLabels) {
    // 33 is an existing kind with a stock title, yet the answer is false; 0 and -1 show that
    // numbers below the first kind are accepted as input.
    for (int k : {0, 9, -1, 33})
        EXPECT_FALSE(TMetadataRegistry::IsDocGereStock(k)) << k;
    for (int k : {1, 5, 8})
        EXPECT_TRUE(TMetadataRegistry::IsDocGereStock(k)) << k;
    // No load is needed before this: the masks do not come from the tables.
    const TMetadataRegistry &r = *TMetadataRegistry::GetInstance();
    EXPECT_EQ(r.GetDocMask(17), QStringLiteral("je l'ai oublié"));
    EXPECT_EQ(r.GetDocMask(28), QStringLiteral("AV_PROD@yy/####"));
    EXPECT_EQ(TMetadataRegistry::GetArtCodeMask(14), QStringLiteral("G50-#####"));
    EXPECT_EQ(TMetadataRegistry::GetCliCodeMask(11), QStringLiteral("je l'ai oublié"));
    EXPECT_EQ(TMetadataRegistry::GetTresorerieTitle(2), QStringLiteral("Remise de chèque"));
    EXPECT_EQ(TMetadataRegistry::GetTresorerieTitle(4), QString());
    bool end = false;
    EXPECT_EQ(TMetadataRegistry::GetOperTableTitle(7, end), QStringLiteral("IMPRESSION DOCUMENT"));
    EXPECT_FALSE(end);
    // 7 still has a title and 8 has none, so a caller can count upwards until the flag becomes
    // true.
    EXPECT_EQ(TMetadataRegistry::GetOperTableTitle(8, end), QString());
    EXPECT_TRUE(end);
    EXPECT_EQ(TMetadataRegistry::GetTableTitle(6, end), QStringLiteral("REMISES"));
    EXPECT_FALSE(end);
    // The comparison is strict: 5 against 4.999 is short of stock, 5 against 5 is not.
    EXPECT_TRUE(TMetadataRegistry::IsStockNeg(5, 4.999));
    EXPECT_FALSE(TMetadataRegistry::IsStockNeg(5, 5));
}

} // namespace
