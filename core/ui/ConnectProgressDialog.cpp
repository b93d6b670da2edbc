/*
 * Builds a ConnectProgress whose show and close callbacks share one guarded pointer to the dialog.
 * show creates an application-modal dialog with a running bar and routes its cancel button to the
 * caller's function; close takes the dialog down again.
 */
#include "ConnectProgressDialog.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <memory>

namespace hx::ui {

ConnectProgress ConnectProgressDialog(QWidget* parent) {
    // Both callbacks hold this shared pointer, so close finds the dialog that show made. QPointer
    // turns null if the dialog is deleted elsewhere.
    auto dialog = std::make_shared<QPointer<QProgressDialog>>();
    ConnectProgress progress;
    progress.show = [parent, dialog](const QString& text, std::function<void()> cancel) {
        // A range of 0 to 0 makes the bar run with no end.
        auto* d = new QProgressDialog(text, QStringLiteral("Abbrechen"), 0, 0, parent);
        d->setObjectName(QStringLiteral("ConnectProgressDialog"));
        d->setWindowTitle(QApplication::applicationDisplayName());
        d->setWindowModality(Qt::ApplicationModal);
        d->setMinimumDuration(0);
        // Without auto close and reset, the dialog stays up until close is called.
        d->setAutoClose(false);
        d->setAutoReset(false);
        QObject::connect(d, &QProgressDialog::canceled, d, [cancel] { cancel(); });
        *dialog = d;
        // The wait cursor of the start-up would hide that the button can be pressed.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        d->show();
    };
    progress.close = [dialog] {
        if (!*dialog) return;
        // Restores the arrow cursor that show set. Disconnecting means the cancel callback can no
        // longer fire while the dialog is being deleted later.
        QApplication::restoreOverrideCursor();
        (*dialog)->disconnect();
        (*dialog)->hide();
        (*dialog)->deleteLater();
        *dialog = nullptr;
    };
    return progress;
}

} // namespace hx::ui
