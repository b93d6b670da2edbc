#pragma once

// F1 in a window of the tests: the page it opened in the help window beside that window.

#include "TFormHilfe.h"

#include <QTest>
#include <QWidget>

namespace hx::test {

// Presses F1 in the window and gives the page the help window shows (empty when none opened);
// the help window is closed again.
inline QString helpPageAfterF1(QWidget* window) {
    QTest::keyClick(window, Qt::Key_F1);
    auto* help = window->findChild<ui::TFormHilfe*>();
    if (!help) return {};
    const QString page = help->page();
    help->close();
    return page;
}

} // namespace hx::test
