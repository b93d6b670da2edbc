#pragma once

#include "Todos.h"

#include "Operation.h"

#include <functional>

namespace hx::client {

// The parts the personal and the project to-do operations share.

// NULL -> nothing.
std::optional<int> OptionalNr(const db::Value& value);
// The rows of sql as choices from the columns nrColumn and nameColumn; empty after failure.
std::vector<Choice> LoadChoices(db::Transaction& tr, const QString& failure, const QString& sql,
                                const QString& nrColumn, const QString& nameColumn);
// Runs change, which gives the number of rows it changed, as one operation: Failed after failure;
// Refused after the warning refusal when it changed no row.
TodoOutcome ChangeTodo(db::Transaction& tr, const QString& failure, const QString& refusal,
                       const std::function<int()>& change);
inline const QString kNotDeleted = QStringLiteral(
    "Aufgabe wurde nicht gelöscht: sie ist nicht mehr vorhanden oder nicht selbst eingestellt!");

} // namespace hx::client
