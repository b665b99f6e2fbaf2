#pragma once
// TFoBase: the window that hosts one record frame. Every window opened through the window
// registry derives from it. It keeps a copy of the parameters it was created with, creates its
// frame when the design has none and runs the frame's second construction step and read-only
// state, measures the opening and display times, applies the application zoom, hosts the
// "Valider" button of modal use, answers the window-level keys, keeps change notifications for
// later while it is inactive or the user is typing, and re-creates itself when asked to reload.
//
// Windows are made in two steps so the virtual operations run: TFoBase::Create<W>(...) builds
// the design (W's C++ constructor) and then runs the creation sequence. An MDI window is a plain
// widget the shell puts in the main window's MDI area; a modal one runs its own loop (ShowModal).

#include "data/KvNotifications.h"
#include "framework/FrBaseFiche.h"
#include "kit/KvInterFaceFoBase.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>

class QEventLoop;
class QPushButton;
class TLayoutControl;
class TLayoutGroup;
class TLayoutItem;
class TMessenger;

class TFoBase;
// Makes a window of one class: owner, parameters (may be nullptr), modal use.
using TFoBaseClass = std::function<TFoBase *(QWidget *AOwner, const TCustomInfoParams *AInfo, bool AIsModal)>;

// Percentage points added to every window's zoom, and the main window's own zoom percentage.
extern int ZoomApplication;
extern int ZoomWindows;
// A zoom request goes to the shell (InterfaceShell().DemanderZoom), as does a window re-created
// after a reload (InterfaceShell().FenetreRecreee).

// Scales a widget's font by a factor (pixel or point size, at least 1), as a zoom does.
void MettreAEchellePolice(QWidget *AWidget, double AFacteur);

class TFoBase : public QWidget, public IKvInterFaceFoBase {
public:
    // Private message: re-create the window after its settings were cleared.
    static constexpr int WM_RECREER = 0xA710;
    // Zoom limits of the keys and the wheel (percent of the total zoom).
    static constexpr int ZoomMin = 70;
    static constexpr int ZoomMax = 250;

    // Builds a window of class W and runs its creation. AInfoClass makes the window's copy of the
    // parameters (the class the registry registered with the window; the base class when empty).
    template <class W>
    static W *Create(QWidget *AOwner, const TCustomInfoParams *AInfo, bool AIsModal,
                     TCustomInfoParamsClass AInfoClass = {}) {
        auto *w = new W(AOwner);
        // A creation that fails (a frame refusing its period, say) leaves no hidden window behind
        // in its owner.
        try {
            w->Construct(AInfo, AIsModal, AInfoClass, ClassOf<W>(AInfoClass));
        } catch (...) {
            delete w;
            throw;
        }
        return w;
    }
    template <class W> static TFoBaseClass ClassOf(TCustomInfoParamsClass AInfoClass = {}) {
        return [AInfoClass](QWidget *o, const TCustomInfoParams *i, bool m) -> TFoBase * {
            return Create<W>(o, i, m, AInfoClass);
        };
    }

    // The design: caption "Form de base", 612 × 243, Tahoma 13 px, the layout with the hidden
    // root group and the "Valider" item. Descendants add their design in their own constructor.
    explicit TFoBase(QWidget *AOwner = nullptr);
    ~TFoBase() override;

    // Virtual operations.
    virtual TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) { return {}; }
    virtual TCustomInfoParams *GetInfoParams();
    virtual TFrBaseFiche *GetFrame() { return FFrame; }
    virtual void SetReloadForm(bool Value);
    virtual void Locate() {}
    virtual void SetReadOnly(bool Value) {}
    // Whether the window is the one the user works in now.
    virtual bool IsActiveForm() const;

    TCustomInfoParams *InfoParams() { return GetInfoParams(); }
    TFrBaseFiche *Frame() { return GetFrame(); }
    TCustomInfoParams *Xinfo() const { return FXinfo.get(); }
    bool readonly();
    bool IsDocFromjournal();
    bool ReloadForm() const { return FReloadForm; }
    bool IsModal() const { return FIsModal; }
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle v) { FFormStyle = v; }
    bool Sizeable() const { return FSizeable; }
    void SetSizeable(bool v) { FSizeable = v; }
    bool IsDestroying() const { return FormIsDetroyed; }

    // Design components.
    TLayoutControl *Layout() const { return FLayout; }
    TLayoutGroup *GrpRoot() const;
    TLayoutItem *ItmValider() const { return FItmValider; }
    QPushButton *btValider() const { return FbtValider; }
    TMessenger *Messenger() const { return FMessenger; }

    // Modal use: shows the window and waits until it closes; answers the modal result.
    int ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    // A result other than none closes a window shown modally.
    void SetModalResult(TModalResult v);

    int AjusterZoom(int AnewZoom);
    int CurrentZoom() const { return FZoom; }
    void AssignCodeEvent(THandleCodeEvent &AcodeEvent);
    const QList<TCodeEvent> &PendingEvents() const { return FcodeEvent.CodeEvents; }
    const QFont &GetFontFoBase() const override;
    int64_t CreationMilliseconds() const { return FCreationMilliseconds; }
    bool ShortCutsDisabled() const { return FDisableShortCut; }

    // Handlers (public so the shell and tests can drive them).
    void dxFormActivate();
    virtual void btValiderClick();
    // Window-level keys; true when handled.
    bool IsShortCut(QKeyEvent *AKey);
    // Ctrl + wheel; true when handled.
    bool WheelZoom(bool AUp, Qt::KeyboardModifiers AModifiers);

protected:
    void Construct(const TCustomInfoParams *aInfo, bool aIsModal, TCustomInfoParamsClass aInfoClass,
                   TFoBaseClass aSelfClass);
    virtual void Loaded();
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose(TCloseAction &Action);

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

    TFrBaseFiche *FFrame = nullptr;

private:
    bool TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam);
    void Recreer();
    void AfficherInfosAffichage();

    bool FReloadForm = false;
    bool FCreatingResponse = false;
    bool FResponseShown = false;
    int64_t FCreationMilliseconds = 0;
    THandleCodeEvent FcodeEvent;
    bool FormIsDetroyed = false;
    bool FIsModal = false;
    bool FDisableShortCut = false;
    bool FSizeable = true;
    bool FClosing = false;
    TFormStyle FFormStyle = fsMDIChild;
    TModalResult FModalResult = mrNone;
    int FZoom = 100;
    std::unique_ptr<TCustomInfoParams> FXinfo;
    TCustomInfoParamsClass FInfoClass;
    TFoBaseClass FSelfClass;
    QPointer<QWidget> FOwner;
    TLayoutControl *FLayout;
    TLayoutItem *FItmValider;
    QPushButton *FbtValider;
    TMessenger *FMessenger;
    QEventLoop *FModalLoop = nullptr;
    const QEvent *FLastKey = nullptr;
    QPointer<QWidget> FLastKeyWidget;
    // The tab that hosts the window in the main window's area: its activation brings the window
    // to the front without any activation change of the window itself.
    QPointer<QWidget> FSousFenetre;
};
