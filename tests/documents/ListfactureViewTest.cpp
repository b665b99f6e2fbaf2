// The document line grid over a real dossier, offscreen: its columns and rights, the line rules
// run by an edit of a cell, Enter navigation, deletion, stock double-clicks, the navigator and
// the posting of a line that is left.

#include "tests/documents/LignesTestSupport.h"

#include "documents/ListfactureView.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/FakeGroupRights.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <cmath>

namespace {

// The editor's window as the grid sees it: it counts the totals requests it receives.
class TEditeurEssai : public TGetWndHandle {
public:
    TEditeurEssai() {
        // The handler captures this, which is sound because the messenger is a member and goes
        // away with the object. Each message is answered with true, and only the totals request is
        // counted.
        FMessages.OnMessage = [this](int msg, qintptr, qintptr) {
            if (msg == MessagesLF::Totaux)
                ++Totaux;
            return true;
        };
    }
    TMessenger *WindowHandle() override { return &FMessages; }
    // Vue sets this back to 0 once the grid is open, so a test reads only the requests caused by
    // its own actions.
    int Totaux = 0;

private:
    TMessenger FMessages;
};

// Handling one message may post another, so a single round could stop too early. Requests to the
// editor are counted only after this has run, which is why tests call it before they read Totaux.
void Pomper() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Usual course of a test: create the category, document and lines in the dossier, open them with
// Vue, type with Saisir, then read the fields of the current line. Lines created after Vue are in
// the dossier but not in the open grid.
class ListfactureViewTest : public LignesTest {
protected:
    void TearDown() override {
        // The grid goes first because it holds raw pointers to the module, to the document header
        // and to editeur. As editeur is declared after view, it would otherwise be destroyed while
        // the grid still points to it.
        view.reset();
        LignesTest::TearDown();
    }

    // A grid over the lines of `doc` (stored lines read), on a category of that kind.
    Tkv7ListfactureView &Vue(const TGUID &cat, int typeListe, const TGUID &doc = TGUID()) {
        // A test may call Vue once per case. The old grid must be gone before Module replaces the
        // objects it points to.
        view.reset();
        Module(cat, typeListe, doc);
        Ouvrir();
        view = std::make_unique<Tkv7ListfactureView>();
        view->setObjectName(QStringLiteral("view"));
        // The lines, the header and the window are linked before initialisation, because the
        // columns it builds depend on the category and the list type that come with them.
        view->modListfact = module.get();
        view->modfact = entete.get();
        view->FGetWndHandle = &editeur;
        view->initialisation(nullptr);
        view->resize(1200, 400);
        // The dataset cursor and the focused record of the grid are both put on the first line, so
        // that fields read from Lignes() belong to the line being edited. An empty document has no
        // record 0 to focus.
        if (Lignes().RecordCount() > 0) {
            Lignes().First();
            view->SetFocusedRecordIndex(0);
        }
        // Messages from the opening are delivered before the counter is cleared. In the other
        // order they would be counted as the work of the test.
        Pomper();
        editeur.Totaux = 0;
        return *view;
    }

    // Gives nullptr for a suffix that the current plan does not hold. The cashier test relies on
    // this to show that a column is absent.
    Tkv7GridLFColumnn *Col(const char *suffixe) {
        return view->ColonneParSuffixe(QString::fromLatin1(suffixe));
    }

    // The model numbers its visible columns from 1, hence the added 1, and its rows need not
    // follow the record numbers, hence RecordToRow. The column must be visible: a hidden one is
    // not found and the index would point past the last column.
    QModelIndex Cellule(int record, Tkv7GridLFColumnn *c) {
        const std::vector<TGridColumn *> vis = view->VisibleColumns();
        const int mc = int(std::find(vis.begin(), vis.end(), c->Column()) - vis.begin()) + 1;
        return view->Table()->model()->index(view->DataController()->RecordToRow(record), mc);
    }

    // Types a value in a cell of the focused line, as the grid's editor would commit it.
    void Saisir(const char *suffixe, const QVariant &v) {
        // An ASSERT in a helper leaves the helper only. After a failure here the test goes on, and
        // its later checks fail as well.
        Tkv7GridLFColumnn *c = Col(suffixe);
        ASSERT_NE(c, nullptr) << suffixe;
        // Some typed columns, such as Col_PUTTC on a sale, start hidden, and Cellule can only
        // address a visible one.
        c->Column()->SetVisible(true);
        ASSERT_TRUE(view->Table()->model()->setData(Cellule(view->FocusedRecordIndex(), c), v, Qt::EditRole));
    }

    std::unique_ptr<Tkv7ListfactureView> view;
    TEditeurEssai editeur;
};

// --- rules ---

struct TCasRegle {
    const char *Nom;
    // The same input may act differently by kind. A margin of 20 over a CUMP of 80 gives a price
    // of 100 on kind 1 and leaves 40 on kind 3. A carton price of 120 changes the unit price on
    // kind 1, while on kind 22 it is put back to 7 × 12 = 84.
    int Kind;
    const char *Categorie; // SET list of the category
    const char *Ligne;     // SET list of the stored line (quantity apart)
    double Quantite;
    const char *Colonne;
    // The typed value need not survive the rule. A free quantity typed as 99 becomes 5, which is
    // 10 % of the 50 on the line.
    double Valeur;
    // Fields expected after the edit. A field not listed here is not checked.
    std::vector<std::pair<const char *, double>> Attendu;
};

TEST_F(ListfactureViewTest, AnEditRunsItsColumnsRuleThenTheLineIsComputedAndPosted) {
    // Numbers of the price rules: 119 tax included at 19 % gives 100; a carton of 12 at 120 gives
    // 10 a unit; an amount of 250 for 10 units gives 25 a unit and 300 a carton. With a CUMP of
    // 80, a margin of 20 and a margin of 25 % both give 100. With a CUMP of 0 there is no base to
    // add a margin to, and the price stays at 40.
    const char *vente = "flgtva = true, flgmarge = true, arrondi = 4";
    // Numbers of the quantity rules: 3 cartons of 12 and 2 units make 38, and the dimensions are
    // cleared. With no packs left the quantity stays at 7. A length of 2.5 sets the other
    // dimensions to 1 and clears the cartons. A dimension set to 0 clears the others, and the
    // quantity is split into packs again: 6 in cartons of 4 is 1 carton and 2 units. In the same
    // way 30 in cartons of 12 is 2 cartons and 6 units.
    const std::vector<TCasRegle> cas = {
        {"3 cartons de 12 et 2 unités",
         1,
         vente,
         "qutcarton = 12, quantunite = 2, largeur = 3",
         2,
         "Col_Quantcarton",
         3,
         {{"quantite", 38}, {"largeur", 0}, {"quantunite", 2}}},
        {"tous les colis à 0 laissent la quantité",
         1,
         vente,
         "qutcarton = 12, quantcarton = 2",
         7,
         "Col_Quantcarton",
         0,
         {{"quantite", 7}}},
        {"une longueur de 2,5",
         1,
         vente,
         "qutcarton = 12, quantcarton = 1",
         12,
         "Col_Longueur",
         2.5,
         {{"quantite", 2.5}, {"largeur", 1}, {"hauteur", 1}, {"nombre", 1}, {"quantcarton", 0}}},
        {"une dimension à 0 répartit la quantité",
         1,
         vente,
         "qutcarton = 4, longueur = 2, largeur = 3, hauteur = 1, nombre = 1",
         6,
         "Col_Largeur",
         0,
         {{"quantite", 6}, {"longueur", 0}, {"hauteur", 0}, {"quantcarton", 1}, {"quantunite", 2}}},
        {"quantité gratuite",
         1,
         vente,
         "qutgratuite = 10",
         50,
         "Col_Quantgratuite",
         99,
         {{"quantgratuite", 5}}},
        {"prix TTC 119 à 19 %",
         1,
         vente,
         "tva = 19, prixuht = 50",
         1,
         "Col_PUTTC",
         119,
         {{"prixuht", 100}, {"montanttc", 119}}},
        {"prix du carton, vente", 1, vente, "qutcarton = 12", 12, "Col_PUVCARTON", 120, {{"prixuht", 10}}},
        {"prix du carton, kind 22 hors liste",
         22,
         vente,
         "qutcarton = 12, prixuht = 7",
         12,
         "Col_PUVCARTON",
         120,
         {{"prixuht", 7}, {"puvcarton", 84}}},
        {"montant HT",
         1,
         vente,
         "qutcarton = 12",
         10,
         "Col_Montantht",
         250,
         {{"prixuht", 25}, {"puvcarton", 300}, {"montantht", 250}}},
        {"marge avec CUMP 0", 1, vente, "cump = 0, prixuht = 40", 1, "Col_Marge", 20, {{"prixuht", 40}}},
        {"marge avec CUMP 80", 1, vente, "cump = 80, prixuht = 40", 1, "Col_Marge", 20, {{"prixuht", 100}}},
        {"marge % avec CUMP 80",
         1,
         vente,
         "cump = 80, prixuht = 40",
         1,
         "Col_Margep",
         25,
         {{"prixuht", 100}}},
        {"marge % avec CUMP 0", 1, vente, "cump = 0, prixuht = 40", 1, "Col_Margep", 25, {{"prixuht", 40}}},
        {"marge sur un achat", 3, vente, "cump = 80, prixuht = 40", 1, "Col_Marge", 20, {{"prixuht", 40}}},
        {"quantité: répartie en cartons",
         1,
         vente,
         "qutcarton = 12",
         1,
         "Col_Quantite",
         30,
         {{"quantite", 30}, {"quantcarton", 2}, {"quantunite", 6}}},
    };
    TScriptedPrompts prompts;
    for (const TCasRegle &c : cas) {
        SCOPED_TRACE(c.Nom);
        // Each case gets its own category, article and document, so nothing computed by one case
        // can reach the next.
        const TGUID cat = Categorie(c.Kind, c.Categorie);
        const TGUID art = Article({.code = "R1"});
        const TGUID doc = Document(c.Kind, cat);
        Ligne(doc, c.Kind, art, c.Quantite, c.Ligne);
        Vue(cat, c.Kind, doc);
        Saisir(c.Colonne, c.Valeur);
        EXPECT_EQ(Lignes().State(), dsBrowse) << "the line is posted";
        for (const auto &[champ, valeur] : c.Attendu)
            EXPECT_NEAR(N(champ), valeur, 1e-9) << champ;
        // The request reaches the editor as a message, so it is counted after pumping. An edit
        // that changes several fields must still ask only once.
        Pomper();
        EXPECT_EQ(editeur.Totaux, 1);
    }
}

// An amount typed tax included comes back once the line is recomputed from the unit price,
// whatever the discount mode.
TEST_F(ListfactureViewTest, TypedAmountTaxIncludedGivesBackTheAmountUnderEachDiscountMode) {
    struct TMode {
        const char *Nom;
        int TypeRemise; // 0: no discount category
        double Remise;
    };
    // In each mode 1190 at 19 % means 1000 before tax for 8 units. The unit price has to absorb
    // the discount: 125 a unit is what must remain after it, whichever way the discount is taken
    // off.
    for (const TMode &m : {TMode{"sans remise", 0, 0}, TMode{"pourcentage", 1, 10},
                           TMode{"par unité", 2, 1.5}, TMode{"par ligne", 6, 12}}) {
        SCOPED_TRACE(m.Nom);
        TGUID cat;
        // No discount takes moderemise = -1 and no link. The other modes need a catpayrem row
        // whose typex holds the mode, linked to the category before the document is created and
        // opened.
        if (m.TypeRemise == 0) {
            cat = Categorie(1, "flgtva = true, arrondi = 6, moderemise = -1");
        } else {
            const TGUID rem = TGUID::New();
            Exec("insert into catpayrem (id, categorie, typex) values (:p1, 'Remise', :p2)",
                 {rem, m.TypeRemise});
            cat = Categorie(1, "flgtva = true, arrondi = 6, moderemise = 1");
            Exec("update catfacture set catpayrem_id = :p2 where id = :p1", {cat, rem});
        }
        const TGUID doc = Document(1, cat);
        // The buffer behind constData() belongs to a temporary that lives until the end of this
        // statement. It can be passed to the call but must not be kept in a variable.
        Ligne(doc, 1, Article({.code = "T1"}), 8,
              QStringLiteral("tva = 19, prixuht = 10, remise = %1").arg(m.Remise).toUtf8().constData());
        Vue(cat, 1, doc);
        Saisir("Col_MONTANTTC", 1190);
        // Compared with a tolerance because the unit price may have no exact decimal form. With 10
        // % off it is 1000 / 7.2 = 138.888…, so the recomputed amount can be off by a tiny
        // fraction.
        EXPECT_NEAR(N("montanttc"), 1190, 1e-4);
        EXPECT_NEAR(N("montantht"), 1000, 1e-4);
    }
}

// The tariff chosen on a line: the brand price of the document's client first, then the latest
// price of the list dated no later than now; with neither the price stays.
TEST_F(ListfactureViewTest, TariffTakesTheBrandPriceThenTheDatedListPrice) {
    const TGUID cat = Categorie(1, "flgtva = true, arrondi = 4");
    const TGUID tarif = TGUID::New(), autreTarif = TGUID::New(), marque = TGUID::New(), client = TGUID::New();
    const TGUID art = Article({.code = "TA"});
    // The three prices separate the possible mistakes. Taking the oldest would give 140, and
    // ignoring the date would give 999, which starts in five days. Only the latest price already
    // in force gives 150.
    Exec("insert into listprix (codecat_id, codeart_id, dateprix, prix) values "
         "(:p1, :p2, localtimestamp - interval '10 days', 140), (:p1, :p2, localtimestamp - interval '1 "
         "day', 150), "
         "(:p1, :p2, localtimestamp + interval '5 days', 999)",
         {tarif, art});
    // The brand price holds for one article, one brand and one client together. A case that
    // changes the client no longer matches it and falls back to the list price.
    Exec("insert into lien_marque (codeart_id, codemar_id, codecli_id, prix) values (:p1, :p2, :p3, 175)",
         {art, marque, client});
    struct TCas {
        const char *Nom;
        TGUID Marque, Client, Tarif;
        double Prix;
    };
    // The stored price is 33, so the last case shows that a tariff without any price for the
    // article leaves it alone and does not set it to 0.
    const std::vector<TCas> cas = {
        {"sans marque: prix du tarif", TGUID(), client, tarif, 150},
        {"marque et prix du client", marque, client, tarif, 175},
        {"marque sans prix pour ce client", marque, TGUID::New(), tarif, 150},
        {"ni prix de marque ni tarif", marque, TGUID::New(), autreTarif, 33},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        const TGUID doc = Document(1, cat);
        const TGUID ligne = Ligne(doc, 1, art, 2, "prixuht = 33");
        // Written before Vue, which reads the stored lines. A later update would not be seen by
        // the open grid.
        Exec("update listfacture set codemark_id = :p2 where id = :p1", {ligne, c.Marque});
        Vue(cat, 1, doc);
        // Set after the opening and before the tariff is typed. The rule looks the client up when
        // it runs, not when the grid is built.
        params->SetCodeCli(c.Client);
        Saisir("Col_CodeCatPrix", GuidToText(c.Tarif));
        // The price is taken over as it is stored and not computed, so an exact comparison is
        // right here.
        EXPECT_EQ(N("prixuht"), c.Prix);
        EXPECT_EQ(Lignes().State(), dsBrowse);
    }
}

TEST_F(ListfactureViewTest, NoRuleRunsWhileTheGridChangesLinesItself) {
    const TGUID cat = Categorie(1, "flgtva = true");
    const TGUID doc = Document(1, cat);
    Ligne(doc, 1, Article({.code = "C1"}), 5, "qutcarton = 12");
    Vue(cat, 1, doc);
    // While this counter is above 0 the grid takes changes as its own and starts no rule. Whoever
    // raises it must lower it again, or later edits would no longer be computed.
    view->FCountDataChg = 1;
    Saisir("Col_Quantcarton", 3);
    // The typed 3 is stored, but the quantity stays at 5. With the rule it would have become 3 ×
    // 12 = 36.
    EXPECT_EQ(N("quantite"), 5);
    EXPECT_EQ(N("quantcarton"), 3);
    Pomper();
    EXPECT_EQ(editeur.Totaux, 0);
    // An edit leaves the counter as it found it, so nested changes by the grid can rely on their
    // own count.
    EXPECT_EQ(view->FCountDataChg, 1);

    // From code, a column's rule runs by its name; an unknown name does nothing.
    view->FCountDataChg = 0;
    // The name is not the suffix of the column: Qutcarton runs the rule of Col_Quantcarton. It
    // works on the 3 cartons stored above and now gives 36.
    view->CalculateItemCol(QStringLiteral("Qutcarton"));
    EXPECT_EQ(N("quantite"), 36);
    view->CalculateItemCol(QStringLiteral("Inconnue"));
    Pomper();
    // The single request comes from the known name. An unknown one must not ask for the totals
    // either.
    EXPECT_EQ(editeur.Totaux, 1);
}

TEST_F(ListfactureViewTest, TotalsWithoutTheEditorsWindowIsAnInternalError) {
    const TGUID cat = Categorie(1);
    Vue(cat, 1);
    // Removed only after the opening, so the error can come from nothing but the explicit request
    // below.
    view->FGetWndHandle = nullptr;
    // Written as try and catch because the text of the message is compared as well as the type of
    // the exception.
    try {
        view->DemanderTotaux();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erreur interne FWindowHandle no trouvé"));
    }
}

// --- rights ---

TEST_F(ListfactureViewTest, RightsAreAppliedOnceAndNeverSwitchAColumnOn) {
    const TGUID cat = Categorie(1, "flgtva = true");
    auto groupe = std::make_shared<FakeGroup>();
    TAccessCompe droits = FullAccessCompe();
    droits.ModifPrix = false;
    groupe->entries[GuidToText(cat)] = droits;
    // The rights are stored under the category's identifier as text, and the group must be in
    // place before Vue, since they are applied while the grid opens.
    SessionRights::SetGroup(groupe);
    int appels = 0;
    Vue(cat, 1);
    Tkv7GridLFColumnn *prix = Col("Col_Prixuht");
    ASSERT_NE(prix, nullptr);
    // Editable holds what the rights have decided, while Editing() is the present state of the
    // grid column. The two are checked apart because the second may change later, as shown below.
    EXPECT_FALSE(prix->Editable);
    EXPECT_FALSE(prix->Column()->Editing());
    EXPECT_TRUE(Col("Col_Quantite")->Editable);
    // The line computation may open the price again; a second pass of the rights leaves it.
    prix->Column()->SetEditing(true);
    view->OnUpdateSettings = [&](Tkv7ListfactureView *) { ++appels; };
    view->UpdateSettings();
    EXPECT_TRUE(prix->Column()->Editing());
    // The event is not raised either, which shows that the second call stops before doing any
    // work.
    EXPECT_EQ(appels, 0);
}

// --- navigation ---

TEST_F(ListfactureViewTest, EnterStopsOnStopColumnsAndLeavesTheLineAfterTheLastTabVisitsEveryCell) {
    const TGUID cat = Categorie(1, "flgtva = true");
    const TGUID doc = Document(1, cat);
    Ligne(doc, 1, Article({.code = "N1"}), 1);
    Ligne(doc, 1, Article({.code = "N2"}), 2);
    Vue(cat, 1, doc);
    // Keys and the focus widget depend on an active window with the focus in the table. Without
    // these three steps QApplication::focusWidget() could return null further down.
    view->show();
    QApplication::setActiveWindow(view.get());
    view->Table()->setFocus();
    // Gives an empty string when no grid column has the focus, so a lost focus fails a comparison
    // and does not crash the test.
    const auto focus = [&] {
        const Tkv7GridLFColumnn *c = view->ColonneLF(view->FocusedColumn());
        return c ? c->Suffixe() : QString();
    };
    // The starting column is not the next stop: Enter passes over Col_Des, which is visible but
    // not focusable, and lands on Col_Quantite.
    view->SetFocusedColumn(Col("Col_Codeart")->Column());
    ASSERT_EQ(focus(), QStringLiteral("Col_Codeart"));
    const auto entree = [&] {
        QTest::keyClick(view->Table(), Qt::Key_Return);
        Pomper();
    };
    entree();
    EXPECT_EQ(focus(), QStringLiteral("Col_Quantite"));
    entree();
    EXPECT_EQ(focus(), QStringLiteral("Col_Prixuht"));
    EXPECT_EQ(view->FocusedRecordIndex(), 0);
    entree();
    EXPECT_EQ(view->FocusedRecordIndex(), 1) << "Enter in the last stop column leaves the line";
    EXPECT_FALSE(view->Controller()->FDoKeyDown);

    view->SetFocusedColumn(Col("Col_Codeart")->Column());
    QTest::keyClick(view->Table(), Qt::Key_Tab);
    Pomper();
    EXPECT_EQ(focus(), QStringLiteral("Col_Des")) << "Tab stops on a cell that is no stop column";

    // Enter typed in an open cell editor commits it and goes on the same way.
    view->SetFocusedColumn(Col("Col_Quantite")->Column());
    // The key must go to the cell's own editor, which takes the focus when it opens. The checks
    // below make sure it is not the table, as the key would then only repeat the plain case above.
    view->Table()->edit(view->Table()->currentIndex());
    QWidget *editeurCellule = QApplication::focusWidget();
    ASSERT_NE(editeurCellule, nullptr);
    ASSERT_NE(editeurCellule, view->Table());
    QTest::keyClick(editeurCellule, Qt::Key_Return);
    Pomper();
    EXPECT_EQ(focus(), QStringLiteral("Col_Prixuht"));
    EXPECT_EQ(view->FocusedRecordIndex(), 1);
}

TEST_F(ListfactureViewTest, HeadersOfStopColumnsAreRed) {
    const TGUID cat = Categorie(1, "flgtva = true");
    Vue(cat, 1);
    const auto couleur = [&](const char *s) {
        const std::vector<TGridColumn *> vis = view->VisibleColumns();
        // Same numbering as in Cellule: visible columns count from 1 in the model.
        const int mc = int(std::find(vis.begin(), vis.end(), Col(s)->Column()) - vis.begin()) + 1;
        // An invalid value means that the model gives no colour and the style's own is used. That
        // is how the columns that are not stops are recognised.
        return view->Table()->model()->headerData(mc, Qt::Horizontal, Qt::ForegroundRole);
    };
    EXPECT_EQ(couleur("Col_Quantite").value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(couleur("Col_Codeart").isValid()) << "a located column keeps the style's colour";
    EXPECT_FALSE(couleur("Col_Des").isValid());
}

// --- deletion, posting, navigator ---

TEST_F(ListfactureViewTest, DeletionRenumbersTheLinesAndABurstAsksTheTotalsOnce) {
    const TGUID cat = Categorie(1, "flgtva = true");
    const TGUID doc = Document(1, cat);
    // The quantity equals the original line number, so it still tells which lines are left once
    // nordre has been rewritten.
    for (int i = 1; i <= 4; ++i)
        Ligne(doc, 1, Article({.code = "D"}), i,
              QStringLiteral("nordre = %1, nordredup = 1").arg(i).toUtf8().constData());
    Vue(cat, 1, doc);
    view->DataController()->SelectRecord(0, true);
    view->DataController()->SelectRecord(2, true);
    view->DataControllerLF()->DeleteSelection();
    // Records 0 and 2 held quantities 1 and 3. The remaining 2 and 4 are numbered 1 and 2, with no
    // gap.
    EXPECT_EQ(Colonne("quantite"), (std::vector<double>{2, 4}));
    EXPECT_EQ(Colonne("nordre"), (std::vector<double>{1, 2}));
    // The selection must be empty after a deletion. Otherwise the next call would look at checked
    // records and not fall back to the focused line.
    EXPECT_EQ(view->DataController()->SelectedRecordCount(), 0);
    view->SetFocusedRecordIndex(0);
    view->DataControllerLF()->DeleteSelection(); // none checked: the focused line
    EXPECT_EQ(Colonne("quantite"), (std::vector<double>{4}));
    EXPECT_EQ(Colonne("nordre"), (std::vector<double>{1}));
    Pomper();
    // Nothing was pumped between the two deletions, so both requests were still waiting and had to
    // be merged into one.
    EXPECT_EQ(editeur.Totaux, 1);
}

// Leaving a line that holds an article keeps what was typed on it.
TEST_F(ListfactureViewTest, LeavingALineKeepsItsTypedLabel) {
    const TGUID cat = Categorie(1, "flgtva = true");
    const TGUID doc = Document(1, cat);
    Ligne(doc, 1, Article({.code = "P1"}), 1);
    Ligne(doc, 1, Article({.code = "P2"}), 1);
    Vue(cat, 1, doc);
    Saisir("Col_LIBELLE", QStringLiteral("Livré en deux fois"));
    // A label has no rule that computes and posts the line, so it stays in edit state until the
    // focus moves. The columns in the rules table above are posted at once.
    EXPECT_EQ(Lignes().State(), dsEdit);
    view->SetFocusedRecordIndex(1);
    Pomper();
    EXPECT_EQ(Lignes().State(), dsBrowse);
    // Moving the focus also moved the dataset, so the cursor goes back before the label is read.
    // The text shown by the grid is checked apart from the stored field.
    Lignes().First();
    EXPECT_EQ(S("libelle"), QStringLiteral("Livré en deux fois"));
    EXPECT_EQ(view->CellText(0, Col("Col_LIBELLE")->Column()), QStringLiteral("Livré en deux fois"));
}

TEST_F(ListfactureViewTest, NavigatorAppendAsksForAnArticleAndDeleteGoesToTheEditor) {
    const TGUID cat = Categorie(1, "flgtva = true");
    const TGUID doc = Document(1, cat);
    Ligne(doc, 1, Article({.code = "NAV"}), 1);
    Vue(cat, 1, doc);
    std::vector<TSearchArticleInfo> demandes;
    int suppressions = 0;
    view->OnAddArticle = [&](Tkv7ListfactureView *, const TSearchArticleInfo &i) { demandes.push_back(i); };
    view->OnDelArticle = [&](Tkv7ListfactureView *) { ++suppressions; };

    view->SetFocusedColumn(Col("Col_Quantite")->Column());
    // Button 7 appends. From a column that is not used for searching, the editor receives an empty
    // request and must find the article itself.
    view->ClickNavigatorButton(7);
    ASSERT_EQ(demandes.size(), 1u);
    EXPECT_TRUE(demandes[0].FCodearticle.isEmpty());
    EXPECT_EQ(Lignes().State(), dsBrowse) << "no empty line without a search column";

    view->SetFocusedColumn(Col("Col_Codeart")->Column());
    view->ClickNavigatorButton(7);
    ASSERT_EQ(demandes.size(), 2u);
    // From the article code column, the text of the focused cell is passed on as the starting
    // point of the search.
    EXPECT_EQ(demandes[1].FCodearticle, QStringLiteral("NAV"));
    EXPECT_EQ(Lignes().State(), dsInsert) << "the navigator appends its empty line";
    // Drops the empty line, so that the count after the deletion request covers the stored line
    // alone.
    Lignes().Cancel();

    view->ClickNavigatorButton(8);
    EXPECT_EQ(suppressions, 1);
    // Button 8 only raises the event. The line is still there, because removing it is left to
    // whoever handles the event.
    EXPECT_EQ(Lignes().RecordCount(), 1);
}

// --- stock cells ---

TEST_F(ListfactureViewTest, PlainDoubleClickOnAStockCellOfAnArticleLineRaisesItsEvent) {
    // Kind 6 is used because its plan holds Col_StockmagDest, so the three stock columns can be
    // tried on one grid.
    const TGUID cat = Categorie(6, "flgtva = true");
    const TGUID doc = Document(6, cat);
    const TGUID art = Article({.code = "S1"});
    Ligne(doc, 6, art, 1, "nordre = 1");
    Ligne(doc, 6, Article({.code = "S2"}), 1, "nordre = 2");
    Vue(cat, 6, doc);
    // The second line loses its article once read.
    Lignes().Last();
    Lignes().Edit();
    Lignes().FieldByName(QStringLiteral("codeart_id"))->Clear();
    Lignes().Post();
    // Each handler adds its own tag, so a case can tell which event came, and also that no second
    // one came with it.
    std::vector<std::pair<QString, TGUID>> recus;
    view->OnStockclick = [&](Tkv7ListfactureView *, const TGUID &a, const TGUID &) {
        recus.emplace_back("Stock", a);
    };
    view->OnStockclickMag = [&](Tkv7ListfactureView *, const TGUID &a, const TGUID &) {
        recus.emplace_back("Mag", a);
    };
    view->OnStockclickMagDest = [&](Tkv7ListfactureView *, const TGUID &a, const TGUID &) {
        recus.emplace_back("Dest", a);
    };
    struct TCas {
        const char *Colonne;
        int Record;
        Qt::KeyboardModifiers Touches;
        const char *Evenement; // nullptr: none
    };
    const std::vector<TCas> cas = {
        {"Col_Stock", 0, Qt::NoModifier, "Stock"},       {"Col_Stockmag", 0, Qt::NoModifier, "Mag"},
        {"Col_StockmagDest", 0, Qt::NoModifier, "Dest"}, {"Col_Stock", 0, Qt::ControlModifier, nullptr},
        {"Col_Stockmag", 0, Qt::ShiftModifier, nullptr}, {"Col_Stock", 1, Qt::NoModifier, nullptr},
        {"Col_Quantite", 0, Qt::NoModifier, nullptr},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(std::string(c.Colonne) + " " + std::to_string(c.Record) + " " +
                     std::to_string(int(c.Touches)));
        recus.clear();
        ASSERT_NE(Col(c.Colonne), nullptr);
        // The return value must agree with the events: true when one was raised, false when the
        // double-click is left to the grid.
        EXPECT_EQ(view->StockDblClick(c.Record, Col(c.Colonne)->Column(), c.Touches), c.Evenement != nullptr);
        if (c.Evenement) {
            ASSERT_EQ(recus.size(), 1u);
            EXPECT_EQ(recus[0].first, QString::fromLatin1(c.Evenement));
            // The dataset was last moved to the second line, which has no article. Getting the
            // first line's article shows that it is read from the record passed in.
            EXPECT_EQ(recus[0].second, art);
        } else {
            EXPECT_TRUE(recus.empty());
        }
    }
}

// --- lists of earlier values, compact display, cashier buttons ---

TEST_F(ListfactureViewTest, EarlierValuesAreReadFromTheDossierWhenTheListOpens) {
    // Kind 5 is used because its plan holds Col_Codedouane. The values of that list come from the
    // article table, while the other lists come from the lines.
    const TGUID cat = Categorie(5);
    const TGUID doc = Document(5, cat);
    const TGUID art = Article({.code = "M1"});
    Exec("update article set codedouane = 'B-22' where id = :p1", {art});
    Ligne(doc, 5, art, 1, "info1 = 'Beta', libelle = 'Premier'");
    Ligne(doc, 5, Article({.code = "M2"}), 1, "info1 = 'Alpha'");
    Vue(cat, 5, doc);
    // Calls the handler that runs when the list drops down, then returns the items it left on the
    // column.
    const auto items = [&](const char *s) {
        TGridColumn *c = Col(s)->Column();
        c->Properties().OnInitPopup(c);
        return c->Properties().Items;
    };
    // Beta was stored first and still comes second, so the values are sorted and not listed in
    // order of entry.
    EXPECT_EQ(items("Col_INFO1"), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(items("Col_INFO2"), QStringList());
    EXPECT_EQ(items("Col_Codedouane"), (QStringList{"B-22"}));
    EXPECT_EQ(items("Col_LIBELLE"), (QStringList{"Premier"}));
    // Stored directly in the dossier while the grid stays open with its two lines. A list that
    // shows Gamma has therefore been read from the dossier and not from the grid.
    Ligne(doc, 5, art, 1, "info1 = 'Gamma', libelle = 'Second'");
    EXPECT_EQ(items("Col_INFO1"), (QStringList{"Alpha", "Beta", "Gamma"})) << "read again at each opening";
    EXPECT_EQ(items("Col_LIBELLE"), (QStringList{"Premier"})) << "labels are read once";
}

TEST_F(ListfactureViewTest, CompactDisplayKeepsEveryLineShown) {
    const TGUID cat = Categorie(1);
    const TGUID doc = Document(1, cat);
    const TGUID art = Article({.code = "DUP"});
    // Both lines share the article and nordre and differ in nordredup, which makes them duplicates
    // that a compact display might fold together.
    Ligne(doc, 1, art, 1, "nordre = 1, nordredup = 1");
    Ligne(doc, 1, art, 2, "nordre = 1, nordredup = 2");
    Vue(cat, 1, doc);
    // Compact is tried first and then undone, so the second round also checks the way back.
    // FDuplicat is the opposite of the flag passed in.
    for (const bool compact : {true, false}) {
        view->SetCompactLignes(compact);
        EXPECT_EQ(view->DataControllerLF()->FDuplicat, !compact);
        EXPECT_EQ(view->DataController()->RowCount(), 2);
    }
}

TEST_F(ListfactureViewTest, CashierButtonsChangeTheQuantityUnlessReadOnly) {
    const TGUID cat = Categorie(1, "flgtva = true");
    const TGUID doc = Document(1, cat);
    Ligne(doc, 1, Article({.code = "K1"}), 3, "prixuht = 10");
    // Vue cannot be used here: the cashier flag has to be set after Module has created the
    // parameters and before Ouvrir. The links to the grid are then made by hand.
    Module(cat, 1, doc);
    params->SetCaissier(true);
    Ouvrir();
    view = std::make_unique<Tkv7ListfactureView>();
    view->modListfact = module.get();
    view->modfact = entete.get();
    view->FGetWndHandle = &editeur;
    view->initialisation(nullptr);
    EXPECT_NE(Col("Col_Action"), nullptr);
    EXPECT_EQ(Col("Col_Codeart"), nullptr);
    EXPECT_FALSE(view->FlgSettingAllCols) << "no rights pass in cashier mode";
    // Vue would have placed the cursor. Here the test does it, since the quantity buttons work on
    // the current line.
    Lignes().First();
    view->ActionQuantite(true);
    // Each press moves the quantity by one unit and recomputes the line: 3 becomes 4, and 4 × 10
    // gives 40. Two presses down then lead to 2.
    EXPECT_EQ(N("quantite"), 4);
    EXPECT_EQ(N("montantht"), 40);
    view->ActionQuantite(false);
    view->ActionQuantite(false);
    EXPECT_EQ(N("quantite"), 2);
    // Read-only blocks both the quantity change and the deletion, without any error: the quantity
    // stays at 2 and the line remains.
    view->SetReadOnly(true);
    view->ActionQuantite(true);
    view->SupprimerLignesCaisse();
    EXPECT_EQ(N("quantite"), 2);
    EXPECT_EQ(Lignes().RecordCount(), 1);
    Pomper();
    // Three changes were made before pumping, and the two blocked calls asked for nothing more.
    EXPECT_EQ(editeur.Totaux, 1);
}

} // namespace

namespace {

// On an import file the foreign-currency price gives the price in dinars at the file's rate, and
// a typed foreign-currency total gives the foreign-currency price.
TEST_F(ListfactureViewTest, ImportFilePricesFollowTheCurrency) {
    const TGUID cat = Categorie(5);
    struct TCas {
        const char *Colonne;
        double Valeur;
        std::vector<std::pair<const char *, double>> Attendu;
    };
    // The rate is 150, with 4 units in packs of 2. A price of 10 gives 10 × 150 = 1500 in dinars,
    // 40 for the line in currency and 6000 in dinars. A total of 100 gives 100 / 4 = 25 a unit and
    // 50 a pack, both in currency, and 25 × 150 × 4 = 15000 in dinars.
    const std::vector<TCas> cas = {
        {"Col_Puadevise", 10, {{"prixuht", 1500}, {"thtdevise", 40}, {"montantht", 6000}}},
        {"Col_THTdevise", 100, {{"puadevise", 25}, {"puvcarton", 50}, {"montantht", 15000}}},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Colonne);
        const TGUID doc = Document(5, cat);
        // The rate is written before Vue opens the document, so the rules find it in the header
        // they work with.
        Exec("update facture set d3cours = 150 where id = :p1", {doc});
        Ligne(doc, 5, Article({.code = "I1"}), 4, "qutcarton = 2");
        Vue(cat, 5, doc);
        entete->EditDoc();
        Lignes().First();
        Saisir(c.Colonne, c.Valeur);
        for (const auto &[champ, valeur] : c.Attendu)
            EXPECT_NEAR(N(champ), valeur, 1e-9) << champ;
    }
}

} // namespace

namespace {

// Articles chosen in a drop-down wait in the grid until its own message inserts them; the line
// is then focused and the totals asked for.
TEST_F(ListfactureViewTest, WaitingArticlesAreInsertedByTheGridsMessage) {
    const TGUID cat = Categorie(1, "flgtva = true");
    const TGUID art = Article({.code = "W1", .qutcarton = 6});
    // No document is given, so the list starts empty and the one line found later can only come
    // from the message.
    Vue(cat, 1);
    view->FSelectedRecords.push_back({nullptr, art, TGUID(), TGUID(), 12});
    // Goes to the grid's own messenger and not to the editor's window. Posting only queues the
    // message, which is why the list is still empty on the next line.
    view->Messages()->Post(MessagesLF::Insertion);
    EXPECT_EQ(Lignes().RecordCount(), 0) << "nothing before the message is handled";
    Pomper();
    ASSERT_EQ(Lignes().RecordCount(), 1);
    // The waiting list must be emptied once it is used, or the next message would insert the same
    // article again.
    EXPECT_TRUE(view->FSelectedRecords.empty());
    Lignes().First();
    EXPECT_EQ(G("codeart_id"), art);
    EXPECT_EQ(N("quantite"), 12);
    // The counter is back to 0 after the insertion. If it stayed above 0, the rules would be off
    // for the next edit of the user.
    EXPECT_EQ(view->FCountDataChg, 0);
    EXPECT_EQ(editeur.Totaux, 1);
}

// A combo cell read for its editor shows the text of the item that its integer names.
TEST(Tkv7GridLFColumnn, EditValueOfAComboIsTheTextOfItsItem) {
    TGridDataController dc;
    TGridColumn *col = dc.CreateColumn();
    col->Properties().Items = {QStringLiteral("Gros"), QStringLiteral("Détail")};
    // The two lists go by position: 3 stands for the first item and 7 for the second.
    col->Properties().ItemObjects = {3, 7};
    TColonneLF combo;
    combo.Editeur = TEditeurLF::Combo;
    TColonneLF texte;
    // Both wrap the same grid column with the same items, so any difference in their results comes
    // from the kind of editor.
    const Tkv7GridLFColumnn c(col, combo), t(col, texte);
    // An integer is accepted as text, int or qint64. A value that names no item comes back
    // unchanged: abc is not read as 0, and 5 does not fall back to some item. 2.5 must not be
    // rounded to 3, which would show Gros.
    const std::vector<std::pair<QVariant, QVariant>> cas = {
        {QStringLiteral("7"), QStringLiteral("Détail")},
        {3, QStringLiteral("Gros")},
        {qint64(7), QStringLiteral("Détail")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {5, 5},
        {0, 0},
        {2.5, 2.5},
    };
    for (const auto &[valeur, attendu] : cas) {
        SCOPED_TRACE(valeur.toString().toStdString());
        EXPECT_EQ(c.GetEditValue(valeur), attendu);
    }
    EXPECT_EQ(t.GetEditValue(QStringLiteral("7")), QVariant(QStringLiteral("7"))) << "only combos";
}

} // namespace
