// The list of dashboards over a real dossier, offscreen: its rows and its one window, the selected
// row's id and model flag, opening a dashboard by a double click, what a model refuses, the
// warnings of missing rights, deleting a dashboard open in two windows, and the refresh of the
// open lists.

#include "dashboards/windows/ListeTableauxBord.h"

#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/dashboards/fenetres/TdbGestionSupport.h"
#include "tests/framework/FormesTestSupport.h"

namespace {

// The ids are fixed so that a test finds a row by its ID column, whatever order the list shows it
// in.
const char *const ListeVentes = "0190eeee-0000-7000-8000-000000000001";
const char *const ListeModele = "0190eeee-0000-7000-8000-000000000002";

// Each test starts from two rows of tdb_tableau, the ordinary dashboard "Ventes du mois" and the
// model "Direction". The counts expected below (2, then 3 after an insertion or 1 after a
// deletion) rest on these being the only rows.
class ListeTableauxBordTest : public TdbGestionTest {
protected:
    void SetUp() override {
        TdbGestionTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it must
        // be looked at here before anything is written to the dossier.
        if (IsSkipped() || HasFatalFailure())
            return;
        Inserer(ListeVentes, "VENTES", QStringLiteral("Ventes du mois"));
        Inserer(ListeModele, "DIRECTION", QStringLiteral("Direction"), true);
    }
    TFrKvListeTableauxBord *Liste() {
        TFoKvListeTableauxBord *w = OuvrirListeTableauxBord();
        // Null when the window did not open, which is why the tests assert the result before using
        // it.
        return w ? w->FrameListe() : nullptr;
    }
    // Focuses the row of AId (nullptr: no row).
    static void Choisir(TFrKvListeTableauxBord *AListe, const char *AId) {
        TKv7PgSqlGridView *v = AListe->view();
        // The focus is cleared first, so an id that is not in the list leaves no row selected
        // instead of the previous one. With a null AId the loop below ends at once and this is the
        // whole effect.
        v->DataController()->SetFocusedRowIndex(-1);
        for (int r = 0; AId && r < v->DataController()->RecordCount(); ++r)
            if (v->GetGuidByColName(QStringLiteral("ID"), r) == GuidGestion(AId))
                v->SetFocusedRecordIndex(r);
    }
};

} // namespace

TEST_F(ListeTableauxBordTest, TheListShowsTheDashboardsInOneWindow) {
    TFrKvListeTableauxBord *f = Liste();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->TitleForm(), QStringLiteral("Tableaux de bord"));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 2);
    // bound to the catalogue, the buttons keep the list's captions
    EXPECT_EQ(f->btGroupes()->Caption(), QStringLiteral("Groupes autorisés"));
    EXPECT_EQ(f->btSources()->Caption(), QStringLiteral("Sources personnalisées"));
    EXPECT_EQ(Liste(), f) << "an open list is brought forward";
    // the ribbon's action opens the same list
    EXPECT_TRUE(RegistreActions().Executer(QStringLiteral("gestion.tableaux-de-bord")));
    // Opened twice by Liste() and once by the ribbon's action, the list still counts as a single
    // MDI window.
    EXPECT_EQ(FenetresMdi(FPrincipale).size(), 1);

    Choisir(f, nullptr);
    EXPECT_TRUE(f->IdSelectionne().IsEmpty());
    EXPECT_FALSE(f->EstModele());
    // without a selected row the buttons do nothing
    TScriptedPrompts prompts;
    // The script holds no answer: these buttons must return before any question, warning or dialog
    // when no row is focused.
    for (TBarButton *b : {f->btOuvrir(), f->btGroupes(), f->btDupliquer(), f->btModifier(), f->btSupprimer()})
        b->Click();
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_EQ(FenetresMdi(FPrincipale).size(), 1);

    // The model is chosen first and the ordinary dashboard next, so the flag is seen to go back to
    // false with the focused row.
    Choisir(f, ListeModele);
    EXPECT_EQ(f->IdSelectionne(), GuidGestion(ListeModele));
    EXPECT_TRUE(f->EstModele());
    Choisir(f, ListeVentes);
    EXPECT_FALSE(f->EstModele());

    // "Objectifs" runs its catalogue action: the list of objectives, or the notice that it is coming.
    const bool objectifs = Formes().ActionByClassName(QStringLiteral("TFoKvListeObjectifs")) != nullptr;
    TScriptedPrompts avis({TPromptResult::OK});
    f->btObjectifs()->Click();
    // Both outcomes are accepted, depending on whether the form class is registered: with it, no
    // notice and a second window beside the list (1 + 1 = 2); without it, one notice and the list
    // alone.
    EXPECT_EQ(avis.Asked().size(), objectifs ? 0 : 1);
    EXPECT_EQ(FenetresMdi(FPrincipale).size(), objectifs ? 2 : 1);

    // A dashboard saved elsewhere shows once the lists are refreshed.
    Inserer("0190eeee-0000-7000-8000-000000000003", "ACHATS", QStringLiteral("Achats"));
    // The row was written straight to the dossier, so the open list learns of it only through this
    // call: 2 rows become 3.
    RafraichirListesTableauxBord();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 3);
}

TEST_F(ListeTableauxBordTest, ADoubleClickOpensTheDashboardAndAModelIsNeitherModifiedNorDeleted) {
    TFrKvListeTableauxBord *f = Liste();
    ASSERT_TRUE(f);
    Choisir(f, ListeVentes);
    EXPECT_TRUE(f->OuvrirEnregistrement(Qt::LeftButton));
    EXPECT_EQ(FenetresTableau(GuidGestion(ListeVentes)), 1);
    f->btModifier()->Click(); // the same window, until the configuration comes
    EXPECT_EQ(FenetresTableau(GuidGestion(ListeVentes)), 1);

    Choisir(f, ListeModele);
    // One OK for each of the two refusals, modifying and then deleting.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
    f->btModifier()->Click();
    f->btSupprimer()->Click();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral(
                  "« Direction » est un modèle livré avec VELMOR7 : il ne se modifie pas. Dupliquez-le pour "
                  "l'adapter."));
    EXPECT_EQ(prompts.Asked()[1].Text,
              QStringLiteral("« Direction » est un modèle livré avec VELMOR7 : il ne se supprime pas."));
    // The refusals must come before any effect: no window on the model, and both rows still in the
    // table.
    EXPECT_EQ(FenetresTableau(GuidGestion(ListeModele)), 0);
    EXPECT_EQ(Lire(QStringLiteral("SELECT count(*) FROM tdb_tableau")), QStringLiteral("2"));

    // A model is shared like any dashboard.
    bool ouvert = false;
    // The answer is registered before the click, because the dialog comes and goes within Click().
    // The flag proves that it really appeared; without it, a button doing nothing would pass.
    RepondreAuDialogue([&](TFoBase *w) {
        ouvert = true;
        w->close();
    });
    f->btGroupes()->Click();
    EXPECT_TRUE(ouvert);
    // Still the two refusals from above: sharing a model adds no third message.
    EXPECT_EQ(prompts.Asked().size(), 2);
}

TEST_F(ListeTableauxBordTest, AMissingRightIsToldAndNothingOpens) {
    const QString configurer = QStringLiteral("gestion.tableaux-de-bord-configurer");
    // Each case withdraws one right, calls one handler and expects one ending of the warning.
    // btNouveauClick is there twice because lacking either its own right or the configuring one is
    // enough to be refused.
    const struct {
        QString Interdit;
        void (TFrKvListeTableauxBord::*Clic)();
        const char *Phrase;
    } cas[] = {
        {QStringLiteral("gestion.tableaux-de-bord-nouveau"), &TFrKvListeTableauxBord::btNouveauClick,
         "créer des tableaux de bord"},
        {configurer, &TFrKvListeTableauxBord::btNouveauClick, "créer des tableaux de bord"},
        {QStringLiteral("gestion.tableaux-de-bord-dupliquer"), &TFrKvListeTableauxBord::btDupliquerClick,
         "dupliquer les tableaux de bord"},
        {QStringLiteral("gestion.tableaux-de-bord-modifier"), &TFrKvListeTableauxBord::btModifierClick,
         "modifier les tableaux de bord"},
        {configurer, &TFrKvListeTableauxBord::btSupprimerClick, "supprimer les tableaux de bord"},
        {configurer, &TFrKvListeTableauxBord::btGroupesClick, "configurer les tableaux de bord"},
    };
    TFrKvListeTableauxBord *f = Liste();
    ASSERT_TRUE(f);
    Choisir(f, ListeVentes);
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Phrase);
        // Each call replaces the rights withdrawn by the one before, so a turn tests its own right
        // alone.
        Interdire({c.Interdit});
        TScriptedPrompts prompts({TPromptResult::OK});
        // the handler itself checks, whether or not the catalogue showed the button
        (f->*c.Clic)();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        // The sentence is the same for every case up to the phrase, for example "... n'a pas le
        // droit de dupliquer les tableaux de bord." The phrases hold accents in plain char
        // strings, hence fromUtf8.
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit de ") +
                      QString::fromUtf8(c.Phrase) + QLatin1Char('.'));
        // The one window is the list itself.
        EXPECT_EQ(FenetresMdi(FPrincipale).size(), 1);
    }
    // Neither the refused creation and copy nor the refused deletion touched the table.
    EXPECT_EQ(Lire(QStringLiteral("SELECT count(*) FROM tdb_tableau")), QStringLiteral("2"));

    // Opening needs its own right, by the button or by a double click.
    Interdire({QStringLiteral("gestion.tableaux-de-bord-ouvrir")});
    TScriptedPrompts prompts({TPromptResult::OK});
    f->OuvrirEnregistrement(Qt::LeftButton);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(FenetresTableau(GuidGestion(ListeVentes)), 0);

    // The catalogue hides the buttons of the actions the group may not run.
    Interdire({QStringLiteral("gestion.tableaux-de-bord-nouveau")});
    // The buttons are looked at on a list opened after the right was withdrawn. The last argument
    // asks for another window, where the list already open would otherwise be brought forward.
    TFoKvListeTableauxBord *autre = dynamic_cast<TFoKvListeTableauxBord *>(
        Formes().execute(FormeClasseOf<TFoKvListeTableauxBord>(), {}, {}, true));
    ASSERT_TRUE(autre);
    EXPECT_EQ(autre->FrameListe()->btNouveau()->Visible(), ivNever);
    // Duplicating was withdrawn earlier in the loop and is allowed again here, so only the button
    // of the right now missing is hidden.
    EXPECT_NE(autre->FrameListe()->btDupliquer()->Visible(), ivNever);
}

TEST_F(ListeTableauxBordTest, DeletingClosesTheDashboardsWindowsThenRefreshes) {
    TFrKvListeTableauxBord *f = Liste();
    ASSERT_TRUE(f);
    // two windows of the same dashboard (Ctrl opens another)
    ASSERT_TRUE(OuvrirTableauBord(GuidGestion(ListeVentes)));
    // OuvrirTableauBord would bring the first window forward, so the second one goes through the
    // registry with the flag that forces a new window.
    Formes().execute(
        FormeClasseOf<TFoKvTableauBord>(), [](TCustomInfoParams &p) { p.SetId(GuidGestion(ListeVentes)); },
        {}, true);
    ASSERT_EQ(FenetresTableau(GuidGestion(ListeVentes)), 2);
    Choisir(f, ListeVentes);

    const QString question = QStringLiteral(
        "Supprimer le tableau de bord « Ventes du mois » ? Il ne sera plus proposé à aucun groupe.");
    {
        TScriptedPrompts prompts({TPromptResult::No});
        f->btSupprimerClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Confirmation);
        EXPECT_EQ(prompts.Asked()[0].Text, question);
        EXPECT_EQ(FenetresTableau(GuidGestion(ListeVentes)), 2);
    }
    {
        // the dossier refuses: the windows and the list stay
        ExecAdmin(
            QStringLiteral("CREATE FUNCTION essai_refus_suppression() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN RAISE EXCEPTION 'Suppression refusée par le dossier'; END $$;"
                           "CREATE TRIGGER essai_refus BEFORE DELETE ON tdb_tableau FOR EACH ROW "
                           "EXECUTE FUNCTION essai_refus_suppression()"));
        // Yes to the question, then OK to the warning that reports the refusal.
        TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
        f->btSupprimerClick();
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked()[1].Kind, TPromptKind::Warning);
        // The exception raised by the trigger cancels the DELETE, and its message alone follows
        // the program's own sentence.
        EXPECT_EQ(
            prompts.Asked()[1].Text,
            QStringLiteral("Le tableau de bord n'est pas supprimé :\r\nSuppression refusée par le dossier"));
        EXPECT_EQ(FenetresTableau(GuidGestion(ListeVentes)), 2);
        EXPECT_EQ(f->view()->DataController()->RecordCount(), 2);
        // The trigger goes before the function it depends on, otherwise PostgreSQL refuses to drop
        // the function. Both must be gone before the deletion below, which has to succeed.
        ExecAdmin("DROP TRIGGER essai_refus ON tdb_tableau; DROP FUNCTION essai_refus_suppression()");
    }
    TScriptedPrompts prompts({TPromptResult::Yes});
    f->btSupprimerClick();
    EXPECT_EQ(prompts.Asked().size(), 1);
    // Qt destroys a window marked for deferred deletion only when that event is delivered. The
    // test does not go back to the event loop, so it delivers the events itself before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FenetresTableau(GuidGestion(ListeVentes)), 0);
    // The list has refreshed itself, without a call from the test: only the model is left.
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 1);
    EXPECT_EQ(Lire(QStringLiteral("SELECT count(*) FROM tdb_tableau")), QStringLiteral("1"));
}
