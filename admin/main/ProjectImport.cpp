#include "ProjectImport.h"

#include "Messages.h"
#include "Operation.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace hx::admin {

namespace {

constexpr int kNameLength = 40;
constexpr int kDescriptionLength = 50;
constexpr int kIntegerDigits = 16; // NUMERIC(18,2)

// Printable ISO 8859-1 only: the file's bytes 0x80 to 0x9F are characters of Windows-1252 that
// the database cannot store (read as C1 controls, they are refused here).
bool storable(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u <= 0xff && u >= 0x20 && !(u >= 0x7f && u < 0xa0);
    });
}

// German notation whatever the locale: "." groups thousands, "," separates at most two decimals.
std::optional<db::Decimal> germanPrice(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{1,3}(\\.[0-9]{3})+|[0-9]+)(,[0-9]{1,2})?$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    QString plain = text;
    plain.remove(u'.');
    if (plain.section(u',', 0, 0).size() > kIntegerDigits) return std::nullopt;
    const std::optional<db::Decimal> value = db::Decimal::parse(plain);
    if (!value) return std::nullopt;
    return value->rescaled(2);
}

} // namespace

std::optional<ImportedProject> ParseImportLine(const QString& line) {
    if (!storable(QString(line).remove(u'\t'))) return std::nullopt;
    QStringList fields = line.split(u'\t');
    if (fields.size() > 1 && fields.last().isEmpty()) fields.removeLast(); // a tab at the end
    if (fields.size() > 4) return std::nullopt;
    fields.resize(4);
    ImportedProject p;
    p.name = fields[0].trimmed().left(kNameLength);
    p.description = fields[1].trimmed().left(kDescriptionLength);
    if (p.name.isEmpty()) return std::nullopt;
    const QString type = fields[2].trimmed().toUpper();
    if (!type.isEmpty()) {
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

ImportResult ImportProjects(db::Transaction& transaction, const QString& path) {
    ImportResult result;
    QFile file(path);
    if (!file.exists()) {
        Messages::error(QStringLiteral("Die Importdatei %1 wurde nicht gefunden!").arg(path));
        result.outcome = ImportResult::Outcome::FileMissing;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Messages::error(QStringLiteral("Die Importdatei %1 kann nicht gelesen werden!\r\n\r\n%2")
                            .arg(path, file.errorString()));
        result.outcome = ImportResult::Outcome::FileUnreadable;
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Messages::error(QStringLiteral("Die Importdatei %1 kann nicht gelesen werden!\r\n\r\n%2")
                            .arg(path, file.errorString()));
        result.outcome = ImportResult::Outcome::FileUnreadable;
        return result;
    }
    const QStringList lines = QString::fromLatin1(bytes).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        const std::optional<ImportedProject> project = ParseImportLine(line);
        if (!project) {
            result.refusedLines.append(i + 1);
            continue;
        }
        bool taken = false;
        const bool ok = runOperation(
            transaction,
            Failure::report(QStringLiteral("Fehler beim importieren!\r\n\r\nUngültiges Datenformat!")), [&] {
                db::Statement name(transaction,
                                   QStringLiteral("select PROJ_NR from PROJ where Upper(PROJ_NAME) = "
                                                  "Upper(:PROJ_NAME) and PROJ_DELETED = 'N'"));
                name.set(QStringLiteral("PROJ_NAME"), project->name);
                taken = name.open();
                name.close();
                if (taken) return;
                db::Statement last(transaction,
                                   QStringLiteral("select first 1 PROJ_NR from PROJ order by PROJ_NR desc"));
                const int number = last.open() ? last.field(0).toInt() + 1 : 1;
                last.close();
                db::Statement ins(
                    transaction, QStringLiteral("INSERT INTO PROJ (PROJ_NR, PROJ_NAME, PROJ_BESCHR, "
                                                "PROJ_DELETED, PROJ_TIME_MONTH, PROJ_TIME_ALL, PROJ_INACTIV, "
                                                "PROJ_AUSBLEND, PROJ_PREIS, PROJ_PREISTYP)"
                                                " VALUES (:PROJ_NR, :PROJ_NAME, :PROJ_BESCHR,"
                                                " 'N', 0, 0, 'N', 'N', :PREIS, :PROJ_PREISTYP)"));
                ins.set(QStringLiteral("PROJ_NR"), number)
                    .set(QStringLiteral("PROJ_NAME"), project->name)
                    .set(QStringLiteral("PROJ_BESCHR"), project->description)
                    .set(QStringLiteral("PREIS"), project->price)
                    .set(QStringLiteral("PROJ_PREISTYP"), QString::number(project->priceType));
                ins.execute();
            });
        if (!ok) {
            result.outcome = ImportResult::Outcome::Failed;
            return result;
        }
        ++(taken ? result.existing : result.imported);
    }
    if (!result.refusedLines.isEmpty()) {
        QStringList numbers;
        for (int n : result.refusedLines)
            numbers.append(QString::number(n));
        Messages::warn(
            QStringLiteral("Nicht importierte Zeilen (ungültiges Format): %1").arg(numbers.join(u", ")));
    }
    return result;
}

} // namespace hx::admin
