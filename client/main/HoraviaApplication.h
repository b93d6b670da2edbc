#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace hx::client {

// The client's application object: every error that no operation caught ends up in
// HandleUnhandledError, which shows it. A database error leaves nothing half-written (its
// operation rolled the transaction back) and the client goes on; a lost connection or any other
// error ends the session through the fault ending.
class HoraviaApplication : public QApplication {
public:
    HoraviaApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // How the session ends after such an error; without one the process ends at once.
    static void setFaultEnding(std::function<void()> end);
    static void HandleUnhandledError(std::exception_ptr error);
};

} // namespace hx::client
