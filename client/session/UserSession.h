#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <functional>
#include <optional>

namespace hx::client {

class TDM1;
struct StartupSettings;

// The logged-in employee, kept for the whole run of the client. The login fills it, the booking
// logic moves the question reference time; everything else only reads it.
struct UserSession {
    QString userName; // as entered, not the stored spelling
    QString password;
    bool autoLogin = false; // "-ad"

    int userNr = 0;
    std::optional<int> groupNr;         // none: the user is in no group
    bool admin = false;                 // USER_ADMIN
    bool seesEverybody = false;         // USER_CAN_SEE_ALL: group list shown, menu "Kontakte" disabled
    bool mayManageProjects = false;     // USER_L_PROJEKTANLAGE: menu "Projektverwaltung" shown
    bool autoSignIn = false;            // USER_L_AUTOANMELDUNG: first tick starts the start project
    int startProject = 0;               // USER_N_STARTPROJ
    bool showDayDifference = false;     // USER_L_TAGESSOLL
    bool showMonthValues = false;       // USER_L_MONATSSOLL
    bool calendarUser = false;          // USER_L_TERMINPLANER
    bool showAppointmentList = false;   // USER_L_TERMINE
    bool dockCalendar = false;          // USER_KALENDERDOCKING
    bool noteOnStart = false;           // USER_AUTONOTIZ
    bool noteOnPreviousBooking = false; // USER_AUTONOTIZ2
    bool faxUser = false;               // USER_FAX
    int changeDays = 0;                 // USER_CHANGE_DAYS
    int currentProject = 0;             // USER_PROJ: the project last published
    int projectQuestionMinutes = 0;     // USER_PROJ_ASK_TIME, 0 = never ask

    // Start of the interval after which the project question comes.
    QTime questionReference;
    // Per weekday, Monday first: end of working time and target minutes.
    std::array<QTime, 7> endOfWork{};
    std::array<int, 7> targetMinutes{};
    int monthTargetMinutes = 0; // from the first of the month up to yesterday
    int monthWorkedMinutes = 0;

    QString companyName1, companyName2;
    bool autoPause = false; // KONF_USER_AUTOPAUSE

    // The stamp of this login in USERSESSIONS: while the stored stamp is another, a newer login
    // of the user has taken over and this session books and publishes nothing more.
    QString sessionStamp;
    // The server's date when the month values were computed; they are computed anew when it changes.
    QDate monthValuesDate;

    QString windowCaption() const { return QStringLiteral("HRX - ") + userName; }
    int targetMinutesOn(const QDate& day) const { return targetMinutes[day.dayOfWeek() - 1]; }
    QTime endOfWorkOn(const QDate& day) const { return endOfWork[day.dayOfWeek() - 1]; }
    // Takes over what the start-up read from the configuration row.
    void applySettings(const StartupSettings& settings);
};

// Month worked and month target up to yesterday (workstation date). On failure shows
// "(Fehler 001) Monatswerte können nicht ermittelt werden!" and keeps the old values.
bool LoadMonthValues(TDM1& dm, UserSession& session);
// The month values' statements on IBTransMain, without transaction handling (used inside the login).
void ReadMonthValues(TDM1& dm, UserSession& session);

// Waits without freezing the windows; tests pass a sleeper of their own.
using Sleeper = std::function<void(int milliseconds)>;
void WaitMilliseconds(int milliseconds);

// A running client shows every kPresenceIntervalMs that it is alive (PublishPresence); a session
// not seen for kSessionStaleSeconds counts as ended: colleagues see it absent, and the next login
// of its user takes over without waiting.
inline constexpr int kPresenceIntervalMs = 15000;
inline constexpr int kSessionStaleSeconds = 45;

// SQL condition for statements on a row of the user (USER_NR or DATA_USER given as userColumn):
// true while no other login of the user has taken over; parameter :SESSION_STAMP.
QString CurrentSessionCondition(const QString& userColumn);

// Gives the session a new login stamp and signs off another running session of the same user:
// marks it killed, takes over the stamp and, when that session is alive, waits 4 seconds for it
// to notice. True when another session was marked.
bool ClaimSingleLogin(TDM1& dm, UserSession& session, const Sleeper& sleep = WaitMilliseconds);
// Status 0, active, not killed; the session's stamp, seen now.
bool MarkUserLoggedIn(TDM1& dm, UserSession& session);
// Shows that the session is alive (its stamp only). False when another login has taken over or
// the write failed; silent either way, the main tick tells the user.
bool PublishPresence(TDM1& dm, const UserSession& session);

} // namespace hx::client
