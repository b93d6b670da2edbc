#pragma once

#include "PeriodEvaluation.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace hx::admin::evaluation {

// One booking as the detail windows of "Auswertung Zeitraum" list it, printed and exported.
// Every list fills the columns its window shows; rows always carry their numbers.
struct PeriodBooking {
    int dataNr = 0;
    QDate day; // DATA_DATE_VON
    int userNr = 0;
    QString userName;  // USER_NAME
    QString nameFull;  // the booking user's USER_NAME_FULL (project detail)
    QString changedBy; // USER_NAME_FULL of the administrator who changed it last (user-day detail)
    int projNr = 0;
    QString projectName;
    QTime zeitVon;
    QTime zeitBis;
    Decimal minutes;                  // two decimals
    QString text;                     // DATA_TEXT
    QString manuell;                  // DATA_MANUELL
    std::optional<Decimal> projPrice; // PROJ_PREIS
    std::optional<int> projPriceType; // PROJ_PREISTYP
};

// "Auswertung User/Tage Detailansicht": every booking of the user within the period's days, by
// date and time.
std::vector<PeriodBooking> LoadUserDayDetail(db::Transaction& transaction, int userNr, const QDate& von,
                                             const QDate& bis);
// "Detailansicht Projekt": the user's bookings of one project (not hidden), while the user is
// evaluated and not deleted.
std::vector<PeriodBooking> LoadUserProjectDetail(db::Transaction& transaction, int userNr, int projNr,
                                                 const QDate& von, const QDate& bis);

// The seconds of a booking on the alias d (a booking over midnight counts its days too); the column
// MINUTEN that every booking list selects, its minutes to the second; and a row of such a list with
// the columns DATA_NR, DATA_USER, USER_NAME, DATA_PROJ, PROJ_NAME, DATA_DATE_VON, DATA_ZEIT_VON,
// DATA_ZEIT_BIS, MINUTEN, DATA_TEXT and DATA_MANUELL.
inline const QString kBookingSeconds =
    QStringLiteral("((d.DATA_DATE_BIS - d.DATA_DATE_VON) * 86400 + (d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON))");
inline const QString kBookingMinutes =
    QStringLiteral("cast(") + kBookingSeconds + QStringLiteral(" / 60.0 as numeric(18,2)) as MINUTEN");
PeriodBooking ReadPeriodBooking(const db::Statement& q);

} // namespace hx::admin::evaluation
