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

} // namespace hx::admin::evaluation
