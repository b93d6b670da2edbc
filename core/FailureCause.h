#pragma once

#include <QString>
#include <exception>

namespace hx {

// The cause of a failed database operation as one German sentence for the message box, e.g.
// "Der Text ist zu lang: höchstens 250 Zeichen." The database's own text goes to standard error.
QString FailureCause(const std::exception& error);
QString FailureCause(std::exception_ptr error);

// The numbered message of a failed save followed by its cause on the next line: the message
// stays first, so that the user sees what failed and then why.
QString WithCause(const QString& message, const std::exception& error);
QString WithCause(const QString& message, std::exception_ptr error);

} // namespace hx
