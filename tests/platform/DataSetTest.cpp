/*
 * Exercises the dataset framework on a small set of three records whose codes are A, B and C:
 * moving about, the edit and insert states, the rules of fields, and bookmarks. The fixture opens
 * a fresh dataset before each test, so no test sees the records of another. A value goes through a
 * field into the record being edited and stays pending until Post keeps it or Cancel drops it. A
 * link attached through a data source records the notifications sent to it.
 */
#include "platform/dataset/DataSet.h"
#include "tests/platform/RowsDataSet.h"

#include <gtest/gtest.h>

namespace {

// Records what a dataset tells its links.
class TEventLink : public TDataLink {
public:
    // Events is already built when the constructor body runs, so whatever attaching sends is
    // recorded too; the bookmark test clears the list before it counts.
    explicit TEventLink(TDataSource *source) { SetDataSource(source); }
    QList<TDataEvent> Events;

protected:
    void DataEvent(TDataEvent event, TField *) override {
        if (event != deUpdateRecord) // a request to write what was typed, which always passes
            Events.append(event);
    }
};

class DataSetFramework : public ::testing::Test {
protected:
    void SetUp() override { ds.Open(); }
    TRowsDataSet ds;
    TField *Code() { return ds.FieldByName(QStringLiteral("code")); }
};

TEST_F(DataSetFramework, NavigationEofLoopAndScrollEvents) {
    QStringList seen;
    int scrolls = 0;
    ds.AfterScroll = [&](TDataSet *) { ++scrolls; };
    for (ds.First(); !ds.Eof(); ds.Next())
        seen << Code()->AsString();
    EXPECT_EQ(seen, QStringList({"A", "B", "C"}));
    EXPECT_EQ(Code()->AsString(), QStringLiteral("C")); // stays on the last record
    // One First and three Next: the last Next finds no record, sets Eof and leaves the cursor on
    // C, yet it counts as a scroll.
    EXPECT_EQ(scrolls, 4);
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 2);
    ds.SetRecNo(1);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("actif"))->AsBoolean());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("QTE"))->AsInteger(), 1);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("nope")), EDatabaseError);
}

TEST_F(DataSetFramework, EditingStatesAndEvents) {
    QStringList events;
    ds.AfterInsert = [&](TDataSet *) { events << "AfterInsert"; };
    ds.BeforePost = [&](TDataSet *) { events << "BeforePost"; };
    ds.AfterPost = [&](TDataSet *) { events << "AfterPost"; };
    ds.AfterDelete = [&](TDataSet *) { events << "AfterDelete"; };
    EXPECT_THROW(Code()->SetAsString(QStringLiteral("x")), EDatabaseError); // not in edit

    ds.Append();
    EXPECT_EQ(ds.State(), dsInsert);
    Code()->SetAsString(QStringLiteral("D"));
    EXPECT_TRUE(ds.Modified());
    ds.Post();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(Code()->AsString(), QStringLiteral("D"));

    ds.First();
    ds.Edit();
    Code()->SetAsString(QStringLiteral("Z"));
    ds.Cancel();
    EXPECT_EQ(Code()->AsString(), QStringLiteral("A"));
    ds.Delete();
    EXPECT_EQ(Code()->AsString(), QStringLiteral("B"));
    // The refused write and the cancelled edit leave no trace here: the single BeforePost and
    // AfterPost come from the appended record.
    EXPECT_EQ(events, QStringList({"AfterInsert", "BeforePost", "AfterPost", "AfterDelete"}));

    // Moving away from an edit posts it when something changed.
    ds.Edit();
    ds.FieldByName(QStringLiteral("qte"))->SetAsString(QStringLiteral(" 42 "));
    ds.Next();
    ds.Prior();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("qte"))->AsInteger(), 42);
    ds.Edit();
    EXPECT_THROW(ds.FieldByName(QStringLiteral("qte"))->SetAsString(QStringLiteral("douze")), EConvertError);
    ds.Cancel();

    ds.ReadOnlySet = true;
    EXPECT_THROW(ds.Edit(), EDatabaseError);
}

TEST_F(DataSetFramework, RequiredAndReadOnlyFields) {
    Code()->SetRequired(true);
    ds.Append();
    try {
        ds.Post();
        ADD_FAILURE() << "required";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le champ 'code' doit avoir une valeur."));
    }
    // A refused Post must leave the record in insertion, so that it can be completed or, as here,
    // cancelled.
    EXPECT_EQ(ds.State(), dsInsert);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);

    ds.FieldByName(QStringLiteral("qte"))->SetReadOnly(true);
    ds.Edit();
    EXPECT_THROW(ds.FieldByName(QStringLiteral("qte"))->SetAsInteger(5), EDatabaseError);
}

TEST_F(DataSetFramework, FieldsAndTheirSettingsSurviveReopening) {
    TField *code = Code();
    code->SetDisplayLabel(QStringLiteral("Code"));
    // The flag display is true for DisplayText and false for Text. The handler reads AsString, the
    // plain value, because calling DisplayText or Text from here would come back to the handler.
    code->OnGetText = [](TField *f, QString &text, bool display) {
        text = display ? QStringLiteral("[%1]").arg(f->AsString()) : f->AsString();
    };
    code->OnSetText = [](TField *f, const QString &text) { f->SetAsString(text.toUpper()); };
    ds.Close();
    ds.Open();
    EXPECT_EQ(Code(), code);
    EXPECT_EQ(code->DisplayText(), QStringLiteral("[A]"));
    EXPECT_EQ(code->Text(), QStringLiteral("A"));
    ds.Edit();
    code->SetText(QStringLiteral("abc"));
    EXPECT_EQ(code->AsString(), QStringLiteral("ABC"));
}

TEST_F(DataSetFramework, BookmarksAndDisableControls) {
    ds.SetRecNo(2);
    const TBookmark b = ds.GetBookmark();
    ds.First();
    ds.GotoBookmark(b);
    EXPECT_EQ(Code()->AsString(), QStringLiteral("B"));

    TDataSource source(&ds);
    TEventLink link(&source);
    link.Events.clear();
    ds.DisableControls();
    ds.Append();
    Code()->SetAsString(QStringLiteral("D"));
    ds.Post();
    EXPECT_TRUE(link.Events.isEmpty()); // not told yet
    ds.EnableControls();
    // An append, a write and a post are summed up in two notifications once the controls are
    // enabled again.
    EXPECT_EQ(link.Events, (QList<TDataEvent>{deUpdateState, deDataSetChange}));
    EXPECT_EQ(ds.RecordCount(), 4);
}

} // namespace
