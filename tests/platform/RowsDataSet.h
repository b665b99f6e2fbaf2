/*
 * Serves rows from a list through the cursor protocol of TDataSet. The base class moves through
 * GetRecord, which leaves just a row index in the record buffer; bookmarks carry the same index,
 * and GetFieldData uses it to find the value. Cursor runs from -1, before the first row, to
 * Rows.size(), after the last. Changes go to Edits, a separate copy of one row, and reach Rows
 * only when posted.
 */
#pragma once
// A small dataset over rows held in memory for the tests of the dataset framework and of what
// binds to it (grid, editors).

#include "platform/dataset/DataSet.h"

#include <algorithm>
#include <cstring>

// A small dataset over rows held in memory, enough to drive the framework: a cursor, edit values
// and posted rows (no cache).
class TRowsDataSet : public TDataSet {
public:
    // Each row lists its values in the order of the field definitions; an invalid QVariant stands
    // for null, as in the third row's "qte".
    QList<QVariantList> Rows;
    bool ReadOnlySet = false;

    // Columns "code", "qte" and "actif" with three rows; a derived dataset declares its own.
    TRowsDataSet() : TRowsDataSet(false) {
        FieldDefs().Add(QStringLiteral("code"), ftWideString, 20);
        FieldDefs().Add(QStringLiteral("qte"), ftInteger, 0);
        FieldDefs().Add(QStringLiteral("actif"), ftBoolean, 0);
        Rows = {{QStringLiteral("A"), 1, true},
                {QStringLiteral("B"), 2, false},
                {QStringLiteral("C"), QVariant(), true}};
    }
    // The parameter only selects this constructor, its value is ignored; a derived dataset calls
    // it to start without the three default columns.
    explicit TRowsDataSet(bool /*AColonnesPropres*/) {}
    // The size is tested first because Pos copies four bytes without checking.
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
    // Moves the cursor in the requested direction until the filter accepts a row. From -1, gmNext
    // with row 0 rejected goes on to row 1 and returns that.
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
            // A rejected current row turns the search forward; staying in gmCurrent would test the
            // same row for ever.
            if (mode == gmCurrent)
                mode = gmNext;
        }
    }
    // One before the first row, so that the next gmNext lands on row 0; InternalLast mirrors this
    // for gmPrior.
    void InternalFirst() override { Cursor = -1; }
    void InternalLast() override { Cursor = int(Rows.size()); }
    int GetRecordCount() const override { return int(Rows.size()); }
    int GetRecNo() const override { return ActiveBuffer().Row + 1; }
    // Record numbers count from 1, so 3 puts the cursor on row 2 before the buffers are reloaded.
    void DoSetRecNo(int v) override {
        DoBeforeScroll();
        Cursor = v - 1;
        Resync(rmExact);
        DoAfterScroll();
    }
    void InternalSetToRecord(const TRecordBuffer &b) override { Cursor = b.Row; }
    void InternalEdit() override { Edits = Rows[Cursor]; }
    // One invalid value per field, so a new row reads as all null.
    void InternalInsert() override { Edits = QVariantList(FieldDefs().Count()); }
    void InternalPost() override {
        // An inserted row goes to the end, wherever the cursor stood, and the cursor follows it.
        if (State() == dsInsert) {
            Rows.append(Edits);
            Cursor = int(Rows.size()) - 1;
        } else {
            Rows[Cursor] = Edits;
        }
    }
    // Nothing to undo, since Rows is untouched until the post.
    void InternalCancel() override {}
    void InternalDelete() override {
        Rows.removeAt(Cursor);
        // Deleting the last of three rows moves the cursor from 2 to 1; deleting the only row
        // leaves -1.
        Cursor = std::min(Cursor, int(Rows.size()) - 1);
    }
    void InternalRefresh() override { Resync(0); }
    bool GetFieldData(const TField *f, QVariant *out) const override {
        const int c = f->FieldNo() - 1;
        QVariant v;
        // While editing or inserting, reads come from Edits, so unposted values are visible.
        if (State() == dsEdit || State() == dsInsert)
            v = Edits[c];
        else if (ActiveBuffer().Row >= 0 && ActiveBuffer().Row < Rows.size())
            v = Rows[ActiveBuffer().Row][c];
        if (!v.isValid())
            return false;
        // A caller may pass null to ask only whether the field has a value.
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
        // Holds the row's position and not its identity: once an earlier row is deleted, the same
        // bookmark means the following row.
        d = QByteArray(reinterpret_cast<const char *>(&b.Row), 4);
    }
    void InternalGotoBookmark(const TBookmark &b) override { Cursor = Pos(b); }

    int Cursor = -1;
    QVariantList Edits;
};
