#include "TFormAdminMain.h"

#include "Help.h"
#include "Startup.h"
#include "TFormInfo.h"
#include "TFormProjekte.h"

#include <QApplication>
#include <QMenuBar>
#include <QTimer>

namespace hx::admin {

TFormAdminMain::TFormAdminMain(AdminSession& session, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), session_(session), arguments_(std::move(arguments)) {
    setObjectName(QStringLiteral("TFormAdminMain"));
    setWindowTitle(QStringLiteral("Horavia Admin"));
    resize(480, 120);
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    file->addAction(QStringLiteral("&Beenden"), this, &QWidget::close);
    QMenu* master = menuBar()->addMenu(QStringLiteral("&Stammdaten"));
    master->setEnabled(false); // until the start-up is complete
    connect(this, &TFormAdminMain::startupCompleted, master, [master] { master->setEnabled(true); });
    master->addAction(QStringLiteral("Projekte"), this, [this] {
        projects::TFormProjekte projects(session_.DM1.IBTransaction1, projects::TFormProjekte::Variant::Admin,
                                         this);
        projects.exec();
    });
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(QStringLiteral("Hilfe"), this,
                    [] { ui::ShowHelpTopic(QStringLiteral("hrx_admin_hilfe"), 2001); });
    help->addAction(QStringLiteral("über Horavia"), this, [this] {
        ui::TFormInfo info(ui::TFormInfo::Program::Admin, this);
        info.exec();
    });
}

void TFormAdminMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!firstShow_) return;
    firstShow_ = false;
    QTimer::singleShot(0, this, &TFormAdminMain::FormShow);
}

void TFormAdminMain::FormShow() {
    const bool ok =
        session_.parseArguments(arguments_) && session_.connect(ProgramFolder()) && session_.checkVersion();
    if (!ok) {
        QApplication::exit(EXIT_FAILURE);
        return;
    }
    startupComplete_ = true;
    emit startupCompleted();
}

} // namespace hx::admin
