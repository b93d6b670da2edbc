#pragma once

#include "BookingEdits.h"
#include "EvaluationFigures.h"
#include "db/Value.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace hx::db {
class Transaction;
}
namespace hx::admin {
class AdminSession;
}

namespace hx::admin::evaluation {

using db::Decimal;

// An evaluated user (USER_DELETED = 'N', USER_EVALUATION = 'Y'), known by number: names are
// unique only among the users not deleted.
struct EvaluatedUser {
    int nr = 0;
    QString name;
};

// The evaluated users by name; withDisabled also those with USER_DISABLED = 'Y'.
std::vector<EvaluatedUser> LoadEvaluatedUsers(db::Transaction& transaction, bool withDisabled);

// ---------------------------------------------------------------- "Tagesauswertung"

// One user of the page "Gesamt" (PROZ_DAY_STAT): hours (net of the deduction with the automatic
// pause), costs and the deduction in minutes.
struct UserDayRow {
    QString userName;
    QString nameFull;
    Decimal hours;
    Decimal costs;
    Decimal pauseMinutes;
};

// The page "Gesamt" of one day; the totals are those of the procedure's last row (0 without rows).
struct DayOverview {
    QDate day;
    std::vector<UserDayRow> users;
    Decimal totalHours;
    Decimal totalCosts;
    Decimal totalPauseHours;
};
// laden_gesamt; throws on failure (the window reports message 950).
DayOverview LoadDayOverview(db::Transaction& transaction, const QDate& day, bool autoPause);

// One project of the page "User" (PROZ_PROJ_STAT): gross hours and costs.
struct UserProjectDayRow {
    QString projectName;
    Decimal hours;
    Decimal costs;
};
struct UserDay {
    int userNr = 0;
    QDate day;
    std::vector<UserProjectDayRow> projects;
    Decimal totalHours;

    // The pie chart's hours per project.
    std::vector<hx::evaluation::ProjectTotal> chartHours() const;
};
// laden; throws on failure (message 953).
UserDay LoadUserDay(db::Transaction& transaction, int userNr, const QDate& day, bool autoPause);

// One booking of "Auswertung Detail": the booking, its mark (DATA_MANUELL) and the full name of
// the administrator who last changed it.
struct DetailBooking {
    hx::evaluation::DayBooking booking;
    QString mark;
    QString changedBy;
};
// Detail laden: the user's bookings that start or end on the day, of projects that still exist, by
// start. Throws on failure (message 959).
std::vector<DetailBooking> LoadDetailBookings(db::Transaction& transaction, int userNr, const QDate& day);

// The booking edits of the admin program for one user. Only an administrator with the full right
// may insert, change, annotate or delete; for a statistics-only administrator every operation
// refuses with the rights message.
class AdminBookingAccess {
public:
    AdminBookingAccess(AdminSession& session, int bookingUserNr);

    bool mayEdit() const;
    // The editor of the insert and change dialogs (marks 'I' and 'A', DATA_CHANGEUSER); none
    // without the right (message shown).
    std::optional<hx::evaluation::BookingEditor> editor() const;
    // The transaction of the note dialog; none without the right (message shown).
    db::Transaction* noteTransaction() const;
    // "&Löschen" after the question was answered: false when refused or failed (message shown).
    bool deleteBooking(int dataNr) const;

private:
    AdminSession& session_;
    int userNr_;
};

} // namespace hx::admin::evaluation
