#pragma once
// Tkv7PropertiesStore: the settings of one window or frame kept from one session to the next for
// the current user: free values (numbers, indexes, texts, dates), the listed properties of listed
// components, the layouts of its grid views, pop-up grids, bars and layout control, a free
// dictionary and an owner-defined view-state stream. Everything lives in one row of the dossier
// table SAVEPARAMFENETRES keyed by the session's user, the class name of the window or frame and
// a category GUID. TStoreFormHook writes the stores of frames when their host window goes away.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class QIODevice;
class QWidget;
class TBarManager;
class TDictionnaire;
class TGridTableView;
class TKvPgSql;
class TStoreFormHook;
class Tkv7PropertiesStore;

// Marks a widget as a frame: a panel hosted by a window that keeps settings of its own. The frame
// base of the window framework derives from it.
class IKv7Frame {
public:
    virtual ~IKv7Frame() = default;
};

// What the store needs of a layout control: the names of its direct child controls (for the
// checksum) and its layout as bytes in the control's own format.
class IKv7StoredLayout {
public:
    virtual ~IKv7StoredLayout() = default;
    virtual QStringList ChildControlNames() const = 0;
    virtual QByteArray SaveLayoutToStream() const = 0;
    virtual void LoadLayoutFromStream(const QByteArray &data) = 0;
};

// One component and the names of its properties (Qt properties) kept in column NAMEBLOB.
struct TKvStoreComponent {
    QPointer<QObject> Component;
    QStringList Properties;
};

// One saved row as the dossier holds it, before the store decodes it.
struct TLigneParametresFenetre {
    QString Nom;
    TGUID Cat;
    bool Utilisateur = false; // the session's user is known: the store may write
    bool Trouvee = false;     // the user has a row for this name and category
    double Val[7] = {};
    QString St[7];
    TDateTime Dt[7] = {};
    int Idx[16] = {};
    QByteArray NameBlob, Dico, VuesBlob, VueState, PopupVues, BarManager, LayoutControl;
};

struct TkvGridViewCheckSum {
    QString nameView;
    uint32_t checksumView = 0;
};

// One saved pop-up grid: its size and the layout of its grid view (empty when none).
struct TkvPoppVue {
    QString name;
    int width = 0;
    int Height = 0;
    QByteArray buf;
    uint32_t checksum = 0;
};

using TGetCategorieEvent = std::function<void(Tkv7PropertiesStore *Sender, TGUID &cat)>;
using TVueStateEvent = std::function<void(QIODevice *AStream)>;

class Tkv7PropertiesStore : public QObject {
public:
    explicit Tkv7PropertiesStore(QObject *AOwner);
    ~Tkv7PropertiesStore() override;

    // An inactive store is never written by the automatic triggers.
    bool Active() const { return FActive; }
    void SetActive(bool v) { FActive = v; }
    // Components whose listed properties are kept.
    std::vector<TKvStoreComponent> &Components() { return FComponents; }
    void AddComponent(QObject *component, const QStringList &properties);
    // Names of the grid views whose layouts are kept.
    const QStringList &GridView() const { return FGridView; }
    void SetGridView(const QStringList &v) { FGridView = v; }
    // The layout control whose layout is kept; the reference is dropped when it is destroyed.
    IKv7StoredLayout *LayoutControl() const { return FLayoutControl; }
    void SetLayoutControl(IKv7StoredLayout *v);

    // Free values: val(1..7), idx(0..15), st(1..7), dt(1..7); a date of 0 or below is no date.
    double val(int n) const { return FVal[Slot(n, 1, 7)]; }
    void Setval(int n, double v) { FVal[Slot(n, 1, 7)] = v; }
    int idx(int n) const { return FIdx[Slot(n, 0, 15)]; }
    void Setidx(int n, int v) { FIdx[Slot(n, 0, 15)] = v; }
    const QString &st(int n) const { return FSt[Slot(n, 1, 7)]; }
    void Setst(int n, const QString &v) { FSt[Slot(n, 1, 7)] = v; }
    TDateTime dt(int n) const { return FDt[Slot(n, 1, 7)]; }
    void Setdt(int n, TDateTime v) { FDt[Slot(n, 1, 7)] = v; }

    TGetCategorieEvent OnGetCategoprie;
    std::function<void(QObject *Sender)> OnBeforeRestore;
    std::function<void(QObject *Sender)> OnValuesLoaded;
    std::function<void(QObject *Sender)> OnSaveValues;
    // The owner writes its view state into the empty stream given.
    TVueStateEvent OnSetVueState;
    // The owner reads its view state from the stream given, positioned at 0.
    TVueStateEvent OnGetVueState;

    // The category: asked of OnGetCategoprie while still empty; the empty GUID is valid.
    TGUID Cat();
    bool FlgRefresh() const { return FFlgRefresh; }
    void SetFlgRefresh(bool v) { FFlgRefresh = v; }
    bool HasSavedValues() const { return FHasSavedValues; }
    // Mixed into the layout control's checksum: a new number discards the saved layouts.
    int VersionDisposition() const { return FVersionDisposition; }
    void SetVersionDisposition(int v) { FVersionDisposition = v; }
    // The class name of the window or frame the store belongs to, "-*-" when there is none.
    QString FormName();

    // Reads the row once and applies it (nothing while FlgRefresh is set).
    void RestoreFrom();
    // Collects everything and writes the row (only after a read that found the session's user,
    // never after clear).
    void StoreTo(bool AReCreate);
    // Reads the row, putting NAMEBLOB into AStream; true when a row exists.
    virtual bool LireBase(QByteArray &AStream);
    // The row of ANom and ACat for the session's user; raises on a failure. Also in two steps,
    // to read it with others (TKvPgSql::ExecuteTogether): the statement, then its row.
    static TLigneParametresFenetre LireLigne(const QString &ANom, const TGUID &ACat);
    static std::unique_ptr<TKvPgSql> RequeteLigne(const QString &ANom, const TGUID &ACat);
    static TLigneParametresFenetre LigneDe(const TKvPgSql &AExecutee, const QString &ANom, const TGUID &ACat);
    // A row read beforehand, by a window that reads while it builds itself: the next LireBase
    // takes it instead of reading, when it is of this store's name and category.
    void SetLigneLue(TLigneParametresFenetre ALigne);
    // Writes the row, with AStream as NAMEBLOB.
    virtual void EcrireBase(const QByteArray &AStream);
    // Deletes this store's row; the store never writes again. Errors reach the caller.
    void clear();

    // Dictionary entries under section + "." + key.
    QVariant GetDico(const QString &section, const QString &key) const;
    void SetDico(const QString &section, const QString &key, const QVariant &Value);
    void ForEach(const std::function<void(const QString &key, const QVariant &value)> &Aproc,
                 const QString &Afiltre) const;
    TDictionnaire *Dico() const { return FDico.get(); }
    // The encoded dictionary; empty when the store has no dictionary.
    QByteArray SaveALLDico() const;

    // Index of the pop-up entry of that name (case ignored), appended when missing.
    int IndexOfPopupName(const QString &name);
    TkvPoppVue &GetPopupVues(const QString &name);
    int PopupCount() const { return FpopupCount; }
    int PopupCapacity() const { return int(FpopupVues.size()); }
    const TkvPoppVue &PopupVue(int index) const { return FpopupVues.at(size_t(index)); }

    // To be called when the owner has made its components: a store owned by a frame registers
    // with the hook of its host window (written when the window is destroyed); a store owned by a
    // window reads its row now and writes it when the window is destroyed (when Active).
    void Loaded();

    // Checksums as the last RestoreFrom computed them.
    uint32_t GridViewChecksum(const QString &name) const;
    uint32_t CheckSumLayer() const { return FCheckSumlayer; }
    uint32_t CheckSumBar() const { return FCheckSumBar; }

private:
    friend class TStoreFormHook;
    static size_t Slot(int n, int lo, int hi);
    bool IsConnected() const;
    TGridTableView *FindGridView(const QString &name) const;
    TBarManager *FindBarManager() const;
    uint32_t ViewChecksum(TGridTableView *view) const;
    uint32_t BarChecksum() const;
    uint32_t LayoutChecksum() const;
    QByteArray SaveComponents() const;
    void RestoreComponents(const QByteArray &data);
    void LoadOptionGridView(TGridTableView *view, const QByteArray &layout);
    void ReadVuesBlob(const QByteArray &data);
    void ReadVueState(const QByteArray &data);
    void ReadPopupVues(const QByteArray &data);
    void ReadBarManager(const QByteArray &data);
    void ReadLayoutControl(const QByteArray &data);
    QByteArray WriteVuesBlob();
    QByteArray WriteVueState();
    QByteArray WritePopupVues() const;
    QByteArray WriteBarManager() const;
    QByteArray WriteLayoutControl() const;
    void ClearPopups();

    bool FActive = true;
    std::vector<TKvStoreComponent> FComponents;
    QStringList FGridView;
    IKv7StoredLayout *FLayoutControl = nullptr;
    QMetaObject::Connection FLayoutWatch;
    double FVal[7] = {};
    int FIdx[16] = {};
    QString FSt[7];
    TDateTime FDt[7] = {};
    int FVersionDisposition = 0;
    bool FFlgRefresh = false;

    QString FFormName;
    TGUID FCat;
    std::unique_ptr<TDictionnaire> FDico;
    std::vector<TkvPoppVue> FpopupVues;
    int FpopupCount = 0;
    std::vector<TkvGridViewCheckSum> FGridViewCheksums;
    uint32_t FCheckSumlayer = 0;
    uint32_t FCheckSumBar = 0;
    bool FStoreAllowed = false;
    bool FHasSavedValues = false;
    std::unique_ptr<TLigneParametresFenetre> FLigneLue;
    bool FClear = false;
    TStoreFormHook *FFormHook = nullptr;
    QMetaObject::Connection FOwnerWatch;
};

// Writes the registered stores of frames when the window it belongs to is destroyed.
class TStoreFormHook : public QObject {
public:
    explicit TStoreFormHook(QWidget *AForm);
    ~TStoreFormHook() override;
    // The hook of AForm (made when it has none) gets AStore.
    static void Inscrire(Tkv7PropertiesStore *AStore, QWidget *AForm);
    void Retirer(Tkv7PropertiesStore *AStore);
    int Count() const { return int(FStores.size()); }
    // Writes now, and withdraws from their hook, the registered stores of ARoot and of what it
    // holds: a window that deletes its frame before it goes calls it first, or the frame's
    // settings would go unwritten.
    static void EcrireStores(QObject *ARoot);

private:
    void FormDestroying();
    QList<Tkv7PropertiesStore *> FStores;
};

namespace Kv7Store {
// Adler-32 of bytes (a from 1, b from 0, modulo 65521; b << 16 | a).
uint32_t Adler32(const QByteArray &bytes);
// Text in the 8-bit code page of the program's users (Windows-1252); '?' for other characters.
QByteArray ToAnsi(const QString &text);
// The class name of an object as its dynamic type gives it.
QString ClassNameOf(const QObject *object);
// The same name, of a class not made yet.
QString ClassNameOf(const std::type_info &type);
} // namespace Kv7Store
