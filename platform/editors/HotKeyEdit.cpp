#include "platform/editors/HotKeyEdit.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <utility>

namespace {

// Keys and their virtual-key codes; letters and digits are their own codes.
const std::pair<int, int> kToucheVirtuelle[] = {
    {Qt::Key_Backspace, 0x08},   {Qt::Key_Tab, 0x09},       {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},       {Qt::Key_Pause, 0x13},     {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},       {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},         {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},          {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},       {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Asterisk, 0x6A},    {Qt::Key_Plus, 0x6B},      {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Equal, 0xBB},       {Qt::Key_Comma, 0xBC},     {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},      {Qt::Key_Slash, 0xBF},     {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
};

int VirtuelleDeQt(int AKey, bool APaveNumerique) {
    if (APaveNumerique) {
        if (AKey >= Qt::Key_0 && AKey <= Qt::Key_9)
            return 0x60 + (AKey - Qt::Key_0);
        switch (AKey) {
        case Qt::Key_Asterisk:
            return 0x6A;
        case Qt::Key_Plus:
            return 0x6B;
        case Qt::Key_Minus:
            return 0x6D;
        case Qt::Key_Period:
            return 0x6E;
        case Qt::Key_Slash:
            return 0x6F;
        default:
            break;
        }
    }
    if ((AKey >= Qt::Key_A && AKey <= Qt::Key_Z) || (AKey >= Qt::Key_0 && AKey <= Qt::Key_9))
        return AKey; // the same codes
    if (AKey >= Qt::Key_F1 && AKey <= Qt::Key_F24)
        return 0x70 + (AKey - Qt::Key_F1);
    for (const auto &[qt, vk] : kToucheVirtuelle)
        if (qt == AKey)
            return vk;
    return 0;
}

int QtDeVirtuelle(int AVk) {
    if ((AVk >= 'A' && AVk <= 'Z') || (AVk >= '0' && AVk <= '9'))
        return AVk;
    if (AVk >= 0x70 && AVk <= 0x87)
        return Qt::Key_F1 + (AVk - 0x70);
    if (AVk >= 0x60 && AVk <= 0x69)
        return Qt::Key_0 + (AVk - 0x60);
    switch (AVk) {
    case 0x6D:
        return Qt::Key_Minus;
    case 0x6E:
        return Qt::Key_Period;
    case 0x6F:
        return Qt::Key_Slash;
    default:
        break;
    }
    for (const auto &[qt, vk] : kToucheVirtuelle)
        if (vk == AVk)
            return qt;
    return 0;
}

struct TCouleurNommee {
    const char *Nom;
    QRgb Rgb;
};
const TCouleurNommee kCouleurs[] = {
    {"Noir", 0x000000},        {"Bordeaux", 0x800000}, {"Vert", 0x008000},        {"Olive", 0x808000},
    {"Bleu marine", 0x000080}, {"Violet", 0x800080},   {"Sarcelle", 0x008080},    {"Gris", 0x808080},
    {"Argent", 0xC0C0C0},      {"Rouge", 0xFF0000},    {"Citron vert", 0x00FF00}, {"Jaune", 0xFFFF00},
    {"Bleu", 0x0000FF},        {"Fuchsia", 0xFF00FF},  {"Cyan", 0x00FFFF},        {"Blanc", 0xFFFFFF},
};

QIcon PastilleCouleur(const QColor &ACouleur) {
    QPixmap p(16, 12);
    p.fill(ACouleur);
    QPainter g(&p);
    g.setPen(Qt::darkGray);
    g.drawRect(0, 0, 15, 11);
    return QIcon(p);
}

} // namespace

namespace CodesTouches {

int CodeDeTouche(int AQtKey, Qt::KeyboardModifiers AModificateurs) {
    const int vk = VirtuelleDeQt(AQtKey, AModificateurs.testFlag(Qt::KeypadModifier));
    if (vk == 0)
        return 0;
    int code = vk;
    if (AModificateurs.testFlag(Qt::ShiftModifier))
        code |= Shift;
    if (AModificateurs.testFlag(Qt::ControlModifier))
        code |= Ctrl;
    if (AModificateurs.testFlag(Qt::AltModifier))
        code |= Alt;
    return code;
}

QKeySequence SequenceDeCode(int ACode) {
    const int key = QtDeVirtuelle(ACode & 0xFF);
    if (key == 0)
        return {};
    int mods = 0;
    if (ACode & Shift)
        mods |= Qt::SHIFT;
    if (ACode & Ctrl)
        mods |= Qt::CTRL;
    if (ACode & Alt)
        mods |= Qt::ALT;
    return QKeySequence(key | mods);
}

QString TexteDeCode(int ACode) {
    return SequenceDeCode(ACode).toString(QKeySequence::PortableText);
}

quint32 ValeurDeCouleur(const QColor &ACouleur) {
    return quint32(ACouleur.red()) | (quint32(ACouleur.green()) << 8) | (quint32(ACouleur.blue()) << 16);
}

QColor CouleurDeValeur(quint32 AValeur) {
    return QColor(int(AValeur & 0xFF), int((AValeur >> 8) & 0xFF), int((AValeur >> 16) & 0xFF));
}

} // namespace CodesTouches

// ---------------------------------------------------------------------------------------------

TKvHotKeyEdit::TKvHotKeyEdit(QWidget *parent) : QLineEdit(parent) {
    setReadOnly(true); // the text shows the key; typing gives the key, not letters
    setPlaceholderText(QStringLiteral("Aucun"));
}

void TKvHotKeyEdit::SetKeyCode(int ACode) {
    FCode = CodesTouches::SequenceDeCode(ACode).isEmpty() ? 0 : ACode;
    setText(CodesTouches::TexteDeCode(FCode));
}

bool TKvHotKeyEdit::event(QEvent *e) {
    // Tab and Shift+Tab are shortcuts to record too, not moves between the editors.
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TKvHotKeyEdit::keyPressEvent(QKeyEvent *e) {
    const Qt::KeyboardModifiers mods = e->modifiers();
    const int key = e->key() == Qt::Key_Backtab ? int(Qt::Key_Tab) : e->key();
    int code = 0;
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) &&
        !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        code = 0;
    } else {
        code = CodesTouches::CodeDeTouche(key, mods);
        if (code == 0) {
            e->accept(); // a modifier alone, or a key without a code: wait for the next one
            return;
        }
    }
    e->accept();
    if (code == FCode)
        return;
    SetKeyCode(code);
    if (OnChange)
        OnChange();
}

// ---------------------------------------------------------------------------------------------

TKvColorComboBox::TKvColorComboBox(QWidget *parent) : QComboBox(parent) {
    addItem(QStringLiteral("Aucune"));
    for (const TCouleurNommee &c : kCouleurs) {
        const QColor couleur(c.Rgb);
        addItem(PastilleCouleur(couleur), QString::fromUtf8(c.Nom),
                QVariant(CodesTouches::ValeurDeCouleur(couleur)));
    }
    connect(this, &QComboBox::activated, this, [this](int) {
        if (!FReglage && OnChange)
            OnChange();
    });
}

int TKvColorComboBox::IndexDe(quint32 AValeur) const {
    for (int i = 1; i < count(); ++i)
        if (itemData(i).isValid() && itemData(i).toUInt() == AValeur)
            return i;
    return -1;
}

QVariant TKvColorComboBox::Valeur() const {
    const QVariant v = currentData();
    return v.isValid() ? QVariant(v.toUInt()) : QVariant();
}

void TKvColorComboBox::SetValeur(const QVariant &AValeur) {
    FReglage = true;
    if (!AValeur.isValid() || AValeur.isNull()) {
        setCurrentIndex(0);
    } else {
        const quint32 v = AValeur.toUInt() & 0xFFFFFF;
        int i = IndexDe(v);
        if (i < 0) {
            addItem(PastilleCouleur(CodesTouches::CouleurDeValeur(v)), QStringLiteral("Personnalisée"),
                    QVariant(v));
            i = count() - 1;
        }
        setCurrentIndex(i);
    }
    FReglage = false;
}
