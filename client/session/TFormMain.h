#pragma once

#include "Booking.h"
#include "ClientStartup.h"
#include "DataModule.h"
#include "UserSession.h"

#include <QMainWindow>
#include <QTimer>

class QLabel;
class QComboBox;
class QMenu;
class QRadioButton;
class QStatusBar;
class QWidget;

namespace hx::client {

// The client's main window: status buttons, project list and the session's main timer. Its first
// showing runs the start-up sequence; the logic lives in ClientStartup, the login and Booking.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    TFormMain(TDM1& dm, QStringList arguments, QWidget* parent = nullptr);

    QTimer Timer1;
    const StartupSettings& settings() const { return startup_.settings(); }
    const UserSession& session() const { return session_; }
    Booking& booking() { return booking_; }
    bool startupComplete() const { return startupComplete_; }

    QWidget* PanelStatus;
    QRadioButton* RadioButton1; // Abwesend
    QRadioButton* RadioButton2; // In Arbeit
    QRadioButton* RadioButton3; // Bitte nicht stören
    QComboBox* ComboBoxProjekt;
    QLabel* Label2;
    QComboBox* ComboBoxGruppe;
    QStatusBar* StatusBarMain;
    QMenu* m_Optionen;

signals:
    // Emitted when the client must end (a start-up step failed or the user quit).
    void clientEnds(int exitCode);

public slots:
    void m_BeendenClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    bool runStartup();
    bool askLogin();
    void fillProjectList();
    void Timer1Timer();
    void openNoteDialog(const NoteRequest& request);
    void showStatus(int status);
    void endClient(int exitCode);

    TDM1& dm_;
    QStringList arguments_;
    ClientStartup startup_;
    UserSession session_;
    Booking booking_;
    bool firstShow_ = true;
    bool firstTick_ = true;
    bool startupComplete_ = false;
    bool ending_ = false;
};

} // namespace hx::client
