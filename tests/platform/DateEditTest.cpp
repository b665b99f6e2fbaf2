// Dates typed into the editors: read whole when the typing ends (never checked section by section
// against the month still shown), refused in French with what was typed, emptied where the value
// may be null; the month editors; the arrows on the section clicked; the calendar of an empty
// editor. The header editor, the kit's date-time editor and the grid's in-place editor share it.

#include "platform/DateTime.h"
#include "platform/editors/DateTimeEdit.h"
#include "platform/editors/Editors.h"
#include "platform/editors/SaisieDate.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/platform/GridTestSupport.h"
#include "tests/platform/RowsDataSet.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {

QDateTime Dt(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

TEST(SaisieDateLire, DigitsFillTheSectionsInOrderAndBadDatesAreRefused) {
    // The date shown supplies what is not typed. "3112" takes the year 2027; "31" takes the month
    // as well and is refused. A typed time replaces the whole time: "14:07" gives 14:07:00,
    // without the 5 seconds of the reference.
    const QDateTime ref = Dt(2027, 11, 15, 9, 30, 5); // a 30-day month shown
    const QDateTime refus;
    struct TCas {
        const char *Texte, *Format;
        QDateTime Attendu; // invalid: refused
    } cas[] = {
        {"31122027", "dd/MM/yyyy", Dt(2027, 12, 31)},
        {"311227", "dd/MM/yyyy", Dt(2027, 12, 31)},
        {"3112", "dd/MM/yyyy", Dt(2027, 12, 31)},
        {"31", "dd/MM/yyyy", refus}, // November has 30 days
        {"30", "dd/MM/yyyy", Dt(2027, 11, 30)},
        {"31/12/27", "dd/MM/yyyy", Dt(2027, 12, 31)},
        {"1.2.2028", "dd/MM/yyyy", Dt(2028, 2, 1)},
        {"29-02-2028", "dd/MM/yyyy", Dt(2028, 2, 29)},
        {"29022027", "dd/MM/yyyy", refus},
        {"31112027", "dd/MM/yyyy", refus},
        {"01132027", "dd/MM/yyyy", refus},
        {"0101202", "dd/MM/yyyy", refus}, // a year of three digits
        {"311220271", "dd/MM/yyyy", refus},
        {"18/06/0-18", "dd/MM/yyyy", refus},
        {"3a12", "dd/MM/yyyy", refus},
        {"31//12", "dd/MM/yyyy", refus},
        // The header's date and time: the time shown is kept unless one is typed.
        {"05062025", "dd/MM/yyyy HH:mm:ss", Dt(2025, 6, 5, 9, 30, 5)},
        {"05/06/2025 14:07", "dd/MM/yyyy HH:mm:ss", Dt(2025, 6, 5, 14, 7)},
        {"05062025 140759", "dd/MM/yyyy HH:mm:ss", Dt(2025, 6, 5, 14, 7, 59)},
        {"05062025 25:00", "dd/MM/yyyy HH:mm:ss", refus},
        // The month editors: the first of the month.
        {"012027", "MM/yyyy", Dt(2027, 1, 1)},
        {"0127", "MM/yyyy", Dt(2027, 1, 1)},
        {"1/2027", "MM/yyyy", Dt(2027, 1, 1)},
        {"3", "MM/yyyy", Dt(2027, 3, 1)},
        {"132027", "MM/yyyy", refus},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(std::string(c.Texte) + " / " + c.Format);
        QDateTime lue;
        const bool ok = SaisieDate::Lire(QString::fromUtf8(c.Texte), QString::fromLatin1(c.Format), ref, lue);
        EXPECT_EQ(ok, c.Attendu.isValid());
        // A wrong verdict is already reported above, so the values are compared just when both
        // sides have one.
        if (ok && c.Attendu.isValid()) {
            EXPECT_EQ(lue, c.Attendu);
        }
    }
}

// Reads the inner line edit, that is the text on screen, which differs from the editor's date
// while someone is typing. The editor must have such a child, as the pointer is used unchecked.
QString Texte(QDateTimeEdit &e) {
    return e.findChild<QLineEdit *>()->text();
}

// Each editor of the kit, as the screens make it.
TEST(DateEditTyping, ADateTypedWholeIsTheDateKeptOrRefusedWithWhatWasTyped) {
    TKvDateEdit date;
    TKvDateTimeEdit dateHeure;
    TKvDateEdit entete; // the document header's editor shows the time too
    entete.setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The same editor seen through both its bases: the Qt side takes the keys and gives the date,
    // the kit side reports changes and the value, which may be null.
    struct TEditeur {
        const char *Nom;
        QDateTimeEdit *E;
        TCustomEdit *C;
    } editeurs[] = {
        {"date", &date, &date}, {"date-heure", &dateHeure, &dateHeure}, {"entête", &entete, &entete}};
    for (const TEditeur &ed : editeurs) {
        SCOPED_TRACE(ed.Nom);
        QDateTimeEdit &e = *ed.E;
        int changes = 0;
        ed.C->OnEditValueChanged = [&](QObject *) { ++changes; };
        e.setDateTime(Dt(2027, 11, 15, 8, 0));
        // Setting the starting date may itself count as a change, so the counter goes back to 0
        // afterwards.
        changes = 0;

        QTest::keyClicks(&e, QStringLiteral("31122027"));
        EXPECT_EQ(Texte(e), QStringLiteral("31122027")) << "shown as typed, not put into the mask";
        EXPECT_EQ(changes, 0) << "read once the typing ends";
        QTest::keyClick(&e, Qt::Key_Tab);
        // Tab ends the typing and the eight digits are read together: 31/12 is accepted although
        // November, the month shown, has no 31st.
        EXPECT_EQ(e.date(), QDate(2027, 12, 31));
        EXPECT_EQ(changes, 1);
        if (e.displayFormat().contains(QLatin1Char('H'))) {
            EXPECT_EQ(e.time(), QTime(8, 0)) << "the time shown is kept";
        }

        {
            // Answers the one expected warning with OK. The block ends its life before the next
            // steps.
            TScriptedPrompts prompts({TPromptResult::OK});
            QTest::keyClicks(&e, QStringLiteral("31112027"));
            QTest::keyClick(&e, Qt::Key_Tab);
            ASSERT_EQ(prompts.Asked().size(), 1);
            EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
            EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("« 31112027 »")))
                << prompts.Asked()[0].Text.toStdString();
            EXPECT_TRUE(prompts.Asked()[0].Text.startsWith(QStringLiteral("Date non valide")));
        }
        EXPECT_EQ(e.date(), QDate(2027, 12, 31)) << "the refused date leaves the previous one";
        // The refused text gives way to the kept date, written in the display format again.
        EXPECT_TRUE(Texte(e).startsWith(QStringLiteral("31/12/2027")));
        EXPECT_EQ(changes, 1);

        // Backspace edits what is shown; nothing left empties the editor.
        QTest::keyClick(&e, Qt::Key_End);
        // More presses than the longest text needs: "31/12/2027 08:00:00" has 19 characters.
        for (int i = 0; i < 25; ++i)
            QTest::keyClick(&e, Qt::Key_Backspace);
        QTest::keyClick(&e, Qt::Key_Return);
        EXPECT_FALSE(ed.C->EditValue().isValid()) << "emptied";
        // Asks for at least one more change, without fixing how many the erasing raises.
        EXPECT_GE(changes, 2);
        // The handler refers to changes, which ends with this turn of the loop while the editor
        // lives on.
        ed.C->OnEditValueChanged = nullptr;
    }
}

TEST(DateEditTyping, OutOfTheEditorsRangeIsRefusedNotClamped) {
    TKvDateEdit e;
    e.setMaximumDate(QDate(2027, 12, 31));
    e.setDate(QDate(2027, 6, 1));
    TScriptedPrompts prompts({TPromptResult::OK});
    // A real date, one day past the maximum. Clamping would quietly store 31/12/2027; the editor
    // has to warn and keep 01/06/2027.
    QTest::keyClicks(&e, QStringLiteral("01012028"));
    QTest::keyClick(&e, Qt::Key_Return);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("La date « 01012028 » est postérieure au 31/12/2027, dernière date permise."));
    EXPECT_EQ(e.date(), QDate(2027, 6, 1));
}

TEST(DateEditTyping, AMonthEditorTakesATypedMonthAndItsArrowsStepTheSectionClicked) {
    QWidget fenetre;
    auto *mois = new TKvDateEdit(&fenetre);
    mois->SetDisplayFormat(QStringLiteral("MM/yyyy"));
    mois->setMinimumWidth(120);
    // A second field gives Tab somewhere to move the focus.
    auto *autre = new TKvTextEdit(&fenetre);
    autre->move(0, 40);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    mois->SetDate(DateTime::EncodeDate(2026, 11, 1));

    mois->setFocus();
    QTest::keyClicks(mois, QStringLiteral("012027"));
    QTest::keyClick(mois, Qt::Key_Tab);
    EXPECT_EQ(mois->date(), QDate(2027, 1, 1));

    // A click puts the cursor in the year, then the screens select the text entered with the mouse.
    QLineEdit *l = mois->findChild<QLineEdit *>();
    ASSERT_EQ(l->text(), QStringLiteral("01/2027"));
    // In "01/2027" the positions 3 to 6 are the year, so 5 lies inside it. SelectAll then covers
    // the whole text, and the arrow must still act on the section clicked: stepping the month
    // would give 01/02/2027.
    l->setCursorPosition(5);
    mois->SelectAll();
    QTest::keyClick(mois, Qt::Key_Up);
    EXPECT_EQ(mois->date(), QDate(2028, 1, 1)) << "the year steps, not the month";
}

// The calendar is made when it first opens.
TEST(DateEditCalendar, AnEmptyEditorsCalendarOpensOnTodaysMonthInFrench) {
    TKvDateEdit date;
    TKvDateTimeEdit dateHeure;
    for (QDateTimeEdit *e : std::initializer_list<QDateTimeEdit *>{&date, &dateHeure}) {
        EXPECT_EQ(e->findChild<QCalendarWidget *>(), nullptr) << "no calendar before it opens";
        e->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(e));
        // The drop-down arrow at the editor's right end.
        QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(e->width() - 4, e->height() / 2));
        QCalendarWidget *cal = e->calendarWidget();
        ASSERT_NE(cal, nullptr);
        EXPECT_TRUE(cal->isVisible());
        EXPECT_EQ(cal->yearShown(), QDate::currentDate().year());
        EXPECT_EQ(cal->monthShown(), QDate::currentDate().month());
        EXPECT_EQ(cal->locale().language(), QLocale::French);
        EXPECT_EQ(cal->firstDayOfWeek(), Qt::Monday);
        if (e == &dateHeure) {
            ASSERT_NE(dateHeure.BoutonAujourdhui(), nullptr);
            EXPECT_EQ(dateHeure.BoutonAujourdhui()->window(), cal->window())
                << "its own calendar, with its buttons";
        }
        cal->window()->close();
        // An empty editor stands at its minimum date-time. The calendar shows the current month
        // instead, yet closing it without a choice must leave the value where it was.
        EXPECT_EQ(e->dateTime(), e->minimumDateTime()) << "opening chooses nothing";
        e->hide();
    }
}

// The in-place editor of a date column: a typed 31 over a 30-day month, an emptied cell.
class TDatesDataSet : public TRowsDataSet {
public:
    TDatesDataSet() : TRowsDataSet(true) {
        FieldDefs().Add(QStringLiteral("code"), ftWideString, 20);
        FieldDefs().Add(QStringLiteral("sortie"), ftDate, 0);
        // The values follow the order of the field definitions. Record A starts from a date in
        // November and record B from a null one, which the last checks need.
        Rows = {{QStringLiteral("A"), DateTime::EncodeDate(2027, 11, 15)}, {QStringLiteral("B"), QVariant()}};
    }
};

TEST(GridDateEditor, ATypedDateIsWrittenAsTypedAndAnEmptiedCellIsNull) {
    TRecordingSink sink;
    TDatesDataSet ds;
    TDataSource dsrc{&ds};
    TGridTableView view;
    TGridDataSetSource source{view.DataController(), &dsrc};
    // The dataset is opened before CreateColumns, which makes the grid's columns from its fields.
    ds.Open();
    source.CreateColumns();
    TGridColumn *col = view.FindColumn(QStringLiteral("sortie"));
    ASSERT_NE(col, nullptr);
    const auto cols = view.VisibleColumns();
    const int visible = int(std::find(cols.begin(), cols.end(), col) - cols.begin());
    QAbstractItemDelegate *d = view.Table()->itemDelegate();
    const auto cellule = [&](int record) {
        // The table's model has one column ahead of the grid's own, hence visible + 1. RecordToRow
        // is needed because a row's place on screen need not be its record number.
        return view.Table()->model()->index(view.DataController()->RecordToRow(record), visible + 1);
    };
    // Plays the part of the view: makes the editor, fills it from the cell, types, writes the
    // value back and posts. An empty ATexte means erasing, and 12 presses are enough for the ten
    // characters of a date.
    const auto taper = [&](int record, const QString &ATexte) {
        QWidget *e = d->createEditor(view.Table()->viewport(), QStyleOptionViewItem(), cellule(record));
        d->setEditorData(e, cellule(record));
        for (int i = 0; ATexte.isEmpty() && i < 12; ++i)
            QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, ATexte);
        d->setModelData(e, view.Table()->model(), cellule(record));
        // Deleted at once, as its parent, the viewport, would otherwise keep it until the view
        // goes.
        delete e;
        ds.Post();
    };

    taper(0, QStringLiteral("31122027"));
    // The value is read from the dataset's current record, so the cursor goes back to the first
    // one before each check.
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("sortie"))->AsDateTime(), DateTime::EncodeDate(2027, 12, 31));

    {
        TScriptedPrompts prompts({TPromptResult::OK});
        taper(0, QStringLiteral("31022028"));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("« 31022028 »")));
    }
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("sortie"))->AsDateTime(), DateTime::EncodeDate(2027, 12, 31))
        << "a refused date leaves the cell";

    taper(0, QString());
    ds.First();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("sortie"))->IsNull()) << "emptied";

    // An empty cell opens empty (not on 30/12/1899) and takes a typed date.
    QWidget *e = d->createEditor(view.Table()->viewport(), QStyleOptionViewItem(), cellule(1));
    // This editor is filled and deleted without writing back, to look at the opening text alone.
    d->setEditorData(e, cellule(1));
    EXPECT_EQ(e->findChild<QLineEdit *>()->text().trimmed(), QString());
    delete e;
    // With no date in the cell to borrow from, the missing year comes from today: 30/06 of the
    // current year.
    taper(1, QStringLiteral("3006"));
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("sortie"))->AsDateTime(),
              DateTime::EncodeDate(QDate::currentDate().year(), 6, 30));
    // The refused date was told through the prompts, so nothing may have reached this sink during
    // the whole test.
    EXPECT_TRUE(sink.Shown.isEmpty()) << sink.Shown.join(QLatin1Char('\n')).toStdString();
}

} // namespace
