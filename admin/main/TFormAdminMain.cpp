/*
 * Builds the admin main window and drives the start-up. The constructor creates every menu and
 * action hidden; the first show queues FormShow, which runs the session's steps in order:
 * arguments, login dialog, connection, login check, and then either the project import with an
 * exit, or the settings, the rights that show the menus, the localised menu and startupCompleted.
 * Every action that writes master data checks the right again when it is triggered, besides being
 * hidden by applyRights.
 */
#include "TFormAdminMain.h"

#include "ConnectProgressDialog.h"
#include "Help.h"
#include "Localization.h"
#include "Messages.h"
#include "ProjectImport.h"
#include "Startup.h"
#include "TFormAdminLogin.h"
#include "TFormAuswert1.h"
#include "TFormAuswertung2.h"
#include "TFormGroups.h"
#include "TFormGruppenViews.h"
#include "TFormInfo.h"
#include "TFormKonfiguration.h"
#include "TFormProjekte.h"
#include "TFormUserKontakte.h"
#include "TFormUsers.h"
#include "TerminationSignals.h"
#include "Translations.h"
#include "UpdateCheck.h"
#include "VersionCheck.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProgressDialog>
#include <QTimer>

namespace hx::admin {

TFormAdminMain::TFormAdminMain(AdminSession& session, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), session_(session), arguments_(std::move(arguments)) {
    setObjectName(QStringLiteral("TFormAdminMain"));
    setWindowTitle(QStringLiteral("Horavia Admin"));
    resize(480, 160);
    // Stays hidden until applyRights finds synchronisation active.
    LabelSync = new QLabel(QStringLiteral("Synchronisation ist Aktiv"), this);
    LabelSync->setObjectName(QStringLiteral("LabelSync"));
    LabelSync->setAlignment(Qt::AlignCenter);
    LabelSync->setStyleSheet(QStringLiteral("color: red; font-size: 18pt;"));
    LabelSync->hide();
    setCentralWidget(LabelSync);

    // Until the start-up is complete only "Hilfe" is offered; the rights decide the rest.
    Stammdaten1 = menuBar()->addMenu(QStringLiteral("&Stammdaten"));
    Stammdaten1->setObjectName(QStringLiteral("Stammdaten1"));
    Stammdaten1->menuAction()->setVisible(false);
    User1 = Stammdaten1->addAction(QStringLiteral("User"), this, [this] {
        // Checked again at trigger time, not only through the menu's visibility.
        if (!session_.requireMasterDataRight()) return;
        users::TFormUsers users(session_, this);
        users.exec();
    });
    Projekte1 = Stammdaten1->addAction(QStringLiteral("Projekte"), this, [this] {
        if (!session_.requireMasterDataRight()) return;
        // The projects dialog works on the data module's transaction, not on the session's.
        projects::TFormProjekte projects(session_.DM1.IBTransaction1, projects::TFormProjekte::Variant::Admin,
                                         this);
        projects.exec();
    });
    Stammdaten1->addSeparator();
    Stammdaten1->addAction(QStringLiteral("Beenden"), this, &QWidget::close);
    ools1 = menuBar()->addMenu(QStringLiteral("&Tools"));
    ools1->setObjectName(QStringLiteral("ools1"));
    ools1->menuAction()->setVisible(false);
    NachUpdatessuchen1 = ools1->addAction(QStringLiteral("Nach Updates suchen"), this, [this] {
        // Disabled while a check runs, so only one runs at a time; deleteLater is used because the
        // check is still emitting finished when the handler runs.
        NachUpdatessuchen1->setEnabled(false);
        auto* check = new UpdateCheck(UpdateAddress(), kSchemaVersion, this);
        connect(check, &UpdateCheck::finished, this, [this, check] {
            NachUpdatessuchen1->setEnabled(true);
            check->deleteLater();
        });
        check->start();
    });

    // Groups, their visibility and the configuration: "Gruppen" and "Gruppen-Sichtbarkeit" after
    // "User", "Einstellungen" first in "Tools".
    Gruppen1 = new QAction(QStringLiteral("Gruppen"), this);
    connect(Gruppen1, &QAction::triggered, this, [this] {
        if (!session_.requireMasterDataRight()) return;
        groups::TFormGroups window(session_, this);
        window.exec();
    });
    Gruppensichtbarkeiten1 = new QAction(QStringLiteral("Gruppen-Sichtbarkeit"), this);
    connect(Gruppensichtbarkeiten1, &QAction::triggered, this, [this] {
        if (!session_.requireMasterDataRight()) return;
        groups::TFormGruppenViews window(session_, this);
        window.exec();
    });
    // Without a separator beforeEnd stays null and the actions are appended at the end.
    QAction* beforeEnd = nullptr;
    for (QAction* action : Stammdaten1->actions())
        if (!beforeEnd && action->isSeparator()) beforeEnd = action;
    // Example: User, Projekte, separator, Beenden becomes User, Projekte, Gruppen,
    // Gruppen-Sichtbarkeit, separator, Beenden.
    Stammdaten1->insertActions(beforeEnd, {Gruppen1, Gruppensichtbarkeiten1});
    Einstellungen1 = new QAction(QStringLiteral("Einstellungen"), this);
    connect(Einstellungen1, &QAction::triggered, this, [this] {
        if (!session_.requireMasterDataRight()) return;
        configuration::TFormKonfiguration window(session_, this);
        // The dialog is shown only if it could load the configuration.
        if (window.loaded()) window.exec();
    });
    ools1->insertAction(NachUpdatessuchen1, Einstellungen1);

    // "User-Kontakte" right after "User".
    Userkontakte1 = new QAction(QStringLiteral("User-Kontakte"), this);
    connect(Userkontakte1, &QAction::triggered, this, [this] {
        if (!session_.requireMasterDataRight()) return;
        contacts::TFormUserKontakte window(session_, this);
        window.exec();
    });
    // Afterwards the menu reads User, User-Kontakte, Projekte, Gruppen, Gruppen-Sichtbarkeit,
    // separator, Beenden.
    Stammdaten1->insertAction(Projekte1, Userkontakte1);

    // Evaluations: administrators and statistics-only administrators.
    Auswertung1 = new QMenu(QStringLiteral("&Auswertung"), this);
    // Placed before Tools in the menu bar.
    menuBar()->insertMenu(ools1->menuAction(), Auswertung1);
    Auswertung1->setObjectName(QStringLiteral("Auswertung1"));
    Auswertung1->menuAction()->setVisible(false);
    Tagesauswertung1 = Auswertung1->addAction(QStringLiteral("Tagesauswertung"), this, [this] {
        // No master-data check: the statistics right is enough, and applyRights decides whether
        // the menu is shown.
        evaluation::TFormAuswert1 window(session_, this);
        window.exec();
    });
    AuswertungZeitraum1 = Auswertung1->addAction(QStringLiteral("Auswertung Zeitraum"), this, [this] {
        evaluation::TFormAuswertung2 window(session_, this);
        window.exec();
    });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    ui::BindHelpAction(this, help->addAction(QStringLiteral("Hilfe")), ui::HelpTopic::AdminMain);
    help->addAction(QStringLiteral("über Horavia"), this, [this] {
        ui::TFormInfo info(ui::TFormInfo::Program::Admin, this);
        info.exec();
    });
}

void TFormAdminMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show starts the start-up; showing the window again, after a minimise for
    // example, does not rerun it.
    if (!firstShow_) return;
    firstShow_ = false;
    // The zero timer lets the window appear before the dialogs and the connection block in
    // FormShow.
    QTimer::singleShot(0, this, &TFormAdminMain::FormShow);
}

void TFormAdminMain::askLogin() {
    // Unattended runs show no dialog: the login then fails like one closed without input.
    if (qEnvironmentVariableIsSet("HORAVIA_UNATTENDED")) return;
    TFormAdminLogin login(session_.LoginName, this);
    // A closed dialog keeps the name from the command line and the empty password, which
    // CheckAdminLogin then refuses.
    if (login.exec() != QDialog::Accepted) return;
    session_.LoginName = login.userName();
    session_.LoginPassword = login.password();
}

void TFormAdminMain::FormShow() {
    if (!session_.parseArguments(arguments_)) {
        QApplication::exit(EXIT_FAILURE);
        return;
    }
    if (session_.showLoginDialog()) askLogin();
    // The connection must come first because the login check reads USERS.
    if (!session_.connect(ProgramFolder(), ui::ConnectProgressDialog(this)) || !session_.CheckAdminLogin()) {
        QApplication::exit(EXIT_FAILURE);
        return;
    }
    // An import run skips the settings and the menus and ends the program itself.
    if (session_.importRequested()) {
        runImport();
        return;
    }
    if (!session_.ReadAdminSettings()) {
        QApplication::exit(EXIT_FAILURE);
        return;
    }
    applyRights();
    // Localised only once the rights have set which menus show.
    ui::LocalizeMainMenu(this, session_.IBTransaction2, kInterfaceLanguage);
    startupComplete_ = true;
    emit startupCompleted();
}

void TFormAdminMain::runImport() {
    // The import writes projects, so it needs the full right; the connection is closed before the
    // exit.
    if (!session_.requireMasterDataRight()) {
        session_.IBDatabase1.disconnect();
        QApplication::exit(EXIT_FAILURE);
        return;
    }
    // "Abbrechen" or a termination signal stop the import; nothing of it then stays.
    QProgressDialog progress(QStringLiteral("Die Projekte werden importiert ..."),
                             QStringLiteral("Abbrechen"), 0, 1, this);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    // Appears only after 500 ms; with auto close and auto reset off, reaching the maximum at the
    // final call does not hide or reset the dialog before the result is known.
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    bool terminated = false;
    // Tied to the dialog as context and disconnected after the import, so a later signal no longer
    // touches the local flag.
    const QMetaObject::Connection onSignal =
        connect(&TerminationSignals::instance(), &TerminationSignals::received, &progress,
                [&terminated] { terminated = true; });
    const ImportResult result = ImportProjects(session_.IBTransaction1, session_.importFile(ProgramFolder()),
                                               [&](int done, int total) {
                                                   // At least 1, so an empty file (total 0) still gives
                                                   // a valid range.
                                                   progress.setMaximum(std::max(1, total));
                                                   progress.setValue(done);
                                                   // False cancels the import.
                                                   return !progress.wasCanceled() && !terminated;
                                               });
    disconnect(onSignal);
    progress.reset();
    const bool imported = result.outcome == ImportResult::Outcome::Imported;
    // Other failures were already shown by ImportProjects; a cancel by termination signal shows
    // nothing.
    if (imported)
        Messages::show(ImportSummary(result));
    else if (result.outcome == ImportResult::Outcome::Cancelled && !terminated)
        Messages::show(QStringLiteral("Der Import wurde abgebrochen; es wurden keine Projekte importiert."));
    session_.IBDatabase1.disconnect();
    // Success only for a completed import, even one that added no project.
    QApplication::exit(imported ? EXIT_SUCCESS : EXIT_FAILURE);
}

void TFormAdminMain::applyRights() {
    const bool full = session_.mayChangeMasterData();
    Stammdaten1->menuAction()->setVisible(full);
    ools1->menuAction()->setVisible(full);
    // During synchronisation Projekte is hidden and disabled whatever the right.
    Projekte1->setVisible(!session_.SyncActive);
    Projekte1->setEnabled(!session_.SyncActive);
    User1->setVisible(full);
    LabelSync->setVisible(session_.SyncActive);
    // Groups come from the synchronisation while it runs; their visibility and the configuration stay.
    Gruppen1->setVisible(full && !session_.SyncActive);
    Gruppen1->setEnabled(full && !session_.SyncActive);
    Gruppensichtbarkeiten1->setVisible(full);
    Einstellungen1->setVisible(full);
    // Contacts are not part of the synchronisation.
    Userkontakte1->setVisible(full);
    // Shown for both the statistics right and the full right.
    Auswertung1->menuAction()->setVisible(session_.right() != AdminRight::None);
}

} // namespace hx::admin
