// The main window's ribbon rebuilt over a real dossier: which groups and tabs show for the
// dossier's categories, stores and the group's rights, which actions a user can reach, the
// period combo and the application menu.

#include "shell/MainRibbon.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvSession.h"
#include "framework/FrameRoutines.h"
#include "framework/MenuFillers.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/prompts/Prompts.h"
#include "platform/ribbon/Ribbon.h"
#include "shell/AccessManager.h"
#include "shell/AccessRibbon.h"
#include "shell/ActionsRegistry.h"
#include "shell/ErrorLog.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <gtest/gtest.h>

namespace {

// Named like the main window so that the catalogue's links bind the ribbon's buttons.
class TMainFactForm : public QMainWindow {
    Q_OBJECT
public:
    TMainFactForm() { setCentralWidget(new QMdiArea(this)); }
};

// SetUp writes both periods as active and makes P2 the session's period, so P1 is the other entry
// a period test switches to.
const char *const P1 = "0190aaaa-0000-7000-8000-000000000001";
const char *const P2 = "0190aaaa-0000-7000-8000-000000000002";

TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// What a case puts in the dossier beside the sales document categories.
struct Dossier {
    // The cases fill this struct by position, so the order of the fields matters. {true, 1} means
    // sales categories and one store, and the fields left out keep the defaults given here.
    bool categoriesVente = true;
    int magasins = 2;
    bool bail = true;
    bool vehicules = true;
    const char *droits = nullptr; // the group's rights document, none: every right
};

// Holds a window with its ribbon over a test database. SetUp builds them on emptied tables; a test
// then calls Preparer to fill the tables and rebuild the ribbon.
class MainRibbon : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be
        // checked again here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Read before the next line replaces it, so that TearDown can put the same authorisation
        // back into the shared registry.
        FPrevious = RegistreActions().Autorisation();
        InstallerAutorisationDroits();
        SessionRights::SetNoSession();
        // The tables are emptied first, so the menus and tabs depend only on the rows Preparer
        // adds. The periods get fixed ids so that tests can compare them with P1 and P2.
        db->ExecuteDirect(
            QStringLiteral("delete from catfacture; delete from magazin; delete from catbail; delete from "
                           "sessioncontrol;"
                           "delete from periodeclotures;"
                           "insert into periodeclotures (id, nom, datedeb, datefin, actif) values "
                           "('%1', 'Exercice 2025', '2025-01-01', '2025-12-31', true),"
                           "('%2', 'Exercice 2026', '2026-01-01', '2026-12-31', true)")
                .arg(QLatin1String(P1), QLatin1String(P2)));
        InfoUserDossier()->InfoUser().FTypeCessionUser = TUC_ALL;
        // No dossier user: a period change opens no work session here.
        InfoUserDossier()->SetIDUser(TGUID());
        // Set before the ribbon is built and rebuilt, as the tests expect the period combo to
        // stand on P2.
        InfoUserDossier()->SetCodePeriode(G(P2));
        fenetre = std::make_unique<TMainFactForm>();
        ruban = new TMainRibbon(fenetre.get());
        // Comes after the ribbon is built, because the buttons it creates are what the links bind.
        LierComposants(fenetre.get());
    }
    void TearDown() override {
        // The ribbon was created with the window as its parent and is not deleted here. The
        // pointer is cleared first, then the window goes while the database fixture is still up.
        ruban = nullptr;
        fenetre.reset();
        PgDossierTest::TearDown();
        SessionRights::SetNoSession();
        RegistreActions().SetAutorisation(FPrevious);
    }

    // Adds rows and never deletes any: a second call in the same test needs the tables emptied
    // first, or two stores become four. Without a rights document the current session rights stay
    // as they are.
    void Preparer(const Dossier &d) {
        if (d.categoriesVente)
            db->ExecuteDirect(
                QStringLiteral("insert into catfacture (categorie, typex) values ('Facture', 1)"));
        for (int i = 0; i < d.magasins; ++i)
            db->ExecuteDirect(QStringLiteral("insert into magazin (nom) values ('Magasin %1')").arg(i + 1));
        if (d.bail)
            db->ExecuteDirect(QStringLiteral("insert into catbail (categorie) values ('Bail commercial')"));
        // store transfers have their categories whatever the case
        db->ExecuteDirect(QStringLiteral("insert into catfacture (categorie, typex) values ('Cession', 6)"));
        // Set before the rebuild, which works out what is shown from the rights in force at that
        // moment.
        if (d.droits)
            SessionRights::SetGroup(std::make_shared<TAccessManager>(QString::fromUtf8(d.droits)));
        ruban->Reconstruire();
    }

    // The name must be one the ribbon has, since the result of the lookup is used unchecked. The
    // same holds for Onglet.
    bool Groupe(const char *ABarre) const { return ruban->Barre(QString::fromLatin1(ABarre))->Visible(); }
    bool Onglet(const char *ANom) const {
        return ruban->Ribbon()->TabByName(QString::fromLatin1(ANom))->Visible();
    }

    std::unique_ptr<TMainFactForm> fenetre;
    // Not an owner: valid from SetUp until TearDown destroys the window.
    TMainRibbon *ruban = nullptr;
    TVelmorAutorisation FPrevious;
};

struct VisibiliteCas {
    const char *nom;
    Dossier dossier;
    const char *element; // a tab (Tab...) or a group (bar...)
    bool visible;
};
// GoogleTest finds this overload through the argument's type and prints the case's name instead of
// the raw bytes of the struct.
void PrintTo(const VisibiliteCas &c, std::ostream *os) {
    *os << c.nom;
}

class RibbonVisibility : public MainRibbon, public ::testing::WithParamInterface<VisibiliteCas> {};

TEST_P(RibbonVisibility, GroupsAndTabsFollowTheDossier) {
    const VisibiliteCas &c = GetParam();
    // The ribbon already exists at this point, so the case checks what a rebuild changes and not
    // what the constructor leaves.
    Preparer(c.dossier);
    const QString nom = QString::fromLatin1(c.element);
    // The prefix test is case-sensitive. "TabCessions" is looked up as a tab, while
    // "barComptabilite" and "BarRapportdeVentes" both go to the group lookup.
    const bool visible = nom.startsWith(QLatin1String("Tab")) ? Onglet(c.element) : Groupe(c.element);
    EXPECT_EQ(visible, c.visible);
}

// An empty {} is the default dossier: sales categories, two stores, a rental category and every
// right. The cases change one thing at a time; for example, refusing both vehicle actions hides
// TabVehicules, while refusing the list alone leaves the new-vehicle button and so the tab.
INSTANTIATE_TEST_SUITE_P(
    Cases, RibbonVisibility,
    ::testing::Values(VisibiliteCas{"sales_categories_show_the_group", {}, "barDocumentsVentes", true},
                      // the list button alone does not keep a group whose new-record sub-menu is empty
                      VisibiliteCas{"empty_sub_menu_hides_its_group", {false}, "barDocumentsVentes", false},
                      VisibiliteCas{"group_of_plain_buttons_shows", {}, "barComptabilite", true},
                      VisibiliteCas{"two_stores_show_the_transfer_tab", {}, "TabCessions", true},
                      VisibiliteCas{"one_store_hides_the_transfer_tab", {true, 1}, "TabCessions", false},
                      VisibiliteCas{"rental_category_shows_the_rental_tab", {}, "TabContratLocation", true},
                      VisibiliteCas{"no_rental_category_hides_the_rental_tab",
                                    {true, 2, false},
                                    "TabContratLocation",
                                    false},
                      VisibiliteCas{"refused_buttons_hide_their_tab",
                                    {true, 2, true, true,
                                     R"({"actions":{"vehicules.liste":false,"vehicules.nouveau":false}})"},
                                    "TabVehicules",
                                    false},
                      VisibiliteCas{"one_allowed_button_keeps_its_tab",
                                    {true, 2, true, true, R"({"actions":{"vehicules.liste":false}})"},
                                    "TabVehicules",
                                    true},
                      VisibiliteCas{"report_group_without_models_hidden", {}, "BarRapportdeVentes", false}));

TEST_F(MainRibbon, AHiddenActiveTabGivesWayToTheFirstShownTab) {
    // The tab is made active while it is still shown, so that the rebuild inside Preparer has to
    // move away from it.
    ruban->Ribbon()->SetActiveTab(ruban->Ribbon()->TabByName(QStringLiteral("TabVehicules")));
    Preparer({false, 2, true, true, R"({"actions":{"vehicules.liste":false,"vehicules.nouveau":false}})"});
    // Fatal on null, because the next lines dereference the active tab.
    ASSERT_NE(ruban->Ribbon()->ActiveTab(), nullptr);
    EXPECT_TRUE(ruban->Ribbon()->ActiveTab()->Visible());
    EXPECT_NE(ruban->Ribbon()->ActiveTab()->Name(), QStringLiteral("TabVehicules"));
}

TEST_F(MainRibbon, SubMenusAreRefilledOnEachRebuild) {
    Preparer({});
    TBarSubItem *ventes = ruban->SousMenu(QStringLiteral("galVentes"));
    // catfacture holds two rows here, Facture with typex 1 and Cession with typex 6, and the sales
    // menu takes the first alone.
    ASSERT_EQ(ventes->ItemCount(), 1);
    EXPECT_EQ(ventes->Item(0)->Caption(), QStringLiteral("Facture"));
    // No row changes between the two rebuilds, so a count of 2 would mean that the old entry was
    // kept beside the new one.
    ruban->Reconstruire();
    EXPECT_EQ(ventes->ItemCount(), 1) << "a rebuild does not pile entries up";
    EXPECT_EQ(ruban->magCount, 2);
}

struct AccesCas {
    const char *nom;
    const char *action;
    bool administrateur;
    bool accessible;
};
void PrintTo(const AccesCas &c, std::ostream *os) {
    *os << c.nom;
}

class Reachability : public MainRibbon, public ::testing::WithParamInterface<AccesCas> {};

// The case's dossier has no sales category, one store, no rental category and the vehicle list
// refused. This gives a hidden group, a hidden tab and a refused button to ask about at once.
TEST_P(Reachability, ActionAccessibleFollowsWhatTheUserCanReach) {
    const AccesCas &c = GetParam();
    InfoUserDossier()->InfoUser().FAdministrateur = c.administrateur;
    Preparer({false, 1, false, true, R"({"actions":{"vehicules.liste":false}})"});
    // Put back before the question is asked, since the session info is shared with the other
    // tests. The administrator case still expects true, so the answer comes from what the rebuild
    // left and not from the flag's current value.
    InfoUserDossier()->InfoUser().FAdministrateur = false;
    EXPECT_EQ(ruban->ActionAccessible(QString::fromLatin1(c.action)), c.accessible);
}

// An action is out of reach when the buttons that carry it are hidden or refused. One that no
// button carries stays reachable, ids match whatever their case, and a button placed both in the
// application menu and on a shown group does not need the menu.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reachability,
    ::testing::Values(AccesCas{"button_of_a_shown_group", "comptabilite.balance", false, true},
                      AccesCas{"button_of_a_hidden_group", "vente.documents", false, false},
                      AccesCas{"button_of_a_hidden_tab", "stock.cessions", false, false},
                      AccesCas{"refused_button", "vehicules.liste", false, false},
                      AccesCas{"no_button_carries_it", "production.of.rouvrir", false, true},
                      AccesCas{"quick_access_button", "acces.documents", false, true},
                      AccesCas{"id_without_case", "COMPTABILITE.BALANCE", false, true},
                      AccesCas{"application_menu_only_for_a_user", "dossiers.parametres", false, false},
                      AccesCas{"application_menu_for_an_administrator", "dossiers.parametres", true, true},
                      AccesCas{"menu_button_also_on_a_shown_group", "outils.import-csv", false, true}));

TEST_F(MainRibbon, TheApplicationMenuIsForAdministratorsOnly) {
    Preparer({});
    ruban->AppliquerVisibilite(false);
    EXPECT_FALSE(ruban->Ribbon()->ApplicationMenuShown());
    EXPECT_EQ(ruban->Item(QStringLiteral("BtnParametre"))->Visible(), ivNever)
        << "a button placed only in the menu goes with it";
    EXPECT_EQ(ruban->Item(QStringLiteral("btImporterCsv"))->Visible(), ivAlways)
        << "a button also placed on the ribbon stays";
    // Even when asked to open, the menu closes at once for a user.
    ruban->AppMenu()->Popup();
    EXPECT_FALSE(ruban->AppMenu()->IsOpen());

    InfoUserDossier()->InfoUser().FAdministrateur = true;
    // Changing the flag does not touch the ribbon by itself; the rebuild applies it.
    ruban->Reconstruire();
    EXPECT_TRUE(ruban->Ribbon()->ApplicationMenuShown());
    EXPECT_EQ(ruban->Item(QStringLiteral("BtnParametre"))->Visible(), ivAlways);
    // The session info outlives this test. The checks since the flag was set are EXPECTs, so a
    // failed one does not skip this line.
    InfoUserDossier()->InfoUser().FAdministrateur = false;
}

TEST_F(MainRibbon, ChoosingTheCurrentPeriodClosesNothing) {
    Preparer({});
    int fermetures = 0;
    // Stands in for closing the open windows. Returning true lets the period change go on, and the
    // counter shows whether the closing was asked for at all.
    ruban->FermerFenetres = [&] {
        ++fermetures;
        return true;
    };
    TKvComboBox *periodes = ruban->ComboPeriode();
    ASSERT_EQ(periodes->ItemCount(), 2);
    EXPECT_TRUE(ruban->btPeriode()->Enabled());
    const int courant = periodes->ItemIndex();
    ASSERT_EQ(GuidToText(GetComboItemGuid(periodes, courant)), QString::fromLatin1(P2));

    periodes->SetItemIndex(courant);
    // The handler is called by hand, as if the user had picked the entry. The entry is the
    // session's own period, so no window may be closed.
    ruban->btPeriode()->OnChange(ruban->btPeriode());
    EXPECT_EQ(fermetures, 0);

    // The combo has exactly two entries, checked above, so the other one is 1 when the current is
    // 0, and 0 otherwise.
    const int autre = courant == 0 ? 1 : 0;
    periodes->SetItemIndex(autre);
    ruban->btPeriode()->OnChange(ruban->btPeriode());
    EXPECT_EQ(fermetures, 1);
    // Session and combo must agree after the change: both now stand on P1.
    EXPECT_EQ(GuidToText(InfoUserDossier()->CodePeriode()), QString::fromLatin1(P1));
    EXPECT_EQ(GuidToText(GetComboItemGuid(periodes, periodes->ItemIndex())), QString::fromLatin1(P1));
}

TEST_F(MainRibbon, APeriodChangeRefusedByAWindowKeepsThePeriod) {
    Preparer({});
    // False means that a window refused to close, which must cancel the change before the
    // session's period moves.
    ruban->FermerFenetres = [] { return false; };
    TKvComboBox *periodes = ruban->ComboPeriode();
    const int courant = periodes->ItemIndex();
    periodes->SetItemIndex(courant == 0 ? 1 : 0);
    ruban->btPeriode()->OnChange(ruban->btPeriode());
    EXPECT_EQ(GuidToText(InfoUserDossier()->CodePeriode()), QString::fromLatin1(P2));
    EXPECT_EQ(periodes->ItemIndex(), courant) << "the combo goes back to the session's period";
}

TEST_F(MainRibbon, AFailedPeriodChangeIsShownAndTheComboComesBack) {
    Preparer({});
    ruban->FermerFenetres = []() -> bool { throw Exception(QStringLiteral("Fenêtre occupée")); };
    TKvComboBox *periodes = ruban->ComboPeriode();
    const int courant = periodes->ItemIndex();
    periodes->SetItemIndex(courant == 0 ? 1 : 0);
    // Must exist before the handler runs: it answers the message box with OK and records its text.
    TScriptedPrompts prompts({TPromptResult::OK});
    EXPECT_NO_THROW(ruban->btPeriode()->OnChange(ruban->btPeriode())) << "nothing crosses the event loop";
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Fenêtre occupée"));
    EXPECT_EQ(GuidToText(InfoUserDossier()->CodePeriode()), QString::fromLatin1(P2));
    EXPECT_EQ(periodes->ItemIndex(), courant);
    // Checked after the throw, because a non-zero value left behind would outlast the failed
    // change.
    EXPECT_EQ(ruban->flgDataChg, 0);
}

TEST_F(MainRibbon, AFailingMenuQueryWritesOneErrorLogRecordAndLeavesTheMenuUsable) {
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("vl7.log"));
    // Sends the error log to the test's own file for as long as it lives. The destructor also runs
    // when an ASSERT leaves the test early, and before dir is destroyed, so the log never points
    // into a deleted directory.
    struct TJournalDuTest {
        explicit TJournalDuTest(const QString &f) {
            // The path is captured by value because the function is called long after the
            // constructor's argument is gone.
            ErrorLog::DefinirFichier([f] { return f; });
        }
        ~TJournalDuTest() {
            ErrorLog::DefinirFichier([] {
                // There may be no session info when the log asks for its file; the name is then
                // empty.
                const TInfoUserDossier *s = InfoUserDossierExistant();
                return s ? s->ErrorLogFileName() : QString();
            });
        }
    } journalDuTest(journal);
    Preparer({});
    TBarSubItem *bail = ruban->SousMenu(QStringLiteral("btNonvContLoac"));
    // The menu starts with one entry, so the count of 0 further down proves that the failed fill
    // emptied it.
    ASSERT_EQ(bail->ItemCount(), 1);

    // A mistyped statement: here the table it reads is missing.
    ExecAdmin(QStringLiteral("ALTER TABLE catbail RENAME TO catbail_absente"));
    TScriptedPrompts prompts;
    EXPECT_NO_THROW(ruban->Reconstruire());
    // Renamed back straight after the rebuild, ahead of the ASSERTs below, so that a failure there
    // cannot leave the table missing.
    ExecAdmin(QStringLiteral("ALTER TABLE catbail_absente RENAME TO catbail"));
    EXPECT_TRUE(prompts.Asked().isEmpty()) << "a menu that cannot be filled asks nothing";

    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(f.readAll());
    EXPECT_EQ(texte.count(QStringLiteral("Error Message: ")), 1) << texte.toStdString();
    // The record names the menu, then gives the statement on the next line, so the log tells which
    // menu failed.
    EXPECT_TRUE(texte.contains(QStringLiteral("SQL Info: Menu btNonvContLoac\r\nSELECT cb.id")))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("catbail"))) << texte.toStdString();

    EXPECT_EQ(bail->ItemCount(), 0);
    EXPECT_EQ(ruban->SousMenu(QStringLiteral("galVentes"))->ItemCount(), 1);
    EXPECT_EQ(ruban->magCount, 2) << "the menus after the failing one are filled";
    ruban->Reconstruire();
    ASSERT_EQ(bail->ItemCount(), 1) << "the next rebuild fills it again";
    EXPECT_EQ(bail->Item(0)->Caption(), QStringLiteral("Bail commercial"));
}

TEST_F(MainRibbon, EveryLinkedComponentOfTheMainWindowExists) {
    // The catalogue names the main window's components; each must exist to be bound.
    for (auto it = RegistreActions().Liaisons().cbegin(); it != RegistreActions().Liaisons().cend(); ++it) {
        // A key joins the form's name and the component's name with a dot; links of other forms
        // are skipped. The 14 characters of the prefix are cut off and the rest is looked up in
        // the ribbon.
        if (!it.key().startsWith(QLatin1String("tmainfactform.")))
            continue;
        const QString nom = it.key().mid(int(qstrlen("tmainfactform.")));
        EXPECT_NE(ruban->Item(nom), nullptr) << nom.toStdString();
    }
}

// The rights document the groups editor writes when a whole area of its actions list is
// unticked: every right it lists under that area is forbidden (none given: every right).
QByteArray DroitsSansDomaine(const char *ADomaine) {
    QStringList interdites;
    // The separator is part of the prefix, so an area matches by its whole name and not by the
    // start of a longer one.
    const QString prefixe = QString::fromUtf8(ADomaine ? ADomaine : "") + QStringLiteral(" > ");
    for (const TVelmorDefinitionAction *def : RegistreActions().DefinitionsLiees())
        if (!ADomaine || def->Categorie().startsWith(prefixe))
            interdites << QStringLiteral("\"%1\":false").arg(def->Id());
    // Two refused ids a and b give {"actions":{"a":false,"b":false}}, the same form as the
    // documents written by hand in the cases above.
    return (QStringLiteral("{\"actions\":{") + interdites.join(QLatin1Char(',')) + QStringLiteral("}}"))
        .toUtf8();
}

TEST_F(MainRibbon, AnAreaUntickedInTheRightsEditorHidesItsTab) {
    const struct {
        const char *domaine, *onglet;
    } cas[] = {{"Comptabilité", "TabComptabilite"},
               {"Ressources humaines", "TabRH"},
               {"Contrats location", "TabContratLocation"},
               {"Cessions inter magasin", "TabCessions"}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.domaine);
        // Kept in a variable because Dossier stores a bare pointer into these bytes, which must
        // live until Preparer has read them.
        const QByteArray droits = DroitsSansDomaine(c.domaine);
        Preparer({true, 2, true, true, droits.constData()});
        EXPECT_FALSE(Onglet(c.onglet));
        EXPECT_TRUE(Onglet("TabVente")) << "the other areas stay";
        // Dropping the group's rights and rebuilding over the same rows shows that the rights
        // alone had hidden the tab.
        SessionRights::SetNoSession();
        ruban->Reconstruire();
        EXPECT_TRUE(Onglet(c.onglet)) << "shown again with every right";
        // Empties what Preparer filled, so that the next area starts from two stores and one
        // rental category again.
        db->ExecuteDirect(QStringLiteral("delete from catfacture; delete from magazin; delete from catbail"));
    }
}

TEST_F(MainRibbon, EveryCommandRefusedLeavesNoTab) {
    const QByteArray droits = DroitsSansDomaine(nullptr);
    // The dossier has its categories and two stores, so no tab is hidden for want of data and the
    // refused rights must do it all.
    Preparer({true, 2, true, true, droits.constData()});
    for (int t = 0; t < ruban->Ribbon()->TabCount(); ++t)
        EXPECT_FALSE(ruban->Ribbon()->Tab(t)->Visible()) << ruban->Ribbon()->Tab(t)->Name().toStdString();
}

} // namespace

#include "MainRibbonTest.moc"
