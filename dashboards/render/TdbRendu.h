#pragma once
// The dashboard renderer: turns the elements of a dashboard definition into live visuals on a
// layout control that its host owns. Each element is a group of its row holding a state line and,
// by its type, an indicator card (with its gauge and trend) or a chart, table or cross table. The
// renderer asks the engine for the figures of each element, says "Calcul en cours…" meanwhile,
// keeps every result it receives by calculation key (the source's code, "|", the request JSON),
// lets the elements that need the very same calculation wait on one request, and draws each
// result when the engine hands it back on the main thread. Main thread only.

#include "dashboards/definition/TdbConfig.h"
#include "dashboards/engine/TdbMoteur.h"
#include "platform/layout/LayoutControl.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <functional>
#include <memory>
#include <vector>

class QAbstractSeries;
class QBarSet;
class QChart;
class QChartView;
class QLineSeries;
class QProgressBar;
class TGridCellDrawInfo;
class TGridColumn;
class TGridPivotGrid;
class TGridTableView;
struct TGridPivotField;
class TTdbSourceTableau;
class TLayoutControl;
class TLayoutGroup;
class TLayoutItem;
class TLayoutLookAndFeel;

// What the renderer needs of the dossier: the catalogue of sources and the engine. The program's
// asks the open dossier's catalogue and starts calculations with LancerCalcul; tests give theirs.
class ITdbServicesRendu {
public:
    virtual ~ITdbServicesRendu() = default;
    virtual bool TrouverSource(const QString &ACode, TTdbSource &ASource) = 0;
    virtual ITdbCalculPtr LancerCalcul(const TTdbSource &ASource, const TTdbParametres &AParams,
                                       TTdbFinCalcul AFin) = 0;
};
ITdbServicesRendu &ServicesRenduTdb();

// The placeholder an element holds while it waits: one per element, whereas the engine's handle
// of a calculation is kept once per key by the renderer.
class TTdbAttente final : public ITdbCalcul {
public:
    void Annuler() override { FAnnule = true; }
    bool Annule() const override { return FAnnule; }

private:
    bool FAnnule = false;
};

// One displayed element. It owns its group (and so its items and controls); only the items of its
// type exist. The chart, table and cross-table fields are filled by those visuals.
struct TTdbElementAffiche {
    TTdbElement Config;
    int Ligne = 0;
    int Rang = 0;
    TTdbSource Source;
    QString Mesure;
    TTdbComparaison Comparaison = tcN1;
    bool AvecObjectif = false;
    TTdbParametres Parametres;
    // The "cle" and "libelle" of each row of the result shown.
    TTdbColonneTextes Cles;
    TTdbColonneTextes Libelles;
    QPointer<TLayoutGroup> Groupe;
    TLayoutItem *LblEtat = nullptr;
    TLayoutItem *LblValeur = nullptr;
    TLayoutItem *LblVariation = nullptr;
    TLayoutItem *LblDetail = nullptr;
    TLayoutItem *LblObjectif = nullptr;
    QProgressBar *Jauge = nullptr;
    TLayoutItem *ItmJauge = nullptr;
    TLayoutItem *LblInfo = nullptr;
    QChartView *Tendance = nullptr;
    QLineSeries *SerieTendance = nullptr;
    TLayoutItem *ItmTendance = nullptr;
    ITdbCalculPtr CalculTendance;
    // The chart: its view and its diagram (no diagram for a doughnut or pie). Bars keep their
    // values and comparison as two sets of the one bar series SerieValeur (then also
    // SerieComparaison); lines, areas and slices are series of their own.
    QChartView *Graphique = nullptr;
    QChart *Diagramme = nullptr;
    QAbstractSeries *SerieValeur = nullptr;
    QAbstractSeries *SerieComparaison = nullptr;
    QAbstractSeries *SerieObjectif = nullptr;
    QAbstractSeries *SerieCumul = nullptr;
    QBarSet *BarresValeur = nullptr;
    QBarSet *BarresComparaison = nullptr;
    // The row of the chart's point under the mouse (hovered or clicked last), -1 for none.
    int PointGraphique = -1;
    TGridPivotGrid *Croise = nullptr;
    TGridPivotField *ChampLignes = nullptr;
    TGridPivotField *ChampColonnes = nullptr;
    TGridPivotField *ChampValeur = nullptr;
    QStringList LibellesLignes;
    QStringList LibellesColonnes;
    // The table: one grid with its one table view (the same widget here) and its rows.
    TGridTableView *Grille = nullptr;
    TGridTableView *Vue = nullptr;
    TTdbSourceTableau *DonneesTableau = nullptr;
    QList<TTdbFormat> Formats;
    QStringList Noms;
    QList<TTdbCouleur> Couleurs;
    TLayoutItem *ItmControle = nullptr;
    ITdbCalculPtr Calcul;
    QString CleCalcul;

    TTdbElementAffiche() = default;
    // Cancels what it waits for, then frees its group with its items and controls.
    ~TTdbElementAffiche();
    TTdbElementAffiche(const TTdbElementAffiche &) = delete;
    TTdbElementAffiche &operator=(const TTdbElementAffiche &) = delete;
};

// A menu asked over a control (its screen point) and a double click on one.
using TTdbContextPopup = std::function<void(QWidget *AControle, const QPoint &APointEcran)>;
using TTdbDblClick = std::function<void(QObject *AControle)>;

class TTdbRendu : public QObject {
public:
    // AServices null: the open dossier's; otherwise not owned and outliving the renderer.
    TTdbRendu(QObject *AOwner, TLayoutControl *ALayout, ITdbServicesRendu *AServices = nullptr);
    ~TTdbRendu() override;

    TLayoutControl *Layout() const { return FLayout.data(); }
    const std::vector<std::unique_ptr<TTdbElementAffiche>> &Elements() const { return FElements; }
    TLayoutLookAndFeel *LafGris() const { return FLafGris; }
    TLayoutLookAndFeel *LafValeur() const { return FLafValeur; }
    TLayoutLookAndFeel *LafHausse() const { return FLafHausse; }
    TLayoutLookAndFeel *LafBaisse() const { return FLafBaisse; }
    TLayoutLookAndFeel *LafAlerte() const { return FLafAlerte; }
    TLayoutLookAndFeel *LafValeurs(TTdbCouleur ACouleur) const { return FLafValeurs[ACouleur]; }
    // The colour of a value (tcoAucune: the palette's text colour).
    QColor Couleur(TTdbCouleur ACouleur) const;

    // Handed to each control made from then on: set them before creating the elements.
    const TTdbContextPopup &OnContextPopup() const { return FOnContextPopup; }
    void SetOnContextPopup(TTdbContextPopup v) { FOnContextPopup = std::move(v); }
    const TTdbDblClick &OnDblClick() const { return FOnDblClick; }
    void SetOnDblClick(TTdbDblClick v) { FOnDblClick = std::move(v); }

    // A caption look owned by the renderer: an invalid colour keeps the palette's; a size (a
    // height in pixels, 0 for 12 when bold) or bold gives the desktop's sans font.
    TLayoutLookAndFeel *CreerLaf(const QColor &ACouleur, int ATaille, bool AGras);
    // Pixels at 100 % brought to the layout's scale.
    int Echelle(int APixels) const;

    // The element's group in ARangee (a horizontal group that wraps its elements), or null when
    // the definition's type is unknown or its source is not in the catalogue.
    TTdbElementAffiche *CreerElement(TLayoutGroup *ARangee, const TTdbElement &ADefinition,
                                     TTdbComparaison AComparaisonDefaut);
    // Frees every element, in one update of the layout.
    void Vider();
    // Forgets every result and cancels every calculation in flight.
    void ViderCache();
    // Shows the cached result of the element's request or asks for it.
    void Calculer(TTdbElementAffiche *AElement, const TTdbParametres &AGlobaux);
    void CalculerTout(const TTdbParametres &AGlobaux);
    // The state line: hidden for an empty text; an error hides the visual until the next result.
    void AfficherEtat(TTdbElementAffiche *AElement, const QString &ATexte, bool AErreur);

    // The element under a point of the layout (its client coordinates), or owning a control.
    TTdbElementAffiche *ElementAuPoint(const QPoint &APoint) const;
    TTdbElementAffiche *ElementDe(const QObject *AControle) const;
    // The row of the element's last result under a screen point of a control; -1 for none, for
    // the "~autres" row, for cards, cross tables and second axes.
    int LigneAuPoint(const TTdbElementAffiche *AElement, const QWidget *AControle,
                     const QPoint &APointEcran) const;
    // The cached result of the element's last request; null while it waits or when none.
    TTdbResultatPtr ResultatElement(const TTdbElementAffiche *AElement) const;

    static QString CleCalcul(const TTdbSource &ASource, const TTdbParametres &AParams);

protected:
    bool eventFilter(QObject *AObjet, QEvent *AEvenement) override;

private:
    void RecevoirResultat(const QString &ACle, TTdbResultatPtr AResultat, const QString &AErreur);
    void AfficherResultat(TTdbElementAffiche *AElement, const TTdbResultatPtr &AResultat,
                          const QString &AErreur);
    bool Existe(const TTdbElementAffiche *AElement) const;
    // Gives a control the host's menu and double click.
    void PreparerControle(QWidget *AControle);
    TLayoutItem *AjouterLigneCarte(TTdbElementAffiche *AElement, TLayoutLookAndFeel *ALook, bool AWordWrap);

    // The indicator card and its trend.
    void CreerCarte(TTdbElementAffiche *AElement);
    void RemplirCarte(TTdbElementAffiche *AElement, const TTdbResultat &AResultat);
    void CreerTendance(TTdbElementAffiche *AElement);
    void CalculerTendance(TTdbElementAffiche *AElement, const TTdbParametres &AParams);
    void RemplirTendance(TTdbElementAffiche *AElement, const TTdbResultat &AResultat);

    // Charts, tables and cross tables.
    void CreerGraphique(TTdbElementAffiche *AElement);
    void RemplirGraphique(TTdbElementAffiche *AElement, const TTdbResultat &AResultat);
    void RemplirBarresEmpilees(TTdbElementAffiche *AElement, const TTdbResultat &AResultat);
    void CreerTableau(TTdbElementAffiche *AElement);
    void RemplirTableau(TTdbElementAffiche *AElement, const TTdbResultat &AResultat);
    void CreerCroise(TTdbElementAffiche *AElement);
    void RemplirCroise(TTdbElementAffiche *AElement, const TTdbResultat &AResultat);
    // The control's layout item: sized by the definition's height, rescaled to the layout.
    void AjouterControle(TTdbElementAffiche *AElement, QWidget *AControle);
    void ColonneTexteAffiche(TTdbElementAffiche *AElement, TGridColumn *AColonne, int ARecord,
                             QString &ATexte);
    void VueDessinCellule(TTdbElementAffiche *AElement, TGridCellDrawInfo &AInfo);
    void VueDblClick(TTdbElementAffiche *AElement);
    void CroiseLibelleGroupe(TTdbElementAffiche *AElement, TGridPivotField *AChamp, const QVariant &AValeur,
                             QString &ATexte);

    // The host's; it may be freed before the renderer (children of one window go in their order).
    QPointer<TLayoutControl> FLayout;
    ITdbServicesRendu &FServices;
    std::vector<std::unique_ptr<TTdbElementAffiche>> FElements;
    QHash<QString, TTdbResultatPtr> FCache;
    QHash<QString, ITdbCalculPtr> FEnCours;
    TLayoutLookAndFeel *FLafGris;
    TLayoutLookAndFeel *FLafValeur;
    TLayoutLookAndFeel *FLafHausse;
    TLayoutLookAndFeel *FLafBaisse;
    TLayoutLookAndFeel *FLafAlerte;
    TLayoutLookAndFeel *FLafValeurs[4];
    TTdbContextPopup FOnContextPopup;
    TTdbDblClick FOnDblClick;
};

// Brings a control made without a parent to the layout's scale factor.
void AjusterEchelle(QWidget *AControle, const TLayoutControl *ALayout);
// What a result's "origine" says in words (where the figures come from); empty for a value
// without a text.
QString InformationOrigine(const QString &AOrigine);
