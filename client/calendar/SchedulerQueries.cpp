/*
 * Loads calendar settings, per-user working hours, group lists and user lists through
 * db::Statement on the caller's transaction. Each function opens one query, copies the rows into a
 * Qt or std container, closes the statement and returns the container. The functions share no
 * state, so the caller may run them in any order. The list functions keep the upper-cased-name
 * order that their SQL requests, and FillUserList adds the "Privat" entry after the caller's own
 * row.
 */
#include "SchedulerQueries.h"

namespace hx::calendar {

namespace {

// Text bound to the NR parameter of PROZSHOWUSERS_GROUPS; with no own group an empty QString is
// bound.
QString ownGroupText(std::optional<int> ownGroup) {
    return ownGroup ? QString::number(*ownGroup) : QString();
}

} // namespace

// Reads only the row with KONF_A_INDEX = 1; if it does not open, the CalendarConfig defaults are
// returned.
CalendarConfig ReadCalendarConfig(db::Transaction& transaction) {
    CalendarConfig config;
    db::Statement q(
        transaction,
        QStringLiteral("SELECT KONF_REMINDER, KONF_TERMINDEFFREI FROM KONF WHERE KONF_A_INDEX = 1"));
    if (q.open()) {
        const QString reminder = q.field(QStringLiteral("KONF_REMINDER")).toString().trimmed();
        // The value is trimmed first, so "Y", "" and "  " all give true, while "N" gives false.
        config.reminders = reminder.isEmpty() || reminder == u'Y';
        // Not trimmed: only a field that is exactly "Y" makes new appointments free.
        config.newAppointmentsFree = q.field(QStringLiteral("KONF_TERMINDEFFREI")).toString() == u'Y';
    }
    q.close();
    return config;
}

WorkingHours ReadWorkingHours(db::Transaction& transaction, int userNr) {
    // Index 0 is Monday and 6 is Sunday, matching the from/to arrays; d = 2 reads USER_AZ_MI_VON
    // and USER_AZ_MI_BIS.
    static const char* const days[] = {"MO", "DI", "MI", "DO", "FR", "SA", "SO"};
    WorkingHours hours;
    db::Statement q(transaction,
                    QStringLiteral("SELECT * FROM USERS WHERE USER_NR = ") + QString::number(userNr));
    // If no user row opens, every day keeps the default times of WorkingHours.
    if (q.open()) {
        for (int d = 0; d < 7; ++d) {
            hours.from[d] = q.field(QStringLiteral("USER_AZ_%1_VON").arg(QLatin1String(days[d]))).toTime();
            hours.to[d] = q.field(QStringLiteral("USER_AZ_%1_BIS").arg(QLatin1String(days[d]))).toTime();
        }
    }
    q.close();
    return hours;
}

QList<GroupEntry> FillGroupChooser(db::Transaction& transaction, std::optional<int> ownGroup) {
    QList<GroupEntry> groups;
    db::Statement q(transaction, QStringLiteral("SELECT p.* FROM PROZGROUPS(:NR) JOIN GROUPS p ON GROUP_NR = "
                                                "GRVS_N_NR ORDER BY UPPER(p.GROUP_NAME) ASC"));
    // The optional own group is bound as it is, unlike FillUserList and UsersVisibleTo, which bind
    // it as text.
    q.set(QStringLiteral("NR"), ownGroup);
    for (q.open(); !q.eof(); q.next())
        groups.append(
            {q.field(QStringLiteral("GROUP_NAME")).toString(), q.field(QStringLiteral("GROUP_NR")).toInt()});
    q.close();
    return groups;
}

QList<GroupEntry> FillGroupBox(db::Transaction& transaction, std::optional<int> ownGroup) {
    QList<GroupEntry> groups;
    db::Statement q(transaction,
                    QStringLiteral("SELECT * FROM prozGROUPS(:NR) ORDER BY UPPER(GROUP_NAME) ASC"));
    q.set(QStringLiteral("NR"), ownGroup);
    for (q.open(); !q.eof(); q.next()) {
        const int nr = q.field(QStringLiteral("GRVS_N_NR")).toInt();
        // The box lists the other groups only, so the row whose GRVS_N_NR equals the own group is
        // skipped.
        if (ownGroup && nr == *ownGroup) continue;
        groups.append({q.field(QStringLiteral("GROUP_NAME")).toString(), nr});
    }
    q.close();
    return groups;
}

QList<UserEntry> FillUserList(db::Transaction& transaction, int groupNr, std::optional<int> ownGroup,
                              int userNr) {
    QList<UserEntry> users;
    // kAllGroups (-99) selects the query through PROZSHOWUSERS_GROUPS; any other number filters on
    // USER_GROUP.
    const bool all = groupNr == kAllGroups;
    db::Statement q(
        transaction,
        all ? QStringLiteral("SELECT a.* FROM USERS a "
                             "JOIN PROZSHOWUSERS_GROUPS(:NR) p ON p.USER_NR = a.USER_NR "
                             "WHERE a.USER_DELETED = 'N' and a.USER_DISABLED = 'N' and "
                             "a.USER_L_TERMINPLANER = 'Y' ORDER BY UPPER(USER_NAME) ASC")
            : QStringLiteral("SELECT a.* FROM USERS a "
                             "WHERE USER_GROUP = :GRP AND a.USER_DELETED = 'N' and a.USER_DISABLED = "
                             "'N' and a.USER_L_TERMINPLANER = 'Y' ORDER BY UPPER(USER_NAME) ASC"));
    if (all)
        q.set(QStringLiteral("NR"), ownGroupText(ownGroup));
    else
        q.set(QStringLiteral("GRP"), groupNr);
    for (q.open(); !q.eof(); q.next()) {
        const int nr = q.field(QStringLiteral("USER_NR")).toInt();
        users.append({q.field(QStringLiteral("USER_NAME")).toString(), nr});
        // "Privat" is added only when the given user appears in the result, directly after that
        // user's row, and takes the id returned by PrivateResourceOf.
        if (nr == userNr) users.append({QStringLiteral("Privat"), PrivateResourceOf(userNr)});
    }
    q.close();
    return users;
}

// Unlike FillUserList, this query does not filter on USER_L_TERMINPLANER, and the std::set
// discards the SQL order.
std::set<int> UsersOfGroup(db::Transaction& transaction, int groupNr) {
    std::set<int> users;
    db::Statement q(transaction,
                    QStringLiteral("SELECT * FROM USERS WHERE USER_GROUP = :GRP AND USER_DELETED = 'N' "
                                   "AND USER_DISABLED = 'N' ORDER BY UPPER(USER_NAME) ASC"));
    q.set(QStringLiteral("GRP"), groupNr);
    for (q.open(); !q.eof(); q.next())
        users.insert(q.field(QStringLiteral("USER_NR")).toInt());
    q.close();
    return users;
}

std::set<int> UsersVisibleTo(db::Transaction& transaction, std::optional<int> ownGroup) {
    std::set<int> users;
    db::Statement q(transaction, QStringLiteral("SELECT * FROM PROZSHOWUSERS_GROUPS(:NR)"));
    q.set(QStringLiteral("NR"), ownGroupText(ownGroup));
    for (q.open(); !q.eof(); q.next())
        users.insert(q.field(QStringLiteral("USER_NR")).toInt());
    q.close();
    return users;
}

QMap<int, int> GroupOfCalendarUsers(db::Transaction& transaction) {
    QMap<int, int> groups;
    db::Statement q(transaction,
                    QStringLiteral("SELECT * FROM USERS WHERE USER_DELETED = 'N' AND USER_DISABLED = 'N' "
                                   "AND USER_L_TERMINPLANER = 'Y' ORDER BY UPPER(USER_NAME) ASC"));
    // A QMap keeps one group per user number, sorted by key, so the ORDER BY has no effect on the
    // result.
    for (q.open(); !q.eof(); q.next())
        groups.insert(q.field(QStringLiteral("USER_NR")).toInt(),
                      q.field(QStringLiteral("USER_GROUP")).toInt());
    q.close();
    return groups;
}

} // namespace hx::calendar
