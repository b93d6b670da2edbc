#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

class QAbstractItemModel;
class QPrinter;
class QTableView;
class QWidget;

namespace hx::ui {

// Prints a grid's model as a table: on every page a title band, a band with the date and time of
// printing and the column headers, then the rows; page numbers at the foot. A4 landscape.
// Colours the model gives (foreground, background) are printed, check states as ticked boxes.
class GridPrinter {
public:
    struct Column {
        int section; // column of the model
        int width;   // in screen pixels, as the grid shows it
    };

    static constexpr double kMarginMm = 12.7;
    static constexpr double kHeaderFooterMm = 6.35;

    // Prints every column of the model, 100 pixels wide, until told otherwise.
    GridPrinter(const QAbstractItemModel& model, QString title);

    // The columns the view shows, in their visual order and with their widths.
    void takeColumnsFrom(const QTableView& view);
    void setColumns(std::vector<Column> columns) { columns_ = std::move(columns); }
    const std::vector<Column>& columns() const { return columns_; }

    const QString& title() const { return title_; }
    // Caption of the second band; the time is taken when the printer is created.
    QString dateBandText() const;
    void setPrintedAt(const QDateTime& at) { printedAt_ = at; }

    // A4 landscape, margins 12.7 mm; the header and footer lie 6.35 mm from the paper's edge.
    static void setUpPage(QPrinter& printer);
    // Draws all pages; the number of pages, 0 when the printer cannot be painted on.
    int print(QPrinter& printer) const;
    bool savePdf(const QString& fileName) const;
    // The print preview, from which the list is printed or saved as PDF. Modal.
    void preview(QWidget* parent = nullptr) const;

private:
    const QAbstractItemModel& model_;
    QString title_;
    QDateTime printedAt_;
    std::vector<Column> columns_;
};

} // namespace hx::ui
