#include "HoraviaApplication.h"

#include "Messages.h"
#include "Startup.h"
#include "db/DbError.h"

#include <QDebug>
#include <cstdlib>

namespace hx::client {

HoraviaApplication::HoraviaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool HoraviaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleUnhandledError(std::current_exception());
    }
    return false;
}

void HoraviaApplication::HandleUnhandledError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        qWarning().noquote() << "Ursache:" << e.text();
    } catch (...) {
    }
    Messages::error(UnhandledErrorText(error));
    // The client ends at once: nothing after an unknown failure can be trusted.
    std::_Exit(EXIT_FAILURE);
}

} // namespace hx::client
