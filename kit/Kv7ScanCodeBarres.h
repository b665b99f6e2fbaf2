#pragma once
// Barcode scanners that type like keyboards, told apart from the real keyboard by their input
// device rather than by typing speed. One driver for the process keeps the list of known
// scanners (in the user's registry under "Software\QUELTAN\CODEBARRES"), reads the keys of the
// registered ones (taken from the focused control), turns them into text with each scanner's own
// keyboard layout and hands every complete code (ended by Tab, LF, CR or the scanner's time-out)
// to the scanner component of the active window. A settings page detects a new scanner by
// scanning with it, names it and sets its time-out and layout.

#include "kit/ScanBackend.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TMessenger;
class TScanClavier;
class Tkv7ScanCodeBarres;

// One scanner device: registered (named by the user) or a candidate found during detection.
struct TDeviceLecteurCodeBarre {
    QString Name;       // "Not Registred" for a candidate
    QString DeviceName; // the device's stable name
    bool Registred = false;
    bool Enable = true; // its keys are turned into codes (a disabled scanner is muted)
    int TimeOut = 250;  // longest pause between two characters of one code, in ms
    QString barreCode;  // the code being collected
    int IndexTimer = 0; // its timer's identifier
    bool FlgTimer = false;
    QString IdLangue;       // "French", "Us"
    QString keyboardLayout; // the layout loaded for IdLangue ('' when none)
    std::shared_ptr<TScanClavier> kbdState;
    bool FIsFirstCaracter = false; // a code has started
    qintptr hDevice = 0;
};

// The per-device timers of the driver; tests fire them by hand.
class IScanMinuteries {
public:
    virtual ~IScanMinuteries() = default;
    std::function<void(int AId)> OnExpire;
    virtual void Demarrer(int AId, int AMillisecondes) = 0;
    virtual void Arreter(int AId) = 0;
};

class TDriverScan {
public:
    // The registry key of the scanners.
    static const QString CleRegistre;
    // The scanner keyboard layouts offered ("French", "Us").
    static QString GetStaticIdLangue(int AIndex);
    static int GetIndexofStaticIdLangue(const QString &AName);

    explicit TDriverScan(std::unique_ptr<IScanBackend> ABackend,
                         std::unique_ptr<IScanMinuteries> AMinuteries = {});
    ~TDriverScan();
    TDriverScan(const TDriverScan &) = delete;
    TDriverScan &operator=(const TDriverScan &) = delete;

    int Count() const { return int(FDevices.size()); }
    // True while a scanner is collecting a code.
    bool IsFirstCaracter() const;
    // The device at an index (raises out of range).
    const TDeviceLecteurCodeBarre &Device(int AIndex) const;

    // Reloads the devices from the registry / writes the registered ones there.
    void LirePiloteCodeBarres();
    void EcrirePiloteCodeBarres();
    // Looks at the devices plugged in: known ones take their current handle; while detection
    // is on, unknown ones become candidates with this time-out (100 below 1) and layout.
    void EnumerateDevices(int ATimeout, const QString &AKbdLayout);
    // Turns the device at an index into a registered scanner.
    void AjouterPiloteCodeBarres(int AIndex, const QString &AName, int ATimeout, bool AEnable,
                                 const QString &AKbdLayout);
    void SupprimerPiloteCodeBarres(int AIndex);
    void SetEnabled(int AIndex, bool AValue);
    void SetTimeOut(int AIndex, int AValue);
    void SetIdLangue(int AIndex, const QString &AValue);

    // Detection: every keyboard's keys are read as codes until it is switched off.
    bool AllowANewScan() const { return FAllowANewScan; }
    void SetAllowANewScan(bool AValue);

    // Why no scan can arrive ('' when scans can arrive).
    QString Diagnostic() const;

    void Inscrire(Tkv7ScanCodeBarres *AScan);
    void Retirer(Tkv7ScanCodeBarres *AScan);

    // The backend's events.
    void ToucheRecue(qintptr AHandle, int ACodeTouche, bool AEnfoncee, bool ARepetition);
    void PeripheriquesChanges();
    // A device's timer went off: its code is complete.
    void SurMinuterie(int AId);

private:
    TDeviceLecteurCodeBarre &DeviceRef(int AIndex);
    int IndexParNom(const QString &AName) const;
    int IndexParDeviceName(const QString &ADeviceName) const;
    int NouvelIndexTimer();
    void ArreterMinuteries();
    void ChargerDispositions();
    void MettreAJourEcoute();
    void Collecter(int AIndex, const QString &ACaracteres);
    void Terminer(int AIndex);
    void Livrer();
    Tkv7ScanCodeBarres *Destinataire() const;

    std::unique_ptr<IScanBackend> FBackend;
    std::unique_ptr<IScanMinuteries> FMinuteries;
    std::unique_ptr<TMessenger> FMessenger;
    std::vector<TDeviceLecteurCodeBarre> FDevices;
    QList<QPointer<Tkv7ScanCodeBarres>> FFormScanCodeBarres;
    QList<QPair<int, QString>> FALivrer; // codes complete, waiting for the event loop
    bool FAllowANewScan = false;
    int FDernierIndexTimer = 0;
};

namespace ScanCodeBarres {
// The driver of the process: made on first use (reading this computer's devices) unless one was
// installed; nullptr without an application object.
TDriverScan *Driver();
// Installs a driver (tests); answers the one it replaces. Not owned.
TDriverScan *Installer(TDriverScan *ADriver);
} // namespace ScanCodeBarres

using TProcGetCodeBarres = std::function<void(int Index, const QString &barreCode)>;

// The scanner component of a window: while Active, receives the codes scanned while its window
// is the active one (or when no active window has one).
class Tkv7ScanCodeBarres : public QObject {
public:
    explicit Tkv7ScanCodeBarres(QObject *AOwner = nullptr);
    ~Tkv7ScanCodeBarres() override;

    TProcGetCodeBarres OnGetCodeBarresEvent;
    bool Active() const { return FActive; }
    void SetActive(bool v) { FActive = v; }
    // The window the component belongs to (nullptr when none).
    QWidget *Forme() const;

    int Count() const;
    bool AllowANewScan() const;
    void SetAllowANewScan(bool v);
    QString barreCode(int AIndex) const;
    QString name(int AIndex) const;
    QString DeviceName(int AIndex) const;
    bool Registred(int AIndex) const;
    int TimeOut(int AIndex) const;
    void SetTimeOut(int AIndex, int AValue);
    bool Enabled(int AIndex) const;
    void SetEnabled(int AIndex, bool AValue);
    QString IdLangue(int AIndex) const;
    void SetIdLangue(int AIndex, const QString &AValue);

    void LirePiloteCodeBarres();
    void EcrirePiloteCodeBarres();
    void EnumerateDevices(int ATimeout, const QString &AKbdLayout);
    void AjouterPiloteCodeBarres(int AIndex, const QString &AName, int ATimeout, bool AEnable,
                                 const QString &AKbdLayout);
    void SupprimerPiloteCodeBarres(int AIndex);
    QString GetStaticIdLangue(int AIndex) const { return TDriverScan::GetStaticIdLangue(AIndex); }
    int GetIndexofStaticIdLangue(const QString &AName) const {
        return TDriverScan::GetIndexofStaticIdLangue(AName);
    }
    // Why no scan can arrive ('' when they can), for the scanner settings page.
    QString Diagnostic() const;

private:
    bool FActive = false;
};
