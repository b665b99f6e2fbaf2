// The settings window: its tree, the pages it hosts, leaving a changed page, deletion and the
// re-typing of categories by drag and drop, against the test dossier.

#include "settings/FicheParametres.h"
#include "settings/FicheCatPrix.h"
#include "settings/FicheCatTVA.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/bars/Bars.h"
#include "platform/popup/TreeListSearch.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "tests/settings/ParametresFixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

using namespace ParametresEssai;

namespace {

// Stands in for the main window. It registers itself in the actions registry for its whole life
// and counts the menu reloads, so a test can tell whether closing the settings window asked for
// one. The other requests do nothing, and each action is reported as accessible.
class TFenetrePrincipaleParametres : public IVelmorFenetrePrincipale {
public:
    TFenetrePrincipaleParametres() { RegistreActions().SetFenetrePrincipale(this); }
    // The registry goes back to no main window at all, so it does not keep a pointer to a
    // destroyed object between two tests.
    ~TFenetrePrincipaleParametres() override { RegistreActions().SetFenetrePrincipale(nullptr); }
    void OuvrirDossier() override {}
    void FermerFenetres() override {}
    void RechargerMenus() override { ++rechargements; }
    bool ActionAccessible(const QString &) override { return true; }
    int rechargements = 0;
};

// Opens the settings window on the test dossier before each test and gives the tests ways to find
// nodes by caption or type number. Lookups walk the live tree each time they are called, so they
// stay right after a refresh, while a node pointer kept by a test may not.
class FicheParametresTest : public ParametresTest {
public: // the table of operations reaches the window through the fixture
    // If the base set-up skipped or failed, the window is not opened and f stays null. GoogleTest
    // then leaves the test body out, so the bodies can use f without checking it.
    void SetUp() override {
        ParametresTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Ouvrir();
    }
    // Fills both fenetre and f. The frame pointer is a plain one, valid only while the window
    // exists, so nothing may go through f once the window has been deleted.
    void Ouvrir() {
        fenetre = TFoBase::Create<TFoKvFicheParametres>(nullptr, nullptr, false,
                                                        InfoParamsClassOf<TFicheParametresInfoParams>());
        Garder(fenetre);
        fenetre->show();
        f = fenetre->FicheFrame();
    }
    // The node reached by captions from the root.
    TKvTreeNode *Noeud(std::initializer_list<const char *> AChemin) const {
        // A null n stands for the level above the roots, so the first caption is looked for among
        // the roots and the following ones among the children of the node just found. An empty
        // path therefore returns null.
        TKvTreeNode *n = nullptr;
        for (const char *c : AChemin) {
            const QString caption = QString::fromUtf8(c);
            TKvTreeNode *suivant = nullptr;
            const int nb = n ? n->childCount() : f->nav()->RootCount();
            for (int i = 0; i < nb && !suivant; ++i) {
                TKvTreeNode *e = n ? n->child(i) : f->nav()->Root(i);
                // Captions are compared whole, with case and accents, and the first match at a
                // level wins.
                if (e->text(0) == caption)
                    suivant = e;
            }
            // A caption that is missing at any level gives null, not the deepest node reached, so
            // a half-right path cannot pass for a found node.
            if (!suivant)
                return nullptr;
            n = suivant;
        }
        return n;
    }
    // Captions in tree order, so comparing two lists also checks the order. A null node gives an
    // empty list, the same as a branch without rows.
    QStringList Enfants(TKvTreeNode *ANode) const {
        QStringList l;
        for (int i = 0; ANode && i < ANode->childCount(); ++i)
            l << ANode->child(i)->text(0);
        return l;
    }
    // Returns a copy, which outlives the node. A node without a record, or a null one as far as
    // NodeInfo accepts it, gives the default TNodeInfo.
    TNodeInfo Info(TKvTreeNode *ANode) const {
        return TFrKvFicheParametres::NodeInfo(ANode).value_or(TNodeInfo());
    }
    TKvTreeNode *Tva(const char *ACaption) const { return Noeud({"Articles", "Categorie TVA", ACaption}); }
    // Searches by type number because the caption starts with the number and goes on with a name
    // held in the dossier. Null when the Type branch is missing or no child has that number.
    TKvTreeNode *TypeArticle(int ATyp) const {
        TKvTreeNode *types = Noeud({"Articles", "Type"});
        for (int i = 0; types && i < types->childCount(); ++i)
            if (Info(types->child(i)).FTypeCat == ATyp)
                return types->child(i);
        return nullptr;
    }
    TKvTreeNode *Rangee(TKvTreeNode *AParent, const char *ACaption) const {
        for (int i = 0; AParent && i < AParent->childCount(); ++i)
            if (AParent->child(i)->text(0) == QString::fromUtf8(ACaption))
                return AParent->child(i);
        return nullptr;
    }
    // Null when no page is open as well as when the open page is of another kind, so it also
    // serves to test which kind is showing.
    TFrKvFicheCatTVA *PageTva() const { return dynamic_cast<TFrKvFicheCatTVA *>(f->ActiveFrDialog()); }
    // Changes the VAT page as the user would.
    void ChangerTva(const QString &ACategorie, bool ANull = false) {
        // ASSERT_TRUE leaves this helper only; the calling test goes on after the failure.
        TFrKvFicheCatTVA *p = PageTva();
        ASSERT_TRUE(p);
        // The dataset is put in edit state before its field is written. The page is then marked as
        // changed by hand, since the value comes through the dataset and not from typing in a
        // control.
        p->cattva().Edit();
        if (ANull)
            p->cattva().FieldByName(QStringLiteral("CATEGORIE"))->Clear();
        else
            p->cattva().FieldByName(QStringLiteral("CATEGORIE"))->SetAsString(ACategorie);
        p->SetModifiedByUser(true);
    }

    // A member, so it is built and registered before SetUp opens the window.
    TFenetrePrincipaleParametres principale;
    // Turns null by itself when the window is deleted, which lets the tests see whether a close
    // really happened.
    QPointer<TFoKvFicheParametres> fenetre;
    TFrKvFicheParametres *f = nullptr;
};

// The sets of rights a fixed node can have. Page can be edited and nothing else; Groupe has no
// right and no statement. The three lists carry a statement: Liste allows adding and deleting,
// ListeAjout adding only, ListeSeule neither.
enum class TMotif { Groupe, Liste, ListeAjout, ListeSeule, Page, Types };

TEST_F(FicheParametresTest, TheFixedNodesFollowTheirPatterns) {
    EXPECT_EQ(fenetre->windowTitle(), QStringLiteral("Paramétres"));
    QStringList racines;
    for (int i = 0; i < f->nav()->RootCount(); ++i)
        racines << f->nav()->Root(i)->text(0);
    EXPECT_EQ(racines,
              QStringList({"Centre des assistants", "Articles", "Tiers", "Documents", "Comptes de trésorerie",
                           "Modes de règlement", "Magasins", "Catégorie des stocks",
                           "Catégorie des comptes tiers", "Liaisons documents", "Contrats de location",
                           "production", "Rayonnages", "Exercices", "Cessions de contrôle",
                           "Scripts à exécuter", "Comptabilité", "Ressources humaines", "Autres"}));
    // One row per fixed node: its path, its setting kind and its pattern. For example "Exercices"
    // is a ListeAjout, so it must have a statement and allow adding, but refuse editing and
    // deletion.
    struct {
        std::initializer_list<const char *> Chemin;
        TSettingDialogBox Genre;
        TMotif Motif;
    } const cas[] = {
        {{"Centre des assistants"}, TSD_ASSISTANTSHUB, TMotif::Page},
        {{"Articles"}, TSD_NONE, TMotif::Groupe},
        {{"Articles", "Categorie TVA"}, TSD_CATTVA, TMotif::Liste},
        {{"Articles", "Type"}, TSD_ARTICLE, TMotif::Groupe},
        {{"Articles", "Tarifs de vente"}, TSD_TARIF, TMotif::Liste},
        {{"Articles", "Edition des remises"}, TSD_LISTEREMISEART, TMotif::Page},
        {{"Comptes de trésorerie", "Type"}, TSD_TRESOR, TMotif::Groupe},
        {{"Catégorie des stocks"}, TSD_CATSTOCK, TMotif::Liste},
        {{"Exercices"}, TSD_EXERCICE, TMotif::ListeAjout},
        {{"Cessions de contrôle"}, TSD_SESSIONCONTROL, TMotif::ListeSeule},
        {{"Comptabilité", "Plan comptable"}, TSD_COMPTACOMPTES, TMotif::Page},
        {{"Comptabilité", "Modèles d’écritures"}, TSD_COMPTAMODELES, TMotif::ListeAjout},
        {{"Comptabilité", "Journaux", "Type"}, TSD_COMPTAJOURNAUX, TMotif::Groupe},
        {{"Ressources humaines", "Motifs d'absence"}, TSD_MOTIFABSENCE, TMotif::Liste},
        {{"Autres", "Raccourci documents"}, TSD_RaccDoc, TMotif::Liste},
        {{"Autres", "Formats monétaires"}, TSD_FORMATSETTINGS, TMotif::Page},
    };
    for (const auto &c : cas) {
        TKvTreeNode *n = Noeud(c.Chemin);
        // The last caption of the path names the case in a failure: the path Comptabilité,
        // Journaux, Type is reported as "Type".
        const QString nom = QString::fromUtf8(*(c.Chemin.end() - 1));
        ASSERT_TRUE(n) << nom.toStdString();
        const TNodeInfo i = Info(n);
        SCOPED_TRACE(nom.toStdString());
        EXPECT_EQ(i.FSettingType, c.Genre);
        // Fixed nodes have no record key. The rows read from the dossier do, and that is how the
        // two are told apart.
        EXPECT_TRUE(i.FCodecat.IsEmpty());
        const bool liste =
            c.Motif == TMotif::Liste || c.Motif == TMotif::ListeAjout || c.Motif == TMotif::ListeSeule;
        EXPECT_EQ(i.FCanEditNode, c.Motif == TMotif::Page);
        EXPECT_EQ(i.FCandAddNode, c.Motif == TMotif::Liste || c.Motif == TMotif::ListeAjout);
        EXPECT_EQ(i.FCanDeleleNode, c.Motif == TMotif::Liste);
        EXPECT_EQ(i.FHasCat, liste);
        EXPECT_EQ(!i.FSql.isEmpty(), liste);
    }
    // Collects the kind found on each node of the tree, at any depth, to prove that the four
    // assistant kinds below appear nowhere.
    QSet<int> genres;
    f->nav()->ForEachNode([&](TKvTreeNode *n) { genres.insert(Info(n).FSettingType); });
    for (int absent : {TSD_COMPTAASSISTANT, TSD_PAIEASSISTANT, TSD_PRODASSISTANT, TSD_COMMERCIALASSISTANT})
        EXPECT_FALSE(genres.contains(absent)) << absent;
}

TEST_F(FicheParametresTest, BranchesListTheirRowsAndTypedRowsCarryTheirType) {
    EXPECT_EQ(Enfants(Noeud({"Articles", "Categorie TVA"})), QStringList({"TVA 19", "TVA 9"}));
    const TNodeInfo tva = Info(Tva("TVA 9"));
    EXPECT_EQ(tva.FCodecat, G(TauxTva9));
    // A row can be edited and deleted as a record, and it also allows adding a neighbour, unlike a
    // fixed Page node.
    EXPECT_TRUE(tva.FCanEditNode && tva.FCandAddNode && tva.FCanDeleleNode);
    EXPECT_EQ(tva.FsqlDel, QStringLiteral("delete from CATTVA WHERE id = :id"));

    TKvTreeNode *type1 = TypeArticle(1);
    ASSERT_TRUE(type1);
    EXPECT_TRUE(type1->text(0).startsWith(QStringLiteral("01-"))) << type1->text(0).toStdString();
    EXPECT_TRUE(TypeArticle(2)->text(0).startsWith(QStringLiteral("02-")));
    const TNodeInfo t = Info(type1);
    // A type node stands between a group and a list: it holds rows and a type number but has no
    // key of its own, so there is nothing to edit.
    EXPECT_TRUE(!t.FCanEditNode && t.FHasType && t.FHasCat && t.FCodecat.IsEmpty());
    EXPECT_EQ(Enfants(type1), QStringList({"BLOCS", "BRIQUES"}));
    const TNodeInfo blocs = Info(Rangee(type1, "BLOCS"));
    // The row carries the number of the type it hangs under; moving a category to another type has
    // to change it.
    EXPECT_EQ(blocs.FTypeCat, 1);
    EXPECT_TRUE(blocs.FHasType && blocs.FCanEditNode);
    // The role holds a value only when the item was given a check state, so its validity tells
    // whether a box exists, ticked or not.
    EXPECT_TRUE(Rangee(type1, "BLOCS")->data(0, Qt::CheckStateRole).isValid())
        << "rows of a type carry a check box";
    EXPECT_FALSE(Tva("TVA 9")->data(0, Qt::CheckStateRole).isValid());
}

namespace {
// Every branch of the tree against its own statement: the same rows in the same order, each with
// its record, a check box exactly where the branch gives its rows one.
void VerifierBranchesParametres(TKvPgDataBase *ADb, TFrKvFicheParametres *AFrame) {
    // Counts the branches really compared. Without it the check would pass on a tree where no node
    // qualified.
    int branches = 0;
    AFrame->nav()->ForEachNode([&](TKvTreeNode *n) {
        const std::optional<TNodeInfo> b = TFrKvFicheParametres::NodeInfo(n);
        // Rows carry their branch's statement too, so a statement alone does not make a branch:
        // the record key must also be empty.
        if (!b || !b->FCodecat.IsEmpty() || b->FSql.isEmpty())
            return;
        auto q = TKvPgSql::CreateRead(ADb, b->FSql);
        // A statement with one parameter is that of a typed branch, and the parameter is the type
        // number: under article type 1 it runs with 1. A plain list has no parameter and runs as
        // it is.
        if (q->Params().Count() == 1)
            q->Params()[0]->SetAsInteger(b->FTypeCat);
        // The return in the handler leaves the lambda for this node only. The walk goes on, and
        // the branch is not counted.
        try {
            q->Execute();
        } catch (const std::exception &) {
            return; // a table this dossier does not have: its branch stays empty
        }
        ++branches;
        const std::string nom = n->text(0).toStdString();
        // A fatal check, because the loop below reads child(r) for each record and would go past
        // the last child if the tree had fewer rows. It leaves the lambda, so the other branches
        // are still compared.
        ASSERT_EQ(n->childCount(), q->RecordCount()) << nom;
        const bool coche = TKvTreeList::IsNodeCheckGroup(n);
        for (int r = 0; r < q->RecordCount(); ++r) {
            TKvTreeNode *c = n->child(r);
            const std::optional<TNodeInfo> i = TFrKvFicheParametres::NodeInfo(c);
            ASSERT_TRUE(i) << nom;
            // The statements give the key in column 0 and the caption in column 1.
            EXPECT_EQ(c->text(0), q->AsString(1, r)) << nom;
            EXPECT_EQ(i->FCodecat, q->AsUuid(0, r)) << nom;
            EXPECT_EQ(i->FSettingType, b->FSettingType) << nom;
            EXPECT_EQ(i->FTypeCat, b->FTypeCat) << nom;
            EXPECT_EQ(i->FSql, b->FSql) << nom;
            EXPECT_EQ(c->data(0, Qt::CheckStateRole).isValid(), coche) << nom << " row " << r;
            EXPECT_EQ(c->childCount(), 0) << nom;
        }
    });
    EXPECT_GT(branches, 10);
}
} // namespace

// A refresh remakes the tree from what the dossier holds now, whether branches grew, shrank or
// changed order, and rows moved between a typed branch (check boxes) and a plain list.
TEST_F(FicheParametresTest, ARefreshShowsWhatTheDossierHoldsNowInEveryBranch) {
    // Checked once before any change, so that a later failure points to the refresh and not to the
    // first load.
    VerifierBranchesParametres(db.get(), f);
    // Two branches grow, by five and four rows, while article type 1 keeps its row count and has
    // one caption changed.
    db->ExecuteDirect(QStringLiteral(
        "INSERT INTO cattva (categorie, tva) SELECT 'TVA T' || g, g FROM generate_series(1, 5) g;"
        "INSERT INTO catarticle (categorie, typex) SELECT 'FAMILLE ' || g, 2 FROM generate_series(1, 4) g;"
        "UPDATE catarticle SET categorie = 'AGGLOS' WHERE categorie = 'BLOCS'"));
    f->btRefreshClick();
    VerifierBranchesParametres(db.get(), f);
    // The renamed row is still ahead of BRIQUES, and its old caption is gone.
    EXPECT_EQ(Enfants(TypeArticle(1)), QStringList({"AGGLOS", "BRIQUES"}));

    // Fewer typed rows and more plain ones than the tree had: rows go from one kind to the other.
    db->ExecuteDirect(
        QStringLiteral("DELETE FROM catarticle WHERE categorie LIKE 'FAMILLE %';"
                       "INSERT INTO souscatarticle (nom) SELECT 'SOUS ' || g FROM generate_series(1, 7) g;"
                       "DELETE FROM cattva WHERE categorie LIKE 'TVA T%'"));
    f->btRefreshClick();
    VerifierBranchesParametres(db.get(), f);
    EXPECT_EQ(Enfants(Noeud({"Articles", "Categorie TVA"})), QStringList({"TVA 19", "TVA 9"}));
    // Counts only the rows inserted above, since the branch may hold others.
    EXPECT_EQ(Enfants(Noeud({"Articles", "Sous familles articles"})).filter(QStringLiteral("SOUS ")).size(),
              7);

    // A type that appears, with its rows, and goes again.
    const QStringList typesAvant = Enfants(Noeud({"Articles", "Type"}));
    db->ExecuteDirect(QStringLiteral(
        "INSERT INTO typeoperart (typeoper, typex, categorie, famille) VALUES (98, 98, 'ESSAI', 'ESSAI');"
        "INSERT INTO catarticle (categorie, typex) VALUES ('FAMILLE ESSAI', 98)"));
    f->btRefreshClick();
    VerifierBranchesParametres(db.get(), f);
    // The captions are copied while type 98 exists. Its rows are then deleted before the copies
    // are judged, so a failed expectation does not leave them in the dossier.
    const QStringList typesPendant = Enfants(Noeud({"Articles", "Type"}));
    const QStringList rangees98 = Enfants(TypeArticle(98));
    db->ExecuteDirect(QStringLiteral(
        "DELETE FROM catarticle WHERE typex = 98; DELETE FROM typeoperart WHERE typeoper = 98"));
    // The caption is made of the number, a dash and the name, and the new type comes after those
    // already there.
    EXPECT_EQ(typesPendant, typesAvant + QStringList({"98-ESSAI"}));
    EXPECT_EQ(rangees98, QStringList({"FAMILLE ESSAI"}));
    f->btRefreshClick();
    EXPECT_EQ(Enfants(Noeud({"Articles", "Type"})), typesAvant);
    VerifierBranchesParametres(db.get(), f);
}

TEST_F(FicheParametresTest, TreasuryAccountsShowTheirNumberOnlyWhenTheirNameIsShared) {
    // Covers each way a bank account gets its display name. Two accounts named BNA Blida are told
    // apart by their numbers; a blank name gives way to the number, X9; an account whose number
    // equals its shared name stays "CPA", while the other becomes "CPA (777)". The sixth, of type
    // 1, must land in another branch.
    db->ExecuteDirect(QStringLiteral("INSERT INTO tresorerie (id, typex, nombanque, nocompte) VALUES"
                                     " ('0190eeee-0000-7000-800a-000000000001', 3, 'BNA Blida', '002'),"
                                     " ('0190eeee-0000-7000-800a-000000000002', 3, 'BNA Blida', '001'),"
                                     " ('0190eeee-0000-7000-800a-000000000003', 3, '  ', 'X9'),"
                                     " ('0190eeee-0000-7000-800a-000000000004', 3, 'CPA', 'CPA'),"
                                     " ('0190eeee-0000-7000-800a-000000000005', 3, 'CPA', '777'),"
                                     " ('0190eeee-0000-7000-800a-000000000006', 1, 'Caisse', '')"));
    f->btRefreshClick();
    TKvTreeNode *banques = Noeud({"Comptes de trésorerie", "Type", "03-Compte banque"});
    ASSERT_TRUE(banques);
    EXPECT_EQ(Enfants(banques),
              QStringList({"BNA Blida (001)", "BNA Blida (002)", "CPA", "CPA (777)", "X9"}));
    EXPECT_EQ(Enfants(Noeud({"Comptes de trésorerie", "Type", "01-Caisse"})), QStringList({"Caisse"}));

    // Another account takes the name of one: the display names follow, no row comes or goes.
    db->ExecuteDirect(QStringLiteral(
        "UPDATE tresorerie SET nombanque = 'X9' WHERE id = '0190eeee-0000-7000-800a-000000000005'"));
    // The node found above is still used after this call, which rewrites captions without
    // rereading the branch. The renamed account therefore keeps its fourth place: "CPA (777)"
    // becomes "X9 (777)" and stays before "X9".
    f->ActualiserNomsTresor();
    EXPECT_EQ(Enfants(banques), QStringList({"BNA Blida (001)", "BNA Blida (002)", "CPA", "X9 (777)", "X9"}));
}

TEST_F(FicheParametresTest, ARowOfTheSameKindReusesThePageAnotherKindMakesANewOne) {
    // No answer is prepared, and the list of questions asked is checked at the end: moving between
    // unchanged pages must not ask anything.
    TScriptedPrompts aucune;
    f->navClick(Tva("TVA 19"));
    // A QPointer, so that the test can see the page being destroyed once a node of another kind is
    // clicked.
    QPointer<TFrBaseFiche> premiere = f->ActiveFrDialog();
    ASSERT_TRUE(PageTva());
    EXPECT_EQ(PageTva()->GetTitleNode(), QStringLiteral("TVA 19"));
    EXPECT_FALSE(f->GroupeBoutons()->isHidden());
    EXPECT_FALSE(f->btDelete()->isHidden());

    f->navClick(Tva("TVA 9"));
    EXPECT_EQ(f->ActiveFrDialog(), premiere.data()) << "the same page, reloaded";
    EXPECT_EQ(PageTva()->GetTitleNode(), QStringLiteral("TVA 9"));
    EXPECT_EQ(f->CurrentNode(), Tva("TVA 9"));
    EXPECT_FALSE(PageTva()->ModifiedByUser());

    f->navClick(Noeud({"Articles", "Tarifs de vente", "DETAIL"}));
    // Already null when the click returns, so the page does not wait for a later turn of the event
    // loop to be deleted.
    EXPECT_TRUE(premiere.isNull()) << "the VAT page was freed";
    EXPECT_TRUE(dynamic_cast<TFrKvFicheCatPrix *>(f->ActiveFrDialog()));

    // A click beside the nodes leaves the page.
    f->navClick(nullptr);
    EXPECT_FALSE(f->ActiveFrDialog());
    EXPECT_TRUE(f->GroupeBoutons()->isHidden());
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

TEST_F(FicheParametresTest, LeavingAChangedPageSavesItMarksAndRenamesItsNode) {
    TScriptedPrompts aucune;
    f->navClick(Tva("TVA 19"));
    ChangerTva(QStringLiteral("TVA NORMALE"));
    f->navClick(Tva("TVA 9"));
    EXPECT_TRUE(aucune.Asked().isEmpty()) << "no question";
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT categorie FROM cattva WHERE id = '%1'").arg(QLatin1String(TauxTva19))),
        QStringLiteral("TVA NORMALE"));
    // The row is looked up under its new caption, with no refresh in between: saving has to rename
    // the node itself.
    TKvTreeNode *ancien = Tva("TVA NORMALE");
    ASSERT_TRUE(ancien) << Enfants(Noeud({"Articles", "Categorie TVA"})).join(',').toStdString();
    EXPECT_TRUE(Info(ancien).FModified);
    EXPECT_EQ(PageTva()->GetTitleNode(), QStringLiteral("TVA 9"));

    // "Valider" saves and closes; an unchanged node keeps its mark.
    ChangerTva(QStringLiteral("TVA REDUITE"));
    f->btValiderClick();
    EXPECT_FALSE(f->ActiveFrDialog());
    EXPECT_TRUE(Info(Tva("TVA REDUITE")).FModified);
    EXPECT_TRUE(Info(Tva("TVA NORMALE")).FModified);
}

TEST_F(FicheParametresTest, ARefusedSaveStopsWhateverAskedToLeaveThePage) {
    // Each case tries to leave a page that cannot be saved, by a different way out. Only the
    // deletion asks a question first; its prepared Yes makes sure that the refused save, and not
    // the user, stops it.
    struct {
        const char *Nom;
        std::function<void(FicheParametresTest &)> Operation;
        QList<TPromptResult> Reponses;
    } const cas[] = {
        {"node change", [](FicheParametresTest &t) { t.f->navClick(t.Tva("TVA 9")); }, {}},
        {"deletion",
         [](FicheParametresTest &t) { t.f->SupprimerNoeud(t.Tva("TVA 9")); },
         {TPromptResult::Yes}},
        {"drag and drop",
         [](FicheParametresTest &t) {
             t.f->nav()->clearSelection();
             t.Rangee(t.TypeArticle(1), "BLOCS")->setSelected(true);
             ASSERT_TRUE(t.f->navStartDrag(nullptr));
             t.f->navDragDrop(t.TypeArticle(2));
         },
         {}},
        {"refresh", [](FicheParametresTest &t) { t.f->btRefreshClick(); }, {}},
        {"close", [](FicheParametresTest &t) { t.fenetre->close(); }, {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        TScriptedPrompts prompts(c.Reponses);
        f->navClick(Tva("TVA 19"));
        TFrBaseFiche *page = f->ActiveFrDialog();
        // Kept to compare addresses afterwards: a reread branch could show the same captions on
        // new nodes.
        TKvTreeNode *tva9 = Tva("TVA 9");
        ChangerTva(QString(), true); // the database refuses a category without a name
        c.Operation(*this);
        // Lets posted events run, so that a close or a change left for later would show up before
        // the checks.
        QCoreApplication::processEvents();
        // Checked first and fatally, since the lines after it go through the window and its frame.
        ASSERT_FALSE(fenetre.isNull());
        EXPECT_FALSE(fenetre->isHidden());
        EXPECT_EQ(f->ActiveFrDialog(), page);
        EXPECT_EQ(f->CurrentNode(), Tva("TVA 19"));
        EXPECT_EQ(Tva("TVA 9"), tva9) << "the tree was not rebuilt";
        // The fixture's two rates are still there, so the deletion did not go through; the query
        // after it shows that BLOCS did not change type either.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM cattva")), QStringLiteral("2"));
        EXPECT_EQ(
            Valeur(
                QStringLiteral("SELECT typex FROM catarticle WHERE id = '%1'").arg(QLatin1String(ArtBlocs))),
            QStringLiteral("1"));
        EXPECT_EQ(principale.rechargements, 0);
        // Leave the page without saving for the next case.
        PageTva()->cattva().Cancel();
        // The edit is cancelled and the flag lowered before the page is left. Otherwise this click
        // would try the same save and be refused again.
        PageTva()->SetModifiedByUser(false);
        f->navClick(nullptr);
    }
}

TEST_F(FicheParametresTest, AddingOnAListShowsANewRecordAndValiderShowsTheNewRow) {
    TScriptedPrompts aucune;
    TKvTreeNode *tarifs = Noeud({"Articles", "Tarifs de vente"});
    // Opening the menu on a node sets which of its items are visible, so it comes before the
    // checks and the click on the add item.
    f->popmenuPopup(tarifs);
    EXPECT_FALSE(f->btaddArt()->Visible() != ivAlways);
    EXPECT_EQ(f->btEditer()->Visible(), ivNever) << "a list group is not a record";
    f->btaddArt()->Click();
    auto *page = dynamic_cast<TFrKvFicheCatPrix *>(f->ActiveFrDialog());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->catprix().State(), dsInsert);
    // The mark goes on the list node, because the new record has no row in the tree until it is
    // saved.
    EXPECT_TRUE(Info(tarifs).FjustInserted);
    EXPECT_TRUE(f->btDelete()->isHidden()) << "nothing to delete yet";
    page->catprix().FieldByName(QStringLiteral("CATEGORIE"))->SetAsString(QStringLiteral("REVENDEUR"));
    page->SetModifiedByUser(true);
    f->btValiderClick();
    EXPECT_FALSE(f->ActiveFrDialog());
    EXPECT_EQ(Enfants(Noeud({"Articles", "Tarifs de vente"})), QStringList({"DETAIL", "GROS", "REVENDEUR"}));
    // The row was reread with the key of the saved record, so it can be opened or deleted like the
    // others.
    EXPECT_FALSE(Info(Noeud({"Articles", "Tarifs de vente", "REVENDEUR"})).FCodecat.IsEmpty());
}

TEST_F(FicheParametresTest, DeletingAStockCategoryTakesItsDocumentKindsInOneTransaction) {
    // a rule the dossier's owner adds for the test
    ExecAdmin(
        QStringLiteral("CREATE FUNCTION refus_catstock() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE "
                       "EXCEPTION 'catégorie protégée'; END $$;"
                       "CREATE TRIGGER refus BEFORE DELETE ON catstock FOR EACH ROW EXECUTE FUNCTION "
                       "refus_catstock();"));
    // Counts the document kinds tied to the category. There are two at the start, and the count
    // shows whether they follow the category's fate.
    const QString docs =
        QStringLiteral("SELECT count(*) FROM docstock WHERE codecat_id = '%1'").arg(QLatin1String(Stock1));
    {
        TScriptedPrompts oui({TPromptResult::Yes});
        // The trigger refuses the category itself, and the error reaches the caller. The document
        // kinds must survive with it, and the node must stay in the tree.
        EXPECT_ANY_THROW(f->SupprimerNoeud(Noeud({"Catégorie des stocks", "STOCK PRINCIPAL"})));
    }
    EXPECT_EQ(Valeur(docs), QStringLiteral("2")) << "the document kinds came back with the category";
    EXPECT_TRUE(Noeud({"Catégorie des stocks", "STOCK PRINCIPAL"}));

    // The trigger goes first, because PostgreSQL refuses to drop a function that a trigger still
    // uses.
    ExecAdmin("DROP TRIGGER refus ON catstock; DROP FUNCTION refus_catstock()");
    {
        TScriptedPrompts non({TPromptResult::No});
        f->SupprimerNoeud(Noeud({"Catégorie des stocks", "STOCK PRINCIPAL"}));
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catstock")), QStringLiteral("1"));
    }
    TScriptedPrompts oui({TPromptResult::Yes});
    f->SupprimerNoeud(Noeud({"Catégorie des stocks", "STOCK PRINCIPAL"}));
    // Fatal, since the next line reads the first question.
    ASSERT_EQ(oui.Asked().size(), 1);
    EXPECT_EQ(oui.Asked()[0].Text, QStringLiteral("Voulez-vous supprimer ce composant ?"));
    EXPECT_EQ(Valeur(docs), QStringLiteral("0"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catstock")), QStringLiteral("0"));
    EXPECT_TRUE(Enfants(Noeud({"Catégorie des stocks"})).isEmpty());
}

TEST_F(FicheParametresTest, DropsAreAcceptedOnlyOnAnotherTypeOfTheSameBranch) {
    // A drag takes the selected nodes, so what was selected before has to be cleared first.
    f->nav()->clearSelection();
    Rangee(TypeArticle(1), "BLOCS")->setSelected(true);
    ASSERT_TRUE(f->navStartDrag(nullptr));
    ASSERT_EQ(f->DragObject()->Items(), QStringList({"BLOCS"}));
    // The rule is the same for a type node and for a row under it: the target must belong to the
    // Articles types and have a number other than the dragged row's. BLOCS has type 1, so type 2
    // and its row CIMENT are accepted, while type 1 and BRIQUES are not.
    struct {
        const char *Nom;
        TKvTreeNode *Cible;
        bool Accepte;
    } const cas[] = {
        {"the node of another type", TypeArticle(2), true},
        {"a row of another type", Rangee(TypeArticle(2), "CIMENT"), true},
        {"its own type", TypeArticle(1), false},
        {"a row of its own type", Rangee(TypeArticle(1), "BRIQUES"), false},
        {"the group header", Noeud({"Articles"}), false},
        {"the Type header", Noeud({"Articles", "Type"}), false},
        {"a row of another branch", Tva("TVA 9"), false},
        {"a type of another branch", Noeud({"Comptes de trésorerie", "Type", "03-Compte banque"}), false},
        {"nowhere", nullptr, false},
    };
    for (const auto &c : cas)
        EXPECT_EQ(f->navDragOver(c.Cible), c.Accepte) << c.Nom;

    f->nav()->clearSelection();
    Noeud({"Articles", "Type"})->setSelected(true);
    EXPECT_FALSE(f->navStartDrag(nullptr)) << "a node without a key is not dragged";
}

TEST_F(FicheParametresTest, DroppingTwoCategoriesRetypesBothAndRereadsBothBranches) {
    f->nav()->clearSelection();
    Rangee(TypeArticle(1), "BLOCS")->setSelected(true);
    Rangee(TypeArticle(1), "BRIQUES")->setSelected(true);
    ASSERT_TRUE(f->navStartDrag(nullptr));
    // Dropping on a row means dropping on its type: CIMENT has type 2, so both dragged categories
    // take type 2.
    f->navDragDrop(Rangee(TypeArticle(2), "CIMENT"));
    // The names are joined in alphabetical order, so one comparison checks both which rows have
    // the type and that there are no others.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT string_agg(categorie, ',' ORDER BY categorie) FROM catarticle WHERE "
                              "typex = 2")),
        QStringLiteral("BLOCS,BRIQUES,CIMENT"));
    EXPECT_TRUE(Enfants(TypeArticle(1)).isEmpty());
    EXPECT_EQ(Enfants(TypeArticle(2)), QStringList({"BLOCS", "BRIQUES", "CIMENT"}));
    EXPECT_EQ(Info(Rangee(TypeArticle(2), "BLOCS")).FTypeCat, 2);

    // One statement refused rolls the other back.
    ExecAdmin("ALTER TABLE catarticle ADD CONSTRAINT essai_typex CHECK (typex <> 1 OR categorie <> 'CIMENT') "
              "NOT VALID");
    f->nav()->clearSelection();
    Rangee(TypeArticle(2), "BLOCS")->setSelected(true);
    Rangee(TypeArticle(2), "CIMENT")->setSelected(true);
    ASSERT_TRUE(f->navStartDrag(nullptr));
    // Going back to type 1 is allowed for BLOCS and refused for CIMENT by the constraint, so the
    // move fails halfway whichever row is updated first or last.
    EXPECT_ANY_THROW(f->navDragDrop(TypeArticle(1)));
    ExecAdmin("ALTER TABLE catarticle DROP CONSTRAINT essai_typex");
    // Still BLOCS, BRIQUES and CIMENT. A count of 2 would mean that BLOCS had moved without the
    // other.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catarticle WHERE typex = 2")), QStringLiteral("3"));
}

TEST_F(FicheParametresTest, TheTableOfADeleteStatementIsTheWordAfterFrom) {
    // The word "from" is found in any case and may be followed by several spaces, and the table
    // name keeps its own case. A statement may end right after the table. An update or an empty
    // text has no such word and gives an empty name.
    const std::pair<const char *, const char *> cas[] = {
        {"delete from CATARTICLE WHERE id = :id", "CATARTICLE"},
        {"DELETE FROM   catclient WHERE id = :id", "catclient"},
        {"delete From tresorerie", "tresorerie"},
        {"update EMPLOYEUR set datesuppression = now()", ""},
        {"", ""},
    };
    for (const auto &[sql, table] : cas)
        EXPECT_EQ(TFrKvFicheParametres::TableDeSuppression(QLatin1String(sql)), QLatin1String(table)) << sql;
}

TEST_F(FicheParametresTest, TheUserCannotChangeACheckMark) {
    TKvTreeNode *blocs = Rangee(TypeArticle(1), "BLOCS");
    f->nav()->ShowNode(blocs);
    f->nav()->setFocus();
    // In a Qt item view, Space toggles the box of the current item when the user is allowed to
    // check it, so this is the key that would change the mark.
    QTest::keyClick(f->nav()->viewport(), Qt::Key_Space);
    EXPECT_EQ(blocs->checkState(0), Qt::Unchecked) << "not saved with changes";
}

TEST_F(FicheParametresTest, AKindWithoutAPageSaysSo) {
    for (const char *rubrique : {"Pont Bascule", "Paramètres fenêtres"}) {
        // Made anew for each node, so the count of one below concerns this click alone.
        TScriptedPrompts prompts;
        f->navClick(Noeud({"Autres", rubrique}));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("La rubrique \"") + QString::fromUtf8(rubrique) +
                      QStringLiteral("\" n'est pas encore disponible dans VELMOR7."));
        EXPECT_FALSE(f->ActiveFrDialog());
    }
}

TEST_F(FicheParametresTest, ANodeIsFoundAgainByItsIdentityAfterItsBranchIsReread) {
    TKvTreeNode *avant = Tva("TVA 9");
    // Copied before the branch is reread, because the old node may no longer exist afterwards.
    // From there on, only the copy is used to find the row.
    const TNodeInfo identite = Info(avant);
    f->nav()->SetFocusedNode(avant);
    f->ActualiserBranche(avant);
    TKvTreeNode *apres = f->TrouverNoeud(identite);
    ASSERT_TRUE(apres);
    EXPECT_EQ(apres, Tva("TVA 9"));
    EXPECT_EQ(f->nav()->FocusedNode(), apres) << "the focus follows the row";
    TNodeInfo inconnu = identite;
    // All else stays that of a VAT row, but the key belongs to a stock category. The search must
    // return nothing instead of a node that merely looks alike.
    inconnu.FCodecat = G(Stock1);
    EXPECT_FALSE(f->TrouverNoeud(inconnu));
    // Between two nodes of one identity the preferred one wins.
    TNodeInfo groupe = Info(Noeud({"Articles"}));
    EXPECT_EQ(f->TrouverNoeud(groupe), Noeud({"Articles"}));
    // Articles and Tiers are both plain groups without a key, so their identities are equal.
    // Alone, the search gives Articles, the first in the tree; with Tiers as the preferred node,
    // it gives Tiers.
    EXPECT_EQ(f->TrouverNoeud(groupe, Noeud({"Tiers"})), Noeud({"Tiers"}));
}

TEST_F(FicheParametresTest, ClosingTheWindowSavesThePageAndRebuildsTheMenus) {
    TScriptedPrompts aucune;
    f->navClick(Tva("TVA 9"));
    ChangerTva(QStringLiteral("TVA 9 %"));
    QPointer<TFoKvFicheParametres> garde(fenetre);
    EXPECT_TRUE(fenetre->close());
    // Closing only schedules the deletion of the window. Deferred deletions are not carried out by
    // plain event processing here, so they are sent by name before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(garde.isNull());
    // Exactly one reload for an accepted close; a refused one leaves the counter at zero.
    EXPECT_EQ(principale.rechargements, 1);
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT categorie FROM cattva WHERE id = '%1'").arg(QLatin1String(TauxTva9))),
        QStringLiteral("TVA 9 %"));
}

TEST_F(FicheParametresTest, CtrlFOpensTheSearchPanelAndEscapeShowsEveryNodeAgain) {
    EXPECT_TRUE(f->Recherche()->isHidden());
    f->nav()->setFocus();
    QTest::keyClick(f->nav(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_FALSE(f->Recherche()->isHidden());
    EXPECT_EQ(f->Recherche()->Edit()->placeholderText(), QStringLiteral("Entrer la rubrique à rechecher"));
    // Part of a word in lower case is enough to find BRIQUES.
    QTest::keyClicks(f->Recherche()->Edit(), QStringLiteral("brique"));
    TKvTreeNode *briques = Rangee(TypeArticle(1), "BRIQUES");
    EXPECT_FALSE(briques->isHidden());
    // The parent has to be opened as well, or the row found would stay out of sight under a closed
    // branch.
    EXPECT_TRUE(TypeArticle(1)->isExpanded());
    EXPECT_TRUE(Tva("TVA 9")->isHidden());
    QTest::keyClick(f->Recherche()->Edit(), Qt::Key_Escape);
    EXPECT_TRUE(f->Recherche()->isHidden());
    EXPECT_FALSE(Tva("TVA 9")->isHidden());
}

} // namespace
