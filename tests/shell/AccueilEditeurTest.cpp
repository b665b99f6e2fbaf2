// The editor of a group's home model over a real dossier, offscreen: the tree of what can be
// placed, adding tiles by drop and double click, refused duplicates, the tile, section and widget
// menus, tiles the editor cannot show kept in the model, and saving on Valider, on closing and on a
// change of group, refused with its box when the dossier will not take the model.

#include "tests/shell/AccueilEssai.h"

#include "framework/FoBase.h"
#include "platform/JsonFull.h"
#include "platform/layout/LayoutControl.h"
#include "tests/support/Fakes.h"

#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Drives the editor inside its window, from the stored JSON to the stored JSON. A test usually
// fills the group's column with Stocker, opens the window with OuvrirModele, calls the frame's
// handlers directly, then looks at Config(), at the shown tiles or at the column through Stocke.
// Menu commands are run by their tag with Lancer. A TScriptedPrompts must exist before a handler
// asks something, as it supplies the answers and records the questions. The last test goes through
// the modal command instead, where a timer has to act from inside the loop.
QString U(const char *s) {
    return QString::fromUtf8(s);
}

// Three tiles in the model but two on the page, as "action.retiree" is not shown: positions among
// the shown tiles and in the model are not the same thing.
const char *const Fenetres =
    R"({"sections":[{"titre":"Fenêtres","couleur":"bleu","ids":["fenetres.cascade","fenetres.fermer-toutes",)"
    R"("action.retiree"]},{"titre":"Récents","type":"recents"}]})";

// The helpers are static, so the lambdas of the case tables can call them without capturing the
// test.
class AccueilEditeur : public AccueilEssai {
protected:
    // Builds what a tree node for an action stands for: Action is set and Widget is left alone.
    static TObjetArbre Action(const char *AId) {
        TObjetArbre o;
        o.Action = RegistreActions().Definition(QString::fromLatin1(AId));
        return o;
    }
    // Reads the model, not the page, so tiles that are not shown are listed too.
    static QStringList Ids(const TAccueilSection &ASection) {
        QStringList l;
        for (const TAccueilTuile &t : ASection.Tuiles)
            l << t.Id;
        return l;
    }
    // Includes the sections that the page does not show, in model order.
    static QStringList Titres(const TAccueilConfig &AConfig) {
        QStringList l;
        for (const TAccueilSection &s : AConfig.Sections)
            l << s.Titre;
        return l;
    }
    // The centre of a shown tile, in the tile control's viewport.
    static QPoint Centre(TFrKvAccueil *f, int AGroupe, int AItem) {
        // Both positions count what is shown. Ask for the point just before using it, since an
        // edit can move the tiles.
        TTileItem *i = f->Tuiles()->Group(AGroupe)->Item(AItem);
        return i->mapTo(f->Tuiles()->viewport(), i->rect().center());
    }
    // Returns void because the ASSERT macros need it; a failure here leaves this helper only, and
    // the calling test goes on. The enabled state is checked because triggering a disabled action
    // does nothing, which would look like a command without effect.
    static void Lancer(TFrKvAccueil *f, int ATag) {
        QAction *a = Commande(f->Menu(), ATag);
        ASSERT_NE(a, nullptr) << ATag;
        ASSERT_TRUE(a->isEnabled()) << ATag;
        a->trigger();
        // Triggering an action from code does not close the menu that shows it.
        f->Menu()->hide();
    }
};

TEST_F(AccueilEditeur, TheTreeOffersTheWidgetsThenTheActionsByCategory) {
    TFrKvAccueil *f = OuvrirModele();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Edition());
    EXPECT_EQ(FenetresAccueil().last()->windowTitle(), U("Accueil du groupe Ventes"));
    EXPECT_EQ(f->CbGroupe()->currentText(), U("Ventes"));
    EXPECT_EQ(f->CbGroupe()->count(), 2);
    QTreeWidget *arbre = f->Arbre();
    ASSERT_GT(arbre->topLevelItemCount(), 2);
    QTreeWidgetItem *widgets = arbre->topLevelItem(0);
    EXPECT_EQ(widgets->text(0), U("Widgets de l'accueil"));
    QStringList proposes;
    for (int i = 0; i < widgets->childCount(); ++i)
        proposes << widgets->child(i)->text(0);
    // Only the first four are compared, so widgets proposed after them do not matter here.
    EXPECT_EQ(proposes.mid(0, 4), (QStringList{U("Récents"), U("Favoris"), U("Échéances clients à traiter"),
                                               U("Échéances fournisseurs à traiter")}));
    // The heading stands for nothing, which is why no drag can start on it below.
    EXPECT_TRUE(f->ObjetDuNoeud(widgets).Vide());
    ASSERT_NE(f->ObjetDuNoeud(widgets->child(0)).Widget, nullptr);
    QSet<QString> categories;
    // Starts at 1, after the widgets' node.
    for (int i = 1; i < arbre->topLevelItemCount(); ++i) {
        // Lower-cased so that two spellings of one category differing only in case count as a
        // duplicate.
        const QString categorie = arbre->topLevelItem(i)->text(0).toLower();
        EXPECT_FALSE(categories.contains(categorie)) << "one node per category";
        categories << categorie;
        QTreeWidgetItem *n = arbre->topLevelItem(i)->child(0);
        ASSERT_NE(n, nullptr);
        const TObjetArbre o = f->ObjetDuNoeud(n);
        ASSERT_NE(o.Action, nullptr);
        // An action without a handler must not be offered, as its tile could not be run.
        EXPECT_TRUE(RegistreActions().Executable(o.Action->Id()));
    }
    // a drag starts on a node that stands for something, in the editor only
    EXPECT_FALSE(f->ArbreBeginDragNode(widgets));
    EXPECT_FALSE(f->TuilesDragOver());
    // The frame remembers the dragged object: TuilesDragOver accepts from here until ArbreEndDrag
    // forgets it.
    EXPECT_TRUE(f->ArbreBeginDragNode(widgets->child(1)));
    EXPECT_TRUE(f->TuilesDragOver());
    f->ArbreEndDrag();
    EXPECT_FALSE(f->TuilesDragOver());
    // The ordinary home is given a widget node that the editor has just accepted, so only its not
    // being an editor can explain the refusal.
    TFrKvAccueil *accueil = Ouvrir();
    ASSERT_NE(accueil, nullptr);
    EXPECT_FALSE(accueil->ArbreBeginDragNode(widgets->child(1))) << "not outside the editor";
}

TEST_F(AccueilEditeur, ActionsGoBeforeTheDropTileAfterTheFocusedOneOrInANewSection) {
    Stocker(Fenetres);
    TFrKvAccueil *f = OuvrirModele();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Tuiles()->GroupCount(), 1);
    ASSERT_EQ(f->Tuiles()->Group(0)->Count(), 2) << "the removed action is not shown";

    // dropped on the second tile: before it
    TScriptedPrompts prompts;
    // The prompts are scripted from the first drop, so the check near the end covers all the
    // additions: none of them asks anything.
    f->Deposer(Action("fenetres.mosaique-horizontale"), true, Centre(f, 0, 1));
    EXPECT_EQ(
        Ids(f->Config().Sections.at(0)),
        (QStringList{QStringLiteral("fenetres.cascade"), QStringLiteral("fenetres.mosaique-horizontale"),
                     QStringLiteral("fenetres.fermer-toutes"), QStringLiteral("action.retiree")}));
    // double click with the first tile focused: after it
    f->Tuiles()->SetFocusedItem(f->Tuiles()->Group(0)->Item(0));
    // The list was cascade, mosaique-horizontale, fermer-toutes; inserting after the first pushes
    // the tile dropped just before to third place.
    f->Deposer(Action("fenetres.mosaique-verticale"), false);
    EXPECT_EQ(Ids(f->Config().Sections.at(0)).mid(0, 3),
              (QStringList{QStringLiteral("fenetres.cascade"), QStringLiteral("fenetres.mosaique-verticale"),
                           QStringLiteral("fenetres.mosaique-horizontale")}));
    // dropped on empty space (through the drag of a tree node): a new section after the shown ones
    const QPoint vide(f->Tuiles()->viewport()->width() - 3, f->Tuiles()->viewport()->height() - 3);
    ASSERT_EQ(f->Tuiles()->ItemAt(vide), nullptr);
    ASSERT_EQ(f->Tuiles()->GroupAt(vide), nullptr);
    QTreeWidgetItem *noeud = nullptr;
    // Nodes are found by their title, and recursively because actions sit under their category.
    for (QTreeWidgetItem *n :
         f->Arbre()->findItems(RegistreActions().Definition(QStringLiteral("fenetres.reorganiser"))->Titre(),
                               Qt::MatchExactly | Qt::MatchRecursive))
        noeud = n;
    ASSERT_NE(noeud, nullptr);
    ASSERT_TRUE(f->ArbreBeginDragNode(noeud));
    // Only the point is passed; the object comes from the drag begun on the line above.
    f->TuilesDragDrop(vide);
    // The new section goes before the widget section "Récents" and not to the end of the list: it
    // follows the last section shown as tiles.
    EXPECT_EQ(Titres(f->Config()), (QStringList{U("Fenêtres"), U("Nouvelle section"), U("Récents")}));
    EXPECT_EQ(Ids(f->Config().Sections.at(1)), QStringList{QStringLiteral("fenetres.reorganiser")});
    EXPECT_EQ(f->Tuiles()->GroupCount(), 2);
    // double click without a focused tile: at the end of the last shown section
    f->Tuiles()->SetFocusedItem(nullptr);
    // With no focus the target is the second section of the model, created by the drop above.
    f->Deposer(Action("fenetres.reinitialiser"), false);
    EXPECT_EQ(Ids(f->Config().Sections.at(1)).last(), QStringLiteral("fenetres.reinitialiser"));
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_EQ(Ids(f->Config().Sections.at(0)).last(), QStringLiteral("action.retiree"))
        << "a tile the editor cannot show stays in the model";
}

TEST_F(AccueilEditeur, WhatIsAlreadyOnThePageIsRefused) {
    Stocker(
        R"({"sections":[{"titre":"A","ids":["fenetres.cascade"]},{"titre":"B","ids":["fenetres.reorganiser"]},)"
        R"({"titre":"Mes récents","type":"recents"}]})");
    TFrKvAccueil *f = OuvrirModele();
    ASSERT_NE(f, nullptr);
    // The whole model as text, to prove that both refusals leave it unchanged.
    const QString avant = f->Config().VersJson();
    TScriptedPrompts prompts;
    // The focus is in section "B" while the tile is in "A", so the duplicate must be looked for on
    // the whole page and not in the target section alone.
    f->Tuiles()->SetFocusedItem(f->Tuiles()->Group(1)->Item(0));
    // The registry finds the definition whatever the case of the id, so capitals do not get a
    // second copy in.
    f->Deposer(Action("FENETRES.CASCADE"), false);
    TObjetArbre recents;
    // A borrowed pointer: the frame's list of proposals keeps ownership. The order is that of the
    // tree, so 0 is "Récents" and 1 is "Favoris".
    recents.Widget = f->Propositions().at(0).get();
    f->Deposer(recents, false);
    ASSERT_EQ(prompts.Asked().size(), 2);
    const QString titre = RegistreActions().Definition(QStringLiteral("fenetres.cascade"))->Titre();
    EXPECT_EQ(prompts.Asked().at(0).Text, U("« ") + titre + U(" » est déjà sur l'accueil."));
    // The box names the section as the group titled it, "Mes récents", so the match is made on the
    // kind of widget and not on its title.
    EXPECT_EQ(prompts.Asked().at(1).Text, U("Le widget « Mes récents » est déjà sur l'accueil."));
    EXPECT_EQ(f->Config().VersJson(), avant);
    TObjetArbre favoris;
    favoris.Widget = f->Propositions().at(1).get();
    // The drop point near the top left corner has no effect on the place: a widget section goes to
    // the end of the list.
    f->Deposer(favoris, true, QPoint(1, 1));
    EXPECT_EQ(Titres(f->Config()).last(), U("Favoris"));
    EXPECT_EQ(f->Widgets().size(), 2u);
}

TEST_F(AccueilEditeur, TheTileAndSectionMenusChangeTheModel) {
    Stocker(
        R"({"sections":[{"titre":"Seule","couleur":"vert","ids":["fenetres.cascade"]},)"
        R"({"titre":"Autres","taille":"large","ids":["fenetres.reorganiser","fenetres.mosaique-verticale"]}]})");
    TFrKvAccueil *f = OuvrirModele();
    ASSERT_NE(f, nullptr);
    // Opens the menu on the tile, which offers its own commands first, then those of the section
    // around it.
    f->TuilesContextPopup(Centre(f, 0, 0), false);
    const QString titre = RegistreActions().Definition(QStringLiteral("fenetres.cascade"))->Titre();
    EXPECT_EQ(Textes(f->Menu()),
              (QStringList{U("Tuile « ") + titre + U(" »"), U("Taille de la tuile"), U("Couleur de la tuile"),
                           U("Placer dans une nouvelle section..."), U("Retirer la tuile"),
                           QStringLiteral("-"), U("Section « Seule »"), U("Taille des tuiles"),
                           U("Couleur de la section"), U("Renommer la section..."), U("Monter la section"),
                           U("Descendre la section"), U("Supprimer la section")}));
    // Tags as used below: 100s for the tile's size, 200s its colour, 300 to remove it, 400 for a
    // new section. The section's are 1000 higher: 1100s size, 1200s colour, then 1300 rename, 1400
    // up, 1500 down and 1600 delete.
    EXPECT_FALSE(Commande(f->Menu(), 1400)->isEnabled()) << "the first section cannot go up";
    EXPECT_TRUE(Commande(f->Menu(), 1102)->isChecked()) << "a section of default size shows Normale";
    EXPECT_TRUE(Commande(f->Menu(), 1202)->isChecked()) << "vert";
    EXPECT_TRUE(Commande(f->Menu(), 200)->isChecked()) << "the tile has no colour of its own";

    // the only tile of "Seule" into a new section: "Seule" goes
    {
        // Its own block, so that this script is gone before the next one is created. The
        // confirmation and the typed text are supplied separately, and the text is trimmed before
        // use.
        TScriptedPrompts prompts;
        prompts.Add(TPromptResult::OK);
        prompts.AddText(U("  Rangement "));
        Lancer(f, 400);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked().first().Caption, U("Nouvelle section"));
    }
    // "Rangement" stands where "Seule" was: a section that loses its last tile this way is removed
    // from the model.
    EXPECT_EQ(Titres(f->Config()), (QStringList{U("Rangement"), U("Autres")}));
    EXPECT_EQ(f->Config().Sections.at(0).Couleur, U("vert")) << "the colour of the section it left";

    // The cases form a chain, each starting from the model the one before left, so their order
    // matters. "section_up" brings "Autres" to the top, "section_down" restores "Rangement" there,
    // and only then does "remove_a_tile" find "Autres" at position 1 and take away its first tile,
    // "fenetres.reorganiser".
    const struct {
        const char *nom;
        int groupe, tag;
        std::function<void(const TAccueilConfig &)> verifier;
    } cas[] = {
        {"tile_size", 0, 104,
         [](const TAccueilConfig &c) { EXPECT_EQ(c.Sections.at(0).Tuiles.at(0).Taille, atTresLarge); }},
        {"tile_colour", 0, 204,
         [](const TAccueilConfig &c) { EXPECT_EQ(c.Sections.at(0).Tuiles.at(0).Couleur, U("rouge")); }},
        {"normal_section_stores_no_size", 1, 1102,
         [](const TAccueilConfig &c) {
             // Choosing Normale on a section clears its size instead of storing it, since a
             // section without a size already shows as normal.
             EXPECT_EQ(c.Sections.at(1).Taille, atDefaut);
             // The tile made very large by the first case does not disturb this search, because
             // the quote stands directly before the word.
             EXPECT_FALSE(c.VersJson().contains(QStringLiteral("\"taille\":\"large\"")))
                 << c.VersJson().toStdString();
         }},
        {"section_colour_from_the_theme", 1, 1200,
         [](const TAccueilConfig &c) { EXPECT_TRUE(c.Sections.at(1).Couleur.isEmpty()); }},
        {"section_up", 1, 1400,
         [](const TAccueilConfig &c) { EXPECT_EQ(c.Sections.at(0).Titre, U("Autres")); }},
        {"section_down", 0, 1500,
         [](const TAccueilConfig &c) { EXPECT_EQ(c.Sections.at(0).Titre, U("Rangement")); }},
        {"remove_a_tile", 1, 300,
         [](const TAccueilConfig &c) {
             EXPECT_EQ(Ids(c.Sections.at(1)), QStringList{QStringLiteral("fenetres.mosaique-verticale")});
         }},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // The menu is opened again for each case, at a point computed on the current layout.
        f->TuilesContextPopup(Centre(f, c.groupe, 0), false);
        Lancer(f, c.tag);
        c.verifier(f->Config());
    }

    // renaming and deleting a section ask first; an empty title or a No changes nothing
    TScriptedPrompts prompts;
    // Answers are added just before the command that uses them: a confirmed but blank title for
    // the renaming, then a No for the deletion.
    prompts.Add(TPromptResult::OK);
    prompts.AddText(QStringLiteral("   "));
    const QString avant = f->Config().VersJson();
    f->TuilesContextPopup(Centre(f, 0, 0), false);
    Lancer(f, 1300);
    prompts.Add(TPromptResult::No);
    f->TuilesContextPopup(Centre(f, 0, 0), false);
    Lancer(f, 1600);
    // One comparison covers both refused changes, as neither may touch the model.
    EXPECT_EQ(f->Config().VersJson(), avant);
    EXPECT_EQ(prompts.Asked().last().Text, U("Supprimer la section « Rangement » et ses tuiles ?"));
    prompts.Add(TPromptResult::Yes);
    f->TuilesContextPopup(Centre(f, 0, 0), false);
    Lancer(f, 1600);
    // The deleted section takes its tile with it; nothing is moved to the section that stays.
    EXPECT_EQ(Titres(f->Config()), QStringList{U("Autres")});
}

TEST_F(AccueilEditeur, TheWidgetMenuRenamesResizesMovesAndRemoves) {
    Stocker(
        R"({"sections":[{"titre":"Récents","type":"recents","max":15},)"
        R"({"titre":"Inconnue","type":"atraiter","liste":"stocks-a-commander"},{"titre":"Favoris","type":"favoris"}]})");
    TFrKvAccueil *f = OuvrirModele();
    ASSERT_NE(f, nullptr);
    // Three widget sections but two shown, as the list "stocks-a-commander" gives no widget here.
    // Widgets() counts the shown ones: its position 1 is "Favoris", which is position 2 in the
    // model.
    ASSERT_EQ(f->Widgets().size(), 2u);
    f->WidgetContextPopup(f->Widgets().at(0)->Liste, QPoint(1, 1), true);
    EXPECT_EQ(Textes(f->Menu()),
              (QStringList{U("Widget « Récents »"), U("Renommer le widget..."), U("Nombre de lignes"),
                           U("Monter le widget"), U("Descendre le widget"), U("Retirer le widget")}));
    // The tag of a line count is 2200 plus the count, so a max of 15 ticks 2215, and 2210 below
    // asks for ten lines.
    EXPECT_TRUE(Commande(f->Menu(), 2215)->isChecked());
    EXPECT_FALSE(Commande(f->Menu(), 2300)->isEnabled());
    EXPECT_TRUE(Commande(f->Menu(), 2400)->isEnabled()) << "the hidden widget of rank 2 exists";
    Lancer(f, 2210);
    // Zero stands for no limit given, which keeps the key out of the JSON.
    EXPECT_EQ(f->Config().Sections.at(0).Max, 0) << "10 is the default";
    EXPECT_FALSE(f->Config().VersJson().contains(QStringLiteral("\"max\"")));
    f->WidgetContextPopup(f->Widgets().at(0)->Liste, QPoint(1, 1), true);
    Lancer(f, 2400);
    // The rank changes in the model but not on the page: "Récents" is still the first shown
    // widget, which is why the renaming below asks for position 0 again.
    EXPECT_EQ(Titres(f->Config()), (QStringList{U("Inconnue"), U("Récents"), U("Favoris")}))
        << "swapped with the widget section of the next rank, shown or not";
    {
        TScriptedPrompts prompts;
        prompts.Add(TPromptResult::OK);
        prompts.AddText(U(" Derniers ouverts "));
        f->WidgetContextPopup(f->Widgets().at(0)->Liste, QPoint(1, 1), true);
        Lancer(f, 2100);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked().first().Caption, U("Renommer le widget"));
    }
    // The caption on the page follows at once, with the typed blanks trimmed.
    EXPECT_EQ(f->Widgets().at(0)->Groupe->Caption(), U("Derniers ouverts"));
    f->WidgetContextPopup(f->Widgets().at(1)->Liste, QPoint(1, 1), true);
    // No answer is scripted for this one: removing a widget is done directly, unlike deleting a
    // section with its tiles.
    Lancer(f, 2500);
    EXPECT_EQ(Titres(f->Config()), (QStringList{U("Inconnue"), U("Derniers ouverts")}));
}

TEST_F(AccueilEditeur, ValiderAndClosingSaveTheDefaultHomeStoresNull) {
    // The program links every area, which handle every action of the default home; this binary
    // has the shell's alone, so the others get the handler of a feature to come.
    for (const TAccueilSection &s : TAccueilConfig::ParDefaut().Sections)
        for (const TAccueilTuile &t : s.Tuiles)
            if (!RegistreActions().Executable(t.Id))
                RegistreActions().Ajouter(t.Id, ExecutionNonMigree);
    // A single section and a message, so that the later return to the default home changes both.
    Stocker(R"({"message":"Inventaire","sections":[{"titre":"A","ids":["fenetres.cascade"]}]})");
    TFrKvAccueil *f = OuvrirModele();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->MemMessage()->toPlainText(), U("Inventaire"));
    // The blanks around the text must not reach the dossier; the check after Valider expects the
    // message trimmed.
    f->MemMessage()->setPlainText(U("  Clôture vendredi "));
    f->ChkDemarrage()->setChecked(true);
    FenetresAccueil().last()->btValiderClick();
    // Parsed rather than compared as text, since other keys are stored beside the two that matter.
    const TJsonValue stocke = Json::Parse(Stocke());
    EXPECT_EQ(Json::GetString(stocke, QStringLiteral("message")), U("Clôture vendredi"));
    EXPECT_TRUE(Json::GetBool(stocke, QStringLiteral("ouvrirAuDemarrage")));
    // Valider saves without closing, so the window is closed here and must be gone before the
    // model is opened again.
    EXPECT_TRUE(mdi->subWindowList().last()->close());
    Purger();
    ASSERT_TRUE(FenetresAccueil().isEmpty());

    // "Revenir à l'accueil par défaut", then closing: the group follows the default home
    f = OuvrirModele();
    ASSERT_NE(f, nullptr);
    // One answer for one question, the return to the default home. The close that follows saves
    // without asking.
    TScriptedPrompts prompts({TPromptResult::Yes});
    f->BtModeleClick();
    EXPECT_TRUE(f->MemMessage()->toPlainText().isEmpty());
    EXPECT_EQ(Stocke().contains(QStringLiteral("Clôture")), true) << "nothing written before a save";
    EXPECT_TRUE(mdi->subWindowList().last()->close());
    Purger();
    // The model now equals the default home, so there is no difference to store and the column is
    // emptied, the earlier message included.
    EXPECT_EQ(Stocke(), QStringLiteral("NULL")) << Stocke().toStdString();
}

TEST_F(AccueilEditeur, CancellingTheChangesReloadsTheStoredModel) {
    Stocker(R"({"message":"Inventaire"})");
    TFrKvAccueil *f = OuvrirModele();
    ASSERT_NE(f, nullptr);
    // Two answers for three clicks: the first click finds nothing changed and must use none. If it
    // took the No, the second click would receive the Yes and "Autre" would be lost.
    TScriptedPrompts prompts({TPromptResult::No, TPromptResult::Yes});
    f->BtAnnulerClick();
    EXPECT_TRUE(prompts.Asked().isEmpty()) << "nothing changed, nothing asked";
    f->MemMessage()->setPlainText(U("Autre"));
    f->BtAnnulerClick();
    // The No was given, so the typed text is still there.
    EXPECT_EQ(f->MemMessage()->toPlainText(), U("Autre"));
    f->BtAnnulerClick();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked().last().Text,
              U("Abandonner les modifications de l'accueil du groupe « Ventes » ?"));
    EXPECT_EQ(f->MemMessage()->toPlainText(), U("Inventaire"));
    // The stored model was loaded again, so what is shown and what it is compared with agree.
    EXPECT_FALSE(f->ModeleModifie());
}

TEST_F(AccueilEditeur, AFailedSaveKeepsTheWindowAndTheGroupChoice) {
    // The refusal comes from the server: the trigger raises on any update of a group, whatever the
    // path the save takes. Reading is not affected, so the editor still opens.
    ExecAdmin(
        QStringLiteral("create or replace function refuse_accueil() returns trigger language plpgsql as "
                       "$$ begin raise exception 'modèle refusé'; end $$;"
                       "create trigger refuse_accueil before update on usergroups for each row execute "
                       "function refuse_accueil();"));
    TFrKvAccueil *f = OuvrirModele();
    ASSERT_NE(f, nullptr);
    f->MemMessage()->setPlainText(U("Nouveau"));
    TErreursEnregistrees erreurs;
    TScriptedPrompts prompts;

    // Choosing another group first saves the current one. That save fails, so the choice returns
    // to "Ventes" and the edited text is not replaced.
    f->CbGroupe()->setCurrentIndex(f->CbGroupe()->findText(U("Achats")));
    EXPECT_EQ(f->CbGroupe()->currentText(), U("Ventes")) << "the choice is put back";
    EXPECT_EQ(f->NomGroupe(), U("Ventes"));
    FenetresAccueil().last()->btValiderClick();
    // close() returns false when the window refuses its close event, here because the save made on
    // closing failed.
    EXPECT_FALSE(mdi->subWindowList().last()->close());
    Purger();
    ASSERT_EQ(FenetresAccueil().size(), 1) << "the window stays";
    // One box for each failed attempt: the change of group, Valider and the close.
    ASSERT_EQ(prompts.Asked().size(), 3);
    for (const TPromptRequest &r : prompts.Asked()) {
        EXPECT_EQ(r.Kind, TPromptKind::Error);
        // The box opens with the editor's own sentence, and the server's message must follow in
        // it, so the user learns the cause.
        EXPECT_TRUE(r.Text.startsWith(U("L'accueil du groupe « Ventes » n'a pas pu être enregistré :\n")))
            << r.Text.toStdString();
        EXPECT_TRUE(r.Text.contains(U("modèle refusé")));
    }
    // A failed save is logged as well as shown.
    ASSERT_FALSE(erreurs.Rapports.isEmpty());
    EXPECT_EQ(erreurs.Rapports.first().Contexte, U("Enregistrement de l'accueil du groupe Ventes"));

    // once the dossier takes it, a change of group saves and loads the other group
    ExecAdmin(QStringLiteral("drop trigger refuse_accueil on usergroups"));
    // The same choice can be made again because the combo box was put back on "Ventes"; Qt signals
    // nothing when the index set is already the current one.
    f->CbGroupe()->setCurrentIndex(f->CbGroupe()->findText(U("Achats")));
    EXPECT_EQ(f->NomGroupe(), U("Achats"));
    EXPECT_EQ(FenetresAccueil().last()->windowTitle(), U("Accueil du groupe Achats"));
    EXPECT_TRUE(f->MemMessage()->toPlainText().isEmpty());
    // The text typed before the three failures is what gets stored, in the group being left.
    EXPECT_EQ(Json::GetString(Json::Parse(Stocke()), QStringLiteral("message")), U("Nouveau"));
    // Loading a group writes nothing to it.
    EXPECT_EQ(Stocke(GroupeAchats), QStringLiteral("NULL"));
}

// Runs AProc on the group's model once the registry's modal loop shows it.
void QuandModeleOuvert(std::function<void(TFoKvAccueil *)> AProc) {
    // Runs on a later turn of the event loop, so call this before opening the window: the caller
    // then blocks in the modal loop, which serves the timer. AProc is copied into the lambda
    // because this function has returned by then.
    QTimer::singleShot(0, [AProc] {
        for (TFoKvAccueil *w : FenetresAccueil())
            if (w->EnModele() && w->isVisible()) {
                AProc(w);
                return;
            }
        // The window is not visible yet, so the same wait is armed for the next turn.
        QuandModeleOuvert(AProc);
    });
}

TEST_F(AccueilEditeur, TheCommandOpensTheEditorOfTheLastGroup) {
    // Armed before the command, which does not return until its window is closed.
    QuandModeleOuvert([](TFoKvAccueil *w) { w->close(); });
    // The window was closed with nothing changed, and the result is false.
    EXPECT_FALSE(ModifierAccueilGroupe(TextToGuid(QLatin1String(GroupeAchats))));
    Purger();
    QString groupe;
    // Capturing by reference is sound because the command below blocks until this has run. The
    // name is taken before the close, while the frame still exists.
    QuandModeleOuvert([&](TFoKvAccueil *w) {
        groupe = w->FrKvAccueil()->NomGroupe();
        w->close();
    });
    // The command is given no group: it opens "Achats", the one edited by the previous call.
    EXPECT_TRUE(RegistreActions().Executer(QStringLiteral("dossiers.accueil-groupes")));
    EXPECT_EQ(groupe, U("Achats"));
}

} // namespace
