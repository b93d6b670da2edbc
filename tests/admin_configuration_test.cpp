// The configuration row without a window: every field saved and loaded, the checks that refuse a
// save with KONF unchanged, and the defaults a new user takes from it.
#include "AdminTestSupport.h"
#include "Configuration.h"
#include "Messages.h"
#include "UserAdministration.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::admin;
using namespace hx::admin::configuration;

namespace {

const QString kThresholds = QStringLiteral("Bitte die Zeiten aufsteigend eingeben !");

// Turns a decimal literal written with a dot into a Decimal, for the expectations below.
db::Decimal hours(const char* text) {
    return *db::Decimal::parse(QString::fromLatin1(text));
}

// Before every test, a Qt core application is set up and the test database becomes the programs'
// database. A chef user is added, and the admin session logs in with a temporary folder, so
// Configuration works on the same KONF row that the checks read.
class ConfigurationOnDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        test::CoreApplication("admin_configuration_test");
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        test::AddChef(*database);
        session = std::make_unique<AdminSession>();
        ASSERT_TRUE(test::AdminLogin(*session, *database, folder.path()));
    }
    // The whole row as text, NULL marked.
    std::vector<QString> konfRow() {
        // The row is read in its own transaction, committed at once, so comparisons see only
        // committed data. An empty vector means KONF has no row with index 1.
        std::vector<QString> row;
        db::Transaction tr(database->attachment(), db::TransactionParams::concurrencyWait());
        db::Statement q(tr, QStringLiteral("select * from KONF where KONF_A_INDEX = 1"));
        const auto rows = q.fetchAll();
        tr.commit();
        if (rows.empty()) return row;
        for (const db::Value& v : rows[0])
            row.push_back(v.isNull() ? QStringLiteral("<NULL>") : v.toString());
        return row;
    }
    db::Value field(const QString& column) {
        return database->scalar(QStringLiteral("select %1 from KONF where KONF_A_INDEX = 1").arg(column));
    }

    // Members are destroyed in reverse order. The session therefore ends before the database and
    // the folder it logged in with, and messages outlives them all.
    ScriptedMessages messages;
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<AdminSession> session;
};

// Every field with a value other than the defaults goes in and comes back.
TEST_F(ConfigurationOnDatabase, EveryFieldRoundTrips) {
    QTemporaryDir faxFolder;
    Configuration konf(*session);
    ASSERT_TRUE(konf.LoadConfiguration());
    KonfRecord& r = konf.current();
    r.company = {QStringLiteral("Müller & Söhne"), QStringLiteral("GmbH"),
                 QStringLiteral("Hauptstraße 1"),  QStringLiteral("de"),
                 QStringLiteral("12345"),          QStringLiteral("Köln"),
                 QStringLiteral("0221 1"),         QStringLiteral("0221 2"),
                 QStringLiteral("0221 3"),         QStringLiteral("info@example.org"),
                 QStringLiteral("DE123"),          QStringLiteral("215/123")};
    for (int d = 0; d < 7; ++d) {
        r.workFrom[std::size_t(d)] = d < 5 ? QStringLiteral("07:%1").arg(10 + d) : QString();
        r.workTo[std::size_t(d)] = d < 5 ? QStringLiteral("15:%1").arg(20 + d) : QString();
        r.pause[std::size_t(d)] = 40 + d;
    }
    r.projAskTime = 45;
    r.changeDays = 14;
    r.autoLogin = true;
    r.personnelCosts = true;
    r.autoPause = true;
    r.pauseFromHours = {hours("6"), hours("9.5"), hours("10.25")};
    r.pauseMinutes = {30, 45, 60};
    r.fridayPause = true;
    r.fridayMinutes = 15;
    r.projectPrices = true;
    r.exportTotal = true;
    r.hoursPerDay = hours("7.5");
    r.hoursPerWeek = hours("37.5");
    r.sumTimes = true;
    r.subProjects = true;
    // KONF is updated directly and the loaded record is set to match. Otherwise saving would write
    // the old values back and the check after reload would fail.
    database->exec(QStringLiteral("update KONF set KONF_PROJ_TIME_MONTH = 160, KONF_PROJ_TIME_ALL = 2000"));
    r.plannedMonth = 160; // the hidden fields as loaded
    r.plannedAll = 2000;
    r.language = QStringLiteral("en");
    r.singleUser = true;
    r.showDayTime = true;
    r.fax = true;
    r.faxFolder = faxFolder.path();
    r.faxSeconds = 120;
    r.reminder = false;
    r.appointmentMinutes = 50;
    r.appointmentFree = true;
    const KonfRecord entered = r;
    ASSERT_TRUE(konf.SaveConfiguration());
    // A successful save also updates the session's AutoPauseOn and PersonnelCostsOn.
    EXPECT_TRUE(session->AutoPauseOn);
    EXPECT_TRUE(session->PersonnelCostsOn);

    EXPECT_EQ(field(QStringLiteral("KONF_A_FIRMA_LAND")).toString(), QStringLiteral("DE"));
    EXPECT_EQ(field(QStringLiteral("KONF_OTHER_LANGUAGE")).toString(), QStringLiteral("en"));
    EXPECT_EQ(field(QStringLiteral("KONF_USER_AZ_MO_VON")).toTime(), QTime(7, 10));
    EXPECT_TRUE(field(QStringLiteral("KONF_USER_AZ_SA_VON")).isNull());
    EXPECT_TRUE(field(QStringLiteral("KONF_USER_AZ_SO_BIS")).isNull());
    EXPECT_EQ(field(QStringLiteral("KONF_PROJ_TIME_TAG")).toDecimal(), hours("7.5"));

    Configuration again(*session);
    ASSERT_TRUE(again.LoadConfiguration());
    const KonfRecord& l = again.current();
    KonfRecord expected = entered;
    expected.company[kCountryField] = QStringLiteral("DE");
    EXPECT_EQ(l.company, expected.company);
    EXPECT_EQ(l.workFrom, expected.workFrom);
    EXPECT_EQ(l.workTo, expected.workTo);
    EXPECT_EQ(l.pause, expected.pause);
    EXPECT_EQ(l.projAskTime, 45);
    EXPECT_EQ(l.changeDays, 14);
    EXPECT_TRUE(l.autoLogin && l.personnelCosts && l.autoPause && l.fridayPause);
    EXPECT_EQ(l.pauseFromHours, expected.pauseFromHours);
    EXPECT_EQ(l.pauseMinutes, expected.pauseMinutes);
    EXPECT_EQ(l.fridayMinutes, 15);
    EXPECT_TRUE(l.projectPrices && l.exportTotal && l.sumTimes && l.subProjects);
    EXPECT_EQ(l.hoursPerDay, hours("7.5"));
    EXPECT_EQ(l.hoursPerWeek, hours("37.5"));
    EXPECT_EQ(l.plannedMonth, 160);
    EXPECT_EQ(l.plannedAll, 2000);
    EXPECT_EQ(l.language, QStringLiteral("en"));
    EXPECT_TRUE(l.singleUser && l.showDayTime && l.fax && l.appointmentFree);
    EXPECT_FALSE(l.reminder);
    EXPECT_EQ(l.faxFolder, faxFolder.path());
    EXPECT_EQ(l.faxSeconds, 120);
    EXPECT_EQ(l.appointmentMinutes, 50);

    // Flags back to N, an empty country stored as two blanks.
    KonfRecord& off = again.current();
    off.company[kCountryField].clear();
    off.autoLogin = off.personnelCosts = off.singleUser = off.showDayTime = off.fax = off.appointmentFree =
        false;
    off.projectPrices = off.exportTotal = off.sumTimes = off.subProjects = false;
    off.reminder = true;
    ASSERT_TRUE(again.SaveConfiguration());
    EXPECT_EQ(field(QStringLiteral("KONF_A_FIRMA_LAND")).toString(), QStringLiteral("  "));
    for (const char* column : {"KONF_L_USER_AUTOANMELDUNG", "KONF_USER_PERSKOSTEN", "KONF_SINGLEUSER",
                               "KONF_L_SHOW_TAGESZEIT", "KONF_FAX", "KONF_TERMINDEFFREI", "KONF_PROJ_PREIS",
                               "KONF_PROJ_SUMGES", "KONF_PROJ_ZEITSUM", "KONF_PROJ_SUB_PROJ"})
        EXPECT_EQ(field(QLatin1String(column)).toString(), QStringLiteral("N")) << column;
    EXPECT_EQ(field(QStringLiteral("KONF_REMINDER")).toString(), QStringLiteral("Y"));
}

// What a save refuses, with the row left exactly as it was.
TEST_F(ConfigurationOnDatabase, RefusedValuesLeaveKonfUnchanged) {
    QTemporaryDir faxFolder;
    const QString aFile = faxFolder.filePath(QStringLiteral("eingang.tif"));
    QFile(aFile).open(QIODevice::WriteOnly);
    struct Case {
        const char* name;
        std::function<void(KonfRecord&)> change;
        bool accepted;
        QString message = {}; // empty: any refusal
        const char* storedHoursPerDay = "8";
    } cases[] = {
        {"thresholds 6, 9, 0",
         [](KonfRecord& r) {
             // Taken with the cases below, zeros are accepted only at the end and equal neighbours
             // pass. So 6, 9, 0 and 6, 6, 9 are accepted, while 6, 0, 4 and 9, 6, 0 are refused.
             r.pauseFromHours = {hours("6"), hours("9"), hours("0")};
         },
         true},
        {"thresholds 6, 6, 9",
         [](KonfRecord& r) {
             r.pauseFromHours = {hours("6"), hours("6"), hours("9")};
         },
         true},
        {"thresholds 0, 0, 0",
         [](KonfRecord& r) {
             r.pauseFromHours = {hours("0"), hours("0"), hours("0")};
         },
         true},
        {"thresholds 6, 0, 4",
         [](KonfRecord& r) {
             r.pauseFromHours = {hours("6"), hours("0"), hours("4")};
         },
         false, kThresholds},
        {"thresholds 9, 6, 0",
         [](KonfRecord& r) {
             r.pauseFromHours = {hours("9"), hours("6"), hours("0")};
         },
         false, kThresholds},
        {"thresholds 6, 9.5, 9.25",
         [](KonfRecord& r) {
             r.pauseFromHours = {hours("6"), hours("9.5"), hours("9.25")};
         },
         false, kThresholds},
        {"7,5 hours per day with prices",
         [](KonfRecord& r) {
             r.projectPrices = true;
             r.hoursPerDay = hours("7.5");
         },
         true,
         {},
         "7.5"},
        {"0 hours per day with prices",
         [](KonfRecord& r) {
             // With project prices on, zero hours per day or per week is refused. With prices off,
             // zero is accepted and stored as 0.
             r.projectPrices = true;
             r.hoursPerDay = hours("0");
         },
         false},
        {"0 hours per week with prices",
         [](KonfRecord& r) {
             r.projectPrices = true;
             r.hoursPerWeek = hours("0");
         },
         false},
        {"0 hours per day without prices", [](KonfRecord& r) { r.hoursPerDay = hours("0"); }, true, {}, "0"},
        {"working time 24:30", [](KonfRecord& r) { r.workTo[1] = QStringLiteral("24:30"); }, false},
        {"working time 8:5", [](KonfRecord& r) { r.workFrom[0] = QStringLiteral("8:5"); }, false},
        {"Monday ends before it starts",
         [](KonfRecord& r) {
             r.workFrom[0] = QStringLiteral("17:00");
             r.workTo[0] = QStringLiteral("16:30");
         },
         false,
         QStringLiteral(
             "Das Arbeitsende 16:30 liegt am Mo vor dem Arbeitsbeginn 17:00! Bitte die Arbeitszeit "
             "korrigieren.")},
        {"Tuesday's pause longer than the day",
         [](KonfRecord& r) {
             r.workFrom[1] = QStringLiteral("08:00");
             // "8:30" is accepted as a time and shown as 08:30 in the message, while "8:5" above
             // is refused. The refusal here comes from the 45-minute pause exceeding 30 minutes of
             // work.
             r.workTo[1] = QStringLiteral("8:30");
             r.pause[1] = 45;
         },
         false,
         QStringLiteral(
             "Die Pause am Di (45 Minuten) ist länger als die Arbeitszeit von 08:00 bis 08:30! Bitte "
             "die Arbeitszeit oder die Pause korrigieren.")},
        {"Wednesday 08:00 to 16:30 with 30 minutes",
         [](KonfRecord& r) {
             // The day runs 8.5 hours with a 30-minute pause, which is accepted.
             r.workFrom[2] = QStringLiteral("08:00");
             r.workTo[2] = QStringLiteral("16:30");
             r.pause[2] = 30;
         },
         true},
        {"Sunday 10:00 to 10:00 without pause, Saturday without an end",
         [](KonfRecord& r) {
             // A day that starts and ends at the same time without a pause is accepted, and so is
             // a start without an end.
             r.workFrom[6] = r.workTo[6] = QStringLiteral("10:00");
             r.pause[6] = 0;
             r.workFrom[5] = QStringLiteral("18:00");
             r.workTo[5].clear();
         },
         true},
        {"relative fax folder", [](KonfRecord& r) { r.faxFolder = QStringLiteral("fax/eingang"); }, false},
        {"fax folder names a file", [&](KonfRecord& r) { r.faxFolder = aFile; }, false},
        {"fax on without a folder",
         [](KonfRecord& r) {
             // Turning fax on with no folder is refused.
             r.fax = true;
             r.faxFolder.clear();
         },
         false},
        {"fax folder not yet there",
         [&](KonfRecord& r) { r.faxFolder = faxFolder.filePath(QStringLiteral("neu")); }, true},
        {"country of one letter", [](KonfRecord& r) { r.company[kCountryField] = QStringLiteral("D"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same KONF values, so each one differs only in what its change
        // sets.
        database->exec(
            QStringLiteral("update KONF set KONF_USER_AUTOPAUSE = 'Y', KONF_FAX = 'N', KONF_FAX_DIR = '', "
                           "KONF_PROJ_PREIS = 'N', KONF_PROJ_TIME_TAG = 8, KONF_PROJ_TIME_WOCHE = 40"));
        const auto before = konfRow();
        Configuration konf(*session);
        ASSERT_TRUE(konf.LoadConfiguration());
        c.change(konf.current());
        const KonfRecord entered = konf.current();
        messages.clear();
        EXPECT_EQ(konf.SaveConfiguration(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(field(QStringLiteral("KONF_PROJ_TIME_TAG")).toDecimal(), hours(c.storedHoursPerDay));
            continue;
        }
        EXPECT_EQ(konfRow(), before);
        EXPECT_TRUE(c.message.isEmpty() ? !messages.texts().empty() : messages.contains(c.message));
        // A refused save keeps the user's input in the record.
        EXPECT_EQ(konf.current().workTo, entered.workTo) << "the input stays";
    }
}

TEST_F(ConfigurationOnDatabase, WithoutAutomaticPauseNoStageIsStored) {
    Configuration konf(*session);
    ASSERT_TRUE(konf.LoadConfiguration());
    KonfRecord& r = konf.current();
    r.autoPause = false;
    r.pauseFromHours = {hours("6"), hours("9"), hours("10")};
    r.pauseMinutes = {30, 45, 50};
    r.fridayPause = true;
    r.fridayMinutes = 20;
    // Even though stages and a Friday pause were entered, switching the automatic pause off stores
    // every stage as 0 and the Friday flag as N.
    ASSERT_TRUE(konf.SaveConfiguration());
    for (const char* column :
         {"KONF_USER_AUTOP1_AB", "KONF_USER_AUTOP2_AB", "KONF_USER_AUTOP3_AB", "KONF_USER_AUTOP1",
          "KONF_USER_AUTOP2", "KONF_USER_AUTOP3", "KONF_USER_AUTOPFRM"})
        EXPECT_EQ(field(QLatin1String(column)).toDecimal(), db::Decimal(0, 0)) << column;
    EXPECT_EQ(field(QStringLiteral("KONF_USER_AUTOPFR")).toString(), QStringLiteral("N"));
}

TEST_F(ConfigurationOnDatabase, StoredLanguageTextsBecomeCodes) {
    // "Deutsch", an empty text and an unknown name load as "de", while "Englisch" and "en" load as
    // "en". Saving then writes the code back.
    for (const auto& [stored, code] :
         {std::pair("Deutsch", "de"), std::pair("", "de"), std::pair("Englisch", "en"), std::pair("en", "en"),
          std::pair("Klingonisch", "de")}) {
        database->exec(
            QStringLiteral("update KONF set KONF_OTHER_LANGUAGE = '%1'").arg(QLatin1String(stored)));
        Configuration konf(*session);
        ASSERT_TRUE(konf.LoadConfiguration());
        EXPECT_EQ(konf.current().language, QLatin1String(code)) << stored;
        ASSERT_TRUE(konf.SaveConfiguration());
        EXPECT_EQ(field(QStringLiteral("KONF_OTHER_LANGUAGE")).toString(), QLatin1String(code));
    }
}

// "Hinzufügen" of the user administration takes the working times configured here.
TEST_F(ConfigurationOnDatabase, NewUserTakesTheConfiguredWorkingTimes) {
    Configuration konf(*session);
    ASSERT_TRUE(konf.LoadConfiguration());
    KonfRecord& r = konf.current();
    r.workFrom = {QStringLiteral("07:45"),
                  QStringLiteral("07:45"),
                  QStringLiteral("07:45"),
                  QStringLiteral("07:45"),
                  QStringLiteral("07:30"),
                  QString(),
                  QString()};
    r.workTo = {QStringLiteral("16:15"),
                QStringLiteral("16:15"),
                QStringLiteral("16:15"),
                QStringLiteral("16:15"),
                QStringLiteral("13:00"),
                QString(),
                QString()};
    r.pause = {45, 45, 45, 45, 0, 0, 0};
    r.changeDays = 3;
    r.projAskTime = 60;
    r.autoLogin = true;
    ASSERT_TRUE(konf.SaveConfiguration());

    // The user number generator is set to a known value before the user is added.
    database->exec(QStringLiteral("set generator Gen_USER_NR to 20"));
    users::UserAdministration users(*session);
    // AddUser returns the new user's number, and a positive number means it was created.
    const int nr = users.AddUser(QStringLiteral("neu"), QStringLiteral("pw"));
    ASSERT_GT(nr, 0);
    const QString where = QStringLiteral(" from USERS where USER_NR = %1").arg(nr);
    auto value = [&](const char* column) {
        return database->scalar(QLatin1String("select ") + QLatin1String(column) + where);
    };
    EXPECT_EQ(value("USER_AZ_MO_VON").toTime(), QTime(7, 45));
    EXPECT_EQ(value("USER_AZ_MO_BIS").toTime(), QTime(16, 15));
    // Friday keeps its own shorter hours. The weekend, having no times, stays NULL.
    EXPECT_EQ(value("USER_AZ_FR_VON").toTime(), QTime(7, 30));
    EXPECT_EQ(value("USER_AZ_FR_BIS").toTime(), QTime(13, 0));
    EXPECT_TRUE(value("USER_AZ_SA_VON").isNull());
    EXPECT_TRUE(value("USER_AZ_SO_BIS").isNull());
    EXPECT_EQ(value("USER_PAUSE_MO").toInt(), 45);
    EXPECT_EQ(value("USER_CHANGE_DAYS").toInt(), 3);
    EXPECT_EQ(value("USER_PROJ_ASK_TIME").toInt(), 60);
    EXPECT_EQ(value("USER_L_AUTOANMELDUNG").toString(), QStringLiteral("Y"));
    // And the edit window shows them as they were configured.
    ASSERT_TRUE(users.LoadUserForEdit(nr));
    EXPECT_EQ(users.current().workFrom[0], QStringLiteral("07:45"));
    EXPECT_TRUE(users.current().workFrom[6].isEmpty());
}

} // namespace
