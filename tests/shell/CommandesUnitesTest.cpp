// The handlers of the tools, exercise, reports, dossiers, sales, purchase and charges commands,
// run through the action registry against recording stand-ins of the windows they open: which
// window class, which fields of its parameters, and whether Ctrl opens a second window. Then the
// handlers that call another area's service, with and without that service, and the entries of
// the "Contrôler" sub-menu.

#include "data/KvCoreTypes.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvSession.h"
#include "framework/FoBase.h"
#include "framework/Formes.h"
#include "kit/Kv7SynEdit.h"
#include "kit/KvEditeurText.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/MainRibbon.h"
#include "shell/actions/OuvrirFenetreParClasse.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/framework/FormesTestSupport.h"
#include "tests/shell/FenetresEnregistrees.h"

#include <gtest/gtest.h>

#include <QtCore/QMap>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

// Each test runs a command by its identifier and then reads the result from outside: the
// subwindows of the main window, the prompts that were raised, or the calls noted by a lambda. The
// window classes are declared here by macro and entered in the registry during static
// initialisation, so they exist before the first test starts. The fixture supplies a visible main
// window with an MDI area and a counting main-window interface. The table of services is global,
// so the fixture copies it before a test and puts it back afterwards. Windows also outlive the
// command that opened them, so counts hold only if earlier windows were closed.
VELMOR_FENETRE_ENREGISTREE(TFoKvListJournal)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeActifArticle)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeActifClient)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeFactures)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeDocVerrCalc)
VELMOR_FENETRE_ENREGISTREE(TfoKvFusion)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeEditArticle)
VELMOR_FENETRE_ENREGISTREE(TFoScriptPascal)
VELMOR_FENETRE_ENREGISTREE(TFoKvClotureDossier)
VELMOR_FENETRE_ENREGISTREE(TFoKvEditClients)
VELMOR_FENETRE_ENREGISTREE(TFoKvChoixRapport)
VELMOR_FENETRE_ENREGISTREE(TFoKvFicheEditRapport)
VELMOR_FENETRE_ENREGISTREE(TFoKvChoixUserListe)
VELMOR_FENETRE_ENREGISTREE(TFoKvChoixExpData)
VELMOR_FENETRE_ENREGISTREE(TFoKvEditUserListeData)
VELMOR_FENETRE_ENREGISTREE(TFoKvEditExpData)
VELMOR_FENETRE_ENREGISTREE(TFoKvFicheParametres)
VELMOR_FENETRE_ENREGISTREE(TFoKvListDossiers)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeSessionsControle)
VELMOR_FENETRE_ENREGISTREE(TFoKvSauveBackup)
VELMOR_FENETRE_ENREGISTREE(TFoKvRestaurerDossier)
VELMOR_FENETRE_ENREGISTREE(TFoKvSynchronisation)
VELMOR_FENETRE_ENREGISTREE(TFoAssistantsHub)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeArticle)
VELMOR_FENETRE_ENREGISTREE(TFoTaListeStock)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeClient)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeComptesTiers)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeRegl)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeProspects)
VELMOR_FENETRE_ENREGISTREE(TFoKvFicheProspects)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeBLFact)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeBcomLiv)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeEcheanciers)
VELMOR_FENETRE_ENREGISTREE(TFoKvReglCharges)
VELMOR_FENETRE_ENREGISTREE(TFoKvCoutRevientVentes)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeEmployes)
VELMOR_FENETRE_ENREGISTREE(TFoKvPointage)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeConges)
VELMOR_FENETRE_ENREGISTREE(TFoKvPaiePreparation)
VELMOR_FENETRE_ENREGISTREE(TFoKvPaieLivre)
VELMOR_FENETRE_ENREGISTREE(TFoKvRhEtats)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeContratLocation)
VELMOR_FENETRE_ENREGISTREE(TFoKvFicheContratLocation)

namespace {

// The text prefix is the same for all the classes and only ANumero differs, so a number used twice
// would give two classes the same pair of arguments.
template <class W> void Inscrire(int ANumero) {
    InscrireEnregistree<W>("b08c0000", ANumero);
}

// The work sits in a lambda given to a namespace-scope constant, so no test has to call it. The
// counter is incremented before use: TFoKvListJournal gets 1, TFoKvListeActifArticle gets 2, and
// TFoKvFicheContratLocation, the last, gets 43. A line inserted in the middle shifts the numbers
// after it, which is harmless as long as nothing relies on a given number. A class added to the
// macros above needs a line here too.
const TInscription gInscription([] {
    int n = 0;
    Inscrire<TFoKvListJournal>(++n);
    Inscrire<TFoKvListeActifArticle>(++n);
    Inscrire<TFoKvListeActifClient>(++n);
    Inscrire<TFoKvListeFactures>(++n);
    Inscrire<TFoKvListeDocVerrCalc>(++n);
    Inscrire<TfoKvFusion>(++n);
    Inscrire<TFoKvListeEditArticle>(++n);
    Inscrire<TFoScriptPascal>(++n);
    Inscrire<TFoKvClotureDossier>(++n);
    Inscrire<TFoKvEditClients>(++n);
    Inscrire<TFoKvChoixRapport>(++n);
    Inscrire<TFoKvFicheEditRapport>(++n);
    Inscrire<TFoKvChoixUserListe>(++n);
    Inscrire<TFoKvChoixExpData>(++n);
    Inscrire<TFoKvEditUserListeData>(++n);
    Inscrire<TFoKvEditExpData>(++n);
    Inscrire<TFoKvFicheParametres>(++n);
    Inscrire<TFoKvListDossiers>(++n);
    Inscrire<TFoKvListeSessionsControle>(++n);
    Inscrire<TFoKvSauveBackup>(++n);
    Inscrire<TFoKvRestaurerDossier>(++n);
    Inscrire<TFoKvSynchronisation>(++n);
    Inscrire<TFoAssistantsHub>(++n);
    Inscrire<TFoKvListeArticle>(++n);
    Inscrire<TFoTaListeStock>(++n);
    Inscrire<TFoKvListeClient>(++n);
    Inscrire<TFoKvListeComptesTiers>(++n);
    Inscrire<TFoKvListeRegl>(++n);
    Inscrire<TFoKvListeProspects>(++n);
    Inscrire<TFoKvFicheProspects>(++n);
    Inscrire<TFoKvListeBLFact>(++n);
    Inscrire<TFoKvListeBcomLiv>(++n);
    Inscrire<TFoKvListeEcheanciers>(++n);
    Inscrire<TFoKvReglCharges>(++n);
    Inscrire<TFoKvCoutRevientVentes>(++n);
    Inscrire<TFoKvListeEmployes>(++n);
    Inscrire<TFoKvPointage>(++n);
    Inscrire<TFoKvListeConges>(++n);
    Inscrire<TFoKvPaiePreparation>(++n);
    Inscrire<TFoKvPaieLivre>(++n);
    Inscrire<TFoKvRhEtats>(++n);
    Inscrire<TFoKvListeContratLocation>(++n);
    Inscrire<TFoKvFicheContratLocation>(++n);
});

// Takes the place of the application's main window behind the registry. It counts the requests the
// tests look at, opening a dossier and reloading the menus, and does nothing when asked to close
// the windows, so a command cannot empty the MDI area through it.
class TFenetrePrincipaleEssai : public IVelmorFenetrePrincipale {
public:
    // The registry is handed a plain pointer to this object, so the object must outlive every
    // command run through it.
    TFenetrePrincipaleEssai() { RegistreActions().SetFenetrePrincipale(this); }
    // Withdraws that pointer, otherwise the registry would keep the address of a destroyed object
    // once the fixture is gone.
    ~TFenetrePrincipaleEssai() override { RegistreActions().SetFenetrePrincipale(nullptr); }
    void OuvrirDossier() override { ++ouvertures; }
    void FermerFenetres() override {}
    void RechargerMenus() override { ++rechargements; }
    // Every command is declared accessible, so no result here depends on the rights of a user.
    bool ActionAccessible(const QString &) override { return true; }
    int ouvertures = 0;
    int rechargements = 0;
};

// Builds the notice expected from a command whose feature is still to come. The title is read from
// the registry, so a renamed command does not break the tests; only the wording around the title
// is fixed. AId must be a registered command, because the definition is dereferenced without a
// test for null.
QString NonMigree(const QString &AId) {
    return QStringLiteral("La fonctionnalité \"") + RegistreActions().Definition(AId)->Titre() +
           QStringLiteral("\" est en cours de migration vers VELMOR7 (PostgreSQL).");
}

// GoogleTest builds a new fixture for each test, so the windows and the counters start afresh.
// What is global, namely the services, the main form and the state of the Ctrl key, does not, and
// is set right in TearDown.
class CommandesUnitesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The area is a child of the main window, which deletes it; the fixture keeps a plain
        // pointer for looking up subwindows.
        zone = new QMdiArea(&main);
        zone->setViewMode(QMdiArea::TabbedView);
        main.setCentralWidget(zone);
        main.resize(900, 600);
        // The window is really shown, since a child widget is not visible while its parent is
        // hidden and one test checks the visibility of what a command opened.
        main.show();
        SetFormesMainForm(&main);
        // A copy by value, taken before the test changes anything. It keeps the services that
        // linked areas may already have installed, which resetting the table to empty would lose.
        servicesAvant = ServicesCommandes();
    }
    void TearDown() override {
        // A failed ASSERT between pressing and releasing Ctrl leaves the test body at once, so the
        // key is released here in any case. Otherwise the next test could start with Ctrl held
        // down.
        Ctrl(false);
        // The windows are closed while the main form is still set, so their closing code runs in
        // the same surroundings as their opening.
        FermerTout();
        // The lambdas installed by the tests capture local variables by reference. Left in the
        // table, they would refer to variables that no longer exist when a later test runs a
        // command.
        ServicesCommandes() = servicesAvant;
        // The main window is a member of the fixture and is destroyed just after this, so the
        // global pointer to it must not remain.
        SetFormesMainForm(nullptr);
    }
    // Simulates the key on the main window. The press carries the Ctrl modifier and the release
    // carries none, so the modifier state Qt keeps changes with each call. A call with true must
    // be followed by one with false before a command is run as a plain click.
    void Ctrl(bool AEnfoncee) {
        if (AEnfoncee)
            QTest::keyPress(&main, Qt::Key_Control, Qt::ControlModifier);
        else
            QTest::keyRelease(&main, Qt::Key_Control, Qt::NoModifier);
    }
    void FermerTout() {
        // subWindowList returns a list of its own, so closing windows during the loop does not
        // disturb the iteration.
        for (QMdiSubWindow *w : zone->subWindowList())
            w->close();
        // Lets Qt handle the events posted by the closing before the caller goes on to open or
        // count windows.
        QCoreApplication::processEvents();
    }
    // The open windows of a class and their parameters.
    QList<TParamsEnregistres *> Ouvertes(const QString &AClasse) {
        QList<TParamsEnregistres *> r;
        // The name compared is that of the object's actual type, so a window of a derived class is
        // not counted under its base. One entry is added per matching window, which makes the size
        // of the result the number of open windows of that class. An entry is null if the window's
        // parameters are not of the recording type.
        for (QMdiSubWindow *s : zone->subWindowList())
            if (auto *f = dynamic_cast<TFoBase *>(s->widget()); f && NomDeClasse(typeid(*f)) == AClasse)
                r << dynamic_cast<TParamsEnregistres *>(f->InfoParams());
        return r;
    }

    // Members are destroyed in reverse order: fenetre leaves the registry first, and the main
    // window goes last, taking the MDI area with it.
    QMainWindow main;
    QMdiArea *zone = nullptr;
    TServicesCommandes servicesAvant;
    TFenetrePrincipaleEssai fenetre;
};

// One table drives the whole test, and a new command of this kind needs only a row. Each row goes
// through the same steps: run once and compare the fields, run again and expect the same window,
// run with Ctrl and expect one or two windows, then close everything.
TEST_F(CommandesUnitesTest, EachCommandOpensItsWindowWithItsFieldsAndCtrlWhereItSaysSo) {
    // Shared start of the most common field: t + "200" gives "TypeOper=200", the text form in
    // which a recorded parameter is compared.
    const QString t = QStringLiteral("TypeOper=");
    const struct {
        const char *id;
        const char *classe;
        // The complete list of fields expected, not a selection. An empty list therefore requires
        // that the command set no recorded field at all.
        QStringList champs;
        // True when Ctrl opens a second window; false when Ctrl changes nothing and the open
        // window is used again.
        bool ctrl;
    } cas[] = {
        // tools
        {"outils.journal", "TFoKvListJournal", {}, false},
        {"outils.articles-actifs", "TFoKvListeActifArticle", {t + "200"}, false},
        {"outils.tiers-actifs", "TFoKvListeActifClient", {t + "300"}, false},
        {"outils.modeles-documents", "TFoKvListeFactures", {t + "23"}, false},
        {"outils.verrouillage-documents", "TFoKvListeDocVerrCalc", {t + "100", "Corbeille=false"}, false},
        {"outils.corbeille", "TFoKvListeDocVerrCalc", {t + "100", "Corbeille=true"}, false},
        {"outils.fusion-tiers", "TfoKvFusion", {"Articles=false"}, false},
        {"outils.fusion-articles", "TfoKvFusion", {"Articles=true"}, false},
        {"outils.edition-articles", "TFoKvListeEditArticle", {}, false},
        {"outils.editeur-pascal", "TFoScriptPascal", {}, false},
        // exercise
        {"exercice.stocks-initiaux", "TFoKvListeFactures", {t + "8"}, true},
        {"exercice.soldes-tresorerie", "TFoKvListeFactures", {t + "17"}, true},
        {"exercice.cloture", "TFoKvClotureDossier", {}, false},
        {"exercice.soldes-clients", "TFoKvEditClients", {t + "301"}, false},
        {"exercice.soldes-fournisseurs", "TFoKvEditClients", {t + "302"}, false},
        // reports
        {"rapports.choix", "TFoKvChoixRapport", {}, false},
        {"rapports.construction", "TFoKvFicheEditRapport", {}, false},
        {"rapports.choix-liste", "TFoKvChoixUserListe", {}, false},
        {"rapports.choix-script", "TFoKvChoixExpData", {}, false},
        {"rapports.construction-listes", "TFoKvEditUserListeData", {}, false},
        {"rapports.construction-scripts", "TFoKvEditExpData", {}, false},
        {"outils.transfert-documents", "TFoKvChoixExpData", {}, false},
        // dossiers
        {"dossiers.parametres", "TFoKvFicheParametres", {}, false},
        {"dossiers.administration", "TFoKvListDossiers", {}, false},
        {"dossiers.controles-sessions", "TFoKvListeSessionsControle", {}, false},
        {"dossiers.synchronisation", "TFoKvSynchronisation", {}, false},
        {"dossiers.assistants", "TFoAssistantsHub", {}, false},
        // sales and purchases
        {"vente.documents", "TFoKvListeFactures", {t + "101"}, true},
        {"achat.documents", "TFoKvListeFactures", {t + "102"}, true},
        {"vente.articles", "TFoKvListeArticle", {t + "201", "Listmags=false"}, false},
        {"achat.articles", "TFoKvListeArticle", {t + "202", "Listmags=false"}, false},
        {"vente.stock", "TFoTaListeStock", {t + "205"}, true},
        {"achat.stock", "TFoTaListeStock", {t + "206"}, true},
        {"vente.clients", "TFoKvListeClient", {t + "301"}, false},
        {"achat.fournisseurs", "TFoKvListeClient", {t + "302"}, false},
        {"vente.comptes-clients", "TFoKvListeComptesTiers", {t + "301"}, true},
        {"achat.comptes-fournisseurs", "TFoKvListeComptesTiers", {t + "302"}, true},
        {"vente.reglements-clients", "TFoKvListeRegl", {t + "1", "title=Règl clients"}, true},
        {"achat.reglements-fournisseurs", "TFoKvListeRegl", {t + "2", "title=Règl fournisseurs"}, true},
        {"vente.liaisons-bl-factures",
         "TFoKvListeBLFact",
         {t + "5", "Title=Liaisons BL / factures de vente", "TypeLiens=5"},
         false},
        {"achat.liaisons-br-factures",
         "TFoKvListeBLFact",
         {t + "6", "Title=Liaisons BR / factures d'achat", "TypeLiens=6"},
         false},
        {"vente.liaisons-reglements-factures",
         "TFoKvListeBLFact",
         {t + "9", "Title=Liaisons règlements / factures clients", "TypeLiens=9,12,13"},
         false},
        {"achat.liaisons-reglements-factures",
         "TFoKvListeBLFact",
         {t + "10", "Title=Liaisons règlements / factures fournisseurs", "TypeLiens=10"},
         false},
        {"documents.liaisons-standard",
         "TFoKvListeBLFact",
         {t + "1", "Title=Liaisons standard", "TypeLiens=1,2,3,4"},
         false},
        {"vente.suivi-commandes", "TFoKvListeBcomLiv", {"TypeX=1"}, false},
        {"achat.suivi-commandes", "TFoKvListeBcomLiv", {"TypeX=2"}, false},
        {"vente.echeanciers", "TFoKvListeEcheanciers", {"typecli=1"}, false},
        {"achat.echeanciers", "TFoKvListeEcheanciers", {"typecli=2"}, false},
        {"vente.prospects", "TFoKvListeProspects", {}, false},
        {"vente.nouvelle-prospection", "TFoKvFicheProspects", {}, false},
        // charges and human resources
        {"charges.tiers", "TFoKvListeClient", {t + "303"}, false},
        {"charges.liste", "TFoKvReglCharges", {t + "15", "TypeX=15", "TypeLien=0", "title=Charges"}, false},
        {"charges.transitaires",
         "TFoKvReglCharges",
         {t + "25", "TypeX=15", "TypeLien=10", "title=Charges transit"},
         false},
        {"charges.autres",
         "TFoKvReglCharges",
         {t + "27", "TypeX=15", "TypeLien=12", "title=Autres Charges"},
         false},
        {"charges.production",
         "TFoKvReglCharges",
         {t + "28", "TypeX=15", "TypeLien=13", "title=Charges Production"},
         false},
        {"charges.d3", "TFoKvReglCharges", {t + "26", "TypeX=15", "TypeLien=11", "title=Charges D3"}, false},
        {"charges.indirectes",
         "TFoKvReglCharges",
         {t + "16", "TypeX=15", "TypeLien=1", "title=Charges indirectes"},
         false},
        {"charges.cout-revient-ventes", "TFoKvCoutRevientVentes", {}, false},
        {"charges.employes", "TFoKvReglCharges", {t + "29", "TypeX=16", "title=Charges employés"}, false},
        {"charges.comptes-tiers", "TFoKvListeComptesTiers", {t + "6"}, true},
        {"charges.liste-employes", "TFoKvListeEmployes", {}, false},
        {"charges.pointage", "TFoKvPointage", {}, false},
        {"charges.conges", "TFoKvListeConges", {}, false},
        {"charges.paie-preparation", "TFoKvPaiePreparation", {}, false},
        {"charges.livre-paie", "TFoKvPaieLivre", {}, false},
        {"charges.rh-etats", "TFoKvRhEtats", {}, false},
        {"charges.comptes-employes", "TFoKvListeComptesTiers", {t + "7"}, true},
        {"charges.liaisons-reglements",
         "TFoKvListeBLFact",
         {t + "11", "Title=Liaisons règlements / charges", "TypeLiens=11,23,24,25,26"},
         false},
        // rental
        {"location.articles", "TFoKvListeArticle", {t + "9"}, false},
        {"location.locataires", "TFoKvListeClient", {t + "301"}, false},
        {"location.comptes-locataires", "TFoKvListeComptesTiers", {t + "301"}, true},
        {"location.reglements-locataires", "TFoKvListeRegl", {t + "1", "title=Règlement locataires"}, true},
        {"location.documents", "TFoKvListeFactures", {t + "109"}, true},
        {"location.contrats", "TFoKvListeContratLocation", {}, true},
    };
    // One recorder serves all the rows, so the check after the loop covers every run of every
    // command in the table.
    TScriptedPrompts prompts;
    for (const auto &c : cas) {
        // Adds the command to any failure message, since all rows fail on the same source lines.
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        const QString classe = QString::fromLatin1(c.classe);
        // Until its area registers it, the window answers with the notice of a feature to come;
        // a window whose area is built is no longer on that list (this binary links a stand-in).
        static const QStringList construites = {QStringLiteral("TFoKvListeFactures"),
                                                QStringLiteral("TFoKvListeArticle"),
                                                QStringLiteral("TFoTaListeStock"),
                                                QStringLiteral("TFoKvListeBLFact"),
                                                QStringLiteral("TFoKvListeClient"),
                                                QStringLiteral("TFoKvListeRegl"),
                                                QStringLiteral("TFoKvListeVehicules"),
                                                QStringLiteral("TFoKvFicheVehicule"),
                                                QStringLiteral("TFoKvListeContratLocation"),
                                                QStringLiteral("TFoKvListeComptesTiers"),
                                                QStringLiteral("TFoKvListeProduction"),
                                                QStringLiteral("TFoKvListeDocProduction"),
                                                QStringLiteral("TFoKvListeProspects"),
                                                QStringLiteral("TFoKvFicheProspects"),
                                                QStringLiteral("TFoKvListeSessionsControle"),
                                                QStringLiteral("TFoKvListeBcomLiv"),
                                                QStringLiteral("TFoKvListJournal"),
                                                QStringLiteral("TFoKvListeActifArticle"),
                                                QStringLiteral("TFoKvListeActifClient"),
                                                QStringLiteral("TFoKvListeDocVerrCalc"),
                                                QStringLiteral("TFoKvFicheParametres"),
                                                QStringLiteral("TFoKvChoixExpData"),
                                                QStringLiteral("TFoKvEditExpData"),
                                                QStringLiteral("TFoKvChoixUserListe"),
                                                QStringLiteral("TFoKvEditUserListeData"),
                                                QStringLiteral("TFoKvChoixRapport"),
                                                QStringLiteral("TFoKvFicheEditRapport"),
                                                QStringLiteral("TFoScriptPascal"),
                                                QStringLiteral("TFoKvListeEmployes"),
                                                QStringLiteral("TFoKvPointage"),
                                                QStringLiteral("TFoKvPaieLivre"),
                                                QStringLiteral("TFoKvListeConges"),
                                                QStringLiteral("TFoKvRhEtats"),
                                                QStringLiteral("TFoKvCoutRevientVentes"),
                                                QStringLiteral("TFoKvPaiePreparation"),
                                                QStringLiteral("TFoKvListDossiers"),
                                                QStringLiteral("TFoKvSauveBackup"),
                                                QStringLiteral("TFoKvRestaurerDossier"),
                                                QStringLiteral("TFoKvSynchronisation"),
                                                QStringLiteral("TFoKvListeEcheanciers"),
                                                QStringLiteral("TFoKvClotureDossier"),
                                                QStringLiteral("TFoKvReglCharges"),
                                                QStringLiteral("TfoKvFusion"),
                                                QStringLiteral("TFoKvListeEditArticle"),
                                                QStringLiteral("TFoKvEditClients"),
                                                QStringLiteral("TFoAssistantsHub")};
        const bool construite = construites.contains(classe);
        // Checked in both directions: a class on the list must no longer be announced as to come,
        // and a class missing from it must still be. Every class named in the table is on the
        // list, so false is expected for each row. A row for a window not yet built has to stay
        // off the list until its area registers it.
        EXPECT_EQ(FenetreAVenir(classe), !construite);
        // The ASSERT checks end the whole test, not just the row, so the rows after a fatal
        // failure are not run.
        ASSERT_TRUE(RegistreActions().Executer(id));
        QList<TParamsEnregistres *> ouvertes = Ouvertes(classe);
        // Exactly one window, which also shows that nothing of the same class was left by an
        // earlier row.
        ASSERT_EQ(ouvertes.size(), 1);
        QStringList champs = c.champs;
        // Both lists are sorted, so the order in which the handler fills the fields does not
        // matter. A missing, extra or repeated field still makes them differ. The row is const,
        // hence the copy.
        champs.sort();
        QStringList recus = ouvertes[0]->Texte();
        recus.sort();
        EXPECT_EQ(recus, champs);
        // Second run without Ctrl and with the first window still open: the count has to stay at
        // one.
        ASSERT_TRUE(RegistreActions().Executer(id));
        EXPECT_EQ(Ouvertes(classe).size(), 1) << "the open window is brought forward";
        // Ctrl is held only for the third run. For vente.documents the count goes from 1 to 2; for
        // outils.journal it stays at 1.
        Ctrl(true);
        ASSERT_TRUE(RegistreActions().Executer(id));
        Ctrl(false);
        EXPECT_EQ(Ouvertes(classe).size(), c.ctrl ? 2 : 1);
        // Needed because rows share classes. outils.verrouillage-documents and outils.corbeille
        // both open TFoKvListeDocVerrCalc with different fields, so a window left by the first
        // would make the count 2 in the second.
        FermerTout();
    }
    // Opening a window must not raise a prompt; a single notice from any row would show up here.
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// An open window is used again according to its parameters and not its class alone. The count goes
// to 1 with the locking command, to 2 with the recycle bin because Corbeille differs, and stays at
// 2 when the recycle bin is asked for again.
TEST_F(CommandesUnitesTest, LockingAndRecycleBinAreTwoWindowsOfOneClass) {
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("outils.verrouillage-documents")));
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("outils.corbeille")));
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("outils.corbeille")));
    EXPECT_EQ(Ouvertes(QStringLiteral("TFoKvListeDocVerrCalc")).size(), 2);
}

TEST_F(CommandesUnitesTest,
       BackupAndRestoreProposeTheSessionsBackupFolderAndSettingsLeaveTheMenusToTheirWindow) {
    // Both windows are opened before either is examined, so the second command also has to work
    // while the first window is open.
    for (const char *id : {"dossiers.sauvegarde", "dossiers.restauration"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(RegistreActions().Executer(QString::fromLatin1(id)));
    }
    // The expected folder is read from the session instead of being written here, so the test does
    // not depend on the machine it runs on.
    const QString dossier = InfoUserDossier()->PathBackup();
    for (const char *classe : {"TFoKvSauveBackup", "TFoKvRestaurerDossier"}) {
        const auto ouvertes = Ouvertes(QString::fromLatin1(classe));
        ASSERT_EQ(ouvertes.size(), 1) << classe;
        EXPECT_EQ(ouvertes[0]->Champs.value(QStringLiteral("Path")).toString(), dossier);
    }
    // Neither backup nor restore may reload the menus just by being opened.
    EXPECT_EQ(fenetre.rechargements, 0);
    // The settings window is not modal: it reloads the menus when it closes, not when it opens.
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("dossiers.parametres")));
    EXPECT_EQ(fenetre.rechargements, 0);
    // This command opens no window of its own in the test: it calls the main-window interface,
    // where the counter goes from 0 to 1.
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("dossiers.ouvrir")));
    EXPECT_EQ(fenetre.ouvertures, 1);
}

// A dialog that records that it was shown.
class TDialogueEnregistre : public QDialog {
public:
    // Returns at once, as if the user had accepted. The inherited exec would start an event loop
    // and wait for an answer that no one gives in a test.
    int exec() override {
        ++affichages;
        return Accepted;
    }
    // Static because the command owns the dialog and the test has no pointer to it; the count can
    // still be read after the object is gone. It is shared by all instances, so it is reset before
    // use.
    inline static int affichages = 0;
};

// The services of other areas: called when installed, the notice of a feature to come otherwise.
TEST_F(CommandesUnitesTest, CommandsCallingAnotherAreaUseItsServiceOrSayItIsComing) {
    // Journal of the calls received. The lambdas below capture it by reference, so it is declared
    // before them and must last as long as they are installed.
    QStringList appels;
    // Each row holds the command, a function that installs its service and the entry that service
    // writes. Installing is delayed until the row is run, since the command is first tried without
    // the service.
    const struct {
        const char *id;
        std::function<void()> installer;
        QString appel;
    } cas[] = {
        {"outils.import-csv",
         [&] {
             // The comparison is written as a number: "import:1" when the database received is the
             // one GetFactDatabase returns, "import:0" for any other. A single text thus checks
             // both the call and its argument.
             ServicesCommandes().ImporterCsv = [&](TKvPgDataBase *d) {
                 appels << QStringLiteral("import:%1").arg(d == GetFactDatabase());
             };
         },
         QStringLiteral("import:1")},
        {"rapports.fastreport",
         [&] { ServicesCommandes().OuvrirConcepteur = [&] { appels << QStringLiteral("concepteur"); }; },
         QStringLiteral("concepteur")},
        {"charges.nouvel-employe",
         [&] {
             // The service has to return an identifier; an empty one is enough here, as only the
             // call is checked.
             ServicesCommandes().FicheEmployeNouveau = [&] {
                 appels << QStringLiteral("employe");
                 return TGUID();
             };
         },
         QStringLiteral("employe")},
    };
    // The exchange area, linked here, fills the importer's entry and opens its window: without
    // the entry the command says it is coming.
    ServicesCommandes().ImporterCsv = {};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        {
            // The recorder lives only in this block, so the notice raised without the service is
            // not counted with the prompts of the second run.
            TScriptedPrompts prompts;
            ASSERT_TRUE(RegistreActions().Executer(id));
            ASSERT_EQ(prompts.Asked().size(), 1);
            EXPECT_EQ(prompts.Asked()[0].Text, NonMigree(id));
        }
        // From here the same command must take the other path: call the service once and raise no
        // notice.
        c.installer();
        appels.clear();
        TScriptedPrompts prompts;
        ASSERT_TRUE(RegistreActions().Executer(id));
        // Comparing the whole list catches a service called twice as well as one not called.
        EXPECT_EQ(appels, QStringList{c.appel});
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
    // The text editor is the kit's own: an empty document, owned by the main window.
    {
        TScriptedPrompts prompts;
        ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("outils.editeur-texte")));
        // The editor is searched among the children of the main window, so this finds nothing if
        // the command gives it another owner or none.
        const QList<TKvEditeurText *> editeurs = main.findChildren<TKvEditeurText *>();
        ASSERT_EQ(editeurs.size(), 1);
        EXPECT_EQ(editeurs[0]->windowTitle(), QStringLiteral("Editeur de text"));
        EXPECT_TRUE(editeurs[0]->EditeurText()->text().isEmpty());
        EXPECT_TRUE(editeurs[0]->isVisible());
        // The editor is deleted by hand because FermerTout closes only the subwindows of the MDI
        // area. Deleting a child also removes it from its parent, so the main window will not
        // delete it again.
        delete editeurs[0];
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
    // Features that are not in this version at all.
    for (const char *id : {"outils.recalcul-documents", "dossiers.mise-a-jour-version"}) {
        // A new recorder for each pass, so that one notice is expected each time and not a running
        // total.
        TScriptedPrompts prompts;
        ASSERT_TRUE(RegistreActions().Executer(QString::fromLatin1(id)));
        ASSERT_EQ(prompts.Asked().size(), 1) << id;
        EXPECT_EQ(prompts.Asked()[0].Text, NonMigree(QString::fromLatin1(id)));
    }
    // The printers dialog is shown modally, then goes.
    TDialogueEnregistre::affichages = 0;
    QWidget *proprietaire = nullptr;
    // The dialog is returned in a unique_ptr, which leaves its destruction to the command. The
    // owner passed in is noted and compared below, not given to the dialog as a parent.
    ServicesCommandes().CreerDialogueImprimantes = [&](QWidget *AOwner) {
        proprietaire = AOwner;
        return std::make_unique<TDialogueEnregistre>();
    };
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("rapports.imprimantes")));
    EXPECT_EQ(TDialogueEnregistre::affichages, 1);
    EXPECT_EQ(proprietaire, &main) << "owned by the main window";
}

// The handler finds the user in the data of the menu entry that sent the call, and passes an empty
// session identifier with it. The first part runs without the service, the second with it.
TEST_F(CommandesUnitesTest, AControlEntryOpensTheControlOfItsUsersCurrentSession) {
    // The handler has to be installed before it is called; stopping here gives a clear failure
    // instead of a call through an empty entry.
    ASSERT_TRUE(MenusCategoriesHandlers().ControlerSession);
    const TGUID utilisateur = TextToGuid(QStringLiteral("0190a1b2-0000-7000-8000-0000000000aa"));
    TBarManager manager(&main);
    TBarButton entree(&manager, QStringLiteral("Ali"));
    // The identifier travels wrapped in a TGUIDItem; the other button is given no data on purpose.
    entree.SetData(TGUIDItem(utilisateur));
    TBarButton sansDonnee(&manager, QStringLiteral("Rien"));
    {
        // No service is installed yet, so a valid entry gives the notice. The block ends the
        // recorder before the second part begins.
        TScriptedPrompts prompts;
        MenusCategoriesHandlers().ControlerSession(&entree);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("La fonctionnalité \"Contrôler une session de vente\" est en "
                                 "cours de migration vers VELMOR7 (PostgreSQL)."));
    }
    QList<std::pair<TGUID, TGUID>> appels;
    // Only notes its two arguments, session then user, in the order the checks below read them.
    ServicesCommandes().OuvrirControleSession = [&](const TGUID &s, const TGUID &u) {
        appels.append({s, u});
    };
    TScriptedPrompts prompts;
    // Four calls, of which one counts: a button with a user, a button without data, an object that
    // is not a button, and null. The last three must be ignored silently, with neither a service
    // call nor a prompt.
    MenusCategoriesHandlers().ControlerSession(&entree);
    MenusCategoriesHandlers().ControlerSession(&sansDonnee);
    MenusCategoriesHandlers().ControlerSession(&main);
    MenusCategoriesHandlers().ControlerSession(nullptr);
    ASSERT_EQ(appels.size(), 1) << "any other sender is ignored";
    // The empty session identifier leaves the choice of the session to the service; only the user
    // is given.
    EXPECT_TRUE(appels[0].first.IsEmpty());
    EXPECT_EQ(appels[0].second, utilisateur);
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// The senders that carry no usable category are tried first, while no contract window is open, so
// any window found after them would be their doing.
TEST_F(CommandesUnitesTest, ANewContractEntryOpensOneNewContractOfItsCategory) {
    ASSERT_TRUE(MenusCategoriesHandlers().NouveauContrat);
    const TGUID bail = TextToGuid(QStringLiteral("0190a1b2-0000-7000-8000-0000000000b1"));
    const TGUID autre = TextToGuid(QStringLiteral("0190a1b2-0000-7000-8000-0000000000b2"));
    TBarManager manager(&main);
    TBarButton entree(&manager, QStringLiteral("Bail"));
    entree.SetData(TGUIDItem(bail));
    TBarButton entree2(&manager, QStringLiteral("Autre"));
    entree2.SetData(TGUIDItem(autre));
    TBarButton sansDonnee(&manager, QStringLiteral("Rien"));
    TBarButton videe(&manager, QStringLiteral("Vide"));
    // An entry that has data, but with an empty identifier: it must be treated like an entry with
    // no data.
    videe.SetData(TGUIDItem(TGUID()));
    TScriptedPrompts prompts;
    const QString classe = QStringLiteral("TFoKvFicheContratLocation");
    // The element type is spelled out because the pointers have different types and nullptr has
    // its own, so the compiler could not deduce a common one.
    for (QObject *s : std::initializer_list<QObject *>{&sansDonnee, &videe, &main, nullptr})
        MenusCategoriesHandlers().NouveauContrat(s);
    EXPECT_TRUE(Ouvertes(classe).isEmpty()) << "without a category nothing opens";
    MenusCategoriesHandlers().NouveauContrat(&entree);
    // The category of the entry reaches the window as CodeCat, while Id stays empty, which marks
    // the contract as new.
    ASSERT_EQ(Ouvertes(classe).size(), 1);
    EXPECT_EQ(Ouvertes(classe)[0]->CodeCat(), bail);
    EXPECT_TRUE(Ouvertes(classe)[0]->Id().IsEmpty());
    // A second new contract is the open one, brought forward with its own category.
    MenusCategoriesHandlers().NouveauContrat(&entree2);
    // The request for the category autre opens nothing more: there is still one window and its
    // category is still bail, so a contract being entered does not change category under the user.
    ASSERT_EQ(Ouvertes(classe).size(), 1);
    EXPECT_EQ(Ouvertes(classe)[0]->CodeCat(), bail);
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// Both commands are registered and run successfully, but their whole effect is the notice carrying
// their own title.
TEST_F(CommandesUnitesTest, RentalReportsAndChargesSayTheyAreComing) {
    for (const char *id : {"location.rapports", "location.documents-charges"}) {
        SCOPED_TRACE(id);
        // Created inside the loop, so each command is held to exactly one notice of its own.
        TScriptedPrompts prompts;
        ASSERT_TRUE(RegistreActions().Executer(QString::fromLatin1(id)));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, NonMigree(QString::fromLatin1(id)));
    }
}

} // namespace
