/*
 * Reads the project import file, turns each line into a project or refuses it, and inserts the
 * accepted ones in a single database run. ParseImportLine validates one tab-separated line;
 * ImportProjects decodes the file, collects projects and the numbers of refused lines, then,
 * inside runOperation, reads the names already taken and the highest project number and inserts
 * every new name under the next number. The progress callback can stop the run through an
 * exception, and the refused lines are listed in a warning only after a successful run.
 * ImportSummary turns the counts into the closing message.
 */
#include "ProjectImport.h"

#include "BoundedFile.h"
#include "Messages.h"
#include "Operation.h"
#include "TextEncoding.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <vector>

namespace hx::admin {

namespace {

constexpr int kNameLength = 40;
constexpr int kDescriptionLength = 50;
// NUMERIC(18,2) leaves 16 digits before the decimal comma.
constexpr int kIntegerDigits = 16; // NUMERIC(18,2)
constexpr int kProgressLines = 500; // lines between two calls of the progress
constexpr int kListedLines = 100;   // refused lines named in the warning

// Names compare as the database's Upper() does, character by character.
QString nameKey(const QString& name) {
    // QChar::toUpper maps one character at a time, so "ß" stays one character where
    // QString::toUpper would give "SS".
    QString key = name;
    for (QChar& c : key)
        c = c.toUpper();
    return key;
}

// False when the name was taken already.
bool insertOnce(QSet<QString>& taken, const QString& name) {
    // The set grows only when the key was new, which tells a first name from a repeated one.
    const qsizetype before = taken.size();
    taken.insert(nameKey(name));
    return taken.size() != before;
}

// German notation whatever the locale: "." groups thousands, "," separates at most two decimals.
std::optional<db::Decimal> germanPrice(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{1,3}(\\.[0-9]{3})+|[0-9]+)(,[0-9]{1,2})?$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    QString plain = text;
    plain.remove(u'.');
    // Example: "1.234,50" becomes "1234,50", whose part before the comma has 4 digits, within the
    // 16 allowed.
    if (plain.section(u',', 0, 0).size() > kIntegerDigits) return std::nullopt;
    const std::optional<db::Decimal> value = db::Decimal::parse(plain);
    if (!value) return std::nullopt;
    // Brings "7" and "12,5" to two decimals, the scale of the default price.
    return value->rescaled(2);
}

} // namespace

std::optional<ImportedProject> ParseImportLine(const QString& line) {
    // Tabs are taken out before the check because the separators themselves are control
    // characters.
    if (!db::printableText(QString(line).remove(u'\t'))) return std::nullopt;
    QStringList fields = line.split(u'\t');
    // Example: "A\tB\tS\t12,50\t" splits into five fields, the empty last one goes, and the four
    // that remain are accepted.
    if (fields.size() > 1 && fields.last().isEmpty()) fields.removeLast(); // a tab at the end
    if (fields.size() > 4) return std::nullopt;
    // Missing fields become empty: a line with only a name gives price type 0 and price 0.
    fields.resize(4);
    ImportedProject p;
    // Too long names and descriptions are cut, not refused.
    p.name = fields[0].trimmed().left(kNameLength);
    p.description = fields[1].trimmed().left(kDescriptionLength);
    if (p.name.isEmpty()) return std::nullopt;
    const QString type = fields[2].trimmed().toUpper();
    if (!type.isEmpty()) {
        // Only the first letter counts: "Tag" gives 1, "X" refuses the line.
        const int index = QStringLiteral("STW").indexOf(type[0]);
        if (index < 0) return std::nullopt;
        p.priceType = index;
    }
    const QString price = fields[3].trimmed();
    if (!price.isEmpty()) {
        const std::optional<db::Decimal> value = germanPrice(price);
        if (!value) return std::nullopt;
        p.price = *value;
    }
    return p;
}

ImportResult ImportProjects(db::Transaction& transaction, const QString& path,
                            const ImportProgress& progress) {
    ImportResult result;
    const BoundedRead file = ReadBoundedFile(path, kImportFileLimit);
    if (file.fault == BoundedRead::Fault::Missing) {
        Messages::error(QStringLiteral("Die Importdatei %1 wurde nicht gefunden!").arg(path));
        result.outcome = ImportResult::Outcome::FileMissing;
        return result;
    }
    if (!file.ok()) {
        Messages::error(QStringLiteral("Die Importdatei %1 %2").arg(path, file.faultText()));
        result.outcome = ImportResult::Outcome::FileUnreadable;
        return result;
    }
    // Lines are split on LF and a CR before it is dropped below, so CRLF and LF files give the
    // same lines.
    const QStringList lines = DecodeUtf8OrWindows1252(file.bytes).split(u'\n');
    std::vector<ImportedProject> projects;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r')) line.chop(1);
        // Blank lines are neither imported nor refused, but they still count in the line numbers,
        // which are i + 1.
        if (line.trimmed().isEmpty()) continue;
        if (std::optional<ImportedProject> project = ParseImportLine(line))
            projects.push_back(std::move(*project));
        else
            result.refusedLines.append(i + 1);
    }

    // All or nothing: one transaction, the names taken read once, one prepared insert.
    struct Cancelled {};
    int imported = 0, existing = 0;
    // The counters are reset at the start of each run of the body, so they describe only the run
    // that is committed.
    const auto body = [&] {
        imported = existing = 0;
        QSet<QString> taken;
        db::Statement names(transaction,
                            QStringLiteral("select PROJ_NAME from PROJ where PROJ_DELETED = 'N'"));
        for (bool row = names.open(); row; row = names.next())
            taken.insert(nameKey(names.field(0).toString()));
        names.close();
        db::Statement last(transaction, QStringLiteral("select max(PROJ_NR) from PROJ"));
        // The highest number over all projects, deleted ones included; an empty table gives 0, so
        // the first import gets number 1.
        int number = last.open() && !last.field(0).isNull() ? last.field(0).toInt() : 0;
        last.close();
        db::Statement ins(transaction,
                          QStringLiteral("INSERT INTO PROJ (PROJ_NR, PROJ_NAME, PROJ_BESCHR, "
                                         "PROJ_DELETED, PROJ_TIME_MONTH, PROJ_TIME_ALL, PROJ_INACTIV, "
                                         "PROJ_AUSBLEND, PROJ_PREIS, PROJ_PREISTYP)"
                                         " VALUES (:PROJ_NR, :PROJ_NAME, :PROJ_BESCHR,"
                                         " 'N', 0, 0, 'N', 'N', :PREIS, :PROJ_PREISTYP)"));
        const int total = int(projects.size());
        for (int i = 0; i < total; ++i) {
            // Called at projects 0, 500, 1000 and so on; a false answer throws Cancelled out of
            // the body.
            if (progress && i % kProgressLines == 0 && !progress(i, total)) throw Cancelled{};
            const ImportedProject& p = projects[i];
            // insertOnce also records the new name, so a later line with the same name in the file
            // is counted as existing.
            if (!insertOnce(taken, p.name)) {
                ++existing;
                continue;
            }
            // The positional indexes follow the order of the named parameters in the insert.
            ins.set(0, ++number).set(1, p.name).set(2, p.description).set(3, p.price).set(4, p.priceType);
            ins.execute();
            ++imported;
        }
        // The final call lets the bar reach its end and gives one more chance to cancel before the
        // commit.
        if (progress && !progress(total, total)) throw Cancelled{};
    };
    try {
        // runOperation returns false on a database error after its message; Cancelled passes
        // through it to the handler below.
        if (!runOperation(
                transaction,
                Failure::report(QStringLiteral("Fehler beim importieren!\r\n\r\nUngültiges Datenformat!")),
                body)) {
            result.outcome = ImportResult::Outcome::Failed;
            return result;
        }
    } catch (const Cancelled&) { // rolled back: nothing of the file stays
        result.outcome = ImportResult::Outcome::Cancelled;
        return result;
    }
    result.imported = imported;
    result.existing = existing;
    // Failed and cancelled runs return earlier, so only a completed import warns about refused
    // lines.
    if (!result.refusedLines.isEmpty()) {
        QStringList numbers;
        for (int k = 0; k < result.refusedLines.size() && k < kListedLines; ++k)
            numbers.append(QString::number(result.refusedLines[k]));
        // Example: 150 refused lines name the first 100 and end with "…".
        if (result.refusedLines.size() > kListedLines) numbers.append(QStringLiteral("…"));
        Messages::warn(
            QStringLiteral("Nicht importierte Zeilen (ungültiges Format): %1").arg(numbers.join(u", ")));
    }
    return result;
}

QString ImportSummary(const ImportResult& result) {
    const QString counts = QStringLiteral("%1 neu, %2 übersprungen (Name schon vorhanden), %3 abgelehnt "
                                          "(ungültiges Format).")
                               .arg(result.imported)
                               .arg(result.existing)
                               .arg(result.refusedLines.size());
    // An import that only skipped or refused lines reports that no projects were imported.
    return result.imported > 0 ? QStringLiteral("Projekte wurden importiert: ") + counts
                               : QStringLiteral("Es wurden keine Projekte importiert: ") + counts;
}

} // namespace hx::admin
