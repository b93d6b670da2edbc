#include "TFormMain.h"

#include "Help.h"
#include "Startup.h"
#include "TFormInfo.h"
#include "TFormLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace hx::client {

TFormMain::TFormMain(TDM1& dm, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), dm_(dm), arguments_(std::move(arguments)), startup_(dm) {
    setObjectName(QStringLiteral("TFormMain"));
    setWindowTitle(QStringLiteral("Horavia"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    PanelStatus = new QWidget(central);
    ComboBoxProjekt = new QComboBox(central);
    ComboBoxProjekt->setObjectName(QStringLiteral("ComboBoxProjekt"));
    Label2 = new QLabel(central);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboBoxGruppe = new QComboBox(central);
    ComboBoxGruppe->setObjectName(QStringLiteral("ComboBoxGruppe"));
    layout->addWidget(PanelStatus);
    layout->addWidget(ComboBoxProjekt);
    layout->addWidget(Label2);
    layout->addWidget(ComboBoxGruppe);
    layout->addStretch();
    setCentralWidget(central);
    StatusBarMain = new QStatusBar(this);
    setStatusBar(StatusBarMain);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(QStringLiteral("Hilfe"), this, [] { ui::ShowHelpTopic(QStringLiteral("hrx_hilfe"), 1001); });
    help->addAction(QStringLiteral("über Horavia"), this, [this] {
        ui::TFormInfo info(ui::TFormInfo::Program::Client, this);
        info.exec();
    });
    Timer1.setObjectName(QStringLiteral("Timer1"));
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!firstShow_) return;
    firstShow_ = false;
    // The start-up runs once the window is on screen.
    QTimer::singleShot(0, this, &TFormMain::FormShow);
}

void TFormMain::FormShow() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PanelStatus->hide();
    ComboBoxProjekt->hide();
    ComboBoxGruppe->hide();
    Timer1.stop();
    const bool ok = [&] {
        if (!startup_.parseArguments(arguments_)) return false;
        if (startup_.options().showLoginDialog && !askLogin()) return false;
        startup_.readClientVersion();
        Label2->setText(startup_.settings().clientVersionText);
        startup_.connect(ProgramFolder());
        return startup_.readAutoPause() && startup_.checkVersion() && startup_.readTimerSettings();
    }();
    QApplication::restoreOverrideCursor();
    if (!ok) {
        endClient(EXIT_FAILURE);
        return;
    }
    StatusBarMain->setVisible(startup_.settings().showDayTime);
    Timer1.setInterval(startup_.settings().timerIntervalMs);
    startupComplete_ = true;
    raise();
    activateWindow();
}

bool TFormMain::askLogin() {
    QApplication::restoreOverrideCursor();
    TFormLogin login(arguments_, TFormLogin::Mode::Login, this);
    const bool taken = login.exec() == QDialog::Accepted;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (taken) startup_.takeLogin(login.userName(), login.password());
    return taken; // Esc or closing the dialog ends the client before any connection
}

void TFormMain::endClient(int exitCode) {
    emit clientEnds(exitCode);
    QApplication::exit(exitCode);
}

} // namespace hx::client
