#pragma once

#include <QObject>

class QWidget;

namespace hx::ui {

// Enter or Return in a watched field moves the focus to the next control of its window instead
// of pressing the dialog's default button.
class EnterMovesFocus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Watches every edit field, check box, list, combo and spin box below window.
    static EnterMovesFocus* install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace hx::ui
