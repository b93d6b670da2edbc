/*
 * Shows the note of one booking for editing, using the transaction the opener passes in. The
 * constructor builds the project caption, the note field, a counter that stays hidden in the admin
 * variant, and the buttons. The first showEvent loads the stored note with notiz_laden, and a
 * non-empty stored note replaces any text set through setFirstText. Save hands the text to
 * notiz_speichern: a saved note accepts the dialog, a booking that no longer exists rejects it,
 * and a failure keeps it open so the text is not lost.
 */
#include "TFormNotiz.h"

#include "BookingNote.h"
#include "Help.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace hx::evaluation {

TFormNotiz::TFormNotiz(db::Transaction& transaction, QString NotizProjekt, int NotizDataNr, QWidget* parent,
                       EditVariant variant)
    : QDialog(parent, Qt::Tool), transaction_(transaction), dataNr_(NotizDataNr) {
    setObjectName(QStringLiteral("TFormNotiz"));
    setWindowTitle(QStringLiteral("Notiz"));
    const bool admin = variant == EditVariant::Admin;
    resize(397, admin ? 160 : 240);
    lNotizProjekt = new QLabel(NotizProjekt, this);
    QFont bold = lNotizProjekt->font();
    bold.setBold(true);
    lNotizProjekt->setFont(bold);
    MemoNotiz = new QLineEdit(this);
    MemoNotiz->setObjectName(QStringLiteral("MemoNotiz"));
    MemoNotiz->setMaxLength(kNoteLength);
    Label1 = new QLabel(this);
    Label1->setVisible(!admin);
    bSpeichern = new QPushButton(QStringLiteral("&Speichern"), this);
    bAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Notiz zum Projekt"), this), 0, 0);
    layout->addWidget(lNotizProjekt, 0, 1);
    layout->addWidget(MemoNotiz, 1, 0, 1, 2);
    layout->addWidget(Label1, 2, 1, Qt::AlignRight);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bSpeichern);
    buttons->addWidget(bAbbrechen);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->setRowStretch(1, 1);

    connect(MemoNotiz, &QLineEdit::textChanged, this, &TFormNotiz::updateCounter);
    // Enter in the note field moves the focus to Save instead of saving right away, so saving
    // takes a second, deliberate step.
    connect(MemoNotiz, &QLineEdit::returnPressed, bSpeichern, [this] { bSpeichern->setFocus(); });
    connect(bSpeichern, &QPushButton::clicked, this, [this] {
        switch (notiz_speichern(transaction_, dataNr_, MemoNotiz->text())) {
        case NoteSave::Saved:
            accept();
            break;
        // A booking deleted elsewhere ends the dialog as rejected, so the opener does not treat
        // the note as saved.
        case NoteSave::BookingGone:
            reject();
            break;
        case NoteSave::Failed:
            break; // stays open
        }
    });
    connect(bAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    if (!admin) ui::BindHelpKey(this, ui::HelpTopic::BookingNote);
    // Sets the counter for the empty field, since textChanged has not fired yet.
    updateCounter();
}

void TFormNotiz::setFirstText(const QString& text) {
    MemoNotiz->setText(text);
}

void TFormNotiz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loading only on the first show keeps a later show from overwriting what the user has typed.
    if (loaded_) return;
    loaded_ = true;
    // If reading fails or the stored note is empty, the first text from setFirstText stays.
    if (const auto stored = notiz_laden(transaction_, dataNr_); stored && !stored->isEmpty())
        MemoNotiz->setText(*stored);
    MemoNotiz->setFocus();
}

void TFormNotiz::updateCounter() {
    Label1->setText(QString::number(kNoteLength - MemoNotiz->text().size()));
}

} // namespace hx::evaluation
