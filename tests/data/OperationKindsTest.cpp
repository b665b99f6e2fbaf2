/*
 * Checks the lookup functions of OperationKinds, which turn a number into a French label, a code
 * mask or a yes/no answer, against literal expected values. Document kinds go through one
 * parameterised test fed by a table of rows; the article, third-party, family, treasury and
 * journal lookups have plain tests that also probe numbers without an entry. The last test fixes
 * enum ordinals and the zero state of two records. The tests share no state, so their order does
 * not matter.
 */
#include "data/KvDomainEntities.h"
#include "data/KvDomainTypes.h"
#include "data/KvOperationKinds.h"

#include <gtest/gtest.h>

using namespace OperationKinds;

namespace {

struct DocCase {
    int typex;
    const char *name;
    const char *mask;
    bool stock;
};
// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// DocCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const DocCase &c, std::ostream *os) {
    *os << "typex " << c.typex;
}

class DocKinds : public ::testing::TestWithParam<DocCase> {};

TEST_P(DocKinds, NameMaskAndStock) {
    const DocCase &c = GetParam();
    EXPECT_EQ(DocKindName(c.typex), QString::fromUtf8(c.name));
    EXPECT_EQ(DocKindMask(c.typex), QString::fromUtf8(c.mask));
    EXPECT_EQ(IsDocKindStock(c.typex), c.stock);
}

// Rows 34, 0 and -1 fix the fallback for a number without an entry: the name is built from the
// number, as in "Document (34)", the mask is a placeholder text and stock is false. Row 17 is
// mixed: it has a name of its own but the placeholder as its mask.
INSTANTIATE_TEST_SUITE_P(Table, DocKinds,
                         ::testing::Values(DocCase{1, "Facture de Vente", "FV@yy/#####", true},
                                           DocCase{3, "Facture d'Achat", "FA@yy/#####", true},
                                           DocCase{8, "Stock Initial", "SI@yy/#####", true},
                                           DocCase{9, "Production", "PRD@yy/#####", false},
                                           DocCase{10, "Régularisation", "REG@yy/#####", false},
                                           DocCase{17, "Trésorerie Initiale", "je l'ai oublié", false},
                                           DocCase{19, "Échéancier", "ECHE@yy/#####", false},
                                           DocCase{23, "Raccourci Document", "RACDOC/#####", false},
                                           DocCase{24, "Régul. Compte Tiers", "REG_CT@yy/###", false},
                                           DocCase{25, "Régul. Compte Banque", "REG_CB@yy/###", false},
                                           DocCase{26, "Réservation / Devis", "RSV@yy/#####", false},
                                           DocCase{27, "Article Composé", "ARTCOMP/#####", false},
                                           DocCase{28, "Avoir Production", "AV_PROD@yy/####", false},
                                           DocCase{31, "Bon d'Avarie", "B_AVARIE@yy/#####", false},
                                           DocCase{33, "Ordre de fabrication", "OF@yy/#####", false},
                                           DocCase{34, "Document (34)", "je l'ai oublié", false},
                                           DocCase{0, "Document (0)", "je l'ai oublié", false},
                                           DocCase{-1, "Document (-1)", "je l'ai oublié", false}));

TEST(ArticleKinds, CaptionsMasksAndCharges) {
    EXPECT_EQ(ArtKindCaption(2), QStringLiteral("Revente en l'état"));
    EXPECT_EQ(ArtKindCaption(16), QStringLiteral("Déchet / Rebut"));
    // A number without a caption gives "Type" and the number, whether it is a gap such as 11 or
    // lies past 16, the last caption tested.
    EXPECT_EQ(ArtKindCaption(11), QStringLiteral("Type 11"));
    EXPECT_EQ(ArtKindCaption(17), QStringLiteral("Type 17"));
    EXPECT_EQ(ArtKindCodeMask(1), QStringLiteral("PR#####"));
    EXPECT_EQ(ArtKindCodeMask(14), QStringLiteral("G50-#####"));
    EXPECT_EQ(ArtKindCodeMask(15), QStringLiteral("CMP#####"));
    // The placeholder is compared once through MissingMask() and once as literal text, so changing
    // that text fails here.
    EXPECT_EQ(ArtKindCodeMask(0), MissingMask());
    EXPECT_EQ(ArtKindCodeMask(17), QStringLiteral("je l'ai oublié"));
    // The loop also covers -1, 0 and 17, so a charge test written as an open range would fail.
    for (int k = -1; k <= 17; ++k)
        EXPECT_EQ(IsArtKindCharge(k), k == 5 || k == 6) << k;
}

TEST(ThirdPartyKinds, CaptionsAndMasks) {
    EXPECT_EQ(CliKindCaption(1), QStringLiteral("Clients"));
    EXPECT_EQ(CliKindCaption(10), QStringLiteral("Transporteurs"));
    // Unlike article kinds, a third-party kind without a caption gives an empty string: 4 is a
    // gap, 11 follows the last caption tested.
    EXPECT_TRUE(CliKindCaption(4).isEmpty());
    EXPECT_TRUE(CliKindCaption(11).isEmpty());
    EXPECT_EQ(CliKindCodeMask(7), QStringLiteral("EMP#####"));
    EXPECT_EQ(CliKindCodeMask(10), QStringLiteral("TRANS#####"));
    EXPECT_EQ(CliKindCodeMask(11), MissingMask());
}

TEST(FamiliesAndTreasury, CodesAndTitles) {
    // Both sides of an upper bound are tried: 104 and 207 are accepted, 105 and 208 refused.
    EXPECT_TRUE(IsDocFamilyCode(FAM_DOC_FACTURE));
    EXPECT_TRUE(IsDocFamilyCode(104));
    EXPECT_FALSE(IsDocFamilyCode(105));
    EXPECT_TRUE(IsArtFamilyCode(207));
    EXPECT_FALSE(IsArtFamilyCode(208));
    EXPECT_TRUE(IsCliFamilyCode(303));
    EXPECT_FALSE(IsCliFamilyCode(299));
    EXPECT_EQ(TresorerieTitle(2), QStringLiteral("Remise de chèque"));
    EXPECT_EQ(TresorerieSetupCaption(2), QStringLiteral("Compte d'attente"));
    EXPECT_EQ(TresorerieSetupCaption(3), QStringLiteral("Compte banque"));
    EXPECT_TRUE(TresorerieTitle(4).isEmpty());
    EXPECT_TRUE(TresorerieTitle(0).isEmpty());
}

TEST(JournalLabels, CountingUpStopsAtTheFlag) {
    QStringList tables, opers;
    bool end = false;
    // Titles are listed by counting up from 1 until the call sets the flag. The call that sets it
    // brings no title, so its result is dropped: the tables end at i = 7, after six titles.
    for (int i = 1; !end; ++i) {
        const QString s = JournalTableTitle(i, end);
        if (!end)
            tables << s;
    }
    // Without this reset the flag left by the first loop would keep the second from running.
    end = false;
    for (int i = 1; !end; ++i) {
        const QString s = JournalOperTitle(i, end);
        if (!end)
            opers << s;
    }
    EXPECT_EQ(tables.join(QLatin1Char('|')),
              QStringLiteral("CONNEXION|DOCUMENTS|ARTICLES|TIERS|TARIFS|REMISES"));
    EXPECT_EQ(opers.join(QLatin1Char('|')),
              QStringLiteral("CONNEXION USER LOGIN|DECONNEXION USER LOGOUT|AJOUT|MODIFIATION|EFFACEMENT|"
                             "ANNULATION DOCUMENT|IMPRESSION DOCUMENT"));
    // The flag is still true from the loop above, so this proves that a valid number clears it.
    EXPECT_EQ(JournalOperTitle(7, end), QStringLiteral("IMPRESSION DOCUMENT"));
    EXPECT_FALSE(end);
    EXPECT_TRUE(JournalOperTitle(8, end).isEmpty());
    EXPECT_TRUE(end);
    EXPECT_TRUE(JournalTableTitle(0, end).isEmpty());
    EXPECT_TRUE(end);
}

TEST(DomainRecords, OrdinalsAndZeroedRights) {
    // Pinned values: inserting or reordering enumerators before these makes the test fail.
    EXPECT_EQ(int(MCV_NONE), 0);
    EXPECT_EQ(int(MCV_MODEREGLEMENT), 9);
    EXPECT_EQ(int(MVC_LOT), 11);
    // The empty braces value-initialise the record; a plain local declaration could leave built-in
    // members indeterminate.
    const TAccessCompe zero{};
    EXPECT_EQ(zero.Attrib, 0);
    EXPECT_FALSE(zero.AffMarge || zero.Transfert || zero.ModifPrix || zero.Modiftarif || zero.DepassCredit ||
                 zero.ModifTotaux || zero.AffPrixAchat || zero.Assigned);
    const TCatPayRemRec none{};
    EXPECT_TRUE(none.Code.IsEmpty());
    EXPECT_EQ(none.Remise, 0.0);
    EXPECT_EQ(none.TypeRemise, 0);
}

} // namespace
