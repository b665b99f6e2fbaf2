// The sharing dialog of a dashboard over a real dossier, offscreen: every group with its mark,
// the checked set saved as it stands (none at all, or unchanged), a dashboard whose groups cannot
// be read, and a sharing the dossier refuses.

#include "dashboards/windows/TdbGroupes.h"

#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/dashboards/fenetres/TdbGestionSupport.h"
#include "tests/framework/FormesTestSupport.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace {

// Plays the sharing dialog against rows that the fixture writes itself: one dashboard and two
// groups, only the second of which sees it. Ouvrir builds the window over an id and hands back its
// frame; a test then ticks items and calls btValiderClick, as the button would. The outcome is
// judged twice, by the window's ModalResult and by Partage, which reads the sharing rows back with
// SQL. A scripted prompt object must exist before the click, since it answers and records the
// warnings. The last test goes through the public routine instead, with its dialog answered by a
// callback.
const char *const GroupesTableau = "0190dddd-0000-7000-8000-000000000001";

class TdbGroupesTest : public TdbGestionTest {
protected:
    void SetUp() override {
        TdbGestionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Inserer(GroupesTableau, "PARTAGE", QStringLiteral("Partagé"));
        // The groups must be inserted before the last statement selects one of them. The 'Essai-%'
        // pattern survives arg(), which replaces only a percent sign followed by a number. Essai-B
        // alone is shared, so each test starts with one checked and one unchecked group.
        Executer(QStringLiteral(
                     "DELETE FROM usergroups WHERE nom LIKE 'Essai-%';"
                     "INSERT INTO usergroups (nom) VALUES ('Essai-A'), ('Essai-B');"
                     "INSERT INTO tdb_tableau_groupe SELECT '%1', id FROM usergroups WHERE nom = 'Essai-B'")
                     .arg(QLatin1String(GroupesTableau)));
    }
    void TearDown() override {
        // The window goes before the base TearDown destroys the main window and resets the
        // dashboard environment. The QPointer reads null if the window is already gone, and
        // deleting null does nothing.
        delete Fenetre.data();
        TdbGestionTest::TearDown();
    }
    // Opening again destroys the previous window, so a frame or list pointer kept from an earlier
    // call is dangling and must be fetched again.
    TFrKvTdbGroupes *Ouvrir(const TGUID &AId) {
        TTdbGroupesInfoParams p;
        p.SetId(AId);
        p.Titre = QStringLiteral("Partagé");
        delete Fenetre.data();
        Fenetre =
            TFoBase::Create<TFoKvTdbGroupes>(nullptr, &p, true, InfoParamsClassOf<TTdbGroupesInfoParams>());
        return Fenetre->FrameGroupes();
    }
    // The groups that see the dashboard, by name.
    QString Partage() {
        // string_agg gives NULL when no row matches, hence the coalesce; the inner ORDER BY makes
        // the text comparable, for example "Essai-A,Essai-B".
        return Lire(
            QStringLiteral(
                "SELECT coalesce(string_agg(g.nom, ',' ORDER BY g.nom), '') FROM tdb_tableau_groupe tg "
                "JOIN usergroups g ON g.id = tg.usergroup_id WHERE tg.tableau_id = '%1'")
                .arg(QLatin1String(GroupesTableau)));
    }
    // Gives -1 for an absent name, so callers assert the index before passing it to item().
    static int Item(QListWidget *AListe, const char *ANom) {
        for (int i = 0; i < AListe->count(); ++i)
            if (AListe->item(i)->text() == QLatin1String(ANom))
                return i;
        return -1;
    }
    QPointer<TFoKvTdbGroupes> Fenetre;
};

} // namespace

TEST_F(TdbGroupesTest, EveryGroupIsListedWithItsMarkAndTheCheckedSetIsSaved) {
    TFrKvTdbGroupes *f = Ouvrir(GuidGestion(GroupesTableau));
    EXPECT_EQ(f->LblAide()->Caption(),
              QStringLiteral(
                  "Groupes d'utilisateurs qui voient le tableau de bord « Partagé ». Le groupe ADMIN voit "
                  "tous les tableaux ; chacun ne voit que les chiffres de ses magasins autorisés."));
    QListWidget *l = f->LstGroupes();
    // Compared with the table's own count rather than 2, because the dossier can hold groups
    // besides the two inserted here.
    EXPECT_EQ(QString::number(l->count()), Lire(QStringLiteral("SELECT count(*) FROM usergroups")));
    const int a = Item(l, "Essai-A"), b = Item(l, "Essai-B");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_LT(a, b) << "in the dossier's order";
    EXPECT_EQ(l->item(a)->checkState(), Qt::Unchecked);
    EXPECT_EQ(l->item(b)->checkState(), Qt::Checked);
    EXPECT_TRUE(f->ItmGroupes()->Enabled());
    EXPECT_FALSE(f->ModifiedByUser());

    TScriptedPrompts prompts;
    l->item(a)->setCheckState(Qt::Checked);
    EXPECT_TRUE(f->ModifiedByUser());
    Fenetre->btValiderClick();
    EXPECT_EQ(Fenetre->ModalResult(), mrOk);
    EXPECT_EQ(Partage(), QStringLiteral("Essai-A,Essai-B"));

    // Validating unchanged sends the checked set again: a share lost meanwhile comes back.
    f = Ouvrir(GuidGestion(GroupesTableau));
    Executer(QStringLiteral("DELETE FROM tdb_tableau_groupe"));
    Fenetre->btValiderClick();
    EXPECT_EQ(Fenetre->ModalResult(), mrOk);
    EXPECT_EQ(Partage(), QStringLiteral("Essai-A,Essai-B"));

    // Every group unchecked: an empty set, saved.
    f = Ouvrir(GuidGestion(GroupesTableau));
    for (int i = 0; i < f->LstGroupes()->count(); ++i)
        f->LstGroupes()->item(i)->setCheckState(Qt::Unchecked);
    Fenetre->btValiderClick();
    EXPECT_EQ(Fenetre->ModalResult(), mrOk);
    EXPECT_EQ(Partage(), QString());
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(TdbGroupesTest, UnreadableGroupsDisableTheListAndSaveNothing) {
    TScriptedPrompts prompts;
    TFrKvTdbGroupes *f = Ouvrir(GuidGestion("0190dddd-0000-7000-8000-0000000000ff"));
    EXPECT_TRUE(f->Illisible());
    EXPECT_EQ(f->LblAide()->Caption(),
              QStringLiteral("Les groupes ne peuvent pas être lus : Tableau de bord introuvable"));
    EXPECT_EQ(f->LstGroupes()->count(), 0);
    EXPECT_FALSE(f->ItmGroupes()->Enabled());
    // "Enregistrer" closes without a call (which would have been refused with a warning)
    Fenetre->btValiderClick();
    EXPECT_EQ(Fenetre->ModalResult(), mrOk);
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(TdbGroupesTest, ARefusedSharingKeepsTheMarksForAnotherTry) {
    TFrKvTdbGroupes *f = Ouvrir(GuidGestion(GroupesTableau));
    const int a = Item(f->LstGroupes(), "Essai-A");
    ASSERT_GE(a, 0);
    f->LstGroupes()->item(a)->setCheckState(Qt::Checked);
    // The dashboard disappears after the dialog has read its groups, so opening succeeds and only
    // the save meets the refusal.
    Executer(QStringLiteral("DELETE FROM tdb_tableau"));
    TScriptedPrompts prompts({TPromptResult::OK});
    Fenetre->btValiderClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Le partage n'est pas enregistré :\r\nTableau de bord introuvable"));
    EXPECT_TRUE(f->InfoParams()->flgError);
    // With mrNone the dialog has no result yet and stays open, marks included.
    EXPECT_EQ(Fenetre->ModalResult(), mrNone);
    EXPECT_EQ(f->LstGroupes()->item(a)->checkState(), Qt::Checked);
}

TEST_F(TdbGroupesTest, TheRoutineReportsASaveOnlyWhenValidated) {
    TScriptedPrompts prompts;
    // The answer is set up before the call, because the routine returns only once its dialog has
    // been closed.
    RepondreAuDialogue([](TFoBase *w) { w->close(); });
    EXPECT_FALSE(ChoisirGroupesTableauBord(GuidGestion(GroupesTableau), QStringLiteral("Partagé")));
    RepondreAuDialogue([](TFoBase *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Groupes autorisés"));
        EXPECT_EQ(w->btValider()->text(), QStringLiteral("Enregistrer"));
        w->btValiderClick();
    });
    EXPECT_TRUE(ChoisirGroupesTableauBord(GuidGestion(GroupesTableau), QStringLiteral("Partagé")));
    // Validated without touching a mark, so the share written by SetUp is still the only one.
    EXPECT_EQ(Partage(), QStringLiteral("Essai-B"));
    EXPECT_TRUE(prompts.Asked().isEmpty());
}
