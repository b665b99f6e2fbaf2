// The configuration of the dashboard window over a real dossier, offscreen: the buttons and the
// refusals of entering it, the element menu and its commands on the working copy (redrawn from the
// renderer's cache), the element editor and the properties dialog answered as a user does, saving
// (also on closing) with the dossier's refusal of a stale save, abandoning with its reload, and a
// timed refresh kept for the end of the configuration.

#include "dashboards/editors/KvTdbElement.h"
#include "dashboards/windows/TdbDisposition.h"
#include "dashboards/windows/TdbGroupes.h"
#include "dashboards/windows/TdbProprietes.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/popup/TreeList.h"
#include "platform/prompts/Prompts.h"
#include "tests/dashboards/fenetres/TdbGestionSupport.h"
#include "tests/framework/FormesTestSupport.h"
#include "tests/support/Fakes.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

// Both dashboards get the same definition, so what differs between them in the tests comes from
// the model flag alone.
const char *const TableauConfig = "0190dddd-0000-7000-8000-000000000001";
const char *const ModeleConfig = "0190dddd-0000-7000-8000-000000000002";

// Two cards on the first row, a chart alone on the second; refreshed every 5 minutes.
const char *const DefinitionConfig =
    R"({"version": 1, "rafraichissement": {"minutes": 5, "surModification": false},
        "lignes": [{"elements": [{"type": "kpi", "source": "ventes", "titre": "A"},
                                 {"type": "kpi", "source": "ventes", "titre": "B"}]},
                   {"elements": [{"type": "graphique", "source": "ventes", "titre": "C", "axe": "mois"}]}]})";

// Stands for the preview's timer: it remembers whether it was started, ignores the delay and never
// fires, so no test depends on time passing.
class TMinuterieApercuCfg final : public ITdbMinuterieApercu {
public:
    void Demarrer(int) override { FActive = true; }
    void Arreter() override { FActive = false; }
    bool Active() const override { return FActive; }

private:
    bool FActive = false;
};

// One source for the window and the element editor; requests are counted, never answered.
class TServicesCfg final : public ITdbServicesRendu, public ITdbServicesElement {
public:
    // Columns and axes are read from JSON by the program's own functions, so the source has the
    // form they produce. "mois", the axis of chart C, is among the axes declared.
    TServicesCfg() {
        Source.Code = QStringLiteral("ventes");
        Source.Fonction = QStringLiteral("tdb_ventes");
        Source.Domaine = QStringLiteral("Ventes");
        Source.Titre = QStringLiteral("Chiffre d'affaires");
        Source.Colonnes = LireColonnes(QStringLiteral(
            R"([{"nom":"libelle"},{"nom":"ca","titre":"CA HT","role":"mesure","format":"montant"}])"));
        LireParametresSource(QStringLiteral(R"({"axes":["total","mois","client"]})"), Source);
    }
    // Any other code is reported as not found, and ASource is then left as it was.
    bool TrouverSource(const QString &ACode, TTdbSource &ASource) override {
        if (ACode != Source.Code)
            return false;
        ASource = Source;
        return true;
    }
    // The end callback is dropped, so no result ever reaches the window. Each request adds its
    // parameters to Demandes, and the tests compare the size of that list before and after an
    // action to know whether the sources were asked again.
    ITdbCalculPtr LancerCalcul(const TTdbSource &, const TTdbParametres &AParams, TTdbFinCalcul) override {
        Demandes.append(AParams);
        return std::make_shared<TTdbCalcul>();
    }
    QList<TTdbSource> ChargerSources() override { return {Source}; }
    // The editor gets this same object for its rendering, so what it asks for is counted in
    // Demandes too.
    ITdbServicesRendu *ServicesRendu() override { return this; }
    std::unique_ptr<ITdbMinuterieApercu> CreerMinuterie() override {
        return std::make_unique<TMinuterieApercuCfg>();
    }
    TTdbSource Source;
    QList<TTdbParametres> Demandes;
};

// Opens real windows on the test dossier but answers for the data sources itself. The window finds
// the services through EnvironnementTableauBord() and the element editor through FInstallation,
// and both lead to the one FServicesCfg.
class TdbConfigurationTest : public TdbGestionTest {
protected:
    void SetUp() override {
        TdbGestionTest::SetUp();
        // Nothing may be installed or inserted once the base SetUp has skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        EnvironnementTableauBord().Services = &FServicesCfg;
        // The installation lasts as long as this object; TearDown releases it explicitly.
        FInstallation =
            std::make_unique<TInstallation<ITdbServicesElement, InstallerServicesElementTdb>>(&FServicesCfg);
        Inserer(TableauConfig, "ESSAI-CONFIG", QStringLiteral("Ventes"), false,
                QString::fromUtf8(DefinitionConfig));
        Inserer(ModeleConfig, "ESSAI-MODELE", QStringLiteral("Modèle ventes"), true,
                QString::fromUtf8(DefinitionConfig));
    }
    void TearDown() override {
        // windows left open close without saving
        if (FPrincipale)
            for (TFoBase *w : FenetresMdi(FPrincipale))
                if (auto *t = dynamic_cast<TFoKvTableauBord *>(w))
                    t->FrameTableau()->Abandonner();
        FInstallation.reset();
        TdbGestionTest::TearDown();
    }

    // The dashboard's window through the registry, as the list opens it.
    TFrKvTableauBord *Ouvrir(const char *AId, bool AEdition = false) {
        // Null when the window did not open. A dashboard that is already open is brought forward,
        // so AEdition matters mostly for a new window.
        TFoKvTableauBord *w = OuvrirTableauBord(GuidGestion(AId), AEdition);
        return w ? w->FrameTableau() : nullptr;
    }
    static TTdbElementAffiche *ElementCfg(TFrKvTableauBord *F, const QString &ATitre) {
        // The first element with that title wins, which counts once "A" has been duplicated. The
        // pointer belongs to the drawn elements and is lost with the next rebuild, so the tests
        // look it up again for each command.
        for (const auto &e : F->Rendu()->Elements())
            if (e->Config.Titre == ATitre)
                return e.get();
        return nullptr;
    }
    // The rows of the working copy as "AB|C" (one letter per element title).
    static QString LignesCfg(TFrKvTableauBord *F) {
        QStringList r;
        // This reads the working copy and not the drawn elements, so a change made directly in
        // Config() shows here before any redraw.
        for (const TTdbLigne &l : F->Config().Lignes) {
            QString s;
            for (const TTdbElement &e : l.Elements)
                s += e.Titre;
            r << s;
        }
        return r.join(QLatin1Char('|'));
    }
    // Opens the configuration menu on the element titled ATitre and runs the item of that tag.
    void CommandeCfg(TFrKvTableauBord *F, const QString &ATitre, int ATag) {
        // A missing element ends only this helper, not the test that called it: ASSERT_TRUE merely
        // returns from the current function.
        TTdbElementAffiche *e = ElementCfg(F, ATitre);
        ASSERT_TRUE(e) << ATitre.toStdString();
        // Building the menu also records the element as its target, and ConfigurationClick acts on
        // that target. Calling the command without this step would work on the element of the
        // previous menu.
        F->MenuConfiguration(e);
        F->Menu()->hide();
        // A tag is the command times 100 plus the index of the choice in its submenu. The widths
        // run from 200 (Un quart) to 205 (Toute la largeur), so tccLargeur * 100 + 4 is 204, Trois
        // quarts.
        F->ConfigurationClick(ATag);
    }
    QString ConfigStockee(const char *AChemin) {
        // The path is written with commas, as in "lignes,0,elements,0,largeur", and #>> returns
        // the value as text, so numbers are compared as strings. This is what the dossier holds,
        // never the working copy.
        return Lire(QStringLiteral("SELECT config #>> '{%1}' FROM tdb_tableau WHERE id = '%2'")
                        .arg(QLatin1String(AChemin), QLatin1String(TableauConfig)));
    }
    // Another workstation saves the dashboard meanwhile.
    void EnregistrementAilleurs() {
        // Only datemodif moves, and the content stays the same: the date alone tells a save that
        // its version is stale.
        Executer(QStringLiteral("UPDATE tdb_tableau SET datemodif = datemodif + interval '1 second' "
                                "WHERE id = '%1'")
                     .arg(QLatin1String(TableauConfig)));
    }
    static QString RefusCfg(const QString &ARaison) {
        // The frame is the same whether the reason comes from the dossier or from the program's
        // own check before sending.
        return QStringLiteral("Le tableau de bord n'est pas enregistré :\r\n") + ARaison +
               QStringLiteral("\r\n\r\nCorrigez puis enregistrez, ou abandonnez par « Annuler les "
                              "modifications ».");
    }

    // Declared before FInstallation, which holds a pointer to it: members are destroyed in reverse
    // order, so the services outlive their installation.
    TServicesCfg FServicesCfg;
    std::unique_ptr<TInstallation<ITdbServicesElement, InstallerServicesElementTdb>> FInstallation;
};

} // namespace

TEST_F(TdbConfigurationTest, EnteringFollowsTheRightsAndRefusesAModel) {
    const QString droitModifier = QStringLiteral("gestion.tableaux-de-bord-modifier");
    const QString droitConfigurer = QStringLiteral("gestion.tableaux-de-bord-configurer");
    const QString droitDupliquer = QStringLiteral("gestion.tableaux-de-bord-dupliquer");
    const QString refusDroit =
        QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit de modifier les tableaux de bord.");
    const QString refusModele =
        QStringLiteral("« Modèle ventes » est un modèle livré avec VELMOR7 : il ne se "
                       "modifie pas. Dupliquez-le pour l'adapter.");
    // Without the modifying right only the configuration button goes; without the configuring
    // right, sharing goes with it. On a model, duplicating is offered in place of configuring,
    // provided that right is held.
    const struct {
        const char *Tableau;
        QStringList Interdits;
        bool Configurer, Dupliquer, Groupes;
        QString Refus; // empty: configuration entered
        TPromptKind Genre;
    } cas[] = {
        {TableauConfig, {}, true, false, true, QString(), TPromptKind::Warning},
        {TableauConfig, {droitModifier}, false, false, true, refusDroit, TPromptKind::Warning},
        {TableauConfig, {droitConfigurer}, false, false, false, refusDroit, TPromptKind::Warning},
        {ModeleConfig, {}, false, true, true, refusModele, TPromptKind::Information},
        {ModeleConfig, {droitDupliquer}, false, false, true, refusModele, TPromptKind::Information},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Tableau + c.Interdits.join(QLatin1Char(',')).toStdString());
        // The rights are set before the window opens, and the window is closed at the end of each
        // turn. Otherwise the next case would bring forward a window built under the previous
        // rights.
        Interdire(c.Interdits);
        TFrKvTableauBord *f = Ouvrir(c.Tableau);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->ItmConfigurer()->Visible(), c.Configurer);
        EXPECT_EQ(f->ItmDupliquer()->Visible(), c.Dupliquer);
        EXPECT_EQ(f->ItmGroupes()->Visible(), c.Groupes);
        EXPECT_FALSE(f->GrpEdition()->Visible());
        // The OK is scripted for every case; when configuration is entered it stays unused, as the
        // empty Asked() shows.
        TScriptedPrompts prompts({TPromptResult::OK});
        // The handler is called even where its button is hidden, so the refusal is shown to come
        // from the handler itself.
        f->BtConfigurerClick();
        if (c.Refus.isEmpty()) {
            EXPECT_TRUE(prompts.Asked().isEmpty());
            EXPECT_TRUE(f->Edition());
            // Entering configuration is not a change in itself, so leaving at once would have
            // nothing to save.
            EXPECT_FALSE(f->Modifie());
            EXPECT_TRUE(f->GrpEdition()->Visible());
            EXPECT_FALSE(f->ItmConfigurer()->Visible());
            EXPECT_TRUE(f->ItmImprimer()->Visible());
            EXPECT_EQ(f->LblTitre()->Caption(), QStringLiteral("Tableau de bord Ventes (configuration)"));
            EXPECT_EQ(
                ElementCfg(f, QStringLiteral("A"))->Groupe->Hint(),
                QStringLiteral("Clic droit : modifier, déplacer, largeur, hauteur, dupliquer, supprimer "
                               "; double-clic : modifier."));
        } else {
            ASSERT_EQ(prompts.Asked().size(), 1);
            // A missing right is a warning, while a model is only an information. The last case
            // shows that the model's sentence stays the same when duplicating is not allowed
            // either.
            EXPECT_EQ(prompts.Asked()[0].Kind, c.Genre);
            EXPECT_EQ(prompts.Asked()[0].Text, c.Refus);
            EXPECT_FALSE(f->Edition());
        }
        // Leaves the configuration first, so that closing has nothing to save.
        f->Abandonner();
        f->FormParent()->close();
        // Delivers the deferred deletion, so the closed window is really gone before the next turn
        // opens the same dashboard.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TdbConfigurationTest, TheMenuShowsTheElementsCommandsAndItsSize) {
    TFrKvTableauBord *f = Ouvrir(TableauConfig, true);
    ASSERT_TRUE(f && f->Edition());
    // A is first of the two cards on its row, so its list has nothing for moving left, and a card
    // has no enabled height. C, alone on the last row, also lacks the moves to the right and
    // downwards and the one to a row of its own.
    const struct {
        const char *Titre;
        QStringList Actifs; // enabled items with an action, in menu order
        // The ticked choices. The definition gives neither width nor height, so these are the
        // defaults: La moitié, held as 6, and Normale.
        QString Largeur, Hauteur;
    } cas[] = {
        {"A",
         {"Modifier l'élément...", "Ajouter un élément après celui-ci...", "Largeur", "Déplacer à droite",
          "Monter sur la ligne précédente", "Descendre sur la ligne suivante", "Seul sur une nouvelle ligne",
          "Dupliquer l'élément", "Supprimer l'élément"},
         "La moitié",
         "Normale"},
        // the chart, alone on the last row: it can only go up; a chart has a height
        {"C",
         {"Modifier l'élément...", "Ajouter un élément après celui-ci...", "Largeur", "Hauteur",
          "Monter sur la ligne précédente", "Dupliquer l'élément", "Supprimer l'élément"},
         "La moitié",
         "Normale"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Titre);
        TTdbElementAffiche *e = ElementCfg(f, QLatin1String(c.Titre));
        ASSERT_TRUE(e);
        f->MenuConfiguration(e);
        f->Menu()->hide();
        // This target is what the next ConfigurationClick will act on.
        EXPECT_EQ(f->Cible(), e);
        const QList<QAction *> actions = f->Menu()->actions();
        ASSERT_FALSE(actions.isEmpty());
        EXPECT_EQ(actions[0]->text(),
                  QStringLiteral("Élément « ") + QLatin1String(c.Titre) + QStringLiteral(" »"));
        // The first item is only a heading naming the element; being disabled, it does not appear
        // among the enabled items collected below.
        EXPECT_FALSE(actions[0]->isEnabled());
        // The default item is the same command as a double click on the element.
        EXPECT_EQ(f->Menu()->defaultAction()->text(), QStringLiteral("Modifier l'élément..."));
        QStringList actifs;
        QMap<QString, QString> coches;
        for (QAction *a : actions) {
            if (a->isSeparator() || !a->isEnabled())
                continue;
            actifs << a->text();
            if (QMenu *sous = a->menu())
                for (QAction *s : sous->actions())
                    if (s->isChecked())
                        coches[a->text()] += s->text();
        }
        EXPECT_EQ(actifs, c.Actifs);
        EXPECT_EQ(coches.value(QStringLiteral("Largeur")), c.Largeur);
        // A second pass over all the items, because the first one skips disabled ones: a card's
        // Hauteur is disabled but must still carry its three choices and the right tick.
        for (QAction *a : actions)
            if (a->text() == QStringLiteral("Hauteur")) {
                EXPECT_EQ(a->isEnabled(), e->Config.TypeElement != teKpi);
                QStringList hauteurs;
                for (QAction *s : a->menu()->actions()) {
                    hauteurs << s->text();
                    if (s->isChecked()) {
                        EXPECT_EQ(s->text(), c.Hauteur);
                    }
                }
                EXPECT_EQ(hauteurs, (QStringList{"Petite", "Normale", "Grande"}));
            } else if (a->text() == QStringLiteral("Largeur")) {
                QStringList largeurs;
                for (QAction *s : a->menu()->actions())
                    largeurs << s->text() + QLatin1Char('=') + QString::number(s->data().toInt());
                // The numbers are the tags that CommandeCfg builds, so this order ties an index to
                // a width for the whole file: index 1 is 201, Un tiers.
                EXPECT_EQ(largeurs,
                          (QStringList{"Un quart=200", "Un tiers=201", "La moitié=202", "Deux tiers=203",
                                       "Trois quarts=204", "Toute la largeur=205"}));
            }
    }
}

TEST_F(TdbConfigurationTest, CommandsChangeTheWorkingCopyAndRedrawFromTheCache) {
    TFrKvTableauBord *f = Ouvrir(TableauConfig, true);
    ASSERT_TRUE(f && f->Edition());
    // Opening the window has already asked the sources; the later comparison is against this
    // count, not against zero.
    const int demandes = FServicesCfg.Demandes.size();
    // Had opening asked for nothing, an unchanged count would prove nothing about the cache.
    ASSERT_GT(demandes, 0);
    // The whole stored text is kept, so any write at all to the definition would be noticed.
    const QString stockee = Lire(QStringLiteral("SELECT config::text FROM tdb_tableau WHERE id = '%1'")
                                     .arg(QLatin1String(TableauConfig)));

    // "Trois quarts" stores 9; nothing is asked again of the sources, nothing is saved yet
    CommandeCfg(f, QStringLiteral("A"), tccLargeur * 100 + 4);
    EXPECT_EQ(f->Config().Lignes[0].Elements[0].Largeur, 9);
    EXPECT_TRUE(f->Modifie());
    EXPECT_EQ(FServicesCfg.Demandes.size(), demandes);
    EXPECT_EQ(Lire(QStringLiteral("SELECT config::text FROM tdb_tableau WHERE id = '%1'")
                       .arg(QLatin1String(TableauConfig))),
              stockee);
    // the chart gets its height; the same width again still counts as a change
    CommandeCfg(f, QStringLiteral("C"), tccHauteur * 100 + 2);
    // Index 2 of Petite, Normale, Grande.
    EXPECT_EQ(f->Config().Lignes[1].Elements[0].Hauteur, thGrande);

    // the chart, alone on row 2, goes up to the end of row 1; row 2 disappears
    CommandeCfg(f, QStringLiteral("C"), tccMonter * 100);
    EXPECT_EQ(LignesCfg(f), QStringLiteral("ABC"));
    EXPECT_EQ(f->Lignes().size(), 1);
    // Places count from 0: C comes third in "ABC", so its place is 2.
    EXPECT_EQ(ElementCfg(f, QStringLiteral("C"))->Rang, 2) << "places are set again when rows are built";
    // B leaves the row "ABC" for a new one just below it, which gives "AC|B".
    CommandeCfg(f, QStringLiteral("B"), tccSeul * 100);
    EXPECT_EQ(LignesCfg(f), QStringLiteral("AC|B"));
    // The copy goes right after its original and keeps its title, hence the two A.
    CommandeCfg(f, QStringLiteral("A"), tccDupliquer * 100);
    EXPECT_EQ(LignesCfg(f), QStringLiteral("AAC|B"));

    // a stale target does nothing: the menu's element is gone with a rebuild, or its place with it
    TTdbElementAffiche *b = ElementCfg(f, QStringLiteral("B"));
    f->MenuConfiguration(b);
    f->Menu()->hide();
    // The rebuild replaces the drawn elements while the menu still has the old one as its target.
    f->Redessiner();
    f->ConfigurationClick(tccSupprimer * 100);
    f->MenuConfiguration(ElementCfg(f, QStringLiteral("B")));
    f->Menu()->hide();
    // This time B is still drawn, but its row is taken out of the working copy without a redraw.
    // Its row index, 1, now lies beyond the single row left, and using it unchecked would read
    // outside the list.
    f->Config().Lignes.removeLast();
    // Deleting asks for confirmation first, so an empty Asked() shows that the command stopped
    // before the question.
    TScriptedPrompts aucune;
    f->ConfigurationClick(tccSupprimer * 100);
    EXPECT_TRUE(aucune.Asked().isEmpty());
    EXPECT_EQ(LignesCfg(f), QStringLiteral("AAC"));
    // Brings the drawn elements back in line with the working copy that was changed by hand.
    f->Redessiner();

    // deleting asks; No keeps the element, Yes removes it, and the last one leaves the empty text
    {
        // One answer for each deletion: No then Yes for C, then Yes for each of the two A.
        TScriptedPrompts prompts(
            {TPromptResult::No, TPromptResult::Yes, TPromptResult::Yes, TPromptResult::Yes});
        CommandeCfg(f, QStringLiteral("C"), tccSupprimer * 100);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Confirmation);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Supprimer l'élément « C » du tableau ?"));
        EXPECT_EQ(LignesCfg(f), QStringLiteral("AAC"));
        CommandeCfg(f, QStringLiteral("C"), tccSupprimer * 100);
        // "AAC" has become "AA" without C; the lookup then takes the first of the two A and leaves
        // "A".
        CommandeCfg(f, QStringLiteral("A"), tccSupprimer * 100);
        EXPECT_EQ(LignesCfg(f), QStringLiteral("A"));
        // The empty text must wait for the very last element.
        EXPECT_FALSE(f->LblVide()->Visible());
        CommandeCfg(f, QStringLiteral("A"), tccSupprimer * 100);
    }
    // The row disappears with its last element, so no empty row is left in the working copy.
    EXPECT_TRUE(f->Config().Lignes.isEmpty());
    EXPECT_TRUE(f->LblVide()->Visible());
    EXPECT_EQ(f->LblVide()->Caption(),
              QStringLiteral("Aucun élément : utilisez « Ajouter un élément » pour composer le tableau."));
}

TEST_F(TdbConfigurationTest, TheElementEditorModifiesAndAddsElements) {
    TFrKvTableauBord *f = Ouvrir(TableauConfig, true);
    ASSERT_TRUE(f && f->Edition());
    // The empty script covers the whole test: neither cancelling nor confirming the editor may
    // raise a message, which the last line checks.
    TScriptedPrompts prompts;

    // a double click edits; cancelled, nothing changes
    RepondreAuDialogue([](TFoBase *w) { w->close(); });
    // The handler receives the group's widget, not the element, and must find B from it.
    f->ElementDblClick(ElementCfg(f, QStringLiteral("B"))->Groupe->Widget(), QPoint());
    EXPECT_FALSE(f->Modifie());
    EXPECT_EQ(LignesCfg(f), QStringLiteral("AB|C"));

    // confirmed, the edited copy replaces the element
    RepondreAuDialogue([](TFoBase *w) {
        // The cast is not checked, so this answer is valid only for a command that opens the
        // element editor.
        auto *e = static_cast<TFoKvTdbElement *>(w)->ElementFrame();
        e->EdTitre()->SetEditValue(QStringLiteral("D"));
        // Confirms as the button does; merely closing the window would cancel the edit.
        w->btValiderClick();
    });
    CommandeCfg(f, QStringLiteral("B"), tccModifier * 100);
    EXPECT_TRUE(f->Modifie());
    EXPECT_EQ(LignesCfg(f), QStringLiteral("AD|C"));

    // added after an element, then on a new last row; an indicator must be chosen in the tree
    const auto choisir = [](const char *ATitre) {
        // Returns the answer to give to the next dialog, with the title captured. Only string
        // literals are passed, so the captured pointer is still valid when the dialog opens.
        return [ATitre](TFoBase *w) {
            TFrKvTdbElement *e = static_cast<TFoKvTdbElement *>(w)->ElementFrame();
            TKvTreeNode *noeud = nullptr;
            // The tree shows a source under its title, and the first node with that text is kept.
            e->Arbre()->ForEachNode([&](TKvTreeNode *n) {
                if (!noeud && n->text(0) == QStringLiteral("Chiffre d'affaires"))
                    noeud = n;
            });
            ASSERT_TRUE(noeud);
            // Focusing the node is what chooses the source of the new element; its code, "ventes",
            // is checked below in the added element.
            e->Arbre()->SetFocusedNode(noeud);
            e->EdTitre()->SetEditValue(QLatin1String(ATitre));
            w->btValiderClick();
        };
    };
    RepondreAuDialogue(choisir("E"));
    CommandeCfg(f, QStringLiteral("A"), tccAjouterApres * 100);
    // E comes right after A and before D, not at the end of the row.
    EXPECT_EQ(LignesCfg(f), QStringLiteral("AED|C"));
    RepondreAuDialogue(choisir("F"));
    f->BtAjouterClick();
    // With no target element, the addition always opens a new row at the bottom.
    EXPECT_EQ(LignesCfg(f), QStringLiteral("AED|C|F"));
    EXPECT_EQ(f->Config().Lignes[2].Elements[0].Source, QStringLiteral("ventes"));
    // The new element is drawn as well as stored in the working copy.
    ASSERT_TRUE(ElementCfg(f, QStringLiteral("F")));
    // cancelling an addition adds nothing
    RepondreAuDialogue([](TFoBase *w) { w->close(); });
    f->BtAjouterClick();
    EXPECT_EQ(LignesCfg(f), QStringLiteral("AED|C|F"));
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(TdbConfigurationTest, PropertiesChangeTheTimerAndTheFiltersInForce) {
    TFrKvTableauBord *f = Ouvrir(TableauConfig, true);
    ASSERT_TRUE(f && f->Edition());
    ASSERT_TRUE(f->Minuterie()->Active());
    // The interval is in milliseconds: the 5 minutes of the definition give 300000.
    EXPECT_EQ(f->Minuterie()->Interval(), 5 * 60000);
    const int demandes = FServicesCfg.Demandes.size();

    // only the minutes: the timer restarts on the new interval; the filters stay
    RepondreAuDialogue([](TFoBase *w) {
        auto *p = static_cast<TFoKvTdbProprietes *>(w)->FrameProprietes();
        // The combo works by position, so the index of 10 is looked up in the list of proposed
        // minutes.
        p->CbMinutes()->SetItemIndex(TdbMinutesChoix().indexOf(10));
        p->EdTitre()->SetEditValue(QStringLiteral("Ventes du Nord"));
        w->btValiderClick();
    });
    f->BtProprietesClick();
    EXPECT_TRUE(f->Modifie());
    EXPECT_EQ(f->Config().Minutes, 10);
    EXPECT_TRUE(f->Minuterie()->Active());
    EXPECT_EQ(f->Minuterie()->Interval(), 10 * 60000);
    // The caption follows the working copy at once, although the stored title is unchanged.
    EXPECT_EQ(f->LblTitre()->Caption(), QStringLiteral("Tableau de bord Ventes du Nord (configuration)"));
    // The definition names no period, so the current month is in force and must still be after a
    // change of minutes.
    EXPECT_EQ(f->CbPeriode()->currentIndex(), int(tpMoisEnCours));
    // Neither a new interval nor a new title alters what is calculated, so no request may go out.
    EXPECT_EQ(FServicesCfg.Demandes.size(), demandes);
    EXPECT_EQ(Lire(QStringLiteral("SELECT titre FROM tdb_tableau WHERE id = '%1'")
                       .arg(QLatin1String(TableauConfig))),
              QStringLiteral("Ventes"))
        << "nothing is saved by the dialog";

    // a new default period is selected in the filters and asked of the sources
    RepondreAuDialogue([](TFoBase *w) {
        // The period's enum value serves directly as the index, so the combo's entries must keep
        // the order of the enum.
        static_cast<TFoKvTdbProprietes *>(w)->FrameProprietes()->CbPeriode()->SetItemIndex(tpAnnee);
        w->btValiderClick();
    });
    f->BtProprietesClick();
    EXPECT_EQ(f->Config().Periode, tpAnnee);
    EXPECT_EQ(f->CbPeriode()->currentIndex(), int(tpAnnee));
    // An ASSERT, because last() below needs a list that is not empty.
    ASSERT_GT(FServicesCfg.Demandes.size(), demandes);
    // The request carries the new period: the filters were updated before the sources were asked.
    EXPECT_EQ(FServicesCfg.Demandes.last().Periode, tpAnnee);
}

TEST_F(TdbConfigurationTest, SavingWritesTheDefinitionAndAStaleSaveIsRefused) {
    TFrKvTableauBord *f = Ouvrir(TableauConfig, true);
    ASSERT_TRUE(f && f->Edition());
    // One OK for each of the three refusals at the end; the saves before them must not use any.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK, TPromptResult::OK});

    // nothing changed: leaving saves nothing
    const QString avant = Lire(QStringLiteral("SELECT datemodif::text FROM tdb_tableau WHERE id = '%1'")
                                   .arg(QLatin1String(TableauConfig)));
    f->BtEnregistrerClick();
    EXPECT_FALSE(f->Edition());
    // An unchanged date means that no UPDATE was sent, not merely that the same content was
    // written again.
    EXPECT_EQ(Lire(QStringLiteral("SELECT datemodif::text FROM tdb_tableau WHERE id = '%1'")
                       .arg(QLatin1String(TableauConfig))),
              avant);

    // twice from the same window: each save names the version the last one wrote
    for (int tour = 0; tour < 2; ++tour) {
        SCOPED_TRACE(tour);
        f->EntrerEdition();
        CommandeCfg(f, QStringLiteral("A"), tccLargeur * 100 + tour);
        f->BtEnregistrerClick();
        EXPECT_FALSE(f->Edition());
        EXPECT_FALSE(f->Modifie());
        EXPECT_EQ(ConfigStockee("lignes,0,elements,0,largeur"), QString::number(TdbLargeurs()[tour]));
        // The saved JSON carries the dashboard's code, which the definition above does not give.
        EXPECT_EQ(ConfigStockee("code"), QStringLiteral("ESSAI-CONFIG"));
        // The record held by the window is brought up to date with what was written, so a later
        // abandon has the right version to return to.
        EXPECT_EQ(f->Tableau().ConfigJson, EcrireConfig(f->Config()));
    }
    EXPECT_TRUE(prompts.Asked().isEmpty());

    // saved elsewhere since: the dossier's sentence, the changes and the configuration kept
    EnregistrementAilleurs();
    f->EntrerEdition();
    // Index 5 is Toute la largeur, held as 12.
    CommandeCfg(f, QStringLiteral("A"), tccLargeur * 100 + 5);
    f->BtEnregistrerClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked()[0].Text,
              RefusCfg(QStringLiteral(
                  "Le tableau de bord a été modifié sur un autre poste depuis son ouverture.")));
    EXPECT_TRUE(f->Edition());
    EXPECT_TRUE(f->Modifie());
    EXPECT_EQ(f->Config().Lignes[0].Elements[0].Largeur, 12);
    // The dossier still has the width of the second turn above, Un tiers, held as 4, while the
    // working copy keeps 12.
    EXPECT_EQ(ConfigStockee("lignes,0,elements,0,largeur"), QStringLiteral("4"));
    // the framework's save is refused the same way
    f->InfoParams()->flgError = false;
    EXPECT_FALSE(f->SauverFiche());
    EXPECT_TRUE(f->InfoParams()->flgError);
    ASSERT_EQ(prompts.Asked().size(), 2);

    // a definition newer than this program's is refused before anything is sent
    f->Config().Version = 2;
    f->BtEnregistrerClick();
    ASSERT_EQ(prompts.Asked().size(), 3);
    // The window's version is still stale at this point. Getting this sentence instead of the one
    // about the other workstation shows that the definition's version is checked first.
    EXPECT_EQ(
        prompts.Asked()[2].Text,
        RefusCfg(QStringLiteral("Configuration du tableau de bord en version 2 : ce poste ne connaît que la "
                                "version 1, mettez VELMOR7 à jour avant de la modifier")));
    EXPECT_TRUE(f->Edition());
}

TEST_F(TdbConfigurationTest, ClosingSavesAndAFailedSaveKeepsTheWindowOpen) {
    TFrKvTableauBord *f = Ouvrir(TableauConfig, true);
    ASSERT_TRUE(f && f->Edition());
    CommandeCfg(f, QStringLiteral("A"), tccLargeur * 100 + 4);
    // OK for the refused save, then Yes to abandoning.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::Yes});

    // refused: the window stays open in configuration with its changes
    EnregistrementAilleurs();
    f->FormParent()->close();
    // Had the window accepted to close, its deletion would take effect here and the count below
    // would be 0.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An ASSERT, because f belongs to that window and is used until the end of the test.
    ASSERT_EQ(FenetresTableau(GuidGestion(TableauConfig)), 1);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_TRUE(f->Edition() && f->Modifie());

    // abandoned (asked first), the saved version comes back and configuration ends
    f->BtAnnulerClick();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[1].Text,
              QStringLiteral("Abandonner les modifications du tableau de bord « Ventes » ?"));
    EXPECT_FALSE(f->Edition());
    // Back from 9 to the default half. The reload also brings the current date, without which the
    // save on closing below would be refused like the first one.
    EXPECT_EQ(f->Config().Lignes[0].Elements[0].Largeur, 6);

    // a change closed with the window is saved
    f->EntrerEdition();
    // The deletion of B asks a question, and the two answers given at the start are used up.
    prompts.Add(TPromptResult::Yes);
    CommandeCfg(f, QStringLiteral("B"), tccSupprimer * 100);
    ASSERT_TRUE(f->Modifie());
    f->FormParent()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FenetresTableau(GuidGestion(TableauConfig)), 0);
    // Row 0 held A and B; only A is left in the dossier, so closing did save.
    EXPECT_EQ(
        Lire(QStringLiteral("SELECT jsonb_array_length(config #> '{lignes,0,elements}') FROM tdb_tableau "
                            "WHERE id = '%1'")
                 .arg(QLatin1String(TableauConfig))),
        QStringLiteral("1"));
}

TEST_F(TdbConfigurationTest, AbandoningReloadsAndAFailedReloadIsLogged) {
    TFrKvTableauBord *f = Ouvrir(TableauConfig, true);
    ASSERT_TRUE(f && f->Edition());
    // Collects the reported errors, so the failed reading at the end can be examined.
    TErreursEnregistrees erreurs;

    // without changes nothing is asked; the saved version is read again
    Executer(
        QStringLiteral("UPDATE tdb_tableau SET titre = 'Ventes revues', "
                       "config = jsonb_set(config, '{filtres}', '{\"periode\": \"annee\"}') WHERE id = '%1'")
            .arg(QLatin1String(TableauConfig)));
    {
        TScriptedPrompts prompts;
        // With nothing modified there is no question, but the dossier is still read again: that is
        // how the new title and period arrive.
        f->BtAnnulerClick();
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
    EXPECT_FALSE(f->Edition());
    EXPECT_EQ(f->Tableau().Titre, QStringLiteral("Ventes revues"));
    EXPECT_EQ(f->CbPeriode()->currentIndex(), int(tpAnnee)) << "the saved period is selected";

    // No keeps the configuration and its changes
    f->EntrerEdition();
    CommandeCfg(f, QStringLiteral("A"), tccLargeur * 100 + 4);
    {
        TScriptedPrompts prompts({TPromptResult::No});
        // The scripted No must stop everything: neither a reload nor the end of the configuration.
        f->BtAnnulerClick();
        EXPECT_EQ(prompts.Asked().size(), 1);
    }
    EXPECT_TRUE(f->Edition() && f->Modifie());

    // deleted meanwhile: the failed reading is logged, the record kept, nothing shown
    Executer(QStringLiteral("DELETE FROM tdb_tableau WHERE id = '%1'").arg(QLatin1String(TableauConfig)));
    {
        TScriptedPrompts prompts({TPromptResult::Yes});
        f->BtAnnulerClick();
        // Only the question about abandoning; the failed reading adds no message of its own.
        EXPECT_EQ(prompts.Asked().size(), 1);
    }
    // The configuration ends even though the reading failed.
    EXPECT_FALSE(f->Edition());
    EXPECT_EQ(f->Tableau().Titre, QStringLiteral("Ventes revues"));
    // The width falls back to 6 from the 9 set above, so the changes are dropped although nothing
    // could be read again.
    EXPECT_EQ(f->Config().Lignes[0].Elements[0].Largeur, 6) << "the version last read";
    ASSERT_EQ(erreurs.Rapports.size(), 1);
    EXPECT_EQ(erreurs.Rapports[0].Contexte, QStringLiteral("Relecture du tableau de bord Ventes revues"));
    // The report is recorded without being shown to the user.
    EXPECT_FALSE(erreurs.Rapports[0].Montre);
}

TEST_F(TdbConfigurationTest, ATimedRefreshDuringConfigurationRunsOnceWhenItEnds) {
    TFrKvTableauBord *f = Ouvrir(TableauConfig, true);
    ASSERT_TRUE(f && f->Edition());
    const int demandes = FServicesCfg.Demandes.size();
    // The timer's handler is called directly instead of waiting 5 minutes, and twice, to show that
    // two ticks leave a single refresh pending.
    f->ActualisationAutomatique();
    f->ActualisationAutomatique();
    EXPECT_TRUE(f->EnAttente());
    EXPECT_EQ(FServicesCfg.Demandes.size(), demandes);
    TScriptedPrompts prompts;
    // Nothing was modified, so this only ends the configuration, which is what releases the
    // pending refresh.
    f->BtEnregistrerClick();
    EXPECT_FALSE(f->EnAttente());
    // one full recalculation: the two cards share one request, the chart asks its own
    EXPECT_EQ(FServicesCfg.Demandes.size(), demandes + 2);
}

TEST_F(TdbConfigurationTest, ACopyOfAModelAndANewDashboardOpenInConfiguration) {
    TFrKvTableauBord *modele = Ouvrir(ModeleConfig);
    ASSERT_TRUE(modele);
    // Accepts the dialog as it is proposed, so the code searched for below is the one the program
    // gave the copy.
    RepondreAuDialogue([](TFoBase *w) { w->btValiderClick(); });
    modele->BtDupliquerClick();
    const QString copie =
        Lire(QStringLiteral("SELECT id FROM tdb_tableau WHERE code = 'ESSAI-MODELE-COPIE'"));
    ASSERT_FALSE(copie.isEmpty());
    // Opened without asking for configuration: if it is in configuration, that comes from the
    // duplication, which had already opened this window.
    TFrKvTableauBord *f = Ouvrir(copie.toLatin1().constData());
    ASSERT_TRUE(f);
    EXPECT_NE(f, modele);
    EXPECT_TRUE(f->Edition());
    // The model itself must stay out of configuration.
    EXPECT_FALSE(modele->Edition());

    RepondreAuDialogue([](TFoBase *w) {
        static_cast<TFoKvTdbProprietes *>(w)->FrameProprietes()->EdTitre()->SetEditValue(
            QStringLiteral("Neuf"));
        w->btValiderClick();
    });
    // The dialog runs within this call, so the dashboard already exists in the dossier when its id
    // comes back.
    const TGUID id = NouveauTableauBord();
    ASSERT_FALSE(id.IsEmpty());
    // As for the copy, configuration is not asked for here; it was entered when the dashboard was
    // created.
    TFoKvTableauBord *neuf = OuvrirTableauBord(id);
    ASSERT_TRUE(neuf);
    EXPECT_TRUE(neuf->FrameTableau()->Edition());
    EXPECT_TRUE(neuf->FrameTableau()->LblVide()->Visible());
    EXPECT_EQ(neuf->FrameTableau()->LblVide()->Caption(),
              QStringLiteral("Aucun élément : utilisez « Ajouter un élément » pour composer le tableau."));
}

TEST_F(TdbConfigurationTest, SharingIsSavedAtOnceAndTheChangesStillSave) {
    TFrKvTableauBord *f = Ouvrir(TableauConfig, true);
    ASSERT_TRUE(f && f->Edition());
    // The change is left unsaved on purpose, to see that sharing neither writes it nor loses it.
    CommandeCfg(f, QStringLiteral("A"), tccLargeur * 100 + 4);
    // A group of that name left by an earlier run is removed first, so that the join below counts
    // exactly one.
    Executer(QStringLiteral("DELETE FROM usergroups WHERE nom = 'Essai-partage';"
                            "INSERT INTO usergroups (nom) VALUES ('Essai-partage')"));
    RepondreAuDialogue([](TFoBase *w) {
        QListWidget *l = static_cast<TFoKvTdbGroupes *>(w)->FrameGroupes()->LstGroupes();
        // The group is found by its text, since the dossier may hold others and their order is not
        // known.
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text() == QStringLiteral("Essai-partage"))
                l->item(i)->setCheckState(Qt::Checked);
        w->btValiderClick();
    });
    TScriptedPrompts prompts;
    f->BtGroupesClick();
    // Read while the layout is still unsaved: the sharing was written by its dialog, not by the
    // later save.
    EXPECT_EQ(Lire(QStringLiteral("SELECT count(*) FROM tdb_tableau_groupe t JOIN usergroups g ON g.id = "
                                  "t.usergroup_id WHERE g.nom = 'Essai-partage' AND t.tableau_id = '%1'")
                       .arg(QLatin1String(TableauConfig))),
              QStringLiteral("1"));
    EXPECT_TRUE(f->Edition() && f->Modifie()) << "the layout is not saved with the sharing";
    // the sharing is no other version of the dashboard: the layout saves after it
    f->BtEnregistrerClick();
    // A stale version would have raised a warning here, so the sharing must not make the window's
    // version out of date.
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_FALSE(f->Edition());
    // Index 4, Trois quarts, is held as 9: the change made before the sharing has reached the
    // dossier.
    EXPECT_EQ(ConfigStockee("lignes,0,elements,0,largeur"), QStringLiteral("9"));
}
