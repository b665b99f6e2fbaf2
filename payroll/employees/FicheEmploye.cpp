/*
 * Shows and saves the file of one employee: the employee row with its contracts, children, leave
 * adjustments and loans, each in its own dataset. CreateFrame fills the lists of choices, then
 * Actualiser opens the row or starts a new one and reopens the dependent rows under it. Edits stay
 * in the datasets until SauverFiche writes the employee, then the dependent rows, and rereads
 * them. Loans are the exception: they are read-only here and created at once by a database
 * function. A TDataChgGuard surrounds changes made by the code, so that they are not taken for the
 * user's.
 */
#include "payroll/employees/FicheEmploye.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "framework/DataChgGuard.h"
#include "kit/Kv7PopupEditComptable.h"
#include "payroll/logic/SaisiePaie.h"
#include "payroll/settings/PaieReglage.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <cmath>

namespace {

const char *const FicheEmpTexteGrilleVide = "Aucune ligne : utilisez + dans la barre de navigation";
// The right to grant loans. It decides whether the button is visible and is tested again when the
// button is clicked.
const char *const FicheEmpActionPret = "charges.paie-pret";

// True while a row is open for input and has not been posted; its values can then still be
// cancelled with Cancel.
bool FicheEmpEnSaisie(const TDataSet &ADataSet) {
    return ADataSet.State() == dsEdit || ADataSet.State() == dsInsert;
}

// Tells whether a dataset holds anything to save: rows posted but not yet written, counted by
// ChangeCount, or a row still open for input. Both tests are needed, and a closed dataset has
// nothing pending.
bool FicheEmpEnAttente(const TKvPgDataSet &ADataSet) {
    return ADataSet.Active() && (ADataSet.ChangeCount() > 0 || FicheEmpEnSaisie(ADataSet));
}

// A text cut to the width of its column (no cut when the width is unknown).
QString FicheEmpCouper(const QString &ATexte, const TField *AChamp) {
    return AChamp->Size() > 0 ? ATexte.left(AChamp->Size()) : ATexte;
}

// One line of a grid description: the dataset field, the UTF-8 caption and the column width.
// FicheEmpColonnes turns a list of them into columns.
struct TFicheEmpColonne {
    const char *Champ, *Titre;
    int Largeur;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TFicheEmployeInfoParams::TFicheEmployeInfoParams(IInfoParamsFrame *aFrame) : TCustomInfoParams(aFrame) {
    FCompoType = TCT_CLIENT;
}

void TFicheEmployeInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // Parameters of another class may be assigned too: the base part is then copied and CodeCli
    // keeps its present value.
    if (auto *p = dynamic_cast<const TFicheEmployeInfoParams *>(&info))
        CodeCli = p->CodeCli;
}

// All four conditions must hold. Once SauverFiche has stored the id with SetId, the last one fails
// and the same form counts as an existing file.
bool TFicheEmployeInfoParams::GetIsNewDoc() const {
    return !IsEditedFromJournal() && !isPeriodeReadOnly() && !(Autorisation().Attrib & 8) && FId.IsEmpty();
}

// ---------------------------------------------------------------------------------------------
// Design

TFrKvFicheEmploye::TFrKvFicheEmploye(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheEmployeInfoParams>()), FSrcEmploye(&FEmploye),
      FSrcContrats(&FContrats), FSrcEnfants(&FEnfants), FSrcAjustements(&FAjustements), FSrcPrets(&FPrets) {
    // Pairs a dataset with its name so that one loop prepares all seven of them.
    struct TFicheEmpJeu {
        TKvPgDataSet *Jeu;
        const char *Nom;
    };
    for (const TFicheEmpJeu &j :
         {TFicheEmpJeu{&FEmploye, "Employe"}, TFicheEmpJeu{&FContrats, "Contrats"},
          TFicheEmpJeu{&FEnfants, "Enfants"}, TFicheEmpJeu{&FAjustements, "Ajustements"},
          TFicheEmpJeu{&FCategories, "Categories"}, TFicheEmpJeu{&FModeles, "Modeles"},
          TFicheEmpJeu{&FPrets, "Prets"}}) {
        j.Jeu->SetName(QLatin1String(j.Nom));
        // Each dataset is keyed by id. For the editable ones the AfterInsert handlers fill it as
        // soon as a row is added.
        j.Jeu->SetKeyFieldName(QStringLiteral("id"));
    }
    // The controls are bound to datasets that have no connection or statement yet; InitComponent
    // supplies these. Nothing in the building code may therefore open a dataset.
    Construire();
}

TFrKvFicheEmploye::~TFrKvFicheEmploye() = default;

// Builds the form in code: a header row, then the tabs. The helpers below name each editor after
// its field and its layout item "itm" plus the field, so "nom" gives the editor nom and the item
// itmnom. A field should therefore be placed only once.
void TFrKvFicheEmploye::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);

    // Makes a text editor bound to a field of the employee row. ALongueur limits what can be
    // typed, in characters. The editor is returned for callers that keep it or set its width.
    auto texte = [this](TLayoutGroup *AGroupe, const char *AChamp, int ALongueur, const char *ACaption) {
        auto *e = new TKvTextEdit;
        e->setObjectName(QLatin1String(AChamp));
        e->setMaxLength(ALongueur);
        e->SetDataBinding(&FSrcEmploye, QLatin1String(AChamp));
        AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(AChamp), e, QString::fromUtf8(ACaption));
        return e;
    };
    auto date = [this](TLayoutGroup *AGroupe, const char *AChamp, const char *ACaption) {
        auto *e = new TKvDateEdit;
        e->setObjectName(QLatin1String(AChamp));
        e->SetDataBinding(&FSrcEmploye, QLatin1String(AChamp));
        AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(AChamp), e, QString::fromUtf8(ACaption));
        return e;
    };
    // Makes a list that stores a short code and shows a label: choosing "Marié(e)" stores M in
    // etatcivil. The values are added before the binding, so the editor already knows its labels
    // when it first receives a value.
    auto liste = [this](TLayoutGroup *AGroupe, const char *AChamp, const char *ACaption,
                        std::initializer_list<std::pair<const char *, const char *>> AValeurs) {
        auto *e = new TKvPaieComboValeurs;
        e->setObjectName(QLatin1String(AChamp));
        for (const auto &[valeur, libelle] : AValeurs)
            e->AjouterValeur(QString::fromUtf8(libelle), QString::fromLatin1(valeur));
        e->SetDataBinding(&FSrcEmploye, QLatin1String(AChamp));
        AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(AChamp), e, QString::fromUtf8(ACaption));
        return e;
    };

    // The header row.
    TLayoutGroup *entete = root->AddLigne(QStringLiteral("grpEntete"));
    FMatricule = texte(entete, "matricule", 15, "Matricule (vide : code du tiers)");
    FNom = texte(entete, "nom", 128, "Nom");
    PaieReglage::ForcerMajuscules(FNom);
    FPrenom = texte(entete, "prenom", 128, "Prénom");
    // This combo is not bound to a field. It works with positions in FEmployeurs: EmployeurModifie
    // carries the user's choice to codemploy_id, and SelectionnerEmployeur brings the stored value
    // back to the combo.
    FEmployeur = new TKvComboBox;
    FEmployeur->setObjectName(QStringLiteral("cbEmployeur"));
    FEmployeur->setMinimumWidth(200);
    FEmployeur->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { EmployeurModifie(); }); };
    entete->AddItem(QStringLiteral("itmEmployeur"), FEmployeur, QStringLiteral("Employeur"));

    // The identity tab is added first and so has index 0, the index that CreateFrame and the name
    // check of SauverFiche select. A tab placed before it would change what they show.
    FOnglets = root->AddGroup(QStringLiteral("grpOnglets"));
    FOnglets->SetShowCaption(false);
    FOnglets->SetDirection(ldTabbed);
    FOnglets->SetAlignVert(avClient);

    // Identity.
    FTabIdentite = FOnglets->AddGroup(QStringLiteral("tabIdentite"), QStringLiteral("Identité"));
    TLayoutGroup *l1 = FTabIdentite->AddLigne(QStringLiteral("lgnNaissance"));
    liste(l1, "sexe", "Sexe", {{"M", "Masculin"}, {"F", "Féminin"}});
    date(l1, "datenais", "Date de naissance");
    texte(l1, "lieunais", 55, "Lieu de naissance");
    texte(l1, "communenais", 55, "Commune");
    texte(l1, "wilayanais", 55, "Wilaya");
    texte(l1, "nationalite", 92, "Nationalité");
    TLayoutGroup *l2 = FTabIdentite->AddLigne(QStringLiteral("lgnFamille"));
    liste(l2, "etatcivil", "État civil",
          {{"C", "Célibataire"}, {"M", "Marié(e)"}, {"D", "Divorcé(e)"}, {"V", "Veuf(ve)"}});
    texte(l2, "nomepoux", 128, "Nom d'époux");
    // The number of children is typed by hand, from 0 to 30. It is a column of the employee row
    // and is not computed from the rows of the children tab.
    auto *enfants = new TKvSpinEdit;
    enfants->setObjectName(QStringLiteral("nbrenfant"));
    enfants->setDecimals(0);
    enfants->setRange(0, 30);
    enfants->SetDataBinding(&FSrcEmploye, QStringLiteral("nbrenfant"));
    l2->AddItem(QStringLiteral("itmnbrenfant"), enfants, QStringLiteral("Enfants"));
    TLayoutGroup *l3 = FTabIdentite->AddLigne(QStringLiteral("lgnParents"));
    texte(l3, "nompere", 128, "Nom du père");
    texte(l3, "prenompere", 128, "Prénom du père");
    texte(l3, "nommere", 128, "Nom de la mère");
    texte(l3, "prenommere", 128, "Prénom de la mère");
    TLayoutGroup *l4 = FTabIdentite->AddLigne(QStringLiteral("lgnAdresse"));
    texte(l4, "adresse", 128, "Adresse")->setMinimumWidth(260);
    texte(l4, "codepostal", 15, "Code postal");
    texte(l4, "tel", 127, "Téléphone");
    texte(l4, "email", 127, "E-mail")->setMinimumWidth(200);

    TLayoutGroup *tabContrats = FOnglets->AddGroup(QStringLiteral("tabContrats"), QStringLiteral("Contrats"));
    ConstruireContrats(tabContrats);
    TLayoutGroup *tabEnfants = FOnglets->AddGroup(QStringLiteral("tabEnfants"), QStringLiteral("Enfants"));
    ConstruireEnfants(tabEnfants);

    // Administrative data.
    TLayoutGroup *tabAdmin =
        FOnglets->AddGroup(QStringLiteral("tabAdministratif"), QStringLiteral("Administratif"));
    TLayoutGroup *a1 = tabAdmin->AddLigne(QStringLiteral("lgnSecu"));
    texte(a1, "noss", 25, "N° de sécurité sociale");
    date(a1, "daterecrut", "Date de recrutement");
    auto *anem = new TKvCheckBox;
    anem->setObjectName(QStringLiteral("anemregul"));
    anem->setText(QString::fromUtf8("Recrutement régularisé auprès de l'ANEM"));
    // The box stores O or N. EmployeAfterInsert writes N in a new row, so that it starts as a
    // plain "no" and not as NULL.
    anem->SetValues(QStringLiteral("O"), QStringLiteral("N"));
    anem->SetDataBinding(&FSrcEmploye, QStringLiteral("anemregul"));
    a1->AddItem(QStringLiteral("itmanemregul"), anem)->SetShowCaption(false);
    TLayoutGroup *a2 = tabAdmin->AddLigne(QStringLiteral("lgnBulletin"));
    texte(a2, "bultinum", 25, "N° de bulletin");
    date(a2, "bultindate", "Date du bulletin");
    texte(a2, "archive", 35, "Classeur d'archive");
    TLayoutGroup *a3 = tabAdmin->AddLigne(QStringLiteral("lgnComptes"));
    texte(a3, "rib", 100, "RIB")->setMinimumWidth(200);
    auto *compte = new Tkv7DBPopupEditComptable;
    compte->setObjectName(QStringLiteral("cpnumero"));
    compte->SetDataBinding(&FSrcEmploye, QStringLiteral("cpnumero"));
    a3->AddItem(QStringLiteral("itmcpnumero"), compte, QStringLiteral("Compte comptable"));
    texte(a3, "cpauxilier", 15, "Auxiliaire");
    // The binding is made here, but the values come later: CreateFrame reads them from paie_modele
    // and adds them with the GUID text as the stored value.
    FModelePaie = new TKvPaieComboValeurs;
    FModelePaie->setObjectName(QStringLiteral("modelpaie_id"));
    // An empty field has a meaning here, the model of the employee's category, so the user needs a
    // way back to it after choosing a model.
    FModelePaie->EffacerParSuppr = true;
    FModelePaie->setMinimumWidth(180);
    FModelePaie->setToolTip(QString::fromUtf8("Modèle de paie du salarié. Vide : modèle de sa catégorie."));
    FModelePaie->SetDataBinding(&FSrcEmploye, QStringLiteral("modelpaie_id"));
    a3->AddItem(QStringLiteral("itmmodelpaie_id"), FModelePaie, QString::fromUtf8("Modèle de paie"));
    auto *observation = new TKvMemo;
    observation->setObjectName(QStringLiteral("observation"));
    observation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    observation->SetDataBinding(&FSrcEmploye, QStringLiteral("observation"));
    tabAdmin->AddItem(QStringLiteral("itmobservation"), observation, QStringLiteral("Observation"));

    TLayoutGroup *tabConges = FOnglets->AddGroup(QStringLiteral("tabConges"), QString::fromUtf8("Congés"));
    ConstruireAjustements(tabConges);
    TLayoutGroup *tabPrets =
        FOnglets->AddGroup(QStringLiteral("tabPrets"), QString::fromUtf8("Prêts / Avances"));
    ConstruirePrets(tabPrets);

    // The insert handlers give new rows their id, their link to the employee and their defaults.
    // Contracts are the one list checked before posting; the employee's name is checked in
    // SauverFiche. Loans need no handler because rows are never added through their grid.
    FEmploye.AfterInsert = [this](TDataSet *) { EmployeAfterInsert(); };
    FContrats.AfterInsert = [this](TDataSet *) { ContratsAfterInsert(); };
    FContrats.BeforePost = [this](TDataSet *) { ContratsBeforePost(); };
    FEnfants.AfterInsert = [this](TDataSet *) { EnfantsAfterInsert(); };
    FAjustements.AfterInsert = [this](TDataSet *) { AjustementsAfterInsert(); };
}

// Common setup of the three editable grids: contracts, children and adjustments. The loans grid
// has settings of its own. The view must be named here, before any column is added, because column
// names are built from the view's name.
TGridTableView *TFrKvFicheEmploye::CreerGrille(const QString &ANom) {
    auto *vue = new TGridTableView(this);
    vue->setObjectName(ANom);
    TGridOptionsData &donnees = vue->OptionsData();
    donnees.Appending = true;
    donnees.Inserting = true;
    donnees.Deleting = true;
    donnees.DeletingConfirmation = true;
    donnees.Editing = true;
    TGridOptionsView &options = vue->OptionsView();
    options.Indicator = true;
    options.GroupByBox = false;
    options.NoDataToDisplayInfoText = QString::fromUtf8(FicheEmpTexteGrilleVide);
    TGridNavigatorOptions &nav = vue->Navigator();
    nav.Visible = true;
    nav.ConfirmDelete = true;
    // Only append, delete, post and cancel.
    for (int i = 0; i < 13; ++i)
        nav.ButtonVisible[i] = i == 7 || i == 8 || i == 10 || i == 11;
    // The options above were written straight into the grid's own structures through references,
    // so the grid is told once, after the last of them.
    vue->OptionsChanged();
    vue->setMinimumHeight(160);
    return vue;
}

namespace {
// Names each column after the view and its field: salaire in ViewContrats becomes
// ViewContratssalaire. The same field, such as motif or datenais, can thus appear in several grids
// under distinct names, and FicheEmpColonne can find it again.
void FicheEmpColonnes(TGridTableView *AVue, std::initializer_list<TFicheEmpColonne> AColonnes) {
    for (const TFicheEmpColonne &c : AColonnes) {
        TGridColumn *g = AVue->CreateColumn();
        g->SetName(AVue->objectName() + QLatin1String(c.Champ));
        g->SetFieldName(QLatin1String(c.Champ));
        g->SetCaption(QString::fromUtf8(c.Titre));
        g->SetWidth(c.Largeur);
    }
}

// Rebuilds the name given by FicheEmpColonnes. Callers use the result directly, so the field must
// have been listed for that view beforehand, with the same spelling.
TGridColumn *FicheEmpColonne(TGridTableView *AVue, const char *AChamp) {
    return AVue->FindColumn(AVue->objectName() + QLatin1String(AChamp));
}

void FicheEmpNombre(TGridColumn *AColonne, TGridEditorKind AGenre, const QString &AFormat) {
    AColonne->SetEditorKind(AGenre);
    AColonne->SetAlignment(TGridAlign::Right);
    AColonne->Properties().DisplayFormat = AFormat;
}

// Lets the grid take the height left in its tab. The builders call it last, so the help text and
// buttons they added before stay above the grid.
void FicheEmpPlacerGrille(TLayoutGroup *ATab, TGridTableView *AVue) {
    ATab->SetAlignVert(avClient);
    TLayoutItem *itm = ATab->AddItem(QStringLiteral("itm") + AVue->objectName(), AVue);
    itm->SetShowCaption(false);
    itm->SetAlignVert(avClient);
}
} // namespace

// Builds the contracts tab from top to bottom: help text, amendment button, grid. The editor of a
// column can only be chosen after FicheEmpColonnes has created it.
void TFrKvFicheEmploye::ConstruireContrats(TLayoutGroup *ATab) {
    auto *aide = new QLabel(QString::fromUtf8(
        "Un contrat par période d'emploi (sans chevauchement). Le prorata de salaire en cours de mois se "
        "calcule automatiquement entre contrats successifs ; utilisez « Nouvel avenant » pour changer de "
        "salaire ou de poste."));
    aide->setObjectName(QStringLiteral("lblContrats"));
    aide->setWordWrap(true);
    ATab->AddItem(QStringLiteral("itmAideContrats"), aide)->SetShowCaption(false);
    FNouvelAvenant = new QPushButton(QString::fromUtf8("Nouvel avenant (changement de salaire / poste)"));
    FNouvelAvenant->setObjectName(QStringLiteral("btNouvelAvenant"));
    FNouvelAvenant->setToolTip(
        QString::fromUtf8("Clôture automatiquement le contrat sélectionné à la veille de la date d'effet et "
                          "crée un nouveau contrat pré-rempli sans chevauchement."));
    connect(FNouvelAvenant, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { NouvelAvenantClick(); }); });
    TLayoutItem *itmAvenant = ATab->AddItem(QStringLiteral("itmNouvelAvenant"), FNouvelAvenant);
    itmAvenant->SetShowCaption(false);
    itmAvenant->SetAlignHorz(ahLeft);

    FViewContrats = CreerGrille(QStringLiteral("ViewContrats"));
    FicheEmpColonnes(FViewContrats, {{"dateentree", "Entrée", 90},
                                     {"datesortie", "Sortie", 90},
                                     {"codecat_id", "Catégorie", 160},
                                     {"qualite", "Poste", 160},
                                     {"typecontrat", "Contrat", 110},
                                     {"dureecontrat", "Durée (jours)", 90},
                                     {"salaire", "Salaire de base", 110},
                                     {"panier", "Panier / jour", 90},
                                     {"nbhrtrav", "Heures / jour", 90},
                                     {"motif", "Motif de départ", 180}});
    FicheEmpColonne(FViewContrats, "dateentree")->SetEditorKind(TGridEditorKind::Date);
    FicheEmpColonne(FViewContrats, "datesortie")->SetEditorKind(TGridEditorKind::Date);
    // The choices of this column are empty for now; RemplirCategories fills them once the
    // categories have been read.
    FicheEmpColonne(FViewContrats, "codecat_id")->SetEditorKind(TGridEditorKind::Lookup);
    TGridColumn *type = FicheEmpColonne(FViewContrats, "typecontrat");
    type->SetEditorKind(TGridEditorKind::ComboBox);
    // The text shown is also the value stored, as there are no separate item values.
    // ContratsAfterInsert proposes CDI, which must therefore remain in this list.
    type->Properties().Items =
        QStringList{QStringLiteral("CDI"), QStringLiteral("CDD"), QStringLiteral("ESSAI"),
                    QStringLiteral("APPRENTISSAGE"), QStringLiteral("AUTRE")};
    TGridColumn *duree = FicheEmpColonne(FViewContrats, "dureecontrat");
    FicheEmpNombre(duree, TGridEditorKind::Spin, QString());
    // An empty answer accepts the value, any other text is the refusal shown. An empty cell counts
    // as 0 and passes, so the duration may be left out; 30 passes, while -1 or a text that is not
    // a number is refused.
    duree->Properties().Validate = [](TGridColumn *, const QVariant &v) {
        bool ok = true;
        const double n = v.isNull() ? 0 : v.toDouble(&ok);
        return ok && n >= 0 ? QString() : QString::fromUtf8("La durée ne peut pas être négative.");
    };
    FicheEmpNombre(FicheEmpColonne(FViewContrats, "salaire"), TGridEditorKind::Calc,
                   QStringLiteral("#,0.00"));
    FicheEmpNombre(FicheEmpColonne(FViewContrats, "panier"), TGridEditorKind::Calc, QStringLiteral("#,0.00"));
    FicheEmpNombre(FicheEmpColonne(FViewContrats, "nbhrtrav"), TGridEditorKind::Calc,
                   QStringLiteral("#,0.###"));
    // Links the grid to its dataset once the columns know their fields. The member keeps the link
    // in existence as long as the form.
    FSourceContrats = std::make_unique<TGridDataSetSource>(FViewContrats->DataController(), &FSrcContrats);
    FicheEmpPlacerGrille(ATab, FViewContrats);
}

void TFrKvFicheEmploye::ConstruireEnfants(TLayoutGroup *ATab) {
    FViewEnfants = CreerGrille(QStringLiteral("ViewEnfants"));
    FicheEmpColonnes(FViewEnfants, {{"prenom", "Prénom", 200},
                                    {"datenais", "Naissance", 100},
                                    {"lieunais", "Lieu de naissance", 180},
                                    {"sexe", "Sexe", 100},
                                    {"scolarise", "Scolarisé", 80}});
    FicheEmpColonne(FViewEnfants, "datenais")->SetEditorKind(TGridEditorKind::Date);
    TGridColumn *sexe = FicheEmpColonne(FViewEnfants, "sexe");
    sexe->SetEditorKind(TGridEditorKind::ComboBox);
    sexe->Properties().Items = QStringList{QStringLiteral("Masculin"), QString::fromUtf8("Féminin")};
    // Runs parallel to Items: the second label, Féminin, stores the second value, F. A choice
    // added to one list needs its counterpart at the same position in the other.
    sexe->Properties().ItemObjects = QVariantList{QStringLiteral("M"), QStringLiteral("F")};
    TGridColumn *scolarise = FicheEmpColonne(FViewEnfants, "scolarise");
    scolarise->SetEditorKind(TGridEditorKind::CheckBox);
    // The same O and N as EnfantsAfterInsert writes, so a new child shows as not attending school.
    scolarise->Properties().ValueChecked = QStringLiteral("O");
    scolarise->Properties().ValueUnchecked = QStringLiteral("N");
    FSourceEnfants = std::make_unique<TGridDataSetSource>(FViewEnfants->DataController(), &FSrcEnfants);
    FicheEmpPlacerGrille(ATab, FViewEnfants);
}

void TFrKvFicheEmploye::ConstruireAjustements(TLayoutGroup *ATab) {
    // ActualiserConges writes this text from what the database holds. An adjustment typed in the
    // grid below therefore changes the counter only after the file has been saved.
    FlbConges = new QLabel;
    FlbConges->setObjectName(QStringLiteral("lbConges"));
    FlbConges->setWordWrap(true);
    FlbConges->setStyleSheet(QStringLiteral("font-weight: bold"));
    ATab->AddItem(QStringLiteral("itmlbConges"), FlbConges)->SetShowCaption(false);
    auto *aide = new QLabel(QString::fromUtf8(
        "Ajustements du compteur : reprise d'un solde à l'ouverture du dossier, report ou correction."));
    aide->setObjectName(QStringLiteral("lblAjustements"));
    aide->setWordWrap(true);
    ATab->AddItem(QStringLiteral("itmAideAjustements"), aide)->SetShowCaption(false);
    FViewAjustements = CreerGrille(QStringLiteral("ViewAjustements"));
    FicheEmpColonnes(FViewAjustements, {{"dateeffet", "Date d'effet", 100},
                                        {"jours", "Jours (+ ajout, - retrait)", 150},
                                        {"motif", "Motif", 320}});
    FicheEmpColonne(FViewAjustements, "dateeffet")->SetEditorKind(TGridEditorKind::Date);
    FicheEmpNombre(FicheEmpColonne(FViewAjustements, "jours"), TGridEditorKind::Calc,
                   QStringLiteral("#,0.###"));
    FSourceAjustements =
        std::make_unique<TGridDataSetSource>(FViewAjustements->DataController(), &FSrcAjustements);
    FicheEmpPlacerGrille(ATab, FViewAjustements);
}

void TFrKvFicheEmploye::ConstruirePrets(TLayoutGroup *ATab) {
    auto *aide = new QLabel(QString::fromUtf8(
        "Prêts et avances sur salaire remboursables par mensualités (compte 425). Chaque échéance due est "
        "injectée automatiquement dans EMPLOYE.RETENUE_PRET (rubrique PRET) et soldée au verrouillage du "
        "mois."));
    aide->setObjectName(QStringLiteral("lblPrets"));
    aide->setWordWrap(true);
    ATab->AddItem(QStringLiteral("itmAidePrets"), aide)->SetShowCaption(false);
    FNouveauPret = new QPushButton(QString::fromUtf8("Nouveau prêt / avance échelonnée"));
    FNouveauPret->setObjectName(QStringLiteral("btNouveauPret"));
    FNouveauPret->setToolTip(QString::fromUtf8(
        "Crée un prêt ou une avance sur salaire (compte 425) avec échéancier mensuel retenu "
        "automatiquement sur les bulletins."));
    connect(FNouveauPret, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { NouveauPretClick(); }); });
    // The layout item is kept, not just the button, because CreateFrame hides the whole item when
    // the user lacks the right.
    FItmNouveauPret = ATab->AddItem(QStringLiteral("itmNouveauPret"), FNouveauPret);
    FItmNouveauPret->SetShowCaption(false);
    FItmNouveauPret->SetAlignHorz(ahLeft);

    // Built without CreerGrille because nothing may be typed here: the rows come from a database
    // function and FPrets has no insert, update or delete statement. New loans go through
    // NouveauPretClick.
    FViewPrets = new TGridTableView(this);
    FViewPrets->setObjectName(QStringLiteral("ViewPrets"));
    TGridOptionsData &donnees = FViewPrets->OptionsData();
    donnees.Appending = false;
    donnees.Inserting = false;
    donnees.Deleting = false;
    donnees.Editing = false;
    TGridOptionsView &options = FViewPrets->OptionsView();
    options.GroupByBox = false;
    options.NoDataToDisplayInfoText = QString::fromUtf8("Aucun prêt ou avance échelonnée enregistré");
    FViewPrets->Navigator().Visible = false;
    FViewPrets->OptionsChanged();
    FViewPrets->setMinimumHeight(160);
    FicheEmpColonnes(FViewPrets, {{"date_octroi", "Date octroi", 90},
                                  {"montant_total", "Montant (DA)", 110},
                                  {"mensualite", "Mensualité (DA)", 110},
                                  {"montant_retenu", "Retenu (DA)", 110},
                                  {"capital_restant", "Restant dû (DA)", 110},
                                  {"nb_echeances_restantes", "Éch. rest.", 70},
                                  {"prochaine_echeance", "Prochaine éch.", 100},
                                  {"statut", "Statut", 90},
                                  {"motif", "Motif", 260}});
    for (const char *c : {"date_octroi", "prochaine_echeance"})
        FicheEmpColonne(FViewPrets, c)->SetEditorKind(TGridEditorKind::Date);
    for (const char *c : {"montant_total", "mensualite", "montant_retenu", "capital_restant"})
        FicheEmpNombre(FicheEmpColonne(FViewPrets, c), TGridEditorKind::Calc, QStringLiteral("#,0.00"));
    FicheEmpColonne(FViewPrets, "nb_echeances_restantes")->SetAlignment(TGridAlign::Right);
    FSourcePrets = std::make_unique<TGridDataSetSource>(FViewPrets->DataController(), &FSrcPrets);
    FicheEmpPlacerGrille(ATab, FViewPrets);
}

// ---------------------------------------------------------------------------------------------
// Statements

void TFrKvFicheEmploye::InitComponent() {
    // Gives each dataset its connection and its statements. Nothing is opened yet: CreateFrame
    // opens the categories and models, Actualiser the employee and the lists that depend on it.
    TKvPgDataBase *db = GetFactDatabase();
    // The single list of employee columns, from which the SELECT, INSERT and UPDATE are all built.
    // For nom the loop produces nom, :nom and nom = :nom. A column added here is read and written
    // everywhere at once. id is left out because it is the key: the statements name it themselves
    // and the update must not change it.
    static const char *const colonnes[] = {
        "codecli_id", "codemploy_id", "matricule",   "nom",         "prenom",      "nomepoux",  "adresse",
        "codepostal", "datenais",     "lieunais",    "communenais", "wilayanais",  "nompere",   "prenompere",
        "nommere",    "prenommere",   "nationalite", "sexe",        "etatcivil",   "nbrenfant", "noss",
        "daterecrut", "tel",          "email",       "observation", "anemregul",   "bultinum",  "bultindate",
        "archive",    "rib",          "cpnumero",    "cpauxilier",  "modelpaie_id"};
    QStringList noms, valeurs, affectations;
    for (const char *c : colonnes) {
        noms << QLatin1String(c);
        valeurs << QStringLiteral(":") + QLatin1String(c);
        affectations << QLatin1String(c) + QStringLiteral(" = :") + QLatin1String(c);
    }
    FEmploye.SetDatabase(db);
    FEmploye.SetSQL(QStringLiteral("SELECT id, %1\r\nFROM employe\r\nWHERE id = :id")
                        .arg(noms.join(QStringLiteral(", "))));
    FEmploye.SetSQLInsert(QStringLiteral("INSERT INTO employe (id, %1)\r\nVALUES (:id, %2)\r\nRETURNING id")
                              .arg(noms.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", "))));
    FEmploye.SetSQLUpdate(QStringLiteral("UPDATE employe SET %1\r\nWHERE id = :id")
                              .arg(affectations.join(QStringLiteral(", "))));
    // Deleting only stamps datesuppression, and the last condition keeps the first stamp if the
    // row already has one. Contracts, children and adjustments follow the same pattern, and their
    // SELECTs leave stamped rows out.
    FEmploye.SetSQLDelete(QStringLiteral(
        "UPDATE employe SET datesuppression = CURRENT_TIMESTAMP WHERE id = :id AND datesuppression IS NULL"));

    FContrats.SetDatabase(db);
    // The employee id is the one parameter of this SELECT, as in those of the children,
    // adjustments and loans. RouvrirEnfants depends on that because it sets the parameter by
    // position. Contracts come in order of entry date, then of creation.
    FContrats.SetSQL(QStringLiteral(
        "SELECT id, employe_id, dateentree, datesortie, codecat_id, qualite, typecontrat, dureecontrat, "
        "salaire, "
        "panier, nbhrtrav, motif\r\nFROM mvtemploye\r\nWHERE employe_id = :employe_id AND datesuppression IS "
        "NULL\r\nORDER BY dateentree, datecreation"));
    FContrats.SetSQLInsert(QStringLiteral(
        "INSERT INTO mvtemploye (id, employe_id, dateentree, datesortie, codecat_id, qualite, typecontrat, "
        "dureecontrat, salaire, panier, nbhrtrav, motif)\r\nVALUES (:id, :employe_id, :dateentree, "
        ":datesortie, "
        ":codecat_id, :qualite, :typecontrat, :dureecontrat, :salaire, :panier, :nbhrtrav, "
        ":motif)\r\nRETURNING id"));
    // employe_id is set on insertion and is not part of the update, so an edited contract stays
    // with its employee.
    FContrats.SetSQLUpdate(QStringLiteral(
        "UPDATE mvtemploye SET codecat_id = :codecat_id, dateentree = :dateentree, datesortie = :datesortie, "
        "qualite = :qualite, typecontrat = :typecontrat, dureecontrat = :dureecontrat, salaire = :salaire, "
        "panier = :panier, nbhrtrav = :nbhrtrav, motif = :motif\r\nWHERE id = :id"));
    FContrats.SetSQLDelete(QStringLiteral("UPDATE mvtemploye SET datesuppression = CURRENT_TIMESTAMP WHERE "
                                          "id = :id AND datesuppression IS NULL"));

    FEnfants.SetDatabase(db);
    FEnfants.SetSQL(
        QStringLiteral("SELECT id, employe_id, prenom, datenais, lieunais, sexe, scolarise\r\nFROM "
                       "enfantemploye\r\nWHERE employe_id = :employe_id AND datesuppression IS "
                       "NULL\r\nORDER BY datenais, datecreation"));
    FEnfants.SetSQLInsert(
        QStringLiteral("INSERT INTO enfantemploye (id, employe_id, prenom, datenais, lieunais, sexe, "
                       "scolarise)\r\nVALUES (:id, "
                       ":employe_id, :prenom, :datenais, :lieunais, :sexe, :scolarise)\r\nRETURNING id"));
    FEnfants.SetSQLUpdate(
        QStringLiteral("UPDATE enfantemploye SET prenom = :prenom, datenais = :datenais, lieunais "
                       "= :lieunais, sexe = :sexe, scolarise = :scolarise\r\nWHERE id = :id"));
    FEnfants.SetSQLDelete(QStringLiteral("UPDATE enfantemploye SET datesuppression = CURRENT_TIMESTAMP WHERE "
                                         "id = :id AND datesuppression IS NULL"));

    FAjustements.SetDatabase(db);
    FAjustements.SetSQL(
        QStringLiteral("SELECT id, employe_id, dateeffet, jours, motif\r\nFROM congeajust\r\nWHERE "
                       "employe_id = :employe_id AND datesuppression IS NULL\r\nORDER BY dateeffet, "
                       "datecreation"));
    FAjustements.SetSQLInsert(QStringLiteral("INSERT INTO congeajust (id, employe_id, dateeffet, jours, "
                                             "motif)\r\nVALUES (:id, :employe_id, :dateeffet, :jours, "
                                             ":motif)\r\nRETURNING id"));
    FAjustements.SetSQLUpdate(QStringLiteral(
        "UPDATE congeajust SET dateeffet = :dateeffet, jours = :jours, motif = :motif WHERE id = :id"));
    FAjustements.SetSQLDelete(QStringLiteral("UPDATE congeajust SET datesuppression = CURRENT_TIMESTAMP "
                                             "WHERE id = :id AND datesuppression IS NULL"));

    FPrets.SetDatabase(db);
    // The parameter is named :employe here, not :employe_id as in the other lists. The amounts are
    // cast to float8 so that they arrive as doubles.
    FPrets.SetSQL(QStringLiteral(
        "SELECT id, date_octroi, montant_total::float8 AS montant_total, mensualite::float8 AS mensualite, "
        "premier_mois, statut, motif, montant_retenu::float8 AS montant_retenu, capital_restant::float8 AS "
        "capital_restant, nb_echeances_restantes, prochaine_echeance\r\nFROM paie_prets_employe(:employe)"));

    FCategories.SetDatabase(db);
    FCategories.SetSQL(QStringLiteral("SELECT id, categorie, nbhrtrav FROM catpersonel ORDER BY categorie"));
    FModeles.SetDatabase(db);
    FModeles.SetSQL(
        QStringLiteral("SELECT id, (code || ' - ' || libelle)::varchar(120) AS libelle FROM paie_modele "
                       "WHERE datesuppression IS NULL ORDER BY code"));
}

// ---------------------------------------------------------------------------------------------
// Opening and loading

void TFrKvFicheEmploye::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    FOnglets->SetItemIndex(0);
    // Lending money is a right of its own.
    FItmNouveauPret->SetVisible(RegistreActions().Autorisee(QString::fromLatin1(FicheEmpActionPret)));
    {
        // Filling the employer combo can change its selected item. Under the guard,
        // EmployeurModifie ignores such changes and does not write them to the employee row.
        const TDataChgGuard g(CompteurDataChg());
        // Closing first makes Open read the rows afresh, should the dataset still be open.
        FCategories.Close();
        FCategories.Open();
        RemplirCategories();
        FModeles.Close();
        FModeles.Open();
        // Emptied before the scan so that filling the list again does not double its entries.
        FModelePaie->ViderValeurs();
        FModeles.ScanRecords([this] {
            FModelePaie->AjouterValeur(FModeles.AsString(QStringLiteral("libelle")),
                                       GUIDToString(FModeles.AsUuid(QStringLiteral("id"))));
        });
        RemplirEmployeurs();
    }
    // Comes after the lists are filled: Actualiser needs FEmployeurs to propose a sole employer
    // and to select the stored one.
    Actualiser(InfoParams()->Id());
}

void TFrKvFicheEmploye::RemplirCategories() {
    // Fills two parallel lists, the category names shown and the ids stored, in the order of the
    // query. Both are cleared together, so the positions keep matching on a second call.
    TGridEditProperties &p = FicheEmpColonne(FViewContrats, "codecat_id")->Properties();
    p.Items.clear();
    p.ItemObjects.clear();
    FCategories.ScanRecords([&] {
        p.Items << FCategories.FieldByName(QStringLiteral("categorie"))->AsString();
        p.ItemObjects << FCategories.FieldByName(QStringLiteral("id"))->Value();
    });
}

void TFrKvFicheEmploye::RemplirEmployeurs() {
    // FEmployeurs.at(i) is the id of combo item i. The list and the combo are cleared and filled
    // side by side, in the same order, and an item added to one alone would make the choice store
    // the wrong employer.
    FEmployeurs.clear();
    FEmployeur->BeginUpdate();
    FEmployeur->ClearItems();
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT id, raisonsociale FROM employeur WHERE datesuppression IS NULL ORDER BY raisonsociale"),
        true);
    q->Execute();
    for (; !q->Eof(); q->Next()) {
        FEmployeurs << q->AsUuid(0);
        FEmployeur->AddItem(q->AsString(1));
    }
    FEmployeur->EndUpdate();
}

void TFrKvFicheEmploye::SelectionnerEmployeur() {
    const TDataChgGuard g(CompteurDataChg());
    // There is a current row either when one was read or while a new one is being inserted.
    // Without a row the field is not read and the combo shows nothing.
    const bool ligne = FEmploye.Active() && (!FEmploye.IsEmpty() || FEmploye.State() == dsInsert);
    const TGUID id = ligne ? FEmploye.FieldByName(QStringLiteral("codemploy_id"))->AsGuid() : TGUID();
    // indexOf gives -1 for an employer missing from the list, such as one marked as deleted. The
    // combo then shows no selection, as for an empty id, while codemploy_id keeps its value.
    FEmployeur->SetItemIndex(id.IsEmpty() ? -1 : int(FEmployeurs.indexOf(id)));
}

// Loads the file AId, or starts a new one when AId is empty. An employee row that is open for
// input is not closed and reread, as that would drop what has been typed.
void TFrKvFicheEmploye::Actualiser(const TGUID &AId) {
    const TDataChgGuard g(CompteurDataChg());
    if (!FicheEmpEnSaisie(FEmploye)) {
        FEmploye.Close();
        FEmploye.ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
        FEmploye.Open();
        if (AId.IsEmpty()) {
            // The dataset was opened just before with an id that matches no row, because it must
            // be open for Append. Append runs EmployeAfterInsert, which sets the id and the fixed
            // defaults; the values that depend on the third party follow.
            FEmploye.Append();
            DefautsNouveauDossier();
        }
    }
    // An id no file has any more leaves the dataset without a row.
    const bool ligne = FEmploye.State() == dsInsert || !FEmploye.IsEmpty();
    // A third party stored in the row replaces CodeCli in the parameters. When the field is empty,
    // the value given by the caller stays.
    TField *tiers = FEmploye.FieldByName(QStringLiteral("codecli_id"));
    if (ligne && !tiers->IsNull())
        InfoParams()->CodeCli = tiers->AsGuid();
    // Without a row, the empty id leaves the dependent lists empty. For a new file the freshly
    // made id also finds nothing, but rows can already be added under it.
    RouvrirEnfants(ligne ? FEmploye.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID());
    // Only a new file gets this proposal, and only when there is a single employer; with two or
    // more the user has to choose. It precedes SelectionnerEmployeur, which then shows the
    // proposed employer.
    if (FEmploye.State() == dsInsert && FEmploye.FieldByName(QStringLiteral("codemploy_id"))->IsNull() &&
        FEmployeurs.size() == 1)
        FEmploye.FieldByName(QStringLiteral("codemploy_id"))->SetAsGuid(FEmployeurs.first());
    SelectionnerEmployeur();
    ActualiserConges();
    MettreTitre();
    // Placed last so that the defaults written above do not count as the user's work. isEmpty
    // relies on this to recognise a new file that nobody has touched.
    SetModifiedByUser(false);
}

// The title depends on the name, not on whether the file is saved: a new file prefilled from a
// third party already shows that name.
void TFrKvFicheEmploye::MettreTitre() {
    const QString titre = GetTitleNode();
    SetTitleForm(titre.isEmpty() ? QString::fromUtf8("Nouveau salarié")
                                 : QString::fromUtf8("Dossier salarié — ") + titre);
}

// Joins name and first name. Trimming removes the space left over when either is missing, and when
// both are missing the result is empty, which MettreTitre shows as a new employee.
QString TFrKvFicheEmploye::GetTitleNode() {
    if (!FEmploye.Active() || (FEmploye.IsEmpty() && FEmploye.State() != dsInsert))
        return QString();
    return (FEmploye.FieldByName(QStringLiteral("nom"))->AsString() + QLatin1Char(' ') +
            FEmploye.FieldByName(QStringLiteral("prenom"))->AsString())
        .trimmed();
}

void TFrKvFicheEmploye::DefautsNouveauDossier() {
    TFicheEmployeInfoParams *info = InfoParams();
    // Two different queries share this variable, and both return the category in column 0. Without
    // a third party it is the earliest created category of typex 7; with one it is the category of
    // the client row, followed by the details to copy.
    std::unique_ptr<TKvPgSql> q;
    if (info->CodeCli.IsEmpty()) {
        q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT id FROM catclient WHERE typex = 7 ORDER BY datecreation, id LIMIT 1"),
            true);
    } else {
        q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT codecat_id, raisonsociale, adresse, codepostal, tel, email, "
                           "rib, cpnumero, cpauxilier FROM client WHERE id = :id"),
            true);
        q->Prepare();
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(info->CodeCli);
    }
    q->Execute();
    if (q->Eof())
        return;
    // The category goes to the parameters in both cases. A NULL is turned into an empty id rather
    // than read as a GUID.
    info->SetCodeCat(q->IsNull(q->CurrentRecord(), 0) ? TGUID() : q->AsUuid(0));
    if (info->CodeCli.IsEmpty())
        return;
    auto champ = [this](const char *ANom) { return FEmploye.FieldByName(QLatin1String(ANom)); };
    // Links the file to its third party. Actualiser later reads the link back from this field when
    // the saved file is opened.
    champ("codecli_id")->SetAsGuid(info->CodeCli);
    // The whole company name goes to nom in capitals, and prenom is left for the user. It is cut
    // because the client column may hold more than the employee column accepts.
    champ("nom")->SetAsString(
        FicheEmpCouper(q->AsString(QStringLiteral("raisonsociale")).toUpper(), champ("nom")));
    for (const char *c : {"adresse", "codepostal", "tel"})
        champ(c)->SetAsString(FicheEmpCouper(q->AsString(QLatin1String(c)), champ(c)));
    for (const char *c : {"email", "rib", "cpnumero", "cpauxilier"})
        champ(c)->SetAsString(q->AsString(QLatin1String(c)));
}

// ---------------------------------------------------------------------------------------------
// New rows

void TFrKvFicheEmploye::EmployeAfterInsert() {
    const TDataChgGuard g(CompteurDataChg());
    // The id is made here and not by the database, so contracts, children and adjustments can
    // refer to the employee before its row has been written.
    FEmploye.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
    FEmploye.FieldByName(QStringLiteral("anemregul"))->SetAsString(QStringLiteral("N"));
    FEmploye.FieldByName(QStringLiteral("nbrenfant"))->SetAsInteger(0);
}

// Ties the new child to the employee row on screen, which has its id even when it is not saved
// yet. The SELECT filters on employe_id, so a row without it would vanish at the next reading.
void TFrKvFicheEmploye::EnfantsAfterInsert() {
    const TDataChgGuard g(CompteurDataChg());
    FEnfants.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
    FEnfants.FieldByName(QStringLiteral("employe_id"))
        ->SetAsGuid(FEmploye.FieldByName(QStringLiteral("id"))->AsGuid());
    FEnfants.FieldByName(QStringLiteral("scolarise"))->SetAsString(QStringLiteral("N"));
}

void TFrKvFicheEmploye::AjustementsAfterInsert() {
    const TDataChgGuard g(CompteurDataChg());
    FAjustements.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
    FAjustements.FieldByName(QStringLiteral("employe_id"))
        ->SetAsGuid(FEmploye.FieldByName(QStringLiteral("id"))->AsGuid());
    // Starts as an adjustment of 0 days from today, which leaves the balance alone until a number
    // is typed: positive to add days, negative to remove them.
    FAjustements.FieldByName(QStringLiteral("dateeffet"))->SetAsDateTime(DateTime::Today());
    FAjustements.FieldByName(QStringLiteral("jours"))->SetAsFloat(0);
}

// Gives a new contract its id, its employee, today as entry date and the CDI type.
// NouvelAvenantClick also passes through here and then overwrites what it copies from the previous
// contract.
void TFrKvFicheEmploye::ContratsAfterInsert() {
    const TDataChgGuard g(CompteurDataChg());
    FContrats.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
    FContrats.FieldByName(QStringLiteral("employe_id"))
        ->SetAsGuid(FEmploye.FieldByName(QStringLiteral("id"))->AsGuid());
    FContrats.FieldByName(QStringLiteral("dateentree"))->SetAsDateTime(DateTime::Today());
    FContrats.FieldByName(QStringLiteral("typecontrat"))->SetAsString(QStringLiteral("CDI"));
    // With a single category there is nothing to choose, so it is filled in. With several the
    // field stays empty, and ContratsBeforePost refuses the row until the user picks one.
    if (FCategories.Active() && FCategories.RecordCount() == 1) {
        FCategories.First();
        FContrats.FieldByName(QStringLiteral("codecat_id"))
            ->SetAsGuid(FCategories.FieldByName(QStringLiteral("id"))->AsGuid());
    }
}

// Runs at each Post of a contract, whether it starts in the grid, in PosterGrilles or in
// NouvelAvenantClick. An exception stops the Post, so the callers that post contracts in code
// catch it and show its message.
void TFrKvFicheEmploye::ContratsBeforePost() {
    if (FContrats.FieldByName(QStringLiteral("codecat_id"))->IsNull())
        throw Exception(QString::fromUtf8(
            "Choisissez la catégorie du personnel du contrat (Paramètres > Ressources humaines)."));
    TField *entree = FContrats.FieldByName(QStringLiteral("dateentree"));
    if (entree->IsNull())
        throw Exception(QString::fromUtf8("La date d'entrée du contrat est obligatoire."));
    TField *sortie = FContrats.FieldByName(QStringLiteral("datesortie"));
    // Only the days are compared: an entry at 14:00 on the 10th and an exit at 00:00 on the 10th
    // give equal floors, and a one-day contract is accepted. An empty exit date means the contract
    // is still running.
    if (!sortie->IsNull() && std::floor(sortie->AsDateTime()) < std::floor(entree->AsDateTime()))
        throw Exception(QString::fromUtf8("La date de sortie précède la date d'entrée."));
}

// ---------------------------------------------------------------------------------------------
// Employer

void TFrKvFicheEmploye::EmployeurModifie() {
    // Changes made by the code itself, while lists are filled or a file is loaded, are not a
    // choice of the user.
    if (flgDataChg())
        return;
    const int i = FEmployeur->ItemIndex();
    // An index of -1 means nothing is selected; the upper test keeps at(i) within the list.
    if (i < 0 || i >= FEmployeurs.size())
        return;
    const TDataChgGuard g(CompteurDataChg());
    // A row that is only being viewed must be put in edit before a field can be set; a new row
    // already accepts values. The open edit is also what lets SauverFiche notice the change.
    if (!FicheEmpEnSaisie(FEmploye))
        FEmploye.Edit();
    FEmploye.FieldByName(QStringLiteral("codemploy_id"))->SetAsGuid(FEmployeurs.at(i));
}

// ---------------------------------------------------------------------------------------------
// The rows that belong to the file

void TFrKvFicheEmploye::PosterGrilles() {
    // The order matters: first the cell still being typed passes from its editor to the dataset,
    // then the open row is posted. The other way round, the last cell would miss the Post.
    // Contract checks run in that Post and may throw.
    for (TGridTableView *v : {FViewContrats, FViewEnfants, FViewAjustements})
        v->CommitEdit();
    const TDataChgGuard g(CompteurDataChg());
    // Posting only gathers the rows in the datasets; SauverFiche writes them to the database with
    // ApplyUpdates.
    for (TKvPgDataSet *ds : {&FContrats, &FEnfants, &FAjustements})
        if (ds->Active() && FicheEmpEnSaisie(*ds))
            ds->Post();
}

bool TFrKvFicheEmploye::EnfantsEnAttente() const {
    return FicheEmpEnAttente(FContrats) || FicheEmpEnAttente(FEnfants) || FicheEmpEnAttente(FAjustements);
}

// Gives up unsaved rows in two steps: Cancel drops the row still open for input, then
// CancelUpdates undoes the rows already posted but not written.
void TFrKvFicheEmploye::AnnulerEnfants() {
    const TDataChgGuard g(CompteurDataChg());
    for (TKvPgDataSet *ds : {&FContrats, &FEnfants, &FAjustements}) {
        if (!ds->Active())
            continue;
        if (FicheEmpEnSaisie(*ds))
            ds->Cancel();
        ds->CancelUpdates();
    }
}

void TFrKvFicheEmploye::RouvrirEnfants(const TGUID &AEmploye) {
    const TDataChgGuard g(CompteurDataChg());
    for (TKvPgDataSet *ds : {&FContrats, &FEnfants, &FAjustements, &FPrets}) {
        ds->Close();
        // Set by position because the loans statement names its parameter differently from the
        // other three. Each of the four has just this one.
        ds->Params().GetItemByIndex(0)->SetAsGuid(AEmploye);
        ds->Open();
    }
}

// ---------------------------------------------------------------------------------------------
// Saving, closing

bool TFrKvFicheEmploye::isEmpty() const {
    // A new file in which nothing was typed or added. A contract or child entered on its own is
    // enough to make it count as filled.
    return FEmploye.Active() && FEmploye.State() == dsInsert && !ModifiedByUser() && !EnfantsEnAttente();
}

// Returns true only after writing and rereading. False with flgError clear means there was nothing
// to save; false with flgError set means the input was refused or a write failed.
bool TFrKvFicheEmploye::SauverFiche() {
    TFicheEmployeInfoParams *info = InfoParams();
    info->flgError = false;
    try {
        // Comes first because the tests below look at pending rows, and a cell still in its editor
        // would not be seen. A refused contract also stops the save here, before anything has been
        // written.
        PosterGrilles();
    } catch (const std::exception &e) {
        info->flgError = true;
        ShowError(e, QStringLiteral("TFrKvFicheEmploye.SauverFiche"));
        return false;
    }
    // An untouched new file is dropped, with its inserted row and any rows under it, rather than
    // stored as a blank employee.
    if (isEmpty()) {
        const TDataChgGuard g(CompteurDataChg());
        FEmploye.Cancel();
        AnnulerEnfants();
        SetModifiedByUser(false);
        return false;
    }
    if (!ModifiedByUser() && FEmploye.ChangeCount() == 0 && !FicheEmpEnSaisie(FEmploye) &&
        !EnfantsEnAttente())
        return false;
    // The name can only have changed while the row is open for input, so it is tested only then. A
    // name made of spaces counts as missing.
    if (FicheEmpEnSaisie(FEmploye) &&
        FEmploye.FieldByName(QStringLiteral("nom"))->AsString().trimmed().isEmpty()) {
        info->flgError = true;
        FOnglets->SetItemIndex(0);
        Prompts::ShowError(QString::fromUtf8("Le nom du salarié est obligatoire."));
        return false;
    }
    try {
        // Taken before the dataset is closed, since the reread below needs it. For a new file it
        // is the id made in EmployeAfterInsert.
        const TGUID id = FEmploye.FieldByName(QStringLiteral("id"))->AsGuid();
        {
            const TDataChgGuard g(CompteurDataChg());
            // The employee goes first: the other rows name it through employe_id, so its row
            // should be there when they are written.
            if (FicheEmpEnSaisie(FEmploye))
                FEmploye.Post();
            if (FEmploye.ChangeCount() > 0)
                FEmploye.ApplyUpdates();
            for (TKvPgDataSet *ds : {&FContrats, &FEnfants, &FAjustements}) {
                if (!ds->Active())
                    continue;
                if (FicheEmpEnSaisie(*ds))
                    ds->Post();
                if (ds->ChangeCount() > 0)
                    ds->ApplyUpdates();
            }
        }
        // From here on the file is an existing one: GetIsNewDoc turns false and NouveauPretClick
        // finds an id to work with.
        info->SetId(id);
        {
            const TDataChgGuard g(CompteurDataChg());
            // Reads back what the database now holds. A new file thereby leaves the insert state,
            // which DossierEnregistre requires.
            FEmploye.Close();
            FEmploye.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
            FEmploye.Open();
            if (!FEmploye.IsEmpty() && !FEmploye.FieldByName(QStringLiteral("codecli_id"))->IsNull())
                info->CodeCli = FEmploye.FieldByName(QStringLiteral("codecli_id"))->AsGuid();
            RouvrirEnfants(id);
        }
        SelectionnerEmployeur();
        // Has to follow the reread: before it, a new file would still count as unsaved, and the
        // counter would not include the contracts and adjustments just written.
        ActualiserConges();
        MettreTitre();
        SetModifiedByUser(false);
        return true;
    } catch (const EAbort &) {
        // EAbort is the silent exception: the save counts as failed, but no message is shown here.
        // Marking the form as modified keeps the input pending for another attempt.
        info->flgError = true;
        SetModifiedByUser(true);
        return false;
    } catch (const std::exception &e) {
        info->flgError = true;
        SetModifiedByUser(true);
        ShowError(e, QStringLiteral("TFrKvFicheEmploye.SauverFiche"));
        return false;
    }
}

void TFrKvFicheEmploye::Cancel(TCloseAction &Action) {
    // The base class decides first. Pending rows are given up only if the form is really closing
    // and is no longer marked as modified; when the user stays, they must remain.
    TFrBaseFiche::Cancel(Action);
    if (Action == caFree && !ModifiedByUser())
        AnnulerEnfants();
}

// ---------------------------------------------------------------------------------------------
// Amendments

void TFrKvFicheEmploye::NouvelAvenantClick() {
    // An amendment ends the selected contract on the eve of the effective date and opens a
    // prefilled one on that date: with effect on the 15th, the old contract ends on the 14th and
    // the new one begins on the 15th. Both rows stay in the dataset until the file is saved.
    if (Getreadonly())
        return;
    try {
        // A row still open in a grid is posted first, so that the values copied below are the ones
        // the user sees.
        PosterGrilles();
    } catch (const std::exception &e) {
        ShowError(e, QStringLiteral("TFrKvFicheEmploye.NouvelAvenant"));
        return;
    }
    // Without a contract there is nothing to amend, so a first one is started with its defaults
    // and left open for the user to complete.
    if (!FContrats.Active() || FContrats.IsEmpty()) {
        FContrats.Append();
        return;
    }
    QString reponse = PgText::FormatDateTimePattern(QStringLiteral("dd/mm/yyyy"), DateTime::Today());
    if (!Prompts::InputText(QStringLiteral("Nouvel avenant / changement de salaire ou de poste"),
                            QString::fromUtf8("Date d'effet du nouvel avenant (JJ/MM/AAAA) :"), reponse))
        return;
    TDateTime lu = 0;
    if (!PgText::TryStrToDateTime(reponse.trimmed(), lu)) {
        Prompts::ShowWarning(QString::fromUtf8("Date invalide. Saisissez une date au format JJ/MM/AAAA."));
        return;
    }
    // Drops any time of day, so that d - 1 and the comparisons below work on whole days.
    const TDateTime d = std::floor(lu);

    // Looks at whatever row is current: the selected contract up to Append, the new row
    // afterwards. That is why the old values are copied to local variables before the new row is
    // added.
    auto champ = [this](const char *ANom) { return FContrats.FieldByName(QLatin1String(ANom)); };
    const TGUID categorie = champ("codecat_id")->IsNull() ? TGUID() : champ("codecat_id")->AsGuid();
    const QString poste = champ("qualite")->AsString();
    const QString genre = champ("typecontrat")->AsString();
    const double salaire = champ("salaire")->IsNull() ? 0 : champ("salaire")->AsFloat();
    const double panier = champ("panier")->IsNull() ? 0 : champ("panier")->AsFloat();
    const double heures = champ("nbhrtrav")->IsNull() ? 0 : champ("nbhrtrav")->AsFloat();
    // Remembers NULL apart from 0, so that a contract without a duration is followed by one
    // without a duration.
    const bool sansDuree = champ("dureecontrat")->IsNull();
    const int duree = sansDuree ? 0 : champ("dureecontrat")->AsInteger();

    // True when the contract ended before the effective date; it is then copied but not changed.
    // With an exit on the 10th, an effect on the 15th leaves that exit alone and keeps the gap,
    // while an effect on the 10th counts as still running and moves the exit to the 9th.
    const bool termine = !champ("datesortie")->IsNull() && d > std::floor(champ("datesortie")->AsDateTime());
    if (!termine) {
        // The old contract must keep at least one day. With entry and effect both on the 10th, its
        // exit would fall on the 9th, before its own entry.
        if (!champ("dateentree")->IsNull() && d <= std::floor(champ("dateentree")->AsDateTime())) {
            Prompts::ShowWarning(
                QString::fromUtf8("La date d'effet de l'avenant doit être strictement postérieure "
                                  "à la date d'entrée du contrat sélectionné."));
            return;
        }
        try {
            FContrats.Edit();
            champ("datesortie")->SetAsDateTime(d - 1);
            // A reason already entered by the user is kept; only an empty one gets the standard
            // text.
            if (champ("motif")->AsString().trimmed().isEmpty())
                champ("motif")->SetAsString(QStringLiteral("Avenant / changement de conditions"));
            FContrats.Post();
        } catch (const std::exception &e) {
            // A contract refused by its checks stays as it was.
            FContrats.Cancel();
            ShowError(e, QStringLiteral("TFrKvFicheEmploye.NouvelAvenant"));
            return;
        }
    }
    // Runs ContratsAfterInsert, which sets id, employee, today's date and type. The lines below
    // replace the date and the conditions, so they must come after it.
    FContrats.Append();
    champ("dateentree")->SetAsDateTime(d);
    champ("datesortie")->Clear();
    if (!categorie.IsEmpty())
        champ("codecat_id")->SetAsGuid(categorie);
    champ("qualite")->SetAsString(poste);
    // When the old contract has no type, the CDI set on insertion stays.
    if (!genre.isEmpty())
        champ("typecontrat")->SetAsString(genre);
    if (!sansDuree)
        champ("dureecontrat")->SetAsInteger(duree);
    // Salary and meal allowance are written in any case, so a NULL in the old contract becomes 0
    // in the new one.
    champ("salaire")->SetAsFloat(salaire);
    champ("panier")->SetAsFloat(panier);
    // Hours of 0, or none, are not copied, and the field of the new contract stays empty.
    if (heures > 0)
        champ("nbhrtrav")->SetAsFloat(heures);
    FContrats.Post();
    // The rows were changed by code, not typed, so the form is marked as modified explicitly.
    SetModifiedByUser(true);
    FViewContrats->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Leave counter and loans

bool TFrKvFicheEmploye::DossierEnregistre() const {
    // True when the row on screen was read from the database and is not a pending insertion. The
    // leave counter and the loans look the employee up in the database, so both depend on it.
    return FEmploye.Active() && FEmploye.State() != dsInsert && !FEmploye.IsEmpty() &&
           !FEmploye.FieldByName(QStringLiteral("id"))->IsNull();
}

void TFrKvFicheEmploye::ActualiserConges() {
    if (!DossierEnregistre()) {
        FlbConges->setText(
            QString::fromUtf8("Le compteur de congés s'affiche une fois le dossier enregistré."));
        return;
    }
    // The line is information only: a failed read says so there and goes to the error log.
    try {
        // The balances are computed by the database function for this one employee. They rest on
        // saved rows alone; contracts and adjustments still pending in the grids are not included.
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT acquis::float8, ajustements::float8, pris::float8, solde::float8, periode_code, "
                "reliquat::float8, acquis_periode::float8, pris_periode::float8\r\nFROM "
                "rh_conges_soldes(jsonb_build_object('employe', CAST(:id AS text), 'etat', 'T'))\r\n"
                "LIMIT 1"),
            true);
        q->Prepare();
        // The statement casts the parameter to text: it goes as the GUID's text.
        q->ParamByName(QStringLiteral("id"))
            ->SetAsString(GuidToText(FEmploye.FieldByName(QStringLiteral("id"))->AsGuid()));
        q->Execute();
        if (q->Eof()) {
            FlbConges->setText(QString::fromUtf8("Aucun contrat : pas de congés acquis."));
            return;
        }
        // Columns are read by position, so the order of the SELECT list above must not change
        // without the calls below. The format shows up to two decimals: 2.5 stays 2.5 and 12 stays
        // 12.
        auto jours = [&q](int AColonne) {
            return FormatFloat(QStringLiteral("0.##"), q->AsFloat64(AColonne));
        };
        // The seven values fill %1 to %7 in order: today, period code (column 4), then columns 5,
        // 6, 7, 1 and 3. Columns 0 and 2, the overall acquired and taken days, are read but not
        // shown. A single arg call replaces all markers in one pass.
        FlbConges->setText(
            QString::fromUtf8(
                "Au %1 (période %2) : reliquat %3 j | acquis période %4 j | pris période %5 j | "
                "ajustements %6 j | solde %7 j. Les droits respectent la période de référence et le "
                "plafond annuel configurés sur l'employeur.")
                .arg(PgText::DateToStr(DateTime::Today()), q->AsString(4), jours(5), jours(6), jours(7),
                     jours(1), jours(3)));
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvFicheEmploye.ActualiserConges"));
        FlbConges->setText(QString::fromUtf8("Compteur de congés indisponible : ") + MessageUtilisateur(e));
    }
}

void TFrKvFicheEmploye::NouveauPretClick() {
    if (Getreadonly())
        return;
    // The visibility of the button was settled once, in CreateFrame; the right is tested again at
    // the moment of use.
    if (!RegistreActions().Autorisee(QString::fromLatin1(FicheEmpActionPret))) {
        Prompts::ShowWarning(
            QString::fromUtf8("Votre groupe d'utilisateurs n'a pas le droit d'octroyer des prêts."));
        return;
    }
    // A loan is written to the database straight away, unlike the other tabs, so the employee row
    // must already be there.
    if (!DossierEnregistre() || InfoParams()->Id().IsEmpty()) {
        Prompts::ShowInformation(QString::fromUtf8("Enregistrez d'abord le dossier du salarié avant de lui "
                                                   "octroyer un prêt ou une avance échelonnée."));
        return;
    }
    // The positions match the labels given to InputForm and are read back by index: 0 total, 1
    // monthly amount, 2 first month, 3 reason. The amounts start empty, and the first month
    // defaults to the current one.
    QStringList valeurs{QString(), QString(),
                        PgText::FormatDateTimePattern(QStringLiteral("mm/yyyy"), DateTime::Today()),
                        QString::fromUtf8("Avance / prêt sur salaire (compte 425)")};
    if (!Prompts::InputForm(QString::fromUtf8("Nouveau prêt / avance échelonnée — ") + GetTitleNode(),
                            {QStringLiteral("Montant total (DA)"),
                             QString::fromUtf8("Mensualité de retenue (DA)"),
                             QStringLiteral("Premier mois de retenue (MM/AAAA)"), QStringLiteral("Motif")},
                            valeurs))
        return;
    const std::optional<double> montant = SaisiePaie::LireDecimal(valeurs.at(0));
    // The test for a missing value comes first, because an unreadable text gives no number to
    // compare. 0 and negative amounts are refused as well.
    if (!montant || *montant <= 0) {
        Prompts::ShowWarning(QString::fromUtf8("Saisissez un montant total strictement positif."));
        return;
    }
    const std::optional<double> mensualite = SaisiePaie::LireDecimal(valeurs.at(1));
    if (!mensualite || *mensualite <= 0) {
        Prompts::ShowWarning(QString::fromUtf8("Saisissez une mensualité strictement positive."));
        return;
    }
    const std::optional<TDateTime> premier = SaisiePaie::LirePremierMois(valeurs.at(2));
    if (!premier) {
        Prompts::ShowWarning(
            QString::fromUtf8("Premier mois invalide. Saisissez un mois au format MM/AAAA (ex. 07/2026)."));
        return;
    }
    const TGUID employe = FEmploye.FieldByName(QStringLiteral("id"))->AsGuid();
    try {
        // A write query although the text is a SELECT: calling the function is what creates the
        // loan.
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "SELECT paie_pret_creer(:employe, CAST(:date_octroi AS date), CAST(:montant AS numeric),"
                "\r\nCAST(:mensualite AS numeric), CAST(:premier_mois AS date), :reglement, :motif)"),
            true);
        q->ParamByName(QStringLiteral("employe"))->SetAsGuid(employe);
        // The grant date is not asked for; it is always the day of entry.
        q->ParamByName(QStringLiteral("date_octroi"))->SetAsDate(DateTime::Today());
        q->ParamByName(QStringLiteral("montant"))->SetAsFloat(*montant);
        q->ParamByName(QStringLiteral("mensualite"))->SetAsFloat(*mensualite);
        q->ParamByName(QStringLiteral("premier_mois"))->SetAsDate(*premier);
        // The dialog has no entry for this parameter, so it is passed as NULL.
        q->ParamByName(QStringLiteral("reglement"))->SetNull();
        q->ParamByName(QStringLiteral("motif"))->SetAsString(valeurs.at(3).trimmed());
        q->Execute();
        q->Close();
        {
            const TDataChgGuard g(CompteurDataChg());
            // Only the loans are reread. The employee row and the other lists are left alone, so
            // unsaved edits in them are kept.
            FPrets.Close();
            FPrets.ParamByName(QStringLiteral("employe"))->SetAsGuid(employe);
            FPrets.Open();
        }
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvFicheEmploye.NouveauPretClick"));
        Prompts::ShowError(MessageUtilisateur(e));
        return;
    }
    Prompts::ShowInformation(
        QString::fromUtf8(
            "Prêt de %1 DA enregistré (mensualité %2 DA à partir de %3). Les échéances seront "
            "retenues automatiquement sur les bulletins (variable EMPLOYE.RETENUE_PRET, rubrique "
            "PRET / 425).")
            .arg(FormatFloat(QStringLiteral(",0.00"), *montant),
                 FormatFloat(QStringLiteral(",0.00"), *mensualite),
                 PgText::FormatDateTimePattern(QStringLiteral("mm/yyyy"), *premier)));
}
