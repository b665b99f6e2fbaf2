// A barcode-scanner input backend and timers that the test drives: the devices plugged in, the
// keys they send and the time-outs going off.
#pragma once

#include "kit/Kv7ScanCodeBarres.h"
#include "kit/ScanBackend.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <map>

class TBackendFactice : public IScanBackend {
public:
    QList<TPeripheriqueEntree> Liste;
    QStringList Ecoutes;
    QString Diag;
    QList<TPeripheriqueEntree> Peripheriques() override { return Liste; }
    QString NomPeripherique(qintptr AHandle) override {
        for (const TPeripheriqueEntree &p : Liste)
            if (p.Handle == AHandle)
                return p.Nom;
        return QString();
    }
    void Ecouter(const QStringList &ANoms) override { Ecoutes = ANoms; }
    QString Diagnostic() const override { return Diag; }

    // What a device sends, the way the backend reports it (only devices read send keys).
    void Touche(qintptr AHandle, int ACode, bool AEnfoncee) {
        if (Lu(AHandle))
            OnTouche(AHandle, ACode, AEnfoncee, false);
    }
    void Frappe(qintptr AHandle, int ACode) {
        Touche(AHandle, ACode, true);
        Touche(AHandle, ACode, false);
    }
    bool Lu(qintptr AHandle) { return Ecoutes.contains(NomPeripherique(AHandle)); }
};

class TMinuteriesFactices : public IScanMinuteries {
public:
    std::map<int, int> EnCours; // id -> milliseconds
    void Demarrer(int AId, int AMs) override { EnCours[AId] = AMs; }
    void Arreter(int AId) override { EnCours.erase(AId); }
    void Expirer(int AId) {
        EnCours.erase(AId);
        OnExpire(AId);
    }
};
