#pragma once

#include <QRectF>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace hx::ui {

// What the printed lists and reports share: the page geometry, PDF files and the print preview.

// The page in device pixels of a printer painting from the paper's corner (full page).
struct PageGeometry {
    QRectF paper;
    QRectF content;            // inside the margins
    double footerBaseline = 0; // footerMm above the paper's bottom edge
};
PageGeometry PageGeometryOf(const QPrinter& printer, double footerMm);

// Draws all pages, giving their number (0 when the printer cannot be painted on, kPrintCancelled
// when the user cancelled).
using PagePainter = std::function<int(QPrinter&)>;
inline constexpr int kPrintCancelled = -1;

// A high-resolution PDF file: setUp prepares the page, paint draws. False when nothing was written;
// a cancelled file is removed.
bool SavePdf(const QString& fileName, const QString& docName, const std::function<void(QPrinter&)>& setUp,
             const PagePainter& paint);

// The modal print preview, from which the pages are printed or, by its action "Als PDF speichern"
// (object name "SavePdf"), saved as a PDF file; a file that cannot be written is reported.
void ShowPrintPreview(const QString& docName, const std::function<void(QPrinter&)>& setUp,
                      const PagePainter& paint, QWidget* parent);

} // namespace hx::ui
