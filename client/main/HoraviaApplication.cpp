#include "HoraviaApplication.h"

#include "Messages.h"
#include "Startup.h"
#include "db/DbError.h"

#include <QDebug>
#include <cstdlib>

namespace hx::client {

namespace {
std::function<void()>& faultEnding() {
    static std::function<void()> end;
    return end;
}
} // namespace

HoraviaApplication::HoraviaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool HoraviaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleUnhandledError(std::current_exception());
    }
    return false;
}

void HoraviaApplication::setFaultEnding(std::function<void()> end) {
    faultEnding() = std::move(end);
}

void HoraviaApplication::HandleUnhandledError(std::exception_ptr error) {
    bool goOn = false;
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        qWarning().noquote() << "Ursache:" << e.text();
        goOn = !e.connectionLost();
    } catch (...) {
    }
    Messages::error(UnhandledErrorText(error));
    if (goOn) return;
    // Without the connection nothing more can be booked; after any other error the session's
    // state in memory cannot be trusted to book on.
    if (faultEnding())
        faultEnding()();
    else
        std::_Exit(EXIT_FAILURE);
}

} // namespace hx::client
