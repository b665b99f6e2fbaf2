/*
 * Edits one row of the catbail table together with a number counter that lives outside that row
 * and is looked up by the row's format. Actualiser opens the row, or appends a new one whose
 * defaults NouvelleCategorie fills, then fills the editors. User changes come back through
 * handlers that put the dataset in edit and mark the page modified, while a shared guard counter
 * keeps those handlers silent during the page's own writes. SauverFiche stores the row first, then
 * the counter, then reloads. The two recoding buttons hand an SQL call and a set of callbacks to
 * CompteurCategorie.
 */
#include "settings/FicheCatBail.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvSession.h"
#include "framework/CompteurCategorie.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7MruEdit.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QPushButton>

namespace CC = CompteurCategorie;

namespace {

// Format given to a new category and the last fallback of FormatCode. The SELECT in InitComponent
// repeats the same text as a literal, so both have to change together, or a row without a format
// would show one counter and save to another.
const QString FormatDefautBail = QStringLiteral("BL#####");
const QString QuestionRecodageBail = QStringLiteral(
    "Vous êtes sur le point de modifier l'ensemble des numéros de baux pour cette catégorie\rConfirmer svp");

// The pickers: field written, object name, list statement, storing name, captions.
struct TChoixBail {
    // Column of catbail that receives the picked id. It has to be present in the SELECT, INSERT
    // and UPDATE of InitComponent, since Choisir and AfficherChoix look the field up by this name.
    const char *Champ;
    const char *Nom;
    const char *Sql;
    const char *Stockage;
    // Selects the article columns in ComboBail; when false the picker gets the single category
    // column.
    bool Article;
    // Null for the article pickers, which is harmless because ComboBail reads it only in the
    // branch where Article is false.
    const char *Titre;   // the category column's title (document pickers)
    const char *Legende; // the layout caption
    const char *Conseil; // hint
    const char *Indice;  // text hint
};

// Shared by two pickers, the rental document and the rental charge document: both offer the same
// catfacture rows but write to different columns.
const char *const kSqlLocation =
    "SELECT cf.id, cf.categorie FROM catfacture cf WHERE cf.typex = 22 ORDER BY cf.categorie\r\n";
// The order here is a contract: Construire, InitComponent and AfficherChoix each pair entry i with
// the i-th member of their own combos array. Entry 1, for example, is catfactavloc_id and must
// meet FCatfactAvLoc; moving an entry without moving the arrays would store an id in another
// picker's column. A new entry needs a new member in all three arrays, as the loops run to the
// size of this table.
const TChoixBail kChoixBail[] = {
    {"catfactloc_id", "Catfactlocation", kSqlLocation, "CATFACTLOCATIONCATEGORIE", false, "Document location",
     "Doc location", "Choisir une catégorie des documents de location", "Pas de document"},
    {"catfactavloc_id", "catfactavloc",
     "SELECT cf.id, cf.categorie FROM catfacture cf WHERE cf.typex = 32 ORDER BY cf.categorie\r\n",
     "CATFACTAVLOCCATEGORIE", false, "Document location", "Avoir location",
     "Choisir une catégorie des documents avoir location", "Pas de document"},
    {"catfactcha_id", "CatFactChargeLoc", kSqlLocation, "CATFACTCHARCATEGORIE", false,
     "Document charge location", "Doc charge loc", "Choisir une catégorie des documents charges de location",
     "Pas de document"},
    {"codeartloc_id", "ArticleLoc",
     "SELECT a.id, a.codearticle, a.reference, a.designation, a.unite FROM article a WHERE a.typex = 9 AND "
     "a.datesuppression IS NULL ORDER BY a.designation\r\n",
     "ARTICLELOCDESIGNATION", true, nullptr, "Article location", "Choisir un article de location",
     "Pas d'article de location"},
    {"codeartcha_id", "ArtChargeLoc",
     "SELECT a.id, a.codearticle, a.reference, a.designation, a.unite FROM article a WHERE a.typex = 7 AND "
     "a.datesuppression IS NULL ORDER BY a.designation\r\n",
     "ARTICLECHARGEDESIGNATION", true, nullptr, "Article charge loc", "Choisir un article charge de location",
     "Pas d'article charge de location"},
};

// Builds one picker without a database or SQL; InitComponent supplies both later. The widget has
// no parent here and is handed to the layout by Construire.
Tkv7ComboGrid *ComboBail(const TChoixBail &AChoix) {
    auto *c = new Tkv7ComboGrid;
    c->setObjectName(QLatin1String(AChoix.Nom));
    Tkv7CustomComboGridProperties &p = c->Properties();
    // The id is what KeyFieldValue returns and what ends up in the category's row, while the text
    // shown comes from EditField, chosen below.
    p.KeyField = QStringLiteral("id");
    p.StoringName = QLatin1String(AChoix.Stockage);
    // Clearing is allowed because the link is optional: an emptied picker leads Choisir to null
    // the column.
    p.SetButtonClear(true);
    p.SetButtonAddElem(false);
    // Names are plain ASCII identifiers of the SELECT, hence Latin-1, whereas titles can carry
    // accents and are decoded as UTF-8.
    auto colonne = [&](const char *ANom, const char *ATitre, bool AVisible,
                       TGridAlign AAlign = TGridAlign::Left) {
        TGridColItem &g = p.GridCols.Add();
        g.Name = QLatin1String(ANom);
        g.Title = QString::fromUtf8(ATitre);
        g.Visible = AVisible;
        g.Alignment = AAlign;
    };
    // EditField has to name one of the columns returned by the picker's own statement: designation
    // for articles, categorie for documents.
    if (AChoix.Article) {
        p.EditField = QStringLiteral("DESIGNATION");
        colonne("CODEARTICLE", "Code", true);
        colonne("DESIGNATION", "Désignation", true);
        colonne("REFERENCE", "Référence", false);
        colonne("UNITE", "U", true, TGridAlign::Center);
    } else {
        p.EditField = QStringLiteral("CATEGORIE");
        colonne("CATEGORIE", AChoix.Titre, true);
    }
    c->setToolTip(QString::fromUtf8(AChoix.Conseil));
    c->SetTextHint(QString::fromUtf8(AChoix.Indice));
    return c;
}

} // namespace

// Only wires the data source and builds the widgets. The dataset has no database or SQL until
// InitComponent has run, so nothing may be opened from here.
TfrKvFicheCatBail::TfrKvFicheCatBail(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheCatBailInfoParams>()), FSrc(&FCatBail) {
    FCatBail.SetName(QStringLiteral("CatBail"));
    FCatBail.SetKeyFieldName(QStringLiteral("id"));
    Construire();
}

TfrKvFicheCatBail::~TfrKvFicheCatBail() = default;

// Creates the editors, binds the plain ones to the dataset through FSrc, and installs the
// handlers. The five pickers are not bound: AfficherChoix fills them from the row and Choisir
// writes them back.
void TfrKvFicheCatBail::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);

    FCategorie = new Tkv7MruEdit;
    FCategorie->setObjectName(QStringLiteral("Categorie"));
    FCategorie->SetMajuscules(true);
    FCategorie->SetMaxLength(60);
    FCategorie->setToolTip(QStringLiteral("Nom de la catégorie"));
    FCategorie->SetDataBinding(&FSrc, QStringLiteral("CATEGORIE"));
    root->AddItem(QStringLiteral("itmCategorie"), FCategorie, QStringLiteral("Catégorie"));

    TLayoutGroup *compteur = root->AddGroup(QStringLiteral("grpCompteur"), QStringLiteral("Compteur"));
    TLayoutGroup *l1 = compteur->AddLigne(QStringLiteral("grpValeur"));
    FFmtcode = new TKvTextEdit;
    FFmtcode->setObjectName(QStringLiteral("Fmtcode"));
    FFmtcode->setMaxLength(30);
    FFmtcode->setToolTip(QStringLiteral("Format du compteur pour le code"));
    FFmtcode->SetDataBinding(&FSrc, QStringLiteral("FMTCODE"));
    l1->AddItem(QStringLiteral("itmFmtcode"), FFmtcode, QStringLiteral("Format"));
    FCountcode = new TKvSpinEdit;
    FCountcode->setObjectName(QStringLiteral("Countcode"));
    FCountcode->setDecimals(0);
    // Nine digits either side of zero fit in a 32-bit int, which matters because SauverFiche reads
    // this value with AsInteger.
    FCountcode->setRange(-999999999, 999999999);
    FCountcode->setToolTip(QStringLiteral("Numéro de compteur pour le code"));
    FCountcode->SetDataBinding(&FSrc, QStringLiteral("COUNTCODE"));
    l1->AddItem(QStringLiteral("itmCountcode"), FCountcode, QStringLiteral("Valeur"));
    TLayoutGroup *l2 = compteur->AddLigne(QStringLiteral("grpBoutons"));
    FUniformiser = new QPushButton(QStringLiteral("Uniformiser le code"));
    FUniformiser->setObjectName(QStringLiteral("cxButton2"));
    // Inside a dialog, Qt lets an auto-default button answer the Enter key; turning it off keeps
    // Enter in an editor from starting a recoding of the codes.
    FUniformiser->setAutoDefault(false);
    l2->AddItem(QStringLiteral("itmUniformiser"), FUniformiser)->SetShowCaption(false);
    FRenumeroter = new QPushButton(QStringLiteral("Renuméroter code"));
    FRenumeroter->setObjectName(QStringLiteral("cxButton1"));
    FRenumeroter->setAutoDefault(false);
    l2->AddItem(QStringLiteral("itmRenumeroter"), FRenumeroter)->SetShowCaption(false);

    // Pointers to the members, since this loop creates the widgets and stores them; the later
    // arrays hold the widgets themselves.
    Tkv7ComboGrid **combos[] = {&FCatfactLocation, &FCatfactAvLoc, &FCatFactChargeLoc, &FArticleLoc,
                                &FArtChargeLoc};
    for (size_t i = 0; i < std::size(kChoixBail); ++i) {
        const TChoixBail &choix = kChoixBail[i];
        Tkv7ComboGrid *c = ComboBail(choix);
        *combos[i] = c;
        root->AddItem(QStringLiteral("itm") + QLatin1String(choix.Nom), c, QString::fromUtf8(choix.Legende));
        // The captured column name points to a string literal of the static table, so it stays
        // valid for as long as the callback exists.
        c->Properties().OnSelectRecord = [this, c, champ = choix.Champ](TKv7PgSqlGridView *,
                                                                        const TSelectedRecords &AChoisis) {
            // AfficherChoix sets the pickers under the guard; without this test, loading a row
            // could count as a choice made by the user.
            if (flgDataChg())
                return;
            try {
                // An empty selection, or a key that does not parse as a GUID, becomes an empty
                // GUID, which Choisir turns into a null column.
                Choisir(champ,
                        AChoisis.empty() ? TGUID() : TextToGuidDef(c->KeyFieldValue().toString(), TGUID()));
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        };
    }

    FObservation = new Tkv7MruEdit;
    FObservation->setObjectName(QStringLiteral("Observation"));
    FObservation->setToolTip(QStringLiteral("Observation"));
    FObservation->SetDataBinding(&FSrc, QStringLiteral("OBSERVATION"));
    root->AddItem(QStringLiteral("itmObservation"), FObservation, QStringLiteral("Obs."));
    FFlag = new TKvTextEdit;
    FFlag->setObjectName(QStringLiteral("Flag"));
    FFlag->setMaxLength(20);
    FFlag->setToolTip(QStringLiteral("Filtre pour des requêtes SQL"));
    FFlag->SetDataBinding(&FSrc, QStringLiteral("FLAG"));
    root->AddItem(QStringLiteral("itmFlag"), FFlag, QStringLiteral("Ident"));

    // Fires from the Append in Actualiser, so the defaults are in place before that method shows
    // the format and the choices.
    FCatBail.AfterInsert = [this](TDataSet *) { NouvelleCategorie(); };
    FFmtcode->OnEditValueChanged = [this](QObject *) { FmtcodeChange(); };
    // Records only that a value was asked for. The number itself travels through the COUNTCODE
    // binding and is picked up by SauverFiche.
    FCountcode->OnEditValueChanged = [this](QObject *) {
        if (!flgDataChg())
            FValeurModifiee = true;
    };
    // Exceptions are caught here because they must not travel out of a slot into Qt's event loop.
    // The action's boolean result is dropped.
    auto bouton = [this](QPushButton *AB, bool (TfrKvFicheCatBail::*AAction)()) {
        connect(AB, &QPushButton::clicked, this, [this, AAction] {
            try {
                (this->*AAction)();
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        });
    };
    bouton(FRenumeroter, &TfrKvFicheCatBail::Renumeroter);
    bouton(FUniformiser, &TfrKvFicheCatBail::Uniformiser);
}

// Gives the dataset and the lists their connection and statements. It has to run before
// Actualiser, which sets the id parameter of this SELECT and opens it.
void TfrKvFicheCatBail::InitComponent() {
    FCatBail.SetDatabase(GetFactDatabase());
    // countcode is not a column of catbail: compteur_lire computes it from the trimmed format,
    // with a blank or null format read as 'BL#####'. It is therefore absent from the INSERT and
    // UPDATE, and a typed value is stored separately by FixerCompteur.
    FCatBail.SetSQL(QStringLiteral(
        "SELECT\r\n  b.id,\r\n  b.iduser_id,\r\n  b.noeud,\r\n  b.categorie,\r\n  "
        "compteur_lire(COALESCE(NULLIF(TRIM(b.fmtcode), ''), 'BL#####')) AS countcode,\r\n  b.fmtcode,\r\n  "
        "b.observation,\r\n  b.catfactloc_id,\r\n  b.catfactavloc_id,\r\n  b.catfactcha_id,\r\n  "
        "b.codeartloc_id,\r\n  b.codeartcha_id,\r\n  b.flag\r\nFROM catbail b\r\nWHERE b.id = :id\r\n"));
    // The server completes what the row lacks: a noeud of two spaces is trimmed to nothing,
    // becomes null, and falls to get_current_noeud(), then to '001'. RETURNING id matters because
    // the key is not sent by the page, and SauverFiche needs it to reload a new category.
    FCatBail.SetSQLInsert(QStringLiteral(
        "INSERT INTO catbail (\r\n  iduser_id,\r\n  noeud,\r\n  categorie,\r\n  fmtcode,\r\n  "
        "observation,\r\n  "
        "catfactloc_id,\r\n  catfactavloc_id,\r\n  catfactcha_id,\r\n  codeartloc_id,\r\n  "
        "codeartcha_id,\r\n  "
        "flag\r\n)\r\nVALUES (\r\n  COALESCE(:iduser_id, public.get_current_user_id(), "
        "'00000000-0000-0000-0000-000000000000'::UUID),\r\n  COALESCE(NULLIF(TRIM(:noeud), ''), "
        "public.get_current_noeud(), '001'),\r\n  :categorie,\r\n  :fmtcode,\r\n  :observation,\r\n  "
        ":catfactloc_id,\r\n  :catfactavloc_id,\r\n  :catfactcha_id,\r\n  :codeartloc_id,\r\n  "
        ":codeartcha_id,\r\n  :flag\r\n)\r\nRETURNING id\r\n"));
    // iduser_id and noeud are left as they were at insertion, and datemodif takes the server's
    // time.
    FCatBail.SetSQLUpdate(QStringLiteral(
        "UPDATE catbail SET\r\n   categorie = :categorie,\r\n   fmtcode = :fmtcode,\r\n   observation = "
        ":observation,\r\n   catfactloc_id = :catfactloc_id,\r\n   catfactavloc_id = :catfactavloc_id,\r\n   "
        "catfactcha_id = :catfactcha_id,\r\n   codeartloc_id = :codeartloc_id,\r\n   codeartcha_id = "
        ":codeartcha_id,\r\n   flag = :flag,\r\n   datemodif = CURRENT_TIMESTAMP\r\nWHERE (id = :id)\r\n"));
    FCatBail.SetSQLDelete(QStringLiteral("DELETE FROM catbail WHERE (id = :id)\r\n"));
    FCategorie->SetSql(QStringLiteral(
        "SELECT DISTINCT categorie FROM catbail WHERE categorie IS NOT NULL ORDER BY categorie"));
    FObservation->SetSql(
        QStringLiteral("SELECT DISTINCT observation FROM catbail WHERE observation IS NOT NULL "
                       "AND observation <> '' ORDER BY observation"));
    Tkv7ComboGrid *combos[] = {FCatfactLocation, FCatfactAvLoc, FCatFactChargeLoc, FArticleLoc,
                               FArtChargeLoc};
    for (size_t i = 0; i < std::size(kChoixBail); ++i) {
        combos[i]->Properties().SetDatabase(GetFactDatabase());
        combos[i]->Properties().SetKvPropStore(kvSt());
        combos[i]->Properties().SQL = QStringList{QLatin1String(kChoixBail[i].Sql)};
    }
}

// The base frame comes first, then the row named by the page's parameters is loaded; an empty id
// opens a new category.
void TfrKvFicheCatBail::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Actualiser(InfoParams()->Id());
}

QString TfrKvFicheCatBail::GetTitleNode() {
    return FCatBail.Active() ? FCatBail.FieldByName(QStringLiteral("CATEGORIE"))->AsString() : QString();
}

// True for an appended row the user has not touched. SauverFiche then skips its completion step,
// so merely opening a new category does not prepare a row for saving.
bool TfrKvFicheCatBail::isEmpty() const {
    // The defaults of a new category are the program's, never the user's.
    return FCatBail.Active() && FCatBail.State() == dsInsert && !ModifiedByUser();
}

// Guards the calls to Edit: a row being inserted must stay in insert state, and one already in
// edit needs no second call.
bool TfrKvFicheCatBail::EnCours() const {
    return FCatBail.State() == dsEdit || FCatBail.State() == dsInsert;
}

// Loads the row of AId, or starts a new one when the id is empty or matches nothing. It discards
// the dataset's current state by closing it, so pending edits have to be saved beforehand.
void TfrKvFicheCatBail::Actualiser(const TGUID &AId) {
    // Declared before the guard and so destroyed after it: the flags are reset last, once loading
    // has finished setting editors. Being a destructor, it also runs when Open throws, leaving no
    // stale "modified" mark.
    struct TFinChargementBail {
        TfrKvFicheCatBail *f;
        ~TFinChargementBail() {
            f->FValeurModifiee = false;
            f->SetModifiedByUser(false);
        }
    } fin{this};
    const TDataChgGuard g(CompteurDataChg());
    FCatBail.Close();
    FCatBail.ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    FCatBail.Open();
    if (AId.IsEmpty() || FCatBail.IsEmpty())
        FCatBail.Append();
    AfficherFormat();
    AfficherChoix();
}

// Fills an appended row with the current user, the node, the default format and that format's
// present counter value. It takes its own guard, nested in the one of Actualiser, so that an
// insertion started elsewhere would be just as silent.
void TfrKvFicheCatBail::NouvelleCategorie() {
    const TDataChgGuard g(CompteurDataChg());
    const TGUID utilisateur = InfoUserDossier()->IDUser();
    if (!utilisateur.IsEmpty())
        FCatBail.FieldByName(QStringLiteral("iduser_id"))->SetAsGuid(utilisateur);
    FCatBail.FieldByName(QStringLiteral("noeud"))
        ->SetAsString(CC::NoeudEffectif({}, InfoUserDossier()->noeud()));
    FCatBail.FieldByName(QStringLiteral("FMTCODE"))->SetAsString(FormatDefautBail);
    FCatBail.FieldByName(QStringLiteral("COUNTCODE"))->SetAsInteger(CC::LireCompteur(FormatDefautBail));
    AfficherFormat();
}

// Pushes the row's format into the editor. Callers hold the guard, otherwise FmtcodeChange would
// take it for typing and reread the counter.
void TfrKvFicheCatBail::AfficherFormat() {
    FFmtcode->SetEditValue(FCatBail.FieldByName(QStringLiteral("FMTCODE"))->AsString());
}

void TfrKvFicheCatBail::AfficherChoix() {
    Tkv7ComboGrid *combos[] = {FCatfactLocation, FCatfactAvLoc, FCatFactChargeLoc, FArticleLoc,
                               FArtChargeLoc};
    for (size_t i = 0; i < std::size(kChoixBail); ++i) {
        const TGUID cle = FCatBail.FieldByName(QLatin1String(kChoixBail[i].Champ))->AsGuid();
        // A null column gives an empty string, which blanks the picker, rather than the text of an
        // all-zero GUID, which would be looked up as a key.
        combos[i]->SetKeyFieldValue(cle.IsEmpty() ? QVariant(QString()) : QVariant(GUIDToString(cle)));
    }
}

// Offers the row's own node first and the user's second; with the dataset closed the first is
// empty.
QString TfrKvFicheCatBail::NoeudCourant() const {
    const QString ligne =
        FCatBail.Active() ? FCatBail.FieldByName(QStringLiteral("noeud"))->AsString() : QString();
    return CC::NoeudEffectif(ligne, InfoUserDossier()->noeud());
}

// Candidates are handed over in order: the proposal, the row's format, nothing, then the default.
// Called without a proposal it describes the format now in the row, so its result depends on when
// it is called relative to a reload.
QString TfrKvFicheCatBail::FormatCode(const QString &AProposition) const {
    const QString ligne =
        FCatBail.Active() ? FCatBail.FieldByName(QStringLiteral("FMTCODE"))->AsString() : QString();
    return CC::FormatEffectif(AProposition, ligne, QString(), FormatDefautBail);
}

void TfrKvFicheCatBail::TypeXChange() {
    if (!FCatBail.Active())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        if (!EnCours())
            FCatBail.Edit();
    }
    SetModifiedByUser(true);
}

// Typing " BX### " stores "BX###" in the row, shows the counter belonging to "BX###", and marks
// the value for saving, so the next save sets that counter. A blank text leaves the row's format
// and counter alone here but still counts as a user change.
void TfrKvFicheCatBail::FmtcodeChange() {
    if (flgDataChg() || !FCatBail.Active())
        return;
    const QString format = FFmtcode->text().trimmed();
    if (!format.isEmpty()) {
        // Both fields are bound to editors, so writing them can raise change events; the guard
        // stops this method from re-entering itself.
        const TDataChgGuard g(CompteurDataChg());
        if (!EnCours())
            FCatBail.Edit();
        FCatBail.FieldByName(QStringLiteral("FMTCODE"))->SetAsString(format);
        FCatBail.FieldByName(QStringLiteral("COUNTCODE"))->SetAsInteger(CC::LireCompteur(format));
        FValeurModifiee = true;
    }
    SetModifiedByUser(true);
}

// Common path of the five pickers: puts the row in edit if needed, then writes the key, or null
// for an empty one, so that no all-zero id is stored as a reference.
void TfrKvFicheCatBail::Choisir(const char *AChamp, const TGUID &ACle) {
    if (!FCatBail.Active())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        if (!EnCours())
            FCatBail.Edit();
        TField *f = FCatBail.FieldByName(QLatin1String(AChamp));
        if (ACle.IsEmpty())
            f->Clear();
        else
            f->SetAsGuid(ACle);
    }
    SetModifiedByUser(true);
}

// Returns true when the save succeeded or there was nothing to store, false after an error. The
// order is completion of the row, capture of the counter value, base save, counter, reload.
bool TfrKvFicheCatBail::SauverFiche() {
    if (FCatBail.Active() && EnCours() && !isEmpty()) {
        const TDataChgGuard g(CompteurDataChg());
        // Brings text still held by the bound editors into the row before its fields are tested;
        // done later, the checks below would judge old values.
        FCatBail.UpdateRecord();
        CC::ViderNomBlanc(FCatBail.FieldByName(QStringLiteral("CATEGORIE")));
        if (FCatBail.FieldByName(QStringLiteral("iduser_id"))->AsGuid().IsEmpty() &&
            !InfoUserDossier()->IDUser().IsEmpty())
            FCatBail.FieldByName(QStringLiteral("iduser_id"))->SetAsGuid(InfoUserDossier()->IDUser());
        if (FCatBail.FieldByName(QStringLiteral("noeud"))->AsString().trimmed().isEmpty())
            FCatBail.FieldByName(QStringLiteral("noeud"))->SetAsString(NoeudCourant());
        if (FCatBail.FieldByName(QStringLiteral("FMTCODE"))->AsString().trimmed().isEmpty())
            FCatBail.FieldByName(QStringLiteral("FMTCODE"))->SetAsString(FormatCode());
    }
    // The value typed, before the row is read back with the counter as it stands.
    const int valeur = FCatBail.Active() ? FCatBail.FieldByName(QStringLiteral("COUNTCODE"))->AsInteger() : 0;
    if (!TFrBaseFiche::SauverFiche() || FInfo->flgError)
        return false;
    // A new category's row is not read back by the SELECT on its still empty key: the key the
    // save wrote names it.
    TGUID id = FCatBail.Active() ? FCatBail.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    if (id.IsEmpty())
        id = FCatBail.CleAppliquee();
    // No key in the row and none applied means no category was written, as with an untouched new
    // one, so there is no counter to set or row to reload.
    if (id.IsEmpty())
        return true;
    // The row has already passed the base save at this point. A failure in setting the counter or
    // reloading is shown and flagged, but does not undo that save.
    try {
        InfoParams()->SetId(id);
        // The counter is set only when the user asked for a value or a format: writing back the
        // value read at opening would take back the numbers drawn since and repeat codes.
        if (FValeurModifiee)
            CC::FixerCompteur(FormatCode(), valeur);
        Actualiser(id);
    } catch (const std::exception &e) {
        FInfo->flgError = true;
        ShowError(e, QStringLiteral("TfrKvFicheCatBail.SauverFiche"));
        return false;
    }
    return true;
}

// Describes this page to the shared recoding routine through callbacks, so state is read when the
// routine asks. That matters for the category id: a new category gains one only once Sauver has
// run.
bool TfrKvFicheCatBail::Recoder(const QString &ASql) {
    CC::TRecodage r;
    r.LectureSeule = Getreadonly();
    // Three separate signs of unsaved work: the user's mark, changes pending in the dataset, and a
    // row still open in edit or insert.
    r.ModificationsEnCours = [this] { return ModifiedByUser() || FCatBail.ChangeCount() > 0 || EnCours(); };
    r.Sauver = [this] { return SauverFiche(); };
    r.Categorie = [this] {
        return FCatBail.Active() ? FCatBail.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    };
    r.Question = QuestionRecodageBail;
    r.Sql = ASql;
    // Has to match the :CATBAIL placeholder in both statements passed by Renumeroter and
    // Uniformiser.
    r.ParamCategorie = QStringLiteral("CATBAIL");
    r.Actualiser = [this](const TGUID &AId) { Actualiser(AId); };
    return CC::Recoder(r);
}

bool TfrKvFicheCatBail::Renumeroter() {
    return Recoder(QStringLiteral("SELECT RECALCULCODEBAIL(:CATBAIL)"));
}

bool TfrKvFicheCatBail::Uniformiser() {
    return Recoder(QStringLiteral("SELECT AJUSTCODEBAIL(:CATBAIL)"));
}

namespace {
// A namespace-scope object whose constructor runs during static initialisation, registering the
// page under TSD_BAIL; nothing else in this code refers to it by name.
const TInscription gInscriptionCatBail([] { InscrirePage(PageClasseOf<TfrKvFicheCatBail>(), TSD_BAIL); });
} // namespace
