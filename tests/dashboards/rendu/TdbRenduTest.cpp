// The dashboard renderer on a fake engine whose outcomes the test hands over as the main thread's
// queue would: shared requests, the cache, superseded and cancelled calculations, error states,
// the indicator card's lines on a table of results, the trend chart and hit testing.

#include "dashboards/render/TdbRendu.h"

#include "dashboards/render/TdbIndicateur.h"
#include "platform/FormatFloat.h"
#include "platform/layout/LayoutControl.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <cmath>

namespace {

// Outcomes kept until the test runs them.
class TRepartiteurRenduTest final : public ITdbRepartiteur {
public:
    // Only queues the call. Nothing reaches the renderer until Executer, which lets a test look at
    // the state in between.
    void Poster(std::function<void()> AProc) override { Appels.push_back(std::move(AProc)); }
    void Executer() {
        // The list is taken out before it is run, so a call that posts another one appends to a
        // fresh list instead of disturbing the loop; the new one waits for the next Executer.
        auto appels = std::move(Appels);
        Appels.clear();
        for (auto &a : appels)
            a();
    }
    std::vector<std::function<void()>> Appels;
};

// One request as the renderer made it. The fields are filled by position in LancerCalcul, so their
// order matters. Calcul is shared with the renderer, which lets a test see that a handle was
// cancelled after the element has let go of it.
struct TDemandeRenduTest {
    QString Source;
    TTdbParametres Parametres;
    TTdbFinCalcul Fin;
    std::shared_ptr<TTdbCalcul> Calcul;
    // Tells a trend request from a main one by its month axis alone. That holds as long as no test
    // asks for an element whose own axis is the month.
    bool Tendance() const { return Parametres.Axe == QLatin1String("mois"); }
};

// The catalogue and the engine: requests are kept; Repondre delivers one as the engine does.
class TServicesRenduTest final : public ITdbServicesRendu {
public:
    // Codes match whatever their case and the first match wins; ASource is left untouched when
    // there is none.
    bool TrouverSource(const QString &ACode, TTdbSource &ASource) override {
        for (const TTdbSource &s : Sources)
            if (s.Code.compare(ACode, Qt::CaseInsensitive) == 0) {
                ASource = s;
                return true;
            }
        return false;
    }
    ITdbCalculPtr LancerCalcul(const TTdbSource &ASource, const TTdbParametres &AParams,
                               TTdbFinCalcul AFin) override {
        // Thrown before the request is kept, so a refused start leaves Demandes as it was.
        if (!ErreurLancement.isEmpty())
            throw Exception(ErreurLancement);
        // The same handle is kept and returned: what the renderer cancels is what Repondre later
        // passes to Livrer.
        auto c = std::make_shared<TTdbCalcul>();
        Demandes.push_back({ASource.Code, AParams, std::move(AFin), c});
        return c;
    }
    // Delivers request i, then runs the queue at once, so its effects can be checked on return. A
    // null R with a text is a failure. Requests may be answered in another order than they were
    // made, more than once, or after being cancelled.
    void Repondre(std::size_t i, TTdbResultatPtr R, const QString &AErreur = QString()) {
        Livrer(Repartiteur, std::move(R), AErreur, Demandes.at(i).Fin, Demandes.at(i).Calcul);
        Repartiteur.Executer();
    }
    // The main requests, then the trend requests, in the order they were made.
    std::vector<std::size_t> Principales() const { return Indices(false); }
    std::vector<std::size_t> Tendances() const { return Indices(true); }

    QList<TTdbSource> Sources;
    std::vector<TDemandeRenduTest> Demandes;
    QString ErreurLancement;
    TRepartiteurRenduTest Repartiteur;

private:
    // Returns positions in Demandes, not requests, so that they can be passed to Repondre. They
    // keep their meaning until Demandes is cleared.
    std::vector<std::size_t> Indices(bool ATendance) const {
        std::vector<std::size_t> r;
        for (std::size_t i = 0; i < Demandes.size(); ++i)
            if (Demandes[i].Tendance() == ATendance)
                r.push_back(i);
        return r;
    }
};

// A source with four measures chosen for their differences: ca and taux are better when higher,
// charges is not marked so, and nb has no comparison column. The comparison of ca is plainly
// "comparaison", the others carry the measure's name in front. With AEtat the source describes a
// current state instead of a period.
TTdbSource SourceRenduTest(const QString &ACode, bool AEtat = false) {
    TTdbSource s;
    s.Code = ACode;
    s.Fonction = QStringLiteral("tdb_") + ACode;
    s.Titre = QStringLiteral("Titre ") + ACode;
    s.Description = QStringLiteral("Description ") + ACode;
    // The order counts: ca is the first measure, the one an unknown measure falls back to.
    s.Colonnes = LireColonnes(QStringLiteral(
        R"([{"nom":"libelle"},{"nom":"ca","role":"mesure","format":"montant","plusMieux":true},)"
        R"({"nom":"comparaison","role":"comparaison","format":"montant"},)"
        R"({"nom":"charges","role":"mesure","format":"montant"},{"nom":"charges_comparaison","role":"comparaison"},)"
        R"({"nom":"taux","role":"mesure","format":"taux","plusMieux":true},{"nom":"taux_comparaison","role":"comparaison"},)"
        R"({"nom":"nb","role":"mesure","format":"nombre"}])"));
    // Adds to the same source the axes, the measures that can have an objective and the 0.9
    // coverage level the card cases compare with. The month axis is what allows a trend.
    LireParametresSource(
        QStringLiteral(R"({"axes":["mois","client"],"objectifs":["ca"],"seuilCouverture":0.9})"), s);
    s.Etat = AEtat;
    return s;
}

// An indicator card with neither objective, trend nor thresholds; the tests switch on what they
// need.
TTdbElement CarteRenduTest(const QString &AMesure = QStringLiteral("ca"),
                           const QString &ASource = QStringLiteral("ventes")) {
    TTdbElement e;
    e.TypeElement = teKpi;
    e.Source = ASource;
    e.Mesure = AMesure;
    e.Largeur = 4;
    return e;
}

// Cells are given flat, row after row, and the number of names sets the width: four names with
// eight cells make two rows. An empty list of cells is a result without rows.
TTdbResultatPtr ResultatRenduTest(const QStringList &ANoms, std::vector<QVariant> ACellules) {
    return std::make_shared<const TTdbResultat>(ANoms, std::move(ACellules));
}

class TdbRenduTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order is relied upon: the trend test replaces the source at index 1.
        Services.Sources = {SourceRenduTest(QStringLiteral("ventes")),
                            SourceRenduTest(QStringLiteral("stock"), true)};
        Fenetre.resize(1100, 700);
        Rangee = Layout->Root()->AddLigne(QStringLiteral("Rangee0"));
        // The third argument puts the fake in place of the real catalogue and engine.
        Rendu = std::make_unique<TTdbRendu>(nullptr, Layout, &Services);
    }
    // The renderer goes while the layout, the services and the error recorder are still alive,
    // since members are destroyed only after TearDown.
    void TearDown() override { Rendu.reset(); }

    // The element belongs to the renderer: the pointer is dead after Vider.
    TTdbElementAffiche *Creer(const TTdbElement &AElement) {
        return Rendu->CreerElement(Rangee, AElement, tcN1);
    }
    // A missing item gives a text no card shows, so a comparison fails with a readable message
    // instead of a crash.
    static QString Texte(const TLayoutItem *AItem) {
        return AItem ? AItem->Caption() : QStringLiteral("<aucun>");
    }
    // A missing item counts as hidden; a test that cares about the difference must check the
    // pointer itself.
    static bool Visible(const TLayoutItem *AItem) { return AItem && AItem->Visible(); }

    // Declared before Rendu, which keeps a pointer to it.
    TServicesRenduTest Services;
    TErreursEnregistrees Erreurs;
    QWidget Fenetre;
    // Owned by Fenetre through Qt's parent link, so it is not deleted here.
    TLayoutControl *Layout = new TLayoutControl(&Fenetre);
    TLayoutGroup *Rangee = nullptr;
    std::unique_ptr<TTdbRendu> Rendu;
    TTdbParametres Globaux;
};

const QStringList NomsCaRenduTest = {QStringLiteral("ca"), QStringLiteral("comparaison"),
                                     QStringLiteral("charges"), QStringLiteral("charges_comparaison")};

TEST_F(TdbRenduTest, TwoCardsOnOneSourceShareOneRequestWhateverTheirMeasure) {
    TTdbElementAffiche *a = Creer(CarteRenduTest(QStringLiteral("ca")));
    TTdbElementAffiche *b = Creer(CarteRenduTest(QStringLiteral("charges")));
    ASSERT_TRUE(a && b);
    Rendu->CalculerTout(Globaux);
    // The measure is not part of what identifies a request: the answer holds all the columns and
    // each card picks its own.
    ASSERT_EQ(Services.Demandes.size(), 1u);
    EXPECT_EQ(Services.Demandes[0].Source, QStringLiteral("ventes"));
    for (TTdbElementAffiche *e : {a, b}) {
        EXPECT_EQ(Texte(e->LblEtat), QStringLiteral("Calcul en cours…"));
        EXPECT_TRUE(Visible(e->LblEtat));
        EXPECT_EQ(e->LblEtat->LookAndFeel(), Rendu->LafGris());
        // A waiting element has no result to hand out yet.
        EXPECT_FALSE(Rendu->ResultatElement(e));
    }
    // One answer serves both cards: 1500 is read from "ca" by the first, 300 from "charges" by the
    // second.
    Services.Repondre(0, ResultatRenduTest(NomsCaRenduTest, {1500.0, 1000.0, 300.0, 200.0}));
    EXPECT_EQ(Texte(a->LblValeur), FormaterValeur(tfMontant, 1500.0));
    EXPECT_EQ(Texte(b->LblValeur), FormaterValeur(tfMontant, 300.0));
    for (TTdbElementAffiche *e : {a, b}) {
        EXPECT_FALSE(Visible(e->LblEtat));
        // The empty handle is what marks the element as no longer waiting.
        EXPECT_FALSE(e->Calcul);
        ASSERT_TRUE(Rendu->ResultatElement(e));
        EXPECT_EQ(Rendu->ResultatElement(e)->NombreLignes(), 1);
    }
}

TEST_F(TdbRenduTest, ASupersededResultIsCachedNotShownAndServesTheOldPeriodAgain) {
    TTdbElementAffiche *a = Creer(CarteRenduTest());
    Globaux.Periode = tpMoisEnCours;
    Rendu->Calculer(a, Globaux);
    TTdbParametres annee = Globaux;
    annee.Periode = tpAnnee;
    // Same element, other period: the second call replaces what the element waits for, but the
    // first request keeps running.
    Rendu->Calculer(a, annee); // while the month still runs
    ASSERT_EQ(Services.Demandes.size(), 2u);
    // The element remembers the latest parameters, by which a late result can be told from the
    // expected one.
    EXPECT_TRUE(a->Parametres.VersJson().contains(QStringLiteral("\"annee\"")));

    // The older request answers first. Its 111 goes to the cache under the month's parameters
    // while the card goes on waiting for the year.
    Services.Repondre(0, ResultatRenduTest({QStringLiteral("ca")}, {111.0}));
    EXPECT_EQ(Texte(a->LblEtat), QStringLiteral("Calcul en cours…")) << "the month's result is not shown";
    EXPECT_FALSE(Visible(a->LblValeur));
    Services.Repondre(1, ResultatRenduTest({QStringLiteral("ca")}, {999.0}));
    EXPECT_EQ(Texte(a->LblValeur), FormaterValeur(tfMontant, 999.0));

    // back to the month: at once, without a request and without "Calcul en cours…"
    Rendu->Calculer(a, Globaux);
    // Still two requests: the 111 put aside earlier is found again for the month.
    EXPECT_EQ(Services.Demandes.size(), 2u);
    EXPECT_FALSE(a->Calcul);
    EXPECT_FALSE(Visible(a->LblEtat));
    EXPECT_EQ(Texte(a->LblValeur), FormaterValeur(tfMontant, 111.0));

    // a refresh reads again, even what was cached
    Rendu->ViderCache();
    Rendu->CalculerTout(Globaux);
    EXPECT_EQ(Services.Demandes.size(), 3u);
    EXPECT_EQ(Texte(a->LblEtat), QStringLiteral("Calcul en cours…"));
    EXPECT_EQ(Texte(a->LblValeur), FormaterValeur(tfMontant, 111.0)) << "the card keeps what it showed";
}

TEST_F(TdbRenduTest, CancelledCalculationsDeliverNothing) {
    TTdbElement avecTendance = CarteRenduTest();
    avecTendance.Tendance = true;
    TTdbElementAffiche *a = Creer(avecTendance);
    // One card, two requests: its figures and its trend are asked for separately.
    Rendu->CalculerTout(Globaux);
    ASSERT_EQ(Services.Principales().size(), 1u);
    ASSERT_EQ(Services.Tendances().size(), 1u);
    // ViderCache cancels the engine's handle: the element keeps waiting
    Rendu->ViderCache();
    EXPECT_TRUE(Services.Demandes[Services.Principales()[0]].Calcul->Annule());
    // The engine may finish after the cancellation. Such an outcome is dropped, so the card still
    // shows its waiting text and not 5.
    Services.Repondre(Services.Principales()[0], ResultatRenduTest({QStringLiteral("ca")}, {5.0}));
    EXPECT_EQ(Texte(a->LblEtat), QStringLiteral("Calcul en cours…"));

    // Vider frees the elements and cancels what they wait for, trend included
    Rendu->CalculerTout(Globaux);
    const std::size_t tendance = Services.Tendances().back();
    Rendu->Vider();
    EXPECT_TRUE(Rendu->Elements().empty());
    EXPECT_EQ(Rangee->Count(), 0);
    EXPECT_TRUE(Services.Demandes[tendance].Calcul->Annule());
    // Each request is answered once more, now that the elements are freed. A callback that still
    // ran would reach a destroyed element, so nothing may be delivered and no error may be
    // recorded.
    for (std::size_t i = 0; i < Services.Demandes.size(); ++i)
        Services.Repondre(i, ResultatRenduTest({QStringLiteral("ca"), QStringLiteral("libelle")},
                                               {1.0, QStringLiteral("x")}));
    EXPECT_TRUE(Erreurs.Rapports.isEmpty());
}

TEST_F(TdbRenduTest, UnknownTypeOrMissingSourceMakesNoGroup) {
    TTdbElement inconnu = CarteRenduTest();
    inconnu.Inconnu = true;
    // An unknown type is refused even though its source exists.
    EXPECT_FALSE(Creer(inconnu));
    EXPECT_FALSE(Creer(CarteRenduTest(QStringLiteral("ca"), QStringLiteral("absente"))));
    // A refusal must leave no empty group behind in the row.
    EXPECT_EQ(Rangee->Count(), 0);
    EXPECT_TRUE(Rendu->Elements().empty());

    // a known one: its group in the row, titled by the source, hinted by its description, 4 twelfths wide
    TTdbElementAffiche *a = Creer(CarteRenduTest(QStringLiteral("inconnue")));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Mesure, QStringLiteral("ca")) << "an unknown measure falls back to the first";
    EXPECT_EQ(Rangee->Count(), 1);
    EXPECT_TRUE(Rangee->Wrap());
    EXPECT_EQ(a->Groupe->Caption(), QStringLiteral("Titre ventes"));
    EXPECT_EQ(a->Groupe->Hint(), QStringLiteral("Description ventes"));
    // The card's Largeur of 4 becomes a size of 360.
    EXPECT_EQ(a->Groupe->Size(), 360);
    TTdbElement titre = CarteRenduTest();
    titre.Titre = QStringLiteral("Mon chiffre");
    // The element's own title takes precedence over the source's.
    EXPECT_EQ(Creer(titre)->Groupe->Caption(), QStringLiteral("Mon chiffre"));
}

TEST_F(TdbRenduTest, ErrorsShowOnTheElementAndHideTheCard) {
    TTdbElement objectif = CarteRenduTest();
    objectif.Objectif = true;
    TTdbElementAffiche *a = Creer(objectif);
    Rendu->CalculerTout(Globaux);
    // First a complete card, so that the failure below has something to hide.
    Services.Repondre(0,
                      ResultatRenduTest({QStringLiteral("ca"), QStringLiteral("objectif")}, {50.0, 100.0}));
    ASSERT_TRUE(Visible(a->LblValeur) && Visible(a->ItmJauge));

    // The parameters do not change, so the good result would otherwise come back from the cache
    // and the failing request would never be made.
    Rendu->ViderCache();
    Rendu->CalculerTout(Globaux);
    // The text is cut in two ways. The label takes the first line without its severity prefix; the
    // hint keeps prefix and further lines, with Windows line ends, and stops before CONTEXT.
    Services.Repondre(
        1, nullptr,
        QStringLiteral("ERREUR:  relation « x » inexistante\nLINE 1: select\nCONTEXT:  fonction tdb_ventes"));
    EXPECT_EQ(Texte(a->LblEtat), QStringLiteral("Calcul impossible : relation « x » inexistante"));
    EXPECT_EQ(a->LblEtat->Hint(), QStringLiteral("ERREUR:  relation « x » inexistante\r\nLINE 1: select"));
    EXPECT_EQ(a->LblEtat->LookAndFeel(), Rendu->LafAlerte());
    for (const TLayoutItem *i :
         {a->LblValeur, a->LblVariation, a->LblDetail, a->LblInfo, a->LblObjectif, a->ItmJauge})
        EXPECT_FALSE(Visible(i));
    // The keys of the earlier result go too, so that they cannot be taken for those of a current
    // one.
    EXPECT_TRUE(a->Cles.isEmpty());
    EXPECT_FALSE(a->Calcul);

    // a calculation that cannot start: the same state, the other elements go on
    TTdbElementAffiche *b = Creer(CarteRenduTest(QStringLiteral("nb"), QStringLiteral("stock")));
    // From here on LancerCalcul throws. The exception must be caught inside Calculer and end up on
    // the element like a server error.
    Services.ErreurLancement = QStringLiteral("Source de tableau de bord invalide : stock");
    Rendu->Calculer(b, Globaux);
    EXPECT_EQ(Texte(b->LblEtat),
              QStringLiteral("Calcul impossible : Source de tableau de bord invalide : stock"));
    // A text without severity prefix or further lines is shown whole in both places.
    EXPECT_EQ(b->LblEtat->Hint(), QStringLiteral("Source de tableau de bord invalide : stock"));
    // Nothing was started, so the element must not be left waiting.
    EXPECT_FALSE(b->Calcul);

    // the next result makes the card whole again
    Services.ErreurLancement.clear();
    Rendu->ViderCache();
    Rendu->Calculer(a, Globaux);
    // The refused start left no request, so the last one is the one just made for the first card.
    Services.Repondre(Services.Demandes.size() - 1,
                      ResultatRenduTest({QStringLiteral("ca"), QStringLiteral("objectif")}, {50.0, 100.0}));
    EXPECT_FALSE(Visible(a->LblEtat));
    // The hint must be emptied as well, or the old error would stay on a card that is right again.
    EXPECT_EQ(a->LblEtat->Hint(), QString());
    EXPECT_TRUE(Visible(a->LblValeur) && Visible(a->LblObjectif) && Visible(a->ItmJauge));
}

TEST_F(TdbRenduTest, ChartsAndTablesShowTheResultWarning) {
    TTdbElement tableau = CarteRenduTest();
    tableau.TypeElement = teTableau;
    tableau.Axe = QStringLiteral("client");
    // Axis, limit and the grouping of the rest belong to the element, not to the global
    // parameters; the checks below see them arrive in the request.
    tableau.Top = 5;
    tableau.Autres = true;
    TTdbElementAffiche *t = Creer(tableau);
    ASSERT_TRUE(t);
    Rendu->Calculer(t, Globaux);
    ASSERT_EQ(Services.Demandes.size(), 1u);
    EXPECT_EQ(Services.Demandes[0].Parametres.Axe, QStringLiteral("client"));
    EXPECT_EQ(Services.Demandes[0].Parametres.Top, 5);
    EXPECT_TRUE(Services.Demandes[0].Parametres.Autres);
    // Four names and eight cells, hence two rows. The warning stands in the first row only, and
    // that is enough for it to be shown.
    Services.Repondre(
        0, ResultatRenduTest({QStringLiteral("cle"), QStringLiteral("libelle"), QStringLiteral("ca"),
                              QStringLiteral("avertissement")},
                             {QStringLiteral("c1"), QStringLiteral("Client 1"), 10.0,
                              QStringLiteral("Coût inconnu pour 2 article(s)"), QStringLiteral("~autres"),
                              QStringLiteral("Autres"), 5.0, QString()}));
    // Keys and labels are kept by row and in parallel. The grouped rest has its own key,
    // "~autres", and takes a row like the others.
    EXPECT_EQ(t->Cles, (QStringList{QStringLiteral("c1"), QStringLiteral("~autres")}));
    EXPECT_EQ(t->Libelles, (QStringList{QStringLiteral("Client 1"), QStringLiteral("Autres")}));
    EXPECT_EQ(Texte(t->LblEtat), QStringLiteral("Coût inconnu pour 2 article(s)"));
    EXPECT_EQ(t->LblEtat->LookAndFeel(), Rendu->LafAlerte());
    // On a successful card the state line is hidden; here it stays visible because it carries the
    // warning.
    EXPECT_TRUE(Visible(t->LblEtat));
}

// Written without the fixture, whose layout belongs to a window: here the layout has no parent and
// the test decides when it dies. The services are declared first, so they outlive the renderer.
TEST(TdbRenduHote, ARendererFreedAfterItsLayoutLeavesItAlone) {
    TServicesRenduTest services;
    services.Sources = {SourceRenduTest(QStringLiteral("ventes"))};
    auto *layout = new TLayoutControl;
    TLayoutGroup *rangee = layout->Root()->AddLigne(QStringLiteral("Rangee0"));
    auto rendu = std::make_unique<TTdbRendu>(nullptr, layout, &services);
    TTdbElement carte = CarteRenduTest();
    carte.Tendance = true;
    ASSERT_TRUE(rendu->CreerElement(rangee, carte, tcN1));
    rendu->CalculerTout(TTdbParametres());
    delete layout; // the host's window frees its children in their order
    // With the layout gone there is nothing to search, and the call must answer without touching
    // it.
    EXPECT_EQ(rendu->ElementAuPoint(QPoint(1, 1)), nullptr);
    // The destructor must not free groups that went with the layout, yet it still has to cancel
    // both pending requests.
    rendu.reset();
    ASSERT_EQ(services.Demandes.size(), 2u);
    for (const TDemandeRenduTest &d : services.Demandes)
        EXPECT_TRUE(d.Calcul->Annule()) << "the card's figures and its trend are no longer awaited";
}

// ---- the indicator card on a table of results

struct TCasCarte {
    // Cases are filled by position, so the order of these fields is the order of the values in
    // each brace list; a new field belongs at the end. A case stops at the last field it needs and
    // the defaults cover the rest: grey look, no detail, no gauge, no info line.
    const char *nom = "";
    QString mesure{};
    bool etat = false;
    TTdbComparaison comparaison = tcN1;
    bool objectif = false;
    QStringList noms{};
    std::vector<QVariant> cellules{};
    QString valeur{};
    QString variation{};
    // Used as an index into the array of looks in the loop, so both must stay in the same order.
    enum { gris, hausse, baisse } look = gris;
    QString detail{}; // empty: hidden
    QString objectifTexte{};
    // Fill of the bar, at most 100; the text beside it is separate because it can go beyond.
    int jauge = -1; // -1: hidden
    QString jaugeTexte{};
    QString info{}; // empty: hidden
    // Chooses between the alert look and the grey one; it is looked at only when an info text is
    // expected.
    bool infoAlerte = false;
};

QString MontantCarte(double v) {
    return FormaterValeur(tfMontant, v);
}

TEST_F(TdbRenduTest, CardLinesFollowTheResult) {
    // The arrow follows the sign of the difference, the colour follows its meaning. From 100000 to
    // 120000 both measures show ▲ +20.0 %, but ca takes the look of a rise and charges that of a
    // fall. 100.004 against 100 is still an upward move, yet too small to be coloured. Against 0
    // no percentage exists, so "n.s." stands beside the difference of 50. A rate is compared in
    // points: 0.30 - 0.25 gives +5.0 pt.
    const QString ca = QStringLiteral("ca"), cmp = QStringLiteral("comparaison");
    // An objective needs a value other than 0; when it is missing or 0 the line says that none was
    // entered and the gauge is hidden. With 137 against 100 the bar stops at 100 while its text
    // says 137 %; with 45.6 against 100 the bar is rounded to 46, and the line keeps 45.6 %.
    const QStringList caCmp = {ca, cmp};
    // The info line is put together in an order of precedence. A warning replaces everything. A
    // margin rate replaces the origin text, which is matched with its exact case. The amount over
    // 90 days comes before the origin and vanishes when nearly 0. Coverage is compared with the
    // source's 0.9: 0.8 gives the long text in the alert look, 0.95 the short grey one, and a
    // turnover of 0 removes it.
    const TCasCarte cas[] = {
        {"more is better, up 20 %",
         ca,
         false,
         tcN1,
         false,
         caCmp,
         {120000.0, 100000.0},
         MontantCarte(120000),
         QStringLiteral("▲ +20.0 % (+") + MontantCarte(20000) + QStringLiteral(") par rapport à N-1"),
         TCasCarte::hausse,
         QStringLiteral("Même période N-1 : ") + MontantCarte(100000)},
        {"less is better, up 20 %",
         QStringLiteral("charges"),
         false,
         tcPrecedente,
         false,
         {QStringLiteral("charges"), QStringLiteral("charges_comparaison")},
         {120000.0, 100000.0},
         MontantCarte(120000),
         QStringLiteral("▲ +20.0 % (+") + MontantCarte(20000) + QStringLiteral(") par rapport à Précédente"),
         TCasCarte::baisse,
         QStringLiteral("Période précédente : ") + MontantCarte(100000)},
        {"down",
         ca,
         false,
         tcN1,
         false,
         caCmp,
         {80.0, 100.0},
         MontantCarte(80),
         QStringLiteral("▼ -20.0 % (") + MontantCarte(-20) + QStringLiteral(") par rapport à N-1"),
         TCasCarte::baisse,
         QStringLiteral("Même période N-1 : ") + MontantCarte(100)},
        {"difference under half a cent: grey, not level",
         ca,
         false,
         tcN1,
         false,
         caCmp,
         {100.004, 100.0},
         MontantCarte(100.004),
         QStringLiteral("▲ +0.0 % (+") + MontantCarte(0.004) + QStringLiteral(") par rapport à N-1"),
         TCasCarte::gris,
         QStringLiteral("Même période N-1 : ") + MontantCarte(100)},
        {"level",
         ca,
         false,
         tcN1,
         false,
         caCmp,
         {100.0, 100.0},
         MontantCarte(100),
         QStringLiteral("= 0.0 % (") + MontantCarte(0) + QStringLiteral(") par rapport à N-1"),
         TCasCarte::gris,
         QStringLiteral("Même période N-1 : ") + MontantCarte(100)},
        {"compared with 0",
         ca,
         false,
         tcN1,
         false,
         caCmp,
         {50.0, 0.0},
         MontantCarte(50),
         QStringLiteral("▲ n.s. (+") + MontantCarte(50) + QStringLiteral(") par rapport à N-1"),
         TCasCarte::hausse,
         QStringLiteral("Même période N-1 : ") + MontantCarte(0)},
        {"a rate moves in points",
         QStringLiteral("taux"),
         false,
         tcN1,
         false,
         {QStringLiteral("taux"), QStringLiteral("taux_comparaison")},
         {0.30, 0.25},
         FormaterValeur(tfTaux, 0.30),
         QStringLiteral("▲ +5.0 pt par rapport à N-1"),
         TCasCarte::hausse,
         QStringLiteral("Même période N-1 : ") + FormaterValeur(tfTaux, 0.25)},
        {"a state",
         QStringLiteral("nb"),
         true,
         tcN1,
         false,
         {QStringLiteral("nb")},
         {12.0},
         FormaterValeur(tfNombre, 12.0),
         QStringLiteral("État actuel, exercice en cours")},
        {"no comparison asked",
         ca,
         false,
         tcAucune,
         false,
         caCmp,
         {10.0, 5.0},
         MontantCarte(10),
         QStringLiteral("Sans comparaison")},
        {"a measure without comparison column",
         QStringLiteral("nb"),
         false,
         tcN1,
         false,
         {QStringLiteral("nb")},
         {3.0},
         FormaterValeur(tfNombre, 3.0),
         QStringLiteral("Pas de comparaison pour cette mesure")},
        {"no row",
         ca,
         false,
         tcN1,
         true,
         caCmp,
         {},
         QStringLiteral("—"),
         QStringLiteral("Pas de comparaison pour cette mesure"),
         TCasCarte::gris,
         QString(),
         QStringLiteral("Aucun objectif saisi pour cette période")},
        {"objective 0",
         ca,
         false,
         tcAucune,
         true,
         {ca, QStringLiteral("objectif")},
         {10.0, 0.0},
         MontantCarte(10),
         QStringLiteral("Sans comparaison"),
         TCasCarte::gris,
         QString(),
         QStringLiteral("Aucun objectif saisi pour cette période")},
        {"objective missing",
         ca,
         false,
         tcAucune,
         true,
         {ca, QStringLiteral("objectif")},
         {10.0, QVariant()},
         MontantCarte(10),
         QStringLiteral("Sans comparaison"),
         TCasCarte::gris,
         QString(),
         QStringLiteral("Aucun objectif saisi pour cette période")},
        {"ratio 1.37",
         ca,
         false,
         tcAucune,
         true,
         {ca, QStringLiteral("objectif")},
         {137.0, 100.0},
         MontantCarte(137),
         QStringLiteral("Sans comparaison"),
         TCasCarte::gris,
         QString(),
         QStringLiteral("Objectif à date : ") + MontantCarte(100) + QStringLiteral(" — réalisé à 137.0 %"),
         100,
         QStringLiteral("137 %")},
        {"ratio 0.456",
         ca,
         false,
         tcAucune,
         true,
         {ca, QStringLiteral("objectif")},
         {45.6, 100.0},
         MontantCarte(45.6),
         QStringLiteral("Sans comparaison"),
         TCasCarte::gris,
         QString(),
         QStringLiteral("Objectif à date : ") + MontantCarte(100) + QStringLiteral(" — réalisé à 45.6 %"),
         46,
         QStringLiteral("46 %")},
        {"origin",
         ca,
         false,
         tcAucune,
         false,
         {ca, QStringLiteral("origine")},
         {1.0, QStringLiteral("livre")},
         MontantCarte(1),
         QStringLiteral("Sans comparaison"),
         TCasCarte::gris,
         QString(),
         QString(),
         -1,
         QString(),
         QStringLiteral("CA livré (documents rattachés au stock)")},
        {"unknown origin",
         ca,
         false,
         tcAucune,
         false,
         {ca, QStringLiteral("origine")},
         {1.0, QStringLiteral("Livre")},
         MontantCarte(1),
         QStringLiteral("Sans comparaison")},
        {"over 90 days before the origin",
         ca,
         false,
         tcAucune,
         false,
         {ca, QStringLiteral("origine"), QStringLiteral("plus90")},
         {1.0, QStringLiteral("tiers"), 250.0},
         MontantCarte(1),
         QStringLiteral("Sans comparaison"),
         TCasCarte::gris,
         QString(),
         QString(),
         -1,
         QString(),
         QStringLiteral("Dont plus de 90 jours : ") + MontantCarte(250) +
             QStringLiteral(
                 " ; Ancienneté par tiers (plus ancien impayé) : recalculer les comptes pour l'avoir par "
                 "facture")},
        {"over 90 days nearly 0",
         ca,
         false,
         tcAucune,
         false,
         {ca, QStringLiteral("plus90")},
         {1.0, 0.004},
         MontantCarte(1),
         QStringLiteral("Sans comparaison")},
        {"margin rate replaces the text",
         ca,
         false,
         tcAucune,
         false,
         {ca, QStringLiteral("origine"), QStringLiteral("taux")},
         {1.0, QStringLiteral("documents"), 0.125},
         MontantCarte(1),
         QStringLiteral("Sans comparaison"),
         TCasCarte::gris,
         QString(),
         QString(),
         -1,
         QString(),
         QStringLiteral("Taux de marge : 12.5 %")},
        {"coverage under the level",
         ca,
         false,
         tcAucune,
         false,
         {ca, QStringLiteral("taux"), QStringLiteral("couverture"), QStringLiteral("ht")},
         {1.0, 0.2, 0.8, 500.0},
         MontantCarte(1),
         QStringLiteral("Sans comparaison"),
         TCasCarte::gris,
         QString(),
         QString(),
         -1,
         QString(),
         QStringLiteral(
             "Taux de marge : 20.0 % ; coût connu pour 80.0 % du CA livré : marge partielle, des lignes "
             "vendues n'ont pas de coût (CUMP)"),
         true},
        {"coverage over the level",
         ca,
         false,
         tcAucune,
         false,
         {ca, QStringLiteral("couverture")},
         {1.0, 0.95},
         MontantCarte(1),
         QStringLiteral("Sans comparaison"),
         TCasCarte::gris,
         QString(),
         QString(),
         -1,
         QString(),
         QStringLiteral("coût connu pour 95.0 % du CA livré")},
        {"coverage without turnover",
         ca,
         false,
         tcAucune,
         false,
         {ca, QStringLiteral("couverture"), QStringLiteral("ht")},
         {1.0, 0.8, 0.0},
         MontantCarte(1),
         QStringLiteral("Sans comparaison")},
        {"warning wins",
         ca,
         false,
         tcAucune,
         false,
         {ca, QStringLiteral("taux"), QStringLiteral("avertissement")},
         {1.0, 0.2, QStringLiteral("Coût inconnu")},
         MontantCarte(1),
         QStringLiteral("Sans comparaison"),
         TCasCarte::gris,
         QString(),
         QString(),
         -1,
         QString(),
         QStringLiteral("Coût inconnu"),
         true},
    };
    for (const TCasCarte &c : cas) {
        SCOPED_TRACE(c.nom);
        // All three are needed for each case to start alone. Several cases ask for the same
        // parameters, so the cache would answer with the previous case's figures, and the emptied
        // list makes the new request number 0.
        Rendu->Vider();
        Rendu->ViderCache();
        Services.Demandes.clear();
        TTdbElement e = CarteRenduTest(c.mesure, c.etat ? QStringLiteral("stock") : QStringLiteral("ventes"));
        e.Objectif = c.objectif;
        TTdbElementAffiche *a = Creer(e);
        ASSERT_TRUE(a);
        TTdbParametres g;
        // This comparison decides the lines checked below, even though Creer made the card with
        // tcN1.
        g.Comparaison = c.comparaison;
        Rendu->Calculer(a, g);
        ASSERT_EQ(Services.Demandes.size(), 1u);
        Services.Repondre(0, ResultatRenduTest(c.noms, c.cellules));
        EXPECT_EQ(Texte(a->LblValeur), c.valeur);
        EXPECT_EQ(Texte(a->LblVariation), c.variation);
        TLayoutLookAndFeel *const looks[] = {Rendu->LafGris(), Rendu->LafHausse(), Rendu->LafBaisse()};
        EXPECT_EQ(a->LblVariation->LookAndFeel(), looks[c.look]);
        // An empty expectation means the line is hidden; its caption is then left unchecked.
        EXPECT_EQ(Visible(a->LblDetail), !c.detail.isEmpty());
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(Texte(a->LblDetail), c.detail);
        }
        // The line appears whenever the card asks for an objective, even if the result has none;
        // only the gauge depends on the value.
        EXPECT_EQ(Visible(a->LblObjectif), c.objectif);
        if (c.objectif) {
            EXPECT_EQ(Texte(a->LblObjectif), c.objectifTexte);
        }
        EXPECT_EQ(Visible(a->ItmJauge), c.jauge >= 0);
        if (c.jauge >= 0) {
            EXPECT_EQ(a->Jauge->value(), c.jauge);
            EXPECT_EQ(a->Jauge->text(), c.jaugeTexte);
        }
        EXPECT_EQ(Visible(a->LblInfo), !c.info.isEmpty());
        // Compared even when the line is hidden: the text must be empty then, not left over.
        EXPECT_EQ(Texte(a->LblInfo), c.info);
        if (!c.info.isEmpty()) {
            EXPECT_EQ(a->LblInfo->LookAndFeel(), c.infoAlerte ? Rendu->LafAlerte() : Rendu->LafGris());
        }
    }
}

TEST_F(TdbRenduTest, TheValueTakesTheColourOfItsObjectiveOrThresholds) {
    TTdbElement objectif = CarteRenduTest();
    objectif.Objectif = true;
    TTdbElement seuils = CarteRenduTest(QStringLiteral("charges"));
    // A level of 1000 on a measure where less is better: the 1500 given below lies beyond it and
    // turns the value red.
    seuils.SeuilRouge = 1000;
    TTdbElementAffiche *o = Creer(objectif);
    TTdbElementAffiche *s = Creer(seuils);
    TTdbElementAffiche *n = Creer(CarteRenduTest(QStringLiteral("nb")));
    Rendu->CalculerTout(Globaux);
    // Three cards but two requests: the first asks for an objective, the other two ask for the
    // same thing and share.
    ASSERT_EQ(Services.Demandes.size(), 2u) << "the objective is part of the request";
    Services.Repondre(0,
                      ResultatRenduTest({QStringLiteral("ca"), QStringLiteral("objectif")}, {95.0, 100.0}));
    Services.Repondre(1, ResultatRenduTest({QStringLiteral("charges"), QStringLiteral("nb")}, {1500.0, 2.0}));
    // 95 for an objective of 100 is close but short, which gives orange.
    EXPECT_EQ(o->LblValeur->LookAndFeel(), Rendu->LafValeurs(tcoOrange));
    EXPECT_EQ(o->Jauge->styleSheet().contains(Rendu->Couleur(tcoOrange).name()), true);
    EXPECT_EQ(s->LblValeur->LookAndFeel(), Rendu->LafValeurs(tcoRouge));
    // Neither objective nor level: the value keeps the neutral look, although its result is shared
    // with the red card.
    EXPECT_EQ(n->LblValeur->LookAndFeel(), Rendu->LafValeur());
    EXPECT_EQ(Rendu->LafValeurs(tcoAucune), Rendu->LafValeur());
    // The next lines pin exact colours and font sizes, so a change of theme in the renderer has to
    // be made here as well.
    EXPECT_EQ(Rendu->LafValeurs(tcoVert)->CaptionColor(), QColor(0x2E, 0x7D, 0x32));
    EXPECT_EQ(Rendu->LafBaisse()->CaptionColor(), QColor(0xC6, 0x28, 0x28));
    EXPECT_EQ(Rendu->LafAlerte()->CaptionColor(), QColor(0xE6, 0x51, 0x00));
    EXPECT_EQ(Rendu->LafValeur()->CaptionFont().pixelSize(), 26);
    EXPECT_TRUE(Rendu->LafValeur()->CaptionFont().bold());
    EXPECT_EQ(Rendu->LafHausse()->CaptionFont().pixelSize(), 12);
    EXPECT_TRUE(Rendu->LafGris()->UseDefaultFont());
    // Checks that the look gets as far as the Qt label's palette and is not just assigned to the
    // layout item.
    EXPECT_EQ(o->LblValeur->CaptionLabel()->palette().color(QPalette::WindowText), Rendu->Couleur(tcoOrange));
}

// ---- the trend

TEST_F(TdbRenduTest, TheTrendIsItsOwnRequestAndShowsFromTwoMonths) {
    TTdbElement tendance = CarteRenduTest();
    tendance.Tendance = true;
    tendance.Objectif = true;
    TTdbElementAffiche *a = Creer(tendance);
    TTdbElementAffiche *b = Creer(tendance);
    TTdbElement sansAxe = tendance;
    sansAxe.Source = QStringLiteral("stock");
    sansAxe.Mesure = QStringLiteral("nb");
    TTdbSource stock = Services.Sources[1];
    stock.Axes.clear();
    // The source must be changed before the card is created, since whether there is a trend is
    // settled at creation.
    Services.Sources[1] = stock;
    EXPECT_FALSE(Creer(sansAxe)->Tendance) << "a source without the month axis has no trend";
    ASSERT_TRUE(a->Tendance && b->Tendance);
    // The chart exists from the start but stays hidden until a result with enough months arrives.
    EXPECT_FALSE(Visible(a->ItmTendance));

    Globaux.Magasins = {TGUID::New()};
    // The two cards are calculated one by one, which leaves the third, without a trend, out of the
    // counts.
    Rendu->Calculer(a, Globaux);
    Rendu->Calculer(b, Globaux);
    // two cards, one shared main request, two trend requests of the same key
    ASSERT_EQ(Services.Principales().size(), 1u);
    ASSERT_EQ(Services.Tendances().size(), 2u);
    // A reference into Demandes: it dies when the vector grows, so it is read before any further
    // request is made.
    const TTdbParametres &t = Services.Demandes[Services.Tendances()[0]].Parametres;
    // The trend sets its own period and drops comparison and objective, but keeps the filter on
    // shops; the main request below still carries the objective's measure.
    EXPECT_EQ(t.Periode, tp12MoisGlissants);
    EXPECT_EQ(t.Comparaison, tcAucune);
    EXPECT_TRUE(t.ObjectifSource.isEmpty());
    EXPECT_EQ(t.Magasins, Globaux.Magasins);
    EXPECT_TRUE(Services.Demandes[Services.Principales()[0]].Parametres.ObjectifMesure ==
                QStringLiteral("ca"));

    const QStringList noms = {QStringLiteral("libelle"), QStringLiteral("ca")};
    Services.Repondre(Services.Principales()[0], ResultatRenduTest({QStringLiteral("ca")}, {10.0}));
    // A single row is stored in the cache like any other result, yet it is not drawn.
    Services.Repondre(Services.Tendances()[0], ResultatRenduTest(noms, {QStringLiteral("janv."), 10.0}));
    EXPECT_FALSE(Visible(a->ItmTendance)) << "one month is no trend";
    Services.Repondre(Services.Tendances()[1], nullptr, QStringLiteral("ERREUR: échec"));
    EXPECT_FALSE(Visible(b->ItmTendance));
    // The card's own figures arrived, so its state line stays hidden despite the failed trend.
    EXPECT_FALSE(Visible(b->LblEtat)) << "the trend's error is not shown";

    // the card again: the trend of the same key is in the cache now
    Rendu->Calculer(b, Globaux);
    // The second card's own trend request failed, but the first card's answer was cached under the
    // same key, so no new request is made. It holds one month, hence still no chart.
    EXPECT_EQ(Services.Tendances().size(), 2u);
    EXPECT_FALSE(Visible(b->ItmTendance));

    // Drops the one-month trend, which would otherwise be served again instead of the three months
    // below.
    Rendu->ViderCache();
    Rendu->Calculer(a, Globaux);
    Services.Repondre(Services.Tendances().back(),
                      ResultatRenduTest(noms, {QStringLiteral("janv."), 10.0, QStringLiteral("févr."), 30.0,
                                               QStringLiteral("mars"), 20.0}));
    EXPECT_TRUE(Visible(a->ItmTendance));
    ASSERT_EQ(a->SerieTendance->count(), 3);
    // A point's abscissa is the row's position and its ordinate the measure: the second row, févr.
    // with 30, becomes (1, 30).
    EXPECT_EQ(a->SerieTendance->at(1), QPointF(1, 30));
    EXPECT_EQ(a->SerieTendance->name(), QStringLiteral("12 derniers mois"));
    EXPECT_EQ(a->Tendance->maximumHeight(), 64);
    EXPECT_EQ(a->Tendance->minimumHeight(), 32);
}

// ---- hit testing and the host's events

TEST_F(TdbRenduTest, ElementsAreFoundUnderAPointAndByTheirControls) {
    QList<QObject *> doubles;
    // Keeps the controls in the order in which the renderer reports them, for the last check.
    Rendu->SetOnDblClick([&](QObject *c) { doubles << c; });
    TTdbElement objectif = CarteRenduTest();
    objectif.Objectif = true;
    objectif.Tendance = true;
    TTdbElementAffiche *a = Creer(objectif);
    TTdbElementAffiche *b = Creer(CarteRenduTest(QStringLiteral("nb")));
    Rendu->CalculerTout(Globaux);
    // The first main request belongs to the card created first; the second card is left waiting,
    // which must not prevent it from being found.
    Services.Repondre(Services.Principales()[0],
                      ResultatRenduTest({QStringLiteral("ca"), QStringLiteral("objectif")}, {1.0, 2.0}));
    // Positions exist only once the window is shown and laid out. The layout is sized by hand
    // because nothing else makes it follow the window, and the events must run before a position
    // is read.
    Fenetre.show();
    Layout->resize(Fenetre.size());
    QApplication::processEvents();

    const QWidget *ga = a->Groupe->Widget();
    // Middle of the card, 4 pixels above its lower edge, translated into the layout's coordinates,
    // which ElementAuPoint expects.
    const QPoint dansA = ga->mapTo(Layout, QPoint(ga->width() / 2, ga->height() - 4));
    EXPECT_EQ(Rendu->ElementAuPoint(dansA), a);
    const QPoint valeurA = a->LblValeur->Widget()->mapTo(Layout, QPoint(2, 2));
    EXPECT_EQ(Rendu->ElementAuPoint(valeurA), a) << "an item of the card leads to its group";
    const QWidget *gb = b->Groupe->Widget();
    EXPECT_EQ(Rendu->ElementAuPoint(gb->mapTo(Layout, QPoint(4, 4))), b);
    // The bottom right corner lies outside both cards.
    EXPECT_EQ(Rendu->ElementAuPoint(QPoint(Layout->width() - 2, Layout->height() - 2)), nullptr);

    // Inner controls and the group itself lead to the element; the layout that holds all the cards
    // leads to none.
    EXPECT_EQ(Rendu->ElementDe(a->Jauge), a);
    EXPECT_EQ(Rendu->ElementDe(a->Tendance), a);
    EXPECT_EQ(Rendu->ElementDe(b->Groupe.data()), b);
    EXPECT_EQ(Rendu->ElementDe(nullptr), nullptr);
    EXPECT_EQ(Rendu->ElementDe(Layout), nullptr);
    // Unlike ElementAuPoint, this takes a point in screen coordinates.
    EXPECT_EQ(Rendu->LigneAuPoint(a, a->Jauge, a->Jauge->mapToGlobal(QPoint(1, 1))), -1)
        << "cards have no rows";

    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // sendEvent delivers at once, so the list can be checked without running the event loop.
    QApplication::sendEvent(a->Jauge, &dbl);
    // A chart view receives mouse events on its viewport, but the control reported must be the
    // chart view, which ElementDe can map to its card.
    QApplication::sendEvent(a->Tendance->viewport(), &dbl);
    EXPECT_EQ(doubles, (QList<QObject *>{a->Jauge, a->Tendance}));
}

} // namespace
