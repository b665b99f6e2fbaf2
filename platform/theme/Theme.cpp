/*
 * Holds the built-in skins and the one look in force. Applying a theme finds the skin and palette,
 * merges their colours into the shared state, pushes them to the application's QPalette and style
 * sheet, then calls the listeners. Colour queries read the merged list, so it has to be filled
 * before the QPalette is built from it. The platform's look is saved before the first change,
 * which lets removing the theme bring it back.
 */
#include "platform/theme/Theme.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <map>
#include <optional>

namespace {

using TColours = QList<QPair<QString, QColor>>;

// A palette lists just the colours that differ from its skin; an empty list, as for "Default",
// leaves the skin's colours as they are.
struct TPaletteDef {
    QString Name;
    TColours Overrides;
};

// Dark is stated by the definition, not worked out from the colours. It decides which way bevels
// are shaded and which greys serve for disabled and placeholder text.
struct TSkinDef {
    QString Name;
    bool Dark;
    TColours Colours;
    QList<TPaletteDef> Palettes;
};

// Built on the first call and constant afterwards, so pointers to its entries stay valid and the
// state can keep one. Each skin needs at least one palette, with "Default" first, because
// AppliquerTheme falls back to the first one.
const QList<TSkinDef> &Skins() {
    static const QList<TSkinDef> skins = {{QStringLiteral("Velmor_Theme"),
                                           false,
                                           {{"ControlColor", QColor(0xF3, 0xF3, 0xF3)},
                                            {"ControlTextColor", QColor(0x20, 0x20, 0x20)},
                                            {"ContentColor", QColor(0xFF, 0xFF, 0xFF)},
                                            {"ContentEvenColor", QColor(0xF7, 0xF9, 0xFC)},
                                            {"ContentOddColor", QColor(0xFF, 0xFF, 0xFF)},
                                            {"ContentTextColor", QColor(0x1E, 0x1E, 0x1E)},
                                            {"EditorBackgroundColor", QColor(0xFF, 0xFF, 0xFF)},
                                            {"EditorTextColor", QColor(0x1E, 0x1E, 0x1E)},
                                            {"SelectionColor", QColor(0x2E, 0x75, 0xB6)},
                                            {"SelectionTextColor", QColor(0xFF, 0xFF, 0xFF)},
                                            {"HeaderColor", QColor(0xE4, 0xE8, 0xEE)},
                                            {"HeaderTextColor", QColor(0x20, 0x20, 0x20)},
                                            {"HyperlinkTextColor", QColor(0x1F, 0x5F, 0xA8)},
                                            {"GroupBackgroundColor", QColor(0xFA, 0xFA, 0xFA)},
                                            {"AccentColor", QColor(0x2E, 0x75, 0xB6)}},
                                           {{QStringLiteral("Default"), {}},
                                            {QStringLiteral("Vert"),
                                             {{"SelectionColor", QColor(0x2E, 0x7D, 0x32)},
                                              {"AccentColor", QColor(0x2E, 0x7D, 0x32)},
                                              {"HeaderColor", QColor(0xE3, 0xEF, 0xE3)}}},
                                            {QStringLiteral("Orange"),
                                             {{"SelectionColor", QColor(0xA8, 0x4B, 0x0C)},
                                              {"AccentColor", QColor(0xA8, 0x4B, 0x0C)},
                                              {"HeaderColor", QColor(0xF6, 0xE7, 0xDA)}}}}},
                                          {QStringLiteral("Velmor_Theme_sombre"),
                                           true,
                                           {{"ControlColor", QColor(0x2B, 0x2B, 0x2B)},
                                            {"ControlTextColor", QColor(0xE6, 0xE6, 0xE6)},
                                            {"ContentColor", QColor(0x1E, 0x1E, 0x1E)},
                                            {"ContentEvenColor", QColor(0x26, 0x26, 0x26)},
                                            {"ContentOddColor", QColor(0x1E, 0x1E, 0x1E)},
                                            {"ContentTextColor", QColor(0xE6, 0xE6, 0xE6)},
                                            {"EditorBackgroundColor", QColor(0x33, 0x33, 0x33)},
                                            {"EditorTextColor", QColor(0xF0, 0xF0, 0xF0)},
                                            {"SelectionColor", QColor(0x2D, 0x68, 0xBD)},
                                            {"SelectionTextColor", QColor(0xFF, 0xFF, 0xFF)},
                                            {"HeaderColor", QColor(0x38, 0x38, 0x38)},
                                            {"HeaderTextColor", QColor(0xE6, 0xE6, 0xE6)},
                                            {"HyperlinkTextColor", QColor(0x8A, 0xB4, 0xF8)},
                                            {"GroupBackgroundColor", QColor(0x2F, 0x2F, 0x2F)},
                                            {"AccentColor", QColor(0x2D, 0x68, 0xBD)}},
                                           {{QStringLiteral("Default"), {}},
                                            {QStringLiteral("Ardoise"),
                                             {{"ControlColor", QColor(0x26, 0x32, 0x38)},
                                              {"ContentColor", QColor(0x1C, 0x26, 0x2B)},
                                              {"ContentEvenColor", QColor(0x23, 0x2F, 0x34)},
                                              {"HeaderColor", QColor(0x37, 0x47, 0x4F)}}}}}};
    return skins;
}

// The look in force, shared by all the functions here. A null Skin means the platform's look, with
// Palette and Colours empty. Colours is the skin's list with the palette's overrides already
// merged in. PlatformPalette stays empty until a theme is first applied to a QApplication, and
// PlatformStyleSheet is meaningful only once it is set.
struct TState {
    const TSkinDef *Skin = nullptr;
    QString Palette;
    TColours Colours;
    std::optional<QPalette> PlatformPalette;
    QString PlatformStyleSheet;
    std::map<int, std::function<void()>> Listeners;
    int NextId = 1;
};

TState &State() {
    static TState s;
    return s;
}

// Ignores case, so "velmor_theme" finds "Velmor_Theme"; null when no skin has the name.
const TSkinDef *FindSkin(const QString &name) {
    for (const TSkinDef &s : Skins())
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// Listeners run in the order of their ids, that is the order they were added. One added during the
// round waits for the next change.
void Notify() {
    const auto listeners = State().Listeners; // a listener may remove itself
    for (const auto &l : listeners)
        l.second();
}

// Gives the #rrggbb form that a style sheet reads; any transparency is dropped.
QString Hex(const QColor &c) {
    return c.name(QColor::HexRgb);
}

} // namespace

namespace Theme {

QStringList SkinNames() {
    QStringList out;
    for (const TSkinDef &s : Skins())
        out << s.Name;
    return out;
}

QString LibelleSkin(const QString &ASkin) {
    if (ASkin.compare(QLatin1String("Velmor_Theme"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Velmor clair");
    if (ASkin.compare(QLatin1String("Velmor_Theme_sombre"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Velmor sombre");
    QString s = ASkin;
    // A skin without a label of its own is shown by its name with spaces: "Mon_skin" reads "Mon
    // skin". The copy is needed because replace changes the string in place.
    return s.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString LibellePalette(const QString &APalette) {
    if (APalette.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Défaut");
    return APalette;
}

// An unknown skin gives an empty list.
QStringList PaletteNames(const QString &ASkin) {
    QStringList out;
    if (const TSkinDef *s = FindSkin(ASkin))
        for (const TPaletteDef &p : s->Palettes)
            out << p.Name;
    return out;
}

// The skin is looked up before anything is written, which is what leaves the current look whole
// when the name is unknown. The state keeps the palette's defined name, so asking for "vert" makes
// PaletteName answer "Vert".
bool AppliquerTheme(const QString &ASkin, const QString &APalette) {
    const TSkinDef *skin = FindSkin(ASkin);
    if (!skin)
        return false;
    const TPaletteDef *pal = &skin->Palettes.first();
    for (const TPaletteDef &p : skin->Palettes)
        if (p.Name.compare(APalette, Qt::CaseInsensitive) == 0)
            pal = &p;
    TState &st = State();
    st.Skin = skin;
    st.Palette = pal->Name;
    st.Colours = skin->Colours;
    // Overrides replace colours the skin already has; names must match exactly, and one absent
    // from the skin would add nothing. With "Vert" on the light skin, SelectionColor goes from
    // 2E75B6 to 2E7D32, AccentColor and HeaderColor change too, and the other twelve stay.
    for (const auto &o : pal->Overrides)
        for (auto &c : st.Colours)
            if (c.first == o.first)
                c.second = o.second;

    // Without a QApplication there is nothing to paint, but the state above is set and the
    // listeners are still called.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Saved once only: on a later call the application already wears a skin, and saving again
        // would make that skin the look RetirerTheme returns to.
        if (!st.PlatformPalette) {
            st.PlatformPalette = QApplication::palette();
            st.PlatformStyleSheet = app->styleSheet();
        }
        QPalette p = QApplication::palette();
        p.setColor(QPalette::Window, CouleurSkin("ControlColor"));
        p.setColor(QPalette::WindowText, CouleurSkin("ControlTextColor"));
        p.setColor(QPalette::Button, CouleurSkin("ControlColor"));
        p.setColor(QPalette::ButtonText, CouleurSkin("ControlTextColor"));
        p.setColor(QPalette::Base, CouleurSkin("EditorBackgroundColor"));
        p.setColor(QPalette::AlternateBase, CouleurSkin("ContentEvenColor"));
        p.setColor(QPalette::Text, CouleurSkin("EditorTextColor"));
        p.setColor(QPalette::Highlight, CouleurSkin("SelectionColor"));
        p.setColor(QPalette::HighlightedText, CouleurSkin("SelectionTextColor"));
        p.setColor(QPalette::ToolTipBase, CouleurSkin("ContentColor"));
        p.setColor(QPalette::ToolTipText, CouleurSkin("ContentTextColor"));
        p.setColor(QPalette::Link, CouleurSkin("HyperlinkTextColor"));
        // Bevels, frames and disabled texts from the skin too, or a dark skin keeps light edges
        // and unreadable greyed captions from the platform's palette.
        const QColor control = CouleurSkin("ControlColor");
        // The factors are percentages of brightness. The dark skin's control grey 43 becomes about
        // 68 at 160; the light skin's 243 passes the maximum at 120 and ends as white. Mid goes
        // lighter on a dark skin, as darkening a colour already near black would hardly show.
        p.setColor(QPalette::Light, control.lighter(skin->Dark ? 160 : 120));
        p.setColor(QPalette::Midlight, control.lighter(skin->Dark ? 130 : 110));
        p.setColor(QPalette::Mid, skin->Dark ? control.lighter(115) : control.darker(130));
        p.setColor(QPalette::Dark, control.darker(skin->Dark ? 150 : 180));
        p.setColor(QPalette::Shadow, Qt::black);
        const QColor disabled = skin->Dark ? QColor(0x8A, 0x8A, 0x8A) : QColor(0x76, 0x76, 0x76);
        // Must follow the settings above: setting a role without a group writes it for the
        // disabled group as well, and would overwrite this grey.
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            p.setColor(QPalette::Disabled, role, disabled);
        p.setColor(QPalette::PlaceholderText,
                   skin->Dark ? QColor(0x9A, 0x9A, 0x9A) : QColor(0x80, 0x80, 0x80));
        QApplication::setPalette(p);
        // Replaces the application's whole style sheet, so switching from one skin to another
        // leaves no rules of the previous one behind.
        app->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: %2; }\n"
                                          "QTabBar::tab:selected { border-bottom: 2px solid %3; }")
                               .arg(Hex(CouleurSkin("HeaderColor")), Hex(CouleurSkin("HeaderTextColor")),
                                    Hex(CouleurSkin("AccentColor"))));
    }
    // Comes last so that a listener asking for colours or the palette finds the new look complete.
    Notify();
    return true;
}

// Does nothing, and calls no listener, when no skin is applied. The saved platform look is kept,
// so a theme applied later reuses it instead of saving again.
void RetirerTheme() {
    TState &st = State();
    if (!st.Skin)
        return;
    st.Skin = nullptr;
    st.Palette.clear();
    st.Colours.clear();
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()); app && st.PlatformPalette) {
        QApplication::setPalette(*st.PlatformPalette);
        app->setStyleSheet(st.PlatformStyleSheet);
    }
    Notify();
}

QString SkinName() {
    return State().Skin ? State().Skin->Name : QString();
}
QString PaletteName() {
    return State().Palette;
}
bool IsDark() {
    return State().Skin && State().Skin->Dark;
}

// Searches the merged list, so a palette's override wins over the skin's own colour.
QColor CouleurSkin(const QString &AName) {
    for (const auto &c : State().Colours)
        if (c.first.compare(AName, Qt::CaseInsensitive) == 0)
            return c.second;
    return QColor();
}

QStringList NomsCouleurs() {
    QStringList out;
    for (const auto &c : State().Colours)
        out << c.first;
    return out;
}

// The values must stay in the order of the struct's fields, as they are filled by position.
// QPalette has no header role, so without a skin the button colours stand in for the header.
TSkinDefaultColors CouleursParDefaut() {
    if (State().Skin)
        return {CouleurSkin("ControlColor"),       CouleurSkin("ContentColor"),
                CouleurSkin("ContentTextColor"),   CouleurSkin("SelectionColor"),
                CouleurSkin("SelectionTextColor"), CouleurSkin("HeaderColor"),
                CouleurSkin("HeaderTextColor")};
    const QPalette p = QGuiApplication::palette();
    return {p.color(QPalette::Button),
            p.color(QPalette::Base),
            p.color(QPalette::Text),
            p.color(QPalette::Highlight),
            p.color(QPalette::HighlightedText),
            p.color(QPalette::Button),
            p.color(QPalette::ButtonText)};
}

// Ids start at 1 and are not reused, so an id already removed cannot take away a later listener.
int AjouterEcouteur(std::function<void()> AProc) {
    const int id = State().NextId++;
    State().Listeners[id] = std::move(AProc);
    return id;
}

void RetirerEcouteur(int AId) {
    State().Listeners.erase(AId);
}

} // namespace Theme
