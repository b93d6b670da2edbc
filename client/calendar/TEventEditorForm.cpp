/*
 * Modal dialog that edits a copy of an Appointment, with form fields built from that copy and from
 * EditorSetup (groups, offered resources, group lookups, reminder and free defaults). The
 * recurrence button changes the copy's pattern at once through TRecurrenceForm. The other fields
 * are copied back only in done() when OK passes its checks, after which an optional save_ callback
 * can keep the dialog open. Delete closes with DeleteResult without copying anything, and the
 * caller reads the outcome through appointment().
 */
#include "TEventEditorForm.h"

#include "Messages.h"
#include "SchedulerQueries.h"
#include "TRecurrenceForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace hx::calendar {

TEventEditorForm::TEventEditorForm(const Appointment& appointment, bool isNew, EditorSetup setup,
                                   QWidget* parent)
    : QDialog(parent), appointment_(appointment), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("TEventEditorForm"));
    setWindowTitle(isNew ? QStringLiteral("Neuer Termin")
                         : QStringLiteral("Termin - ") + appointment.caption);
    auto* form = new QFormLayout(this);
    teSubject = new QLineEdit(appointment.caption, this);
    teLocation = new QLineEdit(appointment.location, this);
    form->addRow(QStringLiteral("&Betreff:"), teSubject);
    form->addRow(QStringLiteral("&Ort:"), teLocation);
    auto timeRow = [&](QDateEdit*& date, QTimeEdit*& time, const QDateTime& value) {
        auto* row = new QHBoxLayout;
        date = new QDateEdit(value.date(), this);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setCalendarPopup(true);
        time = new QTimeEdit(value.time(), this);
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        row->addWidget(date);
        row->addWidget(time);
        return row;
    };
    form->addRow(QStringLiteral("S&tartzeit:"), timeRow(deStart, teStart, appointment.start));
    form->addRow(
        QStringLiteral("&Endzeit:"),
        timeRow(deEnd, teEnd, appointment.allDay() ? appointment.finish.addDays(-1) : appointment.finish));
    cbAllDayEvent = new QCheckBox(QStringLiteral("g&anztägiges Ereignis"), this);
    cbAllDayEvent->setChecked(appointment.allDay());
    form->addRow(QString(), cbAllDayEvent);
    cbReminder = new QCheckBox(QStringLiteral("Erinnerung:"), this);
    cbReminder->setChecked(appointment.reminderOn());
    cbReminder->setVisible(setup_.reminders);
    form->addRow(QString(), cbReminder);
    cbShowTimeAs = new QComboBox(this);
    // States 0 to 3 are added in order so that the combo index equals the AppointmentState value
    // that done() reads back.
    for (int s = 0; s <= 3; ++s)
        cbShowTimeAs->addItem(StateText(AppointmentState(s)));
    cbShowTimeAs->setCurrentIndex(int(InitialState(isNew, appointment.state, setup_.newAppointmentsFree)));
    form->addRow(QStringLiteral("&zeige Zeit als:"), cbShowTimeAs);

    cbResourceGroups = new QListWidget(this);
    cbResourceGroups->setObjectName(QStringLiteral("cbResourceGroups"));
    auto addGroup = [&](const QString& name, int nr) {
        auto* item = new QListWidgetItem(name, cbResourceGroups);
        item->setData(Qt::UserRole, nr);
        // Group rows are not user-checkable, so Qt never toggles them; toggleGroup flips them on
        // itemClicked.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    };
    // "Alle" is row 0; the pre-tick loop below starts at row 1, so it is never pre-ticked.
    addGroup(QStringLiteral("Alle"), kAllGroups);
    for (const auto& g : setup_.groups)
        addGroup(g.first, g.second);
    cbResourceGroups->setMaximumHeight(90);
    form->addRow(QStringLiteral("Gruppen:"), cbResourceGroups);

    cbResources = new QListWidget(this);
    cbResources->setObjectName(QStringLiteral("cbResources"));
    std::set<int> ticked;
    for (const OfferedResource& r : setup_.offered) {
        auto* item = new QListWidgetItem(r.name, cbResources);
        item->setData(Qt::UserRole, r.id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool on = appointment.resources.contains(r.id);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        if (on) ticked.insert(r.id);
    }
    // Groups are pre-ticked when one of the ticked resources belongs to them, as looked up in
    // groupOfUser.
    const std::set<int> groups = GroupsOfResources(ticked, setup_.groupOfUser);
    for (int row = 1; row < cbResourceGroups->count(); ++row)
        if (groups.count(cbResourceGroups->item(row)->data(Qt::UserRole).toInt()))
            cbResourceGroups->item(row)->setCheckState(Qt::Checked);
    form->addRow(QStringLiteral("Ressourcen:"), cbResources);
    connect(cbResourceGroups, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { toggleGroup(cbResourceGroups->row(item)); });

    meMessage = new QPlainTextEdit(appointment.message, this);
    form->addRow(meMessage);

    // When a date edit is finished, its date is corrected against the other date and today.
    auto checkDate = [this](bool start) {
        const QDate today = QDate::currentDate();
        if (start)
            deStart->setDate(CorrectedStartDate(deStart->date(), deEnd->date(), today));
        else
            deEnd->setDate(CorrectedEndDate(deStart->date(), deEnd->date(), today));
    };
    connect(deStart, &QDateEdit::editingFinished, this, [checkDate] { checkDate(true); });
    connect(deEnd, &QDateEdit::editingFinished, this, [checkDate] { checkDate(false); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Abbrechen"));
    btnRecurrence = buttons->addButton(QStringLiteral("&Wiederholung"), QDialogButtonBox::ActionRole);
    btnRecurrence->setObjectName(QStringLiteral("btnRecurrence"));
    btnRecurrence->setEnabled(!appointment.isException()); // an occurrence has no pattern of its own
    connect(btnRecurrence, &QPushButton::clicked, this, &TEventEditorForm::editRecurrence);
    btnDelete = buttons->addButton(QStringLiteral("&Löschen"), QDialogButtonBox::DestructiveRole);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setEnabled(!isNew);
    // Passes DeleteResult through the overridden done(); because it is not Accepted, no checks run
    // and no fields are copied.
    connect(btnDelete, &QPushButton::clicked, this, [this] { QDialog::done(DeleteResult); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void TEventEditorForm::editRecurrence() {
    const bool isSeries = appointment_.type == EventType::Series;
    // A plain appointment opens the dialog with no pattern, so the choice is derived from the
    // start date alone.
    TRecurrenceForm dialog(
        ChoiceForRecurrence(isSeries ? appointment_.recurrence : std::nullopt, deStart->date()), isSeries,
        this);
    const int result = dialog.exec();
    // OK makes the copy a series; RemoveSeries makes it plain; any other result leaves it
    // unchanged.
    if (result == QDialog::Accepted) {
        appointment_.type = EventType::Series;
        appointment_.recurrence = RecurrenceFromChoice(dialog.choice(), deStart->date());
    } else if (result == TRecurrenceForm::RemoveSeries) {
        appointment_.type = EventType::Plain;
        appointment_.recurrence.reset();
    }
}

std::set<int> TEventEditorForm::tickedResources() const {
    std::set<int> ticked;
    for (int row = 0; row < cbResources->count(); ++row)
        if (cbResources->item(row)->checkState() == Qt::Checked)
            ticked.insert(cbResources->item(row)->data(Qt::UserRole).toInt());
    return ticked;
}

void TEventEditorForm::toggleGroup(int row) {
    QListWidgetItem* group = cbResourceGroups->item(row);
    // Without a usersOfGroup lookup, clicks on group rows do nothing.
    if (!group || !setup_.usersOfGroup) return;
    const bool tick = group->checkState() != Qt::Checked;
    group->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    QMap<int, bool> ticks;
    for (int r = 0; r < cbResources->count(); ++r)
        ticks.insert(cbResources->item(r)->data(Qt::UserRole).toInt(),
                     cbResources->item(r)->checkState() == Qt::Checked);
    // The current ticks, keyed by resource id, are changed for the group's users and then written
    // back. "Alle" asks usersOfGroup for kAllGroups.
    ApplyGroupTick(ticks, setup_.usersOfGroup(group->data(Qt::UserRole).toInt()), tick);
    for (int r = 0; r < cbResources->count(); ++r)
        cbResources->item(r)->setCheckState(
            ticks.value(cbResources->item(r)->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
}

void TEventEditorForm::done(int result) {
    if (result == QDialog::Accepted) {
        // Failed checks warn and return without calling QDialog::done, so the dialog stays open.
        if (MixesPrivateWithOthers(tickedResources())) {
            Messages::warn(MixedPrivateText());
            return;
        }
        const QDateTime start(deStart->date(), cbAllDayEvent->isChecked() ? QTime(0, 0) : teStart->time());
        QDateTime finish(deEnd->date(), cbAllDayEvent->isChecked() ? QTime(0, 0) : teEnd->time());
        // An all-day from the 5th to the 5th becomes 00:00 on the 5th to 00:00 on the 6th. A
        // finish equal to the start passes, since only an earlier finish is rejected.
        if (cbAllDayEvent->isChecked()) finish = finish.addDays(1);
        if (finish < start) {
            Messages::warn(QStringLiteral("Das Enddatum liegt vor dem Startdatum."));
            return;
        }
        appointment_.caption = teSubject->text();
        appointment_.location = teLocation->text();
        appointment_.message = meMessage->toPlainText();
        appointment_.start = start;
        appointment_.finish = finish;
        // Only the all-day and reminder bits are replaced; all other option bits are kept.
        appointment_.options = (appointment_.options & ~(AllDayOption | ReminderOption)) |
                               (cbAllDayEvent->isChecked() ? AllDayOption : 0) |
                               (cbReminder->isChecked() ? ReminderOption : 0);
        appointment_.state = AppointmentState(cbShowTimeAs->currentIndex());
        appointment_.resources =
            ResourcesAfterEditing(appointment_.resources, setup_.offered, tickedResources());
        // The series start date follows the edited start date.
        if (appointment_.recurrence) appointment_.recurrence->startDate = start.date();
        // When save_ refuses, the dialog stays open, but the copy already holds the edited values.
        if (save_ && !save_(appointment_)) return;
    }
    QDialog::done(result);
}

Appointment TEventEditorForm::appointment() const {
    return appointment_;
}

} // namespace hx::calendar
