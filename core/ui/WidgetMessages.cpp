/*
 * Presents program messages as modal message boxes parented to the active window. Questions get
 * German Ja and Nein buttons and are recorded while open, so answerOpenQuestions can close them
 * with a given answer. installMessagePresenter registers one static instance, or none when the
 * unattended variable is set.
 */
#include "WidgetMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace hx::ui {

namespace {
QString plain(QString text) {
    // Normalises line ends, e.g. "a\r\nb\rc" becomes "a\nb\nc".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}
} // namespace

void WidgetMessages::show(const QString& text, Kind kind) {
    QMessageBox box(kind == Kind::Error     ? QMessageBox::Critical
                    : kind == Kind::Warning ? QMessageBox::Warning
                                            : QMessageBox::Information,
                    QApplication::applicationDisplayName(), plain(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool WidgetMessages::ask(const QString& text, bool defaultAnswer) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), plain(text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(defaultAnswer ? yes : no);
    // Escape and closing the box count as No.
    box.setEscapeButton(no);
    // Recorded only while exec runs, so answerOpenQuestions can reach this box from a nested event
    // loop.
    openQuestions_.append(&box);
    box.exec();
    openQuestions_.removeAll(&box);
    // An answer set by answerOpenQuestions wins over whichever button was or was not clicked.
    if (box.property("hxAnswer").isValid()) return box.property("hxAnswer").toBool();
    return box.clickedButton() == yes;
}

void WidgetMessages::answerOpenQuestions(bool answer) {
    for (const QPointer<QMessageBox>& box : openQuestions_) {
        // A box already destroyed leaves a null QPointer and is skipped.
        if (!box) continue;
        box->setProperty("hxAnswer", answer);
        // done ends that box's exec; ask then reads the stored answer.
        box->done(0);
    }
}

void installMessagePresenter() {
    // Static so the registered pointer stays valid for the rest of the program.
    static WidgetMessages presenter;
    Messages::setPresenter(qEnvironmentVariableIsSet("HORAVIA_UNATTENDED") ? nullptr : &presenter);
}

} // namespace hx::ui
