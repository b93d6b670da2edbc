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

// "Projektdaten Exportieren": writes the request's table as a text file or a spreadsheet (opened
// with the desktop's application, else its place is told); the save dialog asks for the file, for
// a spreadsheet in the exports folder with a new name proposed. Shown, it selects the session's
// last output and reads the configuration; closed, it keeps the selected output. "&Weiter" closes
// it once the file is written; a failure or a cancel of the writing leave it open. Modal; Esc
// closes it.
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
