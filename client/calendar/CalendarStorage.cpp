/*
 * Reads and writes the SCHEDULE table on the calendar connection and keeps the loaded appointments
 * in memory. Rows are turned into Appointment structs by one decoder, and written back through one
 * binder that serves both INSERT and UPDATE. LoadedWindow avoids rereading the whole window on
 * every run: it checks a change counter first, then a digest, then row versions, and reads whole
 * rows only at the end. CalendarStorage reads through IBTransactionCalendar and writes through
 * IBTransactionWrite. Every write is guarded by OBJ_VERSION in its WHERE clause; a write that
 * finds the row changed rolls back, warns the user and reloads the window before the caller sees
 * Refused.
 */
#include "CalendarStorage.h"

#include "Clock.h"
#include "Messages.h"
#include "Operation.h"
#include "Recurrence.h"
#include "Reminders.h"
#include "db/DbError.h"

#include <QStringList>
#include <algorithm>

namespace hx::calendar {

namespace {

// Message prefixes handed to Failure::raise: the first for reads, the second for inserts, updates
// and reminder dismissals, the third for deletes. Each ends in two CR LF pairs.
const QString kReadFailed = QStringLiteral("Kalender kann nicht gelesen werden!\r\n\r\n");
const QString kWriteFailed = QStringLiteral("Termin kann nicht gespeichert werden!\r\n\r\n");
const QString kDeleteFailed = QStringLiteral("Termin kann nicht gelöscht werden!\r\n\r\n");

// NULL becomes nullopt, so optional fields stay empty instead of turning into 0.
std::optional<int> OptionalInt(const db::Value& value) {
    if (value.isNull()) return std::nullopt;
    return value.toInt();
}

// Decodes the statement's current row by column name. The hex columns go through DecodeHex and
// then the codec. NULL in LABELCOLOR, OPTIONS or STATE yields the same defaults a new Appointment
// has; for example, OPTIONS NULL gives EnabledOption|ReminderOption = 6.
Appointment FromRow(const db::Statement& q) {
    auto f = [&](const char* name) { return q.field(QString::fromLatin1(name)); };
    Appointment a;
    a.id = OptionalInt(f("ID"));
    a.parentId = OptionalInt(f("PARENTID"));
    const int type = f("EVENTTYPE").toInt();
    // A value that is not a stored event type, such as 2 (Occurrence) or an unknown number, is
    // read as a plain appointment.
    a.type = IsStoredEventType(type) ? EventType(type) : EventType::Plain;
    a.start = f("START").toDateTime();
    a.finish = f("FINISH").toDateTime();
    a.actualStart = f("ACTUALSTART").toDateTime();
    a.actualFinish = f("ACTUALFINISH").toDateTime();
    a.caption = f("CAPTION").toString();
    a.location = f("LOCATION").toString();
    a.message = f("MESSAGE").toString();
    a.recurrenceIndex = OptionalInt(f("RECURRENCEINDEX"));
    a.recurrence = DecodeRecurrenceInfo(DecodeHex(f("RECURRENCEINFO").toString()));
    a.resources = DecodeResourceIds(DecodeHex(f("RESOURCEID").toString()));
    a.reminderResources = DecodeReminderResources(DecodeHex(f("REMINDERRESOURCES").toString()));
    a.reminderDate = f("REMINDERDATE").toDateTime();
    a.reminderMinutes = OptionalInt(f("REMINDERMINUTES"));
    // value_or keeps a NULL LABELCOLOR on the "no label" marker rather than turning it into colour
    // 0.
    a.labelColor = OptionalInt(f("LABELCOLOR")).value_or(NoLabelColor);
    a.options = OptionalInt(f("OPTIONS")).value_or(DefaultOptions);
    a.state = StateFromValue(OptionalInt(f("STATE")).value_or(int(AppointmentState::Busy)));
    a.userId = OptionalInt(f("USERID"));
    a.objVersion = OptionalInt(f("OBJ_VERSION"));
    return a;
}

// Every column but ID and OBJ_VERSION.
void BindColumns(db::Statement& q, const Appointment& a) {
    // ID and OBJ_VERSION stay out of this binder: Insert binds ID itself and writes version 1
    // literally, while Update uses both in its WHERE clause and raises the version in SQL.
    q.set(QStringLiteral("PARENTID"), a.parentId);
    q.set(QStringLiteral("EVENTTYPE"), int(a.type));
    q.set(QStringLiteral("START"), a.start);
    q.set(QStringLiteral("FINISH"), a.finish);
    q.set(QStringLiteral("CAPTION"), a.caption);
    q.set(QStringLiteral("RECURRENCEINDEX"), a.recurrenceIndex);
    // An appointment without a rule is stored as the hex of an empty byte array.
    q.set(QStringLiteral("RECURRENCEINFO"),
          EncodeHex(a.recurrence ? EncodeRecurrenceInfo(*a.recurrence) : QByteArray()));
    q.set(QStringLiteral("RESOURCEID"), EncodeHex(EncodeResourceIds(a.resources)));
    q.set(QStringLiteral("LOCATION"), a.location);
    q.set(QStringLiteral("REMINDERDATE"), a.reminderDate);
    q.set(QStringLiteral("REMINDERMINUTES"), a.reminderMinutes);
    q.set(QStringLiteral("LABELCOLOR"), a.labelColor);
    q.set(QStringLiteral("ACTUALSTART"), a.actualStart);
    q.set(QStringLiteral("ACTUALFINISH"), a.actualFinish);
    q.set(QStringLiteral("REMINDERRESOURCES"), EncodeHex(EncodeReminderResources(a.reminderResources)));
    q.set(QStringLiteral("OPTIONS"), a.options);
    q.set(QStringLiteral("MESSAGE"), a.message);
    q.set(QStringLiteral("STATE"), int(a.state));
    q.set(QStringLiteral("USERID"), a.userId);
}

// A row another transaction holds or changed since this one began.
bool IsConcurrentChange(const db::DbError& e) {
    // These three codes mean the row is locked or was changed by another transaction.
    // RunGuardedWrite treats them as a refusal, not as a failure.
    return e.hasCode(db::kUpdateConflict) || e.hasCode(db::kDeadlock) || e.hasCode(db::kLockConflict);
}

// Runs a write whose body returns false when the row is no longer as loaded; then nothing of it is
// kept. True when written.
template <class Body> bool RunGuardedWrite(db::Transaction& transaction, const QString& prefix, Body&& body) {
    // Any other DbError is rethrown to runOperation, which raises it with the prefix. Both a body
    // that returns false and a concurrent-change error end in an explicit rollback.
    bool written = false;
    runOperation(transaction, Failure::raise(prefix), [&] {
        try {
            written = body();
        } catch (const db::DbError& e) {
            if (!IsConcurrentChange(e)) throw;
            written = false;
        }
        // Rolling back here discards what the body already did, for example the series lock taken
        // before the insert.
        if (!written) transaction.rollback();
    });
    // The counter is raised only after a successful write, so readers in LoadedWindow notice it.
    if (written) CountScheduleChange(transaction);
    return written;
}

// An exception row takes what it leaves empty from its series; options, label colour and the
// series' rule always.
void TakeOverFromSeries(Appointment& a, const Appointment& series) {
    // Text fields and reminderMinutes come from the series only when the exception leaves them
    // empty. OPTIONS and LABELCOLOR are always overwritten, so an exception row always has the
    // series' all-day and reminder bits. The rule is copied only when the series has one.
    if (a.caption.isEmpty()) a.caption = series.caption;
    if (a.location.isEmpty()) a.location = series.location;
    if (a.message.isEmpty()) a.message = series.message;
    if (!a.reminderMinutes) a.reminderMinutes = series.reminderMinutes;
    a.options = series.options;
    a.labelColor = series.labelColor;
    if (series.recurrence) a.recurrence = series.recurrence;
}

} // namespace

// A row is in the window when its actual finish lies after :DAT, or when it has no actual finish
// and its finish lies after :DAT, or when it is a series (EVENTTYPE 1) with no actual finish. The
// window queries in this file all share this text, so their rows, versions and digest describe the
// same set.
static const QString kWindowCondition = QStringLiteral("WHERE a.ACTUALFINISH > :DAT "
                                                       "OR (a.FINISH > :DAT AND a.ACTUALFINISH IS NULL) "
                                                       "OR (a.EVENTTYPE = 1 AND a.ACTUALFINISH IS NULL)");

// The caller owns the transaction, so this function neither starts nor commits it.
std::vector<Appointment> LoadAppointmentWindow(db::Transaction& transaction, const QDateTime& from) {
    db::Statement q(transaction, QStringLiteral("SELECT a.* FROM SCHEDULE a ") + kWindowCondition);
    q.set(QStringLiteral("DAT"), from);
    std::vector<Appointment> rows;
    for (q.open(); !q.eof(); q.next())
        rows.push_back(FromRow(q));
    q.close();
    return rows;
}

std::vector<std::pair<int, int>> LoadAppointmentVersions(db::Transaction& transaction,
                                                         const QDateTime& from) {
    db::Statement q(transaction,
                    QStringLiteral("SELECT a.ID, a.OBJ_VERSION FROM SCHEDULE a ") + kWindowCondition);
    q.set(QStringLiteral("DAT"), from);
    std::vector<std::pair<int, int>> versions;
    for (q.open(); !q.eof(); q.next())
        versions.emplace_back(q.field(0).toInt(), OptionalInt(q.field(1)).value_or(0));
    q.close();
    return versions;
}

std::vector<Appointment> LoadAppointments(db::Transaction& transaction, const std::vector<int>& ids) {
    // One statement is rebound per ID. An ID that no longer exists adds nothing, because a row is
    // taken only when open reports one.
    db::Statement q(transaction, QStringLiteral("SELECT a.* FROM SCHEDULE a WHERE a.ID = :ID"));
    std::vector<Appointment> rows;
    for (int id : ids) {
        q.set(QStringLiteral("ID"), id);
        if (q.open()) rows.push_back(FromRow(q));
        q.close();
    }
    return rows;
}

LoadedWindow::Digest LoadedWindow::ReadDigest(db::Transaction& transaction, const QDateTime& from) {
    // A single query for row count, version sum and highest ID. For example, three rows with
    // versions 1, 2 and 1 and IDs up to 57 give {3, 4, 57}; updating one of them raises the sum to
    // 5.
    db::Statement q(
        transaction,
        QStringLiteral("SELECT COUNT(*), SUM(COALESCE(a.OBJ_VERSION, 0)), MAX(a.ID) FROM SCHEDULE a ") +
            kWindowCondition);
    q.set(QStringLiteral("DAT"), from);
    q.open();
    const Digest digest{q.field(0).toInt64(), q.field(1).toInt64(), q.field(2).toInt64()};
    q.close();
    return digest;
}

qint64 ReadScheduleChanges(db::Transaction& transaction) {
    // GEN_ID with increment 0 returns the generator's current value without moving it.
    db::Statement q(transaction, QStringLiteral("SELECT GEN_ID(GEN_SCHEDULE_CHANGES, 0) FROM RDB$DATABASE"));
    q.open();
    const qint64 changes = q.field(0).toInt64();
    q.close();
    return changes;
}

void CountScheduleChange(db::Transaction& transaction) {
    // Increment 1 records one change. Failure::quiet keeps a failed count from reporting an
    // already committed write as failed; such a miss is caught by the periodic digest check.
    runOperation(transaction, Failure::quiet(), [&] {
        db::Statement q(transaction,
                        QStringLiteral("SELECT GEN_ID(GEN_SCHEDULE_CHANGES, 1) FROM RDB$DATABASE"));
        q.open();
        q.close();
    });
}

bool LoadedWindow::ReloadChangedRows(db::Transaction& transaction, const QDateTime& from) {
    // The map is keyed by ID, so lookups against rows_ are by ID as well.
    std::map<int, int> stored;
    for (const auto& [id, version] : LoadAppointmentVersions(transaction, from))
        stored.emplace(id, version);
    const std::size_t before = rows_.size();
    // Drops the rows of the copy that are no longer in the stored window (deleted, or now ending
    // before the moment).
    std::erase_if(rows_, [&](const auto& row) { return !stored.count(row.first); });
    std::vector<int> changed;
    for (const auto& [id, version] : stored) {
        const auto it = rows_.find(id);
        // A row counts as changed when it is new to the copy or its version differs; a missing
        // version counts as 0 on both sides.
        if (it == rows_.end() || it->second.objVersion.value_or(0) != version) changed.push_back(id);
    }
    // Above 32 changed rows, the whole window is read once instead, and the result counts as
    // changed without comparing anything further.
    if (changed.size() > kRowByRow) {
        // Many changed rows come quicker with the whole window than one by one.
        rows_.clear();
        for (Appointment& a : LoadAppointmentWindow(transaction, from))
            rows_.emplace(*a.id, std::move(a));
        return true;
    }
    // Changed rows are erased first, so a row deleted between the version read and the row read
    // does not stay behind with old content.
    for (int id : changed)
        rows_.erase(id);
    for (Appointment& a : LoadAppointments(transaction, changed))
        rows_.insert_or_assign(*a.id, std::move(a));
    // True also when only deletions happened: for example, five copied rows of which four are
    // still stored leave changed empty but shrink the map from 5 to 4.
    return !changed.empty() || rows_.size() != before;
}

const std::vector<Appointment>& LoadedWindow::Reload(db::Transaction& transaction, const QDateTime& from) {
    // Counter and digest are read before the rows: a change committed in between makes the next
    // run's differ.
    const qint64 changes = ReadScheduleChanges(transaction);
    bool changed = false;
    // A new window start rereads everything and restarts the count of quiet runs.
    if (from != from_) {
        digest_ = ReadDigest(transaction, from);
        rows_.clear();
        for (Appointment& a : LoadAppointmentWindow(transaction, from))
            rows_.emplace(*a.id, std::move(a));
        from_ = from;
        quietRuns_ = 0;
        changed = true;
    } else if (changes != changes_ || ++quietRuns_ >= kDigestEvery) {
        const Digest digest = ReadDigest(transaction, from);
        // An unchanged digest reads nothing further, even when the counter moved, for example
        // through a write outside this window.
        if (digest != digest_) changed = ReloadChangedRows(transaction, from);
        digest_ = digest;
        quietRuns_ = 0;
    }
    // The counter is stored even when nothing was reloaded, so the next run compares against this
    // value.
    changes_ = changes;
    // list_ is rebuilt only after a change, so on quiet runs the returned vector keeps its
    // previous content. It is in ID order because rows_ is a std::map.
    if (changed) {
        list_.clear();
        list_.reserve(rows_.size());
        for (const auto& row : rows_)
            list_.push_back(row.second);
    }
    return list_;
}

// An invalid from_ differs from any valid start, so the next Reload takes the full-read branch;
// the default digest has rows = -1, which no real count equals.
void LoadedWindow::clear() {
    from_ = QDateTime();
    changes_ = -1;
    quietRuns_ = 0;
    digest_ = {};
    rows_.clear();
    list_.clear();
}

// Two passes. First the visible series are collected; then each exception row is kept only when
// its series was kept, whatever its own resources are. A row with no resources counts as visible.
std::vector<Appointment> VisibleAppointments(std::vector<Appointment> appointments,
                                             const std::set<int>& visibleResources) {
    auto visible = [&](const Appointment& a) {
        return a.resources.isEmpty() || std::any_of(a.resources.begin(), a.resources.end(),
                                                    [&](int id) { return visibleResources.count(id) > 0; });
    };
    std::set<int> keptSeries;
    for (const auto& a : appointments)
        if (a.type == EventType::Series && a.id && visible(a)) keptSeries.insert(*a.id);
    std::erase_if(appointments, [&](const Appointment& a) {
        if (a.isException()) return !a.parentId || keptSeries.count(*a.parentId) == 0;
        return !visible(a);
    });
    return appointments;
}

// An empty list yields an empty string.
QString GroupNumberList(const QList<int>& groupNrs) {
    QStringList parts;
    for (int nr : groupNrs)
        parts << QString::number(nr);
    return parts.join(u',');
}

QString ChangedElsewhereText() {
    return QStringLiteral(
        "Der Termin wurde inzwischen an einem anderen Arbeitsplatz geändert oder gelöscht.\r\n"
        "Ihre Änderung wurde nicht gespeichert, der Kalender wird neu geladen.");
}

// Both transactions use IBDatabase2 with read-committed, wait parameters; reads and writes never
// share one.
CalendarStorage::CalendarStorage(client::TDM1& dm, int userNr)
    : dm_(dm), userNr_(userNr),
      IBTransactionCalendar(dm.IBDatabase2, db::TransactionParams::readCommittedWait(),
                            "IBTransactionCalendar"),
      IBTransactionWrite(dm.IBDatabase2, db::TransactionParams::readCommittedWait(), "IBTransactionWrite") {}

// The ID is taken from a database generator. Firebird generators are not rolled back, so an ID
// stays used even when the insert is later refused.
int CalendarStorage::NextAppointmentId() {
    int id = 0;
    runOperation(IBTransactionCalendar, Failure::raise(kWriteFailed), [&] {
        db::Statement q(IBTransactionCalendar,
                        QStringLiteral("SELECT GEN_ID(GEN_SCHUDLE_ID,1)  FROM RDB$DATABASE"));
        q.open();
        id = q.field(0).toInt();
        q.close();
    });
    return id;
}

// A colour from USERCOLORS wins over the one in USERS. Only users that are not deleted, not
// disabled and have the planner flag are read, ordered by upper-case name. A NULL colour stays
// empty, which means the system colours.
std::vector<Resource> CalendarStorage::LoadCalendarResources() {
    std::vector<CalendarUser> users;
    runOperation(IBTransactionCalendar, Failure::raise(kReadFailed), [&] {
        db::Statement q(
            IBTransactionCalendar,
            QStringLiteral(
                "SELECT a.USER_NR, a.USER_NAME, a.USER_NAME_FULL, iif(c.USER_COLOR is null, a.USER_COLOR, "
                "c.USER_COLOR) AS USER_COLOR,"
                "iif(c.USER_COLORTEXT is null, a.USER_COLORTEXT, c.USER_COLORTEXT) AS USER_COLORTEXT "
                "FROM USERS a "
                "LEFT JOIN USERCOLORS c ON a.USER_NR = c.USER_NR "
                "WHERE a.USER_DELETED = 'N' and a.USER_DISABLED = 'N' and a.USER_L_TERMINPLANER = 'Y' "
                "ORDER BY Upper(a.USER_NAME) ASC"));
        for (q.open(); !q.eof(); q.next())
            users.push_back({q.field(QStringLiteral("USER_NR")).toInt(),
                             q.field(QStringLiteral("USER_NAME")).toString(),
                             OptionalInt(q.field(QStringLiteral("USER_COLOR"))),
                             OptionalInt(q.field(QStringLiteral("USER_COLORTEXT")))});
        q.close();
    });
    return BuildResources(users, userNr_);
}

// The procedure takes all group numbers at once as one comma-separated string.
std::set<int> CalendarStorage::UsersOfGroups(const QList<int>& groupNrs) {
    std::set<int> users;
    runOperation(IBTransactionCalendar, Failure::raise(kReadFailed), [&] {
        db::Statement q(IBTransactionCalendar, QStringLiteral("SELECT * FROM prozSHOWUSERS_GROUPS(:NRS)"));
        q.set(QStringLiteral("NRS"), GroupNumberList(groupNrs));
        for (q.open(); !q.eof(); q.next())
            users.insert(q.field(QStringLiteral("USER_NR")).toInt());
        q.close();
    });
    return users;
}

// Entries of the user list override group membership in both directions. For example, groups
// giving {3,7} and a list {7:false, 9:true} return {3,9}. The stored visible set additionally
// contains the own number, which the returned set does not.
std::set<int> CalendarStorage::ComputeVisibleResources(const QList<int>& tickedGroupNrs,
                                                       const QMap<int, bool>& userList) {
    std::set<int> shown = UsersOfGroups(tickedGroupNrs);
    for (auto it = userList.begin(); it != userList.end(); ++it) {
        if (it.value())
            shown.insert(it.key());
        else
            shown.erase(it.key());
    }
    std::set<int> visible = shown;
    visible.insert(userNr_);
    setVisibleResources(std::move(visible));
    return shown;
}

// From now on, Reload and SwapInLoadedAppointments filter by this set.
void CalendarStorage::setVisibleResources(std::set<int> visible) {
    visible_ = std::move(visible);
    visibleComputed_ = true;
}

// The window start is kept between calls. An invalid argument reuses it, and only the very first
// call without a start falls back to midnight kAppointmentWindowDays days ago.
void CalendarStorage::Reload(const QDateTime& from) {
    if (from.isValid())
        windowStart_ = from;
    else if (!windowStart_.isValid())
        windowStart_ = QDateTime(QDate::currentDate().addDays(-kAppointmentWindowDays), QTime(0, 0));
    std::vector<Appointment> loaded;
    runOperation(IBTransactionCalendar, Failure::raise(kReadFailed),
                 [&] { loaded = LoadAppointmentWindow(IBTransactionCalendar, windowStart_); });
    SwapInLoadedAppointments(std::move(loaded));
}

void CalendarStorage::SwapInLoadedAppointments(std::vector<Appointment> loaded) {
    // Until a visible set has been computed or set, every loaded appointment is kept.
    appointments_ = visibleComputed_ ? VisibleAppointments(std::move(loaded), visible_) : std::move(loaded);
}

// Linear search by ID. The pointer stays valid only until appointments_ is next changed or
// replaced.
const Appointment* CalendarStorage::find(int id) const {
    for (const auto& a : appointments_)
        if (a.id == id) return &a;
    return nullptr;
}

// False without an ID or a version. A row deleted elsewhere leaves stored empty, and a NULL
// OBJ_VERSION does too, so both compare unequal to the appointment's version.
bool CalendarStorage::CheckAppointmentVersion(const Appointment& appointment) {
    if (!appointment.id || !appointment.objVersion) return false;
    std::optional<int> stored;
    runOperation(IBTransactionCalendar, Failure::raise(kReadFailed), [&] {
        db::Statement q(IBTransactionCalendar,
                        QStringLiteral("SELECT OBJ_VERSION FROM SCHEDULE WHERE ID = :ID"));
        q.set(QStringLiteral("ID"), *appointment.id);
        if (q.open()) stored = OptionalInt(q.field(0));
        q.close();
    });
    return stored == appointment.objVersion;
}

// Warns, then reloads the window from the kept start, so the model shows the stored state.
WriteResult CalendarStorage::refuse() {
    Messages::warn(ChangedElsewhereText());
    Reload();
    return WriteResult::Refused;
}

// Works on a copy. The caller's appointment and appointments_ receive the row only after the write
// has committed.
WriteResult CalendarStorage::Insert(Appointment& appointment) {
    Appointment row = appointment;
    const Appointment* series = nullptr;
    if (row.isException()) {
        series = row.parentId ? find(*row.parentId) : nullptr;
        // An exception whose series is not loaded, or was loaded without a version, cannot be
        // guarded and is refused.
        if (!series || !series->objVersion) return refuse();
        TakeOverFromSeries(row, *series);
        row.id.reset(); // a row of its own, never the series' ID
    }
    // Whether the resources were reduced is ignored here; only the reduced list is written.
    ReduceToPrivateResource(row.resources, userNr_);
    SetActualRange(row);
    row.userId = userNr_;
    // An ID the caller already set is kept; otherwise the generator supplies one.
    if (!row.id) row.id = NextAppointmentId();
    const bool written = RunGuardedWrite(IBTransactionWrite, kWriteFailed, [&] {
        // The no-op UPDATE locks the series row in this transaction and matches only when the
        // series still has the loaded version. Zero rows mean the series changed elsewhere.
        if (series) {
            // holds the series row and confirms its version until this row is committed
            db::Statement lock(IBTransactionWrite,
                               QStringLiteral("UPDATE SCHEDULE SET OBJ_VERSION = OBJ_VERSION "
                                              "WHERE ID = :ID and OBJ_VERSION = :OLD_OBJ_VERSION"));
            lock.set(QStringLiteral("ID"), *series->id);
            lock.set(QStringLiteral("OLD_OBJ_VERSION"), *series->objVersion);
            lock.execute();
            if (lock.rowsAffected() == 0) return false;
        }
        db::Statement q(
            IBTransactionWrite,
            QStringLiteral(
                "INSERT INTO SCHEDULE (ID, PARENTID, EVENTTYPE, \"START\", FINISH, CAPTION, "
                "RECURRENCEINDEX,RECURRENCEINFO, RESOURCEID, LOCATION, REMINDERDATE, REMINDERMINUTES, "
                "LABELCOLOR, ACTUALSTART, ACTUALFINISH,"
                "REMINDERRESOURCES, OPTIONS, \"MESSAGE\", STATE, USERID, OBJ_VERSION)"
                " VALUES (:ID,:PARENTID,:EVENTTYPE,:START, :FINISH,:CAPTION,:RECURRENCEINDEX,"
                ":RECURRENCEINFO,:RESOURCEID,:LOCATION,:REMINDERDATE,:REMINDERMINUTES,:LABELCOLOR,"
                ":ACTUALSTART,:ACTUALFINISH,:REMINDERRESOURCES,:OPTIONS,:MESSAGE,:STATE,:USERID, 1)"));
        // The new row starts at OBJ_VERSION 1, which the copy mirrors after the commit.
        q.set(QStringLiteral("ID"), *row.id);
        BindColumns(q, row);
        q.execute();
        return true;
    });
    if (!written) return refuse();
    row.objVersion = 1;
    appointment = row;
    // The new row is appended without the visibility filter, so it shows even for resources not
    // currently visible.
    appointments_.push_back(row);
    return WriteResult::Written;
}

WriteResult CalendarStorage::Update(Appointment& appointment) {
    // Without ID and version the WHERE clause cannot match, so the appointment is refused before
    // any write.
    if (!appointment.id || !appointment.objVersion) return refuse();
    Appointment row = appointment;
    ReduceToPrivateResource(row.resources, userNr_);
    SetActualRange(row);
    row.userId = userNr_;
    // Zero affected rows means the version moved or the row is gone. For example, loaded version 4
    // matches only while the row still holds 4, and then sets 5.
    const bool written = RunGuardedWrite(IBTransactionWrite, kWriteFailed, [&] {
        db::Statement q(
            IBTransactionWrite,
            QStringLiteral("UPDATE SCHEDULE SET PARENTID = :PARENTID, EVENTTYPE = :EVENTTYPE, "
                           "\"START\" = :START, FINISH = :FINISH, CAPTION = :CAPTION, "
                           "RECURRENCEINDEX = :RECURRENCEINDEX, RECURRENCEINFO = :RECURRENCEINFO, "
                           "RESOURCEID = :RESOURCEID, LOCATION = :LOCATION, REMINDERDATE = "
                           ":REMINDERDATE, REMINDERMINUTES = :REMINDERMINUTES, LABELCOLOR = "
                           ":LABELCOLOR, ACTUALSTART = :ACTUALSTART, ACTUALFINISH = :ACTUALFINISH, "
                           "REMINDERRESOURCES = :REMINDERRESOURCES, OPTIONS = :OPTIONS, "
                           "\"MESSAGE\" = :MESSAGE, STATE = :STATE, USERID = :USERID, "
                           "OBJ_VERSION = OBJ_VERSION +1 "
                           "WHERE ID = :ID and OBJ_VERSION = :OLD_OBJ_VERSION"));
        q.set(QStringLiteral("ID"), *row.id);
        q.set(QStringLiteral("OLD_OBJ_VERSION"), *row.objVersion);
        BindColumns(q, row);
        q.execute();
        return q.rowsAffected() > 0;
    });
    if (!written) return refuse();
    // The copy mirrors the database's OBJ_VERSION + 1, so the next Update guards with the new
    // version.
    row.objVersion = *row.objVersion + 1;
    appointment = row;
    for (auto& a : appointments_)
        if (a.id == row.id) a = row;
    return WriteResult::Written;
}

WriteResult CalendarStorage::Delete(const Appointment& appointment) {
    if (!appointment.id || !appointment.objVersion) return refuse();
    const int id = *appointment.id;
    // Only the series row itself is checked against its version; its exception rows are deleted by
    // PARENTID without a version check, in the same transaction.
    const bool written = RunGuardedWrite(IBTransactionWrite, kDeleteFailed, [&] {
        db::Statement q(
            IBTransactionWrite,
            QStringLiteral("DELETE FROM SCHEDULE WHERE ID = :ID and OBJ_VERSION = :OLD_OBJ_VERSION"));
        q.set(QStringLiteral("ID"), id);
        q.set(QStringLiteral("OLD_OBJ_VERSION"), *appointment.objVersion);
        q.execute();
        if (q.rowsAffected() == 0) return false;
        if (appointment.type == EventType::Series) {
            db::Statement exceptions(IBTransactionWrite,
                                     QStringLiteral("DELETE FROM SCHEDULE WHERE PARENTID = :ID"));
            exceptions.set(QStringLiteral("ID"), id);
            exceptions.execute();
        }
        return true;
    });
    if (!written) return refuse();
    // In memory, the row and every row whose parent it was are removed, matching the delete of the
    // exception rows.
    std::erase_if(appointments_, [&](const Appointment& a) { return a.id == id || a.parentId == id; });
    return WriteResult::Written;
}

// No ID means nothing stored to update, so the call refuses without a message or a reload.
WriteResult CalendarStorage::DismissSharedReminder(const Appointment& appointment) {
    if (!appointment.id) return WriteResult::Refused;
    const int id = *appointment.id;
    const QDate today = Clock::today();
    bool gone = false;
    std::optional<int> storedVersion;
    ReminderEntries entries;
    // A concurrent writer makes the lock fail once it commits; the next attempt reads its row.
    bool written = false;
    // At most three attempts. The loop stops when a write succeeds or when the row is found
    // deleted; a concurrent change ends an attempt with written false and triggers the next one.
    for (int attempt = 0; attempt < 3 && !written && !gone; ++attempt) {
        written = RunGuardedWrite(IBTransactionWrite, kWriteFailed, [&] {
            // The unconditional version raise both locks the row and marks it changed, so copies
            // elsewhere that still hold the old version are refused on their next write.
            db::Statement lock(
                IBTransactionWrite,
                QStringLiteral("UPDATE SCHEDULE SET OBJ_VERSION = OBJ_VERSION +1 WHERE ID = :ID"));
            lock.set(QStringLiteral("ID"), id);
            lock.execute();
            if (lock.rowsAffected() == 0) {
                gone = true;
                return false;
            }
            // The read runs after the lock in the same transaction, so it sees the stored entries
            // and the version already raised.
            db::Statement read(
                IBTransactionWrite,
                QStringLiteral("SELECT REMINDERRESOURCES, OBJ_VERSION FROM SCHEDULE WHERE ID = :ID"));
            read.set(QStringLiteral("ID"), id);
            read.open();
            entries = WithDismissal(DecodeReminderResources(DecodeHex(read.field(0).toString())), appointment,
                                    userNr_, today);
            storedVersion = OptionalInt(read.field(1));
            read.close();
            db::Statement write(IBTransactionWrite,
                                QStringLiteral("UPDATE SCHEDULE SET REMINDERRESOURCES = :REMINDERRESOURCES "
                                               "WHERE ID = :ID"));
            write.set(QStringLiteral("REMINDERRESOURCES"), EncodeHex(EncodeReminderResources(entries)));
            write.set(QStringLiteral("ID"), id);
            write.execute();
            return true;
        });
    }
    // A deleted row reloads without a message; repeated concurrent failures go through refuse,
    // which warns and reloads.
    if (!written) {
        Reload();
        return gone ? WriteResult::Refused : refuse();
    }
    // The copy is current only when the stored version is exactly one above it, meaning the lock
    // was the only change since loading. For example, copy 4 and stored 5 is current; stored 6
    // means another change came in between, so the window is reloaded.
    const bool current =
        storedVersion && appointment.objVersion && *storedVersion == *appointment.objVersion + 1;
    if (!current) {
        Reload();
        return WriteResult::Written;
    }
    // The copy takes the merged entries and the raised version, so its next Update guards against
    // the new value.
    for (auto& a : appointments_) {
        if (a.id != id) continue;
        a.reminderResources = entries;
        a.objVersion = storedVersion;
    }
    return WriteResult::Written;
}

} // namespace hx::calendar
