#pragma once

#include "SchedulerGeometry.h"

#include <QDialog>

class QComboBox;
class QDateEdit;

namespace hx::calendar {

// "Gehe zu Tag": a date (preset to the first shown day) and the view to show it in.
class TfmGoToDateForm2 : public QDialog {
    Q_OBJECT
public:
    TfmGoToDateForm2(const QDate& preset, SchedulerViewKind active, QWidget* parent = nullptr);

    QDate date() const;
    SchedulerViewKind kind() const;

    QDateEdit* DateEdit;
    QComboBox* cbViews;
};

} // namespace hx::calendar
