// The vehicles list over a real dossier, offscreen: which vehicles it shows and in what order,
// the "Nouv Doc" categories and what they pass to the new document, and when a double click
// opens the record.

#include "partners/ListeVehicules.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/partners/VehiculesDonnees.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {

using namespace VehiculesDonnees;

// Braced text, as used for the Actualiser call, goes through the same parser as the fixture's
// constants.
TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// The list with what its actions open recorded instead.
class TFrListeEssai : public TFrKvListeVehicules {
public:
    using TFrKvListeVehicules::TFrKvListeVehicules;
    // One entry per opening, in call order. Tests clear it between phases, so what is left comes
    // from the last actions only.
    QStringList Ouvert;

protected:
    // An empty AId is recorded too: it is what the "new vehicle" button passes.
    void OuvrirFiche(const TGUID &AId) override { Ouvert << QStringLiteral("fiche ") + GuidToText(AId); }
    void NouveauDocument(const TGUID &ACodeCat, const TGUID &AClient, const TGUID &AVehicule) override {
        Ouvert << QStringLiteral("document %1 %2 %3")
                      .arg(GuidToText(ACodeCat), GuidToText(AClient), GuidToText(AVehicule));
    }
};

// Swaps the frame the form builds for the recording one; the cast in Ouvrir relies on this
// override.
class TFoListeEssai : public TFoKvListeVehicules {
public:
    using TFoKvListeVehicules::TFoKvListeVehicules;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrListeEssai>();
    }
};

// Reads the records in the controller's order, so comparing the result checks the sort as well as
// the filter.
QStringList Matricules(TKv7PgSqlGridView *v) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QStringLiteral("MATRICULE"), i).toString();
    return r;
}

// Finds a record by its registration, so tests don't depend on its position; -1 when no row has
// it.
int Ligne(TKv7PgSqlGridView *v, const char *AMatricule) {
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        if (v->GetValueByColName(QStringLiteral("MATRICULE"), i).toString() == QLatin1String(AMatricule))
            return i;
    return -1;
}

} // namespace

class ListeVehicules : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it must be
        // tested again here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QString::fromUtf8(Sql));
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        // The rights are held outside the fixture, so they are reset before each test.
        SessionRights::SetNoSession();
    }
    void TearDown() override {
        // The window goes before the base teardown, while the database is still there. After a
        // skipped SetUp the pointer is null and the delete does nothing.
        delete window.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }

    // Builds the form without showing it; a test that measures widths must size and show it
    // itself.
    TFrListeEssai *Ouvrir() {
        TBasekvSqlGridInfoParams p;
        window =
            TFoBase::Create<TFoListeEssai>(nullptr, &p, false, InfoParamsClassOf<TBasekvSqlGridInfoParams>());
        return static_cast<TFrListeEssai *>(window->GetFrame());
    }

    // Becomes null by itself if the form is destroyed earlier, so TearDown can't delete it twice.
    QPointer<TFoBase> window;
};

TEST_F(ListeVehicules, ShowsLiveVehiclesOfLiveClientsNeverVisitedFirstThenLastVisit) {
    TFrListeEssai *f = Ouvrir();
    // V4 is deleted, V5's client row is gone; V2 was never visited.
    EXPECT_EQ(Matricules(f->view()), (QStringList{"222-16", "333-09", "111-16"}));
    const int r = Ligne(f->view(), "333-09");
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("RAISONSOCIALE"), r).toString(),
              QStringLiteral("CLIENT DEUX"));
    for (const char *n : {"itmDateDeb", "ItmDateFin"}) {
        EXPECT_FALSE(f->LayoutBase()->FindItem(QLatin1String(n))->Visible()) << n;
    }

    // A vehicle added elsewhere shows after "Actualiser", and the given one is focused.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO vehicules (id, marque, matricule, codecli_id, lastvisite) VALUES "
                       "('0190cccc-0000-7000-8003-000000000009', 'Seat', '999-16', '%1', '2027-01-01')")
            .arg(GuidToText(G(Client2))));
    f->Actualiser(G("{0190cccc-0000-7000-8003-000000000009}"));
    // The 2027 visit lands between 222-16, never visited, and 333-09: empty dates come first, then
    // the most recent visit.
    EXPECT_EQ(Matricules(f->view()), (QStringList{"222-16", "999-16", "333-09", "111-16"}));
    EXPECT_EQ(f->view()->FocusedRecordIndex(), Ligne(f->view(), "999-16"));
}

TEST_F(ListeVehicules, NouvDocOffersTheVehicleCategoriesAndPassesClientAndVehicle) {
    TFrListeEssai *f = Ouvrir();
    TBarSubItem *menu = f->NouvDoc();
    ASSERT_EQ(menu->ItemCount(), 1) << "only the category kept for vehicles";
    TBarItem *reparation = menu->Item(0);
    EXPECT_EQ(reparation->Caption(), QStringLiteral("Réparation"));

    // The focused row supplies both the client and the vehicle: for 333-09, Client2 and V3.
    f->view()->SetFocusedRecordIndex(Ligne(f->view(), "333-09"));
    reparation->Click();
    EXPECT_EQ(f->Ouvert,
              QStringList{QStringLiteral("document %1 %2 %3")
                              .arg(GuidToText(G(CatReparation)), GuidToText(G(Client2)), GuidToText(G(V3)))});

    // Without a focused row nothing opens.
    f->Ouvert.clear();
    db->ExecuteDirect(QStringLiteral("DELETE FROM vehicules"));
    // The grid keeps its loaded rows until refreshed; the empty GUID names no row to focus.
    f->Actualiser(TGUID::Empty());
    // Fatal, because with a row still loaded the check that nothing opens would prove nothing.
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 0);
    reparation->Click();
    f->btEditerVehiculeClick();
    EXPECT_TRUE(f->Ouvert.isEmpty());
}

TEST_F(ListeVehicules, NouveauOpensAnEmptyRecordAndDoubleClickEditsOnlyWhileEditerIsShown) {
    TFrListeEssai *f = Ouvrir();
    f->btNewViheicule()->Click();
    f->view()->SetFocusedRecordIndex(Ligne(f->view(), "111-16"));
    EXPECT_TRUE(f->OnDoubleClick());
    EXPECT_EQ(f->Ouvert, (QStringList{QStringLiteral("fiche ") + GuidToText(TGUID::Empty()),
                                      QStringLiteral("fiche ") + GuidToText(G(V1))}));
    f->Ouvert.clear();
    // The focus stays on 111-16, so the refusal below comes from the hidden button and not from a
    // missing row.
    f->btEditerVehicule()->SetVisible(ivNever);
    EXPECT_FALSE(f->OnDoubleClick());
    EXPECT_TRUE(f->Ouvert.isEmpty());
}

// On a small screen every header of the list reads whole, the registrations and amounts too.
TEST_F(ListeVehicules, At1024x768EveryHeaderIsShownWhole) {
    TFrListeEssai *f = Ouvrir();
    window->resize(1024, 768);
    window->show();
    // Lets the pending layout and resize events run before any width is read.
    QCoreApplication::processEvents();
    TKv7PgSqlGridView *v = f->view();
    QTableView *t = v->Table();
    QHeaderView *h = t->horizontalHeader();
    int vus = 0;
    // Starts at 1, so column 0 is not measured.
    for (int logical = 1; logical < t->model()->columnCount(); ++logical) {
        if (t->isColumnHidden(logical))
            continue;
        ++vus;
        const QString titre = t->model()->headerData(logical, Qt::Horizontal).toString();
        // The title needs 12 pixels to spare: one 60 pixels wide requires a column of at least 72.
        EXPECT_GE(t->columnWidth(logical), h->fontMetrics().horizontalAdvance(titre) + 12)
            << titre.toStdString();
    }
    // Keeps the test from passing with nearly everything hidden: at least four columns must have
    // been measured.
    EXPECT_GT(vus, 3);
    const int r = Ligne(v, "333-09");
    for (const char *colonne : {"MATRICULE", "RAISONSOCIALE"}) {
        TGridColumn *c = v->ColByName(QLatin1String(colonne));
        ASSERT_NE(c, nullptr) << colonne;
        if (!c->Visible())
            continue;
        // Cell text is measured with the table's font, not the header's, and without the extra 12
        // pixels.
        EXPECT_GE(c->Width(), t->fontMetrics().horizontalAdvance(v->CellText(r, c))) << colonne;
    }
}
