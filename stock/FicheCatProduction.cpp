/*
 * Edits one row of catproduction: a name, a code format with its counter, three linked document
 * categories, a remark and a flag. InitComponent gives the dataset its SQL and CreateFrame loads
 * the row through Actualiser, which opens a new category when there is no row to show. Some
 * editors are bound to the dataset; the format and the three document lists are not, so the
 * Afficher methods fill them and their handlers copy choices back. Changes made by the program run
 * under a TDataChgGuard, which the handlers test through flgDataChg to tell them from the user's.
 * SauverFiche completes and posts the row, sets the counter if a value was typed, then reads
 * everything back. Both recoding buttons go through Recoder, which can call that same save.
 */
#include "stock/FicheCatProduction.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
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
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QPushButton>

namespace CC = CompteurCategorie;

namespace {

// The SELECT in InitComponent repeats this text as its fallback. The two must stay equal, or a row
// with a blank format would show the counter of one format while FormatCode proposes another.
const QString FormatDefaut = QStringLiteral("PRD#####");
const QString QuestionRecodage = QStringLiteral(
    "Vous êtes sur le point de reconstruire le compteur de numérotation pour cette catégorie\r(les "
    "numéros des fiches existantes ne seront pas modifiés).\rConfirmer svp");

} // namespace

// ---------------------------------------------------------------------------------------------
// Design

TfrKvFicheCatProduction::TfrKvFicheCatProduction(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheCatProductionInfoParams>()), FSrc(&FCatProduction) {
    FCatProduction.SetName(QStringLiteral("CatProduction"));
    FCatProduction.SetKeyFieldName(QStringLiteral("id"));
    // Only editors and handlers are built here. The queries come in InitComponent and the first
    // row in CreateFrame, so handlers and getters test Active() before they touch a field.
    Construire();
}

TfrKvFicheCatProduction::~TfrKvFicheCatProduction() = default;

void TfrKvFicheCatProduction::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    // Builds one document list. The combo has no data binding: AfficherDocuments pushes the row's
    // key into it and the OnSelectRecord handler set below carries the choice back. The three
    // lists share the column name CATEGORIE, and each gets its own StoringName.
    auto document = [&](const QString &ANom, const char *ATitre, const QString &AStockage) {
        auto *c = new Tkv7ComboGrid;
        c->setObjectName(ANom);
        Tkv7CustomComboGridProperties &p = c->Properties();
        p.KeyField = QStringLiteral("id");
        p.EditField = QStringLiteral("CATEGORIE");
        p.StoringName = AStockage;
        p.SetButtonClear(true);
        p.SetButtonAddElem(false);
        TGridColItem &col = p.GridCols.Add();
        col.Name = QStringLiteral("CATEGORIE");
        col.Title = QString::fromUtf8(ATitre);
        col.Visible = true;
        col.Width = 300;
        return c;
    };

    FCategorie = new Tkv7MruEdit;
    FCategorie->setObjectName(QStringLiteral("Categorie"));
    FCategorie->SetMajuscules(true);
    FCategorie->SetMaxLength(60);
    FCategorie->setToolTip(QStringLiteral("Nom de la catégorie"));
    FCategorie->SetDataBinding(&FSrc, QStringLiteral("CATEGORIE"));
    root->AddItem(QStringLiteral("itmCategorie"), FCategorie, QStringLiteral("Catégorie"));

    TLayoutGroup *compteur = root->AddGroup(QStringLiteral("grpCompteur"), QStringLiteral("Compteur"));
    TLayoutGroup *l1 = compteur->AddLigne(QStringLiteral("grpValeur"));
    // Left unbound on purpose of the blank rule: FmtcodeChange must be able to ignore an emptied
    // text, which a binding would write to the row. AfficherFormat fills it.
    FFmtcode = new TKvTextEdit;
    FFmtcode->setObjectName(QStringLiteral("Fmtcode"));
    FFmtcode->setMaxLength(30);
    FFmtcode->setToolTip(QStringLiteral("Format du compteur pour le code"));
    l1->AddItem(QStringLiteral("itmFmtcode"), FFmtcode, QStringLiteral("Format"));
    FCountcode = new TKvSpinEdit;
    FCountcode->setObjectName(QStringLiteral("Countcode"));
    FCountcode->setDecimals(0);
    FCountcode->setRange(-999999999, 999999999);
    FCountcode->setToolTip(QStringLiteral("Numéro de compteur pour le code"));
    // COUNTCODE is computed by the SELECT and appears in neither the INSERT nor the UPDATE.
    // Posting the row therefore never moves the counter; SauverFiche does that separately.
    FCountcode->SetDataBinding(&FSrc, QStringLiteral("COUNTCODE"));
    l1->AddItem(QStringLiteral("itmCountcode"), FCountcode, QStringLiteral("Valeur"));
    TLayoutGroup *l2 = compteur->AddLigne(QStringLiteral("grpBoutons"));
    FUniformiser = new QPushButton(QStringLiteral("Uniformiser le code"));
    FUniformiser->setObjectName(QStringLiteral("cxButton2"));
    // In a dialog, Qt makes push buttons auto-default, so Enter typed in an editor could start a
    // recoding without this line.
    FUniformiser->setAutoDefault(false);
    l2->AddItem(QStringLiteral("itmUniformiser"), FUniformiser)->SetShowCaption(false);
    FRenumeroter = new QPushButton(QStringLiteral("Renuméroter code"));
    FRenumeroter->setObjectName(QStringLiteral("cxButton1"));
    FRenumeroter->setAutoDefault(false);
    l2->AddItem(QStringLiteral("itmRenumeroter"), FRenumeroter)->SetShowCaption(false);

    FCatfactProduction = document(QStringLiteral("Catfactproduction"), "Document production",
                                  QStringLiteral("CATFACTPRODUCTIONCATEGORIE"));
    FCatfactProduction->SetTextHint(QStringLiteral("Pas de document"));
    root->AddItem(QStringLiteral("itmCatfactproduction"), FCatfactProduction,
                  QStringLiteral("Doc production"));
    FCatFactComposition = document(QStringLiteral("CatFactComposition"), "Document composition",
                                   QStringLiteral("CATFACTCOMPOSITIONCATEGORIE"));
    root->AddItem(QStringLiteral("itmCatFactComposition"), FCatFactComposition,
                  QStringLiteral("Doc composition"));
    FCatFactCharge = document(QStringLiteral("CatFactChargeProduction"), "Document charge prod",
                              QStringLiteral("CATFACTCHARGEPRODUCTIONCATEGORIE"));
    root->AddItem(QStringLiteral("itmCatFactChargeProduction"), FCatFactCharge,
                  QStringLiteral("Doc charge prod"));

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

    // Fires on the Append made by Actualiser, so the defaults are in place before the editors are
    // filled.
    FCatProduction.AfterInsert = [this](TDataSet *) { NouvelleCategorie(); };
    FFmtcode->OnEditValueChanged = [this](QObject *) { FmtcodeChange(); };
    // Only a change made outside a guard counts as typed. The counter that FmtcodeChange reads for
    // a new format is written under a guard and so leaves the flag as it was.
    FCountcode->OnEditValueChanged = [this](QObject *) {
        if (!flgDataChg())
            FValeurModifiee = true;
    };
    // Ties a list to the method that stores its choice. The method pointer lets the three lists
    // share the guard test and the error handling.
    auto choix = [this](Tkv7ComboGrid *ACombo, void (TfrKvFicheCatProduction::*AChoix)(const TGUID &)) {
        ACombo->Properties().OnSelectRecord = [this, ACombo, AChoix](TKv7PgSqlGridView *,
                                                                     const TSelectedRecords &AChoisis) {
            // Filling the list from the row must not be taken for a choice, which would put the
            // row in edit mode and mark it as modified by the user.
            if (flgDataChg())
                return;
            // An empty selection, or a key that does not read as a GUID, becomes an empty TGUID,
            // which ChoisirDocument stores as null.
            try {
                (this->*AChoix)(
                    AChoisis.empty() ? TGUID() : TextToGuidDef(ACombo->KeyFieldValue().toString(), TGUID()));
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        };
    };
    choix(FCatfactProduction, &TfrKvFicheCatProduction::ProductionChoisie);
    choix(FCatFactComposition, &TfrKvFicheCatProduction::CompositionChoisie);
    choix(FCatFactCharge, &TfrKvFicheCatProduction::ChargeChoisie);
    auto bouton = [this](QPushButton *AB, bool (TfrKvFicheCatProduction::*AAction)()) {
        // Exceptions stop here because Qt does not support one thrown from a slot through its
        // event loop. The boolean result is dropped: the click has no use for it.
        connect(AB, &QPushButton::clicked, this, [this, AAction] {
            try {
                (this->*AAction)();
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        });
    };
    bouton(FRenumeroter, &TfrKvFicheCatProduction::Renumeroter);
    bouton(FUniformiser, &TfrKvFicheCatProduction::Uniformiser);
}

void TfrKvFicheCatProduction::InitComponent() {
    FCatProduction.SetDatabase(GetFactDatabase());
    // The counter is looked up by format text alone. A format of three spaces is trimmed to '',
    // turned into NULL by NULLIF and replaced by 'PRD#####' before compteur_lire is called, so a
    // blank format still yields a counter.
    FCatProduction.SetSQL(QStringLiteral(
        "SELECT\r\n  p.id,\r\n  p.iduser_id,\r\n  p.noeud,\r\n  p.categorie,\r\n  "
        "compteur_lire(COALESCE(NULLIF("
        "TRIM(p.fmtcode), ''), 'PRD#####')) AS countcode,\r\n  p.fmtcode,\r\n  p.observation,\r\n  "
        "p.catfactprod_id,\r\n  p.catfactcomp_id,\r\n  p.catfactchar_id,\r\n  p.flag\r\nFROM catproduction "
        "p\r\nWHERE p.id = :id\r\n"));
    // The creator is the session's user, whom the page requires before it inserts.
    FCatProduction.SetSQLInsert(QStringLiteral(
        "INSERT INTO catproduction (id, iduser_id, noeud, categorie, fmtcode, observation, catfactprod_id, "
        "catfactcomp_id, catfactchar_id, flag)\r\nVALUES (COALESCE(:id, uuidv7()), :iduser_id, "
        "COALESCE(NULLIF(TRIM(:noeud), ''), "
        "public.get_current_noeud(), '001'), :categorie, :fmtcode, :observation, :catfactprod_id, "
        ":catfactcomp_id, :catfactchar_id, :flag)\r\nRETURNING id\r\n"));
    // The creator and the node are absent from this statement: they are written at insertion and
    // an edit of the page cannot change them. The modification time is taken from the server's
    // clock.
    FCatProduction.SetSQLUpdate(QStringLiteral(
        "UPDATE catproduction SET\r\n   categorie = :categorie,\r\n   fmtcode = :fmtcode,\r\n   observation "
        "= "
        ":observation,\r\n   catfactprod_id = :catfactprod_id,\r\n   catfactcomp_id = :catfactcomp_id,\r\n   "
        "catfactchar_id = :catfactchar_id,\r\n   flag = :flag,\r\n   datemodif = CURRENT_TIMESTAMP\r\nWHERE "
        "(id = :id)\r\n"));
    FCatProduction.SetSQLDelete(QStringLiteral("DELETE FROM catproduction WHERE (id = :id)\r\n"));
    FCategorie->SetSql(QStringLiteral(
        "SELECT DISTINCT categorie FROM catproduction WHERE categorie IS NOT NULL ORDER BY categorie"));
    FObservation->SetSql(
        QStringLiteral("SELECT DISTINCT observation FROM catproduction WHERE observation IS NOT NULL AND "
                       "observation <> '' ORDER BY observation"));
    // The composition list is the only one with a parameter: :catprod limits it to categories
    // linked to the production category of the row. CreateFrame supplies the value and decides
    // when the list must be read again.
    for (const auto &[combo, sql] :
         {std::pair{
              FCatfactProduction,
              "SELECT cf.id, cf.categorie FROM catfacture cf WHERE cf.typex = 9 ORDER BY cf.categorie\r\n"},
          std::pair{
              FCatFactComposition,
              "SELECT cf.id, cf.categorie FROM catfacture cf\r\nJOIN doclienfacture dlf ON dlf.catfact_id = "
              "cf.id AND dlf.typex = 9\r\nJOIN catlienfacture clf ON clf.id = dlf.codecat_id AND "
              "clf.catfact_id = :catprod\r\nWHERE cf.typex = 11 ORDER BY cf.categorie\r\n"},
          std::pair{FCatFactCharge, "SELECT cf.id, cf.categorie FROM catfacture cf WHERE cf.typex = 15 ORDER "
                                    "BY cf.categorie\r\n"}}) {
        combo->Properties().SetDatabase(GetFactDatabase());
        combo->Properties().SetKvPropStore(kvSt());
        combo->Properties().SQL = QStringList{QLatin1String(sql)};
    }
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TfrKvFicheCatProduction::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Tkv7CustomComboGridProperties &p = FCatFactComposition->Properties();
    // The value is taken from the row when the query is about to run, not captured now, because
    // the production category can change while the page is open.
    p.ProcSqlParametres = [this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("catprod"))
            ->SetAsGuid(FCatProduction.Active()
                            ? FCatProduction.FieldByName(QStringLiteral("catfactprod_id"))->AsGuid()
                            : TGUID());
    };
    // The list is read again once the production category has changed.
    p.ProcCheckParamsChanged = [this] {
        const TGUID prod = FCatProduction.Active()
                               ? FCatProduction.FieldByName(QStringLiteral("catfactprod_id"))->AsGuid()
                               : TGUID();
        if (prod == FcatfactProd)
            return false;
        // Remembering the value makes a change count once. Going from A to B answers true at the
        // first check and false at the next ones, until the row holds something other than B.
        FcatfactProd = prod;
        return true;
    };
    // Loading comes last, once the hooks of the composition list are in place. An empty id here
    // opens a new category.
    Actualiser(InfoParams()->Id());
}

QString TfrKvFicheCatProduction::GetTitleNode() {
    return FCatProduction.Active() ? FCatProduction.FieldByName(QStringLiteral("CATEGORIE"))->AsString()
                                   : QString();
}

// True only for a new row the user has not touched; a row read from the table is never empty, even
// with blank fields. SauverFiche relies on this to leave an untouched new category unprepared.
bool TfrKvFicheCatProduction::isEmpty() const {
    // The defaults of a new category are the program's, never the user's.
    return FCatProduction.Active() && FCatProduction.State() == dsInsert && !ModifiedByUser();
}

bool TfrKvFicheCatProduction::EnCours() const {
    return FCatProduction.State() == dsEdit || FCatProduction.State() == dsInsert;
}

void TfrKvFicheCatProduction::Actualiser(const TGUID &AId) {
    {
        // The guard covers the whole reload, so the editors filled along the way do not run their
        // handlers as if the user had typed.
        const TDataChgGuard g(CompteurDataChg());
        FCatProduction.Close();
        FCatProduction.ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
        FCatProduction.Open();
        FCatProduction.FieldByName(QStringLiteral("CATEGORIE"))->SetRequired(true);
        // An id that no longer matches a row is treated like no id: the page shows a new category
        // instead of an empty dataset. Append triggers NouvelleCategorie.
        if (AId.IsEmpty() || FCatProduction.IsEmpty())
            FCatProduction.Append();
        // These editors are unbound and would keep the previous row's contents if they were not
        // refilled at each opening.
        AfficherFormat();
        AfficherDocuments();
    }
    // Reset after loading, since what is now shown is what was read. A typed counter value is
    // forgotten here, and clearing the user's mark is what makes a new row count as empty.
    FValeurModifiee = false;
    SetModifiedByUser(false);
}

void TfrKvFicheCatProduction::NouvelleCategorie() {
    // Actualiser already holds a guard, but the insert event belongs to the dataset and would also
    // fire for an append made elsewhere, so the method takes its own.
    const TDataChgGuard g(CompteurDataChg());
    const TGUID utilisateur = InfoUserDossier()->IDUser();
    // Without a user the field stays null rather than holding an empty GUID. The row can still be
    // opened and filled in, but SauverFiche refuses to insert it while the session has no user.
    if (!utilisateur.IsEmpty())
        FCatProduction.FieldByName(QStringLiteral("iduser_id"))->SetAsGuid(utilisateur);
    FCatProduction.FieldByName(QStringLiteral("noeud"))
        ->SetAsString(CC::NoeudEffectif({}, InfoUserDossier()->noeud()));
    FCatProduction.FieldByName(QStringLiteral("FMTCODE"))->SetAsString(FormatDefaut);
    // An appended row has no SELECT result behind it, so the counter has to be asked for
    // explicitly, with the same format as the line above.
    FCatProduction.FieldByName(QStringLiteral("COUNTCODE"))->SetAsInteger(CC::LireCompteur(FormatDefaut));
    AfficherFormat();
}

// Shows the stored format, not the effective one: a row whose format is blank shows a blank
// editor, although its counter is that of the default format.
void TfrKvFicheCatProduction::AfficherFormat() {
    FFmtcode->SetEditValue(FCatProduction.FieldByName(QStringLiteral("FMTCODE"))->AsString());
}

void TfrKvFicheCatProduction::AfficherDocuments() {
    for (const auto &[combo, champ] :
         {std::pair{FCatfactProduction, "catfactprod_id"}, std::pair{FCatFactComposition, "catfactcomp_id"},
          std::pair{FCatFactCharge, "catfactchar_id"}}) {
        const TGUID cat = FCatProduction.FieldByName(QLatin1String(champ))->AsGuid();
        // The key travels as text, the form the selection handler converts back. A missing
        // reference is passed as an invalid QVariant, not as the text of an empty GUID.
        combo->SetKeyFieldValue(cat.IsEmpty() ? QVariant() : QVariant(GUIDToString(cat)));
    }
}

QString TfrKvFicheCatProduction::NoeudCourant() const {
    // With no open row the node is passed as an empty text beside the session's one. SauverFiche
    // uses the result to fill a blank node.
    const QString ligne =
        FCatProduction.Active() ? FCatProduction.FieldByName(QStringLiteral("noeud"))->AsString() : QString();
    return CC::NoeudEffectif(ligne, InfoUserDossier()->noeud());
}

QString TfrKvFicheCatProduction::FormatCode(const QString &AProposition) const {
    const QString ligne = FCatProduction.Active()
                              ? FCatProduction.FieldByName(QStringLiteral("FMTCODE"))->AsString()
                              : QString();
    // The candidates are given in order: the proposal, the row's format, an empty third one, as
    // this page has no other source, and the default.
    return CC::FormatEffectif(AProposition, ligne, QString(), FormatDefaut);
}

void TfrKvFicheCatProduction::TypeXChange() {
    if (!FCatProduction.Active())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        // The row must be in edit mode before it is marked as modified, because SauverFiche
        // prepares only a row being edited or inserted.
        if (!EnCours())
            FCatProduction.Edit();
    }
    SetModifiedByUser(true);
}

// ---------------------------------------------------------------------------------------------
// What the user does

void TfrKvFicheCatProduction::FmtcodeChange() {
    if (flgDataChg() || !FCatProduction.Active())
        return;
    const QString format = FFmtcode->text().trimmed();
    if (format.isEmpty())
        return; // a blank format keeps the one before
    // Writing the two fields below changes the bound counter editor. Without the guard its handler
    // would record a typed value, and the next save would set the counter.
    const TDataChgGuard g(CompteurDataChg());
    if (!EnCours())
        FCatProduction.Edit();
    FCatProduction.FieldByName(QStringLiteral("FMTCODE"))->SetAsString(format);
    // The counter belongs to the format, so the value shown must follow it. Replacing PRD##### by
    // LOT#### drops the number read for the first and shows the one held for the second.
    FCatProduction.FieldByName(QStringLiteral("COUNTCODE"))
        ->SetAsInteger(CC::LireCompteur(FormatCode(format)));
}

// Common path of the three document choices: puts the row in edit mode if needed, writes the
// reference and marks the page as modified by the user.
void TfrKvFicheCatProduction::ChoisirDocument(const char *AChamp, const TGUID &ACategorie) {
    if (!FCatProduction.Active())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        if (!EnCours())
            FCatProduction.Edit();
        TField *f = FCatProduction.FieldByName(QLatin1String(AChamp));
        // A cleared choice is stored as null, so that the column says there is no document.
        if (ACategorie.IsEmpty())
            f->Clear();
        else
            f->SetAsGuid(ACategorie);
    }
    SetModifiedByUser(true);
}

void TfrKvFicheCatProduction::ProductionChoisie(const TGUID &ACategorie) {
    if (!FCatProduction.Active())
        return;
    // Compared before ChoisirDocument overwrites the field; afterwards the two would always match.
    // With production A and composition X, choosing A again keeps X, while choosing B clears it.
    const bool autre = FCatProduction.FieldByName(QStringLiteral("catfactprod_id"))->AsGuid() != ACategorie;
    ChoisirDocument("catfactprod_id", ACategorie);
    if (!autre)
        return;
    // The composition categories allowed depend on the production one.
    const TDataChgGuard g(CompteurDataChg());
    // Both the field and the list are cleared, since no binding links them: the field alone would
    // leave the old name on screen, the list alone would save the old reference.
    FCatProduction.FieldByName(QStringLiteral("catfactcomp_id"))->Clear();
    FCatFactComposition->Clear();
}

void TfrKvFicheCatProduction::CompositionChoisie(const TGUID &ACategorie) {
    ChoisirDocument("catfactcomp_id", ACategorie);
}

void TfrKvFicheCatProduction::ChargeChoisie(const TGUID &ACategorie) {
    ChoisirDocument("catfactchar_id", ACategorie);
}

// ---------------------------------------------------------------------------------------------
// Saving and recoding

bool TfrKvFicheCatProduction::SauverFiche() {
    // Refusals and completions concern only a row in progress that is worth saving. An untouched
    // new category skips this block, yet the inherited save further down still runs.
    if (FCatProduction.Active() && EnCours() && !isEmpty()) {
        // A new row names the user who made it: without a user the session cannot say who did.
        if (FCatProduction.State() == dsInsert && InfoUserDossier()->IDUser().IsEmpty()) {
            FInfo->flgError = true;
            Prompts::ShowError(
                QStringLiteral("Enregistrement impossible : aucun utilisateur n'est associé à la "
                               "session."));
            return false;
        }
        const TDataChgGuard g(CompteurDataChg());
        // Brings text still held in a bound editor into the row, so it must precede the blank
        // tests that follow.
        FCatProduction.UpdateRecord();
        CC::ViderNomBlanc(FCatProduction.FieldByName(QStringLiteral("CATEGORIE")));
        if (FCatProduction.State() == dsInsert &&
            FCatProduction.FieldByName(QStringLiteral("id"))->AsGuid().IsEmpty()) {
            // The key is made here although the INSERT could generate one, so that the page knows
            // the id of its row without depending on what the server returns.
            const TGUID cle = CC::NouvelleCle();
            FCatProduction.FieldByName(QStringLiteral("id"))->SetAsGuid(cle);
            // The SELECT was opened with another id or none. Giving its parameter the new key lets
            // a read-back after the post find the inserted row.
            FCatProduction.ParamByName(QStringLiteral("id"))->SetAsGuid(cle);
        }
        // The session may have had no user when the row was appended and have one now. The test at
        // the top of the block guarantees that one exists at this point.
        if (FCatProduction.FieldByName(QStringLiteral("iduser_id"))->AsGuid().IsEmpty() &&
            FCatProduction.State() == dsInsert)
            FCatProduction.FieldByName(QStringLiteral("iduser_id"))->SetAsGuid(InfoUserDossier()->IDUser());
        if (FCatProduction.FieldByName(QStringLiteral("noeud"))->AsString().trimmed().isEmpty())
            FCatProduction.FieldByName(QStringLiteral("noeud"))->SetAsString(NoeudCourant());
        // The effective format is written into the row, so that the stored format is the one
        // passed to FixerCompteur below, not a blank left to the fallback of each query.
        if (FCatProduction.FieldByName(QStringLiteral("FMTCODE"))->AsString().trimmed().isEmpty())
            FCatProduction.FieldByName(QStringLiteral("FMTCODE"))->SetAsString(FormatCode());
    }
    // The value typed, before the row is read back with the counter as it stands.
    const int valeur =
        FCatProduction.Active() ? FCatProduction.FieldByName(QStringLiteral("COUNTCODE"))->AsInteger() : 0;
    // On failure the method leaves before Actualiser, so the user's entries and the mark of a
    // typed counter survive for another attempt.
    if (!TFrBaseFiche::SauverFiche() || FInfo->flgError)
        return false;
    const TGUID id = FCatProduction.FieldByName(QStringLiteral("id"))->AsGuid();
    // No key after a successful save means that there was nothing to insert, as with an untouched
    // new category. That is a success, with no counter to set and no row to read back.
    if (id.IsEmpty())
        return true;
    try {
        // A category just created has its id only now; from here on the page's parameters
        // designate the saved row.
        InfoParams()->SetId(id);
        // The counter is set only when the user asked for a value: writing back the value read
        // at opening would take back the numbers drawn since and repeat codes.
        if (FValeurModifiee)
            CC::FixerCompteur(FormatCode(), valeur);
        // Read back after the counter is set, so the page shows its current value. Opened at 41
        // and drawn up to 45 meanwhile, a save of the remark alone shows 45; a typed 100 is set
        // first, then read.
        Actualiser(id);
    } catch (const std::exception &e) {
        // Reached when the inherited save has succeeded but the counter or the reload has failed.
        // The flag and the false result report the failure although the row itself was posted.
        FInfo->flgError = true;
        ShowError(e, QStringLiteral("TfrKvFicheCatProduction.SauverFiche"));
        return false;
    }
    return true;
}

// Gathers what CompteurCategorie needs to run a recoding and leaves the sequence to it. ASql must
// contain the parameter named in ParamCategorie.
bool TfrKvFicheCatProduction::Recoder(const QString &ASql) {
    CC::TRecodage r;
    r.LectureSeule = Getreadonly();
    // A new category always reports pending changes, even untouched, because EnCours is true for a
    // row being inserted.
    r.ModificationsEnCours = [this] {
        return ModifiedByUser() || FCatProduction.ChangeCount() > 0 || EnCours();
    };
    r.Sauver = [this] { return SauverFiche(); };
    // Given as a function, not a value: a new category has no id until Sauver has run, so the id
    // must be read at the moment it is needed.
    r.Categorie = [this] {
        return FCatProduction.Active() ? FCatProduction.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    };
    r.Question = QuestionRecodage;
    r.Sql = ASql;
    // Must match the :CATPROD of the two statements below; renaming one means renaming all three.
    r.ParamCategorie = QStringLiteral("CATPROD");
    r.Actualiser = [this](const TGUID &AId) { Actualiser(AId); };
    return CC::Recoder(r);
}

// The numbering work is done by the server function, which receives only the category's id. The
// result is that of CC::Recoder, passed on unchanged.
bool TfrKvFicheCatProduction::Renumeroter() {
    return Recoder(QStringLiteral("SELECT RECALCULCODEPROD(:CATPROD)"));
}

bool TfrKvFicheCatProduction::Uniformiser() {
    return Recoder(QStringLiteral("SELECT AJUSTCODEPROD(:CATPROD)"));
}

namespace {
// Handed over during static initialisation, so the page is declared without a call from elsewhere
// in this code. The entry exists only if this object file is linked into the program.
const TInscription gInscription([] {
    InscrirePage(PageClasseOf<TfrKvFicheCatProduction>(), TSD_PRODUCTION);
});
} // namespace
