#pragma once

#include "AdminExport.h"

#include <QDialog>

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace hx::admin {
class AdminSession;
}

namespace hx::admin::exporting {

// "Projektdaten Exportieren": writes the request's table as a text file (the save dialog asks for
// it) or as a spreadsheet (a new file of the exports folder, opened with the desktop's
// application). Shown, it selects the session's last output and reads the configuration; closed,
// it keeps the selected output. "&Weiter" closes it once the file is written; a missing
// application, a failure or a cancel leave it open. Modal; Esc closes it.
class TFormExport : public QDialog {
    Q_OBJECT
public:
    TFormExport(AdminSession& session, ExportRequest request, QWidget* parent = nullptr);

    ExportOutput output() const;
    const ExportRequest& request() const { return request_; }

    void bWeiterClick();
    void done(int result) override;

    QRadioButton* Ausgabe[3]; // "Textdatei", "MS Excel", "Open Office"
    QPushButton* bWeiter;
    QPushButton* bAbbruch;

    // How long the writing runs before its progress shows with a cancel button.
    int progressAfterMs = 1000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    AdminSession& session_;
    ExportRequest request_;
    QButtonGroup* outputs_;
    bool shown_ = false;
};

} // namespace hx::admin::exporting
