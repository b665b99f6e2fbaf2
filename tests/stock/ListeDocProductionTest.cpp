// The production documents list against a real dossier, offscreen: the statement's parameters
// and listdocprod, the mode and record filters, the saved mode, opening documents and the
// choice mode.

#include "stock/ListeDocProduction.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "tests/stock/ProductionFixture.h"

#include <QtCore/QDateTime>

using namespace production_essai;

namespace {

// Both protected overrides only append the GUID they receive, in call order, and never call the
// base. A test can then compare exactly which documents or categories the inherited selection and
// prompt code passed on.
class TFrListeEssai : public TFrKvListeDocProduction {
public:
    using TFrKvListeDocProduction::TFrKvListeDocProduction;
    void Actualiser(const TGUID &AId) override {
        ++Actualisations;
        TFrKvListeDocProduction::Actualiser(AId);
    }
    int Actualisations = 0;
    QList<TGUID> Ouverts, Nouveaux;

protected:
    void OuvrirDocument(const TGUID &ACode) override { Ouverts << ACode; }
    void NouveauDocument(const TGUID &ACodeCat) override { Nouveaux << ACodeCat; }
};

// Hosts a TFrListeEssai as the window's frame. The static_cast in Ouvrir relies on this override.
class TFoListeEssai : public TFoKvListeDocProduction {
public:
    using TFoKvListeDocProduction::TFoKvListeDocProduction;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrListeEssai>();
    }
};

// Reads the NUMFACT column row by row and keeps the first occurrence of each number. A document
// that made two articles has two rows but counts once here, and the display order is kept, so
// comparisons check the order too.
QStringList Numeros(TKv7PgSqlGridView *v) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i) {
        const QString n = v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString();
        if (!r.contains(n))
            r << n;
    }
    return r;
}

} // namespace

class ListeDocProduction : public ProductionFixture {
protected:
    // AFill runs before the window is created, so the list opens with those parameters already
    // set. The local p is destroyed on return; tests read the parameters through the frame's
    // GetInfoParams().
    TFrListeEssai *Ouvrir(const std::function<void(TListeDocProductionInfoParams &)> &AFill = {},
                          bool AModal = false) {
        TListeDocProductionInfoParams p;
        if (AFill)
            AFill(p);
        auto *w = TFoBase::Create<TFoListeEssai>(nullptr, &p, AModal,
                                                 InfoParamsClassOf<TListeDocProductionInfoParams>());
        fenetres << w;
        return static_cast<TFrListeEssai *>(w->GetFrame());
    }
    // Closes before deleting, because closing is what saves the window's filters. The frame goes
    // with its window, so the pointer passed in must not be used afterwards.
    void Fermer(TFrListeEssai *f) {
        QWidget *w = f->HostWindow();
        w->close();
        delete w;
        QCoreApplication::processEvents();
    }
};

TEST_F(ListeDocProduction, EachModeItemSendsItsShiftedCodeAndShowsItsDocuments) {
    struct Cas {
        int item;
        int mode; // what listdocprod receives
        QStringList numeros;
        bool choixFiche;
    };
    // ModeProd keeps the combo index, while the statement receives the index minus 2: item 2 sends
    // 0, item 1 sends -1, item 0 sends -2. The list opens on 0, so starting with item 2 and ending
    // with item 0 makes each step a real change of mode.
    const Cas cas[] = {
        {2, 0, {"P-1", "P-2"}, true},
        {1, -1, {"P-3"}, false},
        {0, -2, {"P-1", "P-2", "P-3"}, false},
    };
    TFrListeEssai *f = Ouvrir();
    EXPECT_EQ(f->GetInfoParams()->ModeProd, 0) << "no saved mode: every document";
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.item);
        f->fichesProduction()->SetItemIndex(c.item);
        EXPECT_EQ(f->GetInfoParams()->ModeProd, c.item);
        // Stands in for the list's own query: it hands the bound parameters straight back, so
        // column 0 shows the mode that listdocprod would receive. The casts follow the argument
        // types of that function, since PostgreSQL has no other context here to type the
        // parameters.
        auto q =
            TKvPgSql::CreateRead(QStringLiteral("SELECT CAST(:mode AS integer), CAST(:codeprod AS uuid), "
                                                "CAST(:codecat AS uuid), CAST(:datedeb AS timestamptz), "
                                                "CAST(:datefin AS timestamptz), CAST(:codeperiode AS uuid)"),
                                 true);
        f->ParametresListe(*q);
        q->Execute();
        EXPECT_EQ(q->AsInt32(0), c.mode);
        EXPECT_EQ(Numeros(f->view()), c.numeros);
        // The record chooser is shown only for item 2, the one mode in which a single record can
        // narrow the list.
        EXPECT_EQ(f->itmListeFicheProd()->Visible(), c.choixFiche);
    }
}

TEST_F(ListeDocProduction, ARecordFiltersModeTwoAndLeavingModeTwoClearsIt) {
    TFrListeEssai *f = Ouvrir();
    f->fichesProduction()->SetItemIndex(1);
    f->kvSt()->StoreTo(true); // as when the window closes
    Fermer(f);

    // Opened without AFill, so the 1 found here can only come from the stored state.
    f = Ouvrir();
    EXPECT_EQ(f->GetInfoParams()->ModeProd, 1) << "the saved mode comes back";
    Fermer(f);

    // Mode 1 is still the saved one, so reading 2 shows that a record given at opening wins over
    // it.
    f = Ouvrir([](TListeDocProductionInfoParams &p) { p.CodeProd = G(R1); });
    EXPECT_EQ(f->GetInfoParams()->ModeProd, 2) << "opened on a record, whatever mode was saved";
    EXPECT_EQ(f->fichesProduction()->ItemIndex(), 2);
    EXPECT_TRUE(f->itmListeFicheProd()->Visible());
    EXPECT_EQ(Numeros(f->view()), (QStringList{"P-1", "P-2"}));
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("NUMPROD"), 0).toString(),
              QStringLiteral("PR-001"));

    f->fichesProduction()->SetItemIndex(0);
    EXPECT_TRUE(f->GetInfoParams()->CodeProd.IsEmpty());
    EXPECT_FALSE(f->itmListeFicheProd()->Visible());
    f->fichesProduction()->SetItemIndex(2);
    // The rows are the same P-1 and P-2 with R1 or with no record, so the empty CodeProd is what
    // proves that the filter was dropped and not restored on return.
    EXPECT_TRUE(f->GetInfoParams()->CodeProd.IsEmpty()) << "back in mode 2, every record until one is chosen";
    EXPECT_EQ(Numeros(f->view()), (QStringList{"P-1", "P-2"}));
}

TEST_F(ListeDocProduction, FiltersOfPeriodAndCategoryReachTheFunction) {
    struct Cas {
        const char *nom;
        QString deb, fin; // empty: no bound
        const char *cat;
        QStringList numeros;
    };
    // The end bound is given as midnight at the start of 31 March. Taken literally it would drop a
    // document dated later that day.
    const Cas cas[] = {
        {"the end date takes its whole last day", {}, QStringLiteral("2026-03-31"), nullptr, {"P-1", "P-2"}},
        {"the start date", QStringLiteral("2026-04-01"), {}, nullptr, {"P-3"}},
        {"another category", {}, {}, CatCompos, {}},
        {"the category", {}, {}, CatProd, {"P-1", "P-2", "P-3"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case opens the list afresh: the previous case's closing saved its filters.
        Exec(QStringLiteral("delete from saveparamfenetres"));
        TFrListeEssai *f = Ouvrir([&](TListeDocProductionInfoParams &p) {
            // An empty text becomes -700000.0, the value that stands for no bound here. Otherwise
            // the null QTime makes QDateTime use midnight of the parsed ISO day.
            auto jour = [](const QString &t) {
                return t.isEmpty()
                           ? -700000.0
                           : DateTime::FromQDateTime(QDateTime(QDate::fromString(t, Qt::ISODate), QTime()));
            };
            p.Datedeb = jour(c.deb);
            p.DateFin = jour(c.fin);
            if (c.cat)
                p.SetCodeCat(G(c.cat));
        });
        EXPECT_EQ(Numeros(f->view()), c.numeros);
        Fermer(f);
    }
}

TEST_F(ListeDocProduction, EditorOpensEachCheckedDocumentOnceAskingAboveTwo) {
    TFrListeEssai *f = Ouvrir();
    TKv7PgSqlGridView *v = f->view();
    // Four rows for three documents: the prompt and the openings below must count documents, not
    // rows.
    ASSERT_EQ(v->DataController()->RecordCount(), 4) << "P-1 made two articles";
    v->DataController()->SelectAll();
    // The answer is queued before the double click, which asks its question during the call.
    prompts.Add(TPromptResult::No);
    // True means that the click was handled, even when the user then declines.
    EXPECT_TRUE(f->OnDoubleClick(Qt::LeftButton));
    EXPECT_TRUE(f->Ouverts.isEmpty()) << "declined";
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Vous allez ouvrir 3 documents. Confirmer ?"));

    prompts.Add(TPromptResult::Yes);
    f->EditDocClick();
    EXPECT_EQ(f->Ouverts, (QList<TGUID>{G(P1), G(P2), G(P3)}));
    // The last prompt is now the closing message, shown once the three documents have been opened.
    EXPECT_EQ(prompts.Asked().last().Text, QStringLiteral("Opération terminée avec succès"));

    f->Ouverts.clear();
    v->DataController()->ClearSelection();
    // Checks both rows of P-1, found by document ID and not by position.
    for (int r = 0; r < v->DataController()->RecordCount(); ++r)
        if (v->GetGuidByColName(QStringLiteral("ID"), r) == G(P1))
            v->DataController()->SelectRecord(r, true);
    // The count is compared before and after, so a single document must bring up neither the
    // confirmation nor the closing message.
    const int avant = int(prompts.Asked().size());
    EXPECT_TRUE(f->OnDoubleClick(Qt::LeftButton));
    EXPECT_EQ(f->Ouverts, QList<TGUID>{G(P1)}) << "two rows of one document open it once, without asking";
    EXPECT_EQ(prompts.Asked().size(), avant);
    EXPECT_FALSE(f->OnDoubleClick(Qt::RightButton));
}

TEST_F(ListeDocProduction, ChoiceWithNothingCheckedReturnsTheFocusedDocument) {
    TFrListeEssai *f = Ouvrir();
    // Nothing is checked, only focused. Row 0 belongs to P-1, so validation must fall back on that
    // document for both SelectedCode and Id.
    f->view()->DataController()->SetFocusedRecordIndex(0);
    f->BoutonOk();
    QList<TGUID> choisis;
    for (const TInfoDocTransfert &d : f->GetInfoParams()->SelectedCode())
        choisis << d.Code;
    EXPECT_EQ(choisis, (QList<TGUID>{G(P1)}));
    EXPECT_EQ(f->GetInfoParams()->Id(), G(P1));
}

TEST_F(ListeDocProduction, NewEntriesAreTheProductionCategories) {
    TFrListeEssai *f = Ouvrir();
    // The fixture also knows CatCompos, yet one entry is expected. Its item alone must be enough
    // for AjouterDocProduction to find CatProd.
    ASSERT_EQ(f->btAjouter()->ItemCount(), 1);
    f->AjouterDocProduction(f->btAjouter()->Item(0));
    EXPECT_EQ(f->Nouveaux, QList<TGUID>{G(CatProd)});
}

TEST_F(ListeDocProduction, AFailingStatementFreezesTheListWithItsMessage) {
    // PostgreSQL can roll back a rename, so the function is hidden only while the list opens.
    // ROLLBACK also ends the transaction in which the list's statement failed.
    Exec(QStringLiteral("BEGIN"));
    ExecAdmin(
        QStringLiteral("ALTER FUNCTION listdocprod(integer, uuid, uuid, timestamptz, timestamptz, uuid) "
                       "RENAME TO listdocprod_cachee"));
    TFrListeEssai *f = Ouvrir();
    Exec(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(f->GetInfoParams()->flgError);
    ASSERT_FALSE(prompts.Asked().isEmpty());
    // Only the ending is compared; the text before it is left free.
    EXPECT_TRUE(prompts.Asked().last().Text.endsWith(
        QStringLiteral("\r\nEffacer la sauvegarde des paramètres de la grille et recommencer")));
    // Item 1 would normally show P-3, so zero rows proves that the refresh did not run.
    f->fichesProduction()->SetItemIndex(1);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0) << "later refreshes do nothing";
}
