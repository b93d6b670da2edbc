#pragma once

#include "ClientSession.h"
#include "Localization.h"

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

namespace hx::calendar {
class TSchedulerMainForm;
class TFormTermine;
}

namespace hx::client {

class TFormMessageLesen;

// The client's main window: status buttons, project list, colleagues, hours line. Its first showing
// runs the start-up; the session itself (start-up, tick, booking, ending) is the ClientSession it
// holds, which the window shows and forwards the user's actions to.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    TFormMain(TDM1& dm, QStringList arguments, QWidget* parent = nullptr);
    ~TFormMain() override;

    ClientSession& clientSession() { return client_; }
    QTimer& Timer1;
    QTimer& TimerFax;
    const StartupSettings& settings() const { return client_.settings(); }
    const UserSession& session() const { return client_.session(); }
    Booking& booking() { return client_.booking(); }
    bool startupComplete() const { return client_.startupComplete(); }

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
    QLabel* LabelStunden; // the hours line in StatusBarMain, wrapped rather than cut
    QMenu* m_Optionen;
    QMenu* m_list;
    QList<QAction*> m_list_entries; // m_list_01 .. m_list_20
    QAction* m_Projektverwaltung;

    void RefreshColleagues();
    QString ColleagueInfoTip(int row);
    void SelectProjectAt(int position);
    void OpenProjectAssignment();
    void HideClient();
    void ShowClient();
    void ToggleClient();
    void BringToForeground();
    void SavePlacement();

    // The calendar window, created once after login for users with the calendar right.
    calendar::TSchedulerMainForm* calendarWindow() const { return calendarWindow_; }
    void CreateCalendarWindow();
    // Internal messages: the menu and tray entries, the pop-up of the arrival check.
    QAction* m_NeueNachricht = nullptr;
    QAction* m_Posteingang = nullptr;
    QAction* m_Postausgang = nullptr;
    QAction* NeueNachricht2 = nullptr; // tray
    QAction* Posteingang2 = nullptr;
    QAction* Postausgang2 = nullptr;
    // The program's one pop-up, created right after the main window.
    void setMessagePopup(TFormMessageLesen* popup);
    void m_NeueNachrichtClick();
    void m_PosteingangClick();
    void m_PostausgangClick();
    // Writes to the colleague of the list entry ("Nachricht senden").
    void WriteToColleague(int row);
    // The appointment list "Termine", created with the calendar window.
    calendar::TFormTermine* appointmentList() const { return appointmentList_; }

signals:
    // Emitted when the client must end (a start-up step failed, the user quit, a sign-off).
    void clientEnds(int exitCode);

public slots:
    void m_BeendenClick();
    void m_TagesauswertungClick();
    void m_MonatsauswertungClick();
    void m_ProjektzeitenClick();
    void Zeitennachbuchen1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    bool runStartup();
    std::optional<QString> askPassword(const LoginDialogRequest& request);
    void fillProjectList();
    void fillGroupList();
    void restorePlacement();
    void groupChosen();
    void showTick(const TickResult& tick);
    void startupCompleted();
    void showColleagues(const std::vector<Colleague>& colleagues);
    void showFaxCount(int count);
    void updateTodoBar(int count);
    void openNoteDialog(const NoteRequest& request);
    void showStatus(int status);
    void commitData(QSessionManager& manager);
    // To-dos, project to-dos and contacts: their menu entries and the click on the to-do bar.
    void addTodoAndContactEntries();
    void createMessageEntries();
    void localizeMenus();
    void showMessageCounts(const MessageCounts& counts);
    void runArrivalCheck(const TickResult& tick);
    void recountMessages();

    TDM1& dm_;
    QStringList arguments_;
    ClientSession client_;
    QSystemTrayIcon* RxTrayIcon1 = nullptr;
    bool firstShow_ = true;
    bool closingAllowed_ = false;
    int shownTodoCount_ = -1;
    void setUpCalendarMenu();
    calendar::TSchedulerMainForm* calendarWindow_ = nullptr;
    QAction* m_Kalender = nullptr;
    TFormMessageLesen* messagePopup_ = nullptr;
    QString languageCode_ = kInterfaceLanguage; // the interface language
    QString inboxCaption_ = QStringLiteral("Posteingang");
    QString outboxCaption_ = QStringLiteral("Postausgang");
    // The appointment list "Termine", docked at the bottom or floating.
    void setUpAppointmentList();
    void CreateAppointmentList();
    calendar::TFormTermine* appointmentList_ = nullptr;
    QAction* m_Termine = nullptr;
};

} // namespace hx::client
