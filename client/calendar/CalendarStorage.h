#pragma once

#include "CalendarModel.h"
#include "ClientDataModule.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <map>
#include <optional>
#include <set>
#include <vector>

// The calendar's appointments in the table SCHEDULE: loading the appointment window, the resources
// and every change written through at once, one row per statement, guarded by OBJ_VERSION.
namespace hx::calendar {

// The appointment window reaches this many days back from today.
constexpr int kAppointmentWindowDays = 730;

// The appointments that end after the moment (a series without a known end always), every stored
// column decoded. Runs on the given transaction, which the caller starts and ends.
std::vector<Appointment> LoadAppointmentWindow(db::Transaction& transaction, const QDateTime& from);

// ID and OBJ_VERSION of the rows of the same window: what a reload needs to find the rows that
// changed since the last one.
std::vector<std::pair<int, int>> LoadAppointmentVersions(db::Transaction& transaction, const QDateTime& from);
// The rows with the given IDs (those that still exist), decoded like the window's.
std::vector<Appointment> LoadAppointments(db::Transaction& transaction, const std::vector<int>& ids);

// The appointment window as the background loader keeps it between its runs: the first run, and
// the first of a new day's window, reads the rows whole. Later ones read the calendar's change
// counter (GEN_SCHEDULE_CHANGES, one read): while it stands still nothing more is read, and every
// tenth run checks the window's digest anyway (row count, sum of the versions, highest ID: every
// insert raises the highest ID, every update a version, every delete without an insert lowers the
// count), for a writer that ended before counting up after its commit. When the counter moved or
// the digest differs, the run reads ID and version of every row and whole rows only where the
// version differs from the copy (every change raises it), or the whole window when many differ.
class LoadedWindow {
public:
    // Runs without change counter between two digest checks.
    static constexpr int kDigestEvery = 10;
    // Up to this many changed rows are read one by one, more with the whole window.
    static constexpr std::size_t kRowByRow = 32;

    // The window from the moment on as it is stored now, by ID; runs on the caller's transaction.
    // The list stays valid until the next call.
    const std::vector<Appointment>& Reload(db::Transaction& transaction, const QDateTime& from);
    // Forgets the copy: the next run reads the window whole.
    void clear();

private:
    struct Digest {
        qint64 rows = -1, versions = 0, highestId = 0;
        bool operator==(const Digest&) const = default;
    };
    static Digest ReadDigest(db::Transaction& transaction, const QDateTime& from);
    // False when every row was as in the copy.
    bool ReloadChangedRows(db::Transaction& transaction, const QDateTime& from);

    QDateTime from_;
    qint64 changes_ = -1;
    int quietRuns_ = 0;
    Digest digest_;
    std::map<int, Appointment> rows_;
    std::vector<Appointment> list_; // rows_ in order, made anew only when they changed
};

// The calendar's change counter as it stands.
qint64 ReadScheduleChanges(db::Transaction& transaction);
// Counts up the change counter after a committed write (see LoadedWindow).
void CountScheduleChange(db::Transaction& transaction);

// Keeps the appointments that belong to a visible resource or to none, and the exception rows of
// the series kept.
std::vector<Appointment> VisibleAppointments(std::vector<Appointment> appointments,
                                             const std::set<int>& visibleResources);

// "3,7,12": the group numbers as the procedure of the group view takes them.
QString GroupNumberList(const QList<int>& groupNrs);

// The outcome of a change written through.
enum class WriteResult {
    Written,
    // Changed or deleted at another workstation since it was loaded: nothing was written, the
    // user was told and the appointments were reloaded.
    Refused,
};

// Shown when a change is refused because the row changed elsewhere.
QString ChangedElsewhereText();

class CalendarStorage {
public:
    // Works on the data module's calendar connection IBDatabase2, which must be connected.
    CalendarStorage(client::TDM1& dm, int userNr);

    int userNr() const { return userNr_; }

    // "SELECT GEN_ID(GEN_SCHUDLE_ID,1) ..." committed at once.
    int NextAppointmentId();

    // The users with the calendar right and the own private resource after the own row.
    std::vector<Resource> LoadCalendarResources();
    // The users of the groups the given groups see.
    std::set<int> UsersOfGroups(const QList<int>& groupNrs);
    // The users of the ticked groups, with the ticked entries of the user list added and the
    // unticked ones removed (user list: resource ID -> ticked). The result is kept as the visible
    // resources, together with the own number.
    std::set<int> ComputeVisibleResources(const QList<int>& tickedGroupNrs, const QMap<int, bool>& userList);
    const std::set<int>& visibleResources() const { return visible_; }
    void setVisibleResources(std::set<int> visible);

    // Loads the appointment window that starts at from (default: 00:00 of the day 730 days before
    // today) for the visible resources (all when none were computed) into the model.
    void Reload(const QDateTime& from = {});
    const std::vector<Appointment>& appointments() const { return appointments_; }
    const Appointment* find(int id) const;
    // Takes over a result of the background loader.
    void SwapInLoadedAppointments(std::vector<Appointment> loaded);

    // True when the row still has the version the appointment was loaded with.
    bool CheckAppointmentVersion(const Appointment& appointment);

    // Writes a new appointment: it gets the next ID (an exception row always its own, with its
    // series as parent), resources reduced to the own private one where it is among several.
    // Database errors roll back and are raised with the prefix "Termin kann nicht gespeichert
    // werden!". An exception row whose series changed elsewhere is refused.
    WriteResult Insert(Appointment& appointment);
    // Writes a changed appointment when the row still has its version.
    WriteResult Update(Appointment& appointment);
    // Deletes an appointment when the row still has its version; a series takes its exception rows
    // with it in the same transaction.
    WriteResult Delete(const Appointment& appointment);

    // Dismisses the logged-in user's reminders of the appointment (of a series: of its occurrences)
    // up to today, for every workstation: under a lock on the row, its stored reminder state is
    // read, the user's entry gets today's date and the row's version is raised, so that an older
    // copy elsewhere cannot write the state back. The other resources' entries stay as stored. The
    // copy in memory follows when it still had the stored version, else the appointments are
    // reloaded. Refused without a message when the row was deleted elsewhere (then reloaded).
    WriteResult DismissSharedReminder(const Appointment& appointment);

private:
    WriteResult refuse();
    void applyVisible();

    client::TDM1& dm_;
    int userNr_;
    db::Transaction IBTransactionCalendar; // reads: resources, groups, versions, appointments
    db::Transaction IBTransactionWrite;    // write-through, one change per transaction
    std::set<int> visible_;
    bool visibleComputed_ = false;
    QDateTime windowStart_;
    std::vector<Appointment> appointments_;
};

} // namespace hx::calendar
