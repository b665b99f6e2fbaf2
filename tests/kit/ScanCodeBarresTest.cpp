// Barcode-scanner input on a fake input backend and timers fired by the test: the registry list,
// codes ended by a terminator or the time-out, control characters, muted scanners, the window
// that receives a code, detection of a new scanner, a scanner plugged in again and the layouts.

#include "kit/Kv7ScanCodeBarres.h"
#include "platform/Registry.h"
#include "tests/support/ScanFactice.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <map>

namespace {

// The device name is the lasting identity of a scanner: it is the registry value, the entry looked
// for in Ecoutes and the DeviceName of the driver's list. The handles below only carry key events
// and may change, as the reconnection test shows by moving this scanner from 11 to 21.
const QString Scanner = QStringLiteral("usb-Datalogic_Scanner_A1-event-kbd");
const QString Clavier = QStringLiteral("usb-Logitech_Keyboard-event-kbd");
constexpr qintptr HScanner = 11, HClavier = 12;

// Keys of the US layout for the characters the tests type.
int CodeUs(QChar c) {
    // KEY_ENTER and KEY_KPENTER are distinct keys, so '\r' stands for the main Enter and '\n' for
    // the keypad one. at() throws for a character missing from the map: a new test string that
    // uses another character needs its key added here.
    static const std::map<QChar, int> codes = {
        {QLatin1Char('1'), KEY_1},          {QLatin1Char('2'), KEY_2},    {QLatin1Char('3'), KEY_3},
        {QLatin1Char('4'), KEY_4},          {QLatin1Char('5'), KEY_5},    {QLatin1Char('0'), KEY_0},
        {QLatin1Char('\r'), KEY_ENTER},     {QLatin1Char('\t'), KEY_TAB}, {QLatin1Char('\x1b'), KEY_ESC},
        {QLatin1Char('\b'), KEY_BACKSPACE}, {QLatin1Char('a'), KEY_A},    {QLatin1Char('\n'), KEY_KPENTER}};
    return codes.at(c);
}

class Scan : public ::testing::Test {
protected:
    // The registry and the device list must be filled before the driver is built. No test asks for
    // a first load, yet Count() is already 1 when the test body starts.
    void SetUp() override {
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registry.ini")));
        {
            TRegistry r;
            r.OpenKey(TDriverScan::CleRegistre, true);
            // The value named "caisse" holds the device name, and its settings are separate values
            // with that name as prefix. No time-out or enabled flag is written, so this scanner
            // runs on the defaults: enabled, 250 ms.
            r.WriteString(QStringLiteral("caisse"), Scanner);
            r.WriteString(QStringLiteral("caisse_KbdLayout"), QStringLiteral("Us"));
        }
        backend->Liste = {{Scanner, HScanner, true}, {Clavier, HClavier, true}};
        // Ownership of both fakes passes to the driver and FBackend and FMinuteries become null.
        // The tests go on through the raw pointers backend and minuteries, which stay valid as
        // long as the driver keeps the fakes.
        driver = std::make_unique<TDriverScan>(std::move(FBackend), std::move(FMinuteries));
        FAvant = ScanCodeBarres::Installer(driver.get());
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the previous driver is back
        // in place before this one is deleted.
        ScanCodeBarres::Installer(FAvant);
        TRegistry::SetStorageFile(QString());
    }

    void Taper(qintptr AHandle, const QString &ATexte) {
        for (const QChar c : ATexte)
            backend->Frappe(AHandle, CodeUs(c));
    }
    // Codes travel as posted events. Without this call a finished code stays in the queue and
    // recus remains empty, so each check of a delivery comes after it.
    static void Pomper() { QCoreApplication::sendPostedEvents(); }

    // A component of a window that records what it receives.
    struct TFenetre {
        QWidget w;
        Tkv7ScanCodeBarres *scan = new Tkv7ScanCodeBarres(&w);
        QStringList recus;
        TFenetre() {
            scan->SetActive(true);
            // The lambda captures this, so the structure has to stay where it was built. Each
            // entry reads "index:code", for example "0:123" for code 123 from the first scanner in
            // the driver's list.
            scan->OnGetCodeBarresEvent = [this](int AIndex, const QString &ACode) {
                recus << QStringLiteral("%1:%2").arg(AIndex).arg(ACode);
            };
        }
    };

    QTemporaryDir FDir;
    std::unique_ptr<TBackendFactice> FBackend = std::make_unique<TBackendFactice>();
    std::unique_ptr<TMinuteriesFactices> FMinuteries = std::make_unique<TMinuteriesFactices>();
    // These copies are taken from the unique_ptr members above, so they must stay declared after
    // them: members are initialised in order of declaration.
    TBackendFactice *backend = FBackend.get();
    TMinuteriesFactices *minuteries = FMinuteries.get();
    std::unique_ptr<TDriverScan> driver;
    TDriverScan *FAvant = nullptr;
};

struct FinCase {
    const char *nom;
    const char *frappe;
    bool expiration; // the timer goes off after the keys
    QStringList recus;
};
void PrintTo(const FinCase &c, std::ostream *os) {
    *os << c.nom;
}
class Fin : public Scan, public ::testing::WithParamInterface<FinCase> {};
// A terminator closes a code at once, while a code without one waits for the timer. In both cases
// delivery is only posted, which is why the list is checked as empty before Pomper() and compared
// after it.
TEST_P(Fin, CodesEndAtATerminatorOrTheTimeOut) {
    const FinCase c = GetParam();
    TFenetre f;
    Taper(HScanner, QString::fromLatin1(c.frappe));
    if (c.expiration) {
        // Four keys leave one pending timer, not four. The test fires it by its identifier instead
        // of waiting 250 ms.
        ASSERT_EQ(minuteries->EnCours.size(), 1u);
        EXPECT_EQ(minuteries->EnCours.begin()->second, 250) << "the default time-out of a registered scanner";
        // In spite of its name, IsFirstCaracter() is true here after four characters: it stays so
        // while a code is pending and is false again once the code has ended.
        EXPECT_TRUE(driver->IsFirstCaracter());
        minuteries->Expirer(minuteries->EnCours.begin()->first);
    }
    EXPECT_TRUE(f.recus.isEmpty()) << "delivered from the event loop";
    Pomper();
    EXPECT_EQ(f.recus, c.recus);
    EXPECT_FALSE(driver->IsFirstCaracter());
}
// A terminator with nothing before it yields no code, so "\r\t123\r" gives just "0:123". The
// escape character sits in a literal of its own because "\x1b1" would be read as one longer
// hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Cas, Fin,
    ::testing::Values(
        FinCase{"carriage return", "123\r", false, {QStringLiteral("0:123")}},
        FinCase{"tab", "45\t", false, {QStringLiteral("0:45")}},
        FinCase{"keypad enter", "45\n", false, {QStringLiteral("0:45")}},
        FinCase{"terminator before any character", "\r\t123\r", false, {QStringLiteral("0:123")}},
        FinCase{
            "two codes in one burst", "12\r34\r", false, {QStringLiteral("0:12"), QStringLiteral("0:34")}},
        FinCase{"control characters ignored",
                "\x1b"
                "1\b2\r",
                false,
                {QStringLiteral("0:12")}},
        FinCase{"no terminator: the time-out", "1234", true, {QStringLiteral("0:1234")}},
        FinCase{"terminator alone", "\r", false, {}}));

TEST_F(Scan, DisabledScannerIsMutedButStillKeptFromTheFocusedControl) {
    TFenetre f;
    // Muting drops the code but keeps listening to the device, otherwise the keys would reach the
    // control that has the focus. The muted "12" is not held back either: after enabling again
    // only "3" arrives.
    driver->SetEnabled(0, false);
    Taper(HScanner, QStringLiteral("12\r"));
    Pomper();
    EXPECT_TRUE(f.recus.isEmpty());
    EXPECT_TRUE(backend->Ecoutes.contains(Scanner)) << "its keys are still taken";
    driver->SetEnabled(0, true);
    Taper(HScanner, QStringLiteral("3\r"));
    Pomper();
    EXPECT_EQ(f.recus, QStringList({QStringLiteral("0:3")}));
}

TEST_F(Scan, TheActiveWindowReceivesWhateverTheRegistrationOrder) {
    // Components register in order of construction, so the inactive one is last and the fallback
    // has to pass over it. The first window wins while it is active although the second registered
    // later.
    TFenetre premiere, seconde, inactive;
    inactive.scan->SetActive(false);
    premiere.w.show();
    seconde.w.show();
    QApplication::setActiveWindow(&premiere.w);
    // If the platform did not activate the window, the code would take the fallback path and the
    // checks below would say nothing about the active window, so the test stops here.
    ASSERT_TRUE(premiere.w.isActiveWindow());
    Taper(HScanner, QStringLiteral("1\r"));
    Pomper();
    EXPECT_EQ(premiere.recus, QStringList({QStringLiteral("0:1")}));
    EXPECT_TRUE(seconde.recus.isEmpty());

    // No window with a component active: the last registered active one.
    QApplication::setActiveWindow(nullptr);
    premiere.w.hide();
    seconde.w.hide();
    Taper(HScanner, QStringLiteral("2\r"));
    Pomper();
    EXPECT_EQ(seconde.recus, QStringList({QStringLiteral("0:2")}));
    EXPECT_TRUE(inactive.recus.isEmpty());
}

TEST_F(Scan, CodeWithoutAnyComponentIsDropped) {
    // The event is delivered while no component exists. The second Pomper() after the window is
    // created shows that the code was not kept for a later receiver.
    Taper(HScanner, QStringLiteral("1\r"));
    Pomper();
    TFenetre f;
    Pomper();
    EXPECT_TRUE(f.recus.isEmpty());
}

TEST_F(Scan, CandidateTypesNormallyOutsideDetectionAndIsCollectedDuringIt) {
    TFenetre f;
    ASSERT_EQ(driver->Count(), 1);
    EXPECT_EQ(backend->Ecoutes, QStringList({Scanner})) << "the keyboard is left alone";
    driver->EnumerateDevices(150, QStringLiteral("Us"));
    EXPECT_EQ(driver->Count(), 1) << "no candidate outside detection";

    // Detection has to be switched on before the enumeration, as the same call made just above
    // added nothing. The keyboard then enters at index 1 with the 150 passed as time-out, and its
    // codes arrive as "1:...".
    f.scan->SetAllowANewScan(true);
    f.scan->EnumerateDevices(150, QStringLiteral("Us"));
    ASSERT_EQ(f.scan->Count(), 2);
    EXPECT_EQ(f.scan->name(1), QStringLiteral("Not Registred"));
    EXPECT_FALSE(f.scan->Registred(1));
    EXPECT_EQ(f.scan->TimeOut(1), 150);
    EXPECT_TRUE(backend->Ecoutes.contains(Clavier)) << "every keyboard is read during detection";
    Taper(HClavier, QStringLiteral("5\r"));
    Pomper();
    EXPECT_EQ(f.recus, QStringList({QStringLiteral("1:5")}));

    // Registering the candidate at index 1 is what keeps it once detection ends: both devices are
    // still listened to afterwards.
    f.scan->AjouterPiloteCodeBarres(1, QStringLiteral("reserve"), 300, true, QStringLiteral("Us"));
    f.scan->SetAllowANewScan(false);
    EXPECT_TRUE(f.scan->Registred(1));
    EXPECT_EQ(backend->Ecoutes, QStringList({Scanner, Clavier}));

    // A device plugged in during detection becomes a candidate with the default time-out.
    f.scan->SetAllowANewScan(true);
    // The driver learns of this device through the change callback, not through EnumerateDevices,
    // so the earlier 150 does not apply to it and its time-out is 100.
    backend->Liste.append({QStringLiteral("usb-Autre-event-kbd"), 13, true});
    backend->OnPeripheriquesChanges();
    ASSERT_EQ(f.scan->Count(), 3);
    EXPECT_EQ(f.scan->TimeOut(2), 100);
}

TEST_F(Scan, ReconnectedDeviceIsKnownByItsNameAndKeepsItsSettings) {
    TFenetre f;
    // 400 differs from both defaults, 250 and 100, so a device rebuilt from scratch after the
    // reconnection would be noticed.
    driver->SetTimeOut(0, 400);
    Taper(HScanner, QStringLiteral("1\r"));
    // Only the handle changes and the test sends no change notification. The keys arriving under
    // 21 have to be traced back to the device name, which then brings the same index 0 and the
    // same time-out.
    backend->Liste[0].Handle = 21; // unplugged and plugged in again
    Taper(21, QStringLiteral("22"));
    ASSERT_EQ(minuteries->EnCours.size(), 1u);
    EXPECT_EQ(minuteries->EnCours.begin()->second, 400);
    minuteries->Expirer(minuteries->EnCours.begin()->first);
    Pomper();
    EXPECT_EQ(f.recus, QStringList({QStringLiteral("0:1"), QStringLiteral("0:22")}));
    EXPECT_EQ(driver->Device(0).hDevice, 21);
}

struct DispositionCase {
    const char *disposition;
    bool majuscule;
    const char *attendu;
};
class Disposition : public Scan, public ::testing::WithParamInterface<DispositionCase> {};
TEST_P(Disposition, TopRowKeysGiveDigitsInTheScannersOwnLayout) {
    const DispositionCase c = GetParam();
    TFenetre f;
    driver->SetIdLangue(0, QString::fromLatin1(c.disposition));
    if (c.majuscule)
        backend->Touche(HScanner, KEY_LEFTSHIFT, true);
    // Key codes name positions, not characters. The same four keys give "1230" with Shift and
    // "&é\"à" without it in French, and the reverse kind of result in Us: digits unshifted, "!@#)"
    // shifted.
    for (const int k : {KEY_1, KEY_2, KEY_3, KEY_0})
        backend->Frappe(HScanner, k);
    // Shift is released before Enter so that the terminator is an ordinary one, and so that the
    // release itself is shown to add nothing to the code.
    if (c.majuscule)
        backend->Touche(HScanner, KEY_LEFTSHIFT, false);
    backend->Frappe(HScanner, KEY_ENTER);
    Pomper();
    EXPECT_EQ(f.recus, QStringList({QStringLiteral("0:") + QString::fromUtf8(c.attendu)}));
}
INSTANTIATE_TEST_SUITE_P(Cas, Disposition,
                         ::testing::Values(DispositionCase{"French", true, "1230"},
                                           DispositionCase{"French", false, "&é\"à"},
                                           DispositionCase{"Us", false, "1230"},
                                           DispositionCase{"Us", true, "!@#)"}));

TEST_F(Scan, RegistryRoundTripInAnyOrderWithoutCandidates) {
    {
        TRegistry r;
        r.OpenKey(TDriverScan::CleRegistre, true);
        // Settings written before the value that names the device.
        r.WriteBool(QStringLiteral("entrepot_Enable"), false);
        r.WriteInteger(QStringLiteral("entrepot_TimeOut"), 80);
        r.WriteString(QStringLiteral("entrepot_KbdLayout"), QStringLiteral("French"));
        r.WriteString(QStringLiteral("entrepot"), Clavier);
    }
    driver->LirePiloteCodeBarres();
    // Each device becomes one line of text, booleans as 1 or 0, and the lines are sorted so that
    // the comparison does not depend on the order in which the registry gives them.
    auto etat = [&] {
        QStringList l;
        for (int i = 0; i < driver->Count(); ++i) {
            const TDeviceLecteurCodeBarre &d = driver->Device(i);
            l << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(d.Name, d.DeviceName)
                     .arg(d.Registred)
                     .arg(d.Enable)
                     .arg(d.TimeOut)
                     .arg(d.IdLangue);
        }
        l.sort();
        return l;
    };
    const QStringList attendu = {QStringLiteral("caisse|%1|1|1|250|Us").arg(Scanner),
                                 QStringLiteral("entrepot|%1|1|0|80|French").arg(Clavier)};
    EXPECT_EQ(etat(), attendu);

    backend->Liste.append({QStringLiteral("usb-Autre-event-kbd"), 13, true});
    driver->SetAllowANewScan(true);
    driver->EnumerateDevices(0, QString());
    ASSERT_EQ(driver->Count(), 3);
    // Writing then reading back drops the unregistered third device. The 8 names are two devices
    // with four values each: the device name, the enabled flag, the time-out and the layout.
    // "caisse" began with two of them, so writing fills in its defaults.
    driver->EcrirePiloteCodeBarres();
    driver->LirePiloteCodeBarres();
    EXPECT_EQ(etat(), attendu) << "the candidate is not written";
    TRegistry r;
    r.OpenKey(TDriverScan::CleRegistre, false);
    EXPECT_EQ(r.GetValueNames().size(), 8);
}

TEST_F(Scan, LayoutListIndexOutOfRangeAndDiagnostic) {
    EXPECT_EQ(TDriverScan::GetStaticIdLangue(0), QStringLiteral("French"));
    EXPECT_EQ(TDriverScan::GetStaticIdLangue(1), QStringLiteral("Us"));
    EXPECT_EQ(TDriverScan::GetStaticIdLangue(2), QString());
    // The search ignores case and answers -1 for an unknown layout, whereas reading the list past
    // its end gives an empty text. Device(), below, raises an exception on a bad index instead.
    EXPECT_EQ(TDriverScan::GetIndexofStaticIdLangue(QStringLiteral("us")), 1);
    EXPECT_EQ(TDriverScan::GetIndexofStaticIdLangue(QStringLiteral("Arabic")), -1);
    try {
        driver->Device(3);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Index de liste hors limites (3)"));
    }
    // This component is given no driver, yet it returns the text set in the fake backend: it goes
    // through the driver installed in SetUp.
    Tkv7ScanCodeBarres scan;
    backend->Diag = QStringLiteral("pas le droit");
    EXPECT_EQ(scan.Diagnostic(), QStringLiteral("pas le droit"));
}

} // namespace
