/*
 * Edits a document category, carrying one row of catfacture between the screen and the database.
 * Construire lays out the controls, InitComponent supplies the statements, Actualiser loads a
 * category or starts a new one, and AjusterAffichage shows what suits its kind. Bound controls
 * follow the row by themselves; the counter, the mask, the lists and the discount options are
 * filled by LoadInfo and written back by their own handlers. A change guard keeps the program's
 * own writes from passing for the user's. SauverFiche completes the row, lets the base class store
 * it, then deals with the counter and reloads.
 */
#include "documents/FicheCatFacture.h"

#include "data/KvAccessTypes.h"
#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "documents/CatFactureRegles.h"
#include "framework/CompteurCategorie.h"
#include "framework/DataChgGuard.h"
#include "framework/FenetreCategories.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace CC = CompteurCategorie;
namespace R = CatFactureRegles;

namespace {

const QString Titre = QStringLiteral("Catégorie des documents");
const QString CaptionCompteur = QStringLiteral("Utiliser le compteur pour le prochain numéro du document");
const QString CaptionRecherche = QStringLiteral("Recherche du dernier numéro et mise à jour du compteur");
const QString CaptionRemise = QStringLiteral("Remise articles");
const QString CaptionRemiseSansCategorie =
    QStringLiteral("Remise articles (Pas de catégorie remise définie. Définir au moins une catégorie remise "
                   "pour activer le choix)");
const QString QuestionRenumeroter = QStringLiteral(
    "Vous êtes sur le point de renuméroter l'ensemble des documents pour cette catégorie\rConfirmer svp");
const QString QuestionUniformiser =
    QStringLiteral("Vous êtes sur le point d'uniformiser la numérotation des documents pour cette "
                   "catégorie\rConfirmer svp");
// ChargerListe reads column 0 as the key and column 1 as the text, so this statement and the next
// must keep the id first and the name second.
const QString SqlReservation =
    QStringLiteral("SELECT id, categorie FROM catfacture WHERE typex = 1 ORDER BY categorie\r\n");
const QString SqlProduction = QStringLiteral("select id, categorie from CATFACTURE WHERE typex = 9 and "
                                             "flgProdauto = true\r\norder by typex, categorie\r\n");

// The columns the page reads and writes, in the order of its field list (id and countcode aside).
const char *const Colonnes[] = {
    "noeud",         "typex",          "categorie",      "flgca",         "flgtva",       "flgtaxe",
    "flgtimbre",     "flgremisetht",   "flgputtc",       "flgstknegatif", "flgmarge",     "flgpuachat",
    "flgcheckpoint", "flgsaveonly",    "flgbackup",      "flgclidivers",  "distribcharg", "fmtcode",
    "usecompteur",   "arrondi",        "numcompt",       "catprod",       "tremise",      "arremise",
    "typeprod",      "flgcompos",      "flgprodauto",    "flgmarque",     "flgenprod",    "flgconsmat",
    "margeprod",     "flgpontbascule", "typemarge",      "reserve",       "numfactres",   "catbreserv",
    "delaireserve",  "flgverrou",      "intervalverrou", "observation",   "flag",         "flgvehicule",
    "catpayrem_id",  "minecheance",    "annulreserv",    "datenotime",    "cpnumero",     "flgnostock",
    "moderemise"};

// The select, the insert and the update are all built from Colonnes, so a column added there
// reaches the three of them. It then also needs a starting value in NouvelleCategorie, or a new
// category sends it as null.
QString SqlSelect() {
    QStringList champs{QStringLiteral("cf.id")};
    for (const char *nom : Colonnes) {
        // countcode is no column of the table: it is worked out from the mask, with ##### standing
        // in for a blank one. That is why it is absent from Colonnes and reaches neither the
        // insert nor the update.
        if (qstrcmp(nom, "fmtcode") == 0)
            champs << QStringLiteral(
                "compteur_lire(COALESCE(NULLIF(TRIM(cf.fmtcode), ''), '#####')) AS countcode");
        // A category without counter setting numbers with its counter: the page shows it so.
        champs << (qstrcmp(nom, "usecompteur") == 0
                       ? QStringLiteral("COALESCE(cf.usecompteur, true) AS usecompteur")
                       : QStringLiteral("cf.") + QLatin1String(nom));
    }
    return QStringLiteral("SELECT\r\n  ") + champs.join(QStringLiteral(",\r\n  ")) +
           QStringLiteral("\r\nFROM catfacture cf\r\nWHERE cf.id = :id\r\n");
}

// The parameter of a column; the account column holds no null, an account left empty is stored
// as an empty text.
QString Valeur(const char *ANom) {
    const QString p = QStringLiteral(":") + QLatin1String(ANom);
    return qstrcmp(ANom, "cpnumero") == 0 ? QStringLiteral("COALESCE(%1, '')").arg(p) : p;
}

// Names and values are added in the same loop, which keeps the two lists aligned. The key normally
// comes from SauverFiche; uuidv7() only serves when none was given, and RETURNING hands back the
// one used.
QString SqlInsert() {
    QStringList cols{QStringLiteral("id")}, vals{QStringLiteral("COALESCE(:id, uuidv7())")};
    for (const char *nom : Colonnes) {
        cols << QLatin1String(nom);
        vals << (qstrcmp(nom, "noeud") == 0
                     ? QStringLiteral("COALESCE(NULLIF(TRIM(:noeud), ''), public.get_current_noeud(), '001')")
                     : Valeur(nom));
    }
    return QStringLiteral("INSERT INTO catfacture (") + cols.join(QStringLiteral(", ")) +
           QStringLiteral(")\r\nVALUES (") + vals.join(QStringLiteral(", ")) +
           QStringLiteral(")\r\nRETURNING id");
}

// noeud is left out, so a saved category keeps the node it was created with. The modification time
// is the database server's, not the workstation's.
QString SqlUpdate() {
    QStringList sets;
    for (const char *nom : Colonnes)
        if (qstrcmp(nom, "noeud") != 0)
            sets << QLatin1String(nom) + QStringLiteral(" = ") + Valeur(nom);
    sets << QStringLiteral("datemodif = CURRENT_TIMESTAMP");
    return QStringLiteral("UPDATE catfacture SET\r\n  ") + sets.join(QStringLiteral(",\r\n  ")) +
           QStringLiteral("\r\nWHERE\r\n(id = :id)");
}

// The entries keep the order of AEntrees. For the production types this matters, because
// AfficherListes and ListeChange turn the position into the stored number and back.
void Remplir(TKvComboBox *ACombo, const QStringList &AEntrees) {
    ACombo->BeginUpdate();
    ACombo->ClearItems();
    for (const QString &e : AEntrees)
        ACombo->AddItem(e);
    ACombo->EndUpdate();
}

// Answers -1 when no entry carries the id, for example when the linked category no longer meets
// the list's conditions; the list then shows no choice and the field keeps its value.
int IndexDeGuid(const TKvComboBox *ACombo, const TGUID &AId) {
    for (int i = 0; i < ACombo->ItemCount(); ++i)
        if (GetComboItemGuid(ACombo, i) == AId)
            return i;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Design

TFrKvFicheCatFacture::TFrKvFicheCatFacture(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheCatFactureInfoParams>()), FSrc(&FCatFacture) {
    // No connection or statement is set yet: InitComponent brings them. Until then Construire may
    // bind controls by field name but has no row to read.
    FCatFacture.SetName(QStringLiteral("CatFacture"));
    FCatFacture.SetKeyFieldName(QStringLiteral("id"));
    Construire();
}

TFrKvFicheCatFacture::~TFrKvFicheCatFacture() = default;

// The names given to groups and items are more than labels: AjusterAffichage finds the elements by
// them in order to show or hide them. Renaming one here means renaming it in its table as well.
void TFrKvFicheCatFacture::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    root->SetDirection(ldTabbed);
    // The same control is passed twice, once as an editor and once as a widget. After this call
    // its value travels between screen and row without a handler.
    auto lier = [this](TCustomEdit *AEdit, QWidget *AWidget, const char *AChamp) {
        AWidget->setObjectName(QLatin1String(AChamp));
        AEdit->SetDataBinding(&FSrc, QLatin1String(AChamp));
    };
    auto caseACocher = [&](TLayoutGroup *AGroupe, const char *AItem, const QString &ATexte,
                           const char *AChamp) {
        auto *c = new TKvCheckBox;
        c->setText(ATexte);
        lier(c, c, AChamp);
        AGroupe->AddItem(QLatin1String(AItem), c)->SetShowCaption(false);
        return c;
    };
    // These lists are not bound to a field, because their position or attached id has to be
    // converted first. LoadInfo and AfficherListes select the entry, and ListeChange or
    // ChoixRemiseChange writes the choice back.
    auto liste = [](const char *ANom) {
        auto *c = new TKvComboBox;
        c->setObjectName(QLatin1String(ANom));
        return c;
    };

    // ---- Document
    TLayoutGroup *doc = root->AddGroup(QStringLiteral("tabDocument"), QStringLiteral("Document"));
    TLayoutGroup *cat = doc->AddGroup(QStringLiteral("grpCategorie"), QStringLiteral("Catégorie"));
    FCategorie = new Tkv7MruEdit;
    FCategorie->SetMajuscules(true);
    FCategorie->SetMaxLength(80);
    lier(FCategorie, FCategorie, "categorie");
    cat->AddItem(QStringLiteral("itmCategorie"), FCategorie, QStringLiteral("Catégorie"));
    FFlag = new Tkv7MruEdit;
    FFlag->SetMaxLength(20);
    FFlag->setToolTip(QStringLiteral("Filtre pour des requettes SQL"));
    lier(FFlag, FFlag, "flag");
    cat->AddItem(QStringLiteral("itmFlag"), FFlag, QStringLiteral("Ident"));
    FObservation = new TKvMemo;
    FObservation->setMaximumHeight(60);
    lier(FObservation, FObservation, "observation");
    cat->AddItem(QStringLiteral("itmObservation"), FObservation, QStringLiteral("Observ"));
    caseACocher(cat, "itmDateNoTime", QStringLiteral("Date document sans les heures"), "datenotime");

    TLayoutGroup *compteur = doc->AddGroup(QStringLiteral("grpCompteur"), QStringLiteral("Compteur"));
    FUseCompteur = caseACocher(compteur, "itmUseCompteur", CaptionCompteur, "usecompteur");
    // Only the object name changes here; the binding to usecompteur made by caseACocher stays in
    // place.
    FUseCompteur->setObjectName(QStringLiteral("cbUseCompteur"));
    TLayoutGroup *l1 = compteur->AddLigne(QStringLiteral("grpValeur"));
    FValeur = new TKvSpinEdit;
    FValeur->setObjectName(QStringLiteral("compteur"));
    FValeur->setDecimals(0);
    // Nine digits at most keep the value well inside the range of an int, which is how the row and
    // the save handle it. The field is left unbound so that ValeurChange can tell a typed value
    // from one that was read.
    FValeur->setRange(-999999999, 999999999);
    l1->AddItem(QStringLiteral("itmValeur"), FValeur, QStringLiteral("Valeur"));
    FFormat = new Tkv7MruEdit;
    FFormat->setObjectName(QStringLiteral("FmtCode"));
    FFormat->SetMaxLength(35);
    FFormat->setMinimumWidth(200);
    FFormat->setToolTip(QStringLiteral("Format du numéro du document"));
    l1->AddItem(QStringLiteral("itmFormat"), FFormat, QStringLiteral("Format"));
    TLayoutGroup *l2 = compteur->AddLigne(QStringLiteral("grpBoutons"));
    FRenumeroter = new QPushButton(QStringLiteral("Renuméroter les documents"));
    FRenumeroter->setObjectName(QStringLiteral("cxButton1"));
    FRenumeroter->setToolTip(QStringLiteral("Réorganiser les numéros de documents pour cette catégorie\r\nLa "
                                            "renumérotation va changer les numéros des documents pour cette "
                                            "catégorie"));
    // In a Qt dialog, Enter can press an auto-default button even from another field. Turning that
    // off here and on the next button keeps a keystroke from starting a change of document
    // numbers.
    FRenumeroter->setAutoDefault(false);
    l2->AddItem(QStringLiteral("itmRenumeroter"), FRenumeroter)->SetShowCaption(false);
    FUniformiser = new QPushButton(QStringLiteral("Uniformiser la numérotation"));
    FUniformiser->setObjectName(QStringLiteral("cxButton2"));
    FUniformiser->setToolTip(QStringLiteral(
        "Uniformiser la numérotation des documents à partir du format\r\nsans toucher au numéro d'origine"));
    FUniformiser->setAutoDefault(false);
    l2->AddItem(QStringLiteral("itmUniformiser"), FUniformiser)->SetShowCaption(false);

    TLayoutGroup *reserv = doc->AddGroup(QStringLiteral("grpReservation"), QStringLiteral("Réservation"));
    TLayoutGroup *l3 = reserv->AddLigne(QStringLiteral("grpDocAssoc"));
    FDocAssoc = liste("catbreserv");
    l3->AddItem(QStringLiteral("itmDocAssoc"), FDocAssoc, QStringLiteral("Doc. assoc"));
    FDelai = new TKvSpinEdit;
    FDelai->setDecimals(0);
    FDelai->setRange(0, 99999);
    FDelai->SetDisplayFormat(QStringLiteral("#,0"));
    lier(FDelai, FDelai, "delaireserve");
    l3->AddItem(QStringLiteral("itmDelai"), FDelai, QStringLiteral("Délai"));
    caseACocher(reserv, "itmAnnulReserv",
                QStringLiteral("Annulation de la réservation automatique apès expiration  du délai"),
                "annulreserv");
    caseACocher(reserv, "itmNumFactRes",
                QStringLiteral("Cocher la case si voulez garder le numéro du document de réservation dans le "
                               "document associé."),
                "numfactres");

    TLayoutGroup *ctl =
        doc->AddGroup(QStringLiteral("grpControlDocument"), QStringLiteral("Control document"));
    caseACocher(ctl, "itmCheckpoint", QStringLiteral("Vérification avant validation "), "flgcheckpoint");
    caseACocher(ctl, "itmBackup", QStringLiteral("Backup avant suppression"), "flgbackup");
    // The switch stays bound although it is hidden, so its value is still loaded and saved;
    // NouvelleCategorie sets it to true for a new category.
    LayoutBase()->FindItem(QStringLiteral("itmBackup"))->SetVisible(false);
    FVerrou =
        caseACocher(ctl, "itmVerrou", QStringLiteral("Document Verrouillé après validation"), "flgverrou");
    TLayoutGroup *l4 = ctl->AddLigne(QStringLiteral("grpIntervalle"));
    FIntervalle = new TKvSpinEdit;
    FIntervalle->setDecimals(0);
    FIntervalle->setRange(0, 100);
    lier(FIntervalle, FIntervalle, "intervalverrou");
    l4->AddItem(QStringLiteral("itmIntervalle"), FIntervalle, QStringLiteral("Intervalle de verrouiillage"));
    l4->AddItem(QStringLiteral("itmJours"), new QLabel(QStringLiteral("Jours")))->SetShowCaption(false);
    FMarques = liste("flgmarque");
    Remplir(FMarques, R::Marques());
    ctl->AddItem(QStringLiteral("itmMarques"), FMarques, QStringLiteral("Marques"));
    caseACocher(ctl, "itmStkNegatif", QStringLiteral("Stock négatif autorisé"), "flgstknegatif");
    auto *echeance = new TKvCalcEdit;
    echeance->SetDisplayFormat(QStringLiteral("#,0.00"));
    lier(echeance, echeance, "minecheance");
    ctl->AddItem(QStringLiteral("itmMinEcheance"), echeance, QStringLiteral("Montant échéancier"));

    TLayoutGroup *fisc = doc->AddGroup(QStringLiteral("grpFiscalite"), QStringLiteral("Fiscalité"));
    TLayoutGroup *l5 = fisc->AddLigne(QStringLiteral("grpFiscalite1"));
    caseACocher(l5, "itmTva", QStringLiteral("Factures avec TVA ?"), "flgtva");
    caseACocher(l5, "itmTaxe", QStringLiteral("Factures avec taxe ?"), "flgtaxe");
    TLayoutGroup *l6 = fisc->AddLigne(QStringLiteral("grpFiscalite2"));
    caseACocher(l6, "itmTimbre", QStringLiteral("Factures avec timbre?"), "flgtimbre");
    caseACocher(l6, "itmCa", QStringLiteral("Déclaration fiscale ?"), "flgca");

    TLayoutGroup *prodAuto =
        doc->AddGroup(QStringLiteral("grpProductionAuto"), QStringLiteral("Production auto"));
    FGenProd =
        caseACocher(prodAuto, "itmGenProd", QStringLiteral("Génère une production Auto ?"), "flgenprod");
    FCatProd = liste("catprod");
    prodAuto->AddItem(QStringLiteral("itmCatProd"), FCatProd, QStringLiteral("Production"));

    TLayoutGroup *divers = doc->AddGroup(QStringLiteral("grpClientDivers"), QStringLiteral("Client divers"));
    caseACocher(divers, "itmCliDivers", QStringLiteral("Utilisation tiers génériques?"), "flgclidivers");

    // ---- Control
    TLayoutGroup *control = root->AddGroup(QStringLiteral("tabControl"), QStringLiteral("Control"));
    TLayoutGroup *prix = control->AddGroup(QStringLiteral("grpPrix"), QStringLiteral("Prix"));
    caseACocher(prix, "itmPuAchat", QStringLiteral("Mise à jour des prix d'achat"), "flgpuachat");
    TLayoutGroup *l7 = prix->AddLigne(QStringLiteral("grpMarge"));
    caseACocher(l7, "itmMarge", QStringLiteral("Affichage de la marge bénéficiaire"), "flgmarge");
    FTypeMarge = liste("typemarge");
    Remplir(FTypeMarge, R::TypesMarge());
    l7->AddItem(QStringLiteral("itmTypeMarge"), FTypeMarge, QStringLiteral("Type marge"));
    TLayoutGroup *l8 = prix->AddLigne(QStringLiteral("grpTtc"));
    caseACocher(l8, "itmPuTtc", QStringLiteral("Prix déclaré en TTC ? "), "flgputtc");
    auto *arrondi = new TKvSpinEdit;
    arrondi->setDecimals(0);
    arrondi->setRange(-1, 16);
    lier(arrondi, arrondi, "arrondi");
    l8->AddItem(QStringLiteral("itmArrondi"), arrondi, QStringLiteral("Arrondi"));

    FRemise = control->AddGroup(QStringLiteral("grpRemiseArticles"), CaptionRemise);
    const QString options[3] = {
        QStringLiteral("Catégorie remises articles clients désactivée"),
        QStringLiteral("Catégorie remises articles clients activée avec choix dans editeur doc"),
        QStringLiteral(
            "Catégorie remises articles clients activée avec cat par défaut (pas de choix possible)")};
    // Button i stands for moderemise i - 1: the first stores -1 (disabled), the second 0 (chosen
    // in the document editor), the third 1 (imposed category). AjusterAffichage applies the same
    // shift when it checks the buttons.
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(options[i]);
        b->setObjectName(QStringLiteral("catartrem_%1").arg(i));
        FOptionsRemise[i] = b;
        FRemise->AddItem(QStringLiteral("itmRemise%1").arg(i), b)->SetShowCaption(false);
        // Qt emits clicked for a user's click but not for setChecked, so refreshing the buttons
        // from the row does not come back here. Exceptions are caught inside the slot because they
        // must not travel through Qt's event handling.
        connect(b, &QRadioButton::clicked, this, [this, i] {
            try {
                RemiseChoisie(i - 1);
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        });
    }
    FChoisir = liste("catartclirem");
    FRemise->AddItem(QStringLiteral("itmChoisir"), FChoisir, QStringLiteral("choisir"));

    TLayoutGroup *remHt =
        control->AddGroup(QStringLiteral("grpRemisesTotalHT"), QStringLiteral("Remises Total HT"));
    caseACocher(remHt, "itmRemiseHt", QStringLiteral("Remise globale sur la facture"), "flgremisetht");
    caseACocher(remHt, "itmTRemise", QStringLiteral("Remise transférée -> prix remisé"), "tremise");
    caseACocher(remHt, "itmArRemise", QStringLiteral("Remise calculée avec arrondi"), "arremise");
    TLayoutGroup *vehic = control->AddGroup(QStringLiteral("grpVehicules"), QStringLiteral("Véhicules"));
    caseACocher(vehic, "itmVehicule", QStringLiteral("Gestion des véhicules"), "flgvehicule");
    TLayoutGroup *compta =
        control->AddGroup(QStringLiteral("grpComptabilite"), QStringLiteral("Comptabilité"));
    FCompte = new Tkv7DBPopupEditComptable;
    FCompte->setMaxLength(50);
    lier(FCompte, FCompte, "cpnumero");
    compta->AddItem(QStringLiteral("itmCpNumero"), FCompte, QStringLiteral("Compta Compte"));
    TLayoutGroup *choix = control->AddGroup(QStringLiteral("grpChoixArticles"),
                                            QStringLiteral("Choix des articles dans un document"));
    caseACocher(choix, "itmNoStock", QStringLiteral("Liste des articles sans stock (plus rapide)"),
                "flgnostock");

    // ---- Production
    TLayoutGroup *production = root->AddGroup(QStringLiteral("tabProduction"), QStringLiteral("Production"));
    TLayoutGroup *prod = production->AddGroup(QStringLiteral("grpProduction"), QStringLiteral("Production"));
    FTypeProd = liste("typeprod");
    Remplir(FTypeProd, R::TypesProduction());
    prod->AddItem(QStringLiteral("itmTypeProd"), FTypeProd, QStringLiteral("Type production"));
    TLayoutGroup *param =
        production->AddGroup(QStringLiteral("grpParamProduction"), QStringLiteral("Paramètres production"));
    caseACocher(param, "itmCompos", QStringLiteral("Fiche de production ouverte (sans fiche de composition)"),
                "flgcompos");
    caseACocher(param, "itmProdAuto", QStringLiteral("Production  auto au moment de la vente"),
                "flgprodauto");
    caseACocher(param, "itmConsMat", QStringLiteral("Consommation de matière uniquement ?"), "flgconsmat");
    auto *marge = new TKvCalcEdit;
    marge->SetDisplayFormat(QStringLiteral(",0.00%;-,0.00%"));
    lier(marge, marge, "margeprod");
    param->AddItem(QStringLiteral("itmMargeProd"), marge, QStringLiteral("Marge"));

    // Events.
    FCatFacture.AfterInsert = [this](TDataSet *) { NouvelleCategorie(); };
    // A throw in AvantPost stops the post, which makes this the last point where the discount mode
    // and its category can be brought into agreement.
    FCatFacture.BeforePost = [this](TDataSet *) { AvantPost(); };
    // The window's grid moves between the page's rows: each shows its own switches.
    FCatFacture.AfterScroll = [this](TDataSet *) {
        // Actualiser opens the dataset under the change guard and calls LoadInfo itself, so the
        // scrolls it causes are skipped here. Only a move made afterwards refreshes the page.
        if (flgDataChg())
            return;
        LoadInfo();
        AjusterAffichage();
    };
    FFormat->OnEditValueChanged = [this](QObject *) { FormatChange(); };
    FValeur->OnEditValueChanged = [this](QObject *) { ValeurChange(); };
    FUseCompteur->OnEditValueChanged = [this](QObject *) { UseCompteurChange(); };
    // The four edits using this handler are bound, so there is nothing to write to the row; only
    // the display is worked out again, and not while the program itself is filling the page.
    auto ajuster = [this](QObject *) {
        if (!flgDataChg())
            AjusterAffichage();
    };
    FDelai->OnEditValueChanged = ajuster;
    FGenProd->OnEditValueChanged = ajuster;
    FVerrou->OnEditValueChanged = ajuster;
    FIntervalle->OnEditValueChanged = ajuster;
    FChoisir->OnEditValueChanged = [this](QObject *) { ChoixRemiseChange(); };
    for (TKvComboBox *c : {FDocAssoc, FCatProd, FMarques, FTypeMarge, FTypeProd})
        c->OnEditValueChanged = [this, c](QObject *) { ListeChange(c); };
    // Both actions answer a bool that a click has no use for, so it is dropped. An exception is
    // handed to ErrorSink instead of leaving the slot.
    auto bouton = [this](QPushButton *AB, bool (TFrKvFicheCatFacture::*AAction)()) {
        connect(AB, &QPushButton::clicked, this, [this, AAction] {
            try {
                (this->*AAction)();
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        });
    };
    bouton(FRenumeroter, &TFrKvFicheCatFacture::Renumeroter);
    bouton(FUniformiser, &TFrKvFicheCatFacture::Uniformiser);
}

void TFrKvFicheCatFacture::InitComponent() {
    FCatFacture.SetDatabase(GetFactDatabase());
    FCatFacture.SetSQL(SqlSelect());
    FCatFacture.SetSQLInsert(SqlInsert());
    FCatFacture.SetSQLUpdate(SqlUpdate());
    // The row is physically removed, not marked as deleted, so SupprimerFiche has to rule out
    // documents that still point to it beforehand.
    FCatFacture.SetSQLDelete(QStringLiteral("DELETE FROM catfacture\r\nWHERE\r\n(id = :id)\r\n"));
    // The name, the identifier and the mask each offer the distinct values already used by other
    // categories.
    FCategorie->SetSql(QStringLiteral(
        "SELECT DISTINCT CATEGORIE FROM CATFACTURE WHERE CATEGORIE IS NOT NULL ORDER BY CATEGORIE"));
    FFlag->SetSql(
        QStringLiteral("SELECT DISTINCT FLAG FROM CATFACTURE WHERE FLAG IS NOT NULL ORDER BY FLAG"));
    FFormat->SetSql(
        QStringLiteral("SELECT DISTINCT FMTCODE FROM CATFACTURE WHERE FMTCODE IS NOT NULL ORDER BY FMTCODE"));
    FCompte->Properties().SetDatabase(GetFactDatabase());
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TFrKvFicheCatFacture::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    GrpRoot()->SetItemIndex(0);
    // An empty id in the parameters is a normal case: Actualiser then starts a new category.
    Actualiser(InfoParams()->Id());
}

QString TFrKvFicheCatFacture::GetTitleNode() {
    return FCatFacture.Active() ? Champ("categorie")->AsString() : QString();
}

TField *TFrKvFicheCatFacture::Champ(const char *ANom) const {
    return FCatFacture.FieldByName(QLatin1String(ANom));
}

// Loads the category AId, or starts a new one when the id is empty or no longer found. It also
// serves as the reload after a save or a renumbering, so it closes the dataset first and resets
// the change marks at the end.
void TFrKvFicheCatFacture::Actualiser(const TGUID &AId) {
    {
        const TDataChgGuard g(CompteurDataChg());
        FCatFacture.Close();
        // The three lists are filled before the row is opened, because LoadInfo selects their
        // entries by id and would find nothing in an empty list.
        ChargerCategoriesRemise();
        ChargerListe(FDocAssoc, SqlReservation);
        ChargerListe(FCatProd, SqlProduction);
        FCatFacture.ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
        FCatFacture.Open();
        Champ("categorie")->SetRequired(true);
        // Append fires AfterInsert, so NouvelleCategorie has already filled the defaults when
        // typex is read below.
        if (AId.IsEmpty() || FCatFacture.IsEmpty())
            FCatFacture.Append();
        // The kind stored in the row wins over the one the page was opened with. AjusterAffichage
        // reads the kind from the parameters, so without this copy it would show the groups of the
        // wrong kind.
        const int genre = Champ("typex")->AsInteger();
        if (genre > 0 && InfoParams()->TypeX().value_or(0) != genre)
            InfoParams()->SetTypeX(genre);
        LoadInfo();
    }
    // The counter on screen is now the one just read, not a typed one. Without this reset the next
    // save would write it back as if the user had entered it.
    FValeurModifiee = false;
    SetModifiedByUser(false);
    AjusterAffichage();
}

// Entry 0 is the blank one, which AfficherListes selects for an empty key and which makes
// ListeChange clear the field. Unlike in ChargerCategoriesRemise, an error in the query is left to
// the caller.
void TFrKvFicheCatFacture::ChargerListe(TKvComboBox *ACombo, const QString &ASql) {
    ACombo->BeginUpdate();
    ACombo->ClearItems();
    ACombo->AddItem(QString()); // none chosen
    auto q = TKvPgSql::CreateRead(ASql, true);
    q->Execute();
    for (; !q->Eof(); q->Next())
        ACombo->AddItem(q->AsString(1), TGUIDItem(q->AsUuid(0)));
    ACombo->EndUpdate();
}

// No blank entry is added to this list, so a count above zero means that at least one discount
// category exists. AjusterAffichage relies on that to enable the discount group.
void TFrKvFicheCatFacture::ChargerCategoriesRemise() {
    const TDataChgGuard g(CompteurDataChg());
    FChoisir->BeginUpdate();
    FChoisir->ClearItems();
    // A failure leaves the categories read so far: the page stays usable without the rest.
    JournaliserEchec(QStringLiteral("TFrKvFicheCatFacture.ChargerCategoriesRemise"), [this] {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT id, CATEGORIE FROM CATPAYREM ORDER BY CATEGORIE"), true);
        q->Execute();
        for (; !q->Eof(); q->Next())
            FChoisir->AddItem(q->AsString(1), TGUIDItem(q->AsUuid(0)));
    });
    FChoisir->SetItemIndex(-1);
    FChoisir->EndUpdate();
}

// Fills the controls that have no binding from the current row. The guard makes their change
// handlers return at once; otherwise merely showing a row would put it into edit mode.
void TFrKvFicheCatFacture::LoadInfo() {
    if (!FCatFacture.Active())
        return;
    const TDataChgGuard g(CompteurDataChg());
    // The choice is cleared first so that a row without an imposed category does not keep showing
    // the one of the row before.
    FChoisir->SetItemIndex(-1);
    if (Champ("moderemise")->AsInteger() == 1 && !Champ("catpayrem_id")->IsNull())
        FChoisir->SetItemIndex(IndexDeGuid(FChoisir, Champ("catpayrem_id")->AsGuid()));
    FValeur->SetEditValue(Champ("countcode")->AsInteger());
    FFormat->SetEditValue(Champ("fmtcode")->AsString());
    AfficherListes();
}

void TFrKvFicheCatFacture::AfficherListes() {
    const TDataChgGuard g(CompteurDataChg());
    for (const auto &[combo, champ] : {std::pair{FDocAssoc, "catbreserv"}, std::pair{FCatProd, "catprod"}}) {
        const TGUID id = Champ(champ)->AsGuid();
        // Entry 0 says that no category is linked; -1 says that one is linked but not offered by
        // the list.
        combo->SetItemIndex(id.IsEmpty() ? 0 : IndexDeGuid(combo, id));
    }
    FMarques->SetItemIndex(R::IndexMarque(Champ("flgmarque")->AsBoolean()));
    // The stored number is turned into its text and the text into a position, so the order of the
    // list does not have to follow the numbers.
    FTypeMarge->SetItemIndex(R::TypesMarge().indexOf(R::TexteTypeMarge(Champ("typemarge")->AsInteger())));
    const int typeProd = Champ("typeprod")->AsInteger();
    // Stored values 1 to 3 become positions 0 to 2, so 2 selects the second entry. Anything else,
    // such as 0, leaves the list without a selection.
    FTypeProd->SetItemIndex(typeProd >= 1 && typeProd <= 3 ? typeProd - 1 : -1);
}

// Runs from AfterInsert and gives a new row its starting values. The insert names each column
// explicitly, so a field left null would be sent as null and would not take a default of the
// table.
void TFrKvFicheCatFacture::NouvelleCategorie() {
    const TDataChgGuard g(CompteurDataChg());
    const int genre = InfoParams()->TypeX().value_or(0);
    Champ("noeud")->SetAsString(CC::NoeudEffectif({}, InfoUserDossier()->noeud()));
    Champ("typex")->SetAsInteger(genre);
    // The row's own mask is still blank at this point, so the search falls through to the mask of
    // the kind. The counter read just below belongs to that same mask, so the two agree on screen.
    const QString format = FormatNumero(QString()); // the kind's mask
    Champ("fmtcode")->SetAsString(format);
    Champ("countcode")->SetAsInteger(LireCompteur(format));
    Champ("arrondi")->SetAsInteger(-1);
    Champ("moderemise")->SetAsInteger(-1);
    Champ("catpayrem_id")->Clear();
    Champ("typeprod")->SetAsInteger(1);
    Champ("usecompteur")->SetAsBoolean(true);
    Champ("flgbackup")->SetAsBoolean(true);
    for (const char *nom :
         {"flgca",         "flgtva",         "flgtaxe",    "flgtimbre",   "flgremisetht", "flgputtc",
          "flgstknegatif", "flgmarge",       "tremise",    "arremise",    "flgpuachat",   "flgcheckpoint",
          "flgsaveonly",   "flgclidivers",   "flgcompos",  "flgprodauto", "flgmarque",    "flgenprod",
          "flgconsmat",    "flgpontbascule", "numfactres", "flgverrou",   "flgvehicule",  "datenotime",
          "annulreserv",   "flgnostock"})
        Champ(nom)->SetAsBoolean(false);
    for (const char *nom :
         {"numcompt", "typemarge", "reserve", "delaireserve", "intervalverrou", "distribcharg"})
        Champ(nom)->SetAsInteger(0);
    for (const char *nom : {"margeprod", "minecheance"})
        Champ(nom)->SetAsFloat(0);
    // No production category chosen yet (the link is a key).
    Champ("catprod")->Clear();
    // The guard has silenced the handlers while the fields were set, so the unbound controls are
    // brought up to date here.
    LoadInfo();
    AjusterAffichage();
}

// SauverFiche uses this to skip its completion and mask check on a new page nobody has touched,
// and SupprimerFiche to skip its search for documents.
bool TFrKvFicheCatFacture::isEmpty() const {
    // The defaults of a new row are the program's, never the user's.
    return FCatFacture.Active() && FCatFacture.State() == dsInsert && !ModifiedByUser();
}

QString TFrKvFicheCatFacture::NoeudCategorie() const {
    const QString ligne = FCatFacture.Active() ? Champ("noeud")->AsString() : QString();
    return CC::NoeudEffectif(ligne, InfoUserDossier()->noeud());
}

// Offers the candidates in order: the mask given, the one in the row, the one of the kind if it
// can number, then #####. Callers pass an empty text when they want the mask of the current row.
QString TFrKvFicheCatFacture::FormatNumero(const QString &AFormat) const {
    const QString ligne = FCatFacture.Active() ? Champ("fmtcode")->AsString() : QString();
    // A kind without a mask answers a text without digits, which could number nothing.
    const QString masque = TMetadataRegistry::GetInstance()->GetDocMask(InfoParams()->TypeX().value_or(0));
    return CC::FormatEffectif(AFormat, ligne, R::MasqueValide(masque) ? masque : QString(),
                              QStringLiteral("#####"));
}

// Answers the counter that belongs to a mask, or 0 when the query gives no row. Another mask can
// mean another counter, which is why a change of format has to read it again.
int TFrKvFicheCatFacture::LireCompteur(const QString &AFormat) const {
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT compteur_lire(:fmtcode)"), true);
    q->ParamByName(QStringLiteral("fmtcode"))->SetAsString(FormatNumero(AFormat));
    q->Execute();
    return q->Eof() ? 0 : q->AsInt32(0);
}

bool TFrKvFicheCatFacture::EnCours() const {
    return FCatFacture.State() == dsEdit || FCatFacture.State() == dsInsert;
}

// Has to come before a field is written. A row being inserted stays in that state, so SauverFiche
// can still recognise it as new and give it a key.
void TFrKvFicheCatFacture::PasserEnEdition() {
    if (!EnCours())
        FCatFacture.Edit();
}

// Copies a kind changed in the parameters into the row and marks the page as modified. When both
// already agree, as after the copy made in Actualiser, nothing is written or marked.
void TFrKvFicheCatFacture::TypeXChange() {
    if (!FCatFacture.Active() || !InfoParams()->TypeX().has_value())
        return;
    const int genre = *InfoParams()->TypeX();
    if (genre == Champ("typex")->AsInteger())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        PasserEnEdition();
        Champ("typex")->SetAsInteger(genre);
    }
    SetModifiedByUser(true);
}

void TFrKvFicheCatFacture::AvantPost() {
    // An imposed discount without its category refuses the post. In the other modes a category
    // left over from before is dropped, so the key is only ever stored together with mode 1.
    if (Champ("moderemise")->AsInteger() == 1) {
        if (Champ("catpayrem_id")->IsNull())
            throw Exception(R::MessageRemiseImposee());
    } else if (!Champ("catpayrem_id")->IsNull()) {
        Champ("catpayrem_id")->Clear();
    }
}

// ---------------------------------------------------------------------------------------------
// What the page shows

bool TFrKvFicheCatFacture::DroitModification() const {
    // A read-only page settles the question before any rights are asked for. Otherwise the answer
    // depends on the user's access to this very category, or to an empty id while the dataset is
    // closed.
    if (const_cast<TFrKvFicheCatFacture *>(this)->Getreadonly())
        return false;
    const TGUID id = FCatFacture.Active() ? Champ("id")->AsGuid() : TGUID();
    return GetAccessCompe(TCT_DOCUMENT, id).Attrib & 2;
}

// Brings visibility, captions and enabled states in line with the row; it changes no field, so it
// can be called after any edit. The rules themselves are in CatFactureRegles, fed with the kind,
// the discount mode and the lock settings, or with neutral values while the dataset is closed.
void TFrKvFicheCatFacture::AjusterAffichage() {
    const int genre = InfoParams()->TypeX().value_or(0);
    const bool actif = FCatFacture.Active();
    const int mode = actif ? Champ("moderemise")->AsInteger() : -1;
    const R::TAffichage a = R::Affichage(genre, mode, actif && Champ("flgverrou")->AsBoolean(),
                                         actif ? Champ("intervalverrou")->AsInteger() : 0);
    TLayoutControl *l = LayoutBase();
    // Groups the changes up to EndUpdate, so the layout is not worked out again for each element.
    l->BeginUpdate();
    const std::pair<const char *, bool> visibles[] = {{"tabProduction", a.Production},
                                                      {"grpFiscalite", a.Fiscalite},
                                                      {"tabControl", a.Control},
                                                      {"grpProductionAuto", a.ProductionAuto},
                                                      {"grpRemiseArticles", a.RemiseArticles},
                                                      {"itmPuAchat", a.MajPrixAchat},
                                                      {"grpMarge", a.Marge},
                                                      {"grpReservation", a.Reservation},
                                                      {"grpVehicules", a.Vehicules},
                                                      {"itmMarques", a.Marques},
                                                      {"grpClientDivers", a.ClientDivers},
                                                      {"itmStkNegatif", a.StockNegatif},
                                                      {"itmMinEcheance", a.MontantEcheancier},
                                                      {"itmChoisir", a.ChoixRemise},
                                                      {"grpIntervalle", a.IntervalleVerrou},
                                                      {"itmVerrou", a.Verrou}};
    for (const auto &[nom, visible] : visibles)
        l->FindElement(QLatin1String(nom))->SetVisible(visible);
    // Without any discount category the group stays visible but disabled, and its caption tells
    // the user what to define first.
    const bool remise = a.RemiseArticles && FChoisir->ItemCount() > 0;
    FRemise->SetEnabled(remise);
    FRemise->SetCaption(remise ? CaptionRemise : CaptionRemiseSansCategorie);
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker b(FOptionsRemise[i]);
        // Qt will not uncheck the checked button of an exclusive set, so exclusivity is lifted
        // while the state is copied. With mode 0 only the second button ends up checked; with a
        // mode outside -1 to 1 none does.
        FOptionsRemise[i]->setAutoExclusive(false);
        FOptionsRemise[i]->setChecked(mode == i - 1);
        FOptionsRemise[i]->setAutoExclusive(true);
    }
    // Without the counter, the value comes from the documents at the save, so typing one is
    // disabled and the caption describes that search instead.
    const bool compteur = FUseCompteur->isChecked();
    const QString texte = compteur ? CaptionCompteur : CaptionRecherche;
    FUseCompteur->setText(texte);
    FUseCompteur->setToolTip(texte);
    FValeur->setEnabled(compteur);
    const bool droit = DroitModification();
    FRenumeroter->setEnabled(droit);
    FUniformiser->setEnabled(droit);
    l->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// What the user does

void TFrKvFicheCatFacture::FormatChange() {
    if (flgDataChg() || !FCatFacture.Active())
        return;
    const QString format = FFormat->Text().trimmed();
    if (format.isEmpty())
        return; // a blank mask keeps the one before until the save
    // The new counter value is shown under the guard, so ValeurChange ignores it and it does not
    // pass for a value typed by the user.
    const TDataChgGuard g(CompteurDataChg());
    PasserEnEdition();
    Champ("fmtcode")->SetAsString(format);
    const int valeur = LireCompteur(format);
    Champ("countcode")->SetAsInteger(valeur);
    FValeur->SetEditValue(valeur);
}

void TFrKvFicheCatFacture::ValeurChange() {
    if (flgDataChg() || !FCatFacture.Active())
        return;
    // Remembers that the value came from the user; EnregistrerCompteur moves the real counter only
    // when this is set.
    FValeurModifiee = true;
    FixerCompteur(R::ValeurCompteur(FValeur->value()));
}

// Changes only the value held in the row. The counter in the database moves after the save,
// through the routine of the same name in CompteurCategorie.
void TFrKvFicheCatFacture::FixerCompteur(int AValeur) {
    const TDataChgGuard g(CompteurDataChg());
    PasserEnEdition();
    Champ("countcode")->SetAsInteger(AValeur);
}

void TFrKvFicheCatFacture::UseCompteurChange() {
    if (flgDataChg())
        return;
    // Switching the counter off drops a typed value: after typing 50 and unticking the box, the
    // value read from the database is shown again and the 50 is forgotten.
    if (!FUseCompteur->isChecked() && FCatFacture.Active()) {
        const TDataChgGuard g(CompteurDataChg());
        PasserEnEdition();
        const int valeur = LireCompteur(QString());
        Champ("countcode")->SetAsInteger(valeur);
        FValeur->SetEditValue(valeur);
        FValeurModifiee = false;
    }
    AjusterAffichage();
}

// AMode is the clicked button's index minus one. Mode and category are written together, so the
// row does not keep a category that its mode has no use for.
void TFrKvFicheCatFacture::RemiseChoisie(int AMode) {
    if (flgDataChg() || !FCatFacture.Active())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        PasserEnEdition();
        Champ("moderemise")->SetAsInteger(AMode);
        if (AMode == 1) {
            // Imposing a category with none selected takes the first of the list, which spares the
            // user the refusal in AvantPost. If the list is empty the key stays null and the save
            // is refused there.
            if (FChoisir->ItemIndex() < 0 && FChoisir->ItemCount() > 0)
                FChoisir->SetItemIndex(0);
            const TGUID id = GetComboGuid(FChoisir);
            if (id.IsEmpty())
                Champ("catpayrem_id")->Clear();
            else
                Champ("catpayrem_id")->SetAsGuid(id);
        } else {
            Champ("catpayrem_id")->Clear();
        }
    }
    // The radio buttons have no binding, so the change has to be reported by hand; a read-only
    // page is not marked.
    if (!Getreadonly())
        SetModifiedByUser(true);
    AjusterAffichage();
}

void TFrKvFicheCatFacture::ChoixRemiseChange() {
    if (flgDataChg() || !FCatFacture.Active())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        PasserEnEdition();
        const TGUID id = GetComboGuid(FChoisir);
        if (id.IsEmpty())
            Champ("catpayrem_id")->Clear();
        else
            Champ("catpayrem_id")->SetAsGuid(id);
    }
    AjusterAffichage();
}

// Serves the five lists without a binding and converts each choice in its own way: an id for the
// linked categories, a flag for the brands, a number for the margin and production types.
void TFrKvFicheCatFacture::ListeChange(TKvComboBox *ACombo) {
    if (flgDataChg() || !FCatFacture.Active())
        return;
    const TDataChgGuard g(CompteurDataChg());
    PasserEnEdition();
    if (ACombo == FDocAssoc || ACombo == FCatProd) {
        TField *f = Champ(ACombo == FDocAssoc ? "catbreserv" : "catprod");
        const TGUID id = GetComboGuid(ACombo);
        if (id.IsEmpty())
            f->Clear();
        else
            f->SetAsGuid(id);
    } else if (ACombo == FMarques) {
        Champ("flgmarque")->SetAsBoolean(R::ValeurMarque(FMarques->ItemIndex()));
        // The entry is selected again from the stored flag, so the list shows what the row holds
        // even if nothing was selected.
        FMarques->SetItemIndex(R::IndexMarque(Champ("flgmarque")->AsBoolean()));
    } else if (ACombo == FTypeMarge) {
        Champ("typemarge")->SetAsInteger(R::IndexTypeMarge(FTypeMarge->Text()));
    } else if (ACombo == FTypeProd) {
        // Position plus one gives the stored number, so the third entry stores 3. With no
        // selection, -1 is raised to 0 and stored as 1, the same value a new category starts with.
        Champ("typeprod")->SetAsInteger(std::max(0, FTypeProd->ItemIndex()) + 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Saving

void TFrKvFicheCatFacture::EnregistrerCompteur(int AValeur) {
    // Called once the row is saved, and takes one of two ways: a category using the counter sets
    // it from the typed value, if there is one; any other has it brought in line with the numbers
    // of its documents.
    const QString format = FormatNumero(QString());
    if (Champ("usecompteur")->AsBoolean()) {
        // The counter is set only when the user gave a value: writing back the value read at
        // opening would take back the numbers drawn since by other workstations.
        if (FValeurModifiee)
            CC::FixerCompteur(format, AValeur);
        return;
    }
    const TGUID id = Champ("id")->AsGuid();
    if (id.IsEmpty())
        return;
    // The counter brought in line is the one the numbering draws from and the page reads: the
    // connection's current node's, whichever node made the category.
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral(
            "SELECT COALESCE(MAX(sync_code_format(  public.get_current_noeud(),   :fmtcode,   f.numfact,   "
            "COALESCE((SELECT "
            "m.tag FROM magazin m WHERE m.id = f.mag_id), ''),   COALESCE(f.datefact, f.datecreation, "
            "CURRENT_TIMESTAMP))), 0) FROM facture f WHERE f.codecat_id = :codecat_id   AND "
            "(public.get_current_period_id() IS NULL\r\n      OR f.codeperiode_id = "
            "public.get_current_period_id())   AND f.datesuppression IS NULL"),
        true);
    // The statement is a SELECT but runs on a write connection, because the function it calls for
    // each document updates the counter. MAX only folds the results into one row. Deleted
    // documents are left out, as are those of other periods when a period is current.
    q->ParamByName(QStringLiteral("fmtcode"))->SetAsString(format);
    q->ParamByName(QStringLiteral("codecat_id"))->SetAsGuid(id);
    q->Execute();
}

bool TFrKvFicheCatFacture::SupprimerFiche() {
    // Documents keep their category by id: deleting a category still in use would leave them
    // without numbering, rights or layout.
    if (FCatFacture.Active() && !isEmpty() && FCatFacture.State() != dsInsert) {
        // The search has no condition on datesuppression, so a document that is only marked as
        // deleted also keeps its category from being removed.
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM facture WHERE codecat_id = :id)"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(Champ("id")->AsGuid());
        q->ExecOneRow();
        if (q->AsBoolean(0)) {
            Prompts::ShowError(QStringLiteral(
                "Cette catégorie est utilisée par des documents : elle ne peut pas être supprimée."));
            return false;
        }
    }
    return TFrBaseFiche::SupprimerFiche();
}

// Completes the row, has the base class store it, then handles the counter and reloads, in that
// order. False means the save did not go through; an untouched new page skips the completion and
// is left to the base class.
bool TFrKvFicheCatFacture::SauverFiche() {
    if (!FCatFacture.Active())
        return false;
    // A value still being typed in "Valeur" counts.
    if (FValeur->hasFocus()) {
        // A spin box may not have taken over the text still being typed, for instance when the
        // save is started from the keyboard. Reading it now and comparing it with the row avoids
        // marking an unchanged value as typed.
        FValeur->interpretText();
        if (R::ValeurCompteur(FValeur->value()) != Champ("countcode")->AsInteger() && !isEmpty())
            ValeurChange();
    }
    if (EnCours() && !isEmpty()) {
        const TDataChgGuard g(CompteurDataChg());
        // Pushes what the bound editors still hold into the row first, so that the checks below
        // see the latest input.
        FCatFacture.UpdateRecord();
        CC::ViderNomBlanc(Champ("categorie"));
        if (FCatFacture.State() == dsInsert && Champ("id")->AsGuid().IsEmpty()) {
            // The key is made here rather than by the insert, so it is known before the post. The
            // dataset's parameter gets it too, since it was opened with an empty id and would not
            // find the new row when read again.
            const TGUID cle = CC::NouvelleCle();
            Champ("id")->SetAsGuid(cle);
            FCatFacture.ParamByName(QStringLiteral("id"))->SetAsGuid(cle);
        }
        if (Champ("noeud")->AsString().trimmed().isEmpty())
            Champ("noeud")->SetAsString(NoeudCategorie());
        if (Champ("fmtcode")->AsString().trimmed().isEmpty())
            Champ("fmtcode")->SetAsString(FormatNumero(QString()));
        // The numbering cannot find a free number with a mask that has no digit of the counter.
        if (!R::MasqueValide(Champ("fmtcode")->AsString())) {
            FInfo->flgError = true;
            Prompts::ShowError(R::MessageMasqueInvalide());
            return false;
        }
    }
    // The value typed, before the row is read back with the counter as it stands.
    const int valeur = Champ("countcode")->AsInteger();
    // Both signs of failure are tested, the answer and the error flag, so the counter is not
    // touched after a save that went wrong.
    if (!TFrBaseFiche::SauverFiche() || FInfo->flgError)
        return false;
    const TGUID id = Champ("id")->AsGuid();
    if (id.IsEmpty())
        return true;
    try {
        FInfo->SetId(id);
        // The counter comes before the reload, so the page shows it as it stands after the change.
        // An error in either step is displayed and answered like a failed save.
        EnregistrerCompteur(valeur);
        Actualiser(id);
    } catch (const std::exception &e) {
        FInfo->flgError = true;
        ShowError(e, QStringLiteral("TFrKvFicheCatFacture.SauverFiche"));
        return false;
    }
    return true;
}

// Describes the operation as a set of callbacks and leaves its steps to the shared routine. The
// callbacks capture this page and call its own methods, so saving and reloading work just as they
// do from the page.
bool TFrKvFicheCatFacture::Recoder(const QString &ASql, const QString &AQuestion) {
    CC::TRecodage r;
    r.LectureSeule = !DroitModification();
    // Three signs are combined, because changes can sit in the page, in rows not yet sent, or in a
    // row still being edited.
    r.ModificationsEnCours = [this] {
        return ModifiedByUser() || FCatFacture.ChangeCount() > 0 || EnCours();
    };
    r.Sauver = [this] {
        // SauverFiche sets the error flag but does not reset it, so an old failure would otherwise
        // make this save look failed. Success also requires that the row has left edit mode.
        FInfo->flgError = false;
        SauverFiche();
        return !FInfo->flgError && !EnCours();
    };
    // The id is fetched when asked for, not now: a category that is still new only receives its
    // key during the save.
    r.Categorie = [this] { return FCatFacture.Active() ? Champ("id")->AsGuid() : TGUID(); };
    r.Question = AQuestion;
    r.Sql = ASql;
    // Must match the parameter name written in the statements of Renumeroter and Uniformiser.
    r.ParamCategorie = QStringLiteral("CATFACT");
    r.Actualiser = [this](const TGUID &AId) { Actualiser(AId); };
    return CC::Recoder(r);
}

bool TFrKvFicheCatFacture::Renumeroter() {
    return Recoder(QStringLiteral("SELECT RECALCULNUMFACT(:CATFACT)"), QuestionRenumeroter);
}

// Unlike Renumeroter, this applies the format to the documents while keeping their original
// number, as the button's hint tells the user.
bool TFrKvFicheCatFacture::Uniformiser() {
    return Recoder(QStringLiteral("SELECT AJUSTNUMFACT(:CATFACT)"), QuestionUniformiser);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheCatFacture::TFoKvFicheCatFacture(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(Titre);
    resize(1000, 680);
    SetFormStyle(fsNormal);
}

TFoKvFicheCatFacture::~TFoKvFicheCatFacture() = default;

// The parameters are ignored: the same page serves each kind of document, and AjusterAffichage
// makes the difference.
TFrBaseFicheClass TFoKvFicheCatFacture::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvFicheCatFacture>();
}

void TFoKvFicheCatFacture::Loaded() {
    TFoBase::Loaded();
    // The window's list works on the page's own data source, so moving in it moves FCatFacture and
    // reaches its AfterScroll handler. FDisposition receives the buttons that are set up below.
    DisposerFenetreCategories(*this, FicheFrame()->Source(), {{"categorie", "Catégorie", true}}, false,
                              QString(), FDisposition);
    FDisposition.Ajouter->setToolTip(QStringLiteral("Ajouter une nouvelle catégorie document"));
    FDisposition.Supprimer->setToolTip(QStringLiteral("Effacer une catégorie document"));
    connect(FDisposition.Ajouter, &QPushButton::clicked, this, [this] {
        try {
            AjouterClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    connect(FDisposition.Supprimer, &QPushButton::clicked, this, [this] {
        try {
            SupprimerClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
}

void TFoKvFicheCatFacture::AjouterClick() {
    FicheFrame()->AjouterFiche();
}

void TFoKvFicheCatFacture::SupprimerClick() {
    FicheFrame()->SupprimerFiche();
}

namespace {
const TInscription gInscription([] {
    // Taken together, the three lists name each number from 1 to 33 exactly once. A further number
    // has to be added to one of them to be tied to this page.
    InscrirePage(PageClasseOf<TFrKvFicheCatFacture>(), TSD_DOCUMENT,
                 {1, 2, 3, 4, 5, 6, 7, 29, 30, 10, 26, 31});
    InscrirePage(PageClasseOf<TFrKvFicheCatFacture>(), TSD_DOCUMENT, {8, 9, 11, 12, 13, 14, 15});
    InscrirePage(PageClasseOf<TFrKvFicheCatFacture>(), TSD_DOCUMENT,
                 {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 32, 33});
    InscrireFenetre("{B82F6EC2-ED98-4762-BF73-84BBE342F8B2}", FormeClasseOf<TFoKvFicheCatFacture>(),
                    InfoParamsClassOf<TFicheCatFactureInfoParams>(), true);
});
} // namespace
