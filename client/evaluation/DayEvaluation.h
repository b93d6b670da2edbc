#pragma once

#include "EvaluationFigures.h"
#include "db/Value.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace hx::db {
class Transaction;
}
namespace hx::client {
class TDM1;
}

namespace hx::evaluation {

// The logged-in user's day: total hours less the automatic pause, hours per project, the chart's
// figures and the list of the day's bookings. A day's bookings are those that start or end on it,
// and a booking past midnight counts its full length. Lists run on IBTransaction2, the delete on
// IBTransaction1. Today is the server's date; the workstation's clock decides nothing here.
class DayEvaluation {
public:
    DayEvaluation(client::TDM1& dm, int userNr, int changeDays, bool autoPause);

    // The server's date (ServerDate); the zero date when it cannot be read.
    QDate today() const;

    bool autoPause() const { return autoPause_; }

    // Total, pause, per-project hours and chart. A part that cannot be read shows its message
    // (101, 102, 103) and stays empty.
    void laden_tag_uebersicht(const QDate& day);
    // The day's bookings by start date, end time and number; message 103 when unreadable.
    void laden_tag_details(const QDate& day);
    // Deletes the booking when its day lies inside the change window (by the server's date) and
    // the user confirms; the change-window message, or message 211 when the delete fails.
    bool buchung_loeschen(const DayBooking& booking);
    // The check of Enter in the booking list: false (with its message) when the row ends before it
    // starts.
    static bool checkTimes(const DayBooking& booking);

    // Hours net of the pause deduction when automatic pause is on; 0 without bookings.
    const db::Decimal& hours() const { return hours_; }
    // The pause deduction in hours; none when automatic pause is off.
    const std::optional<db::Decimal>& pause() const { return pause_; }
    const std::vector<ProjectTotal>& projects() const { return projects_; }
    const std::vector<ProjectTotal>& chart() const { return chart_; }
    const std::vector<DayBooking>& details() const { return details_; }

private:
    client::TDM1& dm_;
    int userNr_;
    int changeDays_;
    bool autoPause_;
    db::Decimal hours_;
    std::optional<db::Decimal> pause_;
    std::vector<ProjectTotal> projects_;
    std::vector<ProjectTotal> chart_;
    std::vector<DayBooking> details_;
};

} // namespace hx::evaluation
