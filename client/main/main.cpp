#include "ClientDataModule.h"
#include "DesktopOpener.h"
#include "HoraviaApplication.h"
#include "TFormMain.h"
#include "TFormMessageLesen.h"
#include "TerminationSignals.h"
#include "Translations.h"
#include "WidgetMessages.h"

int main(int argc, char** argv) {
    hx::TerminationSignals::install(); // before anything can load the Firebird client library
    hx::client::HoraviaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Horavia"));
    QApplication::setApplicationDisplayName(QStringLiteral("Horavia"));
    QApplication::setOrganizationName(QStringLiteral("Norvale"));
    QApplication::setApplicationVersion(QStringLiteral(HX_PROGRAM_VERSION));
    hx::ui::InstallGermanTranslations(); // Qt's own dialogs and buttons in German
    hx::ui::installMessagePresenter();
    hx::ui::installDesktopOpener(); // finished spreadsheets open in the desktop's application

    hx::client::TDM1 dm;
    hx::client::TFormMain main(dm, QApplication::arguments().mid(1));
    hx::client::TFormMessageLesen messagePopup(dm);
    main.setMessagePopup(&messagePopup);
    QObject::connect(&main, &hx::client::TFormMain::clientEnds, &app, &QApplication::exit,
                     Qt::QueuedConnection);
    main.show();
    return app.exec();
}
