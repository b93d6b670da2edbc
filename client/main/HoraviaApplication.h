#pragma once

#include <QApplication>

namespace hx::client {

// The client's application object: every error that no operation caught ends up in
// HandleUnhandledError, which shows it and ends the client.
class HoraviaApplication : public QApplication {
public:
    HoraviaApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    static void HandleUnhandledError(std::exception_ptr error);
};

} // namespace hx::client
