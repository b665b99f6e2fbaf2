#pragma once
// The keyboard-shortcut editor and the colour combo of the records that store a shortcut or a
// colour as the platform's numbers: a shortcut is a 16-bit code, the virtual-key code in the low
// byte plus 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt (0: none); a colour is a 32-bit
// value with red in the low byte, then green, then blue. The code that starts documents from a
// shortcut reads the same numbers.

#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QKeySequence>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <functional>

namespace CodesTouches {
constexpr int Shift = 0x2000;
constexpr int Ctrl = 0x4000;
constexpr int Alt = 0x8000;

// The code of a key pressed with its modifiers; 0 for a key without a virtual-key code (a
// modifier alone, a key this table does not know).
int CodeDeTouche(int AQtKey, Qt::KeyboardModifiers AModificateurs);
// The key sequence of a code; empty for 0 or a code without a known key.
QKeySequence SequenceDeCode(int ACode);
// How a code reads ("Ctrl+F5"); empty for none.
QString TexteDeCode(int ACode);

// A colour as the stored number and back.
quint32 ValeurDeCouleur(const QColor &ACouleur);
QColor CouleurDeValeur(quint32 AValeur);
} // namespace CodesTouches

// Shows the shortcut stored and takes the next key pressed with its modifiers; Backspace or
// Delete alone clears it. OnChange runs after every change the user makes.
class TKvHotKeyEdit : public QLineEdit {
public:
    explicit TKvHotKeyEdit(QWidget *parent = nullptr);
    int KeyCode() const { return FCode; }
    void SetKeyCode(int ACode); // by code: OnChange does not run
    std::function<void()> OnChange;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;

private:
    int FCode = 0;
};

// The sixteen standard colours with their names, each with its swatch; a stored colour that is
// none of them shows as "Personnalisée". Null is "Aucune". OnChange runs after a choice of the
// user.
class TKvColorComboBox : public QComboBox {
public:
    explicit TKvColorComboBox(QWidget *parent = nullptr);
    // Null, or the stored 32-bit value.
    QVariant Valeur() const;
    void SetValeur(const QVariant &AValeur); // by code: OnChange does not run
    std::function<void()> OnChange;

private:
    int IndexDe(quint32 AValeur) const;
    bool FReglage = false;
};
