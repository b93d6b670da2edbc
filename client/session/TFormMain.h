#pragma once

#include "ClientStartup.h"
#include "DataModule.h"

#include <QMainWindow>
#include <QTimer>

class QLabel;
class QComboBox;
class QStatusBar;
class QWidget;

namespace hx::client {

// The client's main window. Its first showing runs the start-up sequence.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    TFormMain(TDM1& dm, QStringList arguments, QWidget* parent = nullptr);

    QTimer Timer1;
    const StartupSettings& settings() const { return startup_.settings(); }
    bool startupComplete() const { return startupComplete_; }

signals:
    // Emitted when the client must end (a start-up step failed or the session ended).
    void clientEnds(int exitCode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    bool askLogin();
    void endClient(int exitCode);

    TDM1& dm_;
    QStringList arguments_;
    ClientStartup startup_;
    bool firstShow_ = true;
    bool startupComplete_ = false;

    QLabel* Label2;
    QComboBox* ComboBoxProjekt;
    QComboBox* ComboBoxGruppe;
    QWidget* PanelStatus;
    QStatusBar* StatusBarMain;
};

} // namespace hx::client
