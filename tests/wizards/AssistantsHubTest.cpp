// The wizard centre, offscreen: its cards built from rows of the test's own (scores chosen per
// case), the columns by the width and the rebuild on a resize, the overall gauge and the colours
// of its bands, the texts of a card, posted refreshes, and a launch through the registry that has
// the main window rebuild its menus.

#include "data/KvSession.h"
#include "platform/layout/LayoutControl.h"
#include "platform/layout/LayoutProgressBar.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/Aide.h"
#include "shell/actions/ServicesCommandes.h"
#include "wizards/AssistantsHubRegles.h"
#include "wizards/FrAssistantsHub.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace AssistantsHub;

namespace {

// The expected texts contain accents, bullets and long dashes, which a Latin-1 conversion would
// garble.
QString Hu(const char *s) {
    return QString::fromUtf8(s);
}

// Rows with the given scores (-1: none) and the HR row's texts for the last one; each audit
// counts itself in AAudits when given.
std::vector<TAssistantDescripteur> LignesHub(const std::vector<int> &AScores, int *AAudits = nullptr) {
    std::vector<TAssistantDescripteur> r;
    for (size_t i = 0; i < AScores.size(); ++i) {
        TAssistantDescripteur d;
        // Ids count from 0 while Ordre, the title and the module count from 1: the first row is a0
        // with "1. Assistant 1". One arg call fills both places in the title.
        d.Id = QStringLiteral("a%1").arg(i);
        d.Ordre = int(i) + 1;
        d.Titre = QStringLiteral("%1. Assistant %1").arg(i + 1);
        d.LibelleModule = QStringLiteral("Module %1").arg(i + 1);
        d.Description = QStringLiteral("Description %1").arg(i + 1);
        d.EcritureBase = AScores[i] >= 0;
        // Copied so that the lambda does not depend on AScores, often a temporary that is gone
        // when the centre runs the audit. AAudits is kept as a pointer, so the counter has to
        // outlive the centre's use of these rows.
        const int score = AScores[i];
        d.Auditer = [score, AAudits] {
            if (AAudits)
                ++*AAudits;
            TAssistantEtat e;
            e.Score = score;
            e.Disponible = true;
            e.Niveau = score < 0 ? QString() : QStringLiteral("Niveau");
            e.Resume = QString::fromUtf8("Score : %1 / 100 — 12 doc. vente, 3 doc. achat").arg(score);
            return e;
        };
        r.push_back(d);
    }
    return r;
}

// Every caption of a group and of the groups inside it, in order.
QStringList TextesHub(const TLayoutGroup *AGroupe) {
    // Walks depth first, so the texts follow the order of the layout. It reads the label rather
    // than the item's caption, which gives the text as displayed; items without a caption and
    // empty spaces add nothing.
    QStringList r;
    for (int i = 0; i < AGroupe->Count(); ++i) {
        TLayoutElement *e = AGroupe->Child(i);
        if (auto *g = dynamic_cast<TLayoutGroup *>(e))
            r << TextesHub(g);
        else if (auto *item = dynamic_cast<TLayoutItem *>(e); item && !item->Caption().isEmpty())
            r << item->CaptionLabel()->text();
    }
    return r;
}

// The card group of row group ARangee, position APosition.
TLayoutGroup *CarteHub(const TFrAssistantsHub &AHub, int ARangee, int APosition = 0) {
    // Gives null when the element at that position is not a group, such as the filler beside a
    // lone last card. ARangee has to be an existing row group.
    return dynamic_cast<TLayoutGroup *>(AHub.GroupesCartes().at(ARangee)->Child(APosition));
}

// The badge group of a card: the bordered group of its head row.
TLayoutGroup *BadgeHub(TLayoutGroup *ACarte) {
    // The badge is found by its place alone: last child of the card's first child. An element
    // added after it in the head row would be returned instead.
    auto *tete = dynamic_cast<TLayoutGroup *>(ACarte->Child(0));
    return dynamic_cast<TLayoutGroup *>(tete->Child(tete->Count() - 1));
}

// Each test opens one centre on rows of its choice and drives it by resizing, refreshing or
// clicking. The administrator flag and the payroll command are global, so they are put back after
// each test.
class AssistantsHubTest : public ::testing::Test {
protected:
    // Saved because a test may replace this command with a lambda that refers to its own local
    // variables, which must not stay registered once the test has ended.
    void SetUp() override { FPaie = ServicesCommandes().AssistantPaie; }
    void TearDown() override {
        // The centre goes before the global state it may read is changed.
        hub.reset();
        InfoUserDossier()->InfoUser().FAdministrateur = false;
        ServicesCommandes().AssistantPaie = FPaie;
    }
    std::function<bool(QWidget *)> FPaie;
    // A centre of the given width showing the given rows.
    TFrAssistantsHub *Ouvrir(int ALargeur, std::function<std::vector<TAssistantDescripteur>()> ASource) {
        // The source is set before CreateFrame so that the first build already uses the test's
        // rows. The member is filled first too, which lets a source or an audit reach the centre
        // through hub while this method is still running. The returned pointer belongs to hub and
        // is valid until the next Ouvrir or TearDown.
        hub = std::make_unique<TFrAssistantsHub>(nullptr);
        hub->SetSourceAssistants(std::move(ASource));
        hub->resize(ALargeur, 500);
        hub->show();
        QApplication::processEvents();
        hub->CreateFrame();
        // Handling an event can post another, such as a layout pass after a resize, so one pass
        // may not be enough. The fixed number keeps a centre that reposts without end from hanging
        // the test.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return hub.get();
    }
    // Sets the width of the window, not of the area for the cards, which is narrower by whatever
    // the window keeps beside it.
    void Largeur(int ALargeur) {
        hub->resize(ALargeur, 500);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    std::unique_ptr<TFrAssistantsHub> hub;
};

// Five cards in two columns make row groups of 2, 2 and 1. The last group still has two children,
// because an empty space stands in for the missing card and stops the fifth from stretching over
// the whole row.
TEST_F(AssistantsHubTest, CardsGoTwoByTwoAndTheLastKeepsHalfTheRow) {
    TFrAssistantsHub *f = Ouvrir(1100, [] { return LignesHub({100, 50, 75, 0, -1}); });
    ASSERT_EQ(f->Colonnes(), 2);
    ASSERT_EQ(f->GroupesCartes().size(), 3);
    EXPECT_EQ(f->GroupesCartes()[0]->Count(), 2);
    TLayoutGroup *derniere = f->GroupesCartes()[2];
    ASSERT_EQ(derniere->Count(), 2);
    EXPECT_TRUE(TextesHub(CarteHub(*f, 2)).contains(QStringLiteral("Assistant 5")));
    EXPECT_NE(dynamic_cast<TLayoutEmptySpaceItem *>(derniere->Child(1)), nullptr);
    const int carte = CarteHub(*f, 2)->Widget()->width();
    const int voisine = CarteHub(*f, 0, 0)->Widget()->width();
    // A few pixels of difference are accepted, since a row's width need not divide evenly between
    // its children.
    EXPECT_NEAR(carte, voisine, 4) << "the last card keeps half the row";

    Largeur(800);
    ASSERT_EQ(f->Colonnes(), 1);
    ASSERT_EQ(f->GroupesCartes().size(), 5);
    // With a single column there is no gap to fill, so each row group holds its card and no empty
    // space.
    for (TLayoutGroup *g : f->GroupesCartes())
        EXPECT_EQ(g->Count(), 1);
}

// The number of audits stands for the number of builds: each build audits the five rows once.
TEST_F(AssistantsHubTest, AResizeRebuildsOnlyWhenTheColumnsChange) {
    int audits = 0;
    TFrAssistantsHub *f = Ouvrir(1100, [&] { return LignesHub({100, 50, 75, 0, -1}, &audits); });
    ASSERT_EQ(audits, 5);
    // The steps build on each other. Opening gives 5 audits; 1000 keeps two columns and adds none;
    // 919 drops to one column and brings 10; 700 changes nothing; 920 returns to two columns and
    // brings 15; 1400 leaves it there.
    const struct {
        int Largeur, Colonnes, Audits;
    } pas[] = {{1000, 2, 5}, {919, 1, 10}, {700, 1, 10}, {920, 2, 15}, {1400, 2, 15}};
    // the room the scroll bar takes beside the cards (it shows in both layouts at this height)
    const int bord = f->width() - f->LayoutBase()->width();
    for (const auto &p : pas) {
        // The limits apply to the layout's width, so the part of the window beside it is added to
        // reach exactly 919 or 920.
        Largeur(p.Largeur + bord);
        EXPECT_EQ(f->LayoutBase()->width(), p.Largeur);
        EXPECT_EQ(f->Colonnes(), p.Colonnes) << p.Largeur;
        EXPECT_EQ(audits, p.Audits) << p.Largeur;
    }
    // The two-column limit of 920 follows the display scale Num/Den: 920 x 3/2 = 1380 and 920 x
    // 1/2 = 460. Each pair checks the last width below the limit and the first one on it.
    const struct {
        int Largeur, Num, Den, Colonnes;
    } regles[] = {{919, 1, 1, 1},  {920, 1, 1, 2}, {1379, 3, 2, 1},
                  {1380, 3, 2, 2}, {459, 1, 2, 1}, {460, 1, 2, 2}};
    for (const auto &r : regles)
        EXPECT_EQ(NombreColonnes(r.Largeur, r.Num, r.Den), r.Colonnes)
            << r.Largeur << " " << r.Num << "/" << r.Den;
}

TEST_F(AssistantsHubTest, TheGaugeAveragesTheScoredRows) {
    // Rows at -1 count as authorised but stay out of the average, while a 0 is a real score: (100
    // + 50 + 75 + 0) / 4 = 56.25 shows 56. The second case gives 62.5 and shows 62, so a half is
    // not rounded up. 80 and 79, then 40 and 39, stand on either side of the band limits. With no
    // score at all there is no average, and a ready text takes its place.
    const struct {
        std::vector<int> Scores;
        const char *Score;
        const char *Detail;
        TBandeScore Bande;
    } cas[] = {
        {{100, 50, 75, 0, -1}, "56 %", "5 assistant(s) autorisé(s)  •  4 évalué(s)", bsAttention},
        {{100, 75, 50, 25, -1}, "62 %", "5 assistant(s) autorisé(s)  •  4 évalué(s)", bsAttention},
        {{80, -1}, "80 %", "2 assistant(s) autorisé(s)  •  1 évalué(s)", bsOk},
        {{79}, "79 %", "1 assistant(s) autorisé(s)  •  1 évalué(s)", bsAttention},
        {{40}, "40 %", "1 assistant(s) autorisé(s)  •  1 évalué(s)", bsAttention},
        {{39, -1, -1}, "39 %", "3 assistant(s) autorisé(s)  •  1 évalué(s)", bsFaible},
        {{-1, -1, -1, -1, -1}, "Prêt", "5 assistant(s) disponible(s)", bsInfo},
    };
    // Captured by reference, so each case changes the vector and a refresh reads the new rows. The
    // centre therefore opens with no row at all.
    std::vector<int> scores;
    TFrAssistantsHub *f = Ouvrir(1100, [&] { return LignesHub(scores); });
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Score);
        scores = c.Scores;
        // Called directly, the rebuild is finished on return, so the checks need no event
        // processing.
        f->Rafraichir();
        EXPECT_EQ(f->lbKpiScore()->Caption(), Hu(c.Score));
        EXPECT_EQ(f->lbKpiDetail()->Caption(), Hu(c.Detail));
        EXPECT_EQ(f->itmGlobal()->Visible(), c.Bande != bsInfo);
        // Styles are compared by address: the label must use the centre's own style object for the
        // band.
        TLayoutLookAndFeel *attendu = c.Bande == bsOk          ? f->FLafKpiScoreOk
                                      : c.Bande == bsAttention ? f->FLafKpiScoreWarn
                                      : c.Bande == bsFaible    ? f->FLafKpiScoreLow
                                                               : f->FLafHeroTitre;
        EXPECT_EQ(f->LookScore(), attendu);
        if (c.Bande != bsInfo) {
            EXPECT_EQ(f->pbGlobal()->BarColor(), CouleurBande(c.Bande));
            // The part before the space is the number, so "56 %" gives 56 and the bar must agree
            // with the text. The ready text has no number and is left out by the condition.
            EXPECT_EQ(f->pbGlobal()->value(), Hu(c.Score).section(QLatin1Char(' '), 0, 0).toInt());
        }
    }
    // The loop compares the bar with CouleurBande itself, so the actual colours are fixed here.
    EXPECT_EQ(CouleurBande(bsOk), QColor(0x2E, 0xA3, 0x47));
    EXPECT_EQ(CouleurBande(bsAttention), QColor(0xE6, 0x8F, 0x17));
    EXPECT_EQ(CouleurBande(bsFaible), QColor(0xD9, 0x4A, 0x45));
}

// Each row takes a different path through the card's texts: a score of 0, a score without a level,
// no score, and a summary without a dash.
TEST_F(AssistantsHubTest, ACardShowsItsTitleBadgeAndDetails) {
    std::vector<TAssistantDescripteur> lignes = LignesHub({0, 85, -1, 60});
    // The rank in the title differs from Ordre on purpose: the card drops "4. " and shows step 1,
    // which comes from Ordre.
    lignes[0].Titre = QStringLiteral("4. Assistant de paramétrage Paie");
    lignes[0].Auditer = [] {
        TAssistantEtat e;
        e.Disponible = true;
        e.Score = 0;
        e.Niveau = Hu("À préparer");
        e.Resume = Hu("Préparation : 0 / 100 (À préparer) — 0 employeur(s), 0 rubrique(s), 0 modèle(s), 0 "
                      "constante(s).");
        return e;
    };
    // A two-digit rank is dropped as well, while "123." below stays part of the title. The audit
    // gives no level here, so the badge needs its own word for 85, "Complet".
    lignes[1].Titre = QStringLiteral("12. Ventes & achats");
    lignes[1].Auditer = [] {
        TAssistantEtat e;
        e.Score = 85;
        e.Resume =
            Hu("Score : 85 / 100 () — 12 doc. vente, 3 doc. achat, 5 famille(s) d'articles, 20 rapport(s).");
        return e;
    };
    // Without a score the summary is shown whole: its dash and comma are not taken as separators,
    // and the badge holds the level without a percentage.
    lignes[2].Titre = QStringLiteral("123. Guide");
    lignes[2].Auditer = [] {
        TAssistantEtat e;
        e.Niveau = Hu("Hors dossier");
        e.Resume = Hu("Ouvrez un dossier — pour voir, tout");
        return e;
    };
    // No rank to drop, and characters that rich text or a mnemonic would swallow. With a score but
    // no dash in the summary, the whole text is split at its commas.
    lignes[3].Titre = QStringLiteral("Sans rang <b>&</b>");
    lignes[3].Auditer = [] {
        TAssistantEtat e;
        e.Score = 60;
        e.Niveau = Hu("R&D");
        e.Resume = Hu("Pas de tiret, deux, parties");
        return e;
    };
    TFrAssistantsHub *f = Ouvrir(1100, [&] { return lignes; });
    ASSERT_EQ(f->GroupesCartes().size(), 2);
    const struct {
        int Rangee, Position;
        const char *Titre, *Module, *Badge, *Detail;
        // A pointer to member lets the table name the expected style; it is read from the open
        // centre when the case is checked.
        TLayoutLookAndFeel *TFrAssistantsHub::*Look;
        bool Barre;
    } cas[] = {
        {0, 0, "Assistant de paramétrage Paie", "Étape 1  •  Module 1", "0 %  •  À préparer",
         "0 employeur(s)   •   0 rubrique(s)   •   0 modèle(s)   •   0 constante(s).",
         &TFrAssistantsHub::FLafBadgeLow, true},
        {0, 1, "Ventes & achats", "Étape 2  •  Module 2", "85 %  •  Complet",
         "12 doc. vente   •   3 doc. achat   •   5 famille(s) d'articles   •   20 rapport(s).",
         &TFrAssistantsHub::FLafBadgeOk, true},
        {1, 0, "123. Guide", "Étape 3  •  Module 3", "Hors dossier", "Ouvrez un dossier — pour voir, tout",
         &TFrAssistantsHub::FLafBadgeInfo, false},
        {1, 1, "Sans rang <b>&</b>", "Étape 4  •  Module 4", "60 %  •  R&D",
         "Pas de tiret   •   deux   •   parties", &TFrAssistantsHub::FLafBadgeWarn, true},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Titre);
        TLayoutGroup *carte = CarteHub(*f, c.Rangee, c.Position);
        const QStringList textes = TextesHub(carte);
        // The checks rely on the order of the captions: title, module and badge come first and the
        // details last. This guards the indexes below.
        ASSERT_GE(textes.size(), 5);
        EXPECT_EQ(textes[0], Hu(c.Titre));
        EXPECT_EQ(textes[1], Hu(c.Module));
        EXPECT_EQ(textes[2], Hu(c.Badge));
        EXPECT_EQ(textes.last(), Hu(c.Detail));
        EXPECT_EQ(BadgeHub(carte)->LookAndFeel(), f->*c.Look);
        // A card without a score has no bar at all, not a hidden one, since findChildren would
        // also find a hidden widget.
        EXPECT_EQ(carte->Widget()->findChildren<TLayoutProgressBar *>().size(), c.Barre ? 1 : 0);
    }
    // data are shown as plain text: the ampersand and the markup as they stand
    auto *label = dynamic_cast<TLayoutItem *>(
        dynamic_cast<TLayoutGroup *>(dynamic_cast<TLayoutGroup *>(CarteHub(*f, 1, 1)->Child(0))->Child(1))
            ->Child(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->CaptionLabel()->textFormat(), Qt::PlainText);
    // The number in the button's name is the row's index from 0: the first card of the second row
    // group is row 2. That row has no score and its EcritureBase is false, and its button offers a
    // guide.
    auto *lancer = CarteHub(*f, 1, 0)->Widget()->findChild<QPushButton *>(QStringLiteral("btLancer2"));
    ASSERT_NE(lancer, nullptr);
    EXPECT_EQ(lancer->text(), Hu("Ouvrir le guide RH"));
    EXPECT_EQ(lancer->toolTip(), Hu("Ouvrir 123. Guide (Module 3)"));
    EXPECT_EQ(f->lbPied()->Caption().count(QStringLiteral("4 assistant(s)")), 1);
}

// Tells apart two ways of asking for a refresh during a build: a direct call is dropped, a posted
// message is kept for later.
TEST_F(AssistantsHubTest, PostedRefreshesRunOneAfterTheOther) {
    int audits = 0, profondeur = 0, profondeurMax = 0;
    bool relancer = false;
    auto source = [&] {
        std::vector<TAssistantDescripteur> r = LignesHub({50, -1}, &audits);
        // Replacing the audit also removes the counting LignesHub put in it, so this one counts
        // itself. The second row keeps its own, which makes two audits per build.
        r[0].Auditer = [&] {
            ++audits;
            ++profondeur;
            profondeurMax = std::max(profondeurMax, profondeur);
            // asked again while it runs: nothing now, a second whole rebuild after this one
            hub->Rafraichir();
            if (relancer) {
                // Cleared before posting, so the second build does not ask for a third.
                relancer = false;
                hub->Messenger()->Post(TFrAssistantsHub::WM_RAFRAICHIR);
            }
            --profondeur;
            TAssistantEtat e;
            e.Score = 50;
            return e;
        };
        return r;
    };
    TFrAssistantsHub *f = Ouvrir(1100, source);
    // The audit already called Rafraichir during this first build. Two audits show that the call
    // neither nested a build nor queued one.
    ASSERT_EQ(audits, 2);
    // Set after opening, so that the first build posts nothing.
    relancer = true;
    f->Messenger()->Post(TFrAssistantsHub::WM_RAFRAICHIR);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // 2 from opening, 2 from the posted refresh and 2 from the one posted during it. A dropped
    // message would leave 4.
    EXPECT_EQ(audits, 6) << "two whole rebuilds";
    EXPECT_EQ(profondeurMax, 1) << "never one inside the other";
    EXPECT_FALSE(f->EnConstruction());
}

// The main window as the centre sees it: it counts the rebuilds of its menus.
class TFenetrePrincipaleHub : public IVelmorFenetrePrincipale {
public:
    TFenetrePrincipaleHub() { RegistreActions().SetFenetrePrincipale(this); }
    ~TFenetrePrincipaleHub() override { RegistreActions().SetFenetrePrincipale(nullptr); }
    void OuvrirDossier() override {}
    void FermerFenetres() override {}
    void RechargerMenus() override { ++Rechargements; }
    bool ActionAccessible(const QString &) override { return true; }
    int Rechargements = 0;
};

// Clicks the payroll card three times and follows what each click does to the command, the menus,
// the questions and the centre itself.
TEST_F(AssistantsHubTest, AWizardThatAppliedHasTheMenusRebuilt) {
    // the registry's own rows, without a dossier (no statement runs)
    TFrAssistantsHub *f = Ouvrir(1100, &ListeAssistants);
    ASSERT_EQ(f->Descripteurs().size(), 5u);
    EXPECT_EQ(f->Etats()[3].Niveau, Hu("Hors dossier"));
    EXPECT_EQ(f->Etats()[4].Niveau, Hu("Guide interactif"));
    EXPECT_EQ(f->lbKpiScore()->Caption(), Hu("Prêt"));
    TFenetrePrincipaleHub principale;
    bool reponse = true;
    int lancements = 0;
    // The returned value tells the caller whether the wizard applied something; the menus are
    // rebuilt when it is true.
    ServicesCommandes().AssistantPaie = [&](QWidget *) {
        ++lancements;
        return reponse;
    };
    // The counts are cumulative. An administrator who applies gives 1 launch and 1 menu rebuild;
    // one who does not apply gives a second launch and no further rebuild; a user who is not
    // administrator gets a message, and neither count moves.
    const struct {
        bool Administrateur, Reponse;
        int Lancements, Rechargements;
    } cas[] = {{true, true, 1, 1}, {true, false, 2, 1}, {false, true, 2, 1}};
    for (const auto &c : cas) {
        InfoUserDossier()->InfoUser().FAdministrateur = c.Administrateur;
        reponse = c.Reponse;
        // Becomes null when the group is destroyed, which shows that the cards were replaced and
        // not merely updated.
        QPointer<TLayoutGroup> avant = f->GroupesCartes().first();
        // Created anew for each case, so Asked counts the questions of this click alone.
        TScriptedPrompts prompts({TPromptResult::OK});
        // Looked up again each time, because the rebuild at the end of the previous case destroyed
        // the earlier button.
        auto *bouton = f->findChild<QPushButton *>(QStringLiteral("btLancer3"));
        ASSERT_NE(bouton, nullptr);
        // The click runs to its end before returning. The button belongs to the cards to be
        // replaced, so destroying them at once would delete it inside its own handler.
        bouton->click();
        EXPECT_EQ(lancements, c.Lancements);
        EXPECT_EQ(principale.Rechargements, c.Rechargements);
        EXPECT_EQ(prompts.Asked().size(), c.Administrateur ? 0 : 1);
        EXPECT_FALSE(avant.isNull()) << "the rebuild waits for the end of the click";
        // The refresh happens in all three cases, even when the launch was refused.
        QApplication::processEvents();
        EXPECT_TRUE(avant.isNull()) << "then the centre is rebuilt";
    }
}

TEST_F(AssistantsHubTest, HelpPagesOfTheCentreAndOfACard) {
    QTemporaryDir dossier;
    ASSERT_TRUE(QDir(dossier.path()).mkpath(QStringLiteral("guides")));
    for (const char *page : {"guides/centre-assistants.html", "guides/assistant-paie.html"}) {
        QFile fichier(dossier.filePath(QLatin1String(page)));
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    }
    TVelmorAide &aide = TVelmorAide::Instance();
    // The help object is shared by the whole process, so its folder is kept and put back at the
    // end. No ASSERT stands between the change and the reset, since it would leave the test before
    // the reset.
    const QString ancien = aide.Dossier();
    aide.SetDossier(dossier.path());
    QStringList ouverts;
    // Records the file in place of opening it, and reports success. The lambda refers to local
    // variables, so it is removed before the test ends.
    aide.SetOuvrir([&](const QString &AFichier) {
        // Made relative because the temporary folder has a different name on each run.
        ouverts << QDir(dossier.path()).relativeFilePath(AFichier);
        return true;
    });
    TFrAssistantsHub *f = Ouvrir(1100, &ListeAssistants);
    // The page is named without an extension here, while the file that gets opened ends in .html.
    EXPECT_EQ(f->PageAide(QPoint()), QLatin1String("guides/centre-assistants"));
    f->btAide()->click();
    // Index 3 is the payroll row, as for its launch button. The list then checks both the files
    // and the order of the clicks.
    f->findChild<QPushButton *>(QStringLiteral("btDocumentation3"))->click();
    EXPECT_EQ(ouverts, QStringList({QStringLiteral("guides/centre-assistants.html"),
                                    QStringLiteral("guides/assistant-paie.html")}));
    aide.SetOuvrir({});
    aide.SetDossier(ancien);
}

} // namespace
