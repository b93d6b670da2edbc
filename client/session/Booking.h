#pragma once

#include "Operation.h"
#include "UserSession.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>
#include <optional>
#include <vector>

namespace hx::client {

class TDM1;

// Status values, stored in USERS.USER_STATUS and DATA.DATA_STATUS.
enum BookingStatus : int { Abwesend = 0, InArbeit = 1, BitteNichtStoeren = 2 };

// Close codes written to DATA_MANUELL when a booking is advanced to now.
namespace CloseCode {
inline const QString ordinary{};
inline const QString projectQuestion = QStringLiteral("P");
inline const QString endOfWork = QStringLiteral("X");
} // namespace CloseCode

// One entry of the project list: the name shown and the project it stands for.
struct ProjectEntry {
    QString name;
    int projNr = 0;
};

// What the booking logic keeps for the session.
struct BookingState {
    int status = Abwesend;
    int openBooking = 0; // DATA_NR whose end the heartbeat advances; 0 = none
    QTime endOfWork;     // today's end of working time; invalid or 00:00:00 = not yet taken
    QString presetNote;  // first text of the note dialog while returning to the last project
};

// The note dialog to open: caption empty = the dialog's own ("Notiz").
struct NoteRequest {
    QString caption;
    QString projectName;
    int dataNr = 0;
    QString firstText;
};

// The booking of time: turns the chosen project and status into DATA rows, publishes status and
// project in the user's USERS row, advances the open booking on every tick, splits it at midnight
// and asks the project and end-of-working-time questions. The main window holds one for the
// session, mirrors its project list and status buttons and connects the signals.
class Booking : public QObject {
    Q_OBJECT
public:
    // Skipped: nothing open. Left: the open booking was deleted elsewhere, now "Abwesend".
    // SignedOff: a question was answered No; the tick ends. Superseded: a newer login of the user
    // took over; nothing was written and the client ends.
    enum class HeartbeatResult { Skipped, Advanced, Left, SignedOff, Superseded };

    Booking(TDM1& dm, UserSession& session, QObject* parent = nullptr);

    // The project list. The window fills it and reports the user's choice with selectProject
    // followed by ChangeProject; the logic's own moves of the selection come as projectSelected.
    void setProjectList(std::vector<ProjectEntry> entries);
    const std::vector<ProjectEntry>& projectList() const { return projects_; }
    void selectProject(int position); // -1: no selection; books nothing
    int selectedPosition() const { return selected_; }
    QString selectedText() const;
    int selectedProjectNr() const;
    int positionOfProject(int projNr) const; // first entry carrying it, -1 if none

    const BookingState& state() const { return state_; }
    int status() const { return state_.status; }
    int openBooking() const { return state_.openBooking; }
    // The label under the project list: "aktiv seit  " and the start time, empty without a booking.
    const QString& activeSinceText() const { return activeSince_; }
    // The tray's hint: the project while booking, else "Abwesend".
    QString trayHint() const;

    // Publishes status and selected project and advances the open booking with the close code.
    // Quiet: failures are rolled back without a message (suspend, end of the session).
    bool WriteUserStatus(const QString& closeCode, bool quiet = false);
    // Starts a booking for the selected project when a status is set and a new one is wanted.
    bool OpenBooking(bool newBookingWanted);
    // A status button was clicked.
    void SetStatus(int status);
    // The mouse went down on a status button: restarts the project question's interval.
    void StatusButtonPressed();
    // The project list was closed (also without a change), a numbered menu entry or the return.
    void ChangeProject();
    void ReturnToLastProject();
    void EditNote();
    void NoteOnPreviousBooking();
    // Runs in every main timer tick. Raises database errors the tick cannot go on with.
    HeartbeatResult Heartbeat();
    // Whether the last heartbeat asked the user a question (and so may have waited for minutes).
    bool askedQuestion() const { return asked_; }
    // The answer No to a question: the booking ends now with the close code, status Abwesend.
    void AutoSignOff(const QString& closeCode);
    // After the evaluation windows, which may have changed or deleted the open booking.
    void ResyncAfterEdit();
    // First tick with automatic sign-in: the start project (when listed) and "In Arbeit".
    void AutoSignIn();
    // A newer login of the user took over: this session writes nothing more.
    bool superseded() const { return superseded_; }

    // Automatic answer No to an open question (projects: 60 s, end of working time: 5 min).
    QTimer Timer2;
    void setAutomaticAnswerIntervals(int projectQuestionMs, int endOfWorkMs);

signals:
    void statusChanged(int status);     // the status buttons and the tray picture follow
    void projectSelected(int position); // the project list follows (-1: no selection)
    void activeSinceChanged(const QString& text);
    void trayHintChanged(const QString& hint);
    void colleaguesRefreshRequested();
    void noteDialogRequested(const hx::client::NoteRequest& request); // modal, stops Timer1 itself
    void bringToForeground();
    void informationSound();
    void beep();
    void mainTimerRestartRequested();
    void automaticAnswerFired(); // window placement is saved and the main window shown
    void supersededDetected();   // a write found a newer login of the user; the client ends

private:
    // How bringing the open booking up to now went. Continued: a split at midnight or a clock jump
    // left the booking at midnight or at its last advance and opened its continuation from there.
    // Ended: the same for a booking that ends here; the piece after midnight is closed now.
    struct Advance {
        enum class Kind { Advanced, Continued, Ended, Deleted, Superseded };
        Kind kind = Kind::Advanced;
        QDateTime end;        // Advanced: the end written (server time)
        int continuation = 0; // Continued: the booking that goes on
    };
    // Brings the open booking up to now inside the transaction; no row ever spans two dates and
    // no end lies before its start. closeCode: written to DATA_MANUELL (none: the heartbeat).
    // continuing: the booking goes on afterwards. On failure failedStep_ holds the step's message.
    Advance advanceOpenBooking(db::Transaction& tr, const std::optional<QString>& closeCode, bool continuing);
    // After the commit: the booking state follows what the advance did.
    void advanced(const Advance& advance);
    bool writeStatusRows(const QString& closeCode, int projNr, int status, bool continuing,
                         const Failure& failure);
    void leaveBooking(const QString& closeCode);
    void bookingDeletedElsewhere();
    void fallBackToAbsent();
    void supersede();
    bool askQuestion(const QString& text, int automaticAnswerMs);
    void bookingOpened(int dataNr);
    void setActiveSince(const QString& text);
    void select(int position);

    TDM1& dm_;
    UserSession& session_;
    BookingState state_;
    std::vector<ProjectEntry> projects_;
    int selected_ = -1;
    QString activeSince_;
    int projectAnswerMs_ = 60000;
    int endOfWorkAnswerMs_ = 5 * 60000;
    bool asked_ = false;
    bool superseded_ = false;
    // The server time of the open booking's last advance and the monotonic time since: a server
    // clock that moved otherwise (sleep without notice, clock set, daylight saving) is a jump.
    QDateTime lastAdvance_;
    QElapsedTimer sinceAdvance_;
    QString failedStep_;
};

} // namespace hx::client
