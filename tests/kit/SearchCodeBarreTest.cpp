/*
 * Barcodes are checked in two stages: first the parsing of scale labels, which needs no database,
 * then the search for a code among articles and lots seeded in a test database. The search runs in
 * the constructor of TSearchCodeBarre, which takes the code by reference and may replace a scale
 * label by the article code it carries. Tests then read Info() for what was found, or call
 * CheckCodeBarresExist(), which raises an exception when the code is already in use. The seeded
 * rows overlap on purpose, so that priority and deleted rows can be told apart.
 */
#include "data/KvPgDataBase.h"
#include "kit/KvSearchCodeBarre.h"
#include "platform/Exception.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

namespace {

struct LabelCase {
    const char *code;
    bool balance;
    const char *lookedUp;
    double weight;
};
void PrintTo(const LabelCase &c, std::ostream *os) {
    *os << c.code;
}
class ScaleLabel : public ::testing::TestWithParam<LabelCase> {};
TEST_P(ScaleLabel, ThirteenCharactersStartingWithTwoCarryArticleAndWeight) {
    const LabelCase c = GetParam();
    QString article;
    double weight = -1;
    EXPECT_EQ(LireEtiquetteBalance(QString::fromUtf8(c.code), article, weight), c.balance);
    // The article and the weight are compared only for an accepted label; for a refused one the
    // expected values in the table are mere fillers.
    if (c.balance) {
        EXPECT_EQ(article, QString::fromUtf8(c.lookedUp));
        EXPECT_DOUBLE_EQ(weight, c.weight);
    }
}
// In "2012345015007" the article is the five digits after the second character, 12345, and the
// weight is the next five, 01500, divided by 1000: 1.5. The second and last characters enter
// neither result. Twelve or fourteen characters, another first digit, or a letter or space in the
// weight make it an ordinary code.
INSTANTIATE_TEST_SUITE_P(
    Table, ScaleLabel,
    ::testing::Values(LabelCase{"2012345015007", true, "12345", 1.5},
                      LabelCase{"2998765123459", true, "98765", 12.345},
                      LabelCase{"2012345000000", true, "12345", 0}, LabelCase{"20123450A5007", false, "", 0},
                      LabelCase{"2012345 1.5 7", false, "", 0}, LabelCase{"201234501500", false, "", 0},
                      LabelCase{"20123450150077", false, "", 0}, LabelCase{"3012345015007", false, "", 0}));

const char *ArtA = "0190a1b2-0099-7000-8000-00000000000a";
const char *ArtB = "0190a1b2-0099-7000-8000-00000000000b";
const char *ArtDel = "0190a1b2-0099-7000-8000-00000000000d";
const char *LotB = "0190a1b2-0099-7000-8000-0000000000b1";
const char *LotDel = "0190a1b2-0099-7000-8000-0000000000b2";

class BarcodeLookup : public PgDossierTest {
protected:
    static void SetUpTestSuite() {
        PgDossierTest::SetUpTestSuite();
        // An empty name means there is no database to seed.
        if (DbName().isEmpty())
            return;
        // '12345' is the code that the scale label yields, and 'DUO' is also given to a lot below.
        // 'LOTONLY' belongs to an article about to be marked deleted, so a search that forgot the
        // deletion date would stop there and never reach the lot.
        VelmorTest::AdminExec(
            DbName(), QStringLiteral("INSERT INTO article (id, codearticle, designation, codeabarre, "
                                     "codeabarre2, codeabarre3, codeabarre4)"
                                     " VALUES ('%1', 'A001', 'Huile 1 L', '111', 'DUO', '333', '444'),"
                                     "        ('%2', 'B002', 'Semoule', '12345', NULL, NULL, 'Abc'),"
                                     "        ('%3', 'X009', 'Supprimé', 'LOTONLY', NULL, NULL, NULL)")
                          .arg(ArtA, ArtB, ArtDel));
        VelmorTest::AdminExec(
            DbName(),
            QStringLiteral("UPDATE article SET datesuppression = now() WHERE id = '%1'").arg(ArtDel));
        VelmorTest::AdminExec(
            DbName(),
            QStringLiteral("INSERT INTO lot (id, numlot, nom, codeart_id, codeabarre, datesuppression) VALUES"
                           " ('%1', 'L1', 'L-2026-01', '%2', 'DUO', NULL),"
                           " ('%3', 'L2', 'L-2026-02', '%2', 'LOTONLY', NULL),"
                           " ('%4', 'L3', 'L-2026-03', '%2', 'GONE', now())")
                .arg(LotB, ArtB, QStringLiteral("0190a1b2-0099-7000-8000-0000000000b3"), LotDel));
    }
};

struct LookupCase {
    const char *code;
    const char *article; // nullptr: nothing found
    const char *lot;
    TTypeCodeABarres kind;
    const char *codeAfter;
};
void PrintTo(const LookupCase &c, std::ostream *os) {
    *os << c.code;
}
class BarcodeLookupTable : public BarcodeLookup, public ::testing::WithParamInterface<LookupCase> {};
TEST_P(BarcodeLookupTable, FindsArticlesBeforeLotsAndSkipsDeletedRows) {
    const LookupCase c = GetParam();
    QString code = QString::fromUtf8(c.code);
    // The constructor does the whole search and writes back into code: "2012345015007" becomes
    // "12345", while the other codes in the table are left as typed.
    TSearchCodeBarre s(code);
    EXPECT_EQ(code, QString::fromUtf8(c.codeAfter));
    if (!c.article) {
        EXPECT_TRUE(s.Info().CodeArt.IsEmpty());
        // A code found nowhere is free to use, so the check must stay silent.
        EXPECT_NO_THROW(s.CheckCodeBarresExist());
        return;
    }
    EXPECT_EQ(GuidToText(s.Info().CodeArt), QString::fromUtf8(c.article));
    EXPECT_EQ(s.Info().ArtlotCode.IsEmpty(), c.lot == nullptr);
    if (c.lot) {
        EXPECT_EQ(GuidToText(s.Info().ArtlotCode), QString::fromUtf8(c.lot));
    }
    EXPECT_EQ(s.Info().itm, c.kind);
}
using T = TTypeCodeABarres;
// The kind tells which of the article's four barcode columns matched: the first gives TCA_UNITE,
// the second TCA_CARTON, the third TCA_SACHET and the fourth TCA_PALLETE. A match in the lot table
// gives TCA_LOT and also fills in the lot's article.
INSTANTIATE_TEST_SUITE_P(
    Table, BarcodeLookupTable,
    ::testing::Values(LookupCase{"111", ArtA, nullptr, T::TCA_UNITE, "111"},
                      LookupCase{"DUO", ArtA, nullptr, T::TCA_CARTON, "DUO"}, // also a lot's code
                      LookupCase{"333", ArtA, nullptr, T::TCA_SACHET, "333"},
                      LookupCase{"444", ArtA, nullptr, T::TCA_PALLETE, "444"},
                      LookupCase{"Abc", ArtB, nullptr, T::TCA_PALLETE, "Abc"},
                      LookupCase{"ABC", nullptr, nullptr, T::TCA_UNITE, "ABC"}, // case counts
                      LookupCase{"LOTONLY", ArtB, "0190a1b2-0099-7000-8000-0000000000b3", T::TCA_LOT,
                                 "LOTONLY"},
                      LookupCase{"GONE", nullptr, nullptr, T::TCA_UNITE, "GONE"},
                      LookupCase{"2012345015007", ArtB, nullptr, T::TCA_UNITE, "12345"},
                      LookupCase{"", nullptr, nullptr, T::TCA_UNITE, ""}));

TEST_F(BarcodeLookup, ScaleLabelKeepsItsWeight) {
    QString code = "2012345015007";
    TSearchCodeBarre s(code);
    EXPECT_TRUE(s.Info().IsBalance);
    EXPECT_DOUBLE_EQ(s.Info().QuantBalance, 1.5);
    // Right length and right first digit, but a letter in the weight: the code is searched as it
    // stands and the caller's string is not changed.
    QString bad = "20123450A5007";
    TSearchCodeBarre t(bad);
    EXPECT_FALSE(t.Info().IsBalance);
    EXPECT_EQ(bad, QStringLiteral("20123450A5007"));
}

TEST_F(BarcodeLookup, CheckNamesWhereTheCodeIsUsed) {
    struct Case {
        const char *code, *message;
    };
    // "DUO" is held by both an article and a lot, and the message names only the article, as the
    // search puts articles first. For a lot, the message gives the lot's name followed by the code
    // and designation of its article.
    for (const Case c :
         {Case{"DUO", "Ce code-barres est déjà utilisé dans l'article :A001\rHuile 1 L\rSection Qut carton"},
          Case{"12345", "Ce code-barres est déjà utilisé dans l'article :B002\rSemoule\rSection unité"},
          Case{"LOTONLY", "Ce code-barres est déjà utilisé dans le lot N° :L-2026-02\rB002\rSemoule"}}) {
        QString code = QString::fromUtf8(c.code);
        TSearchCodeBarre s(code);
        try {
            s.CheckCodeBarresExist();
            ADD_FAILURE() << c.code << ": no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.code;
        }
    }
}

} // namespace
