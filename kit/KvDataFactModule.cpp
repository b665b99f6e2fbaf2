/*
 * Brings the user's registry settings into process-wide state and writes some of them back. The
 * constructor loads the translation, the formats and the touch mode, then publishes the module
 * through Datafact and DatabaseAccessor; the destructor withdraws both. Regional formats are built
 * from a locale, overridden by the stored choices and assigned to the global FormatSettings() in
 * one step. Theme and ribbon methods open and close a registry key of their own on each call, so
 * they keep nothing between calls.
 */
#include "kit/KvDataFactModule.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvResponseTimer.h"
#include "data/KvSession.h"
#include "kit/Kv7NumberFormats.h"
#include "platform/ErrorSink.h"
#include "platform/FormatSettings.h"
#include "platform/Registry.h"
#include "platform/theme/Theme.h"

#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

TDatafact *Datafact = nullptr;

namespace {

bool gModeTactile = false;

const QString CleVelmor = QStringLiteral("\\Software\\VELMOR7");
const QString CleLocals = QStringLiteral("\\Software\\VELMOR7\\Locals");
// Ends with a backslash because the database name is appended to it directly.
const QString CleBases = QStringLiteral("\\Software\\VELMOR7\\DATABASE\\");

// Needs a key already open on reg. An empty stored text counts as absent, and of a longer one just
// the first character is kept: "; " gives ';'.
QChar PremierCaractere(const TRegistry &reg, const QString &AName, QChar ADefault) {
    if (!reg.ValueExists(AName))
        return ADefault;
    const QString v = reg.ReadString(AName);
    return v.isEmpty() ? ADefault : v.at(0);
}

} // namespace

// A locale the platform knows, else French of France.
QLocale LocaleConnue(const QString &AName) {
    QString name = AName.trimmed();
    // Both spellings reach QLocale in one form: " fr-FR " becomes "fr_FR".
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (!name.isEmpty()) {
        const QLocale loc(name);
        // QLocale turns a name it cannot interpret into the C locale, so C here means unknown.
        // Asking for "C" by name therefore gives French too.
        if (loc.language() != QLocale::C && loc.language() != QLocale::AnyLanguage)
            return loc;
    }
    return QLocale(QLocale::French, QLocale::France);
}

// The locale's own settings in our format record (dates written with "/" for the separator).
TFormatSettings FormatsDeLocale(const QLocale &loc) {
    TFormatSettings fs;
    const QString group = loc.groupSeparator();
    // Narrow and ordinary no-break spaces group like a blank.
    fs.ThousandSeparator = group.isEmpty() ? QChar() : group.at(0);
    if (fs.ThousandSeparator == QChar(0x202F) || fs.ThousandSeparator == QChar(0x00A0))
        fs.ThousandSeparator = QLatin1Char(' ');
    const QString dec = loc.decimalPoint();
    fs.DecimalSeparator = dec.isEmpty() ? QLatin1Char('.') : dec.at(0);
    QString date = loc.dateFormat(QLocale::ShortFormat);
    QString out;
    // Month letters go to lower case and the three usual separators to "/": "dd.MM.yyyy" becomes
    // "dd/mm/yyyy". Other characters, blanks included, pass unchanged.
    for (const QChar c : date) {
        if (c == QLatin1Char('M'))
            out += QLatin1Char('m');
        else if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('/'))
            out += QLatin1Char('/');
        else
            out += c;
    }
    fs.ShortDateFormat = out;
    // A locale that writes 1.5 as "1,5" cannot also separate list items with a comma, so it gets
    // ";". loadFormatSetting later replaces this choice with the stored separator or its own
    // default.
    const QString list =
        loc.toString(1.5).contains(QLatin1Char(',')) ? QStringLiteral(";") : QStringLiteral(",");
    fs.ListSeparator = list.at(0);
    return fs;
}

bool ModeTactile() {
    return gModeTactile;
}

void SetModeTactile(bool AValue) {
    gModeTactile = AValue;
    // The flag is mirrored as a property of the application object. A call made before that object
    // exists sets the flag alone.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->setProperty("modeTactile", AValue);
}

TDatafact::TDatafact(QObject *AOwner) : QObject(AOwner), FIbFacturation(std::make_unique<TKvPgDataBase>()) {
    FflgAllError = false;
    // Design values; the dossier opening replaces every one of them before it connects. No login:
    // reports, lists and scripts run on this connection, which the opening makes under the user's
    // own role; the superuser's password never sits in it waiting for a connection.
    FIbFacturation->SetHost(QStringLiteral("localhost"));
    FIbFacturation->SetDatabaseName(QStringLiteral("VELMOR7DATA"));
    ChargerTraductions();
    // Unreadable settings are logged; the defaults stay.
    JournaliserEchec(QStringLiteral("Formats régionaux"), [this] { loadFormatSetting(); });
    JournaliserEchec(QStringLiteral("Mode tactile"), [this] { loadEcranTactil(); });
    Datafact = this;
    // True selects this module's own connection, false the one of the user's dossier session,
    // looked up at each call. The lambda captures this, so it must not outlive the module; the
    // destructor clears it.
    DatabaseAccessor = [this](bool AFact) -> TKvPgDataBase * {
        if (AFact)
            return FIbFacturation.get();
        return InfoUserDossier()->IBParam();
    };
}

TDatafact::~TDatafact() {
    // A module built later takes over the global and the accessor. Destroying an older one must
    // then leave both alone.
    if (Datafact == this) {
        Datafact = nullptr;
        DatabaseAccessor = nullptr;
    }
    // The application holds a plain pointer to the translator, so it is withdrawn here, before the
    // member is freed after this body.
    if (FTraduction && QCoreApplication::instance())
        QCoreApplication::removeTranslator(FTraduction.get());
    if (FIbFacturation->Connected())
        FIbFacturation->SetConnected(false);
}

void TDatafact::ChargerTraductions() {
    if (!QCoreApplication::instance())
        return;
    auto tr = std::make_unique<QTranslator>();
    // The name parts combine into files such as qtbase_fr.qm in Qt's translations folder. When
    // none loads, the translator is dropped and Qt's texts stay as they were.
    if (tr->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(tr.get());
        // Moving the unique_ptr does not move the translator itself, so the pointer just given to
        // the application stays valid.
        FTraduction = std::move(tr);
        FTraductionActive = true;
    }
}

int64_t TDatafact::Intervalms() const {
    return GetLastResponseTime().ElapsedMilliseconds;
}

void TDatafact::SetIntervalms(int64_t AValue) {
    if (AValue < 0)
        return;
    // A measure started and finished at once: its own elapsed time is nil.
    TResponseTimer t = TResponseTimer::Start(QStringLiteral("Traitement"));
    t.Finish(AValue - t.ElapsedMilliseconds());
}

void TDatafact::loadDefaultTheme(int &AribbonStyle) {
    // Set first, so that each early return leaves the caller a defined style.
    AribbonStyle = 0;
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(CleVelmor))
        return;
    const QString db = reg.ReadString(QStringLiteral("LASTDATABASE"));
    reg.CloseKey();
    if (!db.isEmpty())
        loadTheme(db, AribbonStyle);
}

void TDatafact::loadTheme(const QString &aDataBaseName, int &AribbonStyle) {
    AribbonStyle = 0;
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(CleBases + aDataBaseName))
        return;
    // THEME governs the other two values: without it, a stored palette or ribbon style is not read
    // and the style stays 0. A THEME that exists but is empty still yields the style, while no
    // skin is applied.
    if (reg.ValueExists(QStringLiteral("THEME"))) {
        const QString skin = reg.ReadString(QStringLiteral("THEME"));
        const QString palette = reg.ReadString(QStringLiteral("PALETTE_THEME"));
        const QString style = reg.ReadString(QStringLiteral("STYLERUBAN")).trimmed();
        if (!style.isEmpty()) {
            bool ok = false;
            const int v = style.toInt(&ok);
            AribbonStyle = ok ? v : 0;
        }
        if (!skin.isEmpty())
            Theme::AppliquerTheme(skin, palette);
    }
    reg.CloseKey();
}

// The style is stored as text, the form loadTheme parses back. A registry exception is logged and
// goes no further, so the caller cannot tell that nothing was saved; a key that merely does not
// open ends the call without a log entry.
void TDatafact::SaveTheme(const QString &aDataBaseName, const QString &ASkinName, const QString &APaletteName,
                          int AribbonStyle) {
    try {
        TRegistry reg;
        if (!reg.OpenKey(CleBases + aDataBaseName, true))
            return;
        reg.WriteString(QStringLiteral("THEME"), ASkinName);
        reg.WriteString(QStringLiteral("PALETTE_THEME"), APaletteName);
        reg.WriteString(QStringLiteral("STYLERUBAN"), QString::number(AribbonStyle));
        reg.CloseKey();
    } catch (const ERegistryException &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Thème de ") + aDataBaseName);
    }
}

void TDatafact::SaveRubanVisible(int AribbonVisible) {
    TRegistry reg;
    if (!reg.OpenKey(CleVelmor, true))
        return;
    reg.WriteString(QStringLiteral("VISIBLERUBBAN"), QString::number(AribbonVisible));
    reg.CloseKey();
}

bool TDatafact::LoadRubanVisible() {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(CleVelmor))
        return true;
    const bool hidden = reg.ValueExists(QStringLiteral("VISIBLERUBBAN")) &&
                        reg.ReadString(QStringLiteral("VISIBLERUBBAN")) == QStringLiteral("0");
    reg.CloseKey();
    return !hidden;
}

// Works on a local record and touches the global one at the end, so an exception on the way leaves
// the previous formats in force. When the key cannot be opened, the defaults are used throughout.
void TDatafact::loadFormatSetting() {
    TRegistry reg;
    bool open = false;
    try {
        open = reg.OpenKey(CleLocals, true);
    } catch (const ERegistryException &) {
        open = false;
    }
    // Tests open first, so an unopened key is never queried.
    auto present = [&](const QString &n) { return open && reg.ValueExists(n); };

    const QLocale loc =
        LocaleConnue(present(QStringLiteral("LocalName")) ? reg.ReadString(QStringLiteral("LocalName"))
                                                          : QStringLiteral("fr-FR"));
    // Of the locale's values, the short date pattern and the thousand separator can survive;
    // currency, list, decimal, date and time settings are replaced below. With nothing stored,
    // fr-FR thus ends with '.' as decimal separator, not its own comma.
    TFormatSettings fs = FormatsDeLocale(loc);

    const QString symbole = present(QStringLiteral("SymboleMonetaire"))
                                ? reg.ReadString(QStringLiteral("SymboleMonetaire"))
                                : QString();
    fs.CurrencyString = symbole.isEmpty() ? QStringLiteral("DA") : symbole;

    int format = 3;
    if (present(QStringLiteral("CurrencyFormat"))) {
        try {
            const int v = reg.ReadInteger(QStringLiteral("CurrencyFormat"));
            // The range matches the four entries of negatif, which format indexes below.
            if (v >= 0 && v <= 3)
                format = v;
        } catch (const ERegistryException &e) {
            // A value that is not a whole number counts as absent.
            ErrorSink::Journaliser(e, QStringLiteral("CurrencyFormat"));
        }
    }
    // The negative format follows from the positive one: the default 3 gives 8, and 0 gives 1.
    // Accepting a further format needs a further entry here.
    static const int negatif[4] = {1, 5, 9, 8};
    fs.CurrencyFormat = format;
    fs.NegCurrFormat = negatif[format];

    fs.ListSeparator =
        open ? PremierCaractere(reg, QStringLiteral("SeparateurList"), QLatin1Char(';')) : QLatin1Char(';');
    fs.DecimalSeparator =
        open ? PremierCaractere(reg, QStringLiteral("SymboleDecimal"), QLatin1Char('.')) : QLatin1Char('.');
    // Has to follow the decimal choice. A German locale groups with '.', which is also the default
    // decimal character; 1.234.5 would be ambiguous, so grouping falls back to a blank.
    if (fs.ThousandSeparator == fs.DecimalSeparator)
        fs.ThousandSeparator = QLatin1Char(' ');
    fs.DateSeparator =
        open ? PremierCaractere(reg, QStringLiteral("DateSeparator"), QLatin1Char('/')) : QLatin1Char('/');
    fs.TimeSeparator =
        open ? PremierCaractere(reg, QStringLiteral("TimeSeparator"), QLatin1Char(':')) : QLatin1Char(':');
    if (open)
        reg.CloseKey();

    FormatSettings() = fs;

    // The cast fails for a missing or non-GUI application, where there are no widgets to update.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        for (QWidget *w : QApplication::topLevelWidgets())
            AppliquerFormatsMontants(w, true);
    }
}

void TDatafact::loadEcranTactil() {
    TRegistry reg;
    if (!reg.OpenKey(CleVelmor, true))
        return;
    if (reg.ValueExists(QStringLiteral("EcranTactil"))) {
        try {
            SetModeTactile(reg.ReadBool(QStringLiteral("EcranTactil")));
        } catch (const ERegistryException &e) {
            ErrorSink::Journaliser(e, QStringLiteral("EcranTactil"));
        }
    }
    reg.CloseKey();
}
