/*
 * Implements the frame of the article documents: it arranges the header, the line grid and the
 * amounts, and takes the lines from opening to saving. InitComponent makes the lines module first
 * and then the grid that reads it; LierEntete later opens the lines, either as stored or as
 * imported into a new document. On saving, AvantEnregistrement posts what is being typed and
 * UpdateListDoc then sends the lines and the annex data. The programmatic-change counter and
 * flgNotEditMag tell the handlers which writes come from the code. The end of the file ties a set
 * of document kinds to the form that hosts this frame.
 */
#include "documents/FrBaseDocArt.h"
#include "framework/GridConditionalRules.h"

#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "documents/ModuleListFacture.h"
#include "documents/OngletsTransportVehicule.h"
#include "framework/DataChgGuard.h"
#include "framework/GridConditionalRules.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocRecovery.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ModuleFacture.h"
#include "kit/Kv7PropertiesStore.h"
#include "kit/KvConditionsFormat.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QStringList>
#include <QtWidgets/QPushButton>

namespace {

// Raises the frame's programmatic-change counter for the life of the object, so that the change
// handlers of the editors and of the lines ignore what the code writes.
class TCodeEcrit {
public:
    explicit TCodeEcrit(TFrBaseFiche &AFrame) : FFrame(AFrame) { FFrame.SetflgDataChg(true); }
    ~TCodeEcrit() { FFrame.SetflgDataChg(false); }
    // A copy would lower the counter twice for a single raise.
    TCodeEcrit(const TCodeEcrit &) = delete;
    TCodeEcrit &operator=(const TCodeEcrit &) = delete;

private:
    TFrBaseFiche &FFrame;
};

// Keeps the controls of a dataset off until the end of the scope.
class TControlesSuspendus {
public:
    // ADataSet must not be null. The destructor also runs when an exception crosses the scope, so
    // the controls do not stay off.
    explicit TControlesSuspendus(TDataSet *ADataSet) : FDataSet(ADataSet) { FDataSet->DisableControls(); }
    ~TControlesSuspendus() { FDataSet->EnableControls(); }
    TControlesSuspendus(const TControlesSuspendus &) = delete;
    TControlesSuspendus &operator=(const TControlesSuspendus &) = delete;

private:
    TDataSet *FDataSet;
};

// Sets a flag for the life of the object and puts back its former value.
class TDrapeauLeve {
public:
    // FAvant takes the flag's value before the body raises it. When scopes are nested, the inner
    // one finds true and puts true back, and only the outer one lowers the flag.
    explicit TDrapeauLeve(bool &ADrapeau) : FDrapeau(ADrapeau), FAvant(ADrapeau) { FDrapeau = true; }
    ~TDrapeauLeve() { FDrapeau = FAvant; }
    TDrapeauLeve(const TDrapeauLeve &) = delete;
    TDrapeauLeve &operator=(const TDrapeauLeve &) = delete;

private:
    bool &FDrapeau;
    bool FAvant;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

TFrBaseDocArt::TFrBaseDocArt(QWidget *AOwner) : TFrBaseDoc(AOwner) {
    // The header editors wait in the reserve group until a form places them; this form shows the
    // document, third-party and pricing choices above the lines and the amounts below them.
    auto deplacer = [this](TLayoutGroup *AGroupe, std::initializer_list<const char *> AItems) {
        // Items are moved in the order of the list, which becomes their order in the group. A name
        // without an item is skipped, so the list may mention items that a form does not have.
        for (const char *nom : AItems)
            if (TLayoutItem *it = LayoutItem(QLatin1String(nom)))
                it->Parent()->MoveTo(it, AGroupe);
    };
    grpheader()->SetDirection(ldHorizontal);
    TLayoutGroup *doc = grpheader()->AddGroup(QStringLiteral("grpEnteteDoc"), QStringLiteral("Document"));
    deplacer(doc, {"itmNumfact", "itmDateOper", "itmMagasin", "ItmDepot"});
    TLayoutGroup *tiers = grpheader()->AddGroup(QStringLiteral("grpEnteteTiers"), QStringLiteral("Tiers"));
    deplacer(tiers, {"itmCodeclient", "itmRaisonSociale", "itmAdresse", "itmChoixRepresentant"});
    TLayoutGroup *prix = grpheader()->AddGroup(QStringLiteral("grpEntetePrix"), QStringLiteral("Conditions"));
    deplacer(prix, {"itmModeReglement", "itmTarif", "itmCatRemise", "itmCommerciale"});
    // The amounts sum up the lines: they come under them, and the lines take the height left.
    GrpRoot()->MoveTo(grpFooter(), GrpRoot(), grpBody()->Index());
    grpBody()->SetAlignVert(avClient);
    grpFooter()->SetDirection(ldHorizontal);
    deplacer(grpFooter(), {"itmMontantht", "itmRemise", "itmTotalTva", "itmTotalTimbre", "itmNetAPayer",
                           "itmMONTANTPAYE"});
    ConstruirePied();
    ConstruireOnglets();
}

TFrBaseDocArt::~TFrBaseDocArt() {
    // The grid reads the lines module while it goes: it leaves first.
    delete Fview;
    Fview = nullptr;
}

// The list is built at the first call and shared afterwards, so the returned reference stays
// valid. The casts give the server the type of each parameter even when its value is null.
const QStringList &TFrBaseDocArt::SqlSearchArt() {
    static const QStringList sql{QStringLiteral(
        "SELECT * FROM public.search_art(\r\n  CAST(:CODEPERIODE AS uuid), CAST(:DATEFACT AS "
        "timestamptz),\r\n  CAST(:MAG AS uuid), CAST(:TYPEDOC AS integer),\r\n  CAST(:CATART AS "
        "uuid), CAST(:DEPOT AS uuid),\r\n  CAST(:CATSTOCK AS uuid), CAST(:CARTON AS integer),\r\n  "
        "CAST(:FINAL AS integer))\r\n")};
    return sql;
}

// Finds the link groups that hold the source documents on side L, then sums one article's
// quantities over all the documents of those groups, side by side. For an order of 10 with
// deliveries of 4 and 3, it returns QUTCOM 10 and QUTLIV 7; the subtraction is left to the caller.
// The distinct matters: two sources in the same group would otherwise count its quantities twice.
// Deleted documents and lines are left out.
QString TFrBaseDocArt::SqlQuantiteRestante() {
    return QStringLiteral(
        "with GROUPES\r\nas (select distinct LFM.codegrp as GRP from lienfactmvt LFM\r\n"
        "   join grp_liaison GR on GR.id = LFM.codegrp\r\n"
        "   where LFM.codefact_id = ANY(CAST(CAST(:IDS AS text) AS uuid[])) and LFM.grpos = 'L' and "
        "LFM.TYPEX = CAST(:TYPELIEN AS integer)\r\n)\r\n"
        "select L.codeart_id as CODEART,\r\n"
        "       sum(case when LF.grpos = 'L' then L.QUANTITE else 0 end) as QUTCOM,\r\n"
        "       sum(case when LF.grpos = 'R' then L.QUANTITE else 0 end) as QUTLIV\r\n"
        "from LISTFACTURE L\r\n"
        "join FACTURE F on L.codefact_id = F.id and F.datesuppression is null\r\n"
        "join lienfactmvt LF on F.id = LF.codefact_id\r\n"
        "join GROUPES G on G.GRP = LF.codegrp\r\n"
        "where L.codeart_id = :CODEART and L.datesuppression is null\r\n"
        "group by L.codeart_id\r\n"
        "order by L.codeart_id\r\n");
}

// Binds everything except CODEART, which remains to be set for each article.
void TFrBaseDocArt::LierQuantiteRestante(TKvPgSql &AQuery, const QList<TGUID> &AIds, int ATypeX) {
    QStringList ids;
    for (const TGUID &id : AIds)
        ids << GuidToText(id);
    // The ids travel as one text parameter in PostgreSQL's array form, {id1,id2}, which the query
    // casts to uuid[]. An empty list gives {}, which matches no document.
    AQuery.ParamByName(QStringLiteral("IDS"))
        ->SetAsString(QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}'));
    // The link type follows from the kind of the document being made: 14 for kinds 3, 4, 5 and 30,
    // and 3 for the others.
    AQuery.ParamByName(QStringLiteral("TYPELIEN"))->SetAsInteger(KindIn(ATypeX, {3, 4, 5, 30}) ? 14 : 3);
}

std::unique_ptr<TKvModuleListFacture> TFrBaseDocArt::GetModuleListClass() {
    return std::make_unique<TKvModuleListFacture>(this);
}

void TFrBaseDocArt::InitComponent() {
    TFrBaseDoc::InitComponent();
    // The module must exist, with its parameters and document module set, before the view is given
    // a pointer to it. The frame keeps ownership; the view only borrows it.
    FmodListfact = GetModuleListClass();
    FmodListfact->infoparams = InfoParams();
    FmodListfact->modFact = ModFact();
    FmodListfact->SetTypeListfact(InfoParams()->TypeX().value_or(0));
    InitComposantsTransportVehicule();
    Fview = new Tkv7ListfactureView(this);
    Fview->setObjectName(QStringLiteral("view"));
    Fview->FGetWndHandle = this;
    Fview->SetSqlSearchArt(SqlSearchArt());
    // These handlers capture the frame, which deletes the view in its own destructor and so
    // outlives them.
    Fview->OnEditLotChange = [this](Tkv7ListfactureView *, const TGUID &ALot) { LotLigneModifie(ALot); };
    Fview->OnDelArticle = [this](Tkv7ListfactureView *) { SupprimerLignesSelectionnees(); };
    Fview->modfact = ModFact();
    Fview->modListfact = FmodListfact.get();
    Fview->initialisation(kvSt());
    LierCommandesVue();
    // Balanced by the EndUpdate of CreateFrame, on its normal path as well as on failure.
    Fview->BeginUpdate();
    TLayoutItem *grille = grpBody()->AddItem(QStringLiteral("itmgridart"), Fview, QString());
    grille->SetAlignHorz(ahClient);
    grille->SetAlignVert(avClient);
    LayoutItem(QStringLiteral("itmgridart"))->SetShowCaption(false);
}

void TFrBaseDocArt::CreateFrame() {
    // The grid, made by InitComponent during the base's creation, stays in update mode through the
    // first load so that the lines are drawn once.
    try {
        TFrBaseDoc::CreateFrame();
        Fgrptab->SetItemIndex(0);
        if (grpFooter()->Direction() == ldTabbed)
            grpFooter()->SetItemIndex(0);
        if (const TCategorieFacture *cat = CatInfo())
            Onglet(QStringLiteral("TabGrpDoc"))
                ->SetCaption(TMetadataRegistry::TitleCase(cat->Categorie(), false));
        // The counting unit the quantities are typed in.
        const int unite = int(InfoParams()->Flgcarton());
        BarItem(QStringLiteral("btUnite"))
            ->SetCaption(unite == 1   ? QStringLiteral("Carton")
                         : unite == 2 ? QStringLiteral("Sachet")
                         : unite == 3 ? QStringLiteral("Palette")
                                      : QStringLiteral("Unité"));
    } catch (...) {
        // The base may have failed before InitComponent made the grid, hence the test. The
        // exception goes on to the caller once the update is closed.
        if (Fview)
            Fview->EndUpdate();
        throw;
    }
    Fview->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TFrBaseDocArt::OuvrirDataSetLignes() {
    // Used for new and existing documents alike. The dataset is closed first because the
    // parameters take effect at Open, and the stores are given to the module before any line is
    // read.
    TKvPgDataSet *ds = FmodListfact->listfacture();
    ds->Close();
    ds->ParamByName(QStringLiteral("TYPELISTFACT"))->SetAsInteger(InfoParams()->TypeX().value_or(0));
    ds->ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(InfoParams()->Id());
    FmodListfact->Fmag = InfoParams()->mag();
    FmodListfact->FmagDest = InfoParams()->MagDest();
    ds->Open();
}

void TFrBaseDocArt::LierEntete() {
    // The base binds the header before the guard is raised; the guard covers the loading of the
    // lines.
    TFrBaseDoc::LierEntete();
    const TCodeEcrit garde(*this);
    SupportCatStock(true);
    if (InfoParams()->IsNewDoc())
        InitialiserLignes();
    else
        OuvrirLignes();
}

void TFrBaseDocArt::OuvrirLignes() {
    // The stores read from the header are the document's own: they must not move the lines.
    const TDrapeauLeve pasDeMagasin(flgNotEditMag);
    TKvPgDataSet *ds = FmodListfact->listfacture();
    // Held to the end of the method, so the grid does not follow each step of the calculations
    // below. It is released before pasDeMagasin, objects being destroyed in reverse order.
    const TControlesSuspendus controles(ds);
    OuvrirDataSetLignes();
    FmodListfact->checkNordre();
    if (CatInfo() && CatInfo()->IsDocReservation()) {
        // A stored reservation passes no delay, whereas a new one starts from the category's.
        // Likewise, only a stored one can be transformed.
        CalculerReservation(std::nullopt);
        FbtTransformer->setEnabled(true);
    }
    FmodListfact->calculStocksVert();
    FmodListfact->calculComLivraisonVert();
    ChargerTransporteur();
    AfficherVehicule();
    AfficherCharges();
    if (CatInfo() && CatInfo()->SupportMontant())
        AfficherTotaux();
    // Done last, so that the cursor is left on the requested article.
    if (!InfoParams()->Codeart().IsEmpty())
        ds->Locate(QStringLiteral("codeart_id"), GUIDToString(InfoParams()->Codeart()));
}

// The dataset is opened first, since all that follows adds to it: lines of the source documents,
// then the articles passed in the parameters, and finally the bar code.
void TFrBaseDocArt::InitialiserLignes() {
    OuvrirDataSetLignes();
    if (CatInfo() && CatInfo()->IsDocReservation()) {
        CalculerReservation(double(CatInfo()->Delaireserve()));
        FbtTransformer->setEnabled(false);
    }
    FmodListfact->CheckCharge();
    AfficherTransporteur();
    InitialiserVehicule();
    ImporterLignesDocs();
    AjouterArticlesInfoArts();
    // A bar code given at opening takes the same path as one received by the bar code event.
    if (!InfoParams()->CodeBarre().isEmpty())
        scbaresGetCodeBarresEvent(0, InfoParams()->CodeBarre());
}

void TFrBaseDocArt::ImporterLignesDocs() {
    const TInfoLiaisonDocList *docs = ModFact()->FLiaisonDocs.get();
    if (!docs || docs->isEmpty())
        return;
    Fview->initialisation(kvSt());
    const int kind = InfoParams()->TypeX().value_or(0);
    // All the ids are gathered before the first import, so the remaining quantities are worked out
    // over every source document and not just those already imported.
    QList<TGUID> ids;
    for (const TInfoLiaisonDoc &d : *docs)
        ids << d.FCodeCopie;
    FmodListfact->FsqlQuantrest = SqlQuantiteRestante();
    // ids and kind are captured by copy because the module keeps this function, which may run
    // after the local variables are gone.
    FmodListfact->FParamsQuantrest = [ids, kind](TKvPgSql &q) { LierQuantiteRestante(q, ids, kind); };
    double remise = 0;
    for (int i = 0; i < docs->size(); ++i) {
        remise += docs->at(i).FRemise;
        FmodListfact->AddArticlesFromDoc(i);
    }
    const TCategorieFacture *cat = CatInfo();
    // The discounts of the source documents add up: 50 and 30 give a header discount of 80. It is
    // written only under a category that handles amounts, has Flgremisetht set and leaves
    // TRemise() unset.
    if (cat && cat->SupportMontant() && cat->Flgremisetht() && !cat->TRemise())
        EcrireEntete([&](TKvPgDataSet *f) { f->FieldByName(QStringLiteral("remise"))->SetAsFloat(remise); });
}

void TFrBaseDocArt::FermerDonnees() {
    TFrBaseDoc::FermerDonnees();
    // Closing the lines is the code's doing, so the handlers must not take it for a user change.
    const TCodeEcrit garde(*this);
    FmodListfact->listfacture()->Close();
}

void TFrBaseDocArt::AnnulerLignes() {
    TFrBaseDoc::AnnulerLignes();
    // Drops the line changes that ApplyUpdates has not sent; a closed dataset has none.
    if (FmodListfact->listfacture()->Active())
        FmodListfact->listfacture()->CancelUpdates();
}

void TFrBaseDocArt::RazModification() {
    TKvPgDataSet *ds = FmodListfact->listfacture();
    // A first line still being inserted may not be counted yet, so dsInsert also means that the
    // grid is not empty.
    const bool vide = !ds->Active() || (ds->RecordCount() == 0 && ds->State() != dsInsert);
    // A new document that already has imported lines counts as modified, so they are not lost
    // without a question; an empty new one or a stored one does not. vide was worked out before
    // the append below, so the automatic first line plays no part in it.
    SetModifiedByUser(InfoParams()->IsNewDoc() && !vide);
    // An empty grid starts its first line at once, as the Down key would.
    if (vide && ds->Active() && !Getreadonly() && Fview->Source() && Fview->Source()->CanAppendDelete())
        Fview->Source()->AppendRecord();
}

// ---------------------------------------------------------------------------------------------
// Stores

void TFrBaseDocArt::ValiderSaisieEnCours() {
    // The value still in the cell editor is passed on to the line; without a grid there is nothing
    // to do.
    if (Tkv7ListfactureView *v = view())
        v->CommitEdit();
}

// The module always learns the store, but the lines follow it only when flgNotEditMag is down.
// OuvrirLignes raises the flag, so reading a stored document does not move its lines.
void TFrBaseDocArt::SetMag(const TGUID &ACodeMag) {
    TFrBaseDoc::SetMag(ACodeMag);
    FmodListfact->Fmag = ACodeMag;
    if (!flgNotEditMag)
        FmodListfact->ChangeMag(ACodeMag);
}

// The destination store obeys the same flag.
void TFrBaseDocArt::SetMagDest(const TGUID &ACodeMag) {
    FmodListfact->FmagDest = ACodeMag;
    if (!flgNotEditMag)
        FmodListfact->ChangeMagDest(ACodeMag);
}

// ---------------------------------------------------------------------------------------------
// Saving

void TFrBaseDocArt::AvantEnregistrement() {
    // ApplyUpdates works on posted records, so the line being typed must be posted before
    // UpdateListDoc runs.
    TKvPgDataSet *ds = FmodListfact->listfacture();
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    PosterLignesAnnexes();
}

// Takes the module as a parameter, so the same steps can serve another set of lines. Every line
// must carry the document's id before ApplyUpdates sends it.
void TFrBaseDocArt::AppliquerLignes(TKvModuleListFacture *AModule) {
    AModule->CheckListfactureOrphelin();
    TKvPgDataSet *ds = AModule->listfacture();
    const TGUID id = InfoParams()->Id();
    if (ds->Active()) {
        TField *codefact = ds->FieldByName(QStringLiteral("codefact_id"));
        // A line already bound to the document is left as it is: no edit, no post for nothing.
        AModule->ScanRecords(true, [&] {
            if (codefact->IsNull() || codefact->AsGuid() != id)
                codefact->SetAsGuid(id);
        });
    }
    ds->ApplyUpdates();
}

// The article lines go first and the annex data after them; removed charges are deleted before the
// remaining ones are saved. An exception at one step prevents those that follow.
void TFrBaseDocArt::UpdateListDoc() {
    AppliquerLignes(FmodListfact.get());
    UpdateListDocMat();
    SauverTransporteur();
    SupprimerChargesRetirees();
    SauverCharges(Fviewcharges);
    SauverChargesAnnexes();
    SauverAnnexes();
    SauverVehicule();
}

// ---------------------------------------------------------------------------------------------
// Recovery copy

QString TFrBaseDocArt::GetSectionLignes() {
    // An empty text means that there was nothing to copy, and RestoreLignesArticles accepts it as
    // such.
    if (!FmodListfact || !FmodListfact->listfacture()->Active())
        return {};
    return DataSetToJSONText(*FmodListfact->listfacture());
}

void TFrBaseDocArt::RestoreLignesArticles(const QString &AJSONStr) {
    if (AJSONStr.trimmed().isEmpty())
        return;
    // Raised rather than ignored: there are lines to recover, and returning quietly would lose
    // them unnoticed.
    if (!FmodListfact || !FmodListfact->listfacture()->Active())
        throw Exception(QStringLiteral("Les lignes du document ne sont pas ouvertes."));
    TJsonValue lignes;
    try {
        lignes = Json::Parse(AJSONStr);
    } catch (const EJsonError &) {
        // Unreadable text is an invalid list like any other value that is not an array.
        throw Exception(QStringLiteral("Liste de récupération invalide."));
    }
    // Valid JSON can still be an object or a number; only a list can hold lines.
    if (!lignes.is_array())
        throw Exception(QStringLiteral("Liste de récupération invalide."));
    // The lines are attached to the id of the current header, not to one taken from the recovered
    // text.
    JSONArrayToDataSet(*FmodListfact->listfacture(), lignes,
                       ModFact()->GetGuidField(ModFact()->Facture(), QStringLiteral("id")));
}

// ---------------------------------------------------------------------------------------------
// Line events

bool TFrBaseDocArt::ConfirmerSuppressionLignes(int ANombre) {
    // With nothing to delete no question is asked, and the answer is no.
    if (ANombre <= 0)
        return false;
    const QString question = ANombre == 1
                                 ? QStringLiteral("Voulez-vous supprimer cet article ?")
                                 : QStringLiteral("Voulez-vous supprimer ces %1 articles ?").arg(ANombre);
    return Prompts::Confirm(question, pbYesNo) == TPromptResult::Yes;
}

void TFrBaseDocArt::SupprimerLignesSelectionnees(Tkv7ListfactureView *AView) {
    if (Getreadonly())
        throw Exception(QStringLiteral("Document en lecture seul"));
    TGridDataController *dc = AView->DataController();
    // The selection comes first; without one, the focused line counts as 1. Three selected lines
    // give 3 whatever the focus, and no selection with no focus gives 0, which stops at the
    // confirmation.
    const int nombre =
        dc->SelectedRecordCount() > 0 ? dc->SelectedRecordCount() : (dc->FocusedRecordIndex() >= 0 ? 1 : 0);
    if (ConfirmerSuppressionLignes(nombre))
        AView->DataControllerLF()->DeleteSelection();
}

// Sets the line's packing from the chosen lot, or from the article once the lot is removed. A line
// without an article is left alone, having no packing to return to.
void TFrBaseDocArt::LotLigneModifie(const TGUID &ACodeLot) {
    TKvPgDataSet *ds = FmodListfact->listfacture();
    if (!ds->Active())
        return;
    const TGUID article = ds->FieldByName(QStringLiteral("codeart_id"))->AsGuid();
    if (article.IsEmpty())
        return;
    // Clearing the lot of a line that had none leaves its packing alone.
    if (ACodeLot.IsEmpty() && ds->FieldByName(QStringLiteral("flaglot"))->AsString() != QLatin1String("O"))
        return;
    // The line must be in edit state before flaglot and qutcarton are written, and one already
    // being typed must not be reopened.
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    std::unique_ptr<TKvPgSql> q;
    if (!ACodeLot.IsEmpty()) {
        ds->FieldByName(QStringLiteral("flaglot"))->SetAsString(QStringLiteral("O"));
        q = TKvPgSql::CreateRead(QStringLiteral("select QUANTITE from lot where id = :code"), true);
        q->ParamByName(QStringLiteral("code"))->SetAsGuid(ACodeLot);
    } else {
        ds->FieldByName(QStringLiteral("flaglot"))->SetAsString(QStringLiteral("N"));
        q = TKvPgSql::CreateRead(QStringLiteral("select QUTCARTON from article where id = :CODE"), true);
        q->ParamByName(QStringLiteral("CODE"))->SetAsGuid(article);
    }
    q->Execute();
    // When the lot or the article is not found, the line keeps its former packing.
    if (!q->Eof())
        ds->FieldByName(QStringLiteral("qutcarton"))->SetAsFloat(q->AsFloat64(0));
    // Run after the write, so that the figures depending on the packing use the new value.
    Fview->CalculateItemCol(QStringLiteral("Qutcarton"));
}

// ---------------------------------------------------------------------------------------------
// TFoKvDocArt

TFoKvDocArt::TFoKvDocArt(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Edition des documents achats ventes"));
}

// The parameters are ignored: whatever the kind, the form hosts the same frame.
TFrBaseFicheClass TFoKvDocArt::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrBaseDocArt>();
}

namespace {
// A file-level object, so the registration needs no call from elsewhere. The kinds listed are
// those opened with TFoKvDocArt and TDocInfoParams; a new kind has to be added here to use this
// form.
const TInscription gInscription([] {
    InscrireEditeurDocument(FormeClasseOf<TFoKvDocArt>(), DocInfoParamsClassOf<TDocInfoParams>(),
                            {1, 2, 3, 4, 26, 10, 29, 30, 31, 22, 32});
});
} // namespace
