/*
 * Shows the logged-in user's due reminders in a two-column table and lets the user dismiss one or
 * all of them, or ask for one to be opened. ShowDue asks DueReminders which reminders are due at
 * the given time, records each as appointment id plus occurrence start in rows_, in the same order
 * as the table rows, and hides or shows the window depending on whether any are left. The buttons
 * look rows_ up by the table's current row, so rows_ and the table must stay in step. dismiss
 * hands each appointment to the storage and then runs ShowDue again.
 */
#include "TFormReminders.h"

#include "CalendarStorage.h"
#include "Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

namespace hx::calendar {

TFormReminders::TFormReminders(CalendarStorage& storage, QWidget* parent)
    : QDialog(parent), storage_(storage) {
    setObjectName(QStringLiteral("TFormReminders"));
    setWindowTitle(QStringLiteral("Erinnerung"));
    // Keeps the pop-up above other windows whenever it appears.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(420, 220);
    auto* layout = new QVBoxLayout(this);
    ListReminders = new QTableWidget(0, 2, this);
    ListReminders->setObjectName(QStringLiteral("ListReminders"));
    ListReminders->setHorizontalHeaderLabels({QStringLiteral("Betreff"), QStringLiteral("Fällig in")});
    ListReminders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListReminders->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListReminders->setSelectionMode(QAbstractItemView::SingleSelection);
    ListReminders->verticalHeader()->hide();
    ListReminders->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(ListReminders);
    auto* buttons = new QHBoxLayout;
    btnDismissAll = new QPushButton(QStringLiteral("Alle schließen"), this);
    btnOpen = new QPushButton(QStringLiteral("Öffnen"), this);
    btnDismiss = new QPushButton(QStringLiteral("Schließen"), this);
    buttons->addWidget(btnDismissAll);
    buttons->addStretch();
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnDismiss);
    layout->addLayout(buttons);

    // rows_ goes in by reference; dismiss changes it only through its closing ShowDue, after its
    // loop has finished.
    connect(btnDismissAll, &QPushButton::clicked, this, [this] { dismiss(rows_); });
    connect(btnDismiss, &QPushButton::clicked, this, [this] {
        const int row = ListReminders->currentRow();
        // currentRow is -1 when no row is current, so nothing is dismissed then.
        if (row >= 0 && row < int(rows_.size())) dismiss({rows_[row]});
    });
    connect(btnOpen, &QPushButton::clicked, this, [this] {
        const int row = ListReminders->currentRow();
        if (row < 0 || row >= int(rows_.size())) return;
        // The occurrence start goes along with the id so that the receiver can pick the right
        // occurrence of a series.
        emit openRequested(rows_[row].appointmentId, rows_[row].start);
    });
}

void TFormReminders::ShowDue(const QDateTime& now) {
    now_ = now;
    rows_.clear();
    const std::vector<DueReminder> due = DueReminders(storage_.appointments(), storage_.userNr(), now);
    ListReminders->setRowCount(int(due.size()));
    for (int r = 0; r < int(due.size()); ++r) {
        const DueReminder& d = due[r];
        // An appointment without an id is recorded as 0, which storage_.find will later have to
        // resolve.
        rows_.push_back({d.appointment->id.value_or(0), d.start});
        ListReminders->setItem(r, 0, new QTableWidgetItem(d.appointment->caption));
        ListReminders->setItem(r, 1, new QTableWidgetItem(ReminderDueText(d.start, now)));
    }
    // With nothing due the window hides, also after the last reminder has been dismissed.
    if (rows_.empty()) {
        hide();
        return;
    }
    // Preselects the first row so that "Öffnen" and "Schließen" work without a click first.
    if (ListReminders->currentRow() < 0) ListReminders->selectRow(0);
    show();
    raise();
}

void TFormReminders::dismiss(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        const Appointment* appointment = storage_.find(row.appointmentId);
        // A row whose appointment is no longer in the storage is skipped.
        if (!appointment) continue;
        try {
            // A failed dismissal shows its message and the loop goes on with the next row.
            storage_.DismissSharedReminder(*appointment);
        } catch (const std::exception& e) {
            Messages::error(QString::fromUtf8(e.what()));
        }
    }
    // Reuses now_ from the last ShowDue, so the due set and the "Fällig in" texts are computed for
    // that same moment, not for the current clock.
    ShowDue(now_);
}

} // namespace hx::calendar
