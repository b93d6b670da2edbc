#pragma once

#include "Booking.h"
#include "ClientStartup.h"
#include "Colleagues.h"
#include "ClientDataModule.h"
#include "UserSession.h"

#include <QMainWindow>
#include <QTimer>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QRadioButton;
class QSessionManager;
class QStatusBar;
class QSystemTrayIcon;
class QWidget;

namespace hx::client {

class PowerEvents;

// The client's main window: status buttons, project list, colleagues, hours line and the session's
// main timer. Its first showing runs the start-up sequence; the logic lives in ClientStartup, the
// login, Booking, MainTick, Colleagues and Shutdown.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    TFormMain(TDM1& dm, QStringList arguments, QWidget* parent = nullptr);
    ~TFormMain() override;

    QTimer Timer1;
    QTimer TimerFax;
    QTimer TimerPresence; // the session's sign of life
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
    QListWidget* cxListView1; // colleagues
    QLabel* StatusBaroffen;   // due to-dos
    QLabel* StatusBarFax;
    QStatusBar* StatusBarMain;
    QMenu* m_Optionen;
    QMenu* m_list;
    QList<QAction*> m_list_entries; // m_list_01 .. m_list_20
    QAction* m_Projektverwaltung;

    // The tick of Timer1.
    void MainTick();
    void RefreshColleagues();
    QString ColleagueInfoTip(int row);
    void SelectProjectAt(int position);
    void OpenProjectAssignment();
    void HideClient();
    void ShowClient();
    void ToggleClient();
    void BringToForeground();
    void SavePlacement();
    // Suspend or the end of the desktop session.
    void OnPowerEnd();

signals:
    // Emitted when the client must end (a start-up step failed, the user quit, a sign-off).
    void clientEnds(int exitCode);

public slots:
    void m_BeendenClick();
    void m_TagesauswertungClick();
    void m_MonatsauswertungClick();
    void Zeitennachbuchen1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    bool runStartup();
    bool askLogin();
    void fillProjectList();
    void fillGroupList();
    void restorePlacement();
    void readFaxSettings();
    void CheckFaxFolder(bool atStartup);
    int currentGroupCode() const;
    void showColleagues(const std::vector<Colleague>& colleagues);
    void updateHoursLine(const std::optional<db::Decimal>& hours);
    void updateTodoBar(int count);
    void runBookingWindow(const std::function<void()>& open);
    void openNoteDialog(const NoteRequest& request);
    void showStatus(int status);
    void signOff(const QString& message);
    void commitData(QSessionManager& manager);
    // SIGTERM, SIGINT or SIGHUP.
    void terminationRequested();
    void endClient(int exitCode);

    TDM1& dm_;
    QStringList arguments_;
    ClientStartup startup_;
    UserSession session_;
    Booking booking_;
    PowerEvents* power_ = nullptr;
    QSystemTrayIcon* RxTrayIcon1 = nullptr;
    bool firstShow_ = true;
    bool firstTick_ = true;
    bool startupComplete_ = false;
    bool loggedIn_ = false; // this client has marked the user as logged in
    bool ending_ = false;
    bool closingAllowed_ = false;
    int shownTodoCount_ = -1;
    bool faxWatch_ = false;
    FaxSettings fax_;
    bool faxErrorShown_ = false;
};

} // namespace hx::client
