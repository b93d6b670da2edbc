#pragma once

#include "AppointmentRules.h"
#include "CalendarModel.h"

#include <QDialog>
#include <QMap>
#include <functional>
#include <set>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace hx::calendar {

// What the editor needs besides the appointment: the offered resources, the groups of "Gruppen:"
// with a way to read a group's users, and the users' groups.
struct EditorSetup {
    std::vector<OfferedResource> offered;
    QList<QPair<QString, int>> groups;              // "Gruppen:" entries after "Alle"
    std::function<std::set<int>(int)> usersOfGroup; // kAllGroups: the users the own group sees
    QMap<int, int> groupOfUser;
    bool newAppointmentsFree = false;
    bool reminders = true;
};

// The appointment editor: subject, place, times, all-day, state, resources with the choice by
// group, note. Refuses "Privat" together with others.
class TEventEditorForm : public QDialog {
    Q_OBJECT
public:
    TEventEditorForm(const Appointment& appointment, bool isNew, EditorSetup setup,
                     QWidget* parent = nullptr);
    // The dialog's result of "&Löschen" (the caller asks and deletes).
    static constexpr int DeleteResult = 2;

    // The appointment as edited (valid after accept).
    Appointment appointment() const;
    // Stores the edited appointment on "&OK"; when it gives false (the message shown), the
    // dialog stays open with the input.
    void setSave(std::function<bool(Appointment&)> save) { save_ = std::move(save); }

    QLineEdit* teSubject;
    QLineEdit* teLocation;
    QDateEdit* deStart;
    QTimeEdit* teStart;
    QDateEdit* deEnd;
    QTimeEdit* teEnd;
    QCheckBox* cbAllDayEvent;
    QComboBox* cbShowTimeAs;
    QListWidget* cbResourceGroups;
    QListWidget* cbResources;
    QPlainTextEdit* meMessage;
    QCheckBox* cbReminder;
    QPushButton* btnRecurrence; // "&Wiederholung": the recurrence dialog
    QPushButton* btnDelete;     // "&Löschen"

    std::set<int> tickedResources() const;
    // Ticks or unticks a "Gruppen:" entry as a click does.
    void toggleGroup(int row);
    void done(int result) override;

private:
    void editRecurrence();

    Appointment appointment_;
    EditorSetup setup_;
    std::function<bool(Appointment&)> save_;
};

} // namespace hx::calendar
