#include "TFormMain.h"
#include "ClientBookingEditor.h"

#include "Clock.h"
#include "Help.h"
#include "Login.h"
#include "MainTick.h"
#include "Messages.h"
#include "PowerEvents.h"
#include "ProjectPicker.h"
#include "Shutdown.h"
#include "Startup.h"
#include "StatusIcons.h"
#include "TFormAuswertung.h"
#include "TFormAuswertung_Insert.h"
#include "TFormInfo.h"
#include "TFormLogin.h"
#include "TFormNotiz.h"
#include "TFormProjVerwaltung.h"
#include "TFormProjekte.h"
#include "TForm_Auswertung_Monat.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QSessionManager>
#include <QSettings>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

namespace hx::client {

namespace {
const QString kAbsent = QStringLiteral("Abwesend");

QSettings placementSettings() {
    return QSettings(QStringLiteral("Norvale"), QStringLiteral("Horavia"));
}

// "Strg+Alt+A" as the key sequence it names.
QKeySequence shortcutOf(QString text) {
    return QKeySequence::fromString(text.replace(QStringLiteral("Strg"), QStringLiteral("Ctrl")),
                                    QKeySequence::PortableText);
}

QLabel* makeBar(const QString& objectName, const QString& colour, QWidget* parent) {
    auto* bar = new QLabel(parent);
    bar->setObjectName(objectName);
    bar->setStyleSheet(QStringLiteral("background:%1;padding:2px;").arg(colour));
    bar->hide();
    return bar;
}
} // namespace

TFormMain::TFormMain(TDM1& dm, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), dm_(dm), arguments_(std::move(arguments)), startup_(dm), booking_(dm, session_) {
    setObjectName(QStringLiteral("TFormMain"));
    setWindowTitle(QStringLiteral("Horavia"));
    setWindowIcon(ui::StatusIcon(0));
    resize(244, 571);
    setMinimumSize(153, 149);
    setMaximumWidth(450);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    ComboBoxProjekt = new QComboBox(central);
    ComboBoxProjekt->setObjectName(QStringLiteral("ComboBoxProjekt"));
    ComboBoxProjekt->setMaxVisibleItems(30);
    ComboBoxProjekt->setToolTip(QStringLiteral("Projekt auswählen"));
    Label2 = new QLabel(central);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color:grey;"));

    PanelStatus = new QWidget(central);
    PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
    PanelStatus->setToolTip(QStringLiteral("eigener Status"));
    auto* panel = new QGridLayout(PanelStatus);
    panel->setColumnStretch(1, 1);
    const QString captions[] = {kAbsent, QStringLiteral("In Arbeit"), QStringLiteral("Bitte nicht stören")};
    QRadioButton** buttons[] = {&RadioButton1, &RadioButton2, &RadioButton3};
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

    ComboBoxGruppe = new QComboBox(central);
    ComboBoxGruppe->setObjectName(QStringLiteral("ComboBoxGruppe"));
    ComboBoxGruppe->hide();
    cxListView1 = new QListWidget(central);
    cxListView1->setObjectName(QStringLiteral("cxListView1"));
    cxListView1->setSelectionMode(QAbstractItemView::NoSelection);
    cxListView1->setIconSize(QSize(16, 16));
    cxListView1->viewport()->installEventFilter(this);

    StatusBaroffen =
        makeBar(QStringLiteral("StatusBaroffen"), QStringLiteral("#e53935;color:white"), central);
    StatusBarFax = makeBar(QStringLiteral("StatusBarFax"), QStringLiteral("#fdd835"), central);
    StatusBarFax->installEventFilter(this);

    layout->addWidget(ComboBoxProjekt);
    layout->addWidget(Label2);
    layout->addWidget(PanelStatus);
    layout->addWidget(ComboBoxGruppe);
    layout->addWidget(cxListView1, 1);
    layout->addWidget(StatusBaroffen);
    layout->addWidget(StatusBarFax);
    setCentralWidget(central);
    StatusBarMain = new QStatusBar(this);
    StatusBarMain->setObjectName(QStringLiteral("StatusBarMain"));
    StatusBarMain->setSizeGripEnabled(false);
    StatusBarMain->setStyleSheet(QStringLiteral("color:grey;"));
    StatusBarMain->showMessage(QStringLiteral("Arbeitszeit heute: 0,00 h"));
    setStatusBar(StatusBarMain);

    // Choosing an entry (also the same one again) books the change.
    connect(ComboBoxProjekt, &QComboBox::activated, this, [this](int position) {
        booking_.selectProject(position);
        booking_.ChangeProject();
    });
    connect(ComboBoxGruppe, &QComboBox::activated, this, [this] { RefreshColleagues(); });

    m_Optionen = menuBar()->addMenu(QStringLiteral("&Optionen"));
    m_Optionen->setObjectName(QStringLiteral("m_Optionen"));
    m_Optionen->addAction(QStringLiteral("Projekte"), this, &TFormMain::OpenProjectAssignment)
        ->setObjectName(QStringLiteral("m_Projekt"));
    m_Optionen->addAction(QStringLiteral("zurück zum letzten Projekt"), QKeySequence(Qt::CTRL | Qt::Key_L),
                          &booking_, &Booking::ReturnToLastProject);
    m_Optionen->addAction(QStringLiteral("Tagesauswertung"), QKeySequence(Qt::CTRL | Qt::Key_T), this,
                          &TFormMain::m_TagesauswertungClick);
    m_Optionen->addAction(QStringLiteral("Monatsauswertung"), QKeySequence(Qt::CTRL | Qt::Key_M), this,
                          &TFormMain::m_MonatsauswertungClick);
    m_Optionen->addAction(QStringLiteral("Zeiten nachbuchen"), QKeySequence(Qt::CTRL | Qt::Key_Z), this,
                          &TFormMain::Zeitennachbuchen1Click);
    m_Optionen->addAction(QStringLiteral("Notiz"), QKeySequence(Qt::CTRL | Qt::Key_N), &booking_,
                          &Booking::EditNote);
    m_Optionen->addSeparator();
    m_Optionen->addAction(QStringLiteral("Ausblenden"), QKeySequence(Qt::Key_Escape), this, [this] {
        if (startupComplete_) HideClient(); // Esc does nothing while the start-up runs
    });
    m_Optionen->addAction(QStringLiteral("Beenden"), this, &TFormMain::m_BeendenClick)
        ->setObjectName(QStringLiteral("m_Beenden"));

    m_Projektverwaltung = menuBar()->addAction(QStringLiteral("Projektverwaltung"));
    m_Projektverwaltung->setObjectName(QStringLiteral("Projektverwaltung"));
    m_Projektverwaltung->setVisible(false);
    connect(m_Projektverwaltung, &QAction::triggered, this, [this] {
        const bool running = Timer1.isActive();
        Timer1.stop();
        {
            projects::TFormProjekte projects(dm_.IBTrans_Funktionen, projects::TFormProjekte::Variant::Client, this);
            projects.exec();
        }
        if (running && !ending_) Timer1.start();
    });

    m_list = menuBar()->addMenu(QStringLiteral("&Liste"));
    m_list->setObjectName(QStringLiteral("m_list"));
    for (int k = 1; k <= 20; ++k) {
        QAction* entry = m_list->addAction(QString::number(k));
        entry->setObjectName(QStringLiteral("m_list_%1").arg(k, 2, 10, QLatin1Char('0')));
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this, [this, entry] { SelectProjectAt(entry->data().toInt()); });
        m_list_entries.append(entry);
    }
    m_list->menuAction()->setVisible(false);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(QStringLiteral("Hilfe"), this,
                    [] { ui::ShowHelpTopic(QStringLiteral("hrx_hilfe"), 1001); });
    help->addAction(QStringLiteral("über Horavia"), this, [this] {
        ui::TFormInfo info(ui::TFormInfo::Program::Client, this);
        info.exec();
    });

    RxTrayIcon1 = new QSystemTrayIcon(ui::StatusIcon(0), this);
    RxTrayIcon1->setToolTip(QStringLiteral("Horavia"));
    auto* trayMenu = new QMenu(this);
    trayMenu->addAction(QStringLiteral("Anzeigen / Verstecken"), this, &TFormMain::ToggleClient);
    trayMenu->addAction(QStringLiteral("Tagesauswertung"), this, &TFormMain::m_TagesauswertungClick);
    trayMenu->addAction(QStringLiteral("Notiz"), &booking_, &Booking::EditNote);
    trayMenu->addSeparator();
    trayMenu->addAction(QStringLiteral("Beenden"), this, &TFormMain::m_BeendenClick);
    RxTrayIcon1->setContextMenu(trayMenu);
    connect(RxTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            ShowClient();
        else if (reason == QSystemTrayIcon::DoubleClick)
            HideClient();
    });

    Timer1.setObjectName(QStringLiteral("Timer1"));
    connect(&Timer1, &QTimer::timeout, this, &TFormMain::MainTick);
    // The sign of life runs also while Timer1 waits for a modal window.
    TimerPresence.setObjectName(QStringLiteral("TimerPresence"));
    connect(&TimerPresence, &QTimer::timeout, this, [this] {
        if (!ending_) PublishPresence(dm_, session_);
    });
    TimerFax.setObjectName(QStringLiteral("TimerFax"));
    connect(&TimerFax, &QTimer::timeout, this, [this] { CheckFaxFolder(false); });

    connect(&booking_, &Booking::statusChanged, this, &TFormMain::showStatus);
    connect(&booking_, &Booking::projectSelected, ComboBoxProjekt, &QComboBox::setCurrentIndex);
    connect(&booking_, &Booking::activeSinceChanged, Label2, &QLabel::setText);
    connect(&booking_, &Booking::trayHintChanged, RxTrayIcon1, &QSystemTrayIcon::setToolTip);
    connect(&booking_, &Booking::colleaguesRefreshRequested, this, &TFormMain::RefreshColleagues);
    connect(&booking_, &Booking::noteDialogRequested, this, &TFormMain::openNoteDialog);
    connect(&booking_, &Booking::mainTimerRestartRequested, this, [this] {
        if (!ending_) Timer1.start();
    });
    connect(&booking_, &Booking::bringToForeground, this, &TFormMain::BringToForeground);
    connect(&booking_, &Booking::automaticAnswerFired, this, [this] {
        SavePlacement();
        showNormal();
    });
    connect(&booking_, &Booking::beep, this, [] { QApplication::beep(); });
    connect(&booking_, &Booking::supersededDetected, this, [this] {
        SignOffMarks marks;
        marks.killed = true;
        signOff(SignOffMessage(marks));
    });
    connect(&booking_, &Booking::informationSound, this, [] { QApplication::beep(); });

    connect(qApp, &QGuiApplication::commitDataRequest, this, &TFormMain::commitData);
    connect(&TerminationSignals::instance(), &TerminationSignals::received, this,
            &TFormMain::terminationRequested);
}

TFormMain::~TFormMain() = default;

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!firstShow_) return;
    firstShow_ = false;
    // The start-up runs once the window is on screen.
    QTimer::singleShot(0, this, &TFormMain::FormShow);
}

void TFormMain::FormShow() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_list->menuAction()->setVisible(false);
    PanelStatus->hide();
    ComboBoxProjekt->hide();
    ComboBoxGruppe->hide();
    m_Optionen->setEnabled(false);
    Timer1.stop();
    const bool ok = runStartup();
    QApplication::restoreOverrideCursor();
    if (ending_) return; // ended while a start-up step stood
    if (!ok) {
        endClient(EXIT_FAILURE);
        return;
    }
    RxTrayIcon1->show();
    Timer1.start();
    BringToForeground();
}

bool TFormMain::runStartup() {
    if (!startup_.parseArguments(arguments_)) return false;
    if (startup_.options().showLoginDialog && !askLogin()) return false;
    startup_.readClientVersion();
    Label2->setText(startup_.settings().clientVersionText);
    startup_.connect(ProgramFolder());
    if (!startup_.readAutoPause()) return false;
    session_.applySettings(startup_.settings());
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
    m_Projektverwaltung->setVisible(session_.mayManageProjects);
    if (!startup_.checkVersion() || !startup_.readTimerSettings()) return false;
    session_.applySettings(startup_.settings());
    Timer1.setInterval(startup_.settings().timerIntervalMs);
    if (session_.faxUser) readFaxSettings();
    StatusBarMain->setVisible(startup_.settings().showDayTime);
    fillProjectList();
    fillGroupList();
    restorePlacement();
    ClaimSingleLogin(dm_, session_);
    if (ending_) return false;
    MarkUserLoggedIn(dm_, session_);
    loggedIn_ = true;
    TimerPresence.start(kPresenceIntervalMs);
    RadioButton1->setChecked(true);
    booking_.SetStatus(Abwesend);
    RefreshColleagues();
    if (faxWatch_) {
        TimerFax.setInterval(fax_.timerSeconds * 1000);
        CheckFaxFolder(true);
        if (faxWatch_) TimerFax.start(); // an unreadable folder at start keeps watching off
    }
    power_ = new PowerEvents(this);
    connect(power_, &PowerEvents::suspending, this, &TFormMain::OnPowerEnd);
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
    for (QAction* entry : m_list_entries)
        entry->setVisible(false);
    int numbered = 0;
    for (const AssignedProject& project : content.projects) {
        const int position = int(entries.size());
        entries.push_back(project.entry);
        ComboBoxProjekt->addItem(project.entry.name, project.entry.projNr);
        if (project.shortcut.trimmed().isEmpty() || numbered >= m_list_entries.size()) continue;
        QAction* entry = m_list_entries[numbered++];
        entry->setText(project.entry.name);
        entry->setShortcut(shortcutOf(project.shortcut));
        entry->setData(position);
        entry->setVisible(true);
        m_list->menuAction()->setVisible(true);
    }
    booking_.setProjectList(std::move(entries));
    booking_.selectProject(content.startPosition);
    ComboBoxProjekt->setCurrentIndex(content.startPosition);
}

void TFormMain::fillGroupList() {
    const int previous = std::max(0, ComboBoxGruppe->currentIndex());
    ComboBoxGruppe->clear();
    for (const GroupListEntry& entry : FillGroupList(dm_))
        ComboBoxGruppe->addItem(entry.caption, entry.code);
    ComboBoxGruppe->setCurrentIndex(previous < ComboBoxGruppe->count() ? previous : 0);
}

void TFormMain::restorePlacement() {
    QSettings settings = placementSettings();
    const QScreen* screen = QApplication::primaryScreen();
    const Placement p = RestorePlacement(settings, screen ? screen->geometry() : QRect(0, 0, 1024, 768));
    move(p.left, p.top);
    if (p.width > 0 && p.height > 0) resize(p.width, p.height);
    if (p.lastProject >= 0 && p.lastProject < ComboBoxProjekt->count()) {
        booking_.selectProject(p.lastProject);
        ComboBoxProjekt->setCurrentIndex(p.lastProject);
    }
}

void TFormMain::SavePlacement() {
    QSettings settings = placementSettings();
    hx::client::SavePlacement(settings, {x(), y(), width(), height(), ComboBoxProjekt->currentIndex()});
}

void TFormMain::readFaxSettings() {
    fax_ = startup_.readFaxSettings();
    faxWatch_ = fax_.on;
}

void TFormMain::CheckFaxFolder(bool atStartup) {
    const std::optional<int> count = CountFaxFiles(fax_.folder);
    if (!count) {
        // Said once; a folder that stays unreadable is not reported on every check.
        if (!faxErrorShown_)
            Messages::error(
                QStringLiteral("Auf das Fax Verzeichnis kann nicht zugriffen werden!\r\nBitte überprüfen "
                               "sie die Einstellungen."));
        faxErrorShown_ = true;
        if (atStartup) faxWatch_ = false;
        StatusBarFax->hide();
        return;
    }
    faxErrorShown_ = false;
    StatusBarFax->setText(QStringLiteral("neue Faxe : %1").arg(*count));
    StatusBarFax->setVisible(*count > 0);
}

void TFormMain::MainTick() {
    Timer1.stop();
    if (ending_) return;
    const TickResult tick =
        RunTick(dm_, session_, booking_, Clock::today(), startup_.settings().showDayTime, currentGroupCode());
    if (tick.connectionLost) {
        signOff(QStringLiteral("Verbindung zur Datenbank wurde unterbrochen, Programm wird beendet!"));
        return;
    }
    if (tick.readings.marks.signedOff()) {
        signOff(SignOffMessage(tick.readings.marks));
        return;
    }
    if (tick.readings.hoursToday) updateHoursLine(tick.readings.hoursToday);
    updateTodoBar(tick.readings.dueTodos);
    if (tick.heartbeat == Booking::HeartbeatResult::SignedOff) return; // AutoSignOff restarts the timer
    showColleagues(tick.colleagues);
    RxTrayIcon1->setToolTip(booking_.trayHint());
    if (firstTick_ && session_.autoSignIn) booking_.AutoSignIn();
    if (!ending_) Timer1.start();
    if (firstTick_) {
        // The first tick completes the start-up.
        firstTick_ = false;
        PanelStatus->show();
        ComboBoxProjekt->show();
        ComboBoxGruppe->setVisible(session_.admin || session_.seesEverybody);
        m_Optionen->setEnabled(true);
        startupComplete_ = true;
    }
}

void TFormMain::updateHoursLine(const std::optional<db::Decimal>& hours) {
    StatusBarMain->showMessage(HoursLineText(*hours, session_, Clock::today()));
}

void TFormMain::updateTodoBar(int count) {
    if (count <= 0) {
        StatusBaroffen->hide();
        shownTodoCount_ = 0;
        return;
    }
    if (count != shownTodoCount_) StatusBaroffen->setText(QStringLiteral("Aufgaben heute %1").arg(count));
    shownTodoCount_ = count;
    StatusBaroffen->show();
}

int TFormMain::currentGroupCode() const {
    return ComboBoxGruppe->currentIndex() >= 0 ? ComboBoxGruppe->currentData().toInt() : kGroupStandard;
}

void TFormMain::RefreshColleagues() {
    if (session_.userNr == 0 || !dm_.IBDatabase1.connected()) return;
    showColleagues(client::RefreshColleagues(dm_, session_, currentGroupCode()));
}

void TFormMain::showColleagues(const std::vector<Colleague>& colleagues) {
    cxListView1->clear();
    for (const Colleague& c : colleagues) {
        auto* item = new QListWidgetItem(ui::StatusIcon(c.status), c.name, cxListView1);
        item->setData(Qt::UserRole, c.userNr);
    }
}

QString TFormMain::ColleagueInfoTip(int row) {
    const QListWidgetItem* item = cxListView1->item(row);
    return item ? client::ColleagueInfoTip(dm_, item->data(Qt::UserRole).toInt()) : QString();
}

void TFormMain::SelectProjectAt(int position) {
    booking_.selectProject(position);
    ComboBoxProjekt->setCurrentIndex(position);
    booking_.ChangeProject();
}

void TFormMain::OpenProjectAssignment() {
    Timer1.stop();
    const QString previous = ComboBoxProjekt->currentText();
    {
        TFormProjVerwaltung window(dm_, session_.userNr, this);
        window.exec();
    }
    fillProjectList();
    const int position = ComboBoxProjekt->findText(previous);
    booking_.selectProject(position);
    ComboBoxProjekt->setCurrentIndex(position);
    Timer1.start();
}

void TFormMain::runBookingWindow(const std::function<void()>& open) {
    // Bookings may change in the window: the heartbeat waits, and the open booking and the month
    // values are read again afterwards.
    const bool running = Timer1.isActive();
    Timer1.stop();
    open();
    if (ending_) return;
    booking_.ResyncAfterEdit();
    LoadMonthValues(dm_, session_);
    if (running) Timer1.start();
}

void TFormMain::m_TagesauswertungClick() {
    runBookingWindow([this] {
        evaluation::TFormAuswertung window(dm_, session_.userNr, session_.changeDays, session_.autoPause,
                                           this);
        window.exec();
    });
}

void TFormMain::m_MonatsauswertungClick() {
    runBookingWindow([this] {
        evaluation::TForm_Auswertung_Monat window(
            dm_, {session_.userNr, session_.changeDays, session_.autoPause},
            evaluation::MonthDetailDialogs::forClient(dm_, session_.userNr, session_.changeDays), this);
        window.exec();
    });
}

void TFormMain::Zeitennachbuchen1Click() {
    // The insert dialog leaves the main timer running.
    evaluation::TFormAuswertung_Insert dialog(
        evaluation::ClientBookingEditor(dm_, session_.userNr, session_.changeDays), this);
    dialog.exec();
    if (!ending_) LoadMonthValues(dm_, session_);
}

void TFormMain::openNoteDialog(const NoteRequest& request) {
    const bool running = Timer1.isActive();
    Timer1.stop();
    evaluation::TFormNotiz note(dm_.IBTransaction1, request.projectName, request.dataNr, this);
    if (!request.caption.isEmpty()) note.setWindowTitle(request.caption);
    note.setFirstText(request.firstText);
    note.exec();
    if (running && !ending_) Timer1.start();
}

void TFormMain::showStatus(int status) {
    QRadioButton* buttons[] = {RadioButton1, RadioButton2, RadioButton3};
    buttons[qBound(0, status, 2)]->setChecked(true);
    setWindowIcon(ui::StatusIcon(status));
    RxTrayIcon1->setIcon(ui::StatusIcon(status));
}

void TFormMain::HideClient() {
    // Without a tray a hidden window could not be brought back (nor "Beenden" reached): the
    // window is minimised instead.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        showMinimized();
}

void TFormMain::ShowClient() {
    if (isHidden()) show();
    BringToForeground();
}

void TFormMain::ToggleClient() {
    if (isHidden() || isMinimized())
        ShowClient();
    else
        HideClient();
}

void TFormMain::BringToForeground() {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TFormMain::signOff(const QString& message) {
    // The session is over: no more bookings from this workstation.
    if (ending_) return;
    ending_ = true;
    Timer1.stop();
    TimerPresence.stop();
    TimerFax.stop();
    QApplication::beep();
    QApplication::beep();
    dm_.IBDatabase1.disconnect();
    QTimer::singleShot(60000, this, [this] { endClient(EXIT_SUCCESS); }); // an unanswered message
    Messages::error(message);
    endClient(EXIT_SUCCESS);
}

void TFormMain::m_BeendenClick() {
    if (!ending_) {
        ending_ = true;
        Timer1.stop();
        TimerFax.stop();
        if (session_.userNr != 0) QuitClient(dm_, booking_, session_);
        SavePlacement();
    }
    closingAllowed_ = true;
    endClient(EXIT_SUCCESS);
}

void TFormMain::OnPowerEnd() {
    if (ending_) return;
    ending_ = true;
    Timer1.stop();
    booking_.Timer2.stop();
    TimerFax.stop();
    if (session_.userNr != 0) hx::client::OnPowerEnd(dm_, booking_, session_);
    if (power_) power_->releaseSleepLock();
    closingAllowed_ = true;
    SavePlacement();
    endClient(EXIT_SUCCESS);
}

void TFormMain::terminationRequested() {
    // The process is asked to end: the session this client holds is published like at a suspend;
    // before that the client just ends. Either way the open windows and message boxes close.
    if (loggedIn_ && !ending_)
        OnPowerEnd();
    else
        endClient(loggedIn_ ? EXIT_SUCCESS : EXIT_FAILURE);
}

void TFormMain::commitData(QSessionManager&) {
    // The desktop session ends: publish the last state before the process goes.
    if (ending_) return;
    ending_ = true;
    closingAllowed_ = true;
    Timer1.stop();
    booking_.Timer2.stop();
    TimerFax.stop();
    if (session_.userNr != 0) OnWindowsQueryEndSession(dm_, booking_, session_);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (closingAllowed_ || !startupComplete_) {
        if (startupComplete_) SavePlacement();
        event->accept();
        if (!ending_) m_BeendenClick();
        return;
    }
    // Closing only hides the window into the tray (or minimises it); the booking goes on.
    event->ignore();
    HideClient();
}

void TFormMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    QRect desktop;
    for (const QScreen* screen : QApplication::screens())
        desktop |= screen->geometry();
    if (desktop.isEmpty()) return;
    const QRect kept = KeepOnDesktop(frameGeometry(), desktop);
    if (kept.topLeft() != frameGeometry().topLeft()) move(kept.topLeft());
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cxListView1->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = cxListView1->indexAt(help->pos());
        const QString tip = index.isValid() ? ColleagueInfoTip(index.row()) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, cxListView1);
        return true;
    }
    if (watched == StatusBarFax && event->type() == QEvent::MouseButtonRelease) {
        TimerFax.stop();
        CheckFaxFolder(false);
        TimerFax.start();
        if (StatusBarFax->isVisible()) QDesktopServices::openUrl(QUrl::fromLocalFile(fax_.folder));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::endClient(int exitCode) {
    ending_ = true;
    emit clientEnds(exitCode);
}

} // namespace hx::client
