/*
 * Builds the main window and drives a session through it. The first showing defers FormShow, which
 * hides the controls, runs the start-up steps in order and emits clientEnds on the first failure.
 * Timer1 is the session's heartbeat: each tick checks the connection and sign-off marks, calls
 * Booking::Heartbeat, and on the first tick reveals the controls. Booking reports changes back
 * through signals that set the radio buttons, combo box, label and window icon. Ending sets
 * ending_, which keeps the timer from being restarted, and leaves closing the application to
 * whoever receives clientEnds.
 */
#include "TFormMain.h"

#include "Help.h"
#include "Login.h"
#include "MainTick.h"
#include "Messages.h"
#include "ProjectPicker.h"
#include "Shutdown.h"
#include "Startup.h"
#include "StatusIcons.h"
#include "TFormInfo.h"
#include "TFormLogin.h"
#include "TFormNotiz.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace hx::client {

// session_ is declared before booking_, so the reference booking_ takes is to an already
// constructed object.
TFormMain::TFormMain(TDM1& dm, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), dm_(dm), arguments_(std::move(arguments)), startup_(dm), booking_(dm, session_) {
    setObjectName(QStringLiteral("TFormMain"));
    setWindowTitle(QStringLiteral("Horavia"));
    setWindowIcon(ui::StatusIcon(0));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    PanelStatus = new QWidget(central);
    PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
    auto* panel = new QGridLayout(PanelStatus);
    const QString captions[] = {QStringLiteral("Abwesend"), QStringLiteral("In Arbeit"),
                                QStringLiteral("Bitte nicht stören")};
    QRadioButton** buttons[] = {&RadioButton1, &RadioButton2, &RadioButton3};
    // The loop index is the status number, 0 Abwesend, 1 In Arbeit, 2 Bitte nicht stören, matching
    // caption, icon and the value passed to SetStatus.
    for (int status = 0; status < 3; ++status) {
        auto* picture = new QLabel(PanelStatus);
        picture->setPixmap(ui::StatusIcon(status).pixmap(16, 16));
        QRadioButton* button = *buttons[status] = new QRadioButton(captions[status], PanelStatus);
        button->setObjectName(QStringLiteral("RadioButton%1").arg(status + 1));
        panel->addWidget(picture, status, 0);
        panel->addWidget(button, status, 1);
        connect(button, &QRadioButton::pressed, &booking_, &Booking::StatusButtonPressed);
        connect(button, &QRadioButton::clicked, this, [this, status] { booking_.SetStatus(status); });
    }
    ComboBoxProjekt = new QComboBox(central);
    ComboBoxProjekt->setObjectName(QStringLiteral("ComboBoxProjekt"));
    ComboBoxProjekt->setMaxVisibleItems(20);
    Label2 = new QLabel(central);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboBoxGruppe = new QComboBox(central);
    ComboBoxGruppe->setObjectName(QStringLiteral("ComboBoxGruppe"));
    ComboBoxGruppe->hide();
    layout->addWidget(PanelStatus);
    layout->addWidget(ComboBoxProjekt);
    layout->addWidget(Label2);
    layout->addWidget(ComboBoxGruppe);
    layout->addStretch();
    setCentralWidget(central);
    StatusBarMain = new QStatusBar(this);
    StatusBarMain->setObjectName(QStringLiteral("StatusBarMain"));
    setStatusBar(StatusBarMain);

    // Choosing an entry (also the same one again) books the change.
    connect(ComboBoxProjekt, &QComboBox::activated, this, [this](int position) {
        // The position is set before ChangeProject, which books the change for the chosen entry.
        booking_.selectProject(position);
        booking_.ChangeProject();
    });

    m_Optionen = menuBar()->addMenu(QStringLiteral("&Optionen"));
    m_Optionen->setObjectName(QStringLiteral("m_Optionen"));
    m_Optionen->addAction(QStringLiteral("zurück zum letzten Projekt"), QKeySequence(Qt::CTRL | Qt::Key_L),
                          &booking_, &Booking::ReturnToLastProject);
    m_Optionen->addAction(QStringLiteral("Notiz"), QKeySequence(Qt::CTRL | Qt::Key_N), &booking_,
                          &Booking::EditNote);
    m_Optionen->addSeparator();
    m_Optionen->addAction(QStringLiteral("Beenden"), this, &TFormMain::m_BeendenClick)
        ->setObjectName(QStringLiteral("m_Beenden"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(QStringLiteral("Hilfe"), this,
                    [] { ui::ShowHelpTopic(QStringLiteral("hrx_hilfe"), 1001); });
    help->addAction(QStringLiteral("über Horavia"), this, [this] {
        ui::TFormInfo info(ui::TFormInfo::Program::Client, this);
        info.exec();
    });

    Timer1.setObjectName(QStringLiteral("Timer1"));
    connect(&Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);

    connect(&booking_, &Booking::statusChanged, this, &TFormMain::showStatus);
    connect(&booking_, &Booking::projectSelected, ComboBoxProjekt, &QComboBox::setCurrentIndex);
    connect(&booking_, &Booking::activeSinceChanged, Label2, &QLabel::setText);
    connect(&booking_, &Booking::noteDialogRequested, this, &TFormMain::openNoteDialog);
    connect(&booking_, &Booking::mainTimerRestartRequested, this, [this] { Timer1.start(); });
    connect(&booking_, &Booking::bringToForeground, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    connect(&booking_, &Booking::automaticAnswerFired, this, [this] { showNormal(); });
    connect(&booking_, &Booking::beep, this, [] { QApplication::beep(); });
    connect(&booking_, &Booking::informationSound, this, [] { QApplication::beep(); });
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // firstShow_ keeps later showings, such as restoring from minimised, from running the start-up
    // again.
    if (!firstShow_) return;
    firstShow_ = false;
    // The start-up runs once the window is on screen.
    QTimer::singleShot(0, this, &TFormMain::FormShow);
}

void TFormMain::FormShow() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Controls stay hidden and the menu disabled until the first timer tick; the timer is stopped
    // so no heartbeat runs during start-up.
    PanelStatus->hide();
    ComboBoxProjekt->hide();
    ComboBoxGruppe->hide();
    m_Optionen->setEnabled(false);
    Timer1.stop();
    const bool ok = runStartup();
    QApplication::restoreOverrideCursor();
    if (!ok) {
        endClient(EXIT_FAILURE);
        return;
    }
    Timer1.start();
    raise();
    activateWindow();
}

bool TFormMain::runStartup() {
    // The steps run in a fixed order and the first false ends the client: arguments, optional
    // login dialog, version and connection, auto-pause, user login, version check and timer
    // settings.
    if (!startup_.parseArguments(arguments_)) return false;
    if (startup_.options().showLoginDialog && !askLogin()) return false;
    startup_.readClientVersion();
    Label2->setText(startup_.settings().clientVersionText);
    startup_.connect(ProgramFolder());
    if (!startup_.readAutoPause()) return false;
    // Applied here so auto-pause and company names are in the session for the login; it is applied
    // again after the timer settings are read, so the session takes the values as they stand then.
    session_.applySettings(startup_.settings());
    // The login step asks through this callback; the wait cursor is lifted while the dialog is
    // modal, and cancelling yields nullopt.
    const LoginDialog dialog = [this](const LoginDialogRequest& request) -> std::optional<QString> {
        TFormLogin login(arguments_,
                         request.mode == LoginDialogRequest::Mode::CreateUser ? TFormLogin::Mode::Create
                                                                              : TFormLogin::Mode::Login,
                         this);
        login.setWindowTitle(request.caption);
        login.setUserName(request.userName);
        login.Edit1->setEnabled(request.userNameEditable);
        QApplication::restoreOverrideCursor();
        const bool taken = login.exec() == QDialog::Accepted;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return taken ? std::optional<QString>(login.password()) : std::nullopt;
    };
    if (!LoginUser(dm_, startup_.options(), session_, dialog)) return false;
    setWindowTitle(session_.windowCaption());
    if (!startup_.checkVersion() || !startup_.readTimerSettings()) return false;
    session_.applySettings(startup_.settings());
    // The interval comes from the settings; the timer itself starts in FormShow after this returns
    // true.
    StatusBarMain->setVisible(startup_.settings().showDayTime);
    Timer1.setInterval(startup_.settings().timerIntervalMs);
    fillProjectList();
    ClaimSingleLogin(dm_, session_.userNr);
    MarkUserLoggedIn(dm_, session_.userNr);
    RadioButton1->setChecked(true);
    booking_.SetStatus(Abwesend);
    return true;
}

bool TFormMain::askLogin() {
    QApplication::restoreOverrideCursor();
    TFormLogin login(arguments_, TFormLogin::Mode::Login, this);
    const bool taken = login.exec() == QDialog::Accepted;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (taken) startup_.takeLogin(login.userName(), login.password());
    return taken; // Esc or closing the dialog ends the client before any connection
}

void TFormMain::fillProjectList() {
    const ProjectListContent content = FillProjectList(dm_, session_);
    std::vector<ProjectEntry> entries;
    ComboBoxProjekt->clear();
    // The combo box and Booking get their entries in the same loop, so a combo position is a
    // Booking position; each item's data is the project number.
    for (const AssignedProject& project : content.projects) {
        entries.push_back(project.entry);
        ComboBoxProjekt->addItem(project.entry.name, project.entry.projNr);
    }
    booking_.setProjectList(std::move(entries));
    booking_.selectProject(content.startPosition);
    // A startPosition of -1 leaves the combo box with no current entry.
    ComboBoxProjekt->setCurrentIndex(content.startPosition);
}

void TFormMain::Timer1Timer() {
    // Stopped first so a slow tick cannot overlap the next one; each path decides whether it
    // restarts.
    Timer1.stop();
    if (!dm_.IBDatabase1.connected()) {
        Messages::error(
            QStringLiteral("Verbindung zur Datenbank wurde unterbrochen, Programm wird beendet!"));
        endClient(EXIT_FAILURE);
        return;
    }
    if (const SignOffMarks marks = ReadSignOffMarks(dm_, session_.userNr); marks.signedOff()) {
        // Signed off elsewhere: the other session owns the user's row now.
        ending_ = true;
        QApplication::beep();
        // The connection is dropped before the message, and the 60-second timer ends the client if
        // the message box is left unanswered.
        dm_.IBDatabase1.disconnect();
        QTimer::singleShot(60000, this, [this] { endClient(EXIT_SUCCESS); }); // unanswered message
        Messages::error(QString::fromUtf8(SignOffMessage(marks)));
        endClient(EXIT_SUCCESS);
        return;
    }
    // Heartbeat runs on every tick, the first included, before the controls are revealed.
    const Booking::HeartbeatResult result = booking_.Heartbeat();
    if (firstTick_) {
        // The first tick completes the start-up.
        firstTick_ = false;
        PanelStatus->show();
        ComboBoxProjekt->show();
        // The group list is offered only to admins and users who see everybody.
        ComboBoxGruppe->setVisible(session_.admin || session_.seesEverybody);
        m_Optionen->setEnabled(true);
        startupComplete_ = true;
        // AutoSignIn runs once, after the controls and menu are usable.
        if (session_.autoSignIn) booking_.AutoSignIn();
    }
    // A sign-off by a question restarts the timer itself.
    if (result != Booking::HeartbeatResult::SignedOff && !ending_) Timer1.start();
}

void TFormMain::openNoteDialog(const NoteRequest& request) {
    // The timer is restarted only if it was running, so a note dialog opened while it was stopped
    // does not start it.
    const bool running = Timer1.isActive();
    Timer1.stop();
    evaluation::TFormNotiz note(dm_.IBTransaction1, request.projectName, request.dataNr, this);
    if (!request.caption.isEmpty()) note.setWindowTitle(request.caption);
    note.setFirstText(request.firstText);
    note.exec();
    if (running) Timer1.start();
}

void TFormMain::showStatus(int status) {
    QRadioButton* buttons[] = {RadioButton1, RadioButton2, RadioButton3};
    // qBound clamps the button choice: status 5 checks the third button, -1 the first, while the
    // icon gets the status unchanged.
    buttons[qBound(0, status, 2)]->setChecked(true);
    setWindowIcon(ui::StatusIcon(status));
}

void TFormMain::m_BeendenClick() {
    // A second call, such as closing the window after Beenden or after a sign-off, writes nothing
    // and only emits again.
    if (ending_) {
        endClient(EXIT_SUCCESS);
        return;
    }
    ending_ = true;
    Timer1.stop();
    // The end writes run only after start-up completed or once a user number is known; a start
    // aborted without a user writes nothing.
    if (startupComplete_ || session_.userNr != 0) QuitClient(dm_, booking_, session_);
    endClient(EXIT_SUCCESS);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // Closing the window ends the session like "Beenden".
    m_BeendenClick();
    // Accepting lets the window close after clientEnds was emitted.
    event->accept();
}

void TFormMain::endClient(int exitCode) {
    // ending_ blocks the timer's restart and makes a later Beenden skip the writes.
    ending_ = true;
    emit clientEnds(exitCode);
}

} // namespace hx::client
