/*
 * Lists the payments of charges and employees that DOCCHARGES returns, narrowed by the filters
 * above the grid. The parameters object is the shared state: the combo handlers write the user's
 * choice into it and ask for a refresh, and LoadParams turns it into the JSON argument of the
 * statement. Initialisation fills the combos under a change guard, because the handlers would
 * otherwise take the filling for a choice and refresh. The kind also decides which third parties,
 * categories and new documents are offered, so a change of kind reloads those that depend on it.
 */
#include "treasury/ListeReglCharges.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/layout/LayoutControl.h"
#include "treasury/ChargesMenus.h"

#include <any>

namespace {

const char *const SqlListeCharges = "SELECT * FROM DOCCHARGES(:param)";

// The categories the kind and link type keep, by the dossier's one rule.
const char *const SqlCategoriesListeCharges =
    "SELECT id AS CODE, nom AS CATEGORIE FROM categories_charges(:TYPEX, :TYPELIEN)\r\n"
    "ORDER BY nom";

// Live third parties: employees (7) for kind 16, charge suppliers (6) for 15, both otherwise.
const char *const SqlTiersCharges =
    "SELECT C.id AS CODE, C.codecat_id AS CODECAT, CC.CATEGORIE, C.CODECLIENT,\r\n"
    "       C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\n"
    "FROM CLIENT C\r\n"
    "LEFT JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
    "WHERE C.datesuppression IS NULL\r\n"
    "  AND C.typex = ANY (CASE CAST(:TYPEX AS integer) WHEN 16 THEN ARRAY[7] WHEN 15 THEN ARRAY[6]\r\n"
    "                     ELSE ARRAY[6, 7] END)\r\n"
    "ORDER BY C.RAISONSOCIALE";

// Applies the same kind rule as SqlTiersCharges, so the category filter and the third party
// chooser must change together. The columns are read by position: 0 is the id, 1 the caption.
const char *const SqlCategoriesTiersCharges =
    "SELECT id, categorie AS nom FROM catclient\r\n"
    "WHERE typex = ANY (CASE CAST(:typex AS integer) WHEN 16 THEN ARRAY[7] WHEN 15 THEN ARRAY[6]\r\n"
    "                   ELSE ARRAY[6, 7] END)\r\n"
    "ORDER BY categorie";

// The layout store's slot of the remembered link type (the base list uses 3 to 0xB).
constexpr int SlotTypeLien = 0xC;

// Reads back the int that RemplirEntreesCharges attached to an entry. An entry that holds no int
// counts as 0, which means no restriction in both filters.
int ValeurEntree(const TKvComboBox *ACombo, int AIndex) {
    const std::any &o = ACombo->ItemObject(AIndex);
    return o.type() == typeid(int) ? std::any_cast<int>(o) : 0;
}

// Selects by value, not by position: for kind 16 the entries 0, 15 and 16 are added in turn and
// the index returned for the third is selected. A value that is not in the list leaves index -1,
// an empty combo, which the change handlers ignore.
void RemplirEntreesCharges(TKvComboBox *ACombo, const QList<TEntreeFiltreCharges> &AEntrees, int AValeur) {
    ACombo->ClearItems();
    int index = -1;
    for (const TEntreeFiltreCharges &e : AEntrees) {
        const int i = ACombo->AddItem(e.Caption, e.Valeur);
        if (e.Valeur == AValeur)
            index = i;
    }
    ACombo->SetItemIndex(index);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeReglChargeInfoParams::TListeReglChargeInfoParams(IInfoParamsFrame *aFrame)
    : TListeReglInfoParams(aFrame) {
    title = QStringLiteral("Liste des charges");
}

// The source may be parameters of another list. The cast then gives null, the base part is still
// copied and the link type keeps its present value.
void TListeReglChargeInfoParams::assign(const TCustomInfoParams &info) {
    TListeReglInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeReglChargeInfoParams *>(&info))
        TypeLien = p->TypeLien;
}

// The name is matched without regard to case, and the names not known here go on to the base. A
// value that cannot be read as a number gives 0, every link type.
void TListeReglChargeInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    if (ANom.compare(QLatin1String("TypeLien"), Qt::CaseInsensitive) == 0)
        TypeLien = AValeur.toInt();
    else
        TListeReglInfoParams::SetChamp(ANom, AValeur);
}

// An unassigned kind or link type goes out as 0, so the function receives an integer for both in
// each call. The names are those the function reads from the JSON and must match it.
IKvPgJsonParamsPtr ParametreDocCharges(const TListeReglChargeInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("typex"), kjtInteger, int32_t(p.TypeX().value_or(0)))
        .Add(QStringLiteral("typelien"), kjtInteger, int32_t(p.TypeLienValeur()))
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("catfacts"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("catclis"), kjtGuid, p.catcli)
        .Add(QStringLiteral("codeclis"), kjtGuid, p.codecli)
        .Add(QStringLiteral("coderegs"), kjtGuid, p.codereglement)
        .Add(QStringLiteral("magexps"), kjtGuid, p.mag())
        .Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("idcess"), kjtGuid, p.IdCession());
    return j;
}

// Built at the first call and kept until the program ends, so the reference stays valid. The
// numbers are the values sent to the database, not positions: the second entry has index 1 but
// value 15.
const QList<TEntreeFiltreCharges> &TypesCharges() {
    static const QList<TEntreeFiltreCharges> types = {{QStringLiteral("Tous les charges"), 0},
                                                      {QStringLiteral("Règlements Charges"), 15},
                                                      {QStringLiteral("Règlements employés"), 16}};
    return types;
}

const QList<TEntreeFiltreCharges> &TypesLiaisonCharges() {
    static const QList<TEntreeFiltreCharges> types = {{QStringLiteral("Tous les types"), 0},
                                                      {QStringLiteral("Charges Indirectes"), 1},
                                                      {QStringLiteral("Charges Transitaires DI"), 10},
                                                      {QStringLiteral("Charges Douanes D3, D10"), 11},
                                                      {QStringLiteral("Charges Achats ou autres DI"), 12},
                                                      {QStringLiteral("Charges Productions"), 13}};
    return types;
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeReglCharge::TFrKvListeReglCharge(QWidget *aOwner)
    : TFrKvListeRegl(aOwner, InfoParamsClassOf<TListeReglChargeInfoParams>()) {
    // The parameters class given to the base above is what makes the static_cast in GetInfoParams
    // valid. The base has already built its grid and filters here; what follows replaces its
    // statement and adapts its controls.
    TKv7PgSqlGridView *v = view();
    v->SetSQL({QString::fromLatin1(SqlListeCharges)});
    struct TColonneLiee {
        const char *Champ, *Titre, *Bulle;
        bool Offerte, Date;
    };
    for (const TColonneLiee &c :
         {TColonneLiee{"CODEFACTLIE", "Codefact", "", false, false},
          TColonneLiee{"DATEFACTLIE", "Date doc lié", "Date du document achat en liaison avec la charge",
                       true, true},
          TColonneLiee{"NUMFACTLIE", "N° doc lié", "Numéro du document achat en liaison avec la charge", true,
                       false}}) {
        TGridColumn *col = v->CreateColumn();
        col->SetName(v->objectName() + QLatin1String(c.Champ));
        col->SetCaption(QString::fromUtf8(c.Titre));
        col->SetHeaderHint(QString::fromUtf8(c.Bulle));
        col->SetVisible(false);
        // The linked document's code stays out of the customization list, while its date and
        // number start hidden but can be shown by the user.
        col->SetVisibleForCustomization(c.Offerte);
        if (c.Date)
            col->SetEditorKind(TGridEditorKind::Date);
    }
    TypesReglement()->setToolTip(QStringLiteral("types de règlements"));
    CatCompte()->setToolTip(QStringLiteral("Choisir un type de liaison pour les charges directe"));
    CatCompte()->SetTextHint(QStringLiteral("choisir un type de liaison"));
    if (TLayoutItem *it = LayoutBase()->FindItem(QStringLiteral("itmCatCompte")))
        it->SetCaption(QStringLiteral("Type liaison"));
    // The chooser holds its statement as a list of lines, hence the split at the line breaks
    // written in the constant.
    Catfactcombo()->Properties().SQL =
        QString::fromLatin1(SqlCategoriesListeCharges).split(QStringLiteral("\r\n"));
    Clients()->Properties().SQL = QString::fromLatin1(SqlTiersCharges).split(QStringLiteral("\r\n"));
}

// The callbacks are set after the base's CreateFrame, so these are the ones that remain if the
// base sets its own. They read the parameters when the chooser runs its query, not now. Answering
// true to the changed-parameters question makes a new kind or link type count at each check.
void TFrKvListeReglCharge::CreateFrame() {
    TFrKvListeRegl::CreateFrame();
    Catfactcombo()->Properties().ProcSqlParametres = [this](TKvPgSql &q) { ParametresCategoriesCharges(q); };
    Catfactcombo()->Properties().ProcCheckParamsChanged = [] { return true; };
    Clients()->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("TYPEX"))->SetAsInteger(GetInfoParams()->TypeX().value_or(0));
    };
}

// Walks the parameters found in the statement instead of a fixed list. One added to the SQL but
// not handled here raises at once, rather than running the query with a value nobody assigned.
void TFrKvListeReglCharge::ParametresCategoriesCharges(TKvPgSql &q) {
    const TListeReglChargeInfoParams *p = GetInfoParams();
    TKvPgParams &ps = q.Params();
    for (int i = 0; i < ps.Count(); ++i) {
        TKvPgParam *prm = ps[i];
        if (prm->Name().compare(QLatin1String("TYPEX"), Qt::CaseInsensitive) == 0)
            prm->SetAsInteger(p->TypeX().value_or(0));
        else if (prm->Name().compare(QLatin1String("TYPELIEN"), Qt::CaseInsensitive) == 0)
            prm->SetAsInteger(p->TypeLienValeur());
        else
            throw Exception(QStringLiteral("Paramètre ") + prm->Name() + QStringLiteral(" non assigné"));
    }
}

// ---------------------------------------------------------------------------------------------
// Filters and refresh

void TFrKvListeReglCharge::Initialisation() {
    TListeReglChargeInfoParams *p = GetInfoParams();
    // The kind of these lists is one of their own (0 both kinds); the base's default would take
    // a position among the payments' kinds.
    if (!p->TypeX())
        p->SetTypeX(0);
    TFrKvListeRegl::Initialisation();
    const TDataChgGuard garde(CompteurDataChg());
    // The base's account category combo serves here for the link types: no account category
    // is chosen in these lists, and none goes to the new documents.
    p->SetCatCompteCli(TGUID::Empty());
    SetTitleForm(p->title);
    // Refills the kind combo after the base's Initialisation, so these entries and their values
    // replace what the base put there. The guard above keeps the handlers quiet meanwhile.
    RemplirEntreesCharges(TypesReglement(), TypesCharges(), p->TypeX().value_or(0));
    RemplirEntreesCharges(CatCompte(), TypesLiaisonCharges(), p->TypeLienValeur());
    ChargerCategoriesTiers(p->TypeX().value_or(0));
    RemplirMenuNouveau();
    AfficherTypeLiaison();
}

void TFrKvListeReglCharge::RemplirMenuNouveau() {
    const TListeReglChargeInfoParams *p = GetInfoParams();
    ChargerMenuCategoriesCharges(p->TypeX().value_or(0), p->TypeLienValeur(), btAddReglTiers(),
                                 [this](QObject *s) { TraiterAction([this, s] { AddReglementClick(s); }); });
}

void TFrKvListeReglCharge::AfficherTypeLiaison() {
    if (TLayoutItem *it = LayoutBase()->FindItem(QStringLiteral("itmCatCompte")))
        it->SetVisible(GetInfoParams()->TypeX().value_or(0) == 15);
}

// The menu and the link type filter both depend on the kind, which a handler may have just
// changed, so each refresh brings them in line with the parameters.
void TFrKvListeReglCharge::Actualiser(const TGUID &AId) {
    RemplirMenuNouveau();
    TFrKvListeRegl::Actualiser(AId);
    AfficherTypeLiaison();
}

void TFrKvListeReglCharge::LoadParams() {
    view()->NeedParam(
        [this](TKvPgSql &q) { ParametreDocCharges(*GetInfoParams())->ApplyTo(&q, QStringLiteral("param")); });
}

void TFrKvListeReglCharge::StockerFiltres(bool ARestore) {
    TFrKvListeRegl::StockerFiltres(ARestore);
    TListeReglChargeInfoParams *p = GetInfoParams();
    // When saving, the slot is written before it is read back as the default below, so both carry
    // the current link type. When restoring, the slot is left untouched and only supplies the
    // default.
    if (!ARestore)
        kvSt()->Setidx(SlotTypeLien, p->TypeLienValeur());
    p->TypeLien =
        FiltreListeEntierOpt(QStringLiteral("TypeLien"), p->TypeLien, ARestore,
                             DefautFiltreListe(kvSt()->idx(SlotTypeLien), QStringLiteral("TypeLien")));
}

void TFrKvListeReglCharge::TypesReglementPropertiesEditValueChanged() {
    const int i = TypesReglement()->ItemIndex();
    if (flgDataChg() || i < 0)
        return;
    const int kind = ValeurEntree(TypesReglement(), i);
    TListeReglChargeInfoParams *p = GetInfoParams();
    if (p->TypeX() && *p->TypeX() == kind)
        return;
    p->SetTypeX(kind);
    // Must come before the refresh: the new kind may no longer offer the chosen category, and the
    // category goes into the query as catclis.
    ChargerCategoriesTiers(kind);
    // Named through TFrBaseFiche because the Actualiser that takes an identifier, declared in this
    // class, hides the overload without arguments.
    TFrBaseFiche::Actualiser();
}

void TFrKvListeReglCharge::CatComptePropertiesEditValueChanged() {
    const int i = CatCompte()->ItemIndex();
    if (flgDataChg() || i < 0)
        return;
    const int lien = ValeurEntree(CatCompte(), i);
    TListeReglChargeInfoParams *p = GetInfoParams();
    if (p->TypeLien && *p->TypeLien == lien)
        return;
    p->TypeLien = lien;
    TFrBaseFiche::Actualiser();
}

void TFrKvListeReglCharge::ChargerCategoriesTiers(int ATypeX) {
    TListeReglChargeInfoParams *p = GetInfoParams();
    // Kept before the combo is emptied, to find the same category again. Going from kind 15 to 16,
    // a supplier category is absent from the new entries and the selection falls back to the first
    // one.
    const TGUID avant = p->catcli;
    TKvComboBox *combo = CatClient();
    const TDataChgGuard garde(CompteurDataChg());
    combo->ClearItems();
    combo->AddItem(QStringLiteral("Toutes les catégories"));
    JournaliserEchec(QStringLiteral("Catégories de tiers des charges"), [&] {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlCategoriesTiersCharges), true);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(ATypeX);
        q->Execute();
        for (; !q->Eof(); q->Next())
            combo->AddItem(q->AsString(1), TGUIDItem(q->AsUuid(0)));
    });
    combo->SetItemIndex(0);
    // The search starts at 1 because entry 0, all categories, is added without an identifier.
    if (!avant.IsEmpty())
        for (int i = 1; i < combo->ItemCount(); ++i)
            if (GetComboItemGuid(combo, i) == avant) {
                combo->SetItemIndex(i);
                break;
            }
    p->catcli = GetComboItemGuid(combo, combo->ItemIndex());
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvReglCharges::TFoKvReglCharges(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des charges"));
}

TFrBaseFicheClass TFoKvReglCharges::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeReglCharge>();
}

namespace {
// Ties the window identifier to the form class and its parameters class. Nothing else here refers
// to this object; its construction at start-up does the work.
const TInscription gInscription([] {
    InscrireFenetre("{0956F988-9699-4831-84B1-8A9EFC3F0D03}", FormeClasseOf<TFoKvReglCharges>(),
                    InfoParamsClassOf<TListeReglChargeInfoParams>(), true);
});
} // namespace
