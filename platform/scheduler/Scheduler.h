#pragma once
// TScheduler: a planner of all-day events laid out per resource (columns) and day. Events live in
// the scheduler's storage; an event may recur every n weeks on one weekday, and the scheduler
// computes the occurrences of the shown days itself. Views: day, work week (the resources'
// working days), week, month and the next seven days; grouping by resource, by date or none.
// The user selects a day or an occurrence, navigates, and drags occurrences to another day or
// resource; edits, deletions and moves are offered to the owner first, who may refuse them (the
// scheduler then changes nothing) and rebuild the storage instead. The shown view prints as it
// is drawn, with a preview and a page set-up.

#include "platform/DateTime.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPixmap>
#include <QtGui/QStaticText>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

class QLabel;
class QPainter;
class QPrinter;
class QToolButton;

enum class TSchedulerView { Day, WorkWeek, Week, Month };
enum class TSchedulerGroupBy { None, Date, Resource };

// Days of the week in the scheduler's own numbering: Sunday first.
enum TSchedulerDay { sdSunday = 0, sdMonday, sdTuesday, sdWednesday, sdThursday, sdFriday, sdSaturday };

struct TSchedulerResource {
    QString Id;
    QString Name;
    QSet<int> WorkDays{sdSunday, sdMonday, sdTuesday, sdWednesday, sdThursday}; // TSchedulerDay values
    bool Visible = true;
};

// Weekly recurrence on one day: every Periodicity weeks from the event's start; OccurrenceCount
// -1 for no end, 0 to end on Finish (included), n > 0 for n occurrences.
struct TSchedulerRecurrenceInfo {
    int Periodicity = 1;
    int Day = sdMonday;
    int OccurrenceCount = -1;
    TDateTime Finish = 0;
};

enum class TSchedulerEventType { Normal, Pattern };

// The custom fields of a storage: their names and, for events that take their values from the
// owner's rows, where those values are read.
struct TSchedulerCustomFields {
    QStringList Names;
    std::function<QVariant(qint64 ARow, int AIndex)> Source;
};

class TSchedulerEvent {
public:
    QString ResourceId;
    QString Caption;
    QString Location;
    QString Message;
    bool AllDay = true;
    TDateTime Start = 0;
    TDateTime Finish = 0;
    TSchedulerEventType EventType = TSchedulerEventType::Normal;
    TSchedulerRecurrenceInfo Recurrence;
    QColor LabelColor;

    // Custom fields by name (null when unknown) or by their index among the names the storage
    // declared; values of names it did not declare are kept by name.
    QVariant CustomField(const QString &AName) const;
    void SetCustomField(const QString &AName, const QVariant &AValue);
    void SetCustomField(int AIndex, const QVariant &AValue);
    // The declared fields read from row ARow of the storage's source, asked when a value is
    // wanted: an owner building thousands of events keeps its rows instead of copying each value.
    // A field set on the event afterwards changes that field alone.
    void SetCustomFieldRow(qint64 ARow);

private:
    friend class TSchedulerStorage;
    std::shared_ptr<const TSchedulerCustomFields> FFields;
    qint64 FRow = -1;
    std::vector<QVariant> FValues; // empty while the values are the row's
    std::vector<std::pair<QString, QVariant>> FOthers;
};

// One shown day of an event: the event itself, or one occurrence of a recurring event.
struct TSchedulerOccurrence {
    const TSchedulerEvent *Pattern = nullptr; // the event whose day this is
    TDateTime Start = 0;
    TDateTime Finish = 0;
    QString ResourceId;
};

class TSchedulerStorage {
public:
    // The custom fields every event of the storage carries, in order.
    void SetCustomFieldNames(const QStringList &ANames);
    const QStringList &CustomFieldNames() const { return FFields->Names; }
    // Where events given a row (TSchedulerEvent::SetCustomFieldRow) read their declared fields:
    // AValue(row, index among the names) for events created from now on.
    void SetCustomFieldSource(std::function<QVariant(qint64 ARow, int AIndex)> AValue);

    // Brackets many changes: the scheduler is told once at the end. Nested brackets count.
    void BeginUpdate() { ++FUpdate; }
    void EndUpdate();
    void Clear();
    // A new event owned by the storage; Post it once its values are set.
    TSchedulerEvent *CreateEvent();
    void Post(TSchedulerEvent *AEvent);
    void Remove(const TSchedulerEvent *AEvent);
    int EventCount() const { return int(FEvents.size()); }
    TSchedulerEvent *Event(int AIndex) const { return FEvents.at(size_t(AIndex)).get(); }
    std::function<void()> OnChanged;
    // Just before events are freed: whoever points at them lets go.
    std::function<void()> OnClearing;

private:
    void Changed();
    std::vector<std::unique_ptr<TSchedulerEvent>> FEvents;
    std::vector<std::unique_ptr<TSchedulerEvent>> FPool; // cleared events, reused by CreateEvent
    std::shared_ptr<const TSchedulerCustomFields> FFields = std::make_shared<const TSchedulerCustomFields>();
    int FUpdate = 0;
    bool FPending = false;
};

class TScheduler : public QWidget {
    Q_OBJECT
public:
    explicit TScheduler(QWidget *AParent = nullptr);
    ~TScheduler() override;

    TSchedulerStorage &Storage() { return FStorage; }

    // Resources (the columns of the resource grouping).
    void BeginUpdateResources() { ++FUpdateResources; }
    void EndUpdateResources();
    void ClearResources();
    void AddResource(const TSchedulerResource &AResource);
    int ResourceCount() const { return int(FResources.size()); }
    const TSchedulerResource &Resource(int AIndex) const { return FResources.at(size_t(AIndex)); }
    // Resources shown at once (0: all); the navigator pages through the others.
    void SetResourcesPerPage(int ACount);
    int ResourcesPerPage() const { return FResourcesPerPage; }
    int FirstVisibleResource() const { return FFirstResource; }
    void SetFirstVisibleResource(int AIndex);

    // View, grouping and the shown days.
    TSchedulerView View() const { return FView; }
    void SetView(TSchedulerView AView);
    TSchedulerGroupBy GroupBy() const { return FGroupBy; }
    void SetGroupBy(TSchedulerGroupBy AGroupBy);
    std::vector<TDateTime> VisibleDays() const;
    // Navigation: the previous or next span of the view, today, a given day, the next seven days
    // from today in the day view.
    void GoBackward();
    void GoForward();
    void GoToToday();
    void GoToDate(TDateTime ADate);
    void ShowNextSevenDays();

    // Selection: the selected day (with its resource) or occurrence.
    TDateTime SelectedStart() const { return FSelectedStart; }
    QString SelectedResourceId() const { return FSelectedResource; }
    void SelectDay(TDateTime ADate, const QString &AResourceId);
    int SelectedEventCount() const { return FSelected >= 0 ? 1 : 0; }
    TSchedulerOccurrence SelectedEvent(int AIndex) const;
    bool SelectOccurrence(const TSchedulerEvent *APattern, TDateTime ADay);

    // The occurrences of the shown days, in storage order then by day.
    const std::vector<TSchedulerOccurrence> &Occurrences() const { return FOccurrences; }
    // Computes the occurrences of the shown days again and repaints.
    void FullRefresh();

    // The owner's say: Allow or Accept set false refuses what the scheduler would do itself.
    std::function<void(const TSchedulerOccurrence *AOccurrence, bool &Allow)> OnBeforeEditing;
    std::function<void(const TSchedulerOccurrence &AOccurrence, bool &Allow)> OnBeforeDeleting;
    std::function<void(const TSchedulerOccurrence &AOccurrence, TDateTime ANewStart,
                       const QString &ANewResource, bool &Accept)>
        OnAfterDragEvent;

    // What the user does, for the tests and the owner's buttons: edit what is under a point
    // (nothing: a new event on the selected day), delete the selected occurrence, drag the
    // occurrence under one point to another.
    void EditAt(const QPoint &APos);
    void DeleteSelected();
    bool DragTo(const QPoint &AFrom, const QPoint &ATo);
    // The rectangle of an occurrence (index in Occurrences) or of a day cell; empty when not shown.
    QRect OccurrenceRect(int AIndex) const;
    QRect DayRect(TDateTime ADate, const QString &AResourceId) const;

    // Printing the shown view, fitted to the page.
    void Print(QPrinter &APrinter);
    void PrintDialog();
    void PrintPreview();
    void PageSetup();
    // The shown view drawn into an area of any painter, as printed.
    void RenderTo(QPainter &APainter, const QRect &AArea) const;

protected:
    bool event(QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    struct TCell {
        QRect Rect;
        TDateTime Day = 0;
        int Resource = -1; // index in FResources, -1 when not grouped by resource
    };
    struct TBox {
        QRect Rect;
        int Occurrence = -1;
    };
    struct THeader {
        QRect Rect;
        QString Text;
    };
    struct TLayout {
        std::vector<TCell> Cells;
        std::vector<TBox> Boxes;
        std::vector<THeader> Headers;
    };

    // What the grid (cells and headers) is drawn from, as the screen's kept picture of it.
    struct TGridKey {
        QSize Size;
        qreal Ratio = 0;
        QFont Font;
        int Hints = 0;
        QRgb Window = 0;
        QRgb Text = 0;
        bool Month = false;
        std::vector<std::tuple<QRect, QRgb, TDateTime>> Cells;
        std::vector<std::pair<QRect, QString>> Headers;
        bool operator==(const TGridKey &) const = default;
    };

    std::vector<int> VisibleResources() const;
    TLayout Layout(const QRect &AArea, const QFontMetrics &AMetrics) const;
    // The grid, then the occurrences' boxes; AScreen for the kept texts and filled outlines.
    void Paint(QPainter &APainter, const TLayout &ALayout) const;
    void PaintGrid(QPainter &APainter, const TLayout &ALayout, bool AScreen) const;
    void PaintBoxes(QPainter &APainter, const TLayout &ALayout, bool AScreen) const;
    QColor CellColor(const TCell &ACell) const;
    TGridKey GridKey(const QPainter &APainter) const;
    // A box caption laid out for the screen, kept from one paint to the next.
    QStaticText &TexteBoite(const QString &ACaption, int AWidth, const QFont &AFont) const;
    void Relayout();
    const TCell *CellAt(const QPoint &APos) const;
    int BoxAt(const QPoint &APos) const;
    QString ResourceIdOf(const TCell &ACell) const;
    void UpdateNavigator();
    QRect Area() const;

    TSchedulerStorage FStorage;
    std::vector<TSchedulerResource> FResources;
    int FUpdateResources = 0;
    int FResourcesPerPage = 0;
    int FFirstResource = 0;
    TSchedulerView FView = TSchedulerView::Week;
    TSchedulerGroupBy FGroupBy = TSchedulerGroupBy::Resource;
    bool FNextSevenDays = false;
    TDateTime FSelectedStart = 0;
    QString FSelectedResource;
    int FSelected = -1;
    // Raised whenever events are freed, so that a callback that rebuilt them is noticed.
    int FGeneration = 0;
    std::vector<TSchedulerOccurrence> FOccurrences;
    TLayout FLayout;
    // Drag: where the button went down on an occurrence, and the cell under the mouse.
    int FDragBox = -1;
    QPoint FDragStart;
    bool FDragging = false;
    const TCell *FDropCell = nullptr;
    QWidget *FNavigator = nullptr;
    QToolButton *FPrevResources = nullptr;
    QToolButton *FNextResources = nullptr;
    QLabel *FResourcesLabel = nullptr;
    std::unique_ptr<QPrinter> FPrinter;
    QPixmap FGrid;
    TGridKey FGridKey;
    mutable QHash<QString, QStaticText> FTextes;
    mutable QFont FTextesFont;
};
