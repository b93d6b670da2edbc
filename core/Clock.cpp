/*
 * Keeps an optional fixed time in file-local state; while it is set, now returns it instead of the
 * workstation clock.
 */
#include "Clock.h"

namespace hx {

namespace {
std::optional<QDateTime> fixedNow;
}

QDateTime Clock::now() {
    return fixedNow ? *fixedNow : QDateTime::currentDateTime();
}
void Clock::set(const QDateTime& fixed) {
    fixedNow = fixed;
}
void Clock::reset() {
    fixedNow.reset();
}

} // namespace hx
