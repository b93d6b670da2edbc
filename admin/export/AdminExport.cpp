/*
 * Turns the data of an evaluation page or detail window into an export, first as an ExportDocument
 * and then as a text file or a spreadsheet. LoadExportSettings reads pricing switches from the
 * configuration, ExportRequest::apply copies them into a request, BuildExport picks the layout for
 * the request's mode, and WriteExport writes the document, refusing one without data rows. Every
 * layout feeds a Builder with both lines and cells, and the Builder keeps only those of the chosen
 * output, so one function serves both outputs. Sums in the sheet are formulas over the data rows.
 */
#include "AdminExport.h"

#include "Messages.h"
#include "ReportTable.h"
#include "TTabellenKalkulation.h"
#include "TextExport.h"
#include "db/Connection.h"

#include <QHash>
#include <map>

namespace hx::admin::exporting {

namespace {

using Kind = ExportCell::Kind;

QString num(const Decimal& value) {
    return reports::ReportCell::number(value).germanText(2);
}
QString date(const QDate& value) {
    return reports::ReportCell::date(value).germanText();
}
QString time(const QTime& value) {
    return reports::ReportCell::time(value).germanText();
}
// Maps 1 to A, 2 to B and so on with single letters only; the widest layout here reaches column
// 14.
QString letter(int column) {
    return QString(QChar(u'A' + column - 1));
}
// ref(3, 6) gives C6.
QString ref(int column, int row) {
    return letter(column) + QString::number(row);
}
// sum(2, 6, 10) gives =SUM(B6:B10).
QString sum(int column, int first, int last) {
    return QStringLiteral("=SUM(%1:%2)").arg(ref(column, first), ref(column, last));
}

// Lays out a mode's table for one output: the lines of the text file or the cells of the
// spreadsheet; what the other output would take is dropped.
class Builder {
public:
    // Only Textdatei selects lines; MSExcel and OpenOffice both take cells.
    explicit Builder(ExportOutput output) : text_(output == ExportOutput::Textdatei) {}

    ExportDocument doc;

    bool lines() const { return text_; }
    bool cells() const { return !text_; }
    // The count matters only for cells; the text output ignores it.
    void reserve(std::size_t cellCount) {
        if (!text_) doc.cells.reserve(cellCount);
    }

    void line(const QStringList& values) {
        if (text_) doc.text.addLine(values);
    }
    // The cell added, or null when the output takes no cells.
    ExportCell* cell(int row, int column, Kind kind, QString text) {
        if (text_) return nullptr;
        // Cells are appended in the order the layout writes them, and writeSheet writes them in
        // that same order.
        ExportCell& c = doc.cells.emplace_back();
        c.row = row;
        c.column = column;
        c.kind = kind;
        c.text = std::move(text);
        return &c;
    }
    // Large titles are bold at size 14, others plain at size 10.
    void title(int row, int column, QString text, bool large = false) {
        if (ExportCell* c = cell(row, column, Kind::Text, std::move(text))) {
            c->bold = large;
            c->fontSize = large ? 14 : 10;
        }
    }
    // Header titles start at column 1 and are bold with silver shading.
    void header(int row, const QStringList& titles) {
        for (int c = 0; c < titles.size(); ++c)
            if (ExportCell* cellRef = cell(row, c + 1, Kind::Text, titles[c])) {
                cellRef->bold = true;
                cellRef->silver = true;
            }
    }
    // In the layouts the silver flag marks sum and totals rows; look passes a null cell of the
    // text output through untouched.
    ExportCell* text(int row, int column, QString value, bool silver = false) {
        return look(cell(row, column, Kind::Text, std::move(value)), silver);
    }
    ExportCell* number(int row, int column, const Decimal& value, bool silver = false) {
        // The text output is checked before formatting, so no number text is built only to be
        // thrown away.
        return text_ ? nullptr : look(cell(row, column, Kind::Number, num(value)), silver);
    }
    ExportCell* formula(int row, int column, QString value, bool silver = false) {
        return look(cell(row, column, Kind::Formula, std::move(value)), silver);
    }

    // The dates, times and minutes of a booking list repeat: each value is formatted once and
    // its text shared.
    QString date(QDate value) {
        return cached(dates_, value, [&] { return exporting::date(value); });
    }
    QString time(QTime value) {
        return cached(times_, value, [&] { return exporting::time(value); });
    }
    QString minutes(const Decimal& value) {
        // The cache key is the unscaled units, which identify a value only at one scale, so a
        // value of any other scale is formatted each time instead.
        if (value.scale() != 2) return num(value);
        return cached(minutes_, value.units(), [&] { return num(value); });
    }

private:
    static ExportCell* look(ExportCell* c, bool silver) {
        if (c) c->silver = silver;
        return c;
    }
    template <class Key, class Format>
    static QString cached(QHash<Key, QString>& texts, Key key, Format format) {
        auto it = texts.constFind(key);
        if (it == texts.constEnd()) it = texts.insert(key, format());
        return *it;
    }

    bool text_;
    QHash<QDate, QString> dates_;
    QHash<QTime, QString> times_;
    QHash<std::int64_t, QString> minutes_;
};

QString periodTitle(const ExportRequest& r) {
    return QStringLiteral("Auswertung Zeitraum vom %1 bis %2").arg(r.exportFrom, r.exportTo);
}

// Kosten and Pausenabzug follow Stunden only when switched on, so their columns shift with the
// switches; three users give data rows 4 to 6, an empty row 7 and the SUMME row 8 with formulas
// like =SUM(C4:C6).
void overview(const ExportRequest& r, Builder& b) {
    QStringList titles{QStringLiteral("User"), QStringLiteral("Mitarbeiter"), QStringLiteral("Stunden")};
    if (r.personnelCosts) titles << QStringLiteral("Kosten €");
    if (r.autoPause) titles << QStringLiteral("Pausenabzug h");
    b.line(titles);
    // The sheet gets its title in row 1 and the header in row 3; the text file only gets the
    // header line.
    b.title(1, 1, periodTitle(r));
    b.header(3, titles);
    int row = 4;
    for (const evaluation::PeriodUserRow& u : r.overview->users) {
        std::vector<Decimal> numbers{u.hours};
        if (r.personnelCosts) numbers.push_back(u.costs);
        if (r.autoPause) numbers.push_back(u.pauseHours);
        QStringList values{u.userName, u.nameFull};
        for (const Decimal& d : numbers)
            values << num(d);
        b.line(values);
        b.text(row, 1, u.userName);
        b.text(row, 2, u.nameFull);
        for (std::size_t i = 0; i < numbers.size(); ++i)
            b.number(row, 3 + int(i), numbers[i]);
        ++row;
    }
    // dataRows counts users, so a period without users ends as NoData in WriteExport.
    b.doc.dataRows = int(r.overview->users.size());
    const int last = row - 1, sumRow = last + 2;
    b.text(sumRow, 1, QStringLiteral("SUMME"), true);
    b.text(sumRow, 2, QStringLiteral(" "), true);
    // Formulas run from column 3 up to the number of titles, which is the last number column.
    for (int c = 3; c <= titles.size(); ++c)
        b.formula(sumRow, c, sum(c, 4, last), true);
}

QString divisorText(const std::optional<Decimal>& divisor) {
    // A missing, zero or negative divisor gives an empty text, which drops the Zeit and
    // Gesamtpreis formulas.
    if (!divisor || *divisor <= Decimal()) return {};
    QString text = divisor->toString(u'.'); // the formula's own notation: "8", "7.5"
    // Trailing zeros after the point are cut, so a value written as 7.50 becomes 7.5 and 8.00
    // becomes 8.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

void projects(const ExportRequest& r, Builder& b) {
    // User projects, projects and main projects share this layout; the text file gets one price
    // column where the sheet gets a five-column price block.
    const bool user = r.mode == ModeUserProjects;
    const bool mains = r.mode == ModeMainProjects;
    // text file
    if (user) b.line({r.employeeName, QString()});
    QStringList textTitles{QStringLiteral("Projekt"), QStringLiteral("Stunden")};
    if (r.withPrices) textTitles << QStringLiteral("Preis €");
    if (r.personnelCosts) textTitles << QStringLiteral("Kosten €");
    b.line(textTitles);
    // spreadsheet
    b.title(1, 1, periodTitle(r));
    // The header lands in row 4, or row 5 for one user's table with its employee title, while data
    // always starts at row 6; only the user table has no empty row between them.
    int headerRow = 4;
    const QString bounds = QStringLiteral("%1 bis %2").arg(r.rangeFrom, r.rangeTo);
    if (user) {
        b.title(2, 1, QStringLiteral("Mitarbeiter ") + r.employeeName);
        if (!r.rangeFrom.isEmpty()) b.title(3, 1, QStringLiteral("Projekte von ") + bounds);
        headerRow = 5;
    } else if (!r.rangeFrom.isEmpty()) {
        b.title(2, 1,
                (mains ? QStringLiteral("Hauptprojekte von ") : QStringLiteral("Projekte von ")) + bounds);
    }
    QStringList titles{mains ? QStringLiteral("Hauptprojekt") : QStringLiteral("Projekt"),
                       QStringLiteral("Stunden")};
    if (r.withPrices)
        titles << QStringLiteral("Preis in €") << QStringLiteral("Abrechnung") << QStringLiteral("Zeit")
               << QStringLiteral("Zeiteinheit ") << QStringLiteral("Gesamtpreis €");
    if (r.personnelCosts) titles << QStringLiteral("Kosten in €");
    b.header(headerRow, titles);

    const int first = 6;
    int row = first;
    for (const evaluation::ProjectRow& p : r.projects->projects) {
        QStringList values{p.projectName, num(p.hours)};
        // The text file shows the stored price, or nothing when there is none.
        if (r.withPrices) values << (p.price ? num(*p.price) : QString());
        if (r.personnelCosts) values << num(p.costs);
        b.line(values);

        b.text(row, 1, p.projectName);
        b.number(row, 2, p.hours);
        if (r.withPrices) {
            // Each price column first gets an empty text cell, so the row has a cell there even
            // when no price follows.
            for (int c = 3; c <= 7; ++c)
                b.text(row, c, QString());
            // A row is priced only with both a unit price and a price type; outside a user's table
            // the unit price must also be above zero.
            const bool priced = p.unitPrice && p.priceType && (user || *p.unitPrice > Decimal());
            if (priced) {
                b.number(row, 3, *p.unitPrice);
                static const QString units[3][2] = {{QStringLiteral("pro Stunde"), QStringLiteral("Stunden")},
                                                    {QStringLiteral("pro Tag"), QStringLiteral("Tage")},
                                                    {QStringLiteral("pro Woche"), QStringLiteral("Wochen")}};
                const int type = *p.priceType;
                // Types 0, 1 and 2 stand for per hour, per day and per week; any other type leaves
                // only the unit price in the block.
                if (type >= 0 && type <= 2) {
                    b.text(row, 4, units[type][0]);
                    b.text(row, 6, units[type][1]);
                    // With 16 hours priced 400 per day and 8 hours per day, row 6 gets Zeit =B6/8,
                    // which is 2, and Gesamtpreis =C6*E6, which is 800.
                    const QString divisor = type == 0
                                                ? QStringLiteral("1")
                                                : divisorText(type == 1 ? r.hoursPerDay : r.hoursPerWeek);
                    // Without hours per day or week the Zeit and Gesamtpreis cells stay empty.
                    if (!divisor.isEmpty()) {
                        b.formula(row, 5,
                                  type == 0 ? QStringLiteral("=") + ref(2, row)
                                            : QStringLiteral("=%1/%2").arg(ref(2, row), divisor));
                        b.formula(row, 7, QStringLiteral("=%1*%2").arg(ref(3, row), ref(5, row)));
                    }
                }
            } else if (!p.priceType && p.price) {
                b.number(row, 7, *p.price); // a main project's price over its projects' own prices
            }
        }
        // Costs sit in column 8 after the price block, or in column 3 right after Stunden without
        // it.
        if (r.personnelCosts) b.number(row, r.withPrices ? 8 : 3, p.costs);
        ++row;
    }
    b.doc.dataRows = int(r.projects->projects.size());
    // One empty row separates the last data row from the sum row.
    const int last = row - 1, sumRow = last + 2;
    b.text(sumRow, 1, QStringLiteral("SUMME"), true);
    b.formula(sumRow, 2, sum(2, first, last), true);
    if (r.withPrices) {
        // Columns 3 to 5 of the sum row get empty silver cells; column 6 repeats SUMME and column
        // 7 sums the totals.
        for (int c = 3; c <= 5; ++c)
            b.text(sumRow, c, QString(), true);
        // bold unless the table is one user's
        if (ExportCell* c = b.text(sumRow, 6, QStringLiteral("SUMME"), true)) c->bold = !user;
        if (ExportCell* c = b.formula(sumRow, 7, sum(7, first, last), true)) c->bold = !user;
    }
    if (r.personnelCosts) {
        const int c = r.withPrices ? 8 : 3;
        b.formula(sumRow, c, sum(c, first, last), true);
    }
}

void userDays(const ExportRequest& r, Builder& b) {
    b.line({r.employeeName, QString()});
    QStringList titles{QStringLiteral("Datum"), QStringLiteral("Stunden"), QStringLiteral("Pause gebucht h")};
    if (r.autoPause) titles << QStringLiteral("Pausenabzug min");
    if (r.personnelCosts) titles << QStringLiteral("Kosten €");
    // With both switches on the titles before Projekt are Datum, Stunden, Pause gebucht h,
    // Pausenabzug min and Kosten €, so Projekt is column 6, Soll h 7 and Differenz h 8; with
    // neither, Projekt is column 4.
    const int projectColumn = int(titles.size()) + 1;
    titles << QStringLiteral("Projekt") << QStringLiteral("Soll h") << QStringLiteral("Differenz h");
    b.line(titles);
    b.title(1, 1, periodTitle(r));
    b.title(2, 1, QStringLiteral("Mitarbeiter ") + r.employeeName);
    b.header(4, titles);
    const int first = 5;
    int row = first;
    for (const evaluation::UserDayRowOfPeriod& d : r.days->days) {
        std::vector<Decimal> before{d.hours, d.bookedPause};
        if (r.autoPause) before.push_back(d.pauseMinutes);
        if (r.personnelCosts) before.push_back(d.costs);
        QStringList values{date(d.day)};
        b.text(row, 1, date(d.day));
        int c = 2;
        for (const Decimal& v : before) {
            values << num(v);
            b.number(row, c++, v);
        }
        values << d.projects << num(d.target) << num(d.difference);
        b.line(values);
        // Projekt is the one text column among the numbers; the sheet cell gets a leading space,
        // the text line does not.
        b.text(row, c++, QStringLiteral(" ") + d.projects);
        b.number(row, c++, d.target);
        b.number(row, c, d.difference);
        ++row;
    }
    b.doc.dataRows = int(r.days->days.size());
    const int last = row - 1, sumRow = last + 2;
    b.text(sumRow, 1, QStringLiteral("SUMME"), true);
    // Every column after Datum gets a sum formula except Projekt, which gets an empty shaded cell.
    for (int c = 2; c <= titles.size(); ++c) {
        if (c == projectColumn)
            b.text(sumRow, c, QString(), true);
        else
            b.formula(sumRow, c, sum(c, first, last), true);
    }
}

void year(const ExportRequest& r, Builder& b) {
    QStringList titles{QStringLiteral("Projekt")};
    // Twelve months plus Gesamt, so Gesamt is column 14 of the sheet.
    for (const char* month : {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
                              "September", "Oktober", "November", "Dezember", "Gesamt"})
        titles << QString::fromUtf8(month);
    b.line(titles);
    b.title(1, 7, QStringLiteral("Jahresübersicht ") + QString::number(r.year->year), true);
    b.header(2, titles);
    std::vector<const evaluation::YearRow*> rows;
    for (const evaluation::YearRow& y : r.year->projects)
        rows.push_back(&y);
    // The all-projects row comes last and is written silver as the totals row; the Gesamt column
    // is silver in every row.
    rows.push_back(&r.year->allProjects);
    // Data starts at row 4 below the header in row 2, leaving row 3 empty.
    int row = 4;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const evaluation::YearRow& y = *rows[i];
        const bool totals = i + 1 == rows.size();
        QStringList values{y.projectName};
        b.text(row, 1, y.projectName, totals);
        for (int m = 0; m < 12; ++m) {
            values << num(y.months[m]);
            b.number(row, m + 2, y.months[m], totals);
        }
        values << num(y.total);
        b.number(row, 14, y.total, true);
        b.line(values);
        ++row;
    }
    // Only project rows count as data, so a year without projects gives NoData although a totals
    // row is laid out.
    b.doc.dataRows = int(r.year->projects.size());
}

void groups(const ExportRequest& r, Builder& b) {
    // The group name arrives in rangeFrom; the text file starts with it and the sheet puts it in
    // the title.
    b.line({r.rangeFrom, QString()});
    QStringList titles{QStringLiteral("Mitarbeiter"), QStringLiteral("Datum"), QStringLiteral("Stunden"),
                       QStringLiteral("Pause gebucht h")};
    if (r.autoPause) titles << QStringLiteral("Pausenabzug h");
    if (r.personnelCosts) titles << QStringLiteral("Kosten €");
    b.line(titles);
    b.title(1, 1, QStringLiteral("Gruppe: %1 Zeitraum %2 bis %3").arg(r.rangeFrom, r.exportFrom, r.exportTo),
            true);
    b.header(2, titles);
    const int first = 3;
    int row = first;
    for (const evaluation::GroupRow& g : *r.groups) {
        std::vector<Decimal> numbers{g.hours, g.bookedPause};
        if (r.autoPause) numbers.push_back(g.pauseHours);
        if (r.personnelCosts) numbers.push_back(g.costs);
        QStringList values{g.userName, date(g.day)};
        b.text(row, 1, g.userName);
        b.text(row, 2, date(g.day));
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            values << num(numbers[i]);
            b.number(row, 3 + int(i), numbers[i]);
        }
        b.line(values);
        ++row;
    }
    b.doc.dataRows = int(r.groups->size());
    // The Gesamt row follows the last data row directly, without an empty row between.
    const int last = row - 1, sumRow = last + 1;
    b.text(sumRow, 1, QStringLiteral("Gesamt:"), true);
    b.text(sumRow, 2, QString(), true);
    for (int c = 3; c <= titles.size(); ++c)
        b.formula(sumRow, c, sum(c, first, last), true);
}

// The columns of a booking list, in the order of a mode's table.
enum class Col { Date, UserName, NameFull, Project, From, To, Minutes, Note, Manuell };

QString bookingText(Builder& b, const evaluation::PeriodBooking& x, Col col) {
    // Dates, times and minutes go through the Builder's caches; the other columns are the
    // booking's own texts.
    switch (col) {
    case Col::Date:
        return b.date(x.day);
    case Col::UserName:
        return x.userName;
    case Col::NameFull:
        return x.nameFull;
    case Col::Project:
        return x.projectName;
    case Col::From:
        return b.time(x.zeitVon);
    case Col::To:
        return b.time(x.zeitBis);
    case Col::Minutes:
        return b.minutes(x.minutes);
    case Col::Note:
        return x.text;
    case Col::Manuell:
        return x.manuell;
    }
    return {};
}

void bookingCell(Builder& b, int row, int column, const evaluation::PeriodBooking& x, Col col) {
    // Only the minutes become a number cell; date and times stay text cells.
    b.cell(row, column, col == Col::Minutes ? Kind::Number : Kind::Text, bookingText(b, x, col));
}

QStringList bookingLine(Builder& b, const evaluation::PeriodBooking& x, const std::vector<Col>& cols) {
    QStringList line;
    line.reserve(qsizetype(cols.size()));
    for (const Col c : cols)
        line << bookingText(b, x, c);
    return line;
}

// One booking as a text line or a spreadsheet row of the same columns.
void bookingRow(Builder& b, int row, const evaluation::PeriodBooking& x, const std::vector<Col>& cols) {
    // The text output writes one line and no cell; the sheet writes one cell per column starting
    // at column 1.
    if (b.lines()) {
        b.line(bookingLine(b, x, cols));
        return;
    }
    for (std::size_t c = 0; c < cols.size(); ++c)
        bookingCell(b, row, int(c) + 1, x, cols[c]);
}

// Modes 5 and 6: a user's bookings with the sums of their minutes and hours.
void userBookings(const ExportRequest& r, Builder& b) {
    // The project detail has Datum, Projekt, Zeit von, Zeit bis and Minuten, so Minuten is column
    // 5; the day detail adds the user after the date, which makes it column 6.
    const bool project = r.mode == ModeUserProjectDetail;
    std::vector<Col> cols{Col::Date};
    // The text file heads the user column Mitarbeiter, the sheet User.
    QStringList text{QStringLiteral("Datum")}, titles{QStringLiteral("Datum")};
    if (!project) {
        cols.push_back(Col::UserName);
        text << QStringLiteral("Mitarbeiter");
        titles << QStringLiteral("User");
    }
    cols.insert(cols.end(), {Col::Project, Col::From, Col::To, Col::Minutes});
    for (QStringList* t : {&text, &titles})
        *t << QStringLiteral("Projekt") << QStringLiteral("Zeit von") << QStringLiteral("Zeit bis")
           << QStringLiteral("Minuten");
    if (r.withNotes) {
        cols.push_back(Col::Note);
        text << QStringLiteral("Notiz");
        titles << QStringLiteral("Notiz");
    }
    // One cell per column for every booking and the header, plus a few for titles and sums.
    b.reserve((r.bookings->size() + 1) * cols.size() + 8);
    b.line(text);
    b.title(1, 1, periodTitle(r));
    b.title(2, 1, QStringLiteral("Mitarbeiter ") + r.employeeName);
    // The project name arrives in rangeFrom; this extra title moves the header to row 5 and the
    // data to row 6.
    if (project) b.title(3, 1, QStringLiteral("Projekt ") + r.rangeFrom);
    b.header(project ? 5 : 4, titles);
    const int first = project ? 6 : 5;
    int row = first;
    for (const evaluation::PeriodBooking& x : *r.bookings)
        bookingRow(b, row++, x, cols);
    b.doc.dataRows = int(r.bookings->size());
    const int last = row - 1, minutes = project ? 5 : 6;
    // Both sum rows follow the data directly; data in rows 5 to 14 gives =SUM(F5:F14) and, one row
    // lower, =SUM(F5:F14)/60.
    b.text(last + 1, 1, QStringLiteral("SUMME Minuten"), true);
    b.formula(last + 1, minutes, sum(minutes, first, last), true);
    b.text(last + 2, 1, QStringLiteral("SUMME Stunden"), true);
    b.formula(last + 2, minutes, sum(minutes, first, last) + QStringLiteral("/60"), true);
}

// "Stunden" / "Tage" / "Wochen" and the divisor after "/60" by the price type; no divisor (empty)
// for hours, std::nullopt when the hours per day or week are missing.
struct TimeUnit {
    QString label;
    std::optional<QString> divisor;
};
// Any type other than 1 or 2, or none, counts as hours; its empty divisor means the minutes are
// only divided by 60.
TimeUnit timeUnit(const ExportRequest& r, std::optional<int> type) {
    if (type == 1) {
        const QString d = divisorText(r.hoursPerDay);
        return {QStringLiteral("Tage:"), d.isEmpty() ? std::nullopt : std::optional<QString>(d)};
    }
    if (type == 2) {
        const QString d = divisorText(r.hoursPerWeek);
        return {QStringLiteral("Wochen:"), d.isEmpty() ? std::nullopt : std::optional<QString>(d)};
    }
    return {QStringLiteral("Stunden:"), QString()};
}

// Mode 7: one project's bookings, the sum of their minutes and the project's price block.
void projectBookings(const ExportRequest& r, Builder& b) {
    // Minuten is column 5; the sum and time formulas below rely on that position.
    std::vector<Col> cols{Col::Date, Col::NameFull, Col::From, Col::To, Col::Minutes};
    QStringList titles{QStringLiteral("Datum"), QStringLiteral("Mitarbeiter"), QStringLiteral("Zeit von"),
                       QStringLiteral("Zeit bis"), QStringLiteral("Minuten")};
    if (r.withNotes) {
        cols.push_back(Col::Note);
        titles << QStringLiteral("Notiz");
    }
    const QString heading =
        QStringLiteral("Projekt: %1, Zeitraum %2 bis %3").arg(r.projectName, r.exportFrom, r.exportTo);
    b.reserve((r.bookings->size() + 1) * cols.size() + 16);
    b.line({heading});
    b.line(titles);
    b.title(1, 1, heading, true);
    b.header(2, titles);
    // Data starts at row 4, leaving row 3 empty.
    const int first = 4;
    int row = first;
    for (const evaluation::PeriodBooking& x : *r.bookings)
        bookingRow(b, row++, x, cols);
    b.doc.dataRows = int(r.bookings->size());
    // An empty list gets only titles, and its dataRows of 0 makes WriteExport refuse it.
    if (r.bookings->empty()) return;
    const int last = row - 1, sumRow = last + 2, timeRow = last + 3;
    const evaluation::PeriodBooking& head = r.bookings->front();
    // The price and price type are taken from the first booking and stand for the whole list.
    const std::optional<int> type = head.projPriceType;
    const bool knownType = type && *type >= 0 && *type <= 2;
    // A price block needs the projectPrices setting, a price above zero and a type from 0 to 2.
    const bool priced = r.projectPrices && head.projPrice && *head.projPrice > Decimal() && knownType;
    if (priced) {
        static const QString units[3] = {QStringLiteral("pro Stunde"), QStringLiteral("pro Tag"),
                                         QStringLiteral("pro Woche")};
        b.text(sumRow, 1, QStringLiteral("Projektpreis"));
        b.number(sumRow, 2, *head.projPrice);
        b.text(sumRow, 3, units[*type]);
    }
    b.text(sumRow, 4, QStringLiteral("SUMME:"));
    b.formula(sumRow, 5, sum(5, first, last));
    // Without a price block, the time row appears only when sumTimes is on.
    if (!priced && !r.sumTimes) return;
    const TimeUnit unit = timeUnit(r, type);
    b.text(timeRow, 4, unit.label, true);
    // A day or week type without its hours setting ends the layout here, so no price row follows.
    if (!unit.divisor) {
        b.text(timeRow, 5, QString(), true); // no hours per day or week: no time, no price
        return;
    }
    // Ten bookings in rows 4 to 13 put the minutes sum in row 15, so row 16 gets =E15/60 for hours
    // or =E15/60/8 for days of 8 hours.
    QString time = QStringLiteral("=%1/60").arg(ref(5, sumRow));
    if (!unit.divisor->isEmpty()) time += u'/' + *unit.divisor;
    b.formula(timeRow, 5, time, true);
    // The price row, last+5 (row 18 in that example), multiplies the project price in B15 by the
    // time in E16; its label is written without borders.
    if (priced && r.projectTotal) {
        if (ExportCell* label = b.text(last + 5, 4, QStringLiteral("Preis"))) label->noBorders = true;
        b.formula(last + 5, 5, QStringLiteral("=%1*%2").arg(ref(2, sumRow), ref(5, timeRow)));
    }
}

// Mode 10: the bookings of several projects; sorted by project first, each project's run of rows
// gets its own sums, else the whole list gets one.
void projectGroups(const ExportRequest& r, Builder& b) {
    std::vector<Col> cols{Col::Project, Col::Date, Col::NameFull, Col::From, Col::To, Col::Minutes};
    QStringList titles{QStringLiteral("Projekt"),  QStringLiteral("Datum"),    QStringLiteral("Mitarbeiter"),
                       QStringLiteral("Zeit von"), QStringLiteral("Zeit bis"), QStringLiteral("Minuten")};
    if (r.withNotes) {
        cols.push_back(Col::Note);
        titles << QStringLiteral("Notiz");
    }
    const std::vector<evaluation::PeriodBooking>& list = *r.bookings;
    // Only the two sorts led by the project give per-project sums; any other sort gets one total
    // for the whole list.
    const bool grouped = r.sortIndex == SortByProjectDate || r.sortIndex == SortByProjectUser;
    std::size_t groupCount = 1;
    // Counts the runs of equal project numbers to size the reservation, four sum cells per run.
    for (std::size_t i = 1; grouped && i < list.size(); ++i)
        groupCount += list[i].projNr != list[i - 1].projNr;
    b.reserve((list.size() + 1) * cols.size() + 4 * groupCount + 1);
    b.line(titles);
    b.title(1, 1, QStringLiteral("%1, Zeitraum %2 bis %3").arg(r.projectName, r.exportFrom, r.exportTo),
            true);
    b.header(2, titles);
    b.doc.dataRows = int(list.size());
    // The label sits in column 5 beside the minutes sum in column 6, with the hours, the same sum
    // divided by 60, one row below.
    const auto sums = [&](int row, const QString& label, int first, int last) {
        b.text(row, 5, label);
        b.formula(row, 6, sum(6, first, last));
        b.text(row + 1, 5, QStringLiteral("Stunden:"));
        b.formula(row + 1, 6, sum(6, first, last) + QStringLiteral("/60"));
    };
    int row = 4;
    for (std::size_t i = 0; i < list.size();) {
        // A group: the run of bookings of one project (by number), or the whole list.
        std::size_t end = i + 1;
        // A run is consecutive bookings of one project number, or the whole list when ungrouped.
        while (end < list.size() && (!grouped || list[end].projNr == list[i].projNr))
            ++end;
        const int first = row;
        for (; i < end; ++i)
            bookingRow(b, row++, list[i], cols);
        if (grouped) {
            // Project rows 4 to 6 give Projektsumme in row 7, hours in row 8 and an empty row 9,
            // and the next project starts at row 10.
            sums(row, QStringLiteral("Projektsumme:"), first, row - 1);
            row += 3; // the two sum rows and one empty row
        } else {
            // The single total leaves one empty row after the data.
            sums(row + 1, QStringLiteral("Gesamt:"), first, row - 1);
        }
    }
}

// Mode 13: a user's bookings, each day's figures beside the last booking of that day. Days and
// bookings pair by date: a day without bookings gets a row of its own with its figures, bookings of
// a day missing from the day table get no figures.
void dayBookings(const ExportRequest& r, Builder& b) {
    // The text file has seven columns of bookings only; the sheet has twelve, with the day figures
    // in columns 7 to 11.
    b.line({QStringLiteral("Datum"), QStringLiteral("Mitarbeiter"), QStringLiteral("Projekt"),
            QStringLiteral("Zeit von"), QStringLiteral("Zeit bis"), QStringLiteral("Minuten"),
            QStringLiteral("Notiz")});
    b.title(1, 1, periodTitle(r));
    b.title(2, 1, QStringLiteral("Mitarbeiter ") + r.employeeName);
    b.header(4,
             {QStringLiteral("Datum"), QStringLiteral("Zeit von"), QStringLiteral("Zeit bis"),
              QStringLiteral("Notiz"), QStringLiteral("Projekt"), QStringLiteral("Minuten"),
              QStringLiteral("Stunden"), QStringLiteral("Pause gebucht h"), QStringLiteral("Pausenabzug min"),
              QStringLiteral("Soll h"), QStringLiteral("Differenz h"), QStringLiteral("Buch.Art")});
    const std::vector<evaluation::PeriodBooking>& list = *r.bookings;
    const std::vector<evaluation::UserDayRowOfPeriod> none;
    const std::vector<evaluation::UserDayRowOfPeriod>& days = r.days ? r.days->days : none;
    b.reserve((list.size() + days.size() + 3) * 12 + 16);
    // Later bookings of a date overwrite earlier ones, so each date maps to the index of its last
    // booking, the row that gets the day's figures.
    std::map<QDate, std::size_t> lastOfDay;
    for (std::size_t i = 0; i < list.size(); ++i)
        lastOfDay[list[i].day] = i;
    static const std::vector<Col> textCols{Col::Date, Col::UserName, Col::Project, Col::From,
                                           Col::To,   Col::Minutes,  Col::Note};
    static const std::vector<Col> sheetCols{Col::Date, Col::From,    Col::To,
                                            Col::Note, Col::Project, Col::Minutes};
    const auto figures = [&](int row, const evaluation::UserDayRowOfPeriod& d) {
        // Writes Stunden, Pause gebucht h, Pausenabzug min, Soll h and Differenz h into columns 7
        // to 11.
        int c = 7;
        for (const Decimal& v : {d.hours, d.bookedPause, d.pauseMinutes, d.target, d.difference})
            b.number(row, c++, v);
    };
    const auto dayOnly = [&](int row, const evaluation::UserDayRowOfPeriod& d) {
        if (!b.cells()) return; // the text file leaves it out, yet counts it among the data rows
        b.text(row, 1, b.date(d.day));
        for (int c = 2; c <= 6; ++c)
            b.text(row, c, QString());
        figures(row, d);
        b.text(row, 12, QString());
    };
    std::map<QDate, const evaluation::UserDayRowOfPeriod*> dayByDate;
    // Filled only for the sheet, the one output that writes figures beside bookings.
    for (std::size_t i = 0; b.cells() && i < days.size(); ++i)
        dayByDate[days[i].day] = &days[i];
    const int first = 5;
    int row = first;
    std::size_t nextDay = 0;
    // The pairing walks both lists once in step, taking both in ascending date order. Days 1, 2
    // and 3 with two bookings on day 1 and one on day 3 give rows for the first booking without
    // figures, the second with day 1's figures, day 2 alone, and the day 3 booking with its
    // figures.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const evaluation::PeriodBooking& x = list[i];
        // Before each booking, the days up to its date that have no bookings get rows of their
        // own.
        for (; nextDay < days.size() && days[nextDay].day <= x.day; ++nextDay)
            if (!lastOfDay.count(days[nextDay].day)) dayOnly(row++, days[nextDay]);
        if (b.lines()) { // the text file holds the bookings alone
            b.line(bookingLine(b, x, textCols));
        } else {
            for (std::size_t c = 0; c < sheetCols.size(); ++c)
                bookingCell(b, row, int(c) + 1, x, sheetCols[c]);
            const auto day = dayByDate.find(x.day);
            // Figures go only on the day's last booking and only when the day table has that date;
            // other rows get empty cells in columns 7 to 11.
            if (lastOfDay[x.day] == i && day != dayByDate.end())
                figures(row, *day->second);
            else
                for (int c = 7; c <= 11; ++c)
                    b.text(row, c, QString());
            b.text(row, 12, x.manuell);
        }
        ++row;
    }
    // Days after the last booking's date are added at the end.
    for (; nextDay < days.size(); ++nextDay)
        if (!lastOfDay.count(days[nextDay].day)) dayOnly(row++, days[nextDay]);
    // Counts booking rows and day-only rows, so a user with days but no bookings still exports.
    b.doc.dataRows = row - first;
    const int last = row - 1;
    b.text(last + 1, 1, QStringLiteral("SUMME Minuten"), true);
    // The minutes and all five day figures are summed in row last+1; only the minutes get the
    // hours row.
    for (int c = 6; c <= 11; ++c)
        b.formula(last + 1, c, sum(c, first, last), true);
    b.text(last + 2, 1, QStringLiteral("SUMME Stunden"), true);
    b.formula(last + 2, 6, sum(6, first, last) + QStringLiteral("/60"), true);
}

const std::vector<reports::Rand> kAllEdges{
    {reports::KanteLinks | reports::KanteRechts | reports::KanteOben | reports::KanteUnten, 0}};
const std::vector<reports::Rand> kNoEdges;
constexpr int kSilver = 0xC0C0C0;

bool proceed(const ExportProgress& progress, int done, int total) {
    // A missing callback never cancels; otherwise a false result from the callback cancels.
    return !progress || progress(done, total);
}

// The text is encoded as it is laid out; it is saved in one piece unless cancelled.
ExportOutcome writeText(const ExportDocument& doc, const QString& fileName, const ExportProgress& progress) {
    // The text gets a single progress call before saving, its only point to cancel.
    if (!proceed(progress, 1, 1)) return ExportOutcome::Cancelled;
    if (!doc.text.save(fileName)) return ExportOutcome::Failed;
    // The warning about replaced characters comes only after a successful save.
    if (doc.text.replacedCharacters())
        Messages::warn(reports::TextExport::replacedMessage(doc.text.replacedCount()));
    return ExportOutcome::Written;
}

ExportOutcome writeSheet(const ExportDocument& doc, int backend, const QString& fileName,
                         const ExportProgress& progress) {
    reports::TTabellenKalkulation sheet(backend, fileName);
    // A spreadsheet that cannot be started fails before any cell is written.
    if (!sheet.starten()) return ExportOutcome::Failed;
    const int total = int(doc.cells.size());
    for (int i = 0; i < total; ++i) {
        // Progress and failure are checked at cell 0 and every 256 cells after, so a cancel takes
        // effect within 256 cells.
        if (i % 256 == 0) {
            if (!proceed(progress, i, total)) {
                // Cancelling calls beenden and returns before abschliessen is reached.
                sheet.beenden();
                return ExportOutcome::Cancelled;
            }
            if (sheet.fehlgeschlagen()) return ExportOutcome::Failed;
        }
        const ExportCell& c = doc.cells[i];
        const int type = c.kind == Kind::Formula  ? reports::ZelleFormel
                         : c.kind == Kind::Number ? reports::ZelleZahl2
                                                  : reports::ZelleText;
        sheet.zelle_schreiben(c.row, c.column, c.noBorders ? kNoEdges : kAllEdges, c.silver ? kSilver : -1,
                              c.bold ? QStringLiteral("100") : QStringLiteral("000"), QString(), c.fontSize,
                              0, type, c.text);
    }
    // A last progress call with done equal to total can still cancel before the file is finished.
    if (!proceed(progress, total, total)) {
        sheet.beenden();
        return ExportOutcome::Cancelled;
    }
    return sheet.abschliessen() ? ExportOutcome::Written : ExportOutcome::Failed;
}

} // namespace

ExportSettings LoadExportSettings(db::Transaction& transaction) {
    // Only the first configuration row is read; with no row every setting keeps its default.
    db::Statement q(transaction, QStringLiteral("SELECT FIRST 1 * FROM KONF"));
    ExportSettings s;
    if (q.open()) {
        const auto flag = [&](const char* name) {
            // A flag is on only for the exact text Y.
            return q.field(QString::fromLatin1(name)).toString() == QStringLiteral("Y");
        };
        const auto amount = [&](const char* name) {
            const db::Value v = q.field(QString::fromLatin1(name));
            // A null amount stays unset, which later drops the time and price formulas for its
            // unit.
            return v.isNull() ? std::nullopt : std::optional<Decimal>(v.toDecimal());
        };
        s.projectPrices = flag("KONF_PROJ_PREIS");
        s.projectTotal = flag("KONF_PROJ_SUMGES");
        s.sumTimes = flag("KONF_PROJ_ZEITSUM");
        s.hoursPerDay = amount("KONF_PROJ_TIME_TAG");
        s.hoursPerWeek = amount("KONF_PROJ_TIME_WOCHE");
    }
    // The statement is closed whether or not it returned a row.
    q.close();
    return s;
}

// BuildExport reads these switches only from the request, so apply must run before it.
void ExportRequest::apply(const ExportSettings& settings) {
    projectPrices = settings.projectPrices;
    projectTotal = settings.projectTotal;
    sumTimes = settings.sumTimes;
    hoursPerDay = settings.hoursPerDay;
    hoursPerWeek = settings.hoursPerWeek;
}

ExportDocument BuildExport(const ExportRequest& request, ExportOutput output) {
    Builder b(output);
    // A mode whose data pointer is null, or an unknown mode, lays out nothing.
    switch (request.mode) {
    case ModeOverview:
        if (request.overview) overview(request, b);
        break;
    case ModeUserProjects:
    case ModeProjects:
    case ModeMainProjects:
        if (request.projects) projects(request, b);
        break;
    case ModeUserDays:
        if (request.days) userDays(request, b);
        break;
    case ModeYear:
        if (request.year) year(request, b);
        break;
    case ModeGroups:
        if (request.groups) groups(request, b);
        break;
    case ModeUserProjectDetail:
    case ModeUserDayDetail:
        if (request.bookings) userBookings(request, b);
        break;
    case ModeProjectDetail:
        if (request.bookings) projectBookings(request, b);
        break;
    case ModeProjectsDetail:
        if (request.bookings) projectGroups(request, b);
        break;
    case ModeUserDayBookings:
        if (request.bookings) dayBookings(request, b);
        break;
    default:
        break;
    }
    // The document is moved out; the format caches go away with the Builder.
    return std::move(b.doc);
}

ExportOutcome WriteExport(const ExportDocument& document, ExportOutput output, const QString& fileName,
                          const ExportProgress& progress) {
    // Checked before any writer runs, so nothing is saved or started for an empty document.
    if (document.dataRows == 0) {
        Messages::warn(kKeineDaten);
        return ExportOutcome::NoData;
    }
    switch (output) {
    case ExportOutput::Textdatei:
        return writeText(document, fileName, progress);
    case ExportOutput::MSExcel:
        return writeSheet(document, reports::TTabellenKalkulation::MSExcel, fileName, progress);
    case ExportOutput::OpenOffice:
        return writeSheet(document, reports::TTabellenKalkulation::OOCalc, fileName, progress);
    }
    // Reached only for an output value outside the three handled ones.
    return ExportOutcome::Failed;
}

} // namespace hx::admin::exporting
