#pragma once

#include "db/Connection.h"
#include "db/Value.h"

#include <QString>
#include <functional>
#include <optional>

namespace hx::admin {

// One line of the project import file: name, description, price type letter, price, separated by
// tabs.
struct ImportedProject {
    QString name;        // trimmed, at most 40 characters
    QString description; // trimmed, at most 50 characters
    int priceType = 0;   // "S" 0 per hour, "T" 1 per day, "W" 2 per week; empty 0
    db::Decimal price{0, 2};
};

// The project of one line; nullopt for a line that must not be imported: no name, more than four
// fields, a character outside ISO 8859-1 or a control character, a price type other than S, T, W,
// or a price that is not a German decimal number ("1.234,50", "12,5", "7") of 0 or more with at most
// two decimals.
std::optional<ImportedProject> ParseImportLine(const QString& line);

struct ImportResult {
    enum class Outcome { Imported, FileMissing, FileUnreadable, Failed, Cancelled };
    Outcome outcome = Outcome::Imported;
    int imported = 0;
    int existing = 0;        // names already taken by a project that is not deleted
    QList<int> refusedLines; // line numbers (from 1) of lines that could not be read
};

// Called now and then with the lines done and the lines in all; false cancels the import.
using ImportProgress = std::function<bool(int done, int total)>;

// Imports the projects of the file (UTF-8 when it is valid UTF-8, else Windows-1252; a regular file
// of at most 64 MB) in one transaction: all its new projects or, on a cancel or a database
// error, none. A name taken by a project that is not deleted (or by an earlier line) is skipped.
// A missing or unreadable file and a database error are shown; refused lines are named in a
// warning at the end.
ImportResult ImportProjects(db::Transaction& transaction, const QString& path,
                            const ImportProgress& progress = {});

// What the end of an import tells: how many projects were imported, skipped and refused.
QString ImportSummary(const ImportResult& result);

} // namespace hx::admin
