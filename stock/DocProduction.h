#pragma once
// TFrBaseDocProduction: the editor of a production document ("Fiche de production", kind 9): its
// products enter the product store and its materials (kind -9) leave the material store, chosen
// apart. Lines imported from a composition keep a reference to it: changing the quantity of the
// product of a one-product composition rescales that composition's materials and sets the
// product's unit cost from them. Each composition has a colour on both grids and the grids can be
// filtered on one composition.

#include "stock/DocComposition.h"

#include <QtCore/QHash>
#include <QtGui/QColor>
#include <array>
#include <functional>

class QPainter;
class QStyleOptionViewItem;
class TGridColumn;
class TKvComboBox;
struct TGridCellDrawInfo;
struct TLigneCalcul;

// The product price of a production line L of a one-product composition (ANombreProduits gives
// the number of products of a composition): the composition's materials in AMatieres rescaled by
// the product's quantity against its quantity in the composition, and the product's unit price
// the sum of their amounts per unit. Answers whether it applied.
bool CalculPrixProduitComposition(TLigneCalcul &L, TKvModuleListFacture &AMatieres,
                                  const std::function<int(const TGUID &)> &ANombreProduits);

// The colours of one composition index in a light or dark look.
struct TCouleurComposition {
    QColor Contenu, Selection, Cadre;
};

class TFrBaseDocProduction : public TFrBaseDocComposition {
    Q_OBJECT
public:
    explicit TFrBaseDocProduction(QWidget *AOwner);
    ~TFrBaseDocProduction() override;

    static constexpr int NombreCouleurs = 10;
    static TCouleurComposition Couleur(int AIndex, bool ASombre);
    static QColor TexteContenu(bool ASombre);
    static QColor TexteSelection(bool ASombre);
    // A content colour counts as dark under the usual luminance weights.
    static bool CouleurSombre(const QColor &AContenu);
    // The current look's default content colour is dark.
    static bool ThemeSombre();

    TKvComboBox *ListeFiches() const { return FListeFiches; }
    TKvComboBox *MagasinMat() const { return FMagasinMat; }
    const QList<TGUID> &ListeFichesCodes() const { return FListeFichesCodes; }
    bool StylesSombres() const { return FStylesDarkTheme; }

    void InitComponent() override;
    void LierEntete() override;
    void LireSaisie(const TJsonValue &ASections) override;
    void OuvrirLignes() override;
    void InitialiserLignes() override;
    void ImporterLignesDocs() override;

    void ListeFichesPropertiesEditValueChanged();
    void MagasinMatPropertiesEditValueChanged();

    // The product-price procedure of the product lines.
    void CalculPrixProduit(TLigneCalcul &L);
    // The number of products of composition ACompos (read once per frame).
    int NombreProduitsComposition(const TGUID &ACompos);
    // The colour index of a composition: -1 for none, else given in order of first appearance.
    int CouleurComposition(const TGUID &ACompos);
    void ActualiseListCompos();
    void FiltrerComposition();
    void RemplirMagasinMatieres();
    // Fills ARect of the composition list's item AIndex.
    void DessinerFiche(QPainter *APainter, const QRect &ARect, int AIndex, bool ASelectionne);

protected:
    // The hidden column of AView bound to the composition reference.
    static TGridColumn *ColonneComposition(TGridTableView *AView);
    void InitialiserStyles();
    TGridColumn *ColonneCompositionDe(TGridTableView *AView);
    void ColorerLigne(TGridTableView *AView, TGridCellDrawInfo &AInfo);

private:
    TKvComboBox *FListeFiches = nullptr;
    TKvComboBox *FMagasinMat = nullptr;
    QList<TGUID> FListeFichesCodes;
    QHash<TGUID, int> FCouleursCompos;
    QHash<TGUID, int> FCompteurProduitsCompos;
    TGridColumn *FColComposProd = nullptr;
    TGridColumn *FColComposMat = nullptr;
    // Content (background, text) and selection styles, one per colour index.
    std::array<std::pair<QColor, QColor>, NombreCouleurs> FStylesCompos{};
    std::array<std::pair<QColor, QColor>, NombreCouleurs> FStylesComposSel{};
    bool FStylesInit = false;
    bool FStylesDarkTheme = false;
};

// "Fiche de production".
class TFoKvDocProduction : public TfoCustomDocument {
public:
    explicit TFoKvDocProduction(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrBaseDocProduction *Frame() { return dynamic_cast<TFrBaseDocProduction *>(DocFrame()); }
};
