#include "ConnectAttempt.h"
#include "DesktopOpener.h"
#include "TFormAdminMain.h"
#include "WidgetMessages.h"

#include "Messages.h"
#include "Numbers.h"
#include "ProgramInfo.h"
#include "Startup.h"
#include "TerminationSignals.h"
#include "Translations.h"

#include <QApplication>
#include <cstdlib>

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

const char* const kHelp =
    "Aufruf: Horavia_Admin DB [BENUTZER [PASSWORT]]\n"
    "       Horavia_Admin DB -IP [BENUTZER PASSWORT] [DATEI]\n"
    "Horavia Admin verwaltet Benutzer, Gruppen, Projekte und die Konfiguration von Horavia und\n"
    "wertet die Zeiten der ganzen Firma aus.\n"
    "\n"
    "  DB          die Datenbank: ein Dateipfad (eingebettet geöffnet) oder\n"
    "              server:/pfad/datei.fdb (Firebird-Server)\n"
    "  BENUTZER    Name eines Administrators; was fehlt, fragt das Anmeldefenster\n"
    "  PASSWORT    sein Passwort\n"
    "  -IP         Projekte aus DATEI importieren (Standard: projekte.dat neben dem Programm,\n"
    "              bei einer Installation in /etc/horavia oder /usr/share/horavia)\n"
    "  --help      diese Hilfe anzeigen\n"
    "  --version   die Version anzeigen\n"
    "\n"
    "Das Datenbankkonto steht in hrx.pss neben dem Programm, bei einer Installation in\n"
    "/etc/horavia/hrx.pss (anzulegen mit horavia-setup credentials).";

} // namespace

int main(int argc, char** argv) {
    switch (hx::InfoRequested(argc, argv)) {
    case hx::InfoRequest::Help:
        return hx::PrintInfo(QString::fromUtf8(kHelp));
    case hx::InfoRequest::Version:
        return hx::PrintInfo(QStringLiteral("Horavia Admin ") + hx::AboutVersionText());
    case hx::InfoRequest::None:
        break;
    }
    hx::TerminationSignals::install(); // before anything can load the Firebird client library
    AdminApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Horavia Admin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Horavia Admin"));
    QApplication::setOrganizationName(QStringLiteral("Norvale"));
    QApplication::setApplicationVersion(QStringLiteral(HX_PROGRAM_VERSION));
    hx::UseGermanLocale();               // German numbers and dates whatever LANG is
    hx::ui::InstallGermanTranslations(); // Qt's own dialogs and buttons in German
    hx::ui::installMessagePresenter();
    hx::ui::installDesktopOpener(); // finished spreadsheets open in the desktop's application
    // SIGTERM, SIGINT, SIGHUP: the program ends; open windows and message boxes close with it.
    QObject::connect(&hx::TerminationSignals::instance(), &hx::TerminationSignals::received, &app,
                     [] { QApplication::exit(EXIT_SUCCESS); });

    hx::admin::AdminSession session;
    hx::admin::TFormAdminMain main(session, QApplication::arguments().mid(1));
    main.show();
    const int exitCode = app.exec();
    // A connection attempt left behind by "Abbrechen" or a signal is not waited for.
    if (hx::ConnectAttemptRunning()) std::_Exit(exitCode);
    return exitCode;
}
