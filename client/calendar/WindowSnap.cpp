/*
 * Positions one window frame against another. SnapBeside returns the corrected top-left corner.
 * SitsBeside tests whether two frames touch exactly where SnapBeside would put them.
 */
#include "WindowSnap.h"

#include <cstdlib>

namespace hx::calendar {

QPoint SnapBeside(const QRect& moving, const QRect& anchor, int distance) {
    QPoint to = moving.topLeft();
    const bool besideVertically =
        moving.bottom() >= anchor.top() - distance && moving.top() <= anchor.bottom() + distance;
    if (!besideVertically || anchor.isEmpty()) return to;
    bool snapped = false;
    // QRect::right() is left plus width minus 1. For an anchor spanning x 0..99, right() is 99, so
    // the target left edge is 100.
    if (std::abs(moving.left() - (anchor.right() + 1)) <= distance) {
        to.setX(anchor.right() + 1);
        snapped = true;
    } else if (std::abs(moving.right() + 1 - anchor.left()) <= distance) {
        to.setX(anchor.left() - moving.width());
        snapped = true;
    }
    if (snapped && std::abs(moving.top() - anchor.top()) <= distance) to.setY(anchor.top());
    return to;
}

bool SitsBeside(const QRect& moving, const QRect& anchor) {
    const bool besideVertically = moving.bottom() >= anchor.top() && moving.top() <= anchor.bottom();
    return besideVertically && (moving.left() == anchor.right() + 1 || moving.right() + 1 == anchor.left());
}

} // namespace hx::calendar
