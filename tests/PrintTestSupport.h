#pragma once

// Print previews in window tests: the next preview saved as PDF through its own action.

#include "WindowTestSupport.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewDialog>

namespace hx::test {

// Arms for the next print preview: saves it as the PDF file pdf through the preview's own action
// and closes it. saved becomes true once a preview with that action was saved.
inline void savePreviewAsPdf(const QString& pdf, bool& saved) {
    whenShown<QPrintPreviewDialog>([pdf, &saved](QPrintPreviewDialog* preview) {
        if (auto* savePdf = preview->findChild<QAction*>(QStringLiteral("SavePdf"))) {
            whenShown<QFileDialog>([pdf](QFileDialog* files) {
                files->selectFile(pdf);
                // selectFile leaves the name field alone while it has the focus: type into it then.
                if (auto* name = qobject_cast<QLineEdit*>(files->focusWidget())) name->setText(pdf);
                static_cast<QDialog*>(files)->accept(); // QFileDialog::accept takes the chosen name
            });
            savePdf->trigger();
            saved = true;
        }
        preview->reject();
    });
}

} // namespace hx::test
