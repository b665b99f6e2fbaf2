#pragma once
// Where the barcode-scanner driver reads keys from: the input devices of the computer, each
// known by a stable name. The driver tells the backend which devices to read; a device read is
// taken for the program alone (its keys reach neither the focused control nor other programs).
// The real backend reads the devices of /dev/input; tests use a fake.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

// One input device as the backend sees it now.
struct TPeripheriqueEntree {
    QString Nom;         // the stable name ("usb-Maker_Scanner_123-event-kbd")
    qintptr Handle = 0;  // changes when the device is plugged in again
    bool Clavier = true; // a keyboard or another key device (mice are left out)
};

class IScanBackend {
public:
    virtual ~IScanBackend() = default;

    // The driver's side: a key of a device read (input-event key code; ARepetition for a key
    // held down), and a device plugged in or out.
    std::function<void(qintptr AHandle, int ACodeTouche, bool AEnfoncee, bool ARepetition)> OnTouche;
    std::function<void()> OnPeripheriquesChanges;

    virtual QList<TPeripheriqueEntree> Peripheriques() = 0;
    // The name of the device of a handle, '' when unknown.
    virtual QString NomPeripherique(qintptr AHandle) = 0;
    // The devices to read and keep for the program (others are released).
    virtual void Ecouter(const QStringList &ANoms) = 0;
    // Why keys of the devices asked for cannot arrive ('' when they can).
    virtual QString Diagnostic() const = 0;
};

// The backend of this computer.
std::unique_ptr<IScanBackend> NouveauScanBackendSysteme();
