/*
 * Handles the exception of a failed operation according to its Failure policy. Raise rethrows the
 * error with the failure text added in front. Every other policy logs the cause and returns false.
 */
#include "Operation.h"

#include "FailureCause.h"
#include "Messages.h"
#include "db/DbError.h"

#include <QDebug>
#include <stdexcept>

namespace hx {

bool handleOperationFailure(const Failure& failure, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        // A DbError keeps its type through withPrefix; any other exception becomes a
        // std::runtime_error carrying the same prefixed text.
        if (failure.policy == Failure::Policy::Raise) throw e.withPrefix(failure.text);
        qWarning().noquote() << "Ursache:" << e.text();
    } catch (const std::exception& e) {
        if (failure.policy == Failure::Policy::Raise)
            throw std::runtime_error(failure.text.toStdString() + e.what());
        qWarning().noquote() << "Ursache:" << e.what();
    }
    if (failure.policy == Failure::Policy::Report) Messages::show(failure.text);
    if (failure.policy == Failure::Policy::ReportWithCause) Messages::show(WithCause(failure.text, error));
    return false;
}

} // namespace hx
