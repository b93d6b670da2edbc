// The stored procedures on a small company whose hours were worked out by hand: break deduction,
// the statistics with their running totals, group visibility and the synchronisation flag.
#include "Clock.h"
#include "ClientDataModule.h"
#include "DatabaseSetup.h"
#include "Messages.h"
#include "MonthEvaluation.h"
#include "TestDatabase.h"
#include "UserSession.h"

#include <gtest/gtest.h>

#include <variant>

using namespace hx;
using namespace hx::db;

namespace {

// Break stages 6 h / 30 min and 9 h / 45 min, Friday rule prepared with 15 minutes but off.
// Groups 1 -> 2 -> 3 -> 1 see each other in a cycle, 4 -> 5 -> 6 in a chain.
// Users: 1 admin (no group, not evaluated), 2 anna (group 1, 50/h, working times), 3 bernd (group 2,
// 40/h), 4 carl (group 3, deleted), 5 dora (group 5, not evaluated), 6 emil (group 4, no rate).
// Projects: 1 Alpha, 2 Beta, 3 Intern (hidden from evaluations); 99 does not exist.
// 2024-03-04 is a Monday, 2024-03-08 a Friday.
const char* const kCompany = R"sql(
UPDATE KONF SET KONF_USER_AUTOPAUSE = 'Y', KONF_USER_AUTOP1_AB = 6, KONF_USER_AUTOP1 = 30,
  KONF_USER_AUTOP2_AB = 9, KONF_USER_AUTOP2 = 45, KONF_USER_AUTOP3_AB = 0, KONF_USER_AUTOP3 = 0,
  KONF_USER_AUTOPFR = 'N', KONF_USER_AUTOPFRM = 15 WHERE KONF_A_INDEX = 1;

INSERT INTO GROUPS (GROUP_NR, GROUP_NAME) VALUES (1, 'Vertrieb');
INSERT INTO GROUPS (GROUP_NR, GROUP_NAME) VALUES (2, 'Technik');
INSERT INTO GROUPS (GROUP_NR, GROUP_NAME) VALUES (3, 'Lager');
INSERT INTO GROUPS (GROUP_NR, GROUP_NAME) VALUES (4, 'Buero');
INSERT INTO GROUPS (GROUP_NR, GROUP_NAME) VALUES (5, 'Extern');
INSERT INTO GROUPS (GROUP_NR, GROUP_NAME) VALUES (6, 'Leer');
INSERT INTO GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR, GRVS_TIMESTAMP) VALUES (1, 2, CURRENT_TIMESTAMP);
INSERT INTO GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR, GRVS_TIMESTAMP) VALUES (2, 3, CURRENT_TIMESTAMP);
INSERT INTO GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR, GRVS_TIMESTAMP) VALUES (3, 1, CURRENT_TIMESTAMP);
INSERT INTO GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR, GRVS_TIMESTAMP) VALUES (4, 5, CURRENT_TIMESTAMP);
INSERT INTO GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR, GRVS_TIMESTAMP) VALUES (5, 6, CURRENT_TIMESTAMP);

INSERT INTO USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_ADMIN) VALUES (1, 'admin', 'Administrator', 'Y');
INSERT INTO USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_GROUP, USER_EVALUATION, USER_N_STUNDENSATZ,
  USER_AZ_MO_VON, USER_AZ_MO_BIS, USER_AZ_DI_VON, USER_AZ_DI_BIS, USER_AZ_MI_VON, USER_AZ_MI_BIS,
  USER_AZ_DO_VON, USER_AZ_DO_BIS, USER_AZ_FR_VON, USER_AZ_FR_BIS, USER_AZ_SA_VON, USER_AZ_SA_BIS,
  USER_AZ_SO_VON, USER_AZ_SO_BIS,
  USER_PAUSE_MO, USER_PAUSE_DI, USER_PAUSE_MI, USER_PAUSE_DO, USER_PAUSE_FR, USER_PAUSE_SA, USER_PAUSE_SO)
  VALUES (2, 'anna', 'Anna Arndt', 1, 'Y', 50,
  '08:00', '16:30', '08:00', '16:30', '08:00', '16:30', '08:00', '16:30', '08:00', '14:00',
  '00:00', '00:00', '00:00', '00:00', 30, 30, 30, 30, 0, 0, 0);
INSERT INTO USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_GROUP, USER_EVALUATION, USER_N_STUNDENSATZ)
  VALUES (3, 'bernd', 'Bernd Berg', 2, 'Y', 40);
INSERT INTO USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_GROUP, USER_EVALUATION, USER_DELETED,
  USER_N_STUNDENSATZ) VALUES (4, 'carl', 'Carl Claus', 3, 'Y', 'Y', 30);
INSERT INTO USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_GROUP, USER_EVALUATION)
  VALUES (5, 'dora', 'Dora Dorn', 5, 'N');
INSERT INTO USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_GROUP, USER_EVALUATION, USER_N_STUNDENSATZ)
  VALUES (6, 'emil', 'Emil Eck', 4, 'Y', NULL);

INSERT INTO PROJ (PROJ_NR, PROJ_NAME) VALUES (1, 'Alpha');
INSERT INTO PROJ (PROJ_NR, PROJ_NAME) VALUES (2, 'Beta');
INSERT INTO PROJ (PROJ_NR, PROJ_NAME, PROJ_AUSBLEND) VALUES (3, 'Intern', 'Y');

INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (101, 2, 1, 1, '2024-03-04', '08:00:00', '2024-03-04', '12:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (102, 2, 2, 1, '2024-03-04', '12:20:00', '2024-03-04', '15:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (103, 2, 1, 1, '2024-03-05', '08:00:00', '2024-03-05', '13:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (104, 2, 2, 1, '2024-03-05', '13:00:00', '2024-03-05', '16:30:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (105, 2, 3, 1, '2024-03-05', '16:30:00', '2024-03-05', '17:30:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (106, 2, 1, 1, '2024-03-06', '09:00:00', '2024-03-06', '11:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (107, 2, 99, 1, '2024-03-06', '11:00:00', '2024-03-06', '12:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (108, 2, 1, 1, '2024-03-07', '08:00:00', '2024-03-07', '12:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (109, 2, 1, 1, '2024-03-07', '13:00:00', '2024-03-07', '17:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (110, 2, 2, 1, '2024-03-08', '08:00:00', '2024-03-08', '14:30:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (201, 3, 1, 1, '2024-03-04', '07:00:00', '2024-03-04', '10:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (202, 3, 2, 1, '2024-03-04', '10:30:00', '2024-03-04', '14:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (203, 3, 1, 1, '2024-03-07', '22:00:00', '2024-03-08', '01:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (204, 3, 1, 1, '2024-03-08', '08:00:00', '2024-03-08', '17:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (401, 4, 1, 1, '2024-03-04', '08:00:00', '2024-03-04', '16:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (501, 5, 1, 1, '2024-03-04', '08:00:00', '2024-03-04', '16:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (502, 5, 1, 1, '2024-03-08', '09:00:00', '2024-03-08', '09:10:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (601, 6, 2, 1, '2024-03-04', '08:00:00', '2024-03-04', '10:00:00');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (602, 6, 1, 1, '2024-03-04', '10:00:00', '2024-03-04', '10:20:30');
INSERT INTO DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) VALUES (603, 6, 1, 1, '2024-03-08', '09:00:00', '2024-03-08', '10:00:00');
)sql";

// Exact hours and money: 6.50_d is Decimal(650, 2).
Decimal operator""_d(const char* digits) {
    // A raw literal operator receives the characters exactly as written, so "6.50" keeps its two
    // decimal places and sets the scale, which a double parameter would lose; the parse result is
    // dereferenced directly, so every literal used with _d must be a valid decimal.
    return *Decimal::parse(QString::fromLatin1(digits));
}
// A minus written before a literal applies to the finished Decimal, since literals carry no sign;
// negating only the units keeps the scale, so -1.50_d is units -150 at scale 2, as the
// OUT_DIFFERENZ expectations of PROZ_DAY_USER need.
Decimal operator-(const Decimal& d) {
    return {-d.units(), d.scale()};
}

// All bookings of the fixture fall in March 2024, so cases name only the day: march(4) is the
// Monday, march(8) the Friday.
QDate march(int day) {
    return {2024, 3, day};
}

using Row = std::vector<Value>;

// Text for failure messages only; dates print as ISO so they read like the dates in the fixture
// script, and a null cell prints as the word NULL rather than as an empty string.
QString shown(const Value& v) {
    if (v.isNull()) return "NULL";
    if (std::holds_alternative<QDate>(v.data())) return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

// Decimals compare exactly by value, the rest by their kind; a NULL cell expects NULL.
bool same(const Value& actual, const Value& expected) {
    // The expected value picks the comparison: the actual cell is converted to the expected kind,
    // so {3} checks a number column through toInt64 and "anna" checks through toString.
    const auto& e = expected.data();
    // Expected NULL is tested first so that a NULL cell matches a NULL expectation; the next line
    // then keeps a null actual from being converted to a non-null kind.
    if (expected.isNull()) return actual.isNull();
    if (actual.isNull()) return false;
    if (const auto* d = std::get_if<Decimal>(&e)) return actual.toDecimal() == *d;
    if (const auto* s = std::get_if<QString>(&e)) return actual.toString() == *s;
    if (const auto* d = std::get_if<QDate>(&e)) return actual.toDate() == *d;
    if (const auto* i = std::get_if<std::int64_t>(&e)) return actual.toInt64() == *i;
    // Any other expected kind never matches, so a row built from a type outside these four always
    // fails.
    return false;
}

// Only the columns present in each expected row are checked, so the actual rows may be wider;
// columns must hold at least as many names as each expected row, because it is indexed by the same
// position.
void expectRows(const std::vector<Row>& actual, const std::vector<Row>& expected,
                const QStringList& columns) {
    // A fatal assertion inside a helper returns only from this helper, so on a row-count mismatch
    // the calling test goes on, but no cell is indexed past the end of either list.
    ASSERT_EQ(actual.size(), expected.size()) << "rows";
    for (size_t r = 0; r < expected.size(); ++r) {
        for (size_t c = 0; c < expected[r].size(); ++c) {
            EXPECT_TRUE(same(actual[r][c], expected[r][c]))
                << "row " << r + 1 << " " << columns[c].toStdString() << ": "
                << shown(actual[r][c]).toStdString() << ", expected " << shown(expected[r][c]).toStdString();
        }
    }
}

// Each test gets a fresh database loaded with kCompany and one read transaction, tr, which select
// and call use; writes go through database->exec or their own transactions and reach tr because it
// reads committed data.
class Procedures : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        // The company script runs before tr starts, so the procedures under test see the users,
        // groups and bookings from the first query on.
        database::RunSqlScript(database->attachment(), QString::fromUtf8(kCompany));
        tr.emplace(database->attachment(), TransactionParams::readCommittedWait(), "Test");
    }
    void TearDown() override {
        // tr is optional so TearDown can end it before the database member goes away; a test whose
        // SetUp stopped before emplace leaves it empty, hence the check.
        if (tr) tr->rollbackQuietly();
        tr.reset();
    }

    // There is a single configuration row, KONF_A_INDEX = 1, also set up by kCompany; the text is
    // pasted into the statement as is, so callers pass SQL assignments such as "KONF_USER_AUTOPFR
    // = 'Y'". Changes stay until the next call, which is why the loops set every flag they depend
    // on for each case.
    void konf(const QString& assignments) {
        database->exec("update KONF set " + assignments + " where KONF_A_INDEX = 1");
    }

    // Runs a query with positional parameters and returns its rows; columns are read in the given order.
    std::vector<Row> select(const QString& sql, const std::vector<Value>& params = {}) {
        // Parameters are bound by position, 0 for the first mark, whatever the mark is named, so
        // ":NR" in a hand-written statement takes params[0].
        Statement q(*tr, sql);
        for (size_t i = 0; i < params.size(); ++i)
            q.set(int(i), params[i]);
        // All rows are fetched into memory before tr is committed, so the returned values do not
        // depend on an open cursor.
        auto rows = q.fetchAll();
        tr->commit();
        return rows;
    }
    std::vector<Row> call(const QStringList& columns, const QString& procedure,
                          const std::vector<Value>& params) {
        // Builds for example "select OUT_PAUSENABZUG from PROZ_BREAKTIME(:var0,:var1,:var2)" for
        // three parameters; the column list fixes the order of the returned cells, which is what
        // lets expectRows compare them by position.
        QStringList marks;
        for (size_t i = 0; i < params.size(); ++i)
            marks << QString(":var%1").arg(i);
        return select(QString("select %1 from %2(%3)").arg(columns.join(", "), procedure, marks.join(",")),
                      params);
    }

    std::unique_ptr<test::TestDatabase> database;
    // Held in an optional so that SetUp can open it once the database exists and TearDown can end
    // it explicitly.
    std::optional<Transaction> tr;
};

// PROZ_BREAKTIME is expected to answer with one row even when nothing is booked or the user is
// unknown; on an empty result the failure is already recorded and a default Decimal keeps the
// caller from indexing an empty vector.
Decimal breakTime(const std::vector<Row>& rows) {
    EXPECT_EQ(rows.size(), 1u) << "always one row";
    return rows.empty() ? Decimal() : rows[0][0].toDecimal();
}

TEST_F(Procedures, BreakTimeFollowsStagesAndTheFridayRule) {
    // usr and the day range von..bis in March go straight to PROZ_BREAKTIME; friday switches
    // KONF_USER_AUTOPFR; hours is the expected break in hours with the automatic pause on.
    struct Case {
        int usr, von, bis;
        bool friday;
        Decimal hours;
        const char* why;
    };
    // Worked example, anna on Monday: 08:00-12:00 and 12:20-15:00 make 6:40, which reaches the 6 h
    // stage of 30 minutes; the 20-minute booked gap counts against it, leaving 10 minutes, 0.1667
    // h, shown as 0.17. On Tuesday the hidden project's hour counts here, giving 9:30 and the
    // 45-minute stage.
    const std::vector<Case> cases = {
        {2, 4, 4, false, 0.17_d, "6:40 worked, 20 min gap, 30 min stage: 10 min"},
        {2, 5, 5, false, 0.75_d, "9:30 worked with the hidden project, no gap: 45 min"},
        {2, 6, 6, false, 0.00_d, "3 h, below every stage"},
        {2, 7, 7, false, 0.00_d, "8 h with a 1 h gap covering the 30 min"},
        {2, 8, 8, false, 0.50_d, "6:30 on Friday without the Friday rule: 30 min"},
        {2, 4, 8, false, 1.42_d, "10 + 45 + 0 + 0 + 30 = 85 min, rounded once"},
        {3, 4, 8, false, 0.75_d, "Mon 30 min gap; night booking 3 h; Fri 9 h: 45 min"},
        {3, 7, 7, false, 0.00_d, "the night booking ends after bis"},
        {5, 8, 8, false, 0.00_d, "10 min worked"},
        {6, 8, 8, false, 0.00_d, "1 h worked"},
        {77, 4, 8, false, 0.00_d, "unknown user"},
        {2, 8, 8, true, 0.25_d, "Friday rule: fixed 15 min"},
        {2, 4, 8, true, 1.17_d, "10 + 45 + 0 + 0 + 15 = 70 min"},
        {3, 8, 8, true, 0.25_d, "the fixed 15 min replace the 45 min of 9 h"},
        {5, 8, 8, true, 0.17_d, "10 min worked: never more than worked"},
        {6, 8, 8, true, 0.25_d, "1 h worked: the Friday rule needs no stage"},
        {2, 4, 4, true, 0.17_d, "Monday is no Friday"},
    };
    // Every case runs twice; with KONF_USER_AUTOPAUSE = 'N' the procedure must deduct nothing at
    // all, whatever the stages or the Friday rule say.
    for (bool autoPause : {true, false}) {
        konf(QString("KONF_USER_AUTOPAUSE = '%1'").arg(autoPause ? 'Y' : 'N'));
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.why << (autoPause ? "" : ", automatic pause off"));
            // Set for each case because the previous case may have left the Friday rule on.
            konf(QString("KONF_USER_AUTOPFR = '%1'").arg(c.friday ? 'Y' : 'N'));
            const Decimal hours =
                breakTime(call({"OUT_PAUSENABZUG"}, "PROZ_BREAKTIME", {c.usr, march(c.von), march(c.bis)}));
            // The actual value is printed as text too, since Decimal itself gives no readable
            // failure output.
            EXPECT_EQ(hours, autoPause ? c.hours : 0.00_d) << hours.toString().toStdString();
        }
    }
}

// User 7 belongs to no group and has no evaluation flag, so only PROZ_BREAKTIME, which is asked
// for the user directly, sees these bookings.
TEST_F(Procedures, BreakStagesAtTheirEdges) {
    // One user outside every evaluation, booked on Wednesday 2024-03-13 or Friday 2024-03-15.
    database->exec("insert into USERS (USER_NR, USER_NAME) values (7, 'test')");
    // bookings are same-day from/to times; konf is applied after the base stages, so a case
    // changes only what it names; hours is the expected break.
    struct Case {
        const char* why;
        QDate day;
        std::vector<std::pair<QTime, QTime>> bookings;
        QString konf;
        Decimal hours;
    };
    const QDate wed(2024, 3, 13), fri(2024, 3, 15);
    // Worked example for the gap cases: 08:00-12:00 and 12:15-17:15 make 9 h, so 45 minutes less
    // the 15-minute gap leave 30, 0.50 h; 08:00-11:00 and 11:45-14:45 make 6 h, and the 45-minute
    // gap exceeds the 30-minute break, leaving 0. On Friday 2:00 + 1:50 with the rule on gives 15
    // minus the 10-minute gap, 5 minutes, 0.08 h.
    const std::vector<Case> cases = {
        {"exactly 6 h reach the first stage", wed, {{QTime(8, 0), QTime(14, 0)}}, "", 0.50_d},
        {"a second less reaches none", wed, {{QTime(8, 0), QTime(13, 59, 59)}}, "", 0.00_d},
        {"exactly 9 h reach the second stage", wed, {{QTime(8, 0), QTime(17, 0)}}, "", 0.75_d},
        {"a booked gap counts against the break",
         wed,
         {{QTime(8, 0), QTime(12, 0)}, {QTime(12, 15), QTime(17, 15)}},
         "",
         0.50_d},
        {"a gap longer than the break leaves nothing",
         wed,
         {{QTime(8, 0), QTime(11, 0)}, {QTime(11, 45), QTime(14, 45)}},
         "",
         0.00_d},
        {"overlapping bookings make no gap",
         wed,
         {{QTime(8, 0), QTime(14, 0)}, {QTime(10, 0), QTime(11, 0)}},
         "",
         0.50_d},
        {"a third stage when configured",
         wed,
         {{QTime(7, 0), QTime(17, 0)}},
         "KONF_USER_AUTOP3_AB = 10, KONF_USER_AUTOP3 = 60",
         1.00_d},
        {"an empty threshold is no stage",
         wed,
         {{QTime(7, 0), QTime(14, 0)}},
         "KONF_USER_AUTOP1_AB = NULL",
         0.00_d},
        {"the Friday minutes less the gap",
         fri,
         {{QTime(8, 0), QTime(10, 0)}, {QTime(10, 10), QTime(12, 0)}},
         "KONF_USER_AUTOPFR = 'Y'",
         0.08_d},
        {"the stages still hold on Fridays without the rule", fri, {{QTime(8, 0), QTime(14, 0)}}, "", 0.50_d},
    };
    // Resets stage 1 to 6 h / 30 min, clears stage 3 and the Friday rule; stage 2 is left at the
    // fixture's 9 h / 45 min, which the 9-hour case relies on.
    const QString stages = "KONF_USER_AUTOP1_AB = 6, KONF_USER_AUTOP1 = 30, KONF_USER_AUTOP3_AB = 0, "
                           "KONF_USER_AUTOP3 = 0, KONF_USER_AUTOPFR = 'N'";
    // Booking numbers keep rising across cases even though the rows are deleted, so no two inserts
    // reuse a number; the ten cases insert 14 bookings, 700 to 713, below the 799 used afterwards.
    int nr = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        database->exec("delete from DATA where DATA_USER = 7");
        konf(stages);
        if (!c.konf.isEmpty()) konf(c.konf);
        for (const auto& [from, to] : c.bookings) {
            // Each booking is committed in its own transaction before PROZ_BREAKTIME runs, so tr,
            // reading committed data, sees it.
            Transaction insert(database->attachment(), TransactionParams::concurrencyWait());
            Statement q(
                insert,
                "insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, "
                "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) values (:nr, 7, 1, 1, :d, :von, :d, :bis)");
            // The same date fills both :d marks, so every booking here starts and ends on the
            // case's day.
            q.set("nr", nr++).set("d", c.day).set("von", from).set("bis", to);
            q.execute();
            insert.commit();
        }
        EXPECT_EQ(breakTime(call({"OUT_PAUSENABZUG"}, "PROZ_BREAKTIME", {7, c.day, c.day})), c.hours);
    }

    // A booking over midnight belongs to its first day, and only to ranges that hold its end.
    database->exec("delete from DATA where DATA_USER = 7");
    konf(stages);
    database->exec(
        "insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, "
        "DATA_DATE_BIS, DATA_ZEIT_BIS) values (799, 7, 1, 1, '2024-03-13', '20:00', '2024-03-14', '04:00')");
    EXPECT_EQ(breakTime(call({"OUT_PAUSENABZUG"}, "PROZ_BREAKTIME", {7, wed, wed.addDays(1)})), 0.50_d);
    EXPECT_EQ(breakTime(call({"OUT_PAUSENABZUG"}, "PROZ_BREAKTIME", {7, wed, wed})), 0.00_d);
    EXPECT_EQ(breakTime(call({"OUT_PAUSENABZUG"}, "PROZ_BREAKTIME", {7, wed.addDays(1), wed.addDays(1)})),
              0.00_d);
}

// PROZ_DAY_STAT gives one row per evaluated user with bookings on the day; OUT_TOTAL and
// OUT_KOSTENGESAMT run on from row to row, for example 6.67 + 6.50 = 13.17 and 15.51 after emil's
// 2:20:30, which round to 2.34.
TEST_F(Procedures, DayStatRowsAndDayTotals) {
    const QStringList columns = {"USER_NAME",    "USER_NAMEFULL", "STUNDEN",          "OUT_KOSTEN",
                                 "OUT_PAUSETAG", "OUT_TOTAL",     "OUT_KOSTENGESAMT", "OUT_PAUSENABZUG"};
    // Costs from the exact time, rounded once: anna's 6 h 40 min at 50.00 are 333.33.
    const std::vector<Row> gross4 = {
        {"anna", "Anna Arndt", 6.67_d, 333.33_d, 0.00_d, 6.67_d, 333.33_d, 0.00_d},
        {"bernd", "Bernd Berg", 6.50_d, 260.00_d, 0.00_d, 13.17_d, 593.33_d, 0.00_d},
        {"emil", "Emil Eck", 2.34_d, 0.00_d, 0.00_d, 15.51_d, 593.33_d, 0.00_d},
    };
    // pause is the procedure's own switch; autoPause sets KONF_USER_AUTOPAUSE, and a break is
    // deducted only when both are on, as the third case shows.
    struct Case {
        const char* why;
        int day;
        const char* pause;
        bool autoPause;
        std::vector<Row> rows;
    };
    // Anna's net Monday is 6:40 less 10 minutes, 6.50 h at 50 = 325.00, with 10.00 in OUT_PAUSETAG
    // as minutes and 0.17 h in OUT_PAUSENABZUG; bernd's 30-minute gap already covers his stage. On
    // Tuesday the hidden hour is left out, so 8:30 reach only the 30-minute stage.
    const std::vector<Case> cases = {
        {"Monday net: carl deleted, dora not evaluated, admin without bookings",
         4,
         "Y",
         true,
         {
             {"anna", "Anna Arndt", 6.50_d, 325.00_d, 10.00_d, 6.50_d, 325.00_d, 0.17_d},
             {"bernd", "Bernd Berg", 6.50_d, 260.00_d, 0.00_d, 13.00_d, 585.00_d, 0.17_d},
             {"emil", "Emil Eck", 2.34_d, 0.00_d, 0.00_d, 15.34_d, 585.00_d, 0.17_d},
         }},
        {"Monday gross", 4, "N", true, gross4},
        {"pause asked for while the automatic pause is off", 4, "Y", false, gross4},
        {"Tuesday: the hidden project leaves 8:30 and 30 min",
         5,
         "Y",
         true,
         {{"anna", "Anna Arndt", 8.00_d, 400.00_d, 30.00_d, 8.00_d, 400.00_d, 0.50_d}}},
        {"Saturday without bookings", 9, "Y", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Reset for each case because the previous case may have switched the automatic pause off.
        konf(QString("KONF_USER_AUTOPAUSE = '%1'").arg(c.autoPause ? 'Y' : 'N'));
        expectRows(call(columns, "PROZ_DAY_STAT", {march(c.day), c.pause}), c.rows, columns);
    }
}

// PROZ_PROJ_STAT sums one user's day per project and never deducts a break, so pause 'Y' and 'N'
// give the same rows; OUT_TOTAL runs on, Alpha 5.00 then 8.50 with Beta's 3.50.
TEST_F(Procedures, ProjStatPerProjectGrossOfBreaks) {
    const QStringList columns = {"PROJ_NAME", "STUNDEN", "OUT_KOSTEN", "OUT_TOTAL"};
    const std::vector<Row> tuesday = {{"Alpha", 5.00_d, 250.00_d, 5.00_d},
                                      {"Beta", 3.50_d, 175.00_d, 8.50_d}};
    struct Case {
        const char* why;
        int usr, day;
        const char* pause;
        std::vector<Row> rows;
    };
    // The booking on project 99 finds no name, so its row carries NULL and comes before Alpha;
    // emil's 20:30 minutes on Alpha round to 0.34 h and cost nothing without an hourly rate;
    // bernd's night booking ends on the 8th and so is not in his day of the 7th.
    const std::vector<Case> cases = {
        {"hidden project left out, no break per project", 2, 5, "Y", tuesday},
        {"the same without pause", 2, 5, "N", tuesday},
        {"a missing project has no name and sorts first",
         2,
         6,
         "Y",
         {{Value(), 1.00_d, 50.00_d, 1.00_d}, {"Alpha", 2.00_d, 100.00_d, 3.00_d}}},
        {"no hourly cost", 6, 4, "Y", {{"Alpha", 0.34_d, 0.00_d, 0.34_d}, {"Beta", 2.00_d, 0.00_d, 2.34_d}}},
        {"a night booking ends on the next day", 3, 7, "Y", {}},
        {"unknown user", 77, 4, "Y", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        expectRows(call(columns, "PROZ_PROJ_STAT", {c.usr, march(c.day), c.pause}), c.rows, columns);
    }
}

// PROZ_PERIOD_STAT gives one row per evaluated user over the range; OUT_TOTAL, OUT_KOSTENGESAMT
// and OUT_PAUSEGES run on from row to row while OUT_PAUSENABZUG is the user's own break.
TEST_F(Procedures, PeriodStatRowsAndPeriodTotals) {
    const QStringList columns = {"USER_NAME",  "USER_NAMEFULL",    "STUNDEN",         "OUT_TOTAL",
                                 "OUT_KOSTEN", "OUT_KOSTENGESAMT", "OUT_PAUSENABZUG", "OUT_PAUSEGES"};
    const std::vector<Row> gross = {
        {"anna", "Anna Arndt", 32.67_d, 32.67_d, 1633.33_d, 1633.33_d, 0.00_d, 0.00_d},
        {"bernd", "Bernd Berg", 18.50_d, 51.17_d, 740.00_d, 2373.33_d, 0.00_d, 0.00_d},
        {"emil", "Emil Eck", 3.34_d, 54.51_d, 0.00_d, 2373.33_d, 0.00_d, 0.00_d},
    };
    struct Case {
        const char* why;
        QDate von, bis;
        const char* pause;
        QString konf;
        std::vector<Row> rows;
    };
    // Worked example, anna gross: 6:40 + 8:30 + 3:00 + 8:00 + 6:30 = 32:40, 32.67 h, at 50 =
    // 1633.33. Net, 70 minutes less gives 31.50 h. With the Friday rule her Friday break is 15
    // instead of 30 minutes, 55 minutes in all, 0.92 h, and emil's 3:20:30 lose 15 minutes to 3.09
    // h.
    const std::vector<Case> cases = {
        {"net: anna 10+30+0+0+30 min of visible bookings, bernd 45 min",
         march(4),
         march(8),
         "Y",
         "",
         {
             {"anna", "Anna Arndt", 31.50_d, 31.50_d, 1575.00_d, 1575.00_d, 1.17_d, 1.17_d},
             {"bernd", "Bernd Berg", 17.75_d, 49.25_d, 710.00_d, 2285.00_d, 0.75_d, 1.92_d},
             {"emil", "Emil Eck", 3.34_d, 52.59_d, 0.00_d, 2285.00_d, 0.00_d, 1.92_d},
         }},
        {"gross", march(4), march(8), "N", "", gross},
        {"automatic pause off", march(4), march(8), "Y", "KONF_USER_AUTOPAUSE = 'N'", gross},
        {"Friday rule: 15 min on each Friday",
         march(4),
         march(8),
         "Y",
         "KONF_USER_AUTOPFR = 'Y'",
         {
             {"anna", "Anna Arndt", 31.75_d, 31.75_d, 1587.50_d, 1587.50_d, 0.92_d, 0.92_d},
             {"bernd", "Bernd Berg", 18.25_d, 50.00_d, 730.00_d, 2317.50_d, 0.25_d, 1.17_d},
             {"emil", "Emil Eck", 3.09_d, 53.09_d, 0.00_d, 2317.50_d, 0.25_d, 1.42_d},
         }},
        {"bernd's night booking needs its end in the range",
         march(4),
         march(7),
         "Y",
         "",
         {
             {"anna", "Anna Arndt", 25.50_d, 25.50_d, 1275.00_d, 1275.00_d, 0.67_d, 0.67_d},
             {"bernd", "Bernd Berg", 6.50_d, 32.00_d, 260.00_d, 1535.00_d, 0.00_d, 0.67_d},
             {"emil", "Emil Eck", 2.34_d, 34.34_d, 0.00_d, 1535.00_d, 0.00_d, 0.67_d},
         }},
        {"a month without bookings", QDate(2024, 4, 1), QDate(2024, 4, 30), "Y", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both flags are reset for every case before the case's own change, so one case's setting
        // cannot leak into the next.
        konf("KONF_USER_AUTOPAUSE = 'Y', KONF_USER_AUTOPFR = 'N'");
        if (!c.konf.isEmpty()) konf(c.konf);
        expectRows(call(columns, "PROZ_PERIOD_STAT", {c.von, c.bis, c.pause}), c.rows, columns);
    }
}

// PROZ_DAY_USER gives one row per day for one user; OUT_SOLL comes from the user's working times
// less their daily pause, 08:00-16:30 less 30 minutes = 8.00 and Friday 08:00-14:00 = 6.00, and
// OUT_DIFFERENZ is STUNDEN minus OUT_SOLL, 6.50 - 8.00 = -1.50 on Monday.
TEST_F(Procedures, DayUserRowsWithTargetsAndTotals) {
    const QStringList columns = {"DATA_DATE_VON", "OUT_PROJEKT",      "STUNDEN",        "PAUSE",
                                 "OUT_PAUSETAG",  "OUT_SOLL",         "OUT_DIFFERENZ",  "OUT_KOSTEN",
                                 "OUT_TOTAL",     "OUT_KOSTENGESAMT", "OUT_PAUSENABZUG"};
    // PAUSE holds the booked gaps in hours, 20 minutes = 0.33 on Monday, one hour on Thursday;
    // OUT_PAUSENABZUG runs on, 0.17 + 0.50 = 0.67 and 1.17 after Friday. Wednesday's hour on the
    // missing project counts in STUNDEN but adds no name to OUT_PROJEKT.
    const std::vector<Row> annaWeek = {
        {march(4), "Alpha, Beta", 6.50_d, 0.33_d, 10.00_d, 8.00_d, -1.50_d, 325.00_d, 6.50_d, 325.00_d,
         0.17_d},
        {march(5), "Alpha, Beta", 8.00_d, 0.00_d, 30.00_d, 8.00_d, 0.00_d, 400.00_d, 14.50_d, 725.00_d,
         0.67_d},
        {march(6), "Alpha", 3.00_d, 0.00_d, 0.00_d, 8.00_d, -5.00_d, 150.00_d, 17.50_d, 875.00_d, 0.67_d},
        {march(7), "Alpha", 8.00_d, 1.00_d, 0.00_d, 8.00_d, 0.00_d, 400.00_d, 25.50_d, 1275.00_d, 0.67_d},
        {march(8), "Beta", 6.00_d, 0.00_d, 30.00_d, 6.00_d, 0.00_d, 300.00_d, 31.50_d, 1575.00_d, 1.17_d},
    };
    struct Case {
        const char* why;
        int usr;
        Value von, bis;
        const char* pause;
        std::vector<Row> rows;
    };
    // The range may come as dates or as texts in day.month.year form, and both must give the same
    // rows.
    const std::vector<Case> cases = {
        {"anna: targets from her working times, Friday 6 h without break", 2, march(4), march(8), "Y",
         annaWeek},
        {"the same with date texts", 2, "04.03.2024", "08.03.2024", "Y", annaWeek},
        {"bernd gross, no working times: target 0",
         3,
         march(4),
         march(8),
         "N",
         {
             {march(4), "Alpha, Beta", 6.50_d, 0.50_d, 0.00_d, 0.00_d, 6.50_d, 260.00_d, 6.50_d, 260.00_d,
              0.00_d},
             {march(7), "Alpha", 3.00_d, 0.00_d, 0.00_d, 0.00_d, 3.00_d, 120.00_d, 9.50_d, 380.00_d, 0.00_d},
             {march(8), "Alpha", 9.00_d, 0.00_d, 0.00_d, 0.00_d, 9.00_d, 360.00_d, 18.50_d, 740.00_d, 0.00_d},
         }},
        {"the night booking ends after bis",
         3,
         march(4),
         march(7),
         "Y",
         {{march(4), "Alpha, Beta", 6.50_d, 0.50_d, 0.00_d, 0.00_d, 6.50_d, 260.00_d, 6.50_d, 260.00_d,
           0.00_d}}},
        {"unknown user", 77, march(4), march(8), "Y", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        expectRows(call(columns, "PROZ_DAY_USER", {c.usr, c.von, c.bis, c.pause}), c.rows, columns);
    }

    // The projects of a day come by number, whatever their names.
    database->exec("update PROJ set PROJ_NAME = 'Zentrale' where PROJ_NR = 1");
    const std::vector<Row> monday = call({"OUT_PROJEKT"}, "PROZ_DAY_USER", {2, march(4), march(4), "Y"});
    ASSERT_EQ(monday.size(), 1u);
    EXPECT_EQ(monday[0][0].toString(), "Zentrale, Beta");
}

// The evaluations read the hidden projects once, as a list and as a quick bit test. Neither may change a
// result: a visible project that shares its bit with a hidden one still counts, and a company with more
// hidden projects than the list holds gets the same results by a look-up per booking.
TEST_F(Procedures, HiddenProjectsReadOnceGiveTheSameResults) {
    // Results are taken first with only project 3 hidden; each change must then leave every
    // query's rows unchanged, compared cell by cell as text.
    konf("KONF_USER_AUTOPAUSE = 'Y', KONF_USER_AUTOPFR = 'N'");
    const std::vector<QString> queries = {
        "select * from PROZ_PERIOD_STAT('2024-03-04', '2024-03-08', 'Y')",
        "select * from PROZ_DAY_STAT('2024-03-05', 'Y')",
        "select * from PROZ_DAY_USER(2, '2024-03-04', '2024-03-08', 'Y')",
        "select * from PROZ_GROUP_STAT('2024-03-04', '2024-03-08', 'Y', NULL)",
    };
    std::vector<std::vector<Row>> before;
    for (const QString& q : queries)
        before.push_back(select(q));
    // LISTE is the comma-bounded list ",3,"; MASKE 8 is the single bit 1 << 3 belonging to project
    // 3.
    const Row hidden = select("select LISTE, MASKE from PROZ_AUSGEBLENDETE")[0];
    EXPECT_EQ(hidden[0].toString(), ",3,");
    EXPECT_EQ(hidden[1].toInt64(), 8);

    // Each call inserts 1000 hidden projects, from..from+999, by a recursive query, so two calls
    // are used to stay within the recursion depth and still reach 2000 numbers, 1000 to 2999.
    const auto hiddenProjects = [](int from) { // a recursion may not go deeper than 1024
        return QString(
                   "insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_AUSBLEND) with recursive r (n) as (select %1 "
                   "from rdb$database union all select n + 1 from r where n < %2) select n, 'Versteckt ' || "
                   "n, 'Y' from r")
            .arg(from)
            .arg(from + 999);
    };
    struct Change {
        const char* why;
        std::vector<QString> statements;
        QString list;
    };
    // The changes build on each other: the second runs with Beta already renumbered to 67, and
    // LISTE turns to "*" once the hidden numbers no longer fit.
    const std::vector<Change> changes = {
        {"Beta becomes 67, whose bit is that of the hidden project 3",
         {"update PROJ set PROJ_NR = 67 where PROJ_NR = 2",
          "update DATA set DATA_PROJ = 67 where DATA_PROJ = 2"},
         ",3,"},
        {"2000 hidden numbers of 4 digits do not fit the list",
         {hiddenProjects(1000), hiddenProjects(2000)},
         "*"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.why);
        for (const QString& statement : change.statements)
            database->exec(statement);
        EXPECT_EQ(select("select LISTE from PROZ_AUSGEBLENDETE")[0][0].toString(), change.list);
        for (std::size_t i = 0; i < queries.size(); ++i) {
            SCOPED_TRACE(queries[i].toStdString());
            const std::vector<Row> after = select(queries[i]);
            ASSERT_EQ(after.size(), before[i].size());
            // A query with no rows would make the comparison pass without checking anything, so
            // each must still return rows.
            ASSERT_FALSE(after.empty());
            for (std::size_t r = 0; r < after.size(); ++r)
                for (std::size_t c = 0; c < after[r].size(); ++c)
                    EXPECT_EQ(after[r][c].toString(), before[i][r][c].toString())
                        << "row " << r << " column " << c;
        }
    }
}

// PROZ_GROUP_STAT gives one row per user and day; a NULL group takes every group, and a given
// group takes only its own members, since group 2 sees groups 3 and 1 yet returns bernd alone.
TEST_F(Procedures, GroupStatPerUserAndDay) {
    const QStringList columns = {"USER_NR", "USER_NAME",       "DATA_DATE_VON", "STUNDEN",
                                 "PAUSE",   "OUT_PAUSENABZUG", "OUT_KOSTEN"};
    // Bernd's night booking counts on the 7th, its first day; Friday's 9 h lose 45 minutes to 8.25
    // h, at 40 = 330.00, and OUT_PAUSENABZUG here is the day's own break, not a running sum.
    const std::vector<Row> bernd = {
        {3, "bernd", march(4), 6.50_d, 0.50_d, 0.00_d, 260.00_d},
        {3, "bernd", march(7), 3.00_d, 0.00_d, 0.00_d, 120.00_d},
        {3, "bernd", march(8), 8.25_d, 0.00_d, 0.75_d, 330.00_d},
    };
    std::vector<Row> all = {
        {2, "anna", march(4), 6.50_d, 0.33_d, 0.17_d, 325.00_d},
        {2, "anna", march(5), 8.00_d, 0.00_d, 0.50_d, 400.00_d},
        {2, "anna", march(6), 3.00_d, 0.00_d, 0.00_d, 150.00_d},
        {2, "anna", march(7), 8.00_d, 1.00_d, 0.00_d, 400.00_d},
        {2, "anna", march(8), 6.00_d, 0.00_d, 0.50_d, 300.00_d},
    };
    all.insert(all.end(), bernd.begin(), bernd.end());
    all.push_back({6, "emil", march(4), 2.34_d, 0.00_d, 0.00_d, 0.00_d});
    all.push_back({6, "emil", march(8), 1.00_d, 0.00_d, 0.00_d, 0.00_d});
    struct Case {
        const char* why;
        Value von, bis;
        const char* pause;
        Value group;
        std::vector<Row> rows;
    };
    // Group 5 holds only dora, who is not evaluated, and group 3 only the deleted carl, so both
    // give no rows; the gross case shows anna's Tuesday at 8:30, without the hidden hour.
    const std::vector<Case> cases = {
        {"all groups", march(4), march(8), "Y", Value(), all},
        {"one group, date texts", "04.03.2024", "08.03.2024", "Y", 2, bernd},
        {"gross",
         march(4),
         march(8),
         "N",
         1,
         {
             {2, "anna", march(4), 6.67_d, 0.33_d, 0.00_d, 333.33_d},
             {2, "anna", march(5), 8.50_d, 0.00_d, 0.00_d, 425.00_d},
             {2, "anna", march(6), 3.00_d, 0.00_d, 0.00_d, 150.00_d},
             {2, "anna", march(7), 8.00_d, 1.00_d, 0.00_d, 400.00_d},
             {2, "anna", march(8), 6.50_d, 0.00_d, 0.00_d, 325.00_d},
         }},
        {"only users not evaluated or deleted", march(4), march(8), "Y", 5, {}},
        {"group of a deleted user", march(4), march(8), "Y", 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        expectRows(call(columns, "PROZ_GROUP_STAT", {c.von, c.bis, c.pause, c.group}), c.rows, columns);
    }
}

// PROZGROUPS returns the given group plus every group reachable through GROUPSVISIBILITY, each
// once, so following 1 -> 2 -> 3 -> 1 stops instead of looping; an unknown or NULL group gives no
// rows.
TEST_F(Procedures, GroupVisibilityIsTransitiveAndEndsInCycles) {
    struct Case {
        const char* why;
        Value nr;
        std::vector<Row> rows;
    };
    const std::vector<Case> cases = {
        {"cycle 1 -> 2 -> 3 -> 1, by name", 1, {{3, "Lager"}, {2, "Technik"}, {1, "Vertrieb"}}},
        {"chain 4 -> 5 -> 6", 4, {{4, "Buero"}, {5, "Extern"}, {6, "Leer"}}},
        {"middle of the chain", 5, {{5, "Extern"}, {6, "Leer"}}},
        {"a group that sees no other", 6, {{6, "Leer"}}},
        {"unknown group", 99, {}},
        {"no group", Value(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        expectRows(call({"GRVS_N_NR", "GROUP_NAME"}, "PROZGROUPS", {c.nr}), c.rows,
                   {"GRVS_N_NR", "GROUP_NAME"});
    }
    // A self-loop and a second cycle 4 -> 5 -> 6 -> 4.
    database->exec("insert into GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR) values (6, 6)");
    database->exec("insert into GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR) values (6, 4)");
    expectRows(call({"GRVS_N_NR"}, "PROZGROUPS", {5}), {{4}, {5}, {6}}, {"GRVS_N_NR"});
}

// PROZSHOWUSERS_GROUPS takes a text of comma-separated group numbers, expands each through the
// visible groups and returns their users, each once and ordered by number; deleted users are not
// filtered out here.
TEST_F(Procedures, ShowUsersOfTheVisibleGroups) {
    struct Case {
        const char* why;
        Value groups;
        std::vector<Row> users;
    };
    // For "3,5": group 3 reaches 1, 2 and 3, giving users 2, 3 and 4, and group 5 reaches 5 and 6,
    // giving dora; nobody is in group 6 and no listed group reaches group 4, so emil is missing.
    const std::vector<Case> cases = {
        {"group 3 sees 1 and 2; deleted carl is returned", "3", {{2}, {3}, {4}}},
        {"group 4 sees 5 and 6", "4", {{5}, {6}}},
        {"a number instead of a text", 4, {{5}, {6}}},
        {"a list: 5 sees 6, nobody sees 4", "3,5", {{2}, {3}, {4}, {5}}},
        {"each user once", "1,2,3", {{2}, {3}, {4}}},
        {"blanks trimmed, other parts skipped", " 6 , x, 2", {{2}, {3}, {4}}},
        {"a group without users", "6", {}},
        {"empty text", "", {}},
        {"no text", Value(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        expectRows(call({"USER_NR"}, "PROZSHOWUSERS_GROUPS", {c.groups}), c.users, {"USER_NR"});
    }
}

// The lookup by name in RDB$PROCEDURES must find exactly one procedure, and reading it must give a
// single row with ISACTIVE 'N'.
TEST_F(Procedures, SyncActiveIsFoundAndReportsNone) {
    // The admin program first looks the procedure up, then reads it.
    EXPECT_EQ(
        select("SELECT a.* FROM RDB$PROCEDURES a WHERE a.RDB$PROCEDURE_NAME = 'HRX$SYNC_ACTIVE'").size(), 1u);
    expectRows(select("SELECT p.ISACTIVE FROM HRX$SYNC_ACTIVE p"), {{"N"}}, {"ISACTIVE"});
}

// These statements bind :NR by position like every other parameter; the lower-case prozGROUPS is
// found because unquoted identifiers are not case-sensitive.
TEST_F(Procedures, StatementsOfTheProgramsRunAsWritten) {
    // Group choosers join the procedures with GROUPS and USERS.
    expectRows(select("SELECT * FROM GROUPS p JOIN PROZGROUPS(:NR) g ON g.GRVS_N_NR = p.GROUP_NR "
                      "ORDER BY UPPER(p.GROUP_NAME) ASC",
                      {1}),
               {{3, "Lager"}, {2, "Technik"}, {1, "Vertrieb"}}, {"GROUP_NR", "GROUP_NAME"});
    expectRows(select("SELECT p.* FROM PROZGROUPS(:NR) JOIN GROUPS p ON GROUP_NR = GRVS_N_NR "
                      "ORDER BY UPPER(p.GROUP_NAME) ASC",
                      {4}),
               {{4, "Buero"}, {5, "Extern"}, {6, "Leer"}}, {"GROUP_NR", "GROUP_NAME"});
    expectRows(
        select("SELECT GRVS_N_NR, GROUP_NAME FROM prozGROUPS(:NR) ORDER BY UPPER(GROUP_NAME) ASC", {2}),
        {{3, "Lager"}, {2, "Technik"}, {1, "Vertrieb"}}, {"GRVS_N_NR", "GROUP_NAME"});
    // With the planner flag set for users 2 to 4, group 3 reaches those three, and the deleted
    // carl drops out only through the USER_DELETED filter of the statement itself.
    database->exec("update USERS set USER_L_TERMINPLANER = 'Y' where USER_NR in (2, 3, 4)");
    expectRows(select("SELECT a.USER_NR, a.USER_NAME FROM USERS a JOIN PROZSHOWUSERS_GROUPS(:NR) p "
                      "ON p.USER_NR = a.USER_NR WHERE a.USER_DELETED = 'N' and a.USER_DISABLED = 'N' and "
                      "a.USER_L_TERMINPLANER = 'Y' ORDER BY UPPER(USER_NAME) ASC",
                      {"3"}),
               {{2, "anna"}, {3, "bernd"}}, {"USER_NR", "USER_NAME"});
}

// The client's month figures by its own code: the month evaluation's day list asks for the break of
// each day and its sums take every booking, the hidden too; the month total is less the break of
// the whole range (85 min), as are the month values of the main window up to yesterday.
TEST_F(Procedures, ClientMonthFiguresDeductTheBreak) {
    // The client data module is connected to the test database, and the messages object records
    // any message shown during the run, checked at the end.
    client::TDM1 dm;
    database->connect(dm);
    ScriptedMessages messages;

    evaluation::MonthEvaluation month(dm, {2, 0, true});
    month.laden_monat_uebersicht({3, 2024});
    std::vector<Row> days;
    for (const evaluation::MonthDay& day : month.days())
        days.push_back({day.day, day.hours, day.pause ? Value(*day.pause) : Value()});
    // Tuesday here counts the hidden hour, 9:30 less 45 minutes = 8.75 h; the days add up to 32.25
    // h, which equals 33:40 gross less the 85-minute range break, 1.42 h.
    expectRows(days,
               {
                   {march(4), 6.50_d, 0.17_d},
                   {march(5), 8.75_d, 0.75_d},
                   {march(6), 3.00_d, 0.00_d},
                   {march(7), 8.00_d, 0.00_d},
                   {march(8), 6.00_d, 0.50_d},
               },
               {"DATA_DATE_VON", "STUNDEN", "PAUSE"});
    EXPECT_EQ(month.monthHours(), 32.25_d);
    EXPECT_EQ(month.monthPause(), std::optional(1.42_d));

    // The clock is fixed on Saturday 9 March so that up to yesterday covers the whole booked week,
    // and reset right after the call so the fixed time does not reach any later code.
    Clock::set(QDateTime(march(9), QTime(10, 0)));
    client::UserSession session;
    session.userNr = 2;
    session.autoPause = true;
    const bool loaded = client::LoadMonthValues(dm, session);
    Clock::reset();
    EXPECT_TRUE(loaded);
    // 32.25 h in minutes: 32 * 60 + 15 = 1935, the same net figure as the month evaluation above.
    EXPECT_EQ(session.monthWorkedMinutes, 32 * 60 + 15);
    EXPECT_TRUE(messages.entries().empty());
}

} // namespace
