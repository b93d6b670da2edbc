/*
 * Builds the series dialog from a RecurrenceChoice and reads the fields back into one through
 * choice(). The four pattern radio buttons get ids 0 to 3, which the code treats as RecurrenceKind
 * values and also uses as page indexes of a stacked widget; page k holds that kind's "every" spin
 * box and its extra fields. The end radio buttons carry RecurrenceEnd values as ids. Hidden pages
 * keep their values, and choice() reads every field but takes the "every" value only from the page
 * of the chosen kind. Besides Accepted and Rejected the dialog can end with RemoveSeries, whose
 * button is enabled only when isSeries is true.
 */
#include "TRecurrenceForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hx::calendar {

TRecurrenceForm::TRecurrenceForm(const RecurrenceChoice& choice, bool isSeries, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TRecurrenceForm"));
    setWindowTitle(QStringLiteral("Terminserie"));
    // Day and month names come from a fixed German locale, whatever the system locale is.
    const QLocale german(QLocale::German, QLocale::Germany);
    auto* layout = new QVBoxLayout(this);

    auto* patternBox = new QGroupBox(QStringLiteral("Serienmuster"), this);
    auto* patternLayout = new QHBoxLayout(patternBox);
    auto* kinds = new QVBoxLayout;
    rgPattern = new QButtonGroup(this);
    pages_ = new QStackedWidget(patternBox);
    const QString kindTexts[] = {QStringLiteral("&Täglich"), QStringLiteral("&Wöchentlich"),
                                 QStringLiteral("&Monatlich"), QStringLiteral("&Jährlich")};
    const QString unitTexts[] = {QStringLiteral("Tag(e)"), QStringLiteral("Woche(n)"),
                                 QStringLiteral("Monat(e)"), QStringLiteral("Jahr(e)")};
    // Button k and page k are made in one loop, so a button's id and its page's index are the same
    // number.
    for (int k = 0; k < 4; ++k) {
        auto* button = new QRadioButton(kindTexts[k], patternBox);
        rgPattern->addButton(button, k);
        kinds->addWidget(button);
        auto* page = new QWidget(pages_);
        auto* grid = new QGridLayout(page);
        grid->addWidget(new QLabel(QStringLiteral("Jede(n)"), page), 0, 0);
        seEvery[k] = new QSpinBox(page);
        seEvery[k]->setRange(1, 99);
        // Only the spin box of the chosen kind starts with choice.every; the others start at 1.
        seEvery[k]->setValue(k == int(choice.kind) ? choice.every : 1);
        grid->addWidget(seEvery[k], 0, 1);
        grid->addWidget(new QLabel(unitTexts[k], page), 0, 2);
        pages_->addWidget(page);
    }
    kinds->addStretch();
    // Every page's layout is the grid made in the loop, so the cast holds; row 0 holds the "every"
    // line and the extra fields go to row 1.
    auto pageGrid = [&](int k) { return static_cast<QGridLayout*>(pages_->widget(k)->layout()); };
    cbWeekdaysOnly = new QCheckBox(QStringLiteral("nur an Wochentagen"), pages_->widget(0));
    cbWeekdaysOnly->setChecked(choice.weekdaysOnly);
    pageGrid(0)->addWidget(cbWeekdaysOnly, 1, 0, 1, 3);
    auto* days = new QGridLayout;
    for (int d = 0; d < 7; ++d) {
        // dayName(1) is Monday, so box d stands for weekday d + 1 (1 = Monday .. 7 = Sunday),
        // which is what WeekDayBitOf takes.
        cbWeekDays[d] = new QCheckBox(german.dayName(d + 1), pages_->widget(1));
        cbWeekDays[d]->setChecked(choice.weekDays & WeekDayBitOf(d + 1));
        // d / 4 and d % 4 put Monday to Thursday in the first row and Friday to Sunday in the
        // second.
        days->addWidget(cbWeekDays[d], d / 4, d % 4);
    }
    pageGrid(1)->addLayout(days, 1, 0, 1, 3);
    pageGrid(2)->addWidget(new QLabel(QStringLiteral("am Tag"), pages_->widget(2)), 1, 0);
    seMonthDay = new QSpinBox(pages_->widget(2));
    seMonthDay->setRange(1, 31);
    // The monthly and yearly day boxes both start from choice.day; choice() reads back only the
    // one that matches the kind.
    seMonthDay->setValue(choice.day);
    pageGrid(2)->addWidget(seMonthDay, 1, 1);
    pageGrid(3)->addWidget(new QLabel(QStringLiteral("am"), pages_->widget(3)), 1, 0);
    seYearDay = new QSpinBox(pages_->widget(3));
    // Any day from 1 to 31 can be chosen; the dialog does not check it against the chosen month.
    seYearDay->setRange(1, 31);
    seYearDay->setValue(choice.day);
    pageGrid(3)->addWidget(seYearDay, 1, 1);
    cbYearMonth = new QComboBox(pages_->widget(3));
    for (int m = 1; m <= 12; ++m)
        cbYearMonth->addItem(german.monthName(m), m);
    // Months are added in order 1 to 12, so the index is the month minus one; the item data keeps
    // the month number that choice() reads.
    cbYearMonth->setCurrentIndex(choice.month - 1);
    pageGrid(3)->addWidget(cbYearMonth, 1, 2);
    for (int k = 0; k < 4; ++k)
        pageGrid(k)->setRowStretch(2, 1);
    patternLayout->addLayout(kinds);
    patternLayout->addWidget(pages_, 1);
    // The clicked id is the page index, so a click turns to the matching page.
    connect(rgPattern, &QButtonGroup::idClicked, pages_, &QStackedWidget::setCurrentIndex);
    // setChecked does not emit idClicked, so the starting page is set by hand on the next line.
    rgPattern->button(int(choice.kind))->setChecked(true);
    pages_->setCurrentIndex(int(choice.kind));
    layout->addWidget(patternBox);

    auto* endBox = new QGroupBox(QStringLiteral("Seriendauer"), this);
    auto* endGrid = new QGridLayout(endBox);
    rgEnd = new QButtonGroup(this);
    auto* never = new QRadioButton(QStringLiteral("&Kein Enddatum"), endBox);
    auto* afterCount = new QRadioButton(QStringLiteral("Endet &nach:"), endBox);
    auto* byDate = new QRadioButton(QStringLiteral("Endet a&m:"), endBox);
    rgEnd->addButton(never, int(RecurrenceEnd::Never));
    rgEnd->addButton(afterCount, int(RecurrenceEnd::AfterCount));
    rgEnd->addButton(byDate, int(RecurrenceEnd::ByDate));
    seCount = new QSpinBox(endBox);
    seCount->setRange(1, 999);
    seCount->setValue(choice.count);
    deUntil = new QDateEdit(choice.until, endBox);
    deUntil->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    deUntil->setCalendarPopup(true);
    endGrid->addWidget(never, 0, 0);
    endGrid->addWidget(afterCount, 1, 0);
    endGrid->addWidget(seCount, 1, 1);
    endGrid->addWidget(new QLabel(QStringLiteral("Terminen"), endBox), 1, 2);
    endGrid->addWidget(byDate, 2, 0);
    endGrid->addWidget(deUntil, 2, 1);
    rgEnd->button(int(choice.end))->setChecked(true);
    layout->addWidget(endBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Abbrechen"));
    // With the destructive role the button neither accepts nor rejects; its own handler ends the
    // dialog with RemoveSeries.
    auto* remove = buttons->addButton(QStringLiteral("Serie &entfernen"), QDialogButtonBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("btnRemoveSeries"));
    // A single appointment has no series to remove.
    remove->setEnabled(isSeries);
    connect(remove, &QPushButton::clicked, this, [this] { done(RemoveSeries); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

RecurrenceChoice TRecurrenceForm::choice() const {
    RecurrenceChoice c;
    // The constructor checks one button and an exclusive group cannot be emptied by clicks, so
    // checkedId is always one of the kinds.
    c.kind = RecurrenceKind(rgPattern->checkedId());
    // With "Wöchentlich" chosen the interval comes from seEvery[1]; the values on the other pages
    // are ignored.
    c.every = seEvery[int(c.kind)]->value();
    // The week-day settings are read whatever the kind is; what to do with them is left to the
    // caller.
    c.weekdaysOnly = cbWeekdaysOnly->isChecked();
    for (int d = 0; d < 7; ++d)
        if (cbWeekDays[d]->isChecked()) c.weekDays |= WeekDayBitOf(d + 1);
    // Yearly takes its day from seYearDay, every other kind from seMonthDay.
    c.day = c.kind == RecurrenceKind::Yearly ? seYearDay->value() : seMonthDay->value();
    // The month number is read from the item data, not from the index.
    c.month = cbYearMonth->currentData().toInt();
    c.end = RecurrenceEnd(rgEnd->checkedId());
    c.count = seCount->value();
    c.until = deUntil->date();
    return c;
}

} // namespace hx::calendar
