#pragma once

#include "Operation.h"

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

// Shown when a booking to change or annotate was deleted elsewhere after it was loaded.
inline const QString kBookingGone =
    QStringLiteral("Die Buchung existiert nicht mehr!\r\nSie wurde inzwischen an anderer Stelle gelöscht.");

// Who edits bookings: the employee in the client (own bookings inside the change window, marks
// 'I' and 'M') or an administrator in the admin program (any user's bookings, no change window,
// mark 'A' and the administrator's number in DATA_CHANGEUSER).
enum class EditVariant { Client, Admin };

// One entry of the user's project list (USERPROJ). A project row that no longer exists gives
// number 0 and an empty name.
struct ProjectEntry {
    int projNr = 0;
    QString name;
};

// The booking a change is made for, as the opener's list shows it.
struct BookingRef {
    int dataNr = 0;
    QDate day; // DATA_DATE_VON
    QTime from;
    QTime to;
    int projNr = 0; // DATA_PROJ
    QString projectName;
};

// A booking made by hand. An invalid time stands for a field that holds no time of day.
struct NewBooking {
    std::optional<int> projNr; // none: no project chosen
    QDate day;
    QTime from;
    QTime to;
    QString text; // DATA_TEXT
};

// The change window: edits of the day are allowed when changeDays is not 0 and
// day + changeDays is not before the server date. 0 allows nothing, 1 today and yesterday, later
// days are always inside. An unknown server date (invalid or the zero date) allows nothing.
bool aenderung_erlaubt(const QDate& day, int changeDays, const QDate& serverDate);

// The time of day without its seconds.
QTime CutToMinute(const QTime& time);
// The client's check of the typed day when its field is left: a field without digits passes; a
// text that is no date or a day more than 3000 days before today shows message 213 and gives false.
bool CheckDayField(const QString& text, const QDate& today);
// A typed time "HH:mm" or "HH:mm:ss"; invalid when it is no time of day ("25:00", "12:61").
QTime ParseTimeText(const QString& text);

// Number of the user's other bookings that start on the day and overlap from..to. The server
// tests from + 1 s and to - 1 s, so bookings may touch. ownDataNr leaves the booking being changed
// out. Runs on the given transaction; a failure shows failureMessage and gives nullopt.
std::optional<int> zaehle_ueberschneidungen(db::Transaction& transaction, int userNr, const QDate& day,
                                            const QTime& from, const QTime& to, std::optional<int> ownDataNr,
                                            const QString& failureMessage);

// Deletes one booking (no change window) on the given transaction, in the client IBTransaction1.
bool buchung_loeschen(db::Transaction& transaction, int dataNr,
                      const Failure& failure = Failure::report(
                          QStringLiteral("(Fehler 211) Data-Eintrag kann nicht gelesen werden!")));

// Inserts and changes bookings of one user by hand, with every check and message of the insert
// and change dialogs. Holds references to the transactions it uses; cheap to copy.
class BookingEditor {
public:
    // The client's transactions: project list, insert and change run on edits (IBTrans1), new
    // keys on keys (IBTransMain), notes on notes (IBTransaction1), the server date (ServerDate) on
    // helpers (IBTrans_Funktionen).
    struct ClientTransactions {
        db::Transaction& edits;
        db::Transaction& keys;
        db::Transaction& notes;
        db::Transaction& helpers;
    };
    // The client: the logged-in user's own bookings.
    static BookingEditor forClient(const ClientTransactions& transactions, int userNr, int changeDays);
    // The admin program: bookings of bookingUserNr, recorded as changed by adminUserNr. Everything
    // runs on the transaction given, the admin main window's IBTransaction1.
    static BookingEditor forAdmin(db::Transaction& transaction, int bookingUserNr, int adminUserNr);

    EditVariant variant() const { return variant_; }
    int userNr() const { return userNr_; }
    // The transaction of the note dialog: the client's IBTransaction1, the admin transaction.
    db::Transaction& noteTransaction() const { return notes_; }

    // The user's live projects (neither inactive nor deleted) by name. A failure shows "Fehler(), Vorgang
    // konnte nicht abgeschlossen werden!" and gives none.
    std::vector<ProjectEntry> combobox_projekte() const;

    // Whether the client user may edit bookings of the day by the server date (ServerDate); when
    // not, the change-window message or, with no server date, message 665 is shown. Always true in
    // the admin variant.
    bool changeAllowed(const QDate& day) const;

    // The save of the insert dialog: project chosen, valid times cut to whole minutes with from
    // before to, server date, change window (client), overlap, new key, insert with mark 'I'.
    // The new DATA_NR, or nullopt when refused or failed (message shown, nothing written).
    std::optional<int> auswert_einfuegen(const NewBooking& booking) const;

    enum class ChangeOutcome {
        Refused, // a check or the database refused it (message shown); the dialog stays open
        Saved,
        Failed, // the booking is gone or has no project number (message shown); the dialog closes
    };
    // The save of the change dialog: new times (seconds kept) and, in the client, the project
    // chosen (nullopt: none). The admin variant keeps the project and marks the row 'A'.
    ChangeOutcome buchung_aendern(const BookingRef& booking, const QTime& from, const QTime& to,
                                  std::optional<int> projNr) const;

private:
    BookingEditor(EditVariant variant, db::Transaction* helpers, db::Transaction& edits,
                  db::Transaction& keys, db::Transaction& notes, int userNr, int changeDays, int adminUserNr);
    std::optional<QDate> readServerDate() const;

    EditVariant variant_;
    db::Transaction* helpers_; // the client's, for the server date
    db::Transaction& edits_;
    db::Transaction& keys_;
    db::Transaction& notes_;
    int userNr_;
    int changeDays_;
    int adminUserNr_;
};

} // namespace hx::evaluation
