// The rules of the element editor without widgets: the indicator tree and its search, the choice
// of an indicator, the visuals, axes, columns and actions a source offers, the threshold scale and
// captions, how the controls are read back and what a change of visual, axis or measure does.

#include "dashboards/editors/TdbElementRegles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A sales-like source: two amount measures (the first with its comparison), a rate, a count; the
// axes total, mois, client, famille and magasin; top, turnover kind, comparison and crossing.
TTdbSource SourceReglesTest(const QString &AParametres = {}, const QString &AColonnes = {}) {
    TTdbSource s;
    s.Code = QStringLiteral("ventes");
    s.Fonction = QStringLiteral("tdb_ventes");
    s.Domaine = QStringLiteral("Ventes");
    s.Titre = QStringLiteral("Chiffre d'affaires");
    s.Description = QStringLiteral("CA de la période");
    // An empty argument selects the default columns. "charges" has no plusMieux, so lower is
    // better for it, and "taux" is averaged, so it cannot be summed; several tests below rest on
    // these two differences.
    s.Colonnes = LireColonnes(
        AColonnes.isEmpty()
            ? QStringLiteral(
                  R"([{"nom":"cle","role":"cle"},{"nom":"libelle","titre":"Libellé"},)"
                  R"({"nom":"ca","titre":"CA HT","role":"mesure","format":"montant","plusMieux":true},)"
                  R"({"nom":"comparaison","titre":"CA N-1","role":"comparaison","format":"montant"},)"
                  R"({"nom":"charges","titre":"Charges","role":"mesure","format":"montant"},)"
                  R"({"nom":"marge","titre":"Marge","role":"mesure","format":"montant","plusMieux":true},)"
                  R"({"nom":"taux","titre":"Taux","role":"mesure","format":"taux","plusMieux":true,"agregation":"moyenne"},)"
                  R"({"nom":"nb","titre":"Nombre","role":"mesure","format":"nombre","plusMieux":true}])")
            : AColonnes);
    // "ca" is the only measure listed under objectifs, so an objective on another measure is not
    // active unless the test adds that measure to the source.
    LireParametresSource(
        AParametres.isEmpty()
            ? QStringLiteral(R"({"axes":["total","mois","client","famille","magasin"],"top":true,)"
                             R"("ca":true,"comparaison":true,"croise":true,"objectifs":["ca"],)"
                             R"("explorer":["documents","fiche"]})")
            : AParametres,
        s);
    return s;
}

// The element as shown for its source, then the controls read back unchanged.
struct TEditeurReglesTest {
    TTdbSource Source;
    TTdbElement Element;
    // What the last Montrer produced. The choices in P.Saisie are positions in the lists of
    // P.Offres, so the two are only meaningful together.
    TTdbPresentationElement P;
    // Handed to both the showing and the reading; the test of the table columns sets it before it
    // reads its own choice of columns.
    bool Perso = false;

    // The body uses the member Source, since the parameter has been moved from. An element without
    // a source becomes the source's default element, and P is filled before the test touches a
    // control.
    explicit TEditeurReglesTest(TTdbSource ASource, TTdbElement AElement = {})
        : Source(std::move(ASource)), Element(std::move(AElement)) {
        if (Element.Source.isEmpty())
            Element = ElementDefaut(Source);
        Montrer();
    }
    // Rebuilds offers and controls from the element, so a control changed but not yet read with
    // Lire is lost. Showing can also adjust the element itself, such as its second axis.
    void Montrer() { P = PresenterElementTdb(Element, Source, Perso); }
    void Lire() { LireSaisieTdb(Element, Source, P.Offres, P.Saisie, Perso); }
    // The user picks a visual: the controls are read, then the change rule applies.
    void ChoisirVisuel(TTdbVisuel AVisuel) {
        // Taken before Lire, which writes the new visual into the element: the change rule needs
        // to know whether the element was a card until now.
        const bool carte = VisuelElement(Element) == tvCarte;
        P.Saisie.Visuel = int(P.Offres.Visuels.indexOf(AVisuel));
        // indexOf gives -1 for a visual that is not offered. The assertion leaves this helper
        // only; the calling test goes on with the failure recorded.
        ASSERT_GE(P.Saisie.Visuel, 0) << "visual not offered";
        Lire();
        ChangementVisuelTdb(Element, Source, carte);
        // The offered axes depend on the visual, so the positions held in the controls must be
        // worked out again.
        Montrer();
    }
    void ChoisirMesure(const QString &AMesure) {
        // The old column and the state of the objective are noted before Lire replaces the
        // measure; the change rule compares old and new to decide whether the thresholds still
        // make sense.
        TTdbColonne ancienne;
        Source.Colonne(Element.Mesure, ancienne);
        const bool objectif = ObjectifActifTdb(Source, Element);
        // Stays at -1, no selection, when the measure is not among those offered.
        P.Saisie.Mesure = -1;
        for (int i = 0; i < P.Offres.Mesures.size(); ++i)
            if (P.Offres.Mesures.at(i).Nom == AMesure)
                P.Saisie.Mesure = i;
        Lire();
        ChangementMesureTdb(Element, Source, ancienne, objectif);
        Montrer();
    }
};

QStringList NomsVisuelsRegles(const QList<TTdbVisuel> &AVisuels) {
    QStringList r;
    for (TTdbVisuel v : AVisuels)
        r << TdbVisuelLibelles().value(v);
    return r;
}

} // namespace

// The words may be found in different fields: "soldes" is in the title and "caisses" in the
// description. One word without a match is enough to fail, as in "soldes ventes", and an empty
// search finds everything.
TEST(TdbElementRegles, SearchIgnoresAccentsAndNeedsEveryWord) {
    TTdbSource tresor;
    tresor.Code = QStringLiteral("tresorerie");
    tresor.Domaine = QStringLiteral("Trésorerie");
    tresor.Titre = QStringLiteral("Soldes des comptes");
    // The run of spaces is deliberate: words are looked up one by one, so the spacing of the
    // description must not matter.
    tresor.Description = QStringLiteral("Banques   et caisses");
    struct TCas {
        const char *Recherche;
        bool Trouve;
    } cas[] = {
        {"tresor", true},     {"  TRÉSOR  ", true}, {"soldes caisses", true},     {"soldes ventes", false},
        {"et caisses", true}, {"", true},           {"comptes tresorerie", true}, {"œuvre", false}};
    for (const TCas &c : cas)
        EXPECT_EQ(SourceCorrespondTdb(tresor, MotsRechercheTdb(QString::fromUtf8(c.Recherche))), c.Trouve)
            << c.Recherche;
}

TEST(TdbElementRegles, TreeFollowsTheCatalogueOrderAndItsDomains) {
    QList<TTdbSource> sources;
    // Titles are "Titre " and the code, without the domain's name, so the search for "ventes"
    // further down can only succeed through the domain.
    auto ajouter = [&](const char *ACode, const char *ADomaine, const char *AModule = "") {
        TTdbSource s;
        s.Code = QLatin1String(ACode);
        s.Titre = QStringLiteral("Titre ") + s.Code;
        s.Domaine = QString::fromUtf8(ADomaine);
        s.Module = QLatin1String(AModule);
        sources << s;
    };
    ajouter("a", "Ventes");
    ajouter("b", "Ventes", "Production");
    ajouter("c", "Achats");
    ajouter("d", "Ventes");
    ajouter("e", "");
    // An empty search keeps every source. The nodes hold positions in the list given, not copies:
    // "d", at position 3, joins "Ventes" although "Achats" comes between, and the source without a
    // domain goes under "Autres indicateurs".
    const QList<TTdbDomaineArbre> arbre = ArbreIndicateursTdb(sources, QString());
    ASSERT_EQ(arbre.size(), 3);
    EXPECT_EQ(arbre[0].Titre, QStringLiteral("Ventes"));
    // the domain that comes back after another joins its node, in catalogue order
    EXPECT_EQ(arbre[0].Sources, (QList<int>{0, 1, 3}));
    EXPECT_EQ(arbre[1].Titre, QStringLiteral("Achats"));
    EXPECT_EQ(arbre[1].Sources, (QList<int>{2}));
    EXPECT_EQ(arbre[2].Titre, QStringLiteral("Autres indicateurs"));
    EXPECT_EQ(TexteNoeudSourceTdb(sources[1]), QStringLiteral("Titre b (module Production)"));
    EXPECT_EQ(TexteNoeudSourceTdb(sources[0]), QStringLiteral("Titre a"));

    // Filtering keeps the domains of the matching sources only.
    const QList<TTdbDomaineArbre> filtre = ArbreIndicateursTdb(sources, QStringLiteral("ventes"));
    ASSERT_EQ(filtre.size(), 1);
    EXPECT_EQ(filtre[0].Sources, (QList<int>{0, 1, 3}));
    // "titre" matches every source but "zzz" none, and a domain left without sources gets no node.
    EXPECT_TRUE(ArbreIndicateursTdb(sources, QStringLiteral("titre zzz")).isEmpty());
}

// A line or areas need a time axis, and horizontal bars another kind of axis. Doughnut, pie,
// Pareto and both crossed visuals also need a measure that can be summed, so "taux" loses them. In
// the fourth case crossing is allowed, yet with client and famille alone neither crossed visual is
// offered.
TEST(TdbElementRegles, VisualsOfferedInTheirOwnOrder) {
    struct TCas {
        const char *Nom;
        const char *Parametres;
        const char *Mesure;
        QStringList Attendus;
    } cas[] = {
        {"every visual",
         "",
         "ca",
         {"Carte (valeur et comparaison)", "Barres verticales", "Courbe", "Barres horizontales (classement)",
          "Tableau (classement détaillé)", "Anneau (répartition)", "Secteurs (répartition)", "Aires",
          "Barres et courbe de comparaison", "Pareto (classement et cumul)",
          "Barres empilées (par second axe)", "Tableau croisé (deux axes)"}},
        {"an average measure is not additive and has no comparison",
         "",
         "taux",
         {"Carte (valeur et comparaison)", "Barres verticales", "Courbe", "Barres horizontales (classement)",
          "Tableau (classement détaillé)", "Aires"}},
        {"time axes only",
         R"({"axes":["total","mois","jour"],"comparaison":true})",
         "ca",
         {"Carte (valeur et comparaison)", "Barres verticales", "Courbe", "Tableau (classement détaillé)",
          "Aires", "Barres et courbe de comparaison"}},
        {"other axes only, no comparison offered",
         R"({"axes":["client","famille"],"croise":true})",
         "ca",
         {"Carte (valeur et comparaison)", "Barres verticales", "Barres horizontales (classement)",
          "Tableau (classement détaillé)", "Anneau (répartition)", "Secteurs (répartition)",
          "Pareto (classement et cumul)"}},
        {"total only", R"({"axes":["total"]})", "ca", {"Carte (valeur et comparaison)"}},
    };
    for (const TCas &c : cas) {
        QStringList attendus;
        for (const QString &a : c.Attendus)
            attendus << a;
        // Lists are compared, so the order of the offers is checked as well as their content.
        EXPECT_EQ(NomsVisuelsRegles(VisuelsOffertsTdb(SourceReglesTest(QString::fromUtf8(c.Parametres)),
                                                      QLatin1String(c.Mesure))),
                  attendus)
            << c.Nom;
    }
}

TEST(TdbElementRegles, AxesOfferedByVisualAndTheSecondAxis) {
    const TTdbSource s = SourceReglesTest(
        QStringLiteral(R"({"axes":["total","mois","client","semaine","famille"],"croise":true})"));
    // The card has no axis, a line takes time axes only, a Pareto the others only, and a table
    // takes both. "total" is not offered for any of them, and the source's order is kept.
    EXPECT_TRUE(AxesOffertsTdb(s, tvCarte).isEmpty());
    EXPECT_EQ(AxesOffertsTdb(s, tvCourbe), (QStringList{"mois", "semaine"}));
    EXPECT_EQ(AxesOffertsTdb(s, tvPareto), (QStringList{"client", "famille"}));
    EXPECT_EQ(AxesOffertsTdb(s, tvTableau), (QStringList{"mois", "client", "semaine", "famille"}));

    // The second axis: kept when offered, else "famille" after a time axis, "mois" after another.
    struct TCas {
        const char *Axe;
        const char *Axe2;
        const char *Attendu;
    } cas[] = {{"mois", "", "famille"},
               {"client", "", "mois"},
               {"client", "semaine", "semaine"},
               {"famille", "famille", "mois"}};
    for (const TCas &c : cas) {
        TTdbElement e = ElementDefaut(s);
        DefinirVisuel(e, tvCroise);
        e.Axe = QLatin1String(c.Axe);
        e.Axe2 = QLatin1String(c.Axe2);
        const TTdbPresentationElement p = PresenterElementTdb(e, s, false);
        // The check is on the element, not on the presentation: showing writes the corrected
        // second axis into it. In the last case famille is offered by the source but already is
        // the first axis, so mois replaces it.
        EXPECT_EQ(e.Axe2, QLatin1String(c.Attendu)) << c.Axe << "/" << c.Axe2;
        EXPECT_FALSE(p.Offres.Axes2.contains(e.Axe));
    }
    // Neither preferred key: the first one left; for other visuals no second axis at all.
    const TTdbSource sansMois =
        SourceReglesTest(QStringLiteral(R"({"axes":["client","magasin","article"],"croise":true})"));
    // The same element is then turned into a table, to show that a second axis already set is
    // removed and not just ignored.
    TTdbElement e = ElementDefaut(sansMois);
    DefinirVisuel(e, tvBarresEmpilees);
    e.Axe = QStringLiteral("client");
    PresenterElementTdb(e, sansMois, false);
    EXPECT_EQ(e.Axe2, QStringLiteral("magasin"));
    DefinirVisuel(e, tvTableau);
    PresenterElementTdb(e, sansMois, false);
    EXPECT_TRUE(e.Axe2.isEmpty());
}

TEST(TdbElementRegles, FirstAndLaterChoiceOfAnIndicator) {
    const TTdbSource ventes = SourceReglesTest();
    // The purchases keep the default columns, "marge" included, but offer neither client nor a
    // turnover kind, so what is reset below can be told from what is kept.
    TTdbSource achats = SourceReglesTest(QStringLiteral(R"({"axes":["mois","fournisseur"]})"));
    achats.Code = QStringLiteral("achats");
    achats.Titre = QStringLiteral("Achats");

    // First choice: the source's default element, keeping the Json and, when not new, the size.
    TTdbElement inconnu;
    // An element whose source is not known, with a size, a top and a Json of its own, so that each
    // value carried over or dropped can be seen.
    inconnu.Source = QStringLiteral("retiree");
    inconnu.Inconnu = true;
    inconnu.Json = QStringLiteral(R"({"cle":"gardee"})");
    inconnu.Largeur = 8;
    inconnu.Hauteur = thGrande;
    inconnu.Top = 7;
    TTdbElement e = inconnu;
    // The first flag says that an indicator had already been chosen, the second that the element
    // is new. Here neither holds: the size 8 and the tall height survive, while the top of 7 goes
    // back to 0.
    ChoisirIndicateurTdb(e, ventes, false, false);
    EXPECT_EQ(e.Source, QStringLiteral("ventes"));
    EXPECT_FALSE(e.Inconnu);
    EXPECT_EQ(e.TypeElement, teKpi);
    EXPECT_EQ(e.Mesure, QStringLiteral("ca"));
    EXPECT_EQ(e.Json, inconnu.Json);
    EXPECT_EQ(e.Largeur, 8);
    EXPECT_EQ(e.Hauteur, thGrande);
    EXPECT_EQ(e.Top, 0);
    e = inconnu;
    // The same first choice on a new element takes the default size instead: width 3 and normal
    // height.
    ChoisirIndicateurTdb(e, ventes, false, true);
    EXPECT_EQ(e.Largeur, 3);
    EXPECT_EQ(e.Hauteur, thNormale);

    // A later choice keeps the settings, resets what depends on the source.
    DefinirVisuel(e, tvBarres);
    e.Axe = QStringLiteral("client");
    e.Top = 10;
    e.Titre = QStringLiteral("Mon titre");
    e.Colonnes = QStringList{"ca"};
    e.Ca = tcaComptable;
    e.Mesure = QStringLiteral("marge");
    // A later choice: the visual and the top stay, but the measure returns to "ca" although this
    // source also has a "marge" column, and title, columns and turnover kind are cleared.
    ChoisirIndicateurTdb(e, achats, true, true);
    EXPECT_EQ(e.Source, QStringLiteral("achats"));
    EXPECT_EQ(VisuelElement(e), tvBarres);
    EXPECT_EQ(e.Top, 10);
    EXPECT_EQ(e.Mesure, QStringLiteral("ca"));
    EXPECT_TRUE(e.Axe.isEmpty()); // "client" is not an axis of the purchases
    EXPECT_TRUE(e.Titre.isEmpty());
    EXPECT_TRUE(e.Colonnes.isEmpty());
    EXPECT_EQ(e.Ca, tcaDefaut);
    e.Axe = QStringLiteral("mois");
    // Both sources have "mois", so this time the axis survives the change.
    ChoisirIndicateurTdb(e, ventes, true, true);
    EXPECT_EQ(e.Axe, QStringLiteral("mois"));
}

TEST(TdbElementRegles, OneMeasureAndTotalOnlyOffersTheCardAlone) {
    TEditeurReglesTest t(
        SourceReglesTest(QStringLiteral(R"({"axes":["total"],"top":true})"),
                         QStringLiteral(R"([{"nom":"ca","role":"mesure","format":"montant"}])")));
    EXPECT_EQ(t.P.Offres.Visuels, QList<TTdbVisuel>{tvCarte});
    // The last two arguments say whether thresholds and objective are checked. Neither is, so the
    // alert is shown but not active.
    const TTdbVisibiliteElement v = VisibiliteElementTdb(t.Source, t.Element, t.P.Offres, false, false);
    EXPECT_FALSE(v.Mesure);
    EXPECT_FALSE(v.Axe);
    EXPECT_FALSE(v.Axe2);
    EXPECT_FALSE(v.Hauteur);
    EXPECT_FALSE(v.Colonnes);
    // The source allows a top, but a card has no ranking to cut.
    EXPECT_FALSE(v.Top);
    EXPECT_FALSE(v.Tendance); // no "mois"
    EXPECT_TRUE(v.Alerte);
    EXPECT_FALSE(v.AlerteActive);
    EXPECT_FALSE(v.Explorer); // "aucune" alone
}

// Each visual has its preferred axis when it comes from a card, and the top follows the axis: 0 on
// months, otherwise 15 for the Pareto, 6 for doughnut and pie, 10 for the rest. "Autres" is set
// for the three that show shares or a running total, and the last twelve months for the two charts
// on months.
TEST(TdbElementRegles, FromTheCardToAChartSetsAxisWidthAndTop) {
    struct TCas {
        TTdbVisuel Visuel;
        const char *Axe;
        int Top;
        bool Autres;
        bool Periode12Mois;
    } cas[] = {{tvCourbe, "mois", 0, false, true},      {tvBarres, "mois", 0, false, true},
               {tvPareto, "client", 15, true, false},   {tvAnneau, "famille", 6, true, false},
               {tvSecteurs, "famille", 6, true, false}, {tvBarresHorizontales, "client", 10, false, false},
               {tvTableau, "client", 10, false, false}, {tvCroise, "magasin", 10, false, false}};
    for (const TCas &c : cas) {
        // A new editor for each case, because it is the change from a card that sets these values.
        TEditeurReglesTest t(SourceReglesTest());
        t.ChoisirVisuel(c.Visuel);
        EXPECT_EQ(VisuelElement(t.Element), c.Visuel);
        EXPECT_EQ(t.Element.Axe, QLatin1String(c.Axe)) << c.Visuel;
        EXPECT_EQ(t.Element.Largeur, 6) << c.Visuel;
        EXPECT_EQ(t.Element.Top, c.Top) << c.Visuel;
        EXPECT_EQ(t.Element.Autres, c.Autres) << c.Visuel;
        EXPECT_EQ(t.Element.AvecPeriode, c.Periode12Mois) << c.Visuel;
        // The period is only checked when the element has one of its own; otherwise it follows the
        // dashboard.
        if (c.Periode12Mois) {
            EXPECT_EQ(t.Element.Periode, tp12MoisGlissants);
        }
        // The controls must agree with the element after the change: the selected position leads
        // to the same axis, and the top is shown as text, "0" included.
        EXPECT_EQ(t.P.Offres.Axes.at(t.P.Saisie.Axe), t.Element.Axe);
        EXPECT_EQ(t.P.Saisie.Top, QString::number(c.Top));
    }

    // An element with a period of its own keeps it; a wide element keeps its width; back to the
    // card the width is 3.
    TEditeurReglesTest t(SourceReglesTest());
    // Item 0 of the list is the dashboard's period, so each period sits one place after its own
    // value.
    t.P.Saisie.Periode = tpAnnee + 1;
    t.P.Saisie.Largeur = IndexLargeurTdb(9);
    t.Lire();
    t.Montrer();
    // The width 9 and the element's own year stay: width 6 and the twelve months only replace a
    // card's narrow width and a missing period.
    t.ChoisirVisuel(tvCourbe);
    EXPECT_EQ(t.Element.Periode, tpAnnee);
    EXPECT_EQ(t.Element.Largeur, 9);
    t.ChoisirVisuel(tvCarte);
    EXPECT_EQ(t.Element.Largeur, 3);
    EXPECT_TRUE(t.Element.Axe.isEmpty());
}

TEST(TdbElementRegles, TwoVisualsThatAllowTheAxisKeepAxisAndTop) {
    TEditeurReglesTest t(SourceReglesTest());
    t.ChoisirVisuel(tvBarresHorizontales);
    // A typed value, unlike the usual tops of 10 and 15, shows that the number is carried over and
    // not set again by the new visual.
    t.P.Saisie.Top = QStringLiteral("4");
    t.Lire();
    t.ChoisirVisuel(tvPareto);
    EXPECT_EQ(t.Element.Axe, QStringLiteral("client"));
    EXPECT_EQ(t.Element.Top, 4);
    // "mois" is not allowed for a ranking: the doughnut's preferred axis replaces it.
    TEditeurReglesTest m(SourceReglesTest());
    m.ChoisirVisuel(tvBarres);
    // The bars on months had no top; the new axis brings the doughnut's own top of 6 with it.
    m.ChoisirVisuel(tvAnneau);
    EXPECT_EQ(m.Element.Axe, QStringLiteral("famille"));
    EXPECT_EQ(m.Element.Top, 6);
}

TEST(TdbElementRegles, ReadingTheControls) {
    TEditeurReglesTest t(SourceReglesTest());
    t.ChoisirVisuel(tvBarresHorizontales);
    // A reference into P: Montrer assigns P in place, so s stays valid and shows the new controls
    // after each call.
    TTdbSaisieElement &s = t.P.Saisie;

    // A stored width of 5 shows the half width and is saved as 6.
    t.Element.Largeur = 5;
    t.Montrer();
    EXPECT_EQ(s.Largeur, 2);
    t.Lire();
    EXPECT_EQ(t.Element.Largeur, 6);

    // The title: trimmed, empty when it is the indicator's in any case.
    s.Titre = QStringLiteral("  CHIFFRE D'AFFAIRES ");
    t.Lire();
    EXPECT_TRUE(t.Element.Titre.isEmpty());
    s.Titre = QStringLiteral(" Ventes du mois ");
    t.Lire();
    EXPECT_EQ(t.Element.Titre, QStringLiteral("Ventes du mois"));

    // Top: unreadable and negative give 0, "Autres" only with a top.
    struct TCasTop {
        const char *Texte;
        bool Autres;
        int Top;
        bool AutresLu;
    } tops[] = {
        {"12", true, 12, true}, {"abc", true, 0, false}, {"-3", true, 0, false}, {"0", true, 0, false}};
    // The box is checked in every row; it is the top of 0 that clears "Autres", whatever text led
    // to that 0.
    for (const TCasTop &c : tops) {
        s.Top = QLatin1String(c.Texte);
        s.Autres = c.Autres;
        t.Lire();
        EXPECT_EQ(t.Element.Top, c.Top) << c.Texte;
        EXPECT_EQ(t.Element.Autres, c.AutresLu) << c.Texte;
    }

    // Period and comparison: item 0 is the dashboard's.
    s.Periode = 0;
    // An explicit "no comparison" is a choice of the element's own and differs from item 0, which
    // follows the dashboard.
    s.Comparaison = tcAucune + 1;
    t.Lire();
    EXPECT_FALSE(t.Element.AvecPeriode);
    EXPECT_TRUE(t.Element.AvecComparaison);
    EXPECT_EQ(t.Element.Comparaison, tcAucune);

    // The double-click action: the first offered is stored empty.
    ASSERT_EQ(t.P.Offres.Actions.size(), 3);
    s.Explorer = 1;
    t.Lire();
    EXPECT_EQ(t.Element.Explorer, QStringLiteral("fiche"));
    s.Explorer = 0;
    t.Lire();
    EXPECT_TRUE(t.Element.Explorer.isEmpty());

    // Mini-curve and alert belong to the card.
    s.Tendance = true;
    s.Alerte = true;
    s.Seuils = true;
    t.Lire();
    EXPECT_FALSE(t.Element.Tendance);
    EXPECT_FALSE(t.Element.Alerte);
}

TEST(TdbElementRegles, TableColumnsStoreOnlyAChoiceOfTheirOwn) {
    TEditeurReglesTest t(SourceReglesTest());
    t.ChoisirVisuel(tvTableau);
    QStringList noms;
    for (const TTdbChoixOffert &c : t.P.Offres.Colonnes)
        noms << c.Nom;
    // The key column is not offered. "variation" is not a column of the source: it is added at the
    // end, after the source's own.
    EXPECT_EQ(noms,
              (QStringList{"libelle", "ca", "comparaison", "charges", "marge", "taux", "nb", "variation"}));
    EXPECT_EQ(t.P.Offres.Colonnes.last().Libelle, QStringLiteral("Variation (%)"));
    // One flag for each name above, in the same order: label, measure, comparison and variation
    // are the default set.
    EXPECT_EQ(t.P.Saisie.Colonnes, (QList<bool>{true, true, true, false, false, false, false, true}));
    EXPECT_EQ(t.P.HintColonnes,
              QStringLiteral(
                  "Colonnes du tableau ; sans choix particulier : libellé, CA HT, comparaison et variation"));
    // "charges" has no comparison column, so both the comparison and the variation drop out of its
    // defaults.
    EXPECT_EQ(ColonnesDefautTdb(t.Source, QStringLiteral("charges")), (QStringList{"libelle", "charges"}));

    struct TCas {
        // Checking exactly the defaults, or nothing, stores an empty list, so the table goes on
        // following its measure. A choice is stored in the order of the offer.
        const char *Nom;
        QList<bool> Cochees;
        QStringList Attendues;
    } cas[] = {
        {"exactly the defaults", {true, true, true, false, false, false, false, true}, {}},
        {"none", {false, false, false, false, false, false, false, false}, {}},
        {"a choice", {true, true, false, false, true, false, false, false}, {"libelle", "ca", "marge"}},
        {"the defaults and one more",
         {true, true, true, false, false, false, true, true},
         {"libelle", "ca", "comparaison", "nb", "variation"}},
    };
    for (const TCas &c : cas) {
        t.Perso = true;
        t.P.Saisie.Colonnes = c.Cochees;
        t.Lire();
        EXPECT_EQ(t.Element.Colonnes, c.Attendues) << c.Nom;
    }
    // Shown again with its own columns, then with another visual: none stored.
    t.Montrer();
    // The list stored by the last case, with "nb" added to the defaults, comes back as the same
    // checks.
    EXPECT_EQ(t.P.Saisie.Colonnes, (QList<bool>{true, true, true, false, false, false, true, true}));
    // The visual is set without ChoisirVisuel, so no change rule runs: reading the controls for a
    // bar chart is enough to drop the stored columns.
    t.P.Saisie.Visuel = int(t.P.Offres.Visuels.indexOf(tvBarres));
    t.Lire();
    EXPECT_TRUE(t.Element.Colonnes.isEmpty());
}

TEST(TdbElementRegles, ThresholdsScaleAndCaptions) {
    struct TCas {
        // The direction of the measure decides what the two fields mean: green then orange when
        // higher is better, orange then red when lower is better. With an objective both are
        // percentages of it, and a rate without objective is typed in percent.
        const char *Nom;
        const char *Mesure;
        bool Objectif;
        const char *Legende1;
        const char *Legende2;
        double Montre1, Montre2;
    } cas[] = {
        {"objective, higher is better", "ca", true, "Vert à partir de (% de l'objectif)",
         "Orange à partir de (% de l'objectif), rouge en dessous", 100, 90},
        {"no objective, amount", "ca", false, "Vert à partir de", "Orange à partir de, rouge en dessous", 0,
         0},
        {"rate", "taux", false, "Vert à partir de (%)", "Orange à partir de (%), rouge en dessous", 0, 0},
        {"lower is better", "charges", false, "Orange à partir de", "Rouge à partir de, vert en dessous", 0,
         0},
    };
    for (const TCas &c : cas) {
        TEditeurReglesTest t(SourceReglesTest());
        t.Element.Mesure = QLatin1String(c.Mesure);
        t.Element.Objectif = c.Objectif;
        t.Montrer();
        EXPECT_EQ(t.P.LegendeSeuil1, QString::fromUtf8(c.Legende1)) << c.Nom;
        EXPECT_EQ(t.P.LegendeSeuil2, QString::fromUtf8(c.Legende2)) << c.Nom;
        // The values are proposals shown while the box is unchecked: 100 and 90 with an objective,
        // 0 without.
        EXPECT_DOUBLE_EQ(t.P.Saisie.Seuil1, c.Montre1) << c.Nom;
        EXPECT_DOUBLE_EQ(t.P.Saisie.Seuil2, c.Montre2) << c.Nom;
        EXPECT_FALSE(t.P.Saisie.Seuils) << c.Nom;
        // Unchecked: stored unset.
        t.Lire();
        // Reading with the box unchecked must not store the proposed 100 and 90 as if the user had
        // chosen them.
        EXPECT_FALSE(t.Element.AvecSeuils()) << c.Nom;
    }

    // Lower is better with an objective: 100 and 110. The objective of a measure without one is
    // not active.
    TTdbSource s = SourceReglesTest();
    // Without this line the objective on "charges" would not be active and its thresholds would
    // not be percentages.
    s.Objectifs << QStringLiteral("charges");
    TEditeurReglesTest bas(s);
    bas.Element.Mesure = QStringLiteral("charges");
    bas.Element.Objectif = true;
    bas.Montrer();
    EXPECT_DOUBLE_EQ(bas.P.Saisie.Seuil1, 100);
    EXPECT_DOUBLE_EQ(bas.P.Saisie.Seuil2, 110);
    EXPECT_EQ(bas.P.HintSeuils,
              QStringLiteral("Sans seuil coché, l'objectif colore à 100 % (vert) et 90 % (orange)"));
    bas.P.Saisie.Seuils = true;
    bas.Lire();
    // For a lower-is-better measure the two fields go to orange and red, and green stays NaN,
    // which means unset. Percentages are stored as fractions: 100 and 110 become 1.0 and 1.1.
    EXPECT_TRUE(std::isnan(bas.Element.SeuilVert));
    EXPECT_DOUBLE_EQ(bas.Element.SeuilOrange, 1.0);
    EXPECT_DOUBLE_EQ(bas.Element.SeuilRouge, 1.1);
    TEditeurReglesTest marge(SourceReglesTest());
    marge.Element.Mesure = QStringLiteral("marge");
    marge.Element.Objectif = true;
    EXPECT_FALSE(ObjectifActifTdb(marge.Source, marge.Element));
    marge.Lire();
    EXPECT_FALSE(marge.Element.Objectif);

    // 95 typed on a rate without objective stores 0.95; on an amount 95 stays 95.
    TEditeurReglesTest taux(SourceReglesTest());
    // The measure comes before the thresholds because it sets their scale: the same 95 is stored
    // as 0.95 for a rate and as 95 for an amount.
    taux.ChoisirMesure(QStringLiteral("taux"));
    taux.P.Saisie.Seuils = true;
    taux.P.Saisie.Seuil1 = 95;
    taux.P.Saisie.Seuil2 = 80;
    taux.Lire();
    EXPECT_DOUBLE_EQ(taux.Element.SeuilVert, 0.95);
    EXPECT_DOUBLE_EQ(taux.Element.SeuilOrange, 0.8);
    EXPECT_TRUE(std::isnan(taux.Element.SeuilRouge));
    // Shown again, the stored fraction is multiplied back, so the user finds the 95 that was
    // typed.
    taux.Montrer();
    EXPECT_TRUE(taux.P.Saisie.Seuils);
    EXPECT_DOUBLE_EQ(taux.P.Saisie.Seuil1, 95);
    TEditeurReglesTest montant(SourceReglesTest());
    montant.P.Saisie.Seuils = true;
    montant.P.Saisie.Seuil1 = 95;
    montant.Lire();
    EXPECT_DOUBLE_EQ(montant.Element.SeuilVert, 95);
}

// Thresholds survive only when old and new measure share format and direction. From "ca", "marge"
// is also an amount where higher is better; "nb" and "taux" have another format, and "charges"
// goes the other way.
TEST(TdbElementRegles, AMeasureOfAnotherMeaningClearsTheThresholds) {
    struct TCas {
        const char *Vers;
        bool Gardes;
    } cas[] = {{"marge", true}, {"nb", false}, {"charges", false}, {"taux", false}};
    for (const TCas &c : cas) {
        TEditeurReglesTest t(SourceReglesTest());
        t.P.Saisie.Seuils = true;
        t.P.Saisie.Seuil1 = 5000;
        t.P.Saisie.Seuil2 = 3000;
        t.Lire();
        ASSERT_TRUE(t.Element.AvecSeuils());
        // The controls are shown again from the stored values, so the change starts from the state
        // a user would see.
        t.Montrer();
        t.ChoisirMesure(QLatin1String(c.Vers));
        EXPECT_EQ(t.Element.Mesure, QLatin1String(c.Vers));
        EXPECT_EQ(t.Element.AvecSeuils(), c.Gardes) << c.Vers;
    }
    // The objective no longer applies to the new measure: cleared although format and direction
    // are the same.
    TEditeurReglesTest t(SourceReglesTest());
    // The objective is read and shown before the thresholds are typed, so that they are taken as
    // percentages of it: 100 is stored as 1.0. Kept for "marge", which has no objective, that 1.0
    // would turn into an amount of 1.
    t.P.Saisie.Objectif = true;
    t.Lire();
    t.Montrer();
    t.P.Saisie.Seuils = true;
    t.P.Saisie.Seuil1 = 100;
    t.P.Saisie.Seuil2 = 90;
    t.Lire();
    ASSERT_DOUBLE_EQ(t.Element.SeuilVert, 1.0);
    t.Montrer();
    t.ChoisirMesure(QStringLiteral("marge"));
    EXPECT_FALSE(t.Element.AvecSeuils());
}

TEST(TdbElementRegles, DoubleClickActionsAndVisibility) {
    const TTdbSource fiche =
        SourceReglesTest(QStringLiteral(R"({"axes":["mois","client"],"explorer":["fiche"]})"));
    const QList<TTdbChoixOffert> actions = ActionsOffertesTdb(fiche);
    // The source lists one action and "aucune" is added after it. Being first, "fiche" is the
    // default here and is stored empty, whereas with the full source it is stored by name.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0].Libelle, QStringLiteral("Fiche du tiers ou de l'article (sinon documents)"));
    EXPECT_EQ(actions[1].Libelle, QStringLiteral("Aucune action"));
    TEditeurReglesTest t(fiche);
    t.Element.Explorer = QStringLiteral("aucune");
    t.Montrer();
    // "aucune" is stored by name, so it is found again at the second place and not confused with
    // the empty default.
    EXPECT_EQ(t.P.Saisie.Explorer, 1);
    t.P.Saisie.Explorer = 0;
    t.Lire();
    EXPECT_TRUE(t.Element.Explorer.isEmpty());

    // Rules of the controls shown on a card and on a ranking.
    TEditeurReglesTest v(SourceReglesTest());
    // The last argument is true: the objective is checked. On the card this alone makes the alert
    // active, without thresholds.
    TTdbVisibiliteElement vis = VisibiliteElementTdb(v.Source, v.Element, v.P.Offres, false, true);
    EXPECT_TRUE(vis.Mesure);
    EXPECT_TRUE(vis.Tendance);
    EXPECT_TRUE(vis.Objectif);
    EXPECT_TRUE(vis.AlerteActive); // objective checked and shown
    EXPECT_FALSE(vis.Top);
    v.ChoisirVisuel(tvPareto);
    // The same arguments on a Pareto: the objective is no longer shown there, so its check no
    // longer counts and the alert goes with it.
    vis = VisibiliteElementTdb(v.Source, v.Element, v.P.Offres, false, true);
    EXPECT_TRUE(vis.Top);
    EXPECT_TRUE(vis.AutresActif);
    EXPECT_FALSE(vis.Objectif);
    EXPECT_FALSE(vis.AlerteActive);
    EXPECT_FALSE(vis.Alerte);
    EXPECT_TRUE(vis.Hauteur);
    v.ChoisirVisuel(tvBarres);
    EXPECT_EQ(v.Element.Axe, QStringLiteral("client")); // allowed by both visuals: kept
    EXPECT_EQ(v.Element.Top, 15);
    // "mois" chosen: a time axis is no ranking and has no top.
    v.P.Saisie.Axe = int(v.P.Offres.Axes.indexOf(QStringLiteral("mois")));
    v.Lire();
    RegleTopTdb(v.Element);
    EXPECT_EQ(v.Element.Top, 0);
    EXPECT_FALSE(v.Element.Autres);
    vis = VisibiliteElementTdb(v.Source, v.Element, v.P.Offres, true, false);
    EXPECT_FALSE(vis.Top);
    // Here the flag for the thresholds is the one set, and it is what makes their fields active.
    EXPECT_TRUE(vis.SeuilsActifs);
    TTdbSource etat = SourceReglesTest();
    etat.Etat = true;
    // With Etat set on the source the period control is hidden, even for an element and offers
    // built from the ordinary source.
    EXPECT_FALSE(VisibiliteElementTdb(etat, v.Element, v.P.Offres, false, false).Periode);
}
