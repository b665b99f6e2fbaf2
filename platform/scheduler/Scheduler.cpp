/*
 * Shows scheduled events in a grid of days, optionally split by resource, and lets mouse and
 * keyboard select, move, delete and open them. Data flows one way: FullRefresh turns the stored
 * events into occurrences for the shown days, Layout turns those into cells and boxes, and
 * painting and hit tests read that layout. Occurrences point at stored events and boxes hold
 * indexes into the occurrence list, so the storage calls OnClearing before events go away and
 * OnChanged once the rebuild may run. Callbacks of the owner may rebuild the storage in the middle
 * of a deletion or a drag, which FGeneration reveals. Printing and RenderTo make a layout of their
 * own and leave the screen's untouched.
 */
#include "platform/scheduler/Scheduler.h"

#include "platform/scheduler/SchedulerRecurrence.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextOption>
#include <QtPrintSupport/QPageSetupDialog>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Day 0 (1899-12-30) was a Saturday.
int JourDimanche(TDateTime ADay) {
    // Numbers the weekday from Sunday as 0. Day 0 gives (0 + 6) % 7 = 6, Saturday, and day 1 gives
    // 0, Sunday. The second modulo is for days before day 0, whose remainder is negative: day -8
    // gives -2, then 5, a Friday.
    const long long d = static_cast<long long>(std::floor(ADay));
    return int(((d + 6) % 7 + 7) % 7);
}

// The Sunday on or before the day, at midnight; a Sunday gives itself.
TDateTime DebutSemaineDimanche(TDateTime ADay) {
    return std::floor(ADay) - JourDimanche(ADay);
}

// The working days used where no resource says otherwise. They are tested against the numbers
// JourDimanche returns.
const QSet<int> &JoursOuvres() {
    static const QSet<int> jours{sdSunday, sdMonday, sdTuesday, sdWednesday, sdThursday};
    return jours;
}

QColor Assombrir(const QColor &c) {
    return c.darker(140);
}

// A one-pixel outline on the edge pixels of ARect. On the screen it is filled, which the raster
// engine does far quicker than it strokes hundreds of outlines; printing strokes it, as a scaled
// page wants.
void Contour(QPainter &APainter, const QRect &ARect, const QColor &ACouleur, bool AEcran) {
    // A pen of one pixel draws on the line after the rectangle's width and height, hence the -1 on
    // both sides. The filled version needs no such shift, since QRect's right() and bottom() are
    // already the last pixels inside.
    if (!AEcran || APainter.renderHints().testFlag(QPainter::Antialiasing)) {
        APainter.setPen(ACouleur);
        APainter.drawRect(ARect.adjusted(0, 0, -1, -1));
        return;
    }
    APainter.fillRect(QRect(ARect.left(), ARect.top(), ARect.width(), 1), ACouleur);
    APainter.fillRect(QRect(ARect.left(), ARect.bottom(), ARect.width(), 1), ACouleur);
    APainter.fillRect(QRect(ARect.left(), ARect.top(), 1, ARect.height()), ACouleur);
    APainter.fillRect(QRect(ARect.right(), ARect.top(), 1, ARect.height()), ACouleur);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Events and storage

QVariant TSchedulerEvent::CustomField(const QString &AName) const {
    // Declared names come first and are found by position. Their value is the event's own once
    // FValues is filled; until then it is read from the source by row, and an event without a row
    // gives an empty variant. Names that are not declared are looked up in FOthers.
    const int i = FFields ? int(FFields->Names.indexOf(AName)) : -1;
    if (i >= 0) {
        if (!FValues.empty())
            return FValues[size_t(i)];
        return FRow >= 0 && FFields->Source ? FFields->Source(FRow, i) : QVariant();
    }
    for (const auto &[nom, valeur] : FOthers)
        if (nom == AName)
            return valeur;
    return {};
}

// An event starts by reading its declared fields from the source. The first write copies the whole
// row into FValues, and from then on the source is not asked again until SetCustomFieldRow. An
// index outside the declared names changes nothing.
void TSchedulerEvent::SetCustomField(int AIndex, const QVariant &AValue) {
    if (!FFields || AIndex < 0 || AIndex >= FFields->Names.size())
        return;
    if (FValues.empty()) {
        // The row's values become the event's own, so that the others keep theirs.
        FValues.resize(size_t(FFields->Names.size()));
        if (FRow >= 0 && FFields->Source)
            for (size_t i = 0; i < FValues.size(); ++i)
                FValues[i] = FFields->Source(FRow, int(i));
    }
    FValues[size_t(AIndex)] = AValue;
}

// A declared name goes to the indexed version, any other into FOthers. An existing entry there is
// overwritten in place, so a name occurs once and CustomField finds the latest value.
void TSchedulerEvent::SetCustomField(const QString &AName, const QVariant &AValue) {
    const int i = FFields ? int(FFields->Names.indexOf(AName)) : -1;
    if (i >= 0) {
        SetCustomField(i, AValue);
        return;
    }
    for (auto &[nom, valeur] : FOthers) {
        if (nom == AName) {
            valeur = AValue;
            return;
        }
    }
    FOthers.emplace_back(AName, AValue);
}

// Dropping FValues is what makes the event read from the source again, at the new row; values
// written before are lost. The entries of FOthers stay.
void TSchedulerEvent::SetCustomFieldRow(qint64 ARow) {
    FRow = ARow;
    FValues.clear();
}

// The field description is shared with the events by pointer, so it is copied and replaced, not
// edited. Events already created keep the names and source they were made with; CreateEvent hands
// the new description to the next ones.
void TSchedulerStorage::SetCustomFieldNames(const QStringList &ANames) {
    auto f = std::make_shared<TSchedulerCustomFields>(*FFields);
    f->Names = ANames;
    FFields = std::move(f);
}

void TSchedulerStorage::SetCustomFieldSource(std::function<QVariant(qint64, int)> AValue) {
    auto f = std::make_shared<TSchedulerCustomFields>(*FFields);
    f->Source = std::move(AValue);
    FFields = std::move(f);
}

// Brackets nest, and only the outermost end notifies, once, if something changed meanwhile.
// FPending is reset before the call, so a change made inside OnChanged is not mixed up with the
// one being reported. An end without a begin does nothing.
void TSchedulerStorage::EndUpdate() {
    if (FUpdate > 0 && --FUpdate == 0 && FPending) {
        FPending = false;
        if (OnChanged)
            OnChanged();
    }
}

void TSchedulerStorage::Changed() {
    if (FUpdate > 0) {
        FPending = true;
        return;
    }
    if (OnChanged)
        OnChanged();
}

// OnClearing runs while the events are still in place, so that the listener can drop its pointers
// to them. Pointers kept past this point would lead to pooled events, which CreateEvent later
// hands out as different ones.
void TSchedulerStorage::Clear() {
    if (OnClearing)
        OnClearing();
    // Kept for the next events: a rebuild of thousands of events then allocates nothing.
    for (auto &e : FEvents)
        FPool.push_back(std::move(e));
    FEvents.clear();
    Changed();
}

// Returns a blank event that the storage owns. No change is announced here: the caller fills the
// event first, then calls Post.
TSchedulerEvent *TSchedulerStorage::CreateEvent() {
    std::unique_ptr<TSchedulerEvent> e;
    if (FPool.empty()) {
        e = std::make_unique<TSchedulerEvent>();
    } else {
        e = std::move(FPool.back());
        FPool.pop_back();
        // A pooled event still carries its former content, so each field is put back by hand. A
        // field added to the event must be reset here too, or it would leak from an old event into
        // a new one.
        e->ResourceId.clear();
        e->Caption.clear();
        e->Location.clear();
        e->Message.clear();
        e->AllDay = true;
        e->Start = e->Finish = 0;
        e->EventType = TSchedulerEventType::Normal;
        e->Recurrence = {};
        e->LabelColor = QColor();
        e->FRow = -1;
        e->FValues.clear();
        e->FOthers.clear();
    }
    // Compared first, because a pooled event mostly has the right description already and the
    // shared pointer's count is then left alone.
    if (e->FFields != FFields)
        e->FFields = FFields;
    FEvents.push_back(std::move(e));
    return FEvents.back().get();
}

// The event passed is not looked at: any change announces the whole storage as changed, and the
// scheduler rebuilds everything.
void TSchedulerStorage::Post(TSchedulerEvent *) {
    Changed();
}

// An unknown event returns before OnClearing, so the listener loses nothing for no reason. For a
// known one the listener must let go before erase, which destroys the event; unlike Clear, this
// does not pool it.
void TSchedulerStorage::Remove(const TSchedulerEvent *AEvent) {
    auto it = std::find_if(FEvents.begin(), FEvents.end(), [&](const auto &e) { return e.get() == AEvent; });
    if (it == FEvents.end())
        return;
    if (OnClearing)
        OnClearing();
    FEvents.erase(it);
    Changed();
}

// ---------------------------------------------------------------------------------------------
// Scheduler

TScheduler::TScheduler(QWidget *AParent) : QWidget(AParent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setMinimumSize(320, 200);
    FSelectedStart = std::floor(DateTime::Today());
    // Everything derived from the events goes at once: occurrences hold event pointers, boxes hold
    // occurrence indexes, and FDropCell points into the layout's cells. Inside an update bracket
    // OnChanged comes later, so a repaint in between must find an empty layout and not stale
    // pointers. The generation tells DeleteSelected and DragTo that this happened.
    FStorage.OnClearing = [this] {
        ++FGeneration;
        FOccurrences.clear();
        FLayout = TLayout();
        FSelected = FDragBox = -1;
        FDragging = false;
        FDropCell = nullptr;
    };
    FStorage.OnChanged = [this] { FullRefresh(); };

    // The resource navigator, always shown: pages through the resources when they do not fit.
    FNavigator = new QWidget(this);
    auto *l = new QHBoxLayout(FNavigator);
    l->setContentsMargins(4, 2, 4, 2);
    FPrevResources = new QToolButton(FNavigator);
    FPrevResources->setArrowType(Qt::LeftArrow);
    FPrevResources->setToolTip(QStringLiteral("Ressources précédentes"));
    FNextResources = new QToolButton(FNavigator);
    FNextResources->setArrowType(Qt::RightArrow);
    FNextResources->setToolTip(QStringLiteral("Ressources suivantes"));
    FResourcesLabel = new QLabel(FNavigator);
    l->addStretch(1);
    l->addWidget(FPrevResources);
    l->addWidget(FResourcesLabel);
    l->addWidget(FNextResources);
    // Moves by a whole page. The max gives a step of 1 when FResourcesPerPage is 0, which means
    // all resources on one page; SetFirstVisibleResource clamps the result at both ends.
    connect(FPrevResources, &QToolButton::clicked, this,
            [this] { SetFirstVisibleResource(FFirstResource - std::max(1, FResourcesPerPage)); });
    connect(FNextResources, &QToolButton::clicked, this,
            [this] { SetFirstVisibleResource(FFirstResource + std::max(1, FResourcesPerPage)); });
    UpdateNavigator();
}

TScheduler::~TScheduler() {
    // Both callbacks capture this widget, so they are cut before its members are destroyed.
    FStorage.OnClearing = nullptr;
    FStorage.OnChanged = nullptr;
}

// Resources added inside a bracket are laid out once, when the outermost bracket ends.
void TScheduler::EndUpdateResources() {
    if (FUpdateResources > 0 && --FUpdateResources == 0)
        FullRefresh();
}

void TScheduler::ClearResources() {
    FResources.clear();
    FFirstResource = 0;
    if (FUpdateResources == 0)
        FullRefresh();
}

void TScheduler::AddResource(const TSchedulerResource &AResource) {
    FResources.push_back(AResource);
    if (FUpdateResources == 0)
        FullRefresh();
}

// Zero, or a negative count taken as zero, shows all resources on one page. Setting the first
// resource again clamps it to the new page size and refreshes.
void TScheduler::SetResourcesPerPage(int ACount) {
    FResourcesPerPage = std::max(0, ACount);
    SetFirstVisibleResource(FFirstResource);
}

// The index counts visible resources, not entries of FResources. The last page stays full: with 10
// visible and 4 per page the highest start is 6, so asking for 8 gives 6.
void TScheduler::SetFirstVisibleResource(int AIndex) {
    int n = 0;
    for (const TSchedulerResource &r : FResources)
        n += r.Visible ? 1 : 0;
    const int parPage = FResourcesPerPage > 0 ? FResourcesPerPage : n;
    FFirstResource = std::clamp(AIndex, 0, std::max(0, n - parPage));
    FullRefresh();
}

// Returns positions in FResources, not resource ids, for the current page only. The start is
// limited to the list's size because resources may have been removed or hidden since
// FFirstResource was set.
std::vector<int> TScheduler::VisibleResources() const {
    std::vector<int> r;
    for (int i = 0; i < int(FResources.size()); ++i)
        if (FResources[size_t(i)].Visible)
            r.push_back(i);
    if (FResourcesPerPage > 0) {
        const int debut = std::min(FFirstResource, int(r.size()));
        const int fin = std::min(int(r.size()), debut + FResourcesPerPage);
        r = std::vector<int>(r.begin() + debut, r.begin() + fin);
    }
    return r;
}

// Choosing a view ends the seven-day mode, which is a variant of the day view that only
// ShowNextSevenDays turns on.
void TScheduler::SetView(TSchedulerView AView) {
    FView = AView;
    FNextSevenDays = false;
    FullRefresh();
}

void TScheduler::SetGroupBy(TSchedulerGroupBy AGroupBy) {
    FGroupBy = AGroupBy;
    FullRefresh();
}

// The days come in ascending order, and callers rely on it: they take the first and last as the
// range. A work week may have gaps between them.
std::vector<TDateTime> TScheduler::VisibleDays() const {
    std::vector<TDateTime> r;
    const TDateTime sel = std::floor(FSelectedStart);
    switch (FView) {
    case TSchedulerView::Day:
        for (int i = 0; i < (FNextSevenDays ? 7 : 1); ++i)
            r.push_back(sel + i);
        break;
    case TSchedulerView::WorkWeek: {
        // The days on which some shown resource works; Sunday to Thursday without resources.
        QSet<int> jours;
        // Only the resources of the current page count, so paging through them can change the days
        // of the work week.
        for (int i : VisibleResources())
            jours.unite(FResources[size_t(i)].WorkDays);
        if (jours.isEmpty())
            jours = JoursOuvres();
        const TDateTime debut = DebutSemaineDimanche(sel);
        for (int i = 0; i < 7; ++i)
            if (jours.contains(i))
                r.push_back(debut + i);
        break;
    }
    case TSchedulerView::Week:
        for (int i = 0; i < 7; ++i)
            r.push_back(DebutSemaineDimanche(sel) + i);
        break;
    case TSchedulerView::Month: {
        const QDate q = DateTime::ToQDate(sel);
        // Six weeks from the Sunday on or before the 1st hold any month: at worst six days come
        // before the 1st, and 6 + 31 = 37 days fit in 42.
        const TDateTime debut = DebutSemaineDimanche(DateTime::FromQDate(QDate(q.year(), q.month(), 1)));
        for (int i = 0; i < 42; ++i)
            r.push_back(debut + i);
        break;
    }
    }
    return r;
}

// Steps by what the view shows: a month, a week, seven days or one day. addMonths keeps the day of
// the month where it can and otherwise takes the last one, so from 31 March it lands on the last
// day of February.
void TScheduler::GoBackward() {
    if (FView == TSchedulerView::Month)
        FSelectedStart = DateTime::FromQDate(DateTime::ToQDate(FSelectedStart).addMonths(-1));
    else
        FSelectedStart -= FView == TSchedulerView::Day ? (FNextSevenDays ? 7 : 1) : 7;
    FullRefresh();
}

void TScheduler::GoForward() {
    if (FView == TSchedulerView::Month)
        FSelectedStart = DateTime::FromQDate(DateTime::ToQDate(FSelectedStart).addMonths(1));
    else
        FSelectedStart += FView == TSchedulerView::Day ? (FNextSevenDays ? 7 : 1) : 7;
    FullRefresh();
}

void TScheduler::GoToToday() {
    GoToDate(DateTime::Today());
}

void TScheduler::GoToDate(TDateTime ADate) {
    FSelectedStart = std::floor(ADate);
    FullRefresh();
}

void TScheduler::ShowNextSevenDays() {
    FView = TSchedulerView::Day;
    FNextSevenDays = true;
    FSelectedStart = std::floor(DateTime::Today());
    FullRefresh();
}

// Clearing FSelected matters, because CellColor highlights the selected day only while no
// occurrence is selected. This only repaints; the occurrences are not rebuilt.
void TScheduler::SelectDay(TDateTime ADate, const QString &AResourceId) {
    FSelectedStart = std::floor(ADate);
    FSelectedResource = AResourceId;
    FSelected = -1;
    update();
}

// At most one occurrence is selected, so only index 0 can give one; otherwise the result is an
// empty occurrence. It is a copy and outlives a rebuild of the list, but the event it points to
// may not.
TSchedulerOccurrence TScheduler::SelectedEvent(int AIndex) const {
    if (AIndex != 0 || FSelected < 0 || FSelected >= int(FOccurrences.size()))
        return {};
    return FOccurrences[size_t(FSelected)];
}

// Searches the occurrences of the shown days only. When none matches, the selection stays as it
// was and the result is false, so the caller must bring the day into view first.
bool TScheduler::SelectOccurrence(const TSchedulerEvent *APattern, TDateTime ADay) {
    for (int i = 0; i < int(FOccurrences.size()); ++i) {
        const TSchedulerOccurrence &o = FOccurrences[size_t(i)];
        if (o.Pattern == APattern && std::floor(o.Start) == std::floor(ADay)) {
            FSelected = i;
            FSelectedResource = o.ResourceId;
            update();
            return true;
        }
    }
    return false;
}

void TScheduler::FullRefresh() {
    // Keep the selected occurrence selected when it is still shown.
    const TSchedulerOccurrence avant = SelectedEvent(0);
    FOccurrences.clear();
    FSelected = -1;
    const std::vector<TDateTime> jours = VisibleDays();
    if (!jours.empty()) {
        // Thousands of events, a handful of shown days: each event is placed by arithmetic alone,
        // without a list of its days, and the shown days are looked up by their offset.
        const TDateTime du = jours.front(), au = jours.back();
        // One flag for each day from first to last, shown or not. For a week showing Sunday,
        // Monday and Wednesday the flags are 1, 1, 0, 1, and an occurrence on the Tuesday is
        // dropped.
        std::vector<char> montre(size_t(au - du) + 1, 0);
        for (TDateTime d : jours)
            montre[size_t(d - du)] = 1;
        // The day must lie between du and au, since it indexes the flags directly; both callers
        // below ensure it. The remembered selection is recognised by its event and day, as its
        // index may have changed.
        auto ajouter = [&](const TSchedulerEvent *e, TDateTime d, double duree) {
            if (!montre[size_t(d - du)])
                return;
            FOccurrences.push_back({e, d, d + duree, e->ResourceId});
            if (avant.Pattern == e && std::floor(avant.Start) == d)
                FSelected = int(FOccurrences.size()) - 1;
        };
        for (int i = 0; i < FStorage.EventCount(); ++i) {
            const TSchedulerEvent *e = FStorage.Event(i);
            // An event counts for at least one day, so one whose end equals its start still gets a
            // length. Occurrences start at midnight: the time of day is dropped by the floor.
            const double duree = std::max(1.0, e->Finish - e->Start);
            const TDateTime premier = std::floor(e->Start);
            if (e->EventType != TSchedulerEventType::Pattern) {
                // An event that does not repeat is placed on its first day alone, however long it
                // lasts.
                if (premier >= du && premier <= au)
                    ajouter(e, premier, duree);
                continue;
            }
            const TSchedulerRecurrenceInfo &r = e->Recurrence;
            // Series that cannot reach the shown days are skipped early. An occurrence count of 0
            // means that the series ends by date; with a count, Finish does not bound it and must
            // not be used to reject it.
            if (premier > au || (r.OccurrenceCount == 0 && std::floor(r.Finish) < du))
                continue;
            // The step is in days: a periodicity of 2 gives 14, and 0 is raised to 1 so that the
            // step is never zero.
            SchedulerRecurrence::ForEach(premier, std::max(1, r.Periodicity) * 7, r.OccurrenceCount == 0,
                                         r.Finish, r.OccurrenceCount, du, au,
                                         [&](TDateTime d) { ajouter(e, d, duree); });
        }
    }
    // The navigator's label is set before the layout, because Area() subtracts the height the
    // navigator asks for.
    UpdateNavigator();
    Relayout();
}

// The widget without the strip at the bottom that UpdateNavigator gives to the navigator.
QRect TScheduler::Area() const {
    QRect r = rect();
    r.setBottom(r.bottom() - FNavigator->sizeHint().height());
    return r;
}

// FDropCell points into the cells about to be replaced, so it is cleared first.
void TScheduler::Relayout() {
    FDropCell = nullptr;
    FLayout = Layout(Area(), fontMetrics());
    update();
}

// Counts from 1 for the reader: a first index of 4 with 3 resources shown out of 10 reads 5 to 7
// of 10. It also places the strip at the bottom edge, which is why a resize comes through here.
void TScheduler::UpdateNavigator() {
    const std::vector<int> vis = VisibleResources();
    int n = 0;
    for (const TSchedulerResource &r : FResources)
        n += r.Visible ? 1 : 0;
    FResourcesLabel->setText(vis.empty() ? QStringLiteral("Aucune ressource")
                                         : QStringLiteral("Ressources %1 à %2 sur %3")
                                               .arg(FFirstResource + 1)
                                               .arg(FFirstResource + int(vis.size()))
                                               .arg(n));
    FPrevResources->setEnabled(FFirstResource > 0);
    FNextResources->setEnabled(FFirstResource + int(vis.size()) < n);
    const int h = FNavigator->sizeHint().height();
    FNavigator->setGeometry(0, height() - h, width(), h);
}

// Works out rectangles from the current view, resources and occurrences, without changing the
// scheduler. The screen, Print and RenderTo each pass their own area and font metrics. An empty
// area gives an empty layout.
TScheduler::TLayout TScheduler::Layout(const QRect &AArea, const QFontMetrics &AMetrics) const {
    TLayout l;
    const std::vector<TDateTime> jours = VisibleDays();
    if (jours.empty() || AArea.width() <= 0 || AArea.height() <= 0)
        return l;
    const QLocale fr(QLocale::French);
    std::vector<int> ressources = VisibleResources();
    TSchedulerGroupBy groupe = FGroupBy;
    if (ressources.empty())
        groupe = TSchedulerGroupBy::None;
    // The -1 stands for no resource: there is then one column a day and its cells take the
    // occurrences of every resource.
    if (groupe == TSchedulerGroupBy::None)
        ressources = {-1};
    const bool mois = FView == TSchedulerView::Month;
    const int lignes = mois ? int(jours.size()) / 7 : 1;
    const int joursParLigne = mois ? 7 : int(jours.size());
    const int hEntete = AMetrics.height() + 8;
    const int niveaux = groupe == TSchedulerGroupBy::None ? 1 : 2;
    const int nCol = joursParLigne * int(ressources.size());
    const int haut = AArea.top() + hEntete * niveaux;
    const int hLigne = std::max(1, (AArea.bottom() + 1 - haut) / lignes);
    // Edges are computed from the whole width, so rounding leaves neither gap nor overlap: 100
    // pixels in 3 columns give edges 0, 33, 66 and 100. The product is taken in 64 bits so that it
    // cannot overflow.
    auto xCol = [&](int c) { return AArea.left() + int(qint64(AArea.width()) * c / nCol); };
    // Day captions as long as the columns allow: "lun. 20/01", "20/01", then "20".
    const int largeurJour = AArea.width() / std::max(1, joursParLigne * int(ressources.size()));
    auto calculerLegende = [&](TDateTime d) {
        const QDate q = DateTime::ToQDate(d);
        const QString nom = fr.dayName(q.dayOfWeek(), QLocale::ShortFormat);
        // A month column covers six different dates, so its caption is the weekday alone;
        // PaintGrid writes the date in each cell.
        if (mois)
            return nom;
        // The 8 pixels are the margins PaintGrid leaves around a header's text, 4 on each side.
        for (const QString &t :
             {nom + q.toString(QStringLiteral(" dd/MM")), q.toString(QStringLiteral("dd/MM"))})
            if (AMetrics.horizontalAdvance(t) + 8 <= largeurJour)
                return t;
        return q.toString(QStringLiteral("dd"));
    };
    // Every resource repeats the same days: each caption is made once.
    std::vector<QString> legendes(jours.size());
    for (size_t k = 0; k < jours.size(); ++k)
        legendes[k] = calculerLegende(jours[k]);
    // Column c of a row: its day index within the row and its resource.
    auto colonne = [&](int c, int &AJour, int &ARes) {
        // With 7 days and 3 resources, column 4 grouped by date is day 4 / 3 = 1 and resource 4 %
        // 3 = 1; grouped by resource it is day 4 % 7 = 4 and resource 4 / 7 = 0.
        if (groupe == TSchedulerGroupBy::Date) {
            AJour = c / int(ressources.size());
            ARes = ressources[size_t(c % int(ressources.size()))];
        } else {
            AJour = c % joursParLigne;
            ARes = ressources[size_t(c / joursParLigne)];
        }
    };
    // Headers: the outer grouping spans its inner columns.
    const int span = groupe == TSchedulerGroupBy::Date ? int(ressources.size()) : joursParLigne;
    for (int g = 0; g < nCol / span; ++g) {
        const QRect r(xCol(g * span), AArea.top(), xCol((g + 1) * span) - xCol(g * span), hEntete);
        QString t;
        if (groupe == TSchedulerGroupBy::Resource)
            t = FResources[size_t(ressources[size_t(g)])].Name;
        else
            t = legendes[size_t(g)];
        l.Headers.push_back({r, t});
    }
    if (niveaux == 2) {
        for (int c = 0; c < nCol; ++c) {
            int j = 0, res = -1;
            colonne(c, j, res);
            const QRect r(xCol(c), AArea.top() + hEntete, xCol(c + 1) - xCol(c), hEntete);
            l.Headers.push_back(
                {r, groupe == TSchedulerGroupBy::Date ? FResources[size_t(res)].Name : legendes[size_t(j)]});
        }
    }
    // The occurrences of each shown day, in their order: a cell looks at its own day's only.
    std::vector<std::vector<int>> parJour(size_t(jours.back() - jours.front()) + 1);
    for (int o = 0; o < int(FOccurrences.size()); ++o) {
        const TDateTime d = std::floor(FOccurrences[size_t(o)].Start);
        if (d >= jours.front() && d <= jours.back())
            parJour[size_t(d - jours.front())].push_back(o);
    }
    // Two lines a box: tour names are long and columns narrow.
    const int hBoite = 2 * AMetrics.height() + 6;
    for (int li = 0; li < lignes; ++li) {
        for (int c = 0; c < nCol; ++c) {
            int j = 0, res = -1;
            colonne(c, j, res);
            TCell cell;
            // In a month, row 2 and day 3 of the row give 2 * 7 + 3 = 17; the other views have one
            // row and use the day index alone.
            cell.Day = jours[size_t(li * 7 * (mois ? 1 : 0) + j)];
            cell.Resource = res;
            const int y = haut + li * hLigne;
            // The last row takes what the division left over: 605 pixels over 6 rows give five of
            // 100 and one of 105.
            cell.Rect =
                QRect(xCol(c), y, xCol(c + 1) - xCol(c), li == lignes - 1 ? AArea.bottom() + 1 - y : hLigne);
            l.Cells.push_back(cell);
            // The occurrences of the cell, stacked; those that do not fit are left out.
            int yb = cell.Rect.top() + (mois ? AMetrics.height() + 4 : 4);
            const QString resId = res >= 0 ? FResources[size_t(res)].Id : QString();
            for (int o : parJour[size_t(cell.Day - jours.front())]) {
                const TSchedulerOccurrence &occ = FOccurrences[size_t(o)];
                // A cell with a resource takes only the occurrences that carry its id. An
                // occurrence whose resource is not on the page gets no box.
                if (res >= 0 && occ.ResourceId != resId)
                    continue;
                // All boxes have the same height, so once one does not fit no later one can. An
                // occurrence left out has no box: it cannot be clicked, and OccurrenceRect returns
                // an empty rectangle for it.
                if (yb + hBoite > cell.Rect.bottom())
                    break;
                l.Boxes.push_back({QRect(cell.Rect.left() + 3, yb, cell.Rect.width() - 6, hBoite), o});
                yb += hBoite + 2;
            }
        }
    }
    return l;
}

// Serves Print and RenderTo, which bring their own layout; paintEvent calls the two halves itself
// so that it can keep the grid's picture. Boxes come second because they lie over the cells.
void TScheduler::Paint(QPainter &APainter, const TLayout &ALayout) const {
    // Printing goes through the plain paths: kept lines are laid out for the screen, and a scaled
    // page wants its outlines drawn as outlines.
    const bool ecran = APainter.device() == this;
    PaintGrid(APainter, ALayout, ecran);
    PaintBoxes(APainter, ALayout, ecran);
}

// Later tests win over earlier ones: working or free day, then outside the month, then the
// selected day, then the drop target.
QColor TScheduler::CellColor(const TCell &ACell) const {
    const QSet<int> &ouvres =
        ACell.Resource >= 0 ? FResources[size_t(ACell.Resource)].WorkDays : JoursOuvres();
    QColor fond = ouvres.contains(JourDimanche(ACell.Day)) ? QColor(255, 255, 255) : QColor(236, 236, 236);
    if (FView == TSchedulerView::Month &&
        DateTime::ToQDate(ACell.Day).month() != DateTime::ToQDate(FSelectedStart).month())
        fond = fond.darker(106);
    if (FSelected < 0 && ACell.Day == std::floor(FSelectedStart) &&
        (ACell.Resource < 0 || ResourceIdOf(ACell) == FSelectedResource))
        fond = QColor(204, 226, 250);
    // Compares addresses, so the cell must be passed by reference from FLayout itself. A copy, or
    // a cell of a layout made for printing, never shows as the drop target.
    if (&ACell == FDropCell)
        fond = QColor(255, 236, 179);
    return fond;
}

void TScheduler::PaintGrid(QPainter &APainter, const TLayout &ALayout, bool AScreen) const {
    const QColor texte = palette().color(QPalette::Text);
    const bool mois = FView == TSchedulerView::Month;
    for (const TCell &c : ALayout.Cells) {
        APainter.fillRect(c.Rect, CellColor(c));
        Contour(APainter, c.Rect, QColor(200, 200, 200), AScreen);
        if (mois) {
            APainter.setPen(texte);
            APainter.drawText(c.Rect.adjusted(4, 2, -4, 0), Qt::AlignLeft | Qt::AlignTop,
                              DateTime::ToQDate(c.Day).toString(QStringLiteral("dd")));
        }
    }
    for (const THeader &h : ALayout.Headers) {
        APainter.fillRect(h.Rect, QColor(226, 230, 236));
        Contour(APainter, h.Rect, QColor(180, 186, 196), AScreen);
        APainter.setPen(texte);
        // Cut to the width inside the 4-pixel margins, so that a long resource name ends in an
        // ellipsis instead of losing both ends when centred.
        APainter.drawText(h.Rect.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                          APainter.fontMetrics().elidedText(h.Text, Qt::ElideRight, h.Rect.width() - 8));
    }
}

void TScheduler::PaintBoxes(QPainter &APainter, const TLayout &ALayout, bool AScreen) const {
    for (const TBox &b : ALayout.Boxes) {
        const TSchedulerOccurrence &o = FOccurrences[size_t(b.Occurrence)];
        const QColor couleur =
            o.Pattern->LabelColor.isValid() ? o.Pattern->LabelColor : QColor(200, 220, 240);
        APainter.fillRect(b.Rect, couleur);
        const bool choisi = b.Occurrence == FSelected;
        if (choisi) {
            APainter.setPen(QPen(QColor(0, 0, 0), 2));
            APainter.drawRect(b.Rect.adjusted(0, 0, -1, -1));
        } else {
            Contour(APainter, b.Rect, Assombrir(couleur), AScreen);
        }
        APainter.setPen(QColor(0, 0, 0));
        // The saved state brings the clip back afterwards; without it the next boxes would be
        // drawn inside this one's clip.
        APainter.save();
        APainter.setClipRect(b.Rect.adjusted(2, 1, -2, -1));
        const QRect texte = b.Rect.adjusted(4, 2, -4, -2);
        if (AScreen) {
            // The captions come back at every rebuild: their laid-out lines are kept, and drawn
            // clipped to the text area as a wrapped text would be.
            QStaticText &t = TexteBoite(o.Pattern->Caption, texte.width(), APainter.font());
            APainter.setClipRect(texte, Qt::IntersectClip);
            APainter.drawStaticText(texte.topLeft(), t);
        } else {
            APainter.drawText(texte, Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, o.Pattern->Caption);
        }
        APainter.restore();
    }
}

// Gathers everything the grid's picture depends on. Selection, drop target and working days are
// covered by each cell's final colour. Anything new that PaintGrid reads must be added here, or
// the kept picture would stay on screen after it changes.
TScheduler::TGridKey TScheduler::GridKey(const QPainter &APainter) const {
    TGridKey k;
    k.Size = size();
    k.Ratio = devicePixelRatioF();
    k.Font = APainter.font();
    k.Hints = int(APainter.renderHints());
    k.Window = palette().color(QPalette::Window).rgba();
    k.Text = palette().color(QPalette::Text).rgba();
    k.Month = FView == TSchedulerView::Month;
    k.Cells.reserve(FLayout.Cells.size());
    for (const TCell &c : FLayout.Cells)
        k.Cells.emplace_back(c.Rect, CellColor(c).rgba(), c.Day);
    k.Headers.reserve(FLayout.Headers.size());
    for (const THeader &h : FLayout.Headers)
        k.Headers.emplace_back(h.Rect, h.Text);
    return k;
}

// Lines are kept by caption alone, so boxes with the same caption but another width share one
// entry and lay it out again. The cache is emptied when the font changes or when it holds more
// than 4096 captions. The reference is good until the next call, which may clear or grow the
// cache.
QStaticText &TScheduler::TexteBoite(const QString &ACaption, int AWidth, const QFont &AFont) const {
    if (FTextesFont != AFont || FTextes.size() > 4096) {
        FTextes.clear();
        FTextesFont = AFont;
    }
    auto it = FTextes.find(ACaption);
    if (it == FTextes.end()) {
        QStaticText t(ACaption);
        // By default the text would be examined for markup; as plain text a caption holding tags
        // shows as typed.
        t.setTextFormat(Qt::PlainText);
        QTextOption opt(Qt::AlignTop | Qt::AlignLeft);
        // Words stay whole: a word is broken only when it is wider than the box.
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        t.setTextOption(opt);
        it = FTextes.insert(ACaption, t);
    }
    // Setting the width discards the laid-out lines, so it is done only when the width really
    // differs.
    if (it->textWidth() != AWidth)
        it->setTextWidth(AWidth);
    return *it;
}

void TScheduler::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The grid changes far less often than the visits, which are rebuilt after every change: its
    // picture is kept, and drawn again only when its cells, their colours or its headers change.
    TGridKey cle = GridKey(p);
    if (FGrid.isNull() || !(cle == FGridKey)) {
        // Made in device pixels: 800 by 600 at a ratio of 1.5 gives 1200 by 900. With the ratio
        // set on the pixmap, PaintGrid still draws in the widget's coordinates.
        QPixmap grille(size() * cle.Ratio);
        grille.setDevicePixelRatio(cle.Ratio);
        grille.fill(palette().color(QPalette::Window));
        QPainter g(&grille);
        // A painter on a pixmap does not start with the widget's font, so font and hints are
        // carried over; they are also part of the key.
        g.setFont(p.font());
        g.setRenderHints(p.renderHints());
        PaintGrid(g, FLayout, true);
        // The painter must finish with the pixmap before the pixmap is moved away.
        g.end();
        FGrid = std::move(grille);
        FGridKey = std::move(cle);
    }
    p.drawPixmap(0, 0, FGrid);
    PaintBoxes(p, FLayout, true);
}

void TScheduler::resizeEvent(QResizeEvent *) {
    UpdateNavigator();
    Relayout();
}

// The pointer leads into FLayout and dies with the next Relayout. Headers and the navigator strip
// give nullptr.
const TScheduler::TCell *TScheduler::CellAt(const QPoint &APos) const {
    for (const TCell &c : FLayout.Cells)
        if (c.Rect.contains(APos))
            return &c;
    return nullptr;
}

// Returns the index in FOccurrences, not the box's position in the layout, or -1 when no box is
// there.
int TScheduler::BoxAt(const QPoint &APos) const {
    for (const TBox &b : FLayout.Boxes)
        if (b.Rect.contains(APos))
            return b.Occurrence;
    return -1;
}

QString TScheduler::ResourceIdOf(const TCell &ACell) const {
    return ACell.Resource >= 0 ? FResources[size_t(ACell.Resource)].Id : QString();
}

QRect TScheduler::OccurrenceRect(int AIndex) const {
    for (const TBox &b : FLayout.Boxes)
        if (b.Occurrence == AIndex)
            return b.Rect;
    return {};
}

// A cell without a resource matches any id, so the caller may pass one whatever the grouping.
QRect TScheduler::DayRect(TDateTime ADate, const QString &AResourceId) const {
    for (const TCell &c : FLayout.Cells)
        if (c.Day == std::floor(ADate) && (c.Resource < 0 || ResourceIdOf(c) == AResourceId))
            return c.Rect;
    return {};
}

void TScheduler::mousePressEvent(QMouseEvent *AEvent) {
    if (AEvent->button() != Qt::LeftButton)
        return;
    const QPoint pos = AEvent->position().toPoint();
    // Boxes are tried before cells because they lie on top of them. A press on a box also moves
    // the selected day and resource to that occurrence, and only prepares a drag; mouseMoveEvent
    // starts it.
    const int b = BoxAt(pos);
    if (b >= 0) {
        FSelected = b;
        FSelectedStart = std::floor(FOccurrences[size_t(b)].Start);
        FSelectedResource = FOccurrences[size_t(b)].ResourceId;
        FDragBox = b;
        FDragStart = pos;
        update();
    } else if (const TCell *c = CellAt(pos)) {
        SelectDay(c->Day, ResourceIdOf(*c));
    }
}

void TScheduler::mouseMoveEvent(QMouseEvent *AEvent) {
    if (FDragBox < 0)
        return;
    const QPoint pos = AEvent->position().toPoint();
    // A drag starts after the platform's drag distance, so a click with a slight tremble stays a
    // click. Once started it goes on, even if the pointer returns to where it began.
    if (!FDragging && (pos - FDragStart).manhattanLength() >= QApplication::startDragDistance())
        FDragging = true;
    if (FDragging) {
        FDropCell = CellAt(pos);
        setCursor(FDropCell ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        update();
    }
}

void TScheduler::mouseReleaseEvent(QMouseEvent *AEvent) {
    // The drag state is copied and cleared before DragTo, because DragTo calls the owner, who may
    // open a dialog or rebuild the storage. The box is found again from the point where the press
    // took place.
    const bool glisse = FDragging;
    const QPoint depart = FDragStart;
    FDragging = false;
    FDragBox = -1;
    FDropCell = nullptr;
    unsetCursor();
    if (glisse)
        DragTo(depart, AEvent->position().toPoint());
    update();
}

void TScheduler::mouseDoubleClickEvent(QMouseEvent *AEvent) {
    if (AEvent->button() == Qt::LeftButton)
        EditAt(AEvent->position().toPoint());
}

bool TScheduler::event(QEvent *AEvent) {
    if (AEvent->type() == QEvent::ToolTip) {
        auto *h = static_cast<QHelpEvent *>(AEvent);
        const int b = BoxAt(h->pos());
        if (b >= 0) {
            const TSchedulerEvent *e = FOccurrences[size_t(b)].Pattern;
            QStringList lignes{e->Caption};
            // A blank location or message adds no line to the tip.
            for (const QString &t : {e->Location, e->Message})
                if (!t.trimmed().isEmpty())
                    lignes << t;
            QToolTip::showText(h->globalPos(), lignes.join(QLatin1Char('\n')), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(AEvent);
}

void TScheduler::keyPressEvent(QKeyEvent *AEvent) {
    if (AEvent->key() == Qt::Key_Delete) {
        DeleteSelected();
        return;
    }
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        const QRect r = FSelected >= 0 ? OccurrenceRect(FSelected) : QRect();
        // The point (-1, -1) hits no box and no cell. With no selection, or a selected occurrence
        // that has no box, EditAt leaves the selection alone and calls the owner with nullptr.
        EditAt(r.isValid() ? r.center() : QPoint(-1, -1));
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

// Selects what lies under the point, then hands over to the owner: an occurrence for a box,
// nullptr otherwise.
void TScheduler::EditAt(const QPoint &APos) {
    const int b = BoxAt(APos);
    if (b >= 0) {
        FSelected = b;
        update();
    } else if (const TCell *c = CellAt(APos)) {
        SelectDay(c->Day, ResourceIdOf(*c));
    }
    // Editing belongs to the owner: without one nothing is edited here.
    bool allow = true;
    if (OnBeforeEditing) {
        // A copy, so it stays readable if the owner rebuilds the occurrences during the call. The
        // pointer to it is valid only for that call.
        const TSchedulerOccurrence occ = b >= 0 ? FOccurrences[size_t(b)] : TSchedulerOccurrence();
        OnBeforeEditing(b >= 0 ? &occ : nullptr, allow);
    }
}

void TScheduler::DeleteSelected() {
    if (FSelected < 0)
        return;
    // Copied, since the owner's callback may empty FOccurrences. If the generation was 5 and the
    // owner cleared the storage, it is now 6 and nothing is removed: the event pointer may by then
    // belong to another event.
    const TSchedulerOccurrence occ = FOccurrences[size_t(FSelected)];
    const int generation = FGeneration;
    bool allow = true;
    if (OnBeforeDeleting)
        OnBeforeDeleting(occ, allow);
    // The owner may have rebuilt the storage meanwhile: the occurrence is gone then.
    if (allow && generation == FGeneration)
        FStorage.Remove(occ.Pattern);
}

// False means that there was nothing to move: no box at the start, no cell at the end, or the same
// day and resource. True means that a move was attempted, even when the owner refused it.
bool TScheduler::DragTo(const QPoint &AFrom, const QPoint &ATo) {
    const int b = BoxAt(AFrom);
    const TCell *c = CellAt(ATo);
    if (b < 0 || !c)
        return false;
    const TSchedulerOccurrence occ = FOccurrences[size_t(b)];
    // A cell without a resource changes only the day. Day and resource are copied here because the
    // cell belongs to the layout, which the owner's callback may replace.
    const QString resource = c->Resource >= 0 ? ResourceIdOf(*c) : occ.ResourceId;
    const TDateTime jour = c->Day;
    if (jour == std::floor(occ.Start) && resource == occ.ResourceId)
        return false;
    FSelected = b;
    const int generation = FGeneration;
    bool accept = true;
    if (OnAfterDragEvent)
        OnAfterDragEvent(occ, jour, resource, accept);
    if (accept && generation == FGeneration) {
        auto *e = const_cast<TSchedulerEvent *>(occ.Pattern);
        // Start and end shift by the same number of days, so time of day and length are kept:
        // Monday 09:00 dropped on Wednesday adds 2. For a series the shift applies to its first
        // event, so every occurrence moves.
        const double ecart = jour - std::floor(occ.Start);
        e->Start += ecart;
        e->Finish += ecart;
        e->ResourceId = resource;
        // The recurrence stores its weekday apart from the start, so it must follow the new start.
        if (e->EventType == TSchedulerEventType::Pattern)
            e->Recurrence.Day = JourDimanche(e->Start);
        FStorage.Post(e);
    }
    return true;
}

void TScheduler::Print(QPrinter &APrinter) {
    QPainter p(&APrinter);
    const QRect page = APrinter.pageLayout().paintRectPixels(APrinter.resolution());
    // Laid out at screen size, then scaled to the page so that texts keep their proportions.
    const QSize taille = Area().size().isEmpty() ? QSize(1000, 700) : Area().size();
    // The smaller ratio keeps the proportions and fits both ways: a page of 8000 by 4900 for 1000
    // by 700 gives 8 and 7, so 7. Everything goes on one page.
    const double echelle =
        std::min(double(page.width()) / taille.width(), double(page.height()) / taille.height());
    p.scale(echelle, echelle);
    p.setFont(font());
    Paint(p, Layout(QRect(QPoint(0, 0), taille), QFontMetrics(font())));
}

void TScheduler::PrintPreview() {
    if (!FPrinter)
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    FPrinter->setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog d(FPrinter.get(), this);
    d.setWindowTitle(QStringLiteral("Aperçu avant impression"));
    // The preview asks for the pages again whenever its settings change, and Print then computes
    // the scale anew from the printer it receives.
    connect(&d, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *pr) { Print(*pr); });
    d.exec();
}

void TScheduler::PrintDialog() {
    // The printer is made at first use and kept, so the dialog opens with the settings left by
    // PageSetup or an earlier print.
    if (!FPrinter) {
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        FPrinter->setPageOrientation(QPageLayout::Landscape);
    }
    QPrintDialog d(FPrinter.get(), this);
    if (d.exec() == QDialog::Accepted)
        Print(*FPrinter);
}

void TScheduler::PageSetup() {
    if (!FPrinter) {
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        FPrinter->setPageOrientation(QPageLayout::Landscape);
    }
    QPageSetupDialog d(FPrinter.get(), this);
    d.exec();
}

// Draws the current view in any area the caller gives, without the navigator. The layout uses the
// painter's own font, so the caller sets the font before calling.
void TScheduler::RenderTo(QPainter &APainter, const QRect &AArea) const {
    APainter.fillRect(AArea, QColor(255, 255, 255));
    Paint(APainter, Layout(AArea, APainter.fontMetrics()));
}
