/*
 * Edits a production document: products in one grid, materials in another, tied together by the
 * composition reference held in codefactartcompos_id on the lines. Loading lines resets the colour
 * map and then rebuilds the composition list, whose entry indexes match FListeFichesCodes. That
 * list drives the filter of both grids, while the custom draw handlers look up a colour for the
 * same reference. Price calculation runs from the product module's callback back into the frame,
 * which rescales the materials of a one-product composition and derives the unit price. Code that
 * fills combos holds a TDataChgGuard, and the change handlers return while flgDataChg is set, so
 * loading is not taken for user input.
 */
#include "stock/DocProduction.h"

#include "data/KvPgDataSet.h"
#include "data/KvPgSql.h"
#include "documents/ModuleListFacture.h"
#include "framework/DataChgGuard.h"
#include "framework/FrameRoutines.h"
#include "framework/TailleFenetre.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/theme/Theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyledItemDelegate>
#include <algorithm>

namespace {

// Light content, light selection, dark content, dark selection, frame.
constexpr QRgb kPalette[TFrBaseDocProduction::NombreCouleurs][5] = {
    {0xDBECFF, 0xAED4FF, 0x243A56, 0x345680, 0x3B82F6}, {0xDCF7E4, 0xACE8BE, 0x224630, 0x306644, 0x22B14C},
    {0xFFF3D6, 0xFFDE9A, 0x523E1C, 0x765826, 0xD98A0C}, {0xEDE2FF, 0xD0BAFF, 0x3E2C58, 0x5A4080, 0x8B5CF6},
    {0xFFE2EA, 0xFFBACC, 0x562836, 0x7C384E, 0xDB4476}, {0xD6F6F8, 0xA4E6EC, 0x1C464A, 0x26666C, 0x0EA5B4},
    {0xFFE8D6, 0xFFCAA4, 0x58341E, 0x804A2A, 0xEA6C1E}, {0xECF8D2, 0xCEEB9A, 0x384A1E, 0x506C2A, 0x76B018},
    {0xE0E7FF, 0xB8C6FF, 0x2A3058, 0x3E4880, 0x6366F1}, {0xE5ECF2, 0xC0CEDC, 0x343C46, 0x4C5868, 0x64748B},
};

// Counts the lines of one composition that have typex 11 and are not soft-deleted. An aggregate
// without GROUP BY returns one row even when nothing matches, so an unknown id gives 0.
const QString kNombreProduits =
    QStringLiteral("SELECT COUNT(*)::INTEGER AS nb\r\nFROM listfacture\r\n"
                   "WHERE codefact_id = :id AND typex = 11 AND datesuppression IS NULL");
// Executed once per distinct composition by ActualiseListCompos, with the same statement object
// and a new id each time.
const QString kDesignation = QStringLiteral("SELECT designation FROM FACTURE WHERE id = :id");

// Draws the items of the composition list through the frame.
class TDessinFiches : public QStyledItemDelegate {
public:
    TDessinFiches(TFrBaseDocProduction *AFrame, QObject *AParent)
        : QStyledItemDelegate(AParent), FFrame(AFrame) {}
    // Replaces the default item painting completely: the base paint is not called, so background,
    // swatch and text all come from DessinerFiche.
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
               const QModelIndex &AIndex) const override {
        FFrame->DessinerFiche(APainter, AOption.rect, AIndex.row(), AOption.state & QStyle::State_Selected);
    }

private:
    TFrBaseDocProduction *FFrame;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Colours

TCouleurComposition TFrBaseDocProduction::Couleur(int AIndex, bool ASombre) {
    // The double modulo maps negative indexes into the table too: 12 gives 2, and -1 gives (-1 +
    // 10) % 10 = 9. A plain % would yield -1 and read before the first row.
    const QRgb *c = kPalette[((AIndex % NombreCouleurs) + NombreCouleurs) % NombreCouleurs];
    // The table entries carry no alpha byte; QColor built from a QRgb ignores alpha and is opaque,
    // so 0xDBECFF is usable as it stands.
    return {QColor(c[ASombre ? 2 : 0]), QColor(c[ASombre ? 3 : 1]), QColor(c[4])};
}

QColor TFrBaseDocProduction::TexteContenu(bool ASombre) {
    return QColor(ASombre ? 0xF0F4F8 : 0x181C24);
}

QColor TFrBaseDocProduction::TexteSelection(bool ASombre) {
    return QColor(ASombre ? 0xFFFFFF : 0x10141C);
}

// Weighted sum compared with 128 * 1000, since the weights add up to 1000. For 0x243A56 (36, 58,
// 86) the sum is 10764 + 34046 + 9804 = 54614, hence dark; for 0xDBECFF it is 233083, hence light.
// An invalid colour counts as light.
bool TFrBaseDocProduction::CouleurSombre(const QColor &AContenu) {
    if (!AContenu.isValid())
        return false;
    return AContenu.red() * 299 + AContenu.green() * 587 + AContenu.blue() * 114 < 128000;
}

bool TFrBaseDocProduction::ThemeSombre() {
    return CouleurSombre(Theme::CouleursParDefaut().Content);
}

// Called for each coloured cell, so the styles are rebuilt only on first use or when the look has
// switched between light and dark since the last build.
void TFrBaseDocProduction::InitialiserStyles() {
    const bool sombre = ThemeSombre();
    if (FStylesInit && sombre == FStylesDarkTheme)
        return;
    for (int i = 0; i < NombreCouleurs; ++i) {
        const TCouleurComposition c = Couleur(i, sombre);
        FStylesCompos[size_t(i)] = {c.Contenu, TexteContenu(sombre)};
        FStylesComposSel[size_t(i)] = {c.Selection, TexteSelection(sombre)};
    }
    FStylesInit = true;
    FStylesDarkTheme = sombre;
}

// Gives a composition its colour on first request and remembers it, so grids and list agree. The
// index is the map's size before insertion: the first composition gets 0, the tenth 9, and the
// eleventh shares 0 again. The numbering therefore depends on the order of calls until the map is
// cleared by the next load.
int TFrBaseDocProduction::CouleurComposition(const TGUID &ACompos) {
    if (ACompos.IsEmpty())
        return -1;
    // The lookup comes before the insertion; inserting again would change the colour of a
    // composition already drawn.
    if (const auto it = FCouleursCompos.constFind(ACompos); it != FCouleursCompos.cend())
        return it.value();
    const int index = int(FCouleursCompos.size()) % NombreCouleurs;
    FCouleursCompos.insert(ACompos, index);
    return index;
}

// Returns the cached column of the product or material grid. The local is a reference to the
// member pointer, so finding the column again also refreshes the cache. A view other than view()
// is taken to be the material grid.
TGridColumn *TFrBaseDocProduction::ColonneCompositionDe(TGridTableView *AView) {
    // The grid may have rebuilt its columns since: the column is found again then.
    TGridColumn *&c = AView == view() ? FColComposProd : FColComposMat;
    if (!c || AView->DataController()->IndexOfColumn(c) < 0)
        c = ColonneComposition(AView);
    return c;
}

// Sets background and text colour of one cell from its row's composition. Cells without a record,
// lines without a reference and texts that are not a GUID keep the colours they came with.
void TFrBaseDocProduction::ColorerLigne(TGridTableView *AView, TGridCellDrawInfo &AInfo) {
    if (AInfo.RecordIndex < 0)
        return;
    TGridDataController *dc = AView->DataController();
    const QVariant v = dc->Value(AInfo.RecordIndex, dc->IndexOfColumn(ColonneCompositionDe(AView)));
    if (v.isNull() || !v.isValid())
        return;
    // Text that cannot be converted falls back to an empty GUID, for which CouleurComposition
    // answers -1 and the cell is left alone.
    const int index = CouleurComposition(TextToGuidDef(v.toString(), TGUID()));
    if (index < 0)
        return;
    InitialiserStyles();
    // A focused cell takes the selection colour as well, so the current row stays distinguishable
    // inside a coloured block.
    const auto &style =
        (AInfo.Selected || AInfo.Focused) ? FStylesComposSel[size_t(index)] : FStylesCompos[size_t(index)];
    AInfo.Background = style.first;
    AInfo.TextColor = style.second;
}

// Paints one list entry: background, then a colour swatch for a real composition, then the elided
// text. Entry 0 ("Toutes") has no swatch and its text starts 4 pixels from the left. With a row 20
// pixels high the swatch side is 14, it starts 3 pixels down, and the text starts at 4 + 14 + 6 =
// 24.
void TFrBaseDocProduction::DessinerFiche(QPainter *APainter, const QRect &ARect, int AIndex,
                                         bool ASelectionne) {
    const QPalette pal = FListeFiches->palette();
    APainter->fillRect(ARect, pal.color(ASelectionne ? QPalette::Highlight : QPalette::Base));
    int gauche = ARect.left() + 4;
    // The index is checked against the code list because the combo's items are added just after
    // their codes, and painting must not read outside either of them.
    if (AIndex >= 1 && AIndex < FListeFichesCodes.size() && !FListeFichesCodes.at(AIndex).IsEmpty()) {
        const int cote = std::max(10, ARect.height() - 6);
        const QRect carre(gauche, ARect.top() + (ARect.height() - cote) / 2, cote, cote);
        const TCouleurComposition c =
            Couleur(CouleurComposition(FListeFichesCodes.at(AIndex)), ThemeSombre());
        APainter->fillRect(carre, c.Contenu);
        APainter->setPen(c.Cadre);
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height; shrinking it by one keeps the frame on the swatch's own edge.
        APainter->drawRect(carre.adjusted(0, 0, -1, -1));
        gauche = carre.right() + 1 + 6;
    }
    const QRect texte(gauche, ARect.top(), ARect.right() - gauche, ARect.height());
    APainter->setPen(pal.color(ASelectionne ? QPalette::HighlightedText : QPalette::Text));
    const QString t =
        APainter->fontMetrics().elidedText(FListeFiches->itemText(AIndex), Qt::ElideRight, texte.width());
    APainter->drawText(texte, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, t);
}

// ---------------------------------------------------------------------------------------------
// Creation

TFrBaseDocProduction::TFrBaseDocProduction(QWidget *AOwner) : TFrBaseDocComposition(AOwner) {}

// The draw handlers installed by InitComponent capture this frame, and the views outlive this
// destructor body. The null tests cover a frame that has no views.
TFrBaseDocProduction::~TFrBaseDocProduction() {
    // The grids may draw while they go: they stop asking the frame first.
    if (view())
        view()->OnCustomDrawCell = nullptr;
    if (viewmat())
        viewmat()->OnCustomDrawCell = nullptr;
}

// Finds the column by field name, ignoring case, and creates it hidden when the grid has none.
// Being kept out of customization, a created column cannot be brought up by the user. The view's
// object name prefixes the column name, which keeps the two grids' columns distinct.
TGridColumn *TFrBaseDocProduction::ColonneComposition(TGridTableView *AView) {
    for (int i = 0; i < AView->ColumnCount(); ++i)
        if (AView->Columns(i)->FieldName().compare(QLatin1String("codefactartcompos_id"),
                                                   Qt::CaseInsensitive) == 0)
            return AView->Columns(i);
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + QStringLiteral("codefactartcompos_id"));
    c->SetFieldName(QStringLiteral("codefactartcompos_id"));
    c->SetCaption(QStringLiteral("Composition"));
    c->SetVisible(false);
    c->SetVisibleForCustomization(false);
    return c;
}

void TFrBaseDocProduction::InitComponent() {
    // The base goes first: what follows places its combos next to the itmMagasin item and hooks
    // both views.
    TFrBaseDocComposition::InitComponent();
    grpFooter()->SetVisible(true);

    // The composition list and the material store beside the product store.
    TLayoutItem *magasin = LayoutItem(QStringLiteral("itmMagasin"));
    magasin->SetCaption(QStringLiteral("Magasin produit"));
    TLayoutGroup *stock = magasin->Parent();
    FMagasinMat = new TKvComboBox(this);
    FMagasinMat->setObjectName(QStringLiteral("MagasinMat"));
    FMagasinMat->setToolTip(QStringLiteral("Choisir un magasin pour la matière"));
    FMagasinMat->SetTextHint(QStringLiteral("Choisir un magasin pour la matière"));
    stock->AddItem(QStringLiteral("ItmMagasinMat"), FMagasinMat, QStringLiteral("Magasin matière"),
                   magasin->Index() + 1);
    FListeFiches = new TKvComboBox(this);
    FListeFiches->setObjectName(QStringLiteral("ListeFiches"));
    FListeFiches->setToolTip(QStringLiteral("Liste des fiches de composition dans cette production"));
    // The delegate is a child of the combo and is deleted with it. It holds a plain pointer to the
    // frame, which owns the combo in turn.
    FListeFiches->setItemDelegate(new TDessinFiches(this, FListeFiches));
    stock->AddItem(QStringLiteral("ItmListeFiche"), FListeFiches, QStringLiteral("Liste"));
    FListeFiches->OnEditValueChanged = [this](QObject *) {
        TraiterAction([&] { ListeFichesPropertiesEditValueChanged(); });
    };
    FMagasinMat->OnEditValueChanged = [this](QObject *) {
        TraiterAction([&] { MagasinMatPropertiesEditValueChanged(); });
    };

    FColComposProd = ColonneComposition(view());
    FColComposMat = ColonneComposition(viewmat());
    for (TGridTableView *vue :
         {static_cast<TGridTableView *>(view()), static_cast<TGridTableView *>(viewmat())}) {
        // A handler already present is kept and called after the colouring, so it sees the
        // composition colours and may still override them. The copy is captured by value because
        // the member is about to be replaced.
        auto dessin = vue->OnCustomDrawCell;
        vue->OnCustomDrawCell = [this, dessin](TGridTableView *AView, TGridCellDrawInfo &AInfo) {
            ColorerLigne(AView, AInfo);
            if (dessin)
                dessin(AView, AInfo);
        };
    }
    // Hooks the price rule into the product module only; the material module has no such callback
    // here, and CalculPrixProduit reaches it through modListfactMat().
    modListfact()->doCalCulprixPreoduit = [this](TLigneCalcul &L) { CalculPrixProduit(L); };
}

// ---------------------------------------------------------------------------------------------
// Opening

void TFrBaseDocProduction::LierEntete() {
    TFrBaseDocComposition::LierEntete();
    RemplirMagasinMatieres();
}

// Fills the material store combo and brings MagMat in line with what ends up selected. An empty
// list is an error for a new document, which could not be given a store, while an existing
// document simply keeps the store it has.
void TFrBaseDocProduction::RemplirMagasinMatieres() {
    TGUID choisi;
    {
        // The guard covers only the filling, so the selection made here does not run
        // MagasinMatPropertiesEditValueChanged, which would mark the document as modified.
        const TDataChgGuard garde(CompteurDataChg());
        choisi = infostock.remplissage_Magasin(FMagasinMat, -1, InfoParams()->MagMat(), false);
        if (FMagasinMat->ItemCount() > 0 && FMagasinMat->ItemIndex() < 0)
            FMagasinMat->SetItemIndex(0);
        // Read again from the combo because the fallback to the first entry may have changed the
        // selection after the filling call answered.
        choisi = GetComboGuid(FMagasinMat);
    }
    if (FMagasinMat->ItemCount() == 0) {
        if (InfoParams()->IsNewDoc())
            throw Exception(
                QStringLiteral("Aucun magasin ne peut être attribué au nouveau document.\rRevoir les "
                               "droits d'accès ou les réglages du logiciel."));
        return;
    }
    if (choisi != InfoParams()->MagMat())
        InfoParams()->SetMagMat(choisi);
}

// Handles a store picked by the user. Picking the current store again does nothing; otherwise
// MagMat is set before ActualiseDoc is told of the change, so the parameters already hold the new
// store at that point.
void TFrBaseDocProduction::MagasinMatPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    const TGUID choisi = GetComboGuid(FMagasinMat);
    if (choisi == InfoParams()->MagMat())
        return;
    InfoParams()->SetMagMat(choisi);
    SetModifiedByUser(true);
    ActualiseDoc(MCV_MAGASIN, GuidToText(choisi));
}

void TFrBaseDocProduction::OuvrirLignes() {
    // Emptied before the base reads the lines, since drawing them may already hand out colours;
    // numbering thus restarts at 0 for the newly loaded document.
    FCouleursCompos.clear();
    TFrBaseDocComposition::OuvrirLignes();
    // ActualiseListCompos selects entry 0 and then filters by itself. The guard keeps the combo's
    // change handler from filtering a second time.
    const TDataChgGuard garde(CompteurDataChg());
    ActualiseListCompos();
}

void TFrBaseDocProduction::InitialiserLignes() {
    FCouleursCompos.clear();
    TFrBaseDocComposition::InitialiserLignes();
    const TDataChgGuard garde(CompteurDataChg());
    ActualiseListCompos();
}

void TFrBaseDocProduction::ImporterLignesDocs() {
    TFrBaseDocComposition::ImporterLignesDocs();
    // The products were computed before their materials came in: once these are there, each
    // product takes the cost of its composition's materials.
    modListfact()->calculVertical();
    const TDataChgGuard garde(CompteurDataChg());
    ActualiseListCompos();
}

void TFrBaseDocProduction::LireSaisie(const TJsonValue &ASections) {
    FCouleursCompos.clear();
    TFrBaseDocComposition::LireSaisie(ASections);
    const TDataChgGuard garde(CompteurDataChg());
    // The combo is set again from MagMat once the base has read the saved sections, under the
    // guard so that this does not count as a user's choice.
    SelectionnerComboRecuperation(FMagasinMat, InfoParams()->MagMat());
    ActualiseListCompos();
}

// ---------------------------------------------------------------------------------------------
// Product price and material quantities

int TFrBaseDocProduction::NombreProduitsComposition(const TGUID &ACompos) {
    if (const auto it = FCompteurProduitsCompos.constFind(ACompos); it != FCompteurProduitsCompos.cend())
        return it.value();
    auto q = TKvPgSql::CreateRead(kNombreProduits, true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(ACompos);
    q->Execute();
    // No row gives 0 and a null gives -1. Callers compare with 1, so either value makes the price
    // rule not apply.
    const int nombre = q->Eof() ? 0 : (q->AsIsNull(0) ? -1 : q->AsInt32(0));
    FCompteurProduitsCompos.insert(ACompos, nombre);
    return nombre;
}

// Works on the ratio of the line's quantity to its quantity in the composition. With compquantite
// 10 and quantite 25 the materials are rescaled by 2.5; if their amounts then total 500, the unit
// price becomes 500 / 25 = 20. Both quantities are divisors, hence the tests against 0. The
// product count, which may cost a query, is asked for last.
bool CalculPrixProduitComposition(TLigneCalcul &L, TKvModuleListFacture &AMatieres,
                                  const std::function<int(const TGUID &)> &ANombreProduits) {
    const TGUID compos = L.codefactartcompos_id;
    const double q0 = L.compquantite, q = L.quantite;
    if (compos.IsEmpty() || q0 == 0 || q == 0)
        return false;
    if (ANombreProduits(compos) != 1)
        return false;
    // This call has a side effect: it rescales the material lines themselves and returns the sum
    // used for the price. It must not run for a line that was rejected above.
    const double somme = AMatieres.RecalculQuantiteComposition(compos, q / q0);
    L.prixuht = somme / q;
    return true;
}

void TFrBaseDocProduction::CalculPrixProduit(TLigneCalcul &L) {
    // The rule is skipped for a list whose type is below 1. The boolean result is ignored: a line
    // to which the rule does not apply keeps its price.
    if (modListfact()->TypeListfact() < 1)
        return;
    CalculPrixProduitComposition(L, *modListfactMat(),
                                 [this](const TGUID &ACompos) { return NombreProduitsComposition(ACompos); });
}

// ---------------------------------------------------------------------------------------------
// Composition list and filter

void TFrBaseDocProduction::ActualiseListCompos() {
    FListeFiches->BeginUpdate();
    FListeFiches->ClearItems();
    FListeFichesCodes.clear();
    FListeFiches->AddItem(QStringLiteral("Toutes"));
    // The empty GUID stands for "Toutes" at index 0. Codes and combo entries must be appended in
    // step, because filter and painting use one index for both.
    FListeFichesCodes << TGUID();
    auto q = TKvPgSql::CreateRead(kDesignation, true);
    // Products are scanned before materials, and a composition present only among the materials is
    // still listed. A module whose dataset is closed is skipped.
    for (TKvModuleListFacture *m : {modListfact(), modListfactMat()}) {
        TKvPgDataSet *ds = m->listfacture();
        if (!ds->Active())
            continue;
        TField *champ = ds->FieldByName(QStringLiteral("codefactartcompos_id"));
        m->ScanRecords([&] {
            const TGUID c = champ->IsNull() ? TGUID() : champ->AsGuid();
            if (c.IsEmpty() || FListeFichesCodes.contains(c))
                return;
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(c);
            q->Execute();
            // A reference whose document row is not found gets no entry in the list, though its
            // lines may still be coloured when drawn.
            if (q->Eof())
                return;
            FListeFichesCodes << c;
            // Claims the colour now, so colours not yet handed out by drawing follow the order of
            // the list.
            CouleurComposition(c);
            FListeFiches->AddItem(q->AsString(0));
        });
    }
    FListeFiches->SetItemIndex(0);
    FListeFiches->EndUpdate();
    // Called directly because loading code holds the guard, which silences the combo's handler.
    // With entry 0 just selected, a rebuild removes the previous composition filter.
    FiltrerComposition();
    view()->update();
    viewmat()->update();
    FListeFiches->update();
}

void TFrBaseDocProduction::ListeFichesPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    FiltrerComposition();
}

// Applies the selected composition to both grids. No selection, an index outside the codes and
// "Toutes" all resolve to an empty GUID, which switches the filter off.
void TFrBaseDocProduction::FiltrerComposition() {
    const int i = FListeFiches->ItemIndex();
    const TGUID compos = i >= 0 && i < FListeFichesCodes.size() ? FListeFichesCodes.at(i) : TGUID();
    for (TGridTableView *vue :
         {static_cast<TGridTableView *>(view()), static_cast<TGridTableView *>(viewmat())}) {
        TGridColumn *colonne = ColonneCompositionDe(vue);
        TGridDataController *dc = vue->DataController();
        // Cleared before a criterion is added, otherwise the previous composition's criterion
        // would remain next to the new one.
        dc->ClearFilter();
        if (compos.IsEmpty()) {
            dc->SetFilterActive(false);
            continue;
        }
        // The active filter reads "Composition = " and the composition as the user chose it.
        colonne->SetEditorKind(TGridEditorKind::Lookup);
        TGridEditProperties &noms = colonne->Properties();
        noms.Items.clear();
        noms.ItemObjects.clear();
        // Starts at 1 to leave out "Toutes". Names and GUID texts are added in pairs so the lookup
        // can show a name for a GUID.
        for (int k = 1; k < FListeFichesCodes.size(); ++k) {
            noms.Items << FListeFiches->itemText(k);
            noms.ItemObjects << GUIDToString(FListeFichesCodes.at(k));
        }
        TGridFilterCriterion critere;
        critere.Column = colonne;
        critere.Operator = TGridFilterOperator::Equal;
        // The comparison is on GUID text, produced by the same GUIDToString as the lookup's
        // objects.
        critere.Value = GUIDToString(compos);
        dc->AddFilter(critere);
        dc->SetFilterActive(true);
    }
}

// ---------------------------------------------------------------------------------------------
// TFoKvDocProduction

TFoKvDocProduction::TFoKvDocProduction(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Fiche de production"));
    resize(TailleDansEcran(QSize(1297, 820)));
}

TFrBaseFicheClass TFoKvDocProduction::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrBaseDocProduction>();
}

namespace {
// A namespace-scope object, so the registration is set up during static initialisation, without a
// call from elsewhere. It ties document kind 9 to this window and to TDocInfoParams.
const TInscription gInscription([] {
    InscrireEditeurDocument(FormeClasseOf<TFoKvDocProduction>(), DocInfoParamsClassOf<TDocInfoParams>(), {9});
});
} // namespace
