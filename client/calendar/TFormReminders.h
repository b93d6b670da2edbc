#pragma once

#include "Reminders.h"

#include <QDialog>
#include <vector>

class QPushButton;
class QTableWidget;

namespace hx::calendar {

class CalendarStorage;

// The reminder pop-up: the logged-in user's due reminders with how long until they start.
// "Schließen" dismisses the chosen reminder, "Alle schließen" every one, for every workstation
// that shows the appointment (the other resources keep theirs); "Öffnen" leads into the editor.
class TFormReminders : public QDialog {
    Q_OBJECT
public:
    TFormReminders(CalendarStorage& storage, QWidget* parent);

    QTableWidget* ListReminders;
    QPushButton* btnDismiss;
    QPushButton* btnDismissAll;
    QPushButton* btnOpen;

    // Shows the user's due reminders at now: the window appears when there are any, and hides
    // when none are left.
    void ShowDue(const QDateTime& now);

signals:
    void openRequested(int appointmentId, const QDateTime& start);

private:
    struct Row {
        int appointmentId = 0;
        QDateTime start;
    };
    void dismiss(const std::vector<Row>& rows);

    CalendarStorage& storage_;
    std::vector<Row> rows_;
    QDateTime now_;
};

} // namespace hx::calendar
