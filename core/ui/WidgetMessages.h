#pragma once

#include "Messages.h"

#include <QList>
#include <QPointer>

class QMessageBox;

namespace hx::ui {

// Shows messages and questions as modal message boxes with German buttons.
class WidgetMessages : public MessagePresenter {
public:
    void show(const QString& text, Kind kind) override;
    bool ask(const QString& text, bool defaultAnswer) override;
    void answerOpenQuestions(bool answer) override;

private:
    QList<QPointer<QMessageBox>> openQuestions_;
};

// Installs the presenter for a program: message boxes, or none (standard error only) when
// HORAVIA_UNATTENDED is set.
void installMessagePresenter();

} // namespace hx::ui
