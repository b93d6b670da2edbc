/*
 * One filter object, owned by the window, watches the fields that install finds under the window
 * and any widgets passed to watch. Its eventFilter takes Enter and Return: on a push button it
 * clicks the button, elsewhere it moves the focus along the focus chain. Widgets created after
 * install are watched only once they are passed to watch.
 */
#include "EnterMovesFocus.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace hx::ui {

EnterMovesFocus* EnterMovesFocus::install(QWidget* window) {
    // Parenting the filter to the window deletes it together with the window.
    auto* filter = new EnterMovesFocus(window);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(child) || qobject_cast<QCheckBox*>(child) ||
            qobject_cast<QComboBox*>(child) || qobject_cast<QAbstractSpinBox*>(child) ||
            qobject_cast<QAbstractItemView*>(child))
            child->installEventFilter(filter);
    }
    return filter;
}

void EnterMovesFocus::watch(std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets)
        widget->installEventFilter(this);
}

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event) {
    // Other events and other keys pass on unchanged.
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        button->click();
        return true;
    }
    auto* field = qobject_cast<QWidget*>(watched);
    // An open combo list takes Enter as its choice.
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->view()->isVisible()) return false;
    // Skips widgets that take no Tab focus, are disabled or are hidden. If no other widget
    // qualifies, the walk returns to the field, and the focus stays there.
    QWidget* next = field->nextInFocusChain();
    while (next != field &&
           (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() || !next->isVisible()))
        next = next->nextInFocusChain();
    next->setFocus(Qt::TabFocusReason);
    // Consuming the key keeps the dialog's default button from seeing it.
    return true;
}

} // namespace hx::ui
