#include "treasury/ListeDocVerrCalc.h"

#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvNotifications.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/KindFilterCombos.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "treasury/ActionsDocuments.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QTableView>
#include <string_view>

namespace {

const char *const SqlVerrListe = "SELECT * FROM DOCLIGHT(:param)\r\n";

const char *const SqlVerrCategories =
    "SELECT C.id AS CODE, C.CATEGORIE, td.CATEGORIE AS TYPEDOC\r\n"
    "FROM CATFACTURE C\r\n"
    "JOIN TYPEOPERDOC td ON td.TYPEX = C.TYPEX AND td.TYPEOPER = :typeoper\r\n"
    "/*CATSTOCK*/\r\n"
    "ORDER BY C.CATEGORIE\r\n";

const char *const SqlVerrTiers =
    "SELECT C.id AS CODE, C.codecat_id AS CODECAT, CC.CATEGORIE, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, "
    "C.VILLE\r\n"
    "FROM CLIENT C\r\n"
    "JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
    "JOIN TYPEOPERCLI tc ON tc.TYPEX = CC.TYPEX AND tc.TYPEOPER = :typeoper\r\n"
    "WHERE C.datesuppression IS NULL\r\n"
    "ORDER BY C.RAISONSOCIALE";

const char *const SqlVerrRepresentants =
    "WITH liaisonrep AS (\r\n"
    "  SELECT DISTINCT f.coderep_id AS coderep, f.codecli_id AS codecli FROM facture f\r\n"
    "  WHERE f.coderep_id IS NOT NULL AND f.codecli_id IS NOT NULL AND f.coderep_id <> f.codecli_id\r\n"
    "  UNION\r\n"
    "  SELECT DISTINCT f.coderep_id AS coderep, f.codecli_id AS codecli FROM facture f\r\n"
    "  WHERE f.coderep_id IS NOT NULL AND f.codecli_id IS NOT NULL\r\n"
    ")\r\n"
    "SELECT C.id AS CODE, C.codecat_id AS CODECAT, CC.CATEGORIE, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, "
    "C.VILLE, count(lr.codecli)\r\n"
    "FROM CLIENT C\r\n"
    "JOIN CATCLIENT CC ON CC.id = C.codecat_id /*PARAMCLI*/\r\n"
    "JOIN TYPEOPERCLI tc ON tc.TYPEX = CC.TYPEX AND tc.TYPEOPER = :typeoper\r\n"
    "JOIN liaisonrep lr ON lr.coderep = C.id\r\n"
    "WHERE C.datesuppression IS NULL\r\n"
    "GROUP BY C.id, C.codecat_id, CC.CATEGORIE, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\n"
    "ORDER BY C.RAISONSOCIALE\r\n";

// Deleted documents are never locked nor unlocked, whatever ids are passed.
const char *const SqlVerrouiller =
    "UPDATE FACTURE SET verrou = :verrou\r\n"
    "WHERE datesuppression IS NULL\r\n"
    "  AND id IN (SELECT CAST(jsonb_array_elements_text(CAST(:codes AS jsonb)) AS uuid))";

const char *const SqlRestaurer = "SELECT restaurerdocument(:code)";

const QString FormatMontantVerr = QStringLiteral("#,0.00");

// Slots of the layout store.
constexpr int SlotVerrTypeX = 3;
constexpr int SlotVerrCatTiers = 9;

QStringList LignesVerr(const char *ASql) {
    return QString::fromUtf8(ASql).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

TGridColumn *ColonneVerr(TKv7PgSqlGridView *AView, const char *AField, const char *ACaption, bool AShown,
                         bool AOffered = true) {
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + QLatin1String(AField));
    c->SetCaption(QString::fromUtf8(ACaption));
    c->SetVisible(AShown);
    c->SetVisibleForCustomization(AOffered);
    return c;
}

Tkv7ComboGrid *ChoixVerr(QWidget *AOwner, const char *AName, const char *AStoring, const char *AHint,
                         const char *ATextHint,
                         std::initializer_list<std::tuple<const char *, const char *, bool>> AColonnes) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(QLatin1String(AName));
    c->setToolTip(QString::fromUtf8(AHint));
    c->SetTextHint(QString::fromUtf8(ATextHint));
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("CODE");
    p.EditField = QStringLiteral("RAISONSOCIALE");
    p.StoringName = QLatin1String(AStoring);
    p.SetButtonClear(true);
    for (const auto &[name, title, visible] : AColonnes) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(name);
        col.Title = QString::fromUtf8(title);
        col.Visible = visible;
    }
    return c;
}

TKvComboBox *ComboVerr(QWidget *AOwner, const char *AName, const char *AHint, const char *ATextHint) {
    auto *c = new TKvComboBox(AOwner);
    c->setObjectName(QLatin1String(AName));
    c->setToolTip(QString::fromUtf8(AHint));
    c->SetTextHint(QString::fromUtf8(ATextHint));
    return c;
}

TLayoutGroup *ColonneFiltresVerr(TLayoutGroup *APanneau, const char *AName) {
    TLayoutGroup *g = APanneau->AddGroup(QLatin1String(AName));
    g->SetDirection(ldVertical);
    g->SetShowBorder(false);
    g->SetShowCaption(false);
    return g;
}

// A count and its plural mark, as the questions of this window say them.
QString PlurielVerr(int ACount) {
    return ACount >= 2 ? QStringLiteral("s") : QString();
}

// The hourglass for the length of a write.
class TSablierVerr {
public:
    TSablierVerr() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSablierVerr() { QGuiApplication::restoreOverrideCursor(); }
    TSablierVerr(const TSablierVerr &) = delete;
    TSablierVerr &operator=(const TSablierVerr &) = delete;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeDocVerrCalcInfoParams::TListeDocVerrCalcInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_DOCUMENT;
    FindexAccList = TSTRL_LIST;
}

void TListeDocVerrCalcInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeDocVerrCalcInfoParams *>(&info)) {
        codecli = p->codecli;
        coderep = p->coderep;
        catcli = p->catcli;
        Corbeille = p->Corbeille;
    }
}

bool TListeDocVerrCalcInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TListeDocVerrCalcInfoParams *>(&info);
    return p && p->Corbeille == Corbeille;
}

void TListeDocVerrCalcInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("corbeille"))
        Corbeille = AValeur.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
                    (AValeur.metaType() == QMetaType::fromType<bool>() && AValeur.toBool());
    else if (nom == QLatin1String("codecli"))
        codecli = VarVersGuid(AValeur);
    else if (nom == QLatin1String("coderep"))
        coderep = VarVersGuid(AValeur);
    else if (nom == QLatin1String("catcli"))
        catcli = VarVersGuid(AValeur);
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

IKvPgJsonParamsPtr ParametreDocVerrCalc(const TListeDocVerrCalcInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("typeoper"), kjtInteger, int32_t(p.ParamTypeOper()))
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("catfacts"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("catclis"), kjtGuid, p.catcli)
        .Add(QStringLiteral("codeclis"), kjtGuid, p.codecli)
        .Add(QStringLiteral("codereps"), kjtGuid, p.coderep)
        .Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("idcess"), kjtGuid, p.IdCession())
        .Add(QStringLiteral("tridate"), kjtInteger, int32_t(p.TriDate()))
        .Add(QStringLiteral("corbeille"), kjtBoolean, p.Corbeille);
    return j;
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeDocVerrCalc::TFrKvListeDocVerrCalc(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeDocVerrCalcInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlVerrListe)});
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
    // The locking list and the bin keep their own layouts and filters.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) {
        cat = TGUID::Empty();
        cat.D1 = GetInfoParams()->Corbeille ? 1u : 0u;
    };
    kvSt()->OnSaveValues = [this, avant = kvSt()->OnSaveValues](QObject *s) {
        if (avant)
            avant(s);
        kvSt()->Setidx(SlotVerrTypeX, GetInfoParams()->TypeX().value_or(0));
        kvSt()->Setidx(SlotVerrCatTiers, FCatClient->ItemIndex());
    };
}

void TFrKvListeDocVerrCalc::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    FitemKey = ColonneVerr(v, "id", "id", false, false);
    ColonneVerr(v, "TYPEX", "TYPEX", false)->SetDisplayFormat(QStringLiteral("#,0"));
    ColonneVerr(v, "CODECAT_ID", "CODECAT", false, false);
    ColonneVerr(v, "TYPEDOC", "TYPEDOC", false);
    ColonneVerr(v, "CATEGORIE", "Document", false);
    ColonneVerr(v, "ANNULRESERV", "ANNULRESERV", false);
    for (const char *f : {"CODECLI_ID", "CODEREP_ID", "COMMERCIAL_ID"})
        ColonneVerr(v, f,
                    f == std::string_view("CODECLI_ID")   ? "CODECLI"
                    : f == std::string_view("CODEREP_ID") ? "CODEREP"
                                                          : "COMMERCIAL",
                    false, false);
    ColonneVerr(v, "CODECLIENT", "Code tièrs", true)->SetWidth(90);
    ColonneVerr(v, "RAISONSOCIALE", "Raison sociale", true)->SetWidth(220);
    for (const auto &[f, c] :
         {std::pair{"ADRESSE", "Adresse"}, std::pair{"VILLE", "Ville"}, std::pair{"REGCOM", "Reg/com"},
          std::pair{"COMMUNE", "Commune"}, std::pair{"MATFISCAL", "Matfiscal"},
          std::pair{"ARTIMPOS", "ArtImpos"}, std::pair{"R1", "R1"}, std::pair{"R2", "R2"}})
        ColonneVerr(v, f, c, false);
    ColonneVerr(v, "NUMFACT", "N° doc", true)->SetWidth(110);
    ColonneVerr(v, "NUMFACTCOMPTEUR", "NUMFACTCOMPTEUR", false)->SetDisplayFormat(QStringLiteral("#,0"));
    TGridColumn *date = ColonneVerr(v, "DATEFACT", "Date", true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(110);
    ColonneVerr(v, "DESIGNATION", "Désignation", false);
    ColonneVerr(v, "BONDECOMMANDE", "Bon comm", false);
    auto montant = [v](const char *AField, const char *ACaption, bool AShown) {
        TGridColumn *c = ColonneVerr(v, AField, ACaption, AShown);
        c->SetWidth(110);
        // An editor kind of its own keeps the amount format whatever the field's type says.
        c->SetEditorKind(TGridEditorKind::Calc);
        c->SetDisplayFormat(FormatMontantVerr);
        c->Properties().EditFormat = FormatMontantVerr;
        c->SetAlignment(TGridAlign::Right);
        c->SetFooterSummary(TGridSummaryKind::Sum, FormatMontantVerr);
        c->SetGroupFooterSummary(TGridSummaryKind::Sum, FormatMontantVerr);
    };
    montant("REMISE", "Remise", true);
    montant("MONTANTHT", "Montant", true);
    montant("TVA", "TVA", true);
    montant("TAXE", "TAXE", false);
    montant("TIMBRE", "TIMBRE", false);
    montant("TTC", "TTC", true);
    ColonneVerr(v, "CATREGLEMENT", "Cat règlement", false);
    ColonneVerr(v, "MODEREGLEMENT", "Mode règlement", false);
    montant("MONTANTPAYE", "Montant payé", false);
    ColonneVerr(v, "DATEFOURNIS", "DATEFOURNIS", false, false)->SetEditorKind(TGridEditorKind::Date);
    ColonneVerr(v, "DATED3", "DATED3", false, false)->SetEditorKind(TGridEditorKind::Date);
    ColonneVerr(v, "MAG", "Magasin exp", false);
    ColonneVerr(v, "MAGDEST", "Mag destinataire", false);
    TGridColumn *verrou = ColonneVerr(v, "VERROU", "Doc verrouillé", true);
    verrou->SetEditorKind(TGridEditorKind::CheckBox);
    verrou->SetWidth(90);
    for (const char *f : {"TAIC", "ACCUSERECEPT"}) {
        TGridColumn *c = ColonneVerr(v, f, f == std::string_view("TAIC") ? "Tap" : "Accusé recp", false);
        c->SetEditorKind(TGridEditorKind::CheckBox);
        c->Properties().ValueChecked = QStringLiteral("O");
        c->Properties().ValueUnchecked = QStringLiteral("N");
    }
    for (const char *f : {"REF1", "REF2", "REF3", "REF4", "REF5"})
        ColonneVerr(v, f, f, false);
    for (const auto &[f, c] :
         {std::pair{"NOMGEN", "Tièrs générique"}, std::pair{"REPRESENTANT", "Représentant"},
          std::pair{"NOMCOMM", "Commercial"}, std::pair{"NOCESSION", "N° Session"},
          std::pair{"TRANSPORTEUR", "Transporteur"}, std::pair{"IDUSER", "Utilisateur"}})
        ColonneVerr(v, f, c, false);
    ColonneVerr(v, "DATECREATION", "Date créat", false)->SetEditorKind(TGridEditorKind::Date);
    ColonneVerr(v, "DATEMODIF", "Date modif", false)->SetEditorKind(TGridEditorKind::Date);
    ColonneVerr(v, "NOEUD", "NOEUD", false);
    // Rows are chosen, never edited here.
    GrilleEnConsultation(v);
}

void TFrKvListeDocVerrCalc::ConstruireFiltres() {
    TLayoutGroup *root = GrpRoot();
    FPanneau = root->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    TLayoutGroup *c1 = ColonneFiltresVerr(FPanneau, "grpFiltre1");
    TLayoutGroup *c2 = ColonneFiltresVerr(FPanneau, "grpFiltre2");
    TLayoutGroup *c3 = ColonneFiltresVerr(FPanneau, "grpFiltre3");

    // The list frame's period goes first, as "Période".
    TLayoutControl *lc = LayoutBase();
    if (TLayoutItem *deb = lc->FindItem(QStringLiteral("itmDateDeb"))) {
        deb->Parent()->MoveTo(deb, c1);
        deb->SetCaption(QStringLiteral("Période"));
    }
    if (TLayoutItem *fin = lc->FindItem(QStringLiteral("ItmDateFin")))
        fin->Parent()->MoveTo(fin, c1);

    FTypefactCombo = ComboVerr(this, "TypefactCombo", "Type de document achat / vente", "Type document");
    c2->AddItem(QStringLiteral("itmTypefact"), FTypefactCombo, QStringLiteral("Type"));
    FCatfactcombo = new Tkv7ComboGrid(this);
    FCatfactcombo->setObjectName(QStringLiteral("Catfactcombo"));
    FCatfactcombo->setToolTip(QStringLiteral("Choisir une catégorie des documents achats ventes"));
    FCatfactcombo->SetTextHint(QStringLiteral("Catégorie document"));
    {
        Tkv7CustomComboGridProperties &p = FCatfactcombo->Properties();
        p.KeyField = QStringLiteral("CODE");
        p.EditField = QStringLiteral("CATEGORIE");
        p.StoringName = QStringLiteral("CATFACTCOMBOCATEGORIE");
        p.SetButtonClear(true);
        for (const auto &[name, title, visible] :
             {std::tuple{"TYPEDOC", "type", false}, std::tuple{"CATEGORIE", "Catégorie", true}}) {
            TGridColItem &col = p.GridCols.Add();
            col.Name = QLatin1String(name);
            col.Title = QString::fromUtf8(title);
            col.Visible = visible;
        }
    }
    c2->AddItem(QStringLiteral("itmCatfact"), FCatfactcombo, QStringLiteral("Document"));

    FCatClient = ComboVerr(this, "CatClient", "Choix d'une catégorie de tièrs", "Cat tièrs");
    c3->AddItem(QStringLiteral("itmCatClient"), FCatClient, QStringLiteral("Cat Tièrs"));
    FClients = ChoixVerr(this, "Clients", "CLIENTSRAISONSOCIALE", "Choisir un tièrs pour voir ces documents ",
                         "Choix d'un tièrs",
                         {{"CATEGORIE", "Catégorie", false},
                          {"CODECLIENT", "Code", false},
                          {"RAISONSOCIALE", "Tiers", true},
                          {"ADRESSE", "Adresse", false},
                          {"VILLE", "Ville", false}});
    c3->AddItem(QStringLiteral("itmClients"), FClients, QStringLiteral("Tiers"));
    FRepresentant =
        ChoixVerr(this, "Representant", "REPRESENTANTRAISONSOCIALE",
                  "Choisir un représentant pour voir ces documents et les documents des ces sous clients",
                  "Choix d'un représentant",
                  {{"CATEGORIE", "Catégorie", false},
                   {"CODECLIENT", "Code", false},
                   {"RAISONSOCIALE", "Tièrs", true},
                   {"ADRESSE", "Adresse", false},
                   {"VILLE", "Ville", false},
                   {"COUNT", "Nbre", false}});
    c3->AddItem(QStringLiteral("itmRepresentant"), FRepresentant, QStringLiteral("Représentant"));
    ViderParCtrlD(FRepresentant);

    FCatfactcombo->Properties().SQL = LignesVerr(SqlVerrCategories);
    FClients->Properties().SQL = LignesVerr(SqlVerrTiers);
    FRepresentant->Properties().SQL = LignesVerr(SqlVerrRepresentants);

    SurChangement(FTypefactCombo->OnEditValueChanged, [this] { TypefactComboClick(); });
    SurChangement(FCatClient->OnEditValueChanged, [this] { CatClientPropertiesEditValueChanged(); });
    SurChoix(FCatfactcombo, [this](bool e) { CatfactcomboPropertiesSelectRecord(e); });
    SurChoix(FClients, [this](bool e) { ClientsPropertiesSelectRecord(e); });
    SurChoix(FRepresentant, [this](bool e) { RepresentantPropertiesSelectRecord(e); });
}

void TFrKvListeDocVerrCalc::ConstruireBarre() {
    TBar *bar = mainbar();
    FbtRestaurer = NouveauBouton("btRestaurer", "Restaurer", "Restaurer les documents sélectionnés",
                                 [this] { btRestaurerClick(); });
    FbtVerrouiller = NouveauBouton("btVerrouiller", "Verrouiller", "Verrouiller les documents séléctionnés",
                                   [this] { btVerrouillerClick(); });
    FbtDeverrouiller =
        NouveauBouton("btDeverrouiller", "Déverrouiller", "Déverrouiller les documents séléctionnés",
                      [this] { btDeverrouillerClick(); });
    FEditDoc = NouveauBouton("EditDoc", "Editer", "Editer", [this] { EditDocClick(); });
    // The longer descriptions go in the buttons' screen tips.
    for (const auto &[b, texte] :
         {std::pair{FbtRestaurer, "Remettre en service les documents sélectionnés de la corbeille"},
          std::pair{FEditDoc, "Editer le ou les duments sélectionnés"}}) {
        TScreenTip *tip = dxBarManager()->ScreenTips().Add();
        tip->Header = b->Caption();
        tip->Description = QString::fromUtf8(texte);
        b->SetScreenTip(tip);
    }
    // The list's own buttons come first on the bar, before the sorts, refresh, reset and full
    // screen of the list frame.
    int rang = 0;
    for (TBarButton *b : {FbtRestaurer, FbtVerrouiller, FbtDeverrouiller, FEditDoc})
        bar->InsertItem(rang++, b);

    FPopupGrille = new TBarPopupMenu(dxBarManager(), QStringLiteral("PopupGrille"));
    for (TBarItem *b :
         std::initializer_list<TBarItem *>{FEditDoc, FbtRestaurer, FbtVerrouiller, FbtDeverrouiller})
        FPopupGrille->AddItem(b);
    bool groupe = true;
    for (const char *n : {"tridatecreation", "trierdatemodif", "bActualiser", "ResertManager", "PrintView",
                          "ExportCsv", "ExportToExcel"}) {
        if (TBarItem *item = dxBarManager()->ItemByName(QLatin1String(n)))
            FPopupGrille->AddItem(item, groupe);
        groupe = QLatin1String(n) == QLatin1String("trierdatemodif") ||
                 QLatin1String(n) == QLatin1String("ResertManager");
    }
    MenuContextuelGrille(this, view(), FPopupGrille);
}

int TFrKvListeDocVerrCalc::TypeOperEffectif() const {
    return GetInfoParams()->ParamTypeOper();
}

void TFrKvListeDocVerrCalc::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    {
        const TDataChgGuard garde(CompteurDataChg());
        TKvPgDataBase *db = GetFactDatabase();
        for (Tkv7ComboGrid *c : {FCatfactcombo, FClients, FRepresentant}) {
            c->Properties().SetDatabase(db);
            c->Properties().SetKvPropStore(kvSt());
        }
        FCatfactcombo->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("typeoper"))->SetAsInteger(TypeOperEffectif());
        };
        auto typeOperCli = [this](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("typeoper"))
                ->SetAsInteger(TMetadataRegistry::GetInstance()->GetOperTypeDocCli(TypeOperEffectif()));
        };
        FClients->Properties().ProcSqlParametres = typeOperCli;
        FRepresentant->Properties().ProcSqlParametres = typeOperCli;
        FPremiereActualisation = true;
    }
    Actualiser(GetInfoParams()->Id());
}

void TFrKvListeDocVerrCalc::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {6});
}

void TFrKvListeDocVerrCalc::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    const TDataChgGuard garde(CompteurDataChg());
    TListeDocVerrCalcInfoParams *p = GetInfoParams();
    const int index = RemplirComboTousDocuments(FTypefactCombo, p->TypeX().value_or(0));
    p->SetTypeX(TypexCombo(FTypefactCombo, index));
    p->catcli = infostock.remplissage_CatCli(
        FCatClient, DefautFiltreListe(kvSt()->idx(SlotVerrCatTiers), QStringLiteral("catcli")), p->catcli,
        TMetadataRegistry::GetInstance()->GetOperTypeDocCli(TypeOperEffectif()), true);
}

void TFrKvListeDocVerrCalc::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeDocVerrCalcInfoParams *p = GetInfoParams();
    for (const auto &[nom, champ] : {std::pair{"catcli", &TListeDocVerrCalcInfoParams::catcli},
                                     std::pair{"codecli", &TListeDocVerrCalcInfoParams::codecli},
                                     std::pair{"coderep", &TListeDocVerrCalcInfoParams::coderep}})
        p->*champ = FiltreListeGuid(QLatin1String(nom), p->*champ, ARestore);
    const std::optional<int> typex = FiltreListeEntierOpt(
        QStringLiteral("TypeX"), p->TypeX() ? std::optional<int>(*p->TypeX()) : std::nullopt, ARestore,
        ARestore ? DefautFiltreListe(kvSt()->idx(SlotVerrTypeX), QString()) : -1);
    if (typex && (!p->TypeX() || *p->TypeX() != *typex))
        p->SetTypeX(*typex);
}

void TFrKvListeDocVerrCalc::LoadParams() {
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreDocVerrCalc(*GetInfoParams())->ApplyTo(&q, QStringLiteral("param"));
    });
}

int TFrKvListeDocVerrCalc::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(QStringLiteral("DATEFACT"));
    return c ? c->Index() : -1;
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeDocVerrCalc::AppliquerMode() {
    const bool corbeille = GetInfoParams()->Corbeille;
    FbtRestaurer->SetVisible(corbeille ? ivAlways : ivNever);
    for (TBarButton *b : {FbtVerrouiller, FbtDeverrouiller, FEditDoc})
        b->SetVisible(corbeille ? ivNever : ivAlways);
    MasquerGroupesVides(FPanneau);
}

void TFrKvListeDocVerrCalc::Actualiser(const TGUID &AId) {
    TListeDocVerrCalcInfoParams *p = GetInfoParams();
    if (p->flgError)
        return;
    SetTitleForm(p->Corbeille ? QStringLiteral("Corbeille des documents")
                              : QStringLiteral("Verrouillage des documents"));
    TEtapesRemplissage etapes;
    etapes.Avant = [this, p] {
        AppliquerMode();
        SurlignerFiltre(FTypefactCombo, p->TypeX().value_or(0) > 0);
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
        SurlignerFiltre(FCatfactcombo, !p->CodeCat().IsEmpty());
        SurlignerFiltre(FRepresentant, !p->coderep.IsEmpty());
        SurlignerFiltre(FCatClient, !p->catcli.IsEmpty());
        SurlignerFiltre(FClients, !p->codecli.IsEmpty());
    };
    etapes.Apres = [this] { AppliquerDroitsBarre(view()->ColByName(QStringLiteral("CODECAT_ID"))->Index()); };
    etapes.ColonneId = QStringLiteral("id");
    RemplirGrille(AId, QStringLiteral("TFrKvListeDocVerrCalc"), etapes);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeDocVerrCalc::TypefactComboClick() {
    if (flgDataChg())
        return;
    const int i = FTypefactCombo->ItemIndex();
    if (i < 0)
        return;
    const int kind = TypexCombo(FTypefactCombo, i);
    if (GetInfoParams()->TypeX().value_or(0) == kind)
        return;
    GetInfoParams()->SetTypeX(kind);
    TFrBaseFiche::Actualiser();
}

void TFrKvListeDocVerrCalc::CatClientPropertiesEditValueChanged() {
    ComboGuid(FCatClient, &TListeDocVerrCalcInfoParams::catcli, SlotVerrCatTiers);
}

void TFrKvListeDocVerrCalc::CatfactcomboPropertiesSelectRecord(bool AEffacement) {
    ChoixCategorie(FCatfactcombo, AEffacement);
}

void TFrKvListeDocVerrCalc::ClientsPropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FClients, &TListeDocVerrCalcInfoParams::codecli, AEffacement);
}

void TFrKvListeDocVerrCalc::RepresentantPropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FRepresentant, &TListeDocVerrCalcInfoParams::coderep, AEffacement);
}

// ---------------------------------------------------------------------------------------------
// Operations

bool TFrKvListeDocVerrCalc::BoutonOffert(const TBarButton *ABouton) {
    return ABouton && ABouton->Visible() != ivNever && ABouton->Enabled();
}

QList<TGUID> TFrKvListeDocVerrCalc::DocumentsChoisis() const {
    TKv7PgSqlGridView *v = view();
    TGridDataController *dc = v->DataController();
    std::vector<int> lignes;
    // The ticked rows, else the row the user stands on: a command given on one row never locks
    // nor restores every document of the list.
    if (dc->SelectedRecordCount() > 0) {
        for (int i = 0; i < dc->SelectedRecordCount(); ++i)
            lignes.push_back(dc->SelectedRecordIndex(i));
    } else if (dc->FocusedRecordIndex() >= 0) {
        lignes.push_back(dc->FocusedRecordIndex());
    }
    QList<TGUID> docs;
    for (int r : lignes) {
        TGUID g;
        const QVariant id = v->GetValueByColName(QStringLiteral("id"), r);
        if (!id.isValid() || id.isNull() || !TryTextToGuid(id.toString(), g) || g.IsEmpty())
            continue;
        docs.append(g);
    }
    return docs;
}

void TFrKvListeDocVerrCalc::EcrireVerrou(TKvPgDataBase *ADb, const QList<TGUID> &ADocs, bool AFlgVerrou) {
    // The ids go as one JSON array in one bound parameter: one statement whatever their number.
    QJsonArray codes;
    for (const TGUID &g : ADocs)
        codes.append(GuidToText(g));
    auto q = TKvPgSql::CreateWrite(ADb, QString::fromLatin1(SqlVerrouiller));
    q->ParamByName(QStringLiteral("verrou"))->SetAsBoolean(AFlgVerrou);
    q->ParamByName(QStringLiteral("codes"))
        ->SetAsString(QString::fromUtf8(QJsonDocument(codes).toJson(QJsonDocument::Compact)));
    q->Execute();
}

void TFrKvListeDocVerrCalc::VerrouillerDoc(bool AFlgVerrou) {
    // The buttons of a mode are the only way in: a stale click of the other mode writes nothing.
    if (!BoutonOffert(AFlgVerrou ? FbtVerrouiller : FbtDeverrouiller))
        return;
    const QList<TGUID> docs = DocumentsChoisis();
    if (docs.isEmpty())
        return;
    const QString question =
        AFlgVerrou ? QStringLiteral("Attention verrouillage de %d document%s\rConfirmer S.V.P...")
                   : QStringLiteral("Attention déverrouillage de %d document%s\rConfirmer S.V.P...");
    if (Prompts::Confirm(QString(question)
                             .replace(QLatin1String("%d"), QString::number(docs.size()))
                             .replace(QLatin1String("%s"), PlurielVerr(int(docs.size()))),
                         pbYesNo) == TPromptResult::Yes) {
        {
            const TSablierVerr sablier;
            EcrireVerrou(GetFactDatabase(), docs, AFlgVerrou);
        }
        Prompts::ShowInformation(QStringLiteral("Opération terminée avec succès"));
    }
    ActualiseGrilleForce();
}

void TFrKvListeDocVerrCalc::RestaurerDoc() {
    if (!BoutonOffert(FbtRestaurer))
        return;
    const QList<TGUID> docs = DocumentsChoisis();
    if (docs.isEmpty())
        return;
    if (Prompts::Confirm(QStringLiteral("Restauration de ") + QString::number(docs.size()) +
                             QStringLiteral(" document") + PlurielVerr(int(docs.size())) +
                             QStringLiteral("\r") + QStringLiteral("Confirmer S.V.P..."),
                         pbYesNo) != TPromptResult::Yes)
        return;
    QStringList echecs;
    {
        const TSablierVerr sablier;
        TKvPgDataBase *db = GetFactDatabase();
        auto q = TKvPgSql::CreateWrite(db, QString::fromLatin1(SqlRestaurer));
        for (const TGUID &g : docs) {
            db->BeginTransaction();
            try {
                q->ParamByName(QStringLiteral("code"))->SetAsGuid(g);
                q->Execute();
                q->Close();
                db->EndTransaction();
            } catch (const std::exception &e) {
                q->Close();
                db->RollBackTransaction();
                echecs << MessageUtilisateur(e);
            }
        }
    }
    ActualiseGrilleForce();
    if (echecs.isEmpty())
        Prompts::ShowInformation(QStringLiteral("Opération terminée avec succès"));
    else
        Prompts::ShowWarning(QStringLiteral("Nombre de documents non restaurés : ") +
                             QString::number(echecs.size()) + QStringLiteral("\r") +
                             echecs.join(QStringLiteral("\r")));
}

bool TFrKvListeDocVerrCalc::OuvrirEnregistrement(int AButton) {
    return OnDoubleClick(AButton);
}

bool TFrKvListeDocVerrCalc::OnDoubleClick(int AButton) {
    if (AButton != Qt::LeftButton || !BoutonOffert(FEditDoc))
        return false;
    const QList<TGUID> docs = DocumentsChoisis();
    if (docs.isEmpty())
        return false;
    const bool question = docs.size() > 2;
    if (question && Prompts::Confirm(QStringLiteral("Vous allez ouvrir %1 document%2. Confirmer ?")
                                         .arg(docs.size())
                                         .arg(PlurielVerr(int(docs.size()))),
                                     pbYesNo) != TPromptResult::Yes)
        return true;
    for (const TGUID &g : docs)
        OuvrirDocument(g);
    if (question)
        Prompts::ShowInformation(QStringLiteral("Opération terminée avec succès"));
    return true;
}

void TFrKvListeDocVerrCalc::OuvrirDocument(const TGUID &ACode) {
    OpenDocument(ACode);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeDocVerrCalc::TFoKvListeDocVerrCalc(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Verrouillage des documents"));
}

TFrBaseFicheClass TFoKvListeDocVerrCalc::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeDocVerrCalc>();
}

namespace {
const TInscription gInscriptionVerr([] {
    InscrireFenetre("{B17B43FF-0EF4-44E9-A97D-F2E234B34922}", FormeClasseOf<TFoKvListeDocVerrCalc>(),
                    InfoParamsClassOf<TListeDocVerrCalcInfoParams>(), true);
});
} // namespace
