/*
 * Runs the calendar main window: a left panel with a group chooser and checkable lists of users
 * and groups, the SchedulerView in the middle and a date navigator, backed by a CalendarStorage
 * that holds the loaded appointments and the visible resources. Every change of view, filter or
 * data ends in refresh(), which recomputes shown_, the events of the shown days, and gives the
 * view events whose key is the index into shown_; later keys from the view are resolved through
 * shownEvent. Editing, moving, dropping onto a user and deleting each turn a ShownEvent into an
 * Appointment row written through the storage, while busy_ keeps the background loader's results
 * out until the edit or write is done. The window also snaps against its parent and moves along
 * with it.
 */
#include "TSchedulerMainForm.h"

#include "DateNavigator.h"
#include "FailureCause.h"
#include "Help.h"
#include "Messages.h"
#include "Operation.h"
#include "PrintSupport.h"
#include "Startup.h"
#include "TEventEditorForm.h"
#include "TFormReminders.h"
#include "TfmGoToDateForm2.h"
#include "WindowSnap.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMoveEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <exception>

namespace hx::calendar {

namespace {
// Stores an appointment from the editor; false when the database refused it (the message names
// the cause), so that the editor keeps the input. A change made elsewhere meanwhile is not
// stored either, but the storage said so and reloaded the calendar: the editor closes.
bool storeEdited(CalendarStorage& storage, Appointment row, bool insert) {
    // insert is true for new appointments and for an edited occurrence of a series, which is
    // stored as a row of its own.
    try {
        if (insert)
            storage.Insert(row);
        else
            storage.Update(row);
        return true;
    } catch (const std::exception& e) {
        // The raw cause goes to the debug output; the user sees the message with WithCause.
        qWarning().noquote() << "Ursache:" << e.what();
        Messages::error(WithCause(QStringLiteral("Termin kann nicht gespeichert werden!"), e));
        // false makes the editor stay open with the input.
        return false;
    }
}
} // namespace

namespace {

// The lowest byte is red, the next green, the third blue: 0x0080FF gives red 255, green 128, blue
// 0.
QColor fromBgr(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

const QString kReadFailed = QStringLiteral("Kalender kann nicht gelesen werden!\r\n\r\n");

} // namespace

TSchedulerMainForm::TSchedulerMainForm(client::TDM1& dm, CalendarContext context, QWidget* parent)
    : QMainWindow(parent), dm_(dm), context_(std::move(context)),
      IBTransactionWindow(dm.IBDatabase2, db::TransactionParams::readCommittedWait(), "IBTransactionWindow") {
    setObjectName(QStringLiteral("TSchedulerMainForm"));
    setWindowTitle(QStringLiteral("Kalender"));
    resize(890, 761);
    ui::BindHelpKey(this, ui::HelpTopic::Calendar);
    // The database connection is only opened when it is not yet connected.
    if (!dm_.IBDatabase2.connected())
        ConnectDatabase(dm_.IBDatabase2, context_.databasePath, context_.credentials);
    // The storage is made once the database is connected.
    storage_ = std::make_unique<CalendarStorage>(dm_, context_.userNr);

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    auto* left = new QWidget(central);
    left->setObjectName(QStringLiteral("PanelLeft"));
    left->setFixedWidth(170);
    auto* leftLayout = new QVBoxLayout(left);
    auto* arrows = new QHBoxLayout;
    auto* cxPrevBtn = new QPushButton(QStringLiteral("◀"), left);
    cxPrevBtn->setObjectName(QStringLiteral("cxPrevBtn"));
    auto* cxNextBtn = new QPushButton(QStringLiteral("▶"), left);
    cxNextBtn->setObjectName(QStringLiteral("cxNextBtn"));
    arrows->addWidget(cxPrevBtn);
    arrows->addWidget(cxNextBtn);
    leftLayout->addLayout(arrows);
    cbGroups = new QComboBox(left);
    cbGroups->setObjectName(QStringLiteral("cbGroups"));
    leftLayout->addWidget(cbGroups);
    JvgCheckListBox1 = new QListWidget(left);
    JvgCheckListBox1->setObjectName(QStringLiteral("JvgCheckListBox1"));
    JvgCheckListBox1->setWordWrap(true);
    JvgCheckListBox1->setAcceptDrops(true);
    // The list and its viewport both accept drops; the drag and drop events themselves are handled
    // in eventFilter.
    JvgCheckListBox1->viewport()->setAcceptDrops(true);
    JvgCheckListBox1->viewport()->installEventFilter(this);
    leftLayout->addWidget(JvgCheckListBox1, 2);
    leftLayout->addWidget(new QLabel(QStringLiteral("Gruppen"), left));
    JvgCheckListBox2 = new QListWidget(left);
    JvgCheckListBox2->setObjectName(QStringLiteral("JvgCheckListBox2"));
    leftLayout->addWidget(JvgCheckListBox2, 1);
    Scheduler = new SchedulerView(central);
    layout->addWidget(left);
    layout->addWidget(Scheduler, 1);
    DateNavigator1 = new DateNavigator(central);
    layout->addWidget(DateNavigator1);
    setCentralWidget(central);
    StatusText = new QLabel(this);
    statusBar()->addWidget(StatusText);

    connect(cxPrevBtn, &QPushButton::clicked, this, [this] { moveBy(-1); });
    connect(cxNextBtn, &QPushButton::clicked, this, [this] { moveBy(1); });
    connect(cbGroups, &QComboBox::activated, this, [this] { FillUserList(cbGroups->currentData().toInt()); });
    // While creating_ is set, tick changes do not recompute; the constructor does it once at the
    // end.
    connect(JvgCheckListBox1, &QListWidget::itemChanged, this, [this] {
        if (!creating_) ComputeVisibleResources();
    });
    connect(JvgCheckListBox2, &QListWidget::itemChanged, this, [this] {
        if (!creating_) ComputeVisibleResources();
    });
    connect(Scheduler, &SchedulerView::moveRequested, this,
            [this](int key, const QDateTime& start) { dropEvent(key, start, std::nullopt); });
    connect(Scheduler, &SchedulerView::openRequested, this, &TSchedulerMainForm::openEditor);
    connect(Scheduler, &SchedulerView::newRequested, this,
            [this](const QDateTime& start, bool allDay) { newAppointment(start, allDay, false); });
    // The parent is watched for moves so the window can follow it; event() moves the filter when
    // the parent changes.
    anchor_ = parentWidget();
    if (anchor_) anchor_->installEventFilter(this);
    connect(DateNavigator1, &DateNavigator::dayClicked, this,
            [this](const QDate& day) { showView(SchedulerViewKind::Day, day); });
    connect(DateNavigator1, &DateNavigator::weekClicked, this, &TSchedulerMainForm::showSevenDays);
    connect(Scheduler, &SchedulerView::contextMenuRequested, this, &TSchedulerMainForm::contextMenu);
    buildMenus();

    // A failed config read stays quiet and keeps config_ as it was; a failed read of working hours
    // is reported.
    runOperation(IBTransactionWindow, Failure::quiet(),
                 [&] { config_ = ReadCalendarConfig(IBTransactionWindow); });
    runOperation(IBTransactionWindow, Failure::report(QString()),
                 [&] { hours_ = ReadWorkingHours(IBTransactionWindow, context_.userNr); });
    Scheduler->setWorkingHours(hours_);
    resources_ = storage_->LoadCalendarResources();
    // The order matters: Standard sets the view's days first, the lists are filled while creating_
    // still keeps FillUserList from reloading, and ComputeVisibleResources then reloads and
    // refreshes once.
    Standard();
    fillGroupBox();
    fillGroupChooser();
    FillUserList(kAllGroups);
    creating_ = false;
    ComputeVisibleResources();
    // The day view opens scrolled to 07:00.
    Scheduler->scrollTo(QTime(7, 0));

    connect(&Timer1, &QTimer::timeout, this, &TSchedulerMainForm::updateStatus);
    // The status line is checked every 15 seconds.
    Timer1.start(15000);
    if (context_.startLoader) {
        loader_ = std::make_unique<AppointmentLoader>(context_.databasePath, context_.credentials.user,
                                                      context_.credentials.password);
        connect(loader_.get(), &AppointmentLoader::loaded, this, [this](std::vector<Appointment> loaded) {
            // A load arriving while busy_ is set is dropped rather than replacing the storage's
            // appointments in the middle of an edit or write.
            if (busy_) return; // the next reload follows
            storage_->SwapInLoadedAppointments(std::move(loaded));
            refresh();
            // Reminders are checked again after each load.
            CheckReminders();
        });
        loader_->start();
    }
}

TSchedulerMainForm::~TSchedulerMainForm() {
    // The timer and loader are stopped first, so neither calls back into the window while the rest
    // is torn down.
    Timer1.stop();
    loader_.reset();
}

void TSchedulerMainForm::buildMenus() {
    QMenu* kalender = menuBar()->addMenu(QStringLiteral("&Kalender"));
    kalender->addAction(QStringLiteral("Drucken"), this, [this] { printCalendar(PrintStyle::Week); })
        ->setObjectName(QStringLiteral("m_Drucken"));
    kalender
        ->addAction(QStringLiteral("Drucken (Tagesstil)"), this, [this] { printCalendar(PrintStyle::Day); })
        ->setObjectName(QStringLiteral("m_DruckenTag"));
    // Escape only hides the window, as closeEvent does.
    kalender->addAction(QStringLiteral("&Schließen"), QKeySequence(Qt::Key_Escape), this, &QWidget::hide);
    QMenu* anzeige = menuBar()->addMenu(QStringLiteral("&Anzeige"));
    anzeige->addAction(QStringLiteral("Standard"), QKeySequence(Qt::Key_F5), this,
                       &TSchedulerMainForm::Standard);
    anzeige->addAction(QStringLiteral("&Tag"), QKeySequence(Qt::Key_F6), this,
                       [this] { showView(SchedulerViewKind::Day, firstShown_); });
    anzeige->addAction(QStringLiteral("&Arbeitswoche"), this,
                       [this] { showView(SchedulerViewKind::WorkWeek, QDate::currentDate()); });
    anzeige->addAction(QStringLiteral("&Woche"), QKeySequence(Qt::Key_F7), this,
                       [this] { showView(SchedulerViewKind::Week, firstShown_); });
    anzeige->addAction(QStringLiteral("&Monat"), QKeySequence(Qt::Key_F8), this,
                       [this] { showView(SchedulerViewKind::Month, firstShown_); });
    QAction* goTo = anzeige->addAction(QStringLiteral("Gehe zu Tag"), QKeySequence(Qt::CTRL | Qt::Key_G),
                                       this, &TSchedulerMainForm::goToDate);
    goTo->setObjectName(QStringLiteral("m_GeheZuTag"));
    QAction* navigator = anzeige->addAction(QStringLiteral("Datums-Navigator"));
    navigator->setObjectName(QStringLiteral("m_DatumsNavigator"));
    navigator->setCheckable(true);
    navigator->setChecked(true);
    // The menu tick shows or hides the date navigator directly.
    connect(navigator, &QAction::toggled, DateNavigator1, &QWidget::setVisible);
    buildOptionsMenu();
    // Appointments cannot be copied, cut or pasted.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_V),
          QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Insert),
          QKeySequence(Qt::SHIFT | Qt::Key_Insert), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}) {
        // Each key is bound to an action with no handler, so the window takes the key and nothing
        // happens.
        auto* swallow = new QAction(this);
        swallow->setShortcut(key);
        addAction(swallow);
    }
}

void TSchedulerMainForm::buildOptionsMenu() {
    const auto toggle = [](QMenu* menu, const QString& text, bool on) {
        QAction* entry = menu->addAction(text);
        entry->setCheckable(true);
        entry->setChecked(on);
        return entry;
    };
    QMenu* options = menuBar()->addMenu(QStringLiteral("Optionen"));
    QMenu* tag = options->addMenu(QStringLiteral("&Tag"));
    QMenu* allDayArea = tag->addMenu(QStringLiteral("Ganztages-Bereich"));
    QMenu* height = allDayArea->addMenu(QStringLiteral("Höhe"));
    auto* heights = new QActionGroup(height);
    // 0 rows is "Standard" and is checked at first; the action group lets only one height be
    // checked at a time.
    for (const auto& [text, rows] :
         {std::pair{QStringLiteral("Standard"), 0}, std::pair{QStringLiteral("3 Termine"), 3},
          std::pair{QStringLiteral("5 Termine"), 5}}) {
        QAction* entry = toggle(height, text, rows == 0);
        heights->addAction(entry);
        connect(entry, &QAction::triggered, Scheduler,
                [this, rows = rows] { Scheduler->setAllDayRows(rows); });
    }
    connect(toggle(tag, QStringLiteral("Ganztages-Termine Box"), true), &QAction::toggled, Scheduler,
            &SchedulerView::setShowAllDayArea);
    connect(toggle(tag, QStringLiteral("Nur Arbeitszeit"), false), &QAction::toggled, Scheduler,
            &SchedulerView::setWorkTimeOnly);
    connect(toggle(tag, QStringLiteral("Minuten auf Zeitleiste anzeigen"), true), &QAction::toggled,
            Scheduler, &SchedulerView::setShowRulerMinutes);
    connect(toggle(tag, QStringLiteral("Tageskopf"), true), &QAction::toggled, Scheduler,
            &SchedulerView::setShowDayHeader);
    QMenu* woche = options->addMenu(QStringLiteral("&Woche"));
    connect(toggle(woche, QStringLiteral("Wochenende verstecken"), false), &QAction::toggled, this,
            [this](bool on) {
                // Only the week view is rebuilt at once, from its first shown day; other views
                // pick the flag up on their next showView.
                weekHidesWeekend_ = on;
                if (kind_ == SchedulerViewKind::Week) showView(kind_, Scheduler->days().value(0));
            });
    QMenu* monat = options->addMenu(QStringLiteral("&Monat"));
    connect(toggle(monat, QStringLiteral("Wochenende verstecken"), false), &QAction::toggled, Scheduler,
            &SchedulerView::setMonthHidesWeekend);
}

void TSchedulerMainForm::fillGroupChooser() {
    QList<GroupEntry> groups;
    runOperation(IBTransactionWindow, Failure::quiet(),
                 [&] { groups = calendar::FillGroupChooser(IBTransactionWindow, context_.groupNr); });
    cbGroups->clear();
    for (const auto& g : groups)
        cbGroups->addItem(g.name, g.nr);
    cbGroups->addItem(QStringLiteral("Alle"), kAllGroups);
    // "Alle" is added last with kAllGroups and selected, matching FillUserList(kAllGroups) in the
    // constructor.
    cbGroups->setCurrentIndex(cbGroups->count() - 1);
}

void TSchedulerMainForm::fillGroupBox() {
    QList<GroupEntry> groups;
    // When the read fails, the list stays as it was.
    if (!runOperation(IBTransactionWindow, Failure::report(kReadFailed),
                      [&] { groups = calendar::FillGroupBox(IBTransactionWindow, context_.groupNr); }))
        return;
    // The blocker keeps itemChanged from recomputing for each item as the list is rebuilt.
    const QSignalBlocker block(JvgCheckListBox2);
    JvgCheckListBox2->clear();
    for (const auto& g : groups) {
        auto* item = new QListWidgetItem(g.name, JvgCheckListBox2);
        item->setData(Qt::UserRole, g.nr);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Groups start unticked, while users start ticked.
        item->setCheckState(Qt::Unchecked);
    }
}

void TSchedulerMainForm::FillUserList(int groupNr) {
    QList<UserEntry> users;
    if (!runOperation(IBTransactionWindow, Failure::report(kReadFailed), [&] {
            // Passes the chosen group together with the user's own group and number.
            users = calendar::FillUserList(IBTransactionWindow, groupNr, context_.groupNr, context_.userNr);
        }))
        return;
    {
        const QSignalBlocker block(JvgCheckListBox1);
        JvgCheckListBox1->clear();
        for (const auto& u : users) {
            auto* item = new QListWidgetItem(u.name, JvgCheckListBox1);
            item->setData(Qt::UserRole, u.resourceId);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
            item->setBackground(resourceColor(u.resourceId, false));
            item->setForeground(resourceColor(u.resourceId, true));
        }
    }
    // During construction the constructor computes the visible resources itself afterwards.
    if (creating_) return;
    std::set<int> listed;
    for (const auto& u : users)
        listed.insert(u.resourceId);
    // The user's own resource is always visible, even when it is not in the list.
    listed.insert(context_.userNr);
    storage_->setVisibleResources(listed);
    storage_->Reload();
    refresh();
}

void TSchedulerMainForm::ComputeVisibleResources() {
    // Collects the ticked groups and every listed user with its tick, so the storage also knows
    // who was unticked.
    QList<int> groups;
    for (int row = 0; row < JvgCheckListBox2->count(); ++row)
        if (JvgCheckListBox2->item(row)->checkState() == Qt::Checked)
            groups << JvgCheckListBox2->item(row)->data(Qt::UserRole).toInt();
    QMap<int, bool> users;
    for (int row = 0; row < JvgCheckListBox1->count(); ++row)
        users.insert(JvgCheckListBox1->item(row)->data(Qt::UserRole).toInt(),
                     JvgCheckListBox1->item(row)->checkState() == Qt::Checked);
    // On a failure the message is shown and the view is refreshed with whatever the storage holds.
    try {
        storage_->ComputeVisibleResources(groups, users);
        storage_->Reload();
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
    }
    refresh();
}

// A known resource uses its stored colour or else the palette's window colours; an unknown id
// falls back to the highlight colours.
QColor TSchedulerMainForm::resourceColor(int resourceId, bool text) const {
    for (const Resource& r : resources_) {
        if (r.id != resourceId) continue;
        const auto value = text ? r.textColor : r.color;
        if (value) return fromBgr(*value);
        return palette().color(text ? QPalette::WindowText : QPalette::Window);
    }
    return palette().color(text ? QPalette::HighlightedText : QPalette::Highlight);
}

void TSchedulerMainForm::Standard() {
    showSevenDays(StandardFirstDay(QDate::currentDate()));
}

void TSchedulerMainForm::showSevenDays(const QDate& first) {
    // Seven days are shown as a day view, not as a week; moveBy then steps by the seven-day span.
    kind_ = SchedulerViewKind::Day;
    firstShown_ = first;
    QList<QDate> days;
    for (int i = 0; i < 7; ++i)
        days << first.addDays(i);
    Scheduler->setView(kind_, days);
    refresh();
}

void TSchedulerMainForm::showView(SchedulerViewKind kind, const QDate& day) {
    kind_ = kind;
    // An invalid date stands for today.
    const QDate target = day.isValid() ? day : QDate::currentDate();
    QList<QDate> days = ViewDays(kind, target);
    // The day view shows only the target day, whatever ViewDays gives.
    if (kind == SchedulerViewKind::Day) days = {target};
    if (kind == SchedulerViewKind::Week && weekHidesWeekend_)
        days = ViewDays(SchedulerViewKind::WorkWeek, target);
    // The month view remembers the target day itself; the others remember their first shown day.
    firstShown_ = kind == SchedulerViewKind::Month ? target : days.first();
    Scheduler->setView(kind, days);
    refresh();
}

void TSchedulerMainForm::moveBy(int direction) {
    const QList<QDate> days = Scheduler->days();
    if (days.isEmpty()) return;
    if (kind_ == SchedulerViewKind::Month) {
        // Moves from the first of the remembered month: firstShown_ 31 January and direction 1
        // give 1 February.
        showView(kind_, QDate(firstShown_.year(), firstShown_.month(), 1).addMonths(direction));
        return;
    }
    // the week views move by whole weeks, also when they leave out the weekend
    const bool weeks = kind_ == SchedulerViewKind::Week || kind_ == SchedulerViewKind::WorkWeek;
    // A work week Monday to Friday spans 5 days but moves 7, to the next Monday to Friday; a
    // three-day day view moves 3.
    const qint64 n = weeks ? 7 : days.first().daysTo(days.last()) + 1;
    QList<QDate> moved;
    for (const QDate& d : days)
        moved << d.addDays(direction * n);
    firstShown_ = moved.first();
    Scheduler->setView(kind_, moved);
    refresh();
}

void TSchedulerMainForm::goToDate() {
    const QList<QDate> days = Scheduler->days();
    // In the month view the remembered day is offered, otherwise the first shown day.
    const QDate first = kind_ == SchedulerViewKind::Month || days.isEmpty() ? firstShown_ : days.first();
    TfmGoToDateForm2 dialog(first, kind_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    showView(dialog.kind(), dialog.date());
}

std::vector<PrintItem> TSchedulerMainForm::printItems(const QList<QDate>& days) const {
    std::vector<PrintItem> items;
    if (days.isEmpty()) return items;
    // The range is widened to whole weeks, Monday to the Monday after: shown days Wednesday 10th
    // to Thursday 11th give 8th (10 + 1 - 3) to 15th (11 + 8 - 4).
    const QDate from = days.first().addDays(1 - days.first().dayOfWeek());
    const QDate to = days.last().addDays(8 - days.last().dayOfWeek());
    for (const ShownEvent& s :
         ShownEvents(storage_->appointments(), QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)))) {
        const Appointment& a = *s.appointment;
        PrintItem item;
        item.start = s.start;
        item.finish = s.finish;
        // An occurrence takes all-day from its series.
        item.allDay = (s.series ? *s.series : a).allDay();
        item.text = EventDisplayText(s.start, s.finish, item.allDay, a.caption);
        for (int id : a.resources) {
            // A resource missing from resources_ is printed by its number.
            QString name = QString::number(id);
            for (const Resource& r : resources_)
                if (r.id == id) name = r.name;
            item.persons << name;
        }
        items.push_back(std::move(item));
    }
    return items;
}

void TSchedulerMainForm::printCalendar(PrintStyle style) {
    const QList<QDate> days = Scheduler->days();
    const std::vector<PrintItem> items = printItems(days);
    ui::ShowPrintPreview(
        QStringLiteral("Kalender"), SetUpCalendarPage,
        [&](QPrinter& printer) { return PaintCalendar(printer, style, days, items); }, this);
}

void TSchedulerMainForm::refresh() {
    const QList<QDate> days = Scheduler->days();
    if (days.isEmpty()) return;
    DateNavigator1->showRange(days);
    // Takes the half-open range from midnight of the first day to midnight after the last day.
    shown_ = ShownEvents(storage_->appointments(), QDateTime(days.first(), QTime(0, 0)),
                         QDateTime(days.last().addDays(1), QTime(0, 0)));
    std::vector<SchedulerView::Event> events;
    events.reserve(shown_.size());
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const ShownEvent& s = shown_[i];
        const Appointment& a = *s.appointment;
        // An occurrence takes its look, all-day and label from its series.
        const Appointment& look = s.series ? *s.series : a;
        const auto [background, textColor] = eventColors(a);
        SchedulerView::Event e;
        // The key is the index into shown_ and is only valid until the next refresh.
        e.key = int(i);
        e.start = s.start;
        e.finish = s.finish;
        e.allDay = look.allDay();
        e.text = EventDisplayText(s.start, s.finish, e.allDay, a.caption);
        e.hint = EventHintText(a.resources, a.caption, a.location, a.message, resources_);
        e.background = background;
        e.textColor = textColor;
        // NoLabelColor means the event has no label.
        if (look.labelColor != NoLabelColor) e.label = fromBgr(look.labelColor);
        events.push_back(std::move(e));
    }
    Scheduler->setEvents(std::move(events));
    updateStatus();
    // TFormTermine listens to this signal and refills its list.
    emit appointmentsChanged();
}

void TSchedulerMainForm::updateStatus() {
    const int count = int(storage_->appointments().size());
    // The label is only rewritten when the number of appointments has changed.
    if (count == shownCount_) return;
    shownCount_ = count;
    StatusText->setText(QStringLiteral("Kalender enthält %1 Einträge").arg(count));
}

const ShownEvent* TSchedulerMainForm::shownEvent(int key) const {
    // A negative or out-of-range key gives null.
    return key >= 0 && std::size_t(key) < shown_.size() ? &shown_[key] : nullptr;
}

void TSchedulerMainForm::showAppointment(const Appointment& appointment, const QDateTime& start) {
    if (isMinimized()) showNormal();
    if (!isVisible()) show();
    const QDate day = start.date();
    // The view only jumps when the day is not among the shown days.
    if (!Scheduler->days().contains(day))
        showView(kind_ == SchedulerViewKind::Day ? SchedulerViewKind::Day : kind_, day);
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const ShownEvent& s = shown_[i];
        // For a plain occurrence the series row is compared, since the occurrence has no row of
        // its own.
        const Appointment* row = s.series && s.type == EventType::Occurrence ? s.series : s.appointment;
        // Id and start must both match, so the right occurrence of a series is selected.
        if (row->id == appointment.id && s.start == start) {
            Scheduler->setSelectedKey(int(i));
            Scheduler->scrollTo(start.time());
            return;
        }
    }
}

void TSchedulerMainForm::CheckReminders() {
    if (!config_.reminders) return;
    // The pop-up is made on first use and kept as a child of the window.
    if (!reminders_) {
        reminders_ = new TFormReminders(*storage_, this);
        connect(reminders_, &TFormReminders::openRequested, this, [this](int id, const QDateTime& start) {
            // The id is looked up again; nothing opens when it is no longer in the storage.
            if (const Appointment* a = storage_->find(id)) editAppointment(Appointment(*a), start);
        });
    }
    reminders_->ShowDue(QDateTime::currentDateTime());
}

void TSchedulerMainForm::editAppointment(const Appointment& appointment, const QDateTime& start) {
    showAppointment(appointment, start);
    // The selection set by showAppointment is used; when no event matched, the id check below
    // keeps another event from opening.
    const ShownEvent* event = shownEvent(Scheduler->selectedKey());
    if (!event) return;
    const Appointment* row =
        event->series && event->type == EventType::Occurrence ? event->series : event->appointment;
    if (row->id == appointment.id) openEditor(Scheduler->selectedKey());
}

QPair<QColor, QColor> TSchedulerMainForm::eventColors(const Appointment& appointment) const {
    // An event styled as a resource uses that resource's colours; any other style gets a fixed
    // background with the palette's text colour.
    const EventStyle style = StyleOfEvent(appointment.resources, false, context_.userNr, resources_);
    if (style.kind == EventStyle::OfResource)
        return {resourceColor(style.resourceId, false), resourceColor(style.resourceId, true)};
    return {QColor(192, 192, 0), palette().color(QPalette::WindowText)};
}

void TSchedulerMainForm::dropEvent(int key, const std::optional<QDateTime>& newStart,
                                   const std::optional<int>& resourceId) {
    const ShownEvent* event = shownEvent(key);
    if (!event) return;
    std::optional<ResourceChange> change;
    // A drop onto a user moves the appointment from the own user to that resource.
    if (resourceId) change = ResourceChange{context_.userNr, *resourceId};
    Appointment row = MovedAppointment(*event, newStart, change);
    // An occurrence becomes a changed row of its own and is inserted; anything else is updated.
    const bool insert = event->type == EventType::Occurrence;
    // The view shows the move at once; the write follows when the drop is over.
    if (newStart) {
        std::vector<SchedulerView::Event> events = Scheduler->events();
        for (auto& e : events)
            if (e.key == key) {
                // The duration is kept: 10:00 to 10:45 dropped at 14:00 becomes 14:00 to 14:45.
                e.finish = newStart->addSecs(e.start.secsTo(e.finish));
                e.start = *newStart;
            }
        Scheduler->setEvents(std::move(events));
    }
    // busy_ is set before the deferred write so a load arriving meanwhile is dropped; writeMoved
    // clears it again.
    busy_ = true;
    QTimer::singleShot(0, this, [this, row, insert] { writeMoved(row, insert); });
}

void TSchedulerMainForm::writeMoved(Appointment row, bool insert) {
    try {
        if (insert)
            storage_->Insert(row); // a refusal warns and reloads: the move is undone
        else
            storage_->Update(row);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        // A failing reload is ignored; refresh then shows whatever the storage still holds.
        try {
            storage_->Reload();
        } catch (const std::exception&) {
        }
    }
    busy_ = false;
    refresh();
}

bool TSchedulerMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == JvgCheckListBox1->viewport()) {
        const QString mime = QString::fromLatin1(SchedulerView::kEventMimeType);
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            // A drag is only accepted with the event's MIME format and over a user; either way the
            // event is consumed.
            const QListWidgetItem* item = JvgCheckListBox1->itemAt(drag->position().toPoint());
            if (drag->mimeData()->hasFormat(mime) && item) {
                drag->acceptProposedAction();
                return true;
            }
            drag->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QListWidgetItem* item = JvgCheckListBox1->itemAt(drop->position().toPoint());
            // Returning false leaves any other drop to the list widget.
            if (!drop->mimeData()->hasFormat(mime) || !item) return false;
            drop->acceptProposedAction();
            // The MIME data holds the event key as text; the user item's data is the resource id.
            dropEvent(drop->mimeData()->data(mime).toInt(), std::nullopt, item->data(Qt::UserRole).toInt());
            return true;
        }
    }
    if (watched == anchor_ && event->type() == QEvent::Move) followAnchor(*static_cast<QMoveEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

bool TSchedulerMainForm::event(QEvent* event) {
    // The move filter goes along to the new parent.
    if (event->type() == QEvent::ParentChange) {
        if (anchor_) anchor_->removeEventFilter(this);
        anchor_ = parentWidget();
        if (anchor_) anchor_->installEventFilter(this);
    }
    return QMainWindow::event(event);
}

// Sitting against the main window, the window moves along with it.
void TSchedulerMainForm::followAnchor(const QMoveEvent& event) {
    // by is how far the parent has just moved.
    const QPoint by = event.pos() - event.oldPos();
    if (by.isNull() || !isWindow() || !isVisible() || !anchor_->isVisible()) return;
    // The parent's old frame is found by moving it back by by; the window follows only when it sat
    // beside that frame.
    if (!SitsBeside(frameGeometry(), anchor_->frameGeometry().translated(-by))) return;
    // snapping_ keeps moveEvent from snapping again during this move.
    snapping_ = true;
    move(pos() + by);
    snapping_ = false;
}

EditorSetup TSchedulerMainForm::editorSetup() {
    EditorSetup setup;
    setup.newAppointmentsFree = config_.newAppointmentsFree;
    setup.reminders = config_.reminders;
    std::set<int> visible;
    QList<GroupEntry> groups;
    // Groups and visible users are read quietly; an empty result just offers less.
    runOperation(IBTransactionWindow, Failure::quiet(), [&] {
        groups = calendar::FillGroupChooser(IBTransactionWindow, context_.groupNr);
        visible = UsersVisibleTo(IBTransactionWindow, context_.groupNr);
    });
    runOperation(IBTransactionWindow, Failure::report(kReadFailed),
                 [&] { setup.groupOfUser = GroupOfCalendarUsers(IBTransactionWindow); });
    for (const auto& g : groups)
        setup.groups.append({g.name, g.nr});
    setup.offered = OfferedResources(resources_, visible, context_.userNr);
    // The function reads the database each time it is called, through this window's transaction.
    setup.usersOfGroup = [this](int group) {
        std::set<int> users;
        runOperation(IBTransactionWindow, Failure::report(kReadFailed), [&] {
            users = group == kAllGroups ? UsersVisibleTo(IBTransactionWindow, context_.groupNr)
                                        : UsersOfGroup(IBTransactionWindow, group);
        });
        return users;
    };
    return setup;
}

void TSchedulerMainForm::openEditor(int key) {
    const ShownEvent* event = shownEvent(key);
    if (!event) return;
    const bool occurrence = event->type == EventType::Occurrence;
    // An occurrence is edited as a row built from its series at the occurrence's time.
    Appointment source =
        occurrence ? MovedAppointment(*event, std::nullopt, std::nullopt) : *event->appointment;
    const Appointment& checked = occurrence ? *event->series : *event->appointment;
    // For an occurrence the series' version is checked, since the occurrence has no row yet.
    if (!storage_->CheckAppointmentVersion(checked)) {
        storage_->Reload(); // changed elsewhere: the user sees the reloaded calendar
        refresh();
        return;
    }
    // busy_ stays set while the editor is open, so loads are dropped.
    busy_ = true;
    TEventEditorForm editor(source, false, editorSetup(), this);
    editor.setSave([this, occurrence](Appointment& row) { return storeEdited(*storage_, row, occurrence); });
    // The editor only returns DeleteResult; the question and deletion happen in deleteEvent.
    if (editor.exec() == TEventEditorForm::DeleteResult) deleteEvent(*event);
    busy_ = false;
    refresh();
}

void TSchedulerMainForm::newAppointment(const QDateTime& start, bool allDay, bool recurring) {
    Appointment a;
    a.start = allDay ? QDateTime(start.date(), QTime(0, 0)) : start;
    // All-day runs from midnight to the next midnight, otherwise 30 minutes: 14:10 gives 14:10 to
    // 14:40.
    a.finish = allDay ? a.start.addDays(1) : a.start.addSecs(30 * 60);
    if (allDay) a.options |= AllDayOption;
    a.resources = {context_.userNr};
    if (recurring) {
        a.type = EventType::Series;
        RecurrenceInfo info;
        info.kind = RecurrenceKind::Weekly;
        info.dayType = DayType::Day;
        // A new series repeats weekly on its start's weekday.
        info.weekDays = WeekDayBitOf(a.start.date().dayOfWeek());
        info.startDate = a.start.date();
        a.recurrence = info;
    }
    busy_ = true;
    TEventEditorForm editor(a, true, editorSetup(), this);
    editor.setSave([this](Appointment& row) { return storeEdited(*storage_, row, true); });
    editor.exec();
    busy_ = false;
    refresh();
}

void TSchedulerMainForm::deleteEvent(const ShownEvent& event) {
    if (!Messages::ask(QStringLiteral("Wollen Sie den Termin löschen?"))) return;
    try {
        // An already changed occurrence is updated to Removed; a plain occurrence gets a new
        // Removed row; a single appointment is deleted.
        if (event.series) {
            // one occurrence of a series goes: it becomes a removed occurrence
            Appointment removed = event.type == EventType::Changed
                                      ? *event.appointment
                                      : MovedAppointment(event, std::nullopt, std::nullopt);
            removed.type = EventType::Removed;
            if (event.type == EventType::Changed)
                storage_->Update(removed);
            else
                storage_->Insert(removed);
        } else {
            storage_->Delete(*event.appointment);
        }
    } catch (const std::exception& error) {
        Messages::error(QString::fromUtf8(error.what()));
    }
    refresh();
}

void TSchedulerMainForm::contextMenu(const QPoint& globalPos, int key, const QDateTime& at) {
    QMenu menu(this);
    // Without a time under the cursor, new appointments start today at 09:00.
    const QDateTime when = at.isValid() ? at : QDateTime(QDate::currentDate(), QTime(9, 0));
    if (key >= 0) {
        // The key is resolved only when the entry is chosen.
        menu.addAction(QStringLiteral("Öffnen"), this, [this, key] { openEditor(key); });
        menu.addAction(QStringLiteral("Löschen"), this, [this, key] {
            if (const ShownEvent* e = shownEvent(key)) deleteEvent(*e);
        });
    } else {
        menu.addAction(QStringLiteral("Neuer Termin"), this,
                       [this, when] { newAppointment(when, false, false); });
        menu.addAction(QStringLiteral("Neuer ganztägiger Termin"), this,
                       [this, when] { newAppointment(when, true, false); });
        menu.addAction(QStringLiteral("Neuer Serientermin"), this,
                       [this, when] { newAppointment(when, false, true); });
        menu.addAction(QStringLiteral("Heute"), this, [this] { showView(kind_, QDate::currentDate()); });
        menu.addAction(QStringLiteral("Gehe zu Tag"), this, &TSchedulerMainForm::goToDate);
        menu.addAction(QStringLiteral("Gehe zu diesem Tag"), this,
                       [this, when] { showView(SchedulerViewKind::Day, when.date()); });
    }
    menu.exec(globalPos);
}

// Moved close beside the main window (its owner), the window jumps against its edge, as far as the
// window system lets a program place its windows.
void TSchedulerMainForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    QWidget* anchor = parentWidget();
    // snapping_ stops the move() below from snapping again.
    if (snapping_ || !isWindow() || !anchor || !anchor->isVisible()) return;
    const QRect frame = frameGeometry();
    const QPoint to = SnapBeside(frame, anchor->frameGeometry());
    // Already in place: no move.
    if (to == frame.topLeft()) return;
    snapping_ = true;
    move(to);
    snapping_ = false;
}

void TSchedulerMainForm::closeEvent(QCloseEvent* event) {
    // Closing only hides the window; it and its state stay.
    event->ignore();
    hide();
}

} // namespace hx::calendar
