// The model manager frame on the report family: the tree, the commands on ticked or focused
// models, dragging, the filter, the editors, validation and the picker mode.
#include "reports/FrKvCollection.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "platform/report/ReportModel.h"
#include "reports/DataScriptRapport.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives the collection frame over a real PostgreSQL dossier whose catalogue is emptied and
// refilled before each test, then compares what the widgets show with what the rows hold. A
// subclass of the frame replaces its file dialogs with answers set by the test, while
// TScriptedPrompts answers the message boxes. A typical test focuses a node by its title, calls a
// command, then reads the tree, the editors and the database. Nodes are looked up by title, so the
// seeded titles must stay unique, and expected keys such as RAP0004 follow from the seeded ones.
TGUID GuidCol(const char *text) {
    return TextToGuid(QString::fromLatin1(text));
}

const TGUID AppUn = GuidCol("e4210000-0000-7000-8000-0000000000a1");
const TGUID AppDeux = GuidCol("e4210000-0000-7000-8000-0000000000a2");
const TGUID ClasseUn = GuidCol("e4210000-0000-7000-8000-0000000000c1");
const TGUID ClasseDeux = GuidCol("e4210000-0000-7000-8000-0000000000c2");
const TGUID ClasseVide = GuidCol("e4210000-0000-7000-8000-0000000000c3");

// The report family with its dialogs answered by the test.
class TFrCollectionTest : public TFrKvCollection {
public:
    using TFrKvCollection::TFrKvCollection;
    // Decides the kind of model the frame creates, here the report kind, so the tests below run on
    // the rapport table.
    std::unique_ptr<TDataScript> GetDataScriptClass() const override {
        return std::make_unique<TDataScriptRap>();
    }
    // Counts the calls instead of opening an editor, which lets the picker test prove that its
    // button reaches this method.
    void EditerModele() override { ++editions; }
    using TFrKvCollection::FChargement;

    // An empty list stands for a cancelled dialog; the same goes for an empty destination or
    // dossier below.
    QStringList fichiers;
    QString destination, dossier;
    // Grows by one entry for a destination or folder dialog, also when the answer is a cancel, so
    // a test can tell how often and with what the user was asked.
    QStringList dialogues;
    int editions = 0;

protected:
    bool ChoisirFichiersModeles(const QString &, QStringList &AFichiers) override {
        AFichiers = fichiers;
        return !fichiers.isEmpty();
    }
    // Logs the name the frame suggests before overwriting the path with the answer. A model whose
    // Fichier is empty therefore logs "enregistrer " with nothing after the space.
    bool ChoisirFichierDestination(QString &AChemin) override {
        dialogues << QStringLiteral("enregistrer ") + QFileInfo(AChemin).fileName();
        if (destination.isEmpty())
            return false;
        AChemin = destination;
        return true;
    }
    // The title is logged as received, so the test checks the wording the user sees; the folder is
    // left untouched on a cancel.
    bool ChoisirDossierModeles(const QString &ATitre, QString &ADossier) override {
        dialogues << ATitre;
        if (dossier.isEmpty())
            return false;
        ADossier = dossier;
        return true;
    }
};

// Seeds two applications, three classes and four reports, and holds a visible frame built on them.
// Facture simple and Facture détaillée have contents of three bytes each; Relevé and Avoir have
// none, and the class Vide has no report.
class FrKvCollection : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // The base set-up may skip or fail the test, and a return there does not stop this method:
        // without the check the code would go on to use a dossier that may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        // Rows go from the referring tables to the referred ones, reports before classes and
        // classes before applications, and are inserted in the opposite order, so that no row
        // points to a missing parent.
        db->ExecuteDirect(QStringLiteral(
            "DELETE FROM dra_rapport; DELETE FROM rapport;"
            "DELETE FROM catclasse WHERE codeapp_id IN (SELECT id FROM catapplication);"
            "DELETE FROM catapplication;"
            "INSERT INTO catapplication (id, categorie) VALUES ('e4210000-0000-7000-8000-0000000000a1', "
            "'Ventes'),"
            " ('e4210000-0000-7000-8000-0000000000a2', 'Achats');"
            "INSERT INTO catclasse (id, codeapp_id, categorie, fmtcle) VALUES"
            " ('e4210000-0000-7000-8000-0000000000c1', 'e4210000-0000-7000-8000-0000000000a1', 'Factures', "
            "''),"
            " ('e4210000-0000-7000-8000-0000000000c2', 'e4210000-0000-7000-8000-0000000000a1', 'Avoirs', ''),"
            " ('e4210000-0000-7000-8000-0000000000c3', 'e4210000-0000-7000-8000-0000000000a2', 'Vide', '');"
            "INSERT INTO rapport (id, codeclass_id, cle, titre, fichier, contenu, blobdate) VALUES"
            " ('e4210000-0000-7000-8000-000000000101', 'e4210000-0000-7000-8000-0000000000c1', 'RAP0001',"
            "  'Facture simple', '', 'abc', now()),"
            " ('e4210000-0000-7000-8000-000000000102', 'e4210000-0000-7000-8000-0000000000c1', 'RAP0002',"
            "  'Facture détaillée', '', 'def', now()),"
            " ('e4210000-0000-7000-8000-000000000103', 'e4210000-0000-7000-8000-0000000000c1', 'RAP0003',"
            "  'Relevé', '', NULL, NULL),"
            " ('e4210000-0000-7000-8000-000000000104', 'e4210000-0000-7000-8000-0000000000c2', 'AV01',"
            "  'Avoir', '', NULL, NULL);"));
        // Created after the inserts, so that the tree loads the seeded rows.
        frame = std::make_unique<TFrCollectionTest>(nullptr);
        // Set before CreateFrame, so that the layout of a test frame is not kept for later runs.
        frame->FNoSaveLayoutForm = true;
        frame->resize(1000, 700);
        frame->CreateFrame();
        // Qt reports a child widget as not visible while its window is hidden, so the isVisible
        // checks mean something only once the frame is shown.
        frame->show();
    }
    // Destroys the frame while the dossier is still there, then cleans the schema, then lets the
    // base class finish. The base call must stay last because the two steps before it need the
    // database.
    void TearDown() override {
        frame.reset();
        // db is null when the set-up stopped before opening it. IF EXISTS lets the same clean-up
        // run after tests that never created the trigger, and the trigger goes before the function
        // it depends on.
        if (db)
            ExecAdmin(QStringLiteral("DROP TRIGGER IF EXISTS refus_titre ON rapport;"
                                     "DROP FUNCTION IF EXISTS refus_titre();"));
        PgDossierTest::TearDown();
    }

    // Walks the whole tree and keeps the first node whose first column equals the title, or
    // returns null. Hidden nodes are found too, which the filter test relies on.
    TKvTreeNode *Noeud(const QString &ATitre) const {
        TKvTreeNode *r = nullptr;
        frame->TreeData()->ForEachNode([&](TKvTreeNode *n) {
            if (!r && n->text(0) == ATitre)
                r = n;
        });
        return r;
    }
    // The assertion leaves this helper only, not the calling test: with an unknown title the
    // failure is recorded and the test goes on with the focus unchanged.
    void Focus(const QString &ATitre) {
        TKvTreeNode *n = Noeud(ATitre);
        ASSERT_NE(n, nullptr) << ATitre.toStdString();
        frame->TreeData()->SetFocusedNode(n);
    }
    // Gives the first column of the first row as text. The marker for an empty result keeps "no
    // row" apart from a row holding an empty string.
    QString Scalaire(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune ligne>") : q->AsString(0);
    }
    QStringList Titres(const std::vector<TDataScript *> &AModeles) {
        QStringList r;
        for (const TDataScript *m : AModeles)
            r << m->Titre;
        return r;
    }
    // Refreshes the rules of the menu first, since the enabled states depend on the current focus,
    // then collects the enabled captions in index order. The bound must follow the number of
    // commands: an action at index 11 or above would go unseen.
    QStringList Actifs() {
        frame->ActualiserMenu();
        QStringList r;
        for (int i = 0; i < 11; ++i)
            if (frame->Action(i)->isEnabled())
                r << frame->Action(i)->text();
        return r;
    }

    QTemporaryDir dir;
    std::unique_ptr<TFrCollectionTest> frame;
};

// Goes from an application to a class to a model and checks how many commands open up at each
// level: two, three, then all eleven.
TEST_F(FrKvCollection, TheTreeItsCaptionAndWhatActsWithNothingFocused) {
    TKvTreeList *t = frame->TreeData();
    ASSERT_EQ(t->RootCount(), 2);
    EXPECT_EQ(t->Root(0)->text(0), QStringLiteral("Ventes"));
    // The caption counts reports, not nodes: the tree also holds two applications and three
    // classes.
    EXPECT_EQ(t->headerItem()->text(0), QStringLiteral("4 Rapports"));
    EXPECT_EQ(Noeud(QStringLiteral("Facture simple"))->text(1), QStringLiteral("RAP0001"));
    EXPECT_NE(Noeud(QStringLiteral("Vide")), nullptr) << "empty classes stay in the tree";
    // Relevé has neither stored contents nor a file name, so there is nothing to run and its model
    // is not enabled.
    EXPECT_FALSE(TFrKvCollection::ModeleDe(Noeud(QStringLiteral("Relevé")))->Enabled);

    Focus(QStringLiteral("Ventes"));
    EXPECT_FALSE(frame->GrpInfoRap()->isVisible());
    EXPECT_EQ(Actifs(),
              (QStringList{QStringLiteral("Tout sélectionner"), QStringLiteral("Tout désélectionner")}));
    EXPECT_FALSE(frame->btAjouter()->isEnabled());
    Focus(QStringLiteral("Factures"));
    EXPECT_EQ(Actifs().first(), QStringLiteral("Ajouter depuis des fichiers..."));
    EXPECT_EQ(Actifs().size(), 3);
    EXPECT_FALSE(frame->GrpInfoRap()->isVisible());

    // Ticking everything gives 4, not 9: the five application and class nodes are not counted.
    frame->ToutSelectionner(true);
    EXPECT_EQ(frame->GetCheckedCount(), 4);
    EXPECT_EQ(t->headerItem()->text(0), QStringLiteral("4 Rapports   (4 sélectionnés)"));
    frame->ToutSelectionner(false);
    EXPECT_EQ(t->headerItem()->text(0), QStringLiteral("4 Rapports"));

    // Focusing a model is what shows the information group and fills the editors; on the
    // application and the class above it stayed hidden.
    Focus(QStringLiteral("Relevé"));
    EXPECT_TRUE(frame->GrpInfoRap()->isVisible());
    EXPECT_EQ(frame->DataCle()->text(), QStringLiteral("RAP0003"));
    EXPECT_EQ(frame->LbBdd()->text(), QStringLiteral("Inexistant"));
    EXPECT_EQ(frame->InfoParams()->Id(), GuidCol("e4210000-0000-7000-8000-000000000103"));
    EXPECT_EQ(Actifs().size(), 11);
}

// Checks which models a command works on, then that a drag uses the same set and that both the
// tree and the rows follow the drop.
TEST_F(FrKvCollection, TickedModelsAreTheTargetsAndADropMovesThem) {
    TKvTreeList *t = frame->TreeData();
    Focus(QStringLiteral("Relevé"));
    // With nothing ticked, the focused model is the single target.
    EXPECT_EQ(Titres(frame->ItemsCibles()), QStringList{QStringLiteral("Relevé")});
    // Once something is ticked the focus no longer counts: Relevé is still focused but is not in
    // the list below.
    t->SetChecked(Noeud(QStringLiteral("Facture simple")), true);
    t->SetChecked(Noeud(QStringLiteral("Facture détaillée")), true);
    // The class's models run from last to first (the tree sorts them by title).
    EXPECT_EQ(Titres(frame->ItemsCibles()),
              (QStringList{QStringLiteral("Facture simple"), QStringLiteral("Facture détaillée")}));

    // The drag starts on Relevé, which is not ticked, yet it is the two ticked models that move;
    // Relevé is found under Factures afterwards.
    ASSERT_TRUE(t->BeginNodeDrag(Noeud(QStringLiteral("Relevé"))));
    EXPECT_FALSE(t->DragOverNode(Noeud(QStringLiteral("Achats")))) << "a model falls on a class or a model";
    // Dropping on a model means dropping into its class, here Avoirs.
    EXPECT_TRUE(t->DropOnNode(Noeud(QStringLiteral("Avoir"))));
    t->EndNodeDrag();
    EXPECT_EQ(frame->DragData(), nullptr);
    // One report was there and two were moved in: 1 + 2 = 3.
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM rapport WHERE codeclass_id = "
                                      "'e4210000-0000-7000-8000-0000000000c2'")),
              QStringLiteral("3"));
    EXPECT_EQ(Noeud(QStringLiteral("Relevé"))->parent()->text(0), QStringLiteral("Factures"));
    EXPECT_EQ(Noeud(QStringLiteral("Facture simple"))->parent()->text(0), QStringLiteral("Avoirs"));

    // A class dropped on its own application changes nothing; on another one it moves there.
    ASSERT_TRUE(t->BeginNodeDrag(Noeud(QStringLiteral("Avoirs"))));
    // Refused while dragging a class: its place is under an application, whereas a dragged model
    // was refused on an application above.
    EXPECT_FALSE(t->DragOverNode(Noeud(QStringLiteral("Relevé"))));
    EXPECT_TRUE(t->DropOnNode(Noeud(QStringLiteral("Ventes"))));
    t->EndNodeDrag();
    EXPECT_EQ(Noeud(QStringLiteral("Avoirs"))->parent()->text(0), QStringLiteral("Ventes"));
    ASSERT_TRUE(t->BeginNodeDrag(Noeud(QStringLiteral("Avoirs"))));
    EXPECT_TRUE(t->DropOnNode(Noeud(QStringLiteral("Achats"))));
    t->EndNodeDrag();
    EXPECT_EQ(Noeud(QStringLiteral("Avoirs"))->parent()->text(0), QStringLiteral("Achats"));
    // Reads the parent through a join, to show that the move was stored and not just drawn in the
    // tree.
    EXPECT_EQ(
        Scalaire(QStringLiteral("SELECT a.categorie FROM catapplication a JOIN catclasse c ON c.codeapp_id = "
                                "a.id WHERE c.id = 'e4210000-0000-7000-8000-0000000000c2'")),
        QStringLiteral("Achats"));
}

// Follows the number of reports down from 4 to 3 to 1, first by deleting the focused one, then by
// ticking a class.
TEST_F(FrKvCollection, DeletingTheFocusedModelFocusesItsClass) {
    Focus(QStringLiteral("Relevé"));
    {
        // Lives in its own block so that its answer No is gone before the next prompts object
        // takes over. The text ends at "Fichier : " because the seeded file name is empty.
        TScriptedPrompts prompts({TPromptResult::No});
        frame->SupprimerModeles();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Voulez-vous supprimer « Relevé » ?\nFichier : "));
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    }
    EXPECT_EQ(frame->Count(), 4);
    // Confirmed this time: the row, the count and the node must all go, and the focus must land on
    // the parent class rather than nowhere, which in turn hides the information group.
    TScriptedPrompts prompts({TPromptResult::Yes});
    frame->SupprimerModeles();
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM rapport")), QStringLiteral("3"));
    EXPECT_EQ(frame->Count(), 3);
    ASSERT_NE(frame->TreeData()->FocusedNode(), nullptr);
    EXPECT_EQ(frame->TreeData()->FocusedNode()->text(0), QStringLiteral("Factures"));
    EXPECT_FALSE(frame->GrpInfoRap()->isVisible());

    // Ticking the class ticks its reports. Factures has two left after the first deletion, hence
    // the plural question with the number 2, and Avoir is the one row that remains.
    frame->TreeData()->SetChecked(Noeud(QStringLiteral("Factures")), true);
    TScriptedPrompts deux({TPromptResult::Yes});
    frame->SupprimerModeles();
    EXPECT_EQ(deux.Asked()[0].Text, QStringLiteral("Voulez-vous supprimer les 2 rapports sélectionnés ?"));
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM rapport")), QStringLiteral("1"));
}

// Takes a file from disk to a stored report: title from the base name, key from the next free
// number, contents from the bytes of the file.
TEST_F(FrKvCollection, AddingAFileWithoutTitleNamesTheModelAfterTheFile) {
    const QString chemin = dir.filePath(QStringLiteral("ventes.fr3"));
    TRptReport().SaveToFile(chemin); // its parameters are read from it: a report of our format
    // A class has to be focused, since it is the one that receives the new model.
    Focus(QStringLiteral("Factures"));
    frame->fichiers = {chemin};
    // No answer is scripted because adding a readable report must not ask anything.
    TScriptedPrompts prompts;
    frame->AjouterDepuisFichiers();
    EXPECT_TRUE(prompts.Asked().isEmpty());
    ASSERT_NE(Noeud(QStringLiteral("ventes")), nullptr);
    EXPECT_EQ(frame->TreeData()->FocusedNode(), Noeud(QStringLiteral("ventes")));
    EXPECT_EQ(frame->Count(), 5);
    EXPECT_EQ(frame->TreeData()->headerItem()->text(0), QStringLiteral("5 Rapports"));
    // The keys RAP0001 to RAP0003 are taken in this class, so the new one is RAP0004, and the
    // stored length must equal the size of the file.
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT cle || ' ' || octet_length(contenu) FROM rapport WHERE titre = "
                                      "'ventes'")),
              QStringLiteral("RAP0004 %1").arg(QFileInfo(chemin).size()));
}

// Typing in the filter hides nodes without removing them, so the lookups by title still work and
// isHidden tells the result.
TEST_F(FrKvCollection, TheFilterMatchesPartOfATitleOrKeyAndHidesEmptyParents) {
    frame->edFiltre()->setText(QStringLiteral("détail"));
    EXPECT_FALSE(Noeud(QStringLiteral("Facture détaillée"))->isHidden());
    EXPECT_TRUE(Noeud(QStringLiteral("Facture simple"))->isHidden());
    // Hiding goes upwards: Avoirs has no matching report, and neither class-less matches nor other
    // reports keep Achats in view.
    EXPECT_TRUE(Noeud(QStringLiteral("Avoirs"))->isHidden());
    EXPECT_TRUE(Noeud(QStringLiteral("Achats"))->isHidden());
    // Holds a zero, not the letter o, so the title Avoir cannot match and the hit can come only
    // from the key AV01.
    frame->edFiltre()->setText(QStringLiteral("av0"));
    EXPECT_FALSE(Noeud(QStringLiteral("Avoir"))->isHidden()) << "keys match in any case";
    EXPECT_TRUE(Noeud(QStringLiteral("Factures"))->isHidden());
    frame->ToutSelectionner(true);
    EXPECT_EQ(frame->GetCheckedCount(), 1) << "only visible models are ticked";
    frame->edFiltre()->clear();
    int caches = 0;
    // An empty filter has to bring back all the nodes, including the class Vide, which no filter
    // text above could match.
    frame->TreeData()->ForEachNode([&](TKvTreeNode *n) { caches += n->isHidden() ? 1 : 0; });
    EXPECT_EQ(caches, 0);
}

// Runs the copy on one model, then on a class with a refusal, then as a move with a consent. The
// argument of CopierVersDossier is false for a copy and true for a move.
TEST_F(FrKvCollection, CopyingContentsAsksOnceAndSkipsModelsWithoutContent) {
    // One model without content: the dialog, then nothing written.
    Focus(QStringLiteral("Relevé"));
    // The destination is answered, so the missing file below is due to the model having no
    // contents and not to a cancelled dialog.
    frame->destination = dir.filePath(QStringLiteral("releve.fr3"));
    frame->CopierVersDossier(false);
    EXPECT_EQ(frame->dialogues, QStringList{QStringLiteral("enregistrer ")});
    EXPECT_FALSE(QFile::exists(frame->destination));

    // Several: models without content are skipped; the replace question is asked once.
    frame->dialogues.clear();
    frame->dossier = dir.path();
    // Gives the reports a file name, which names the copies in the folder. The update goes round
    // the frame, so Refresh is needed for its models to see it.
    db->ExecuteDirect(QStringLiteral("UPDATE rapport SET fichier = titre || '.fr3'"));
    frame->Refresh();
    // Puts two files in the way with known contents, so that a refusal and a replacement can be
    // told apart by reading them back.
    for (const char *t : {"Facture simple.fr3", "Facture détaillée.fr3"}) {
        QFile f(dir.filePath(QString::fromUtf8(t)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ancien");
    }
    // Selects three reports, of which Relevé has no contents. With several targets the frame asks
    // for a folder instead of a file.
    frame->TreeData()->SetChecked(Noeud(QStringLiteral("Factures")), true);
    TScriptedPrompts prompts({TPromptResult::No});
    frame->CopierVersDossier(false);
    EXPECT_EQ(frame->dialogues,
              QStringList{QStringLiteral("Veuillez sélectionner le dossier de destination :")});
    // Two files are in the way but one question is asked for the whole batch.
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Des fichiers existent déjà dans la destination. Les remplacer ?"));
    QFile f(dir.filePath(QStringLiteral("Facture simple.fr3")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ancien"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Relevé.fr3"))));

    TScriptedPrompts oui({TPromptResult::Yes});
    // Ticks the class again so that the move has its targets, whatever the refused copy left
    // ticked.
    frame->TreeData()->SetChecked(Noeud(QStringLiteral("Factures")), true);
    frame->CopierVersDossier(true);
    EXPECT_EQ(oui.Asked().size(), 1);
    QFile g(dir.filePath(QStringLiteral("Facture détaillée.fr3")));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // These are the seeded contents of RAP0002, which replace "ancien" after the Yes.
    EXPECT_EQ(g.readAll(), QByteArray("def"));
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM rapport WHERE contenu IS NOT NULL")),
              QStringLiteral("0"))
        << "moving clears the stored contents";
}

// A move clears the stored contents, so it must do so only once the file is written; otherwise a
// failed write would lose the report.
TEST_F(FrKvCollection, AFileThatCannotBeWrittenIsNamedAndTheModelStaysAsItWas) {
    Focus(QStringLiteral("Facture simple"));
    // The destination is a folder: nothing can be written there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("occupe.fr3")));
    frame->destination = dir.filePath(QStringLiteral("occupe.fr3"));
    // A Yes is ready in case the existing path raises the replace question, so that the copy gets
    // as far as the write.
    TScriptedPrompts prompts({TPromptResult::Yes});
    try {
        frame->CopierVersDossier(true);
        ADD_FAILURE() << "the copy cannot succeed";
    } catch (const std::exception &e) {
        // The path in the message tells the user which file failed.
        EXPECT_TRUE(MessageException(e).contains(frame->destination));
    }
    // Expected ":3" is an empty file name, the colon and the three bytes of "abc". Had the
    // contents been cleared, the concatenation with NULL would give NULL instead.
    EXPECT_EQ(
        Scalaire(QStringLiteral("SELECT fichier || ':' || octet_length(contenu) FROM rapport WHERE cle = "
                                "'RAP0001'")),
        QStringLiteral(":3"));
    // The model in memory must match the row: no file name kept from the failed move.
    EXPECT_TRUE(frame->ModeleCourant()->Fichier.isEmpty());
}

// Tries a key held by another report, then an empty one; both must end on the next free number
// after RAP0003.
TEST_F(FrKvCollection, ATakenOrEmptyKeyIsReplacedWithAWarning) {
    Focus(QStringLiteral("Relevé"));
    for (const char *cle : {"RAP0001", ""}) {
        TScriptedPrompts prompts({TPromptResult::OK});
        frame->DataCle()->setText(QString::fromUtf8(cle));
        // Qt sends this signal when the user leaves the field or presses Enter, not on setText, so
        // it is sent by hand to start the check.
        emit frame->DataCle()->editingFinished();
        ASSERT_EQ(prompts.Asked().size(), 1) << cle;
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral(
                      "Attention ! La clé existe déjà ou est vide.\nLe prochain numéro libre est proposé."));
        // The second turn proposes RAP0004 again: the first proposal belongs to this same model
        // and has not been saved.
        EXPECT_EQ(frame->DataCle()->text(), QStringLiteral("RAP0004"));
        EXPECT_TRUE(frame->ModeleCourant()->FAutoCle);
    }
    // The key column of the tree changes at once, before the model is saved just below.
    EXPECT_EQ(Noeud(QStringLiteral("Relevé"))->text(1), QStringLiteral("RAP0004"));
    ASSERT_TRUE(frame->EnregistrerCourant());
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT cle FROM rapport WHERE titre = 'Relevé'")),
              QStringLiteral("RAP0004"));
}

// A failed save must not let the user leave the model, either by focusing another one or by
// closing the window, until the value is corrected.
TEST_F(FrKvCollection, AModelTheDatabaseRefusesKeepsTheFocusAndTheWindow) {
    // Refuses a single title and lets other updates through, so the later correction can be saved.
    // TearDown drops both objects.
    ExecAdmin(QStringLiteral(
        "CREATE FUNCTION refus_titre() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.titre = 'REFUS' "
        "THEN "
        "RAISE EXCEPTION 'titre refusé'; END IF; RETURN NEW; END $$;"
        "CREATE TRIGGER refus_titre BEFORE UPDATE ON rapport FOR EACH ROW EXECUTE FUNCTION refus_titre();"));
    Focus(QStringLiteral("Relevé"));
    frame->DataTitre()->setEditText(QStringLiteral("REFUS"));
    // The caption follows the title while it is typed, so from here on the node is found under the
    // refused title.
    EXPECT_EQ(Noeud(QStringLiteral("REFUS")), frame->TreeData()->FocusedNode());
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        // Moving the focus triggers the save of the model being left. The database refuses it, the
        // error is shown and the focus goes back.
        Focus(QStringLiteral("Avoir"));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_TRUE(prompts.Asked()[0].Text.startsWith(QStringLiteral("Enregistrement impossible : ")));
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("titre refusé")));
        EXPECT_EQ(frame->TreeData()->FocusedNode(), Noeud(QStringLiteral("REFUS")));
    }
    TScriptedPrompts prompts({TPromptResult::OK});
    // Starts from caFree so that caNone can only come from BoutonCancel.
    TCloseAction action = caFree;
    frame->BoutonCancel(action);
    EXPECT_EQ(action, caNone);
    EXPECT_TRUE(frame->InfoParams()->flgError);
    frame->DataTitre()->setEditText(QStringLiteral("Relevé mensuel"));
    // The variable still holds caNone from the refused attempt, so caFree here shows that the
    // method sets it again once the save succeeds.
    frame->BoutonCancel(action);
    EXPECT_EQ(action, caFree);
    EXPECT_FALSE(frame->InfoParams()->flgError);
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM rapport WHERE titre = 'Relevé mensuel'")),
              QStringLiteral("1"));
}

// Turns the frame into a picker and checks that the ways to change a model are closed while the
// main button still works.
TEST_F(FrKvCollection, ThePickerIsReadOnlyAndStillRunsTheModel) {
    frame->ModeChoix();
    Focus(QStringLiteral("Relevé"));
    EXPECT_EQ(frame->btEditer()->text(), QStringLiteral("Exécuter"));
    EXPECT_FALSE(frame->btAjouter()->isVisible());
    EXPECT_FALSE(frame->btSupprimer()->isVisible());
    EXPECT_FALSE(frame->btActions()->isVisible());
    EXPECT_FALSE(frame->btNouvelleCle()->isVisible());
    EXPECT_TRUE(frame->DataCle()->isReadOnly());
    EXPECT_TRUE(frame->DataFichier()->isReadOnly());
    EXPECT_FALSE(frame->TreeData()->BeginNodeDrag(Noeud(QStringLiteral("Relevé"))));
    EXPECT_FALSE(frame->Table()->Navigator().Visible);
    // Leads to the overridden EditerModele, which counts the call: the caption differs in picker
    // mode but the path is the same.
    frame->btEditer()->click();
    EXPECT_EQ(frame->editions, 1);
}

// Follows a typed parameter name from the cell to the proposed type, title and value, and then to
// the stored row.
TEST_F(FrKvCollection, TheParametersGridProposesTypeTitleAndValueFromATypedName) {
    Focus(QStringLiteral("Relevé"));
    TGridTableView *g = frame->Table();
    ASSERT_TRUE(g->AppendRow());
    const int r = g->FocusedRecordIndex();
    g->DataController()->SetValue(r, TFrKvCollection::colPARAM, QStringLiteral("datedeb"));
    // The value was put straight into the data, without an edit in the cell, so the handler is
    // called directly to run the proposals.
    g->OnEditValueChanged(g, g->Columns(TFrKvCollection::colPARAM), r, QVariant());
    EXPECT_EQ(g->DataController()->Value(r, TFrKvCollection::colPARAM).toString(), QStringLiteral("DATEDEB"));
    EXPECT_EQ(g->DataController()->Value(r, TFrKvCollection::colINDEX).toInt(), 3);
    EXPECT_EQ(g->DataController()->Value(r, TFrKvCollection::colTITRE).toString(),
              QStringLiteral("Période du :"));
    // The proposed value is checked for being filled in, not for its exact text.
    EXPECT_FALSE(g->DataController()->Value(r, TFrKvCollection::colVALEUR).toString().isEmpty());
    ASSERT_TRUE(frame->EnregistrerCourant());
    // The type 3 shown in colINDEX is what typex receives, and the name is stored in capitals.
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT param || ' ' || typex FROM listparamrap")),
              QStringLiteral("DATEDEB 3"));
}

} // namespace
