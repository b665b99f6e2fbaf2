/*
 * Turns the keys of barcode scanners, read device by device through a backend, into complete codes
 * and hands each to one window's component. A key enters at ToucheRecue, becomes text through the
 * device's own keyboard state and is gathered by Collecter; a terminator or the timer leads to
 * Terminer, which queues the code and posts a message, and Livrer later calls the component chosen
 * by Destinataire. Devices are addressed by their position in FDevices, so an index holds only
 * until the list changes. Changes of what must be read end in MettreAJourEcoute. The component's
 * methods forward to the process's driver and answer neutral values without one.
 */
#include "kit/Kv7ScanCodeBarres.h"

#include "kit/ScanClavier.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/messenger/Messenger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QWidget>

namespace {

// The private message that delivers the complete codes.
constexpr int MsgScanComplet = 51314;

struct TDisposition {
    const char *Nom;
    const char *Xkb;
};
// The layouts a scanner may type with (index 0 and 1).
constexpr TDisposition Dispositions[] = {{"French", "fr"}, {"Us", "us"}};

// Appended to the scanner's name to form its registry values: a scanner "Caisse" owns "Caisse"
// (the device name), "Caisse_TimeOut", "Caisse_Enable" and "Caisse_KbdLayout".
const QString SuffixeTimeOut = QStringLiteral("_TimeOut");
const QString SuffixeEnable = QStringLiteral("_Enable");
const QString SuffixeKbdLayout = QStringLiteral("_KbdLayout");

// The per-device timers of the event loop.
class TMinuteriesQt : public IScanMinuteries {
public:
    // The timers have no parent object, so nothing else deletes them.
    ~TMinuteriesQt() override { qDeleteAll(FMinuteries); }
    void Demarrer(int AId, int AMillisecondes) override {
        // A reference into the hash: an unknown identifier gets a null entry, which the assignment
        // below fills. Later starts reuse the same timer.
        QTimer *&t = FMinuteries[AId];
        if (!t) {
            t = new QTimer;
            t->setSingleShot(true);
            // Capturing this is valid because the timers die with this object. OnExpire is tested
            // because the driver clears it in its destructor.
            QObject::connect(t, &QTimer::timeout, [this, AId] {
                if (OnExpire)
                    OnExpire(AId);
            });
        }
        // A negative time-out counts as 0, which expires on the next pass of the event loop.
        // Starting a running timer restarts its delay.
        t->start(qMax(AMillisecondes, 0));
    }
    // Reads with value(), which adds no entry, so stopping an identifier that was never started
    // does nothing.
    void Arreter(int AId) override {
        if (QTimer *t = FMinuteries.value(AId))
            t->stop();
    }

private:
    QHash<int, QTimer *> FMinuteries;
};

[[noreturn]] void HorsLimites(int AIndex) {
    throw Exception(QStringLiteral("Index de liste hors limites (%1)").arg(AIndex));
}

// The window a component belongs to: the nearest window or MDI child among its owners.
QWidget *FormeDe(const QObject *AObjet) {
    // The search starts at the parent, so the object itself is never the answer. An MDI child is
    // not a window for isWindow(), hence the second test.
    for (QObject *o = AObjet ? AObjet->parent() : nullptr; o; o = o->parent())
        if (auto *w = qobject_cast<QWidget *>(o))
            if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w))
                return w;
    return nullptr;
}

// The window the user works in: the active top-level window, or its active MDI child.
bool EstFormeActive(QWidget *AForme) {
    // An MDI child must be the current one of its area, and the top-level window around it must be
    // active too.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(AForme))
        return sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub && sub->isActiveWindow();
    // The form must not be null: without an active window the comparison would hold for null.
    return AForme == QApplication::activeWindow();
}

// Returned by reference so that Installer can replace the pointer. The driver it points to is not
// owned.
TDriverScan *&DriverInstalle() {
    static TDriverScan *d = nullptr;
    return d;
}

// The driver of this computer's devices, once made.
std::unique_ptr<TDriverScan> &DriverSysteme() {
    // Null until ScanCodeBarres::Driver fills it, and null again once the application is about to
    // quit.
    static std::unique_ptr<TDriverScan> d;
    return d;
}

// The driver in use, without making one.
TDriverScan *DriverCourant() {
    return DriverInstalle() ? DriverInstalle() : DriverSysteme().get();
}

} // namespace

const QString TDriverScan::CleRegistre = QStringLiteral("Software\\QUELTAN\\CODEBARRES");

// Answers an empty string out of range instead of raising: 1 gives "Us", 2 gives nothing.
QString TDriverScan::GetStaticIdLangue(int AIndex) {
    if (AIndex < 0 || AIndex >= int(std::size(Dispositions)))
        return QString();
    return QString::fromLatin1(Dispositions[AIndex].Nom);
}

// Case does not matter here: "us" gives 1. An unknown name gives -1.
int TDriverScan::GetIndexofStaticIdLangue(const QString &AName) {
    for (int i = 0; i < int(std::size(Dispositions)); ++i)
        if (AName.compare(QLatin1String(Dispositions[i].Nom), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TDriverScan::TDriverScan(std::unique_ptr<IScanBackend> ABackend, std::unique_ptr<IScanMinuteries> AMinuteries)
    : FBackend(std::move(ABackend)),
      FMinuteries(AMinuteries ? std::move(AMinuteries) : std::make_unique<TMinuteriesQt>()),
      FMessenger(std::make_unique<TMessenger>()) {
    // Exceptions stop in each callback and go to ErrorSink, because they must not travel through
    // Qt's event loop.
    FMinuteries->OnExpire = [this](int AId) {
        try {
            SurMinuterie(AId);
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    // Needs no catch of its own: Livrer guards each handler it calls.
    FMessenger->OnMessage = [this](int AMsg, qintptr, qintptr) {
        if (AMsg != MsgScanComplet)
            return false;
        Livrer();
        return true;
    };
    FBackend->OnTouche = [this](qintptr AHandle, int ACode, bool AEnfoncee, bool ARepetition) {
        try {
            ToucheRecue(AHandle, ACode, AEnfoncee, ARepetition);
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    FBackend->OnPeripheriquesChanges = [this] {
        try {
            PeripheriquesChanges();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    // Comes after the callbacks are set, because loading the devices also tells the backend which
    // ones to listen to.
    LirePiloteCodeBarres();
}

// The callbacks capture this, so they are cleared before the members go; no late key or timer can
// then reach a driver being destroyed.
TDriverScan::~TDriverScan() {
    FBackend->OnTouche = nullptr;
    FBackend->OnPeripheriquesChanges = nullptr;
    FMinuteries->OnExpire = nullptr;
    ArreterMinuteries();
}

bool TDriverScan::IsFirstCaracter() const {
    for (const TDeviceLecteurCodeBarre &d : FDevices)
        if (d.FIsFirstCaracter)
            return true;
    return false;
}

// The reference points into a vector: do not keep it across a reload, an enumeration or a
// deletion.
const TDeviceLecteurCodeBarre &TDriverScan::Device(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        HorsLimites(AIndex);
    return FDevices[size_t(AIndex)];
}

TDeviceLecteurCodeBarre &TDriverScan::DeviceRef(int AIndex) {
    if (AIndex < 0 || AIndex >= Count())
        HorsLimites(AIndex);
    return FDevices[size_t(AIndex)];
}

int TDriverScan::IndexParNom(const QString &AName) const {
    for (int i = 0; i < Count(); ++i)
        if (FDevices[size_t(i)].Name.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The device name identifies a scanner across replugging, whereas its handle may change.
int TDriverScan::IndexParDeviceName(const QString &ADeviceName) const {
    for (int i = 0; i < Count(); ++i)
        if (FDevices[size_t(i)].DeviceName.compare(ADeviceName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The first number given is 1, so the default 0 of IndexTimer never matches a timer.
int TDriverScan::NouvelIndexTimer() {
    // Never reused, so that a deleted device's number never names another's timer.
    return ++FDernierIndexTimer;
}

// Stops the timers only: characters already collected stay in barreCode, and the next one starts
// the timer again.
void TDriverScan::ArreterMinuteries() {
    for (TDeviceLecteurCodeBarre &d : FDevices)
        if (d.FlgTimer) {
            FMinuteries->Arreter(d.IndexTimer);
            d.FlgTimer = false;
        }
}

// Replaces the whole list, so candidates and unsaved settings are lost. Timers stop first, since
// their identifiers disappear with the devices. Handles start at 0 and are found again by
// EnumerateDevices or by the first key.
void TDriverScan::LirePiloteCodeBarres() {
    ArreterMinuteries();
    FDevices.clear();
    TRegistry r;
    if (!r.OpenKey(CleRegistre, true))
        throw ERegistryException(QStringLiteral("Impossible d'ouvrir la clé « %1 »").arg(CleRegistre));
    // The values may come in any order: a device is made by the first value that names it.
    auto device = [&](const QString &ANom) -> TDeviceLecteurCodeBarre & {
        // If "Caisse_TimeOut" comes before "Caisse", it makes the device, and "Caisse" then finds
        // it here. The reference returned must be used at once, since the next push_back may move
        // the vector.
        const int i = IndexParNom(ANom);
        if (i >= 0)
            return FDevices[size_t(i)];
        TDeviceLecteurCodeBarre d;
        d.Name = ANom;
        // Read by name, because the loop may not have reached this value yet.
        d.DeviceName = r.ReadString(ANom);
        d.Registred = true;
        // These defaults remain for each setting that has no value in the registry.
        d.Enable = true;
        d.TimeOut = 250;
        d.IdLangue = QStringLiteral("French");
        d.IndexTimer = NouvelIndexTimer();
        FDevices.push_back(d);
        return FDevices.back();
    };
    for (const QString &valeur : r.GetValueNames()) {
        // Gives the scanner's name before the suffix: in "Caisse_TimeOut" the suffix is found at
        // 6, so the first 6 characters, "Caisse", are kept.
        auto base = [&](const QString &ASuffixe) {
            const int p = int(valeur.indexOf(ASuffixe, 0, Qt::CaseInsensitive));
            return p < 0 ? QString() : valeur.left(p);
        };
        if (valeur.contains(SuffixeTimeOut, Qt::CaseInsensitive))
            device(base(SuffixeTimeOut)).TimeOut = r.ReadInteger(valeur);
        else if (valeur.contains(SuffixeEnable, Qt::CaseInsensitive))
            device(base(SuffixeEnable)).Enable = r.ReadBool(valeur);
        else if (valeur.contains(SuffixeKbdLayout, Qt::CaseInsensitive))
            device(base(SuffixeKbdLayout)).IdLangue = r.ReadString(valeur);
        else
            device(valeur);
    }
    ChargerDispositions();
    MettreAJourEcoute();
}

void TDriverScan::EcrirePiloteCodeBarres() {
    TRegistry r;
    if (!r.OpenKey(CleRegistre, true))
        throw ERegistryException(QStringLiteral("Impossible d'ouvrir la clé « %1 »").arg(CleRegistre));
    // The key is emptied first, so that a deleted or renamed scanner leaves no old values to be
    // loaded again.
    for (const QString &valeur : r.GetValueNames())
        r.DeleteValue(valeur);
    for (const TDeviceLecteurCodeBarre &d : FDevices) {
        // Candidates are not saved; they all bear the same name and would overwrite one another.
        if (!d.Registred)
            continue;
        r.WriteString(d.Name, d.DeviceName);
        r.WriteInteger(d.Name + SuffixeTimeOut, d.TimeOut);
        r.WriteBool(d.Name + SuffixeEnable, d.Enable);
        r.WriteString(d.Name + SuffixeKbdLayout, d.IdLangue);
    }
}

// Drops the old candidates and rebuilds them from the devices plugged in, so those still present
// take the new time-out and layout. Registered scanners stay even when unplugged.
void TDriverScan::EnumerateDevices(int ATimeout, const QString &AKbdLayout) {
    FDevices.erase(std::remove_if(FDevices.begin(), FDevices.end(),
                                  [](const TDeviceLecteurCodeBarre &d) { return !d.Registred; }),
                   FDevices.end());
    ArreterMinuteries();
    for (const TPeripheriqueEntree &p : FBackend->Peripheriques()) {
        if (!p.Clavier)
            continue;
        const QString nom = p.Nom.trimmed();
        // Keyboards with the same name share one entry, which keeps the handle of the last one
        // seen.
        const int i = IndexParDeviceName(nom);
        if (i >= 0) {
            FDevices[size_t(i)].hDevice = p.Handle;
        } else if (FAllowANewScan) {
            TDeviceLecteurCodeBarre d;
            d.Name = QStringLiteral("Not Registred");
            d.DeviceName = nom;
            d.Registred = false;
            d.Enable = true;
            // 0, as passed by PeripheriquesChanges, gives 100 ms; 80 stays 80.
            d.TimeOut = ATimeout < 1 ? 100 : ATimeout;
            d.IdLangue = AKbdLayout;
            d.IndexTimer = NouvelIndexTimer();
            d.hDevice = p.Handle;
            FDevices.push_back(d);
        }
    }
    ChargerDispositions();
    MettreAJourEcoute();
}

// The device keeps its handle, device name and timer number. The change stays in memory until
// EcrirePiloteCodeBarres.
void TDriverScan::AjouterPiloteCodeBarres(int AIndex, const QString &AName, int ATimeout, bool AEnable,
                                          const QString &AKbdLayout) {
    TDeviceLecteurCodeBarre &d = DeviceRef(AIndex);
    d.Name = AName;
    d.TimeOut = ATimeout;
    d.Enable = AEnable;
    d.IdLangue = AKbdLayout;
    d.Registred = true;
    // Once registered, the device remains in the backend's list after detection ends.
    MettreAJourEcoute();
}

// The devices after this one move down: deleting index 1 turns index 2 into 1. The registry keeps
// the scanner until EcrirePiloteCodeBarres.
void TDriverScan::SupprimerPiloteCodeBarres(int AIndex) {
    TDeviceLecteurCodeBarre &d = DeviceRef(AIndex);
    // Must precede the erase, which destroys the device d refers to.
    if (d.FlgTimer)
        FMinuteries->Arreter(d.IndexTimer);
    FDevices.erase(FDevices.begin() + AIndex);
    MettreAJourEcoute();
}

// The backend need not be told, since a disabled scanner is still read; ToucheRecue drops its
// text.
void TDriverScan::SetEnabled(int AIndex, bool AValue) {
    DeviceRef(AIndex).Enable = AValue;
}

// Applies from the next character; a timer already running keeps its delay.
void TDriverScan::SetTimeOut(int AIndex, int AValue) {
    DeviceRef(AIndex).TimeOut = AValue;
}

void TDriverScan::SetIdLangue(int AIndex, const QString &AValue) {
    DeviceRef(AIndex).IdLangue = AValue;
    ChargerDispositions();
}

// Switching on makes no candidates by itself: keys of an unknown keyboard are ignored until
// EnumerateDevices has listed it. Switching off leaves the candidates in the list, but they are no
// longer read.
void TDriverScan::SetAllowANewScan(bool AValue) {
    FAllowANewScan = AValue;
    MettreAJourEcoute();
}

QString TDriverScan::Diagnostic() const {
    return FBackend->Diagnostic();
}

// Each device has its own keyboard state, so keys held on one do not affect the text of another.
void TDriverScan::ChargerDispositions() {
    for (TDeviceLecteurCodeBarre &d : FDevices) {
        QString xkb;
        // The name must match exactly: "French" gives "fr", while "french" or an empty name leaves
        // xkb empty.
        for (const TDisposition &l : Dispositions)
            if (d.IdLangue == QLatin1String(l.Nom))
                xkb = QString::fromLatin1(l.Xkb);
        // A layout name outside the list types with the system's default layout.
        if (!d.kbdState || d.keyboardLayout != xkb)
            d.kbdState = std::make_shared<TScanClavier>(xkb);
        // Remembered so that the next call keeps the state, with the keys it has recorded, when
        // the layout is unchanged.
        d.keyboardLayout = xkb;
    }
}

// Passes the full list of names each time, so it must run after a change of the devices, of
// Registred or of FAllowANewScan.
void TDriverScan::MettreAJourEcoute() {
    // Registered scanners are always read (a disabled one is muted); during detection every
    // keyboard is, so that the scanner to detect can be told by its first code.
    QStringList noms;
    for (const TDeviceLecteurCodeBarre &d : FDevices)
        if (d.Registred || FAllowANewScan)
            noms << d.DeviceName;
    // Adds the keyboards that have no entry yet; the name test keeps one already listed from
    // appearing twice.
    if (FAllowANewScan)
        for (const TPeripheriqueEntree &p : FBackend->Peripheriques())
            if (p.Clavier && !noms.contains(p.Nom.trimmed(), Qt::CaseInsensitive))
                noms << p.Nom.trimmed();
    FBackend->Ecouter(noms);
}

// Outside detection no handle is updated here: ToucheRecue finds the device by name when its first
// key arrives.
void TDriverScan::PeripheriquesChanges() {
    if (FAllowANewScan)
        EnumerateDevices(0, QString());
    else
        MettreAJourEcoute();
}

void TDriverScan::ToucheRecue(qintptr AHandle, int ACodeTouche, bool AEnfoncee, bool ARepetition) {
    int i = -1;
    // The handle is tried first; the backend is asked for a name only when no device holds that
    // handle.
    for (int k = 0; k < Count() && i < 0; ++k)
        if (FDevices[size_t(k)].hDevice == AHandle)
            i = k;
    if (i < 0) {
        // A device plugged in again: known by its name, it keeps its settings.
        const QString nom = FBackend->NomPeripherique(AHandle).trimmed();
        // The assignment runs only for a non-empty name. A key from a device not in the list is
        // ignored.
        if (nom.isEmpty() || (i = IndexParDeviceName(nom)) < 0)
            return;
        // Stored so that the following keys are matched by handle.
        FDevices[size_t(i)].hDevice = AHandle;
    }
    TDeviceLecteurCodeBarre &d = FDevices[size_t(i)];
    if (!FAllowANewScan && !d.Registred)
        return; // a candidate outside detection types like any keyboard
    if (!d.kbdState)
        ChargerDispositions();
    // Releases are recorded before Enable is looked at, and so are presses, so a scanner enabled
    // again finds its keyboard state up to date.
    if (!AEnfoncee) {
        d.kbdState->Relacher(ACodeTouche);
        return;
    }
    // A repetition gives the text again without recording a second press.
    const QString texte = ARepetition ? d.kbdState->Texte(ACodeTouche) : d.kbdState->Enfoncer(ACodeTouche);
    if (d.Enable)
        Collecter(i, texte);
}

// Gathers printable characters until Tab, LF or CR; other control characters are skipped. With
// "12\r", "1" and "2" each restart the timer and CR completes "12".
void TDriverScan::Collecter(int AIndex, const QString &ACaracteres) {
    TDeviceLecteurCodeBarre &d = FDevices[size_t(AIndex)];
    for (const QChar c : ACaracteres) {
        if (c.unicode() > 31) {
            // Restarted at each character, so the time-out limits the pause and not the whole
            // code: 20 characters 30 ms apart take 570 ms, yet never reach a time-out of 250 ms.
            FMinuteries->Arreter(d.IndexTimer);
            d.barreCode += c;
            d.FIsFirstCaracter = true;
            d.FlgTimer = true;
            FMinuteries->Demarrer(d.IndexTimer, d.TimeOut);
        } else if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // Also makes CR LF end a code once: CR clears FIsFirstCaracter, so LF is skipped.
            if (!d.FIsFirstCaracter || d.barreCode.isEmpty())
                continue; // a terminator before any character ends nothing
            // Without this stop, the timer would expire later and end the code a second time.
            FMinuteries->Arreter(d.IndexTimer);
            d.FlgTimer = false;
            d.FIsFirstCaracter = false;
            Terminer(AIndex);
            // What follows the terminator in the same text is not collected.
            return;
        }
    }
}

// Ends a code whose scanner sends no terminator. An identifier that no device bears, as after a
// deletion, has no effect.
void TDriverScan::SurMinuterie(int AId) {
    FMinuteries->Arreter(AId);
    for (int i = 0; i < Count(); ++i) {
        TDeviceLecteurCodeBarre &d = FDevices[size_t(i)];
        if (d.IndexTimer != AId)
            continue;
        d.FlgTimer = false;
        d.FIsFirstCaracter = false;
        Terminer(i);
        return;
    }
}

void TDriverScan::Terminer(int AIndex) {
    // The code is taken now: the next one may start before the event loop delivers this one.
    TDeviceLecteurCodeBarre &d = FDevices[size_t(AIndex)];
    FALivrer.append({AIndex, d.barreCode});
    d.barreCode.clear();
    // Posting lets the handler run from the event loop and not inside the backend's key callback.
    FMessenger->Post(MsgScanComplet);
}

// Tries three circles, from near to far: the active form, then a form within the active top-level
// window, then any component, even without a form. In each, the last one registered wins. A
// component in the active MDI child thus comes before a later one in a sibling child, which is
// reached in the second pass.
Tkv7ScanCodeBarres *TDriverScan::Destinataire() const {
    // The null test covers entries whose component has been destroyed, since QPointer then reads
    // as null.
    auto candidat = [](const Tkv7ScanCodeBarres *s) { return s && s->Active() && s->OnGetCodeBarresEvent; };
    for (int passe = 0; passe < 3; ++passe)
        for (int i = int(FFormScanCodeBarres.size()) - 1; i >= 0; --i) {
            Tkv7ScanCodeBarres *s = FFormScanCodeBarres[i];
            if (!candidat(s))
                continue;
            QWidget *forme = s->Forme();
            if (passe == 2 || (forme && (passe == 0 ? EstFormeActive(forme) : forme->isActiveWindow())))
                return s;
        }
    return nullptr;
}

void TDriverScan::Livrer() {
    // The queue is emptied before any handler runs: one that opens a modal dialog may bring Livrer
    // back, and the same codes must not be delivered twice. Several codes may leave together; the
    // messages left over find nothing.
    const QList<QPair<int, QString>> codes = std::exchange(FALivrer, {});
    for (const auto &[index, code] : codes) {
        if (code.isEmpty())
            continue;
        // Chosen anew for each code, because the previous handler may have opened or closed a
        // window.
        Tkv7ScanCodeBarres *s = Destinataire();
        if (!s)
            continue; // no window takes scans: the code is dropped
        // An error in one handler does not stop the codes that follow.
        try {
            s->OnGetCodeBarresEvent(index, code);
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    }
}

// A component is listed once; its place in the list counts, as Destinataire searches from the end.
void TDriverScan::Inscrire(Tkv7ScanCodeBarres *AScan) {
    if (!FFormScanCodeBarres.contains(AScan))
        FFormScanCodeBarres.append(AScan);
}

void TDriverScan::Retirer(Tkv7ScanCodeBarres *AScan) {
    FFormScanCodeBarres.removeAll(QPointer<Tkv7ScanCodeBarres>(AScan));
    // Also clears the entries that became null because their component was destroyed while another
    // driver was in use.
    FFormScanCodeBarres.removeAll(QPointer<Tkv7ScanCodeBarres>());
}

// ---------------------------------------------------------------------------------------------

TDriverScan *ScanCodeBarres::Installer(TDriverScan *ADriver) {
    // Passing nullptr brings back the system driver. Components already registered stay with the
    // driver they were registered with.
    return std::exchange(DriverInstalle(), ADriver);
}

TDriverScan *ScanCodeBarres::Driver() {
    if (TDriverScan *d = DriverInstalle())
        return d;
    auto *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // Set before the attempt, so creation is tried once per process: after a failure, or after the
    // application quits, the answer stays nullptr.
    static bool essaye = false;
    if (!essaye) {
        essaye = true;
        JournaliserEchec(QStringLiteral("Lecteurs de codes-barres"), [&] {
            DriverSysteme() = std::make_unique<TDriverScan>(NouveauScanBackendSysteme());
            // The devices are released while the application object still exists.
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { DriverSysteme().reset(); });
        });
    }
    return DriverSysteme().get();
}

// Registration happens only here: a component made while there is no driver will not receive codes
// later.
Tkv7ScanCodeBarres::Tkv7ScanCodeBarres(QObject *AOwner) : QObject(AOwner) {
    if (TDriverScan *d = ScanCodeBarres::Driver())
        d->Inscrire(this);
}

// Uses DriverCourant so that destroying a component never creates a driver.
Tkv7ScanCodeBarres::~Tkv7ScanCodeBarres() {
    if (TDriverScan *d = DriverCourant())
        d->Retirer(this);
}

QWidget *Tkv7ScanCodeBarres::Forme() const {
    return FormeDe(this);
}

namespace {
// The first call may create the driver, even from a simple getter. It can answer nullptr, so
// callers test it.
TDriverScan *D() {
    return ScanCodeBarres::Driver();
}
} // namespace

int Tkv7ScanCodeBarres::Count() const {
    return D() ? D()->Count() : 0;
}
bool Tkv7ScanCodeBarres::AllowANewScan() const {
    return D() && D()->AllowANewScan();
}
void Tkv7ScanCodeBarres::SetAllowANewScan(bool v) {
    if (D())
        D()->SetAllowANewScan(v);
}
// The code still being collected. Terminer empties it before delivery, so a handler must use the
// code it is given. Like the other indexed getters, it raises out of range when a driver exists.
QString Tkv7ScanCodeBarres::barreCode(int AIndex) const {
    return D() ? D()->Device(AIndex).barreCode : QString();
}
QString Tkv7ScanCodeBarres::name(int AIndex) const {
    return D() ? D()->Device(AIndex).Name : QString();
}
QString Tkv7ScanCodeBarres::DeviceName(int AIndex) const {
    return D() ? D()->Device(AIndex).DeviceName : QString();
}
bool Tkv7ScanCodeBarres::Registred(int AIndex) const {
    return D() ? D()->Device(AIndex).Registred : true;
}
int Tkv7ScanCodeBarres::TimeOut(int AIndex) const {
    return D() ? D()->Device(AIndex).TimeOut : 0;
}
void Tkv7ScanCodeBarres::SetTimeOut(int AIndex, int AValue) {
    if (D())
        D()->SetTimeOut(AIndex, AValue);
}
bool Tkv7ScanCodeBarres::Enabled(int AIndex) const {
    return D() && D()->Device(AIndex).Enable;
}
void Tkv7ScanCodeBarres::SetEnabled(int AIndex, bool AValue) {
    if (D())
        D()->SetEnabled(AIndex, AValue);
}
QString Tkv7ScanCodeBarres::IdLangue(int AIndex) const {
    return D() ? D()->Device(AIndex).IdLangue : QString();
}
void Tkv7ScanCodeBarres::SetIdLangue(int AIndex, const QString &AValue) {
    if (D())
        D()->SetIdLangue(AIndex, AValue);
}
// Can be used to abandon unsaved changes, as the list is read again from the registry.
void Tkv7ScanCodeBarres::LirePiloteCodeBarres() {
    if (D())
        D()->LirePiloteCodeBarres();
}
void Tkv7ScanCodeBarres::EcrirePiloteCodeBarres() {
    if (D())
        D()->EcrirePiloteCodeBarres();
}
// To add a scanner, switch detection on, call this, scan, then pass the index received to
// AjouterPiloteCodeBarres and save with EcrirePiloteCodeBarres.
void Tkv7ScanCodeBarres::EnumerateDevices(int ATimeout, const QString &AKbdLayout) {
    if (D())
        D()->EnumerateDevices(ATimeout, AKbdLayout);
}
void Tkv7ScanCodeBarres::AjouterPiloteCodeBarres(int AIndex, const QString &AName, int ATimeout, bool AEnable,
                                                 const QString &AKbdLayout) {
    if (D())
        D()->AjouterPiloteCodeBarres(AIndex, AName, ATimeout, AEnable, AKbdLayout);
}
// Indexes read before this call must be read again, as later devices move down.
void Tkv7ScanCodeBarres::SupprimerPiloteCodeBarres(int AIndex) {
    if (D())
        D()->SupprimerPiloteCodeBarres(AIndex);
}
// Also empty when there is no driver.
QString Tkv7ScanCodeBarres::Diagnostic() const {
    return D() ? D()->Diagnostic() : QString();
}
