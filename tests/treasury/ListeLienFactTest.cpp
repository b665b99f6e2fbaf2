// The links of one document against a real dossier, offscreen: its groups with the document first,
// the rights of the user's group on the linked documents' categories, opening the focused row
// only, the red of the document itself and one window per document.

#include "treasury/ListeLienFact.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

// The constants below carry braces while the fixture's SQL writes the same ids bare, so ids are
// compared as TGUID values rather than as text.
TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

const char *const FV1 = "{00000000-0000-7000-8007-000000000001}";
const char *const BL1 = "{00000000-0000-7000-8007-000000000002}";
const char *const BL3 = "{00000000-0000-7000-8007-000000000005}";

// FV1 is delivered by BL1 and BL2 (one group) and paid by RC1 (another group); BL3 is in none.
const char *const Fixture =
    "insert into usergroups (id, nom) values ('00000000-0000-7000-800c-000000000001', 'Ventes');"
    "insert into utilisateurs (id, username, nom, actif) values "
    "('00000000-0000-7000-800a-000000000002', current_user, 'Moi', true);"
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8003-000000000001', 'Facture', 1),"
    " ('00000000-0000-7000-8003-000000000002', 'Livraison', 1),"
    " ('00000000-0000-7000-8003-000000000003', 'Règlement', 13);"
    "insert into catlienfacture (id, typex, categorie, catfact_id, typeliendoc, grpos) values"
    " ('00000000-0000-7000-800b-000000000001', 5, 'BL vers facture', '00000000-0000-7000-8003-000000000001', "
    "5, "
    "'L'),"
    " ('00000000-0000-7000-800b-000000000002', 4, 'Règlement', '00000000-0000-7000-8003-000000000003', 4, "
    "'R');"
    "insert into doclienfacture (typex, codecat_id, catfact_id, grpos) values"
    " (5, '00000000-0000-7000-800b-000000000001', '00000000-0000-7000-8003-000000000002', 'R'),"
    " (4, '00000000-0000-7000-800b-000000000002', '00000000-0000-7000-8003-000000000001', 'L');"
    "insert into facture (id, typex, codecat_id, numfact, datefact, ttc) values"
    " ('00000000-0000-7000-8007-000000000001', 1, '00000000-0000-7000-8003-000000000001', 'FV1', "
    "'2026-03-10', "
    "100),"
    " ('00000000-0000-7000-8007-000000000002', 1, '00000000-0000-7000-8003-000000000002', 'BL1', "
    "'2026-03-01', 60),"
    " ('00000000-0000-7000-8007-000000000003', 1, '00000000-0000-7000-8003-000000000002', 'BL2', "
    "'2026-03-02', 40),"
    " ('00000000-0000-7000-8007-000000000005', 1, '00000000-0000-7000-8003-000000000002', 'BL3', "
    "'2026-03-03', 30),"
    " ('00000000-0000-7000-8007-000000000007', 13, '00000000-0000-7000-8003-000000000003', 'RC1', "
    "'2026-03-12', "
    "100);"
    "insert into lienfact (codefactcopie_id, codefactcolle_id) values"
    " ('00000000-0000-7000-8007-000000000002', '00000000-0000-7000-8007-000000000001'),"
    " ('00000000-0000-7000-8007-000000000003', '00000000-0000-7000-8007-000000000001'),"
    " ('00000000-0000-7000-8007-000000000001', '00000000-0000-7000-8007-000000000007');";

// Replaces the opening of a document by a record of its id, so a test can tell which row the frame
// chose without a second window appearing.
class TFrLienEssai : public TfrKvListeLienfact {
public:
    using TfrKvListeLienfact::TfrKvListeLienfact;
    // One entry per opening, in call order and with repeats kept; the tests rely on both the ids
    // and the count.
    QList<TGUID> Ouverts;

protected:
    void OuvrirDocument(const TGUID &ACode) override { Ouverts << ACode; }
};

// Supplies the test frame whatever the parameters are. The cast in Ouvrir depends on this
// override.
class TFoLienEssai : public TFoKvListeLienFact {
public:
    using TFoKvListeLienFact::TFoKvListeLienFact;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrLienEssai>();
    }
};

// The rows in the order of the answer: number and principal mark, a group after the other.
QStringList Lignes(TKv7PgSqlGridView *v) {
    QStringList r;
    QString groupe;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i) {
        const QString g = v->GetValueAtRecordIndex(v->ColByName(QStringLiteral("CODEGRP")), i).toString();
        // The mark goes in before the first row of the next group, and the empty start value keeps
        // it off the first row. Groups A, A, A, B, B give FV1O BL1N BL2N | FV1O RC1N.
        if (!groupe.isEmpty() && g != groupe)
            r << QStringLiteral("|");
        groupe = g;
        r << v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString() +
                 v->GetValueByColName(QStringLiteral("PRINC"), i).toString();
    }
    return r;
}

// Gives the first record with that number, or -1 when there is none. FV1 has a row in each of its
// two groups, so for it the answer is the row of whichever group comes first.
int Ligne(TKv7PgSqlGridView *v, const char *ANumero) {
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        if (v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString() == QLatin1String(ANumero))
            return i;
    return -1;
}

} // namespace

class ListeLienFact : public PgDossierTest {
protected:
    // The fixture is inserted once and shared by the tests of the suite, so whatever a test
    // updates has to be put back by SetUp.
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        if (!DbName().isEmpty())
            VelmorTest::AdminExec(DbName(), QString::fromUtf8(Fixture));
    }
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Undoes what the rights test writes to the user and the group, and drops saved window
        // settings, so that the tests can run in any order.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres; update usergroups set access = null;"
                                         "update utilisateurs set usergroup_id = null"));
        SessionRights::SetNoSession();
    }
    // The window goes before the base class ends the test. When a test has already deleted it, the
    // pointer is null and the delete does nothing.
    void TearDown() override {
        delete window.data();
        PgDossierTest::TearDown();
    }
    // Opens the list on one document. A test that opens a second one first deletes the current
    // window, because the member is simply overwritten here.
    TFrLienEssai *Ouvrir(const char *ADoc) {
        TLienfactInfoParams p;
        p.SetId(G(ADoc));
        window = TFoBase::Create<TFoLienEssai>(nullptr, &p, false, InfoParamsClassOf<TLienfactInfoParams>());
        return static_cast<TFrLienEssai *>(window->GetFrame());
    }
    // A QPointer turns null when its window is destroyed, which lets both a test and TearDown
    // delete it without a double delete.
    QPointer<TFoBase> window;
};

TEST_F(ListeLienFact, TheDocumentComesFirstInEachOfItsGroups) {
    TFrLienEssai *f = Ouvrir(FV1);
    // The links of one document know no period nor exercise.
    EXPECT_FALSE(f->Container()->Visible());
    for (const char *n : {"itmDateDeb", "ItmDateFin"})
        EXPECT_FALSE(f->LayoutBase()->FindItem(QLatin1String(n))->Visible()) << n;
    QStringList lignes = Lignes(f->view());
    // The two groups come in the order of their keys; each starts with the document itself.
    const QStringList livraisons{"FV1O", "BL1N", "BL2N"}, reglement{"FV1O", "RC1N"};
    // Only the order of the two groups is left open; inside a group the sequence and the O or N
    // mark are fixed.
    EXPECT_TRUE(lignes == livraisons + QStringList{"|"} + reglement ||
                lignes == reglement + QStringList{"|"} + livraisons)
        << lignes.join(QLatin1Char(' ')).toStdString();
    // Compares document ids and not row numbers, so the focus may be on either of the two FV1
    // rows.
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("CODEFACT"), f->view()->FocusedRecordIndex()),
              f->view()->GetValueByColName(QStringLiteral("CODEFACT"), 0))
        << "the document itself is focused";
    delete window.data();

    // The delivery group is the same as before, but the O mark moves to BL1, the document asked
    // for. RC1 is absent because its group does not contain BL1.
    f = Ouvrir(BL1);
    EXPECT_EQ(Lignes(f->view()), (QStringList{"BL1O", "BL2N", "FV1N"}));
    delete window.data();

    // BL3 exists as a document but has no row in lienfact: the list opens empty instead of
    // failing.
    f = Ouvrir(BL3);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0) << "a document in no group";
}

TEST_F(ListeLienFact, TheGroupsRightsHideTheCategoriesWithoutBit8) {
    // Each case has its trace name, the SQL to run before opening (empty for none) and the
    // expected numbers in sorted order. Access 9 is 8 + 1 and so contains bit 8, as does 8 itself;
    // 0 does not, which removes RC1 and leaves both FV1 rows.
    const struct {
        const char *nom;
        const char *preparation;
        QStringList numeros;
    } cas[] = {
        {"no group sees every row", "", {"BL1", "BL2", "FV1", "FV1", "RC1"}},
        {"a category the rights document hides is left out, the others stay",
         "update utilisateurs set usergroup_id = '00000000-0000-7000-800c-000000000001';"
         "update usergroups set access = '{\"documents\": ["
         "{\"uid\": \"{00000000-0000-7000-8003-000000000001}\", \"access\": 9},"
         "{\"uid\": \"{00000000-0000-7000-8003-000000000002}\", \"access\": 8},"
         "{\"uid\": \"{00000000-0000-7000-8003-000000000003}\", \"access\": 0}]}'"
         " where id = '00000000-0000-7000-800c-000000000001';",
         {"BL1", "BL2", "FV1", "FV1"}},
    };
    // The order of the cases matters: the first needs the user without a group, as SetUp leaves
    // him, and the second puts him in one.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        if (*c.preparation)
            db->ExecuteDirect(QString::fromUtf8(c.preparation));
        TFrLienEssai *f = Ouvrir(FV1);
        QStringList numeros;
        for (int i = 0; i < f->view()->DataController()->RecordCount(); ++i)
            numeros << f->view()->GetValueByColName(QStringLiteral("NUMFACT"), i).toString();
        // Sorting makes the comparison independent of which group comes first.
        numeros.sort();
        EXPECT_EQ(numeros, c.numeros);
        delete window.data();
    }
}

TEST_F(ListeLienFact, OnlyTheFocusedRowOpensWhateverTheButton) {
    TFrLienEssai *f = Ouvrir(FV1);
    TKv7PgSqlGridView *v = f->view();
    // Selection and focus are put on different rows on purpose: if opening followed the selection,
    // the id of BL2 would be recorded.
    v->DataController()->SelectRecord(Ligne(v, "BL2"), true);
    v->DataController()->SetFocusedRecordIndex(Ligne(v, "RC1"));
    EXPECT_TRUE(f->OnDoubleClick(Qt::RightButton));
    f->btEditClick();
    // The id is that of RC1, recorded once by the double click and once by the edit button.
    EXPECT_EQ(f->Ouverts, (QList<TGUID>{G("{00000000-0000-7000-8007-000000000007}"),
                                        G("{00000000-0000-7000-8007-000000000007}")}));
    // With the edit button hidden the double click reports that it did nothing, and the count
    // stays at 2.
    f->btEdit()->SetVisible(ivNever);
    EXPECT_FALSE(f->OnDoubleClick(Qt::LeftButton));
    EXPECT_EQ(f->Ouverts.size(), 2);
}

TEST_F(ListeLienFact, TheDocumentItselfIsRedUnlessSelected) {
    TFrLienEssai *f = Ouvrir(FV1);
    TKv7PgSqlGridView *v = f->view();
    // Moves the focus off the document's own row, where it stands after opening, so the colours
    // checked next belong to unfocused rows.
    v->DataController()->SetFocusedRecordIndex(Ligne(v, "BL1"));
    // Hands the drawing handler a fresh cell with black text and returns the colour it leaves, so
    // nothing has to be painted and one call cannot influence the next.
    auto dessiner = [&](int ARecord) {
        TGridCellDrawInfo cell;
        cell.RecordIndex = ARecord;
        cell.TextColor = Qt::black;
        f->viewCustomDrawCellLiens(cell);
        return cell.TextColor;
    };
    const int principal = Ligne(v, "FV1");
    EXPECT_EQ(dessiner(principal), QColor(255, 0, 0));
    EXPECT_EQ(dessiner(Ligne(v, "BL2")), QColor(Qt::black));
    v->DataController()->SelectRecord(principal, true);
    // Only the absence of red is required here; the colour a selected row takes instead is left
    // open.
    EXPECT_NE(dessiner(principal), QColor(255, 0, 0));
}

TEST_F(ListeLienFact, OneWindowPerDocument) {
    // Two separate parameter objects with the same document id must compare equal, and changing
    // one id must be enough to tell them apart.
    TLienfactInfoParams a, b;
    a.SetId(G(FV1));
    b.SetId(G(FV1));
    EXPECT_TRUE(a.Compare(b));
    b.SetId(G(BL1));
    EXPECT_FALSE(a.Compare(b));
    TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TFoKvListeLienFact"));
    // Stops the test on a missing registration, since the next line dereferences the item.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Guid(), G("{7AE1B01E-F97F-4316-A389-D688A51A083D}"));
}
