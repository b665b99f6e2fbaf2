// The application data module: regional formats, ribbon and theme settings, touch mode, French
// texts of Qt's dialogs and the connection accessor, on a registry file of a temporary folder.

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvSession.h"
#include "kit/KvDataFactModule.h"
#include "platform/FormatSettings.h"
#include "platform/Registry.h"
#include "platform/theme/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What the module sets is global to the process: format settings, theme, registry file and dossier
// information. Each test therefore starts from reset values and puts them back.
class DataFactModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        // Must come before a TDatafact is created, because its constructor already reads the
        // settings. GoogleTest makes a new fixture for each test, so each begins with an empty
        // folder.
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registre.ini")));
        FormatSettings() = TFormatSettings();
        Theme::RetirerTheme();
    }
    // Runs before the fixture object is destroyed, and so before FDir removes the folder that
    // holds the registry file.
    void TearDown() override {
        Theme::RetirerTheme();
        FormatSettings() = TFormatSettings();
        LibererInfoUserDossier();
        TRegistry::SetStorageFile(QString());
    }

    // Tests use this to place a setting before the module reads it. The second argument of OpenKey
    // lets a key be opened that nothing has written yet. A failed ASSERT here leaves only this
    // helper, and the calling test goes on.
    static void Ecrire(const QString &key, const QString &name, const QString &value) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteString(name, value);
    }
    // Kept apart from the text version because the stored type matters: one format case writes
    // CurrencyFormat as text on purpose and expects the default.
    static void EcrireEntier(const QString &key, const QString &name, int value) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteInteger(name, value);
    }

    QTemporaryDir FDir;
};

const QString Locals = QStringLiteral("\\Software\\VELMOR7\\Locals");
const QString Velmor = QStringLiteral("\\Software\\VELMOR7");

TEST_F(DataFactModuleTest, DefaultFormatsWithoutSettings) {
    // Constructing the module is enough to load the formats; no load method is called.
    TDatafact module;
    const TFormatSettings &fs = FormatSettings();
    EXPECT_EQ(fs.CurrencyString, QStringLiteral("DA"));
    EXPECT_EQ(fs.CurrencyFormat, 3);
    EXPECT_EQ(fs.NegCurrFormat, 8);
    EXPECT_EQ(fs.ListSeparator, QLatin1Char(';'));
    EXPECT_EQ(fs.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(fs.DateSeparator, QLatin1Char('/'));
    EXPECT_EQ(fs.TimeSeparator, QLatin1Char(':'));
    EXPECT_EQ(fs.ThousandSeparator, QLatin1Char(' '));
    EXPECT_EQ(fs.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    TRegistry reg;
    // The constructor leaves the key behind even when no setting was stored in it.
    EXPECT_TRUE(reg.KeyExists(Locals));
}

// The values to store come first and the expected settings after them. The case name also becomes
// part of the test's name, so it may hold only letters, digits and underscores.
struct FormatCase {
    const char *name;
    std::vector<std::pair<QString, QString>> strings;
    std::vector<std::pair<QString, int>> integers;
    QString currency;
    int format, negative;
    // These five have the same type and the cases fill them by position, so two swapped values
    // would still compile. Mind the order: list, decimal, thousand, date, time.
    QChar list, decimal, thousand, date, time;
};
void PrintTo(const FormatCase &c, std::ostream *os) {
    *os << c.name;
}

class FormatOverrides : public DataFactModuleTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatOverrides, RegistryValuesOverrideTheLocale) {
    const FormatCase &c = GetParam();
    // The settings are stored before the module is built, since its constructor is what reads
    // them.
    for (const auto &[n, v] : c.strings)
        Ecrire(Locals, n, v);
    for (const auto &[n, v] : c.integers)
        EcrireEntier(Locals, n, v);
    TDatafact module;
    // The first pass checks what the constructor loaded, and the second what loadFormatSetting
    // makes of settings that have already been changed once.
    for (int pass = 0; pass < 2; ++pass) { // reloading gives the same settings
        const TFormatSettings &fs = FormatSettings();
        EXPECT_EQ(fs.CurrencyString, c.currency);
        EXPECT_EQ(fs.CurrencyFormat, c.format);
        EXPECT_EQ(fs.NegCurrFormat, c.negative);
        EXPECT_EQ(fs.ListSeparator, c.list);
        EXPECT_EQ(fs.DecimalSeparator, c.decimal);
        EXPECT_EQ(fs.ThousandSeparator, c.thousand);
        EXPECT_EQ(fs.DateSeparator, c.date);
        EXPECT_EQ(fs.TimeSeparator, c.time);
        module.loadFormatSetting();
    }
}

const QChar sp = QLatin1Char(' ');
// The negative format follows from CurrencyFormat: 0 gives 1, 1 gives 5, 2 gives 9 and 3 gives 8.
// The values 7, -1 and the text "abc" fall back to 3, and so to 8. A separator longer than one
// character keeps its first: ",x" gives a comma. Grouping comes from the locale unless it equals
// the decimal mark, so en-US keeps its comma beside the default point. An empty text counts as no
// setting.
INSTANTIATE_TEST_SUITE_P(
    DataFact, FormatOverrides,
    ::testing::Values(
        FormatCase{"unknown_locale_and_format_7",
                   {{QStringLiteral("LocalName"), QStringLiteral("xx-YY")}},
                   {{QStringLiteral("CurrencyFormat"), 7}},
                   QStringLiteral("DA"),
                   3,
                   8,
                   ';',
                   '.',
                   sp,
                   '/',
                   ':'},
        FormatCase{"format_minus_1",
                   {},
                   {{QStringLiteral("CurrencyFormat"), -1}},
                   QStringLiteral("DA"),
                   3,
                   8,
                   ';',
                   '.',
                   sp,
                   '/',
                   ':'},
        FormatCase{"format_0",
                   {},
                   {{QStringLiteral("CurrencyFormat"), 0}},
                   QStringLiteral("DA"),
                   0,
                   1,
                   ';',
                   '.',
                   sp,
                   '/',
                   ':'},
        FormatCase{"format_1",
                   {},
                   {{QStringLiteral("CurrencyFormat"), 1}},
                   QStringLiteral("DA"),
                   1,
                   5,
                   ';',
                   '.',
                   sp,
                   '/',
                   ':'},
        FormatCase{"format_2",
                   {},
                   {{QStringLiteral("CurrencyFormat"), 2}},
                   QStringLiteral("DA"),
                   2,
                   9,
                   ';',
                   '.',
                   sp,
                   '/',
                   ':'},
        FormatCase{"format_as_text",
                   {{QStringLiteral("CurrencyFormat"), QStringLiteral("abc")}},
                   {},
                   QStringLiteral("DA"),
                   3,
                   8,
                   ';',
                   '.',
                   sp,
                   '/',
                   ':'},
        // German groups with "." which is also the default decimal mark: grouping becomes a blank.
        FormatCase{"german_thousands_equal_decimal",
                   {{QStringLiteral("LocalName"), QStringLiteral("de-DE")}},
                   {},
                   QStringLiteral("DA"),
                   3,
                   8,
                   ';',
                   '.',
                   sp,
                   '/',
                   ':'},
        FormatCase{"english_keeps_its_grouping",
                   {{QStringLiteral("LocalName"), QStringLiteral("en-US")}},
                   {},
                   QStringLiteral("DA"),
                   3,
                   8,
                   ';',
                   '.',
                   ',',
                   '/',
                   ':'},
        FormatCase{"every_override",
                   {{QStringLiteral("SymboleMonetaire"), QStringLiteral("€")},
                    {QStringLiteral("SeparateurList"), QStringLiteral(",x")},
                    {QStringLiteral("SymboleDecimal"), QStringLiteral(",")},
                    {QStringLiteral("DateSeparator"), QStringLiteral("-")},
                    {QStringLiteral("TimeSeparator"), QStringLiteral("h")}},
                   {{QStringLiteral("CurrencyFormat"), 1}},
                   QStringLiteral("€"),
                   1,
                   5,
                   ',',
                   ',',
                   sp,
                   '-',
                   'h'},
        FormatCase{"empty_values_give_defaults",
                   {{QStringLiteral("SymboleMonetaire"), QString()},
                    {QStringLiteral("SeparateurList"), QString()},
                    {QStringLiteral("SymboleDecimal"), QString()},
                    {QStringLiteral("DateSeparator"), QString()}},
                   {},
                   QStringLiteral("DA"),
                   3,
                   8,
                   ';',
                   '.',
                   sp,
                   '/',
                   ':'}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DataFactModuleTest, RibbonVisibility) {
    TDatafact module;
    EXPECT_TRUE(module.LoadRubanVisible());
    // Only the exact text "0" hides the ribbon. "00", "false" and an empty value leave it visible,
    // as does having no value at all, which is checked above.
    const struct {
        QString value;
        bool visible;
    } cases[] = {{QStringLiteral("00"), true},
                 {QStringLiteral("false"), true},
                 {QString(), true},
                 {QStringLiteral("1"), true},
                 {QStringLiteral("0"), false}};
    for (const auto &c : cases) {
        // The value is replaced under a living module, and LoadRubanVisible must see it at once,
        // so it has to read the registry on each call.
        Ecrire(Velmor, QStringLiteral("VISIBLERUBBAN"), c.value);
        EXPECT_EQ(module.LoadRubanVisible(), c.visible) << c.value.toStdString();
    }
    // The table ends with the ribbon hidden, so the true read after this call can only come from
    // what was saved.
    module.SaveRubanVisible(1);
    EXPECT_TRUE(module.LoadRubanVisible());
    module.SaveRubanVisible(0);
    EXPECT_FALSE(module.LoadRubanVisible());
}

TEST_F(DataFactModuleTest, Themes) {
    TDatafact module;
    // Starts at -1, a value the method should not give, so that the 0 below shows the method has
    // written its result.
    int style = -1;
    module.loadDefaultTheme(style);
    EXPECT_EQ(style, 0);
    EXPECT_TRUE(Theme::SkinName().isEmpty());

    // A key holding only a palette applies nothing.
    Ecrire(Velmor, QStringLiteral("LASTDATABASE"), QStringLiteral("compta"));
    // The theme settings lie in a key named after the database, and LASTDATABASE, written above,
    // tells loadDefaultTheme which one to open. With no skin name stored, the palette alone must
    // leave the theme unset.
    Ecrire(QStringLiteral("\\Software\\VELMOR7\\DATABASE\\compta"), QStringLiteral("PALETTE_THEME"),
           QStringLiteral("Vert"));
    style = -1;
    module.loadDefaultTheme(style);
    EXPECT_EQ(style, 0);
    EXPECT_TRUE(Theme::SkinName().isEmpty());

    // Saves under the same database that LASTDATABASE names, so loadDefaultTheme finds it without
    // being given the name.
    module.SaveTheme(QStringLiteral("compta"), QStringLiteral("Velmor_Theme"), QStringLiteral("Vert"), 2);
    module.loadDefaultTheme(style);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(Theme::SkinName(), QStringLiteral("Velmor_Theme"));
    EXPECT_EQ(Theme::PaletteName(), QStringLiteral("Vert"));

    // "2x" is not a whole number. The style must then be 0, neither the leading 2 nor the 2 still
    // held by the variable from the previous load.
    Ecrire(QStringLiteral("\\Software\\VELMOR7\\DATABASE\\compta"), QStringLiteral("STYLERUBAN"),
           QStringLiteral("2x"));
    module.loadTheme(QStringLiteral("compta"), style);
    EXPECT_EQ(style, 0);
    module.loadTheme(QStringLiteral("absente"), style);
    EXPECT_EQ(style, 0);
}

TEST_F(DataFactModuleTest, TouchModeFollowsTheSetting) {
    // The touch mode is global and the fixture does not reset it, so this test sets it to false at
    // its start and again at its end.
    SetModeTactile(false);
    {
        // The inner block destroys this module before the setting changes, so that the next one
        // reads the new value in its own constructor.
        TDatafact module;
        EXPECT_FALSE(ModeTactile());
    }
    // 5 and not 1: a value other than 0 or 1 must also switch the touch mode on.
    EcrireEntier(Velmor, QStringLiteral("EcranTactil"), 5);
    {
        TDatafact module;
        EXPECT_TRUE(ModeTactile());
        EcrireEntier(Velmor, QStringLiteral("EcranTactil"), 0);
        // Reads the setting again without building a new module; the stored 0 then switches the
        // mode off.
        module.loadEcranTactil();
        EXPECT_FALSE(ModeTactile());
    }
    SetModeTactile(false);
}

TEST_F(DataFactModuleTest, AccessorTranslationsAndLifetime) {
    {
        // The block ends the module's life before the checks at the bottom, which look at what its
        // destruction undoes.
        TDatafact module;
        EXPECT_EQ(Datafact, &module);
        // An ASSERT, because the next line calls the accessor and an empty one could not be
        // called.
        ASSERT_TRUE(DatabaseAccessor);
        // The argument picks the connection: true gives the module's own, false the one held by
        // the dossier information. TearDown releases the latter, after the module has gone.
        EXPECT_EQ(DatabaseAccessor(true), module.IbFacturation());
        EXPECT_EQ(GetFactDatabase(), module.IbFacturation());
        EXPECT_EQ(DatabaseAccessor(false), InfoUserDossier()->IBParam());
        // Reports and scripts run on the dossier connection: before the opening gives it the
        // user's login it holds none, the superuser's least of all.
        EXPECT_TRUE(module.IbFacturation()->UserName().isEmpty());
        EXPECT_TRUE(module.IbFacturation()->Password().isEmpty());
        EXPECT_FALSE(module.flgAllError());
        EXPECT_EQ(TDatafact::VelmorVersionInfo(), QStringLiteral("7.0.0"));

        // Qt's own dialogs speak French.
        EXPECT_TRUE(module.TextesFrancaisActifs());
        // The French text comes through the application's translation, which the module puts in
        // place while it lives; the last check of the test shows that it is withdrawn again.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));

        module.SetIntervalms(1234);
        EXPECT_EQ(module.Intervalms(), 1234);
        // A negative interval is ignored, and the 1234 set before stays.
        module.SetIntervalms(-5);
        EXPECT_EQ(module.Intervalms(), 1234);
    }
    // The global pointer and the database accessor must not go on pointing to a destroyed module,
    // so both give null from here on.
    EXPECT_EQ(Datafact, nullptr);
    EXPECT_EQ(GetFactDatabase(), nullptr);
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
}

} // namespace
