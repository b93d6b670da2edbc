/*
 * Books working time as DATA rows and publishes status and project in the user's USERS row; every
 * status write and every advance of the open booking carries a session condition, so that a newer
 * login of the same user marks this object superseded and stops its writes. Status buttons,
 * project changes and the automatic sign-in go through SetStatus, ChangeProject and
 * WriteUserStatus, which call writeStatusRows; that publishes the status and, in the same
 * transaction, brings the open booking up to now via advanceOpenBooking. The main timer calls
 * Heartbeat each tick: it may ask the project and end-of-working-time questions, then advances the
 * open booking in the timer transaction, splitting it at midnight or after a server clock jump.
 * After each commit, advanced() makes state_.openBooking and the clock bounds lastAdvance_ and
 * sinceAdvance_ follow what was written. The window learns of changes only through signals.
 */
#include "Booking.h"

#include "Clock.h"
#include "ClientDataModule.h"
#include "Messages.h"
#include "Operation.h"
#include "db/DbError.h"

#include <QDebug>

namespace hx::client {

namespace {

const QString kNoProject = QStringLiteral("Bitte erst Projekt angeben!");
const QString kNoNoteWhenAbsent =
    QStringLiteral("Zum Status \"Abwesend\" kann keine Notiz gespeichert werden!");
// Reported by runOperation when OpenBooking cannot draw a booking number.
const QString kGenIdFailed = QStringLiteral("Fehler(), Gen_ID konnte nicht ermittelt werden");
// Serves both as a step message in failedStep_ and as the report of OpenBooking's insert.
const QString kInsertFailed = QStringLiteral("(Fehler 012) Data-Eintrag kann nicht eingefügt werden!");
// The tray hint while the status is Abwesend.
const QString kAbsent = QStringLiteral("Abwesend");

// Whole seconds since midnight, e.g. 13:05:30 gives 47130; an invalid time counts as 0, so an
// unset time reads as midnight.
int secondsOfDay(const QTime& time) {
    return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0;
}

// Draws the next DATA_NR from the generator Gen_USERPROJ_NR in the given transaction; each call
// consumes a new number.
int nextBookingNr(db::Transaction& transaction) {
    db::Statement q(transaction,
                    QStringLiteral("SELECT GEN_ID(Gen_USERPROJ_NR, 1) NextId FROM RDB$DATABASE"));
    q.open();
    const int nr = q.field(QStringLiteral("NextId")).toInt();
    q.close();
    return nr;
}

const QString kChooseProject = QStringLiteral("Bitte wählen Sie zuerst ein Projekt aus!");
const QString kBookingDeleted =
    QStringLiteral("Ihre laufende Buchung wurde an anderer Stelle gelöscht!\r\nEs wird keine Zeit mehr "
                   "gebucht, Ihr Status ist jetzt \"Abwesend\".");
// Step messages of advanceOpenBooking: failedStep_ holds one of these while its statement runs, so
// a failure leaves the message of that step.
const QString kFehler017 = QStringLiteral("(Fehler 017) Data-Eintrag kann nicht gelesen werden!");
const QString kFehler018 = QStringLiteral("(Fehler 018) Data-Eintrag kann nicht gespeichert werden!");
const QString kFehler019 = QStringLiteral("(Fehler 019) Data-Eintrag kann nicht gespeichert werden!");

// How far the server's clock may run ahead of the workstation's monotonic clock between two
// advances before the difference counts as a jump.
constexpr qint64 kClockJumpSeconds = 60;

// Wall-clock values of the server as plain numbers: no time zone of this process may shift them.
QDateTime wallClock(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}
// Takes the date and time fields of a server timestamp as they are and labels them UTC, so
// comparisons with the bounds built from lastAdvance_ stay plain number comparisons.
QDateTime wallClock(const db::Value& timestamp) {
    const QDateTime t = timestamp.toDateTime();
    return wallClock(t.date(), t.time());
}

// Inserts a DATA row that starts today at from, or at now when from is empty, and ends now;
// closeCode goes to DATA_MANUELL, none writes NULL. Used for the continuation after midnight (from
// 00:00:00) and after a clock jump (from now). Returns the new DATA_NR.
int insertBooking(db::Transaction& tr, int userNr, int projNr, int status, const std::optional<QTime>& from,
                  const QString* closeCode) {
    const int dataNr = nextBookingNr(tr);
    db::Statement ins(
        tr, QStringLiteral("insert into DATA (DATA_NR,DATA_USER, DATA_PROJ, DATA_STATUS, "
                           "DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS, "
                           "DATA_MANUELL)\nvalues(:val0, :val1, :val2, :DATA_STATUS, CURRENT_DATE, ") +
                (from ? QStringLiteral(":val4") : QStringLiteral("CURRENT_TIME")) +
                QStringLiteral(", CURRENT_DATE, CURRENT_TIME, :DATA_MANUELL)"));
    ins.set(QStringLiteral("val0"), dataNr).set(QStringLiteral("val1"), userNr);
    ins.set(QStringLiteral("val2"), projNr).set(QStringLiteral("DATA_STATUS"), status);
    if (from) ins.set(QStringLiteral("val4"), *from);
    ins.set(QStringLiteral("DATA_MANUELL"), closeCode ? db::Value(*closeCode) : db::Value());
    ins.execute();
    return dataNr;
}

} // namespace

Booking::Booking(TDM1& dm, UserSession& session, QObject* parent)
    : QObject(parent), dm_(dm), session_(session) {
    Timer2.setObjectName(QStringLiteral("Timer2"));
    // One automatic answer per question: askQuestion starts it for each question and stops it once
    // the question returns.
    Timer2.setSingleShot(true);
    // Answers the open question No and lets the window save its placement and show itself.
    connect(&Timer2, &QTimer::timeout, this, [this] {
        Messages::answerOpenQuestions(false);
        emit automaticAnswerFired();
    });
}

// Intervals used by askQuestion for the project question and the end-of-working-time question.
void Booking::setAutomaticAnswerIntervals(int projectQuestionMs, int endOfWorkMs) {
    projectAnswerMs_ = projectQuestionMs;
    endOfWorkAnswerMs_ = endOfWorkMs;
}

// ---------------------------------------------------------------- project list

void Booking::setProjectList(std::vector<ProjectEntry> entries) {
    projects_ = std::move(entries);
    // The old position may name another entry in the new list, so the selection is cleared; no
    // projectSelected is emitted.
    selected_ = -1;
}

void Booking::selectProject(int position) {
    // Any position outside the list, e.g. 5 for a list of 3, becomes -1, no selection.
    selected_ = position >= 0 && position < int(projects_.size()) ? position : -1;
}

void Booking::select(int position) {
    selectProject(position);
    // Unlike selectProject, which the window calls, this serves the logic's own moves and tells
    // the window through projectSelected.
    emit projectSelected(selected_);
}

QString Booking::selectedText() const {
    // Empty without a selection; callers take an empty text as no project chosen.
    return selected_ >= 0 ? projects_[selected_].name : QString();
}

int Booking::selectedProjectNr() const {
    // 0 both without a selection and for an entry that carries no project number.
    return selected_ >= 0 ? projects_[selected_].projNr : 0;
}

int Booking::positionOfProject(int projNr) const {
    for (int i = 0; i < int(projects_.size()); ++i)
        if (projects_[i].projNr == projNr) return i;
    return -1;
}

QString Booking::trayHint() const {
    return state_.status != Abwesend ? selectedText() : kAbsent;
}

void Booking::setActiveSince(const QString& text) {
    activeSince_ = text;
    emit activeSinceChanged(text);
}

// ---------------------------------------------------------------- advancing the open booking

Booking::Advance Booking::advanceOpenBooking(db::Transaction& tr, const std::optional<QString>& closeCode,
                                             bool continuing) {
    // The server's clock must have moved like the workstation's monotonic clock since the last
    // advance; the usual case is then one update. Unknown last advance: no bound.
    const QDateTime earliest =
        lastAdvance_.isValid() ? lastAdvance_.addSecs(-1) : wallClock(QDate(1900, 1, 1), QTime(0, 0));
    // Example: last advance at 10:00:00 server time and 30 s passed on the monotonic clock: the
    // update only matches while the server reads between 09:59:59 and 10:01:30. Without a last
    // advance the bounds in 1900 and 9999 let any time pass.
    const QDateTime latest = lastAdvance_.isValid()
                                 ? lastAdvance_.addMSecs(sinceAdvance_.elapsed() + kClockJumpSeconds * 1000)
                                 : wallClock(QDate(9999, 12, 31), QTime(0, 0));
    Advance result;
    // Set before each step so that, if the step throws inside runOperation, the caller can show
    // that step's message.
    failedStep_ = kFehler019;
    {
        // Moves the end to now only when the row still exists, started today and not after now,
        // the server time lies in the window and the user's session is still this one; the
        // returning clause yields the end written.
        db::Statement u(tr,
                        (closeCode ? QStringLiteral("update DATA set DATA_MANUELL =:DATA_MANUELL, ")
                                   : QStringLiteral("update DATA set ")) +
                            QStringLiteral("DATA_DATE_BIS = CURRENT_DATE, DATA_ZEIT_BIS = CURRENT_TIME  "
                                           "where DATA_NR = :OLD_DATA_NR and DATA_DATE_VON = CURRENT_DATE "
                                           "and DATA_ZEIT_VON <= CURRENT_TIME and CURRENT_TIMESTAMP "
                                           "between :EARLIEST and :LATEST and ") +
                            CurrentSessionCondition(QStringLiteral("DATA_USER")) +
                            QStringLiteral(" returning DATA_DATE_BIS, DATA_ZEIT_BIS"));
        if (closeCode) u.set(QStringLiteral("DATA_MANUELL"), *closeCode);
        u.set(QStringLiteral("OLD_DATA_NR"), state_.openBooking);
        u.set(QStringLiteral("EARLIEST"), earliest).set(QStringLiteral("LATEST"), latest);
        u.set(QStringLiteral("SESSION_STAMP"), session_.sessionStamp);
        u.execute();
        // A null returned end means no row met every condition.
        if (!u.field(QStringLiteral("DATA_DATE_BIS")).isNull()) {
            result.end = wallClock(u.field(QStringLiteral("DATA_DATE_BIS")).toDate(),
                                   u.field(QStringLiteral("DATA_ZEIT_BIS")).toTime());
            return result;
        }
    }

    // Nothing advanced: the booking is gone, another login took over, it began on an earlier day,
    // or the clock jumped.
    failedStep_ = kFehler017;
    // Reads the row to learn why: ABGELOEST is 'Y' when the user's USERSESSIONS row carries
    // another session stamp than this session's.
    db::Statement q(tr, QStringLiteral("select DATA.*, CURRENT_TIMESTAMP as JETZT, (select "
                                       "iif(SESSION_STAMP is distinct from :SESSION_STAMP, 'Y', 'N') from "
                                       "USERSESSIONS where SESSION_USER_NR = DATA_USER) as ABGELOEST "
                                       "from DATA where DATA_NR = :var0"));
    q.set(QStringLiteral("SESSION_STAMP"), session_.sessionStamp)
        .set(QStringLiteral("var0"), state_.openBooking);
    // No row at all: the booking was deleted.
    if (!q.open()) {
        result.kind = Advance::Kind::Deleted;
        return result;
    }
    if (q.field(QStringLiteral("ABGELOEST")).toString() == QStringLiteral("Y")) {
        result.kind = Advance::Kind::Superseded;
        return result;
    }
    const QDate from = q.field(QStringLiteral("DATA_DATE_VON")).toDate();
    const int projNr = q.field(QStringLiteral("DATA_PROJ")).toInt();
    const int status = q.field(QStringLiteral("DATA_STATUS")).toInt();
    const QDateTime now = wallClock(q.field(QStringLiteral("JETZT")));
    q.close();
    // A server time outside the window counts as a jump, e.g. 10:05:00 against a window ending at
    // 10:01:30.
    const bool jumped = now < earliest || now > latest;
    // The close code goes only onto a continuation that ends here; the new row of a continuing
    // booking stays without one.
    const QString* code = closeCode && !continuing ? &*closeCode : nullptr;

    // Example: a booking begun at 22:00 the day before and last advanced at 23:59:30; the tick at
    // 00:00:20 fails the update because DATA_DATE_VON is no longer today, so the old row ends at
    // 23:59:59 of its day and a new row runs from 00:00:00 to 00:00:20.
    if (!jumped && from < now.date()) {
        // Past midnight: the booking ends at the end of its day and goes on from 00:00:00.
        failedStep_ = kFehler018;
        db::Statement u(tr, QStringLiteral("update DATA set DATA_DATE_BIS = :DATA_DATE_BIS, DATA_ZEIT_BIS = "
                                           ":DATA_ZEIT_BIS where DATA_NR = :OLD_DATA_NR"));
        u.set(QStringLiteral("DATA_DATE_BIS"), from).set(QStringLiteral("DATA_ZEIT_BIS"), QTime(23, 59, 59));
        u.set(QStringLiteral("OLD_DATA_NR"), state_.openBooking);
        u.execute();
        failedStep_ = kInsertFailed;
        // Written also when the booking ends here: the piece after midnight is then closed now
        // with the close code, and advanced() drops the open booking.
        result.continuation = insertBooking(tr, session_.userNr, projNr, status, QTime(0, 0), code);
    } else if (continuing) {
        // The clock jumped (or went back before the booking's start): the booking keeps the end of
        // its last advance and goes on from now.
        failedStep_ = kInsertFailed;
        // No start time given: the new row runs from now, while the old row keeps the end of its
        // last advance.
        result.continuation = insertBooking(tr, session_.userNr, projNr, status, std::nullopt, nullptr);
    }
    // An Ended booking without a midnight split gets no write here: its row keeps the end of its
    // last advance.
    result.kind = continuing ? Advance::Kind::Continued : Advance::Kind::Ended;
    return result;
}

// Called only after the transaction committed, so the state never follows an advance that was
// rolled back.
void Booking::advanced(const Advance& advance) {
    switch (advance.kind) {
    case Advance::Kind::Advanced:
        // The end written becomes the base of the next window, and the monotonic clock restarts
        // from it.
        lastAdvance_ = advance.end;
        sinceAdvance_.start();
        break;
    case Advance::Kind::Continued:
        // The new row becomes the open booking; bookingOpened reads its end as the new base.
        bookingOpened(advance.continuation);
        break;
    case Advance::Kind::Ended:
    case Advance::Kind::Deleted:
        // No open booking and no clock bound until the next booking is opened.
        state_.openBooking = 0;
        lastAdvance_ = {};
        break;
    case Advance::Kind::Superseded:
        supersede();
        break;
    }
}

void Booking::supersede() {
    // Emits its signal once, however many writes find the newer login.
    if (superseded_) return;
    superseded_ = true;
    // No automatic answer may fire after the session was given up.
    Timer2.stop();
    emit supersededDetected();
}

// ---------------------------------------------------------------- status and project

bool Booking::writeStatusRows(const QString& closeCode, int projNr, int status, bool continuing,
                              const Failure& failure) {
    if (superseded_) return false;
    bool current = true;
    Advance advance;
    // Default for the paths that never advance, no current login or no open booking; it is only
    // read when booking is true.
    advance.kind = Advance::Kind::Ended;
    // Taken before the write: leaveBooking clears openBooking first for an ordinary leave, so no
    // advance happens then.
    const bool booking = state_.openBooking != 0;
    // Status, project and the advance of the booking commit together or not at all.
    const bool written = runOperation(dm_.IBTransMain, failure, [&] {
        // Only the user's current login publishes; the returned number says whether it is.
        db::Statement u(
            dm_.IBTransMain,
            (projNr != 0 ? QStringLiteral("update USERS set USER_STATUS = :var0, USER_PROJ =:var1 "
                                          "where USER_NR =:var2 and ")
                         : QStringLiteral("update USERS set USER_STATUS = :var0 where USER_NR =:var2 "
                                          "and ")) +
                CurrentSessionCondition(QStringLiteral("USER_NR")) + QStringLiteral(" returning USER_NR"));
        u.set(QStringLiteral("var0"), status).set(QStringLiteral("var2"), session_.userNr);
        // projNr 0 leaves USER_PROJ as it is.
        if (projNr != 0) u.set(QStringLiteral("var1"), projNr);
        u.set(QStringLiteral("SESSION_STAMP"), session_.sessionStamp);
        u.execute();
        // A null USER_NR means the session condition failed: a newer login of the user holds the
        // row.
        current = !u.field(QStringLiteral("USER_NR")).isNull();
        if (current && booking) advance = advanceOpenBooking(dm_.IBTransMain, closeCode, continuing);
    });
    // runOperation has handled the failure; no state changes.
    if (!written) return false;
    if (!current) {
        supersede();
        return false;
    }
    // Only a committed write moves the session's current project.
    if (projNr != 0) session_.currentProject = projNr;
    if (!booking) return true;
    advanced(advance);
    // Only a continuing change reports a deleted booking; one that ends here just drops it.
    if (advance.kind == Advance::Kind::Deleted && continuing) bookingDeletedElsewhere();
    // Also false when the advance found the session superseded.
    return advance.kind != Advance::Kind::Superseded;
}

bool Booking::WriteUserStatus(const QString& closeCode, bool quiet) {
    if (selectedText().isEmpty()) {
        // Nothing to publish: fall back to "Abwesend".
        if (state_.status != Abwesend) {
            // quiet suppresses only this message; leaveBooking reports its own write failures.
            if (!quiet) Messages::show(kChooseProject);
            leaveBooking(closeCode);
        }
        return false;
    }
    const int projNr = selectedProjectNr();
    // A listed entry that carries no project number.
    if (projNr == 0) {
        if (!quiet) Messages::show(QStringLiteral("(Fehler 027) Projektnummer wurde nicht gefunden!"));
        return false;
    }
    // Not continuing: an open booking is advanced to now and, after a split at midnight or a clock
    // jump, ends there; ChangeProject then opens the next one.
    return writeStatusRows(
        closeCode, projNr, state_.status, false,
        quiet ? Failure::quiet()
              : Failure::report(QStringLiteral("(Fehler 008) User-Status kann nicht gespeichert werden!")));
}

void Booking::leaveBooking(const QString& closeCode) {
    // Set before the write, so the write and trayHint both use Abwesend.
    state_.status = Abwesend;
    // An ordinary leave keeps the booking's end at its last advance (at most one tick ago); a
    // sign-off by a question advances it to now with its close code.
    if (closeCode == CloseCode::ordinary) state_.openBooking = 0;
    // Without a selection projNr is 0 and USER_PROJ stays untouched.
    writeStatusRows(
        closeCode, selectedText().isEmpty() ? 0 : selectedProjectNr(), Abwesend, false,
        Failure::report(QStringLiteral("(Fehler 008) User-Status kann nicht gespeichert werden!")));
    // A superseded session emits nothing more.
    if (superseded_) return;
    // Cleared even when the write failed: the window shows Abwesend either way.
    state_.openBooking = 0;
    lastAdvance_ = {};
    setActiveSince({});
    emit statusChanged(Abwesend);
    emit colleaguesRefreshRequested();
    emit trayHintChanged(trayHint());
    if (session_.noteOnPreviousBooking) NoteOnPreviousBooking();
}

void Booking::bookingDeletedElsewhere() {
    // An administrator's correction removed the booking that was running: say so, book nothing.
    state_.openBooking = 0;
    Messages::show(kBookingDeleted);
    leaveBooking(CloseCode::ordinary);
}

void Booking::fallBackToAbsent() {
    // A wanted booking could not be opened: show "Abwesend" rather than a status that books nothing.
    // The failure was shown already; this last write is tried without a second message.
    state_.status = Abwesend;
    writeStatusRows(CloseCode::ordinary, 0, Abwesend, false, Failure::quiet());
    if (superseded_) return;
    state_.openBooking = 0;
    lastAdvance_ = {};
    setActiveSince({});
    emit statusChanged(Abwesend);
    emit colleaguesRefreshRequested();
    emit trayHintChanged(trayHint());
}

bool Booking::OpenBooking(bool newBookingWanted) {
    // A status chosen with no project selected falls back to Abwesend.
    if (state_.status == Abwesend || superseded_) return false;
    if (selectedText().isEmpty()) {
        leaveBooking(CloseCode::ordinary);
        return false;
    }
    // No new booking wanted: the existing one goes on, as between two working statuses.
    if (!newBookingWanted) return false;

    int dataNr = 0;
    // The number is drawn before the project is checked; either failure ends in Abwesend.
    const bool numbered = runOperation(dm_.IBTransMain, Failure::report(kGenIdFailed),
                                       [&] { dataNr = nextBookingNr(dm_.IBTransMain); });
    const int projNr = selectedProjectNr();
    if (projNr == 0) {
        Messages::show(QStringLiteral("(Fehler 010) Projektnummer wurde nicht gefunden!"));
        fallBackToAbsent();
        return false;
    }
    if (!numbered) {
        Messages::show(kInsertFailed);
        fallBackToAbsent();
        return false;
    }
    // The row starts and ends now; each heartbeat moves its end.
    const bool inserted = runOperation(dm_.IBTransMain, Failure::report(kInsertFailed), [&] {
        db::Statement ins(
            dm_.IBTransMain,
            QStringLiteral("insert into DATA (DATA_NR,DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, "
                           "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS)\n"
                           "values(:val0, :val1, :val2, :DATA_STATUS, CURRENT_DATE, CURRENT_TIME, "
                           "CURRENT_DATE, CURRENT_TIME)"));
        ins.set(QStringLiteral("val0"), dataNr).set(QStringLiteral("val1"), session_.userNr);
        ins.set(QStringLiteral("val2"), projNr).set(QStringLiteral("DATA_STATUS"), state_.status);
        ins.execute();
    });
    if (!inserted) {
        fallBackToAbsent();
        return false;
    }
    bookingOpened(dataNr);
    return true;
}

void Booking::bookingOpened(int dataNr) {
    state_.openBooking = dataNr;
    // Cleared first: if the row cannot be read, the next advance runs without a clock bound.
    lastAdvance_ = {};
    runOperation(
        dm_.IBTransMain,
        Failure::report(QStringLiteral("(Fehler 013) Data-Eintrag kann nicht gelesen werden!")), [&] {
            db::Statement q(dm_.IBTransMain,
                            QStringLiteral("select * from Data where DATA_NR = :OLD_DATA_NR"));
            q.set(QStringLiteral("OLD_DATA_NR"), dataNr);
            // A missing row becomes a client error, so runOperation reports it with Fehler 013.
            if (!q.open()) db::throwClientError(db::kClientNoRow, QStringLiteral("Buchung fehlt"));
            const QTime from = q.field(QStringLiteral("DATA_ZEIT_VON")).toTime();
            // The row's end in server time becomes the base of the next clock window.
            lastAdvance_ = wallClock(q.field(QStringLiteral("DATA_DATE_BIS")).toDate(),
                                     q.field(QStringLiteral("DATA_ZEIT_BIS")).toTime());
            sinceAdvance_.start();
            q.close();
            setActiveSince(QStringLiteral("aktiv seit  ") + from.toString(QStringLiteral("HH:mm:ss")));
        });
    // The project question's interval runs from the opening of the booking.
    session_.questionReference = Clock::now().time();
    if (session_.noteOnStart) EditNote();
}

void Booking::SetStatus(int status) {
    if (superseded_) return;
    if (status == Abwesend) {
        leaveBooking(CloseCode::ordinary);
        return;
    }
    // Tells a change between working statuses, where the booking goes on, from a start out of
    // Abwesend, which needs a new booking.
    const int old = state_.status;
    // Set first because WriteUserStatus and writeStatusRows publish state_.status.
    state_.status = status;
    if (selectedText().isEmpty()) {
        WriteUserStatus(CloseCode::ordinary); // says to choose a project, falls back
        return;
    }
    const int projNr = selectedProjectNr();
    if (projNr == 0) {
        // Only a message here; OpenBooking below meets the same missing number and falls back to
        // Abwesend.
        Messages::show(QStringLiteral("(Fehler 027) Projektnummer wurde nicht gefunden!"));
    } else {
        // Between "In Arbeit" and "Bitte nicht stören" the booking goes on.
        writeStatusRows(
            CloseCode::ordinary, projNr, status, old != Abwesend,
            Failure::report(QStringLiteral("(Fehler 008) User-Status kann nicht gespeichert werden!")));
    }
    if (state_.status == Abwesend || superseded_) return; // fell back
    // A new booking only when coming from Abwesend.
    OpenBooking(old == Abwesend);
    if (state_.status == Abwesend || superseded_) return; // the booking could not be opened
    emit statusChanged(status);
    emit colleaguesRefreshRequested();
    emit trayHintChanged(trayHint());
    if (session_.noteOnPreviousBooking) NoteOnPreviousBooking();
}

void Booking::StatusButtonPressed() {
    session_.questionReference = Clock::now().time();
}

void Booking::ChangeProject() {
    if (superseded_) return;
    // Remembered before the write: a working status that turns into Abwesend marks a fallback.
    const bool working = state_.status != Abwesend;
    // Ends the old project's booking at now and publishes the new project.
    WriteUserStatus(CloseCode::ordinary);
    if (superseded_ || (working && state_.status == Abwesend)) return; // fell back, note included
    // Opens the booking for the new project; while Abwesend it returns at once and only the
    // project was published.
    OpenBooking(true);
    if (superseded_ || (working && state_.status == Abwesend)) return;
    emit trayHintChanged(trayHint());
    if (session_.noteOnPreviousBooking) NoteOnPreviousBooking();
}

void Booking::ReturnToLastProject() {
    if (superseded_) return;
    int projNr = 0;
    QString note;
    // A failed read leaves projNr 0, and nothing changes.
    runOperation(dm_.IBTransMain, Failure::quiet(), [&] {
        // The project worked on last before the selected one, by the bookings' ends: a booking
        // entered later by hand for an earlier time does not count as the latest, nor does one
        // entered for a time still to come.
        db::Statement q(dm_.IBTransMain,
                        QStringLiteral("select first 1 DATA_PROJ, DATA_TEXT from DATA\n"
                                       "where DATA_USER = :us and DATA_PROJ > 0 and DATA_PROJ <> :proj\n"
                                       "  and DATA_DATE_BIS + DATA_ZEIT_BIS <= CURRENT_TIMESTAMP\n"
                                       "order by DATA_DATE_BIS desc, DATA_ZEIT_BIS desc, DATA_NR desc"));
        q.set(QStringLiteral("us"), session_.userNr);
        q.set(QStringLiteral("proj"), selectedProjectNr());
        if (q.open()) {
            projNr = q.field(QStringLiteral("DATA_PROJ")).toInt();
            note = q.field(QStringLiteral("DATA_TEXT")).toString();
        }
        q.close();
    });
    // A project that is no longer in the list is not returned to.
    const int position = projNr != 0 ? positionOfProject(projNr) : -1;
    if (position < 0) return;
    select(position);
    // Held only during ChangeProject, so a note dialog opened with the new booking starts with the
    // old row's text.
    state_.presetNote = note;
    ChangeProject();
    state_.presetNote.clear();
}

// ---------------------------------------------------------------- notes

void Booking::EditNote() {
    if (selectedText().isEmpty()) {
        Messages::show(kNoProject);
        return;
    }
    // Notes belong to the open booking.
    if (state_.status == Abwesend || state_.openBooking == 0) {
        Messages::show(kNoNoteWhenAbsent);
        return;
    }
    // Empty caption: the dialog uses its own.
    emit noteDialogRequested({{}, selectedText(), state_.openBooking, state_.presetNote});
}

void Booking::NoteOnPreviousBooking() {
    bool found = false;
    int dataNr = 0;
    QDateTime end;
    QString text, projectName;
    // Reads the newest other row by DATA_NR, not by its end, in the separate transaction
    // IBTransaction1.
    runOperation(
        dm_.IBTransaction1,
        Failure::report(QStringLiteral("Fehler(), Vorgang konnte nicht abgeschlossen werden!")), [&] {
            QString sql =
                QStringLiteral("select first 1 DATA_NR, DATA_DATE_BIS, DATA_ZEIT_BIS, DATA_TEXT, "
                               "PROJ_NAME\nfrom DATA\n  left outer join PROJ on PROJ_NR = DATA_PROJ\n"
                               "where data_user = :USERNR and PROJ_NR > 0\n");
            // The open booking itself is left out.
            if (state_.openBooking != 0) sql += QStringLiteral("and DATA_NR <> :DATA_NR\n");
            sql += QStringLiteral("order by data_nr desc");
            db::Statement q(dm_.IBTransaction1, sql);
            q.set(QStringLiteral("USERNR"), session_.userNr);
            if (state_.openBooking != 0) q.set(QStringLiteral("DATA_NR"), state_.openBooking);
            found = q.open();
            if (found) {
                dataNr = q.field(QStringLiteral("DATA_NR")).toInt();
                end = QDateTime(q.field(QStringLiteral("DATA_DATE_BIS")).toDate(),
                                q.field(QStringLiteral("DATA_ZEIT_BIS")).toTime());
                text = q.field(QStringLiteral("DATA_TEXT")).toString();
                projectName = q.field(QStringLiteral("PROJ_NAME")).toString();
            }
            q.close();
        });
    const QDateTime now = Clock::now();
    // Among the conditions: a row was found, it ended on today's date, and its text is still
    // blank.
    if (!found || end.date() != now.date() || end <= now.addMSecs(-86400) || !text.trimmed().isEmpty())
        return;
    // With a caption: the dialog asks for a note to the row found, without a first text.
    emit noteDialogRequested({QStringLiteral("Notiz zum letzten Projekteintrag"), projectName, dataNr, {}});
}

// ---------------------------------------------------------------- heartbeat

bool Booking::askQuestion(const QString& text, int automaticAnswerMs) {
    // Each question brings the window up with a sound and marks the tick as one that may have
    // waited.
    emit bringToForeground();
    emit informationSound();
    asked_ = true;
    // Runs only while the question is open; its timeout answers No.
    Timer2.start(automaticAnswerMs);
    const bool answer = Messages::ask(text, true);
    Timer2.stop();
    return answer;
}

Booking::HeartbeatResult Booking::Heartbeat() {
    // Reset on each tick, so askedQuestion speaks of the last tick only.
    asked_ = false;
    if (superseded_) return HeartbeatResult::Superseded;
    // Nothing to advance without an open booking.
    if (state_.status == Abwesend || state_.openBooking == 0) return HeartbeatResult::Skipped;

    db::Transaction& tr = dm_.IBTransactionTimer;
    try {
        // Drops whatever the previous tick left open before starting afresh; failures are shown
        // and then raised to the caller.
        tr.rollbackQuietly();
        tr.start();
    } catch (const db::DbError& e) {
        Messages::error(QStringLiteral("DbError : ") + e.text());
        throw;
    } catch (const std::exception& e) {
        Messages::error(QStringLiteral("Exception : ") + QString::fromLocal8Bit(e.what()));
        throw;
    }

    auto signOff = [&](const QString& closeCode) {
        // The timer transaction is rolled back before signing off, which writes through
        // IBTransMain.
        tr.rollbackQuietly();
        AutoSignOff(closeCode);
        emit beep();
        // The sign-off itself may find the newer login.
        return superseded_ ? HeartbeatResult::Superseded : HeartbeatResult::SignedOff;
    };

    // Limits are seconds of the day and may pass midnight; such a limit is not reached that day.
    if (session_.projectQuestionMinutes > 0) {
        // Example: reference 09:00:00 (32400 s) and 120 minutes give 39600 s, so the question
        // comes after 11:00:00; a reference at 23:00:00 gives 90000 s, beyond the day's last
        // second (86399).
        const int limit = secondsOfDay(session_.questionReference) + session_.projectQuestionMinutes * 60;
        if (secondsOfDay(Clock::now().time()) > limit) {
            if (!askQuestion(QStringLiteral("Arbeiten Sie noch am Projekt \"") + selectedText() + u'"' + u'?',
                             projectAnswerMs_))
                return signOff(CloseCode::projectQuestion);
            // Answered yes: the next interval runs from now.
            session_.questionReference = Clock::now().time();
        }
    }

    // Looked up when unset or 00:00:00; a day for which 00:00:00 comes back is looked up again on
    // each tick and never asked about.
    if (!state_.endOfWork.isValid() || state_.endOfWork == QTime(0, 0))
        state_.endOfWork = session_.endOfWorkOn(Clock::today());
    // Asked once the end is more than 300 s past, e.g. an end at 17:00:00 asks from 17:05:01.
    if (state_.endOfWork != QTime(0, 0) &&
        secondsOfDay(Clock::now().time()) > secondsOfDay(state_.endOfWork) + 300) {
        if (!askQuestion(QStringLiteral("Ihre normale Arbeitszeit ist beendet, sind Sie noch anwesend?\r\n"
                                        "(Automatische Abmeldung nach 5 Minuten)"),
                         endOfWorkAnswerMs_))
            return signOff(CloseCode::endOfWork);
        // 23:59:59 plus the margin lies beyond the day's last second, so no further question comes
        // while this value stands.
        state_.endOfWork = QTime(23, 59, 59);
    }

    // One transaction: the advance, or the split at midnight or after a clock jump, is written
    // whole or not at all; after a failure the next tick tries again.
    Advance advance;
    // No close code and continuing: the heartbeat never ends a booking, it only advances or splits
    // it.
    if (!runOperation(tr, Failure::quiet(), [&] { advance = advanceOpenBooking(tr, std::nullopt, true); })) {
        // Failure::quiet leaves the message to the step that failed; the booking stays open for
        // the next tick to retry.
        Messages::show(failedStep_);
        return HeartbeatResult::Advanced;
    }
    advanced(advance);
    switch (advance.kind) {
    case Advance::Kind::Deleted:
        // The running booking was removed elsewhere: report it and publish Abwesend.
        bookingDeletedElsewhere();
        return HeartbeatResult::Left;
    case Advance::Kind::Superseded:
        return HeartbeatResult::Superseded;
    default:
        return HeartbeatResult::Advanced;
    }
}

void Booking::AutoSignOff(const QString& closeCode) {
    // The booking ends now with the close code, in the same transaction that publishes "Abwesend".
    if (state_.status != Abwesend) leaveBooking(closeCode);
    // No restart is requested once superseded.
    if (!superseded_) emit mainTimerRestartRequested();
}

void Booking::ResyncAfterEdit() {
    // Only an open booking can have been changed or deleted by the edit.
    if (state_.status == Abwesend || state_.openBooking == 0) return;
    int count = -1;
    int projNr = 0;
    // A failed read leaves everything as it is.
    const bool read = runOperation(dm_.IBTransMain, Failure::quiet(), [&] {
        db::Statement c(dm_.IBTransMain,
                        QStringLiteral("select count(*) as anz from Data where DATA_NR = :nr"));
        c.set(QStringLiteral("nr"), state_.openBooking);
        c.open();
        count = c.field(QStringLiteral("anz")).toInt();
        c.close();
        // Row deleted: the project query is skipped.
        if (count == 0) return;
        db::Statement q(dm_.IBTransMain,
                        QStringLiteral("select DATA_PROJ,proj_name from Data left outer join proj on "
                                       "proj_nr = data_proj where DATA_NR = :nr"));
        q.set(QStringLiteral("nr"), state_.openBooking);
        if (q.open()) projNr = q.field(QStringLiteral("DATA_PROJ")).toInt();
        q.close();
    });
    if (!read) return;
    if (count == 0) {
        // SetStatus(Abwesend) takes the ordinary leave, so the missing row is not advanced.
        SetStatus(Abwesend);
        return;
    }
    // The row's project may have been changed: the list follows it, and a project not in the list
    // gives position -1, which clears the selection.
    if (projNr != 0) {
        const int position = positionOfProject(projNr);
        if (position != selected_) select(position);
    }
}

void Booking::AutoSignIn() {
    // Without a listed start project the selection stays as it is; SetStatus then falls back to
    // Abwesend when nothing is selected.
    const int position = session_.startProject != 0 ? positionOfProject(session_.startProject) : -1;
    if (position >= 0) select(position);
    SetStatus(InArbeit);
}

} // namespace hx::client
