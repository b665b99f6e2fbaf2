/*
 * Provides the common behaviour of a record frame: layout, stored settings, change tracking,
 * read-only state, saving and deleting. The constructor builds the fixed parts; CreateFrame is the
 * second step, which lets the screen build its components, restores the stored settings and then
 * hooks the editors. User edits raise FModifiedByUser, which decides whether closing asks to save,
 * while FCountDataChg silences that tracking when the code itself moves data. The record is
 * reached through GetDataSet, which may give none. A failed save is reported in FInfo->flgError,
 * because SauverFiche also returns false when there was nothing to write.
 */
#include "framework/FrBaseFiche.h"

#include "data/KvPgDataSet.h"
#include "data/KvPgErreurUtilisateur.h"
#include "framework/DataChgGuard.h"
#include "framework/FoBase.h"
#include "framework/InterfaceShell.h"
#include "kit/Kv7NumberFormats.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

namespace {

// The layout control as the settings store sees it.
class TLayoutStoreAdapter : public QObject, public IKv7StoredLayout {
public:
    // The layout is the QObject parent, so Qt frees the adapter along with it and FLayout is not
    // owned here.
    explicit TLayoutStoreAdapter(TLayoutControl *layout) : QObject(layout), FLayout(layout) {}
    QStringList ChildControlNames() const override { return FLayout->ChildControlNames(); }
    QByteArray SaveLayoutToStream() const override { return FLayout->SaveLayoutToStream(); }
    void LoadLayoutFromStream(const QByteArray &data) override { FLayout->LoadLayoutFromStream(data); }

private:
    TLayoutControl *FLayout;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Shortcuts

void TShortCutItems::AddShortCut(TShortCut aShortCut, const QString &AHandlerId, TNotifyEvent AonPressed) {
    // Adding the same key again for the same handler id is ignored, and the first callback stays.
    // The same key under another id is kept as a separate entry.
    if (FindShortCutItem(aShortCut, AHandlerId) >= 0)
        return;
    FItems.push_back({aShortCut, AHandlerId, std::move(AonPressed)});
}

int TShortCutItems::FindShortCutItem(TShortCut aShortCut, const QString &AHandlerId) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].FshorkCut == aShortCut && FItems[i].FHandlerId == AHandlerId)
            return int(i);
    return -1;
}

// The first entry with a callback wins: if A and then B register the same key, only A runs.
// Returning true tells the caller that the key was used.
bool TShortCutItems::execute(TShortCut aShortCut, QObject *ASender) const {
    for (const TShortCutItem &it : FItems)
        if (it.FshorkCut == aShortCut && it.FonPressed) {
            it.FonPressed(ASender);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrBaseFiche::TFrBaseFiche(QWidget *aOwner, TCustomInfoParamsClass aInfoClass)
    : QWidget(aOwner),
      FInfoClass(aInfoClass ? std::move(aInfoClass) : InfoParamsClassOf<TCustomInfoParams>()) {
    // The frame works on its own parameters object. When the owner is a TFoBase, the window's
    // parameters are copied into it, so the frame starts on the record the window was opened for.
    FInfo = FInfoClass(this);
    if (auto *host = dynamic_cast<TFoBase *>(aOwner)) {
        FFormParent = host;
        if (host->Xinfo())
            FInfo->assign(*host->Xinfo());
    }
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);

    FLayoutBase = new TLayoutControl(this, QStringLiteral("LayoutBase"), QStringLiteral("GrpRoot"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(FLayoutBase);
    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    FResetParamFenetre = FPopupMenu->addAction(QStringLiteral("RAZ Fenêtre"));
    FResetParamFenetre->setObjectName(QStringLiteral("ResetParamFenetre"));
    FResetParamFenetre->setToolTip(QStringLiteral("Supprimer le réglages de la fenêtre"));
    connect(FResetParamFenetre, &QAction::triggered, this, [this] { ResetParamFenetreClick(); });
    FLayoutBase->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FLayoutBase, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { FPopupMenu->popup(FLayoutBase->mapToGlobal(p)); });
    FkvSt = new Tkv7PropertiesStore(this);
    FkvSt->setObjectName(QStringLiteral("kvSt"));
    FkvSt->SetLayoutControl(new TLayoutStoreAdapter(FLayoutBase));

    FMessenger = new TMessenger(this);
    // Messages posted by EntreeEditeur come back through this callback.
    FMessenger->OnMessage = [this](int m, qintptr w, qintptr lp) { return ProcedureFenetre(m, w, lp); };
    // The window's initial style is remembered so that BasculerPleinEcran can restore it. Without
    // a TFoBase host it defaults to an MDI child.
    FoldStyle = FFormParent && dynamic_cast<TFoBase *>(FFormParent.data())
                    ? static_cast<TFoBase *>(FFormParent.data())->FormStyle()
                    : fsMDIChild;
}

TFrBaseFiche::~TFrBaseFiche() {
    // The refresh subscription is withdrawn before the members go, so that no event reaches a
    // frame being destroyed.
    RetirerInscriptions();
    FModifUserEvent.clear();
    FModifUserViewEvent.clear();
}

TLayoutGroup *TFrBaseFiche::GrpRoot() const {
    return FLayoutBase->Root();
}

// Just the direct parent is examined, and it counts if it is a top-level window or a TFoBase. A
// plain container gives nullptr, and the search is repeated on the next call, which lets a frame
// find its window after being reparented.
QWidget *TFrBaseFiche::FormParent() {
    if (!FFormParent) {
        QWidget *p = parentWidget();
        if (p && (p->isWindow() || dynamic_cast<TFoBase *>(p)))
            FFormParent = p;
    }
    return FFormParent;
}

TFoBase *TFrBaseFiche::HostWindow() {
    return dynamic_cast<TFoBase *>(FormParent());
}

// ---------------------------------------------------------------------------------------------
// Change tracking

void TFrBaseFiche::SetflgDataChg(bool v) {
    // This is a counter, not a flag, so nested sections work: true, true, false leaves it at 1 and
    // tracking stays silent. An extra false at zero is ignored, so it cannot go negative.
    if (v)
        ++FCountDataChg;
    else if (FCountDataChg >= 1)
        --FCountDataChg;
}

// The guard lasts for the whole call, including when AProc throws.
void TFrBaseFiche::AvecDataChg(const std::function<void()> &AProc) {
    const TDataChgGuard g(FCountDataChg);
    AProc();
}

// OnModifiedUser is told about changes of state only; setting the same value again does nothing.
void TFrBaseFiche::SetModifiedByUser(bool v) {
    if (FModifiedByUser == v)
        return;
    FModifiedByUser = v;
    if (OnModifiedUser)
        OnModifiedUser(this, v);
}

// Puts the tracking handler in front of the one each control already has. The former handler is
// kept in a map and called afterwards, so a screen must install its own before this runs: one
// assigned later replaces the tracking. The method can be called again for controls added since.
void TFrBaseFiche::BrancherModifications() {
    if (FChoixListe)
        return;
    for (QObject *o : findChildren<QObject *>()) {
        if (auto *e = dynamic_cast<TCustomEdit *>(o)) {
            // An editor already hooked must be skipped. Its current handler is the tracking one,
            // and saving that as the former handler would make EditeurModifie call itself
            // endlessly.
            if (Kv7Store::ClassNameOf(o) == QLatin1String("Tkv7CustomComboGrid") || FHookedEdits.contains(o))
                continue;
            if (e->OnEditValueChanged)
                FModifUserEvent.insert(o, e->OnEditValueChanged);
            FHookedEdits.insert(o, e);
            e->OnEditValueChanged = [this](QObject *s) { EditeurModifie(s); };
        } else if (auto *n = dynamic_cast<TNumberEdit *>(o)) {
            if (FHookedEdits.contains(o))
                continue;
            // The number editor's callback has another signature, so it is wrapped to fit the same
            // map as the other editors.
            if (n->OnEditValueChanged)
                FModifUserEvent.insert(o, [former = n->OnEditValueChanged, n](QObject *) { former(n); });
            FHookedEdits.insert(o, nullptr);
            n->OnEditValueChanged = [this](TNumberEdit *s) { EditeurModifie(s); };
        } else if (auto *v = dynamic_cast<TGridTableView *>(o)) {
            if (FModifUserViewEvent.contains(v))
                continue;
            // Stored even when the view has no handler, since the presence of the key is what
            // marks the view as hooked.
            FModifUserViewEvent.insert(v, v->OnEditValueChanged);
            v->OnEditValueChanged = [this](TGridTableView *s, TGridColumn *c, int r, const QVariant &val) {
                VueModifiee(s, c, r, val);
            };
        }
    }
}

void TFrBaseFiche::EditeurModifie(QObject *Sender) {
    // A default value being filled in is not a user edit. It leaves the modified flag alone, but
    // the screen's own handler still runs below.
    const bool defaultInProgress = Sender && Sender->property("ValeurParDefautEnCours").toBool();
    if (!flgDataChg() && !Getreadonly() && !defaultInProgress)
        SetModifiedByUser(true);
    // Called after the flag is set, so the screen's handler already sees the record as modified.
    auto it = FModifUserEvent.constFind(Sender);
    if (it != FModifUserEvent.constEnd() && it.value())
        it.value()(Sender);
}

void TFrBaseFiche::VueModifiee(TGridTableView *Sender, TGridColumn *AColumn, int ARecord,
                               const QVariant &AValue) {
    if (!flgDataChg() && !Getreadonly())
        SetModifiedByUser(true);
    auto it = FModifUserViewEvent.constFind(Sender);
    if (it != FModifUserViewEvent.constEnd() && it.value())
        it.value()(Sender, AColumn, ARecord, AValue);
}

// This assigns OnEnter outright: unlike the change handlers, an earlier OnEnter callback is not
// kept.
void TFrBaseFiche::BrancherSelectionTexte() {
    for (QObject *o : findChildren<QObject *>())
        if (auto *e = dynamic_cast<TCustomEdit *>(o); e && e->IsTextEdit())
            e->OnEnter = [this](QObject *s) { EntreeEditeur(s); };
}

void TFrBaseFiche::EntreeEditeur(QObject *Sender) {
    auto *e = dynamic_cast<TCustomEdit *>(Sender);
    if (!e || !e->EnteredByMouse())
        return;
    // The selection is posted, not made at once, so that it runs after the mouse click that gave
    // the focus; the click would otherwise place the caret and undo it.
    FMessenger->Post(WM_SELECTALL, reinterpret_cast<qintptr>(Sender));
}

bool TFrBaseFiche::ProcedureFenetre(int AMsg, qintptr AWParam, qintptr ALParam) {
    if (AMsg == WM_SELECTALL) {
        // The pointer is just compared with the frame's living children and is used only once
        // found among them. The message counts as handled even if the editor has gone.
        auto *o = reinterpret_cast<QObject *>(AWParam);
        // The editor may be gone since the message was posted.
        for (QObject *c : findChildren<QObject *>())
            if (c == o) {
                auto *e = dynamic_cast<TCustomEdit *>(c);
                if (e && !e->ReadOnly() && e->AutoSelect())
                    e->SelectAll();
                break;
            }
        return true;
    }
    return TraiterMessage(AMsg, AWParam, ALParam);
}

// The grid view has no meta-object of its own: it is recognised by its C++ type.
QList<TGridTableView *> TFrBaseFiche::GridViews() const {
    QList<TGridTableView *> out;
    for (QWidget *w : findChildren<QWidget *>())
        if (auto *v = dynamic_cast<TGridTableView *>(w))
            out << v;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Second construction step

void TFrBaseFiche::MemoriserTailleFenetre() {
    TFoBase *host = HostWindow();
    // The size is stored for sizeable dialogs only; an MDI child takes its size from the main
    // window's area.
    if (!host || !(host->IsModal() || host->FormStyle() == fsNormal) || !host->Sizeable())
        return;
    // The screen may already have listed the window in the store. The missing size properties are
    // then added to that entry, so the window is not listed twice.
    for (TKvStoreComponent &c : FkvSt->Components())
        if (c.Component == host) {
            for (const char *p : {"Width", "Height"})
                if (!c.Properties.contains(QLatin1String(p)))
                    c.Properties << QLatin1String(p);
            return;
        }
    FkvSt->AddComponent(host, {QStringLiteral("Width"), QStringLiteral("Height")});
}

// The order matters. InitComponent creates the controls that the store restores, and the
// purchase-related hiding comes after the restore so that a stored layout does not override it.
// The editors are hooked last, so values set during construction do not count as user changes.
void TFrBaseFiche::CreateFrame() {
    InterfaceShell().LierComposants(this);
    InitComponent();
    // The test comes after InitComponent, so a screen can still opt out of stored settings there.
    if (!FNoSaveLayoutForm) {
        MemoriserTailleFenetre();
        FkvSt->SetVersionDisposition(VersionDisposition());
        FkvSt->Loaded();
        FkvSt->RestoreFrom();
    }
    if (InterfaceShell().MasquerAchat())
        MasquerAchat();
    BrancherModifications();
    BrancherSelectionTexte();
    for (TGridTableView *v : GridViews())
        AppliquerFormatsVue(v);
    AppliquerFormatsMontants(this, false);
}

// ---------------------------------------------------------------------------------------------
// Titles, read-only state

QString TFrBaseFiche::GetTitleForm() {
    QWidget *f = FormParent();
    return f ? f->windowTitle() : QString();
}

// The base frame has no node title to give, so a frame asked for one must supply its own.
QString TFrBaseFiche::GetTitleNode() {
    throw Exception(QStringLiteral("Title node non definie"));
}

void TFrBaseFiche::SetTitleForm(const QString &Value) {
    if (QWidget *f = FormParent())
        f->setWindowTitle(Value);
}

bool TFrBaseFiche::Getreadonly() {
    // A new record is never read-only, even when its parameters say IsAlwaysReadOnly; otherwise it
    // could not be filled in.
    return !FInfo->IsNewDoc() && (FInfo->IsAlwaysReadOnly() || FReadOnly);
}

void TFrBaseFiche::Setreadonly(bool Value) {
    // Value is a request, not the final state. Passing false still gives a read-only frame when
    // CanModify refuses, and passing true on a new record leaves it editable.
    const bool state = !FInfo->IsNewDoc() && (Value || FInfo->IsAlwaysReadOnly() || !FInfo->CanModify());
    if (state == FReadOnly)
        return;
    // Set before the state is applied, because applying it can run screen handlers that ask
    // Getreadonly.
    FReadOnly = state;
    AppliquerLectureSeule(state);
    if (TFoBase *host = HostWindow())
        host->SetReadOnly(state);
}

// Works in three passes: the fields of the data sets, the grid views, then the editors. The fields
// must come first, since a bound editor takes its state from its field when its binding is
// refreshed.
void TFrBaseFiche::AppliquerLectureSeule(bool Value) {
    QList<TDataSet *> datasets;
    for (QObject *o : findChildren<QObject *>())
        if (auto *e = dynamic_cast<TCustomEdit *>(o); e && e->IsBound() && e->DataField()) {
            TDataSet *ds = e->DataField()->DataSet();
            // Several editors usually share a data set, so each one is collected once. The frame's
            // main data set is added even if no editor is bound to it.
            if (!datasets.contains(ds))
                datasets << ds;
        }
    if (TKvPgDataSet *ds = GetDataSet(); ds && !datasets.contains(ds))
        datasets << ds;
    for (TDataSet *ds : datasets) {
        if (!ds->Active())
            continue;
        // Controls are detached while the flags change, so they do not react to each field in
        // turn.
        ds->DisableControls();
        for (int i = 0; i < ds->FieldCount(); ++i)
            ds->Fields(i)->SetReadOnly(Value);
        ds->EnableControls();
    }
    for (TGridTableView *v : GridViews()) {
        v->OptionsData().Editing = !Value;
        v->OptionsData().Deleting = !Value;
        v->OptionsData().Appending = !Value;
    }
    // Reloading a binding runs the screen's change handlers, which may rebuild or free other
    // children: each one is reached through a guard, and one freed meanwhile is skipped.
    QList<QPointer<QObject>> enfants;
    for (QObject *o : findChildren<QObject *>())
        enfants << o;
    for (const QPointer<QObject> &o : enfants) {
        if (!o)
            continue;
        if (auto *e = dynamic_cast<TCustomEdit *>(o.data())) {
            if (!e->IsBound())
                e->SetReadOnly(Value);
            else
                e->RefreshBinding(); // the field's read-only flag changed
        } else if (auto *n = dynamic_cast<TNumberEdit *>(o.data())) {
            n->setReadOnly(Value);
        }
    }
    // Comes last, so a screen's own adjustments are made on top of the finished state.
    LectureSeuleChange(Value);
}

void TFrBaseFiche::Valider() {
    // Acts for dialogs only; in an MDI window there is no dialog button to press and the call does
    // nothing.
    if (TFoBase *host = HostWindow(); host && host->FormStyle() == fsNormal)
        host->btValiderClick();
}

// ---------------------------------------------------------------------------------------------
// Data operations

void TFrBaseFiche::FermerDonnees() {
    FInfo->flgError = false;
    if (TKvPgDataSet *ds = GetDataSet(); ds && ds->Active())
        AvecDataChg([&] { ds->Close(); });
}

// Copies field values into the editors by name: the field CODE goes to the first child editor
// whose object name is "CODE". Fields without such an editor are skipped, and the guard keeps the
// loading from marking the record as modified.
void TFrBaseFiche::ChargerEditeurs() {
    TKvPgDataSet *ds = GetDataSet();
    if (!ds || !ds->Active())
        return;
    AvecDataChg([&] {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField *f = ds->Fields(i);
            for (QObject *o : findChildren<QObject *>(f->FieldName(), Qt::FindChildrenRecursively))
                if (auto *e = dynamic_cast<TCustomEdit *>(o)) {
                    e->SetEditValue(f->Value());
                    break;
                }
        }
    });
}

// True just for a newly inserted row that neither the data set nor the user has touched. Such a
// row can be dropped without a question. Without a data set the answer is false.
bool TFrBaseFiche::isEmpty() const {
    TKvPgDataSet *ds = const_cast<TFrBaseFiche *>(this)->GetDataSet();
    return ds && ds->State() == dsInsert && !ds->Modified() && !FModifiedByUser;
}

void TFrBaseFiche::ShowError(const std::exception &e, const QString &AContext) {
    ErrorSink::Journaliser(e, AContext);
    Prompts::ShowError(MessageUtilisateur(e));
}

// Returns true when updates were really sent. False covers no data set, an untouched new row,
// nothing to write and a failure, so callers tell a failure by flgError. The method does not clear
// that flag, so the caller resets it beforehand, as BoutonOk does.
bool TFrBaseFiche::SauverFiche() {
    TKvPgDataSet *ds = GetDataSet();
    if (!ds)
        return false;
    if (isEmpty()) {
        AvecDataChg([&] { ds->Cancel(); });
        SetModifiedByUser(false);
        return false;
    }
    bool result = false;
    try {
        if (ModifiedByUser() || ds->ChangeCount() > 0 || ds->State() == dsEdit || ds->State() == dsInsert) {
            const TDataChgGuard g(FCountDataChg);
            // Posts the row being edited. It must come before ChangeCount is read, otherwise the
            // last edits would not yet be counted.
            ds->CheckBrowseMode();
            if (ds->ChangeCount() > 0) {
                ds->ApplyUpdates();
                result = true;
            }
            // Reached when nothing was raised. After a failure the record therefore stays marked
            // as modified, and closing asks again.
            SetModifiedByUser(false);
        }
    } catch (const EAbort &) {
        // An abort is a deliberate stop, so it is recorded as a failure but shows no message.
        FInfo->flgError = true;
        return false;
    } catch (const std::exception &e) {
        FInfo->flgError = true;
        ShowError(e, Kv7Store::ClassNameOf(this) + QStringLiteral(".SauverFiche"));
        return false;
    }
    return result;
}

void TFrBaseFiche::BoutonOk() {
    const TDataChgGuard g(FCountDataChg);
    FInfo->flgError = false;
    SauverFiche();
    // The data stays open after a failure so the user can correct it. FermerDonnees also resets
    // flgError, which Cancel still needs to read after this call.
    if (!FInfo->flgError)
        FermerDonnees();
}

bool TFrBaseFiche::AjouterFiche() {
    TKvPgDataSet *ds = GetDataSet();
    // An untouched new row is already waiting to be filled, so a second one is not appended.
    if (!ds || isEmpty())
        return false;
    AvecDataChg([&] { ds->Append(); });
    return true;
}

bool TFrBaseFiche::SupprimerFiche() {
    FInfo->flgError = false;
    if (!FInfo->CanDelete() || Getreadonly()) {
        Prompts::ShowError(QStringLiteral("Vous n'avez pas l'autorisation de supprimer la fiche"));
        return false;
    }
    TKvPgDataSet *ds = GetDataSet();
    if (!ds)
        return false;
    // A new row that was never filled is simply abandoned, with no confirmation and nothing sent
    // to the database; the result is false because no record was deleted.
    if (isEmpty()) {
        AvecDataChg([&] { ds->Cancel(); });
        SetModifiedByUser(false);
        return false;
    }
    if (Prompts::Confirm(QStringLiteral("Voulez-vous vraiment supprimer cette fiche ?"), pbYesNo) !=
        TPromptResult::Yes)
        return false;
    try {
        const TDataChgGuard g(FCountDataChg);
        ds->Delete();
        // Sends the deletion when the data set holds it as a pending change.
        if (ds->ChangeCount() > 0)
            ds->ApplyUpdates();
        SetModifiedByUser(false);
        return true;
    } catch (const std::exception &e) {
        // The refusal below is what the user needs; a failed cancel is only logged.
        JournaliserEchec(Kv7Store::ClassNameOf(this) + QStringLiteral(".Supprimer"), [&] {
            // Cancels the pending deletion so that a later save does not try to send it again.
            const TDataChgGuard g(FCountDataChg);
            ds->CancelUpdates();
        });
        Prompts::ShowError(QStringLiteral("Cette Fiche ne peut être supprimée : \r") + MessageException(e));
        ClearErreur();
        return false;
    }
}

// Decides whether the window may close: caFree lets it go and caNone keeps it open. It starts from
// caFree, so each early return below allows the closing.
void TFrBaseFiche::Cancel(TCloseAction &Action) {
    Action = caFree;
    FInfo->flgError = false;
    TKvPgDataSet *ds = GetDataSet();
    if (ds && isEmpty()) {
        AvecDataChg([&] { ds->Cancel(); });
        SetModifiedByUser(false);
        return;
    }
    TFoBase *host = HostWindow();
    // No question is asked for a closing already decided by CloseForm, for a window about to be
    // rebuilt, or when the user changed nothing.
    if (FCloseForm || (host && host->ReloadForm()) || !ModifiedByUser())
        return;
    switch (Prompts::Confirm(QStringLiteral("Voulez-vous enregistrer les modifications?"), pbYesNoCancel)) {
    case TPromptResult::Yes:
        // BoutonOk saves and closes the data. If the save failed, the window stays open with the
        // user's input intact.
        BoutonOk();
        if (FInfo->flgError)
            Action = caNone;
        else if (host)
            host->SetModalResult(mrOk);
        break;
    case TPromptResult::No:
        if (ds)
            AvecDataChg([&] {
                // Cancel applies to a row being edited or inserted; in another state there is no
                // pending input to give up.
                if (ds->State() == dsEdit || ds->State() == dsInsert)
                    ds->Cancel();
            });
        SetModifiedByUser(false);
        if (host)
            host->SetModalResult(mrCancel);
        break;
    // The Cancel answer keeps the window open and leaves the edits and the modified flag
    // untouched.
    default:
        Action = caNone;
        break;
    }
}

void TFrBaseFiche::BoutonCancel(TCloseAction &Action) {
    Cancel(Action);
    // After a Yes the data is already closed; FermerDonnees checks Active, so this second call
    // does not close it again.
    if (Action == caFree)
        FermerDonnees();
}

// ---------------------------------------------------------------------------------------------
// Refresh, notifications, window settings

TResponseTimer TFrBaseFiche::BeginResponseTime(const QString &AOperation) {
    QString name = GetTitleForm();
    if (name.isEmpty())
        name = Kv7Store::ClassNameOf(this);
    return TResponseTimer::Start(name + QStringLiteral(" : ") + AOperation);
}

void TFrBaseFiche::Actualiser() {
    TResponseTimer t = BeginResponseTime(QStringLiteral("actualisation"));
    try {
        Actualiser(TGUID::Empty());
    } catch (...) {
        // The timer is finished on the failing path as well, and the exception goes on to the
        // caller unchanged.
        t.Finish();
        throw;
    }
    t.Finish();
}

// Refreshes at once with a blank event, without the checks of RecevoirEvenements that would put it
// off.
void TFrBaseFiche::ActualiseGrilleForce() {
    THandleCodeEvent e;
    ActualiseGrille(e);
}

void TFrBaseFiche::CloseForm() {
    // The shortcut past the question is set only for an unmodified record, so with changes Cancel
    // still asks before closing.
    if (!ModifiedByUser())
        FCloseForm = true;
    if (QWidget *f = FormParent())
        f->close();
}

void TFrBaseFiche::BasculerPleinEcran(bool AActif) {
    TFoBase *host = HostWindow();
    if (!host)
        return;
    if (AActif) {
        host->SetFormStyle(fsNormal);
        host->showMaximized();
    } else {
        host->SetFormStyle(FoldStyle);
        host->showNormal();
    }
}

bool TFrBaseFiche::IsShortCut(QKeyEvent *AKey) {
    // Keys typed with the group-switch modifier produce characters and must not trigger a
    // shortcut.
    if (!AKey || (AKey->modifiers() & Qt::GroupSwitchModifier))
        return false;
    // Other modifiers, such as the keypad flag, are masked out so that they do not prevent a
    // match. Ctrl+S gives Key_S (0x53) combined with ControlModifier (0x04000000), that is
    // 0x04000053.
    const int mods = int(AKey->modifiers() &
                         (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    return FShrtCuts.execute(AKey->key() | mods, this);
}

// Refreshing in the middle of input, or behind another window, is avoided by handing the event to
// the host window. Without a host the grid is refreshed at once, unless input is in progress.
void TFrBaseFiche::RecevoirEvenements(THandleCodeEvent &AcodeEvent) {
    TFoBase *host = HostWindow();
    if (host && (!host->IsActiveForm() || SaisieEnCours())) {
        host->AssignCodeEvent(AcodeEvent);
        return;
    }
    if (!SaisieEnCours())
        ActualiseGrille(AcodeEvent);
}

void TFrBaseFiche::RetirerInscriptions() {
    UnsubscribeEvents(THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements));
}

// Clears the first store found directly under the frame and the first directly under its window;
// stores deeper in the tree are not touched.
void TFrBaseFiche::ViderStores() {
    // The store has no meta-object of its own: it is recognised by its C++ type.
    auto firstStore = [](QObject *owner) -> Tkv7PropertiesStore * {
        for (QObject *o : owner->children())
            if (auto *s = dynamic_cast<Tkv7PropertiesStore *>(o))
                return s;
        return nullptr;
    };
    if (Tkv7PropertiesStore *s = firstStore(this))
        s->clear();
    if (TFoBase *host = HostWindow())
        if (Tkv7PropertiesStore *s = firstStore(host))
            s->clear();
}

// Shared work of the settings reset. The stores and, when given, the bars are cleared before the
// window is flagged for reload, so the rebuilt window starts from its defaults. For a dialog, the
// loop in TFormeItem::execute acts on that flag.
void TFrBaseFiche::EffacerParametresFenetre(TBarManager *ABarManager) {
    if (Prompts::Confirm(QStringLiteral("Voulez-vous effacer les paramètres de la fenêtre?"), pbYesNo) !=
        TPromptResult::Yes)
        return;
    ViderStores();
    if (ABarManager)
        ReinitialiserBarres(ABarManager);
    if (TFoBase *host = HostWindow())
        host->SetReloadForm(true);
}

void TFrBaseFiche::ReinitialiserBarres(TBarManager *ABarManager) {
    if (ABarManager)
        ABarManager->ResetBars();
}
