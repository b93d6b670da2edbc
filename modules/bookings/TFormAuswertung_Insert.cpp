/*
 * Shows a modal dialog for entering a booking by hand: a project choice, a day, a from and to time
 * and a note, plus a character counter and an "Ende -> Start" button in the client variant only.
 * The constructor builds the widgets and wires them. The first showEvent fills the project list
 * and both times. bSaveClick gathers the fields into a NewBooking and hands it to
 * editor_.auswert_einfuegen. After a successful insert it clears the note, disables Save and emits
 * inserted(), so the dialog stays open for the next period. In the client variant the event filter
 * checks the day each time its field loses focus.
 */
#include "TFormAuswertung_Insert.h"

#include "BookingNote.h"
#include "Clock.h"
#include "EnterMovesFocus.h"
#include "Funktionen.h"
#include "Help.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace hx::evaluation {

TFormAuswertung_Insert::TFormAuswertung_Insert(const BookingEditor& editor, QWidget* parent)
    : QDialog(parent), editor_(editor) {
    // The variant is read once here and decides whether the counter, "Ende -> Start" and the help
    // key exist; the day check in eventFilter asks editor_ again.
    const bool client = editor_.variant() == EditVariant::Client;
    setObjectName(QStringLiteral("TFormAuswertung_Insert"));
    setWindowTitle(QStringLiteral("Datensatz einfügen"));
    resize(419, 348);

    cobProjekt = new QComboBox(this);
    cobProjekt->setMaxVisibleItems(20);
    cobProjekt->setToolTip(QStringLiteral("Projekt auswählen"));
    DateEdit1 = new QLineEdit(this);
    DateEdit1->setInputMask(QStringLiteral("99.99.9999"));
    DateTimePicker1 = new QLineEdit(this);
    DateTimePicker2 = new QLineEdit(this);
    // The mask only forces digits in the shape hh:mm, so "25:99" still passes it; whether the time
    // is usable is left to ParseTimeText and the editor.
    for (QLineEdit* time : {DateTimePicker1, DateTimePicker2})
        time->setInputMask(QStringLiteral("99:99"));
    Memo1 = new QLineEdit(this);
    Memo1->setMaxLength(kNoteLength);
    lCount = new QLabel(QString::number(kNoteLength), this);
    lCount->setVisible(client);
    bSave = new QPushButton(QStringLiteral("&Speichern"), this);
    bAbbruch = new QPushButton(QStringLiteral("A&bbruch"), this);
    bEndeStart = new QPushButton(QStringLiteral("Ende -> Start"), this);
    bEndeStart->setVisible(client);
    // With autoDefault off, Enter never presses a focused button, so Enter is left to
    // EnterMovesFocus, which moves on to the next field.
    for (QPushButton* button : {bSave, bAbbruch, bEndeStart})
        button->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Projekt"), this), 0, 0);
    layout->addWidget(cobProjekt, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Datum"), this), 1, 0);
    layout->addWidget(DateEdit1, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Zeit von"), this), 2, 0);
    layout->addWidget(DateTimePicker1, 2, 1);
    layout->addWidget(bEndeStart, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("Zeit bis"), this), 3, 0);
    layout->addWidget(DateTimePicker2, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Notiz"), this), 4, 0);
    layout->addWidget(Memo1, 4, 1, 1, 2);
    layout->addWidget(lCount, 5, 2, Qt::AlignRight);
    layout->setRowStretch(6, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bSave);
    buttons->addWidget(bAbbruch);
    layout->addLayout(buttons, 7, 0, 1, 3);

    ui::EnterMovesFocus::install(this);
    // The dialog filters DateEdit1's own events so that eventFilter sees its FocusOut.
    DateEdit1->installEventFilter(this);
    // Changing the project, day or times enables Save again after bSaveClick disabled it; typing a
    // note alone does not, so the same booking is not inserted twice by a second click.
    const auto enableSave = [this] { bSave->setEnabled(true); };
    connect(cobProjekt, &QComboBox::currentIndexChanged, this, enableSave);
    for (QLineEdit* field : {DateEdit1, DateTimePicker1, DateTimePicker2})
        connect(field, &QLineEdit::textChanged, this, enableSave);
    connect(Memo1, &QLineEdit::textChanged, this,
            [this] { lCount->setText(QString::number(kNoteLength - Memo1->text().size())); });
    connect(bSave, &QPushButton::clicked, this, &TFormAuswertung_Insert::bSaveClick);
    connect(bAbbruch, &QPushButton::clicked, this, &QDialog::reject);
    connect(bEndeStart, &QPushButton::clicked, this, &TFormAuswertung_Insert::EndeStartClick);
    if (client) ui::BindHelpKey(this, ui::HelpTopic::BookingInsert);

    // Today is only the default; the opener can call setDay before showing the dialog to propose
    // another day.
    setDay(Clock::today());
}

void TFormAuswertung_Insert::setDay(const QDate& day) {
    DateEdit1->setText(DateText(day));
}

void TFormAuswertung_Insert::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent also runs when the dialog is shown again; without the guard a later show would
    // reload the combo box and overwrite the times the user typed.
    if (shown_) return;
    shown_ = true;
    combobox_projekte();
    const QString now = Clock::now().time().toString(QStringLiteral("HH:mm"));
    DateTimePicker1->setText(now);
    DateTimePicker2->setText(now);
    cobProjekt->setFocus();
}

void TFormAuswertung_Insert::combobox_projekte() {
    cobProjekt->clear();
    for (const ProjectEntry& project : editor_.combobox_projekte())
        cobProjekt->addItem(project.name, project.projNr);
    // No project starts selected; bSaveClick then leaves NewBooking's projNr as it is and lets
    // auswert_einfuegen judge the missing project.
    cobProjekt->setCurrentIndex(-1);
}

void TFormAuswertung_Insert::bSaveClick() {
    NewBooking booking;
    if (cobProjekt->currentIndex() >= 0) booking.projNr = cobProjekt->currentData().toInt();
    booking.day = ParseDateText(DateEdit1->text());
    booking.from = ParseTimeText(DateTimePicker1->text());
    booking.to = ParseTimeText(DateTimePicker2->text());
    booking.text = Memo1->text();
    const std::optional<int> dataNr = editor_.auswert_einfuegen(booking);
    // nullopt means the editor refused or failed the insert; every field keeps its text so the
    // user can correct it and save again.
    if (!dataNr) return;
    // Only the note is cleared: the project, day and times stay so that the next period can be
    // entered straight away.
    Memo1->clear();
    bSave->setEnabled(false);
    emit inserted(*dataNr);
}

void TFormAuswertung_Insert::EndeStartClick() {
    DateTimePicker1->setText(DateTimePicker2->text());
    DateTimePicker2->setFocus();
}

void TFormAuswertung_Insert::DateEdit1Exit() {
    // An invalid day is cleared and the field takes the focus back, so the user cannot leave it
    // with a day CheckDayField rejects against today.
    if (CheckDayField(DateEdit1->text(), Clock::today())) return;
    DateEdit1->clear();
    DateEdit1->setFocus();
}

bool TFormAuswertung_Insert::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == DateEdit1 &&
        editor_.variant() == EditVariant::Client) {
        DateEdit1Exit();
    }
    // The event is only observed, never consumed, so DateEdit1 still handles its focus loss
    // normally.
    return QDialog::eventFilter(watched, event);
}

} // namespace hx::evaluation
