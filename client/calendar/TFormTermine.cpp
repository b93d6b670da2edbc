/*
 * Lists the coming appointments from the calendar's storage in a bottom dock with subject, start
 * and end, cut down to the user's own when "Nur meine Termine" is ticked. Refresh rebuilds rows_
 * through UpcomingAppointments and SortUpcomingRows and then the table, so table row r always
 * matches rows_[r]; the context menu and double-click act on that index through ShowInCalendar and
 * DeleteRow, which pass the work on to TSchedulerMainForm. The list refills when the calendar
 * emits appointmentsChanged, the sort header changes, the filter is toggled or the dock is shown.
 * The saved state is read in the constructor and written in the destructor, and an event filter on
 * the parent hides and reshows a floating list together with the main window.
 */
#include "TFormTermine.h"

#include "AppointmentRules.h"
#include "Messages.h"
#include "TSchedulerMainForm.h"

#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <exception>

namespace hx::calendar {

namespace {
// The destructor writes the state under the same pair of names that the constructor reads it from,
// so the two must stay equal.
const QString kOrganization = QStringLiteral("Norvale");
const QString kApplication = QStringLiteral("Horavia");
} // namespace

TFormTermine::TFormTermine(TSchedulerMainForm& calendar, int userNr, QWidget* parent)
    : QDockWidget(QStringLiteral("Termine"), parent), calendar_(calendar), userNr_(userNr) {
    setObjectName(QStringLiteral("TFormTermine"));
    setAllowedAreas(Qt::BottomDockWidgetArea);
    // Read before the menu is built, because the "Nur meine Termine" tick is set from
    // startState_.all.
    startState_ = ReadUpcomingListState(kOrganization, kApplication);

    cxGrid1 = new QTableWidget(0, 3, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Betreff"), QStringLiteral("Start"), QStringLiteral("Ende")});
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setWordWrap(true);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxGrid1->horizontalHeader()->setMinimumSectionSize(70);
    cxGrid1->setColumnWidth(1, 90);
    cxGrid1->setColumnWidth(2, 90);
    // a click on a column header sorts by it (again: the other way round)
    cxGrid1->horizontalHeader()->setSectionsClickable(true);
    cxGrid1->horizontalHeader()->setSortIndicatorShown(true);
    // Refresh reads this indicator and turns its section number into an UpcomingColumn, so the
    // three columns must keep the order of that enum; the list starts sorted by start time,
    // ascending.
    cxGrid1->horizontalHeader()->setSortIndicator(int(UpcomingColumn::Start), Qt::AscendingOrder);
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    setWidget(cxGrid1);

    PopupMenu1 = new QMenu(this);
    NurmeineTermine1 = PopupMenu1->addAction(QStringLiteral("Nur meine Termine"));
    NurmeineTermine1->setCheckable(true);
    // The stored flag means "all appointments", so the tick is its opposite.
    NurmeineTermine1->setChecked(!startState_.all);
    Bearbeiten1 = PopupMenu1->addAction(QStringLiteral("Bearbeiten"));
    Loeschen1 = PopupMenu1->addAction(QStringLiteral("Löschen"));
    Loesen1 = PopupMenu1->addAction(QStringLiteral("Lösen"));
    // Refresh reads isChecked itself, so the toggled value is not needed.
    connect(NurmeineTermine1, &QAction::toggled, this, &TFormTermine::Refresh);
    connect(Bearbeiten1, &QAction::triggered, this, [this] { ShowInCalendar(cxGrid1->currentRow(), true); });
    connect(Loeschen1, &QAction::triggered, this, [this] { DeleteRow(cxGrid1->currentRow()); });
    connect(Loesen1, &QAction::triggered, this, [this] { setFloating(true); });
    connect(cxGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // rowAt gives -1 below the last row; then the selection stays and the entries that need a
        // row are disabled.
        const int row = cxGrid1->rowAt(at.y());
        if (row >= 0) cxGrid1->selectRow(row);
        Bearbeiten1->setEnabled(row >= 0);
        Loeschen1->setEnabled(row >= 0);
        // "Lösen" undocks, so it is only offered while the list is docked.
        Loesen1->setEnabled(!isFloating());
        PopupMenu1->popup(cxGrid1->viewport()->mapToGlobal(at));
    });
    connect(cxGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row) { ShowInCalendar(row, false); });
    connect(&calendar_, &TSchedulerMainForm::appointmentsChanged, this, &TFormTermine::Refresh);
    // Refresh only reads the indicator and never sets it, so this connection cannot loop.
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &TFormTermine::Refresh);
    Refresh();
    // The parent's hide, show and minimise events drive eventFilter below.
    if (parent) parent->installEventFilter(this);
}

TFormTermine::~TFormTermine() {
    UpcomingListState state;
    // A list hidden only because the main window went away still counts as shown, so it comes back
    // on the next start.
    state.shown = !isHidden() || hiddenWithMainWindow_;
    state.all = !NurmeineTermine1->isChecked();
    // Counts as docked only when it is both attached and visible.
    state.dock = !isFloating() && !isHidden();
    // A floating list stores its current geometry; otherwise the placement read at start is
    // written back unchanged.
    state.placement = isFloating() ? geometry() : startState_.placement;
    WriteUpcomingListState(kOrganization, kApplication, state);
}

void TFormTermine::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // Refresh uses today's date, so a list that was hidden for a while is brought up to date when
    // it appears.
    Refresh();
}

bool TFormTermine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        // The parent is gone when it hides or when a state change leaves it minimised.
        const bool gone = event->type() == QEvent::Hide ||
                          (event->type() == QEvent::WindowStateChange && parentWidget()->isMinimized());
        // The parent is back only when it is visible and no longer minimised after a show or a
        // state change.
        const bool back = (event->type() == QEvent::Show ||
                           (event->type() == QEvent::WindowStateChange && !parentWidget()->isMinimized())) &&
                          parentWidget()->isVisible() && !parentWidget()->isMinimized();
        // Only a floating list is hidden here: a docked one is a child of the main window and
        // hides along with it anyway.
        if (gone && isFloating() && !isHidden()) {
            // The flag tells that this hiding came from the main window, so a list the user closed
            // is not brought back.
            hiddenWithMainWindow_ = true;
            hide();
        } else if (back && hiddenWithMainWindow_) {
            hiddenWithMainWindow_ = false;
            show();
        }
    }
    // The event is never consumed; the parent still gets all of them.
    return QDockWidget::eventFilter(watched, event);
}

void TFormTermine::Refresh() {
    UpcomingFilter filter;
    // The filter is built afresh on each call from the current date, the tick and the storage's
    // visible resources.
    filter.today = QDate::currentDate();
    filter.userNr = userNr_;
    filter.onlyMine = NurmeineTermine1->isChecked();
    filter.visibleResources = calendar_.storage().visibleResources();
    rows_ = UpcomingAppointments(calendar_.storage().appointments(), filter);
    const QHeaderView* header = cxGrid1->horizontalHeader();
    SortUpcomingRows(rows_, UpcomingColumn(header->sortIndicatorSection()), header->sortIndicatorOrder());
    cxGrid1->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const UpcomingRow& row = rows_[r];
        const Appointment& a = *row.appointment;
        const auto [background, textColor] = calendar_.eventColors(a);
        const QString hint =
            EventHintText(a.resources, a.caption, a.location, a.message, calendar_.resources());
        // For an all-day appointment row.finish lies on the day after the last day, so one day is
        // subtracted; an all-day appointment on 3 May ending 4 May 00:00 shows 3 May as its end.
        const QString texts[] = {
            a.caption, UpcomingTimeText(row.start, a.allDay()),
            UpcomingTimeText(a.allDay() ? row.finish.addDays(-1) : row.finish, a.allDay())};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setBackground(background);
            item->setForeground(textColor);
            item->setToolTip(hint);
            // The two time columns are right-aligned; the subject stays left.
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cxGrid1->setItem(r, c, item);
        }
    }
    // Rows grow to fit subjects that wrap.
    cxGrid1->resizeRowsToContents();
}

void TFormTermine::ShowInCalendar(int row, bool edit) {
    if (row < 0 || row >= int(rows_.size())) return;
    // The appointment and start are copied first: the calendar's showView calls refresh, whose
    // appointmentsChanged runs Refresh and replaces rows_.
    const Appointment appointment = *rows_[row].appointment;
    const QDateTime start = rows_[row].start;
    if (edit)
        calendar_.editAppointment(appointment, start);
    else
        calendar_.showAppointment(appointment, start);
}

void TFormTermine::DeleteRow(int row) {
    if (row < 0 || row >= int(rows_.size())) return;
    // Declining the question leaves everything as it was.
    if (!Messages::ask(QStringLiteral("Wollen Sie den Termin löschen?"))) return;
    try {
        // A failure only shows its message; the calendar is refreshed either way.
        calendar_.storage().Delete(*rows_[row].appointment);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
    }
    // The calendar's refresh emits appointmentsChanged, which also refills this list.
    calendar_.refresh();
}

} // namespace hx::calendar
