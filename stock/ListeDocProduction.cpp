#include "stock/ListeDocProduction.h"

#include "data/KvCoreTypes.h"
#include "data/KvNotifications.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/RemplirGrilleCode.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "stock/ProductionCommun.h"

#include <QtWidgets/QTableView>
#include <any>

namespace {

const char *const SqlListe =
    "SELECT * FROM listdocprod(CAST(:mode AS integer), CAST(:codeprod AS uuid), CAST(:codecat AS uuid),\r\n"
    "                          CAST(:datedeb AS timestamptz), CAST(:datefin AS timestamptz), "
    "CAST(:codeperiode AS "
    "uuid))";

const char *const SqlCategories =
    "SELECT C.id AS CODE, C.CATEGORIE FROM catfacture C WHERE C.TYPEX = 9 ORDER BY C.CATEGORIE";

const char *const SqlFiches = "SELECT P.id AS CODE, P.DESIGNATION, P.NUMPROD, P.DATEPROD\r\n"
                              "FROM production P\r\n"
                              "WHERE P.datesuppression IS NULL\r\n"
                              "ORDER BY P.NUMPROD, P.DATEPROD";

const QString FormatMontant = QStringLiteral("#,0.00");
const QString FormatQuantite = QStringLiteral("#,0.###");

QStringList Lignes(const char *ASql) {
    return QString::fromUtf8(ASql).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

Tkv7ComboGrid *Choix(QWidget *AOwner, const char *AName, const char *AEditField, const char *ASql,
                     std::initializer_list<std::tuple<const char *, const char *, bool>> AColonnes) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(QLatin1String(AName));
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("CODE");
    p.EditField = QLatin1String(AEditField);
    p.StoringName = QLatin1String(AName) + QLatin1String(AEditField);
    p.SetButtonClear(true);
    p.SetButtonAddElem(false);
    p.SQL = Lignes(ASql);
    for (const auto &[name, title, visible] : AColonnes) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(name);
        col.Title = QString::fromUtf8(title);
        col.Visible = visible;
    }
    return c;
}

TGUID GuidElement(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item)
        return TGUID::Empty();
    if (const auto *g = std::any_cast<TGUIDItem>(&item->Data()))
        return g->Id;
    return TGUID::Empty();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeDocProductionInfoParams::TListeDocProductionInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    SetTypeX(9);
    SetTypeOper(9);
    FCompoType = TCT_DOCUMENT;
    FindexAccList = TSTRL_LIST;
}

void TListeDocProductionInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeDocProductionInfoParams *>(&info)) {
        ModeProd = p->ModeProd;
        CodeProd = p->CodeProd;
    }
}

bool TListeDocProductionInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TListeDocProductionInfoParams *>(&info);
    return p && p->CodeProd == CodeProd;
}

void TListeDocProductionInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("modeprod"))
        ModeProd = AValeur.isNull() ? -1 : AValeur.toInt();
    else if (nom == QLatin1String("codeprod"))
        CodeProd = VarVersGuid(AValeur);
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// ---------------------------------------------------------------------------------------------
// Frame

TFrKvListeDocProduction::TFrKvListeDocProduction(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeDocProductionInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL(Lignes(SqlListe));
    auto colonne = [v](const char *AChamp, const char *ATitre, const char *ABulle, bool AVisible,
                       const QString &AFormat = {}) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QString::fromLatin1(AChamp).toUpper());
        c->SetCaption(QString::fromUtf8(ATitre));
        c->SetVisible(AVisible);
        if (*ABulle)
            c->SetHeaderHint(QString::fromUtf8(ABulle));
        if (!AFormat.isEmpty()) {
            c->SetDisplayFormat(AFormat);
            c->SetAlignment(TGridAlign::Right);
            c->SetWidth(110);
            c->SetFooterSummary(TGridSummaryKind::Sum, AFormat);
            c->SetGroupFooterSummary(TGridSummaryKind::Sum, AFormat);
        }
        return c;
    };
    FitemKey = colonne("id", "id", "", false);
    FitemKey->SetVisibleForCustomization(false);
    colonne("numfact", "N° prod", "Numéro document de production", true)->SetWidth(110);
    TGridColumn *date = colonne("datefact", "Date prod", "Date document de production", true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(100);
    colonne("libelle", "Déscription prod", "Titre du document de production", true)->SetWidth(200);
    colonne("codeart", "codeart", "", false)->SetVisibleForCustomization(false);
    colonne("codearticle", "Code art", "Code article", false);
    colonne("reference", "Réf art", "Référence article", false);
    colonne("designation", "Désignation art", "Désignation article", true)->SetWidth(200);
    colonne("unite", "Unité art", "Unité article", false);
    colonne("quantite", "Quantité prod", "Quantité produite", true, FormatQuantite);
    colonne("montantht", "Montant ht", "", true, FormatMontant);
    colonne("montantcharge", "Charge directe", "", true, FormatMontant);
    colonne("chargeglobale", "Charge indirecte", "", true, FormatMontant);
    colonne("numprod", "N° fiche", "Numéro fiche de production", true);
    TGridColumn *dateprod = colonne("dateprod", "Date fiche", "Date fiche de production", false);
    dateprod->SetEditorKind(TGridEditorKind::Date);
    colonne("titre", "Titre fiche", "Titre de la fiche de production", false);
    TGridOptionsData &d = v->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    v->OptionsView().Footer = true;
    v->OptionsChanged();

    // Filters.
    FPanneau = GrpRoot()->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    // Two columns, so that the panel keeps to a narrow screen.
    auto colonnePanneau = [this](const char *ANom) {
        TLayoutGroup *g = FPanneau->AddGroup(QLatin1String(ANom));
        g->SetDirection(ldVertical);
        g->SetShowBorder(false);
        g->SetShowCaption(false);
        return g;
    };
    TLayoutGroup *c1 = colonnePanneau("grpFiltre1");
    TLayoutGroup *c2 = colonnePanneau("grpFiltre2");
    TLayoutGroup *periode = c1->AddLigne(QStringLiteral("grpPeriode"));
    TLayoutControl *lc = LayoutBase();
    if (TLayoutItem *deb = lc->FindItem(QStringLiteral("itmDateDeb"))) {
        deb->Parent()->MoveTo(deb, periode);
        deb->SetCaption(QStringLiteral("Période"));
    }
    if (TLayoutItem *fin = lc->FindItem(QStringLiteral("ItmDateFin")))
        fin->Parent()->MoveTo(fin, periode);
    FCatProduction =
        Choix(this, "CatProduction", "CATEGORIE", SqlCategories, {{"CATEGORIE", "Catégorie", true}});
    FCatProduction->SetTextHint(QStringLiteral("Catégorie prod"));
    c1->AddItem(QStringLiteral("itmCatProduction"), FCatProduction, QStringLiteral("Catégorie prod"));
    FfichesProduction = new TKvComboBox(this);
    FfichesProduction->setObjectName(QStringLiteral("fichesProduction"));
    for (const char *t : {"0-Liste des productions avec ou sans fiche de production",
                          "1-Liste des productions sans fiche de production",
                          "2-Liste des productions associés aux fiches de production"})
        FfichesProduction->AddItem(QString::fromUtf8(t));
    c2->AddItem(QStringLiteral("itmFichesProduction"), FfichesProduction,
                QStringLiteral("Fiche de production"));
    Flisteficheprod = Choix(
        this, "listeficheprod", "DESIGNATION", SqlFiches,
        {{"DESIGNATION", "Titre", true}, {"NUMPROD", "N° Prod", true}, {"DATEPROD", "Date prod", true}});
    Flisteficheprod->SetTextHint(QStringLiteral("Toutes les fiches de production"));
    FitmListeFicheProd =
        c2->AddItem(QStringLiteral("itmListeFicheProd"), Flisteficheprod, QStringLiteral("Fiches prod"));

    FCatProduction->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
        const bool effacement = r.empty();
        TraiterAction([this, effacement] { CatProductionPropertiesSelectRecord(effacement); });
    };
    Flisteficheprod->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
        const bool effacement = r.empty();
        TraiterAction([this, effacement] { listeficheprodPropertiesSelectRecord(effacement); });
    };
    FfichesProduction->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { fichesProductionPropertiesEditValueChanged(); });
    };

    // Bar: "Nouveau" and "Editer" before the list frame's own buttons.
    TBarManager *bm = dxBarManager();
    FbtAjouter = new TBarSubItem(bm, QStringLiteral("btAjouter"));
    FbtAjouter->SetCaption(QStringLiteral("Nouveau"));
    FbtAjouter->SetHint(QStringLiteral("Nouveau document de production"));
    mainbar()->AddItem(FbtAjouter, true);
    FEditDoc = new TBarButton(bm, QStringLiteral("EditDoc"));
    FEditDoc->SetCaption(QStringLiteral("Editer"));
    FEditDoc->SetHint(QStringLiteral("Editer"));
    FEditDoc->OnClick = [this](QObject *) { TraiterAction([this] { EditDocClick(); }); };
    mainbar()->AddItem(FEditDoc, false);
    PlacerEnTete(mainbar(), {FbtAjouter, FEditDoc});
    FPopupGrille = new TBarPopupMenu(bm, QStringLiteral("PopupGrille"));
    FPopupGrille->AddItem(FEditDoc);
    for (const char *n : {"tridatecreation", "trierdatemodif", "bActualiser", "ResertManager", "PrintView",
                          "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopupGrille->AddItem(item, QLatin1String(n) == QLatin1String("tridatecreation"));
    QTableView *table = v->Table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint &p) { FPopupGrille->Popup(table->viewport()->mapToGlobal(p)); });

    // The mode goes to the layout store's slot 5, one above, so that 0 there means none saved.
    kvSt()->OnSaveValues = [this, base = kvSt()->OnSaveValues](QObject *s) {
        if (base)
            base(s);
        kvSt()->Setidx(5, GetInfoParams()->ModeProd + 1);
    };
}

void TFrKvListeDocProduction::ParametresListe(TKvPgSql &q) const {
    const TListeDocProductionInfoParams *p = GetInfoParams();
    // The function counts the modes from -2: the item index is shifted.
    q.ParamByName(QStringLiteral("mode"))->SetAsInteger(p->ModeProd - 2);
    q.ParamByName(QStringLiteral("codeprod"))->SetAsGuid(p->CodeProd);
    q.ParamByName(QStringLiteral("codecat"))->SetAsGuid(p->CodeCat());
    q.ParamByName(QStringLiteral("codeperiode"))->SetAsGuid(p->CodePeriode());
    TKvPgParam *deb = q.ParamByName(QStringLiteral("datedeb"));
    if (p->Datedeb > 0)
        deb->SetAsDateTime(p->Datedeb);
    else
        deb->SetNull();
    // The end date takes its whole day, to the last millisecond.
    TKvPgParam *fin = q.ParamByName(QStringLiteral("datefin"));
    if (p->DateFin > 0)
        fin->SetAsDateTime(FinDeJournee(p->DateFin));
    else
        fin->SetNull();
}

void TFrKvListeDocProduction::LoadParams() {
    view()->NeedParam([this](TKvPgSql &q) { ParametresListe(q); });
}

void TFrKvListeDocProduction::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    {
        const TDataChgGuard garde(CompteurDataChg());
        for (Tkv7ComboGrid *c : {FCatProduction, Flisteficheprod}) {
            c->Properties().SetDatabase(GetFactDatabase());
            c->Properties().SetKvPropStore(kvSt());
        }
        FitemKey = view()->ColByName(QStringLiteral("ID"));
        const TListeDocProductionInfoParams *p = GetInfoParams();
        if (!p->CodeCat().IsEmpty())
            FCatProduction->SetKeyFieldValue(GUIDToString(p->CodeCat()));
        if (!p->CodeProd.IsEmpty())
            Flisteficheprod->SetKeyFieldValue(GUIDToString(p->CodeProd));
        FPremiereActualisation = true;
    }
    Actualiser(GetInfoParams()->Id());
}

void TFrKvListeDocProduction::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeDocProductionInfoParams *p = GetInfoParams();
    p->CodeProd = FiltreListeGuid(QStringLiteral("CodeProd"), p->CodeProd, ARestore);
    if (!ARestore) {
        FiltreListeEntier(QStringLiteral("ModeProd"), p->ModeProd, false, -1);
        return;
    }
    if (p->ModeProd < 0)
        p->ModeProd = FiltreListeEntier(QStringLiteral("ModeProd"), p->ModeProd, true,
                                        DefautFiltreListe(kvSt()->idx(5) - 1, QStringLiteral("ModeProd")));
}

void TFrKvListeDocProduction::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    const TDataChgGuard garde(CompteurDataChg());
    TListeDocProductionInfoParams *p = GetInfoParams();
    // A list opened on a record shows that record's documents, whatever mode was saved.
    if (!p->CodeProd.IsEmpty())
        p->ModeProd = 2;
    else if (p->ModeProd < 0 || p->ModeProd > 2)
        p->ModeProd = 0;
    FfichesProduction->SetItemIndex(p->ModeProd);
    AfficherChoixFiche();
    FbtAjouter->Clear();
    RemplirMenuCategoriesDocuments(
        9, FbtAjouter, [this](QObject *s) { TraiterAction([this, s] { AjouterDocProduction(s); }); });
}

void TFrKvListeDocProduction::AfficherChoixFiche() {
    FitmListeFicheProd->SetVisible(GetInfoParams()->ModeProd == 2);
}

int TFrKvListeDocProduction::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(QStringLiteral("DATEFACT"));
    return c ? c->Index() : -1;
}

void TFrKvListeDocProduction::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements), 9, TGUID::Empty(),
                    {6});
}

void TFrKvListeDocProduction::Actualiser(const TGUID &AId) {
    const TListeDocProductionInfoParams *p = GetInfoParams();
    TEtapesRemplissage etapes;
    etapes.Avant = [&] {
        SetTitleForm(QStringLiteral("Documents de production"));
        SurlignerFiltre(FCatProduction, !p->CodeCat().IsEmpty());
        SurlignerFiltre(FfichesProduction, p->ModeProd > 0);
        SurlignerFiltre(Flisteficheprod, !p->CodeProd.IsEmpty());
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
    };
    etapes.ColonneId = QStringLiteral("ID");
    RemplirGrille(AId, QStringLiteral("TFrKvListeDocProduction"), etapes);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeDocProduction::CatProductionPropertiesSelectRecord(bool AEffacement) {
    if (flgDataChg())
        return;
    const TGUID g = AEffacement ? TGUID::Empty() : VarVersGuid(FCatProduction->KeyFieldValue());
    if (g == GetInfoParams()->CodeCat())
        return;
    GetInfoParams()->SetCodeCat(g);
    TFrBaseFiche::Actualiser();
}

void TFrKvListeDocProduction::fichesProductionPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    TListeDocProductionInfoParams *p = GetInfoParams();
    const int i = FfichesProduction->ItemIndex();
    if (i < 0 || i == p->ModeProd)
        return;
    p->ModeProd = i;
    AfficherChoixFiche();
    if (i != 2) {
        const TDataChgGuard garde(CompteurDataChg());
        p->CodeProd = TGUID::Empty();
        Flisteficheprod->Clear();
    }
    TFrBaseFiche::Actualiser();
}

void TFrKvListeDocProduction::listeficheprodPropertiesSelectRecord(bool AEffacement) {
    if (flgDataChg())
        return;
    const TGUID g = AEffacement ? TGUID::Empty() : VarVersGuid(Flisteficheprod->KeyFieldValue());
    if (g == GetInfoParams()->CodeProd)
        return;
    GetInfoParams()->CodeProd = g;
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Rows

namespace {

// The documents of the checked rows, or of every row; a document shows on one row per article it
// made, and is collected once.
bool DocumentUnique(TRemplirGrilleCode<TInfoDocTransfert> &ADocs, TKv7PgSqlGridView *AView,
                    TInfoDocTransfert &AItem, int ARecord) {
    AItem.Code = AView->GetGuidByColName(QStringLiteral("ID"), ARecord);
    if (AItem.Code.IsEmpty())
        return false;
    for (const TInfoDocTransfert &d : ADocs)
        if (d.Code == AItem.Code)
            return false;
    return true;
}

} // namespace

bool TFrKvListeDocProduction::OnDoubleClick(int AButton) {
    if (AButton != Qt::LeftButton || FEditDoc->Visible() == ivNever || !FEditDoc->Enabled())
        return false;
    TKv7PgSqlGridView *v = view();
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.SetconfirmMessage(QStringLiteral("Vous allez ouvrir %d document%s. Confirmer ?"));
    docs.SetMinItemsForConfirmMessage(2);
    docs.Setdoexecute([this, &docs](bool &) {
        for (const TInfoDocTransfert &d : docs)
            OuvrirDocument(d.Code);
    });
    docs.doRemplissage(
        v,
        [&docs, v](TInfoDocTransfert &d, TGridDataController *, int r) {
            return DocumentUnique(docs, v, d, r);
        },
        true);
    return !docs.isEmpty();
}

void TFrKvListeDocProduction::EditDocClick() {
    OnDoubleClick(Qt::LeftButton);
}

void TFrKvListeDocProduction::AjouterDocProduction(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item || !item->Enabled())
        return;
    const TGUID cat = GuidElement(ASender);
    if (!cat.IsEmpty())
        NouveauDocument(cat);
}

void TFrKvListeDocProduction::BoutonOk() {
    TKv7PgSqlGridView *v = view();
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.doRemplissage(
        v,
        [&docs, v](TInfoDocTransfert &d, TGridDataController *, int r) {
            return DocumentUnique(docs, v, d, r);
        },
        false);
    const int focus = v->FocusedRecordIndex();
    const TGUID focused = focus >= 0 ? v->GetGuidByColName(QStringLiteral("ID"), focus) : TGUID::Empty();
    if (docs.isEmpty() && !focused.IsEmpty()) {
        TInfoDocTransfert d;
        d.Code = focused;
        docs.append(d);
    }
    TListeDocProductionInfoParams *p = GetInfoParams();
    p->SetId(focused);
    p->SetSelectedCode(docs);
    TFrBasekvSqlGrid::BoutonOk();
}

void TFrKvListeDocProduction::OuvrirDocument(const TGUID &ACode) {
    OpenDocument(ACode);
}

void TFrKvListeDocProduction::NouveauDocument(const TGUID &ACodeCat) {
    GetNewDocument(ACodeCat);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeDocProduction::TFoKvListeDocProduction(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Documents de production"));
}

TFrBaseFicheClass TFoKvListeDocProduction::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeDocProduction>();
}

namespace {
const TInscription gInscription([] {
    InscrireFenetre("{A8F0ACF3-B9B2-42E3-810B-B7CEEA83AC4F}", FormeClasseOf<TFoKvListeDocProduction>(),
                    InfoParamsClassOf<TListeDocProductionInfoParams>(), true);
});
} // namespace
