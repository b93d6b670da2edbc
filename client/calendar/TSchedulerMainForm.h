#pragma once

#include "AppointmentLoader.h"
#include "CalendarStorage.h"
#include "Credentials.h"
#include "SchedulerEvents.h"
#include "SchedulerPrint.h"
#include "SchedulerQueries.h"
#include "SchedulerView.h"
#include "TEventEditorForm.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMoveEvent;

namespace hx::calendar {

class DateNavigator;
class TFormReminders;

// Who uses the calendar and where its database is.
struct CalendarContext {
    int userNr = 0;
    std::optional<int> groupNr;
    QString databasePath;
    DbCredentials credentials;
    bool startLoader = true; // the background reload every 30 seconds
};

// The calendar window: the scheduler with its views, the choice of whose appointments are shown
// (group chooser, user list, group box "Gruppen"), navigation, and the write-through of what the
// user drags and drops. Created once after login; closing hides it.
class TSchedulerMainForm : public QMainWindow {
    Q_OBJECT
public:
    TSchedulerMainForm(client::TDM1& dm, CalendarContext context, QWidget* parent = nullptr);
    ~TSchedulerMainForm() override;

    CalendarStorage& storage() { return *storage_; }
    SchedulerView* Scheduler;
    QComboBox* cbGroups;
    QListWidget* JvgCheckListBox1; // users
    QListWidget* JvgCheckListBox2; // groups "Gruppen"
    QLabel* StatusText;
    DateNavigator* DateNavigator1;

    void Standard();
    // The day view over seven days from the first.
    void showSevenDays(const QDate& first);
    void showView(SchedulerViewKind kind, const QDate& day);
    void moveBy(int direction);
    // "Gehe zu Tag": asks for a date and the view to show it in.
    void goToDate();
    // "Drucken": the print preview of the shown days in the weekly or daily style.
    void printCalendar(PrintStyle style);
    std::vector<PrintItem> printItems(const QList<QDate>& days) const;
    // Shows the appointments again from the storage's memory.
    void refresh();
    // The shown event of a key of the view.
    const ShownEvent* shownEvent(int key) const;
    // Brings a day into view and selects the appointment (or its occurrence) there.
    void showAppointment(const Appointment& appointment, const QDateTime& start);
    // Writes a dropped event: a new start, another resource; the view shows the move at once.
    void dropEvent(int key, const std::optional<QDateTime>& newStart, const std::optional<int>& resourceId);
    void ComputeVisibleResources();
    // Shows the appointment (or its occurrence at start) and opens it in the editor.
    void editAppointment(const Appointment& appointment, const QDateTime& start);
    const std::vector<Resource>& resources() const { return resources_; }
    // Pops up the user's due reminders (when reminders are switched on); runs after every load.
    void CheckReminders();
    TFormReminders* reminderWindow() const { return reminders_; }
    // Background and text colour of the appointment as the views draw it.
    QPair<QColor, QColor> eventColors(const Appointment& appointment) const;

signals:
    void appointmentsChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildMenus();
    void buildOptionsMenu();
    void fillGroupChooser();
    void fillGroupBox();
    void FillUserList(int groupNr);
    void openEditor(int key);
    EditorSetup editorSetup();
    void newAppointment(const QDateTime& start, bool allDay, bool recurring);
    void writeMoved(Appointment row, bool insert);
    // Asks and deletes a plain appointment, or removes one occurrence of a series.
    void deleteEvent(const ShownEvent& event);
    void contextMenu(const QPoint& globalPos, int key, const QDateTime& at);
    QColor resourceColor(int resourceId, bool text) const;
    void updateStatus();
    void followAnchor(const QMoveEvent& event);

    client::TDM1& dm_;
    CalendarContext context_;
    db::Transaction IBTransactionWindow;
    std::unique_ptr<CalendarStorage> storage_;
    std::unique_ptr<AppointmentLoader> loader_;
    std::vector<Resource> resources_;
    std::vector<ShownEvent> shown_;
    CalendarConfig config_;
    WorkingHours hours_;
    QDate firstShown_;
    SchedulerViewKind kind_ = SchedulerViewKind::Day;
    bool weekHidesWeekend_ = false;
    bool busy_ = false;
    bool snapping_ = false;
    QPointer<QWidget> anchor_; // the main window the window snaps to and moves along with
    bool creating_ = true;
    int shownCount_ = -1;
    QTimer Timer1;
    TFormReminders* reminders_ = nullptr;
};

} // namespace hx::calendar
