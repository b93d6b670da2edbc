/*
 * Lays out a model as a paged table and paints it onto a printer. The constructor starts with
 * every model column 100 pixels wide; takeColumnsFrom replaces this with the view's visible
 * columns in visual order. print fixes column widths once, from the screen widths and the widest
 * texts, fits them to the paper, and then paints each page: title band, date band, header row, its
 * slice of rows and a page footer. savePdf and preview pass setUpPage and print to the shared
 * print helpers. The model is held by reference and must outlive the printer.
 */
#include "GridPrinter.h"

#include "Clock.h"
#include "PrintSupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace hx::ui {

namespace {

const QColor kTitleShade(192, 192, 192);
const QColor kBandShade(211, 211, 211);
const QColor kHeaderShade(230, 230, 230);
const QColor kGridLine(160, 160, 160);

// Roles may give a QColor or a QBrush. Anything else, including no value, gives a NoBrush brush,
// which callers read as no colour set.
QBrush brushOf(const QVariant& value) {
    if (value.userType() == QMetaType::QColor) return QBrush(value.value<QColor>());
    if (value.userType() == QMetaType::QBrush) return value.value<QBrush>();
    return {};
}

// A square of side size centred in the cell, with a three-point tick drawn in fractions of size;
// both use the current pen, which the caller sets to the cell's foreground.
void drawCheck(QPainter& p, const QRectF& cell, bool checked, double size) {
    const QRectF box(cell.center().x() - size / 2, cell.center().y() - size / 2, size, size);
    p.drawRect(box);
    if (!checked) return;
    const QPointF tick[] = {{box.left() + size * 0.2, box.top() + size * 0.55},
                            {box.left() + size * 0.42, box.top() + size * 0.78},
                            {box.left() + size * 0.82, box.top() + size * 0.25}};
    p.drawPolyline(tick, 3);
}

} // namespace

// The printing time is fixed here, so every page and every repaint of the preview shows the same
// time.
GridPrinter::GridPrinter(const QAbstractItemModel& model, QString title)
    : model_(model), title_(std::move(title)), printedAt_(Clock::now()) {
    for (int c = 0; c < model_.columnCount(); ++c)
        columns_.push_back({c, 100});
}

void GridPrinter::takeColumnsFrom(const QTableView& view) {
    const QHeaderView* header = view.horizontalHeader();
    columns_.clear();
    // logicalIndex maps display order to model columns; hidden sections are skipped, and widths
    // are in screen pixels.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) columns_.push_back({logical, header->sectionSize(logical)});
    }
}

QString GridPrinter::dateBandText() const {
    return printedAt_.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

void GridPrinter::setUpPage(QPrinter& printer) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                      QPageLayout::Millimeter));
}

int GridPrinter::print(QPrinter& printer) const {
    // Painting starts at the paper's corner so that the footer can sit inside the bottom margin.
    printer.setFullPage(true);
    QPainter p;
    // No painting is possible, so 0 pages are reported and nothing is drawn.
    if (!p.begin(&printer)) return 0;
    // The footer baseline lies kHeaderFooterMm above the paper's bottom edge, inside the bottom
    // margin.
    const PageGeometry g = PageGeometryOf(printer, kHeaderFooterMm);

    QFont body = QApplication::font();
    body.setPointSizeF(8);
    QFont bold = body;
    bold.setBold(true);
    QFont titleFont = bold;
    titleFont.setPointSizeF(11);
    const QFontMetricsF bodyMetrics(body, &printer);
    const QFontMetricsF titleMetrics(titleFont, &printer);

    const double rowHeight = bodyMetrics.height() * 1.5;
    const double titleHeight = titleMetrics.height() * 1.6;
    const double padding = bodyMetrics.averageCharWidth() * 0.5;

    // A column as wide as the grid shows it at screen resolution, and at least as wide as its
    // longest text, so that rows differing only at their end (two "Falkenau - ..." projects) can
    // be told apart. On a narrower paper the widths beyond the texts give way first, then all.
    const QFontMetricsF boldMetrics(bold, &printer);
    // Screen widths assume 96 dpi. At 1200 dpi the factor is 12.5, so a 100 pixel column becomes
    // 1250 dots.
    const double screenScale = printer.resolution() / 96.0;
    std::vector<double> widths, needed;
    for (const Column& c : columns_) {
        double text = boldMetrics.horizontalAdvance(model_.headerData(c.section, Qt::Horizontal).toString());
        for (int row = 0; row < model_.rowCount(); ++row)
            text =
                std::max(text, bodyMetrics.horizontalAdvance(model_.index(row, c.section).data().toString()));
        // The three paddings leave one padding to spare beyond the two that cellText subtracts, so
        // the widest text is not elided.
        needed.push_back(text + 3 * padding);
        widths.push_back(std::max(c.width * screenScale, needed.back()));
    }
    const double wanted = std::accumulate(widths.begin(), widths.end(), 0.0);
    const double least = std::accumulate(needed.begin(), needed.end(), 0.0);
    // Example: with content 1000, wanted 1400 and least 800, the texts fit and f is 200/600. A
    // column needing 100 and wanting 400 then gets 100 + 300/3 = 200. If least were 1250, every
    // needed width would be scaled by 0.8, and long texts would be elided.
    if (wanted > g.content.width()) {
        const bool textsFit = least <= g.content.width();
        const double f = textsFit ? (g.content.width() - least) / std::max(1e-9, wanted - least)
                                  : g.content.width() / std::max(1e-9, least);
        for (std::size_t c = 0; c < widths.size(); ++c)
            widths[c] = textsFit ? needed[c] + (widths[c] - needed[c]) * f : needed[c] * f;
    }
    const double tableWidth = std::accumulate(widths.begin(), widths.end(), 0.0);
    // Rows start below the title band, the date band and the header row.
    const double rowsTop = g.content.top() + titleHeight + 2 * rowHeight;
    const int rowCount = model_.rowCount();
    // At least one row per page, even when the bands fill the page, so the page count stays
    // finite.
    const int rowsPerPage = std::max(1, int((g.content.bottom() - rowsTop) / rowHeight));
    // Rounds up: 45 rows at 20 per page give 3 pages. An empty model still prints one page with
    // its headers.
    const int pages = std::max(1, (rowCount + rowsPerPage - 1) / rowsPerPage);

    // Bands are as wide as the table, not the page.
    auto band = [&](double top, double height, const QColor& shade, const QFont& font, const QString& text) {
        const QRectF r(g.content.left(), top, tableWidth, height);
        p.fillRect(r, shade);
        p.setPen(kGridLine);
        p.drawRect(r);
        p.setPen(Qt::black);
        p.setFont(font);
        p.drawText(r, Qt::AlignCenter, text);
    };
    // Elides on the right to fit between the paddings, measured with the painter's current font;
    // the font must therefore be set before the call.
    auto cellText = [&](const QRectF& r, const QString& text, Qt::Alignment alignment) {
        const QString shown =
            QFontMetricsF(p.font(), &printer).elidedText(text, Qt::ElideRight, r.width() - 2 * padding);
        p.drawText(r.adjusted(padding, 0, -padding, 0), int(alignment | Qt::AlignVCenter), shown);
    };

    for (int page = 0; page < pages; ++page) {
        // A new page only between pages, so that no blank page leads the document.
        if (page > 0) printer.newPage();
        band(g.content.top(), titleHeight, kTitleShade, titleFont, title_);
        band(g.content.top() + titleHeight, rowHeight, kBandShade, bold, dateBandText());

        double x = g.content.left();
        const double headerTop = g.content.top() + titleHeight + rowHeight;
        p.setFont(bold);
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const QRectF r(x, headerTop, widths[c], rowHeight);
            p.fillRect(r, kHeaderShade);
            p.setPen(kGridLine);
            p.drawRect(r);
            p.setPen(Qt::black);
            cellText(r, model_.headerData(columns_[c].section, Qt::Horizontal).toString(), Qt::AlignLeft);
            x += widths[c];
        }

        p.setFont(body);
        const int first = page * rowsPerPage;
        const int last = std::min(rowCount, first + rowsPerPage);
        for (int row = first; row < last; ++row) {
            const double top = rowsTop + (row - first) * rowHeight;
            x = g.content.left();
            for (std::size_t c = 0; c < columns_.size(); ++c) {
                const QModelIndex index = model_.index(row, columns_[c].section);
                const QRectF r(x, top, widths[c], rowHeight);
                x += widths[c];
                // The fill comes before the grid line so the line stays visible.
                const QBrush background = brushOf(index.data(Qt::BackgroundRole));
                if (background.style() != Qt::NoBrush) p.fillRect(r, background);
                p.setPen(kGridLine);
                p.drawRect(r);
                const QBrush foreground = brushOf(index.data(Qt::ForegroundRole));
                p.setPen(foreground.style() != Qt::NoBrush ? foreground.color() : QColor(Qt::black));
                const QVariant check = index.data(Qt::CheckStateRole);
                // A cell with a check state shows only the box, never its text.
                if (check.isValid()) {
                    drawCheck(p, r, check.value<Qt::CheckState>() == Qt::Checked, bodyMetrics.height() * 0.7);
                    continue;
                }
                const QVariant alignment = index.data(Qt::TextAlignmentRole);
                // Only the horizontal bits of the model's alignment are kept; cellText adds
                // vertical centring.
                cellText(r, index.data(Qt::DisplayRole).toString(),
                         alignment.isValid() ? Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask
                                             : Qt::Alignment(Qt::AlignLeft));
            }
        }

        p.setPen(Qt::black);
        p.setFont(body);
        // The footer sits on the footer baseline, in the bottom margin that full-page painting
        // makes reachable.
        const QRectF footer(g.content.left(), g.footerBaseline - bodyMetrics.height(), g.content.width(),
                            bodyMetrics.height());
        p.drawText(footer, Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("Seite %1 von %2").arg(page + 1).arg(pages));
    }
    p.end();
    return pages;
}

bool GridPrinter::savePdf(const QString& fileName) const {
    return SavePdf(fileName, title_, &GridPrinter::setUpPage,
                   [this](QPrinter& printer) { return print(printer); });
}

void GridPrinter::preview(QWidget* parent) const {
    ShowPrintPreview(
        title_, &GridPrinter::setUpPage, [this](QPrinter& printer) { return print(printer); }, parent);
}

} // namespace hx::ui
