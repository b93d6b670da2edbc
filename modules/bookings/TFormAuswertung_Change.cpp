/*
 * Builds the change dialog for one booking and hands its save to the BookingEditor given at
 * construction. The constructor lays out the day, the project, the two time fields and the
 * buttons. The admin variant shows the project as a label, while the client variant shows a combo
 * box filled on the first show. On save, the typed times and the chosen project go to
 * BookingEditor::buchung_aendern, whose outcome decides whether the dialog accepts, rejects or
 * stays open with the input kept.
 */
#include "TFormAuswertung_Change.h"

#include "EnterMovesFocus.h"
#include "Funktionen.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hx::evaluation {

namespace {
// Times are shown with seconds, matching the input mask and the change, which keeps seconds.
const QString kTimeFormat = QStringLiteral("HH:mm:ss");
}

TFormAuswertung_Change::TFormAuswertung_Change(const BookingEditor& editor, const BookingRef& booking,
                                               QWidget* parent)
    : QDialog(parent), editor_(editor), booking_(booking) {
    const bool admin = editor_.variant() == EditVariant::Admin;
    setObjectName(QStringLiteral("TFormAuswertung_Change"));
    setWindowTitle(admin ? QStringLiteral("Zeitbuchung bearbeiten") : QStringLiteral("Datensatz ändern"));
    resize(433, 128);

    Label_Date = new QLabel(DateText(booking_.day), this);
    QFont bold = Label_Date->font();
    bold.setBold(true);
    Label_Date->setFont(bold);
    cobProjekt = new QComboBox(this);
    cobProjekt->setVisible(!admin);
    Label_Proj = new QLabel(booking_.projectName, this);
    Label_Proj->setFont(bold);
    Label_Proj->setVisible(admin);
    DateTimePicker1 = new QLineEdit(booking_.from.toString(kTimeFormat), this);
    DateTimePicker2 = new QLineEdit(booking_.to.toString(kTimeFormat), this);
    for (QLineEdit* time : {DateTimePicker1, DateTimePicker2})
        time->setInputMask(QStringLiteral("99:99:99"));
    bSpeichern = new QPushButton(QStringLiteral("&Speichern"), this);
    bAbbruch = new QPushButton(QStringLiteral("A&bbruch"), this);
    for (QPushButton* button : {bSpeichern, bAbbruch})
        button->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Datum"), this), 0, 0);
    layout->addWidget(Label_Date, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Projekt"), this), 1, 0);
    layout->addWidget(admin ? static_cast<QWidget*>(Label_Proj) : cobProjekt, 1, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Zeit von"), this), 2, 0);
    layout->addWidget(DateTimePicker1, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("Zeit bis"), this), 2, 2);
    layout->addWidget(DateTimePicker2, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bSpeichern);
    buttons->addWidget(bAbbruch);
    layout->addLayout(buttons, 3, 0, 1, 4);

    ui::EnterMovesFocus::install(this);
    connect(bSpeichern, &QPushButton::clicked, this, &TFormAuswertung_Change::buchung_aendern);
    connect(bAbbruch, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormAuswertung_Change::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list is filled only once, on the first show, so showing again does not reset the user's
    // choice; the admin variant has no list.
    if (shown_ || editor_.variant() == EditVariant::Admin) return;
    shown_ = true;
    cobProjekt->clear();
    for (const ProjectEntry& project : editor_.combobox_projekte())
        cobProjekt->addItem(project.name, project.projNr);
    // A project the user no longer has stays choosable for this booking.
    int current = cobProjekt->findData(booking_.projNr);
    // With a blank project name no entry is added, current stays -1 and nothing is selected, so
    // saving asks for a project.
    if (current < 0 && !booking_.projectName.trimmed().isEmpty()) {
        cobProjekt->addItem(booking_.projectName, booking_.projNr);
        current = cobProjekt->count() - 1;
    }
    cobProjekt->setCurrentIndex(current);
}

void TFormAuswertung_Change::buchung_aendern() {
    std::optional<int> projNr;
    // An entry with blank text counts as no project and gives nullopt.
    if (cobProjekt->currentIndex() >= 0 && !cobProjekt->currentText().trimmed().isEmpty())
        projNr = cobProjekt->currentData().toInt();
    const auto outcome = editor_.buchung_aendern(booking_, ParseTimeText(DateTimePicker1->text()),
                                                 ParseTimeText(DateTimePicker2->text()), projNr);
    // Refused leaves the dialog open with what was typed; Failed closes it as rejected.
    if (outcome == BookingEditor::ChangeOutcome::Saved)
        accept();
    else if (outcome == BookingEditor::ChangeOutcome::Failed)
        reject();
}

} // namespace hx::evaluation
