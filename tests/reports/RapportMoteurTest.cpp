// The program's report engine over a real dossier: models loaded from their content, the report
// variables and the "NAME=value" lines, the output channels (preview, CSV, pages prepared for one
// print job), the entered values stored whatever the outcome, the refusals while the designer is
// open, the designer's save into the model or under another name, and the report function.

#include "reports/RapportMoteur.h"
#include "data/KvPgSql.h"
#include "reports/DataScriptRapport.h"
#include "reports/RapportParametres.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgDataBase.h"
#include "kit/Kv7PrintGrid.h"
#include "kit/Kv7PropertiesStore.h"
#include "kit/KvRptConcepteur.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportOutputs.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The three ids share the prefix f2000000-, by which SetUp deletes the rows of earlier runs; a new
// test model should keep it. ModeleVide is never given content.
const TGUID ModeleA = TextToGuid(QStringLiteral("f2000000-0000-7000-8000-000000000001"));
const TGUID ModeleB = TextToGuid(QStringLiteral("f2000000-0000-7000-8000-000000000002"));
const TGUID ModeleVide = TextToGuid(QStringLiteral("f2000000-0000-7000-8000-000000000003"));

// A report of one title band holding one text.
std::unique_ptr<TRptReport> RapportTexte(const QString &ATexte, const QString &AFormat = QString()) {
    // The report lives on the heap, so the reference r stays valid when the pointer is returned to
    // the caller.
    auto rp = std::make_unique<TRptReport>();
    TRptReport &r = *rp;
    TRptObject &page = r.AddPage(QStringLiteral("Page1"));
    page.SetNum(QStringLiteral("PaperHeight"), 40);
    TRptObject &titre = page.Add(RptKind::ReportTitle, QStringLiteral("Titre"));
    titre.SetNum(QStringLiteral("Height"), 6);
    TRptObject &t = titre.Add(RptKind::Text, QStringLiteral("Memo"));
    t.SetProp(QStringLiteral("Text"), ATexte);
    t.SetNum(QStringLiteral("Width"), 150);
    t.SetNum(QStringLiteral("Height"), 5);
    // Without a format the property is not set at all, rather than set to an empty text.
    if (!AFormat.isEmpty())
        t.SetProp(QStringLiteral("DisplayFormat"), AFormat);
    return rp;
}

// The tests run the engine without a preview window: the preview function is replaced by one that
// collects the prepared pages and their titles, and the pages are then read as CSV text. A model
// is filled with Stocker before it is run, since SetUp inserts rows without content.
class RapportMoteur : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // The base SetUp may have skipped or failed without stopping this one, and db is needed
        // next.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The id is cast to text because LIKE does not apply to a uuid. Model A has two stored
        // parameters, "stocké" and "ancienne", so that a test can tell a stored value from one
        // given for the run.
        db->ExecuteDirect(QStringLiteral(
            "DELETE FROM rapport WHERE id::text LIKE 'f2000000-%';"
            "INSERT INTO rapport (id, codeclass_id, cle, titre) VALUES"
            " ('f2000000-0000-7000-8000-000000000001', '01a052fd-9b9d-7fdb-a471-2ab2947bebee', 'T-1', "
            "'Modèle A'),"
            " ('f2000000-0000-7000-8000-000000000002', '01a052fd-9b9d-7fdb-a471-2ab2947bebee', 'T-2', "
            "'Modèle B'),"
            " ('f2000000-0000-7000-8000-000000000003', '01a052fd-9b9d-7fdb-a471-2ab2947bebee', 'T-3', "
            "'Vide');"
            "INSERT INTO listparamrap (coderap_id, typex, param, titre, valeur) VALUES"
            " ('f2000000-0000-7000-8000-000000000001', 2, 'CODETEMPFACT', '', 'stocké'),"
            " ('f2000000-0000-7000-8000-000000000001', 2, 'REMARQUE', 'Remarque', 'ancienne')"));
        apercuAvant = ApercuRapport();
        // The pages are copied, so they can be examined after the run. The lambda holds this
        // fixture, hence the restoration in TearDown.
        ApercuRapport() = [this](const TRptPreparedPages &p, const QString &t, QWidget *) {
            Apercus.push_back(p);
            Titres << t;
        };
    }
    void TearDown() override {
        // Concepteur() is null in tests that never opened the designer; an open window is hidden
        // before the dossier is taken down.
        if (moteur.Concepteur())
            moteur.Concepteur()->hide();
        ApercuRapport() = apercuAvant;
        PgDossierTest::TearDown();
    }
    // The report goes through its bytes before it is stored, so a model in the database holds just
    // what the saved format can carry, and the caller's report is left untouched.
    void Stocker(const TGUID &AId, const std::unique_ptr<TRptReport> &AReport) {
        TDataScriptRap m;
        m.CreateFromId(AId);
        TRptReport copie;
        copie.LoadFromBytes(AReport->SaveToBytes());
        m.EnregistrerModele(copie);
    }
    // A column name cannot be a bound parameter, so AColonne is put into the SQL text as it
    // stands: pass a literal name only. The id is bound, and the row read is the one of REMARQUE.
    QString Lire(const TGUID &AId, const QString &AColonne) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT %1 FROM listparamrap WHERE coderap_id = :id AND param = 'REMARQUE'")
                .arg(AColonne),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
        q->Execute();
        return q->AsString(0);
    }
    static QString Csv(const TRptPreparedPages &APages) { return QString::fromUtf8(RptCsvBytes(APages)); }

    TRapportMoteur moteur;
    std::vector<TRptPreparedPages> Apercus;
    QStringList Titres;
    QTemporaryDir dir;
    TApercuRapport apercuAvant;
};

TEST_F(RapportMoteur, AModelWithoutFileOrContentIsRefusedByEveryChannel) {
    const QString attendu = QStringLiteral("Le rapport « Vide » n'a ni contenu en base ni fichier.");
    // A CSV file name is passed on each channel, so that the export is refused for its empty model
    // and not for a missing name.
    for (TRapportCanal canal : {rcApercu, rcImpression, rcExportCsv, rcPreparationImpression}) {
        try {
            moteur.Executer(ModeleVide, nullptr, nullptr, canal, false, dir.filePath(QStringLiteral("x.csv")),
                            false);
            ADD_FAILURE() << canal;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), attendu) << canal;
        }
    }
    EXPECT_THROW(moteur.Apercu(ModeleVide), Exception);
    // ChargerRapport reports the same lack by returning false instead of throwing, and still
    // leaves the model as the current one, which is how its title can be read next.
    EXPECT_FALSE(moteur.ChargerRapport(ModeleVide));
    EXPECT_EQ(moteur.Courant()->Titre, QStringLiteral("Vide"));
    try {
        // A new id matches no row, which is a different refusal from a row without content and has
        // its own message.
        moteur.Apercu(TGUID::New());
        ADD_FAILURE() << "a vanished model";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le modèle demandé n'existe plus (Rapports)."));
    }
    EXPECT_TRUE(Apercus.empty());
}

TEST_F(RapportMoteur, VariablesLinesAndTheCsvChannel) {
    Stocker(ModeleA,
            RapportTexte(QStringLiteral("[<NUMRAP>]|[<CODETEMPFACT>]|[<REMARQUE>]|[<UTILISATEUR>]")));
    // The line given for the run wins over the stored "stocké", REMARQUE keeps its stored value,
    // and NUMRAP prints the model's cle, T-1. The user name depends on the session, so the
    // comparison stops before it.
    moteur.Executer(ModeleA, QString(), {QStringLiteral("CODETEMPFACT=abc-1")}, rcApercu, false, QString(),
                    false);
    ASSERT_EQ(Apercus.size(), 1u);
    EXPECT_EQ(Titres.value(0), QStringLiteral("Modèle A"));
    EXPECT_TRUE(Csv(Apercus[0]).startsWith(QStringLiteral("T-1|abc-1|ancienne|")))
        << Csv(Apercus[0]).toStdString();

    // CSV: the file named is replaced, cells split by ";", numbers written plainly.
    Stocker(ModeleB, RapportTexte(QStringLiteral("[1234567.891]"), QStringLiteral("#,0.00")));
    const QString csv = dir.filePath(QStringLiteral("ventes.csv"));
    {
        // The inner block closes the file, and so flushes it, before the export replaces it. The
        // old text is longer than the new one, so a file overwritten without being cut would show
        // its tail.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ancien contenu qui doit disparaître;;;;;;;;;;;;;\r\n");
    }
    moteur.Executer(ModeleB, QString(), {}, rcExportCsv, false, csv, false);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes are compared whole: three decimals and no thousands separator, although the
    // model's format is #,0.00, and nothing before or after the single row.
    EXPECT_EQ(f.readAll(), QByteArray("1234567.891\r\n"));
    // The CSV run leaves the pages of the loaded report at endless height, so that rows are not
    // cut by page ends.
    for (TRptObject *p : moteur.Report().Pages())
        EXPECT_TRUE(p->Flag("EndlessHeight"));
    // The empty name is refused with an exception, although the same model has just been exported
    // successfully.
    try {
        moteur.Executer(ModeleB, QString(), {}, rcExportCsv, false, QString(), false);
        ADD_FAILURE() << "no file name";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Fichier d'export CSV non précisé."));
    }
    // A preview keeps the display format.
    moteur.Executer(ModeleB, QString(), {}, rcApercu, false, QString(), false);
    // The same value is now rounded to two decimals by the format. The thousands separator may be
    // a space or a comma, so both are accepted.
    EXPECT_TRUE(Csv(Apercus.back()).startsWith(QStringLiteral("1 234 567.89")) ||
                Csv(Apercus.back()).startsWith(QStringLiteral("1,234,567.89")))
        << Csv(Apercus.back()).toStdString();
}

TEST_F(RapportMoteur, PreparedModelsAppendOrStartAgain) {
    Stocker(ModeleA, RapportTexte(QStringLiteral("Premier")));
    Stocker(ModeleB, RapportTexte(QStringLiteral("Second")));
    // The last argument decides between the two behaviours: false starts a new set of pages, true
    // adds to the pages already prepared.
    moteur.Executer(ModeleA, QString(), {}, rcPreparationImpression, false, QString(), false);
    moteur.Executer(ModeleB, QString(), {}, rcPreparationImpression, true, QString(), true);
    ASSERT_EQ(moteur.Prepared().size(), 2u);
    // The braces wrap one page into a set of pages, so each page can be checked alone and in
    // order.
    EXPECT_TRUE(Csv({moteur.Prepared()[0]}).startsWith(QStringLiteral("Premier")));
    EXPECT_TRUE(Csv({moteur.Prepared()[1]}).startsWith(QStringLiteral("Second")));
    // The print job keeps the title of the model that started it, though model B was prepared
    // after it.
    EXPECT_EQ(moteur.PrintOptions().Title, QStringLiteral("Modèle A"));
    EXPECT_TRUE(moteur.PrintOptions().ShowDialog);
    // With false again, both earlier pages are dropped: one page is left, and it comes from model
    // B.
    moteur.Executer(ModeleB, QString(), {}, rcPreparationImpression, false, QString(), false);
    ASSERT_EQ(moteur.Prepared().size(), 1u);
    EXPECT_TRUE(Csv(moteur.Prepared()).startsWith(QStringLiteral("Second")));
}

TEST_F(RapportMoteur, EnteredValuesAreStoredEvenWhenThePreparationFails) {
    // The division by zero makes the preparation fail for certain, after the model itself has
    // loaded correctly.
    Stocker(ModeleA, RapportTexte(QStringLiteral("[<REMARQUE>] [1/0]")));
    TLayoutControl layout;
    TLayoutGroup *groupe = layout.Root()->AddGroup(QStringLiteral("GParams"), QStringLiteral("Paramètres"));
    Tkv7PropertiesStore store{nullptr};
    // The parameters hold on to the group, the layout and the store, which are declared first and
    // therefore destroyed after them.
    TRapportParametres params(groupe, &layout, &store, QString(), nullptr);
    // This has the same name and type, 2, as the row inserted by SetUp, whose value is still
    // "ancienne".
    params.Ajouter(TDataParamRap{TGUID(), 2, QStringLiteral("REMARQUE"), QStringLiteral("Remarque"),
                                 QStringLiteral("nouvelle")});
    try {
        moteur.Executer(ModeleA, &params, nullptr, rcPreparationImpression, false, QString(), false);
        ADD_FAILURE() << "a division by zero was prepared";
    } catch (const Exception &e) {
        // The message names the model and not the division, so the caller sees which report could
        // not be prepared.
        EXPECT_EQ(e.Message(), QStringLiteral("Préparation de l'impression impossible : Modèle A"));
    }
    // The new value has to be both in the database row and in the loaded model, or the next run
    // from either would bring "ancienne" back.
    EXPECT_EQ(Lire(ModeleA, QStringLiteral("valeur")), QStringLiteral("nouvelle"));
    // The index returned by FindParam is used directly; this holds because SetUp gives model A the
    // parameter REMARQUE.
    EXPECT_EQ(moteur.Courant()->Param[size_t(moteur.Courant()->FindParam(QStringLiteral("REMARQUE")))].Valeur,
              QStringLiteral("nouvelle"));
}

TEST_F(RapportMoteur, TheOpenDesignerRefusesRunsAndOtherModels) {
    Stocker(ModeleA, RapportTexte(QStringLiteral("A")));
    moteur.ConcevoirRapport(ModeleA);
    ASSERT_TRUE(moteur.ConcepteurOuvert());
    // Opening the designer already gives the report the stored parameter values, before any run.
    EXPECT_EQ(moteur.Report().Variable(QStringLiteral("REMARQUE")), QStringLiteral("ancienne"));
    // Two answers for two refusals: Apercu and ConcevoirRapport tell the user and return, while
    // Executer throws to its caller.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
    moteur.Apercu(ModeleA);
    moteur.ConcevoirRapport(ModeleB);
    try {
        moteur.Executer(ModeleA, QString(), {}, rcApercu, false, QString(), false);
        ADD_FAILURE() << "a run while designing";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Fermez le concepteur d'états avant d'exécuter un rapport."));
    }
    // Exactly two prompts, so the refused Executer opened no message of its own.
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Fermez le concepteur d'états avant de lancer un aperçu."));
    EXPECT_EQ(
        prompts.Asked()[1].Text,
        QStringLiteral("Le concepteur d'états est déjà ouvert : fermez-le avant d'éditer un autre rapport."));
    EXPECT_TRUE(Apercus.empty());
    EXPECT_EQ(moteur.Courant()->Id, ModeleA) << "the model designed stays loaded";
}

// The designer and the preview of a model print the session's variables as a run does: the
// delivered models name the dossier in their titles.
TEST_F(RapportMoteur, TheDesignerAndThePreviewKnowTheSessionsVariables) {
    Stocker(ModeleA, RapportTexte(QStringLiteral("[<NUMRAP>]|[<UTILISATEUR>]|[<DOSSIER>]|[<REMARQUE>]")));
    moteur.Apercu(ModeleA);
    ASSERT_EQ(Apercus.size(), 1u);
    // The user and the dossier vary with the session, so only the known first and last values are
    // compared.
    EXPECT_TRUE(Csv(Apercus[0]).startsWith(QStringLiteral("T-1|"))) << Csv(Apercus[0]).toStdString();
    EXPECT_TRUE(Csv(Apercus[0]).contains(QStringLiteral("|ancienne"))) << Csv(Apercus[0]).toStdString();

    moteur.ConcevoirRapport(ModeleA);
    ASSERT_TRUE(moteur.ConcepteurOuvert());
    for (const char *nom : {"DOSSIER", "UTILISATEUR", "NUMRAP"})
        EXPECT_TRUE(moteur.Report().HasVariable(QString::fromLatin1(nom))) << nom;
    // NUMRAP comes from the model designed and not from the session, so its value is known here.
    EXPECT_EQ(moteur.Report().Variable(QStringLiteral("NUMRAP")), QStringLiteral("T-1"));
    // The designer's own preview prepares the report it shows: every variable it names is known.
    TRptEngine e(moteur.Report());
    // This engine works directly on the designer's report, without Executer or Apercu to fill in
    // variables, so it depends on what ConcevoirRapport has already set.
    EXPECT_NO_THROW(e.PrepareReport());
    EXPECT_TRUE(QString::fromUtf8(RptCsvBytes(e.Prepared())).startsWith(QStringLiteral("T-1|")));
}

TEST_F(RapportMoteur, TheDesignerSavesIntoTheModelOrUnderAnotherName) {
    // The file is named in the model's row but not created, so the model has neither content nor a
    // file on disk when the designer opens.
    TDataScriptRap m;
    m.CreateFromId(ModeleA);
    m.Fichier = dir.filePath(QStringLiteral("Modele.fr3"));
    m.SaveDataItemToDataBase();
    moteur.ConcevoirRapport(ModeleA);
    EXPECT_EQ(moteur.Report().FileName, m.Fichier)
        << "a model without content designs a new report for its file";
    QList<TGUID> enregistres;
    // The callback tells the two kinds of save apart: it is called with the id when the model is
    // written, and not when the report goes elsewhere.
    moteur.OnRapportEnregistre = [&](const TGUID &AId) { enregistres << AId; };

    // The reference is used again after the window is closed and reopened, so the engine has to
    // keep the same designer object.
    TKvRptConcepteur &c = *moteur.Concepteur();
    // Ajouter leaves the new object selected, so the SetPropriete that follows applies to it. The
    // objects are numbered by kind, hence MasterData1 and Text1 below.
    c.Ajouter(RptKind::MasterData);
    // The height is typed with a decimal comma and must be read back as the number 12.5.
    c.SetPropriete(QStringLiteral("Height"), QStringLiteral("12,5"));
    c.Ajouter(RptKind::Text);
    c.SetPropriete(QStringLiteral("Text"), QStringLiteral("Bonjour"));
    moteur.Report().FileName = dir.filePath(QStringLiteral("MODELE.FR3")); // names compared without case
    // No prompt is scripted yet: the file name still matches the model's apart from its case, so
    // the save goes to the model without asking.
    EXPECT_TRUE(c.Enregistrer());
    EXPECT_EQ(enregistres, QList<TGUID>{ModeleA});
    EXPECT_FALSE(c.Modifie());
    // A second object is read from the database, so the checks bear on what was stored and not on
    // what the engine holds in memory.
    TDataScriptRap relu;
    relu.CreateFromId(ModeleA);
    // The save wrote both places: the content in the row and the file on disk.
    EXPECT_EQ(relu.CodeExistanceFichier, FSC_BOTH);
    TRptReport r;
    ASSERT_TRUE(relu.LoadFastReport(r));
    ASSERT_NE(r.Find(QStringLiteral("Text1")), nullptr);
    EXPECT_EQ(r.Find(QStringLiteral("Text1"))->Prop(QStringLiteral("Text")), QStringLiteral("Bonjour"));
    EXPECT_EQ(r.Find(QStringLiteral("MasterData1"))->Num(QStringLiteral("Height")), 12.5);

    // Another file name: saved where the user chooses, and the model is left.
    const QString autre = dir.filePath(QStringLiteral("autre.fr3"));
    c.SetPropriete(QStringLiteral("Text"), QStringLiteral("Ailleurs"));
    // Selecting nothing means the report itself, which is where FileName belongs; the text box was
    // still selected until now.
    c.Selectionner(nullptr);
    c.SetPropriete(QStringLiteral("FileName"), dir.filePath(QStringLiteral("change.fr3")));
    TScriptedPrompts prompts;
    // The answers are queued before the save: OK, then the path to write to.
    prompts.Add(TPromptResult::OK);
    prompts.AddText(autre);
    EXPECT_TRUE(c.Enregistrer());
    // The engine no longer has a current model, so a later save cannot fall back into model A. The
    // list of saved ids also stays at one entry.
    EXPECT_EQ(moteur.Courant(), nullptr);
    EXPECT_EQ(enregistres.size(), 1);
    // The report takes the path chosen in the prompt, not change.fr3, which only served to differ
    // from the model's file.
    EXPECT_EQ(moteur.Report().FileName, autre);
    TRptReport ailleurs;
    ailleurs.LoadFromFile(autre);
    EXPECT_EQ(ailleurs.Find(QStringLiteral("Text1"))->Prop(QStringLiteral("Text")),
              QStringLiteral("Ailleurs"));
    // Model A is read again to show that it still holds "Bonjour" while the other file holds
    // "Ailleurs".
    relu.CreateFromId(ModeleA);
    ASSERT_TRUE(relu.LoadFastReport(r));
    EXPECT_EQ(r.Find(QStringLiteral("Text1"))->Prop(QStringLiteral("Text")), QStringLiteral("Bonjour"));

    // Reopened from the file, the designer shows what was saved.
    c.close();
    // Opened without a model, the designer starts with a report that has no pages, so what is
    // found after OuvrirFichier can only come from the file.
    moteur.OuvrirConcepteur();
    EXPECT_EQ(moteur.Report().Pages().size(), 0u) << "a blank report";
    prompts.Add(TPromptResult::OK);
    prompts.AddText(autre);
    ASSERT_TRUE(c.OuvrirFichier());
    // The band must be found in the report, the structure tree must have an entry under its root,
    // and the source text must hold the saved wording: the three views follow the opened file.
    EXPECT_NE(moteur.Report().Find(QStringLiteral("MasterData1")), nullptr);
    EXPECT_GE(c.Structure()->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(c.Source()->toPlainText().contains(QStringLiteral("Ailleurs")));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// The property list names the properties in French; a value typed in the list reaches the
// property the report file knows.
TEST_F(RapportMoteur, TheDesignersPropertiesReadInFrench) {
    Stocker(ModeleA, RapportTexte(QStringLiteral("A")));
    moteur.ConcevoirRapport(ModeleA);
    TKvRptConcepteur &c = *moteur.Concepteur();
    // With nothing selected, the list shows the properties of the report itself.
    c.Selectionner(nullptr);
    QTableWidget *t = c.Proprietes();
    QStringList libelles;
    // Stays at -1 if the label is not found, which the ASSERT below turns into a stop before the
    // row is used.
    int deuxPasses = -1;
    for (int i = 0; i < t->rowCount(); ++i) {
        libelles << t->item(i, 0)->text();
        if (t->item(i, 0)->text() == QStringLiteral("Deux passes"))
            deuxPasses = i;
    }
    // The whole list is compared, so an added, renamed or moved property fails here as well.
    EXPECT_EQ(libelles, (QStringList{QStringLiteral("Nom"), QStringLiteral("Description"),
                                     QStringLiteral("Deux passes"), QStringLiteral("Fichier")}));
    ASSERT_GE(deuxPasses, 0);
    // Changing the item's text makes QTableWidget emit the same change signal as a finished edit,
    // so this goes the way of a value typed by the user.
    t->item(deuxPasses, 1)->setText(QStringLiteral("1"));
    EXPECT_TRUE(moteur.Report().TwoPasses);
}

TEST_F(RapportMoteur, AFailingSaveKeepsTheDesignerOpenWithAnError) {
    // The model's file is a folder: the report cannot be written there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dossier.fr3")));
    TDataScriptRap m;
    m.CreateFromId(ModeleA);
    m.Fichier = dir.filePath(QStringLiteral("dossier.fr3"));
    m.SaveDataItemToDataBase();
    moteur.ConcevoirRapport(ModeleA);
    // The list must stay empty: the callback announces successful saves only.
    QList<TGUID> enregistres;
    moteur.OnRapportEnregistre = [&](const TGUID &AId) { enregistres << AId; };
    TScriptedPrompts prompts({TPromptResult::OK});
    // The save is called directly on the engine. It returns false after showing one error prompt,
    // and lets no exception out.
    EXPECT_FALSE(moteur.EnregistrerDepuisConcepteur(moteur.Report(), false));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[0].Text.startsWith(QStringLiteral("Enregistrement du rapport impossible : ")))
        << prompts.Asked()[0].Text.toStdString();
    EXPECT_TRUE(enregistres.isEmpty());
    // The designer stays open and the model stays current, so the work is not lost and the save
    // can be tried again.
    EXPECT_TRUE(moteur.ConcepteurOuvert());
    EXPECT_NE(moteur.Courant(), nullptr);
}

TEST_F(RapportMoteur, MontantLettreWritesAmountsInWords) {
    // The name is written here with a small first letter and in the report below with a capital:
    // both reach the same function.
    EXPECT_EQ(TRapportMoteur::AppelFonction(QStringLiteral("montantLettre"),
                                            {TPsValue(1250.5), TPsValue(QStringLiteral("DINARS "))})
                  .ToStr(),
              AmountToWords(1250.5, QStringLiteral("DINARS ")));
    // The whole part is written in words and the cents in digits: 1250.5 gives 1250 and then 50
    // CTS, not 5.
    EXPECT_EQ(AmountToWords(1250.5, QStringLiteral("DINARS ")),
              QStringLiteral("MILLE DEUX CENT CINQUANTE DINARS 50 CTS"));
    // An unknown name yields a null value instead of an exception.
    EXPECT_EQ(TRapportMoteur::AppelFonction(QStringLiteral("Inconnue"), {}).Type(), TPsType::Null);
    // Offered to every report's expressions.
    Stocker(ModeleB, RapportTexte(QStringLiteral("[MontantLettre(19, 'DA')]")));
    // 19 has no cents, so the text starts with the number and the currency: DIX-NEUF DA.
    moteur.Executer(ModeleB, QString(), {}, rcApercu, false, QString(), false);
    ASSERT_EQ(Apercus.size(), 1u);
    EXPECT_TRUE(Csv(Apercus[0]).startsWith(QStringLiteral("DIX-NEUF DA"))) << Csv(Apercus[0]).toStdString();
}

} // namespace
