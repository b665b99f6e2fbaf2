/*
 * Shows third parties in a grid, one row per account category, and writes the opening balances
 * typed there. The filter combos and the exercise feed the info parameters, which
 * ParametreEditClients turns into the JSON sent with the list's statement. An edit raises the
 * modified flag; SauverFiche writes the edited cells in one transaction and lowers it. The filter
 * handlers save first, change the parameters next and refill the grid last, because the save reads
 * the exercise from those parameters and the typed balances live only in the grid. Code that fills
 * the combos itself holds a TDataChgGuard, under which the handlers return at once.
 */
#include "maintenance/EditClients.h"

#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/IndiceCompte.h"
#include "framework/KindFilterCombos.h"
#include "framework/documents/FenetresDocuments.h"
#include "framework/documents/ServicesDocuments.h"
#include "kit/ColonnesListe.h"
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

#include <typeinfo>

namespace {

// editclients is asked once per account category the user's group may see (or for the chosen
// one), with the list's JSON and that category; a row's key is made of the category and the
// third party, so that a third party shown in two accounts is two rows.
const char *const SqlEditClients =
    "WITH params AS (SELECT :param::jsonb AS value),\r\n"
    "categories AS (\r\n"
    "  SELECT c.id, c.categorie, p.value FROM catcomptecli c CROSS JOIN params p\r\n"
    "  WHERE (NULLIF(p.value->>'catcompte', '')::uuid IS NULL OR c.id = NULLIF(p.value->>'catcompte', "
    "'')::uuid)\r\n"
    "    AND (velmor_runtime.dra_attrib('dra_catcomptecli', c.id) & 8) = 8)\r\n"
    "SELECT c.id AS catcomptecli_id, c.categorie AS catcompte,\r\n"
    "       md5(concat_ws(':', c.id::text, r.id::text))::uuid AS ligne_id, r.*\r\n"
    "FROM categories c\r\n"
    "CROSS JOIN LATERAL editclients(c.value || jsonb_build_object('catcompte', c.id)) r";

// One execution writes one balance, identified by exercise, third party and account category
// together; SauverFiche runs it once per edited row.
const char *const SqlSoldeEditClients =
    "SELECT addcomptecliinit(:CODEPERIODE, :CODECLI, :SOLDEINIT, :CATCOMPTE)";

// Slots of the settings store that keep the kind, the category index and the account index.
constexpr int SlotEditClientsTypeX = 3;
// This slot and the next hold positions in a combo, not identifiers, while the kind's slot holds
// the TypeX value itself.
constexpr int SlotEditClientsCategorie = 4;
constexpr int SlotEditClientsCompte = 5;

// Column of the grid: field, caption, shown, offered, number format (UTF-8), "O"/"N" box.
struct TColonneEditClients {
    const char *Champ;
    const char *Legende;
    bool Montree;
    bool Offerte;
    // Null for a column without number format. When it is set, ConstruireColonnes makes a numeric
    // column and does not look at OuiNon.
    const char *Format;
    bool OuiNon;
};

// The grid's columns are created in the order of these rows. CATCOMPTECLI_ID and LIGNE_ID are
// neither shown nor offered to the user, but must stay: the first tells SauverFiche which account
// a balance belongs to, the second is the row key.
const TColonneEditClients ColonnesEditClients[] = {
    {"CATCOMPTE", "Catégorie compte", true, true, nullptr, false},
    {"CODECLIENT", "Code tièrs", true, true, nullptr, false},
    {"RAISONSOCIALE", "Raison sociale", true, true, nullptr, false},
    {"ADRESSE", "Adresse", true, true, nullptr, false},
    {"VILLE", "Ville", true, true, nullptr, false},
    {"SOLDEINITIAL", "Solde init", true, true, "#,0.00", false},
    {"CATCOMPTECLI_ID", "", false, false, nullptr, false},
    {"LIGNE_ID", "", false, false, nullptr, false},
    {"id", "id", false, true, nullptr, false},
    {"IDUSER", "Utilisateur", false, true, nullptr, false},
    {"DATECREATION", "Date créat", false, true, nullptr, false},
    {"DATEMODIF", "Date modif", false, true, nullptr, false},
    {"NOEUD", "Noeud", false, true, nullptr, false},
    {"TYPEX", "TYPEX", false, true, nullptr, false},
    {"CODECAT", "CODECAT", false, true, nullptr, false},
    {"TYPECLI", "Type tièrs", false, true, nullptr, false},
    {"CATCLIENT", "Cat tièrs", false, true, nullptr, false},
    {"MAGASIN", "Magasin", false, true, nullptr, false},
    {"SEGMENTATION", "Segmentation", false, true, nullptr, false},
    {"TARIF", "Trarif", false, true, nullptr, false},
    {"MODEREGLEMENT", "Mode règlement", false, true, nullptr, false},
    {"COMMUNE", "Commune", false, true, nullptr, false},
    {"PAYS", "Pays", false, true, nullptr, false},
    {"CODEPOSTAL", "Code postal", false, true, nullptr, false},
    {"REGCOM", "Reg. comm", false, true, nullptr, false},
    {"MATFISCAL", "Mat fiscal", false, true, nullptr, false},
    {"ARTIMPOS", "Art impos", false, true, nullptr, false},
    {"NIS", "Nis", false, true, nullptr, false},
    {"RIB", "Rib", false, true, nullptr, false},
    {"LIEU", "Lieu", false, true, nullptr, false},
    {"TEL", "Tél", false, true, nullptr, false},
    {"CONTACTER", "Contacter", false, true, nullptr, false},
    {"NOMCOMM", "Commerciale", false, true, nullptr, false},
    {"COMMERCIAL", "COMMERCIAL", false, true, nullptr, false},
    {"ISCOMMERCIAL", "Est ce commercial", false, true, nullptr, true},
    {"SOLDEFINALPREC", "Solde final prec", false, true, "#,0.00", false},
    {"SOLDEFINALDIFF", "Solde différence", false, true, "#,0.00", false},
    {"CPNUMERO", "Compta compte", false, true, nullptr, false},
    {"CPAUXILIER", "Compta aux", false, true, nullptr, false},
    {"TAIC", "Taic", false, true, nullptr, true},
    {"RECHERCHE1", "R1", false, true, nullptr, false},
    {"RECHERCHE2", "R2", false, true, nullptr, false},
    {"ACTIVITE", "Activité", false, true, nullptr, false},
    {"EMAIL", "Email", false, true, nullptr, false},
    {"SITEWEB", "Site web", false, true, nullptr, false},
    {"FLAG", "Flag", false, true, nullptr, false},
    {"DATEVALID", "Date fin validité", false, true, nullptr, false},
    {"DATEDEBVALID", "Date début validité", false, true, nullptr, false},
    {"MONNAIE", "Monnaie", false, true, nullptr, false},
    {"IDENTITE", "Identité chauf", false, true, nullptr, false},
    {"VEHICULE", "Véhicule chauffeur", false, true, nullptr, false},
    {"PTAC", "PTAC", false, true, "#,0.###", false},
    {"TARE", "TARE", false, true, "#,0.###", false},
    {"MATRICULE_TRACTEUR", "MATRICULE_TRACTEUR", false, true, nullptr, false},
    {"MATRICULE_REMORQUE", "MATRICULE_REMORQUE", false, true, nullptr, false},
    {"MATRICULE_PORTEUR", "MATRICULE_PORTEUR", false, true, nullptr, false},
    {"BANNI", "BANNI", false, true, nullptr, true},
    {"OBSERVATION", "Ovservation", false, true, nullptr, false},
};

// The name is read as Latin-1 and the hints as UTF-8, so accents are possible only in the hints.
// ATextHint may be null, AHint is expected to be a text. AOwner, as Qt parent, deletes the combo.
TKvComboBox *ComboEditClients(QWidget *AOwner, const char *AName, const char *AHint, const char *ATextHint) {
    auto *c = new TKvComboBox(AOwner);
    c->setObjectName(QLatin1String(AName));
    c->setToolTip(QString::fromUtf8(AHint));
    if (ATextHint)
        c->SetTextHint(QString::fromUtf8(ATextHint));
    return c;
}

// The family asked of the database: a kind above 0 wins, otherwise the operation type stands in.
// TypeX 2 with TypeOper 1 gives 2; TypeX 0 or unset with TypeOper 1 gives 1; both unset give 0.
int FamilleEditClients(const TEditClientsInfoParams &p) {
    const int kind = p.TypeX().value_or(0);
    return kind > 0 ? kind : p.TypeOper().value_or(0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TEditClientsInfoParams::TEditClientsInfoParams(IInfoParamsFrame *aFrame) : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_CLIENT;
    FindexAccList = TSTRL_LIST;
}

// The exact class is compared, so parameters of a derived class never match. Kind, category,
// account and exercise are left out: two lists that differ only in those filters count as the same
// list.
bool TEditClientsInfoParams::Compare(const TCustomInfoParams &info) const {
    return typeid(info) == typeid(*this) && info.TypeOper() == TypeOper();
}

// The key typeoper carries the result of FamilleEditClients, not TypeOper itself. The key
// catcompte only selects the categories to go through: the statement then replaces it with the id
// of each category before calling editclients, since the right-hand side of || wins for a key
// present on both sides.
QString ParametreEditClients(const TEditClientsInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("catcompte"), kjtGuid, p.CatCompteCli())
        .Add(QStringLiteral("typeoper"), kjtInteger, int32_t(FamilleEditClients(p)))
        .Add(QStringLiteral("catcli"), kjtGuid, p.CodeCat());
    return j->ToJson();
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvEditClients::TFrKvEditClients(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TEditClientsInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlEditClients)});
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
    // The capture copies the handler already in place before the assignment replaces it, so the
    // inherited reaction still runs, and runs first. Assigning a plain lambda here would silently
    // drop it.
    v->OnEditValueChanged = [this, liste = v->OnEditValueChanged](TGridTableView *s, TGridColumn *c, int r,
                                                                  const QVariant &val) {
        if (liste)
            liste(s, c, r, val);
        viewEditValueChanged();
    };
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        if (liste)
            liste(s, prev, rec);
        TraiterAction([this] { viewFocusedRecordChanged(); });
    };
    // Balances belong to the exercise they were typed in: they are written before it changes.
    btExercice()->OnEditValueChanged = [this](QObject *) {
        // Not chained like the handlers above: btExerciceEditClientsChange calls btExerciceChange
        // itself, once the balances are written.
        TraiterAction([this] { btExerciceEditClientsChange(); });
    };
    // Adds this list's three values after those of the inherited handler. An unset kind is stored
    // as 0, and a combo without selection stores whatever ItemIndex returns for it.
    kvSt()->OnSaveValues = [this, liste = kvSt()->OnSaveValues](QObject *s) {
        if (liste)
            liste(s);
        kvSt()->Setidx(SlotEditClientsTypeX, GetInfoParams()->TypeX().value_or(0));
        kvSt()->Setidx(SlotEditClientsCategorie, Fcatclients->ItemIndex());
        kvSt()->Setidx(SlotEditClientsCompte, FCatCompteCli->ItemIndex());
    };
}

// Creates the columns from the table in a single update, then applies what concerns a few of them.
// The second part finds columns by field name, so a field removed from the table must be removed
// from the lists of names below as well.
void TFrKvEditClients::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    v->BeginUpdate();
    for (const TColonneEditClients &d : ColonnesEditClients) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QLatin1String(d.Champ));
        c->SetCaption(QString::fromUtf8(d.Legende));
        c->SetVisible(d.Montree);
        c->SetVisibleForCustomization(d.Offerte);
        // Everything starts read-only; SOLDEINITIAL alone is opened again below, and it is the one
        // column SauverFiche looks at.
        c->SetEditing(false);
        if (d.Format) {
            c->SetEditorKind(TGridEditorKind::Calc);
            c->SetValueType(TGridValueType::Float);
            c->SetDisplayFormat(QLatin1String(d.Format));
            c->SetAlignment(TGridAlign::Right);
        } else if (d.OuiNon) {
            c->SetEditorKind(TGridEditorKind::CheckBox);
            // The field holds the letters O and N, not a boolean, so the box has to be told which
            // text means checked.
            c->Properties().ValueChecked = QStringLiteral("O");
            c->Properties().ValueUnchecked = QStringLiteral("N");
            c->SetAlignment(TGridAlign::Center);
        } else {
            c->SetEditorKind(TGridEditorKind::Text);
        }
    }
    v->EndUpdate();
    // The company name gets 260, the three others 150.
    for (const char *n : {"CODECLIENT", "RAISONSOCIALE", "ADRESSE", "CATCOMPTE"})
        v->ColByName(QLatin1String(n))->SetWidth(qstrcmp(n, "RAISONSOCIALE") == 0 ? 260 : 150);
    TGridColumn *solde = v->ColByName(QStringLiteral("SOLDEINITIAL"));
    solde->SetEditing(true);
    solde->SetWidth(120);
    for (const char *n : {"SOLDEINITIAL", "SOLDEFINALPREC", "SOLDEFINALDIFF"})
        v->ColByName(QLatin1String(n))->SetFooterSummary(TGridSummaryKind::Sum, QStringLiteral("#,0.00"));
    IndiceCompte().Brancher({v->ColByName(QStringLiteral("CPNUMERO"))});
    // The third party's id cannot identify a row: one that appears in two account categories has
    // two rows with the same id but two different LIGNE_ID values.
    FitemKey = v->ColByName(QStringLiteral("LIGNE_ID"));

    v->OptionsView().Footer = true;
    v->OptionsBehavior().AlwaysShowEditor = true;
    GrilleEnSaisie(v);
}

// The combos are created empty; Initialisation fills them and sets their selection from the info
// parameters.
void TFrKvEditClients::ConstruireFiltres() {
    TLayoutGroup *filtres = GrpRoot()->AddGroup(QStringLiteral("grpFiltresEditClients"),
                                                QStringLiteral("Panneau de filtrage"), 1);
    filtres->SetDirection(ldHorizontal);
    FTypeTiers = ComboEditClients(this, "TypeTiers", "Choisir le type des tièrs", "Type Tièrs");
    filtres->AddItem(QStringLiteral("itmTypeTiers"), FTypeTiers, QStringLiteral("Type tiers"));
    Fcatclients = ComboEditClients(this, "catclients", "Choisir une catégorie des clients", nullptr);
    filtres->AddItem(QStringLiteral("itmcatclients"), Fcatclients, QStringLiteral("Catégorie tièrs"));
    FCatCompteCli = ComboEditClients(this, "CatCompteCli", "choisir la catégorie des stocks",
                                     "Catégorie des comptes tièrs");
    filtres->AddItem(QStringLiteral("itmCatCompteCli"), FCatCompteCli,
                     QStringLiteral("Catégore compte tièrs"));
    // The three filters react through TraiterAction, and each handler begins by testing
    // flgDataChg(), so that filling a combo from code does not count as a choice of the user.
    FTypeTiers->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { TypeTiersClick(); }); };
    Fcatclients->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { catclientsPropertiesEditValueChanged(); });
    };
    FCatCompteCli->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { CatCompteCliPropertiesEditValueChanged(); });
    };
}

void TFrKvEditClients::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    // Makes a button callback from a member function. AClic is captured by value at both levels
    // because the callback runs long after this method has returned.
    auto clic = [this](void (TFrKvEditClients::*AClic)()) {
        return [this, AClic] { TraiterAction([this, AClic] { (this->*AClic)(); }); };
    };
    FbtnEdit = AjouterBouton("btnEdit", "Tièrs", "Editer une fiche tièrs",
                             (Qt::CTRL | Qt::Key_E).toCombined(), clic(&TFrKvEditClients::btnEditClick));
    FbtListeDoc =
        AjouterBouton("btListeDoc", "Documents", "Documents", 0, clic(&TFrKvEditClients::btListeDocClick));
    FfourArt = AjouterBouton("fourArt", "Four<->Art", "Affiche la liste des liaisons fournisseurs articles",
                             0, clic(&TFrKvEditClients::fourArtClick));
    FbtCompteTiers = AjouterBouton("btCompteTiers", "Compte tièrs", "Mouvement du compte tiers", 0,
                                   clic(&TFrKvEditClients::btCompteTiersClick));
    FbtSauveguarder = AjouterBouton("btSauveguarder", "Enregister", "Sauvegarder les modifications",
                                    (Qt::CTRL | Qt::Key_S).toCombined(),
                                    clic(&TFrKvEditClients::btSauveguarderClick), true);
    // ItemByName may give null for a name the bar manager does not have; such a button is skipped,
    // here and in the next loop.
    for (const char *n : {"bActualiser", "ResertManager", "btFullScreen"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, qstrcmp(n, "bActualiser") == 0);
    for (const char *n : {"tridatecreation", "trierdatemodif", "btShowRuleManager"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);
}

// ---------------------------------------------------------------------------------------------
// Operations of the list

void TFrKvEditClients::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    // Assigned again after the inherited CreateFrame, and before the first filling below, so that
    // LIGNE_ID is the key in force whatever the inherited call has set.
    FitemKey = view()->ColByName(QStringLiteral("LIGNE_ID"));
    FPremiereActualisation = true;
    Actualiser(GetInfoParams()->Id());
}

// False means the click was not handled here: another button than the left one, or a hidden Edit
// button, so that hiding the button also closes this way in. True is returned even when the
// focused row has no id and btnEditClick did nothing.
bool TFrKvEditClients::OuvrirEnregistrement(int AButton) {
    if (AButton != Qt::LeftButton || FbtnEdit->Visible() != ivAlways)
        return false;
    btnEditClick();
    return true;
}

// The category list depends on the family, so TypeX must be up to date before this call. The
// category in force is passed in as the one wanted, and the returned one is stored back, which
// keeps the parameters in step with the combo after a change of family.
void TFrKvEditClients::RemplirCategories() {
    TEditClientsInfoParams *p = GetInfoParams();
    const int saved = DefautFiltreListe(kvSt()->idx(SlotEditClientsCategorie), QStringLiteral("CodeCat"));
    p->SetCodeCat(
        infostock.remplissage_CatCli(Fcatclients, saved, p->CodeCat(), FamilleEditClients(*p), true));
}

void TFrKvEditClients::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    // Held to the end of the method: the combos filled below would otherwise run their change
    // handlers, which save and refill the list.
    const TDataChgGuard garde(CompteurDataChg());
    // Opening balances belong to an exercise, not to a range of dates.
    for (const char *n : {"itmDateDeb", "ItmDateFin"})
        if (TLayoutItem *i = LayoutBase()->FindItem(QLatin1String(n)))
            i->SetVisible(false);
    TEditClientsInfoParams *p = GetInfoParams();
    // The order matters from here on: the kind is settled and stored first, because
    // RemplirCategories derives the family from it.
    const int index = RemplirComboTypesTiers(FTypeTiers, p->TypeX().value_or(0), p->TypeOper().value_or(0));
    p->SetTypeX(TypexCombo(FTypeTiers, index));
    RemplirCategories();
    const int compte = DefautFiltreListe(kvSt()->idx(SlotEditClientsCompte), QStringLiteral("CatCompteCli"));
    // As for the categories, the account returned by the filling replaces the one in the
    // parameters, so that the list is asked for what the combo shows.
    p->SetCatCompteCli(infostock.remplissage_catcompte(FCatCompteCli, compte, p->CatCompteCli(), false));
}

// Serves both directions. The settings slot is consulted only when restoring; when storing, -1 is
// passed in its place.
void TFrKvEditClients::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TEditClientsInfoParams *p = GetInfoParams();
    const std::optional<int> typex = FiltreListeEntierOpt(
        QStringLiteral("TypeX"), p->TypeX() ? std::optional<int>(*p->TypeX()) : std::nullopt, ARestore,
        ARestore ? DefautFiltreListe(kvSt()->idx(SlotEditClientsTypeX), QStringLiteral("TypeX")) : -1);
    // No value leaves TypeX as it is, and an equal value is not written again. With TypeX unset, a
    // restored 2 is written; with TypeX already 2, nothing happens.
    if (typex && (!p->TypeX() || *p->TypeX() != *typex))
        p->SetTypeX(*typex);
}

void TFrKvEditClients::LoadParams() {
    view()->NeedParam([this](TKvPgSql &q) {
        // The JSON is built inside the callback, so it reflects the parameters as they stand when
        // the callback runs, not when it was registered.
        q.ParamByName(QStringLiteral("param"))->SetAsString(ParametreEditClients(*GetInfoParams()));
    });
}

void TFrKvEditClients::Actualiser(const TGUID &AId) {
    const TEditClientsInfoParams *p = GetInfoParams();
    TEtapesRemplissage etapes;
    etapes.Avant = [this, p] {
        SetTitleForm(TMetadataRegistry::GetInstance()->GetCliTitleType(p->TypeX().value_or(0),
                                                                       p->TypeOper().value_or(0)));
        // Highlights the filters that narrow the list: a kind of 0 or an empty category is not
        // highlighted.
        SurlignerFiltre(FTypeTiers, p->TypeX().value_or(0) > 0);
        SurlignerFiltre(Fcatclients, !p->CodeCat().IsEmpty());
    };
    // AId is the id of a third party, as viewFocusedRecordChanged stores it, so the column named
    // here is id and not the row key LIGNE_ID.
    etapes.ColonneId = QStringLiteral("id");
    RemplirGrille(AId, QStringLiteral("TFrKvEditClients"), etapes);
}

// Writes each edited opening balance, all or nothing. It returns true when there was nothing to
// write as well as after a successful commit; a failure comes out as an exception, never as false.
bool TFrKvEditClients::SauverFiche() {
    TKv7PgSqlGridView *v = view();
    // Brings the cell still being typed into the grid's data. It must precede the test of the
    // modified flag, or a balance typed just before saving could be missed.
    v->CommitEdit();
    if (!ModifiedByUser())
        return true;
    TGridColumn *solde = v->ColByName(QStringLiteral("SOLDEINITIAL"));
    auto q = TKvPgSql::CreateWrite(QString::fromLatin1(SqlSoldeEditClients), true);
    TKvPgParam *periode = q->ParamByName(QStringLiteral("CODEPERIODE"));
    TKvPgParam *tiers = q->ParamByName(QStringLiteral("CODECLI"));
    TKvPgParam *montant = q->ParamByName(QStringLiteral("SOLDEINIT"));
    TKvPgParam *compte = q->ParamByName(QStringLiteral("CATCOMPTE"));
    // Opened on the query's own database, so that the executions below belong to it. An exception
    // in the loop leaves the method before Commit.
    TKvPgTransaction tr(*q->Database());
    const int n = v->DataController()->RecordCount();
    for (int r = 0; r < n; ++r) {
        // Rows the user did not touch are not sent, even if they show a balance.
        if (!v->IsValueEdited(r, solde))
            continue;
        const QVariant valeur = v->GetValueAtRecordIndex(solde, r);
        periode->SetAsGuid(GetInfoParams()->CodePeriode());
        tiers->SetAsGuid(v->GetGuidByColName(QStringLiteral("id"), r));
        // A cleared cell is a balance of 0.
        montant->SetAsDouble(!valeur.isValid() || valeur.isNull() || valeur.toString().trimmed().isEmpty()
                                 ? 0.0
                                 : valeur.toDouble());
        // Taken from the row and not from the account filter, since the list can show several
        // categories. A third party edited in two of them gives two executions with the same
        // CODECLI and different CATCOMPTE.
        compte->SetAsGuid(v->GetGuidByColName(QStringLiteral("catcomptecli_id"), r));
        q->Execute();
        // The statement is a SELECT and returns a result; it is closed before the same query gets
        // the next row's parameters.
        q->Close();
    }
    tr.Commit();
    // Lowered only after the commit. If a row is refused the flag stays up, and the next save goes
    // through all the edited rows again.
    SetModifiedByUser(false);
    return true;
}

// To be called before the parameters change: the save takes the exercise from them, and the refill
// that follows a filter change reloads the grid. As the exception is raised again, the calling
// handler stops before touching the parameters.
void TFrKvEditClients::EnregistrerAvantFiltre() {
    try {
        SauverFiche();
    } catch (...) {
        // The filters show again what the list holds; the typed balances stay in the grid.
        Initialisation();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TFrKvEditClients::TypeTiersClick() {
    // Nothing to do while code is filling the combos, or when no item is selected.
    if (flgDataChg() || FTypeTiers->ItemIndex() < 0)
        return;
    EnregistrerAvantFiltre();
    TEditClientsInfoParams *p = GetInfoParams();
    {
        // RemplirCategories changes the selection of the category combo. Without the guard its
        // handler would run in the middle of this one and refill the list a first time; the block
        // releases the guard before the refill below.
        const TDataChgGuard garde(CompteurDataChg());
        p->SetTypeX(TypexCombo(FTypeTiers, FTypeTiers->ItemIndex()));
        RemplirCategories();
    }
    // Qualified because the Actualiser taking an id, declared in this class, hides the one without
    // argument.
    TFrBaseFiche::Actualiser();
}

void TFrKvEditClients::catclientsPropertiesEditValueChanged() {
    if (flgDataChg() || Fcatclients->ItemIndex() < 0)
        return;
    EnregistrerAvantFiltre();
    GetInfoParams()->SetCodeCat(GetComboItemGuid(Fcatclients, Fcatclients->ItemIndex()));
    TFrBaseFiche::Actualiser();
}

void TFrKvEditClients::CatCompteCliPropertiesEditValueChanged() {
    if (flgDataChg() || FCatCompteCli->ItemIndex() < 0)
        return;
    const TGUID compte = GetComboItemGuid(FCatCompteCli, FCatCompteCli->ItemIndex());
    // Choosing the account already in force neither saves nor reloads.
    if (compte == GetInfoParams()->CatCompteCli())
        return;
    EnregistrerAvantFiltre();
    GetInfoParams()->SetCatCompteCli(compte);
    TFrBaseFiche::Actualiser();
}

void TFrKvEditClients::btExerciceEditClientsChange() {
    if (flgDataChg())
        return;
    // SauverFiche reads the exercise from the parameters, not from the editor, so the balances go
    // to the exercise they were typed in as long as btExerciceChange comes after.
    EnregistrerAvantFiltre();
    btExerciceChange();
}

void TFrKvEditClients::viewEditValueChanged() {
    // Changes made while flgDataChg() is set come from code and must not make the window ask to
    // save.
    if (!flgDataChg())
        SetModifiedByUser(true);
}

void TFrKvEditClients::viewFocusedRecordChanged() {
    if (flgDataChg())
        return;
    // Remembers the third party, not the row: moving between two accounts of the same one stores
    // the same id.
    GetInfoParams()->SetId(GuidFocus(QStringLiteral("id")));
}

void TFrKvEditClients::btnEditClick() {
    const TGUID id = GuidFocus(QStringLiteral("id"));
    if (!id.IsEmpty())
        OuvrirFiche(id);
}

void TFrKvEditClients::btListeDocClick() {
    const TGUID id = GuidFocus(QStringLiteral("id"));
    if (id.IsEmpty())
        return;
    // Read now and captured by value, so the new window gets the row on which the button was
    // pressed even if the focus moves later.
    const TGUID compte = GuidFocus(QStringLiteral("catcomptecli_id"));
    OuvrirFenetre(QStringLiteral("TFoKvListeFactures"), QStringLiteral("Liste documents"),
                  [id, compte](TCustomInfoParams &m) {
                      m.SetTypeOper(12);
                      m.SetCatCompteCli(compte);
                      m.SetChamp(QStringLiteral("codecli"), GuidToText(id));
                  });
}

void TFrKvEditClients::btCompteTiersClick() {
    const TGUID id = GuidFocus(QStringLiteral("id"));
    if (id.IsEmpty())
        return;
    const TGUID compte = GuidFocus(QStringLiteral("catcomptecli_id"));
    const TGUID periode = GetInfoParams()->CodePeriode();
    OuvrirFenetre(QStringLiteral("TFoKvMvtCompteCli"), QStringLiteral("Compte tièrs"),
                  [id, compte, periode](TCustomInfoParams &m) {
                      // The account window is put on this list's exercise, and its setter is
                      // called only when the two differ.
                      if (m.CodePeriode() != periode)
                          m.SetCodePeriode(periode);
                      m.SetChamp(QStringLiteral("codecli"), GuidToText(id));
                      m.SetCatCompteCli(compte);
                  });
}

void TFrKvEditClients::fourArtClick() {
    // A focused third party is required for the window to open, although its id is not passed on:
    // the links shown are not limited to it.
    if (GuidFocus(QStringLiteral("id")).IsEmpty())
        return;
    // Every link, suppliers first (TA_FOURART).
    OuvrirFenetre(QStringLiteral("TFoKvListeArtFour"), QStringLiteral("Liste articles fournisseurs"),
                  [](TCustomInfoParams &m) { m.SetChamp(QStringLiteral("typeaff"), 1); });
}

void TFrKvEditClients::btSauveguarderClick() {
    // If a balance is refused the exception skips the refill, so the typed values stay in the
    // grid.
    SauverFiche();
    TFrBaseFiche::Actualiser();
}

void TFrKvEditClients::OuvrirFenetre(const QString &AClasse, const QString &AFonction,
                                     const TFillInfoParamsProc &AIn) {
    OuvrirFenetreDocument(AClasse, AFonction, AIn);
}

void TFrKvEditClients::OuvrirFiche(const TGUID &AId) {
    // The record window is reached through a function registered in ServicesDocuments(). When none
    // is registered the user gets a message instead, as calling an empty function would fail.
    if (const auto &fiche = ServicesDocuments().FicheClientEdit)
        fiche(AId);
    else
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("Fiche tiers")));
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvEditClients::TFoKvEditClients(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("LIste des Tiers"));
    resize(1100, 620);
}

// The parameters are ignored: this window has the same frame whatever it is opened with.
TFrBaseFicheClass TFoKvEditClients::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvEditClients>();
}

namespace {
// A global object, so it is constructed during static initialisation without any explicit call. It
// ties the identifier to the window class and to the class of its parameters; changing the
// identifier breaks whatever opens the window by it.
const TInscription gInscription([] {
    InscrireFenetre("{ACDF6314-C36B-4310-B29E-D8C7968B5F66}", FormeClasseOf<TFoKvEditClients>(),
                    InfoParamsClassOf<TEditClientsInfoParams>(), true);
});
} // namespace
