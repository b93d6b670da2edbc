#pragma once

#include <QPoint>
#include <QRect>

// The calendar window's "magnetic" edges: moved close beside the main window, it jumps against it.
namespace hx::calendar {

// How close (in pixels) an edge must come to snap.
inline constexpr int kSnapDistance = 15;

// Where a window with the frame `moving` goes next to the frame `anchor`: its left edge against the
// anchor's right edge, or its right edge against the anchor's left edge, when that edge is at most
// `distance` pixels away and the two frames overlap vertically (or nearly so); then the tops are
// aligned too when they are that close. Otherwise the window stays where it is.
QPoint SnapBeside(const QRect& moving, const QRect& anchor, int distance = kSnapDistance);

// True when `moving` sits against one of the anchor's side edges (as SnapBeside puts it).
bool SitsBeside(const QRect& moving, const QRect& anchor);

} // namespace hx::calendar
