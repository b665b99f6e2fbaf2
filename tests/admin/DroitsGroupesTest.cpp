// The user groups editor over a real dossier, offscreen: the rights tree built from the dossier's
// categories, the rights frames of one rubric (single and multiple selection, closed periods,
// the treasury and document frames), the actions list, the bulk buttons, loading, saving,
// adding, importing and deleting groups, and the group chooser.

#include "admin/ChoixGroupes.h"
#include "admin/EditAccessGroup.h"
#include "admin/FrKvAcess.h"

#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

// Drives the groups editor the way a user would and checks the outcome both in memory and in the
// database. The fixture reseeds the dossier before each test, Ouvrir builds a window on it, and
// Focus and Cocher replay gestures and then drain the event queue, because the editor finishes
// part of its work after the event. Entree reads the pending rights of a node from the access
// manager, while AccessEnBase reads the stored document, so a test can tell changed from saved.
// Dialogs are answered by a TScriptedPrompts object, which must exist before the call that raises
// them. Nodes and frames belong to the current window and must be fetched again after another
// Ouvrir.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The fixture SQL inserts the groups with these same ids written out, so change both together. At
// the start only GrpVentes has a rights document; the other two have NULL.
const char *const GrpVentes = "0190dddd-0000-7000-8001-000000000001";
const char *const GrpCompta = "0190dddd-0000-7000-8001-000000000002";
const char *const GrpAdmin = "0190dddd-0000-7000-8001-000000000003";

// The outcome of the parse is not reported, so callers pass well-formed GUID text such as the
// constants above.
TGUID DroitsG(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

class DroitsGroupes : public PgDossierTest {
protected:
    // Tables emptied first hold just the rows inserted here. The rows of catfacture and artdepot
    // are added to whatever is already there, hence ON CONFLICT DO NOTHING, and tests find them by
    // name rather than by count.
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skipped or failed base setup leaves no dossier to fill, so nothing below may run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The window is an administrator's: the connected role is one, with no group of its own.
        VelmorTest::ExecFixture(
            *db,
            QStringLiteral(
                "DELETE FROM utilisateurs; DELETE FROM usergroups;"
                "INSERT INTO utilisateurs (username, nom, administrateur) VALUES (current_user, 'Admin', "
                "true);"
                "DELETE FROM catarticle WHERE typex = 2; DELETE FROM catclient WHERE typex = 1;"
                "DELETE FROM tresorerie; DELETE FROM periodeclotures;"
                "INSERT INTO usergroups (id, nom, notmodifdate, access) VALUES "
                "('0190dddd-0000-7000-8001-000000000001', 'VENTES', true, "
                "  "
                "'{\"depots\":[{\"uid\":\"0190dddd-0000-7000-8006-000000000001\",\"categorie\":\"D1\","
                "\"access\":"
                "3}]}'),"
                "('0190dddd-0000-7000-8001-000000000002', 'COMPTABILITE', false, NULL),"
                "('0190dddd-0000-7000-8001-000000000003', 'Administrateur', false, NULL);"
                "INSERT INTO catarticle (id, categorie, typex) VALUES "
                "('0190dddd-0000-7000-8002-000000000001', 'Revente A', 2),"
                "('0190dddd-0000-7000-8002-000000000002', 'Revente B', 2),"
                "('0190dddd-0000-7000-8002-000000000003', 'Revente C', 2);"
                "INSERT INTO catclient (id, categorie, typex) VALUES "
                "('0190dddd-0000-7000-8003-000000000001', 'Clients gros', 1);"
                "INSERT INTO catfacture (id, categorie, typex) VALUES "
                "('0190dddd-0000-7000-8004-000000000001', 'Avoirs magasin', 2),"
                "('0190dddd-0000-7000-8004-000000000002', 'Sorte inconnue', 99) ON CONFLICT (id) DO NOTHING;"
                "INSERT INTO tresorerie (id, typex, nocompte, nombanque) VALUES "
                "('0190dddd-0000-7000-8005-000000000001', 1, 'CAISSE-A', 'Caisse');"
                "INSERT INTO artdepot (id, nom) VALUES ('0190dddd-0000-7000-8006-000000000001', 'D1') "
                "ON CONFLICT (id) DO NOTHING;"
                "INSERT INTO periodeclotures (id, nom, cloture) VALUES "
                "('0190dddd-0000-7000-8007-000000000001', 'Exercice clos', true),"
                "('0190dddd-0000-7000-8007-000000000002', 'Exercice ouvert', false);"));
        // Comes after the inserts so that the registry loads from a database that already holds
        // the fixture rows.
        GetRegistry()->LoadFromDatabase();
    }
    // The window works on the dossier, so it is destroyed, and the events still queued are
    // delivered, before the base class takes the dossier down.
    void TearDown() override {
        delete fenetre;
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }

    // Replaces any window opened earlier in the test, which makes editor, node and frame pointers
    // taken from it dangling. The returned editor belongs to the new window. An empty id asks for
    // no particular group.
    TFrKvEditAccess *Ouvrir(const TGUID &AId = TGUID()) {
        delete fenetre;
        TCustomInfoParams p;
        p.SetId(AId);
        fenetre = TFoBase::Create<TFoKvEditAccessGroup>(nullptr, &p, false);
        QCoreApplication::processEvents();
        return fenetre->Editeur();
    }
    // A focus change of the user, handled once the event is over.
    void Focus(TKvTreeNode *ANode) {
        ed()->nav()->SetFocusedNode(ANode);
        QCoreApplication::processEvents();
    }
    // A tick the user changed.
    void Cocher(TKvTreeNode *ANode, bool AChecked) {
        // The box is set before the handler is called, so that the handler finds the new state on
        // the node, as it would after a click.
        ANode->setCheckState(0, AChecked ? Qt::Checked : Qt::Unchecked);
        ed()->navNodeCheckChanged(ANode);
        QCoreApplication::processEvents();
    }
    TFrKvEditAccess *ed() { return fenetre->Editeur(); }
    // Gives null when the focused node shows a frame of another class, so tests assert the result
    // before using it. Call it after Focus, since the frame follows the focused node.
    TFrKvAcessArticle *Article() { return dynamic_cast<TFrKvAcessArticle *>(ed()->FrameDroits()); }
    // Codes depend on the order in which the tree is built, so nodes are looked up by their text.
    // The name is read as UTF-8, and a null result means that no such node was found.
    TKvTreeNode *Cat(TCompoType AKind, const char *AName) {
        return ed()->Noeud(AKind, QString::fromUtf8(AName));
    }
    // Returns a copy: read it again after each change. The node must carry rights data, because
    // its fields are read without a test. An FCodeCat of 1000 or more in the result is what the
    // tests take as proof that an entry exists.
    TEditAcessOper Entree(TKvTreeNode *ANode) {
        const TNodeInfo *d = DonneesNoeudDroits(ANode);
        return ed()->AccessManager()->GetEditAccessOper(d->FCompoType, d->FCodeCat);
    }
    // Keeps three cases apart: "<absent>" when the row does not exist, an empty string when access
    // is NULL, and the JSON text otherwise. GrpCompta, for example, gives an empty string after
    // the setup and "<absent>" once deleted.
    QString AccessEnBase(const char *AGroupe) {
        auto q =
            TKvPgSql::CreateRead(db.get(), QStringLiteral("select coalesce(access::text, '') from usergroups "
                                                          "where id = '%1'")
                                               .arg(QLatin1String(AGroupe)));
        q->Execute();
        return q->Eof() ? QStringLiteral("<absent>") : q->AsString(0);
    }
    // Counts the table, administrator group included: 3 after the setup, where the editor lists 2.
    int NbGroupes() {
        auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("select count(*) from usergroups"));
        q->Execute();
        return q->AsInt32(0);
    }

    // Owned by the fixture and null until the first Ouvrir. The helpers that go through ed()
    // dereference it, so a test must open a window before using them.
    TFoKvEditAccessGroup *fenetre = nullptr;
};

TEST_F(DroitsGroupes, TreeListsEveryRubricFromTheDossierWithoutTheAdministratorGroups) {
    Ouvrir();
    // The administrator group is not listed; the groups come by name.
    ASSERT_EQ(ed()->groupes().RecordCount(), 2);
    EXPECT_EQ(ed()->groupes().FieldByName(QStringLiteral("nom"))->AsString(), QStringLiteral("COMPTABILITE"));
    TKvTreeList *nav = ed()->nav();
    EXPECT_EQ(nav->topLevelItem(0), ed()->NodeActions());
    // Hidden top-level items are counted too, so hiding a rubric leaves this number alone, while
    // adding or removing one changes it.
    EXPECT_EQ(nav->topLevelItemCount(), 19);
    EXPECT_TRUE(ed()->NodeRub(TCT_MAIN)->isHidden());
    EXPECT_EQ(ed()->NodeRub(TCT_ARTICLE)->text(0), QStringLiteral("Articles"));
    // Categories are numbered from 1000 in the order the tree is built; a closed period says so.
    TKvTreeNode *a = Cat(TCT_ARTICLE, "Revente A");
    ASSERT_NE(a, nullptr);
    EXPECT_GE(DonneesNoeudDroits(a)->FCodeCat, 1000);
    EXPECT_EQ(DonneesNoeudDroits(a)->FCategName, QStringLiteral("Revente A"));
    EXPECT_TRUE(DonneesNoeudDroits(Cat(TCT_EXERCICE, "Exercice clos"))->FCloture);
    EXPECT_FALSE(DonneesNoeudDroits(Cat(TCT_EXERCICE, "Exercice ouvert"))->FCloture);
    // Document kinds carry the catalogue's title, "Documents" when it has none.
    TKvTreeNode *avoirs = Cat(TCT_DOCUMENT, "Avoirs magasin");
    TKvTreeNode *inconnue = Cat(TCT_DOCUMENT, "Sorte inconnue");
    ASSERT_TRUE(avoirs && inconnue);
    // Makes the next comparison meaningful: with an empty title for kind 2 it would no longer show
    // that the catalogue's title is used.
    ASSERT_FALSE(GetRegistry()->GetDocTitle(2).isEmpty());
    EXPECT_EQ(avoirs->parent()->text(0), CapitalizeText(GetRegistry()->GetDocTitle(2)));
    // Kind 99 is the fixture's example of a document kind without a title.
    EXPECT_EQ(inconnue->parent()->text(0), QStringLiteral("Documents"));
    // The node text joins nocompte and nombanque with a space: 'CAISSE-A' and 'Caisse' give
    // "CAISSE-A Caisse".
    EXPECT_EQ(Cat(TCT_TRESOR, "CAISSE-A Caisse")->parent()->text(0), QStringLiteral("Caisse"));
}

TEST_F(DroitsGroupes, OnlyAdministratorGroupsOpenOnANewGroup) {
    // The comparison ignores case, so the row named 'Administrateur' stays. The table is therefore
    // not empty, but the editor has nothing to list.
    db->ExecuteDirect(QStringLiteral("DELETE FROM usergroups WHERE upper(nom) <> 'ADMINISTRATEUR'"));
    Ouvrir();
    EXPECT_EQ(ed()->groupes().State(), dsInsert);
    EXPECT_EQ(ed()->groupes().FieldByName(QStringLiteral("nom"))->AsString(),
              QStringLiteral("Nouveau Groupe"));
}

TEST_F(DroitsGroupes, CategoryWithoutEntryAndItsButtons) {
    Ouvrir();
    TKvTreeNode *a = Cat(TCT_ARTICLE, "Revente A");
    Focus(a);
    TFrKvAcessArticle *f = Article();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ed()->GrpDetail()->Caption(), QStringLiteral("Articles : ") + a->parent()->text(0) +
                                                QStringLiteral(" (") + a->text(0) + QStringLiteral(")"));
    // A category without an entry has full rights: each box is ticked except the read-only one,
    // which would restrict.
    for (QCheckBox *c : f->CheckBoxs())
        EXPECT_EQ(c->checkState(),
                  c->objectName() == QStringLiteral("cbLectureSeul") ? Qt::Unchecked : Qt::Checked)
            << c->objectName().toStdString();
    // The arguments are the tab, the bar category and the item. The same 0, 0 position is used
    // below to read the button's name from the resource.
    QCheckBox *bouton = f->CaseBouton(TSTRL_LIST, 0, 0);
    ASSERT_NE(bouton, nullptr);
    // A Tag of 100 or more singles out the button boxes from the rights boxes, which use low
    // numbers.
    for (QCheckBox *c : f->findChildren<QCheckBox *>())
        if (c->property("Tag").toInt() >= 100) {
            EXPECT_EQ(c->checkState(), Qt::Checked);
        }
    // The entry records denied buttons by FName, so this name, not the caption, is what the denied
    // list must hold.
    const QString nom = f->Ressource(TSTRL_LIST)->GetBarManCategorie(0)->Item(0)->FName;

    // Unticking a button makes an entry with every right and that button denied.
    bouton->setCheckState(Qt::Unchecked);
    TEditAcessOper e = Entree(a);
    ASSERT_GE(e.FCodeCat, 1000);
    // The tests pin three values of FAttrib for articles: 7 with full rights, as here, 8 once the
    // read-only box is ticked, and 0 once the visible box is unticked.
    EXPECT_EQ(e.FAttrib, 7);
    EXPECT_TRUE(e.FAffMarge && e.FTransfert && e.FModifPrix && e.FModiftarif && e.FDepassCredit &&
                e.FModifTotaux && e.FAffPrixAchat);
    EXPECT_EQ(e.FAccListstr[TSTRL_LIST], QStringList{nom});
    // The id is kept as text with braces; lowering it makes the comparison independent of the case
    // of the hex digits.
    EXPECT_EQ(e.FCatuid.toLower(), QStringLiteral("{0190dddd-0000-7000-8002-000000000001}"));
    EXPECT_EQ(ed()->EtatRestriction(ed()->NodeRub(TCT_ARTICLE)), 2);

    // Ticking the last denied button again keeps the entry, with an empty list.
    bouton->setCheckState(Qt::Checked);
    e = Entree(a);
    EXPECT_GE(e.FCodeCat, 1000);
    EXPECT_TRUE(e.FAccListstr[TSTRL_LIST].isEmpty());
    // The manager still reports a change although the boxes are back where they began: undoing a
    // tick does not undo the modification.
    EXPECT_TRUE(ed()->AccessManager()->Modified());
}

TEST_F(DroitsGroupes, ReadOnlyAndVisibleBoxes) {
    Ouvrir();
    TKvTreeNode *a = Cat(TCT_ARTICLE, "Revente B");
    Focus(a);
    TFrKvAcessArticle *f = Article();
    ASSERT_NE(f, nullptr);
    f->CaseDroit(5)->setCheckState(Qt::Checked);
    EXPECT_EQ(Entree(a).FAttrib, 8);
    // While read-only is ticked, box 5 is the only one of the five left enabled, so the user has
    // to untick it before touching the others.
    for (int t : {1, 2, 3, 4})
        EXPECT_FALSE(f->CaseDroit(t)->isEnabled()) << t;
    EXPECT_TRUE(f->CaseDroit(5)->isEnabled());

    // Follows the order open to a user: box 1 is greyed until read-only is released.
    f->CaseDroit(5)->setCheckState(Qt::Unchecked);
    f->CaseDroit(1)->setCheckState(Qt::Unchecked);
    const TEditAcessOper e = Entree(a);
    EXPECT_EQ(e.FAttrib, 0);
    EXPECT_FALSE(e.FLectureSeul);
    // Hiding the category greys the other four rights, and box 1 stays enabled as the way back.
    for (int t : {2, 3, 4, 5})
        EXPECT_FALSE(f->CaseDroit(t)->isEnabled()) << t;
    EXPECT_TRUE(f->CaseDroit(1)->isEnabled());
}

TEST_F(DroitsGroupes, FamilyNodeChecksItsCategoriesAndGreysDifferingRights) {
    Ouvrir();
    TKvTreeNode *a = Cat(TCT_ARTICLE, "Revente A");
    TKvTreeNode *famille = a->parent();
    // One category already denies deletion.
    int idx = -1;
    const TNodeInfo *da = DonneesNoeudDroits(a);
    // The call also fills idx, the position of the entry. What is kept in e is a copy, so the
    // changes below count only once SetEditAccessOper writes it back at that index.
    TEditAcessOper e =
        ed()->AccessManager()->AddEditOpers(TCT_ARTICLE, da->FCodeCat, da->Fuid, da->FCategName, idx);
    e.FVisible = e.FAjouter = e.FModifier = true;
    e.FSupprimer = false;
    // Called once the four flags are set and before the entry is stored, so that the stored copy
    // is consistent with them.
    e.SetArrtib();
    ed()->AccessManager()->SetEditAccessOper(TCT_ARTICLE, idx, e);

    // Focusing a family does three things checked below: it ticks the family, ticks its categories
    // and moves the focus to the first of them, so the frame shown is that of a multiple
    // selection.
    Focus(famille);
    EXPECT_EQ(famille->checkState(0), Qt::Checked);
    ASSERT_EQ(ed()->RubNodesCheckeds(TCT_ARTICLE).size(), famille->childCount());
    EXPECT_EQ(ed()->FocusedNode(), famille->child(0));
    EXPECT_EQ(ed()->GrpDetail()->Caption(), QStringLiteral("Articles : Sélection multiple"));
    TFrKvAcessArticle *f = Article();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->MultiSelection());
    // Revente A denies deletion while the categories without an entry allow it, so box 4 is in
    // between. Right 2 is granted by all of them and shows a plain tick.
    EXPECT_EQ(f->CaseDroit(4)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(f->CaseDroit(2)->checkState(), Qt::Checked);

    // One change gives every checked category the same right.
    f->CaseDroit(4)->setCheckState(Qt::Checked);
    // Reads each entry back from the manager, since a ticked box alone would not prove that
    // categories other than the focused one were written.
    for (TKvTreeNode *n : ed()->RubNodesCheckeds(TCT_ARTICLE))
        EXPECT_TRUE(Entree(n).FSupprimer) << n->text(0).toStdString();
    EXPECT_EQ(f->CaseDroit(4)->checkState(), Qt::Checked);

    // A category of another rubric takes the checks: the articles are unchecked.
    Cocher(Cat(TCT_CLIENT, "Clients gros"), true);
    EXPECT_EQ(ed()->NodeRub(TCT_ARTICLE)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(ed()->RubNodesCheckeds(TCT_ARTICLE).isEmpty());
    EXPECT_EQ(ed()->RubNodesCheckeds(TCT_CLIENT).size(), 1);
}

TEST_F(DroitsGroupes, ClosedPeriodShowsReadOnlyWhileVisible) {
    Ouvrir();
    TKvTreeNode *clos = Cat(TCT_EXERCICE, "Exercice clos");
    Focus(clos);
    TFrKvAcessArticle *f = Article();
    ASSERT_NE(f, nullptr);
    // The tick comes from the period being closed, not from a stored entry, as the check on
    // isAcessEmptyCat below confirms.
    EXPECT_EQ(f->CaseDroit(5)->checkState(), Qt::Checked);
    EXPECT_TRUE(f->CaseDroit(1)->isEnabled());
    for (int t : {2, 3, 4, 5})
        EXPECT_FALSE(f->CaseDroit(t)->isEnabled()) << t;
    EXPECT_TRUE(ed()->AccessManager()->isAcessEmptyCat(TCT_EXERCICE, DonneesNoeudDroits(clos)->FCodeCat))
        << "the mirrored read-only box changes nothing";
    // Box 1 is the only right that can be changed on a closed period. Unticking it does create an
    // entry, with FAttrib 0, and the mirrored read-only tick goes away because it is shown only
    // for a visible period.
    f->CaseDroit(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(Entree(clos).FAttrib, 0);
    EXPECT_EQ(f->CaseDroit(5)->checkState(), Qt::Unchecked);
}

TEST_F(DroitsGroupes, TreasuryMovementTabAndDocumentReadOnlyExtras) {
    Ouvrir();
    TKvTreeNode *caisse = Cat(TCT_TRESOR, "CAISSE-A Caisse");
    Focus(caisse);
    auto *t = dynamic_cast<TFrKvAcessTresor *>(ed()->FrameDroits());
    ASSERT_NE(t, nullptr);
    // Must hold before category 0 is used below, both for the box and for the button's name.
    ASSERT_GT(t->Ressource(TSTRL_MVT)->CatsCount(), 0);
    EXPECT_EQ(t->GrpButtons()->Count(), 2) << "list and movement tabs, no state tab";
    QCheckBox *mvt = t->CaseBouton(TSTRL_MVT, 0, 0);
    ASSERT_NE(mvt, nullptr);
    mvt->setCheckState(Qt::Unchecked);
    const TEditAcessOper e = Entree(caisse);
    // Each tab has its own list of denied buttons: a denial on the movement tab must not leak into
    // the list tab.
    EXPECT_EQ(e.FAccListstr[TSTRL_MVT],
              QStringList{t->Ressource(TSTRL_MVT)->GetBarManCategorie(0)->Item(0)->FName});
    EXPECT_TRUE(e.FAccListstr[TSTRL_LIST].isEmpty());

    Focus(Cat(TCT_DOCUMENT, "Avoirs magasin"));
    auto *d = dynamic_cast<TFrKvAcessDocument *>(ed()->FrameDroits());
    ASSERT_NE(d, nullptr);
    d->CaseDroit(5)->setCheckState(Qt::Checked);
    // On a document, read-only leaves 6, 7 and 12 open to choice and greys 8 to 11, unlike the
    // article frame, where it greys 1 to 4.
    for (int tag : {6, 7, 12})
        EXPECT_TRUE(d->CaseDroit(tag)->isEnabled()) << tag;
    for (int tag : {8, 9, 10, 11})
        EXPECT_FALSE(d->CaseDroit(tag)->isEnabled()) << tag;
}

TEST_F(DroitsGroupes, ActionsNodeAndActionsList) {
    Ouvrir();
    // The actions node takes no tick: the handler puts it straight back to unchecked.
    Cocher(ed()->NodeActions(), true);
    EXPECT_EQ(ed()->NodeActions()->checkState(0), Qt::Unchecked);
    Focus(ed()->NodeActions());
    TKvTreeList *liste = ed()->ListeActions();
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(
        ed()->GrpDetail()->Caption(),
        QStringLiteral("Actions du logiciel : une action décochée est masquée dans toutes les fenêtres"));
    // The list depends on the actions linked into the test program. With none, the rest has
    // nothing to act on, so the test is skipped after the checks above have run.
    if (liste->topLevelItemCount() == 0)
        GTEST_SKIP() << "no linked action in this program";
    TKvTreeNode *action = liste->topLevelItem(0)->child(0);
    // The action's id is stored on column 0 under this role. It must stay the same role as the one
    // the editor uses to fill the list.
    const QString id = action->data(0, Qt::UserRole + 42).toString();
    EXPECT_EQ(ed()->EtatRestriction(ed()->NodeActions()), 0);
    action->setCheckState(0, Qt::Unchecked);
    // The callback is invoked by hand after the box is set, as in Cocher, so that the editor
    // records the denial.
    liste->OnNodeCheckChanged(action);
    EXPECT_TRUE(ed()->AccessManager()->ActionInterdite(id));
    EXPECT_EQ(ed()->EtatRestriction(ed()->NodeActions()), 1);
}

TEST_F(DroitsGroupes, ActionLabels) {
    struct Cas {
        const char *id, *categorie, *label;
    };
    // The first two rows share the "Ventes" category head but get different labels, so the
    // category alone does not decide. Ids with an unknown prefix or with no dot fall back to the
    // last group instead of failing.
    const Cas cas[] = {{"commun.exporter", "Ventes > Listes", "Actions communes des fenêtres"},
                       {"vente.documents", "Ventes > Documents", "Ventes"},
                       {"Dossiers.ouvrir", "", "Dossiers et administration"},
                       {"inconnu.x", "", "Autres actions des fenêtres"},
                       {"sanspoint", "", "Autres actions des fenêtres"}};
    for (const Cas &c : cas)
        EXPECT_EQ(TFrKvEditAccess::GroupeAction(QLatin1String(c.id), QString::fromUtf8(c.categorie)),
                  QString::fromUtf8(c.label))
            << c.id;
}

TEST_F(DroitsGroupes, BulkButtonsDenyEverythingThenGrantEverything) {
    Ouvrir();
    {
        // Each scripted object lives in its own block, so that its answers serve one button only.
        // An empty Unexpected list shows that no other question came up.
        TScriptedPrompts p({TPromptResult::Yes});
        ed()->btUnselectAllClick();
        EXPECT_TRUE(p.Unexpected().isEmpty());
    }
    ed()->nav()->ForEachNode([&](TKvTreeNode *n) {
        const TNodeInfo *d = DonneesNoeudDroits(n);
        // Nodes may carry no data, and those without a category code have no rights of their own.
        // The hidden main rubric is left out here, though the check after granting includes it.
        if (d && d->FCodeCat > 0 && d->FCompoType != TCT_MAIN) {
            EXPECT_EQ(ed()->AccessManager()->getAttribcat(d->FCompoType, d->FCodeCat), 0)
                << n->text(0).toStdString();
        }
    });
    // Compared with the registry rather than with a fixed number, so the test also holds in a
    // program with no linked action, where both sides are 0.
    EXPECT_EQ(ed()->AccessManager()->NbActionsInterdites(), RegistreActions().DefinitionsLiees().size());
    {
        TScriptedPrompts p({TPromptResult::Yes});
        ed()->btSelectAllClick();
    }
    ed()->nav()->ForEachNode([&](TKvTreeNode *n) {
        const TNodeInfo *d = DonneesNoeudDroits(n);
        if (d && d->FCodeCat > 0) {
            // Granting everything leaves each category in the state of one that was never
            // restricted, instead of merely ticking its boxes.
            EXPECT_TRUE(ed()->AccessManager()->isAcessEmptyCat(d->FCompoType, d->FCodeCat));
        }
    });
    EXPECT_EQ(ed()->AccessManager()->NbActionsInterdites(), 0);
    {
        // Runs after everything was granted, so any read-only entry written despite the refusal
        // would show up in the check below.
        TScriptedPrompts p({TPromptResult::No});
        ed()->btReadonlyAllClick();
    }
    EXPECT_TRUE(ed()->AccessManager()->isAcessEmptyCat(
        TCT_EXERCICE, DonneesNoeudDroits(Cat(TCT_EXERCICE, "Exercice clos"))->FCodeCat))
        << "refused: nothing changes";
}

TEST_F(DroitsGroupes, SavingLeavingAndReloadingAGroup) {
    Ouvrir(DroitsG(GrpVentes));
    EXPECT_EQ(ed()->CurrentGroupId(), DroitsG(GrpVentes));
    // The stored depot entry is linked to its node and its depot shown.
    TKvTreeNode *d1 = Cat(TCT_DEPOT, "D1");
    // The 3 is the "access" value that the fixture stored for depot D1 in this group's document.
    EXPECT_EQ(Entree(d1).FAttrib, 3);
    EXPECT_EQ(ed()->Artdepot()->ItemIndex(), -1);

    // Unsaved rights survive a reload of the same group.
    ed()->AccessManager()->InterdireAction(QStringLiteral("outils.calculatrice"), true);
    ed()->Actualiser(TGUID());
    EXPECT_TRUE(ed()->AccessManager()->ActionInterdite(QStringLiteral("outils.calculatrice")));

    // Moving to another group saves this one first.
    ed()->groupes().First();
    QCoreApplication::processEvents();
    EXPECT_EQ(ed()->CurrentGroupId(), DroitsG(GrpCompta));
    EXPECT_TRUE(AccessEnBase(GrpVentes).contains(QStringLiteral("outils.calculatrice")));
    // The depot entry loaded from the database is written back along with the new denial, not
    // replaced by it.
    EXPECT_TRUE(AccessEnBase(GrpVentes).contains(QStringLiteral("0190dddd-0000-7000-8006-000000000001")));
    // The manager now holds the rights of COMPTABILITE, so the denial made for VENTES must not
    // follow.
    EXPECT_FALSE(ed()->AccessManager()->ActionInterdite(QStringLiteral("outils.calculatrice")));
    EXPECT_EQ(AccessEnBase(GrpAdmin), QString());

    // A group that cannot be saved keeps the focus, with the reason.
    ed()->groupes().Edit();
    // An empty name is what makes this save fail.
    ed()->groupes().FieldByName(QStringLiteral("nom"))->Clear();
    {
        TScriptedPrompts p({TPromptResult::OK});
        try {
            // The failure surfaces as an exception from the dataset move itself, so the current
            // row must still be COMPTABILITE afterwards.
            ed()->groupes().Last();
            ADD_FAILURE() << "the row was left";
        } catch (const Exception &e) {
            // The two spaces after "groupe" are where the name goes, which is empty here.
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Les modifications du groupe  n'ont pas pu être enregistrées."));
        }
    }
    EXPECT_EQ(ed()->CurrentGroupId(), DroitsG(GrpCompta));
    // Drops the cleared name before TearDown destroys the window.
    ed()->groupes().Cancel();
}

// A user who is no administrator of the dossier may open the window, but the server refuses to
// save what he changed: the group keeps its rights and the reason reaches him in one sentence.
TEST_F(DroitsGroupes, ANonAdministratorIsRefusedTheSaveByTheServer) {
    // Demotes the row that SetUp inserted for the connected role, so the editor keeps the same
    // connection but has lost the right to save.
    ExecAdmin(QStringLiteral("UPDATE utilisateurs SET administrateur = false WHERE username = '%1'")
                  .arg(db->UserName()));
    const QString avant = AccessEnBase(GrpVentes);
    Ouvrir(DroitsG(GrpVentes));
    ed()->AccessManager()->InterdireAction(QStringLiteral("outils.calculatrice"), true);
    TScriptedPrompts p({TPromptResult::OK, TPromptResult::OK});
    try {
        ed()->groupes().First();
        QCoreApplication::processEvents();
        ADD_FAILURE() << "the group was left";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Les modifications du groupe VENTES n'ont pas pu être enregistrées."));
    }
    // The two texts travel separately: the exception names the group, while the server's reason is
    // shown in a prompt. The prompts are joined because the test does not depend on which one
    // carries it.
    QStringList textes;
    for (const auto &a : p.Asked())
        textes << a.Text;
    EXPECT_TRUE(
        textes.join(QLatin1Char('\n'))
            .contains(QStringLiteral("Seul un administrateur du dossier peut modifier les utilisateurs, "
                                     "les groupes et leurs droits.")))
        << textes.join(QLatin1Char('\n')).toStdString();
    // The whole document is compared with the copy taken before opening, so a partial write would
    // be noticed too.
    EXPECT_EQ(AccessEnBase(GrpVentes), avant);
    ed()->groupes().Cancel();
}

TEST_F(DroitsGroupes, AddingImportingAndDeletingGroups) {
    Ouvrir(DroitsG(GrpVentes));
    const int avant = NbGroupes();
    // An untouched new group goes without a question.
    ed()->AddGroupe();
    EXPECT_EQ(ed()->groupes().State(), dsInsert);
    {
        // No answers are scripted, and Asked must stay empty. SupprimerFiche returns false here
        // although the new group is gone, because no saved group was deleted.
        TScriptedPrompts p;
        EXPECT_FALSE(ed()->SupprimerFiche());
        EXPECT_TRUE(p.Asked().isEmpty());
    }
    EXPECT_NE(ed()->groupes().State(), dsInsert);
    EXPECT_EQ(NbGroupes(), avant);

    // Importing copies the rights document only; the chooser is confirmed at once (first by name:
    // "Administrateur").
    db->ExecuteDirect(
        QStringLiteral("UPDATE usergroups SET access = '{\"actions\":{\"outils.calculatrice\":false}}', "
                       "notmodifdate = true WHERE id = '%1'")
            .arg(QLatin1String(GrpAdmin)));
    // Confirms the chooser as soon as it is shown modally.
    QTimer confirmer;
    // ImporterGroupe does not return while the chooser is open, so the confirmation has to come
    // from a timer running inside the modal loop. The timer stops before the click so that it does
    // not confirm a second time.
    QObject::connect(&confirmer, &QTimer::timeout, [&confirmer] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = dynamic_cast<TFokvChoixGroupe *>(w); c && c->isVisible()) {
                confirmer.stop();
                c->btValiderClick();
            }
    });
    // Must be started before the import. A zero interval fires on each pass of the event loop, so
    // the chooser is found as soon as it is visible.
    confirmer.start(0);
    ed()->ImporterGroupe();
    ASSERT_EQ(ed()->groupes().State(), dsInsert);
    EXPECT_EQ(ed()->groupes().FieldByName(QStringLiteral("nom"))->AsString(),
              QStringLiteral("Nouveau Groupe"));
    // The source group was given notmodifdate = true above, so false here proves that this flag is
    // not copied with the rights.
    EXPECT_FALSE(ed()->groupes().FieldByName(QStringLiteral("notmodifdate"))->AsBoolean());
    EXPECT_TRUE(ed()->AccessManager()->ActionInterdite(QStringLiteral("outils.calculatrice")));

    // Cancelling the window leaves no trace.
    TCloseAction action = caNone;
    ed()->BoutonCancel(action);
    EXPECT_EQ(action, caFree);
    // The imported group was never posted, so cancelling only has to discard the pending insert.
    EXPECT_EQ(NbGroupes(), avant);

    // A saved group is deleted after the question.
    ed()->groupes().Locate(QStringLiteral("id"), QLatin1String(GrpCompta));
    {
        TScriptedPrompts p({TPromptResult::Yes});
        EXPECT_TRUE(ed()->SupprimerFiche());
    }
    EXPECT_EQ(AccessEnBase(GrpCompta), QStringLiteral("<absent>"));
}

TEST_F(DroitsGroupes, RightsDocumentThroughAFileAndTheOldMainMenuWarning) {
    Ouvrir(DroitsG(GrpVentes));
    QTemporaryDir dir;
    const QString fichier = dir.filePath(QStringLiteral("ventes.json"));
    {
        // The OK answers the message and the added text answers the file name request.
        TScriptedPrompts p({TPromptResult::OK});
        p.AddText(fichier);
        ed()->btSaveJsonClick();
    }
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    // The file starts with the UTF-8 byte order mark.
    EXPECT_TRUE(octets.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(octets.contains("0190dddd-0000-7000-8006-000000000001"));

    Ouvrir(DroitsG(GrpCompta));
    ed()->groupes().Locate(QStringLiteral("id"), QLatin1String(GrpCompta));
    ed()->Actualiser(DroitsG(GrpCompta));
    {
        TScriptedPrompts p({TPromptResult::OK, TPromptResult::Yes});
        p.AddText(fichier);
        ed()->btLoadFromjsonClick();
        EXPECT_TRUE(p.Unexpected().isEmpty());
    }
    // COMPTABILITE had no rights document, so the 3 can only come from the file saved for VENTES.
    EXPECT_EQ(Entree(Cat(TCT_DEPOT, "D1")).FAttrib, 3);
    // Loading a file changes the pending rights; they still have to be saved.
    EXPECT_TRUE(ed()->AccessManager()->Modified());

    // An older document with main-window buttons that no action takes over.
    db->ExecuteDirect(
        QStringLiteral("UPDATE usergroups SET access = '{\"main\":{\"Ventes\":[\"btInconnu\"]}}' "
                       "WHERE id = '%1'")
            .arg(QLatin1String(GrpVentes)));
    // Created before Ouvrir because the warning is raised while the window opens.
    TScriptedPrompts p({TPromptResult::OK});
    Ouvrir(DroitsG(GrpVentes));
    // One prompt in all: destroying the previous window, whose loaded rights were not saved, asks
    // nothing.
    ASSERT_EQ(p.Asked().size(), 1);
    EXPECT_EQ(p.Asked()[0].Text,
              QStringLiteral("Groupe VENTES : ces boutons interdits du menu principal (VELMOR6) "
                             "n'existent plus dans VELMOR7 et ne sont pas repris dans les actions "
                             "du logiciel :\r\nbtInconnu"));
}

TEST_F(DroitsGroupes, GroupChooser) {
    TCustomInfoParams p;
    auto *c = TFoBase::Create<TFokvChoixGroupe>(nullptr, &p, false);
    // The chooser already has a selection when it opens, so confirming at once is enough, as the
    // import test does.
    EXPECT_EQ(c->InfoParams()->Id(), DroitsG(GrpAdmin)) << "the first by name, administrators included";
    EXPECT_EQ(static_cast<TfrKvChoixGroupes *>(c->Frame())->Choisir()->count(), 3);
    // This window is not the fixture's, so the test deletes it itself.
    delete c;
    db->ExecuteDirect(QStringLiteral("DELETE FROM usergroups"));
    c = TFoBase::Create<TFokvChoixGroupe>(nullptr, &p, false);
    // With no group to select, the id is empty, even though the same parameters served the chooser
    // before.
    EXPECT_TRUE(c->InfoParams()->Id().IsEmpty());
    delete c;
}

} // namespace
