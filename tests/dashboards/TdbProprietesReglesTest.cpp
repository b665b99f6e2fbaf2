// The rules of a dashboard's identity, without widgets: the code a title proposes, the codes a
// dashboard may have, the labels and order of the refresh intervals, and the code of a copy.

#include "dashboards/windows/TdbProprietesRegles.h"

#include <gtest/gtest.h>

TEST(TdbProprietesRegles, ATitleProposesAPlainUpperCaseCode) {
    const struct {
        const char *Titre; // UTF-8
        const char *Code;
    } cas[] = {
        {"Ventes : Été 2024 / Nord", "VENTES-ETE-2024-NORD"},
        {"Chiffre d'affaires – Nord", "CHIFFRE-D-AFFAIRES-NORD"},
        // 40 letters: cut to 30
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmn", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"},
        // the cut falls on a separator, which goes
        {"abcdefghijklmnopqrstuvwxyzabc def", "ABCDEFGHIJKLMNOPQRSTUVWXYZABC"},
        {"ÉCOLE ÇA ÎLE Ô", "ECOLE-CA-ILE-O"},
        {"àâäáã éèêë íìîï óòôöõ úùûü ç", "AAAAA-EEEE-IIII-OOOOO-UUUU-C"},
        // separators never lead, never double, never trail
        {"  -- Ventes  //  Nord ! ", "VENTES-NORD"},
        // letters outside the table are separators
        {"Año 2025", "A-O-2025"},
        {"", ""},
        {" ?! ", ""},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Titre);
        EXPECT_EQ(CodeDepuisTitre(QString::fromUtf8(c.Titre)), QString::fromUtf8(c.Code));
    }
}

TEST(TdbProprietesRegles, ACodeStartsWithALetterOrDigitAndHoldsAtMostThirtyCharacters) {
    const struct {
        const char *Code;
        bool Valide;
    } cas[] = {
        {"X", true},
        {"VENTES-2024_NORD", true},
        {"2024", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", false},
        {"-X", false},
        {"_X", false},
        {"AB CD", false},
        {"x", false}, // the dialog puts the code in upper case before checking it
        {"ÉTÉ", false},
        {"", false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(CodeTableauValide(QString::fromUtf8(c.Code)), c.Valide);
    }
}

TEST(TdbProprietesRegles, RefreshIntervalsReadInMinutesOrHoursInAscendingOrder) {
    const struct {
        int Minutes;
        const char *Libelle;
    } cas[] = {
        {-5, "Jamais"},
        {0, "Jamais"},
        {1, "Toutes les minutes"},
        {2, "Toutes les 2 minutes"},
        {60, "Toutes les heures"},
        {90, "Toutes les 90 minutes"},
        {120, "Toutes les 2 heures"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Minutes);
        EXPECT_EQ(LibelleMinutes(c.Minutes), QString::fromUtf8(c.Libelle));
    }
    EXPECT_EQ(MinutesProposees(0), (QList<int>{0, 1, 2, 5, 10, 15, 30, 60}));
    EXPECT_EQ(MinutesProposees(15), (QList<int>{0, 1, 2, 5, 10, 15, 30, 60}));
    EXPECT_EQ(MinutesProposees(90), (QList<int>{0, 1, 2, 5, 10, 15, 30, 60, 90}));
    EXPECT_EQ(MinutesProposees(20), (QList<int>{0, 1, 2, 5, 10, 15, 20, 30, 60}));
    EXPECT_EQ(MinutesProposees(-3), (QList<int>{0, 1, 2, 5, 10, 15, 30, 60}));
}

TEST(TdbProprietesRegles, ACopyTakesTheFirstFreeCopyCodeWhateverTheCase) {
    EXPECT_EQ(CodeCopieParmi(QStringLiteral("VENTES"), {}), QStringLiteral("VENTES-COPIE"));
    EXPECT_EQ(CodeCopieParmi(QStringLiteral("ventes"), {QStringLiteral("VENTES")}),
              QStringLiteral("VENTES-COPIE"));
    EXPECT_EQ(CodeCopieParmi(QStringLiteral("VENTES"),
                             {QStringLiteral("VENTES-COPIE"), QStringLiteral("ventes-copie2")}),
              QStringLiteral("VENTES-COPIE3"));
    // the first free number, even below one already taken
    EXPECT_EQ(CodeCopieParmi(QStringLiteral("VENTES"),
                             {QStringLiteral("VENTES-COPIE"), QStringLiteral("VENTES-COPIE3")}),
              QStringLiteral("VENTES-COPIE2"));
    // 22 characters are kept, so that the copy code stays within 30 with its number
    EXPECT_EQ(CodeCopieParmi(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"), {}),
              QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV-COPIE"));
}
