/*
 * Builds the "go to day" dialog, which asks for a date and a scheduler view. The constructor
 * creates a date editor, a button that resets the editor to today, and a combo box with four views
 * in which the active one is selected. After the dialog closes, the caller reads the choice
 * through date() and kind(). Both read the widgets directly, so the dialog must still exist when
 * they are called.
 */
#include "TfmGoToDateForm2.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace hx::calendar {

TfmGoToDateForm2::TfmGoToDateForm2(const QDate& preset, SchedulerViewKind active, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TfmGoToDateForm2"));
    setWindowTitle(QStringLiteral("Gehe zu Tag"));
    auto* layout = new QGridLayout(this);
    // An invalid preset, such as a default-constructed QDate, falls back to the current date.
    DateEdit = new QDateEdit(preset.isValid() ? preset : QDate::currentDate(), this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setCalendarPopup(true);
    DateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    auto* today = new QPushButton(QStringLiteral("&Heute"), this);
    today->setObjectName(QStringLiteral("btnHeute"));
    connect(today, &QPushButton::clicked, this, [this] { DateEdit->setDate(QDate::currentDate()); });
    auto* dateLabel = new QLabel(QStringLiteral("&Datum:"), this);
    dateLabel->setBuddy(DateEdit);
    cbViews = new QComboBox(this);
    cbViews->setObjectName(QStringLiteral("cbViews"));
    // Each item stores its view kind as int item data. kind() casts that data back, so the order
    // of the items only affects what is displayed.
    cbViews->addItem(QStringLiteral("Tage-Kalender"), int(SchedulerViewKind::Day));
    cbViews->addItem(QStringLiteral("Wochen-Kalender"), int(SchedulerViewKind::Week));
    cbViews->addItem(QStringLiteral("Monats-Kalender"), int(SchedulerViewKind::Month));
    cbViews->addItem(QStringLiteral("Arbeitswoche-Kalender"), int(SchedulerViewKind::WorkWeek));
    // findData returns -1 when active is not one of the four listed kinds. std::max turns that
    // into index 0, so the day view is preselected in that case.
    cbViews->setCurrentIndex(std::max(0, cbViews->findData(int(active))));
    auto* viewLabel = new QLabel(QStringLiteral("&Zeige in:"), this);
    viewLabel->setBuddy(cbViews);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(dateLabel, 0, 0);
    layout->addWidget(DateEdit, 0, 1);
    layout->addWidget(today, 0, 2);
    layout->addWidget(viewLabel, 1, 0);
    layout->addWidget(cbViews, 1, 1, 1, 2);
    layout->addWidget(buttons, 2, 0, 1, 3);
    // The dialog is at least 336 by 90 pixels, or larger in either direction if the layout's size
    // hint needs it. It is fixed, so the user cannot resize it.
    setFixedSize(sizeHint().expandedTo(QSize(336, 90)));
}

QDate TfmGoToDateForm2::date() const {
    return DateEdit->date();
}

SchedulerViewKind TfmGoToDateForm2::kind() const {
    return SchedulerViewKind(cbViews->currentData().toInt());
}

} // namespace hx::calendar
