/*
 * Ends a client session and keeps small per-user window state. The three end paths share
 * markLoggedOff, which writes USER_STATUS from the booking and USER_ACTIVE = 'N'. That update is
 * guarded by CurrentSessionCondition, so once a newer login's stamp is in USERSESSIONS it touches
 * no row. The paths differ only in when the booking is written and how failures are reported.
 * RestorePlacement and SavePlacement share five QSettings keys.
 */
#include "Shutdown.h"

#include "Booking.h"
#include "ClientDataModule.h"
#include "Messages.h"
#include "Operation.h"
#include "UserSession.h"

#include <QDir>
#include <QFileInfo>

namespace hx::client {

namespace {

void markLoggedOff(TDM1& dm, const Booking& booking, const UserSession& session, const Failure& failure) {
    // A session that a newer login took over leaves the user's row to that login.
    if (booking.superseded()) return;
    runOperation(dm.IBTransMain, failure, [&] {
        // The named SESSION_STAMP parameter from CurrentSessionCondition is bound beside the three
        // positional ones; with a different stamp in USERSESSIONS the update changes no row and
        // raises no error.
        db::Statement q(
            dm.IBTransMain,
            QStringLiteral("update USERS set USER_STATUS =:var0, USER_ACTIVE =:var1 where USER_NR "
                           "=:var2 and ") +
                CurrentSessionCondition(QStringLiteral("USER_NR")));
        q.set(0, booking.status()).set(1, QStringLiteral("N")).set(2, session.userNr);
        q.set(QStringLiteral("SESSION_STAMP"), session.sessionStamp);
        q.execute();
    });
}

} // namespace

void QuitClient(TDM1& dm, Booking& booking, const UserSession& session) {
    if (!dm.IBDatabase1.connected()) {
        Messages::show(QStringLiteral("Verbindung zur Datenbank wurde unterbrochen, Programm wird beendet!"));
        return;
    }
    // The booking is written before markLoggedOff, which reads booking.status() for USER_STATUS.
    booking.WriteUserStatus(CloseCode::ordinary);
    markLoggedOff(dm, booking, session,
                  Failure::report(QStringLiteral("(Fehler 024) User-Status kann nicht gespeichert werden!")));
}

void OnWindowsQueryEndSession(TDM1& dm, Booking& booking, const UserSession& session) {
    if (!dm.IBDatabase1.connected()) return;
    booking.WriteUserStatus(CloseCode::ordinary);
    markLoggedOff(dm, booking, session,
                  Failure::report(QStringLiteral("(Fehler 014) User-Status kann nicht gespeichert werden!")));
}

void OnPowerEnd(TDM1& dm, Booking& booking, const UserSession& session) {
    if (!dm.IBDatabase1.connected()) return;
    // An empty selection text counts as no project, so the booking write is skipped while the
    // USERS row is still marked inactive.
    const int projNr = booking.selectedText().isEmpty() ? 0 : booking.selectedProjectNr();
    if (projNr > 0 && session.userNr > 0) booking.WriteUserStatus(CloseCode::ordinary, true);
    markLoggedOff(dm, booking, session, Failure::quiet());
}

Placement RestorePlacement(QSettings& settings, const QRect& screen) {
    Placement p;
    bool ok = true;
    // A missing key or a value that does not convert to int clears ok and leaves its target alone;
    // one such key discards the whole stored set.
    const auto read = [&](const char* key, int& target) {
        const QVariant v = settings.value(QLatin1String(key));
        bool converted = false;
        const int n = v.toInt(&converted);
        if (!v.isValid() || !converted)
            ok = false;
        else
            target = n;
    };
    Placement stored;
    read("Left", stored.left);
    read("Top", stored.top);
    read("Height", stored.height);
    read("Width", stored.width);
    read("last_Projekt", stored.lastProject);
    if (!ok) return p; // first start: 20/20 with the design size
    // Only left and top are corrected: on a screen 1920 wide, a stored left of 1915 exceeds 1910
    // and becomes 10; width and height stay as stored.
    if (stored.left > screen.width() - 10) stored.left = 10;
    if (stored.top > screen.height() - 10) stored.top = 10;
    return stored;
}

void SavePlacement(QSettings& settings, const Placement& placement) {
    settings.setValue(QStringLiteral("Left"), placement.left);
    settings.setValue(QStringLiteral("Top"), placement.top);
    settings.setValue(QStringLiteral("Height"), placement.height);
    settings.setValue(QStringLiteral("Width"), placement.width);
    settings.setValue(QStringLiteral("last_Projekt"), placement.lastProject);
    settings.sync();
}

QRect KeepOnDesktop(const QRect& window, const QRect& desktop) {
    QRect r = window;
    // Right is pulled in before left is pushed out, so a window wider than the desktop ends at the
    // desktop's left edge; with desktop right 1919, a window at left 1800 and 300 wide moves to
    // left 1620.
    if (r.right() > desktop.right()) r.moveRight(desktop.right());
    if (r.left() < desktop.left()) r.moveLeft(desktop.left());
    if (r.bottom() > desktop.bottom()) r.moveBottom(desktop.bottom());
    if (r.top() < desktop.top()) r.moveTop(desktop.top());
    return r;
}

std::optional<int> CountFaxFiles(const QString& folder) {
    const QDir dir(folder);
    // nullopt separates an empty, absent or unreadable folder from a readable folder with 0 faxes;
    // hidden and system files are counted, directories are not.
    if (folder.isEmpty() || !dir.exists() || !QFileInfo(folder).isReadable()) return std::nullopt;
    return int(dir.entryList({QStringLiteral("*.tif")}, QDir::Files | QDir::Hidden | QDir::System).size());
}

} // namespace hx::client
