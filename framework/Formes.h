#pragma once
// The window registry and the registry of windows that user lists can open.
//
// Windows are never created directly by the code that wants them: each window unit registers,
// in its static initialisation, its window class with the parameters class of its frame under a
// fixed GUID, and callers open it through Formes().execute, handing a procedure that fills the
// fresh parameters and, for a dialog, one that reads them back after OK. The registry checks the
// visibility right, brings forward an open MDI window that already shows the same record (Ctrl
// forces a new one), creates the window otherwise and runs the modal loop of dialogs, reload
// included. Main thread only.

#include "framework/FoBase.h"
#include "framework/InfoParams.h"
#include "platform/Exception.h"
#include "platform/Guid.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

class QWidget;

// The class name of a type as the program's messages show it ("TFoKvPrompt").
QString NomDeClasse(const std::type_info &AType);

// A window class as the registry sees it: how to create one (through TFoBase::Create, with the
// parameters class registered with it) and whether a window is of the class or derives from it.
// FormeClasseOf<W>() makes it; two descriptors of one class compare equal.
class TFormeClasse {
public:
    TFormeClasse() = default;
    bool IsNull() const { return !FCreate; }
    const QString &ClassName() const { return FClassName; }
    friend bool operator==(const TFormeClasse &a, const TFormeClasse &b) {
        return a.FType && b.FType ? *a.FType == *b.FType : a.FType == b.FType;
    }
    TFoBase *Create(QWidget *aOwner, const TCustomInfoParams *aInfo, bool aIsModal,
                    const TCustomInfoParamsClass &aInfoClass) const {
        return FCreate(aOwner, aInfo, aIsModal, aInfoClass);
    }
    bool InheritsFrom(const TFoBase *w) const { return w && FIs(w); }

private:
    template <class W> friend TFormeClasse FormeClasseOf();
    QString FClassName;
    const std::type_info *FType = nullptr;
    std::function<TFoBase *(QWidget *, const TCustomInfoParams *, bool, const TCustomInfoParamsClass &)>
        FCreate;
    std::function<bool(const TFoBase *)> FIs;
};

template <class W> TFormeClasse FormeClasseOf() {
    static_assert(std::is_base_of_v<TFoBase, W>, "a registered window derives from TFoBase");
    TFormeClasse c;
    c.FType = &typeid(W);
    c.FClassName = NomDeClasse(typeid(W));
    c.FCreate = [](QWidget *o, const TCustomInfoParams *i, bool m,
                   const TCustomInfoParamsClass &ic) -> TFoBase * { return TFoBase::Create<W>(o, i, m, ic); };
    c.FIs = [](const TFoBase *w) { return dynamic_cast<const W *>(w) != nullptr; };
    return c;
}

// The application's main window, owner of the windows the registry opens; the registry places
// new MDI windows in its MDI area and brings them forward from there. The shell installs it;
// nullptr before that.
QWidget *FormesMainForm();
void SetFormesMainForm(QWidget *AMainForm);
// Makes an MDI window a tab of the main window (the registry does it for the windows it creates;
// the shell can hand it windows re-created after a reload).
void PlacerFenetreMdi(TFoBase *AFenetre);
// The windows of the main window's MDI area, in the order they were opened.
QList<TFoBase *> FenetresMdi(QWidget *AMainForm);
// Brings an open MDI window forward (its tab shown and active).
void MontrerFenetreMdi(TFoBase *AFenetre);

// One registered window class.
class TFormeItem {
public:
    TFormeItem(const TGUID &aGUID, const TFormeClasse &aBaseClass, const TCustomInfoParamsClass &aInfoClass)
        : FBaseClass(aBaseClass), FInfoParamsClass(aInfoClass), FGUID(aGUID) {}
    const TFormeClasse &BaseClasses() const { return FBaseClass; }
    const TCustomInfoParamsClass &InfoParamsClass() const { return FInfoParamsClass; }
    const TGUID &Guid() const { return FGUID; }
    bool Securites() const { return !FGUID.IsEmpty(); }

    // Opens a window of this class: the window of a non-modal class (a reused one or a new
    // one), nullptr for a dialog (freed before returning).
    TFoBase *execute(const TFillInfoParamsProc &aInput, const TFillInfoParamsProc &aOutPut,
                     bool aMultiFenetre);

private:
    TFormeClasse FBaseClass;
    TCustomInfoParamsClass FInfoParamsClass;
    TGUID FGUID;
};

// The window registry.
class TFormes {
public:
    void AddAction(const TGUID &aGUID, const TFormeClasse &aBaseClass,
                   const TCustomInfoParamsClass &AInfoClass);
    TFormeItem *ActionByClass(const TFormeClasse &aBaseClass);
    // The first item whose window class has this name (as NomDeClasse writes it), nullptr when none.
    TFormeItem *ActionByClassName(const QString &AClassName);
    TFoBase *execute(const TFormeClasse &aBaseClass, const TFillInfoParamsProc &aInput = {},
                     const TFillInfoParamsProc &aOutPut = {}, bool aMultiFenetre = false);
    int Count() const { return int(FItems.size()); }
    TFormeItem &Item(int i) { return *FItems[size_t(i)]; }

private:
    std::vector<std::unique_ptr<TFormeItem>> FItems;
};

// The single window registry, created on first use.
TFormes &Formes();
// The internal error of opening a window class that nothing registered.
QString TexteClasseNonTrouvee(const QString &AClassName);

// Procedure of a user-list action: the row's id and the list code.
using TprocOpenDoc = std::function<void(const TGUID &ACode, const TGUID &AListCode)>;

// One action a user list can run on a row.
class TUserListeActionItem {
public:
    const TFormeClasse &BaseClasses() const { return FBaseClass; }
    const TprocOpenDoc &Proc() const { return Fproc; }
    const TGUID &Guid() const { return FGUID; }
    const QString &Titre() const { return FTitre; }
    const QString &NameCode() const { return FNameCode; }
    const QString &ListCode() const { return FListCode; }
    // The catalogue action whose right governs the window (administration windows), or empty.
    const QString &DroitAction() const { return FDroitAction; }

    // Runs the action on the record ACode; aListCode is converted to a GUID for a procedure.
    void execute(const TGUID &Acode, const QVariant &aListCode);

private:
    friend class TUserListeActions;
    TFormeClasse FBaseClass;
    TprocOpenDoc Fproc;
    TGUID FGUID;
    QString FTitre;
    QString FNameCode;
    QString FListCode;
    QString FDroitAction;
};

// The windows and procedures that user lists can open on a row, under fixed GUIDs that stored
// user lists refer to and titles shown to the user.
class TUserListeActions {
public:
    void AddUserAction(const TGUID &aGUID, const TFormeClasse &aBaseClass, const QString &aTitre,
                       const QString &aNameCode, const QString &aListeCode, const QString &aDroitAction = {});
    void AddUserActionDoc(const TGUID &aGUID, const TprocOpenDoc &Aproc, const QString &aTitre);
    // Registers a window of the fixed table of user-list windows, found by its class name.
    void AddUserActionFenetre(const TFormeClasse &aBaseClass);
    bool CheckUserActionExist(const TGUID &aGUID, const QString &aTitre) const;
    TUserListeActionItem *UserActionByGuid(const TGUID &aGUID);
    TUserListeActionItem *UserActionByTitle(const QString &aTitre);
    // Sorts the registry by title and appends every title with its position (as item data).
    void fillListActions(QStringList &Aitems, QList<int> *AIndexes = nullptr);
    void execute(const TGUID &aGUID, const TGUID &Acode);
    void execute(const TGUID &aGUID, const TGUID &Acode, const QVariant &aListCode);
    int Count() const { return int(FItems.size()); }
    TUserListeActionItem &Item(int i) { return *FItems[size_t(i)]; }

private:
    std::vector<std::unique_ptr<TUserListeActionItem>> FItems;
};

// The single user-list registry, created on first use.
TUserListeActions &UserListeActions();

// The fixed table of windows user lists can open: class, title, GUID and, for administration
// windows, the catalogue action whose right governs them.
struct TUserListeFenetre {
    const char *ClassName;
    const char *Titre; // UTF-8
    const char *Guid;
    const char *DroitAction; // nullptr when only the visibility right applies
};
const std::vector<TUserListeFenetre> &UserListeFenetres();

// Registers a window (and, when AUserListe, its user-list entry of the fixed table); raises on a
// conflict. Window units call it from their load-time registration, next to the window class:
//   const TInscription gInscription([] { InscrireFenetre("{...}", FormeClasseOf<W>(), ...); });
void InscrireFenetre(const char *AGuid, const TFormeClasse &ABaseClass,
                     const TCustomInfoParamsClass &AInfoClass, bool AUserListe = false);
