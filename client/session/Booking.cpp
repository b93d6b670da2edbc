#include "Booking.h"

#include "Clock.h"
#include "DataModule.h"
#include "Messages.h"
#include "Operation.h"
#include "db/DbError.h"

#include <QDebug>

namespace hx::client {

namespace {

const QString kNoProject = QStringLiteral("Bitte erst Projekt angeben!");
const QString kNoNoteWhenAbsent =
    QStringLiteral("Zum Status \"Abwesend\" kann keine Notiz gespeichert werden!");
const QString kGenIdFailed = QStringLiteral("Fehler(), Gen_ID konnte nicht ermittelt werden");
const QString kInsertFailed = QStringLiteral("(Fehler 012) Data-Eintrag kann nicht eingefügt werden!");
const QString kAbsent = QStringLiteral("Abwesend");

int secondsOfDay(const QTime& time) {
    return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0;
}

int nextBookingNr(db::Transaction& transaction) {
    db::Statement q(transaction,
                    QStringLiteral("SELECT GEN_ID(Gen_USERPROJ_NR, 1) NextId FROM RDB$DATABASE"));
    q.open();
    const int nr = q.field(QStringLiteral("NextId")).toInt();
    q.close();
    return nr;
}

void advanceBooking(db::Transaction& transaction, int dataNr, const QString& closeCode) {
    db::Statement u(
        transaction,
        QStringLiteral("update DATA set DATA_MANUELL =:DATA_MANUELL, DATA_DATE_BIS = "
                       "CURRENT_DATE, DATA_ZEIT_BIS = CURRENT_TIME where DATA_NR = :OLD_DATA_NR"));
    u.set(QStringLiteral("DATA_MANUELL"), closeCode).set(QStringLiteral("OLD_DATA_NR"), dataNr);
    u.execute();
}

} // namespace

Booking::Booking(TDM1& dm, UserSession& session, QObject* parent)
    : QObject(parent), dm_(dm), session_(session) {
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, [this] {
        Messages::answerOpenQuestions(false);
        emit automaticAnswerFired();
    });
}

void Booking::setAutomaticAnswerIntervals(int projectQuestionMs, int endOfWorkMs) {
    projectAnswerMs_ = projectQuestionMs;
    endOfWorkAnswerMs_ = endOfWorkMs;
}

// ---------------------------------------------------------------- project list

void Booking::setProjectList(std::vector<ProjectEntry> entries) {
    projects_ = std::move(entries);
    selected_ = -1;
}

void Booking::selectProject(int position) {
    selected_ = position >= 0 && position < int(projects_.size()) ? position : -1;
}

void Booking::select(int position) {
    selectProject(position);
    emit projectSelected(selected_);
}

QString Booking::selectedText() const {
    return selected_ >= 0 ? projects_[selected_].name : QString();
}

int Booking::selectedProjectNr() const {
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

// ---------------------------------------------------------------- status and project

bool Booking::writeStatusRows(const QString& closeCode, int projNr, int status) {
    return runOperation(
        dm_.IBTransMain,
        Failure::report(QStringLiteral("(Fehler 008) User-Status kann nicht gespeichert werden!")), [&] {
            if (projNr != 0) {
                db::Statement u(dm_.IBTransMain,
                                QStringLiteral("update USERS set USER_STATUS = :var0, USER_PROJ =:var1 "
                                               "where USER_NR =:var2"));
                u.set(0, status).set(1, projNr).set(2, session_.userNr);
                u.execute();
            } else {
                db::Statement u(dm_.IBTransMain,
                                QStringLiteral("update USERS set USER_STATUS = :var0 where USER_NR =:var1"));
                u.set(0, status).set(1, session_.userNr);
                u.execute();
            }
            if (state_.openBooking != 0) advanceBooking(dm_.IBTransMain, state_.openBooking, closeCode);
        });
}

bool Booking::WriteUserStatus(const QString& closeCode) {
    if (selectedText().isEmpty()) {
        // Nothing to publish: fall back to "Abwesend".
        if (state_.status != Abwesend) leaveBooking(closeCode);
        return false;
    }
    const int projNr = selectedProjectNr();
    if (projNr == 0) {
        Messages::show(QStringLiteral("(Fehler 027) Projektnummer wurde nicht gefunden!"));
        return false;
    }
    return writeStatusRows(closeCode, projNr, state_.status);
}

void Booking::leaveBooking(const QString& closeCode) {
    state_.status = Abwesend;
    // An ordinary leave keeps the booking's end at its last advance (at most one tick ago); a
    // sign-off by a question advances it to now with its close code.
    if (closeCode == CloseCode::ordinary) state_.openBooking = 0;
    writeStatusRows(closeCode, selectedText().isEmpty() ? 0 : selectedProjectNr(), Abwesend);
    state_.openBooking = 0;
    setActiveSince({});
    emit statusChanged(Abwesend);
    emit colleaguesRefreshRequested();
    emit trayHintChanged(trayHint());
    if (session_.noteOnPreviousBooking) NoteOnPreviousBooking();
}

void Booking::fallBackToAbsent() {
    // A wanted booking could not be opened: show "Abwesend" rather than a status that books nothing.
    // The failure was shown already; this last write is tried without a second message.
    state_.status = Abwesend;
    runOperation(dm_.IBTransMain, Failure::quiet(), [&] {
        db::Statement u(dm_.IBTransMain,
                        QStringLiteral("update USERS set USER_STATUS = :var0 where USER_NR =:var1"));
        u.set(0, int(Abwesend)).set(1, session_.userNr);
        u.execute();
        if (state_.openBooking != 0) advanceBooking(dm_.IBTransMain, state_.openBooking, CloseCode::ordinary);
    });
    state_.openBooking = 0;
    setActiveSince({});
    emit statusChanged(Abwesend);
    emit colleaguesRefreshRequested();
    emit trayHintChanged(trayHint());
}

bool Booking::OpenBooking(bool newBookingWanted) {
    if (state_.status == Abwesend) return false;
    if (selectedText().isEmpty()) {
        leaveBooking(CloseCode::ordinary);
        return false;
    }
    if (!newBookingWanted) return false;

    int dataNr = 0;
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
    runOperation(
        dm_.IBTransMain,
        Failure::report(QStringLiteral("(Fehler 013) Data-Eintrag kann nicht gelesen werden!")), [&] {
            db::Statement q(dm_.IBTransMain,
                            QStringLiteral("select * from Data where DATA_NR = :OLD_DATA_NR"));
            q.set(QStringLiteral("OLD_DATA_NR"), dataNr);
            if (!q.open()) db::throwClientError(db::kClientNoRow, QStringLiteral("Buchung fehlt"));
            const QTime from = q.field(QStringLiteral("DATA_ZEIT_VON")).toTime();
            q.close();
            setActiveSince(QStringLiteral("aktiv seit  ") + from.toString(QStringLiteral("HH:mm:ss")));
        });
    session_.questionReference = Clock::now().time();
    if (session_.noteOnStart) EditNote();
}

void Booking::SetStatus(int status) {
    if (status == Abwesend) {
        leaveBooking(CloseCode::ordinary);
        return;
    }
    const int old = state_.status;
    state_.status = status;
    WriteUserStatus(CloseCode::ordinary);
    if (state_.status == Abwesend) return; // no project selected: fell back
    OpenBooking(old == Abwesend);
    if (state_.status == Abwesend) return; // the booking could not be opened
    emit statusChanged(status);
    emit colleaguesRefreshRequested();
    emit trayHintChanged(trayHint());
    if (session_.noteOnPreviousBooking) NoteOnPreviousBooking();
}

void Booking::StatusButtonPressed() {
    session_.questionReference = Clock::now().time();
}

void Booking::ChangeProject() {
    const bool working = state_.status != Abwesend;
    WriteUserStatus(CloseCode::ordinary);
    if (working && state_.status == Abwesend) return; // fell back, note included
    OpenBooking(true);
    if (working && state_.status == Abwesend) return;
    emit trayHintChanged(trayHint());
    if (session_.noteOnPreviousBooking) NoteOnPreviousBooking();
}

void Booking::ReturnToLastProject() {
    int projNr = 0;
    QString note;
    runOperation(dm_.IBTransMain, Failure::quiet(), [&] {
        db::Statement q(dm_.IBTransMain,
                        QStringLiteral("select first(2) * from data d where d.data_user = :us "
                                       "order by d.data_nr desc"));
        q.set(QStringLiteral("us"), session_.userNr);
        // The booking before the latest; with only one booking the latest.
        for (bool row = q.open(); row; row = q.next()) {
            projNr = q.field(QStringLiteral("DATA_PROJ")).toInt();
            note = q.field(QStringLiteral("DATA_TEXT")).toString();
        }
        q.close();
    });
    const int position = projNr != 0 ? positionOfProject(projNr) : -1;
    if (position < 0) return;
    select(position);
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
    if (state_.status == Abwesend || state_.openBooking == 0) {
        Messages::show(kNoNoteWhenAbsent);
        return;
    }
    emit noteDialogRequested({{}, selectedText(), state_.openBooking, state_.presetNote});
}

void Booking::NoteOnPreviousBooking() {
    bool found = false;
    int dataNr = 0;
    QDateTime end;
    QString text, projectName;
    runOperation(
        dm_.IBTransaction1,
        Failure::raise(QStringLiteral("Fehler(), Vorgang konnte nicht abgeschlossen werden!\r\n\r\n")), [&] {
            QString sql =
                QStringLiteral("select first 1 DATA_NR, DATA_DATE_BIS, DATA_ZEIT_BIS, DATA_TEXT, "
                               "PROJ_NAME\nfrom DATA\n  left outer join PROJ on PROJ_NR = DATA_PROJ\n"
                               "where data_user = :USERNR and PROJ_NR > 0\n");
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
    if (!found || end.date() != now.date() || end <= now.addMSecs(-86400) || !text.trimmed().isEmpty())
        return;
    emit noteDialogRequested({QStringLiteral("Notiz zum letzten Projekteintrag"), projectName, dataNr, {}});
}

// ---------------------------------------------------------------- heartbeat

bool Booking::askQuestion(const QString& text, int automaticAnswerMs) {
    emit bringToForeground();
    emit informationSound();
    asked_ = true;
    Timer2.start(automaticAnswerMs);
    const bool answer = Messages::ask(text, true);
    Timer2.stop();
    return answer;
}

Booking::HeartbeatResult Booking::Heartbeat() {
    asked_ = false;
    if (state_.status == Abwesend || state_.openBooking == 0) return HeartbeatResult::Skipped;

    db::Transaction& tr = dm_.IBTransactionTimer;
    try {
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
        tr.rollbackQuietly();
        AutoSignOff(closeCode);
        emit beep();
        return HeartbeatResult::SignedOff;
    };

    // Limits are seconds of the day and may pass midnight; such a limit is not reached that day.
    if (session_.projectQuestionMinutes > 0) {
        const int limit = secondsOfDay(session_.questionReference) + session_.projectQuestionMinutes * 60;
        if (secondsOfDay(Clock::now().time()) > limit) {
            if (!askQuestion(QStringLiteral("Arbeiten Sie noch am Projekt \"") + selectedText() + u'"' + u'?',
                             projectAnswerMs_))
                return signOff(CloseCode::projectQuestion);
            session_.questionReference = Clock::now().time();
        }
    }

    if (!state_.endOfWork.isValid() || state_.endOfWork == QTime(0, 0))
        state_.endOfWork = session_.endOfWorkOn(Clock::today());
    if (state_.endOfWork != QTime(0, 0) &&
        secondsOfDay(Clock::now().time()) > secondsOfDay(state_.endOfWork) + 300) {
        if (!askQuestion(QStringLiteral("Ihre normale Arbeitszeit ist beendet, sind Sie noch anwesend?\r\n"
                                        "(Automatische Abmeldung nach 5 Minuten)"),
                         endOfWorkAnswerMs_))
            return signOff(CloseCode::endOfWork);
        state_.endOfWork = QTime(23, 59, 59);
    }

    bool present = true;
    QDate from, to;
    int projNr = 0, status = state_.status;
    runOperation(tr, Failure::raise(QString()), [&] {
        // The usual case in one request: the booking still ends on its start day and is advanced.
        // Only when that finds nothing is the booking read to tell a split from a deleted row.
        bool advanced = false;
        const bool ran =
            runStep(QStringLiteral("(Fehler 019) Data-Eintrag kann nicht gespeichert werden!"), [&] {
                db::Statement u(
                    tr, QStringLiteral("update DATA set DATA_DATE_BIS = CURRENT_DATE, DATA_ZEIT_BIS = "
                                       "CURRENT_TIME  where DATA_NR = :OLD_DATA_NR and DATA_DATE_VON >= "
                                       "DATA_DATE_BIS returning DATA_NR"));
                u.set(QStringLiteral("OLD_DATA_NR"), state_.openBooking);
                u.execute();
                advanced = !u.field(QStringLiteral("DATA_NR")).isNull();
            });
        if (advanced || !ran) return;
        runStep(QStringLiteral("(Fehler 017) Data-Eintrag kann nicht gelesen werden!"), [&] {
            db::Statement q(tr, QStringLiteral("select * from DATA where DATA_NR = :var0"));
            q.set(0, state_.openBooking);
            present = q.open();
            if (present) {
                from = q.field(QStringLiteral("DATA_DATE_VON")).toDate();
                to = q.field(QStringLiteral("DATA_DATE_BIS")).toDate();
                projNr = q.field(QStringLiteral("DATA_PROJ")).toInt();
                status = q.field(QStringLiteral("DATA_STATUS")).toInt();
            }
            q.close();
        });
        if (!present || from < to) return;
        runStep(QStringLiteral("(Fehler 019) Data-Eintrag kann nicht gespeichert werden!"), [&] {
            db::Statement u(tr,
                            QStringLiteral("update DATA set DATA_DATE_BIS = CURRENT_DATE, DATA_ZEIT_BIS = "
                                           "CURRENT_TIME  where DATA_NR = :OLD_DATA_NR"));
            u.set(QStringLiteral("OLD_DATA_NR"), state_.openBooking);
            u.execute();
        });
    });

    if (!present) {
        // The booking was deleted elsewhere: nothing is booked any more.
        leaveBooking(CloseCode::ordinary);
        return HeartbeatResult::Left;
    }
    if (from < to) splitAtMidnight(from, projNr, status);
    return HeartbeatResult::Advanced;
}

bool Booking::splitAtMidnight(const QDate& startDay, int projNr, int status) {
    // The end of the old booking and the start of the new one are written together or not at all;
    // after a failure the split is tried again on the next tick.
    db::Transaction& tr = dm_.IBTransactionTimer;
    QString failure;
    int dataNr = 0;
    const bool split = runOperation(tr, Failure::quiet(), [&] {
        failure = QStringLiteral("(Fehler 018) Data-Eintrag kann nicht gespeichert werden!");
        db::Statement u(tr, QStringLiteral("update DATA set DATA_DATE_BIS = :DATA_DATE_BIS, DATA_ZEIT_BIS = "
                                           ":DATA_ZEIT_BIS where DATA_NR = :OLD_DATA_NR"));
        u.set(QStringLiteral("DATA_DATE_BIS"), startDay)
            .set(QStringLiteral("DATA_ZEIT_BIS"), QTime(23, 59, 59));
        u.set(QStringLiteral("OLD_DATA_NR"), state_.openBooking);
        u.execute();

        failure = kGenIdFailed;
        dataNr = nextBookingNr(tr);

        failure = kInsertFailed;
        db::Statement ins(tr, QStringLiteral("insert into DATA (DATA_NR,DATA_USER, DATA_PROJ, DATA_STATUS, "
                                             "DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS)\n"
                                             "values(:val0, :val1, :val2, :DATA_STATUS, CURRENT_DATE, :val4, "
                                             "CURRENT_DATE, CURRENT_TIME)"));
        ins.set(QStringLiteral("val0"), dataNr).set(QStringLiteral("val1"), session_.userNr);
        ins.set(QStringLiteral("val2"), projNr).set(QStringLiteral("DATA_STATUS"), status);
        ins.set(QStringLiteral("val4"), QTime(0, 0));
        ins.execute();
    });
    if (!split) {
        Messages::show(failure);
        return false;
    }
    bookingOpened(dataNr);
    return true;
}

void Booking::AutoSignOff(const QString& closeCode) {
    // The booking ends now with the close code, in the same transaction that publishes "Abwesend".
    if (state_.status != Abwesend) leaveBooking(closeCode);
    emit mainTimerRestartRequested();
}

void Booking::ResyncAfterEdit() {
    if (state_.status == Abwesend || state_.openBooking == 0) return;
    int count = -1;
    int projNr = 0;
    const bool read = runOperation(dm_.IBTransMain, Failure::quiet(), [&] {
        db::Statement c(dm_.IBTransMain,
                        QStringLiteral("select count(*) as anz from Data where DATA_NR = :nr"));
        c.set(QStringLiteral("nr"), state_.openBooking);
        c.open();
        count = c.field(QStringLiteral("anz")).toInt();
        c.close();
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
        SetStatus(Abwesend);
        return;
    }
    if (projNr != 0) {
        const int position = positionOfProject(projNr);
        if (position != selected_) select(position);
    }
}

void Booking::AutoSignIn() {
    const int position = session_.startProject != 0 ? positionOfProject(session_.startProject) : -1;
    if (position >= 0) select(position);
    SetStatus(InArbeit);
}

} // namespace hx::client
