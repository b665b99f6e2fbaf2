// The code a custom source's title proposes, and the codes a custom source accepts.

#include "dashboards/editors/TdbSource.h"

#include <gtest/gtest.h>

namespace {

TEST(TdbSourceCode, TheTitleProposesACode) {
    const QString soixante = QString(60, QLatin1Char('a'));
    const struct {
        QString Titre;
        QString Code;
    } cas[] = {
        // accented lower-case letters become plain, each run of other characters one dash, the
        // upper-case É is swallowed by such a run and the final dash goes
        {QStringLiteral("Clients fidèles — Été 2025 !"), QStringLiteral("clients-fideles-te-2025")},
        {soixante, QString(40, QLatin1Char('a'))},
        // cut at 40 right after a run: no trailing dash
        {QString(39, QLatin1Char('b')) + QStringLiteral(" x"), QString(39, QLatin1Char('b'))},
        {QStringLiteral("  --Ventes Ça va  "), QStringLiteral("ventes-a-va")},
        {QStringLiteral("àâäáãéèêëíìîïóòôöõúùûüç"), QStringLiteral("aaaaaeeeeiiiiooooouuuuc")},
        {QStringLiteral("ÀÉÇ ßœ"), QString()},
        {QStringLiteral("CA 12 mois"), QStringLiteral("ca-12-mois")},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Titre.toStdString());
        const QString code = CodeSourceDepuisTitre(c.Titre);
        EXPECT_EQ(code, c.Code);
        EXPECT_TRUE(code.isEmpty() || CodeSourceValide(code));
    }
}

TEST(TdbSourceCode, OnlyShortPlainCodesAreValid) {
    const struct {
        QString Code;
        bool Valide;
    } cas[] = {
        {QStringLiteral("stock"), true},          {QStringLiteral("9-a-"), true},
        {QStringLiteral("-stock"), false},        {QStringLiteral("Stock"), false},
        {QStringLiteral("stock dormant"), false}, {QStringLiteral("stock_dormant"), false},
        {QStringLiteral("été"), false},           {QString(40, QLatin1Char('z')), true},
        {QString(41, QLatin1Char('z')), false},   {QString(), false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Code.toStdString());
        EXPECT_EQ(CodeSourceValide(c.Code), c.Valide);
    }
}

} // namespace
