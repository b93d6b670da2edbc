/*
 * Starts the client: `--help` and `--version` are answered and the program ends, otherwise the
 * application, its German locale and translations, the data module, the main window and the single
 * message pop-up are set up. Then the main window's `clientEnds` signal is wired to the event loop
 * and the loop runs until that signal or a quit. The code returned by `exec` becomes the process
 * exit code.
 */
#include "ClientDataModule.h"
#include "ConnectAttempt.h"
#include "DesktopOpener.h"
#include "HoraviaApplication.h"
#include "Numbers.h"
#include "ProgramInfo.h"
#include "TFormMain.h"
#include "TFormMessageLesen.h"
#include "TerminationSignals.h"
#include "Translations.h"
#include "WidgetMessages.h"

#include <cstdlib>

namespace {

const char* const kHelp =
    "Aufruf: Horavia DB [-ad | BENUTZER [PASSWORT]]\n"
    "Horavia erfasst die Projektzeiten und den Status eines Mitarbeiters.\n"
    "\n"
    "  DB          die Datenbank: ein Dateipfad (eingebettet geöffnet) oder\n"
    "              server:/pfad/datei.fdb (Firebird-Server)\n"
    "  -ad         Anmeldung mit dem Benutzerkonto des Betriebssystems\n"
    "  BENUTZER    Benutzername; ohne PASSWORT fragt das Anmeldefenster nach dem Passwort\n"
    "  PASSWORT    Passwort; nur mit DB allein fragt das Anmeldefenster nach beidem\n"
    "  --help      diese Hilfe anzeigen\n"
    "  --version   die Version anzeigen\n"
    "\n"
    "Das Datenbankkonto steht in hrx.pss neben dem Programm, bei einer Installation in\n"
    "/etc/horavia/hrx.pss (anzulegen mit horavia-setup credentials).";

} // namespace

int main(int argc, char** argv) {
    // These requests are answered before any `QApplication` exists, so they need no display, and
    // `PrintInfo`'s result is returned directly as the exit code.
    switch (hx::InfoRequested(argc, argv)) {
    case hx::InfoRequest::Help:
        return hx::PrintInfo(QString::fromUtf8(kHelp));
    case hx::InfoRequest::Version:
        return hx::PrintInfo(QStringLiteral("Horavia ") + hx::AboutVersionText());
    case hx::InfoRequest::None:
        break;
    }
    hx::TerminationSignals::install(); // before anything can load the Firebird client library
    hx::client::HoraviaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Horavia"));
    QApplication::setApplicationDisplayName(QStringLiteral("Horavia"));
    QApplication::setOrganizationName(QStringLiteral("Norvale"));
    QApplication::setApplicationVersion(QStringLiteral(HX_PROGRAM_VERSION));
    hx::UseGermanLocale();               // German numbers and dates whatever LANG is
    hx::ui::InstallGermanTranslations(); // Qt's own dialogs and buttons in German
    hx::ui::installMessagePresenter();
    hx::ui::installDesktopOpener(); // finished spreadsheets open in the desktop's application

    // Declared before the window and the pop-up, which are built on it; locals are destroyed in
    // reverse order, so it outlives both.
    hx::client::TDM1 dm;
    // `mid(1)` drops the program path, leaving only the database and login arguments.
    hx::client::TFormMain main(dm, QApplication::arguments().mid(1));
    hx::client::TFormMessageLesen messagePopup(dm);
    main.setMessagePopup(&messagePopup);
    // The lambda holds a reference to `main`, so the fault ending is cleared again after the loop
    // and before `main` is destroyed.
    hx::client::HoraviaApplication::setFaultEnding([&main] { main.clientSession().EndAfterFault(); });
    // Queued, because the start-up runs inside `show()` and may emit `clientEnds` before `exec`
    // starts; a direct `exit` then would be ignored, while the queued one is delivered once the
    // loop runs.
    QObject::connect(&main, &hx::client::TFormMain::clientEnds, &app, &QApplication::exit,
                     Qt::QueuedConnection);
    // The first showing runs the start-up, so a failed start-up ends the program right after
    // `exec` begins.
    main.show();
    const int exitCode = app.exec();
    hx::client::HoraviaApplication::setFaultEnding({});
    // A connection attempt left behind by "Abbrechen" or a signal is not waited for.
    if (hx::ConnectAttemptRunning()) std::_Exit(exitCode);
    return exitCode;
}
