/*
 * Builds the main window's ribbon once from static tables of tabs, groups and buttons, then
 * refills and filters it for the open dossier. Creer makes one item per name, however many bars
 * show it, so hiding or filling an item acts on all its places. Reconstruire runs the refresh in a
 * fixed order: empty the sub-menus, show everything, apply the rights, fill the menus, then hide
 * what stayed empty. The period and session handlers do nothing while flgDataChg is above zero,
 * which is how the code changes those combos itself. ActionAccessible reads the visibility the
 * last refresh left.
 */
#include "shell/MainRibbon.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/FrameRoutines.h"
#include "framework/MenuFillers.h"
#include "kit/ActionIcons.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/prompts/Prompts.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/theme/Theme.h"
#include "shell/AccessRibbon.h"
#include "shell/ActionsRegistry.h"
#include "shell/VelmorAction.h"

#include <QtGui/QIcon>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

namespace {

// Kinds of component: B large button, b small button, S sub-menu, L list of strings, K check
// button, C combo whose entries carry objects (period, session), c plain combo.
struct TComposant {
    // The key of the item. Item() looks it up without regard to case, and LoadCatMenus repeats the
    // sub-menu names in its own tables, so a rename here must be carried there too or the lookup
    // gives null.
    const char *Nom;
    // Read only when the name is met for the first time; a later entry with another letter changes
    // nothing. BtConnectedUsers is created as 'B' for barMonitor and stays a large button although
    // the application menu asks for 'b'.
    char Genre;
};

// One bar and the ribbon group that wraps it. Barre is the name code can test, as Creer does for
// barDataBase; Titre is only the caption.
struct TGroupe {
    const char *Barre;
    const char *Titre;
    std::initializer_list<TComposant> Composants;
};

// One tab. Nom is also the key for TabByName: TabContratLocation and TabCessions must keep their
// names, or the extra conditions at the end of AppliquerVisibilite no longer find them.
struct TOnglet {
    const char *Nom;
    const char *Titre;
    // Compared letter for letter with the resource's categories, and not always equal to Titre:
    // the tab "Contrôle de gestion" uses "Controle cessions utilisateurs". A different accent or
    // capital would append a new category instead of joining the existing one.
    const char *Categorie; // the rights category of the tab's buttons that the resource omits
    std::initializer_list<TGroupe> Groupes;
};

// The ribbon's tabs and groups in order, with the components of each group. A component may be
// placed in several groups (its first place creates it).
const std::initializer_list<TOnglet> &Onglets() {
    // A std::initializer_list does not own its elements, so the table is static; a local one would
    // leave the caller reading elements that no longer exist. The same holds for the three tables
    // below.
    static const std::initializer_list<TOnglet> onglets = {
        {"TabVente",
         "Vente",
         "Ventes",
         {{"barDocumentsVentes",
           "Document ventes",
           {{"BtnDocsVente", 'B'}, {"galVentes", 'S'}, {"btListeBLFact", 'b'}, {"btLiaisonBCLivVente", 'b'}}},
          {"BarArticleVente",
           "Articles ventes",
           {{"btnArticlesVente", 'B'}, {"btnAjoutArticleVente", 'S'}, {"btnSockVente", 'B'}}},
          {"BarClients",
           "Clients",
           {{"BtnTiersClients", 'B'}, {"btnAjoutClient", 'S'}, {"BtnComptesClients", 'B'}}},
          {"BarReglementclients",
           "Règlements clients",
           {{"BtnReglementsClients", 'B'},
            {"GalReglementclient", 'S'},
            {"btLiaisonReglFactVente", 'b'},
            {"btListeEcheancierVente", 'b'},
            {"BtnEchanciesClients", 'b'},
            {"BtnEcheancierClient", 'b'}}},
          {"BarRapportdeVentes",
           "Rapports des ventes",
           {{"BtRapportsVentes", 'S'}, {"btrapportCompteTiers", 'S'}}}}},
        {"Tabachat",
         "Achat",
         "Achats",
         {{"BarDocumentsAchats",
           "Documents achats",
           {{"BtnDocsAchat", 'B'},
            {"galAchats", 'S'},
            {"btliaisonBRFACT", 'b'},
            {"btLiaisonComLivAchat", 'b'}}},
          {"BarArticlesAchats",
           "Articles achats",
           {{"BtnArticlesAchats", 'B'}, {"btnAjoutArticleAchat", 'S'}, {"btnstockachat", 'B'}}},
          {"BarFournisseurs",
           "Fournisseurs",
           {{"BtnTiersFournisseurs", 'B'}, {"btnAjoutFourn", 'S'}, {"BtnComptesFourniss", 'B'}}},
          {"BarReglementFournisseurs",
           "Règlements fournisseurs",
           {{"BtnReglementsFour", 'B'},
            {"GalReglementFournisseur", 'S'},
            {"btLiaisonRegFactAchat", 'b'},
            {"btListEcheancierAchat", 'b'},
            {"BtnEchanciesFournisseur", 'b'},
            {"BtnEcheancierFournisseur", 'b'}}},
          {"BarRapportsAchats", "Rapports achats", {{"BtRapportsAchats", 'S'}}}}},
        {"TabProduction",
         "Production",
         "Production",
         {{"BarDocProd", "Documents de production", {{"btlisteDocProd", 'B'}, {"btajoutdocProd", 'S'}}},
          {"barComposition",
           "Documents de composition",
           {{"BtnFichCompos", 'B'}, {"BtnAjoutFicheCompos", 'S'}}},
          {"BarOrdreFab", "Ordres de fabrication", {{"btListOrdreFab", 'B'}, {"btAjoutOrdreFab", 'S'}}},
          {"BarProduction", "Fiches de production", {{"BtnProductions", 'B'}, {"BtnAjoutProduction", 'S'}}},
          {"barcharprod",
           "Charges de production",
           {{"btChargeProduction", 'B'}, {"galNewChargesProduction", 'S'}}},
          {"barRappCession", "Rapports productions", {{"btRapportProd", 'S'}}}}},
        {"TabStocks",
         "Stocks",
         "Stocks",
         {{"barStocks", "Stocks", {{"BtnStocks", 'B'}, {"galstockmag", 'S'}, {"btListeArticleMag", 'B'}}},
          {"barRegularision",
           "Ajustement stock",
           {{"btRegularisationStock", 'B'}, {"GalNouvRegulStock", 'S'}}},
          {"Barrapportstocks", "Rapports stocks", {{"btRapportStock", 'S'}}}}},
        {"TabContratLocation",
         "Contrats location",
         "Location",
         {{"BarContratLocation", "Contrat de location", {{"btListLocation", 'B'}, {"btNonvContLoac", 'S'}}},
          {"BarDocLocation",
           "Documents",
           {{"btDoclocation", 'B'}, {"btDocChargesLocation", 'B'}, {"btRapLocataires", 'B'}}},
          {"BarArticlesLocation",
           "Articles de location",
           {{"listeartlocations", 'B'}, {"NouvArtlocation", 'S'}}},
          {"BarLocataires",
           "Locataires",
           {{"btlisteLocataire", 'B'}, {"btAjoutLocatire", 'S'}, {"btCompteLocataire", 'B'}}},
          {"BarReglLocataire",
           "Règlements locataires",
           {{"btListeRegLocataires", 'B'}, {"btAjoutReglLocataire", 'S'}}}}},
        {"Tabcharge",
         "Charges",
         "Charges",
         {{"barChages", "Edition des charges", {{"btListeCharges", 'B'}, {"btCoutRevientVentes", 'B'}}},
          {"barchargedistrib",
           "Charges directes",
           {{"GalNewReglementCharges", 'S'},
            {"btReglCharges", 'b'},
            {"btChargetansit", 'b'},
            {"btChargeAutre", 'b'},
            {"btchargeD3", 'b'}}},
          {"barChargesIndirectes",
           "Charges indirectes",
           {{"btChargesIndirectes", 'B'}, {"GalNewChargesIndirect", 'S'}}},
          {"BarTiersCharges",
           "Tiers charges",
           {{"btListeTiersCharges", 'B'}, {"btNouTiersCharges", 'S'}, {"btCompteTiersCharges", 'B'}}},
          {"barChargesproductions",
           "Charges productions",
           {{"btChargeProduction", 'B'}, {"galNewChargesProduction", 'S'}}}}},
        {"TabRH",
         "Ressources humaines",
         "Ressources humaines",
         {{"BarEmployes",
           "Employés",
           {{"btListeEmployes", 'B'},
            {"btNouvEmploye", 'B'},
            {"btCompteEmploye", 'B'},
            {"btPointage", 'b'},
            {"btConges", 'b'}}},
          {"BarPaie", "Paie", {{"btPaiePreparation", 'B'}, {"btLivrePaie", 'B'}, {"btRhEtats", 'B'}}},
          {"barReglementEmployes",
           "Règlements employés",
           {{"btChargesEmploye", 'B'}, {"galNewReglementEmployes", 'S'}}}}},
        {"TabCessions",
         "Cessions inter magasin",
         "Cessions InterMagasins",
         {{"barCession",
           "Cessions inter-magasins",
           {{"BtListDocCess", 'B'}, {"galCessions", 'S'}, {"BtnStockcess", 'B'}}},
          {"barRapportsdecession", "Rapports des cessions", {{"btRapportCession", 'S'}}}}},
        {"TabLogistique",
         "Logistique",
         "Logistiques",
         {{"BarGestionReservation",
           "Gestion des préventes",
           {{"btnListeReservations", 'B'}, {"btNouvelleReservation", 'S'}, {"bpPlanificateur", 'B'}}},
          {"BarTransporteurs",
           "Transporteurs",
           {{"btnListeTransporteur", 'B'},
            {"btnAjoutTransporteur", 'S'},
            {"btCompteTransporteurs", 'B'},
            {"btRapportTranspoteurs", 'B'}}}}},
        {"TabTresorerie",
         "Trésorerie",
         "Trésorerie",
         {{"barComptedeTresorerie",
           "Comptes de trésorerie",
           {{"BtnTresoreries", 'B'}, {"BtMouvTresor", 'B'}}},
          {"barTresoreries",
           "Opérations trésorerie",
           {{"BtNouvOpeCaisse", 'B'},
            {"BtNouvOperBanque", 'B'},
            {"BtEffetsTresor", 'b'},
            {"BtCheqRemis", 'b'}}},
          {"barRapportsdetresorerie", "Rapports de trésorerie", {{"btRapportsTresor", 'S'}}}}},
        {"TabComptabilite",
         "Comptabilité",
         "Comptabilité",
         {{"barComptabilite",
           "Opérations comptables",
           {{"btComptaConsulter", 'B'},
            {"btComptaGenerer", 'B'},
            {"btComptaValider", 'B'},
            {"btComptaLettrage", 'b'},
            {"btComptaRapprochement", 'b'},
            {"btComptaImmobilisations", 'b'},
            {"btComptaCloture", 'b'}}},
          {"barComptaEtats",
           "États comptables",
           {{"btComptaJournaux", 'B'},
            {"btComptaGrandLivre", 'B'},
            {"btComptaBalance", 'B'},
            {"btComptaEtatsFinanciers", 'b'},
            {"btComptaTvaG50", 'b'},
            {"btComptaDiagnostic", 'b'},
            {"btComptaExport", 'b'}}},
          {"barComptaAnalytique",
           "Analytique & Production",
           {{"btComptaAnalytGrandLivre", 'B'},
            {"btComptaAnalytBalance", 'B'},
            {"btComptaAnalytBudgets", 'b'},
            {"btComptaAnalytControle", 'b'},
            {"btComptaAnalytCoutRevient", 'b'},
            {"btComptaProdRapprochement", 'b'}}}}},
        {"TabReports",
         "Reports",
         "Reports",
         {{"barstock",
           "Reports",
           {{"BtEditStockInit", 'B'},
            {"btSoldesInitiauxCli", 'b'},
            {"btSoldesInitFou", 'b'},
            {"btTresorInitiaux", 'b'},
            {"BtConstructRapport", 'b'},
            {"BtConstructUerListe", 'b'},
            {"BtConstructExportData", 'b'},
            {"BtnFastReport", 'b'}}},
          {"barRapStock",
           "Rapports",
           {{"BtnChoixRapports", 'B'},
            {"btRapportreports", 'S'},
            {"BtnChoixUserListe", 'b'},
            {"BtnChoixScriptExp", 'b'},
            {"BtnImprimantes", 'b'}}}}},
        {"TabCesCtrl",
         "Contrôle de gestion",
         "Controle cessions utilisateurs",
         {{"BarCesCtrlUser",
           "Sessions contrôles utilisateurs",
           {{"btListSesCtrlUser", 'B'}, {"btControler", 'S'}}},
          {"BarProspects",
           "Prospection clients",
           {{"btListeProspecfts", 'B'}, {"btNouvProspects", 'B'}, {"btMap", 'B'}}},
          {"BarTableauxBord", "Tableaux de bord", {{"btTableauxBord", 'B'}}}}},
        {"TabVehicules",
         "Véhicules",
         "Véhicules",
         {{"BarVehicles", "Véhicules", {{"BtListeVehicules", 'B'}, {"BtNouvVehicule", 'B'}}}}},
        {"TabOutils",
         "Outils",
         "Outils",
         {{"barMiseAjour",
           "Gestion mises à jour",
           {{"BtStockUpdate", 'B'},
            {"BtCompteTierUpdate", 'B'},
            {"BtTresorUpdate", 'B'},
            {"BtMAJArtFour", 'b'},
            {"BtRecalcParDoc", 'b'},
            {"BtUpdateVersion", 'b'}}},
          {"barMonitor", "Moniteur des opérations", {{"BtJournalOperat", 'B'}, {"BtConnectedUsers", 'B'}}},
          {"barDocOper",
           "Opérations sur les documents",
           {{"BtTransfertDocs", 'B'},
            {"BtVerrDocs", 'B'},
            {"BtCorbeilleDocs", 'B'},
            {"btRacDocTemplate", 'b'},
            {"btLiaisonStandard", 'b'}}},
          {"barAutres",
           "Autres outils",
           {{"BtTextEditor", 'B'},
            {"btScriptPascal", 'B'},
            {"btImporterCsv", 'b'},
            {"BtCreateArtListe", 'b'},
            {"BtEditArtList", 'b'},
            {"btListeEditArticle", 'b'},
            {"BtFuseArticle", 'b'},
            {"btnFusionClients", 'b'},
            {"ActifArticle", 'b'},
            {"ActifClients", 'b'}}},
          {"barDataBase",
           "Gestion bases de données",
           {{"btBackupDb", 'B'},
            {"BtRestoreDatabase", 'B'},
            {"BtGestionSauvegarde", 'b'},
            {"BtClotureDatabase", 'b'},
            {"Synchronisation", 'b'}}}}},
        {"TabFentres",
         "Fenêtres",
         "Fenêtres",
         {{"barFentres",
           "Fenêtres",
           {{"btAccueil", 'B'},
            {"btnFermerTout", 'B'},
            {"btFenCascade", 'b'},
            {"btTileHoriz", 'b'},
            {"btTilevert", 'b'},
            {"btArrange", 'b'},
            {"btFenetres", 'L'},
            {"btnEffacerParamFenetres", 'b'}}}}},
    };
    return onglets;
}

// The application menu's groups, in order.
struct TGroupeMenu {
    const char *Titre;
    // Names only, with no kind: Creer asks for a small button for each of them, except
    // btCheckVelmorNewVersion, which is a check button.
    std::initializer_list<const char *> Composants;
};
const std::initializer_list<TGroupeMenu> &MenuApplication() {
    // Several names also stand in the tabs, such as BtClotureDatabase, and reuse the item made
    // there. Those found only here, such as AdminDossiers, are hidden for users who are not
    // administrators.
    static const std::initializer_list<TGroupeMenu> menu = {
        {"Dossier", {"BtnOuvrirDossier", "BtFermDoss", "AdminDossiers"}},
        {"Paramètres", {"BtnParametre"}},
        {"Utilisateurs", {"btnpasswd", "btnUserGroups", "btAccueilGroupes", "BtConnectedUsers"}},
        {"Synchronisation", {"Synchronisation"}},
        {"Assistants", {"btAssistants"}},
        {"Modèles", {"btRacDocTemplate"}},
        {"Rapports et listes",
         {"BtConstructRapport", "BtConstructUerListe", "BtConstructExportData", "BtnFastReport"}},
        {"Exercice", {"BtClotureDatabase"}},
        {"Articles", {"btListeEditArticle"}},
        {"Fenêtres et impression", {"BtnImprimantes", "btnEffacerParamFenetres"}},
        {"Mises à jour", {"btCheckVelmorNewVersion"}},
        {"Sauvegarde", {"btBackupDb"}},
        {"Actifs", {"ActifArticle", "ActifClients"}},
        {"Import", {"btImporterCsv"}},
        {"Scripts", {"btScriptPascal"}},
    };
    return menu;
}

// The quick-access tool bar and the tool bars of the tab row.
const std::initializer_list<TComposant> &AccesRapide() {
    // The two 'C' entries are required: Creer looks up btPeriode and btSessionControl by name and
    // uses the result without a null test.
    static const std::initializer_list<TComposant> c = {
        {"BtnDocuments", 'b'},     {"BtnArticles", 'b'},      {"BtnTiers", 'b'},
        {"BtnComptesTiers", 'b'},  {"btReglementTiers", 'b'}, {"btnEcheanciers", 'b'},
        {"btnRaccourcisDoc", 'b'}, {"btReception", 'b'},      {"btnPese", 'b'},
        {"btPeriode", 'C'},        {"btSessionControl", 'C'},
    };
    return c;
}
const std::initializer_list<TComposant> &BarreRecherche() {
    // The three 'c' entries are required for the same reason: Creer and RemplirApparence use their
    // combos without a null test.
    static const std::initializer_list<TComposant> c = {
        {"btnChercher", 'b'},  {"btnSkinChooser", 'c'}, {"btSkinPaletteChooser", 'c'},
        {"btStyleRuban", 'c'}, {"Apropos", 'b'},
    };
    return c;
}

// The tables hold accented titles as UTF-8 bytes, so they must be decoded as UTF-8; reading
// "Trésorerie" as Latin-1 would garble the accent.
QString U(const char *s) {
    return QString::fromUtf8(s);
}

// The handler of a sub-menu entry, or the notice that the feature is not there yet.
std::function<void(QObject *)> Gestionnaire(std::function<void(QObject *)> TMenusCategoriesHandlers::*AMembre,
                                            const QString &AFonction) {
    return [AMembre, AFonction](QObject *sender) {
        // The member is looked up at the click, not when the menu is filled. A handler assigned
        // after the ribbon was built therefore works without a rebuild, and one still empty gives
        // the notice.
        const auto &h = MenusCategoriesHandlers().*AMembre;
        if (h)
            h(sender);
        else
            Prompts::ShowInformation(TexteFonctionnaliteEnMigration(AFonction));
    };
}

// A list item also passes the cast, hence the second test. It then counts as a plain command in
// AppliquerVisibilite, so barFentres does not depend on btFenetres having entries.
bool EstSousMenu(const TBarItem *AItem) {
    const auto *s = qobject_cast<const TBarSubItem *>(AItem);
    return s && !s->IsListItem();
}

} // namespace

// One set of handlers for the whole program, created on the first call and returned by reference
// so that callers can assign its members. A member left empty is allowed: Gestionnaire tests it
// before calling.
TMenusCategoriesHandlers &MenusCategoriesHandlers() {
    static TMenusCategoriesHandlers h;
    return h;
}

// Pairs a report sub-menu of the ribbon with the class identifier passed to the report filler.
// Each SousMenu must name an 'S' component of Onglets, because SousMenu() gives null for an
// unknown name or another kind of item.
const TMenuRapport MenusRapports[8] = {
    {"BtRapportsVentes", "01a052fd-9b9d-7c43-879f-63380a2623c1"},
    {"BtRapportsAchats", "01a052fd-9b9d-7d69-bf6f-0752cb84a057"},
    {"btRapportProd", "01a052fd-9b9d-7db9-882e-be9a2272b8a6"},
    {"btRapportsTresor", "01a052fd-9b9d-7e0a-9a0f-7f7bc0093d65"},
    {"btRapportStock", "01a052fd-9b9d-7e43-af2f-532008484fb0"},
    {"btrapportCompteTiers", "01a052fd-9b9d-7e7c-a8e2-a4d98c52ce77"},
    {"btRapportCession", "01a052fd-9b9d-7f29-9765-6824de048872"},
    {"btRapportreports", "01a052fd-9b9d-7f65-8059-43b66d65e54f"},
};

// The window is the parent, so Qt destroys this object with it. The whole ribbon exists when the
// constructor returns, but its category sub-menus stay empty until Reconstruire runs.
TMainRibbon::TMainRibbon(QMainWindow *AOwner) : QObject(AOwner) {
    setObjectName(QStringLiteral("MainRibbon"));
    Creer(AOwner);
}

TMainRibbon::~TMainRibbon() = default;

TRibbonBackstage *TMainRibbon::AppMenu() const {
    return FRibbon->Backstage();
}

// Names are stored in lower case, so "BtnStocks" and "btnstocks" find the same item. An unknown
// name gives null.
TBarItem *TMainRibbon::Item(const QString &AName) const {
    return FItems.value(AName.toLower());
}

// Null both for an unknown name and for an item that is not a sub-menu, so a caller that
// dereferences the result must test it, as AppliquerVisibilite does.
TBarSubItem *TMainRibbon::SousMenu(const QString &AName) const {
    return qobject_cast<TBarSubItem *>(Item(AName));
}

TBar *TMainRibbon::Barre(const QString &AName) const {
    return FBarManager->BarByName(AName);
}

TKvComboBox *TMainRibbon::ComboPeriode() const {
    return FComboPeriode;
}

TKvComboBox *TMainRibbon::ComboSessionControl() const {
    return FComboSession;
}

// Returns the item of that name, creating it on first use. Because the first call fixes the kind,
// the order in which Creer walks its tables matters: tabs first, then the tool bars, then the
// application menu.
TBarItem *TMainRibbon::Nouveau(const QString &AName, char AKind) {
    if (TBarItem *existant = Item(AName))
        return existant;
    TBarItem *item = nullptr;
    switch (AKind) {
    case 'B':
        item = new TBarDeferredLargeButton(FBarManager, AName);
        break;
    case 'S':
        item = new TBarSubItem(FBarManager, AName);
        break;
    case 'L':
        item = new TBarListItem(FBarManager, AName);
        break;
    case 'K': {
        auto *b = new TBarButton(FBarManager, AName);
        // The checked style gives the button a pressed state, which MettreAJourNouvelleVersion
        // sets through SetDown.
        b->SetButtonStyle(bsChecked);
        item = b;
        break;
    }
    case 'C': {
        // The combo is made here rather than by TBarCombo because the period and session fillers
        // need a TKvComboBox, whose entries carry identifiers. Any 'C' name other than btPeriode
        // lands in FComboSession, so a third 'C' component needs its own branch or it would
        // replace the session combo.
        auto *combo = new TKvComboBox;
        auto *c = new TBarCombo(FBarManager, AName, combo);
        if (AName.compare(QLatin1String("btPeriode"), Qt::CaseInsensitive) == 0)
            FComboPeriode = combo;
        else
            FComboSession = combo;
        item = c;
        break;
    }
    case 'c':
        item = new TBarCombo(FBarManager, AName);
        break;
    default:
        // Covers 'b' and also any letter not listed above, so a mistyped kind in a table gives a
        // small button and no error.
        item = new TBarButton(FBarManager, AName);
        break;
    }
    // Without this entry a second placement of the same name would create a second item, and
    // hiding or filling one would leave the other as it was.
    FItems.insert(AName.toLower(), item);
    // Buttons whose command is not part of this version say so; the catalogue's handlers take
    // the click over where they exist.
    if (AKind == 'B' || AKind == 'b' || AKind == 'K')
        item->OnClick = [item](QObject *) {
            // The identifier is resolved at the click, so it does not matter whether the item was
            // tied to the catalogue before or after its creation. An item without a definition
            // does nothing.
            const QString id = RegistreActions().IdentifiantAction(item);
            const TVelmorDefinitionAction *def = RegistreActions().Definition(id);
            if (def)
                ExecutionNonMigree(*def);
        };
    return item;
}

// Builds everything that does not depend on the dossier. The tabs are walked first so that an item
// shared with a tool bar or the menu takes its kind and category from the tab; the combos are
// wired last because they must exist by then.
void TMainRibbon::Creer(QMainWindow *AOwner) {
    FBarManager = new TBarManager(AOwner, QStringLiteral("dxBarManager"));
    // The catalogue's image indexes are those of the main icon list, which the program paints;
    // a dark skin takes the light strokes.
    static QObject imagesPrincipales;
    // An empty object that only identifies the icon list: it holds no picture, since IconProvider
    // below supplies them by index. It is static because the bar manager and the action registry
    // are both given its address.
    imagesPrincipales.setObjectName(QStringLiteral("cxImgNormal32x32"));
    FBarManager->SetLargeImages(&imagesPrincipales);
    RegistreActions().SetListesImagesPrincipales({&imagesPrincipales});
    // The skin is read on each call, so an icon requested after a change of skin gets the strokes
    // of the new one. The second argument is not used.
    FBarManager->IconProvider = [](int AIndex, bool) {
        return IconeImage(AIndex, Theme::SkinName().compare(QLatin1String("Velmor_Theme_sombre"),
                                                            Qt::CaseInsensitive) == 0);
    };
    FRibbon = new TRibbon(FBarManager, AOwner);
    FRibbon->setObjectName(QStringLiteral("RibbonMain"));

    // Rights categories: those of the main window's resource first, in its order, then one per
    // tab for the buttons the resource does not list.
    TBarManRessources ressources(TCT_MAIN, TSTRL_LIST);
    QStringList categories;
    QHash<QString, int> categorieDe;
    for (int c = 0; c < ressources.CatsCount(); ++c) {
        categories << ressources.Categorie(c);
        // An item listed under several categories keeps the first: one found in categories 0 and 3
        // is recorded under 0. Keys are in lower case to match the lookup in classer.
        for (const QString &n : ressources.Items(c))
            if (!categorieDe.contains(n.toLower()))
                categorieDe.insert(n.toLower(), c);
    }
    // Gives the index of a category, appending it when it is new. With 5 categories from the
    // resource and no "Ventes" among them, the first call for "Ventes" returns 5 and later calls
    // find it there. Resource indexes never move, because names are only added at the end.
    auto indexCategorie = [&](const QString &ANom) {
        int i = categories.indexOf(ANom);
        if (i < 0) {
            categories << ANom;
            i = int(categories.size()) - 1;
        }
        return i;
    };
    auto classer = [&](TBarItem *AItem, const QString &ACategorie) {
        // An item already classed is left alone, so the first placement decides for those shared
        // between bars. BtBackupDb's counterpart in the menu, for instance, is not moved to
        // "Configuration" once barDataBase has classed it.
        if (AItem->Category() >= 0)
            return;
        const auto it = categorieDe.constFind(AItem->Name().toLower());
        // The resource wins over the category of the tab, which serves only for items the resource
        // does not list.
        AItem->SetCategory(it != categorieDe.constEnd() ? *it : indexCategorie(ACategorie));
    };

    for (const TOnglet &o : Onglets()) {
        TRibbonTab *tab = FRibbon->AddTab(U(o.Nom), U(o.Titre));
        for (const TGroupe &g : o.Groupes) {
            TBar *bar = FBarManager->AddBar(U(g.Barre), U(g.Titre));
            for (const TComposant &c : g.Composants) {
                // May return an item made for an earlier group: btChargeProduction is created
                // under TabProduction and placed again under Tabcharge, so both bars hold the same
                // object.
                TBarItem *item = Nouveau(U(c.Nom), c.Genre);
                classer(item, U(o.Categorie));
                bar->AddItem(item);
            }
            // The bar is filled before it is wrapped in a group. The result is tested for null
            // before use.
            TRibbonGroup *group = tab->AddGroup(bar);
            // The database group keeps its buttons in sight however narrow the window.
            if (group && bar->Name() == QLatin1String("barDataBase"))
                group->SetCollapsible(false);
        }
    }
    TBar *acces = FRibbon->QuickAccessToolbar();
    for (const TComposant &c : AccesRapide()) {
        TBarItem *item = Nouveau(U(c.Nom), c.Genre);
        classer(item, QStringLiteral("Accès rapide"));
        acces->AddItem(item);
    }
    TBar *recherche = FBarManager->AddBar(QStringLiteral("barseach"), QStringLiteral("Chercher une action"));
    for (const TComposant &c : BarreRecherche()) {
        TBarItem *item = Nouveau(U(c.Nom), c.Genre);
        classer(item, QStringLiteral("Accès rapide"));
        recherche->AddItem(item);
    }
    // This bar sits in the tab row and belongs to no tab, so the loops of AppliquerVisibilite,
    // which go through tabs and groups, do not touch it.
    FRibbon->AddTabAreaToolbar(recherche);
    // Buttons the rights resource still names but that the ribbon no longer shows: the documents'
    // recycle bin is reached from "Corbeille des documents" only.
    for (const char *n : {"btP", "btPoubelle"})
        classer(Nouveau(U(n), 'b'), QStringLiteral("Outils"));
    TRibbonBackstage *menu = FRibbon->Backstage();
    menu->setObjectName(QStringLiteral("RibbonAppMenu"));
    for (const TGroupeMenu &g : MenuApplication()) {
        menu->AddGroup(U(g.Titre));
        for (const char *n : g.Composants) {
            // The kind counts only for names not met yet; those already placed in a tab, such as
            // btImporterCsv, come back unchanged. The version check needs a pressed state and is
            // therefore the one 'K'.
            TBarItem *item =
                Nouveau(U(n), QLatin1String(n) == QLatin1String("btCheckVelmorNewVersion") ? 'K' : 'b');
            classer(item, QStringLiteral("Configuration"));
            menu->AddItem(item);
        }
    }
    // Has to follow the last call to classer: the list grows while items are classed, and an
    // earlier call would hand over a list without the categories added afterwards.
    FBarManager->SetCategories(categories);
    // The menu is the administrators': for anyone else, or with no dossier open, it closes at once.
    menu->OnPopup = [](TRibbonBackstage *AMenu) {
        // Checked at each opening, since the user and the connection can change while the ribbon
        // lives. The session and the database are tested for null before their members are read.
        TInfoUserDossier *s = InfoUserDossierExistant();
        TKvPgDataBase *db = TInfoUserDossier::IbFacturation();
        if (!s || !db || !db->Connected() || !s->InfoUser().FAdministrateur)
            AMenu->Close();
    };

    // The five names must exist as 'C' or 'c' in AccesRapide and BarreRecherche: the pointers are
    // used just below without a test.
    FbtPeriode = qobject_cast<TBarCombo *>(Item(QStringLiteral("btPeriode")));
    FbtSessionControl = qobject_cast<TBarCombo *>(Item(QStringLiteral("btSessionControl")));
    FbtStyleRuban = qobject_cast<TBarCombo *>(Item(QStringLiteral("btStyleRuban")));
    FbtnSkinChooser = qobject_cast<TBarCombo *>(Item(QStringLiteral("btnSkinChooser")));
    FbtSkinPaletteChooser = qobject_cast<TBarCombo *>(Item(QStringLiteral("btSkinPaletteChooser")));
    FbtPeriode->SetCaption(QStringLiteral("Exercice"));
    FbtPeriode->SetHint(QStringLiteral("Choix de l'exercice"));
    FbtSessionControl->SetCaption(QStringLiteral("Session"));
    FbtSessionControl->SetHint(QStringLiteral("Choix de la session de vente"));
    FbtnSkinChooser->SetHint(QStringLiteral("Thème de l'interface"));
    FbtSkinPaletteChooser->SetHint(QStringLiteral("Palette de couleurs"));
    FbtStyleRuban->SetHint(QStringLiteral("Style du ruban"));
    // Before a skin is chosen, the combos say what they choose.
    FbtnSkinChooser->Combo()->setPlaceholderText(QStringLiteral("Thème"));
    FbtSkinPaletteChooser->Combo()->setPlaceholderText(QStringLiteral("Palette"));
    // Combos as wide as a few words, so that the tab row fits a small screen.
    for (TBarCombo *c :
         {FbtPeriode, FbtSessionControl, FbtStyleRuban, FbtnSkinChooser, FbtSkinPaletteChooser}) {
        // The width comes from a number of characters instead of the longest entry, so a long
        // period or skin name does not widen the tab row.
        c->Combo()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Period and session labels get room for about 14 characters, the three appearance combos
        // for about 10.
        c->Combo()->setMinimumContentsLength(c == FbtPeriode || c == FbtSessionControl ? 14 : 10);
        // A combo keeps its width: a bar short of room moves whole items to its overflow menu
        // instead of squeezing the combos until their entries cannot be read.
        c->Combo()->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Both handlers return at once while flgDataChg is above zero, so filling the combos from code
    // does not close windows or change the period.
    FbtPeriode->OnChange = [this](QObject *) { PeriodeChange(); };
    FbtSessionControl->OnChange = [this](QObject *) { SessionControlChange(); };

    // The list of open windows; a click brings the window forward.
    if (auto *fenetres = qobject_cast<TBarListItem *>(Item(QStringLiteral("btFenetres")))) {
        QMainWindow *main = AOwner;
        // Runs when the list asks for its strings, so the titles are current. The central widget
        // is read here and not captured, which lets the window install its MDI area after the
        // ribbon is built; without one the list is empty.
        fenetres->OnGetStrings = [fenetres, main] {
            QStringList titres;
            if (auto *mdi = qobject_cast<QMdiArea *>(main->centralWidget()))
                for (QMdiSubWindow *w : mdi->subWindowList())
                    titres << QString(w->windowTitle()).replace(u'&', QStringLiteral("&&")); // no mnemonic
            fenetres->SetStrings(titres);
        };
        fenetres->OnListClick = [main](int AIndex) {
            if (auto *mdi = qobject_cast<QMdiArea *>(main->centralWidget())) {
                // The list is read again in the same default order as for the titles, so the index
                // matches the entry clicked. The range test covers a window closed since the
                // titles were taken.
                const QList<QMdiSubWindow *> liste = mdi->subWindowList();
                if (AIndex >= 0 && AIndex < liste.size())
                    mdi->setActiveSubWindow(liste[AIndex]);
            }
        };
    }
}

// Shows a state already known and saves nothing. The caption tells the present state and the hint
// what a press would do, so the two texts are opposites: with ACoche true the caption says
// "activée" and the hint offers "désactiver".
void TMainRibbon::MettreAJourNouvelleVersion(bool ACoche) {
    auto *b = qobject_cast<TBarButton *>(Item(QStringLiteral("btCheckVelmorNewVersion")));
    if (!b)
        return;
    b->SetDown(ACoche);
    if (ACoche) {
        b->SetHint(
            QStringLiteral("Appuyer pour désactiver la vérification d'une nouvelle version de Velmor"));
        b->SetCaption(QStringLiteral("Vérification des nouvelles versions activée"));
    } else {
        b->SetHint(QStringLiteral("Appuyer pour activer la vérification d'une nouvelle version de Velmor"));
        b->SetCaption(QStringLiteral("Vérification des nouvelles versions désactivée"));
    }
}

// Goes through the manager's items rather than the bars, so a sub-menu placed in two bars is met
// once. List items are skipped: their strings come from OnGetStrings, not from the fillers.
// Without this step each refresh would start from the entries of the previous one.
void TMainRibbon::ViderSousMenus() {
    for (int i = 0; i < FBarManager->ItemCount(); ++i)
        if (auto *s = qobject_cast<TBarSubItem *>(FBarManager->Item(i)); s && !s->IsListItem())
            s->Clear();
}

// Undoes the hiding of the previous refresh. AppliquerVisibilite skips hidden tabs and hidden
// items, so whatever one user's rights removed would otherwise stay hidden for the next user.
void TMainRibbon::ToutAfficher() {
    for (int t = 0; t < FRibbon->TabCount(); ++t) {
        TRibbonTab *tab = FRibbon->Tab(t);
        for (int g = 0; g < tab->GroupCount(); ++g) {
            TBar *bar = tab->Group(g)->Bar();
            for (int i = 0; i < bar->ItemCount(); ++i)
                bar->Item(i)->SetVisible(ivAlways);
            bar->SetVisible(true);
        }
        tab->SetVisible(true);
    }
    // The menu's own items need this too, because ActiverMenuApplication hides some of them and
    // they stand in no bar covered by the loop above.
    TRibbonBackstage *menu = FRibbon->Backstage();
    for (int i = 0; i < menu->ItemCount(); ++i)
        menu->Item(i)->SetVisible(ivAlways);
}

// Can be called again for each dossier or user. With no session object the user counts as not an
// administrator and the version check shows as off.
void TMainRibbon::Reconstruire() {
    FRibbon->BeginUpdate();
    try {
        ViderSousMenus();
        ToutAfficher();
        TInfoUserDossier *s = InfoUserDossierExistant();
        MettreAJourNouvelleVersion(s && s->CheckVelmorUpdateVersion());
        // Must follow ToutAfficher, which would show again what the rights hide, and come before
        // AppliquerVisibilite, which works out bars and tabs from the items still visible.
        AppliquerAccesRuban(FBarManager);
        LoadCatMenus();
        // Comes after LoadCatMenus because it counts the sub-menu entries and reads magCount, both
        // set there.
        AppliquerVisibilite(s && s->InfoUser().FAdministrateur);
    } catch (...) {
        // Keeps BeginUpdate and EndUpdate paired when a step throws; an unmatched BeginUpdate
        // would leave the ribbon in its updating state. The exception then goes on to the caller.
        FRibbon->EndUpdate();
        throw;
    }
    FRibbon->EndUpdate();
}

// Fills the period and session combos, then each category sub-menu, then counts the stores. A
// standard exception stops the filling there but is logged and not passed on, so Reconstruire
// still reaches AppliquerVisibilite, which hides the groups whose sub-menus stayed empty.
void TMainRibbon::LoadCatMenus() {
    try {
        TInfoUserDossier *s = InfoUserDossier();
        {
            // Without the guard, setting the index would run PeriodeChange as if the user had
            // picked a period, and that can close the windows.
            const TDataChgGuard garde(flgDataChg);
            const int index = TFrBasekvSqlGrid::RemplirPeriodes(FComboPeriode, s->CodePeriode());
            FComboPeriode->BeginUpdate();
            FComboPeriode->SetItemIndex(index);
            FComboPeriode->EndUpdate();
            // With one period or none there is nothing to choose, so the combo is greyed.
            FbtPeriode->SetEnabled(FComboPeriode->ItemCount() > 1);
            // Takes its own guard inside this one. The counter goes 1, 2, then back to 1, so the
            // handlers remain silent until the outer scope ends; a plain flag would be cleared too
            // early.
            RemplirSessionsControle();
        }

        const auto nouveauDoc =
            Gestionnaire(&TMenusCategoriesHandlers::NouveauDocument, QStringLiteral("Nouveau document"));
        const auto nouvelArticle =
            Gestionnaire(&TMenusCategoriesHandlers::NouvelArticle, QStringLiteral("Nouvel article"));
        const auto nouveauTiers =
            Gestionnaire(&TMenusCategoriesHandlers::NouveauTiers, QStringLiteral("Nouveau tiers"));
        const struct {
            const char *SousMenu;
            // The category code passed to the document filler. The same code may serve two
            // sub-menus: 13 fills both GalReglementclient and btAjoutReglLocataire.
            int Code;
        } documents[] = {{"galVentes", 101},
                         {"galAchats", 102},
                         {"galCessions", 103},
                         {"GalNouvRegulStock", 108},
                         {"GalReglementclient", 13},
                         {"GalReglementFournisseur", 14},
                         {"galNewReglementEmployes", 16},
                         {"btNouvelleReservation", 26},
                         {"btAjoutReglLocataire", 13},
                         {"btajoutdocProd", 9},
                         {"BtnAjoutFicheCompos", 11},
                         {"btAjoutOrdreFab", 33}};
        for (const auto &d : documents)
            RemplirMenuCategoriesDocuments(d.Code, SousMenu(U(d.SousMenu)), nouveauDoc);
        RemplirMenuMagasins(
            SousMenu(QStringLiteral("galstockmag")),
            Gestionnaire(&TMenusCategoriesHandlers::StockMagasin, QStringLiteral("Stock par magasin")));
        // This filler is optional. When it is not set, the three sub-menus stay empty and their
        // groups disappear: barcharprod then hides even though btChargeProduction itself is
        // visible.
        if (const auto &charges = RemplisseursMenus().ChargerMenuCategoriesCharges) {
            charges(15, 0, SousMenu(QStringLiteral("GalNewReglementCharges")), nouveauDoc);
            charges(15, 1, SousMenu(QStringLiteral("GalNewChargesIndirect")), nouveauDoc);
            charges(15, 13, SousMenu(QStringLiteral("galNewChargesProduction")), nouveauDoc);
        }
        const struct {
            const char *SousMenu;
            int Code;
            // Chooses the filler, and so what Code means: 9 goes to the article filler for
            // NouvArtlocation, while 9 in the table above goes to the document filler for
            // btajoutdocProd.
            bool Article;
        } fiches[] = {{"btNouTiersCharges", 6, false},     {"btnAjoutArticleVente", 201, true},
                      {"btnAjoutArticleAchat", 202, true}, {"btnAjoutClient", 301, false},
                      {"btnAjoutFourn", 302, false},       {"btnAjoutTransporteur", 10, false},
                      {"NouvArtlocation", 9, true},        {"btAjoutLocatire", 301, false}};
        for (const auto &f : fiches) {
            if (f.Article)
                RemplirMenuCategoriesArticles(f.Code, SousMenu(U(f.SousMenu)), nouvelArticle);
            else
                RemplirMenuCategoriesTiers(f.Code, SousMenu(U(f.SousMenu)), nouveauTiers);
        }
        RemplirMenuCategoriesBail(SousMenu(QStringLiteral("btNonvContLoac")),
                                  Gestionnaire(&TMenusCategoriesHandlers::NouveauContrat,
                                               QStringLiteral("Nouveau contrat de location")));
        RemplirMenuCategoriesProduction(SousMenu(QStringLiteral("BtnAjoutProduction")),
                                        Gestionnaire(&TMenusCategoriesHandlers::NouvelleProduction,
                                                     QStringLiteral("Nouvelle fiche de production")));
        const auto rapport =
            Gestionnaire(&TMenusCategoriesHandlers::OuvrirRapport, QStringLiteral("Rapports"));
        // Also optional: without it the report sub-menus stay empty, and groups that hold nothing
        // else, such as BarRapportsAchats, are hidden.
        if (const auto &rapports = RemplisseursMenus().RemplirMenuRapports)
            for (const TMenuRapport &r : MenusRapports)
                rapports(TextToGuid(U(r.Classe)), SousMenu(U(r.SousMenu)), rapport);
        RemplirMenuUtilisateurs(SousMenu(QStringLiteral("btControler")),
                                Gestionnaire(&TMenusCategoriesHandlers::ControlerSession,
                                             QStringLiteral("Contrôler une session de vente")));

        // Set before the query so that a failed count does not leave the number of the previous
        // dossier. At -1, as at 0 or 1, AppliquerVisibilite hides TabCessions, which needs at
        // least two stores.
        magCount = -1;
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT COUNT(*)::integer AS nb FROM MAGAZIN"), true);
        q->Execute();
        if (!q->Eof())
            magCount = q->AsInt32(QStringLiteral("nb"));
    } catch (const std::exception &e) {
        // The ribbon shows what could be filled.
        ErrorSink::Journaliser(e, QStringLiteral("Chargement des menus du ruban"));
    }
}

// Refills the session combo for the current period and records the choice the filler returns. Must
// run after each change of period, because the period is one of the filler's arguments.
void TMainRibbon::RemplirSessionsControle() {
    TInfoUserDossier *s = InfoUserDossier();
    // A preselected session is passed only while the user's session type is TUC_ENCOURS; otherwise
    // the filler receives the empty identifier.
    const TGUID preselection = s->TypeCessionUser() == TUC_ENCOURS ? s->IDCession() : TGUID::Empty();
    // Keeps the refill from running SessionControlChange, which would close the windows.
    const TDataChgGuard garde(flgDataChg);
    s->SetMainChoixIdCession(
        TFrBasekvSqlGrid::RemplirSessionsControle(FComboSession, preselection, s->CodePeriode()));
    FbtSessionControl->SetEnabled(FComboSession->ItemCount() > 1);
}

// Runs when the user picks a period: closes the windows, changes the session's period, then brings
// both combos back in line with the session. If a window refuses to close, the period is not
// changed and the combo returns to the current one.
void TMainRibbon::PeriodeChange() {
    if (flgDataChg > 0)
        return;
    const TGUID choisi = GetComboItemGuid(FComboPeriode, FComboPeriode->ItemIndex());
    // No entry selected, or one without an identifier: the session keeps its period.
    if (choisi.IsEmpty())
        return;
    TInfoUserDossier *s = InfoUserDossier();
    // Runs from the combo's signal: a failure is shown here, it may not cross the event loop.
    QString erreur;
    // Picking the period already in use closes nothing; the combos are still refreshed below.
    if (choisi != s->CodePeriode()) {
        const TDataChgGuard garde(flgDataChg);
        try {
            // The windows are closed before the period changes, so none stays open on the data of
            // the old one. With no callback set, the change goes ahead as if all had closed.
            if (!FermerFenetres || FermerFenetres())
                s->SetCodePeriode(choisi);
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("Changement d'exercice"));
            erreur = MessageException(e);
        }
    }
    // Also after a failure: the combo shows the session's period and its control sessions.
    try {
        {
            const TDataChgGuard garde(flgDataChg);
            // Read back from the session rather than taken from choisi: after a refusal or a
            // failure it is still the old period, and the combo must show that one.
            const TGUID courant = s->CodePeriode();
            for (int i = 0; i < FComboPeriode->ItemCount(); ++i)
                if (GetComboItemGuid(FComboPeriode, i) == courant) {
                    FComboPeriode->SetItemIndex(i);
                    break;
                }
        }
        RemplirSessionsControle();
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Changement d'exercice"));
        // The first failure is the one shown; a second one during the refresh is only logged.
        if (erreur.isEmpty())
            erreur = MessageException(e);
    }
    // Shown once both guards are released and the combos are consistent, since the message lets
    // the user act on the window again.
    if (!erreur.isEmpty())
        Prompts::ShowError(erreur);
}

// Records the chosen session first, then asks for the windows to be closed. The result of the
// closing is not used, so a refusal does not take the choice back.
void TMainRibbon::SessionControlChange() {
    if (flgDataChg > 0)
        return;
    InfoUserDossier()->SetMainChoixIdCession(GetComboItemGuid(FComboSession, FComboSession->ItemIndex()));
    if (FermerFenetres)
        FermerFenetres();
}

// Derives the visibility of bars from their items, of tabs from their bars, then picks an active
// tab. It relies on the rights being applied and the sub-menus filled beforehand.
void TMainRibbon::AppliquerVisibilite(bool AAdministrateur) {
    for (int t = 0; t < FRibbon->TabCount(); ++t) {
        TRibbonTab *tab = FRibbon->Tab(t);
        // A tab hidden by an earlier step stays hidden; the code below would otherwise show it
        // again as soon as one of its bars qualified.
        if (!tab->Visible())
            continue;
        bool ongletVisible = false;
        for (int g = 0; g < tab->GroupCount(); ++g) {
            TBar *bar = tab->Group(g)->Bar();
            bool sousMenuVisible = false, sousMenuRempli = false, simpleVisible = false;
            for (int i = 0; i < bar->ItemCount(); ++i) {
                TBarItem *item = bar->Item(i);
                // Items hidden by the rights count for nothing, neither as buttons nor as
                // sub-menus.
                if (item->Visible() != ivAlways)
                    continue;
                if (EstSousMenu(item)) {
                    sousMenuVisible = true;
                    if (static_cast<TBarSubItem *>(item)->ItemCount() > 0)
                        sousMenuRempli = true;
                } else {
                    simpleVisible = true;
                }
            }
            // Once a bar has a visible sub-menu, only its sub-menus decide. With BtnTiersClients
            // visible and btnAjoutClient visible but empty, BarClients is hidden; with one entry
            // in btnAjoutClient it is shown. If the rights hide btnAjoutClient itself, the buttons
            // decide and the bar stays.
            const bool visible = sousMenuVisible ? sousMenuRempli : simpleVisible;
            bar->SetVisible(visible);
            ongletVisible = ongletVisible || visible;
        }
        tab->SetVisible(ongletVisible);
    }
    // Done before the active tab is chosen, and acts on shared items only when they stand nowhere
    // but in the menu, so the bars computed above keep their result.
    ActiverMenuApplication(AAdministrateur);
    // These two tabs also need the dossier's data; they never show again a tab whose every
    // command the group's rights hid.
    if (TRibbonTab *location = FRibbon->TabByName(QStringLiteral("TabContratLocation"))) {
        TBarSubItem *contrats = SousMenu(QStringLiteral("btNonvContLoac"));
        location->SetVisible(location->Visible() && contrats && contrats->ItemCount() > 0);
    }
    if (TRibbonTab *cessions = FRibbon->TabByName(QStringLiteral("TabCessions")))
        cessions->SetVisible(cessions->Visible() && magCount > 1);
    TRibbonTab *active = FRibbon->ActiveTab();
    // The active tab may just have been hidden, so the first visible one in table order replaces
    // it. If none is visible, nothing is selected.
    if (!active || !active->Visible())
        for (int t = 0; t < FRibbon->TabCount(); ++t)
            if (FRibbon->Tab(t)->Visible()) {
                FRibbon->SetActiveTab(FRibbon->Tab(t));
                break;
            }
}

// Shows or removes the application menu. It only hides items: showing them again is the work of
// ToutAfficher at the next refresh.
void TMainRibbon::ActiverMenuApplication(bool AActif) {
    TRibbonBackstage *menu = FRibbon->Backstage();
    if (!AActif) {
        // Buttons placed nowhere but in the menu disappear with it.
        for (int i = 0; i < menu->ItemCount(); ++i) {
            TBarItem *item = menu->Item(i);
            bool ailleurs = false;
            for (QObject *c : item->LinkContainers())
                if (c != menu)
                    ailleurs = true;
            // An item also placed in a bar must stay: Synchronisation is in barDataBase as well
            // and is kept, whereas btnUserGroups is in the menu alone and is hidden.
            // ItemAccessible then reports it as out of reach.
            if (!ailleurs)
                item->SetVisible(ivNever);
        }
    }
    FRibbon->SetApplicationMenuShown(AActif);
}

// Tells whether the user can reach one container of an item: a bar needs to be visible together
// with its tab, a sub-menu must itself be reachable, and the backstage must be shown.
bool TMainRibbon::LienAccessible(QObject *AContainer, int AProfondeur) const {
    if (auto *bar = qobject_cast<TBar *>(AContainer)) {
        if (!bar->Visible())
            return false;
        const TRibbonTab *tab = FRibbon->TabOfBar(bar);
        // Bars outside the tabs, such as the quick-access bar, have no tab to test, so their own
        // visibility is enough.
        return !tab || tab->Visible();
    }
    // A sub-menu is reachable when one of its own containers is, hence the call back to
    // ItemAccessible. Starting from depth 0, five nested sub-menus are followed and the sixth is
    // refused, which ends the recursion even if two sub-menus contain each other.
    if (auto *sous = qobject_cast<TBarSubItem *>(AContainer))
        return AProfondeur < 5 && ItemAccessible(sous, AProfondeur + 1);
    if (AContainer == FRibbon->Backstage())
        return FRibbon->ApplicationMenuShown();
    return true;
}

// The item must be visible and have at least one reachable container. One placed nowhere, such as
// btPoubelle, is therefore not accessible even when visible.
bool TMainRibbon::ItemAccessible(const TBarItem *AItem, int AProfondeur) const {
    if (AItem->Visible() != ivAlways)
        return false;
    for (QObject *c : AItem->LinkContainers())
        if (LienAccessible(c, AProfondeur))
            return true;
    return false;
}

// Tells whether a catalogue action can be reached from the ribbon. Several items may carry the
// same action, so the search goes on after an unreachable one and stops at the first that can be
// reached.
bool TMainRibbon::ActionAccessible(const QString &AId) const {
    bool trouve = false;
    for (int i = 0; i < FBarManager->ItemCount(); ++i) {
        TBarItem *item = FBarManager->Item(i);
        const auto *action = qobject_cast<TVelmorAction *>(item->Action());
        if (!action || !action->Definition() ||
            action->Definition()->Id().compare(AId, Qt::CaseInsensitive) != 0)
            continue;
        trouve = true;
        if (ItemAccessible(item, 0))
            return true;
    }
    // An action no item carries is not governed by the ribbon and counts as accessible; false
    // means that items were found but all of them are out of reach.
    return !trouve;
}

// Fills the three appearance combos from the current theme. The guard raises the counter while
// this is done, so that code testing flgDataChg can tell these changes from a user's choice.
void TMainRibbon::RemplirApparence(int AStyle) {
    const TDataChgGuard garde(flgDataChg);
    FbtStyleRuban->SetItems(TRibbon::StyleNames());
    // Valid styles are 0 to 5; any other value falls back to 0, so 6 or -1 selects the first
    // style.
    FbtStyleRuban->SetItemIndex(AStyle >= 0 && AStyle <= 5 ? AStyle : 0);
    // The entries show the names a user reads and carry the stored names.
    QComboBox *skins = FbtnSkinChooser->Combo();
    skins->clear();
    for (const QString &skin : Theme::SkinNames())
        skins->addItem(Theme::LibelleSkin(skin), skin);
    // The search is on the stored name kept as the entry's data, not on the label, and
    // MatchFixedString ignores case. An unknown skin gives -1, which leaves the combo without a
    // selection and lets its placeholder show.
    skins->setCurrentIndex(skins->findData(Theme::SkinName(), Qt::UserRole, Qt::MatchFixedString));
    QComboBox *palettes = FbtSkinPaletteChooser->Combo();
    // The palettes depend on the skin, so the list is rebuilt each time and not only at the start.
    palettes->clear();
    for (const QString &palette : Theme::PaletteNames(Theme::SkinName()))
        palettes->addItem(Theme::LibellePalette(palette), palette);
    // A palette saved for another skin may be missing from this list; the entry "Default" is then
    // tried. If that is missing too, the index is -1 and nothing is selected.
    int active = palettes->findData(Theme::PaletteName(), Qt::UserRole, Qt::MatchFixedString);
    if (active < 0)
        active = palettes->findData(QStringLiteral("Default"));
    palettes->setCurrentIndex(active);
    // Comes last, once the three combos have their new entries, so that the bars are laid out from
    // the final content.
    FRibbon->RelayoutBars();
}
