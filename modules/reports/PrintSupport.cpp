/*
 * Shared printing helpers. PageGeometryOf turns a printer's page layout into rectangles in printer
 * dots. SavePdf drives a page painter into a PDF file. ShowPrintPreview shows Qt's preview dialog
 * and adds a toolbar action that saves through SavePdf. Painters return their page count, or
 * kPrintCancelled, on which SavePdf deletes the partial file.
 */
#include "PrintSupport.h"

#include "Messages.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>

namespace hx::ui {

PageGeometry PageGeometryOf(const QPrinter& printer, double footerMm) {
    // Dots per millimetre: at 1200 dpi, about 47.24.
    const double dpmm = printer.resolution() / 25.4;
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    PageGeometry g;
    // The paper rectangle starts at 0,0, which matches painting in full-page mode.
    g.paper = QRectF(QPointF(0, 0), QSizeF(layout.fullRectPixels(printer.resolution()).size()));
    g.content = g.paper.adjusted(margins.left() * dpmm, margins.top() * dpmm, -margins.right() * dpmm,
                                 -margins.bottom() * dpmm);
    // Measured from the paper's bottom edge, not from the content's.
    g.footerBaseline = g.paper.bottom() - footerMm * dpmm;
    return g;
}

bool SavePdf(const QString& fileName, const QString& docName, const std::function<void(QPrinter&)>& setUp,
             const PagePainter& paint) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setDocName(docName);
    // The caller's setup runs after the output settings, so its page layout applies to the file.
    setUp(printer);
    const int pages = paint(printer);
    // A cancelled run leaves no partial file.
    if (pages == kPrintCancelled) QFile::remove(fileName);
    // Success needs at least one page and a non-empty file on disk.
    return pages > 0 && QFileInfo(fileName).size() > 0;
}

void ShowPrintPreview(const QString& docName, const std::function<void(QPrinter&)>& setUp,
                      const PagePainter& paint, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    setUp(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Druckvorschau: ") + docName);
    dialog.resize(1100, 750);
    // The preview asks for a repaint whenever it needs pages. paint is captured by reference,
    // which holds because exec() returns before this function does.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* target) { paint(*target); });
    // Without a toolbar found, the preview simply has no PDF action.
    if (auto* toolBar = dialog.findChild<QToolBar*>()) {
        toolBar->addSeparator();
        QAction* savePdfAction = toolBar->addAction(QStringLiteral("Als PDF speichern"));
        savePdfAction->setObjectName(QStringLiteral("SavePdf"));
        QObject::connect(savePdfAction, &QAction::triggered, &dialog, [&] {
            // Proposes the user's documents folder, named after the document.
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            QString fileName =
                QFileDialog::getSaveFileName(&dialog, QStringLiteral("Als PDF speichern"),
                                             QDir(folder).filePath(docName + QStringLiteral(".pdf")),
                                             QStringLiteral("PDF-Dateien (*.pdf)"));
            if (fileName.isEmpty()) return;
            if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                fileName += QStringLiteral(".pdf");
            bool cancelled = false;
            // Records a cancellation so that a cancelled save does not report a write error.
            const PagePainter painter = [&](QPrinter& target) {
                const int pages = paint(target);
                cancelled = pages == kPrintCancelled;
                return pages;
            };
            if (!SavePdf(fileName, docName, setUp, painter) && !cancelled)
                Messages::error(
                    QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(fileName));
        });
    }
    dialog.exec();
}

} // namespace hx::ui
