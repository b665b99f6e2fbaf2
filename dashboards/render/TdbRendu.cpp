/*
 * Turns element definitions into groups of the layout and fills them with calculated results.
 * CreerElement builds the controls once; Calculer then merges the global parameters with the
 * element's own, forms a key and answers from the cache, joins a request in flight or starts one.
 * RecevoirResultat stores the result under that key and hands it to each element still waiting for
 * it, and AfficherResultat dispatches to the fill method of its type. Elements can vanish while a
 * request runs or a result is shown, so callbacks and loops check Existe first.
 */
#include "dashboards/render/TdbRendu.h"

#include "dashboards/render/TdbIndicateur.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/grid/GridPivot.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"

#include <QtCharts/QChartView>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QTableView>
#include <cmath>

namespace {

class TServicesRenduDossier final : public ITdbServicesRendu {
public:
    // The leading :: calls the free function of the same name; without it the method would call
    // itself.
    bool TrouverSource(const QString &ACode, TTdbSource &ASource) override {
        return ::TrouverSource(ACode, ASource);
    }
    ITdbCalculPtr LancerCalcul(const TTdbSource &ASource, const TTdbParametres &AParams,
                               TTdbFinCalcul AFin) override {
        return ::LancerCalcul(ASource, AParams, std::move(AFin));
    }
};

// The scale factor a control was last brought to, kept on the control (none: 100 %).
const char *const ProprieteEchelleRendu = "velmorEchelle";
// On a scroll area's viewport: the control whose events it carries.
const char *const ProprieteControleRendu = "velmorControleTdb";

// One update of the layout, ended however the block is left.
class TMiseAJourRendu {
public:
    // These blocks nest: CalculerTout holds one while Calculer and AfficherResultat open their
    // own. The layout is held by a QPointer, so if it is destroyed meanwhile, the closing call is
    // skipped.
    explicit TMiseAJourRendu(TLayoutControl *ALayout) : FLayout(ALayout) {
        if (FLayout)
            FLayout->BeginUpdate();
    }
    ~TMiseAJourRendu() {
        if (FLayout)
            FLayout->EndUpdate();
    }
    TMiseAJourRendu(const TMiseAJourRendu &) = delete;
    TMiseAJourRendu &operator=(const TMiseAJourRendu &) = delete;

private:
    QPointer<TLayoutControl> FLayout;
};

// Rounds to the nearest pixel, with the product taken in 64 bits so that it cannot overflow: 270
// at 3/2 gives 405. A zero denominator leaves the value unchanged.
int MulDivRendu(int AValeur, int ANumerateur, int ADenominateur) {
    if (ADenominateur == 0)
        return AValeur;
    return int(std::llround(double(qint64(AValeur) * ANumerateur) / double(ADenominateur)));
}

} // namespace

ITdbServicesRendu &ServicesRenduTdb() {
    static TServicesRenduDossier services;
    return services;
}

// ---- the element

TTdbElementAffiche::~TTdbElementAffiche() {
    // This cancels the element's own wait, not the shared request in FEnCours, which may serve
    // other elements and whose result is still cached.
    if (Calcul)
        Calcul->Annuler();
    if (CalculTendance)
        CalculTendance->Annuler();
    // The controls live in the group's items: freeing the group frees them.
    delete Groupe.data();
}

// ---- scale

void AjusterEchelle(QWidget *AControle, const TLayoutControl *ALayout) {
    if (!AControle || !ALayout)
        return;
    // The sizes are rescaled from the factor last applied, not from 100 %, so repeated calls do
    // not accumulate. The factor is stored as a QSize, numerator in width and denominator in
    // height. Going from 1/1 to 3/2 gives a = 3, b = 2 and a minimum width of 280 becomes 420;
    // going back gives 2 over 3, and 280 again.
    const QVariant v = AControle->property(ProprieteEchelleRendu);
    const QSize facteur = v.isValid() ? v.toSize() : QSize(1, 1);
    const qint64 a = qint64(ALayout->ScaleNumerator()) * facteur.height();
    const qint64 b = qint64(ALayout->ScaleDenominator()) * facteur.width();
    if (a < 1 || b <= 0 || a == b)
        return;
    // A maximum at QWIDGETSIZE_MAX means no limit and must stay so; shrinking it would turn it
    // into a real one.
    auto mettre = [&](int x) { return x >= QWIDGETSIZE_MAX ? x : int(std::llround(double(x) * a / b)); };
    const QSize mini = AControle->minimumSize(), maxi = AControle->maximumSize();
    AControle->setMinimumSize(mettre(mini.width()), mettre(mini.height()));
    AControle->setMaximumSize(mettre(maxi.width()), mettre(maxi.height()));
    AControle->setProperty(ProprieteEchelleRendu,
                           QSize(ALayout->ScaleNumerator(), ALayout->ScaleDenominator()));
}

// ---- the renderer

TTdbRendu::TTdbRendu(QObject *AOwner, TLayoutControl *ALayout, ITdbServicesRendu *AServices)
    : QObject(AOwner), FLayout(ALayout), FServices(AServices ? *AServices : ServicesRenduTdb()) {
    const QColor gris = QGuiApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    FLafGris = CreerLaf(gris, 0, false);
    FLafValeur = CreerLaf(QColor(), 26, true);
    FLafHausse = CreerLaf(Couleur(tcoVert), 12, true);
    FLafBaisse = CreerLaf(Couleur(tcoRouge), 12, true);
    FLafAlerte = CreerLaf(Couleur(tcoOrange), 0, false);
    // Lets the value's look be picked by colour, including the absence of one, without a test.
    FLafValeurs[tcoAucune] = FLafValeur;
    for (TTdbCouleur c : {tcoVert, tcoOrange, tcoRouge})
        FLafValeurs[c] = CreerLaf(Couleur(c), 26, true);
}

TTdbRendu::~TTdbRendu() {
    // The elements go first, while the look-and-feel objects their items use still exist: those
    // are children of this object and are freed after this body, by QObject's destructor.
    Vider();
    ViderCache();
}

QColor TTdbRendu::Couleur(TTdbCouleur ACouleur) const {
    switch (ACouleur) {
    case tcoVert:
        return QColor(0x2E, 0x7D, 0x32);
    case tcoOrange:
        return QColor(0xE6, 0x51, 0x00);
    case tcoRouge:
        return QColor(0xC6, 0x28, 0x28);
    case tcoAucune:
        break;
    }
    return QGuiApplication::palette().color(QPalette::WindowText);
}

// A size of 0 keeps the default font unless bold is asked for, in which case 12 pixels are used.
// An invalid colour leaves the caption's own.
TLayoutLookAndFeel *TTdbRendu::CreerLaf(const QColor &ACouleur, int ATaille, bool AGras) {
    auto *laf = new TLayoutLookAndFeel(this);
    if (ACouleur.isValid())
        laf->SetCaptionColor(ACouleur);
    if (ATaille == 0 && !AGras)
        return laf;
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(ATaille != 0 ? std::abs(ATaille) : 12);
    f.setBold(AGras);
    laf->SetCaptionFont(f);
    return laf;
}

int TTdbRendu::Echelle(int APixels) const {
    return FLayout ? MulDivRendu(APixels, FLayout->ScaleNumerator(), FLayout->ScaleDenominator()) : APixels;
}

// Elements with the same key share one request and one cached result, so VersJson must include
// every parameter that can change the result.
QString TTdbRendu::CleCalcul(const TTdbSource &ASource, const TTdbParametres &AParams) {
    return ASource.Code + QLatin1Char('|') + AParams.VersJson();
}

void TTdbRendu::PreparerControle(QWidget *AControle) {
    AControle->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(AControle, &QWidget::customContextMenuRequested, this,
                     [this, AControle](const QPoint &p) {
                         if (FOnContextPopup)
                             FOnContextPopup(AControle, AControle->mapToGlobal(p));
                     });
    AControle->installEventFilter(this);
    if (auto *zone = qobject_cast<QAbstractScrollArea *>(AControle)) {
        // the clicks of a scrolled control reach its viewport
        zone->viewport()->setProperty(ProprieteControleRendu, QVariant::fromValue<QObject *>(AControle));
        zone->viewport()->installEventFilter(this);
    }
}

bool TTdbRendu::eventFilter(QObject *AObjet, QEvent *AEvenement) {
    if (AEvenement->type() == QEvent::MouseButtonDblClick && FOnDblClick) {
        QObject *controle = AObjet;
        if (QObject *porte = AObjet->property(ProprieteControleRendu).value<QObject *>())
            controle = porte;
        FOnDblClick(controle);
        // Returning true stops the event there, so the control does not also react to the
        // double-click. Without a handler it goes on normally.
        return true;
    }
    return QObject::eventFilter(AObjet, AEvenement);
}

TTdbElementAffiche *TTdbRendu::CreerElement(TLayoutGroup *ARangee, const TTdbElement &ADefinition,
                                            TTdbComparaison AComparaisonDefaut) {
    if (!ARangee || ADefinition.Inconnu)
        return nullptr;
    TTdbSource source;
    if (!FServices.TrouverSource(ADefinition.Source, source))
        return nullptr;
    TMiseAJourRendu maj(FLayout);
    // The element is owned by pointer, so its address stays the same when the vector grows; the
    // chart's handlers and the snapshots keep that address.
    FElements.push_back(std::make_unique<TTdbElementAffiche>());
    TTdbElementAffiche *A = FElements.back().get();
    A->Config = ADefinition;
    A->Source = source;
    A->Mesure = ADefinition.Mesure;
    TTdbColonne colonne;
    // A measure that the source does not have, or a column that is not a measure, is replaced by
    // the source's first one. The objective is checked afterwards, against the measure finally
    // kept.
    if (!source.Colonne(A->Mesure, colonne) || colonne.Role != trMesure)
        A->Mesure = source.PremiereMesure();
    A->AvecObjectif = ADefinition.Objectif && source.AccepteObjectif(A->Mesure);
    A->Comparaison = ADefinition.AvecComparaison ? ADefinition.Comparaison : AComparaisonDefaut;

    // A row lays out its elements by their twelfths and wraps those that do not fit.
    if (ARangee->Direction() == ldHorizontal)
        ARangee->SetWrap(true);
    TLayoutGroup *g =
        ARangee->AddGroup(QString(), ADefinition.Titre.isEmpty() ? source.Titre : ADefinition.Titre);
    g->SetHint(source.Description);
    g->SetAlignHorz(ahClient);
    g->SetAlignVert(avClient);
    // The width is counted in twelfths of a row, 90 pixels each at 100 %: 4 gives 360 pixels, or
    // 540 at a scale of 3/2.
    g->SetSize(Echelle(ADefinition.Largeur * 90));
    A->Groupe = g;
    A->LblEtat = AjouterLigneCarte(A, FLafGris, true);
    A->LblEtat->SetVisible(false);

    switch (ADefinition.TypeElement) {
    case teKpi:
        CreerCarte(A);
        break;
    case teGraphique:
        CreerGraphique(A);
        break;
    case teTableau:
        CreerTableau(A);
        break;
    case teCroise:
        CreerCroise(A);
        break;
    }
    return A;
}

TLayoutItem *TTdbRendu::AjouterLigneCarte(TTdbElementAffiche *AElement, TLayoutLookAndFeel *ALook,
                                          bool AWordWrap) {
    TLayoutItem *i = AElement->Groupe->AddItem(QString());
    i->SetAlignHorz(ahClient);
    i->SetLookAndFeel(ALook);
    i->SetWordWrap(AWordWrap);
    return i;
}

void TTdbRendu::Vider() {
    if (FElements.empty())
        return;
    TMiseAJourRendu maj(FLayout);
    // freed from the last so that no element sees its row shift
    while (!FElements.empty())
        FElements.pop_back();
}

// Forgets the results and cancels the requests in flight, but does not refresh the elements: they
// show what they had until Calculer is called again.
void TTdbRendu::ViderCache() {
    FCache.clear();
    for (const ITdbCalculPtr &c : std::as_const(FEnCours))
        if (c)
            c->Annuler();
    FEnCours.clear();
}

void TTdbRendu::CalculerTout(const TTdbParametres &AGlobaux) {
    TMiseAJourRendu maj(FLayout);
    // a snapshot: an element could be removed by what a cached result shows
    std::vector<TTdbElementAffiche *> elements;
    for (const auto &e : FElements)
        elements.push_back(e.get());
    for (TTdbElementAffiche *e : elements)
        if (Existe(e))
            Calculer(e, AGlobaux);
}

void TTdbRendu::Calculer(TTdbElementAffiche *A, const TTdbParametres &AGlobaux) {
    if (!A)
        return;
    TMiseAJourRendu maj(FLayout);
    // Any earlier wait is dropped first, so a result still on its way for the previous parameters
    // no longer fills this element.
    if (A->Calcul) {
        A->Calcul->Annuler();
        A->Calcul.reset();
    }
    const TTdbElement &d = A->Config;
    TTdbParametres P = AGlobaux;
    // An element with its own period must not keep the bounds of the global one, which would
    // describe another period and also change the key.
    if (d.AvecPeriode) {
        P.Periode = d.Periode;
        P.Debut = 0;
        P.Fin = 0;
    }
    if (d.AvecComparaison)
        P.Comparaison = d.Comparaison;
    // Kept on the element because the fill methods read it to name and to show or hide the
    // comparison; it must therefore be set before a cached result is displayed.
    A->Comparaison = P.Comparaison;
    if (A->Source.AvecCa)
        P.Ca = d.Ca;
    if (d.TypeElement != teKpi) {
        P.Axe = d.Axe;
        if (AvecSecondAxe(d) && A->Source.AvecCroise)
            P.Axe2 = d.Axe2;
        P.Top = d.Top;
        // Grouping the remainder has no meaning without a limit, so with Top at 0 the option is
        // turned off.
        P.Autres = d.Autres && d.Top > 0;
        P.Tri = d.Tri;
    }
    // Cleared whatever the globals carry, then set for elements that show an objective.
    P.ObjectifSource.clear();
    P.ObjectifMesure.clear();
    if (A->AvecObjectif) {
        P.ObjectifSource = A->Source.Code;
        P.ObjectifMesure = A->Mesure;
    }
    // ResultatElement rebuilds the cache key from this copy, so it must hold the final parameters,
    // after all the overrides above.
    A->Parametres = P;
    if (A->SerieTendance)
        CalculerTendance(A, P);

    const QString cle = CleCalcul(A->Source, P);
    if (const auto trouve = FCache.constFind(cle); trouve != FCache.cend()) {
        AfficherResultat(A, trouve.value(), QString());
        return;
    }
    AfficherEtat(A, QStringLiteral("Calcul en cours…"), false);
    // The key and the wait are what RecevoirResultat looks for, so both are set before the request
    // is joined or launched. The wait belongs to this element alone; the calculation itself is
    // shared through FEnCours.
    A->CleCalcul = cle;
    A->Calcul = std::make_shared<TTdbAttente>();
    if (FEnCours.contains(cle))
        return; // the calculation in flight serves this element too
    try {
        // The result may arrive after the renderer is gone, so the callback goes through a
        // QPointer.
        QPointer<TTdbRendu> rendu(this);
        ITdbCalculPtr calcul =
            FServices.LancerCalcul(A->Source, P, [rendu, cle](TTdbResultatPtr ARes, const QString &AErreur) {
                if (rendu)
                    rendu->RecevoirResultat(cle, std::move(ARes), AErreur);
            });
        FEnCours.insert(cle, calcul);
    } catch (const Exception &e) {
        // Nothing was recorded in FEnCours, so the next call to Calculer tries again. The wait is
        // removed so that the element does not look busy.
        A->Calcul.reset();
        QString court, detail;
        SeparerMessageErreur(MessageException(e), court, detail);
        AfficherEtat(A, QStringLiteral("Calcul impossible : ") + court, true);
        A->LblEtat->SetHint(detail);
    }
}

bool TTdbRendu::Existe(const TTdbElementAffiche *AElement) const {
    // Compares addresses without reading through the pointer, so it can be asked about an element
    // that has been freed.
    for (const auto &e : FElements)
        if (e.get() == AElement)
            return true;
    return false;
}

void TTdbRendu::RecevoirResultat(const QString &ACle, TTdbResultatPtr AResultat, const QString &AErreur) {
    FEnCours.remove(ACle);
    // A failure is not cached, so the same parameters launch a new calculation next time.
    if (AResultat)
        FCache.insert(ACle, AResultat);
    // the elements of one request are laid out once, all filled
    TMiseAJourRendu maj(FLayout);
    // a snapshot: a host that rebuilds the dashboard from what it is shown must not disturb this
    std::vector<TTdbElementAffiche *> elements;
    for (const auto &e : FElements)
        elements.push_back(e.get());
    // Existe comes first in the test, since showing a result to one element may have removed the
    // next. The key then excludes elements that have moved on to other parameters during the
    // calculation.
    for (TTdbElementAffiche *e : elements)
        if (Existe(e) && e->Calcul && !e->Calcul->Annule() && e->CleCalcul == ACle)
            AfficherResultat(e, AResultat, AErreur);
}

void TTdbRendu::AfficherResultat(TTdbElementAffiche *A, const TTdbResultatPtr &R, const QString &AErreur) {
    TMiseAJourRendu maj(FLayout);
    // Ends the wait before anything is shown: ResultatElement returns nothing as long as it is
    // set.
    A->Calcul.reset();
    if (!R || !AErreur.isEmpty()) {
        QString court, detail;
        SeparerMessageErreur(AErreur, court, detail);
        AfficherEtat(A, QStringLiteral("Calcul impossible : ") + court, true);
        A->LblEtat->SetHint(detail);
        return;
    }
    // Removes the "in progress" line before the fill, which may write its own message for an empty
    // result.
    AfficherEtat(A, QString(), false);
    // Kept on the element so that LigneAuPoint can check a row against its key.
    A->Cles = TTdbColonneTextes(R, R->IndexColonne(QStringLiteral("cle")));
    A->Libelles = TTdbColonneTextes(R, R->IndexColonne(QStringLiteral("libelle")));
    switch (A->Config.TypeElement) {
    case teKpi:
        RemplirCarte(A, *R);
        return;
    case teGraphique:
        RemplirGraphique(A, *R);
        break;
    case teTableau:
        RemplirTableau(A, *R);
        break;
    case teCroise:
        RemplirCroise(A, *R);
        break;
    }
    // The warning is read from the first row. With no row it stays empty, and the "no data"
    // message of the fill method is left in place. Cards return earlier and do not get here.
    const QString avertissement =
        R->NombreLignes() > 0 ? R->Texte(0, QStringLiteral("avertissement")) : QString();
    if (!avertissement.isEmpty()) {
        A->LblEtat->SetCaption(avertissement);
        A->LblEtat->SetLookAndFeel(FLafAlerte);
        A->LblEtat->SetVisible(true);
    }
}

void TTdbRendu::AfficherEtat(TTdbElementAffiche *A, const QString &ATexte, bool AErreur) {
    if (!A || !A->LblEtat)
        return;
    // a line is filled while hidden and hidden before it is emptied: it is laid out once
    if (ATexte.isEmpty())
        A->LblEtat->SetVisible(false);
    A->LblEtat->SetCaption(ATexte);
    // The hint is emptied at each change, so a caller with an error detail must set it after this
    // call, as Calculer and AfficherResultat do.
    A->LblEtat->SetHint(QString());
    A->LblEtat->SetLookAndFeel(AErreur ? FLafAlerte : FLafGris);
    A->LblEtat->SetVisible(!ATexte.isEmpty());
    if (!AErreur)
        return;
    // After an error the old rows must not answer clicks, so the keys go and LigneAuPoint returns
    // -1. The controls stay hidden until a fill method shows them again.
    A->Cles.clear();
    A->Libelles.clear();
    for (TLayoutItem *i : {A->ItmControle, A->LblValeur, A->LblVariation, A->LblDetail, A->LblInfo,
                           A->LblObjectif, A->ItmJauge})
        if (i)
            i->SetVisible(false);
}

// Null while a calculation is pending, and also when the cache holds nothing for these parameters,
// as after a failure or after ViderCache.
TTdbResultatPtr TTdbRendu::ResultatElement(const TTdbElementAffiche *A) const {
    if (!A || A->Calcul)
        return nullptr;
    return FCache.value(CleCalcul(A->Source, A->Parametres));
}

TTdbElementAffiche *TTdbRendu::ElementAuPoint(const QPoint &APoint) const {
    if (!FLayout)
        return nullptr;
    // Climbs from the innermost item under the point to its ancestors until one is the group of an
    // element.
    for (TLayoutElement *e = FLayout->HitTest(APoint); e; e = e->Parent())
        for (const auto &A : FElements)
            if (A->Groupe == e)
                return A.get();
    return nullptr;
}

TTdbElementAffiche *TTdbRendu::ElementDe(const QObject *AControle) const {
    if (!AControle)
        return nullptr;
    for (const auto &A : FElements) {
        // Events can come from an inner table or its viewport as well as from the control, so all
        // are compared. Parts that this element lacks are null and skipped.
        const QObject *controles[] = {A->Graphique,
                                      A->Grille,
                                      A->Grille ? A->Grille->Table() : nullptr,
                                      A->Grille ? A->Grille->Table()->viewport() : nullptr,
                                      A->Groupe.data(),
                                      A->Groupe ? A->Groupe->Widget() : nullptr,
                                      A->Jauge,
                                      A->Tendance,
                                      A->Croise,
                                      A->Croise ? A->Croise->Table() : nullptr,
                                      A->Croise ? A->Croise->Table()->viewport() : nullptr};
        for (const QObject *c : controles)
            if (c && c == AControle)
                return A.get();
    }
    return nullptr;
}

int TTdbRendu::LigneAuPoint(const TTdbElementAffiche *A, const QWidget *AControle,
                            const QPoint &APointEcran) const {
    // With a second axis a cell or bar belongs to two keys, so no single row can answer for it.
    if (!A || !AControle || AvecSecondAxe(A->Config))
        return -1;
    int index = -1;
    if (A->Graphique && AControle == A->Graphique) {
        // the point the mouse is over, as the chart's series report it
        index = A->PointGraphique;
    } else if (A->Grille && (AControle == A->Grille || AControle == A->Grille->Table() ||
                             AControle == A->Grille->Table()->viewport())) {
        QTableView *t = A->Grille->Table();
        // A displayed row is not a record once the grid is sorted, hence RowToRecord. Where no
        // cell lies under the pointer, the focused record is used.
        const QModelIndex m = t->indexAt(t->viewport()->mapFromGlobal(APointEcran));
        index =
            m.isValid() ? A->Grille->DataController()->RowToRecord(m.row()) : A->Grille->FocusedRecordIndex();
    } else
        return -1; // cards and cross tables
    // The bounds are tested before the key is read, so an index left over from other data is
    // refused. A row keyed "~autres" is refused too, so it cannot be opened as an ordinary key.
    if (index < 0 || index >= A->Cles.size() || A->Cles.at(index) == QLatin1String("~autres"))
        return -1;
    return index;
}
