#pragma once

#include <QDateTime>
#include <optional>

namespace hx {

// The workstation's date and time. Booking times come from the server; everything the
// workstation decides by its own clock asks this, so tests can set it.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void set(const QDateTime& fixed); // tests
    static void reset();
};

} // namespace hx
