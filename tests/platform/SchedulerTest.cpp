// The scheduler widget, offscreen: the days each view shows and how navigation moves them, the
// occurrences of recurring events (every n weeks, up to a last day or a count), the columns of
// each grouping, and the owner's veto on moves and deletions.

#include "platform/scheduler/Scheduler.h"
#include "platform/scheduler/SchedulerRecurrence.h"

#include <QtCore/QDate>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

TDateTime D(int y, int m, int d) {
    return DateTime::EncodeDate(y, m, d);
}
QString Jours(const std::vector<TDateTime> &AJours) {
    QStringList r;
    for (TDateTime d : AJours) {
        r << DateTime::ToQDate(d).toString(QStringLiteral("MM-dd"));
    }
    return r.join(QLatin1Char(' '));
}

// Two resources, Sunday to Thursday and Saturday to Wednesday, one event each way: A's visit
// every 2 weeks on Monday from 2025-01-06 up to 2025-02-03, B's single event on 2025-01-08.
class Planificateur : public ::testing::Test {
protected:
    void SetUp() override {
        s.resize(1000, 500);
        s.show();
        s.BeginUpdateResources();
        s.AddResource({QStringLiteral("A"), QStringLiteral("Alpha")});
        TSchedulerResource b{QStringLiteral("B"), QStringLiteral("Beta")};
        b.WorkDays = {sdSaturday, sdSunday, sdMonday, sdTuesday, sdWednesday};
        s.AddResource(b);
        s.EndUpdateResources();
        TSchedulerStorage &st = s.Storage();
        st.BeginUpdate();
        TSchedulerEvent *a = st.CreateEvent();
        a->ResourceId = QStringLiteral("A");
        a->Caption = QStringLiteral("Visite A");
        a->Start = D(2025, 1, 6);
        a->Finish = a->Start + 1;
        a->EventType = TSchedulerEventType::Pattern;
        a->Recurrence = {2, sdMonday, 0, D(2025, 2, 3)};
        st.Post(a);
        TSchedulerEvent *e = st.CreateEvent();
        e->ResourceId = QStringLiteral("B");
        e->Caption = QStringLiteral("Unique");
        e->Start = D(2025, 1, 8);
        e->Finish = e->Start + 1;
        st.Post(e);
        st.EndUpdate();
        s.GoToDate(D(2025, 1, 8));
    }
    QString Montres() {
        QStringList r;
        for (const TSchedulerOccurrence &o : s.Occurrences()) {
            r << o.ResourceId + DateTime::ToQDate(o.Start).toString(QStringLiteral("MM-dd"));
        }
        return r.join(QLatin1Char(' '));
    }
    TScheduler s;
};

} // namespace

TEST(SchedulerRecurrence, JoursDUnePlage) {
    using SchedulerRecurrence::Occurrences;
    EXPECT_EQ(Jours(Occurrences(D(2025, 1, 6), 14, false, 0, -1, D(2025, 1, 1), D(2025, 2, 28))),
              QStringLiteral("01-06 01-20 02-03 02-17"));
    EXPECT_EQ(Jours(Occurrences(D(2025, 1, 6), 14, true, D(2025, 2, 2), -1, D(2025, 1, 1), D(2025, 2, 28))),
              QStringLiteral("01-06 01-20"));
    EXPECT_EQ(Jours(Occurrences(D(2025, 1, 6), 7, false, 0, 3, D(2025, 1, 10), D(2025, 3, 1))),
              QStringLiteral("01-13 01-20"));
    EXPECT_EQ(Jours(Occurrences(D(2025, 1, 6) + 0.5, 7, false, 0, -1, D(2025, 1, 1), D(2025, 1, 6))),
              QStringLiteral("01-06"));
    EXPECT_TRUE(Occurrences(D(2025, 1, 6), 7, false, 0, -1, D(2024, 1, 1), D(2025, 1, 5)).empty());
}

TEST_F(Planificateur, VuesEtNavigation) {
    // Weeks run Sunday to Saturday; the work week keeps the days someone works.
    EXPECT_EQ(Jours(s.VisibleDays()), QStringLiteral("01-05 01-06 01-07 01-08 01-09 01-10 01-11"));
    s.SetView(TSchedulerView::WorkWeek);
    EXPECT_EQ(Jours(s.VisibleDays()), QStringLiteral("01-05 01-06 01-07 01-08 01-09 01-11"));
    s.SetView(TSchedulerView::Day);
    EXPECT_EQ(Jours(s.VisibleDays()), QStringLiteral("01-08"));
    s.GoForward();
    EXPECT_EQ(Jours(s.VisibleDays()), QStringLiteral("01-09"));
    s.SetView(TSchedulerView::Month);
    EXPECT_EQ(s.VisibleDays().size(), 42u);
    EXPECT_EQ(Jours({s.VisibleDays().front()}), QStringLiteral("12-29"));
    s.GoForward();
    EXPECT_EQ(Jours({s.VisibleDays().front()}), QStringLiteral("01-26"));
    s.GoBackward();
    s.SetView(TSchedulerView::Week);
    s.GoBackward();
    EXPECT_EQ(Jours({s.VisibleDays().front()}), QStringLiteral("12-29"));
    s.GoToToday();
    EXPECT_EQ(s.SelectedStart(), DateTime::Today() - (DateTime::Today() - std::floor(DateTime::Today())));
    s.ShowNextSevenDays();
    EXPECT_EQ(s.View(), TSchedulerView::Day);
    EXPECT_EQ(s.VisibleDays().size(), 7u);
    EXPECT_EQ(s.VisibleDays().front(), std::floor(DateTime::Today()));
}

TEST_F(Planificateur, OccurrencesEtGroupes) {
    EXPECT_EQ(Montres(), QStringLiteral("A01-06 B01-08"));
    s.GoForward();
    EXPECT_EQ(Montres(), QString()); // every second week
    s.SetView(TSchedulerView::Month);
    EXPECT_EQ(Montres(), QStringLiteral("A01-06 A01-20 A02-03 B01-08")); // up to its last day
    s.SetView(TSchedulerView::Week);
    s.GoToDate(D(2025, 1, 8));

    // Grouped by resource, each user has a column a day; by date, the same cells interleaved;
    // without grouping, one column a day with every resource's events.
    const QRect a = s.DayRect(D(2025, 1, 6), QStringLiteral("A"));
    const QRect b = s.DayRect(D(2025, 1, 6), QStringLiteral("B"));
    EXPECT_LT(a.left(), b.left());
    EXPECT_GT(b.left() - a.left(), a.width() * 6);
    s.SetGroupBy(TSchedulerGroupBy::Date);
    EXPECT_EQ(s.DayRect(D(2025, 1, 6), QStringLiteral("B")).left(),
              s.DayRect(D(2025, 1, 6), QStringLiteral("A")).right() + 1);
    s.SetGroupBy(TSchedulerGroupBy::None);
    EXPECT_EQ(s.DayRect(D(2025, 1, 6), QStringLiteral("A")), s.DayRect(D(2025, 1, 6), QStringLiteral("B")));
    EXPECT_TRUE(s.OccurrenceRect(0).isValid());
    EXPECT_TRUE(s.OccurrenceRect(1).isValid());

    // What prints is what shows.
    QImage image(800, 400, QImage::Format_RGB32);
    QPainter p(&image);
    s.RenderTo(p, image.rect());
    p.end();
    EXPECT_NE(image.pixel(image.width() / 2, image.height() / 2), 0u);
}

TEST_F(Planificateur, VetoDuProprietaire) {
    s.SetGroupBy(TSchedulerGroupBy::Resource);
    int demandes = 0;
    TDateTime jour = 0;
    QString ressource;
    bool accepter = false;
    s.OnAfterDragEvent = [&](const TSchedulerOccurrence &, TDateTime t, const QString &r, bool &accept) {
        ++demandes;
        jour = t;
        ressource = r;
        accept = accepter;
    };
    const QPoint de = s.OccurrenceRect(0).center();
    // Refused: nothing moves.
    ASSERT_TRUE(s.DragTo(de, s.DayRect(D(2025, 1, 7), QStringLiteral("B")).center()));
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(jour, D(2025, 1, 7));
    EXPECT_EQ(ressource, QStringLiteral("B"));
    EXPECT_EQ(Montres(), QStringLiteral("A01-06 B01-08"));
    // Dropped where it stands: nothing asked.
    EXPECT_FALSE(s.DragTo(de, s.DayRect(D(2025, 1, 6), QStringLiteral("A")).center()));
    EXPECT_EQ(demandes, 1);
    // Accepted: the series moves with its weekday.
    accepter = true;
    ASSERT_TRUE(s.DragTo(de, s.DayRect(D(2025, 1, 7), QStringLiteral("B")).center()));
    EXPECT_EQ(Montres(), QStringLiteral("B01-07 B01-08"));
    EXPECT_EQ(s.Storage().Event(0)->Recurrence.Day, sdTuesday);

    // Deleting: asked first, and refused keeps the event.
    ASSERT_TRUE(s.SelectOccurrence(s.Storage().Event(1), D(2025, 1, 8)));
    bool permettre = false;
    s.OnBeforeDeleting = [&](const TSchedulerOccurrence &, bool &allow) { allow = permettre; };
    QTest::keyClick(&s, Qt::Key_Delete);
    EXPECT_EQ(s.Storage().EventCount(), 2);
    permettre = true;
    s.DeleteSelected();
    EXPECT_EQ(s.Storage().EventCount(), 1);
    EXPECT_EQ(s.SelectedEventCount(), 0);

    // Editing goes to the owner with the occurrence, or none on an empty day (which it selects).
    const TSchedulerOccurrence *vu = nullptr;
    bool appele = false;
    s.OnBeforeEditing = [&](const TSchedulerOccurrence *o, bool &) {
        appele = true;
        vu = o;
    };
    s.EditAt(s.DayRect(D(2025, 1, 9), QStringLiteral("A")).center());
    EXPECT_TRUE(appele);
    EXPECT_EQ(vu, nullptr);
    EXPECT_EQ(s.SelectedStart(), D(2025, 1, 9));
    EXPECT_EQ(s.SelectedResourceId(), QStringLiteral("A"));
}

TEST_F(Planificateur, ChampsLusDansLesLignesDuProprietaire) {
    TSchedulerStorage &st = s.Storage();
    st.SetCustomFieldNames({QStringLiteral("id"), QStringLiteral("semaine")});
    std::vector<std::pair<QString, int>> lignes{{QStringLiteral("L0"), 1}, {QStringLiteral("L1"), 2}};
    st.SetCustomFieldSource([&](qint64 ARow, int AIndex) -> QVariant {
        const auto &l = lignes[size_t(ARow)];
        return AIndex == 0 ? QVariant(l.first) : QVariant(l.second);
    });
    st.BeginUpdate();
    st.Clear();
    TSchedulerEvent *e = st.CreateEvent();
    e->SetCustomFieldRow(1);
    e->SetCustomField(QStringLiteral("note"), QStringLiteral("libre"));
    st.Post(e);
    st.EndUpdate();
    EXPECT_EQ(e->CustomField(QStringLiteral("id")), QVariant(QStringLiteral("L1")));
    EXPECT_EQ(e->CustomField(QStringLiteral("semaine")), QVariant(2));
    EXPECT_EQ(e->CustomField(QStringLiteral("note")), QVariant(QStringLiteral("libre")));
    EXPECT_FALSE(e->CustomField(QStringLiteral("inconnu")).isValid());
    // A field set on the event changes that one alone, and the row stays the owner's.
    e->SetCustomField(QStringLiteral("semaine"), 4);
    EXPECT_EQ(e->CustomField(QStringLiteral("semaine")), QVariant(4));
    EXPECT_EQ(e->CustomField(QStringLiteral("id")), QVariant(QStringLiteral("L1")));
    EXPECT_EQ(lignes[1].second, 2);
    // Another row: its values again.
    e->SetCustomFieldRow(0);
    EXPECT_EQ(e->CustomField(QStringLiteral("semaine")), QVariant(1));

    // Events reused after a clear start blank.
    st.Clear();
    TSchedulerEvent *n = st.CreateEvent();
    EXPECT_FALSE(n->CustomField(QStringLiteral("id")).isValid());
    EXPECT_FALSE(n->CustomField(QStringLiteral("note")).isValid());
}

TEST_F(Planificateur, GrilleAffichee) {
    // The grid is drawn again when what it shows changes: the selected day, the view.
    auto couleur = [&](TDateTime AJour, const char *ARessource) {
        const QRect r = s.DayRect(AJour, QLatin1String(ARessource));
        return QColor(s.grab().toImage().pixel(r.center() + QPoint(0, r.height() / 3)));
    };
    const QColor choisi(204, 226, 250), blanc(255, 255, 255), ferie(236, 236, 236);
    s.SelectDay(D(2025, 1, 9), QStringLiteral("A"));
    EXPECT_EQ(couleur(D(2025, 1, 9), "A"), choisi);
    EXPECT_EQ(couleur(D(2025, 1, 9), "B"), ferie); // B does not work on Thursdays
    s.SelectDay(D(2025, 1, 7), QStringLiteral("B"));
    EXPECT_EQ(couleur(D(2025, 1, 9), "A"), blanc);
    EXPECT_EQ(couleur(D(2025, 1, 7), "B"), choisi);
    EXPECT_EQ(couleur(D(2025, 1, 10), "A"), ferie); // A does not work on Fridays
    s.SetGroupBy(TSchedulerGroupBy::Date);
    EXPECT_EQ(couleur(D(2025, 1, 7), "B"), choisi);
    EXPECT_EQ(couleur(D(2025, 1, 10), "B"), ferie);
    EXPECT_EQ(couleur(D(2025, 1, 11), "B"), blanc); // B works on Saturdays
}
