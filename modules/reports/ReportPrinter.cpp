/*
 * Lays out and paints a report table in the form of a ReportLayout onto a QPrinter, and hands that
 * painting to PDF saving and the print preview. print works in two passes. It first measures
 * everything in printer pixels: it matches layout columns to table columns, scales them to the
 * content width, takes the wrapped heights of header lines, rows and sums, and splits the rows
 * into pages. Only then does it paint each page, repeating the header block and captions, adding
 * the sums to the last page and a footer to every page. PrintReport loads the layout file, reports
 * a faulty one and otherwise opens the preview.
 */
#include "ReportPrinter.h"

#include "Clock.h"
#include "Messages.h"
#include "PrintSupport.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <algorithm>

namespace hx::ui {

using reports::ReportCell;
using reports::ReportLayout;

namespace {

const QColor kCaptionShade(225, 225, 225);
const QColor kSumShade(240, 240, 240);
const QColor kGridLine(160, 160, 160);
// The same flag is used both to measure and to draw, so a measured height fits the text as
// painted.
constexpr int kWrap = Qt::TextWordWrap;

// Left, and any value outside the enum, falls through to AlignLeft.
Qt::Alignment alignmentOf(ReportLayout::Align align) {
    switch (align) {
    case ReportLayout::Align::Center:
        return Qt::AlignHCenter;
    case ReportLayout::Align::Right:
        return Qt::AlignRight;
    case ReportLayout::Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

// A layout column that the table has, with its width on the paper.
struct PrintedColumn {
    // Points into layout_.columns and stays valid as long as that layout lives.
    const ReportLayout::Column* layout;
    // Position of the matching column in the table, used for cell and sum lookups.
    int index;
    // Width in printer pixels, possibly shrunk to fit the content width.
    double width;
};

} // namespace

// Only references to layout and table are kept, so both must outlive the printer. The print time
// is fixed here unless setPrintedAt replaces it.
ReportPrinter::ReportPrinter(const ReportLayout& layout, const reports::ReportTable& table,
                             QMap<QString, QString> header, QString docName)
    : layout_(layout), table_(table), header_(std::move(header)), docName_(std::move(docName)),
      printedAt_(Clock::now()) {}

// A field found in neither place is returned as the table's answer for an unknown name.
QString ReportPrinter::headerValue(const QString& field) const {
    const auto it = header_.constFind(field);
    return it != header_.constEnd() ? *it : table_.headerValue(field);
}

// An empty format keeps the cell's default German text. Date and time cells take the format as a
// pattern. Number and Money cells take the decimals count, and a pattern that names none (-1)
// keeps the number's own scale. Text and empty cells ignore the format.
QString ReportPrinter::cellText(const ReportCell& cell, const ReportLayout::Column& column) {
    if (column.format.isEmpty()) return cell.germanText();
    switch (cell.kind()) {
    case ReportCell::Kind::Date:
        return cell.dateValue().toString(column.format);
    case ReportCell::Kind::Time:
        return cell.timeValue().toString(column.format);
    case ReportCell::Kind::Number:
    case ReportCell::Kind::Money:
        return cell.germanText(ReportLayout::decimalsOf(column.format));
    default:
        return cell.germanText();
    }
}

void ReportPrinter::setUpPage(QPrinter& printer) const {
    printer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4),
        layout_.orientation == ReportLayout::Orientation::Landscape ? QPageLayout::Landscape
                                                                    : QPageLayout::Portrait,
        QMarginsF(layout_.marginLeftMm, layout_.marginTopMm, layout_.marginRightMm, layout_.marginBottomMm),
        QPageLayout::Millimeter));
}

int ReportPrinter::print(QPrinter& printer) const {
    // Painting starts at the paper's corner so that the footer can sit inside the bottom margin.
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer)) return 0;
    const PageGeometry g = PageGeometryOf(printer, kFooterMm);
    // Printer pixels per millimetre. At 1200 dpi this is about 47.2, so a 25 mm column is about
    // 1181 pixels wide.
    const double dpmm = printer.resolution() / 25.4;

    QFont body = QApplication::font();
    body.setPointSizeF(9);
    QFont bold = body;
    bold.setBold(true);
    QFont titleFont = bold;
    titleFont.setPointSizeF(13);
    auto fontOf = [&](ReportLayout::Style style) -> const QFont& {
        return style == ReportLayout::Style::Title  ? titleFont
               : style == ReportLayout::Style::Bold ? bold
                                                    : body;
    };
    // Measured against the printer so all sizes are in its pixels. The padding is half an average
    // character width, and the gap is half a line height.
    const QFontMetricsF bodyMetrics(body, &printer);
    const double padding = bodyMetrics.averageCharWidth() * 0.5;
    const double gap = bodyMetrics.height() * 0.5;
    // The rectangle is 1e7 pixels tall so the wrapped text is never cut while it is measured.
    auto textHeight = [&](const QFont& font, double width, const QString& text) {
        return QFontMetricsF(font, &printer).boundingRect(QRectF(0, 0, width, 1e7), kWrap, text).height();
    };

    std::vector<PrintedColumn> columns;
    double tableWidth = 0;
    // Columns are matched by title in layout order. A layout column the table lacks is skipped,
    // and with duplicate titles the first table column wins.
    for (const ReportLayout::Column& c : layout_.columns) {
        const auto& tableColumns = table_.columns();
        const auto found = std::find_if(tableColumns.begin(), tableColumns.end(),
                                        [&](const reports::ReportColumn& t) { return t.title == c.field; });
        if (found == tableColumns.end()) continue;
        columns.push_back({&c, int(found - tableColumns.begin()), c.widthMm * dpmm});
        tableWidth += c.widthMm * dpmm;
    }
    // Only a table wider than the content is shrunk, and every column by the same factor. For
    // example, 100 mm and 150 mm columns on 180 mm of content scale by 0.72 to 72 and 108 mm.
    if (tableWidth > g.content.width()) {
        for (PrintedColumn& c : columns)
            c.width *= g.content.width() / tableWidth;
        tableWidth = g.content.width();
    }
    // A cell is at least one body line high. Its text wraps inside the width less padding on both
    // sides, and one padding is added, split above and below because drawRow insets the text by
    // padding/2 at the top.
    auto cellHeight = [&](const QFont& font, double width, const QString& text) {
        return std::max(bodyMetrics.height(), textHeight(font, width - 2 * padding, text)) + padding;
    };
    // Starts from one-line height, so a row still has a height when no column is printed. texts
    // must hold one entry per printed column.
    auto rowHeightOf = [&](const QFont& font, const std::vector<QString>& texts) {
        double h = bodyMetrics.height() + padding;
        for (std::size_t c = 0; c < columns.size(); ++c)
            h = std::max(h, cellHeight(font, columns[c].width, texts[c]));
        return h;
    };

    // The header block: title and header lines across the page, then the column captions.
    struct Line {
        QString text;
        const QFont* font;
        Qt::Alignment align;
        double height;
    };
    std::vector<Line> headerLines;
    // The title is centred across the page with a gap beneath it. Header lines follow in their own
    // style and alignment, with the label joined to the value without a space.
    if (!layout_.title.isEmpty())
        headerLines.push_back({layout_.title, &titleFont, Qt::AlignHCenter,
                               textHeight(titleFont, g.content.width(), layout_.title) + gap});
    for (const ReportLayout::HeaderLine& h : layout_.header) {
        const QString text = h.label + headerValue(h.field);
        headerLines.push_back({text, &fontOf(h.style), alignmentOf(h.align),
                               textHeight(fontOf(h.style), g.content.width(), text)});
    }
    // The header lines are drawn from the content's top, so this gap lies between the last header
    // line and the captions.
    double headerHeight = gap;
    for (const Line& l : headerLines)
        headerHeight += l.height;
    std::vector<QString> captions;
    for (const PrintedColumn& c : columns)
        captions.push_back(c.layout->caption);
    const double captionHeight = rowHeightOf(bold, captions);
    // The same on every page, because each page repeats the header block and captions.
    const double rowsTop = g.content.top() + headerHeight + captionHeight;

    // Rows.
    std::vector<std::vector<QString>> rows;
    std::vector<double> heights;
    // Texts and heights of all rows are computed once, so paging and painting use the same values.
    for (int r = 0; r < table_.rowCount(); ++r) {
        std::vector<QString> texts;
        for (const PrintedColumn& c : columns)
            texts.push_back(cellText(table_.cell(r, c.index), *c.layout));
        heights.push_back(rowHeightOf(body, texts));
        rows.push_back(std::move(texts));
    }

    // Sums: one row beneath the summed columns, then the lines of header values.
    std::vector<QString> sumRow(columns.size());
    // A column sum fills the cell of every printed column whose field matches, formatted like that
    // column. The first non-empty label among column sums is kept. A sum naming a column that is
    // not printed adds nothing.
    bool hasSumRow = false;
    QString sumRowLabel;
    std::vector<Line> sumLines;
    for (const ReportLayout::Sum& s : layout_.sums) {
        if (!s.column.isEmpty()) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (columns[c].layout->field != s.column) continue;
                sumRow[c] = cellText(ReportCell::number(table_.sum(columns[c].index)), *columns[c].layout);
                hasSumRow = true;
                if (sumRowLabel.isEmpty()) sumRowLabel = s.label;
            }
            continue;
        }
        // Field sums print a header value right-aligned in bold across the table width. An empty
        // value is left out, and a label is joined to the value with a space.
        const QString value = headerValue(s.field);
        if (value.isEmpty()) continue;
        const QString text = s.label.isEmpty() ? value : s.label + QStringLiteral(" ") + value;
        sumLines.push_back({text, &bold, Qt::AlignRight, textHeight(bold, tableWidth, text)});
    }
    // The label goes into the first cell only when that cell holds no sum itself. With "Stunden"
    // as the second column, "Summe" lands in the first cell.
    if (hasSumRow && !columns.empty() && sumRow[0].isEmpty()) sumRow[0] = sumRowLabel;
    double sumsHeight = hasSumRow ? rowHeightOf(bold, sumRow) : 0;
    if (!sumLines.empty()) sumsHeight += gap;
    for (const Line& l : sumLines)
        sumsHeight += l.height;

    // Pages: each holds the rows [first, end); the sums follow the last row where there is room.
    struct Page {
        int first = 0;
        int end = 0;
        bool sums = false;
    };
    // There is always at least one page. A row that does not fit opens a new page unless the
    // current page is still empty. A row taller than the page therefore stands alone on its page
    // instead of opening page after page.
    std::vector<Page> pages(1);
    double y = rowsTop;
    for (int r = 0; r < int(rows.size()); ++r) {
        if (y + heights[r] > g.content.bottom() && pages.back().end > pages.back().first) {
            pages.push_back({r, r, false});
            y = rowsTop;
        }
        pages.back().end = r + 1;
        y += heights[r];
    }
    // The sums follow the last row when they fit. Otherwise they go onto an extra page whose range
    // first == end holds no rows. A table without rows keeps its sums on the first page.
    if (sumsHeight > 0) {
        if (y + sumsHeight > g.content.bottom() && pages.back().end > pages.back().first) {
            pages.push_back({int(rows.size()), int(rows.size()), false});
        }
        pages.back().sums = true;
    }

    // An invalid QColor, as passed for body rows, leaves the cell unfilled. Every cell gets a grey
    // frame, and its text is inset and top-aligned.
    auto drawRow = [&](double top, double height, const QFont& font, const std::vector<QString>& texts,
                       const QColor& shade) {
        p.setFont(font);
        double x = g.content.left();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QRectF r(x, top, columns[c].width, height);
            x += columns[c].width;
            if (shade.isValid()) p.fillRect(r, shade);
            p.setPen(kGridLine);
            p.drawRect(r);
            p.setPen(Qt::black);
            p.drawText(r.adjusted(padding, padding / 2, -padding, 0),
                       int(alignmentOf(columns[c].layout->align) | Qt::AlignTop) | kWrap, texts[c]);
        }
    };
    auto drawLines = [&](double top, double width, const std::vector<Line>& lines) {
        p.setPen(Qt::black);
        for (const Line& l : lines) {
            p.setFont(*l.font);
            p.drawText(QRectF(g.content.left(), top, width, l.height), int(l.align | Qt::AlignTop) | kWrap,
                       l.text);
            top += l.height;
        }
        return top;
    };

    // Formatted once, so every page shows the same time.
    const QString printedAt = printedAt_.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    // A report that takes longer than a second shows its progress and can be cancelled.
    QProgressDialog progress(QStringLiteral("Der Bericht wird erstellt ..."), QStringLiteral("Abbrechen"), 0,
                             int(pages.size()));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(1000);
    for (std::size_t n = 0; n < pages.size(); ++n) {
        progress.setValue(int(n));
        // Checked before each page. On cancel the painter is ended and kPrintCancelled returned,
        // which SavePdf treats as a cancelled file.
        if (progress.wasCanceled()) {
            p.end();
            return kPrintCancelled;
        }
        // Only between pages, so the page count matches the pages painted.
        if (n > 0) printer.newPage();
        drawLines(g.content.top(), g.content.width(), headerLines);
        drawRow(rowsTop - captionHeight, captionHeight, bold, captions, kCaptionShade);
        y = rowsTop;
        for (int r = pages[n].first; r < pages[n].end; ++r) {
            drawRow(y, heights[r], body, rows[r], QColor());
            y += heights[r];
        }
        if (pages[n].sums) {
            if (hasSumRow) {
                // The same height was counted into sumsHeight when the pages were split.
                const double h = rowHeightOf(bold, sumRow);
                drawRow(y, h, bold, sumRow, kSumShade);
                y += h;
            }
            if (!sumLines.empty()) drawLines(y + gap, tableWidth, sumLines);
        }
        p.setPen(Qt::black);
        p.setFont(body);
        // One body line ending at footerBaseline. Full-page painting lets it sit inside the bottom
        // margin.
        const QRectF footer(g.content.left(), g.footerBaseline - bodyMetrics.height(), g.content.width(),
                            bodyMetrics.height());
        p.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, printedAt);
        p.drawText(footer, Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("Seite %1 von %2").arg(n + 1).arg(pages.size()));
    }
    p.end();
    // At least 1, since pages is never empty.
    return int(pages.size());
}

bool ReportPrinter::savePdf(const QString& fileName) const {
    return SavePdf(
        fileName, docName_, [this](QPrinter& printer) { setUpPage(printer); },
        [this](QPrinter& printer) { return print(printer); });
}

void ReportPrinter::preview(QWidget* parent) const {
    ShowPrintPreview(
        docName_, [this](QPrinter& printer) { setUpPage(printer); },
        [this](QPrinter& printer) { return print(printer); }, parent);
}

namespace {

// On a faulty layout the message is shown and false returned. Otherwise the document is named
// after the layout's title, or else after layoutName. true only means the preview was shown, not
// that anything was printed.
bool PrintReportFile(const QString& fileName, const QString& layoutName, const reports::ReportTable& table,
                     const QMap<QString, QString>& header, QWidget* parent) {
    QString error;
    const std::optional<ReportLayout> layout = ReportLayout::load(fileName, &error);
    if (!layout) {
        Messages::error(error);
        return false;
    }
    ReportPrinter(*layout, table, header, layout->title.isEmpty() ? layoutName : layout->title)
        .preview(parent);
    return true;
}

} // namespace

bool PrintReport(const QString& layoutName, const reports::ReportTable& table,
                 const QMap<QString, QString>& header, QWidget* parent) {
    // Looks for Reports/<name>.json through ReportLayout::defaultFile.
    return PrintReportFile(ReportLayout::defaultFile(layoutName), layoutName, table, header, parent);
}

bool PrintReport(const QString& folder, const QString& layoutName, const reports::ReportTable& table,
                 const QMap<QString, QString>& header, QWidget* parent) {
    // Takes <folder>/<name>.json directly, without searching.
    return PrintReportFile(ReportLayout::filePath(folder, layoutName), layoutName, table, header, parent);
}

} // namespace hx::ui
