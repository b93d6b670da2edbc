#pragma once

#include "db/Connection.h"

#include <QString>
#include <exception>

namespace hx {

// What an operation does when it fails, after its transaction was rolled back.
struct Failure {
    enum class Policy { Report, ReportWithCause, Raise, Quiet };
    Policy policy;
    QString text;

    // Shows the numbered message (e.g. "(Fehler 012) ...") and goes on.
    static Failure report(QString message) { return {Policy::Report, std::move(message)}; }
    // Shows the numbered message followed by the cause in German (FailureCause.h): for saves,
    // whose window keeps the input so that the user can change what the cause names.
    static Failure reportWithCause(QString message) { return {Policy::ReportWithCause, std::move(message)}; }
    // Puts the prefix in front of the error's text and raises it again.
    static Failure raise(QString prefix) { return {Policy::Raise, std::move(prefix)}; }
    // Nothing shown; the operation just reports false.
    static Failure quiet() { return {Policy::Quiet, {}}; }
};

// Shows, swallows or re-raises the current exception as the failure says; false when it returns.
bool handleOperationFailure(const Failure& failure, std::exception_ptr error);

// The statement pattern every database operation follows: start the transaction unless it is
// active, run the body (which opens and executes statements on it), commit. On any error the
// transaction is rolled back and the failure policy applies. True when the operation completed.
template <class Body> bool runOperation(db::Transaction& transaction, const Failure& failure, Body&& body) {
    try {
        transaction.start();
        body();
        transaction.commit();
        return true;
    } catch (...) {
        transaction.rollbackQuietly();
        return handleOperationFailure(failure, std::current_exception());
    }
}

// Runs one step of a longer operation: on failure the cause is logged, the numbered message shown,
// and the operation goes on (its transaction stays open). False when the step failed.
template <class Body> bool runStep(const QString& message, Body&& body) {
    try {
        body();
        return true;
    } catch (...) {
        return handleOperationFailure(Failure::report(message), std::current_exception());
    }
}

} // namespace hx
