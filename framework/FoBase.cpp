#include "framework/FoBase.h"

#include "data/KvResponseTimer.h"
#include "framework/InterfaceShell.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

int ZoomApplication = 0;
int ZoomWindows = 100;

TFoBase::TFoBase(QWidget *AOwner) : QWidget(AOwner), FOwner(AOwner) {
    setWindowTitle(QStringLiteral("Form de base"));
    resize(612, 243);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    FLayout = new TLayoutControl(this, QStringLiteral("Layout"), QStringLiteral("GrpRoot"));
    l->addWidget(FLayout);
    FbtValider = new QPushButton(QStringLiteral("Valider"));
    FbtValider->setObjectName(QStringLiteral("btValider"));
    FbtValider->setToolTip(QStringLiteral("Valider"));
    FbtValider->setDefault(true);
    FbtValider->setFixedWidth(141);
    FItmValider = FLayout->Root()->AddItem(QStringLiteral("ItmValider"), FbtValider);
    FItmValider->SetShowCaption(false);
    FItmValider->SetAlignHorz(ahRight);
    FItmValider->SetAlignVert(avBottom);
    connect(FbtValider, &QPushButton::clicked, this, [this] { btValiderClick(); });
    FMessenger = new TMessenger(this);
    FMessenger->setObjectName(QStringLiteral("FoBaseMessenger"));
    FMessenger->OnMessage = [this](int m, qintptr w, qintptr lp) { return TraiterMessage(m, w, lp); };
    qApp->installEventFilter(this);
}

TFoBase::~TFoBase() {
    FormIsDetroyed = true;
    qApp->removeEventFilter(this);
    if (FModalLoop)
        FModalLoop->quit();
    // The frame goes first: its destruction may still ask the window (reload state, host). Its
    // settings are written before, while it and its controls are whole; a list still filling
    // stops first, or writing them would wait for the connection until its last row came in.
    if (FFrame)
        for (QWidget *w : FFrame->findChildren<QWidget *>())
            if (auto *v = dynamic_cast<TKv7PgSqlGridView *>(w))
                v->ArreterRemplissage();
    TStoreFormHook::EcrireStores(FFrame);
    delete FFrame;
    FFrame = nullptr;
}

TLayoutGroup *TFoBase::GrpRoot() const {
    return FLayout->Root();
}

TCustomInfoParams *TFoBase::GetInfoParams() {
    TFrBaseFiche *f = GetFrame();
    return f ? f->InfoParams() : nullptr;
}

bool TFoBase::readonly() {
    TFrBaseFiche *f = GetFrame();
    return f ? f->readonly() : false;
}

bool TFoBase::IsDocFromjournal() {
    TFrBaseFiche *f = GetFrame();
    return f ? f->InfoParams()->IsEditedFromJournal() : false;
}

// ---------------------------------------------------------------------------------------------
// Creation and display

void TFoBase::Construct(const TCustomInfoParams *aInfo, bool aIsModal, TCustomInfoParamsClass aInfoClass,
                        TFoBaseClass aSelfClass) {
    TResponseTimer timer =
        TResponseTimer::Start(Kv7Store::ClassNameOf(this) + QStringLiteral(" : ouverture"));
    FCreatingResponse = true;
    FIsModal = aIsModal;
    FReloadForm = false;
    FSelfClass = std::move(aSelfClass);
    FInfoClass = aInfoClass ? std::move(aInfoClass) : InfoParamsClassOf<TCustomInfoParams>();
    try {
        if (aInfo) {
            FXinfo = FInfoClass(nullptr);
            FXinfo->assign(*aInfo);
        }
        Loaded();
        if (TFrBaseFiche *f = GetFrame()) {
            f->CreateFrame();
            f->Setreadonly(f->readonly());
        }
    } catch (...) {
        FCreatingResponse = false;
        timer.Finish();
        FCreationMilliseconds = timer.ElapsedMilliseconds();
        throw;
    }
    FCreatingResponse = false;
    timer.Finish();
    FCreationMilliseconds = timer.ElapsedMilliseconds();
    FormCreate();
}

void TFoBase::Loaded() {
    if (GetFrame())
        return;
    if (TFrBaseFicheClass cls = GetFrameClass(FXinfo.get())) {
        FFrame = cls(this);
        // The frame fills the window above the "Valider" item.
        TLayoutItem *item = FLayout->Root()->AddItem(QStringLiteral("ItmFrame"), FFrame, QString(), 0);
        item->SetShowCaption(false);
        item->SetAlignHorz(ahClient);
        item->SetAlignVert(avClient);
    }
}

void TFoBase::FormCreate() {
    if (FIsModal && FFormStyle == fsMDIChild) {
        QCoreApplication::processEvents();
        FFormStyle = fsNormal;
        FItmValider->SetVisible(true);
    } else if (FFormStyle == fsMDIChild) {
        FItmValider->SetVisible(false);
    }
    if (TFrBaseFiche *f = GetFrame())
        f->FlgModale = FFormStyle == fsNormal;
    if (FFormStyle == fsMDIChild)
        show();
}

void TFoBase::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
            if (FSousFenetre != sub) {
                if (FSousFenetre)
                    FSousFenetre->removeEventFilter(this);
                FSousFenetre = sub;
                sub->installEventFilter(this);
            }
            break;
        }
    if (FCreatingResponse) {
        FResponseShown = true;
        FormShow();
        return;
    }
    const bool first = !FResponseShown;
    FResponseShown = true;
    TResponseTimer timer = TResponseTimer::Start(windowTitle() + QStringLiteral(" : affichage"));
    try {
        FormShow();
    } catch (...) {
        timer.Finish(first ? FCreationMilliseconds : 0);
        throw;
    }
    timer.Finish(first ? FCreationMilliseconds : 0);
}

void TFoBase::FormShow() {
    if (ZoomApplication != 0)
        AjusterZoom(ZoomWindows + ZoomApplication);
    if (TFrBaseFiche *f = GetFrame()) {
        f->FEventWindowHandle = this;
        f->InscrireNotifications();
        f->OnShow();
    }
}

// ---------------------------------------------------------------------------------------------
// Modal use and closing

int TFoBase::ShowModal() {
    FModalResult = mrNone;
    setWindowFlag(Qt::Dialog, true);
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    FModalLoop = &loop;
    if (isVisible())
        loop.exec();
    FModalLoop = nullptr;
    return FModalResult;
}

void TFoBase::SetModalResult(TModalResult v) {
    FModalResult = v;
    if (v != mrNone && FModalLoop && !FClosing)
        close();
}

void TFoBase::FormClose(TCloseAction &Action) {
    if (FbtValider->isVisible())
        FbtValider->setFocus();
    else
        setFocus();
    if (TFrBaseFiche *f = GetFrame())
        f->BoutonCancel(Action);
}

void TFoBase::closeEvent(QCloseEvent *e) {
    if (FClosing)
        return;
    FClosing = true;
    TCloseAction action = caFree;
    try {
        FormClose(action);
    } catch (const std::exception &ex) {
        FClosing = false;
        ErrorSink::Traiter(&ex);
        e->ignore();
        return;
    }
    FClosing = false;
    if (action == caNone) {
        e->ignore();
        if (FModalResult != mrNone && FModalLoop)
            FModalResult = mrNone;
        return;
    }
    e->accept();
    if (FModalLoop) {
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
        FModalLoop->quit();
    } else if (action == caFree) {
        deleteLater();
    }
}

void TFoBase::btValiderClick() {
    TFrBaseFiche *f = GetFrame();
    if (!f || f->readonly())
        return;
    if (FbtValider->isVisible())
        FbtValider->setFocus();
    f->BoutonOk();
    if (f->InfoParams()->flgError) {
        FModalResult = mrNone;
        return;
    }
    if (FFormStyle == fsNormal)
        SetModalResult(mrOk);
}

// ---------------------------------------------------------------------------------------------
// Reload

void TFoBase::SetReloadForm(bool Value) {
    FReloadForm = Value;
    if (!Value)
        return;
    if (FFormStyle != fsNormal)
        FMessenger->Post(WM_RECREER);
    else
        SetModalResult(mrCancel);
}

bool TFoBase::TraiterMessage(int AMsg, qintptr AWParam, qintptr) {
    if (AMsg == WM_DESACTIVER_RACCOURCIS) {
        FDisableShortCut = AWParam != 0;
        return true;
    }
    if (AMsg == WM_RECREER) {
        Recreer();
        return true;
    }
    return false;
}

void TFoBase::Recreer() {
    std::unique_ptr<TCustomInfoParams> copy;
    if (FXinfo) {
        copy = FInfoClass(nullptr);
        copy->assign(*FXinfo);
    }
    TFoBaseClass cls = FSelfClass;
    QWidget *owner = FOwner;
    hide();
    deleteLater();
    QCoreApplication::processEvents();
    if (!cls)
        return;
    TFoBase *w = cls(owner, copy.get(), false);
    InterfaceShell().FenetreRecreee(w);
}

// ---------------------------------------------------------------------------------------------
// Activation and deferred notifications

bool TFoBase::IsActiveForm() const {
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p))
            return sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub && isActiveWindow();
    return isActiveWindow();
}

void TFoBase::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && IsActiveForm())
        dxFormActivate();
}

void TFoBase::AssignCodeEvent(THandleCodeEvent &AcodeEvent) {
    FcodeEvent.HandleWnd = AcodeEvent.HandleWnd;
    QList<TCodeEvent> &list = FcodeEvent.CodeEvents;
    auto less = [](const TCodeEvent &a, const TCodeEvent &b) { return TCodeEventCompare(a, b) < 0; };
    for (const TCodeEvent &ev : AcodeEvent.CodeEvents) {
        auto it = std::lower_bound(list.begin(), list.end(), ev, less);
        if (it != list.end() && TCodeEventCompare(*it, ev) == 0)
            continue;
        list.insert(it, ev);
    }
}

void TFoBase::dxFormActivate() {
    TFrBaseFiche *f = GetFrame();
    if (!f || FcodeEvent.CodeEvents.isEmpty() || f->SaisieEnCours())
        return;
    THandleCodeEvent pending = FcodeEvent;
    FcodeEvent.CodeEvents.clear();
    f->ActualiseGrille(pending);
}

// ---------------------------------------------------------------------------------------------
// Zoom and keys

const QFont &TFoBase::GetFontFoBase() const {
    return FFrame ? FFrame->font() : font();
}

void MettreAEchellePolice(QWidget *AWidget, double AFacteur) {
    QFont font = AWidget->font();
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * AFacteur + 0.5)));
    else
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * AFacteur));
    AWidget->setFont(font);
}

int TFoBase::AjusterZoom(int AnewZoom) {
    if (AnewZoom <= 0 || AnewZoom == FZoom)
        return FZoom;
    TFrBaseFiche *f = GetFrame();
    const bool wasModified = f && f->ModifiedByUser();
    const double factor = double(AnewZoom) / FZoom;
    MettreAEchellePolice(this, factor);
    for (QWidget *w : findChildren<QWidget *>())
        if (w->testAttribute(Qt::WA_SetFont))
            MettreAEchellePolice(w, factor);
    resize(int(width() * factor + 0.5), int(height() * factor + 0.5));
    FZoom = AnewZoom;
    if (f && !wasModified && f->ModifiedByUser())
        f->SetModifiedByUser(false);
    return FZoom;
}

void TFoBase::AfficherInfosAffichage() {
    const QFont &f = font();
    Prompts::ShowInformation(
        QStringLiteral("Class ->Name:") + Kv7Store::ClassNameOf(this) + QStringLiteral(" font ->name:") +
        f.family() + QStringLiteral(" Font->size: ") + QString::number(f.pointSize()) +
        QStringLiteral(" Font->height: ") + QString::number(QFontMetrics(f).height()) +
        QStringLiteral("\nEchelle : ") + QString::number(FZoom) + QStringLiteral("\nWidth : ") +
        QString::number(width()) + QStringLiteral(",   Height: ") + QString::number(height()));
}

bool TFoBase::IsShortCut(QKeyEvent *AKey) {
    const int etat = GetEtatClavier(AKey->modifiers());
    const bool keypad = AKey->modifiers() & Qt::KeypadModifier;
    const int key = AKey->key();
    if (keypad && key == Qt::Key_Asterisk && etat == 6) {
        AfficherInfosAffichage();
        return true;
    }
    if (GetFrame() && etat == 4 && keypad) {
        const int total = ZoomWindows + ZoomApplication;
        if (key == Qt::Key_Plus) {
            if (total + 5 <= ZoomMax)
                InterfaceShell().DemanderZoom(ZoomApplication + 5);
            return true;
        }
        if (key == Qt::Key_Minus) {
            if (total - 5 >= ZoomMin)
                InterfaceShell().DemanderZoom(ZoomApplication - 5);
            return true;
        }
        if (key == Qt::Key_0) {
            InterfaceShell().DemanderZoom(0);
            return true;
        }
    }
    if (FDisableShortCut)
        return false;
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FFormStyle == fsNormal && FItmValider->Visible() &&
        !FbtValider->isHidden() && FbtValider->isDefault()) {
        FbtValider->setFocus();
        btValiderClick();
        return true;
    }
    if (TFrBaseFiche *f = GetFrame())
        return f->IsShortCut(AKey);
    return false;
}

bool TFoBase::WheelZoom(bool AUp, Qt::KeyboardModifiers AModifiers) {
    if (GetEtatClavier(AModifiers) != 4)
        return false;
    const int total = ZoomWindows + ZoomApplication;
    if (AUp) {
        if (total + 5 <= ZoomMax)
            InterfaceShell().DemanderZoom(ZoomApplication + 5);
    } else if (total - 5 >= ZoomMin) {
        InterfaceShell().DemanderZoom(ZoomApplication - 5);
    }
    return true;
}

bool TFoBase::eventFilter(QObject *watched, QEvent *e) {
    if (e->type() == QEvent::WindowActivate && watched == FSousFenetre) {
        // Its tab brought to the front: what was queued behind is applied once the area has
        // made it the active one.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (IsActiveForm())
                    dxFormActivate();
            },
            Qt::QueuedConnection);
        return false;
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::Wheel)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (w != this && !isAncestorOf(w)))
        return false;
    // A key is the window's once the widget with the focus has let it pass: it then climbs the
    // parents up to the window itself. What a widget takes for itself (Escape closing a search
    // panel or an editor, Return in a text memo) never reaches the window.
    if (e->type() == QEvent::KeyPress)
        return w == this && IsShortCut(static_cast<QKeyEvent *>(e));
    // The wheel zooms wherever it turns, before the widget under it scrolls. A turn that no one
    // took climbs the parents through the filter again: it is answered once. The next turn may
    // come at the same address (the event lives on the dispatcher's stack): it is a new one
    // unless it climbs from the widget that last saw it.
    const bool remonte =
        e == FLastKey && FLastKeyWidget && FLastKeyWidget != w && w->isAncestorOf(FLastKeyWidget);
    FLastKey = e;
    FLastKeyWidget = w;
    if (remonte)
        return false;
    auto *we = static_cast<QWheelEvent *>(e);
    return WheelZoom(we->angleDelta().y() > 0, we->modifiers());
}
