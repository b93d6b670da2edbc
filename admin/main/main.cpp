#include "DesktopOpener.h"
#include "TFormAdminMain.h"
#include "WidgetMessages.h"

#include "Messages.h"
#include "Startup.h"
#include "TerminationSignals.h"
#include "Translations.h"

#include <QApplication>

namespace {
// Errors that no operation caught are shown and the admin program goes on.
class AdminApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            hx::Messages::error(hx::UnhandledErrorText(std::current_exception()));
        }
        return false;
    }
};
} // namespace

int main(int argc, char** argv) {
    hx::TerminationSignals::install(); // before anything can load the Firebird client library
    AdminApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Horavia Admin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Horavia Admin"));
    QApplication::setOrganizationName(QStringLiteral("Norvale"));
    QApplication::setApplicationVersion(QStringLiteral(HX_PROGRAM_VERSION));
    hx::ui::InstallGermanTranslations(); // Qt's own dialogs and buttons in German
    hx::ui::installMessagePresenter();
    hx::ui::installDesktopOpener(); // finished spreadsheets open in the desktop's application
    // SIGTERM, SIGINT, SIGHUP: the program ends; open windows and message boxes close with it.
    QObject::connect(&hx::TerminationSignals::instance(), &hx::TerminationSignals::received, &app,
                     [] { QApplication::exit(EXIT_SUCCESS); });

    hx::admin::AdminSession session;
    hx::admin::TFormAdminMain main(session, QApplication::arguments().mid(1));
    main.show();
    return app.exec();
}
