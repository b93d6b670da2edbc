#pragma once

#include "ReportLayout.h"
#include "ReportTable.h"

#include <QDateTime>
#include <QMap>
#include <QString>

class QPrinter;
class QWidget;

namespace hx::ui {

// Prints a report table in the form of a report layout: on every page the title, the header lines
// and the column captions; the rows, a long text going on in further lines of its row where the
// column wraps; the sums after the last row; the page number and the time of printing at the foot.
// Header values and cells are never cut: a value wider than its place goes on in further lines.
class ReportPrinter {
public:
    static constexpr double kFooterMm = 6.35;

    // Header values are looked up in header first, then in the table's own header values.
    ReportPrinter(const reports::ReportLayout& layout, const reports::ReportTable& table,
                  QMap<QString, QString> header, QString docName);

    void setPrintedAt(const QDateTime& at) { printedAt_ = at; }
    QString headerValue(const QString& field) const;
    // The text of a cell in the form of its layout column.
    static QString cellText(const reports::ReportCell& cell, const reports::ReportLayout::Column& column);

    // A4 in the layout's orientation and margins.
    void setUpPage(QPrinter& printer) const;
    // Draws all pages; the number of pages, 0 when the printer cannot be painted on.
    int print(QPrinter& printer) const;
    bool savePdf(const QString& fileName) const;
    void preview(QWidget* parent = nullptr) const;

private:
    const reports::ReportLayout& layout_;
    const reports::ReportTable& table_;
    QMap<QString, QString> header_;
    QString docName_;
    QDateTime printedAt_;
};

// Prints a report by the name of its layout (Reports/<name>.json, ReportLayout::defaultFile): the print
// preview, from which it goes to a printer or into a PDF file. A missing or faulty layout is
// reported and nothing is printed (false).
bool PrintReport(const QString& layoutName, const reports::ReportTable& table,
                 const QMap<QString, QString>& header, QWidget* parent = nullptr);
// The same with the layouts of another folder.
bool PrintReport(const QString& folder, const QString& layoutName, const reports::ReportTable& table,
                 const QMap<QString, QString>& header, QWidget* parent);

} // namespace hx::ui
