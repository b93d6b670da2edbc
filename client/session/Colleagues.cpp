/*
 * Reads what the main window shows about other users: the group list, the colleague list and a
 * colleague's tooltip. Each query runs inside runOperation or runStep on a transaction of the data
 * module, which shows the numbered error message on failure, and the functions then return a
 * default: the two fixed groups, an empty list or "Abwesend". A colleague's status is taken as 0
 * when his session row in USERSESSIONS was last seen more than kSessionStaleSeconds ago, in both
 * the list and the tooltip.
 */
#include "Colleagues.h"

#include "ClientDataModule.h"
#include "Operation.h"
#include "UserSession.h"

namespace hx::client {

namespace {
const QString kFehler020 = QStringLiteral("(Fehler 020) User-Status kann nicht gelesen werden!");
} // namespace

std::vector<GroupListEntry> FillGroupList(TDM1& dm) {
    // The two fixed entries come first; database group numbers are shifted by kGroupOffset, and
    // ReadColleagues subtracts it again.
    std::vector<GroupListEntry> entries{{QStringLiteral("Standard"), kGroupStandard},
                                        {QStringLiteral("Alle"), kGroupAll}};
    const bool read = runOperation(
        dm.IBTrans1,
        Failure::report(QStringLiteral("Fehler(), Vorgang konnte nicht abgeschlossen werden!")), [&] {
            db::Statement q(dm.IBTrans1, QStringLiteral("select * FROM GROUPS"));
            for (q.open(); !q.eof(); q.next())
                entries.push_back({q.field(QStringLiteral("GROUP_NAME")).toString(),
                                   q.field(QStringLiteral("GROUP_NR")).toInt() + kGroupOffset});
            q.close();
        });
    // After a failed read any groups already added are dropped, leaving the two fixed entries.
    if (!read) entries.resize(2);
    return entries;
}

std::vector<Colleague> ReadColleagues(db::Transaction& tr, const UserSession& session, int groupCode) {
    // Users who are neither admin nor seesEverybody always get the standard list, whatever group
    // was chosen.
    const bool standard = !(session.admin || session.seesEverybody) || groupCode == kGroupStandard;
    // Group members and contacts are read as two index look-ups joined by a union (which also
    // removes doubles), so the list never scans every user of the company.
    const QString standardSet = QStringLiteral(
        "select u.USER_NR, u.USER_NAME, u.USER_STATUS, u.USER_ACTIVE from USERS u\n"
        "where u.USER_GROUP = :var3 and u.USER_NR <> :var0 and u.USER_ACTIVE = :var1\n"
        "union\n"
        "select u.USER_NR, u.USER_NAME, u.USER_STATUS, u.USER_ACTIVE from SHOWUSERS s\n"
        "join USERS u on u.USER_NR = s.SHOWUSERS_USER_SHOW\n"
        "where s.SHOWUSERS_USER_NR = :var2 and u.USER_NR <> :var0 and u.USER_ACTIVE = :var1\n");
    QString condition;
    // Outside the standard list: kGroupAll shows every other active user, any other code only that
    // group's members.
    if (groupCode == kGroupAll)
        condition = QStringLiteral("where USER_NR <> :var0 and USER_ACTIVE = :var1\n");
    else
        condition = QStringLiteral("where USER_NR <> :var0 and USER_ACTIVE = :var1 and USER_GROUP = :var2\n");
    // var2 is the own user number in the standard query and the unshifted group number otherwise;
    // with no own group var3 is null, and USER_GROUP = null matches no row, so only the contacts
    // from SHOWUSERS remain.
    const auto bind = [&](db::Statement& q) {
        q.set(QStringLiteral("var0"), session.userNr).set(QStringLiteral("var1"), QStringLiteral("Y"));
        if (standard)
            q.set(QStringLiteral("var2"), session.userNr)
                .set(QStringLiteral("var3"), session.groupNr ? db::Value(*session.groupNr) : db::Value());
        else if (groupCode != kGroupAll)
            q.set(QStringLiteral("var2"), groupCode - kGroupOffset);
    };

    // The transaction is a snapshot (concurrency, as both callers' are): a count with the same
    // condition in it always equals the number of rows the list yields, so the list is read once
    // and is its own count.
    // A colleague whose client has shown no sign of life for a while (killed, power cut) is shown
    // absent although his row still says otherwise.
    const auto status = [](const QString& row) {
        // dateadd with the negated constant gives the current time minus kSessionStaleSeconds; a
        // session last seen before that turns the status into 0.
        return QStringLiteral("iif(exists(select 1 from USERSESSIONS where SESSION_USER_NR = %1.USER_NR and "
                              "SESSION_SEEN < dateadd(%2 second to CURRENT_TIMESTAMP)), 0, %1.USER_STATUS) "
                              "as USER_STATUS")
            .arg(row)
            .arg(-kSessionStaleSeconds);
    };
    std::vector<Colleague> colleagues;
    runStep(kFehler020, [&] {
        // The union is wrapped in a derived table so that the status expression and the ordering
        // by name apply to the combined rows.
        db::Statement q(tr, standard
                                ? QStringLiteral("select USER_NR, USER_NAME, %1, USER_ACTIVE from (\n")
                                          .arg(status(QStringLiteral("u"))) +
                                      standardSet + QStringLiteral(") u\norder by USER_NAME")
                                : QStringLiteral("select USER_NR, USER_NAME, %1, USER_ACTIVE  from USERS\n")
                                          .arg(status(QStringLiteral("USERS"))) +
                                      condition + QStringLiteral("order by USER_NAME"));
        bind(q);
        for (q.open(); !q.eof(); q.next())
            colleagues.push_back({q.field(QStringLiteral("USER_NR")).toInt(),
                                  q.field(QStringLiteral("USER_NAME")).toString(),
                                  q.field(QStringLiteral("USER_STATUS")).toInt()});
        q.close();
    });
    return colleagues;
}

std::vector<Colleague> RefreshColleagues(TDM1& dm, const UserSession& session, int groupCode) {
    // A failure is reported through runOperation and leaves the list empty.
    db::Transaction& tr = dm.IBTransactionUserStatus;
    std::vector<Colleague> colleagues;
    runOperation(tr, Failure::report(kFehler020),
                 [&] { colleagues = ReadColleagues(tr, session, groupCode); });
    return colleagues;
}

QString ColleagueInfoTip(TDM1& dm, int userNr) {
    db::Transaction& tr = dm.IBTransaction2;
    int status = 0, project = 0;
    bool found = false;
    // A failed lookup shows "Abwesend" as the tip.
    if (!runOperation(
            tr, Failure::report(QStringLiteral("(Fehler 025) Username wurde nicht gefunden!")), [&] {
                db::Statement q(
                    tr,
                    QStringLiteral("select iif(exists(select 1 from USERSESSIONS where SESSION_USER_NR = "
                                   "USER_NR and SESSION_SEEN < dateadd(%1 second to CURRENT_TIMESTAMP)), 0, "
                                   "USER_STATUS) as USER_STATUS, USER_PROJ from USERS where USER_NR =:var0 "
                                   "and USER_DELETED = 'N' and USER_DISABLED = 'N' ")
                        .arg(-kSessionStaleSeconds));
                q.set(0, userNr);
                // found stays false when the user is missing, deleted or disabled.
                if ((found = q.open())) {
                    status = q.field(QStringLiteral("USER_STATUS")).toInt();
                    project = q.field(QStringLiteral("USER_PROJ")).toInt();
                }
                q.close();
            }))
        return QStringLiteral("Abwesend");
    // A missing user and any status of 0 or below, including a stale session, read as "Abwesend".
    if (!found || status <= 0) return QStringLiteral("Abwesend");
    QString name;
    // A failure here, or a project number with no row, leaves the tip empty.
    runOperation(tr, Failure::report(QStringLiteral("(Fehler 026) Projekt-Name wurde nicht gefunden!")), [&] {
        db::Statement q(tr, QStringLiteral("select PROJ_NAME from PROJ where PROJ_NR =:var0"));
        q.set(0, project);
        if (q.open()) name = q.field(QStringLiteral("PROJ_NAME")).toString();
        q.close();
    });
    return name;
}

} // namespace hx::client
