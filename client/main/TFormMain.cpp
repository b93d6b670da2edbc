/*
 * The client's main window: it builds the project chooser, the three status buttons, the colleague
 * list, the to-do and fax bars, the menus and the tray icon, and wires them to the ClientSession
 * `client_` and its Booking. Start-up runs once, after the first show: FormShow calls runStartup,
 * which drives `client_.StartUp` through login callbacks, fills the lists and ends with
 * `CompleteStartUp`. Controls stay hidden or disabled until `startupCompleted` arrives. After
 * that, each session tick reaches showTick, which refreshes hours, to-dos, colleagues, the tray
 * hint and message arrival. Dialogs opened from the menus mostly hold a MainTimerPause while they
 * are open. Closing the window only hides it until the session ends or the desktop session logs
 * out.
 */
#include "TFormMain.h"

#include "ClientBookingEditor.h"
#include "Clock.h"
#include "ConnectProgressDialog.h"
#include "Credentials.h"
#include "Help.h"
#include "Localization.h"
#include "MainTick.h"
#include "Messages.h"
#include "ProjectPicker.h"
#include "Shutdown.h"
#include "Startup.h"
#include "StatusIcons.h"
#include "TFormAuswertung.h"
#include "TFormAuswertung_Insert.h"
#include "TFormInfo.h"
#include "TFormKontakte.h"
#include "TFormLogin.h"
#include "TFormMessage.h"
#include "TFormMessageInbox.h"
#include "TFormMessageLesen.h"
#include "TFormMessageOutbox.h"
#include "TFormNotiz.h"
#include "TFormPRToDo.h"
#include "TFormProjVerwaltung.h"
#include "TFormProjekte.h"
#include "TFormProjekttodoliste.h"
#include "TFormTermine.h"
#include "TFormToDoEdit.h"
#include "TFormToDoListe.h"
#include "TForm_Auswert_Projekte.h"
#include "TForm_Auswertung_Monat.h"
#include "TForm_Message_New.h"
#include "TSchedulerMainForm.h"
#include "TerminationSignals.h"
#include "Translations.h"
#include "db/DbError.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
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

// Both restorePlacement and SavePlacement go through this one scope, so the position, size and
// last project saved at the end are read back at the next start-up.
QSettings placementSettings() {
    return QSettings(QStringLiteral("Norvale"), QStringLiteral("Horavia"));
}

// "Strg+Alt+A" as the key sequence it names.
QKeySequence shortcutOf(QString text) {
    // `text` is taken by value, so replacing every "Strg" does not touch the caller's string.
    // PortableText expects English modifier names, so for example "Strg+Alt+A" becomes
    // "Ctrl+Alt+A" before it is parsed.
    return QKeySequence::fromString(text.replace(QStringLiteral("Strg"), QStringLiteral("Ctrl")),
                                    QKeySequence::PortableText);
}

// The colour is spliced into the style sheet as is, so it may carry further properties:
// "#e53935;color:white" also turns the text white. Bars start hidden; updateTodoBar and
// showFaxCount decide when they are shown.
QLabel* makeBar(const QString& objectName, const QString& colour, QWidget* parent) {
    auto* bar = new QLabel(parent);
    bar->setObjectName(objectName);
    bar->setStyleSheet(QStringLiteral("background:%1;padding:2px;").arg(colour));
    bar->hide();
    return bar;
}
} // namespace

// Builds every widget and connection up front. The extra menu entries are added last, by functions
// that find their place by entry text, so they must run after `m_Optionen` and the tray menu
// exist.
TFormMain::TFormMain(TDM1& dm, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), Timer1(client_.Timer1), TimerFax(client_.TimerFax), dm_(dm), arguments_(arguments),
      client_(dm, std::move(arguments)) {
    // A local reference used only for wiring. The lambdas below go through `client_.booking()`
    // instead of capturing this reference.
    Booking& booking_ = client_.booking();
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
    // Index 0 to 2 is the status value: it picks the caption, `ui::StatusIcon(status)` and
    // RadioButton1..3. showStatus relies on the same order.
    const QString captions[] = {kAbsent, QStringLiteral("In Arbeit"), QStringLiteral("Bitte nicht stören")};
    QRadioButton** buttons[] = {&RadioButton1, &RadioButton2, &RadioButton3};
    for (int status = 0; status < 3; ++status) {
        auto* picture = new QLabel(PanelStatus);
        picture->setPixmap(ui::StatusIcon(status).pixmap(16, 16));
        QRadioButton* button = *buttons[status] = new QRadioButton(captions[status], PanelStatus);
        button->setObjectName(QStringLiteral("RadioButton%1").arg(status + 1));
        panel->addWidget(picture, status, 0);
        panel->addWidget(button, status, 1);
        // `pressed` fires when the mouse goes down and `clicked` only on release, so
        // StatusButtonPressed always reaches Booking before SetStatus does.
        connect(button, &QRadioButton::pressed, &booking_, &Booking::StatusButtonPressed);
        connect(button, &QRadioButton::clicked, this,
                [this, status] { client_.booking().SetStatus(status); });
    }

    ComboBoxGruppe = new QComboBox(central);
    ComboBoxGruppe->setObjectName(QStringLiteral("ComboBoxGruppe"));
    // Stays hidden through start-up; startupCompleted shows it only to admins and to users who see
    // everybody.
    ComboBoxGruppe->hide();
    cxListView1 = new QListWidget(central);
    cxListView1->setObjectName(QStringLiteral("cxListView1"));
    // Items are never selected. They serve only the tooltip in eventFilter and a double click that
    // opens a message to that colleague.
    cxListView1->setSelectionMode(QAbstractItemView::NoSelection);
    cxListView1->setIconSize(QSize(16, 16));
    // Mouse and tooltip events over the items go to the viewport, not to the list, so the filter
    // is installed there.
    cxListView1->viewport()->installEventFilter(this);

    // Shows today's to-do count. addTodoAndContactEntries later makes it clickable so that it
    // opens the to-do list.
    StatusBaroffen =
        makeBar(QStringLiteral("StatusBaroffen"), QStringLiteral("#e53935;color:white"), central);
    StatusBarFax = makeBar(QStringLiteral("StatusBarFax"), QStringLiteral("#fdd835"), central);
    // Clicks on the fax bar are handled in eventFilter, which checks the folder at once and opens
    // it.
    StatusBarFax->installEventFilter(this);

    layout->addWidget(ComboBoxProjekt);
    layout->addWidget(Label2);
    layout->addWidget(PanelStatus);
    layout->addWidget(ComboBoxGruppe);
    // The stretch factor of 1 gives all spare height to the colleague list.
    layout->addWidget(cxListView1, 1);
    layout->addWidget(StatusBaroffen);
    layout->addWidget(StatusBarFax);
    setCentralWidget(central);
    StatusBarMain = new QStatusBar(this);
    StatusBarMain->setObjectName(QStringLiteral("StatusBarMain"));
    StatusBarMain->setSizeGripEnabled(false);
    StatusBarMain->setStyleSheet(QStringLiteral("color:grey;"));
    // This text stands until the first tick that carries today's hours.
    LabelStunden = new QLabel(QStringLiteral("Arbeitszeit heute: 0,00 h"), StatusBarMain);
    LabelStunden->setObjectName(QStringLiteral("LabelStunden"));
    LabelStunden->setWordWrap(true);
    StatusBarMain->addWidget(LabelStunden, 1);
    setStatusBar(StatusBarMain);

    // Choosing an entry (also the same one again) books the change.
    connect(ComboBoxProjekt, &QComboBox::activated, this, [this](int position) {
        // Booking gets the position first and ChangeProject runs after it. SelectProjectAt keeps
        // the same order.
        client_.booking().selectProject(position);
        client_.booking().ChangeProject();
    });
    connect(ComboBoxGruppe, &QComboBox::activated, this, &TFormMain::groupChosen);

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
    m_Optionen->addAction(QStringLiteral("Projektzeiten"), QKeySequence(Qt::CTRL | Qt::Key_P), this,
                          &TFormMain::m_ProjektzeitenClick);
    m_Optionen->addAction(QStringLiteral("Notiz"), QKeySequence(Qt::CTRL | Qt::Key_N), &booking_,
                          &Booking::EditNote);
    m_Optionen->addSeparator();
    m_Optionen->addAction(QStringLiteral("Ausblenden"), QKeySequence(Qt::Key_Escape), this, [this] {
        if (client_.startupComplete()) HideClient(); // Esc does nothing while the start-up runs
    });
    m_Optionen->addAction(QStringLiteral("Beenden"), this, &TFormMain::m_BeendenClick)
        ->setObjectName(QStringLiteral("m_Beenden"));

    // Hidden until runStartup shows it for sessions with `mayManageProjects`.
    m_Projektverwaltung = menuBar()->addAction(QStringLiteral("Projektverwaltung"));
    m_Projektverwaltung->setObjectName(QStringLiteral("Projektverwaltung"));
    m_Projektverwaltung->setVisible(false);
    connect(m_Projektverwaltung, &QAction::triggered, this, [this] {
        // The pause object lives as long as the modal dialog. Unlike the day and month evaluations
        // it asks for no Resync afterwards.
        const ClientSession::MainTimerPause pause(client_);
        projects::TFormProjekte projects(dm_.IBTrans_Funktionen, projects::TFormProjekte::Variant::Client,
                                         this);
        projects.exec();
    });

    m_list = menuBar()->addMenu(QStringLiteral("&Liste"));
    m_list->setObjectName(QStringLiteral("m_list"));
    // Creates twenty hidden entries ahead of time; fillProjectList hands them to projects that
    // have a shortcut. The object name is zero-padded, so k = 7 gives "m_list_07".
    for (int k = 1; k <= 20; ++k) {
        QAction* entry = m_list->addAction(QString::number(k));
        entry->setObjectName(QStringLiteral("m_list_%1").arg(k, 2, 10, QLatin1Char('0')));
        entry->setVisible(false);
        // The position is read from the entry's data when it is triggered, so a refill retargets
        // the entry without reconnecting it.
        connect(entry, &QAction::triggered, this, [this, entry] { SelectProjectAt(entry->data().toInt()); });
        m_list_entries.append(entry);
    }
    // The "Liste" menu stays hidden until fillProjectList gives at least one entry a project.
    m_list->menuAction()->setVisible(false);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    ui::BindHelpAction(this, help->addAction(QStringLiteral("Hilfe")), ui::HelpTopic::ClientMain);
    help->addAction(QStringLiteral("über Horavia"), this, [this] {
        ui::TFormInfo info(ui::TFormInfo::Program::Client, this);
        info.exec();
    });

    // Created here but shown only at the end of a successful FormShow.
    RxTrayIcon1 = new QSystemTrayIcon(ui::StatusIcon(0), this);
    RxTrayIcon1->setToolTip(QStringLiteral("Horavia"));
    auto* trayMenu = new QMenu(this);
    trayMenu->addAction(QStringLiteral("Anzeigen / Verstecken"), this, &TFormMain::ToggleClient);
    trayMenu->addAction(QStringLiteral("Tagesauswertung"), this, &TFormMain::m_TagesauswertungClick);
    trayMenu->addAction(QStringLiteral("Notiz"), &booking_, &Booking::EditNote);
    trayMenu->addSeparator();
    trayMenu->addAction(QStringLiteral("Beenden"), this, &TFormMain::m_BeendenClick);
    RxTrayIcon1->setContextMenu(trayMenu);
    // A single click brings the window forward and a double click hides it. Other activation
    // reasons, such as the context menu, do nothing here.
    connect(RxTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            ShowClient();
        else if (reason == QSystemTrayIcon::DoubleClick)
            HideClient();
    });

    connect(&client_, &ClientSession::tickShown, this, &TFormMain::showTick);
    connect(&client_, &ClientSession::colleaguesShown, this, &TFormMain::showColleagues);
    connect(&client_, &ClientSession::startupCompleted, this, &TFormMain::startupCompleted);
    connect(&client_, &ClientSession::faxCountShown, this, &TFormMain::showFaxCount);
    connect(&client_, &ClientSession::placementSaveRequested, this, &TFormMain::SavePlacement);
    connect(&client_, &ClientSession::beep, this, [] { QApplication::beep(); });
    // Closing is allowed before the signal is passed on, so a close that follows is accepted by
    // closeEvent instead of only hiding the window.
    connect(&client_, &ClientSession::clientEnds, this, [this](int exitCode) {
        closingAllowed_ = true;
        emit clientEnds(exitCode);
    });
    connect(&booking_, &Booking::statusChanged, this, &TFormMain::showStatus);
    connect(&booking_, &Booking::projectSelected, ComboBoxProjekt, &QComboBox::setCurrentIndex);
    connect(&booking_, &Booking::activeSinceChanged, Label2, &QLabel::setText);
    connect(&booking_, &Booking::trayHintChanged, RxTrayIcon1, &QSystemTrayIcon::setToolTip);
    connect(&booking_, &Booking::noteDialogRequested, this, &TFormMain::openNoteDialog);
    connect(&booking_, &Booking::bringToForeground, this, &TFormMain::BringToForeground);
    connect(&booking_, &Booking::automaticAnswerFired, this, &QWidget::showNormal);

    // Reached when the desktop session logs out.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TFormMain::commitData);
    // Termination signals go straight to the session, not through this window.
    connect(&TerminationSignals::instance(), &TerminationSignals::received, &client_,
            &ClientSession::TerminationRequested);
    // Each inserts its entries before "Notiz", in the menu's order.
    createMessageEntries();
    // The menu calls below run in order and each inserts before "Notiz", so the Optionen menu ends
    // up as: … Neue Nachricht, Posteingang, Postausgang, Kalender, Termine, Notiz, Aufgabe
    // erstellen, Aufgaben anzeigen, Projektaufgaben erfassen, Projektaufgaben anzeigen, separator,
    // ….
    setUpCalendarMenu();
    setUpAppointmentList();
    addTodoAndContactEntries();
}

// Every widget and action has this window as its Qt parent and is destroyed with it.
TFormMain::~TFormMain() = default;

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Later shows, for example from the tray, return here and do not start up again.
    if (!firstShow_) return;
    firstShow_ = false;
    // The start-up runs once the window is on screen.
    QTimer::singleShot(0, this, &TFormMain::FormShow);
}

// Hides the project and status controls and disables Optionen while start-up runs.
// startupCompleted shows and enables them again. Each login dialog lifts the wait cursor while it
// is open.
void TFormMain::FormShow() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_list->menuAction()->setVisible(false);
    PanelStatus->hide();
    ComboBoxProjekt->hide();
    ComboBoxGruppe->hide();
    m_Optionen->setEnabled(false);
    // Stays false when a step throws, so a raised error ends the client the same way a refused
    // start-up does.
    bool ok = false;
    try {
        ok = runStartup();
    } catch (...) {
        // A step that raised (the connection, the credentials file): the client ends.
        const std::exception_ptr error = std::current_exception();
        // Rethrows only to log the database cause. Unlike
        // HoraviaApplication::HandleUnhandledError, the ending here goes through `clientEnds`
        // below, not through the fault ending.
        try {
            std::rethrow_exception(error);
        } catch (const db::DbError& e) {
            qWarning().noquote() << "Ursache:" << e.text();
        } catch (...) {
        }
        Messages::error(UnhandledErrorText(error));
    }
    QApplication::restoreOverrideCursor();
    if (client_.ending()) return; // ended while a start-up step stood
    // A refused or failed start-up ends the client with EXIT_FAILURE through the window's own
    // signal.
    if (!ok) {
        emit clientEnds(EXIT_FAILURE);
        return;
    }
    // The tray icon appears only once start-up has succeeded.
    RxTrayIcon1->show();
    BringToForeground();
}

// StartUp calls back into the login lambdas and the connecting dialog. Once it succeeds, the
// caption, menus and lists are filled from the session, and the result of CompleteStartUp decides
// success. The version text is set even when StartUp fails.
bool TFormMain::runStartup() {
    StartupDialogs dialogs;
    dialogs.login = [this]() -> std::optional<std::pair<QString, QString>> {
        // The wait cursor is lifted while the user types and put back afterwards, because FormShow
        // restores it once more at the end.
        QApplication::restoreOverrideCursor();
        TFormLogin login(arguments_, TFormLogin::Mode::Login, this);
        const bool taken = login.exec() == QDialog::Accepted;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A cancelled dialog yields nullopt, which StartUp receives as a refusal.
        if (!taken) return std::nullopt;
        return std::pair{login.userName(), login.password()};
    };
    dialogs.autoLogin = [this](const LoginDialogRequest& request) { return askPassword(request); };
    dialogs.connecting = ui::ConnectProgressDialog(this);
    const bool started = client_.StartUp(dialogs);
    Label2->setText(client_.settings().clientVersionText);
    if (!started) return false;
    setWindowTitle(client_.session().windowCaption());
    m_Projektverwaltung->setVisible(client_.session().mayManageProjects);
    StatusBarMain->setVisible(client_.settings().showDayTime);
    // Projects are filled before restorePlacement, because restorePlacement checks the saved last
    // project against the combo box's count. fillGroupList also hands the group code to the
    // session.
    fillProjectList();
    fillGroupList();
    restorePlacement();
    // Every menu of the bar in sight ("Projektverwaltung" makes it wider than the default width).
    const int menuWidth = menuBar()->sizeHint().width();
    // Worked example: with a menu bar hint of 300 the minimum grows from 153 to 300, and the
    // window widens from 244 to 300.
    setMinimumWidth(std::max(minimumWidth(), menuWidth));
    if (width() < menuWidth) resize(menuWidth, height());
    // setChecked emits no `clicked`, so marking "Abwesend" here books no status change.
    RadioButton1->setChecked(true);
    localizeMenus();
    return client_.CompleteStartUp();
}

// CreateUser opens the dialog in Create mode and every other mode in Login mode. `Edit1` is
// disabled when the request does not allow the user name to be edited. A cancelled dialog returns
// nullopt.
std::optional<QString> TFormMain::askPassword(const LoginDialogRequest& request) {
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
}

// Rebuilds the combo box and the shortcut menu together. A project's combo index equals its index
// in `entries`, which Booking receives. Projects with a blank shortcut get no menu entry, and
// shortcuts beyond the twentieth are dropped. Example: A without a shortcut, then B "Strg+1" and C
// "Strg+2" give m_list_01 for position 1 and m_list_02 for position 2.
void TFormMain::fillProjectList() {
    Booking& booking_ = client_.booking();
    const ProjectListContent content = FillProjectList(dm_, client_.session());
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
    // Booking gets the same order as the combo box, so the positions passed to `selectProject`
    // match on both sides.
    booking_.setProjectList(std::move(entries));
    // The start position is only selected; ChangeProject is not called, so nothing is booked here.
    booking_.selectProject(content.startPosition);
    ComboBoxProjekt->setCurrentIndex(content.startPosition);
}

// Keeps the earlier choice when it still exists. An index of -1 counts as 0, and an index at or
// past the new count falls back to 0: with the previous index 3 and two groups, group 0 is chosen.
// An empty list leaves no current data, which gives the code 0.
void TFormMain::fillGroupList() {
    const int previous = std::max(0, ComboBoxGruppe->currentIndex());
    ComboBoxGruppe->clear();
    for (const GroupListEntry& entry : FillGroupList(dm_))
        ComboBoxGruppe->addItem(entry.caption, entry.code);
    ComboBoxGruppe->setCurrentIndex(previous < ComboBoxGruppe->count() ? previous : 0);
    client_.setGroupCode(ComboBoxGruppe->currentData().toInt());
}

// With no current entry the standard group is used. The colleague list is then reloaded for the
// new code.
void TFormMain::groupChosen() {
    client_.setGroupCode(ComboBoxGruppe->currentIndex() >= 0 ? ComboBoxGruppe->currentData().toInt()
                                                             : kGroupStandard);
    client_.RefreshColleagues();
}

void TFormMain::restorePlacement() {
    QSettings settings = placementSettings();
    const QScreen* screen = QApplication::primaryScreen();
    // Without a primary screen a 1024 x 768 area is assumed for placing the window.
    const Placement p = RestorePlacement(settings, screen ? screen->geometry() : QRect(0, 0, 1024, 768));
    move(p.left, p.top);
    // The size is applied only when both sides are positive; otherwise the constructor's size
    // stays.
    if (p.width > 0 && p.height > 0) resize(p.width, p.height);
    // An out-of-range last project, for example after the assignments shrank, is ignored. An
    // in-range one is only selected, not booked.
    if (p.lastProject >= 0 && p.lastProject < ComboBoxProjekt->count()) {
        client_.booking().selectProject(p.lastProject);
        ComboBoxProjekt->setCurrentIndex(p.lastProject);
    }
}

void TFormMain::SavePlacement() {
    QSettings settings = placementSettings();
    // The stored project index may be -1 when nothing is selected; restorePlacement ignores that
    // on the next start.
    hx::client::SavePlacement(settings, {x(), y(), width(), height(), ComboBoxProjekt->currentIndex()});
}

// The text is always updated, but the bar is shown only for a count above zero.
void TFormMain::showFaxCount(int count) {
    StatusBarFax->setText(QStringLiteral("neue Faxe : %1").arg(count));
    StatusBarFax->setVisible(count > 0);
}

// The hours line changes only when the tick carries a reading. After a SignedOff heartbeat the
// colleagues, tray hint and message check are skipped, while the hours and to-dos are still
// updated.
void TFormMain::showTick(const TickResult& tick) {
    if (tick.readings.hoursToday)
        LabelStunden->setText(HoursLineText(*tick.readings.hoursToday, client_.session(), Clock::today()));
    updateTodoBar(tick.readings.dueTodos);
    if (tick.heartbeat == Booking::HeartbeatResult::SignedOff) return;
    showColleagues(tick.colleagues);
    RxTrayIcon1->setToolTip(client_.booking().trayHint());
    runArrivalCheck(tick);
}

void TFormMain::startupCompleted() {
    PanelStatus->show();
    ComboBoxProjekt->show();
    // The group chooser is shown only to admins and to users who see everybody.
    ComboBoxGruppe->setVisible(client_.session().admin || client_.session().seesEverybody);
    m_Optionen->setEnabled(true);
}

// The text is rewritten only when the count changes, and hiding resets the stored count. Example:
// 3 sets the text, 3 again skips it, 0 hides the bar, and a new 3 sets the text again.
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

void TFormMain::RefreshColleagues() {
    client_.RefreshColleagues();
}

// Rebuilds the whole list. Each row stores the user number under Qt::UserRole, which
// ColleagueInfoTip and WriteToColleague read back.
void TFormMain::showColleagues(const std::vector<Colleague>& colleagues) {
    cxListView1->clear();
    for (const Colleague& c : colleagues) {
        auto* item = new QListWidgetItem(ui::StatusIcon(c.status), c.name, cxListView1);
        item->setData(Qt::UserRole, c.userNr);
    }
}

QString TFormMain::ColleagueInfoTip(int row) {
    const QListWidgetItem* item = cxListView1->item(row);
    // A row with no item gives an empty tip, and eventFilter then hides any tooltip that is
    // showing.
    return item ? client::ColleagueInfoTip(dm_, item->data(Qt::UserRole).toInt()) : QString();
}

// Used by the "Liste" shortcuts. It follows the order of a combo box activation: select first,
// then book the change.
void TFormMain::SelectProjectAt(int position) {
    client_.booking().selectProject(position);
    ComboBoxProjekt->setCurrentIndex(position);
    client_.booking().ChangeProject();
}

// The previous project is found again by its text after the refill. If it is no longer assigned,
// findText returns -1 and that value is passed to Booking and the combo box as it is. The dialog
// is destroyed in the inner block before the list is refilled.
void TFormMain::OpenProjectAssignment() {
    const ClientSession::MainTimerPause pause(client_);
    const QString previous = ComboBoxProjekt->currentText();
    {
        TFormProjVerwaltung window(dm_, client_.session().userNr, this);
        window.exec();
    }
    fillProjectList();
    const int position = ComboBoxProjekt->findText(previous);
    client_.booking().selectProject(position);
    ComboBoxProjekt->setCurrentIndex(position);
}

void TFormMain::m_TagesauswertungClick() {
    // Resync asks the session to catch up after the dialog, unlike the plain pause used for
    // reading dialogs.
    const ClientSession::MainTimerPause pause(client_, ClientSession::MainTimerPause::After::Resync);
    const UserSession& session = client_.session();
    evaluation::TFormAuswertung window(dm_, session.userNr, session.changeDays, session.autoPause, this);
    window.exec();
}

void TFormMain::m_MonatsauswertungClick() {
    const ClientSession::MainTimerPause pause(client_, ClientSession::MainTimerPause::After::Resync);
    const UserSession& session = client_.session();
    evaluation::TForm_Auswertung_Monat window(
        dm_, {session.userNr, session.changeDays, session.autoPause},
        evaluation::MonthDetailDialogs::forClient(dm_, session.userNr, session.changeDays), this);
    window.exec();
}

void TFormMain::m_ProjektzeitenClick() {
    // Reads only: Timer1 just waits.
    const ClientSession::MainTimerPause pause(client_);
    const UserSession& session = client_.session();
    evaluation::TForm_Auswert_Projekte window(dm_, session.userNr, this);
    window.setReportIdentity(session.companyName1, session.companyName2, session.userName);
    window.exec();
}

void TFormMain::Zeitennachbuchen1Click() {
    // The insert dialog leaves the main timer running.
    const UserSession& session = client_.session();
    evaluation::TFormAuswertung_Insert dialog(
        evaluation::ClientBookingEditor(dm_, session.userNr, session.changeDays), this);
    dialog.exec();
    // Month values are reloaded after the dialog, since bookings may have been added.
    client_.ReloadMonthValues();
}

void TFormMain::openNoteDialog(const NoteRequest& request) {
    const ClientSession::MainTimerPause pause(client_);
    evaluation::TFormNotiz note(dm_.IBTransaction1, request.projectName, request.dataNr, this);
    // An empty caption leaves the dialog's own title in place.
    if (!request.caption.isEmpty()) note.setWindowTitle(request.caption);
    note.setFirstText(request.firstText);
    note.exec();
}

void TFormMain::showStatus(int status) {
    QRadioButton* buttons[] = {RadioButton1, RadioButton2, RadioButton3};
    // The index is clamped, so 5 checks RadioButton3 while the icons still receive the unclamped
    // value. setChecked emits no `clicked`, so this does not book the status again.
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

// A minimised window counts as hidden, so toggling brings it back instead of hiding it.
void TFormMain::ToggleClient() {
    if (isHidden() || isMinimized())
        ShowClient();
    else
        HideClient();
}

void TFormMain::BringToForeground() {
    // A minimised window is restored first, because raising it alone would leave it minimised.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TFormMain::m_BeendenClick() {
    // Quitting is left to the session. Its `clientEnds` signal is what lets closeEvent accept.
    client_.QuitClient();
}

void TFormMain::commitData(QSessionManager&) {
    // Closing is allowed before EndSession runs, so the close requested during logout is accepted
    // instead of hiding the window.
    closingAllowed_ = true;
    client_.EndSession();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // Before start-up completes, a close is always accepted and quits the client, but the
    // placement is saved only once start-up has completed. The quit is skipped when the session is
    // already ending, which avoids quitting twice.
    if (closingAllowed_ || !client_.startupComplete()) {
        if (client_.startupComplete()) SavePlacement();
        event->accept();
        if (!client_.ending()) m_BeendenClick();
        return;
    }
    // Closing only hides the window into the tray (or minimises it); the booking goes on.
    event->ignore();
    HideClient();
}

void TFormMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The union of all screen rectangles. When there are no screens it stays empty and the check
    // is skipped.
    QRect desktop;
    for (const QScreen* screen : QApplication::screens())
        desktop |= screen->geometry();
    if (desktop.isEmpty()) return;
    const QRect kept = KeepOnDesktop(frameGeometry(), desktop);
    // The window is moved only when the kept frame's top-left differs from the current one.
    if (kept.topLeft() != frameGeometry().topLeft()) move(kept.topLeft());
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // A tooltip over the list is always consumed here. It shows the colleague's info, or hides the
    // tooltip when there is none.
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
        // The timer is stopped and restarted around the check, so the next periodic check counts
        // from this click.
        TimerFax.stop();
        client_.CheckFaxFolder(false);
        TimerFax.start();
        // The folder opens only when the check just made leaves the bar visible, that is, when new
        // faxes are counted.
        if (StatusBarFax->isVisible()) QDesktopServices::openUrl(QUrl::fromLocalFile(client_.fax().folder));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- To-dos, project to-dos and contacts ----

namespace {
// Runs the action when the watched widget is clicked.
class ClickFilter : public QObject {
public:
    // Owned by its parent object. It consumes mouse releases and passes every other event on.
    ClickFilter(std::function<void()> action, QObject* parent)
        : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) return QObject::eventFilter(watched, event);
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};

// Returns the first entry with exactly this text, or nullptr. Qt's insertAction appends when given
// nullptr.
QAction* entryWithText(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}
} // namespace

void TFormMain::addTodoAndContactEntries() {
    // "Kontakte" after "zurück zum letzten Projekt"; the to-do entries after "Notiz".
    auto* kontakte = new QAction(QStringLiteral("Kontakte"), this);
    kontakte->setObjectName(QStringLiteral("m_Kontakte"));
    // Inserting before "Tagesauswertung" places "Kontakte" right after "zurück zum letzten
    // Projekt".
    m_Optionen->insertAction(entryWithText(m_Optionen, QStringLiteral("Tagesauswertung")), kontakte);
    connect(kontakte, &QAction::triggered, this, [this] {
        const ClientSession::MainTimerPause pause(client_);
        TFormKontakte window(dm_, client_.session().userNr, client_.session().groupNr, this);
        window.exec();
    });
    // Users who see everybody have no use for contacts.
    connect(&client_, &ClientSession::startupCompleted, this,
            [this, kontakte] { kontakte->setEnabled(!client_.session().seesEverybody); });

    // Shared by the "Aufgaben anzeigen" entry and the clickable to-do bar.
    const auto openTodoList = [this] {
        TFormToDoListe window(dm_, client_.session().userNr, this);
        window.exec();
    };
    QAction* notiz = entryWithText(m_Optionen, QStringLiteral("Notiz"));
    // Every entry added below is inserted before the same action, so the entries keep their call
    // order. If "Notiz" is the last entry, `value` returns nullptr and the entries are appended.
    QAction* after = m_Optionen->actions().value(m_Optionen->actions().indexOf(notiz) + 1);
    const auto add = [&](const QString& text, const char* name, QKeySequence shortcut, auto&& action) {
        auto* entry = new QAction(text, this);
        entry->setObjectName(QString::fromLatin1(name));
        entry->setShortcut(shortcut);
        m_Optionen->insertAction(after, entry);
        connect(entry, &QAction::triggered, this, action);
    };
    add(QStringLiteral("Aufgabe erstellen"), "m_AufgabeErstellen", QKeySequence(Qt::CTRL | Qt::Key_A),
        [this] {
            TFormToDoEdit dialog(dm_, client_.session().userNr, 0, this);
            dialog.exec();
        });
    add(QStringLiteral("Aufgaben anzeigen"), "m_AufgabenAnzeigen", {}, openTodoList);
    add(QStringLiteral("Projektaufgaben erfassen"), "m_ProjektaufgabenErfassen", {}, [this] {
        TFormPRToDo dialog(dm_, client_.session().userNr, 0, this);
        dialog.exec();
    });
    add(QStringLiteral("Projektaufgaben anzeigen"), "m_ProjektaufgabenAnzeigen", {}, [this] {
        // Project to-dos need a project; with no combo selection the user is told to pick one
        // first.
        if (ComboBoxProjekt->currentIndex() < 0) {
            Messages::show(QStringLiteral("Bitte wählen Sie zuerst ein Projekt aus!"));
            return;
        }
        // The combo box's item data is the project number set in fillProjectList.
        TFormProjekttodoliste window(dm_, client_.session().userNr, ComboBoxProjekt->currentData().toInt(),
                                     ComboBoxProjekt->currentText(), this);
        window.exec();
    });

    StatusBaroffen->setCursor(Qt::PointingHandCursor);
    StatusBaroffen->installEventFilter(new ClickFilter(openTodoList, this));
}

// --- Calendar: the menu entry "Kalender" and the calendar window beside the main window ---

void TFormMain::setUpCalendarMenu() {
    QAction* notiz = nullptr;
    for (QAction* action : m_Optionen->actions())
        if (action->text() == QStringLiteral("Notiz")) notiz = action;
    m_Kalender = new QAction(QStringLiteral("Kalender"), this);
    m_Kalender->setObjectName(QStringLiteral("m_Kalender"));
    m_Kalender->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    // Hidden until CreateCalendarWindow has built the window.
    m_Kalender->setVisible(false);
    m_Optionen->insertAction(notiz, m_Kalender);
    connect(m_Kalender, &QAction::triggered, this, [this] {
        // Does nothing while no calendar window exists.
        if (!calendarWindow_) return;
        calendarWindow_->showNormal();
        calendarWindow_->raise();
        calendarWindow_->activateWindow();
    });
    connect(&client_, &ClientSession::startupCompleted, this, &TFormMain::CreateCalendarWindow);
    // the tray's "Kalender" after "Anzeigen / Verstecken", visible with the menu entry
    QMenu* trayMenu = RxTrayIcon1->contextMenu();
    auto* trayKalender = new QAction(QStringLiteral("Kalender"), trayMenu);
    trayKalender->setObjectName(QStringLiteral("tray_Kalender"));
    trayKalender->setVisible(false);
    // Index 1 is the tray's second entry, so the tray "Kalender" lands right after "Anzeigen /
    // Verstecken".
    trayMenu->insertAction(trayMenu->actions().value(1), trayKalender);
    // The tray entry simply triggers the menu entry, and its visibility follows the menu entry.
    connect(trayKalender, &QAction::triggered, m_Kalender, &QAction::trigger);
    connect(m_Kalender, &QAction::visibleChanged, trayKalender,
            [this, trayKalender] { trayKalender->setVisible(m_Kalender->isVisible()); });
}

void TFormMain::CreateCalendarWindow() {
    // Builds the window at most once, and only for calendar users. If reading the credentials or
    // building the window throws, the error is shown and "Kalender" and the appointment list stay
    // hidden.
    if (calendarWindow_ || !client_.session().calendarUser) return;
    calendar::CalendarContext context;
    context.userNr = client_.session().userNr;
    context.groupNr = client_.session().groupNr;
    context.databasePath = dm_.IBDatabase1.path();
    try {
        context.credentials = ReadCredentialsFile(ProgramFolder());
        calendarWindow_ = new calendar::TSchedulerMainForm(dm_, context, this);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    // Makes the child a separate top-level window even though this window is its parent.
    calendarWindow_->setWindowFlag(Qt::Window);
    m_Kalender->setVisible(true);
    CreateAppointmentList();
    if (!client_.session().dockCalendar) return;
    // beside the main window: right of it when the screen has room, else left of it
    const QRect main = frameGeometry();
    const QScreen* screen = this->screen();
    const int screenRight =
        screen ? screen->availableGeometry().right() : main.right() + calendarWindow_->width();
    // Worked example: main frame left 1500, right 1743, calendar width 400, screen right 1919.
    // Then 1900 ≤ 1919, so the calendar starts at 1744. With left 1600, 2000 exceeds 1919 and it
    // starts at 1200. Without a screen the test is always false, so the calendar goes to the
    // right.
    const int left = main.left() + calendarWindow_->width() > screenRight
                         ? main.left() - calendarWindow_->width()
                         : main.right() + 1;
    // The top and height come from the main window's client area, not from its frame.
    calendarWindow_->setGeometry(left, geometry().top(), calendarWindow_->width(), geometry().height());
    calendarWindow_->show();
}

// ---------------------------------------------------------------- internal messages

void TFormMain::createMessageEntries() {
    // One set of entries goes in Optionen and one in the tray menu. The pairs share their slots,
    // and showMessageCounts gives both the same text.
    m_NeueNachricht = new QAction(QStringLiteral("Neue Nachricht"), this);
    m_NeueNachricht->setObjectName(QStringLiteral("m_NeueNachricht"));
    m_Posteingang = new QAction(QStringLiteral("Posteingang"), this);
    m_Posteingang->setObjectName(QStringLiteral("m_Posteingang"));
    m_Postausgang = new QAction(QStringLiteral("Postausgang"), this);
    m_Postausgang->setObjectName(QStringLiteral("m_Postausgang"));
    NeueNachricht2 = new QAction(QStringLiteral("Neue Nachricht"), this);
    NeueNachricht2->setObjectName(QStringLiteral("NeueNachricht2"));
    Posteingang2 = new QAction(QStringLiteral("Posteingang"), this);
    Posteingang2->setObjectName(QStringLiteral("Posteingang2"));
    Postausgang2 = new QAction(QStringLiteral("Postausgang"), this);
    Postausgang2->setObjectName(QStringLiteral("Postausgang2"));
    for (QAction* entry : {m_NeueNachricht, NeueNachricht2})
        connect(entry, &QAction::triggered, this, &TFormMain::m_NeueNachrichtClick);
    for (QAction* entry : {m_Posteingang, Posteingang2})
        connect(entry, &QAction::triggered, this, &TFormMain::m_PosteingangClick);
    for (QAction* entry : {m_Postausgang, Postausgang2})
        connect(entry, &QAction::triggered, this, &TFormMain::m_PostausgangClick);

    // In both menus the messages come right before "Notiz".
    const auto insertBeforeNote = [](QMenu* menu, QList<QAction*> entries) {
        QAction* note = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Notiz")) note = action;
        menu->insertActions(note, entries);
    };
    insertBeforeNote(m_Optionen, {m_NeueNachricht, m_Posteingang, m_Postausgang});
    insertBeforeNote(RxTrayIcon1->contextMenu(), {NeueNachricht2, Posteingang2, Postausgang2});

    // A double click writes to the colleague in that row.
    connect(cxListView1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { WriteToColleague(cxListView1->row(item)); });
}

void TFormMain::setMessagePopup(TFormMessageLesen* popup) {
    messagePopup_ = popup;
    // While a modal window stands the pop-up could not be used: the messages wait for a later check.
    client_.setMessagePopupShown([this] {
        return (messagePopup_ && messagePopup_->isVisible()) || QApplication::activeModalWidget();
    });
    // A change made in the pop-up updates the inbox and outbox counts at once.
    connect(popup, &TFormMessageLesen::messagesChanged, this, &TFormMain::recountMessages);
}

void TFormMain::runArrivalCheck(const TickResult& tick) {
    showMessageCounts(tick.readings.messages);
    // Counts are always refreshed. The pop-up opens only when one is set, not already visible and
    // there are unread messages.
    if (!messagePopup_ || messagePopup_->isVisible() || tick.readings.unreadMessages.empty()) return;
    BringToForeground();
    messagePopup_->ShowMessages(client_.session().userNr, tick.readings.unreadMessages);
}

void TFormMain::localizeMenus() {
    ui::LocalizeMainMenu(this, dm_.IBTransactionLocalize, languageCode_);
    // For "de" the default captions stay; other languages take translated inbox and outbox
    // captions.
    if (languageCode_ == QStringLiteral("de")) return;
    inboxCaption_ = TranslateText(dm_.IBTransactionLocalize, 8);
    outboxCaption_ = TranslateText(dm_.IBTransactionLocalize, 9);
}

void TFormMain::showMessageCounts(const MessageCounts& counts) {
    // The same captions with counts go to both the menu entries and the tray entries.
    const QString inbox = CountedCaption(inboxCaption_, counts.inbox);
    const QString outbox = CountedCaption(outboxCaption_, counts.pendingSent);
    m_Posteingang->setText(inbox);
    Posteingang2->setText(inbox);
    m_Postausgang->setText(outbox);
    Postausgang2->setText(outbox);
}

void TFormMain::recountMessages() {
    // Nothing is counted while the session ends or nobody is logged in. An empty result from
    // CountMessages leaves the captions as they are.
    if (client_.ending() || !client_.loggedIn()) return;
    if (const auto counts = CountMessages(dm_, client_.session().userNr)) showMessageCounts(*counts);
}

void TFormMain::m_NeueNachrichtClick() {
    {
        // The dialog is destroyed in its block before the counts are read again. The same holds
        // for the inbox, outbox and direct message dialogs.
        TForm_Message_New dialog(dm_, client_.session().userNr, this);
        dialog.exec();
    }
    recountMessages();
}

void TFormMain::m_PosteingangClick() {
    {
        TFormMessageInbox inbox(dm_, client_.session().userNr, this);
        inbox.exec();
    }
    recountMessages();
}

void TFormMain::m_PostausgangClick() {
    {
        TFormMessageOutbox outbox(dm_, client_.session().userNr, this);
        outbox.exec();
    }
    recountMessages();
}

void TFormMain::WriteToColleague(int row) {
    // An invalid row, or a double click on no item, does nothing.
    const QListWidgetItem* item = cxListView1->item(row);
    if (!item) return;
    const int colleague = item->data(Qt::UserRole).toInt();
    if (colleague == kReservedUserNr) return; // the reserved user receives no messages
    {
        TFormMessage dialog(dm_, client_.session().userNr, colleague, {}, this);
        dialog.exec();
    }
    recountMessages();
}

// --- Calendar: the appointment list "Termine" at the bottom of the main window or floating ---

void TFormMain::setUpAppointmentList() {
    m_Termine = new QAction(QStringLiteral("Termine"), this);
    m_Termine->setObjectName(QStringLiteral("m_Termine"));
    m_Termine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Hidden until CreateAppointmentList runs.
    m_Termine->setVisible(false);
    m_Optionen->insertAction(entryWithText(m_Optionen, QStringLiteral("Notiz")), m_Termine);
    connect(m_Termine, &QAction::triggered, this, [this] {
        // Does nothing without a list or while it is already visible.
        if (!appointmentList_ || appointmentList_->isVisible()) return;
        appointmentList_->show();
        appointmentList_->raise();
    });
}

void TFormMain::CreateAppointmentList() {
    // Runs only from CreateCalendarWindow, after `calendarWindow_` has been built, which the
    // dereference needs.
    appointmentList_ = new calendar::TFormTermine(*calendarWindow_, client_.session().userNr, this);
    addDockWidget(Qt::BottomDockWidgetArea, appointmentList_);
    const calendar::UpcomingListState state = appointmentList_->startState();
    appointmentList_->setFloating(!state.dock);
    // A list without a size of its own starts with 250 x 150 just below the main window's frame
    // (its own frame included: move places the frame), above it when the screen has no room below.
    if (!state.dock && !state.placement.isEmpty()) {
        appointmentList_->setGeometry(state.placement);
    } else if (!state.dock) {
        appointmentList_->resize(250, 150);
        const QRect main = frameGeometry();
        // Worked example: a 30 px frame gives frameHeight 180. With the main bottom at 700 and the
        // screen bottom at 1039, 880 < 1039, so the list goes to y 701. With the bottom at 900,
        // 1080 is not below 1039, so it goes to the main top minus 180.
        const int frameHeight = 150 + (main.height() - geometry().height());
        const QScreen* screen = this->screen();
        const bool roomBelow = !screen || main.bottom() + frameHeight < screen->availableGeometry().bottom();
        appointmentList_->move(main.left(), roomBelow ? main.bottom() + 1 : main.top() - frameHeight);
    }
    // Whether it is shown at start comes from the session setting together with the saved state.
    appointmentList_->setVisible(
        calendar::ShowUpcomingListAtStart(client_.session().showAppointmentList, state));
    m_Termine->setVisible(true);
}

} // namespace hx::client
