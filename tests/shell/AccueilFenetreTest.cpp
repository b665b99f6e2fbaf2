// The home page over a real dossier, offscreen: the header and its commands, the tiles of the
// permitted actions, the search box, the start-up opening, home mode with the close and
// destruction rules, and the refresh of every open home page.

#include "shell/accueil/Accueil.h"

#include "data/KvPgDataBase.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "platform/tiles/TileControl.h"
#include "shell/ActionsRegistry.h"
#include "shell/accueil/AccueilTextes.h"
#include "shell/accueil/FrKvAccueil.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// The expected texts hold accents and typographic marks, so the literals are decoded as UTF-8
// before they are compared.
QString U(const char *s) {
    return QString::fromUtf8(s);
}

// SetUp inserts the group under this id and the modal tests pass the same id to
// ModifierAccueilGroupe, so the two must stay equal.
const char *const Groupe = "0190eeee-0000-7000-8000-000000000001";
// A model whose tiles launch commands of the shell itself.
const char *const Fenetres =
    R"({"sections":[{"titre":"Fenêtres","couleur":"bleu","ids":["fenetres.cascade","fenetres.fermer-toutes"]}]})";

// Runs AProc on the group's model once its window is shown modally (the registry's modal loop).
void QuandModeleOuvert(std::function<void(TFoKvAccueil *)> AProc) {
    // The timer fires once an event loop turns, so this must be called before the call that opens
    // the model, which blocks. AProc is copied into the timer, but the tests' lambdas refer to
    // locals by reference: the modal call has to return within the same test.
    QTimer::singleShot(0, [AProc] {
        // The test on fsNormal tells the modal window from a model opened as an MDI window, and
        // the visibility test waits until it is really shown.
        for (TFoKvAccueil *w : FenetresAccueil())
            if (w->EnModele() && w->isVisible() && w->FormStyle() == fsNormal) {
                // The return keeps AProc to a single run and leaves the loop at once, since AProc
                // may have closed the window just visited.
                AProc(w);
                return;
            }
        // The window is not there yet, so the same wait is armed again for the next turn of the
        // event loop.
        QuandModeleOuvert(AProc);
    });
}

void Purger() {
    // processEvents alone can leave a deleteLater posted at this same loop level waiting, so the
    // deferred deletions are sent explicitly. Without this, a closed window could still be listed
    // when a test counts them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(AccueilTextes, GreetingContextHintAndColumns) {
    // The evening greeting starts at 18:00:00 exactly: one second earlier is still "Bonjour", and
    // midnight is "Bonjour" again. The name is trimmed, and an empty one leaves no trailing space.
    EXPECT_EQ(TexteSalutation(QTime(17, 59, 59), U("Samia")), U("Bonjour Samia"));
    EXPECT_EQ(TexteSalutation(QTime(18, 0, 0), U(" Samia ")), U("Bonsoir Samia"));
    EXPECT_EQ(TexteSalutation(QTime(23, 59), QString()), U("Bonsoir"));
    EXPECT_EQ(TexteSalutation(QTime(0, 0), QString()), U("Bonjour"));
    EXPECT_EQ(TexteContexte(QDate(2026, 12, 17), U("Démo"), U("Exercice 2026")),
              U("     Jeudi 17 décembre 2026   —   Dossier Démo   —   Exercice 2026"));
    // "2026" and "Exercice 2026" give the same text: the word is added when missing and not
    // doubled when present. The next check shows that an empty part goes together with its
    // separator.
    EXPECT_EQ(TexteContexte(QDate(2026, 12, 17), U("Démo"), U("2026")),
              U("     Jeudi 17 décembre 2026   —   Dossier Démo   —   Exercice 2026"));
    EXPECT_EQ(TexteContexte(QDate(2026, 3, 2), QString(), QString()), U("     Lundi 2 mars 2026"));
    // The title wins over the label "F", which serves when the title is empty, as in the next
    // check. A bar in the texts comes out as a slash.
    EXPECT_EQ(TexteIndiceTuile(U("Factures"), U("F"), U("Ventes | achats")), U("Factures\nVentes / achats"));
    EXPECT_EQ(TexteIndiceTuile(QString(), U("Stock|état"), QString()), U("Stock/état"));
    // The expected counts fit (width - 2 x 12) / (128 + 8), rounded down and held between 2 and 8.
    // For 1112, 1088 / 136 is exactly 8; one pixel less gives 7; 500 gives 476 / 136, so 3. Widths
    // of 100 and -40 fall to the minimum, 5000 stops at the maximum.
    const struct {
        int largeur, colonnes;
    } colonnes[] = {{500, 3}, {100, 2}, {-40, 2}, {5000, 8}, {1112, 8}, {1111, 7}};
    for (const auto &c : colonnes)
        EXPECT_EQ(ColonnesTuiles(c.largeur, 128, 8, 12), c.colonnes) << c.largeur;
    EXPECT_EQ(ColonnesTuiles(500, 0, 0, 12), 0) << "sizes that give no column change nothing";
}

// Fixture for one user in one group, with a main window, a ribbon replaced by a recorder and
// rights the test can take away. Tests store a model first, then open the page or run the
// start-up.
class AccueilFenetre : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // tested here. Leaving now keeps principale null, which tells TearDown that there is
        // nothing to undo.
        if (IsSkipped() || HasFatalFailure())
            return;
        // written as the dossier's administration: a user may not write the users and groups
        ExecAdmin(QStringLiteral("delete from utilisateurs; delete from usergroups;"
                                 "insert into usergroups (id, nom) values ('%1', 'Ventes');"
                                 "insert into utilisateurs (username, nom, usergroup_id) values "
                                 "('%2', 'Samia', '%1');")
                      .arg(QLatin1String(Groupe), db->UserName()));
        principale = std::make_unique<QMainWindow>();
        // The main window owns the MDI area through Qt's parent link; mdi is a plain pointer that
        // dies with principale.
        mdi = new QMdiArea(principale.get());
        principale->setCentralWidget(mdi);
        principale->resize(1200, 800);
        principale->show();
        SetFormesMainForm(principale.get());
        TInfoUserDossier *s = InfoUserDossier();
        s->InfoUser().FNom = QStringLiteral("Samia");
        // The tests start as an ordinary user; those about administrators raise this flag
        // themselves, in the session and not in the table.
        s->InfoUser().FAdministrateur = false;
        s->SetNomDossier(U("Démo"));
        // The registry outlives the test, so its right check is kept here and put back by
        // TearDown. The replacement reads interdites at the time of the call, so a test can forbid
        // an action after the page is open.
        FAutorisation = RegistreActions().Autorisation();
        RegistreActions().SetAutorisation([this](const QString &AId) { return !interdites.contains(AId); });
        SetAfficherRuban([this](bool AVisible) { ruban << AVisible; });
        // Running the start-up on the default home clears a home mode left by an earlier test. It
        // also calls the ribbon, hence the clearing of the record afterwards: what a test finds in
        // ruban comes from its own steps.
        Stocker(nullptr);
        AccueilAuDemarrage(); // the state of a fresh dossier
        ruban.clear();
    }
    void TearDown() override {
        if (principale) {
            // The flag marks a general closing, so that removing the pages here is not taken for a
            // user leaving the home page. It is lowered again at once because it outlives the
            // fixture.
            FermetureEnCours = true;
            for (TFoKvAccueil *f : FenetresAccueil())
                delete f;
            FermetureEnCours = false;
            // Pending deletions run while the main window and the test's callbacks still exist.
            Purger();
            SetFormesMainForm(nullptr);
            principale.reset();
            // Both callbacks installed by SetUp capture this fixture, so they must be replaced
            // before it is destroyed.
            RegistreActions().SetAutorisation(FAutorisation);
            SetAfficherRuban({});
            InfoUserDossier()->InfoUser().FAdministrateur = false;
            InfoUserDossier()->SetNomDossier(QString());
        }
        PgDossierTest::TearDown();
    }
    // Stores the model for the whole table, which holds one group here; nullptr writes NULL, the
    // default home. The JSON is placed between SQL quotes, so its texts must not contain a bare
    // apostrophe.
    void Stocker(const char *AJson) {
        ExecAdmin(QStringLiteral("update usergroups set accueil = %1")
                      .arg(AJson ? QStringLiteral("'%1'::jsonb").arg(QString::fromUtf8(AJson))
                                 : QStringLiteral("NULL")));
    }
    // Opens a home page through its command, as a user would, and returns the last one listed, or
    // nullptr when there is none. The MDI window around it gets a fixed size and the events are
    // run, so that the layout is settled before the checks.
    TFrKvAccueil *Ouvrir() {
        RegistreActions().Executer(QStringLiteral("fenetres.accueil"));
        if (!FenetresAccueil().isEmpty())
            FenetresAccueil().last()->parentWidget()->resize(1000, 650);
        QCoreApplication::processEvents();
        return FenetresAccueil().isEmpty() ? nullptr : FenetresAccueil().last()->FrKvAccueil();
    }
    // The captions in display order, so a test compares both which sections are shown and their
    // order.
    static QStringList Groupes(TFrKvAccueil *f) {
        QStringList l;
        for (int i = 0; i < f->Tuiles()->GroupCount(); ++i)
            l << f->Tuiles()->Group(i)->Caption();
        return l;
    }
    static TTileGroup *GroupeNomme(TFrKvAccueil *f, const QString &ANom) {
        for (int i = 0; i < f->Tuiles()->GroupCount(); ++i)
            if (f->Tuiles()->Group(i)->Caption() == ANom)
                return f->Tuiles()->Group(i);
        return nullptr;
    }

    std::unique_ptr<QMainWindow> principale;
    QMdiArea *mdi = nullptr;
    QSet<QString> interdites;
    // One entry for each call to the ribbon callback, true for shown; the first and last entries
    // give the order of the switches.
    QList<bool> ruban;
    TVelmorAutorisation FAutorisation;
};

TEST_F(AccueilFenetre, TheHeaderGreetsTheUserByTheClock) {
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    // A fixed clock makes the greeting independent of the time the test runs; here it stands one
    // second before the evening.
    f->SetHorloge([] { return QDateTime(QDate(2026, 12, 17), QTime(17, 59, 59)); });
    f->Actualiser(TGUID());
    EXPECT_EQ(f->LblBienvenue()->text(), U("Bonjour Samia"));
    EXPECT_EQ(f->LblContexte()->text(), U("     Jeudi 17 décembre 2026   —   Dossier Démo"));
    f->SetHorloge([] { return QDateTime(QDate(2026, 12, 17), QTime(18, 0)); });
    // A name made of blanks counts as no name, so the greeting falls back to the login name.
    InfoUserDossier()->InfoUser().FNom = QStringLiteral("  ");
    InfoUserDossier()->SetUsername(QStringLiteral("SAMIA"));
    f->Actualiser(TGUID());
    EXPECT_EQ(f->LblBienvenue()->text(), U("Bonsoir SAMIA")) << "the login name when the user has no name";
    InfoUserDossier()->InfoUser().FNom = QStringLiteral("Samia");
    EXPECT_FALSE(f->GrpMessage()->Visible()) << "no message, no banner";
}

TEST_F(AccueilFenetre, ForbiddenTilesHideTheirSectionOthersKeepTheirColours) {
    Stocker(
        R"({"sections":[{"titre":"Fenêtres","couleur":"bleu","ids":["fenetres.cascade","fenetres.fermer-toutes"]},)"
        R"({"titre":"Mosaïques","couleur":"vert","ids":["fenetres.mosaique-horizontale","fenetres.mosaique-verticale"]},)"
        R"({"titre":"Inconnues","ids":["action.inconnue"]}]})");
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Groupes(f), (QStringList{U("Fenêtres"), U("Mosaïques")})) << "no tile of an unknown action";
    // Both actions of the second section become forbidden, so the section goes with its last tile
    // rather than staying as an empty caption.
    interdites << QStringLiteral("fenetres.mosaique-horizontale")
               << QStringLiteral("fenetres.mosaique-verticale");
    f->Actualiser(TGUID());
    EXPECT_EQ(Groupes(f), QStringList{U("Fenêtres")});
    TTileGroup *fenetres = f->Tuiles()->Group(0);
    EXPECT_EQ(fenetres->CaptionColor(), QColor(0x2E, 0x75, 0xB6));
    EXPECT_TRUE(fenetres->CaptionBold());
    EXPECT_EQ(fenetres->Tag(), 1);
    ASSERT_EQ(fenetres->Count(), 2);
    // The section's colour is used as it is for the border, while the gradient starts from a much
    // lighter tint and the text stays dark.
    EXPECT_EQ(fenetres->Item(1)->BorderColor(), QColor(0x2E, 0x75, 0xB6));
    EXPECT_EQ(fenetres->Item(1)->GradientBegin(), QColor(0xDD, 0xE8, 0xF3));
    EXPECT_EQ(fenetres->Item(1)->TextColor(), QColor(0x20, 0x20, 0x20));
    // One of two tiles is forbidden this time: the section stays with the other one, and the list
    // of displayed tiles moves up with it.
    interdites << QStringLiteral("fenetres.cascade");
    f->Actualiser(TGUID());
    ASSERT_EQ(Groupes(f), QStringList{U("Fenêtres")});
    EXPECT_EQ(f->Tuiles()->Group(0)->Count(), 1);
    EXPECT_EQ(f->TuilesAffichees().value(0).Id, QStringLiteral("fenetres.fermer-toutes"));
}

TEST_F(AccueilFenetre, TileSizesColoursAndHintsFollowTheModel) {
    Stocker(
        R"({"message":"Inventaire vendredi","sections":[{"titre":"Mes outils","couleur":"pourpre","ids":[)"
        R"({"id":"fenetres.fermer-toutes","taille":"petite"},{"id":"fenetres.cascade","couleur":"#C62828"}]}]})");
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->GrpMessage()->Visible());
    EXPECT_EQ(f->LblMessage()->text(), U("Inventaire vendredi"));
    ASSERT_EQ(Groupes(f), QStringList{U("Mes outils")});
    TTileGroup *g = f->Tuiles()->Group(0);
    EXPECT_FALSE(g->CaptionColor().isValid()) << "an unknown colour leaves the control's own";
    ASSERT_EQ(g->Count(), 2);
    // A small tile shows its centred glyph without text. It has no colour of its own and its
    // section's is unknown, so its border keeps the control's colour.
    EXPECT_EQ(g->Item(0)->Size(), tisSmall);
    EXPECT_TRUE(g->Item(0)->GlyphCentered());
    EXPECT_TRUE(g->Item(0)->Text().isEmpty());
    EXPECT_FALSE(g->Item(0)->BorderColor().isValid());
    EXPECT_EQ(g->Item(1)->Size(), tisRegular);
    // The tile's own hexadecimal colour applies although the section's colour name is unknown.
    EXPECT_EQ(g->Item(1)->BorderColor(), QColor(0xC6, 0x28, 0x28));
    const TVelmorDefinitionAction *cascade = RegistreActions().Definition(QStringLiteral("fenetres.cascade"));
    EXPECT_EQ(g->Item(1)->Text(), cascade->Titre());
    // The handler expects viewport coordinates, so the point 4 pixels inside the tile is mapped
    // there first. A point outside the tiles then has to clear the hint.
    f->Tuiles()->OnMouseMove(g->Item(1)->mapTo(f->Tuiles()->viewport(), QPoint(4, 4)));
    EXPECT_EQ(f->Tuiles()->toolTip(),
              TexteIndiceTuile(cascade->Titre(), cascade->Libelle(), cascade->Description()));
    f->Tuiles()->OnMouseMove(QPoint(-1, -1));
    EXPECT_TRUE(f->Tuiles()->toolTip().isEmpty());
    // PageAide takes a screen position: over a tile it gives the help page of that tile's action,
    // elsewhere in the header an empty name.
    EXPECT_EQ(f->PageAide(g->Item(1)->mapToGlobal(QPoint(4, 4))), QStringLiteral("actions/fenetres.cascade"));
    EXPECT_TRUE(f->PageAide(f->LblBienvenue()->mapToGlobal(QPoint(1, 1))).isEmpty());
}

TEST_F(AccueilFenetre, WithoutTilesTheTileAreaIsHidden) {
    // An empty list of sections is a stored model in its own right; NULL would bring the default
    // home instead.
    Stocker(R"({"sections":[],"version":1})");
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Tuiles()->GroupCount(), 0);
    EXPECT_FALSE(f->ItmTuiles()->Visible());
    EXPECT_FALSE(f->ItmLblRecherche()->Visible());
    EXPECT_FALSE(f->GrpWidgets()->Visible()) << "no widget column on this page";
}

TEST_F(AccueilFenetre, TheColumnsFollowTheWidthOfTheTiles) {
    Stocker(Fenetres);
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    QWidget *onglet = FenetresAccueil().first()->parentWidget();
    // Qt holds back the resize event of a hidden widget, so the loop below would prove nothing if
    // the tiles were not visible.
    ASSERT_TRUE(f->Tuiles()->isVisible());
    // The widths go up and then down, so the columns must be able to shrink too. The expected
    // count is taken from the control's inner width, not from the window's, which also holds
    // margins and the frame.
    for (int largeur : {700, 1150, 420}) {
        SCOPED_TRACE(largeur);
        onglet->resize(largeur, 600);
        QCoreApplication::processEvents();
        EXPECT_EQ(f->Tuiles()->MaxColumns(), ColonnesTuiles(f->Tuiles()->ClientWidth(), 128, 8, 12));
    }
}

TEST_F(AccueilFenetre, SearchShowsThePermittedActionsAndEscapeBringsTheSectionsBack) {
    Stocker(Fenetres);
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    const QStringList sections = Groupes(f);
    ASSERT_EQ(sections, QStringList{U("Fenêtres")});
    // No action matches this text: the tile area gives way to a message that quotes the search and
    // names the key that clears it.
    QTest::keyClicks(f->EdRecherche(), QStringLiteral("zzqx"));
    EXPECT_EQ(f->Tuiles()->GroupCount(), 0);
    EXPECT_FALSE(f->ItmTuiles()->Visible());
    EXPECT_TRUE(f->ItmLblRecherche()->Visible());
    EXPECT_EQ(f->LblRecherche()->text(),
              U("Aucune opération permise ne correspond à « zzqx ». Échap efface la recherche."));
    QTest::keyClick(f->EdRecherche(), Qt::Key_Escape);
    EXPECT_TRUE(f->EdRecherche()->text().isEmpty());
    EXPECT_EQ(Groupes(f), sections);
    EXPECT_FALSE(f->ItmLblRecherche()->Visible());

    // Text set by code starts the search just as typing does. The results replace the sections
    // with a single group, and its tiles follow the order of Resultats.
    f->EdRecherche()->setText(U("fenêtres"));
    ASSERT_FALSE(f->Resultats().isEmpty());
    EXPECT_EQ(Groupes(f), QStringList{U("Résultats pour « fenêtres »")});
    QStringList montrees;
    for (const TAccueilTuile &t : f->TuilesAffichees())
        montrees << t.Id;
    EXPECT_EQ(montrees, f->Resultats());
    // a forbidden action leaves the results at the next refresh
    interdites << f->Resultats().first();
    f->Actualiser(TGUID());
    EXPECT_FALSE(f->Resultats().contains(*interdites.begin()));
    QTest::keyClicks(f->EdRecherche(), QStringLiteral("  "));
    EXPECT_EQ(f->Resultats().size(), int(f->TuilesAffichees().size())) << "trailing blanks change nothing";
}

TEST_F(AccueilFenetre, EnterRunsTheFirstResultDownGoesToTheTiles) {
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    // The action looked for is reserved to administrators, so the flag is raised before the text
    // is typed in.
    InfoUserDossier()->InfoUser().FAdministrateur = true;
    f->EdRecherche()->setText(U("pages d'accueil des groupes"));
    ASSERT_EQ(f->Resultats().value(0), QStringLiteral("dossiers.accueil-groupes"));
    TScriptedPrompts prompts;
    QString groupe;
    // Armed before Enter is pressed: the key runs the action, which stays in the modal loop until
    // this callback closes the window.
    QuandModeleOuvert([&](TFoKvAccueil *w) {
        groupe = w->FrKvAccueil()->NomGroupe();
        w->close();
    });
    QTest::keyClick(f->EdRecherche(), Qt::Key_Return);
    EXPECT_EQ(groupe, U("Ventes")) << "the action ran: the editor of the group's home page opened";
    EXPECT_TRUE(prompts.Asked().isEmpty());
    // True means that the box has consumed the key. The first Escape clears the text and is
    // consumed; the second finds an empty box and is left to others.
    EXPECT_TRUE(f->EdRechercheKeyDown(Qt::Key_Down));
    EXPECT_TRUE(f->EdRechercheKeyDown(Qt::Key_Escape));
    EXPECT_TRUE(f->EdRecherche()->text().isEmpty());
    EXPECT_FALSE(f->EdRechercheKeyDown(Qt::Key_Escape)) << "an empty box leaves Escape alone";
    EXPECT_TRUE(f->EdRechercheKeyDown(Qt::Key_Return)) << "Enter is consumed even without result";
}

// ---------------------------------------------------------------------------------------------
// Start-up and home mode

struct DemarrageCas {
    // The name is what the test output shows for the case; modele is the stored JSON, with nullptr
    // for NULL.
    const char *nom;
    const char *modele;
    bool administrateur;
    // When false, the case forbids the command that opens the home page; the two fields after it
    // are the expected number of windows and the expected home mode.
    bool droitAccueil;
    int fenetres;
    bool mode;
};
// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const DemarrageCas &c, std::ostream *os) {
    *os << c.nom;
}

class AccueilDemarrage : public AccueilFenetre, public ::testing::WithParamInterface<DemarrageCas> {};

TEST_P(AccueilDemarrage, TheStartUpOpeningFollowsTheGroupsModel) {
    const DemarrageCas &c = GetParam();
    if (!principale)
        return;
    Stocker(c.modele);
    InfoUserDossier()->InfoUser().FAdministrateur = c.administrateur;
    if (!c.droitAccueil)
        interdites << QStringLiteral("fenetres.accueil");
    TScriptedPrompts prompts;
    // SetUp has already run one start-up on the default home and cleared the record, so the
    // entries in ruban come from this second one.
    AccueilAuDemarrage();
    EXPECT_EQ(FenetresAccueil().size(), c.fenetres);
    EXPECT_EQ(ModeAccueil(), c.mode);
    ASSERT_FALSE(ruban.isEmpty());
    EXPECT_TRUE(ruban.first()) << "the ribbon is shown first";
    // For the case that starts on the home page the record begins with true and ends with false:
    // the ribbon is shown, then hidden as home mode begins.
    EXPECT_EQ(ruban.last(), !c.mode);
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// The model alone does not decide: an administrator keeps the ribbon even without the full
// interface, and in the last case both settings ask for the home page but the missing right wins,
// giving no window and a visible ribbon.
INSTANTIATE_TEST_SUITE_P(
    Cas, AccueilDemarrage,
    ::testing::Values(
        DemarrageCas{"default_home_stays_on_the_ribbon", nullptr, false, true, 0, false},
        DemarrageCas{"start_on_the_home_page", R"({"ouvrirAuDemarrage":true})", false, true, 1, true},
        DemarrageCas{"no_full_interface_forces_the_home_page", R"({"interfaceComplete":false})", false, true,
                     1, true},
        DemarrageCas{"an_administrator_keeps_the_ribbon", R"({"interfaceComplete":false})", true, true, 0,
                     false},
        DemarrageCas{"without_the_right_nothing_opens",
                     R"({"ouvrirAuDemarrage":true,"interfaceComplete":false})", false, false, 0, false}));

TEST_F(AccueilFenetre, AGroupWithoutTheFullInterfaceCannotLeaveTheHomePage) {
    Stocker(R"({"interfaceComplete":false})");
    TScriptedPrompts prompts;
    AccueilAuDemarrage();
    ASSERT_EQ(FenetresAccueil().size(), 1);
    TFoKvAccueil *w = FenetresAccueil().first();
    TFrKvAccueil *f = w->FrKvAccueil();
    EXPECT_TRUE(ModeAccueil());
    EXPECT_FALSE(f->ItmInterface()->Visible()) << "no button to leave";
    EXPECT_FALSE(f->ItmConfigurer()->Visible());
    // The request is ignored for this user, so the rule does not rest on the hidden button alone.
    DefinirModeAccueil(false);
    EXPECT_TRUE(ModeAccueil());
    QMdiSubWindow *sub = mdi->subWindowList().value(0);
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->close()) << "the close is refused";
    // Runs any pending deletion first, so the count shows that the refused close really left the
    // window alive.
    Purger();
    EXPECT_EQ(FenetresAccueil().size(), 1);
    EXPECT_TRUE(prompts.Asked().isEmpty()) << "without a message";

    // An administrator of that group sees the button and can switch.
    InfoUserDossier()->InfoUser().FAdministrateur = true;
    // The user's rights changed after the page was built; this call brings the buttons of the open
    // page up to date.
    MettreAJourCommandesAccueils();
    EXPECT_TRUE(f->ItmInterface()->Visible());
    EXPECT_EQ(f->BtInterface()->text(), U("Interface complète"));
    EXPECT_EQ(f->ItmConfigurer()->Visible(),
              RegistreActions().Executable(QStringLiteral("dossiers.accueil-groupes")));
    QTest::mouseClick(f->BtInterface(), Qt::LeftButton);
    EXPECT_FALSE(ModeAccueil());
    EXPECT_TRUE(ruban.last()) << "the ribbon is back";
    // Emptied so that the last check sees just what closing the window does to the ribbon.
    ruban.clear();
    EXPECT_EQ(f->BtInterface()->text(), U("Mode accueil"));
    EXPECT_TRUE(sub->close()) << "outside home mode the home page closes";
    Purger();
    EXPECT_TRUE(FenetresAccueil().isEmpty());
    EXPECT_TRUE(ruban.isEmpty()) << "closing outside home mode leaves the ribbon alone";
}

TEST_F(AccueilFenetre, HomeModeSwitchesBackAndForth) {
    Stocker(R"({"ouvrirAuDemarrage":true})");
    AccueilAuDemarrage();
    ASSERT_EQ(FenetresAccueil().size(), 1);
    TFrKvAccueil *f = FenetresAccueil().first()->FrKvAccueil();
    EXPECT_TRUE(ModeAccueil());
    EXPECT_EQ(f->BtInterface()->text(), U("Interface complète"));
    EXPECT_EQ(f->BtInterface()->toolTip(), U("Afficher le ruban et tous les menus de VELMOR7"));
    f->BtInterfaceClick();
    EXPECT_FALSE(ModeAccueil());
    EXPECT_EQ(ruban.last(), true);
    EXPECT_EQ(f->BtInterface()->text(), U("Mode accueil"));
    // another window in front: home mode brings the home page back to the front
    QWidget *autre = new QWidget;
    mdi->addSubWindow(autre)->show();
    // The other window is made active on purpose; otherwise the final check on the active window
    // would pass without home mode doing anything.
    mdi->setActiveSubWindow(mdi->subWindowList().last());
    f->BtInterfaceClick();
    EXPECT_TRUE(ModeAccueil());
    EXPECT_EQ(ruban.last(), false);
    EXPECT_EQ(mdi->activeSubWindow()->widget(), FenetresAccueil().first());
}

TEST_F(AccueilFenetre, DestroyingTheHomeWindowEndsHomeModeAGeneralClosingDoesNot) {
    Stocker(R"({"ouvrirAuDemarrage":true})");
    AccueilAuDemarrage();
    ASSERT_EQ(FenetresAccueil().size(), 1);
    // Direct destruction skips the close and its refusal, yet the ribbon must come back or the
    // user would be left with neither page nor menus.
    delete FenetresAccueil().first();
    Purger();
    EXPECT_FALSE(ModeAccueil());
    EXPECT_EQ(ruban.last(), true);

    AccueilAuDemarrage();
    ASSERT_EQ(FenetresAccueil().size(), 1);
    ruban.clear();
    // Under this flag the close is accepted in home mode, and neither the mode nor the ribbon
    // changes.
    FermetureEnCours = true;
    EXPECT_TRUE(mdi->subWindowList().first()->close()) << "a general closing closes the home page";
    Purger();
    FermetureEnCours = false;
    EXPECT_TRUE(FenetresAccueil().isEmpty());
    EXPECT_TRUE(ModeAccueil()) << "left to the next opening of a dossier";
    EXPECT_TRUE(ruban.isEmpty());
}

TEST_F(AccueilFenetre, TwoOpeningsGiveTwoWindowsTheFirstHoldsTheScreen) {
    TFrKvAccueil *premiere = Ouvrir();
    TFrKvAccueil *seconde = Ouvrir();
    ASSERT_EQ(FenetresAccueil().size(), 2);
    EXPECT_NE(premiere, seconde);
    EXPECT_EQ(FenetreAccueilPrincipale(), FenetresAccueil().first());
    // Opening by the command enters home mode even on the default model, whereas the start-up on
    // that model stays on the ribbon.
    EXPECT_TRUE(ModeAccueil());
    // The second page does not take the front: the first one listed remains the main home page and
    // the active window.
    EXPECT_EQ(mdi->activeSubWindow()->widget(), FenetresAccueil().first());
    EXPECT_EQ(FenetresAccueil().first()->windowTitle(), QStringLiteral("Accueil"));
}

TEST_F(AccueilFenetre, RefreshingEveryHomePageRereadsTheModel) {
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Config().Origine, aoDefaut);
    // The model is stored after the page opened, so the open page still shows the default home
    // until ActualiserAccueils rereads it.
    Stocker(R"({"message":"Clôture ce soir","version":1})");
    ActualiserAccueils();
    EXPECT_EQ(f->Config().Origine, aoGroupe);
    EXPECT_EQ(f->LblMessage()->text(), U("Clôture ce soir"));
    EXPECT_TRUE(f->GrpMessage()->Visible());
}

TEST_F(AccueilFenetre, PreparingTheGroupsHomePagesIsForAdministrators) {
    TScriptedPrompts prompts;
    // The user is not an administrator here, so the call ends with the message and opens no
    // window.
    ConfigurerAccueilsGroupes();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().first().Text,
              U("La préparation des écrans d'accueil est réservée aux administrateurs."));
    InfoUserDossier()->InfoUser().FAdministrateur = true;
    // The user is detached before the groups are deleted, so that no row still refers to them.
    ExecAdmin(QStringLiteral("update utilisateurs set usergroup_id = null, administrateur = true; "
                             "delete from usergroups"));
    ConfigurerAccueilsGroupes();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked().last().Text,
              U("Aucun groupe d'utilisateurs : créez d'abord un groupe (Groupes utilisateurs)."));
}

TEST_F(AccueilFenetre, AGroupsModelOpensModallyAndEveryHomePageIsRefreshedAfter) {
    TFrKvAccueil *ouverte = Ouvrir();
    ASSERT_NE(ouverte, nullptr);
    // Opening the page turned home mode on; it is left here, and the close further down depends on
    // that.
    DefinirModeAccueil(false);
    QString bienvenue, contexte;
    // These start at the opposite of the expected values, so the checks fail if the callback does
    // not run.
    bool recherche = true, modele = false;
    QuandModeleOuvert([&](TFoKvAccueil *w) {
        TFrKvAccueil *f = w->FrKvAccueil();
        bienvenue = f->LblBienvenue()->text();
        contexte = f->LblContexte()->text();
        recherche = f->ItmRecherche()->Visible();
        modele = f->GrpModele()->Visible();
        // The new model is written while the editor is open, so the other page can show "Nouveau"
        // only by rereading the group after the validation.
        Stocker(R"({"message":"Nouveau","version":1})");
        w->btValiderClick();
    });
    EXPECT_TRUE(ModifierAccueilGroupe(TextToGuid(QLatin1String(Groupe))));
    EXPECT_EQ(bienvenue, U("Accueil du groupe Ventes"));
    EXPECT_TRUE(contexte.endsWith(U(" Ce groupe suit l'accueil par défaut."))) << contexte.toStdString();
    EXPECT_FALSE(recherche);
    EXPECT_TRUE(modele);
    EXPECT_EQ(ouverte->LblMessage()->text(), U("Nouveau")) << "refreshed when the model closed";
    EXPECT_EQ(FenetresAccueil().size(), 1);

    // With only a group's model open, home mode does not start; closing it is no confirmation.
    mdi->subWindowList().first()->close();
    Purger();
    // Starts at true so that the false expected below must come from the callback.
    bool mode = true;
    QuandModeleOuvert([&](TFoKvAccueil *w) {
        // A group's model is not a home page to stay on: with no other window open, the request
        // leaves home mode off.
        DefinirModeAccueil(true);
        mode = ModeAccueil();
        w->close();
    });
    // Closing without validating gives false, where btValiderClick gave true above.
    EXPECT_FALSE(ModifierAccueilGroupe(TextToGuid(QLatin1String(Groupe))));
    EXPECT_FALSE(mode);
}

} // namespace
