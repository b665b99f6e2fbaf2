/*
 * Turns input-event key codes into text through libxkbcommon, with one modifier state per object.
 * The constructor takes a keymap from a table shared by the whole process and builds a state on
 * it; without a keymap the state stays null and keys give empty text. A modifier needs both
 * Enfoncer and Relacher, since the state carries it from one key to the next.
 */
#include "kit/ScanClavier.h"

#include <QtCore/QByteArray>
#include <mutex>
#include <xkbcommon/xkbcommon.h>

namespace {

// Input-event key codes are xkb key codes less 8.
constexpr int DecalageXkb = 8;

// One context and one compiled keymap per layout for the whole process (compiling is slow).
xkb_keymap *Keymap(const QString &ALayout) {
    static std::mutex verrou;
    static xkb_context *contexte = nullptr;
    static QHash<QString, xkb_keymap *> keymaps;
    std::lock_guard<std::mutex> g(verrou);
    if (!contexte) {
        contexte = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (!contexte)
            return nullptr;
    }
    auto it = keymaps.find(ALayout);
    if (it != keymaps.end())
        return it.value();
    const QByteArray layout = ALayout.toLatin1();
    xkb_rule_names noms{};
    noms.layout = ALayout.isEmpty() ? nullptr : layout.constData();
    xkb_keymap *k = xkb_keymap_new_from_names(contexte, &noms, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // A layout that fails to compile is stored as null too, so later requests do not compile it
    // again.
    keymaps.insert(ALayout, k);
    return k;
}

} // namespace

TScanClavier::TScanClavier(const QString &AXkbLayout) {
    if (xkb_keymap *k = Keymap(AXkbLayout))
        FEtat = xkb_state_new(k);
}

TScanClavier::~TScanClavier() {
    if (FEtat)
        xkb_state_unref(FEtat);
}

QString TScanClavier::Texte(int ACodeTouche) const {
    if (!FEtat)
        return QString();
    char tampon[64];
    const int n =
        xkb_state_key_get_utf8(FEtat, xkb_keycode_t(ACodeTouche + DecalageXkb), tampon, sizeof tampon);
    if (n <= 0)
        return QString();
    // xkb returns the full length, without the final zero, even when it cut the text: for n = 70
    // only the 63 bytes present are read.
    return QString::fromUtf8(tampon, qMin(n, int(sizeof tampon) - 1)).left(4);
}

QString TScanClavier::Enfoncer(int ACodeTouche) {
    const QString t = Texte(ACodeTouche);
    if (FEtat)
        xkb_state_update_key(FEtat, xkb_keycode_t(ACodeTouche + DecalageXkb), XKB_KEY_DOWN);
    return t;
}

void TScanClavier::Relacher(int ACodeTouche) {
    if (FEtat)
        xkb_state_update_key(FEtat, xkb_keycode_t(ACodeTouche + DecalageXkb), XKB_KEY_UP);
}
