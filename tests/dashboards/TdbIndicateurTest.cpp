// What the cards, alerts and windows share without widgets: the split of a server error text,
// the ratio to an objective and the colour of an indicator.

#include "dashboards/render/TdbIndicateur.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TdbIndicateur, ServerErrorsAreSplitIntoOneLineAndADetail) {
    struct Cas {
        const char *message;
        const char *court;
        const char *detail;
    } cas[] = {
        // the three lines of a refusal: prefix removed from the message, kept in the detail
        {"ERREUR:  la période est close\nDETAIL:  exercice 2025\nCONTEXT:  PL/pgSQL function tdb_ventes",
         "la période est close", "ERREUR:  la période est close\r\nDETAIL:  exercice 2025"},
        // each prefix once, in its order, any case
        {"erreur: ERROR: fatal: reste", "reste", "erreur: ERROR: fatal: reste"},
        {"ERROR: ERROR: deux fois", "ERROR: deux fois", "ERROR: ERROR: deux fois"},
        {"FATAL: ERREUR: ordre", "ERREUR: ordre", "FATAL: ERREUR: ordre"},
        // carriage returns, blanks and control characters around the lines, empty lines skipped
        {"\r\n \x01 ERREUR:\tdivision par zéro \x02\r\n\r\n  ligne 2\t\r\n", "division par zéro",
         "ERREUR:\tdivision par zéro\r\nligne 2"},
        // "CONTEXT" in any case ends the detail; with nothing read, the message is the whole text
        {"context: ailleurs\nERREUR: jamais lu ", "context: ailleurs\nERREUR: jamais lu", ""},
        {"ERREUR: a\nle contexte suit\nContexte: x\nDETAIL: après", "a", "ERREUR: a\r\nle contexte suit"},
        // a message that is only a prefix leaves the next line as the message
        {"ERREUR:\nle vrai texte", "le vrai texte", "ERREUR:\r\nle vrai texte"},
        {"", "", ""},
        {"  \n \t ", "", ""},
    };
    for (const Cas &c : cas) {
        QString court = QStringLiteral("ancien"), detail = QStringLiteral("ancien");
        SeparerMessageErreur(QString::fromUtf8(c.message), court, detail);
        EXPECT_EQ(court, QString::fromUtf8(c.court)) << c.message;
        EXPECT_EQ(detail, QString::fromUtf8(c.detail)) << c.message;
    }
}

TEST(TdbIndicateur, RatioNeedsTwoNumbersAndAnObjectiveAboveHalfACent) {
    EXPECT_DOUBLE_EQ(RatioObjectif(137.0, 100.0), 1.37);
    EXPECT_DOUBLE_EQ(RatioObjectif(QStringLiteral("50"), 200), 0.25);
    EXPECT_DOUBLE_EQ(RatioObjectif(1.0, 0.006), 1.0 / 0.006);
    for (const auto &[v, o] :
         std::initializer_list<std::pair<QVariant, QVariant>>{{1.0, 0.005},
                                                              {1.0, 0.0},
                                                              {1.0, -10.0},
                                                              {QVariant(), 10.0},
                                                              {1.0, QVariant()},
                                                              {QVariant(QMetaType(QMetaType::Double)), 10.0},
                                                              {QStringLiteral("abc"), 10.0}})
        EXPECT_TRUE(std::isnan(RatioObjectif(v, o)))
            << v.toString().toStdString() << " / " << o.toString().toStdString();
    EXPECT_EQ(Signe(0.01), QStringLiteral("+"));
    EXPECT_EQ(Signe(0), QString());
    EXPECT_EQ(Signe(-3), QString());
}

TEST(TdbIndicateur, ColourFollowsThresholdsOrTheObjective) {
    TTdbElement sans;
    TTdbElement seuils;
    seuils.SeuilVert = 1000;
    seuils.SeuilOrange = 500;
    double ratio = 0;
    // without objective: only thresholds colour, and only a value
    EXPECT_EQ(CouleurIndicateur(sans, true, false, 2000.0, QVariant(), ratio), tcoAucune);
    EXPECT_TRUE(std::isnan(ratio));
    EXPECT_EQ(CouleurIndicateur(seuils, true, false, 2000.0, QVariant(), ratio), tcoVert);
    EXPECT_EQ(CouleurIndicateur(seuils, true, false, 700.0, QVariant(), ratio), tcoOrange);
    EXPECT_EQ(CouleurIndicateur(seuils, true, false, 10.0, QVariant(), ratio), tcoRouge);
    EXPECT_EQ(CouleurIndicateur(seuils, true, false, QVariant(), QVariant(), ratio), tcoAucune);
    // with an objective: the ratio's colour by the default levels, the ratio given back
    EXPECT_EQ(CouleurIndicateur(sans, true, true, 137.0, 100.0, ratio), tcoVert);
    EXPECT_DOUBLE_EQ(ratio, 1.37);
    EXPECT_EQ(CouleurIndicateur(sans, true, true, 95.0, 100.0, ratio), tcoOrange);
    EXPECT_EQ(CouleurIndicateur(sans, true, true, 50.0, 100.0, ratio), tcoRouge);
    EXPECT_EQ(CouleurIndicateur(sans, false, true, 137.0, 100.0, ratio), tcoRouge);
    EXPECT_EQ(CouleurIndicateur(sans, true, true, 137.0, 0.0, ratio), tcoAucune);
    EXPECT_TRUE(std::isnan(ratio));
    // thresholds given apply to the ratio
    EXPECT_EQ(CouleurIndicateur(seuils, true, true, 137.0, 100.0, ratio), tcoRouge);
}

} // namespace
