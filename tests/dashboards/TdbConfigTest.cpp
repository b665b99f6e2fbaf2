// Dashboard definitions without a server: reading with defaults and limits, writing back with
// the keys this version does not know, the version rule, the element helpers and the colour of a
// value.

#include "dashboards/definition/TdbConfig.h"

#include "platform/Exception.h"
#include "platform/JsonFull.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// NaN stands for a threshold that is not set, or a value that is missing. It differs even from
// itself, so it has to be tested with std::isnan and not with ==.
const double NaNConfig = std::numeric_limits<double>::quiet_NaN();

TJsonValue ObjetConfigTest(const char *ATexte) {
    // The text is taken as UTF-8 because some expected objects contain accents, such as "Détail".
    return Json::Parse(QString::fromUtf8(ATexte));
}

// Catches the platform's Exception alone. An error of another type goes through and fails the
// test, instead of passing for a refusal by the configuration code.
QString MessageConfigTest(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<aucun>");
}

TEST(TdbConfig, AnEmptyObjectReadsWithTheDefaultsAndWritesThemOut) {
    const TTdbConfig c = LireConfig(QStringLiteral("{}"));
    EXPECT_EQ(c.Version, 1);
    EXPECT_EQ(c.Periode, tpMoisEnCours);
    EXPECT_EQ(c.Comparaison, tcN1);
    EXPECT_EQ(c.Minutes, 0);
    EXPECT_TRUE(c.SurModification);
    EXPECT_TRUE(c.Lignes.isEmpty());
    // Comparing the raw text also fixes the order of the keys. Defaults are written out in full,
    // while an empty code and an empty title are left out.
    EXPECT_EQ(EcrireConfig(c),
              QStringLiteral(R"({"version":1,"filtres":{"periode":"mois-en-cours","comparaison":"n-1"},)"
                             R"("rafraichissement":{"minutes":0,"surModification":true},"lignes":[]})"));
    // Valid JSON that is not an object, here a list and a number, is refused with the same message
    // as empty or broken text.
    for (const char *illisible : {"", "[]", "12", "{pas du json"})
        EXPECT_EQ(MessageConfigTest([&] { LireConfig(QString::fromLatin1(illisible)); }),
                  QStringLiteral("Configuration du tableau de bord illisible"))
            << illisible;
}

TEST(TdbConfig, LimitsAndPeriods) {
    struct Cas {
        const char *json;
        int minutes;
        bool surModification;
        TTdbPeriodeNommee periode;
        TTdbComparaison comparaison;
    };
    // Wrong values fall back without an error. 5000 minutes is cut to 1440, a day, and -3 rises to
    // 0. The string "5" is not converted and gives 0, and a surModification of 0 is not a boolean,
    // so it stays true. A dashboard cannot have "personnalisee" as its stored period and returns
    // to the current month; the unknown "n-2" returns to n-1.
    const Cas cas[] = {
        {R"({"rafraichissement":{"minutes":5000}})", 1440, true, tpMoisEnCours, tcN1},
        {R"({"rafraichissement":{"minutes":-3,"surModification":false}})", 0, false, tpMoisEnCours, tcN1},
        {R"({"rafraichissement":{"minutes":"5","surModification":0}})", 0, true, tpMoisEnCours, tcN1},
        {R"({"filtres":{"periode":"personnalisee","comparaison":"AUCUNE"}})", 0, true, tpMoisEnCours,
         tcAucune},
        {R"({"filtres":{"periode":"Exercice","comparaison":"n-2"}})", 0, true, tpExercice, tcN1},
        {R"({"filtres":"annee","rafraichissement":[]})", 0, true, tpMoisEnCours, tcN1},
    };
    for (const Cas &c : cas) {
        const TTdbConfig l = LireConfig(QString::fromUtf8(c.json));
        EXPECT_EQ(l.Minutes, c.minutes) << c.json;
        EXPECT_EQ(l.SurModification, c.surModification) << c.json;
        EXPECT_EQ(l.Periode, c.periode) << c.json;
        EXPECT_EQ(l.Comparaison, c.comparaison) << c.json;
    }
}

TEST(TdbConfig, ElementsAreReadWithLimits) {
    const TTdbConfig c = LireConfig(QStringLiteral(
        R"({"lignes":[{"elements":[)"
        R"({"type":"KPI","source":"ventes","largeur":0,"hauteur":"grande","top":-4,"periode":"personnalisee",)"
        R"("comparaison":"aucune","ca":"LIVRE","objectif":"ca","seuils":{"vert":100,"orange":"50"},"explorer":"Documents"},)"
        R"({"type":"graphique","source":"achats","largeur":40,"forme":"pareto","colonnes":["a",2,{"x":1},[3],true]},)"
        R"({"type":"tableau","source":"stock"},)"
        R"({"type":"jauge","source":"ventes","x":1},{"type":"kpi"}, 3]},)"
        R"({"elements":[]}, {"autre":1}, "ligne"]})"));
    ASSERT_EQ(c.Lignes.size(), 1); // rows without elements are not kept
    const QList<TTdbElement> &e = c.Lignes[0].Elements;
    // Six entries give five elements: the bare number 3 is dropped, while the two objects that
    // cannot be used are kept.
    ASSERT_EQ(e.size(), 5);
    EXPECT_EQ(e[0].TypeElement, teKpi);
    // Widths are held between 1 and 12, so 0 becomes 1 here and 40 becomes 12 on the chart. With
    // no width given, as on the table, the value is 6.
    EXPECT_EQ(e[0].Largeur, 1);
    EXPECT_EQ(e[0].Hauteur, thGrande);
    EXPECT_EQ(e[0].Top, 0);
    EXPECT_FALSE(e[0].AvecPeriode); // an element has no custom period of its own
    // "aucune" written on an element is a choice of its own and differs from a missing key, which
    // is why the flag is true although there is no comparison.
    EXPECT_TRUE(e[0].AvecComparaison);
    EXPECT_EQ(e[0].Comparaison, tcAucune);
    EXPECT_EQ(e[0].Ca, tcaLivre);
    EXPECT_TRUE(e[0].Objectif); // the older form of the key
    EXPECT_DOUBLE_EQ(e[0].SeuilVert, 100);
    // The threshold "50" is a string and counts as not set. The green one is a number, and one
    // threshold is enough for AvecSeuils.
    EXPECT_TRUE(std::isnan(e[0].SeuilOrange));
    EXPECT_TRUE(e[0].AvecSeuils());
    EXPECT_EQ(e[0].Explorer, QStringLiteral("documents"));
    EXPECT_EQ(e[1].Largeur, 12);
    EXPECT_EQ(e[1].Forme, tgPareto);
    // Numbers and booleans in the list become text; objects and lists inside it are skipped.
    EXPECT_EQ(e[1].Colonnes, QStringList({QStringLiteral("a"), QStringLiteral("2"), QStringLiteral("true")}));
    EXPECT_EQ(e[2].Largeur, 6);
    EXPECT_FALSE(e[2].AvecSeuils());
    // "jauge" is not a known type, and the next element has a known type but no source. Both are
    // marked instead of removed, so that writing can give them back.
    EXPECT_TRUE(e[3].Inconnu);
    EXPECT_TRUE(e[4].Inconnu);
}

TEST(TdbConfig, WritingKeepsWhatItDoesNotKnow) {
    const QString texte = QStringLiteral(
        R"({"futur":{"a":1},"version":1,"code":"ventes","titre":"Ventes","filtres":{"magasin":"x","periode":"annee"},)"
        R"("rafraichissement":{"minutes":5,"son":true},"lignes":[{"hauteur":2,"elements":[)"
        R"({"type":"kpi","source":"ventes","mesure":"ca","cle":"gardee","tendance":true,"alerte":true,"forme":"courbe"},)"
        R"({"type":"jauge","source":"ventes","b":[1,2]},)"
        R"({"type":"graphique","source":"ventes","forme":"barres","tendance":true,"alerte":true,"axe":"mois","axe2":"client"},)"
        R"({"type":"croise","source":"ventes","axe":"mois","axe2":"client"}]}]})");
    TTdbConfig c = LireConfig(texte);
    // Two edits on top of the text read: one value changes and the title is emptied, which removes
    // its key on writing.
    c.Minutes = 10;
    c.Titre.clear();
    const TJsonValue o = Json::Parse(EcrireConfig(c));
    EXPECT_EQ(o["futur"], ObjetConfigTest(R"({"a":1})"));
    EXPECT_FALSE(o.contains("titre"));
    EXPECT_EQ(o["code"], "ventes");
    // The unknown "magasin" survives, and the default comparison, absent from the text, is written
    // out.
    EXPECT_EQ(o["filtres"], ObjetConfigTest(R"({"magasin":"x","periode":"annee","comparaison":"n-1"})"));
    EXPECT_EQ(o["rafraichissement"], ObjetConfigTest(R"({"minutes":10,"son":true,"surModification":true})"));
    const TJsonValue &ligne = o["lignes"][0];
    // The row's own unknown key is kept as well, not just those of the dashboard and its elements.
    EXPECT_EQ(ligne["hauteur"], 2);
    const TJsonValue &el = ligne["elements"];
    ASSERT_EQ(el.size(), 4u);
    // A card keeps its card keys and its unknown ones; its "forme" stays as it was.
    EXPECT_EQ(el[0]["cle"], "gardee");
    EXPECT_EQ(el[0]["tendance"], true);
    EXPECT_EQ(el[0]["alerte"], true);
    EXPECT_EQ(el[0]["forme"], "courbe");
    // The width was not in the text; the default that was read is now written.
    EXPECT_EQ(el[0]["largeur"], 6);
    // An unknown element goes back as it was parsed.
    EXPECT_EQ(el[1], ObjetConfigTest(R"({"type":"jauge","source":"ventes","b":[1,2]})"));
    // A chart loses the card-only keys, and its second axis unless stacked bars.
    EXPECT_FALSE(el[2].contains("tendance"));
    EXPECT_FALSE(el[2].contains("alerte"));
    EXPECT_FALSE(el[2].contains("axe2"));
    EXPECT_EQ(el[2]["forme"], "barres");
    // The cross table does use a second axis and keeps the key that the plain bar chart has just
    // lost.
    EXPECT_EQ(el[3]["axe2"], "client");

    // Read again, the written text gives the same elements.
    const TTdbConfig relu = LireConfig(EcrireConfig(c));
    ASSERT_EQ(relu.Lignes.size(), 1);
    // The unknown element still counts after a second pass, so repeated edits do not wear the
    // dashboard down.
    EXPECT_EQ(relu.Lignes[0].Elements.size(), 4);
    EXPECT_EQ(relu.Minutes, 10);
    EXPECT_EQ(relu.Periode, tpAnnee);
}

TEST(TdbConfig, ElementKeysAreSetOrRemoved) {
    TTdbElement e = LireElement(ObjetConfigTest(
        R"({"type":"tableau","source":"s","hauteur":"petite","top":5,"autres":true,"tri":"x","ca":"comptable",)"
        R"("periode":"annee","comparaison":"precedente","colonnes":["a"],"objectif":true,"seuils":{"rouge":3},)"
        R"("explorer":"clients","z":0})"));
    // Nothing is lost when all the keys differ from their defaults, the unknown "z" included. The
    // red threshold comes back as 3.0 because thresholds are held as doubles.
    EXPECT_EQ(
        EcrireElement(e),
        ObjetConfigTest(
            R"({"z":0,"type":"tableau","source":"s","largeur":6,"hauteur":"petite","top":5,"autres":true,)"
            R"("tri":"x","ca":"comptable","periode":"annee","comparaison":"precedente","colonnes":["a"],)"
            R"("objectif":true,"seuils":{"rouge":3.0},"explorer":"clients"})"));
    // Each field is now set back to its default or emptied, and its key must go rather than stay
    // with the old value. Clearing the one threshold removes the whole "seuils" object. The width
    // remains, although 6 is also its default.
    e.Hauteur = thNormale;
    e.Top = 0;
    e.Autres = false;
    e.Tri.clear();
    e.Ca = tcaDefaut;
    e.AvecPeriode = false;
    e.AvecComparaison = false;
    e.Colonnes.clear();
    e.Objectif = false;
    e.SeuilRouge = NaNConfig;
    e.Explorer.clear();
    e.Titre = QStringLiteral("Détail");
    EXPECT_EQ(EcrireElement(e),
              ObjetConfigTest(R"({"z":0,"type":"tableau","source":"s","titre":"Détail","largeur":6})"));
}

TEST(TdbConfig, ANewerVersionReadsButIsNotWritten) {
    // The version is checked on writing and not on reading, so a newer dashboard can still be
    // opened and shown.
    const TTdbConfig c = LireConfig(QStringLiteral(R"({"version":2,"lignes":[]})"));
    EXPECT_EQ(c.Version, 2);
    EXPECT_EQ(MessageConfigTest([&] { EcrireConfig(c); }),
              QStringLiteral(
                  "Configuration du tableau de bord en version 2 : ce poste ne connaît que la version 1, "
                  "mettez VELMOR7 à jour avant de la modifier"));
}

TEST(TdbConfig, ElementHelpers) {
    TTdbSource s;
    s.Code = QStringLiteral("ventes");
    // "jour" has no role, so the default measure has to be the second column and not simply the
    // first.
    s.Colonnes = LireColonnes(QStringLiteral(R"([{"nom":"jour"},{"nom":"ca","role":"mesure"}])"));
    const TTdbElement d = ElementDefaut(s);
    EXPECT_EQ(d.TypeElement, teKpi);
    // A new card is 3 wide, whereas an element read without a width gets 6.
    EXPECT_EQ(d.Largeur, 3);
    EXPECT_EQ(d.Mesure, QStringLiteral("ca"));
    EXPECT_FALSE(d.AvecPeriode || d.AvecComparaison || d.AvecSeuils());

    // The loop relies on the enumerators running without a gap from tvCarte to tvCroise. A visual
    // added after tvCroise would not be covered until the bound is moved.
    for (int v = tvCarte; v <= tvCroise; ++v) {
        TTdbElement e;
        // Starting from the pie shape makes the reset visible: once the visual is not a chart,
        // Forme must be back to bars.
        e.Forme = tgSecteurs;
        DefinirVisuel(e, TTdbVisuel(v));
        EXPECT_EQ(VisuelElement(e), TTdbVisuel(v)) << v;
        if (e.TypeElement != teGraphique) {
            EXPECT_EQ(e.Forme, tgBarres) << v;
        }
    }
    // A second axis counts when Axe2 is filled and the element is either a chart in stacked bars
    // or a cross table. The steps change one condition at a time, ending with an empty Axe2.
    TTdbElement e;
    e.Axe2 = QStringLiteral("client");
    e.TypeElement = teGraphique;
    e.Forme = tgBarres;
    EXPECT_FALSE(AvecSecondAxe(e));
    e.Forme = tgBarresEmpilees;
    EXPECT_TRUE(AvecSecondAxe(e));
    e.TypeElement = teCroise;
    EXPECT_TRUE(AvecSecondAxe(e));
    e.Axe2.clear();
    EXPECT_FALSE(AvecSecondAxe(e));

    EXPECT_TRUE(AxeTemporel(QStringLiteral("Semaine")));
    EXPECT_FALSE(AxeTemporel(QStringLiteral("client")));
    // No axis means the total of the period and has its own label, while an unknown axis is shown
    // by its code. Known codes match whatever their case.
    EXPECT_EQ(LibelleAxe(QString()), QStringLiteral("Total de la période"));
    EXPECT_EQ(LibelleAxe(QStringLiteral("TRESORERIE")), QStringLiteral("Compte de trésorerie"));
    EXPECT_EQ(LibelleAxe(QStringLiteral("region")), QStringLiteral("region"));
    // Names and labels are two separate lists, so a new axis must be added to both, and both
    // counts here raised together.
    EXPECT_EQ(TdbAxeNoms().size(), 17);
    EXPECT_EQ(TdbAxeLibelles().size(), 17);
}

TEST(TdbConfig, ColourOfAValue) {
    auto element = [](double vert, double orange, double rouge) {
        TTdbElement e;
        e.SeuilVert = vert;
        e.SeuilOrange = orange;
        e.SeuilRouge = rouge;
        return e;
    };
    // With no threshold set, a value gets a colour only if the element has an objective. It is
    // then read as a ratio where 1.0 means the target is met.
    const TTdbElement sans = element(NaNConfig, NaNConfig, NaNConfig);
    struct Cas {
        TTdbElement e;
        // plusMieux tells whether a higher value is better, and reverses the scale. At 0.95 of the
        // objective the colour is orange when higher is better, but green when lower is better.
        bool plusMieux, objectif;
        double valeur;
        TTdbCouleur attendu;
    };
    // When higher is better, green and orange are lower limits: with green at 100 and orange at
    // 80, 90 is orange, and below the last one set the colour is red. When lower is better, orange
    // and red count upwards: with 5 and 10, 6 is orange, and with red alone at 10, 12 is red and 8
    // green. In the last row the default rule would read 90 as far above the objective and give
    // green.
    const Cas cas[] = {
        {sans, true, false, 5, tcoAucune},
        {sans, true, true, NaNConfig, tcoAucune},
        {sans, true, true, 0.95, tcoOrange},
        {sans, false, true, 0.95, tcoVert},
        {sans, true, true, 1.0, tcoVert},
        {sans, false, true, 1.0, tcoOrange},
        {sans, true, true, 0.5, tcoRouge},
        {sans, false, true, 1.2, tcoRouge},
        {element(100, NaNConfig, NaNConfig), true, false, 120, tcoVert},
        {element(100, NaNConfig, NaNConfig), true, false, 80, tcoRouge},
        {element(NaNConfig, 50, NaNConfig), true, false, 40, tcoRouge},
        {element(NaNConfig, 50, NaNConfig), true, false, 60, tcoOrange},
        {element(NaNConfig, NaNConfig, 10), true, false, 60, tcoAucune}, // red is not used
        {element(NaNConfig, NaNConfig, 10), false, false, 12, tcoRouge},
        {element(NaNConfig, NaNConfig, 10), false, false, 8, tcoVert},
        {element(5, NaNConfig, NaNConfig), false, false, 8, tcoAucune}, // green is not used
        {element(NaNConfig, 5, 10), false, false, 6, tcoOrange},
        {element(100, 80, NaNConfig), true, true, 90, tcoOrange}, // set thresholds win over the defaults
    };
    // The index is printed on failure because the rows carry no label of their own.
    for (size_t i = 0; i < std::size(cas); ++i)
        EXPECT_EQ(CouleurValeur(cas[i].e, cas[i].plusMieux, cas[i].objectif, cas[i].valeur), cas[i].attendu)
            << i;
}

} // namespace
