// The demo company of "horavia-setup demo": accounts, master data and three months of bookings.
#include "DemoData.h"
#include "PasswordHash.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace hx;
using namespace hx::db;

namespace {

// The demo data is generated relative to this fixed day, so every run and every machine sees the
// same period; the literal period bounds in the SQL below equal kFrom and kToday, so changing this
// day means changing those literals too.
const QDate kToday(2024, 5, 15); // a Wednesday; the period starts on 15.02.2024
// First day of the booking period; the target-hours loop starts here.
const QDate kFrom = kToday.addMonths(-3);
// Last day that may carry bookings, because the generator books up to the day before kToday, as
// the max(DATA_DATE_VON) check confirms.
const QDate kYesterday = kToday.addDays(-1);

// Each test gets a fresh TestDatabase that SetUp fills with the demo data, so tests never see each
// other's changes.
class DemoData : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        // The data is built for kToday, so all expected periods and cut-offs in the tests derive
        // from it.
        tools::CreateDemoData(database->attachment(), kToday);
    }

    // Reads the first column of the first row and converts it to int; it is also used to read a
    // single GROUP_NR, not only counts.
    int count(const QString& sql) { return database->scalar(sql).toInt(); }

    // Runs the query in its own concurrency-wait transaction and fetches every row before
    // committing, so the returned values stay usable after the transaction has ended.
    std::vector<std::vector<Value>> rows(const QString& sql) {
        Transaction tr(database->attachment(), TransactionParams::concurrencyWait());
        Statement q(tr, sql);
        auto all = q.fetchAll();
        tr.commit();
        return all;
    }

    // Owned by the fixture and recreated in every SetUp.
    std::unique_ptr<test::TestDatabase> database;
};

TEST_F(DemoData, AccountsAndMasterData) {
    // Every password is stored as a hash only; the two documented logins work.
    for (const auto& row : rows("select USER_NAME, USER_PASS from USERS")) {
        // The login name is streamed into the failure message so a failing row can be identified.
        EXPECT_TRUE(IsPasswordHash(row[1].toString())) << row[0].toString().toStdString();
        // The demo passwords equal the login names, as the verifications below show, so a stored
        // value equal to the name would be plain text.
        EXPECT_NE(row[1].toString(), row[0].toString());
    }
    // Fetches the eight listed columns for one login; the name is spliced into the SQL with arg
    // and is only ever a fixed literal here.
    auto user = [&](const char* name) {
        auto r = rows(
            QStringLiteral("select USER_NR, USER_PASS, USER_ADMIN, USER_CAN_SEE_ALL, USER_L_AUTOANMELDUNG, "
                           "USER_ACTIVE, USER_EVALUATION, USER_GROUP from USERS where USER_NAME = '%1'")
                .arg(name));
        EXPECT_EQ(r.size(), 1u) << name;
        // On zero rows the expectation above fails, and eight default Values are returned so the
        // index reads below stay in range instead of crashing.
        return r.empty() ? std::vector<Value>(8) : r.front();
    };
    const auto admin = user("admin");
    // User number 1 is the administrator, which is why later queries exclude USER_NR 1.
    EXPECT_EQ(admin[0].toInt(), 1);
    EXPECT_TRUE(VerifyPasswordHash("admin", admin[1].toString()));
    EXPECT_EQ(admin[2].toString(), "Y");
    const auto anna = user("anna");
    EXPECT_TRUE(VerifyPasswordHash("anna", anna[1].toString()));
    // Verification is case-sensitive: the same password with a capital first letter must not
    // match.
    EXPECT_FALSE(VerifyPasswordHash("Anna", anna[1].toString()));
    // Concatenating the four flags turns four checks into one comparison: any 'Y', for example
    // "NNNY", fails it.
    EXPECT_EQ(anna[2].toString() + anna[3].toString() + anna[4].toString() + anna[5].toString(), "NNNN")
        << "anna is an ordinary employee who is not logged in and does not start booking on her own";
    EXPECT_EQ(anna[6].toString(), "Y");

    EXPECT_GE(count("select count(*) from USERS"), 10);
    EXPECT_EQ(count("select count(*) from USERS where USER_ADMIN = 'Y'"), 1);
    // Counts every user who breaks one rule. A NULL in USER_ACTIVE or USER_EVALUATION compares as
    // unknown rather than true, so it would not be counted here.
    EXPECT_EQ(
        count("select count(*) from USERS where USER_ACTIVE <> 'N' or USER_EVALUATION <> 'Y' or USER_GROUP "
              "is null or USER_AZ_MO_VON is null or USER_PAUSE_MO is null"),
        0);
    // See-all users may only sit in the management group; the NULL groups this comparison would
    // skip are already ruled out above.
    EXPECT_EQ(count("select count(*) from USERS u where u.USER_CAN_SEE_ALL = 'Y' and u.USER_GROUP <> (select "
                    "GROUP_NR from GROUPS where GROUP_NAME = 'Geschäftsleitung')"),
              0);
    // Exactly one KONF row must have a company name and an automatic pause with a positive start
    // and a positive length.
    EXPECT_EQ(
        count("select count(*) from KONF where KONF_A_FIRMA_NAME1 <> '' and KONF_USER_AUTOPAUSE = 'Y' and "
              "KONF_USER_AUTOP1_AB > 0 and KONF_USER_AUTOP1 > 0"),
        1);

    // The management sees every group, the others their own and the administration.
    const int management = count("select GROUP_NR from GROUPS where GROUP_NAME = 'Geschäftsleitung'");
    // count() serves here to read the group number itself.
    const int development = count("select GROUP_NR from GROUPS where GROUP_NAME = 'Entwicklung'");
    // PROZGROUPS(n) yields the groups visible to group n; for management that must be as many rows
    // as GROUPS has.
    EXPECT_EQ(count(QStringLiteral("select count(*) from PROZGROUPS(%1)").arg(management)),
              count("select count(*) from GROUPS"));
    // Development sees two groups: its own and the administration.
    EXPECT_EQ(rows(QStringLiteral("select GROUP_NAME from PROZGROUPS(%1)").arg(development)).size(), 2u);

    // Projects: short names, sub-projects of existing main projects, one inactive, one deleted.
    EXPECT_GE(count("select count(*) from PROJ"), 15);
    // max() over names gives the longest name, which must fit in 30 characters.
    EXPECT_LE(count("select max(char_length(PROJ_NAME)) from PROJ"), 30);
    EXPECT_EQ(count("select count(*) from PROJ where PROJ_INACTIV = 'Y'"), 1);
    EXPECT_EQ(count("select count(*) from PROJ where PROJ_DELETED = 'Y'"), 1);
    // Every one of the three price types is used by some project.
    EXPECT_EQ(count("select count(distinct PROJ_PREISTYP) from PROJ"), 3);
    EXPECT_GE(count("select count(*) from PROJ where PROJ_SUBPROJ = 'Y'"), 2);
    // Every sub-project must point at an existing project that is itself not a sub-project, so
    // nesting is one level deep.
    EXPECT_EQ(
        count("select count(*) from PROJ s where s.PROJ_SUBPROJ = 'Y' and not exists (select 1 from PROJ m "
              "where m.PROJ_NR = s.PROJ_MAINPROJ and m.PROJ_SUBPROJ = 'N')"),
        0);

    // Every employee but the administrator books on 5 to 8 projects, shortcuts unique per user.
    EXPECT_EQ(
        count("select count(*) from USERS u where u.USER_NR <> 1 and (select count(*) from USERPROJ p where "
              "p.USERPROJ_USER_NR = u.USER_NR) not between 5 and 8"),
        0);
    // Grouping by user and shortcut leaves one row per pair; a pair with more than one row is a
    // duplicate. Empty shortcuts are left out, so a user may have several projects without one.
    EXPECT_EQ(
        count("select count(*) from (select USERPROJ_USER_NR from USERPROJ where USERPROJ_SHORTCUT <> '' "
              "group by USERPROJ_USER_NR, USERPROJ_SHORTCUT having count(*) > 1)"),
        0);
    // Shortcuts must actually be used, not merely unique.
    EXPECT_GT(count("select count(*) from USERPROJ where USERPROJ_SHORTCUT <> ''"), 10);
    // No user is assigned to the deleted project.
    EXPECT_EQ(count("select count(*) from USERPROJ u join PROJ p on p.PROJ_NR = u.USERPROJ_PROJ_NR "
                    "where p.PROJ_DELETED = 'Y'"),
              0);

    // Contacts, messages and to-dos; user 1 takes no part in them.
    EXPECT_GT(count("select count(*) from SHOWUSERS"), 0);
    // User 1 neither sees anyone nor is seen in the contact list.
    EXPECT_EQ(count("select count(*) from SHOWUSERS where SHOWUSERS_USER_SHOW = 1 or SHOWUSERS_USER_NR = 1"),
              0);
    // The ordinary demo login must find unread mail waiting.
    EXPECT_GT(count("select count(*) from MAILS m join USERS u on u.USER_NR = m.MAILS_USER_NR "
                    "where u.USER_NAME = 'anna' and m.MAILS_GELESEN = 'N'"),
              0);
    // Counts mails that belong to user 1, are stamped on kToday or later, or whose text lacks a CR
    // LF line end; there must be none.
    EXPECT_EQ(
        count("select count(*) from MAILS where MAILS_USER_NR = 1 or MAILS_TIMESTAMP >= '2024-05-15' or "
              "MAILS_BLOB not containing ASCII_CHAR(13) || ASCII_CHAR(10)"),
        0);
    // More than three to-dos with a positive id and a time stamp.
    EXPECT_GT(count("select count(*) from TODO where TODO_ID > 0 and TODO_TIMESTAMP is not null"), 3);
    // A to-do marked done must carry the time it was done.
    EXPECT_EQ(count("select count(*) from TODO where TODO_ERLEDIGT = 'Y' and TODO_ERL_TIMESTAMP is null"), 0);
    EXPECT_GT(count("select count(*) from PROJEKTTODO where PRTODO_ID > 0"), 2);
}

TEST_F(DemoData, BookingsAreConsistentAndPlausible) {
    // Three months of working days for about ten users should exceed this count by far.
    EXPECT_GT(count("select count(*) from DATA"), 1500);
    // Complete bookings within the period, made by the booking logic.
    EXPECT_EQ(count("select count(*) from DATA where DATA_DATE_BIS <> DATA_DATE_VON or DATA_ZEIT_BIS <= "
                    "DATA_ZEIT_VON "
                    "or DATA_STATUS not in (1, 2) or DATA_MANUELL <> '' or DATA_MANUELL is null "
                    "or DATA_DATE_VON < '2024-02-15' or DATA_DATE_VON >= '2024-05-15'"),
              0);
    // Converting both sides to ISO strings makes a mismatch print two readable dates.
    EXPECT_EQ(rows("select max(DATA_DATE_VON) from DATA")[0][0].toDate().toString(Qt::ISODate),
              kYesterday.toString(Qt::ISODate));
    // Booking numbers are unique: the distinct count equals the row count.
    EXPECT_EQ(count("select count(distinct DATA_NR) from DATA"), count("select count(*) from DATA"));
    // GEN_ID(generator, 0) reads the generator's current value without advancing it; every demo
    // number must be at or below it so the next number it hands out is above them all.
    EXPECT_EQ(count("select count(*) from DATA where DATA_NR > (select GEN_ID(Gen_USERPROJ_NR, 0) from "
                    "RDB$DATABASE)"),
              0)
        << "later bookings of the client must not collide with the demo numbers";
    // More than a hundred bookings carry a text.
    EXPECT_GT(count("select count(*) from DATA where DATA_TEXT <> ''"), 100);
    // Status 2 must occur often enough to be visible in the demo.
    EXPECT_GT(count("select count(*) from DATA where DATA_STATUS = 2"), 50);

    // No user is on two projects at once.
    EXPECT_EQ(
        count(
            "select count(*) from DATA a join DATA b on b.DATA_USER = a.DATA_USER and b.DATA_NR > a.DATA_NR "
            "and a.DATA_DATE_VON + a.DATA_ZEIT_VON < b.DATA_DATE_BIS + b.DATA_ZEIT_BIS "
            "and b.DATA_DATE_VON + b.DATA_ZEIT_VON < a.DATA_DATE_BIS + a.DATA_ZEIT_BIS"),
        0);
    // Adjoining stretches change the project.
    EXPECT_EQ(
        count("select count(*) from DATA a join DATA b on b.DATA_USER = a.DATA_USER and b.DATA_DATE_VON = "
              "a.DATA_DATE_BIS and b.DATA_ZEIT_VON = a.DATA_ZEIT_BIS and b.DATA_PROJ = a.DATA_PROJ"),
        0);
    // Only on projects assigned to the user, never on the deleted one, on the inactive one only early.
    EXPECT_EQ(count("select count(*) from DATA d where not exists (select 1 from USERPROJ u where "
                    "u.USERPROJ_USER_NR = d.DATA_USER and u.USERPROJ_PROJ_NR = d.DATA_PROJ)"),
              0);
    // Nothing is booked on the deleted project.
    EXPECT_EQ(
        count(
            "select count(*) from DATA d join PROJ p on p.PROJ_NR = d.DATA_PROJ where p.PROJ_DELETED = 'Y'"),
        0);
    // The inactive project carries bookings, but only before the cut-off checked next.
    EXPECT_GT(
        count(
            "select count(*) from DATA d join PROJ p on p.PROJ_NR = d.DATA_PROJ where p.PROJ_INACTIV = 'Y'"),
        0);
    // Bookings on the inactive project stop before the cut-off day in the query.
    EXPECT_EQ(
        count("select count(*) from DATA d join PROJ p on p.PROJ_NR = d.DATA_PROJ where p.PROJ_INACTIV = 'Y' "
              "and d.DATA_DATE_VON >= '2024-04-01'"),
        0);
    // 2 to 5 stretches a day with a lunch break between them; nothing at the weekend.
    EXPECT_EQ(count("select count(*) from (select DATA_USER from DATA group by DATA_USER, DATA_DATE_VON "
                    "having count(*) not between 2 and 5)"),
              0);
    // Firebird's extract(weekday) counts 0 as Sunday and 6 as Saturday, so this finds weekend
    // bookings.
    EXPECT_EQ(count("select count(*) from DATA where extract(weekday from DATA_DATE_VON) in (0, 6)"), 0);
    // PROZ_TAGESWERTE is called once per user via the correlated argument; any day with less than
    // 600 seconds of break fails. A user without rows yields NULL PAUSE_SEK, which is not counted.
    EXPECT_EQ(count("select count(*) from USERS u left join PROZ_TAGESWERTE(u.USER_NR, '2024-02-15', "
                    "'2024-05-14', NULL, NULL) "
                    "t on 1 = 1 where t.PAUSE_SEK < 600"),
              0);
    // The current project of every employee is one of his.
    EXPECT_EQ(
        count("select count(*) from USERS u where u.USER_NR <> 1 and not exists (select 1 from USERPROJ p "
              "where p.USERPROJ_USER_NR = u.USER_NR and p.USERPROJ_PROJ_NR = u.USER_PROJ)"),
        0);

    // The period evaluation lists every employee who books, with 80 % to 110 % of his target.
    QMap<QString, double> hours;
    // Maps each listed name to its hours; a repeated name would overwrite the earlier entry.
    for (const auto& row :
         rows("select USER_NAME, STUNDEN from PROZ_PERIOD_STAT('2024-02-15', '2024-05-14', 'Y')"))
        hours.insert(row[0].toString(), row[1].toDouble());
    // Only users with an assigned project book; after the name come, for Monday through Sunday,
    // the start, end and pause of the working time.
    const auto users =
        rows("select u.USER_NAME, u.USER_AZ_MO_VON, u.USER_AZ_MO_BIS, u.USER_PAUSE_MO, "
             "u.USER_AZ_DI_VON, u.USER_AZ_DI_BIS, u.USER_PAUSE_DI, u.USER_AZ_MI_VON, "
             "u.USER_AZ_MI_BIS, u.USER_PAUSE_MI, u.USER_AZ_DO_VON, u.USER_AZ_DO_BIS, u.USER_PAUSE_DO, "
             "u.USER_AZ_FR_VON, u.USER_AZ_FR_BIS, u.USER_PAUSE_FR, u.USER_AZ_SA_VON, "
             "u.USER_AZ_SA_BIS, u.USER_PAUSE_SA, u.USER_AZ_SO_VON, u.USER_AZ_SO_BIS, u.USER_PAUSE_SO "
             "from USERS u where exists (select 1 from USERPROJ p where p.USERPROJ_USER_NR = u.USER_NR)");
    // At least nine booking users are expected.
    EXPECT_GE(users.size(), 9u);
    // Equal sizes, together with the contains check below, mean the statistic lists exactly the
    // booking users.
    EXPECT_EQ(hours.size(), qsizetype(users.size()));
    for (const auto& u : users) {
        const QString name = u[0].toString();
        double target = 0;
        // Every day from kFrom through kYesterday inclusive, weekends included.
        for (QDate d = kFrom; d <= kYesterday; d = d.addDays(1)) {
            // Picks the day's three columns: Monday (dayOfWeek 1) gives 1, Wednesday (3) gives 7,
            // Sunday (7) gives 19.
            const int c = 1 + 3 * (d.dayOfWeek() - 1);
            // Minutes from start to end minus the pause minutes, in hours: 08:00 to 16:30 with 30
            // minutes pause gives (510 − 30) / 60 = 8. Null times give invalid QTimes, whose
            // secsTo is 0, and a null pause gives 0, so such a day adds nothing.
            target += (u[c].toTime().secsTo(u[c + 1].toTime()) / 60.0 - u[c + 2].toInt()) / 60.0;
        }
        // ASSERT stops here because QMap's operator[] below would otherwise insert a zero for a
        // missing name.
        ASSERT_TRUE(hours.contains(name)) << name.toStdString();
        // A target above 200 hours keeps the 80 % and 110 % bounds meaningful.
        EXPECT_GT(target, 200) << name.toStdString();
        EXPECT_GE(hours[name], 0.8 * target) << name.toStdString();
        EXPECT_LE(hours[name], 1.1 * target) << name.toStdString();
    }
}

// Builds a second database from the same day and compares a fingerprint of both booking tables.
TEST_F(DemoData, SameDayGivesTheSameBookings) {
    test::TestDatabase second;
    tools::CreateDemoData(second.attachment(), kToday);
    // Count, a weighted sum and the total text length joined with '/'. The weights 7 and 13 keep
    // swapped user and project numbers from cancelling out; the day offset times 86400 plus the
    // time difference expresses each booking's position and length in seconds.
    const QString fingerprint =
        "select count(*) || '/' || sum(DATA_USER * 7 + DATA_PROJ * 13 + DATA_STATUS + "
        "(DATA_DATE_VON - date '2024-01-01') * 86400 + (DATA_ZEIT_BIS - DATA_ZEIT_VON)) || '/' "
        "|| sum(char_length(coalesce(DATA_TEXT, ''))) from DATA";
    // Comparing strings compares all three parts at once.
    EXPECT_EQ(second.scalar(fingerprint).toString(), database->scalar(fingerprint).toString());
}

} // namespace
