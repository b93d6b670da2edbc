/*
 * Checks and writes hand-made bookings in the DATA table for the insert and change dialogs,
 * together with the helper checks those dialogs share. BookingEditor is built by forClient or
 * forAdmin, and its variant decides three things: whether the change window applies, which mark
 * the insert and update write, and whether DATA_CHANGEUSER gets the administrator's number. Each
 * save runs its checks in a fixed order (input, server date and window, overlap count via
 * zaehle_ueberschneidungen, then the write through runOperation) and stops at the first refusal
 * with one message shown. All database work runs on transactions the editor only refers to.
 */
#include "BookingEdits.h"

#include "BookingNote.h"
#include "Funktionen.h"
#include "Messages.h"
#include "db/Connection.h"

#include <QRegularExpression>

namespace hx::evaluation {

namespace {

// Texts shown to the user by the checks below, either through Messages::show or as the failure
// message handed to runOperation.
const QString kOutsideChangeWindow = QStringLiteral(
    "Datum liegt außerhalb des zulässigen Bereiches!\r\nBitte wenden Sie sich an Ihren Administrator.");
const QString kOverlap = QStringLiteral("In diesem Zeitraum ist schon ein Eintrag vorhanden!");
const QString kFromNotBeforeTo = QStringLiteral("\"Zeit von\" muss kleiner als \"Zeit bis\" sein!");
const QString kServerDateUnknown = QStringLiteral("(Fehler 665) - Serverdatum kann nicht ermittelt werden!");
const QString kInvalidDay = QStringLiteral("(Fehler 213) ungültiges Datum");
const QString kNoProjectInsert = QStringLiteral("Bitte Projekt auswählen!");
const QString kNoProjectChange = QStringLiteral("Bitte erst Projekt auswählen.");
const QString kFromInvalid = QStringLiteral("\"Zeit von\" ist keine gültige Uhrzeit!");
const QString kToInvalid = QStringLiteral("\"Zeit bis\" ist keine gültige Uhrzeit!");
const QString kInsertOverlapFailed = QStringLiteral("(Fehler 672) Datensatz kann nicht geändert werden!");
const QString kChangeOverlapFailed = QStringLiteral("(Fehler 662) Datensatz kann nicht geändert werden!");
const QString kNewKeyFailed = QStringLiteral("(Fehler 699), Neue ID kann nicht ermittelt werden!");
const QString kNoProjectNr = QStringLiteral("(Fehler 210) Projektnummer wurde nicht gefunden!");
const QString kInsertFailed = QStringLiteral("(Fehler 212) Data-Eintrag kann nicht eingefügt werden!");
const QString kChangeNoProjectNr =
    QStringLiteral("Projektnummer konnte nicht ermittelt werden. Speichern nicht möglich");
const QString kChangeFailed = QStringLiteral("(Fehler 663) Datensatz kann nicht geändert werden!");
const QString kListFailed = QStringLiteral("Fehler(), Vorgang konnte nicht abgeschlossen werden!");

// False (with its message) unless both times are times of day.
bool validTimes(const QTime& from, const QTime& to) {
    // From is checked first, so when both fields are bad only the "Zeit von" message appears.
    if (!from.isValid()) {
        Messages::show(kFromInvalid);
        return false;
    }
    if (!to.isValid()) {
        Messages::show(kToInvalid);
        return false;
    }
    return true;
}

} // namespace

bool aenderung_erlaubt(const QDate& day, int changeDays, const QDate& serverDate) {
    // Unusable input refuses: an invalid server date, the zero date that ServerDate gives when it
    // has none, or an invalid day.
    if (!serverDate.isValid() || serverDate == zeroDate() || !day.isValid()) return false;
    // With changeDays 1 and server date D, day D-1 gives D and passes, while day D-2 gives D-1 and
    // is refused; changeDays 0 refuses even today.
    return changeDays != 0 && day.addDays(changeDays) >= serverDate;
}

QTime CutToMinute(const QTime& time) {
    // An invalid time passes through unchanged so the callers' validity checks still see it;
    // 09:15:42 becomes 09:15:00.
    return time.isValid() ? QTime(time.hour(), time.minute()) : time;
}

bool CheckDayField(const QString& text, const QDate& today) {
    // A field with no digit counts as empty and passes, so clearing the field is never refused.
    if (!text.contains(QRegularExpression(QStringLiteral("\\d")))) return true;
    const QDate day = ParseDateText(text);
    // daysTo is negative for future days, so only the lower bound applies: today minus 3000 days
    // passes, minus 3001 fails.
    if (day.isValid() && day.daysTo(today) <= 3000) return true;
    Messages::show(kInvalidDay);
    return false;
}

QTime ParseTimeText(const QString& text) {
    // Hours and minutes take one or two digits, seconds are optional, and surrounding blanks are
    // allowed.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return {};
    // A missing seconds group captures empty text, which toInt turns into 0, so "8:5" gives
    // 08:05:00; out-of-range parts such as "25:00" match but make the QTime invalid.
    return QTime(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

std::optional<int> zaehle_ueberschneidungen(db::Transaction& transaction, int userNr, const QDate& day,
                                            const QTime& from, const QTime& to, std::optional<int> ownDataNr,
                                            const QString& failureMessage) {
    int anzahl = 0;
    // When the statement fails, runOperation shows failureMessage and the count is discarded
    // through nullopt.
    const bool ok = runOperation(transaction, Failure::report(failureMessage), [&] {
        // The three branches catch an existing booking that contains the new start, contains the
        // new end, or lies inside the new span; only bookings starting on the same day are
        // compared.
        QString sql = QStringLiteral("select count(DATA_NR) as anzahl from DATA where DATA_DATE_VON = :var0 "
                                     "and ((DATA_ZEIT_VON <= :zeit_von and DATA_ZEIT_BIS >= :zeit_von) "
                                     "or (DATA_ZEIT_VON <= :zeit_bis and DATA_ZEIT_BIS >= :zeit_bis) "
                                     "or (DATA_ZEIT_VON >= :zeit_von and DATA_ZEIT_BIS <= :zeit_bis)) ");
        sql += ownDataNr ? QStringLiteral("and DATA_USER = :data_user and DATA_NR <> :old_data_nr")
                         : QStringLiteral("and DATA_USER = :data_user");
        db::Statement q(transaction, sql);
        q.set(0, day);
        // Shrinking the range by one second lets bookings touch: against 09:00-10:00, a new
        // 10:00-11:00 tests 10:00:01 and 10:59:59, no branch holds and the count is 0.
        q.set(QStringLiteral("zeit_von"), from.addSecs(1));
        q.set(QStringLiteral("zeit_bis"), to.addSecs(-1));
        q.set(QStringLiteral("data_user"), userNr);
        if (ownDataNr) q.set(QStringLiteral("old_data_nr"), *ownDataNr);
        // With no result row the count stays 0.
        if (q.open()) anzahl = q.field(QStringLiteral("anzahl")).toInt();
        q.close();
    });
    return ok ? std::optional<int>(anzahl) : std::nullopt;
}

bool buchung_loeschen(db::Transaction& transaction, int dataNr, const Failure& failure) {
    return runOperation(transaction, failure, [&] {
        // No window or ownership check is made here; the caller decides whether the booking may
        // go.
        db::Statement q(transaction, QStringLiteral("delete from DATA where DATA_NR =:DATA_NR_OLD"));
        q.set(QStringLiteral("DATA_NR_OLD"), dataNr);
        q.execute();
    });
}

BookingEditor::BookingEditor(EditVariant variant, db::Transaction* helpers, db::Transaction& edits,
                             db::Transaction& keys, db::Transaction& notes, int userNr, int changeDays,
                             int adminUserNr)
    : variant_(variant), helpers_(helpers), edits_(edits), keys_(keys), notes_(notes), userNr_(userNr),
      changeDays_(changeDays), adminUserNr_(adminUserNr) {}

// adminUserNr 0 is never written, since only the admin variant binds DATA_CHANGEUSER.
BookingEditor BookingEditor::forClient(const ClientTransactions& transactions, int userNr, int changeDays) {
    return BookingEditor(EditVariant::Client, &transactions.helpers, transactions.edits, transactions.keys,
                         transactions.notes, userNr, changeDays, 0);
}

BookingEditor BookingEditor::forAdmin(db::Transaction& transaction, int bookingUserNr, int adminUserNr) {
    // All three roles share the one transaction and helpers_ is null; changeDays 0 does no harm
    // because the admin variant never consults the window, and changeAllowed returns before
    // dereferencing helpers_.
    return BookingEditor(EditVariant::Admin, nullptr, transaction, transaction, transaction, bookingUserNr, 0,
                         adminUserNr);
}

std::vector<ProjectEntry> BookingEditor::combobox_projekte() const {
    std::vector<ProjectEntry> entries;
    runOperation(edits_, Failure::report(kListFailed), [&] {
        db::Statement q(edits_, QStringLiteral("select PROJ_NR, PROJ_NAME from USERPROJ "
                                               "join PROJ on PROJ_NR = USERPROJ_PROJ_NR "
                                               "where USERPROJ_USER_NR = :USERPROJ_USER_NR "
                                               "and PROJ_INACTIV = 'N' and PROJ_DELETED = 'N' "
                                               "order by PROJ_NAME"));
        q.set(QStringLiteral("USERPROJ_USER_NR"), userNr_);
        // open() reports whether a first row exists and next() moves on, so an empty result gives
        // no entries.
        for (bool row = q.open(); row; row = q.next())
            entries.push_back({q.field(QStringLiteral("PROJ_NR")).toInt(),
                               q.field(QStringLiteral("PROJ_NAME")).toString()});
        q.close();
    });
    return entries;
}

std::optional<QDate> BookingEditor::readServerDate() const {
    QDate date;
    // Failure is quiet here; an invalid date afterwards, from an error or an empty KONF, leads to
    // the single 665 message below.
    runOperation(edits_, Failure::quiet(), [&] {
        db::Statement q(edits_, QStringLiteral("select CURRENT_DATE from KONF"));
        if (q.open()) date = q.field(0).toDate();
        q.close();
    });
    if (date.isValid()) return date;
    Messages::show(kServerDateUnknown);
    return std::nullopt;
}

bool BookingEditor::changeAllowed(const QDate& day) const {
    if (variant_ == EditVariant::Admin) return true;
    // Reached only in the client variant, where forClient has set helpers_.
    const QDate serverDate = ServerDate(*helpers_);
    if (serverDate == zeroDate()) {
        Messages::show(kServerDateUnknown);
        return false;
    }
    if (aenderung_erlaubt(day, changeDays_, serverDate)) return true;
    Messages::show(kOutsideChangeWindow);
    return false;
}

std::optional<int> BookingEditor::auswert_einfuegen(const NewBooking& booking) const {
    if (!booking.projNr) {
        Messages::show(kNoProjectInsert);
        return std::nullopt;
    }
    if (!booking.day.isValid()) {
        Messages::show(kInvalidDay);
        return std::nullopt;
    }
    if (!validTimes(booking.from, booking.to)) return std::nullopt;
    // Seconds are dropped before comparing, so 09:15:10 to 09:15:50 becomes 09:15 to 09:15 and is
    // refused.
    const QTime from = CutToMinute(booking.from);
    const QTime to = CutToMinute(booking.to);
    if (from >= to) {
        Messages::show(kFromNotBeforeTo);
        return std::nullopt;
    }
    // The server date is read on edits_ in both variants, so the admin insert also stops without
    // one, though it skips the window.
    const std::optional<QDate> serverDate = readServerDate();
    if (!serverDate) return std::nullopt;
    if (variant_ == EditVariant::Client && !aenderung_erlaubt(booking.day, changeDays_, *serverDate)) {
        Messages::show(kOutsideChangeWindow);
        return std::nullopt;
    }

    // No ownDataNr: a new booking has no row of its own to leave out of the count.
    const std::optional<int> overlaps =
        zaehle_ueberschneidungen(edits_, userNr_, booking.day, from, to, std::nullopt, kInsertOverlapFailed);
    if (!overlaps) return std::nullopt;
    if (*overlaps > 0) {
        Messages::show(kOverlap);
        return std::nullopt;
    }

    int dataNr = 0;
    // The key is drawn from a generator on keys_ before the insert; a failure shows its cause and
    // nothing is written.
    if (!runOperation(keys_, Failure::reportWithCause(kNewKeyFailed), [&] {
            db::Statement q(keys_,
                            QStringLiteral("SELECT GEN_ID(Gen_USERPROJ_NR, 1) NextId FROM RDB$DATABASE"));
            q.open();
            dataNr = q.field(QStringLiteral("NextId")).toInt();
            q.close();
        }))
        return std::nullopt;
    // A chosen entry with number 0, which ProjectEntry gives for a project row that no longer
    // exists, is refused before anything is written.
    if (*booking.projNr == 0) {
        Messages::show(kNoProjectNr);
        return std::nullopt;
    }

    const bool admin = variant_ == EditVariant::Admin;
    const bool inserted = runOperation(edits_, Failure::reportWithCause(kInsertFailed), [&] {
        // Both statements write the same columns, and the admin one adds DATA_CHANGEUSER; the end
        // date is the start date, so a booking stays within one day, as the from-before-to check
        // requires.
        db::Statement q(
            edits_, admin ? QStringLiteral("insert into DATA (DATA_NR,DATA_USER, DATA_PROJ, DATA_STATUS, "
                                           "DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS, "
                                           "DATA_MANUELL, DATA_TEXT,DATA_CHANGEUSER) "
                                           "values(:val0, :val1, :val2, :DATA_STATUS, :DATE_VON, "
                                           ":TIME_VON, :DATE_bis, :TIME_bis, :DATA_MANUELL, :DATA_TEXT, "
                                           ":DATA_CHANGEUSER)")
                          : QStringLiteral("insert into DATA (DATA_NR,DATA_USER, DATA_PROJ, DATA_STATUS, "
                                           "DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS, "
                                           "DATA_MANUELL, DATA_TEXT) "
                                           "values(:val0, :val1, :val2, :DATA_STATUS, :DATE_VON, "
                                           ":TIME_VON, :DATE_bis, :TIME_bis, :DATA_MANUELL, :DATA_TEXT)"));
        q.set(0, dataNr);
        q.set(1, userNr_);
        q.set(2, *booking.projNr);
        q.set(QStringLiteral("DATA_STATUS"), 1);
        q.set(QStringLiteral("DATE_VON"), booking.day);
        q.set(QStringLiteral("TIME_VON"), from);
        q.set(QStringLiteral("DATE_bis"), booking.day);
        q.set(QStringLiteral("TIME_bis"), to);
        q.set(QStringLiteral("DATA_MANUELL"), QStringLiteral("I"));
        // The text is cut to kNoteLength characters, the same limit the note functions use.
        q.set(QStringLiteral("DATA_TEXT"), db::leftCharacters(booking.text, kNoteLength));
        if (admin) q.set(QStringLiteral("DATA_CHANGEUSER"), adminUserNr_);
        q.execute();
    });
    // dataNr is returned only when the insert ran without error.
    return inserted ? std::optional<int>(dataNr) : std::nullopt;
}

BookingEditor::ChangeOutcome BookingEditor::buchung_aendern(const BookingRef& booking, const QTime& from,
                                                            const QTime& to,
                                                            std::optional<int> projNr) const {
    // Unlike the insert, the times keep their seconds here.
    const bool admin = variant_ == EditVariant::Admin;
    if (!validTimes(from, to)) return ChangeOutcome::Refused;
    if (!(to > from)) {
        Messages::show(kFromNotBeforeTo);
        return ChangeOutcome::Refused;
    }
    // The client needs a chosen project; the admin variant ignores projNr, so nullopt is accepted
    // there.
    if (!admin && !projNr) {
        Messages::show(kNoProjectChange);
        return ChangeOutcome::Refused;
    }
    // The window is checked against the booking's stored day, which the change dialog cannot
    // alter.
    if (!changeAllowed(booking.day)) return ChangeOutcome::Refused;

    // Passing the booking's own DATA_NR keeps its old times from counting as an overlap with
    // itself.
    const std::optional<int> overlaps = zaehle_ueberschneidungen(edits_, userNr_, booking.day, from, to,
                                                                 booking.dataNr, kChangeOverlapFailed);
    if (!overlaps) return ChangeOutcome::Refused;
    if (*overlaps > 0) {
        Messages::show(kOverlap);
        return ChangeOutcome::Refused;
    }

    // projNr is known to hold a value here, because the client case returned above when it was
    // empty; Failed rather than Refused closes the dialog.
    if (!admin && *projNr == 0) {
        Messages::show(kChangeNoProjectNr);
        return ChangeOutcome::Failed;
    }
    int changed = 0;
    const bool saved = runOperation(edits_, Failure::reportWithCause(kChangeFailed), [&] {
        db::Statement q(
            edits_, admin ? QStringLiteral("update DATA set DATA_ZEIT_VON = :DATA_ZEIT_VON, DATA_ZEIT_BIS = "
                                           ":DATA_ZEIT_BIS, DATA_MANUELL = 'A',DATA_CHANGEUSER = "
                                           ":DATA_CHANGEUSER where DATA_NR = :OLD_DATA_NR")
                          : QStringLiteral("update DATA set DATA_ZEIT_VON = :DATA_ZEIT_VON, "
                                           "DATA_PROJ = :DATA_PROJ, DATA_ZEIT_BIS = :DATA_ZEIT_BIS, "
                                           "DATA_MANUELL = 'M' where DATA_NR = :OLD_DATA_NR"));
        q.set(QStringLiteral("DATA_ZEIT_VON"), from);
        q.set(QStringLiteral("DATA_ZEIT_BIS"), to);
        if (admin)
            q.set(QStringLiteral("DATA_CHANGEUSER"), adminUserNr_);
        else
            q.set(QStringLiteral("DATA_PROJ"), *projNr);
        q.set(QStringLiteral("OLD_DATA_NR"), booking.dataNr);
        q.execute();
        // rowsAffected tells whether the row still existed; 0 means it was deleted after the
        // opener's list was loaded.
        changed = q.rowsAffected();
    });
    if (!saved) return ChangeOutcome::Refused; // the dialog keeps the input
    if (changed == 0) {
        Messages::show(kBookingGone);
        return ChangeOutcome::Failed;
    }
    return ChangeOutcome::Saved;
}

} // namespace hx::evaluation
