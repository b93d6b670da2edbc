#pragma once

#include "AppointmentRules.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;
class QStackedWidget;

namespace hx::calendar {

// "Terminserie": the pattern of a series (täglich, wöchentlich, monatlich, jährlich) and how it ends
// (nie, nach n Terminen, am Datum). "Serie entfernen" makes the appointment a single one again.
class TRecurrenceForm : public QDialog {
    Q_OBJECT
public:
    // The dialog's result besides Accepted and Rejected.
    static constexpr int RemoveSeries = 2;

    TRecurrenceForm(const RecurrenceChoice& choice, bool isSeries, QWidget* parent = nullptr);
    RecurrenceChoice choice() const;

    QButtonGroup* rgPattern; // ids: RecurrenceKind
    QSpinBox* seEvery[4];
    QCheckBox* cbWeekdaysOnly;
    QCheckBox* cbWeekDays[7]; // Monday .. Sunday
    QSpinBox* seMonthDay;
    QSpinBox* seYearDay;
    QComboBox* cbYearMonth;
    QButtonGroup* rgEnd; // ids: RecurrenceEnd
    QSpinBox* seCount;
    QDateEdit* deUntil;

private:
    QStackedWidget* pages_;
};

} // namespace hx::calendar
