// The workstation's own settings pages (the user's registry, no dossier): regional formats, the
// touch mode and the barcode readers, as the settings window makes them.

#include "settings/FicheCodeBarres.h"
#include "settings/FicheEcranTactil.h"
#include "settings/FicheFormatSetting.h"

#include "framework/SettingsDialogInfos.h"
#include "kit/KvDataFactModule.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/Registry.h"
#include "platform/editors/Editors.h"
#include "platform/editors/RadioGroup.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/ScanFactice.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Works on a registry kept in a temporary file, which each test starts empty: values go in through
// the write helpers or simulated typing, the page loads and saves them, and Lire reads them back
// as text. Saving also changes state shared by the whole process, the format settings and the
// touch mode, and the tests check that too. The barcode tests put a driver with fake devices and
// timers in place of the current one before they open the page, and hand it back after the page is
// gone.
const QString ClePosteLocals = QStringLiteral("\\Software\\VELMOR7\\Locals");

class PagesPoste : public ::testing::Test {
protected:
    // The registry is redirected before TDatafact is built, so whatever the module reads or writes
    // there meets the temporary file.
    void SetUp() override {
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registry.ini")));
        FModule = std::make_unique<TDatafact>();
    }
    void TearDown() override {
        // The hosts go first, while the module and the temporary registry their pages may use
        // still exist. A QPointer turns null when its widget has already been destroyed, and
        // deleting null does nothing, so no host is freed twice.
        for (const QPointer<QWidget> &w : FHotes)
            delete w.data();
        FModule.reset();
        // The touch mode belongs to the process and not to the page, so a test that turned it on
        // would otherwise pass it to the next one.
        SetModeTactile(false);
        TRegistry::SetStorageFile(QString());
    }
    template <class P> P *Page(TSettingDialogBox AKind) {
        auto *hote = new QWidget;
        // The host is recorded before the page is made, so TearDown frees it even when the page
        // cannot be created.
        FHotes << hote;
        // Gives null when the registry of pages returns another type, which the tests check before
        // they use the page.
        auto *p = dynamic_cast<P *>(SettingsDialogInfos().execute(hote, AKind, 0, TGUID()));
        hote->show();
        QCoreApplication::processEvents();
        return p;
    }
    static void Ecrire(const QString &ACle, const QString &ANom, const QString &AValeur) {
        TRegistry r;
        r.OpenKey(ACle, true);
        r.WriteString(ANom, AValeur);
    }
    // Opens the key without creating it, so that a check does not alter what it checks. The marker
    // "<absent>" separates a missing value from an empty one. Integers and booleans come back as
    // text too: a stored true reads "1".
    static QString Lire(const QString &ACle, const QString &ANom) {
        TRegistry r;
        if (!r.OpenKey(ACle, false) || !r.ValueExists(ANom))
            return QStringLiteral("<absent>");
        return r.ReadString(ANom);
    }
    // What the user types in a text editor.
    static void Taper(TKvTextEdit *AEdit, const QString &ATexte) {
        AEdit->setFocus();
        AEdit->selectAll();
        // Typing an empty text would send no key and leave the old content selected, so the Delete
        // key removes it instead.
        if (ATexte.isEmpty())
            QTest::keyClick(AEdit, Qt::Key_Delete);
        else
            QTest::keyClicks(AEdit, ATexte);
    }

    // Members are destroyed in reverse order, so the directory holding the registry file outlives
    // the module declared after it.
    QTemporaryDir FDir;
    std::unique_ptr<TDatafact> FModule;
    QList<QPointer<QWidget>> FHotes;
};

// ---------------------------------------------------------------------------------------------
// Regional formats

TEST_F(PagesPoste, RegionalFormatsShowTheDefaultsAndTheStoredValues) {
    auto *p = Page<TFrKvFicheFormatSetting>(TSD_FORMATSETTINGS);
    ASSERT_NE(p, nullptr);
    // Checked first, and fatally, because the next line uses the index to read a list, where -1
    // would be out of range.
    ASSERT_GE(p->LocalNames()->ItemIndex(), 0);
    EXPECT_EQ(p->locnames().at(p->LocalNames()->ItemIndex()), QStringLiteral("fr-FR"));
    EXPECT_EQ(p->SymbolMonetaire()->text(), QStringLiteral("DA"));
    // Position 3 puts the symbol after the amount with a space between them, as in "100 DA".
    EXPECT_EQ(p->CurrencyFormat()->ItemIndex(), 3);
    EXPECT_EQ(p->CurrencyFormat()->ItemText(3), QStringLiteral("100 DA"));
    EXPECT_EQ(p->SymbolDecimal()->text(), QStringLiteral("."));
    EXPECT_EQ(p->DateSeparator()->text(), QStringLiteral("/"));
    EXPECT_EQ(p->TimeSeparator()->text(), QStringLiteral(":"));
    EXPECT_EQ(p->SeparateurListe()->text(), QStringLiteral(";"));
    EXPECT_FALSE(p->ModifiedByUser());

    Ecrire(ClePosteLocals, QStringLiteral("LocalName"), QStringLiteral("xx-YY"));
    {
        TRegistry r;
        r.OpenKey(ClePosteLocals, true);
        // 7 lies outside the four positions the list offers. It is written as an integer, which
        // Ecrire cannot do.
        r.WriteInteger(QStringLiteral("CurrencyFormat"), 7);
    }
    Ecrire(ClePosteLocals, QStringLiteral("SymboleMonetaire"), QStringLiteral("€"));
    p->Actualiser();
    EXPECT_EQ(p->LocalNames()->ItemIndex(), -1) << "a region unknown to the system shows none";
    EXPECT_EQ(p->CurrencyFormat()->ItemIndex(), 3) << "a position outside 0 to 3 shows 3";
    // The items are rebuilt from the stored symbol: position 0 puts it before the amount without a
    // space.
    EXPECT_EQ(p->CurrencyFormat()->ItemText(0), QStringLiteral("€100"));
}

TEST_F(PagesPoste, RegionalFormatsRefuseEachFaultInOrderAndWriteNothing) {
    // Each row breaks one rule and keeps the other values acceptable, so the message tells which
    // rule stopped the save. A lone space counts as an empty separator. The last row depends on
    // the region: "," is accepted as the decimal for fr-FR, but en-US already groups thousands
    // with it.
    struct {
        const char *Nom;
        const char *Symbole, *Liste, *Decimal, *Date, *Heure;
        const char *Region; // nullptr: none chosen
        const char *Message;
    } const cas[] = {
        {"no region", "DA", ";", ".", "/", ":", nullptr, "Vous devez choisir une région"},
        {"empty symbol", "", ";", ".", "/", ":", "fr-FR", "Le symbole monétaire ne peut pas être vide"},
        {"blank list", "DA", " ", ".", "/", ":", "fr-FR", "Le séparateur de liste ne peut pas être vide"},
        {"empty decimal", "DA", ";", "", "/", ":", "fr-FR", "Le symbole décimal ne peut pas être vide"},
        {"empty date", "DA", ";", ".", "", ":", "fr-FR", "Le symbole date séparateur ne peut pas être vide"},
        {"empty time", "DA", ";", ".", "/", "", "fr-FR", "Le symbole heure séparateur ne peut pas être vide"},
        {"a letter", "DA", ";", ".", "a", ":", "fr-FR",
         "Un séparateur doit être un seul caractère, ni lettre ni chiffre"},
        {"a digit", "DA", "5", ".", "/", ":", "fr-FR",
         "Un séparateur doit être un seul caractère, ni lettre ni chiffre"},
        {"decimal as list", "DA", ",", ",", "/", ":", "fr-FR",
         "Le symbole décimal doit être différent du séparateur de liste"},
        {"decimal as the region's thousands", "DA", ";", ",", "/", ":", "en-US",
         "Le symbole décimal doit être différent du séparateur de milliers de la région"},
    };
    auto *p = Page<TFrKvFicheFormatSetting>(TSD_FORMATSETTINGS);
    ASSERT_NE(p, nullptr);
    for (const auto &c : cas) {
        // Reloading drops what the previous row typed, so faults do not pile up from one row to
        // the next.
        p->Actualiser();
        // indexOf also gives -1 for a region the system does not know, so such a row would run as
        // if no region were chosen and fail on its message.
        p->LocalNames()->SetItemIndex(c.Region ? int(p->locnames().indexOf(QLatin1String(c.Region))) : -1);
        Taper(p->SymbolMonetaire(), QString::fromUtf8(c.Symbole));
        Taper(p->SeparateurListe(), QString::fromUtf8(c.Liste));
        Taper(p->SymbolDecimal(), QString::fromUtf8(c.Decimal));
        Taper(p->DateSeparator(), QString::fromUtf8(c.Date));
        Taper(p->TimeSeparator(), QString::fromUtf8(c.Heure));
        // A fault is reported by an exception and not by a false result. ADD_FAILURE records a
        // save that went through and lets the remaining rows run, where a fatal failure would end
        // the test.
        try {
            p->SauverFiche();
            ADD_FAILURE() << c.Nom << ": saved";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Nom;
        }
        // No row ever saves, so this value must still be absent after each one. Finding it would
        // mean that part of the settings was written before the fault was seen.
        EXPECT_EQ(Lire(ClePosteLocals, QStringLiteral("SymboleDecimal")), QStringLiteral("<absent>"))
            << c.Nom;
    }
}

TEST_F(PagesPoste, RegionalFormatsFollowTheSymbolAndApplyWhenSaved) {
    auto *p = Page<TFrKvFicheFormatSetting>(TSD_FORMATSETTINGS);
    ASSERT_NE(p, nullptr);
    // A position other than the default 3 is chosen first. Each typed letter changes the item
    // texts, and a list rebuilt without care would lose this choice.
    p->CurrencyFormat()->SetItemIndex(1);
    Taper(p->SymbolMonetaire(), QStringLiteral("DZD"));
    EXPECT_EQ(p->CurrencyFormat()->ItemText(0), QStringLiteral("DZD100"));
    EXPECT_EQ(p->CurrencyFormat()->ItemText(3), QStringLiteral("100 DZD"));
    EXPECT_EQ(p->CurrencyFormat()->ItemIndex(), 1) << "the position stays while the symbol is typed";
    EXPECT_TRUE(p->ModifiedByUser());
    Taper(p->SymbolDecimal(), QStringLiteral(","));
    Taper(p->DateSeparator(), QStringLiteral("-"));
    // fr-FR groups with a space: its decimal "," is accepted beside the list separator ";"
    ASSERT_TRUE(p->SauverFiche());
    EXPECT_FALSE(p->ModifiedByUser());
    // The region was not touched, yet it is written: a save stores the values left at their
    // defaults as well as the changed ones.
    EXPECT_EQ(Lire(ClePosteLocals, QStringLiteral("LocalName")), QStringLiteral("fr-FR"));
    EXPECT_EQ(Lire(ClePosteLocals, QStringLiteral("SymboleMonetaire")), QStringLiteral("DZD"));
    EXPECT_EQ(Lire(ClePosteLocals, QStringLiteral("CurrencyFormat")), QStringLiteral("1"));
    EXPECT_EQ(Lire(ClePosteLocals, QStringLiteral("SymboleDecimal")), QStringLiteral(","));
    EXPECT_EQ(Lire(ClePosteLocals, QStringLiteral("SeparateurList")), QStringLiteral(";"));
    // These settings are the ones the whole process reads, so the save has to update them as well
    // as the registry.
    const TFormatSettings &fs = FormatSettings();
    EXPECT_EQ(fs.CurrencyString, QStringLiteral("DZD")) << "applied without a restart";
    EXPECT_EQ(fs.CurrencyFormat, 1);
    EXPECT_EQ(fs.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(fs.DateSeparator, QLatin1Char('-'));
}

// ---------------------------------------------------------------------------------------------
// Touch mode

TEST_F(PagesPoste, TouchModeIsReadWrittenAndAppliedAtOnce) {
    auto *p = Page<TFrKvFicheEcranTactil>(TSD_ECRANTACTIL);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->modeTactuil()->isChecked()) << "no value: off";
    // The click lands near the left edge at mid height, where the box itself is drawn. A Qt check
    // box reacts only on its box and text, so a click at the centre of a wide one could miss.
    QTest::mouseClick(p->modeTactuil(), Qt::LeftButton, {}, QPoint(4, p->modeTactuil()->height() / 2));
    EXPECT_TRUE(p->modeTactuil()->isChecked());
    EXPECT_TRUE(p->ModifiedByUser());
    ASSERT_TRUE(p->SauverFiche());
    EXPECT_EQ(Lire(QStringLiteral("\\Software\\VELMOR7"), QStringLiteral("EcranTactil")),
              QStringLiteral("1"));
    EXPECT_TRUE(ModeTactile()) << "the controls switch without a restart";
    // Changed by program this time, without a click; the save must still see the change, write "0"
    // and not merely remove the value.
    p->modeTactuil()->setChecked(false);
    ASSERT_TRUE(p->SauverFiche());
    EXPECT_EQ(Lire(QStringLiteral("\\Software\\VELMOR7"), QStringLiteral("EcranTactil")),
              QStringLiteral("0"));
    EXPECT_FALSE(ModeTactile());
}

// ---------------------------------------------------------------------------------------------
// Barcode readers

const QString LecteurA = QStringLiteral("usb-Scan_A-event-kbd");
const QString LecteurB = QStringLiteral("usb-Scan_B-event-kbd");
const QString LecteurC = QStringLiteral("usb-Scan_C-event-kbd");

// Adds to the page fixture a barcode driver that runs without hardware. The driver owns the fake
// backend, and the tests keep a plain pointer to it to change what it reports.
class LecteursCodeBarres : public PagesPoste {
protected:
    void SetUp() override {
        PagesPoste::SetUp();
        // The devices are listed before the backend moves into the driver. Afterwards
        // FBackendPossede is null, while FBackend still points to the same object, now owned by
        // FDriver.
        FBackend->Liste = {{LecteurA, 21, true}, {LecteurB, 22, true}, {LecteurC, 23, true}};
        FDriver = std::make_unique<TDriverScan>(std::move(FBackendPossede), std::move(FMinuteries));
        // Installing returns the driver that was in place, which TearDown needs to put back.
        FAvant = ScanCodeBarres::Installer(FDriver.get());
    }
    void TearDown() override {
        // The base goes first here: the pages and the module are destroyed while the fake driver
        // is still installed. Only then does the previous driver come back, and FDriver itself is
        // freed later with the fixture.
        PagesPoste::TearDown();
        ScanCodeBarres::Installer(FAvant);
    }
    // Stores a reader as the page does: the name holds the device, and the other settings use the
    // same name with a suffix, so "caisse1" comes with "caisse1_TimeOut", "caisse1_Enable" and
    // "caisse1_KbdLayout". It has to run before the page opens for the reader to be listed.
    static void Enregistrer(const QString &ANom, const QString &APeripherique, int ATimeOut,
                            const QString &ALangue) {
        TRegistry r;
        r.OpenKey(TDriverScan::CleRegistre, true);
        r.WriteString(ANom, APeripherique);
        r.WriteInteger(ANom + QStringLiteral("_TimeOut"), ATimeOut);
        r.WriteBool(ANom + QStringLiteral("_Enable"), true);
        r.WriteString(ANom + QStringLiteral("_KbdLayout"), ALangue);
    }
    // The device index of a plugged device, as the driver lists it after detection.
    int Index(const QString &APeripherique) const {
        // Searches by name because the driver numbers the devices itself; its order need not be
        // that of the backend's list. A device it does not hold gives -1.
        for (int i = 0; i < FDriver->Count(); ++i)
            if (FDriver->Device(i).DeviceName == APeripherique)
                return i;
        return -1;
    }
    QStringList Noms(TFrKvFicheCodeBarres *p) const {
        QStringList n;
        for (int r = 0; r < p->BareCodes()->count(); ++r)
            n << p->BareCodes()->item(r)->text();
        return n;
    }

    std::unique_ptr<TBackendFactice> FBackendPossede = std::make_unique<TBackendFactice>();
    // Members are initialised in the order of their declaration, so FBackendPossede must stay
    // above this line; below it, the pointer would be taken from an object not yet built.
    TBackendFactice *FBackend = FBackendPossede.get();
    std::unique_ptr<TMinuteriesFactices> FMinuteries = std::make_unique<TMinuteriesFactices>();
    std::unique_ptr<TDriverScan> FDriver;
    TDriverScan *FAvant = nullptr;
};

TEST_F(LecteursCodeBarres, ANewReaderIsDetectedNamedAndKeptUntilSaved) {
    auto *p = Page<TFrKvFicheCodeBarres>(TSD_CODEABARRES);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->BareCodes()->count(), 0);
    EXPECT_EQ(p->TimeOut()->value(), 50);
    EXPECT_EQ(p->Idlangues()->ItemIndex(), 0) << "Français";

    p->StartScanClick();
    EXPECT_FALSE(p->ItmStartScan()->Visible());
    EXPECT_TRUE(p->ItmInfo()->Visible());
    EXPECT_TRUE(p->ItmWarning()->Visible());
    // The driver reports a device it does not know only while a new scan is allowed, so the click
    // must open this state, and the reading received below must close it.
    EXPECT_TRUE(FDriver->AllowANewScan());

    TScriptedPrompts prompts({TPromptResult::OK});
    // The name prompt takes two scripted parts: the OK button and the text typed in it.
    prompts.AddText(QStringLiteral("caisse_1"));
    // Calls the page's handler directly with a device index and a code, in place of a real
    // reading.
    p->ScanCodeBarresGetCodeBarresEvent(Index(LecteurA), QStringLiteral("6130000000017"));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Nom du lecteur code-barres"));
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Entrer le nom"));
    EXPECT_TRUE(p->ItmStartScan()->Visible());
    EXPECT_FALSE(p->ItmInfo()->Visible());
    EXPECT_FALSE(FDriver->AllowANewScan());
    EXPECT_EQ(p->lecture()->text(), QStringLiteral("6130000000017"));
    // The typed "caisse_1" becomes "caisse1": underscores are dropped. In the registry an
    // underscore starts a suffix, as in caisse1_TimeOut, so a name must not contain one.
    EXPECT_EQ(Noms(p), QStringList{QStringLiteral("caisse1")});
    EXPECT_TRUE(p->ModifiedByUser());
    EXPECT_EQ(Lire(TDriverScan::CleRegistre, QStringLiteral("caisse1")), QStringLiteral("<absent>"))
        << "kept in the driver until the page is saved";
    ASSERT_TRUE(p->SauverFiche());
    EXPECT_EQ(Lire(TDriverScan::CleRegistre, QStringLiteral("caisse1")), LecteurA);
    EXPECT_EQ(Lire(TDriverScan::CleRegistre, QStringLiteral("caisse1_TimeOut")), QStringLiteral("50"));
    // The layout is stored by its name: the first item, shown as "Français", is written as
    // "French".
    EXPECT_EQ(Lire(TDriverScan::CleRegistre, QStringLiteral("caisse1_KbdLayout")), QStringLiteral("French"));
    {
        TRegistry r;
        r.OpenKey(TDriverScan::CleRegistre, false);
        EXPECT_TRUE(r.GetValueNames().contains(QStringLiteral("caisse1_TimeOut")))
            << "names keep their case in the registry";
    }

    // the same reader again: selected and told, nothing added
    TScriptedPrompts deja({TPromptResult::OK});
    // The scan has to be started again because the first reading ended it. The prompts now go to
    // the newest script, although the earlier one is still in scope.
    p->StartScanClick();
    // The code differs from the first one on purpose: a reader is recognised by its device, not by
    // what it reads.
    p->ScanCodeBarresGetCodeBarresEvent(Index(LecteurA), QStringLiteral("123"));
    ASSERT_EQ(deja.Asked().size(), 1);
    EXPECT_EQ(deja.Asked()[0].Text,
              QStringLiteral("Le lecteur de code-barres : caisse1\rest déjà enregistré..."));
    EXPECT_EQ(p->BareCodes()->currentRow(), 0);
    EXPECT_EQ(p->BareCodes()->count(), 1);

    // a second one proposes the next number; a cancelled name adds nothing
    TScriptedPrompts annule({TPromptResult::Cancel});
    p->StartScanClick();
    p->ScanCodeBarresGetCodeBarresEvent(Index(LecteurB), QStringLiteral("9"));
    ASSERT_EQ(annule.Asked().size(), 1);
    EXPECT_EQ(p->BareCodes()->count(), 1);
}

TEST_F(LecteursCodeBarres, ANameThatIsEmptyOrAlreadyUsedIsRefused) {
    Enregistrer(QStringLiteral("Caisse"), LecteurA, 80, QStringLiteral("Us"));
    auto *p = Page<TFrKvFicheCodeBarres>(TSD_CODEABARRES);
    ASSERT_NE(p, nullptr);
    // "___" is empty once its underscores are dropped. "CAISSE" matches "Caisse" because case is
    // ignored, and "cai_sse" meets both rules: it is cleaned to "caisse" before it is compared.
    for (const char *nom : {"___", "CAISSE", "cai_sse"}) {
        // The first OK closes the name prompt and the second one the error message that follows
        // it.
        TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
        prompts.AddText(QString::fromLatin1(nom));
        p->StartScanClick();
        p->ScanCodeBarresGetCodeBarresEvent(Index(LecteurB), QStringLiteral("1"));
        ASSERT_EQ(prompts.Asked().size(), 2) << nom;
        EXPECT_EQ(prompts.Asked()[1].Kind, TPromptKind::Error) << nom;
        EXPECT_EQ(Noms(p), QStringList{QStringLiteral("Caisse")}) << nom;
    }
    ASSERT_TRUE(p->SauverFiche());
    EXPECT_EQ(Lire(TDriverScan::CleRegistre, QStringLiteral("Caisse")), LecteurA)
        << "the other reader's values are kept";
    EXPECT_EQ(Lire(TDriverScan::CleRegistre, QStringLiteral("Caisse_TimeOut")), QStringLiteral("80"));
}

TEST_F(LecteursCodeBarres, ChangesAreSavedOrDroppedAndRemovalsWrittenAtOnce) {
    Enregistrer(QStringLiteral("caisse1"), LecteurA, 80, QStringLiteral("Us"));
    // "Arabic" is a layout the page does not offer, which the check on an unknown layout relies on
    // further down.
    Enregistrer(QStringLiteral("caisse2"), LecteurB, 60, QStringLiteral("Arabic"));
    Enregistrer(QStringLiteral("entrepot"), LecteurC, 70, QStringLiteral("French"));
    auto *p = Page<TFrKvFicheCodeBarres>(TSD_CODEABARRES);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->BareCodes()->count(), 3);
    EXPECT_EQ(p->TimeOut()->value(), 80) << "the first reader is shown";
    EXPECT_EQ(p->Idlangues()->ItemIndex(), 1);
    p->BareCodes()->setCurrentRow(1);
    EXPECT_EQ(p->TimeOut()->value(), 60);
    EXPECT_EQ(p->Idlangues()->ItemIndex(), -1) << "an unknown layout selects no item";

    // unticked then cancelled: the registry and the driver as they were
    p->BareCodes()->setCurrentRow(0);
    p->BareCodes()->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(p->ModifiedByUser());
    // Passed to BoutonCancel as a variable, in the manner of a window's closing event.
    TCloseAction action = caFree;
    {
        TScriptedPrompts prompts({TPromptResult::No}); // the save question: discard
        p->BoutonCancel(action);
    }
    EXPECT_EQ(Lire(TDriverScan::CleRegistre, QStringLiteral("caisse1_Enable")), QStringLiteral("1"));
    // The driver is checked as well as the registry: unticking may already have reached the device
    // in memory, so cancelling has to bring its enabled state back.
    EXPECT_TRUE(FDriver->Device(Index(LecteurA)).Enable) << "unsaved changes are dropped";

    // unticked and a time-out typed, then saved
    p->Actualiser();
    // The row is fetched again after the reload, since an item kept from before could have been
    // deleted when the list was refilled.
    p->BareCodes()->item(0)->setCheckState(Qt::Unchecked);
    // The field still has the focus when the page is saved, so the typed 120 must count even
    // though the user has not left the field.
    p->TimeOut()->setFocus();
    p->TimeOut()->selectAll();
    QTest::keyClicks(p->TimeOut(), QStringLiteral("120"));
    ASSERT_TRUE(p->SauverFiche());
    EXPECT_EQ(Lire(TDriverScan::CleRegistre, QStringLiteral("caisse1_Enable")), QStringLiteral("0"));
    EXPECT_EQ(Lire(TDriverScan::CleRegistre, QStringLiteral("caisse1_TimeOut")), QStringLiteral("120"));

    // "Supprimer tout": asked with the count, No keeps them, Yes empties the key at once
    {
        TScriptedPrompts prompts({TPromptResult::No});
        p->DelAllClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        // The 3 includes caisse1, which has just been unticked: a disabled reader is still a
        // registered one.
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Voulez-vous supprimer les 3 lecteurs sélectionnés ?"));
        EXPECT_EQ(p->BareCodes()->count(), 3);
    }
    {
        TScriptedPrompts prompts({TPromptResult::Yes});
        p->DelAllClick();
        EXPECT_EQ(p->BareCodes()->count(), 0);
    }
    TRegistry r;
    // No save follows the Yes, so the removal must already be in the registry. The key itself
    // remains and only its values are gone; listing the names also catches a suffix such as
    // _TimeOut left behind by its reader.
    ASSERT_TRUE(r.OpenKey(TDriverScan::CleRegistre, false));
    EXPECT_TRUE(r.GetValueNames().isEmpty()) << r.GetValueNames().join(QLatin1Char(',')).toStdString();
}

TEST_F(LecteursCodeBarres, WithoutAccessToTheDevicesThePageSaysWhyInsteadOfWaiting) {
    // Set through the plain pointer, which still reaches the backend after the driver has taken
    // ownership of it.
    FBackend->Diag = QStringLiteral("Lecture des périphériques d'entrée impossible.");
    auto *p = Page<TFrKvFicheCodeBarres>(TSD_CODEABARRES);
    ASSERT_NE(p, nullptr);
    TScriptedPrompts prompts({TPromptResult::OK});
    p->StartScanClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, FBackend->Diag);
    // The page stays as it was before the click. Showing the waiting message would leave the user
    // expecting a reading that cannot arrive.
    EXPECT_TRUE(p->ItmStartScan()->Visible());
    EXPECT_FALSE(FDriver->AllowANewScan());
}

} // namespace
