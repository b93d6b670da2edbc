/*
 * Turns a JSON report layout into a ReportLayout, or refuses the whole file at the first fault
 * with a German message that names the file and the place in it. load reads the file within a size
 * bound and passes its bytes to fromJson. fromJson parses the JSON, requires an object at the top
 * and calls read. read walks page, title, header, columns and sums through small helpers that
 * throw Fault on a wrong kind or range. fromJson catches that Fault and turns it into the error
 * text, so a partly read layout is never returned. decimalsOf serves both the column check here
 * and the printer.
 */
#include "ReportLayout.h"

#include "BoundedFile.h"
#include "ProgramFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace hx::reports {

namespace {

// Reading stops at the first fault; its description names the place in the file.
struct Fault {
    // The complete message, already beginning with the place, such as "columns[2]: ...", so
    // fromJson only adds the file name.
    QString what;
};

// place is the path used in the message, for example "page.margins_mm" or "header[3]".
QJsonObject objectAt(const QJsonValue& value, const QString& place) {
    if (!value.isObject()) throw Fault{QStringLiteral("\"%1\" muss ein Objekt sein").arg(place)};
    return value.toObject();
}

// An absent key gives an empty string, or throws when required. A present key holding anything but
// a string throws, and that includes JSON null.
QString textOf(const QJsonObject& o, const QString& key, const QString& place, bool required = false) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) {
        if (required) throw Fault{QStringLiteral("%1: \"%2\" fehlt").arg(place, key)};
        return {};
    }
    if (!v.isString()) throw Fault{QStringLiteral("%1: \"%2\" muss ein Text sein").arg(place, key)};
    return v.toString();
}

// An absent key returns fallback unchanged. A present one must be a JSON number within 0..max with
// both ends allowed, so a margin of 50 passes and 50.5 throws.
double numberOf(const QJsonObject& o, const QString& key, const QString& place, double fallback, double max) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > max)
        throw Fault{QStringLiteral("%1: \"%2\" muss eine Zahl von 0 bis %3 sein").arg(place, key).arg(max)};
    return v.toDouble();
}

// The match is exact and case-sensitive, and absent or empty text gives fallback. A match returns
// inside the loop, so the throw comes only after every name is collected, and the message lists
// them all, e.g. "\"left\" oder \"center\" oder \"right\"".
template <class E>
E choiceOf(const QJsonObject& o, const QString& key, const QString& place, E fallback,
           std::initializer_list<std::pair<const char*, E>> choices) {
    const QString text = textOf(o, key, place);
    if (text.isEmpty()) return fallback;
    QStringList names;
    for (const auto& [name, value] : choices) {
        if (text == QLatin1String(name)) return value;
        names << QStringLiteral("\"%1\"").arg(QLatin1String(name));
    }
    throw Fault{
        QStringLiteral("%1: \"%2\" muss %3 sein").arg(place, key, names.join(QStringLiteral(" oder ")))};
}

// Shared by header lines and columns, both defaulting to Left.
ReportLayout::Align alignOf(const QJsonObject& o, const QString& place) {
    using A = ReportLayout::Align;
    return choiceOf(o, QStringLiteral("align"), place, A::Left,
                    {{"left", A::Left}, {"center", A::Center}, {"right", A::Right}});
}

// An absent optional list gives no entries, while an absent required one fails the isArray test
// and throws. A required list must also be non-empty. Each entry must be an object and is numbered
// from 1, so the first column is reported as "columns[1]".
std::vector<QJsonObject> listOf(const QJsonObject& root, const QString& key, bool required) {
    const QJsonValue v = root.value(key);
    if (v.isUndefined() && !required) return {};
    if (!v.isArray() || (required && v.toArray().isEmpty()))
        throw Fault{
            QStringLiteral("\"%1\" muss eine Liste sein%2")
                .arg(key, required ? QStringLiteral(" und mindestens einen Eintrag haben") : QString())};
    std::vector<QJsonObject> items;
    const QJsonArray array = v.toArray();
    for (int i = 0; i < array.size(); ++i)
        items.push_back(objectAt(array[i], QStringLiteral("%1[%2]").arg(key).arg(i + 1)));
    return items;
}

// Starts from a default ReportLayout and overwrites only what the file gives, so absent keys keep
// the defaults from the header: portrait and 15 mm margins. The sections are checked in the order
// page, title, header, columns, sums, and the first fault ends reading.
ReportLayout read(const QJsonObject& root) {
    ReportLayout layout;
    // "page" is optional, but when present it must be an object. Each margin is optional too, and
    // when given it must lie between 0 and 50 mm.
    if (root.contains(QStringLiteral("page"))) {
        const QJsonObject page = objectAt(root.value(QStringLiteral("page")), QStringLiteral("page"));
        layout.orientation = choiceOf(page, QStringLiteral("orientation"), QStringLiteral("page"),
                                      ReportLayout::Orientation::Portrait,
                                      {{"portrait", ReportLayout::Orientation::Portrait},
                                       {"landscape", ReportLayout::Orientation::Landscape}});
        if (page.contains(QStringLiteral("margins_mm"))) {
            const QString place = QStringLiteral("page.margins_mm");
            const QJsonObject m = objectAt(page.value(QStringLiteral("margins_mm")), place);
            layout.marginLeftMm = numberOf(m, QStringLiteral("left"), place, layout.marginLeftMm, 50);
            layout.marginTopMm = numberOf(m, QStringLiteral("top"), place, layout.marginTopMm, 50);
            layout.marginRightMm = numberOf(m, QStringLiteral("right"), place, layout.marginRightMm, 50);
            layout.marginBottomMm = numberOf(m, QStringLiteral("bottom"), place, layout.marginBottomMm, 50);
        }
    }
    // "Bericht" is only the place named if the title is not a string. An absent title stays empty.
    layout.title = textOf(root, QStringLiteral("title"), QStringLiteral("Bericht"));

    // n counts from 1, matching listOf's numbering, so per-entry messages name the same index.
    int n = 0;
    for (const QJsonObject& o : listOf(root, QStringLiteral("header"), false)) {
        const QString place = QStringLiteral("header[%1]").arg(++n);
        using S = ReportLayout::Style;
        // A braced list is evaluated left to right, so with several faulty keys the missing
        // "field" is reported before a wrong label, style or align.
        layout.header.push_back({textOf(o, QStringLiteral("field"), place, true),
                                 textOf(o, QStringLiteral("label"), place),
                                 choiceOf(o, QStringLiteral("style"), place, S::Normal,
                                          {{"normal", S::Normal}, {"bold", S::Bold}, {"title", S::Title}}),
                                 alignOf(o, place)});
    }
    n = 0;
    for (const QJsonObject& o : listOf(root, QStringLiteral("columns"), true)) {
        const QString place = QStringLiteral("columns[%1]").arg(++n);
        ReportLayout::Column c;
        c.field = textOf(o, QStringLiteral("field"), place, true);
        // An absent caption falls back to the field name. A present one is kept even when empty,
        // which prints a blank caption.
        c.caption =
            o.contains(QStringLiteral("caption")) ? textOf(o, QStringLiteral("caption"), place) : c.field;
        // numberOf already limits the width to 0..400 mm. The next line also refuses widths below
        // 1, such as 0 or 0.5.
        c.widthMm = numberOf(o, QStringLiteral("width_mm"), place, c.widthMm, 400);
        if (c.widthMm < 1) throw Fault{QStringLiteral("%1: \"width_mm\" muss mindestens 1 sein").arg(place)};
        c.align = alignOf(o, place);
        c.format = textOf(o, QStringLiteral("format"), place);
        // decimalsOf gives -1 for date patterns like "dd.MM.yyyy", so only number formats are
        // limited. "#0.0000000" asks for 7 decimals and is refused.
        if (ReportLayout::decimalsOf(c.format) > ReportLayout::kMaxDecimals)
            throw Fault{QStringLiteral("%1: \"format\" darf höchstens %2 Nachkommastellen verlangen")
                            .arg(place)
                            .arg(ReportLayout::kMaxDecimals)};
        layout.columns.push_back(c);
    }
    n = 0;
    for (const QJsonObject& o : listOf(root, QStringLiteral("sums"), false)) {
        const QString place = QStringLiteral("sums[%1]").arg(++n);
        ReportLayout::Sum s{textOf(o, QStringLiteral("column"), place),
                            textOf(o, QStringLiteral("field"), place),
                            textOf(o, QStringLiteral("label"), place)};
        // Exactly one key must be non-empty: both empty or both given throws.
        if (s.column.isEmpty() == s.field.isEmpty())
            throw Fault{QStringLiteral("%1: genau eines von \"column\" und \"field\" angeben").arg(place)};
        layout.sums.push_back(s);
    }
    return layout;
}

// The path is shown with native separators, and the fault text follows on its own line.
QString brokenMessage(const QString& fileName, const QString& what) {
    return QStringLiteral("Die Berichtsvorlage \"%1\" ist fehlerhaft:\r\n%2")
        .arg(QDir::toNativeSeparators(fileName), what);
}

} // namespace

QString ReportLayout::defaultFile(const QString& name) {
    return FindProgramFile(QStringLiteral("Reports/") + name + QStringLiteral(".json"));
}

// For example, folder "C:/Vorlagen" and name "Zeiten" give "C:/Vorlagen/Zeiten.json".
QString ReportLayout::filePath(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name + QStringLiteral(".json"));
}

// error may be null, in which case only std::nullopt reports the failure. A missing file and a
// denied read share one message; every other read fault appends the reader's own fault text.
std::optional<ReportLayout> ReportLayout::load(const QString& fileName, QString* error) {
    const BoundedRead file = ReadBoundedFile(fileName, kReportLayoutLimit);
    if (!file.ok()) {
        if (error)
            *error =
                file.fault == BoundedRead::Fault::Missing || file.fault == BoundedRead::Fault::NoPermission
                    ? QStringLiteral("Die Berichtsvorlage \"%1\" wurde nicht gefunden oder kann nicht "
                                     "gelesen werden.")
                          .arg(QDir::toNativeSeparators(fileName))
                    : QStringLiteral("Die Berichtsvorlage \"%1\" %2")
                          .arg(QDir::toNativeSeparators(fileName), file.faultText());
        return std::nullopt;
    }
    return fromJson(file.bytes, fileName, error);
}

std::optional<ReportLayout> ReportLayout::fromJson(const QByteArray& json, const QString& fileName,
                                                   QString* error) {
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        const QByteArray before = json.left(parse.offset);
        const int line = int(before.count('\n')) + 1;
        const int column = int(parse.offset - (before.lastIndexOf('\n') + 1)) + 1;
        if (error)
            *error = brokenMessage(
                fileName, QStringLiteral("kein gültiges JSON (Zeile %1, Spalte %2)").arg(line).arg(column));
        return std::nullopt;
    }
    // Valid JSON whose top is an array or a plain value is refused here.
    if (!document.isObject()) {
        if (error)
            *error = brokenMessage(fileName, QStringLiteral("die Datei muss ein JSON-Objekt enthalten"));
        return std::nullopt;
    }
    // Only Fault is caught; it is turned into the message and std::nullopt.
    try {
        return read(document.object());
    } catch (const Fault& fault) {
        if (error) *error = brokenMessage(fileName, fault.what);
        return std::nullopt;
    }
}

// "#0.00" gives 2, and "0,000" gives 3 because a comma is accepted too. ".00" gives 2 because the
// part before the point may be empty. "#0" gives 0. An empty format, "#0." and "dd.MM.yyyy" match
// neither pattern and give -1.
int ReportLayout::decimalsOf(const QString& format) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^[#0]*[.,]([0#]+)$")).match(format);
    if (m.hasMatch()) return int(m.captured(1).size());
    return QRegularExpression(QStringLiteral("^[#0]+$")).match(format).hasMatch() ? 0 : -1;
}

} // namespace hx::reports
