#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/FieldLink.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

namespace {

// A small dataset over rows held in memory, enough to drive the framework: a cursor, edit values
// and posted rows (no cache).
class TRowsDataSet : public TDataSet {
public:
    QList<QVariantList> Rows;
    bool ReadOnlySet = false;

    TRowsDataSet() {
        FieldDefs().Add(QStringLiteral("code"), ftWideString, 20);
        FieldDefs().Add(QStringLiteral("qte"), ftInteger, 0);
        FieldDefs().Add(QStringLiteral("actif"), ftBoolean, 0);
        Rows = {{QStringLiteral("A"), 1, true},
                {QStringLiteral("B"), 2, false},
                {QStringLiteral("C"), QVariant(), true}};
    }
    bool BookmarkValid(const TBookmark &b) const override { return b.size() == 4 && Pos(b) < Rows.size(); }
    int CompareBookmarks(const TBookmark &a, const TBookmark &b) const override { return Pos(a) - Pos(b); }

protected:
    static int Pos(const TBookmark &b) {
        int p;
        std::memcpy(&p, b.constData(), 4);
        return p;
    }
    void InternalOpen() override { CreateFields(); }
    void InternalClose() override {}
    bool IsCursorOpen() const override { return true; }
    void InternalInitFieldDefs() override {}
    TGetResult GetRecord(TRecordBuffer &buffer, TGetMode mode, bool) override {
        const int n = int(Rows.size());
        if (n == 0)
            return grEOF;
        for (;;) {
            if (mode == gmNext) {
                if (Cursor >= n - 1)
                    return grEOF;
                ++Cursor;
            } else if (mode == gmPrior) {
                if (Cursor < 1)
                    return grBOF;
                --Cursor;
            } else {
                Cursor = std::max(Cursor, 0);
                if (Cursor >= n)
                    return grError;
            }
            buffer.Row = Cursor;
            if (FilterAccepts(Cursor))
                return grOK;
            if (mode == gmCurrent)
                mode = gmNext;
        }
    }
    void InternalFirst() override { Cursor = -1; }
    void InternalLast() override { Cursor = int(Rows.size()); }
    int GetRecordCount() const override { return int(Rows.size()); }
    int GetRecNo() const override { return ActiveBuffer().Row + 1; }
    void DoSetRecNo(int v) override {
        DoBeforeScroll();
        Cursor = v - 1;
        Resync(rmExact);
        DoAfterScroll();
    }
    void InternalSetToRecord(const TRecordBuffer &b) override { Cursor = b.Row; }
    void InternalEdit() override { Edits = Rows[Cursor]; }
    void InternalInsert() override { Edits = {QVariant(), QVariant(), QVariant()}; }
    void InternalPost() override {
        if (State() == dsInsert) {
            Rows.append(Edits);
            Cursor = int(Rows.size()) - 1;
        } else {
            Rows[Cursor] = Edits;
        }
    }
    void InternalCancel() override {}
    void InternalDelete() override {
        Rows.removeAt(Cursor);
        Cursor = std::min(Cursor, int(Rows.size()) - 1);
    }
    void InternalRefresh() override { Resync(0); }
    bool GetFieldData(const TField *f, QVariant *out) const override {
        const int c = f->FieldNo() - 1;
        QVariant v;
        if (State() == dsEdit || State() == dsInsert)
            v = Edits[c];
        else if (ActiveBuffer().Row >= 0 && ActiveBuffer().Row < Rows.size())
            v = Rows[ActiveBuffer().Row][c];
        if (!v.isValid())
            return false;
        if (out)
            *out = v;
        return true;
    }
    void SetFieldData(TField *f, const QVariant &v) override {
        if (State() != dsEdit && State() != dsInsert)
            DatabaseError(QStringLiteral("Dataset non en mode edition"));
        Edits[f->FieldNo() - 1] = v;
        FieldChanged(f);
    }
    bool GetCanModify() const override { return !ReadOnlySet; }
    void GetBookmarkData(const TRecordBuffer &b, TBookmark &d) const override {
        d = QByteArray(reinterpret_cast<const char *>(&b.Row), 4);
    }
    void InternalGotoBookmark(const TBookmark &b) override { Cursor = Pos(b); }

private:
    int Cursor = -1;
    QVariantList Edits;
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
    TDataSetModel model(&source);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    ds.DisableControls();
    ds.Append();
    Code()->SetAsString(QStringLiteral("D"));
    ds.Post();
    EXPECT_EQ(model.rowCount(), 3); // not told yet
    ds.EnableControls();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(resets, 1);
}

TEST_F(DataSetFramework, ModelShowsAndEditsRows) {
    TDataSource source(&ds);
    TDataSetModel model(&source);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("code"));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("B"));
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QString());
    EXPECT_EQ(model.data(model.index(0, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Editing a cell moves to its row and leaves the record in edit; other rows show their values.
    ASSERT_TRUE(model.setData(model.index(2, 0), QStringLiteral("Cx")));
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(model.CurrentRow(), 2);
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), QStringLiteral("Cx"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("A"));
    QString error;
    QObject::connect(&model, &TDataSetModel::Error, [&](const QString &m) { error = m; });
    EXPECT_FALSE(model.setData(model.index(2, 1), QStringLiteral("abc")));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(model.SetCurrentRow(0)); // posts row 3
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.Rows[2][0].toString(), QStringLiteral("Cx"));

    // A record being appended is an extra row; the filter callback hides rows.
    ds.Append();
    EXPECT_EQ(model.rowCount(), 4);
    ds.Cancel();
    ds.OnFilterRecord = [](TDataSet *d, bool &accept) {
        accept = d->FieldByName(QStringLiteral("actif"))->AsBoolean();
    };
    ds.SetFiltered(true);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("Cx"));
}

TEST_F(DataSetFramework, FieldLinkShowsAndWritesTheField) {
    TDataSource source(&ds);
    QLineEdit edit;
    QCheckBox check;
    new TFieldLink(&edit, &source, QStringLiteral("code"));
    new TFieldLink(&check, &source, QStringLiteral("actif"));
    EXPECT_EQ(edit.text(), QStringLiteral("A"));
    EXPECT_TRUE(check.isChecked());
    ds.Next();
    EXPECT_EQ(edit.text(), QStringLiteral("B"));
    EXPECT_FALSE(check.isChecked());

    // The user types: the dataset goes into edit, the text reaches the field at post.
    edit.setText(QStringLiteral("B2"));
    emit edit.textEdited(edit.text());
    EXPECT_EQ(ds.State(), dsEdit);
    check.setChecked(true); // a check box writes at once
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("actif"))->AsBoolean());
    ds.Post();
    EXPECT_EQ(ds.Rows[1][0].toString(), QStringLiteral("B2"));
    EXPECT_TRUE(ds.Rows[1][2].toBool());

    ds.FieldByName(QStringLiteral("code"))->SetReadOnly(true);
    ds.First();
    EXPECT_TRUE(edit.isReadOnly());
    ds.Close();
    EXPECT_EQ(edit.text(), QString());
}

} // namespace
