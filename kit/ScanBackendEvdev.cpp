// The input devices of this computer through libevdev: a device is named by its link in
// /dev/input/by-id, read without blocking on the main thread when its descriptor has data, and
// grabbed so that its keys go to this program alone.

#include "kit/ScanBackend.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

namespace {

const QString DossierParId = QStringLiteral("/dev/input/by-id");

// Holds three views of the devices by name: FAEcouter, what the driver asked for; FHandles, the
// path and handle last seen; FOuverts, what is open and grabbed. Reconcilier brings FOuverts in
// line with the other two, after a new request or a folder change.
class TScanBackendEvdev : public QObject, public IScanBackend {
public:
    TScanBackendEvdev() {
        // Devices plugged in or out change the links of the folder (and the folder itself comes
        // and goes with the first and last of them).
        FSurveillance.addPath(QStringLiteral("/dev/input"));
        if (QFileInfo::exists(DossierParId))
            FSurveillance.addPath(DossierParId);
        connect(&FSurveillance, &QFileSystemWatcher::directoryChanged, this, [this] { Changement(); });
    }

    ~TScanBackendEvdev() override {
        for (auto it = FOuverts.begin(); it != FOuverts.end(); ++it)
            Fermer(it.value());
    }

    // Listing also refreshes FHandles through Handle, and Reconcilier counts on this to find
    // current paths.
    QList<TPeripheriqueEntree> Peripheriques() override {
        QList<TPeripheriqueEntree> l;
        const QDir d(DossierParId);
        // System is needed because the links lead to device nodes, which are not regular files.
        for (const QFileInfo &f :
             d.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString nom = f.fileName();
            // Keeps "usb-X-event-kbd"; drops "usb-X-event-mouse", and also "usb-X-mouse", which
            // has no "-event" part.
            if (!nom.contains(QLatin1String("-event")) || nom.endsWith(QLatin1String("-event-mouse")))
                continue;
            l.append({nom, Handle(nom, f.symLinkTarget()), true});
        }
        return l;
    }

    // Still answers for a device that was unplugged, as its FHandles entry stays.
    QString NomPeripherique(qintptr AHandle) override {
        for (auto it = FHandles.cbegin(); it != FHandles.cend(); ++it)
            if (it.value().Handle == AHandle)
                return it.key();
        return QString();
    }

    // The list replaces the former one, so an empty list releases every device.
    void Ecouter(const QStringList &ANoms) override {
        FAEcouter = ANoms;
        Reconcilier();
    }

    QString Diagnostic() const override { return FDiagnostic; }

private:
    struct TCible {
        QString Chemin;
        qintptr Handle = 0;
    };
    // Plain resources without a destructor: copies share them, and Fermer is what releases them.
    // The descriptor is closed apart from Dev, because libevdev does not own it.
    struct TOuvert {
        int Fd = -1;
        libevdev *Dev = nullptr;
        QSocketNotifier *Notifier = nullptr;
        qintptr Handle = 0;
        QString Chemin;
    };

    // The handle of a device: the same while its node stays, a new one when it comes back.
    qintptr Handle(const QString &ANom, const QString &AChemin) {
        // A name seen for the first time gets a fresh entry with Handle 0, which forces a number
        // below. A device first seen on event5 may get 1; found later on event7, it gets the next
        // unused number.
        TCible &c = FHandles[ANom];
        if (c.Handle == 0 || c.Chemin != AChemin) {
            c.Chemin = AChemin;
            c.Handle = ++FDernierHandle;
        }
        return c.Handle;
    }

    void Changement() {
        // The watcher drops a folder that is deleted, so by-id must be added again when it
        // reappears.
        if (QFileInfo::exists(DossierParId) && !FSurveillance.directories().contains(DossierParId))
            FSurveillance.addPath(DossierParId);
        // Done before the driver is told, so that its callback finds the handles, open devices and
        // diagnostic up to date.
        Reconcilier();
        if (OnPeripheriquesChanges)
            OnPeripheriquesChanges();
    }

    // Accepts a partly filled entry, as Reconcilier passes after a failed step, and resets what it
    // releases so that a second call does nothing. The order matters: the notifier stops before
    // its descriptor closes, and the ungrab needs the descriptor still open.
    void Fermer(TOuvert &o) {
        if (o.Notifier) {
            o.Notifier->setEnabled(false);
            // Deletion is deferred because Lire can get here from this notifier's own signal.
            o.Notifier->deleteLater();
            o.Notifier = nullptr;
        }
        if (o.Dev) {
            libevdev_grab(o.Dev, LIBEVDEV_UNGRAB);
            libevdev_free(o.Dev);
            o.Dev = nullptr;
        }
        if (o.Fd >= 0) {
            ::close(o.Fd);
            o.Fd = -1;
        }
    }

    // Opens the devices asked for that are present, closes the others.
    void Reconcilier() {
        QHash<QString, QString> presents;
        for (const TPeripheriqueEntree &p : Peripheriques())
            presents.insert(p.Nom, FHandles.value(p.Nom).Chemin);
        for (auto it = FOuverts.begin(); it != FOuverts.end();) {
            // Besides devices no longer wanted, this closes one that is gone or has moved to
            // another node, event5 to event7 for example; the loop below can then open it on its
            // new path.
            if (!FAEcouter.contains(it.key()) || presents.value(it.key()) != it.value().Chemin) {
                Fermer(it.value());
                it = FOuverts.erase(it);
            } else {
                ++it;
            }
        }
        QStringList refus;
        for (const QString &nom : FAEcouter) {
            // A device asked for but not plugged in is no refusal; it is opened by the pass that
            // follows its arrival.
            if (FOuverts.contains(nom) || !presents.contains(nom))
                continue;
            const QString chemin = presents.value(nom);
            // O_NONBLOCK lets Lire empty the queue and return instead of freezing the main thread;
            // O_CLOEXEC keeps the descriptor out of programs started from here.
            const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                refus << QStringLiteral("%1 : %2").arg(nom, QString::fromLocal8Bit(std::strerror(errno)));
                continue;
            }
            TOuvert o;
            o.Fd = fd;
            o.Chemin = chemin;
            o.Handle = FHandles.value(nom).Handle;
            if (libevdev_new_from_fd(fd, &o.Dev) < 0) {
                refus << QStringLiteral("%1 : périphérique illisible").arg(nom);
                Fermer(o);
                continue;
            }
            if (libevdev_grab(o.Dev, LIBEVDEV_GRAB) < 0) {
                refus << QStringLiteral("%1 : déjà réservé par un autre programme").arg(nom);
                // Without the grab the keys would also reach other programs, so the device is not
                // kept open. Later passes try it again.
                Fermer(o);
                continue;
            }
            o.Notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            // The name is captured rather than the entry, because entries of the hash can move or
            // be erased before the signal comes.
            connect(o.Notifier, &QSocketNotifier::activated, this, [this, nom] { Lire(nom); });
            FOuverts.insert(nom, o);
        }
        if (refus.isEmpty() && !FAEcouter.isEmpty() && !QFileInfo::exists(QStringLiteral("/dev/input"))) {
            FDiagnostic =
                QStringLiteral("Les lecteurs de codes-barres ne peuvent pas être lus : aucun périphérique "
                               "d'entrée n'est visible sur ce poste (/dev/input absent).");
            // Returns here so that the assignment below does not clear this message.
            return;
        }
        // Rebuilt on each pass, so a past refusal disappears once the device opens.
        FDiagnostic =
            refus.isEmpty()
                ? QString()
                : QStringLiteral(
                      "Les lecteurs de codes-barres suivants ne peuvent pas être lus (l'utilisateur doit "
                      "avoir le droit de lire les périphériques d'entrée, par exemple comme membre du "
                      "groupe « input ») : %1")
                      .arg(refus.join(QStringLiteral("; ")));
    }

    // Reads until the queue is empty, handing keys to OnTouche as they come.
    void Lire(const QString &ANom) {
        auto it = FOuverts.find(ANom);
        if (it == FOuverts.end())
            return;
        libevdev *dev = it.value().Dev;
        const qintptr handle = it.value().Handle;
        input_event ev;
        for (;;) {
            int rc = libevdev_next_event(dev, LIBEVDEV_READ_FLAG_NORMAL, &ev);
            if (rc == LIBEVDEV_READ_STATUS_SYNC) {
                // Events were dropped by the kernel: the resync gives a state, not keys typed.
                while (rc == LIBEVDEV_READ_STATUS_SYNC)
                    rc = libevdev_next_event(dev, LIBEVDEV_READ_FLAG_SYNC, &ev);
                // The resync ends when libevdev has no more state to give; normal reading then
                // resumes.
                continue;
            }
            if (rc != LIBEVDEV_READ_STATUS_SUCCESS) {
                // -EAGAIN only means that nothing is waiting. After another error the entry is
                // erased, so a later pass can open the device again.
                if (rc != -EAGAIN) { // the device went away
                    Fermer(it.value());
                    FOuverts.erase(it);
                }
                return;
            }
            // The kernel gives 1 for a press, 2 for a repeat and 0 for a release, passed on as
            // (true, false), (true, true) and (false, false).
            if (ev.type == EV_KEY && OnTouche)
                OnTouche(handle, ev.code, ev.value != 0, ev.value == 2);
            // OnTouche can lead to Ecouter, which changes the hash, so the old iterator must not
            // be used again.
            it = FOuverts.find(ANom); // the driver may have released the device meanwhile
            if (it == FOuverts.end())
                return;
        }
    }

    QFileSystemWatcher FSurveillance;
    QHash<QString, TCible> FHandles;
    QHash<QString, TOuvert> FOuverts;
    QStringList FAEcouter;
    QString FDiagnostic;
    // Incremented before use, so handles start at 1 and 0 keeps meaning none.
    qintptr FDernierHandle = 0;
};

} // namespace

std::unique_ptr<IScanBackend> NouveauScanBackendSysteme() {
    return std::make_unique<TScanBackendEvdev>();
}
