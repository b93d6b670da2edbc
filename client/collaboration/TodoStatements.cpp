/*
 * Shared steps of the to-do operations: each one runs inside runOperation on the caller's
 * transaction. LoadChoices turns any failure into an empty list. ChangeTodo turns a change that
 * touched no row into a warned refusal.
 */
#include "TodoStatements.h"

#include "Messages.h"

namespace hx::client {

// NULL gives an empty optional; any other value goes through toInt.
std::optional<int> OptionalNr(const db::Value& value) {
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

std::vector<Choice> LoadChoices(db::Transaction& tr, const QString& failure, const QString& sql,
                                const QString& nrColumn, const QString& nameColumn) {
    std::vector<Choice> choices;
    const bool read = runOperation(tr, Failure::report(failure), [&] {
        db::Statement q(tr, sql);
        for (q.open(); !q.eof(); q.next())
            choices.push_back({q.field(nrColumn).toInt(), q.field(nameColumn).toString()});
        q.close();
    });
    // A failure partway through the loop can leave some rows in choices, so a failed read returns
    // an empty list instead of a partial one.
    return read ? choices : std::vector<Choice>{};
}

TodoOutcome ChangeTodo(db::Transaction& tr, const QString& failure, const QString& refusal,
                       const std::function<int()>& change) {
    int changed = 0;
    // runOperation reports the failure with its cause, and the outcome is Failed. The row count is
    // then never checked.
    if (!runOperation(tr, Failure::reportWithCause(failure), [&] { changed = change(); }))
        return TodoOutcome::Failed;
    // Zero rows means the where clause matched nothing, so the user sees the refusal warning.
    if (changed == 0) {
        Messages::warn(refusal);
        return TodoOutcome::Refused;
    }
    return TodoOutcome::Done;
}

} // namespace hx::client
