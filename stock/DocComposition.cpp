/*
 * Edits a document that holds two line lists side by side: products, handled by the inherited
 * article document, and materials, handled by a second module and grid created here. Most steps
 * extend the inherited one to the second list, so opening, cancelling, store changes, recovery and
 * validation act on both. The materials store lives in the info params and is mirrored in the
 * materials module's Fmag, so code that changes one updates the other. The flag flgNotEditMag
 * separates a store read from data, which leaves the lines alone, from a store change that is
 * applied to open lines.
 */
#include "stock/DocComposition.h"

#include "data/KvPgDataSet.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "documents/ModuleListFacture.h"
#include "framework/DataChgGuard.h"
#include "framework/TailleFenetre.h"
#include "framework/documents/DocRecovery.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopedValueRollback>

namespace {

// An absent type counts as 0. The materials list uses the negated value: a document of type 11
// keeps its products under 11's own handling and queries its materials with TYPELISTFACT = -11.
int TypeDocument(const TDocInfoParams *AInfo) {
    return AInfo->TypeX().value_or(0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

TFrBaseDocComposition::TFrBaseDocComposition(QWidget *AOwner) : TFrBaseDocArt(AOwner) {}

TFrBaseDocComposition::~TFrBaseDocComposition() {
    // The materials grid reads its module while it goes: it leaves first, then the module.
    delete Fviewmat;
    // A null pointer matches no widget, so GrilleActive cannot mistake the deleted grid for the
    // focused one.
    Fviewmat = nullptr;
    FModListFactMat.reset();
}

// The inherited call comes first because the products module, its view and the itmgridart layout
// item are all used below. The materials module exists only from here on, which is why SetMagMat
// tests for it.
void TFrBaseDocComposition::InitComponent() {
    TFrBaseDocArt::InitComponent();
    modListfact()->OnGetInfoArticleOnAdd = [this](TKvPgDataSet *ALignes) { CompleterDesignation(ALignes); };

    FModListFactMat = GetModuleListClass();
    FModListFactMat->infoparams = InfoParams();
    FModListFactMat->modFact = ModFact();
    // The opposite sign keeps the two lists of one document apart although they share the
    // document's id.
    FModListFactMat->SetTypeListfact(-TypeDocument(InfoParams()));

    Fviewmat = new Tkv7ListfactureView(this);
    Fviewmat->setObjectName(QStringLiteral("viewmat"));
    Fviewmat->FGetWndHandle = this;
    Fviewmat->SetSqlSearchArt(SqlSearchArt());
    Fviewmat->OnStockclick = [this](Tkv7ListfactureView *, const TGUID &AArt, const TGUID &AMark) {
        FicheStock(AArt, AMark, TGUID());
    };
    Fviewmat->OnStockclickMag = [this](Tkv7ListfactureView *, const TGUID &AArt, const TGUID &AMark) {
        FicheStock(AArt, AMark, modListfact()->Fmag);
    };
    Fviewmat->OnEditLot = view()->OnEditLot;
    Fviewmat->OnDelArticle = [this](Tkv7ListfactureView *AView) { SupprimerLignesSelectionnees(AView); };
    Fviewmat->OnAddArticle = [this](Tkv7ListfactureView *, const TSearchArticleInfo &ASearch) {
        ChoisirArticleMatiere(ASearch);
    };
    Fviewmat->modfact = ModFact();
    Fviewmat->modListfact = FModListFactMat.get();
    Fviewmat->initialisation(kvSt());
    Fviewmat->OptionsView().GroupByBox = false;
    Fviewmat->FindPanel().InfoText = QStringLiteral("Entrer le texte à rechercher");
    Fviewmat->OptionsChanged();
    Fviewmat->ShowFindPanel();
    LierMenuLignes(Fviewmat);

    // Products on top at their own height, the materials take the rest of the body.
    TLayoutItem *produits = LayoutItem(QStringLiteral("itmgridart"));
    produits->SetAlignVert(avTop);
    produits->SetSize(197);
    grpBody()->AddSplitter(QStringLiteral("dxLayoutSplitterItem1"));
    FitmGridMatiere = grpBody()->AddItem(QStringLiteral("itmGridMatiere"), Fviewmat, QString());
    FitmGridMatiere->SetShowCaption(false);
    FitmGridMatiere->SetAlignHorz(ahClient);
    FitmGridMatiere->SetAlignVert(avClient);
    grpFooter()->SetVisible(false);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TFrBaseDocComposition::FermerDonnees() {
    TFrBaseDocArt::FermerDonnees();
    const TDataChgGuard garde(CompteurDataChg());
    FModListFactMat->listfacture()->Close();
}

// Pending line changes are dropped in both lists; the materials are left alone when their data set
// is closed, as there is then nothing to cancel.
void TFrBaseDocComposition::AnnulerLignes() {
    TFrBaseDocArt::AnnulerLignes();
    if (FModListFactMat->listfacture()->Active())
        FModListFactMat->listfacture()->CancelUpdates();
}

// Shared by the opening of an existing document and the start of a new one. The data set is closed
// first so that Open runs the query again with this document's type and id rather than keeping
// rows read for other parameters.
void TFrBaseDocComposition::OuvrirDataSetMatieres() {
    TKvPgDataSet *ds = FModListFactMat->listfacture();
    ds->Close();
    ds->ParamByName(QStringLiteral("TYPELISTFACT"))->SetAsInteger(-TypeDocument(InfoParams()));
    ds->ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(InfoParams()->Id());
    ds->Open();
}

void TFrBaseDocComposition::OuvrirLignes() {
    // The stores read from the lines are the document's own: they must not move the lines.
    QScopedValueRollback<bool> pasDeMagasin(flgNotEditMag, true);
    TKvPgDataSet *ds = FModListFactMat->listfacture();
    OuvrirDataSetMatieres();
    FModListFactMat->checkNordre();
    FModListFactMat->Fmag = InfoParams()->MagMat();
    // The first line's store becomes the store of the whole materials list: with lines in store B
    // and info params holding A, both the params and Fmag end at B. Without lines, the store
    // already in the params stays.
    if (ds->RecordCount() > 0) {
        ds->First();
        const TGUID mag = ds->FieldByName(QStringLiteral("mag_id"))->AsGuid();
        InfoParams()->SetMagMat(mag);
        FModListFactMat->Fmag = mag;
        FModListFactMat->calculStocksVert();
    }
    // When the document is opened for a given article, the materials cursor is placed on it. This
    // comes after First(), which would otherwise move the cursor away again.
    if (!InfoParams()->Codeart().IsEmpty())
        ds->Locate(QStringLiteral("codeart_id"), GUIDToString(InfoParams()->Codeart()));
    // The products open last, still under the flag set at the top, so a store read with them is
    // not taken for a change to the lines either.
    TFrBaseDocArt::OuvrirLignes();
}

// The materials store must be settled before it is copied to Fmag, and both are ready before the
// inherited initialisation runs.
void TFrBaseDocComposition::InitialiserLignes() {
    OuvrirDataSetMatieres();
    InitialiserMagasinMatieres();
    FModListFactMat->Fmag = InfoParams()->MagMat();
    TFrBaseDocArt::InitialiserLignes();
}

// A store already given wins, then the session's store, then the document's own. With none given
// and an empty session store, the materials therefore start in the same store as the products.
void TFrBaseDocComposition::InitialiserMagasinMatieres() {
    if (!InfoParams()->MagMat().IsEmpty())
        return;
    const TGUID session = InfoUserDossier()->Mag();
    InfoParams()->SetMagMat(session.IsEmpty() ? InfoParams()->mag() : session);
}

// ---------------------------------------------------------------------------------------------
// Stores

void TFrBaseDocComposition::SetMagMat(const TGUID &ACodeMag) {
    TFrBaseDocArt::SetMagMat(ACodeMag);
    // Before InitComponent there is no materials module, so only the inherited part applies.
    if (!FModListFactMat)
        return;
    FModListFactMat->Fmag = ACodeMag;
    // Fmag follows in every case, but the existing lines move to the new store only when the
    // change is a real one: while flgNotEditMag is set, the lines being loaded keep their own
    // store.
    if (!flgNotEditMag && FModListFactMat->listfacture()->Active())
        FModListFactMat->ChangeMag(ACodeMag);
}

// ---------------------------------------------------------------------------------------------
// Saving

void TFrBaseDocComposition::PosterLignesAnnexes() {
    TKvPgDataSet *ds = FModListFactMat->listfacture();
    // Only a row being edited or inserted needs posting; in any other state there is no pending
    // row.
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
}

void TFrBaseDocComposition::UpdateListDocMat() {
    AppliquerLignes(FModListFactMat.get());
}

// The validation object receives a plain pointer to the materials module, which the frame keeps
// owning, so it must not be used after the frame is gone.
std::unique_ptr<TCheckValidationDoc> TFrBaseDocComposition::CreerValidation() {
    return std::make_unique<TCheckValidationDocComposition>(this, modListfact(), FModListFactMat.get());
}

// ---------------------------------------------------------------------------------------------
// Recovery copy

void TFrBaseDocComposition::EcrireSaisie(TJsonValue &ASections) {
    TFrBaseDocArt::EcrireSaisie(ASections);
    TKvPgDataSet *ds = FModListFactMat->listfacture();
    // A closed list is written as an empty array, so the section is present in either case.
    // LireSaisie reads back the same two keys, so a renamed key must change in both methods.
    ASections["lignesMatieres"] = ds->Active() ? DataSetToJSONArray(*ds) : TJsonValue::array();
    ASections["magasinMatieres"] = Json::ToStd(GuidToText(InfoParams()->MagMat()));
}

// The inherited sections are restored first. The materials list must already be open, as rows are
// loaded into the existing data set; otherwise an exception stops the restore, and the flag gets
// its former value back as the scope unwinds.
void TFrBaseDocComposition::LireSaisie(const TJsonValue &ASections) {
    TFrBaseDocArt::LireSaisie(ASections);
    {
        // The restored lines keep the store they were typed with.
        QScopedValueRollback<bool> pasDeMagasin(flgNotEditMag, true);
        const TGUID mag = RecoveryStrToGuid(
            Json::AsString(SectionRecuperation(ASections, QStringLiteral("magasinMatieres"))));
        InfoParams()->SetMagMat(mag);
        FModListFactMat->Fmag = mag;
        const TJsonValue &lignes = TableauRecuperation(ASections, QStringLiteral("lignesMatieres"));
        TKvPgDataSet *ds = FModListFactMat->listfacture();
        if (!ds->Active())
            throw Exception(QStringLiteral("Les lignes du document ne sont pas ouvertes."));
        JSONArrayToDataSet(*ds, lignes, ModFact()->GetGuidField(ModFact()->Facture(), QStringLiteral("id")));
    }
    // Stocks are computed once the rows and Fmag are both in place, outside the block so that the
    // flag has its former value again.
    FModListFactMat->calculStocksVert();
}

// ---------------------------------------------------------------------------------------------
// Source documents

void TFrBaseDocComposition::ImporterLignesDocs() {
    const TInfoLiaisonDocList *docs = ModFact()->FLiaisonDocs.get();
    if (!docs || docs->isEmpty())
        return;
    // Each index designates the same source document for both modules. All products are added
    // before any material, stocks are computed once per list rather than once per document, and
    // the purchase price comes last, when both lists are complete.
    for (int i = 0; i < docs->size(); ++i)
        modListfact()->AddArticlesFromDoc(i);
    modListfact()->calculStocksVert();
    for (int i = 0; i < docs->size(); ++i)
        FModListFactMat->AddArticlesFromDoc(i);
    FModListFactMat->calculStocksVert();
    FModListFactMat->CalculerPrixAChat();
}

void TFrBaseDocComposition::GetCompositionsForImport() {
    GetListDocForImport(11);
}

// Removes from the chosen sources those whose id already appears in codefactartcompos_id of a
// product or material line. With sources A, B and C and a material line that came from B, A and C
// stay and the user is told about B.
void TFrBaseDocComposition::EcarterCompositionsPresentes() {
    QList<TInfoDocTransfert> sources = InfoParams()->Codefacts();
    if (sources.isEmpty())
        return;
    QSet<TGUID> presentes;
    for (TKvModuleListFacture *m : {modListfact(), FModListFactMat.get()}) {
        TKvPgDataSet *ds = m->listfacture();
        if (!ds->Active())
            continue;
        // The field is looked up once; it gives the value of the current record as ScanRecords
        // moves along.
        TField *compos = ds->FieldByName(QStringLiteral("codefactartcompos_id"));
        m->ScanRecords([&] {
            if (!compos->IsNull())
                presentes.insert(compos->AsGuid());
        });
    }
    QStringList ecartees;
    // erase returns the following element, so the iterator advances by hand only when the source
    // is kept.
    for (auto it = sources.begin(); it != sources.end();) {
        if (presentes.contains(it->Code)) {
            auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT numfact FROM facture WHERE id = :id"), true);
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(it->Code);
            q->Execute();
            // The warning shows the document's number, or the id as text when no row is found for
            // it.
            ecartees << (q->Eof() ? GuidToText(it->Code) : q->AsString(0));
            it = sources.erase(it);
        } else {
            ++it;
        }
    }
    if (ecartees.isEmpty())
        return;
    // The list filtered so far is a local copy; it has to be written back for the import to see
    // the removal.
    InfoParams()->SetCodefacts(sources);
    // Importing it again would rescale both copies together and count its materials twice in
    // the price of its product.
    Prompts::ShowWarning(QStringLiteral("Fiche de composition déjà présente dans ce document, non importée "
                                        "une seconde fois : ") +
                         ecartees.join(QStringLiteral(", ")));
}

// The order matters: the choice fills the source list, the filter then removes what is already
// present, and only then does ImporterDoc run. Lines are added and the document marked as modified
// only if it answers true, while the amounts are refreshed in both cases.
void TFrBaseDocComposition::btImporterClick() {
    QCoreApplication::processEvents();
    GetCompositionsForImport();
    EcarterCompositionsPresentes();
    if (ModFact()->ImporterDoc()) {
        ImporterLignesDocs();
        SetModifiedByUser(true);
    }
    ActualiseMontantsLater();
}

// ---------------------------------------------------------------------------------------------
// Line commands

int TFrBaseDocComposition::GrilleActive() const {
    // The window's focused control: the one the user left last, even while the window is not
    // the active one.
    const QWidget *w = window()->focusWidget();
    // Focus is often on a widget inside a grid, such as a cell editor, so the search climbs the
    // parents until it meets one of the two grids. The answer is 1 for products, 2 for materials,
    // and 0 when focus is elsewhere or nowhere.
    for (; w; w = w->parentWidget()) {
        if (w == view())
            return 1;
        if (w == Fviewmat)
            return 2;
    }
    return 0;
}

TKvModuleListFacture *TFrBaseDocComposition::ModuleActif() const {
    switch (GrilleActive()) {
    case 1:
        return modListfact();
    case 2:
        return FModListFactMat.get();
    default:
        // Callers take null as "no grid chosen" and do nothing.
        return nullptr;
    }
}

TGUID TFrBaseDocComposition::ChampLigne(TKvModuleListFacture *AModule, const char *AChamp) {
    TKvPgDataSet *ds = AModule->listfacture();
    // The row being inserted is added to the count: an empty list with a new row gives 0 + 1 and
    // its field is read, while an empty list at rest gives 0 and an empty id, without touching the
    // field.
    return ds->Active() && ds->RecordCount() + (ds->State() == dsInsert ? 1 : 0) > 0
               ? ds->FieldByName(QLatin1String(AChamp))->AsGuid()
               : TGUID();
}

void TFrBaseDocComposition::ChoisirArticleMatiere(const TSearchArticleInfo &ASearch) {
    ChoixArticle(FModListFactMat.get(), Fviewmat, ASearch);
}

void TFrBaseDocComposition::btAddArticleClick() {
    switch (GrilleActive()) {
    case 1:
        ChoixArticle(modListfact(), view(), TSearchArticleInfo());
        break;
    case 2:
        ChoisirArticleMatiere(TSearchArticleInfo());
        break;
    default:
        break;
    }
}

void TFrBaseDocComposition::btDelartClick() {
    switch (GrilleActive()) {
    case 1:
        SupprimerLignesSelectionnees(view());
        break;
    case 2:
        SupprimerLignesSelectionnees(Fviewmat);
        break;
    default:
        break;
    }
}

void TFrBaseDocComposition::btEditArticleClick() {
    if (TKvModuleListFacture *m = ModuleActif())
        EditerArticleLigne(m);
}

void TFrBaseDocComposition::btmvtStockClick() {
    if (TKvModuleListFacture *m = ModuleActif())
        FicheStock(ChampLigne(m, "codeart_id"), ChampLigne(m, "codemark_id"), TGUID());
}

void TFrBaseDocComposition::btMvtStkcessionClick() {
    TKvModuleListFacture *m = ModuleActif();
    if (!m)
        return;
    // Products and materials can sit in different stores, so the card opens on the store of the
    // list that has the focus. btmvtStockClick passes an empty store instead.
    const TGUID mag = m == modListfact() ? InfoParams()->mag() : InfoParams()->MagMat();
    FicheStock(ChampLigne(m, "codeart_id"), ChampLigne(m, "codemark_id"), mag);
}

void TFrBaseDocComposition::btaffartduplicClick() {
    TFrBaseDocArt::btaffartduplicClick();
    // The inherited handler runs first and the button's state is read after it. The setting is the
    // reverse of the button: pressed means the materials lines are not compacted.
    Fviewmat->SetCompactLignes(!static_cast<TBarButton *>(BarItem(QStringLiteral("btaffartduplic")))->Down());
}

// Called when an article is added to the products. Only an empty header designation is filled, so
// the first product names the document and later ones, or a text typed by the user, leave it as it
// is.
void TFrBaseDocComposition::CompleterDesignation(TKvPgDataSet *ALignes) {
    TKvPgDataSet *f = ModFact()->Facture();
    if (!f || !f->Active() || !f->FieldByName(QStringLiteral("designation"))->AsString().isEmpty())
        return;
    const QString designation = ALignes->FieldByName(QStringLiteral("designation"))->AsString();
    EcrireEntete(
        [&](TKvPgDataSet *e) { e->FieldByName(QStringLiteral("designation"))->SetAsString(designation); });
}

// ---------------------------------------------------------------------------------------------
// Checks before saving

TCheckValidationDocComposition::TCheckValidationDocComposition(TFrBaseDocArt *ADoc,
                                                               TKvModuleListFacture *AmodListfact,
                                                               TKvModuleListFacture *AmodListfactMat)
    : TCheckValidationDocArt(ADoc, AmodListfact), FmodListfactMat(AmodListfactMat) {}

// Runs the inherited line check twice by swapping the module it works on: products first, then
// materials. A failure on the products ends the check before the materials are looked at.
bool TCheckValidationDocComposition::VerifierLignes() {
    FNomLignes = QStringLiteral("produits");
    if (!TCheckValidationDocArt::VerifierLignes())
        return false;
    TKvModuleListFacture *produits = FmodListfact;
    // Holds a reference to the member itself, so its destructor puts the products module back on
    // every way out, including an exception, after the second check has given its result.
    struct TRemettre {
        TKvModuleListFacture *&Module;
        TKvModuleListFacture *Avant;
        ~TRemettre() { Module = Avant; }
    } remettre{FmodListfact, produits};
    FmodListfact = FmodListfactMat;
    FNomLignes = QStringLiteral("matières");
    return TCheckValidationDocArt::VerifierLignes();
}

// During the second pass the current module is the materials one, so the grid returned is the
// materials grid and a problem is tied to the right list. In the first pass, or for another kind
// of document frame, the inherited view is returned.
Tkv7ListfactureView *TCheckValidationDocComposition::VueLignes() const {
    auto *compos = dynamic_cast<TFrBaseDocComposition *>(DocArt());
    if (compos && FmodListfact == FmodListfactMat)
        return compos->viewmat();
    return TCheckValidationDocArt::VueLignes();
}

// ---------------------------------------------------------------------------------------------
// TFoKvDocComposition

TFoKvDocComposition::TFoKvDocComposition(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Fiche de composition"));
    resize(TailleDansEcran(QSize(1138, 738)));
}

TFrBaseFicheClass TFoKvDocComposition::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrBaseDocComposition>();
}

namespace {
// Runs during static initialisation, so the window is registered for type 11 without any explicit
// call. It is the same type GetCompositionsForImport lists as a source.
const TInscription gInscription([] {
    InscrireEditeurDocument(FormeClasseOf<TFoKvDocComposition>(), DocInfoParamsClassOf<TDocInfoParams>(),
                            {11});
});
} // namespace
