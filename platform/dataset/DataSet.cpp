/*
 * Runs the record cursor and the edit cycle of a dataset and carries its notifications to the
 * links. A move first settles a pending edit through CheckBrowseMode, then reads into a
 * TRecordBuffer with GetRecord and replaces FActive only when the read succeeds. Editing goes from
 * browse to edit or insert and back through Post or Cancel, with the concrete dataset doing the
 * storage work in its Internal* operations. Events run from TDataSet::DataEvent to the sources and
 * on to their links. Datasets, sources and links hold plain pointers to each other, so each
 * destructor detaches itself from the other side.
 */
#include "platform/dataset/DataSet.h"

#include <algorithm>

namespace {

// Puts the state and the active record back when a temporary read ends, also on an exception.
struct TRecordGuard {
    TDataSetState &state;
    TRecordBuffer &buffer;
    // Saved by value, so guards nest: a FilterAccepts called inside ReadRow puts back the row
    // ReadRow was showing, not the row of the cursor.
    TDataSetState savedState;
    TRecordBuffer savedBuffer;
    TRecordGuard(TDataSetState &s, TRecordBuffer &b) : state(s), buffer(b), savedState(s), savedBuffer(b) {}
    ~TRecordGuard() {
        state = savedState;
        buffer = savedBuffer;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Field definitions

int TFieldDefs::IndexOf(const QString &name) const {
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TFieldDefs::Add(const QString &name, TFieldType type, int size) {
    TFieldDef d;
    d.Name = name;
    d.DataType = type;
    d.Size = size;
    // Taken before the append, so the first definition gets 1 and the third gets 3.
    d.FieldNo = int(FItems.size()) + 1;
    FItems.append(d);
}

// Types without a case fall to the default and show their ordinal: ftByte gives "TFieldType(49)".
QString FieldTypeName(TFieldType type) {
    switch (type) {
    case ftUnknown:
        return QStringLiteral("ftUnknown");
    case ftString:
        return QStringLiteral("ftString");
    case ftSmallint:
        return QStringLiteral("ftSmallint");
    case ftInteger:
        return QStringLiteral("ftInteger");
    case ftWord:
        return QStringLiteral("ftWord");
    case ftBoolean:
        return QStringLiteral("ftBoolean");
    case ftFloat:
        return QStringLiteral("ftFloat");
    case ftCurrency:
        return QStringLiteral("ftCurrency");
    case ftBCD:
        return QStringLiteral("ftBCD");
    case ftDate:
        return QStringLiteral("ftDate");
    case ftTime:
        return QStringLiteral("ftTime");
    case ftDateTime:
        return QStringLiteral("ftDateTime");
    case ftBytes:
        return QStringLiteral("ftBytes");
    case ftVarBytes:
        return QStringLiteral("ftVarBytes");
    case ftAutoInc:
        return QStringLiteral("ftAutoInc");
    case ftBlob:
        return QStringLiteral("ftBlob");
    case ftMemo:
        return QStringLiteral("ftMemo");
    case ftGraphic:
        return QStringLiteral("ftGraphic");
    case ftFmtMemo:
        return QStringLiteral("ftFmtMemo");
    case ftFixedChar:
        return QStringLiteral("ftFixedChar");
    case ftWideString:
        return QStringLiteral("ftWideString");
    case ftLargeint:
        return QStringLiteral("ftLargeint");
    case ftGuid:
        return QStringLiteral("ftGuid");
    case ftTimeStamp:
        return QStringLiteral("ftTimeStamp");
    case ftFMTBcd:
        return QStringLiteral("ftFMTBcd");
    case ftFixedWideChar:
        return QStringLiteral("ftFixedWideChar");
    case ftWideMemo:
        return QStringLiteral("ftWideMemo");
    case ftSingle:
        return QStringLiteral("ftSingle");
    default:
        return QStringLiteral("TFieldType(%1)").arg(int(type));
    }
}

// ---------------------------------------------------------------------------------------------
// Data sources and links

TDataLink::~TDataLink() {
    // No notification from here: the subclass is already gone.
    if (FDataSource) {
        // The source keeps a plain pointer to the link and would otherwise notify a destroyed
        // object.
        auto &v = FDataSource->FLinks;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

// Leaves the old list before joining the new one, so a link is registered with one source at most
// and hears each event once.
void TDataLink::SetDataSource(TDataSource *source) {
    if (source == FDataSource)
        return;
    if (FDataSource) {
        auto &v = FDataSource->FLinks;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    FDataSource = source;
    if (FDataSource)
        FDataSource->FLinks.push_back(this);
    // Called on the link itself, not through the dataset, so it arrives even while controls are
    // disabled or when the source has just become null.
    DataEvent(deLayoutChange, nullptr);
}

TDataSet *TDataLink::DataSet() const {
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

bool TDataLink::Active() const {
    TDataSet *ds = DataSet();
    return ds && ds->Active();
}

TDataSource::TDataSource(TDataSet *dataSet) {
    SetDataSet(dataSet);
}

TDataSource::~TDataSource() {
    // Done while the links are still attached: they get deLayoutChange and already see a null
    // DataSet().
    SetDataSet(nullptr);
    // Iterates over a copy because SetDataSource erases the link from FLinks.
    for (TDataLink *l : std::vector<TDataLink *>(FLinks))
        l->SetDataSource(nullptr);
}

// The pointer and the registration are both changed before Notify, so a link that reacts by
// calling DataSet() finds the new dataset.
void TDataSource::SetDataSet(TDataSet *dataSet) {
    if (dataSet == FDataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->AddDataSource(this);
    Notify(deLayoutChange, nullptr);
}

// A link that joins during the loop does not get this event, since the loop runs over a copy.
void TDataSource::Notify(TDataEvent event, TField *field) {
    // A link may detach itself while reacting.
    for (TDataLink *l : std::vector<TDataLink *>(FLinks))
        if (std::find(FLinks.begin(), FLinks.end(), l) != FLinks.end())
            l->DataEvent(event, field);
}

// ---------------------------------------------------------------------------------------------
// Dataset

TDataSet::TDataSet() = default;

// SetDataSet(nullptr) calls back into RemoveDataSource, hence the copy. The Internal* operations
// can no longer be reached here, because the subclass is already destroyed.
TDataSet::~TDataSet() {
    for (TDataSource *s : std::vector<TDataSource *>(FDataSources))
        s->SetDataSet(nullptr);
}

void TDataSet::RemoveDataSource(TDataSource *s) {
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), s), FDataSources.end());
}

void TDataSet::DatabaseError(const QString &text) const {
    throw EDatabaseError(FName.isEmpty() ? text : FName + QStringLiteral(": ") + text);
}

void TDataSet::CheckActive() const {
    if (!Active())
        DatabaseError(QStringLiteral("Impossible d'effectuer cette opération sur un dataset fermé."));
}

// Does not test whether the dataset is open; callers run CheckActive first, so a closed dataset
// raises its own message.
void TDataSet::CheckCanModify() const {
    if (!GetCanModify())
        DatabaseError(QStringLiteral("Impossible de modifier un dataset en lecture seule."));
}

bool TDataSet::CanModify() const {
    return Active() && GetCanModify();
}

void TDataSet::SetActive(bool value) {
    if (value == Active())
        return;
    if (value) {
        // Runs while the state is still dsInactive: if it throws, the dataset stays closed.
        InternalOpen();
        FModified = false;
        // Set directly and not through SetState, so that links hear of the new state only once the
        // first record is loaded.
        FState = dsBrowse;
        RefreshFirst();
        DataEvent(deUpdateState);
        DataEvent(deLayoutChange);
    } else {
        // Closing drops a pending edit; it is never posted.
        if (FState == dsEdit || FState == dsInsert)
            InternalCancel();
        FState = dsInactive;
        InternalClose();
        FActive = TRecordBuffer();
        FBof = FEof = true;
        FModified = false;
        DataEvent(deUpdateState);
        DataEvent(deDataSetChange);
    }
}

// InternalFirst must leave the cursor where gmNext yields the first row. When no row is found, the
// active row is -1 and Bof and Eof are both true.
void TDataSet::RefreshFirst() {
    InternalFirst();
    TRecordBuffer b;
    if (GetRecord(b, gmNext, true) == grOK) {
        FActive = b;
        FBof = true;
        FEof = false;
    } else {
        FActive = TRecordBuffer();
        FBof = FEof = true;
    }
}

// A real change of state clears FModified, so a new edit starts unmodified; setting the same state
// again leaves the flag alone.
void TDataSet::SetState(TDataSetState value) {
    if (FState == value)
        return;
    FState = value;
    FModified = false;
    DataEvent(deUpdateState);
}

void TDataSet::Resync(TResyncMode mode) {
    TRecordBuffer b = FActive;
    if (GetRecordCount() > 0 && GetRecord(b, gmCurrent, false) == grOK) {
        FActive = b;
        // Cleared even if the row is the first or the last: Bof and Eof become true again only
        // through First, Last, or a move that finds no further record.
        FBof = FEof = false;
    } else {
        FActive = TRecordBuffer();
        FBof = FEof = true;
    }
    DataEvent(deDataSetChange);
}

void TDataSet::DataEvent(TDataEvent event, TField *field) {
    // deUpdateRecord passes even while controls are disabled, otherwise a Post in that time would
    // miss what the user typed.
    if (FDisableCount > 0 && event != deUpdateRecord) {
        FPendingChange = true;
        return;
    }
    for (TDataSource *s : std::vector<TDataSource *>(FDataSources))
        s->Notify(event, field);
}

// The flag set here decides in CheckBrowseMode between Post and Cancel.
void TDataSet::FieldChanged(TField *field) {
    if (FState == dsEdit || FState == dsInsert)
        FModified = true;
    DataEvent(deFieldChange, field);
}

void TDataSet::DisableControls() {
    ++FDisableCount;
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0)
        return;
    // Calls nest: after two DisableControls the first EnableControls only lowers the count to 1,
    // and the second one notifies. Whatever events were held back, links get just these two, and
    // none if nothing happened.
    if (--FDisableCount == 0 && FPendingChange) {
        FPendingChange = false;
        DataEvent(deUpdateState);
        DataEvent(deDataSetChange);
    }
}

void TDataSet::DoBeforeScroll() {
    if (BeforeScroll)
        BeforeScroll(this);
}
void TDataSet::DoAfterScroll() {
    if (AfterScroll)
        AfterScroll(this);
}
void TDataSet::DoBeforePost() {
    if (BeforePost)
        BeforePost(this);
}
void TDataSet::DoAfterPost() {
    if (AfterPost)
        AfterPost(this);
}

TField *TDataSet::FindField(const QString &name) const {
    for (const auto &f : FFields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const {
    TField *f = FindField(name);
    if (!f)
        DatabaseError(QStringLiteral("Champ '%1' non trouvé.").arg(name));
    return f;
}

std::unique_ptr<TField> TDataSet::CreateField(const TFieldDef &def) {
    return std::make_unique<TField>(this, def);
}

void TDataSet::CreateFields() {
    std::vector<std::unique_ptr<TField>> fields;
    fields.reserve(size_t(FFieldDefs.Count()));
    for (int i = 0; i < FFieldDefs.Count(); ++i) {
        const TFieldDef &def = FFieldDefs.Items(i);
        // Slots already moved from are null and skipped, so two definitions with the same name and
        // type never claim the same old field.
        auto it = std::find_if(FFields.begin(), FFields.end(), [&](const std::unique_ptr<TField> &f) {
            return f && f->FieldName().compare(def.Name, Qt::CaseInsensitive) == 0 &&
                   f->DataType() == def.DataType;
        });
        if (it != FFields.end()) {
            (*it)->Bind(def);
            // Moves the pointer, not the field, so the field's address stays the same for code
            // that holds it.
            fields.push_back(std::move(*it));
        } else {
            fields.push_back(CreateField(def));
        }
    }
    // Destroys the old fields that matched no definition; a column that kept its name but changed
    // type is among them and loses its screen properties.
    FFields = std::move(fields);
}

int TDataSet::RecordCount() const {
    return Active() ? GetRecordCount() : 0;
}

int TDataSet::RecNo() const {
    if (!Active() || FState == dsInsert)
        return 0;
    return GetRecNo();
}

void TDataSet::SetRecNo(int value) {
    CheckActive();
    CheckBrowseMode();
    DoSetRecNo(value);
}

// CheckBrowseMode comes first, as in every move: if its Post throws, the cursor has not moved and
// no scroll event has fired.
void TDataSet::First() {
    CheckBrowseMode();
    DoBeforeScroll();
    RefreshFirst();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoBeforeScroll();
    InternalLast();
    TRecordBuffer b;
    if (GetRecord(b, gmPrior, true) == grOK) {
        FActive = b;
        FBof = false;
        FEof = true;
    } else {
        FActive = TRecordBuffer();
        // Reached also when rows exist but GetRecord accepts none of them.
        FBof = FEof = true;
    }
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// Eof becomes true only when a read fails. On the last of three rows, Next keeps row three active
// and sets Eof, and a further Next returns at once without events; a loop until Eof therefore
// handles each row once.
void TDataSet::Next() {
    CheckBrowseMode();
    if (FEof)
        return;
    DoBeforeScroll();
    TRecordBuffer b = FActive;
    if (GetRecord(b, gmNext, true) == grOK) {
        FActive = b;
        FBof = false;
        DataEvent(deDataSetScroll);
    } else {
        FEof = true;
        // The cursor may have passed rejected rows: put it back on the record shown.
        InternalSetToRecord(FActive);
    }
    // Fires also when no further record was found, to match the BeforeScroll already sent.
    DoAfterScroll();
}

// Mirrors Next: a failed read sets Bof and keeps the record shown, a successful one clears Eof.
void TDataSet::Prior() {
    CheckBrowseMode();
    if (FBof)
        return;
    DoBeforeScroll();
    TRecordBuffer b = FActive;
    if (GetRecord(b, gmPrior, true) == grOK) {
        FActive = b;
        FEof = false;
        DataEvent(deDataSetScroll);
    } else {
        FBof = true;
        InternalSetToRecord(FActive);
    }
    DoAfterScroll();
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        // Must precede the test of FModified, because the links' writes are what may set it. An
        // appended record in which nothing was entered is thus cancelled, not posted.
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::UpdateRecord() {
    if (FState == dsEdit || FState == dsInsert)
        DataEvent(deUpdateRecord);
}

void TDataSet::Append() {
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeScroll();
    // Still sees the previous active record and the browse state; if it throws, neither has
    // changed.
    InternalInsert();
    // Row -1 means no stored row, so GetBookmark returns an empty bookmark until the record is
    // posted.
    FActive = TRecordBuffer{-1, bfInserted};
    FBof = FEof = false;
    SetState(dsInsert);
    DataEvent(deDataSetChange);
    // Runs in dsInsert, so the handler can fill in defaults. Those reported through FieldChanged
    // mark the record as modified, and leaving it then posts it.
    if (AfterInsert)
        AfterInsert(this);
    DoAfterScroll();
}

void TDataSet::Edit() {
    if (FState == dsEdit || FState == dsInsert)
        return;
    CheckActive();
    CheckCanModify();
    // Without a record to edit, Edit starts a new one.
    if (GetRecordCount() == 0 || FActive.Row < 0) {
        Append();
        return;
    }
    InternalEdit();
    SetState(dsEdit);
    DataEvent(deRecordChange);
}

// Stops at the first missing value in field order. Read-only fields are exempt, and the message
// carries no dataset name.
void TDataSet::CheckRequiredFields() {
    for (const auto &f : FFields)
        if (f->Required() && !f->ReadOnly() && f->IsNull())
            throw EDatabaseError(
                QStringLiteral("Le champ '%1' doit avoir une valeur.").arg(f->DisplayLabel()));
}

void TDataSet::Post() {
    UpdateRecord();
    if (FState != dsEdit && FState != dsInsert)
        return;
    // Comes before BeforePost, so a handler of that event is too late to supply a required value.
    CheckRequiredFields();
    DoBeforePost();
    // If it throws, the state stays dsEdit or dsInsert and the user's entries can be corrected and
    // posted again.
    InternalPost();
    SetState(dsBrowse);
    // Replaces the buffer of an insert (row -1) with the record under the cursor.
    Resync(0);
    DoAfterPost();
}

void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert)
        return;
    InternalCancel();
    SetState(dsBrowse);
    Resync(0);
}

void TDataSet::Delete() {
    CheckActive();
    // A new record has no stored row to delete, so it is only cancelled and AfterDelete does not
    // fire.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (GetRecordCount() == 0)
        DatabaseError(QStringLiteral("Impossible d'effectuer cette opération sur un dataset vide."));
    CheckCanModify();
    // The edit is dropped rather than posted; the Resync below reloads the active record.
    if (FState == dsEdit) {
        InternalCancel();
        SetState(dsBrowse);
    }
    DoBeforeScroll();
    InternalDelete();
    // Shows whichever row InternalDelete left the cursor on, or no record if none remains.
    Resync(0);
    if (AfterDelete)
        AfterDelete(this);
    DoAfterScroll();
}

// The active buffer is not re-read here, so InternalRefresh has to leave it valid.
void TDataSet::Refresh() {
    CheckBrowseMode();
    InternalRefresh();
    DataEvent(deDataSetChange);
}

TBookmark TDataSet::GetBookmark() const {
    TBookmark b;
    if (Active() && FActive.Row >= 0)
        GetBookmarkData(FActive, b);
    return b;
}

void TDataSet::GotoBookmark(const TBookmark &bookmark) {
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(bookmark);
    // InternalGotoBookmark moves the cursor; this loads the record found there into FActive.
    Resync(rmExact | rmCenter);
    DoAfterScroll();
}

void TDataSet::DoSetFiltered(bool value) {
    if (value == FFiltered)
        return;
    if (Active()) {
        // Settles a pending edit under the old filter setting; if that throws, the flag is
        // unchanged.
        CheckBrowseMode();
        FFiltered = value;
        First();
    } else {
        FFiltered = value;
    }
}

bool TDataSet::FilterAccepts(int row) {
    if (!FFiltered || !OnFilterRecord)
        return true;
    // The handler reads fields as usual and gets the candidate row, because FActive points at it
    // until the guard ends. A handler that leaves accept alone keeps the row.
    TRecordGuard guard(FState, FActive);
    FState = dsFilter;
    FActive = TRecordBuffer{row, bfCurrent};
    bool accept = true;
    OnFilterRecord(this, accept);
    return accept;
}

void TDataSet::ReadRow(int row, const std::function<void()> &f) {
    TRecordGuard guard(FState, FActive);
    // With GetRecordCount() at 5 during an insert, rows 0 to 4 are read as stored rows, while row
    // 5 keeps the insert state and the new record's buffer. The row being edited likewise keeps
    // its edit state.
    const bool newRecord = FState == dsInsert && row >= GetRecordCount();
    const bool editedRow = FState == dsEdit && row == FActive.Row;
    if (!newRecord && !editedRow) {
        // A closed dataset stays inactive, otherwise Active() would be true during the read.
        if (FState != dsInactive)
            FState = dsBrowse;
        FActive = TRecordBuffer{row, bfCurrent};
    }
    f();
}

// ---------------------------------------------------------------------------------------------
// Fields are in Field.cpp.
