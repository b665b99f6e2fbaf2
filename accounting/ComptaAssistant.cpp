/*
 * Runs a three-step dialog that turns a template from a JSON catalogue into an adapted copy,
 * returned to the caller as JSON text. The frame copies the chosen catalogue entry into FTravail,
 * and the account typed for each role is written into that copy, so the catalogue in FRacine keeps
 * its own values. FEtape (0 to 2) decides which groups show, and AfficherEtape must follow each
 * change to it. FChargement silences the list handlers while lists are refilled. Executer creates
 * the window, calls Initialiser to allow database reads, runs it modally and takes the text that
 * Importer prepared. The database is only read here.
 */
#include "accounting/ComptaAssistant.h"

#include "accounting/ComptaModelesTypes.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/Exception.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <memory>

namespace {

// These texts are both the captions of the family box and the filter keys: Filtrer compares them
// with the "famille" value of each template, so an entry must match the catalogue's spelling
// exactly or its family lists nothing.
const char *const AssistantFamilles[] = {"Ventes et avoirs clients",
                                         "Achats et avoirs fournisseurs",
                                         "Règlements et trésorerie",
                                         "Importations",
                                         "Production",
                                         "Location"};

// Columns are read by position in ChargerDestinations: 0 is the identifier, 1 the caption. The
// identifier in the sort settles the order of categories that share a name.
const QString AssistantSqlCategories =
    QStringLiteral("SELECT id,categorie FROM catfacture WHERE typex=:type_document ORDER BY categorie,id");
// Column 2, typex, is not displayed; ChargerDestinations tests it against the template's accepted
// journal types, so the column order matters.
const QString AssistantSqlJournaux = QStringLiteral(
    "SELECT id,codejournal || ' - ' || categorie,typex FROM comptajournaux ORDER BY codejournal,id");
// EXISTS gives one boolean row whether or not the account is found, so Importer reads a value
// rather than counting rows. An inactive account gives false, just like an absent one.
const QString AssistantSqlCompte =
    QStringLiteral("SELECT EXISTS(SELECT 1 FROM comptacomptes WHERE cpnumero=:compte AND actif)");

QString AssistantTexte(const TJsonValue &AObjet, const char *ACle) {
    return Json::GetString(AObjet, QLatin1String(ACle));
}

// True for the lines posted to a customer or supplier. Only these lines follow the auxiliary check
// box, both when its initial state is worked out and when the adapted lines are built.
bool AssistantLigneTiers(const TJsonValue &ALigne) {
    const QString role = AssistantTexte(ALigne, "role");
    return role == QLatin1String("tiers_client") || role == QLatin1String("tiers_fournisseur");
}

// Returns a reference, to the array inside AObjet or to one shared empty array when the key is
// absent or is not an array. Callers can loop without testing, but AObjet must outlive the
// reference and stay unchanged while it is used.
const TJsonValue &AssistantTableau(const TJsonValue &AObjet, const char *ACle) {
    static const TJsonValue vide = TJsonValue::array();
    if (!AObjet.is_object())
        return vide;
    auto it = AObjet.find(ACle);
    return it != AObjet.end() && it->is_array() ? *it : vide;
}

} // namespace

TFrComptaAssistant::TFrComptaAssistant(QWidget *AOwner)
    : TFrBaseFiche(AOwner, InfoParamsClassOf<TComptaAssistantInfoParams>()) {
    // A pick-list: the editors never mark the frame modified and closing never asks to save.
    FChoixListe = true;
    // The catalogue comes first and the controls second, because Filtrer reads the one and fills
    // the other. FInitialise is still false here, so selecting the first template sends no query.
    FRacine = ComptaModelesTypes::Charger();
    Construire();
    Filtrer();
    AfficherEtape();
}

TFrComptaAssistant::~TFrComptaAssistant() {
    FChargement = true; // the lists' events do nothing while the frame goes
}

// Creates the controls of all three steps once; AfficherEtape then only shows or hides their
// groups. Values typed in one step therefore survive moving to another.
void TFrComptaAssistant::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);

    FTitreEtape = new QLabel;
    FTitreEtape->setObjectName(QStringLiteral("lblEtape"));
    FTitreEtape->setWordWrap(true);
    QFont police = FTitreEtape->font();
    police.setBold(true);
    FTitreEtape->setFont(police);
    root->AddItem(QStringLiteral("itmEtape"), FTitreEtape)->SetShowCaption(false);

    // A read-only memo under its caption, in a group of its own that takes the room left.
    auto memo = [](TLayoutGroup *AParent, const char *ANom, const char *ACaption) {
        TLayoutGroup *g =
            AParent->AddGroup(QStringLiteral("grp") + QLatin1String(ANom), QString::fromUtf8(ACaption));
        g->SetAlignVert(avClient);
        g->SetAlignHorz(ahClient);
        auto *m = new TKvMemo;
        m->setObjectName(QLatin1String(ANom));
        m->SetReadOnly(true);
        TLayoutItem *itm = g->AddItem(QStringLiteral("itm") + QLatin1String(ANom), m);
        itm->SetShowCaption(false);
        itm->SetAlignVert(avClient);
        return m;
    };

    // Step 0: the choice of a type.
    FGrpChoix = root->AddGroup(QStringLiteral("grpChoix"));
    FGrpChoix->SetShowCaption(false);
    FGrpChoix->SetShowBorder(false);
    FGrpChoix->SetDirection(ldHorizontal);
    FGrpChoix->SetAlignVert(avClient);
    TLayoutGroup *gauche =
        FGrpChoix->AddGroup(QStringLiteral("grpChoixListe"), QStringLiteral("Modèles proposés"));
    gauche->SetAlignVert(avClient);
    FFamille = new TKvComboBox;
    FFamille->setObjectName(QStringLiteral("cbFamille"));
    FFamille->AddItem(QStringLiteral("Toutes les familles"));
    for (const char *f : AssistantFamilles)
        FFamille->AddItem(QString::fromUtf8(f));
    FFamille->SetItemIndex(0);
    // Attached after item 0 is selected and before the list exists, so setting the initial family
    // cannot run Filtrer on a null FModeles.
    FFamille->OnEditValueChanged = [this](QObject *) { Filtrer(); };
    gauche->AddItem(QStringLiteral("itmFamille"), FFamille, QStringLiteral("Famille"));
    FModeles = new QListWidget;
    FModeles->setObjectName(QStringLiteral("lstModeles"));
    FModeles->setMinimumWidth(460);
    // This signal also fires when the code moves the row, which is why ChoisirModele leaves at
    // once while FChargement is set.
    connect(FModeles, &QListWidget::currentRowChanged, this, [this] { ChoisirModele(); });
    TLayoutItem *itmModeles = gauche->AddItem(QStringLiteral("itmModeles"), FModeles);
    itmModeles->SetShowCaption(false);
    itmModeles->SetAlignVert(avClient);
    FDescription = memo(FGrpChoix, "mmDescription", "Utilisation et conditions");

    // Step 1: the destination and the accounts of the roles.
    FGrpDestination = root->AddGroup(QStringLiteral("grpDestination"));
    FGrpDestination->SetShowCaption(false);
    FLibelle = new TKvTextEdit;
    FLibelle->setObjectName(QStringLiteral("edLibelle"));
    FLibelle->setMaxLength(512);
    FGrpDestination->AddItem(QStringLiteral("itmLibelle"), FLibelle,
                             QStringLiteral("Libellé de votre modèle"));
    FCategorie = new TKvComboBox;
    FCategorie->setObjectName(QStringLiteral("cbCategorie"));
    FGrpDestination->AddItem(QStringLiteral("itmCategorie"), FCategorie,
                             QStringLiteral("Catégorie du document"));
    FJournal = new TKvComboBox;
    FJournal->setObjectName(QStringLiteral("cbJournal"));
    FGrpDestination->AddItem(QStringLiteral("itmJournal"), FJournal, QStringLiteral("Journal destinataire"));
    FAuxiliaire = new TKvCheckBox;
    FAuxiliaire->setObjectName(QStringLiteral("chkAuxiliaire"));
    FAuxiliaire->setText(QStringLiteral("Utiliser l’auxiliaire enregistré du tiers"));
    FGrpDestination->AddItem(QStringLiteral("itmAuxiliaire"), FAuxiliaire)->SetShowCaption(false);

    FGrpRoles = root->AddGroup(QStringLiteral("grpRoles"));
    FGrpRoles->SetShowCaption(false);
    FGrpRoles->SetDirection(ldHorizontal);
    FRoles = new QListWidget;
    FRoles->setObjectName(QStringLiteral("lstRoles"));
    FRoles->setMinimumHeight(110);
    connect(FRoles, &QListWidget::currentRowChanged, this, [this] { ChoisirRole(); });
    TLayoutItem *itmRoles =
        FGrpRoles->AddItem(QStringLiteral("itmRoles"), FRoles, QStringLiteral("Imputation à adapter"));
    itmRoles->SetAlignHorz(ahClient);
    FCompte = new Tkv7PopupEditComptable;
    FCompte->setObjectName(QStringLiteral("edCompte"));
    FCompte->setMaxLength(20);
    FCompte->setMinimumWidth(220);
    FGrpRoles->AddItem(QStringLiteral("itmCompte"), FCompte, QStringLiteral("Compte actif du dossier"))
        ->SetAlignVert(avTop);

    // Steps 1 and 2: the summary.
    FGrpEcritures = root->AddGroup(QStringLiteral("grpEcritures"));
    FGrpEcritures->SetShowCaption(false);
    FGrpEcritures->SetShowBorder(false);
    FGrpEcritures->SetAlignVert(avClient);
    FEcritures = memo(FGrpEcritures, "mmEcritures", "Écritures proposées");
    // Each accounting line is one row of text with fields parted by bars; without wrapping, a long
    // formula stays on its own row.
    FEcritures->setLineWrapMode(QPlainTextEdit::NoWrap);

    TLayoutGroup *boutons = root->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetAlignHorz(ahRight);
    auto bouton = [&](const char *ANom, const char *ATexte, const char *AHint, std::function<void()> AClic) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte));
        b->setObjectName(QLatin1String(ANom));
        b->setToolTip(QString::fromUtf8(AHint));
        boutons->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        connect(b, &QPushButton::clicked, this, std::move(AClic));
        return b;
    };
    // The lambda reads FBtPrecedent when the click happens, by which time the member is assigned.
    // Naviguer compares this pointer to tell the direction.
    FBtPrecedent = bouton("btPrecedent", "Précédent", "Revenir à l'étape précédente de l'assistant",
                          [this] { Naviguer(FBtPrecedent); });
    FBtSuivant = bouton("btSuivant", "Suivant", "Passer à l'étape suivante de l'assistant",
                        [this] { Naviguer(FBtSuivant); });
    FBtImporter =
        bouton("btImporter", "Utiliser ce modèle",
               "Copier ce modèle type dans le nouvel éditeur de modèle comptable", [this] { Importer(); });
    FBtAnnuler =
        bouton("btAnnuler", "Annuler", "Fermer l'assistant sans copier de modèle", [this] { Annuler(); });
}

void TFrComptaAssistant::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    FCompte->Properties().SetDatabase(GetFactDatabase());
}

// The identifier is ignored: a refresh means reading the categories and journals again. This
// clears the user's choice in both boxes, except where a single entry is left to preselect. Before
// Initialiser it does nothing.
void TFrComptaAssistant::Actualiser(const TGUID &) {
    if (FInitialise)
        ChargerDestinations();
}

QString TFrComptaAssistant::GetTitleNode() {
    return QStringLiteral("Assistant de modèles d’écritures types");
}

// The flag is ignored and the base is not called: the two memos stay read-only in either mode, and
// the input editors are left as they are.
void TFrComptaAssistant::AppliquerLectureSeule(bool) {
    FDescription->SetReadOnly(true);
    FEcritures->SetReadOnly(true);
}

void TFrComptaAssistant::BoutonCancel(TCloseAction &Action) {
    // Closing only hides the window, which Executer still owns and reads after ShowModal returns.
    Action = caHide;
}

// Opens the way to the database lookups. The constructor has already selected a template without
// its destinations, so they are loaded here for that selection.
void TFrComptaAssistant::Initialiser() {
    FInitialise = true;
    if (TypeChoisi())
        ChargerDestinations();
    AfficherEtape();
}

// Rebuilds the list for the chosen family and selects its first template. FIndices keeps, for each
// visible row, the template's position in the catalogue: if only templates 2 and 5 match, FIndices
// is [2, 5] and row 1 leads to template 5.
void TFrComptaAssistant::Filtrer() {
    if (FChargement)
        return;
    {
        const TDataChgGuard garde(CompteurDataChg());
        FChargement = true;
        FModeles->clear();
        FIndices.clear();
        // Item 0 stands for all families, so only an index above 0 gives a text to filter on.
        const int famille = FFamille->ItemIndex();
        const QString choisie = famille > 0 ? FFamille->ItemText(famille) : QString();
        const TJsonValue &modeles = AssistantTableau(FRacine, "modeles");
        for (int i = 0; i < int(modeles.size()); ++i) {
            const TJsonValue &m = modeles[size_t(i)];
            if (!choisie.isEmpty() && AssistantTexte(m, "famille") != choisie)
                continue;
            FModeles->addItem(AssistantTexte(m, "libelle"));
            FIndices.append(i);
        }
        FModeles->setCurrentRow(FIndices.isEmpty() ? -1 : 0);
        // Must be reset before the call to ChoisirModele below, which would otherwise return
        // without loading anything.
        FChargement = false;
    }
    if (FIndices.isEmpty()) {
        // With no row to select, the working copy becomes null and no role is current, so nothing
        // of the previous template can be carried on.
        FTravail = TJsonValue();
        FRoleSelection = -1;
        return;
    }
    // Called by hand because the row change made above was silenced. The selection would otherwise
    // show in the list while FTravail still held the earlier template.
    ChoisirModele();
}

// Starts a fresh working copy from the selected row and fills the controls from it. Accounts typed
// for the previous selection are dropped, and choosing the same template again later brings back
// the catalogue's accounts.
void TFrComptaAssistant::ChoisirModele() {
    if (FChargement)
        return;
    const int ligne = FModeles->currentRow();
    if (ligne < 0 || ligne >= FIndices.size())
        return;
    {
        const TDataChgGuard garde(CompteurDataChg());
        FChargement = true;
        // This is a copy, not a reference: StockerCompteRole writes into FTravail, and those edits
        // must not reach FRacine.
        FTravail = AssistantTableau(FRacine, "modeles")[size_t(FIndices.at(ligne))];
        FDescription->SetEditValue(AssistantTexte(FTravail, "description"));
        FLibelle->setText(AssistantTexte(FTravail, "libelle"));
        // The box starts checked as soon as one customer or supplier line takes its auxiliary from
        // "client". It is a single choice for the whole template: LignesAdaptees later applies it
        // to all such lines.
        bool auxiliaire = false;
        for (const TJsonValue &l : AssistantTableau(FTravail, "lignes"))
            if (AssistantLigneTiers(l) && AssistantTexte(l, "source_auxiliaire") == QLatin1String("client"))
                auxiliaire = true;
        FAuxiliaire->SetEditValue(auxiliaire);
        FRoles->clear();
        const TJsonValue &roles = AssistantTableau(FTravail, "roles");
        for (const TJsonValue &r : roles)
            FRoles->addItem(AssistantTexte(r, "libelle"));
        // Has to be -1 before ChoisirRole runs. That method first stores the editor's text under
        // the current role, and with an old index it would overwrite an account of the new
        // template with the text just cleared.
        FRoleSelection = -1;
        FRoles->setCurrentRow(roles.empty() ? -1 : 0);
        FCompte->clear();
        FChargement = false;
    }
    ChoisirRole();
    if (FInitialise)
        ChargerDestinations();
    AfficherEtape();
}

// Fills both boxes for the current template. FCategories and FJournaux run parallel to the box
// items, so an item index is also the index of its identifier; an entry must be added to both or
// to neither.
void TFrComptaAssistant::ChargerDestinations() {
    const TDataChgGuard garde(CompteurDataChg());
    FCategorie->ClearItems();
    FJournal->ClearItems();
    FCategories.clear();
    FJournaux.clear();
    if (!TypeChoisi())
        return;
    auto categories = TKvPgSql::CreateRead(AssistantSqlCategories, true);
    categories->ParamByName(QStringLiteral("type_document"))
        ->SetAsInteger(Json::GetInt(FTravail, QStringLiteral("type_document")));
    categories->Execute();
    for (int r = 0; r < categories->RecordCount(); ++r) {
        FCategories.append(categories->AsUuid(0, r));
        FCategorie->AddItem(categories->AsString(1, r));
    }
    // Entries that are not integers are skipped. If none is left, no journal matches, the box
    // stays empty and Suivant refuses to leave step 1.
    QList<int> types;
    for (const TJsonValue &t : AssistantTableau(FTravail, "journal_types"))
        if (t.is_number_integer())
            types.append(t.get<int>());
    auto journaux = TKvPgSql::CreateRead(AssistantSqlJournaux, true);
    journaux->Execute();
    for (int r = 0; r < journaux->RecordCount(); ++r) {
        // Journals are filtered here rather than in the statement. With accepted types [1, 3], a
        // journal of type 2 is left out of both the box and FJournaux, which keeps the two
        // aligned.
        if (!types.contains(journaux->AsInt32(2, r)))
            continue;
        FJournaux.append(journaux->AsUuid(0, r));
        FJournal->AddItem(journaux->AsString(1, r));
    }
    // A lone candidate is selected for the user. With none, or with two or more, the index is -1
    // and the user has to choose before going on.
    FCategorie->SetItemIndex(FCategories.size() == 1 ? 0 : -1);
    FJournal->SetItemIndex(FJournaux.size() == 1 ? 0 : -1);
}

// Writes the account editor's text, trimmed, into the role at FRoleSelection. The editor is not
// bound to the data, so this must run before anything reads the accounts or moves to another role;
// with no current role it does nothing.
void TFrComptaAssistant::StockerCompteRole() {
    if (!TypeChoisi() || FRoleSelection < 0)
        return;
    TJsonValue &roles = FTravail["roles"];
    if (!roles.is_array() || FRoleSelection >= int(roles.size()))
        return;
    roles[size_t(FRoleSelection)]["compte"] = Json::ToStd(FCompte->text().trimmed());
}

void TFrComptaAssistant::ChoisirRole() {
    if (FChargement || !TypeChoisi())
        return;
    // FRoleSelection still names the role being left. Going from row 0 to row 1, the text is
    // stored in role 0, then the index becomes 1 and the editor shows the account of role 1.
    // Swapping these two lines would give role 1 the account of role 0.
    StockerCompteRole();
    FRoleSelection = FRoles->currentRow();
    const TJsonValue &roles = AssistantTableau(FTravail, "roles");
    const QString compte = FRoleSelection >= 0 && FRoleSelection < int(roles.size())
                               ? AssistantTexte(roles[size_t(FRoleSelection)], "compte")
                               : QString();
    const TDataChgGuard garde(CompteurDataChg());
    FCompte->setText(compte);
}

// Builds the lines for the result and the summary without changing those of FTravail. A line whose
// source_compte is "fixe" and whose role is "r1" takes the account held by the role with id "r1";
// with any other source its cpnumero is empty. The role key serves only this lookup and is left
// out of the output.
TJsonValue TFrComptaAssistant::LignesAdaptees() {
    StockerCompteRole();
    TJsonValue lignes = TJsonValue::array();
    const TJsonValue &roles = AssistantTableau(FTravail, "roles");
    for (const TJsonValue &l : AssistantTableau(FTravail, "lignes")) {
        TJsonValue copie = l;
        QString compte;
        if (AssistantTexte(l, "source_compte") == QLatin1String("fixe")) {
            const QString role = AssistantTexte(l, "role");
            for (const TJsonValue &r : roles)
                if (AssistantTexte(r, "id") == role)
                    compte = AssistantTexte(r, "compte");
        }
        // The keys of the page's rules, in the order the page reads them.
        TJsonValue ligne = TJsonValue::object();
        for (auto it = copie.begin(); it != copie.end(); ++it) {
            if (it.key() == "role")
                continue;
            ligne[it.key()] = it.value();
            // Inserting cpnumero here, and cpauxilier below, places each new key right after the
            // one it goes with, for a JSON object that keeps insertion order.
            if (it.key() == "source_compte")
                ligne["cpnumero"] = Json::ToStd(compte);
            if (it.key() == "source_auxiliaire")
                ligne["cpauxilier"] = "";
        }
        // Set again after the loop: a line without the source keys still gets both fields, and a
        // value copied from the template later in the loop is replaced. Assigning to an existing
        // key does not move it.
        ligne["cpnumero"] = Json::ToStd(compte);
        ligne["cpauxilier"] = "";
        // Customer and supplier lines follow the check box whatever the template said; other lines
        // keep the source copied from it.
        if (AssistantLigneTiers(l))
            ligne["source_auxiliaire"] = FAuxiliaire->isChecked() ? "client" : "aucun";
        lignes.push_back(std::move(ligne));
    }
    return lignes;
}

QString TFrComptaAssistant::Resume() const {
    return FEcritures->toPlainText();
}

// Brings the window in line with FEtape, which must lie between 0 and 2 since it indexes the
// titles. The summary is built anew at each call, so step 2 shows the label, destination and
// accounts as step 1 left them.
void TFrComptaAssistant::AfficherEtape() {
    static const char *const titres[] = {"1. Choisir un modèle type", "2. Adapter au dossier",
                                         "3. Vérifier avant utilisation"};
    FTitreEtape->setText(QString::fromUtf8(titres[FEtape]));
    // A template without roles has no account to adapt, so the role group stays hidden even in
    // step 1.
    const bool roles = TypeChoisi() && !AssistantTableau(FTravail, "roles").empty();
    FGrpChoix->SetVisible(FEtape == 0);
    FGrpDestination->SetVisible(FEtape == 1);
    FGrpRoles->SetVisible(FEtape == 1 && roles);
    FGrpEcritures->SetVisible(FEtape >= 1);
    FBtPrecedent->setVisible(FEtape >= 1);
    FBtSuivant->setVisible(FEtape <= 1);
    FBtImporter->setVisible(FEtape == 2);
    if (FEtape == 0 || !TypeChoisi()) {
        FEcritures->SetEditValue(QString());
        return;
    }
    QStringList resume;
    resume << FLibelle->text().trimmed() + QStringLiteral(" — catégorie : ") + FCategorie->currentText() +
                  QStringLiteral(" — journal : ") + FJournal->currentText();
    resume << AssistantTexte(FTravail, "description");
    // LignesAdaptees stores the account being edited before it reads the roles, so the summary
    // includes text the user has just typed.
    for (const TJsonValue &l : LignesAdaptees()) {
        const QString source = AssistantTexte(l, "source_compte");
        // Only a fixed line has an account number to show. The others display the name of their
        // source, as in "source client" for a source_compte of "client".
        const QString compte = source == QLatin1String("fixe") ? AssistantTexte(l, "cpnumero")
                                                               : QStringLiteral("source ") + source;
        resume << AssistantTexte(l, "sens") + QStringLiteral(" | ") + AssistantTexte(l, "libelle") +
                      QStringLiteral(" | ") + compte + QStringLiteral(" | ") + AssistantTexte(l, "portee") +
                      QStringLiteral(" | ") + AssistantTexte(l, "formule");
    }
    resume << QStringLiteral("Copie indépendante et inactive, à enregistrer dans l’éditeur habituel. Aucune "
                             "pièce comptable n’est créée.");
    FEcritures->SetEditValue(resume.join(QLatin1Char('\n')));
}

// Checks the current step before moving on. A refusal is raised as an exception before FEtape
// changes, so the user stays where the input is missing. In step 2 it leaves the step as it is.
void TFrComptaAssistant::Suivant() {
    if (!TypeChoisi())
        throw Exception(QStringLiteral("Choisissez un modèle type."));
    if (FEtape == 1) {
        if (FLibelle->text().trimmed().isEmpty())
            throw Exception(QStringLiteral("Saisissez le libellé de la copie."));
        if (FCategorie->ItemIndex() < 0 || FJournal->ItemIndex() < 0)
            throw Exception(
                QStringLiteral("Choisissez une catégorie et un journal compatibles. Créez-les dans "
                               "les paramètres s’ils n’existent pas encore."));
    }
    if (FEtape < 2)
        ++FEtape;
}

// Any sender other than the Précédent button moves forward. Going back checks nothing but stores
// the account being edited. Exceptions are shown here, so that none escapes into Qt's event loop
// from a click.
void TFrComptaAssistant::Naviguer(QObject *ASender) {
    try {
        if (ASender == FBtPrecedent) {
            StockerCompteRole();
            if (FEtape > 0)
                --FEtape;
        } else {
            Suivant();
        }
        AfficherEtape();
    } catch (const std::exception &e) {
        ShowError(e, QStringLiteral("TFrComptaAssistant.Naviguer"));
    }
}

void TFrComptaAssistant::Importer() {
    try {
        // The indexes are compared with the identifier lists as well as with -1, because they are
        // used below to read FCategories and FJournaux.
        if (!TypeChoisi() || FCategorie->ItemIndex() < 0 || FJournal->ItemIndex() < 0 ||
            FCategorie->ItemIndex() >= FCategories.size() || FJournal->ItemIndex() >= FJournaux.size())
            throw Exception(QStringLiteral("Paramétrage de destination incomplet."));
        StockerCompteRole();
        // One query object serves all roles, with a new parameter value at each turn. Every role
        // is checked, even one that no fixed line uses, and the first refused account stops the
        // import before FResultat is touched.
        auto q = TKvPgSql::CreateRead(AssistantSqlCompte, true);
        for (const TJsonValue &r : AssistantTableau(FTravail, "roles")) {
            const QString compte = AssistantTexte(r, "compte");
            q->ParamByName(QStringLiteral("compte"))->SetAsString(compte);
            q->Execute();
            if (q->Eof() || !q->AsBoolean(0))
                throw Exception(QStringLiteral("Compte absent ou inactif : ") + compte +
                                QStringLiteral(". Choisissez un compte actif du dossier."));
        }
        TJsonValue resultat = TJsonValue::object();
        resultat["libelle"] = Json::ToStd(FLibelle->text().trimmed());
        resultat["categorie_id"] = Json::ToStd(GUIDToString(FCategories.at(FCategorie->ItemIndex())));
        resultat["journal_id"] = Json::ToStd(GUIDToString(FJournaux.at(FJournal->ItemIndex())));
        resultat["lignes"] = LignesAdaptees();
        FResultat = Json::Dump(resultat, -1, true);
        // The result is ready before the modal result is set, because Executer reads it as soon as
        // ShowModal returns. A frame without a host window keeps the text and closes nothing.
        if (TFoBase *hote = HostWindow())
            hote->SetModalResult(mrOk);
    } catch (const std::exception &e) {
        ShowError(e, QStringLiteral("TFrComptaAssistant.Importer"));
    }
}

// Ends the dialog without building a result; Executer then returns false and leaves the caller's
// text empty.
void TFrComptaAssistant::Annuler() {
    if (TFoBase *hote = HostWindow())
        hote->SetModalResult(mrCancel);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaAssistant::TFoComptaAssistant(QWidget *AOwner) : TFoBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — assistant de modèles types"));
    resize(1240, 760);
}

TFrBaseFicheClass TFoComptaAssistant::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaAssistant>();
}

TFrComptaAssistant *TFoComptaAssistant::Assistant() const {
    // The cast holds because GetFrameClass names this frame class for every call.
    return static_cast<TFrComptaAssistant *>(FFrame);
}

void TFoComptaAssistant::FormCreate() {
    TFoBase::FormCreate();
    // The base window's validation item is hidden, since mrOk must come from Importer, after its
    // checks and once the JSON is built.
    ItmValider()->SetVisible(false);
}

void TFoComptaAssistant::FormShow() {
    // Centred on the screen, and never larger than it.
    if (QScreen *ecran = screen()) {
        const QRect zone = ecran->availableGeometry();
        // The size is reduced before the position is computed, as centring uses the final width
        // and height. On an area of 1920 by 1040 at the origin, a window of 1240 by 760 goes to
        // (339, 139); on one of 1024 by 700 it shrinks to fill it.
        resize(std::min(width(), zone.width()), std::min(height(), zone.height()));
        move(zone.center() - QPoint(width() / 2, height() / 2));
    }
    TFoBase::FormShow();
    if (TFrComptaAssistant *a = Assistant())
        a->Modeles()->setFocus();
}

// Returns true only when the user imported a template, with the JSON in AJson. AJson is emptied
// first, so a cancelled dialog never leaves an earlier value there. The unique_ptr destroys the
// window on every way out, exceptions included, so the text is copied out before the return.
bool TFoComptaAssistant::Executer(QWidget *AOwner, QString &AJson) {
    AJson.clear();
    std::unique_ptr<TFoComptaAssistant> fenetre(TFoBase::Create<TFoComptaAssistant>(AOwner, nullptr, true));
    fenetre->Assistant()->Initialiser();
    if (fenetre->ShowModal() != mrOk)
        return false;
    AJson = fenetre->Assistant()->Resultat();
    return true;
}
