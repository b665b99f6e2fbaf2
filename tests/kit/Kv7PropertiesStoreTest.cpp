// The window layout store and the conditional-format store against the real server.

#include "kit/Kv7PropertiesStore.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/KvConditionsFormat.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridTableView.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

// A window and a frame of the kind the framework makes (class names end up in NOM).
class TFoStoreTestForm : public QWidget {
public:
    TFoStoreTestForm() = default;
};

// The class has no Q_OBJECT, so Qt's own meta-object would call it QWidget. The name expected in
// NOM is that of the C++ class.
class TFrStoreTestFrame : public QWidget, public IKv7Frame {
public:
    explicit TFrStoreTestFrame(QWidget *parent = nullptr) : QWidget(parent) {}
};

// A layout control that keeps one text as its layout.
class TStoreTestLayout : public QObject, public IKv7StoredLayout {
public:
    QStringList Children = {QStringLiteral("grpFiltre"), QStringLiteral("grpListe")};
    QByteArray Layout;
    // Stays a null array until the store hands over a layout, which lets a test tell that nothing
    // was loaded.
    QByteArray Loaded;
    QStringList ChildControlNames() const override { return Children; }
    QByteArray SaveLayoutToStream() const override { return Layout; }
    void LoadLayoutFromStream(const QByteArray &data) override { Loaded = data; }
};

// Saving and loading share one field, so a test must change or clear Rules before reading back, or
// it would see its own value.
class TStoreTestRules : public IKvConditionalFormatting {
public:
    QByteArray Rules;
    QByteArray SaveRulesToStream() const override { return Rules; }
    void LoadRulesFromStream(const QByteArray &data) override { Rules = data; }
};

namespace {

// These are written as UUIDs because the test's get_current_user_id casts the setting to that
// type.
const QString UserA = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString UserB = QStringLiteral("22222222-2222-2222-2222-222222222222");

// One frame with a grid view, as a list frame has it.
struct Screen {
    // The form is the root of the ownership: frame, view and store are deleted with it. It has to
    // stay the first member, as the frame's initializer uses it.
    std::unique_ptr<TFoStoreTestForm> form = std::make_unique<TFoStoreTestForm>();
    TFrStoreTestFrame *frame = new TFrStoreTestFrame(form.get());
    TGridTableView *view = new TGridTableView(frame);
    Tkv7PropertiesStore *store = new Tkv7PropertiesStore(frame);

    explicit Screen(const QStringList &columns = {QStringLiteral("CODE"), QStringLiteral("DES")}) {
        // SetGridView below names the view by its object name, so the name and the columns are in
        // place before the store is told of it.
        view->setObjectName(QStringLiteral("tvListe"));
        for (const QString &c : columns) {
            TGridColumn *col = view->CreateColumn();
            col->SetName(QStringLiteral("tvListe") + c);
        }
        store->SetGridView({QStringLiteral("tvListe")});
    }
    // Takes the name without its "tvListe" prefix, for instance "DES" for tvListeDES, and returns
    // null when there is no such column.
    TGridColumn *Column(const QString &suffix) const {
        auto *dc = view->DataController();
        for (int i = 0; i < dc->ColumnCount(); ++i)
            if (dc->Column(i)->Name() == QStringLiteral("tvListe") + suffix)
                return dc->Column(i);
        return nullptr;
    }
};

} // namespace

class StoreTest : public PgDossierTest {
protected:
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        // The replacement function reads a setting of the session. An unset value gives null
        // instead of an error, and nullif turns an empty text into null before the cast to uuid,
        // which would refuse it. That is how a test gets a session without a user.
        if (!DbName().isEmpty())
            // The session's user, as the test chooses it.
            VelmorTest::AdminExec(
                DbName(),
                QStringLiteral(
                    "CREATE OR REPLACE FUNCTION public.get_current_user_id() RETURNS uuid LANGUAGE sql "
                    "STABLE "
                    "AS $$ SELECT nullif(current_setting('velmortest.iduser', true), '')::uuid $$"));
    }
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that method, not this one, so it
        // has to be checked before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both tables are emptied because the tests count rows over the whole table and read
        // columns without naming a row.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres; delete from conditionsformat"));
        SetUser(UserA);
    }
    void SetUser(const QString &id) {
        // The last argument, false, makes the setting last for the session and not just for the
        // transaction. It belongs to the connection held in db.
        db->ExecuteDirect(QStringLiteral("select set_config('velmortest.iduser', '%1', false)").arg(id));
    }
    // Gives the first column of the result as text. A null becomes the word NULL, so that it can
    // be told apart from an empty text.
    QString Scalar(const QString &sql) {
        std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(db.get(), sql));
        q->Execute();
        return q->AsIsNull(0) ? QStringLiteral("NULL") : q->AsString(0);
    }
    // The condition goes into the query as it stands; without one, the rows of every user are
    // counted.
    int Rows(const QString &where = QStringLiteral("true")) {
        return Scalar(QStringLiteral("select count(*) from saveparamfenetres where ") + where).toInt();
    }

    TErreursEnregistrees erreurs; // what the application's handler is given
};

TEST_F(StoreTest, FirstClosingInsertsAndTheNextUpdatesTheSameRow) {
    // Longer than the 256 characters kept for a text, to show that it is cut without an error.
    const QString longText(300, QLatin1Char('x'));
    const TDateTime when = DateTime::EncodeDateTime(2024, 5, 2, 14, 30, 0);
    {
        Screen s;
        int loaded = 0;
        s.store->OnValuesLoaded = [&](QObject *) { ++loaded; };
        // Set before the first read, as a window does with its initial values; with no saved row,
        // this value must survive the read.
        s.store->Setval(1, 5.0);
        s.store->RestoreFrom();
        EXPECT_FALSE(s.store->HasSavedValues());
        EXPECT_EQ(loaded, 1) << "raised also without a row";
        EXPECT_EQ(s.store->val(1), 5.0) << "design value kept";
        s.store->RestoreFrom();
        EXPECT_EQ(loaded, 1) << "read once";

        s.store->Setval(7, -2.5);
        s.store->Setidx(15, 42);
        s.store->Setst(1, longText);
        s.store->Setdt(1, when);
        // A zero date and one far out of range are both written as null. Read back, a null date
        // gives 0, as dt(3) shows further down.
        s.store->Setdt(2, 0);
        s.store->Setdt(3, -700000);
        s.store->StoreTo(true);
    }
    // Asserted first because the queries that follow have no condition and rely on there being a
    // single row.
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select nom from saveparamfenetres")),
              QStringLiteral("TFrStoreTestFrame"));
    EXPECT_EQ(Scalar(QStringLiteral("select iduser::text from saveparamfenetres")), UserA);
    EXPECT_EQ(Scalar(QStringLiteral("select length(st1) from saveparamfenetres")), QStringLiteral("256"));
    EXPECT_EQ(Scalar(QStringLiteral("select (dt2 is null and dt3 is null)::text from saveparamfenetres")),
              QStringLiteral("true"));

    // A second screen of the same classes stands for the next opening of the window: same name and
    // same user, hence the same row.
    Screen s;
    s.store->RestoreFrom();
    EXPECT_TRUE(s.store->HasSavedValues());
    EXPECT_EQ(s.store->val(7), -2.5);
    EXPECT_EQ(s.store->idx(15), 42);
    EXPECT_EQ(s.store->st(1), longText.left(256));
    EXPECT_DOUBLE_EQ(s.store->dt(1), when);
    EXPECT_EQ(s.store->dt(3), 0.0);
    // This store found its row on reading, so writing changes that row; the count must stay at
    // one.
    s.store->Setval(7, 8.0);
    s.store->StoreTo(true);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select val7 from saveparamfenetres")).toDouble(), 8.0);
    EXPECT_TRUE(erreurs.Montres().isEmpty()) << erreurs.Montres().join(QLatin1Char('\n')).toStdString();
}

// A window may read its row before it builds itself: the store restores that row when it is of
// its name and category, and reads its own otherwise.
TEST_F(StoreTest, ARowReadBeforehandIsRestoredWhenItIsTheStoresOwn) {
    {
        Screen s;
        s.store->RestoreFrom();
        s.store->Setval(1, 3);
        s.store->StoreTo(true);
    }
    // A temporary screen serves only to obtain the name under which the store keeps its row.
    const QString nom = Screen().store->FormName();
    const TLigneParametresFenetre lue = Tkv7PropertiesStore::LireLigne(nom, TGUID::Empty());
    EXPECT_TRUE(lue.Utilisateur);
    EXPECT_TRUE(lue.Trouvee);
    // The array counts from 0 and the store's accessors from 1, so Val[0] is val(1).
    EXPECT_EQ(lue.Val[0], 3.0);
    // The table now says 5 while the row read earlier says 3, so the value restored tells where it
    // came from.
    db->ExecuteDirect(QStringLiteral("update saveparamfenetres set val1 = 5"));

    Screen s;
    s.store->SetLigneLue(lue);
    s.store->RestoreFrom();
    EXPECT_TRUE(s.store->HasSavedValues());
    EXPECT_EQ(s.store->val(1), 3.0) << "the row read beforehand, not read again";

    const TGUID autreCat = TextToGuid(QStringLiteral("aaaaaaaa-0000-0000-0000-000000000001"));
    // Once the name is wrong and once the category. Either is enough for the store to set the row
    // aside and read its own from the table, hence 5 and not the 3 still held in the copy.
    for (const auto &[n, c] :
         {std::pair{nom + QStringLiteral("X"), TGUID::Empty()}, std::pair{nom, autreCat}}) {
        TLigneParametresFenetre autre = lue;
        autre.Nom = n;
        autre.Cat = c;
        Screen t;
        t.store->SetLigneLue(autre);
        t.store->RestoreFrom();
        EXPECT_EQ(t.store->val(1), 5.0) << n.toStdString();
    }
}

TEST_F(StoreTest, CategoriesAndUsersGiveRowsOfTheirOwn) {
    const TGUID c1 = TextToGuid(QStringLiteral("aaaaaaaa-0000-0000-0000-000000000001"));
    const TGUID c2 = TextToGuid(QStringLiteral("aaaaaaaa-0000-0000-0000-000000000002"));
    for (const TGUID &cat : {c1, c2, TGUID::Empty()}) {
        Screen s;
        // For the empty category no handler is set at all, which shows that a store without one
        // writes under the all-zero identifier.
        if (cat != TGUID::Empty())
            s.store->OnGetCategoprie = [cat](Tkv7PropertiesStore *, TGUID &c) { c = cat; };
        // The read comes first even though there is nothing to find, because a store that was
        // never read doesn't write.
        s.store->RestoreFrom();
        s.store->StoreTo(true);
    }
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(Rows(QStringLiteral("cat = '00000000-0000-0000-0000-000000000000'")), 1);

    SetUser(UserB);
    Screen b;
    b.store->RestoreFrom();
    EXPECT_FALSE(b.store->HasSavedValues()) << "another user's rows are not read";
    // User B's store has the same name and the empty category, which user A already has a row for.
    // It still adds a fourth row, so the user is part of what identifies one.
    b.store->StoreTo(true);
    EXPECT_EQ(Rows(), 4);
}

TEST_F(StoreTest, SessionWithoutUserLoadsNothingAndNeverWrites) {
    {
        // Run as user A, to leave a row with val1 = 3 that the session without a user must neither
        // load nor change.
        Screen s;
        s.store->RestoreFrom();
        s.store->Setval(1, 3);
        s.store->StoreTo(true);
    }
    SetUser(QString());
    Screen s;
    s.store->RestoreFrom();
    // Zero and not 3: the existing row isn't taken from another user when the session has none.
    EXPECT_EQ(s.store->val(1), 0.0);
    s.store->Setval(1, 9);
    s.store->StoreTo(true);
    EXPECT_EQ(Scalar(QStringLiteral("select val1 from saveparamfenetres")).toDouble(), 3.0);

    Screen neverRead;
    neverRead.store->StoreTo(true);
    EXPECT_EQ(Rows(), 1) << "a store that was never read never writes";
}

TEST_F(StoreTest, NothingIsWrittenAfterClear) {
    {
        Screen s;
        s.store->RestoreFrom();
        s.store->StoreTo(true);
    }
    ASSERT_EQ(Rows(), 1);
    Screen s;
    s.store->RestoreFrom();
    // Besides deleting the row, clear stops this store from writing again. Otherwise the StoreTo
    // made on closing would bring back the settings just erased.
    s.store->clear();
    EXPECT_EQ(Rows(), 0);
    s.store->StoreTo(true);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(StoreTest, NoConnectionMeansNothingReadWrittenOrDeleted) {
    {
        Screen s;
        s.store->RestoreFrom();
        s.store->StoreTo(true);
    }
    // The store gets its connection through this accessor, while the test's own queries go
    // straight to db and keep working. The error raised here must stay inside RestoreFrom and
    // clear.
    DatabaseAccessor = [](bool) -> TKvPgDataBase * { throw Exception(QStringLiteral("pas de session")); };
    Screen s;
    s.store->RestoreFrom();
    // The flag stays false because the read didn't take place.
    EXPECT_FALSE(s.store->FlgRefresh());
    s.store->clear();
    DatabaseAccessor = [this](bool fact) { return fact ? db.get() : nullptr; };
    EXPECT_EQ(Rows(), 1);
}

TEST_F(StoreTest, GridLayoutIsKeptUnderTheSameColumnsOnly) {
    {
        Screen s({QStringLiteral("CODE"), QStringLiteral("DES"), QStringLiteral("LIB")});
        // A name that matches no view is passed as well; the check on recorded errors at the end
        // shows that it is skipped quietly.
        s.store->SetGridView({QStringLiteral("tvListe"), QStringLiteral("tvAbsent")});
        s.store->RestoreFrom();
        s.Column(QStringLiteral("DES"))->SetWidth(210);
        s.Column(QStringLiteral("DES"))->SetPosition(0);
        s.Column(QStringLiteral("CODE"))->SetFooterSummary(TGridSummaryKind::Count);
        s.Column(QStringLiteral("LIB"))->SetEditorKind(TGridEditorKind::Label);
        s.Column(QStringLiteral("LIB"))->Properties().WordWrap = true;
        s.store->StoreTo(true);
        // The word wrap of a Label column is kept in the dictionary, in a section named after the
        // view and under the column's name. The entry is false here, with wrapping on.
        EXPECT_EQ(s.store->GetDico(QStringLiteral("Vue@tvListe"), QStringLiteral("tvListeLIB")),
                  QVariant(false));
    }
    {
        // Same columns, plus one the checksum leaves out.
        Screen s(
            {QStringLiteral("CODE"), QStringLiteral("DES"), QStringLiteral("LIB"), QStringLiteral("__st")});
        // Set before the read, so that the column is already of the Label kind when its saved
        // wrapping is applied.
        s.Column(QStringLiteral("LIB"))->SetEditorKind(TGridEditorKind::Label);
        s.store->RestoreFrom();
        EXPECT_EQ(s.Column(QStringLiteral("DES"))->Width(), 210);
        EXPECT_EQ(s.Column(QStringLiteral("DES"))->Position(), 0);
        EXPECT_EQ(s.Column(QStringLiteral("CODE"))->FooterKind(), TGridSummaryKind::Count);
        EXPECT_TRUE(s.Column(QStringLiteral("LIB"))->Properties().WordWrap);
    }
    {
        // Another set of columns: the saved layout is ignored, the next write carries the new one.
        Screen s(
            {QStringLiteral("CODE"), QStringLiteral("DES"), QStringLiteral("LIB"), QStringLiteral("PRIX")});
        s.store->RestoreFrom();
        // 64 is the width of an untouched column; the saved 210 has not been applied, although DES
        // exists in both sets.
        EXPECT_EQ(s.Column(QStringLiteral("DES"))->Width(), 64);
        s.Column(QStringLiteral("PRIX"))->SetWidth(99);
        s.store->StoreTo(true);
    }
    // Opened once more with the new set of columns: the width of 99 shows that the last write
    // replaced the old layout along with the columns it is valid for.
    Screen s({QStringLiteral("CODE"), QStringLiteral("DES"), QStringLiteral("LIB"), QStringLiteral("PRIX")});
    s.store->RestoreFrom();
    EXPECT_EQ(s.Column(QStringLiteral("PRIX"))->Width(), 99);
    EXPECT_TRUE(erreurs.Montres().isEmpty()) << erreurs.Montres().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StoreTest, OtherColumnsComeBackThroughTheirReaders) {
    const TGUID cat = TGUID::New();
    // Builds the same controls for each opening. They must exist before RestoreFrom, which applies
    // what it reads to them, and they share the category so that each opening finds the same row.
    // The edit comes back through the reference, the bars as the result.
    auto setUp = [&](Screen &s, TStoreTestLayout &layout, QLineEdit *&edit) {
        s.store->OnGetCategoprie = [cat](Tkv7PropertiesStore *, TGUID &c) { c = cat; };
        edit = new QLineEdit(s.frame);
        edit->setObjectName(QStringLiteral("edNom"));
        // The store is told which property of the edit to keep, here its text.
        s.store->AddComponent(edit, {QStringLiteral("text")});
        auto *bars = new TBarManager(s.frame);
        bars->AddBar(QStringLiteral("barMain"), QStringLiteral("Principal"));
        bars->AddBar(QStringLiteral("barOutils"), QStringLiteral("Outils"));
        s.store->SetLayoutControl(&layout);
        return bars;
    };
    {
        Screen s;
        TStoreTestLayout layout;
        QLineEdit *edit;
        TBarManager *bars = setUp(s, layout, edit);
        s.store->RestoreFrom();
        edit->setText(QStringLiteral("Société Générale"));
        bars->Bar(1)->SetVisible(false);
        layout.Layout = "grpFiltre=fermé";
        s.store->SetDico(QStringLiteral("ListFilters"), QStringLiteral("DES"), QStringLiteral("ABC"));
        // Asking for a popup by a new name creates its entry and returns a reference to it, which
        // is filled at once. The entry for Clients is created further down and left empty, to
        // check that an empty one is kept too.
        TkvPoppVue &p = s.store->GetPopupVues(QStringLiteral("Articles"));
        p.width = 300;
        p.Height = 200;
        p.buf = "popup layout";
        s.store->GetPopupVues(QStringLiteral("Clients"));
        // Called while the row is being written, with a device to write the state to.
        // OnGetVueState is its counterpart on reading and gets the same bytes back.
        s.store->OnSetVueState = [](QIODevice *out) { out->write("<ViewState/>"); };
        s.store->StoreTo(true);
    }
    {
        Screen s;
        TStoreTestLayout layout;
        QLineEdit *edit;
        TBarManager *bars = setUp(s, layout, edit);
        QByteArray state;
        s.store->OnGetVueState = [&](QIODevice *in) { state = in->readAll(); };
        s.store->RestoreFrom();
        EXPECT_EQ(edit->text(), QStringLiteral("Société Générale"));
        EXPECT_FALSE(bars->Bar(1)->Visible());
        EXPECT_EQ(layout.Loaded, QByteArray("grpFiltre=fermé"));
        EXPECT_EQ(state, QByteArray("<ViewState/>"));
        EXPECT_EQ(s.store->GetDico(QStringLiteral("ListFilters"), QStringLiteral("DES")),
                  QVariant(QStringLiteral("ABC")));
        // The entries come back in the order in which they were created, the empty one included.
        ASSERT_EQ(s.store->PopupCount(), 2);
        EXPECT_EQ(s.store->PopupVue(0).name, QStringLiteral("Articles"));
        EXPECT_EQ(s.store->PopupVue(0).width, 300);
        EXPECT_EQ(s.store->PopupVue(0).Height, 200);
        EXPECT_EQ(s.store->PopupVue(0).buf, QByteArray("popup layout"));
        EXPECT_TRUE(s.store->PopupVue(1).buf.isEmpty());
    }
    {
        // A new layout version and a new bar: both saved layouts are ignored once.
        Screen s;
        TStoreTestLayout layout;
        QLineEdit *edit;
        TBarManager *bars = setUp(s, layout, edit);
        // The extra bar makes the set of bars differ from the saved one, and the version below
        // differs from the one the layout was written under. The row itself is still found.
        bars->AddBar(QStringLiteral("barNouvelle"), QStringLiteral("Nouvelle"));
        s.store->SetVersionDisposition(1);
        s.store->RestoreFrom();
        // Null and not just empty: the layout control was never given anything. Likewise the bar
        // hidden earlier is visible, as its saved state was not applied.
        EXPECT_TRUE(layout.Loaded.isNull());
        EXPECT_TRUE(bars->Bar(1)->Visible());
    }
    EXPECT_TRUE(erreurs.Montres().isEmpty()) << erreurs.Montres().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StoreTest, BrokenColumnIsReportedAndTheOthersStillLoad) {
    {
        Screen s;
        s.store->RestoreFrom();
        // Gives the row ordinary content first. The number in val2 then serves to show that a
        // plain column loads in spite of the damaged ones.
        s.store->SetDico(QStringLiteral("S"), QStringLiteral("k"), 1);
        s.store->Setval(2, 4);
        s.store->StoreTo(true);
    }
    // A layout entry announcing more bytes than there are, and a bad value in the dictionary.
    db->ExecuteDirect(QStringLiteral(
        "update saveparamfenetres set vuesblob = '\\x070000007476526f6f74650000000064000000aa'::bytea, "
        "dico = '\\x23010f0001000000410400000003000000'::bytea"));
    Screen s;
    s.store->RestoreFrom();
    EXPECT_EQ(s.store->val(2), 4.0);
    // Each damaged column gives a message of its own, so the first failure doesn't prevent the
    // second column from being tried.
    EXPECT_EQ(erreurs.Montres(), (QStringList{QStringLiteral("Buffer Trop petit"),
                                              QStringLiteral("Erreur de lecture du flux")}));
}

// A stored dictionary whose date holds a day count beyond every date (a damaged or crafted row):
// the conversion error is reported like any unreadable value, the entries before it are kept
// and the window opens.
TEST_F(StoreTest, ADateBeyondTheRangeInTheDictionaryIsReported) {
    {
        Screen s;
        s.store->RestoreFrom();
        s.store->SetDico(QStringLiteral("S"), QStringLiteral("k"), 1);
        s.store->Setval(2, 4);
        s.store->StoreTo(true);
    }
    db->ExecuteDirect(QStringLiteral(
        "update saveparamfenetres set dico = "
        "'\\x23010f0003000000532e6b0600000003000100000003000000532e640a00000007009c7500883ce4377e'::bytea"));
    Screen s;
    s.store->RestoreFrom();
    EXPECT_EQ(s.store->val(2), 4.0);
    // The dictionary is filled entry by entry: what was read before the bad date stays, and the
    // key of the date itself is never added, so asking for it gives an invalid variant.
    EXPECT_EQ(s.store->GetDico(QStringLiteral("S"), QStringLiteral("k")), QVariant(1));
    EXPECT_FALSE(s.store->GetDico(QStringLiteral("S"), QStringLiteral("d")).isValid());
    EXPECT_EQ(erreurs.Montres(),
              QStringList{QStringLiteral("'1e+300' n'est pas une date et heure correcte")});
}

TEST_F(StoreTest, FrameStoresAreWrittenWhenTheirWindowIsDestroyed) {
    // Allocated by hand because the test is about the moment of its deletion, which has to come
    // before the checks.
    auto *form = new TFoStoreTestForm;
    auto *frame = new TFrStoreTestFrame(form);
    auto *store = new Tkv7PropertiesStore(frame);
    auto *idle = new Tkv7PropertiesStore(new TFrStoreTestFrame(form));
    store->Loaded();
    idle->Loaded();
    // For a store on a frame the read is asked for explicitly after Loaded; for one owned by the
    // window, further down, Loaded is enough.
    store->RestoreFrom();
    idle->RestoreFrom();
    // Made inactive after its read, so that being inactive is the only reason it has for not
    // writing.
    idle->SetActive(false);
    store->Setval(1, 12);
    // No StoreTo is called here: deleting the window is what makes the store write. Both frames
    // have the same class name, so the value 12 tells which store wrote the row.
    delete form;
    EXPECT_EQ(Rows(), 1) << "only the active store";
    EXPECT_EQ(Scalar(QStringLiteral("select val1 from saveparamfenetres")).toDouble(), 12.0);

    // A store owned by the window itself reads at Loaded and writes at destruction.
    auto *own = new TFoStoreTestForm;
    auto *ownStore = new Tkv7PropertiesStore(own);
    ownStore->Loaded();
    EXPECT_TRUE(ownStore->FlgRefresh());
    ownStore->Setst(1, QStringLiteral("fenêtre"));
    delete own;
    // The table now has the frame's row as well, so this query has to name the window's class.
    EXPECT_EQ(Scalar(QStringLiteral("select st1 from saveparamfenetres where nom = 'TFoStoreTestForm'")),
              QStringLiteral("fenêtre"));
}

TEST_F(StoreTest, StoreWithoutWindowUsesThePlaceholderName) {
    // A plain object that belongs to no window, so there is no class name to use. It is declared
    // before the store, which is therefore destroyed first and leaves its parent's list of
    // children in time.
    QObject owner;
    Tkv7PropertiesStore store(&owner);
    EXPECT_EQ(store.FormName(), QStringLiteral("-*-"));
    store.RestoreFrom();
    store.StoreTo(true);
    EXPECT_EQ(Rows(QStringLiteral("nom = '-*-'")), 1);
}

TEST_F(StoreTest, ConditionalFormatsAreUpsertedPerUserNameAndCategory) {
    TKv7ConditionFormatStore cf;
    TStoreTestRules rules;
    const TGUID user = TextToGuid(UserA);
    auto count = [&] { return Scalar(QStringLiteral("select count(*) from conditionsformat")).toInt(); };

    // Without a rules object there is nothing to save, and the call throws instead of doing
    // nothing.
    EXPECT_THROW(cf.Storeto(user, 0, QStringLiteral("TFrListe")), Exception);
    try {
        cf.RestoreFrom(user, 0, QStringLiteral("TFrListe"));
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erreur interne : FConditionalFormatting = nil"));
    }
    cf.SetConditionalFormatting(&rules);

    rules.Rules = "regle 1";
    cf.Storeto(user, 0, QStringLiteral("TFrListe"));
    // Same user, category and name with other rules: the existing row is updated, so the count
    // stays at one.
    rules.Rules = "regle 2";
    cf.Storeto(user, 0, QStringLiteral("TFrListe"));
    EXPECT_EQ(count(), 1);
    // Another category makes a second row. The two calls after it add nothing, one having an empty
    // user and the other an empty name.
    cf.Storeto(user, 1, QStringLiteral("TFrListe"));
    cf.Storeto(TGUID::Empty(), 0, QStringLiteral("TFrListe"));
    cf.Storeto(user, 0, QString());
    EXPECT_EQ(count(), 2) << "no row for an empty user or name";

    // Cleared so that "regle 2" can only come from the table and not from what the object still
    // held.
    rules.Rules.clear();
    cf.RestoreFrom(user, 0, QStringLiteral("TFrListe"));
    EXPECT_EQ(rules.Rules, QByteArray("regle 2"));

    rules.Rules = "inchangé";
    cf.RestoreFrom(user, 0, QStringLiteral("TFrAutre"));
    EXPECT_EQ(rules.Rules, QByteArray("inchangé")) << "no row leaves the rules";

    rules.Rules.clear();
    // Empty rules still make a row, with null in place of the content.
    cf.Storeto(user, 0, QStringLiteral("TFrVide"));
    EXPECT_EQ(Scalar(QStringLiteral("select nameblob from conditionsformat where nom = 'TFrVide'")),
              QStringLiteral("NULL"));
}
