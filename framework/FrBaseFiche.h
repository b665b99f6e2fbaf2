#pragma once
// TFrBaseFiche: the content frame every screen derives from (record editors, lists, documents,
// settings pages, dialogs). It holds its own copy of the window parameters, runs the life cycle
// every screen follows (construction, the second step CreateFrame called by the host, loading,
// saving, cancelling, deleting the record of a main dataset with cached updates), tracks the
// changes made by the user only (programmatic changes are bracketed by flgDataChg), derives its
// read-only state from the rights, answers its keyboard shortcuts, refreshes on change
// notifications and clears the user's saved window settings on request.

#include "data/KvNotifications.h"
#include "data/KvResponseTimer.h"
#include "framework/FrameRoutines.h"
#include "framework/InfoParams.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/Exception.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <exception>
#include <functional>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class TBarManager;
class TCustomEdit;
class TFoBase;
class TGridColumn;
class TGridTableView;
class TKvPgDataSet;
class TLayoutControl;
class TLayoutGroup;
class TMessenger;

// One document handed from a list to another screen.
struct TInfoDocTransfert {
    TGUID Code;    // the document
    TGUID cat;     // its category
    TGUID codecli; // its third party
    TGUID mag;     // its store
};

// How the host window closes: freed, hidden, or kept open.
enum TCloseAction { caNone, caHide, caFree };
enum TFormStyle { fsNormal, fsMDIChild };
// Results of a modal window.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrClose = 8 };

// A key with its modifiers (Qt key | Qt modifiers).
using TShortCut = int;
using TNotifyEvent = std::function<void(QObject *sender)>;

// The keys a frame answers. A handler is known by an id chosen by the frame (two entries are the
// same when key and handler id are equal).
struct TShortCutItem {
    TShortCut FshorkCut = 0;
    QString FHandlerId;
    TNotifyEvent FonPressed;
};

class TShortCutItems {
public:
    // Adds the entry unless one with the same key and handler id exists.
    void AddShortCut(TShortCut aShortCut, const QString &AHandlerId, TNotifyEvent AonPressed);
    // Index of that entry, -1 when none.
    int FindShortCutItem(TShortCut aShortCut, const QString &AHandlerId) const;
    // Runs the first assigned handler of the key; false when none.
    bool execute(TShortCut aShortCut, QObject *ASender = nullptr) const;
    int Count() const { return int(FItems.size()); }
    const TShortCutItem &Item(int i) const { return FItems.at(size_t(i)); }

private:
    std::vector<TShortCutItem> FItems;
};

// A failure the user already knows about: the save stops without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Opération interrompue")) {}
    QString ClassName() const override { return QStringLiteral("EAbort"); }
};

class TFrBaseFiche : public QWidget, public IKv7Frame, public IInfoParamsFrame {
    // The class name is what the action catalogue's links name ("TFrBaseFiche.ExportCsv").
    Q_OBJECT
public:
    // Private message: select the text of an editor entered with the mouse.
    static constexpr int WM_SELECTALL = 0x8003;

    // aInfoClass makes the frame's parameters (the frame class's own); a TFoBase owner hands its
    // parameters copy to the frame.
    explicit TFrBaseFiche(QWidget *aOwner, TCustomInfoParamsClass aInfoClass = {});
    ~TFrBaseFiche() override;

    // Parameters.
    TCustomInfoParams *InfoParams() const { return FInfo.get(); }
    void SetInfoParams(const TCustomInfoParams &v) { FInfo->assign(v); }
    TCustomInfoParamsClass GetInfoParamsClass() const { return FInfoClass; }

    TShortCutItems &ShortCuts() { return FShrtCuts; }
    bool flgDataChg() const { return FCountDataChg > 0; }
    void SetflgDataChg(bool v);
    bool ModifiedByUser() const override { return FModifiedByUser; }
    void SetModifiedByUser(bool v);
    std::function<void(QObject *Sender, bool AModified)> OnModifiedUser;
    QWidget *FormParent();
    TFoBase *HostWindow();
    void *Data() const { return FData; }
    void SetData(void *v) { FData = v; }
    bool readonly() { return Getreadonly(); }
    void Setreadonly(bool Value);
    QString TitleForm() { return GetTitleForm(); }
    void SetTitleFormValue(const QString &v) { SetTitleForm(v); }
    QString TitleNode() { return GetTitleNode(); }

    // Components of the design.
    TLayoutControl *LayoutBase() const { return FLayoutBase; }
    TLayoutGroup *GrpRoot() const;
    QMenu *PopupMenu() const { return FPopupMenu; }
    QAction *ResetParamFenetre() const { return FResetParamFenetre; }
    Tkv7PropertiesStore *kvSt() const { return FkvSt; }
    TMessenger *Messenger() const { return FMessenger; }

    // Virtual operations.
    virtual void InscrireNotifications() {}
    virtual bool TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) { return false; }
    virtual void Cancel(TCloseAction &Action);
    virtual TKvPgDataSet *GetDataSet() { return nullptr; }
    virtual void FermerDonnees();
    virtual void EditeurModifie(QObject *Sender);
    virtual void VueModifiee(TGridTableView *Sender, TGridColumn *AColumn, int ARecord,
                             const QVariant &AValue);
    virtual void BrancherModifications();
    virtual void ChargerEditeurs();
    virtual QString GetTitleForm();
    virtual QString GetTitleNode();
    virtual void SetTitleForm(const QString &Value);
    virtual void AppliquerLectureSeule(bool Value);
    virtual void LectureSeuleChange(bool Value) {}
    virtual void Valider();
    void TypeXChange() override {}
    virtual bool Getreadonly();
    virtual void MasquerAchat() {}
    virtual void EffacerParametresFenetre(TBarManager *ABarManager);
    virtual void ReinitialiserBarres(TBarManager *ABarManager);
    virtual void CreateFrame();
    virtual int VersionDisposition() const { return 0; }
    virtual void InitComponent() {}
    virtual void ActualiseGrille(THandleCodeEvent &AcodeEvent) {}
    virtual bool SaisieEnCours() { return ModifiedByUser(); }
    virtual bool AjouterFiche();
    virtual bool SupprimerFiche();
    virtual bool SauverFiche();
    virtual void Actualiser(const TGUID &AId) = 0;
    bool isEmpty() const override;
    bool IsError() const override { return false; }
    virtual void PressKeyCtrlVkLButton() {}
    virtual void BoutonOk();
    virtual void BoutonCancel(TCloseAction &Action);
    virtual void ClearErreur() {}
    virtual void OnShow() {}
    void SetMag(const TGUID &ACodeMag) override {}
    void SetMagDest(const TGUID &ACodeMag) override {}
    void SetMagMat(const TGUID &ACodeMag) override {}
    virtual TGridTableView *VueGrille() { return nullptr; }
    bool ReadOnly() const override { return const_cast<TFrBaseFiche *>(this)->Getreadonly(); }

    // Non-virtual operations.
    TResponseTimer BeginResponseTime(const QString &AOperation);
    // Measured refresh of the whole frame.
    void Actualiser();
    void ActualiseGrilleForce();
    void CloseForm();
    void BasculerPleinEcran(bool AActif);
    void ReinitialiserFenetre(TBarManager *ABarManager) { EffacerParametresFenetre(ABarManager); }
    void ResetParamFenetreClick() { EffacerParametresFenetre(nullptr); }
    // Runs the frame shortcut of the key; false while AltGr is held or when none runs.
    bool IsShortCut(QKeyEvent *AKey);

    // Set by the host window.
    QPointer<QObject> FEventWindowHandle;
    TFormStyle FoldStyle = fsMDIChild;
    bool FlgModale = false;
    bool FCloseForm = false;
    bool FChoixListe = false;
    bool FNoSaveLayoutForm = false;
    TInfoStock infostock;

    // The notification callback handed to SubscribeEvents.
    void RecevoirEvenements(THandleCodeEvent &AcodeEvent);

protected:
    // Runs AProc with flgDataChg raised.
    void AvecDataChg(const std::function<void()> &AProc);
    // The programmatic-change counter, for a TDataChgGuard over a longer block.
    int &CompteurDataChg() { return FCountDataChg; }
    void RetirerInscriptions();
    void ViderStores();
    void MemoriserTailleFenetre();
    void BrancherSelectionTexte();
    void EntreeEditeur(QObject *Sender);
    bool ProcedureFenetre(int AMsg, qintptr AWParam, qintptr ALParam);
    void ShowError(const std::exception &e, const QString &AContext);
    QList<TGridTableView *> GridViews() const;

    std::unique_ptr<TCustomInfoParams> FInfo;
    TCustomInfoParamsClass FInfoClass;

private:
    TShortCutItems FShrtCuts;
    int FCountDataChg = 0;
    QPointer<QWidget> FFormParent;
    QHash<QObject *, TCustomEdit *> FHookedEdits;
    QHash<QObject *, std::function<void(QObject *)>> FModifUserEvent;
    QHash<TGridTableView *, std::function<void(TGridTableView *, TGridColumn *, int, const QVariant &)>>
        FModifUserViewEvent;
    bool FModifiedByUser = false;
    TMessenger *FMessenger;
    bool FReadOnly = false;
    void *FData = nullptr;
    TLayoutControl *FLayoutBase;
    QMenu *FPopupMenu;
    QAction *FResetParamFenetre;
    Tkv7PropertiesStore *FkvSt;
};

// Makes a frame of one class for a host window.
using TFrBaseFicheClass = std::function<TFrBaseFiche *(QWidget *AOwner)>;
template <class F> TFrBaseFicheClass FrameClassOf() {
    return [](QWidget *AOwner) { return new F(AOwner); };
}
