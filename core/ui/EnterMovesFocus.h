#pragma once

#include <QObject>
#include <initializer_list>

class QWidget;

namespace hx::ui {

// Enter or Return in a watched field moves the focus to the next control of its window instead
// of pressing the dialog's default button; on a watched push button it presses that button.
class EnterMovesFocus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Watches every edit field, check box, list, combo and spin box below window.
    static EnterMovesFocus* install(QWidget* window);
    void watch(std::initializer_list<QWidget*> widgets);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace hx::ui
