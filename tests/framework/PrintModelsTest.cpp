// Print models of documents over a real dossier: the chooser (none, one, several in a pop-up,
// hidden by the group's rights, the "état" run over every model of the class, an imposed model,
// the lease and production families), the print helpers' runs on a recording report engine, and
// the collector of selected rows with the printing of selected documents in one job.

#include "framework/RemplirGrilleCode.h"
#include "framework/documents/DocUtils.h"
#include "framework/documents/ImpressionDocs.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgDataBase.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

namespace {

// Builds the constants below from plain ASCII literals, so Latin-1 decoding loses nothing. It runs
// during static initialization, before any test body.
TGUID Guid(const char *text) {
    return TextToGuid(QString::fromLatin1(text));
}

// Two categories with two models each, one with a single model, one whose only model is hidden
// from the connected user's group; a lease and a production model.
const TGUID CatFacture = Guid("c0000000-0000-7000-8000-000000000001");
const TGUID CatBL = Guid("c0000000-0000-7000-8000-000000000002");
const TGUID CatDevis = Guid("c0000000-0000-7000-8000-000000000003");
const TGUID CatCachee = Guid("c0000000-0000-7000-8000-000000000004");
// The ids of these models, and of the categories above, are written a second time as text in
// SetupSql. The tests compare against these constants, so an id changed here has to be changed
// there too.
const TGUID ModFacture = Guid("f1000000-0000-7000-8000-000000000001");
const TGUID ModFactureCachet = Guid("f1000000-0000-7000-8000-000000000002");
const TGUID ModBL = Guid("f1000000-0000-7000-8000-000000000003");
const TGUID ModBLValorise = Guid("f1000000-0000-7000-8000-000000000004");
const TGUID ModDevis = Guid("f1000000-0000-7000-8000-000000000005");
const TGUID ModCache = Guid("f1000000-0000-7000-8000-000000000006");
// Unlike the others, this row and the production one are inserted with a NULL codemodel_id and a
// codeclass_id of their own. No category can match them; only their class leads to them.
const TGUID ModBail = Guid("f1000000-0000-7000-8000-000000000011");
const TGUID ModProd = Guid("f1000000-0000-7000-8000-000000000021");

// Order matters: the group is inserted before the user that names it, and the dra_rapport row
// comes after the model whose id it holds in codecat_id. Writing current_user ties the connected
// account to the group, so its rights apply to the tests' own connection. The single dra_rapport
// row, with attrib 0, is what hides 'Caché'. The text holds accents and has to be read as UTF-8.
const char *const SetupSql =
    "DELETE FROM dra_rapport; DELETE FROM rapport;"
    "INSERT INTO usergroups (id, nom) VALUES ('e1000000-0000-7000-8000-000000000001', 'Vendeurs');"
    "INSERT INTO utilisateurs (username, nom, usergroup_id)"
    " VALUES (current_user, 'Testeur', 'e1000000-0000-7000-8000-000000000001');"
    "INSERT INTO rapport (id, codeclass_id, codemodel_id, titre) VALUES"
    " ('f1000000-0000-7000-8000-000000000001', '01a052fd-9b9d-7fdb-a471-2ab2947bebee',"
    "  'c0000000-0000-7000-8000-000000000001', 'Facture'),"
    " ('f1000000-0000-7000-8000-000000000002', '01a052fd-9b9d-7fdb-a471-2ab2947bebee',"
    "  'c0000000-0000-7000-8000-000000000001', 'Facture avec cachet'),"
    " ('f1000000-0000-7000-8000-000000000003', '01a052fd-9b9d-7fdb-a471-2ab2947bebee',"
    "  'c0000000-0000-7000-8000-000000000002', 'Bon de livraison'),"
    " ('f1000000-0000-7000-8000-000000000004', '01a052fd-9b9d-7fdb-a471-2ab2947bebee',"
    "  'c0000000-0000-7000-8000-000000000002', 'Bon de livraison valorisé'),"
    " ('f1000000-0000-7000-8000-000000000005', '01a052fd-9b9d-7fdb-a471-2ab2947bebee',"
    "  'c0000000-0000-7000-8000-000000000003', 'Devis'),"
    " ('f1000000-0000-7000-8000-000000000006', '01a052fd-9b9d-7fdb-a471-2ab2947bebee',"
    "  'c0000000-0000-7000-8000-000000000004', 'Caché'),"
    " ('f1000000-0000-7000-8000-000000000011', '01a052fd-9b9e-7015-a94a-325f295440c5', NULL, 'Contrat de "
    "location'),"
    " ('f1000000-0000-7000-8000-000000000021', '01a052fd-9b9e-705c-b058-ae3e4cedc2a4', NULL, 'Fiche de "
    "production');"
    "INSERT INTO dra_rapport (usergroup_id, codecat_id, attrib) VALUES"
    " ('e1000000-0000-7000-8000-000000000001', 'f1000000-0000-7000-8000-000000000006', 0);";

// A report engine that records every run.
struct TMoteurEnregistre : IRapportMoteur {
    // Executer fills this by position, so the order of the fields must stay in step with its
    // append call. The two bool fields are the easiest to swap unnoticed.
    struct TRun {
        TGUID Id;
        QStringList Params;
        TRapportCanal Canal;
        bool Dialogue;
        bool Ajouter;
    };
    QList<TRun> Runs;
    int Impressions = 0;
    // Kept as a member and handed out by reference, so whatever the printing code writes into it
    // can still be read after the run.
    TRptPrintOptions Options{false, {}};
    // The two unnamed strings are dropped; nothing is rendered. The list keeps the order of the
    // calls, which the one-job test relies on to match runs with documents.
    void Executer(const TGUID &AId, const QString &, const QStringList &AListParam, TRapportCanal ACanal,
                  bool AShowPrinterDialog, const QString &, bool AAjouterPages) override {
        Runs.append({AId, AListParam, ACanal, AShowPrinterDialog, AAjouterPages});
    }
    TRptPrintOptions &PrintOptions() override { return Options; }
    // Counted apart from Runs, because several runs may go into one job: five documents must give
    // five Runs but one Impressions.
    bool Print() override {
        ++Impressions;
        return true;
    }
    bool ConcepteurOffert() const override { return false; }
    void OuvrirConcepteur() override {}
};

// Picks the entry of that title in the pop-up that opens next (none: closes it), and records the
// entries offered.
struct TChoixScripte {
    // One inner list per pop-up, in the order they opened, so its size is also the number of
    // questions asked.
    QList<QStringList> Offerts;
    // Consumed from the front, one per pop-up. An empty string is a real answer meaning "close
    // without choosing", whereas an empty list means that no pop-up is expected.
    QStringList Reponses;
    // The pop-up opens after the statement ran: until it shows, look again at the next turn.
    void Armer(int AEssais = 1000) {
        // The shot is delivered by the event loop, including the nested one a pop-up runs, so
        // Armer must be called before the statement that blocks on the menu. Each miss spends one
        // try: starting from 1000 it looks 1001 times, then gives up quietly. The lambda holds
        // this, so the object has to outlive the pending shots.
        QTimer::singleShot(0, [this, AEssais] {
            auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!m) {
                if (AEssais > 0)
                    Armer(AEssais - 1);
                return;
            }
            QStringList entrees;
            for (QAction *a : m->actions())
                entrees << a->text();
            Offerts << entrees;
            // With no answer left, or with an empty one, r equals no model title: nothing is
            // triggered and the close below ends the pop-up without a choice.
            const QString r = Reponses.isEmpty() ? QString() : Reponses.takeFirst();
            for (QAction *a : m->actions())
                if (a->text() == r)
                    a->trigger();
            // Closed before arming again, so that the next look does not find this same menu and
            // spend the second answer on it.
            m->close();
            if (!Reponses.isEmpty())
                Armer();
        });
    }
};

class PrintModels : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // The base may skip the test or fail before a database is ready; the lines below
        // dereference db and must not run then.
        if (IsSkipped() || HasFatalFailure())
            return;
        // An earlier run may have left a row for this account; removing it first keeps the insert
        // in SetupSql from meeting a duplicate.
        VelmorTest::ExecFixture(*db,
                                QStringLiteral("DELETE FROM utilisateurs WHERE username = current_user"));
        VelmorTest::ExecFixture(*db, QString::fromUtf8(SetupSql));
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when db can be null. The user goes before the
        // group it belongs to, and the base is called last because the cleanup still needs the
        // connection.
        if (db)
            VelmorTest::ExecFixture(*db,
                                    QStringLiteral("DELETE FROM utilisateurs WHERE username = current_user;"
                                                   "DELETE FROM dra_rapport; DELETE FROM rapport;"
                                                   "DELETE FROM usergroups WHERE nom = 'Vendeurs'"));
        PgDossierTest::TearDown();
    }
    TMoteurEnregistre moteur;
    // Declared after moteur, so it is built after it and destroyed before it: the pointer it was
    // given stays valid for its whole life.
    TInstallation<IRapportMoteur, InstallerRapportMoteur> installation{&moteur};
    TChoixScripte choix;
};

TEST_F(PrintModels, ChooserOffersTheModelsTheGroupMayUse) {
    struct Cas {
        const char *nom;
        // A factory rather than an object, so that each model is built inside the loop, once the
        // prompts and the pop-up answers of its case are in place.
        std::function<std::unique_ptr<TModelImpression>()> modele;
        QStringList reponses; // entries picked in the pop-up
        QList<QStringList> offerts;
        // An empty TGUID stands for "nothing chosen", whether the pop-up was closed or no model
        // was available.
        TGUID attendu;
        QStringList informations;
    };
    // Gives back a factory, not a model. cat and t are captured by value because they are
    // parameters that end when this outer lambda returns.
    auto doc = [](const TGUID &cat, TTypeExec t) {
        return [cat, t] { return std::make_unique<TModelImpression>(cat, TGUID::New(), t); };
    };
    // In the "état" case, SetupSql puts six models in the document class but five are offered:
    // 'Caché', which would sort between 'Bon de livraison valorisé' and 'Devis', is held back by
    // the group's rights. The lease and production cases pass CatFacture, which has two models,
    // and still get their own single model without a pop-up.
    const QList<Cas> cas = {
        {"one model is taken without asking", doc(CatDevis, TE_PRINT), {}, {}, ModDevis, {}},
        {"several are offered in title order",
         doc(CatFacture, TE_PREVIEW),
         {QStringLiteral("Facture avec cachet")},
         {{QStringLiteral("Facture"), QStringLiteral("Facture avec cachet")}},
         ModFactureCachet,
         {}},
        {"a pop-up closed without choice chooses nothing",
         doc(CatBL, TE_PRINT),
         {QString()},
         {{QStringLiteral("Bon de livraison"), QStringLiteral("Bon de livraison valorisé")}},
         TGUID(),
         {}},
        {"a model hidden from the group is not available",
         doc(CatCachee, TE_PRINT),
         {},
         {},
         TGUID(),
         {QStringLiteral("Aucun modèle d'impression n'est disponible.")}},
        {"a category without model",
         doc(TGUID::New(), TE_PRINT),
         {},
         {},
         TGUID(),
         {QStringLiteral("Aucun modèle d'impression n'est disponible.")}},
        {"the état run offers every model of the class",
         doc(CatDevis, TE_CATDOC),
         {QStringLiteral("Devis")},
         {{QStringLiteral("Bon de livraison"), QStringLiteral("Bon de livraison valorisé"),
           QStringLiteral("Devis"), QStringLiteral("Facture"), QStringLiteral("Facture avec cachet")}},
         ModDevis,
         {}},
        {"leases never filter by category",
         [] { return std::make_unique<TModelImpBail>(CatFacture, TGUID::New(), TE_PRINT); },
         {},
         {},
         ModBail,
         {}},
        {"production sheets never filter by category",
         [] { return std::make_unique<TModelImpProduction>(CatFacture, TGUID::New(), TE_PRINT); },
         {},
         {},
         ModProd,
         {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TScriptedPrompts prompts;
        choix.Offerts.clear();
        choix.Reponses = c.reponses;
        // The "closed without choice" case holds one empty string, so its list is not empty and
        // the pop-up is still answered. Cases with an empty list must open none.
        if (!c.reponses.isEmpty())
            choix.Armer();
        // When several models fit, this call blocks in the menu until the armed timer answers it;
        // Offerts is complete once it returns.
        EXPECT_EQ(c.modele()->ChoisirModele(), c.attendu);
        EXPECT_EQ(choix.Offerts, c.offerts);
        QStringList infos;
        for (const TPromptRequest &r : prompts.Asked())
            infos << r.Text;
        EXPECT_EQ(infos, c.informations);
    }
}

TEST_F(PrintModels, HelpersRunTheModelOnTheChannelOfTheirKind) {
    const TGUID document = TGUID::New();
    int demandes = 0;
    TTypeExec vu = TE_PRINT;
    bool peut = true;
    // The first procedure appends report parameters, the second fills in category and document and
    // says whether the run may go on. The second captures by reference, so changing peut later
    // changes the answer of the same helper.
    TKvImpressionDoc imp([](QStringList &p) { p << QStringLiteral("MONTANTLETTRE=CENT DINARS ALGERIEN"); },
                         [&](TGUID &cat, TGUID &doc, TTypeExec t) {
                             ++demandes;
                             vu = t;
                             cat = CatDevis;
                             doc = document;
                             return peut;
                         });
    struct Cas {
        const char *nom;
        std::function<void()> clic;
        TTypeExec type;
        TRapportCanal canal;
        bool dialogue;
    };
    // BtPreviewClick takes no dialog argument, yet its run is expected with the dialog flag set;
    // only btPrintClick(false) clears it.
    const Cas cas[] = {
        {"print without dialog", [&] { imp.btPrintClick(false); }, TE_PRINT, rcImpression, false},
        {"print with dialog", [&] { imp.btPrintClick(true); }, TE_PRINT, rcImpression, true},
        {"preview", [&] { imp.BtPreviewClick(); }, TE_PREVIEW, rcApercu, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        moteur.Runs.clear();
        c.clic();
        EXPECT_EQ(vu, c.type);
        // Fatal on purpose: the next lines index Runs[0]. The size is 1 only because Runs is
        // cleared for each case.
        ASSERT_EQ(moteur.Runs.size(), 1);
        EXPECT_EQ(moteur.Runs[0].Id, ModDevis);
        EXPECT_EQ(moteur.Runs[0].Canal, c.canal);
        EXPECT_EQ(moteur.Runs[0].Dialogue, c.dialogue);
        EXPECT_FALSE(moteur.Runs[0].Ajouter) << "a new report";
        EXPECT_EQ(moteur.Runs[0].Params, QStringList{QStringLiteral("MONTANTLETTRE=CENT DINARS ALGERIEN")});
    }

    // an imposed model prints without choice, even one hidden from the group
    moteur.Runs.clear();
    // The category procedure still answers CatDevis, whose only model is ModDevis, so a run of
    // ModCache proves that the imposed code wins over both the category and the group's rights.
    imp.SetCodeRap(ModCache);
    imp.btPrintClick(false);
    ASSERT_EQ(moteur.Runs.size(), 1);
    EXPECT_EQ(moteur.Runs[0].Id, ModCache);

    // the screen may refuse
    moteur.Runs.clear();
    // vu becoming TE_CATDOC shows that the procedure was asked; the empty Runs shows that its
    // false stopped the run before the engine.
    peut = false;
    imp.btEtatClick();
    EXPECT_EQ(vu, TE_CATDOC);
    EXPECT_TRUE(moteur.Runs.isEmpty());

    // without its category procedure a helper cannot run
    const std::pair<std::function<void()>, const char *> manques[] = {
        {[] { TKvImpressionDoc(nullptr, nullptr).btPrintClick(false); }, "Paramètres manquants dans Imp doc"},
        {[] { TKvImpressionDoc(nullptr, nullptr).btEnvoyerClick(); }, "Paramètres manquants dans Imp doc"},
        {[] { TKvImpressionBailLoc(nullptr, nullptr).BtPreviewClick(); },
         "Paramètres manquants dans Imp bail"},
        {[] { TKvImpressionProduction(nullptr, nullptr).btEtatClick(); },
         "Paramètres manquants dans Imp production"},
    };
    // A call that returns normally reaches ADD_FAILURE, so a missing exception fails the test as
    // surely as a wrong text. The literals carry accents, hence fromUtf8.
    for (const auto &[f, message] : manques) {
        try {
            f();
            ADD_FAILURE() << message;
        } catch (const Exception &e) {
            EXPECT_EQ(MessageException(e), QString::fromUtf8(message));
        }
    }
}

// Six documents of three categories in a list: number, category, total, amount paid.
struct TDoc {
    TGUID id;
    TGUID cat;
    QString numero;
    double ttc;
    double paye;
};

class DocsSource : public TGridDataSource {
public:
    // The position in this vector is the record number, so the row numbers used in the tests index
    // it directly.
    std::vector<TDoc> docs;
    int GetRecordCount() override { return int(docs.size()); }
    // Item 0 is the number, any other item the total; paye never reaches the grid, and Remplir
    // reads it from docs instead. r must be a valid record, as it is not checked here.
    QVariant GetValue(int r, int item) override {
        const TDoc &d = docs[size_t(r)];
        return item == 0 ? QVariant(d.numero) : QVariant(d.ttc);
    }
};

class SelectedDocuments : public PrintModels {
protected:
    void SetUp() override {
        PrintModels::SetUp();
        // Columns are created in the order of the items GetValue serves: number first, then total.
        view.CreateColumn()->SetCaption(QStringLiteral("Numéro"));
        view.CreateColumn()->SetCaption(QStringLiteral("TTC"));
        // Rows as the tests name them: CatFacture at 0, 2 and 5, CatBL at 1 and 4, CatDevis at 3.
        // Several tests depend on these positions, so add new documents at the end.
        source.docs = {{TGUID::New(), CatFacture, QStringLiteral("FV-1"), 100, 0},
                       {TGUID::New(), CatBL, QStringLiteral("BL-1"), 250.5, 250.5},
                       {TGUID::New(), CatFacture, QStringLiteral("FV-2"), 1000, 0},
                       {TGUID::New(), CatDevis, QStringLiteral("DV-1"), 12, 0},
                       {TGUID::New(), CatBL, QStringLiteral("BL-2"), 3, 1},
                       {TGUID::New(), CatFacture, QStringLiteral("FV-3"), 7, 7}};
        view.DataController()->SetCustomDataSource(&source);
        // The rows were put straight into the vector, so the source has to announce them to the
        // grid itself.
        source.DataChanged();
    }
    // Copies one document into the collector's record. It uses r as an index into docs, so it must
    // be given a record index, and it captures this, so the fixture must outlive the returned
    // function.
    TRemplirGrilleT<TPrnCodeRap> Remplir() {
        return [this](TPrnCodeRap &d, TGridDataController *, int r) {
            const TDoc &x = source.docs[size_t(r)];
            d.codefact = x.id;
            d.CatFact = x.cat;
            d.Numero = x.numero;
            d.ttc = x.ttc;
            d.paye = x.paye;
            return true;
        };
    }
    TGridTableView view;
    DocsSource source;
};

TEST_F(SelectedDocuments, CollectorAsksWithThePluralThenReports) {
    struct Cas {
        const char *nom;
        QList<int> selection;
        // The question comes when the number of rows is greater than this value: 2 rows against 1
        // ask, 1 row against 1 does not, 1 row against 0 does.
        int minimum;
        TPromptResult reponse;
        bool annule;
        QStringList textes; // every box shown
        int executions;
    };
    const Cas cas[] = {
        {"two rows ask with the plural",
         {0, 1},
         2 - 1,
         TPromptResult::Yes,
         false,
         {QStringLiteral("Vous allez ouvrir 2 documents. Confirmer ?"),
          QStringLiteral("Opération terminée avec succès")},
         1},
        {"one row under the threshold runs without asking", {3}, 1, TPromptResult::None, false, {}, 1},
        {"threshold 0 asks about one without plural",
         {3},
         0,
         TPromptResult::Yes,
         false,
         {QStringLiteral("Vous allez ouvrir 1 document. Confirmer ?"),
          QStringLiteral("Opération terminée avec succès")},
         1},
        {"a refused question shows no report",
         {0, 1, 2},
         1,
         TPromptResult::No,
         false,
         {QStringLiteral("Vous allez ouvrir 3 documents. Confirmer ?")},
         0},
        {"a cancelled action says so",
         {0, 1},
         1,
         TPromptResult::Yes,
         true,
         {QStringLiteral("Vous allez ouvrir 2 documents. Confirmer ?"), QStringLiteral("Opération annulée")},
         1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // SelectRecord adds to the selection, so without this the rows of the previous case would
        // be collected again.
        view.DataController()->ClearSelection();
        for (int r : c.selection)
            view.DataController()->SelectRecord(r, true);
        TScriptedPrompts prompts;
        // None means that the case expects no question, so no answer is queued for one. The OK
        // that follows is for the closing report and stays unused when no report is shown.
        if (c.reponse != TPromptResult::None)
            prompts.Add(c.reponse);
        prompts.Add(TPromptResult::OK);
        TRemplirGrilleCode<TPrnCodeRap> docs;
        // %d takes the number of rows and %s the plural mark, giving "2 documents" but "1
        // document".
        docs.SetconfirmMessage(QStringLiteral("Vous allez ouvrir %d document%s. Confirmer ?"));
        docs.SetMinItemsForConfirmMessage(c.minimum);
        int executions = 0;
        // The flag goes back to the collector by reference and picks the closing text: "Opération
        // annulée" when set, "Opération terminée avec succès" otherwise.
        docs.Setdoexecute([&](bool &annule) {
            ++executions;
            annule = c.annule;
        });
        docs.doRemplissage(&view, Remplir(), true);
        QStringList textes;
        for (const TPromptRequest &r : prompts.Asked())
            textes << r.Text;
        EXPECT_EQ(textes, c.textes);
        EXPECT_EQ(executions, c.executions);
        // Holds for the refused case too, with 3 rows and 0 executions: the rows are collected
        // before the question and stay in the list after a No.
        EXPECT_EQ(docs.size(), c.selection.size());
    }
    TRemplirGrilleCode<TPrnCodeRap> sansProc;
    // The null filler is what throws here. Running without an execute procedure is accepted, as
    // the next test does with aucun.
    EXPECT_THROW(sansProc.doRemplissage(&view, nullptr, false), Exception);
}

// With no row ticked the collector takes the row the user is on, never the whole list, and asks
// nothing about one document; with no row focused either, it collects nothing.
TEST_F(SelectedDocuments, NothingTickedCollectsTheFocusedRowOnly) {
    view.DataController()->ClearSelection();
    view.DataController()->SetFocusedRecordIndex(2);
    TScriptedPrompts prompts;
    TRemplirGrilleCode<TPrnCodeRap> docs;
    docs.SetconfirmMessage(QStringLiteral("Vous allez ouvrir %d document%s. Confirmer ?"));
    docs.SetMinItemsForConfirmMessage(0);
    int executions = 0;
    docs.Setdoexecute([&](bool &) { ++executions; });
    // Both answers are queued so that the run can go on if the question and the closing report
    // come up; the checks below look only at the rows and the executions.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    docs.doRemplissage(&view, Remplir(), true);
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0].Numero, QStringLiteral("FV-2"));
    EXPECT_EQ(executions, 1);

    // A new collector is used because docs already holds FV-2. Row index -1 leaves no row focused,
    // and nothing is ticked since ClearSelection.
    view.DataController()->SetFocusedRowIndex(-1);
    TRemplirGrilleCode<TPrnCodeRap> aucun;
    aucun.doRemplissage(&view, Remplir(), false);
    EXPECT_TRUE(aucun.isEmpty());
}

TEST_F(SelectedDocuments, PrintsTheSelectionInOneJobAskingOncePerCategory) {
    // five documents of two categories with two models each, picked out of order
    for (int r : {2, 0, 1, 4, 5})
        view.DataController()->SelectRecord(r, true);
    TScriptedPrompts prompts;
    // Answers follow the order in which the categories are first met in the selection: row 2 is a
    // CatFacture document, row 1 the first CatBL. Arming once is enough, as TChoixScripte arms
    // itself again while answers remain.
    choix.Reponses = {QStringLiteral("Facture avec cachet"), QStringLiteral("Bon de livraison valorisé")};
    choix.Armer();
    const TGUID compte = TGUID::New();
    ImprimerDocuments(&view, compte, Remplir());
    EXPECT_EQ(choix.Offerts.size(), 2) << "one question per category";
    EXPECT_TRUE(prompts.Asked().isEmpty());
    ASSERT_EQ(moteur.Runs.size(), 5);
    // The runs must follow the order of selection, not that of the grid: the first run is FV-2,
    // the fourth BL-2.
    const int ordre[] = {2, 0, 1, 4, 5};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TDoc &d = source.docs[size_t(ordre[i])];
        const auto &run = moteur.Runs[i];
        EXPECT_EQ(run.Id, d.cat == CatFacture ? ModFactureCachet : ModBLValorise);
        // Each document only prepares its pages on this channel; the single Print checked after
        // the loop sends them all.
        EXPECT_EQ(run.Canal, rcPreparationImpression);
        EXPECT_FALSE(run.Dialogue);
        EXPECT_EQ(run.Ajouter, i > 0) << "the first starts the job, the others add to it";
        // List equality also checks the order of the parameters. For BL-2 the two amounts differ,
        // 3 for the total and 1 for the part paid, so swapping them would be caught.
        EXPECT_EQ(run.Params, (QStringList{QStringLiteral("CODETEMPFACT=") + GUIDToString(d.id),
                                           QStringLiteral("CATCOMPTE=") + GUIDToString(compte),
                                           QStringLiteral("MONTANTLETTRE=") +
                                               AmountToWords(d.ttc, QStringLiteral("DINARS ALGERIEN ")),
                                           QStringLiteral("MONTANTPAYE=") +
                                               AmountToWords(d.paye, QStringLiteral("DINARS ALGERIEN "))}));
    }
    EXPECT_EQ(moteur.Impressions, 1);
    EXPECT_TRUE(moteur.Options.ShowDialog);
}

TEST_F(SelectedDocuments, NothingIsPrintedWhenACategoryGetsNoModel) {
    struct Cas {
        const char *nom;
        QList<int> selection;
        QStringList reponses;
        QStringList textes;
    };
    // With rows 0 and 1, 'Facture' is chosen and the pop-up for CatBL is closed; no run at all,
    // not even for the first document, shows that every category gets its model before anything
    // reaches the engine. With rows 3 and 0, CatDevis comes first and has no model, so CatFacture
    // never opens its pop-up and no answer is scripted.
    const Cas cas[] = {
        {"no selection", {}, {}, {QStringLiteral("Sélectionnez les documents à imprimer.")}},
        {"the choice of the second category is closed", {0, 1}, {QStringLiteral("Facture"), QString()}, {}},
        {"a category without model",
         {3, 0},
         {},
         {QStringLiteral("Aucun modèle d'impression n'est disponible.")}},
    };
    // Takes away the only model of CatDevis, the category of row 3, for the last case. TearDown
    // empties the table, so the other tests are not affected.
    db->ExecuteDirect(QStringLiteral("DELETE FROM rapport WHERE titre = 'Devis'"));
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        view.DataController()->ClearSelection();
        for (int r : c.selection)
            view.DataController()->SelectRecord(r, true);
        TScriptedPrompts prompts;
        choix.Offerts.clear();
        choix.Reponses = c.reponses;
        if (!c.reponses.isEmpty())
            choix.Armer();
        ImprimerDocuments(&view, TGUID(), Remplir());
        QStringList textes;
        for (const TPromptRequest &r : prompts.Asked())
            textes << r.Text;
        EXPECT_EQ(textes, c.textes);
        EXPECT_TRUE(moteur.Runs.isEmpty());
        EXPECT_EQ(moteur.Impressions, 0);
    }
}

TEST_F(SelectedDocuments, ExportTakesTheFocusedRowWithoutSelection) {
    // Nothing is ticked in this test, so the focused record, 4 (BL-2), is the only one the export
    // can take.
    view.DataController()->SetFocusedRecordIndex(4);
    TScriptedPrompts prompts;
    prompts.Add(TPromptResult::OK);
    int lus = 0;
    // lus counts the calls to the filler: 1 rather than 6 shows that the export did not fall back
    // on the whole list.
    ExporterDocumentsGrille(&view, [&](TCodeExp &e, TGridDataController *, int r) {
        ++lus;
        e.Id = source.docs[size_t(r)].id;
        return true;
    });
    EXPECT_EQ(lus, 1);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral(
                  "L'exportation des documents par script n'est pas encore disponible dans cette version."));
}

} // namespace
