#pragma once
// The keyboard of one barcode scanner: its keys (input-event codes) turned into text with the
// scanner's own layout, whatever the layout of the user's keyboard. Each scanner keeps its own
// modifier state, so a scanner's Shift never shifts the keyboard's keys nor another scanner's.

#include <QtCore/QString>
#include <memory>

struct xkb_state;

class TScanClavier {
public:
    // AXkbLayout: "fr", "us"…; '' for the default layout of the system.
    explicit TScanClavier(const QString &AXkbLayout);
    ~TScanClavier();
    TScanClavier(const TScanClavier &) = delete;
    TScanClavier &operator=(const TScanClavier &) = delete;

    // The text of a key going down (at most 4 characters; '' for a modifier or a dead key) given
    // the modifiers held; then records the key as down.
    QString Enfoncer(int ACodeTouche);
    // Records a key going up.
    void Relacher(int ACodeTouche);
    // The text the key would give now, without recording it (a repeated key).
    QString Texte(int ACodeTouche) const;
    // False when the layout could not be compiled (keys then give no text).
    bool Valide() const { return FEtat != nullptr; }

private:
    xkb_state *FEtat = nullptr;
};
