// German numbers and dates whatever the system's locale: the test program runs under LANG=C and
// LC_ALL=C (see main) and makes the German locale the default as both programs do at start.
// Typed money, hours and decimals ("58,50", "58.50", refused "abc"), their display, the hours
// line, calendars and charts.
#include "AdminTestSupport.h"
#include "DecimalEdit.h"
#include "MainTick.h"
#include "Messages.h"
#include "Numbers.h"
#include "ProjectHoursChart.h"
#include "TFormKonfiguration.h"
#include "TFormUserEdit.h"
#include "TFormUsers.h"
#include "UserSession.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCalendarWidget>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace hx;

namespace {

// Reads with 2 decimals: comma or point is the decimal mark, but a point followed by exactly three
// digits groups thousands, so 58.505 is 58505,00. More than two decimals after a comma, mixed
// group widths, inner spaces, stray letters and empty text are refused, while outer spaces are
// trimmed.
TEST(ReadDecimal, TakesCommaAndPointAndRefusesTheRest) {
    struct Case {
        const char* text;
        // The value times 100, for example 5850 for 58,50.
        std::optional<std::int64_t> hundredths; // none: refused
    } cases[] = {
        {"58,50", 5850},     {"58.50", 5850},
        {"58,5", 5850},      {"58", 5800},
        {" 58,50 ", 5850},   {"58,", 5800},
        {",5", 50},          {"1.234,5", 123450},
        {"1.234", 123400},   {"1.234.567,89", 123456789},
        {"-3", -300},        {"0,00", 0},
        {"abc", {}},         {"58,505", {}},
        {"58.505", 5850500}, {"58.5.0", {}},
        {"1,2,3", {}},       {"", {}},
        {"5 8", {}},         {"58,5x", {}},
        {"12.34,5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = ReadDecimal(QString::fromUtf8(c.text), 2);
        ASSERT_EQ(read.has_value(), c.hundredths.has_value());
        if (read) {
            EXPECT_EQ(*read, db::Decimal(*c.hundredths, 2));
            EXPECT_EQ(read->scale(), 2);
        }
    }
    // With a scale of 3, the point before three digits is the decimal mark, so 1.234 reads as one
    // and 234 thousandths.
    EXPECT_EQ(ReadDecimal(QStringLiteral("1.234"), 3), db::Decimal(1234, 3)) << "three decimals: a point";
}

// Rounds to the given decimals, and a value that rounds to zero loses its sign: -0,001 becomes
// 0,00. false drops the thousands groups. A scale-0 value gains the decimals asked for, so 5
// becomes 5,0.
TEST(GermanNumber, GroupsThousandsAndWritesADecimalComma) {
    EXPECT_EQ(GermanNumber(db::Decimal(123450, 2), 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(GermanNumber(db::Decimal(123450, 2), 2, false), QStringLiteral("1234,50"));
    EXPECT_EQ(GermanNumber(db::Decimal(-50, 2), 2), QStringLiteral("-0,50"));
    EXPECT_EQ(GermanNumber(db::Decimal(-1, 3), 2), QStringLiteral("0,00"));
    EXPECT_EQ(GermanNumber(db::Decimal(1234567891, 3), 2), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(GermanNumber(db::Decimal(5, 0), 1), QStringLiteral("5,0"));
}

TEST(GermanLocale, IsTheDefaultUnderTheCLocale) {
    // Confirms that main's environment is in force, so the German results below come from the
    // default locale and not from the system.
    ASSERT_EQ(qgetenv("LC_ALL"), QByteArray("C"));
    EXPECT_EQ(QLocale().toString(1.62, 'f', 2), QStringLiteral("1,62"));
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1.234,5"));

    // Date pickers: German month and day names.
    QCalendarWidget calendar;
    // The widget is shown so its navigation bar is built. qt_calendar_monthbutton is the object
    // name Qt gives the month button.
    calendar.setCurrentPage(2026, 12);
    calendar.show();
    auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("Dezember"));
    EXPECT_TRUE(calendar.locale().dayName(1, QLocale::ShortFormat).startsWith(QStringLiteral("Mo")));
    EXPECT_NE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("Mon"));
}

// Worked through with 14 December 2026, a Monday: 1,62 h against a 480-minute target is a
// difference of 6,38 h. The month shows 3930 minutes (65,5 h) plus today for 67,12 h, and its
// difference is (120000 + 480) minutes, 2008 h, less 67,12, which is 1.940,88.
TEST(HoursLine, IsGermanUnderTheCLocale) {
    client::UserSession session;
    session.showDayDifference = true;
    session.showMonthValues = true;
    session.targetMinutes = {480, 480, 480, 480, 480, 0, 0};
    session.monthWorkedMinutes = 3930;
    session.monthTargetMinutes = 120000;
    EXPECT_EQ(client::HoursLineText({162, 2}, session, QDate(2026, 12, 14)),
              QStringLiteral("heute: 1,62 h / Diff: 6,38 h / Monat: 67,12 h / Diff: 1.940,88 h"));
}

// In the pie each legend label gets the project's share with one decimal: 75 of 75 + 25 is 75,0 %.
// The day view instead uses one bar set with the dates as axis categories and a hidden legend.
TEST(Charts, AreGermanAndShowDaysAsCategories) {
    evaluation::ProjectHoursChart chart;
    EXPECT_TRUE(chart.chart()->localizeNumbers());
    EXPECT_EQ(chart.chart()->locale().language(), QLocale::German);

    // Project hours as a pie: the legend beside it names each project with its share.
    chart.setHours({{QStringLiteral("Falkenau - Nord"), db::Decimal(75, 2)},
                    {QStringLiteral("Falkenau - Süd"), db::Decimal(25, 2)}});
    chart.showPie();
    EXPECT_EQ(chart.chart()->legend()->alignment(), Qt::AlignRight);
    QStringList labels;
    for (QLegendMarker* marker : chart.chart()->legend()->markers())
        labels << marker->label();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Falkenau - Nord (75,0 %)"),
                                   QStringLiteral("Falkenau - Süd (25,0 %)")}));

    // Days: one bar each in one visible colour, the day under it.
    chart.setHours({{QStringLiteral("01.12."), db::Decimal(800, 2)},
                    {QStringLiteral("02.12."), db::Decimal(75, 2)},
                    {QStringLiteral("03.12."), db::Decimal(612, 2)}});
    chart.showDayBars();
    QBarSeries* bars = chart.barSeries();
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 1);
    EXPECT_EQ(bars->barSets().first()->count(), 3);
    EXPECT_LT(bars->barSets().first()->color().lightness(), 128) << "not near-white";
    auto* days = qobject_cast<QBarCategoryAxis*>(chart.chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->categories(),
              (QStringList{QStringLiteral("01.12."), QStringLiteral("02.12."), QStringLiteral("03.12.")}));
    EXPECT_FALSE(chart.chart()->legend()->isVisible());
}

// The shared decimal field, typed as a user types.
TEST(DecimalEdit, TakesGermanInputAndRefusesWhatItCannotRead) {
    // The maximum of 999 matters: typed 5850 ends as 585,00, so the fourth digit is not taken.
    // Letters are dropped, so 12a3 gives 123, and abc leaves 0.
    ui::DecimalEdit edit;
    edit.setRange(0, 999);
    edit.setSuffix(QStringLiteral(" €"));
    edit.show();
    struct Case {
        const char* typed;
        std::int64_t hundredths;
        const char* shown; // after leaving the field
    } cases[] = {{"58,50", 5850, "58,50 €"}, {"58.50", 5850, "58,50 €"},  {"7,5", 750, "7,50 €"},
                 {"abc", 0, "0,00 €"},       {"12a3", 12300, "123,00 €"}, {"5850", 58500, "585,00 €"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from zero in an emptied field. Tab leaves the field, and interpretText
        // makes the typed text the value before it is read.
        edit.setDecimal(db::Decimal(0, 2));
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        QTest::keyClick(&edit, Qt::Key_Tab);
        edit.interpretText();
        EXPECT_EQ(edit.decimal(), db::Decimal(c.hundredths, 2));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
    }
    // With groups shown, 987,65 still has no separator below a thousand. The range is widened so
    // 12.345,67 fits and shows its group.
    edit.setGroupSeparatorShown(true);
    edit.setDecimal(db::Decimal(98765, 2));
    EXPECT_EQ(edit.text(), QStringLiteral("987,65 €"));
    edit.setRange(0, 99999);
    edit.setDecimal(db::Decimal(1234567, 2));
    EXPECT_EQ(edit.text(), QStringLiteral("12.345,67 €"));
}

class TypedNumbersOnDatabase : public ::testing::Test {
protected:
    // The admin session is logged into this test database, and user 2 is the row that the forms
    // below edit.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        test::AddChef(*database);
        database->exec(
            QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_PASS) values (2, 'anna', 'x')"));
        ASSERT_TRUE(test::AdminLogin(session, *database, folder.path()));
    }

    ScriptedMessages messages;
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
    // Members are destroyed in reverse order, so the session goes before the database it is logged
    // into and before the temporary folder.
    admin::AdminSession session;
};

// "58,50" typed as an hourly rate is stored as 58.50, as is "58.50"; letters are not taken.
TEST_F(TypedNumbersOnDatabase, HourlyRateIsStoredAsTyped) {
    // Each round first sets the rate to 12, so the form showing 12,00 proves it loaded the stored
    // value. In 58,5abc the letters are not taken, which leaves 58,50.
    for (const char* typed : {"58,50", "58.50", "58,5abc"}) {
        SCOPED_TRACE(typed);
        database->exec(QStringLiteral("update USERS set USER_N_STUNDENSATZ = 12 where USER_NR = 2"));
        admin::users::TFormUsers list(session);
        admin::users::TFormUserEdit edit(list.data(), 2);
        edit.show();
        EXPECT_EQ(edit.veUSER_N_STUNDENSATZ->text(), QStringLiteral("12,00"));
        edit.veUSER_N_STUNDENSATZ->selectAll();
        QTest::keyClicks(edit.veUSER_N_STUNDENSATZ, QString::fromUtf8(typed));
        edit.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        EXPECT_FALSE(edit.isVisible());
        EXPECT_EQ(database->scalar(QStringLiteral("select USER_N_STUNDENSATZ from USERS where USER_NR = 2"))
                      .toDecimal(),
                  db::Decimal(5850, 2));
    }
}

// Hours per day of the configuration: "7.5" and "7,5" are seven and a half hours.
TEST_F(TypedNumbersOnDatabase, ConfigurationHoursAreStoredAsTyped) {
    for (const char* typed : {"7.5", "8,25"}) {
        SCOPED_TRACE(typed);
        admin::configuration::TFormKonfiguration window(session);
        window.show();
        ASSERT_TRUE(window.loaded());
        window.showPage(3);
        window.veTimeTag->selectAll();
        QTest::keyClicks(window.veTimeTag, QString::fromUtf8(typed));
        window.ButtonOK->click();
        EXPECT_FALSE(window.isVisible());
        // The expected value comes from ReadDecimal itself: 7.5 reads as 7,50 because fewer than
        // three digits follow the point, and 8,25 reads as 8,25.
        EXPECT_EQ(database->scalar(QStringLiteral("select KONF_PROJ_TIME_TAG from KONF")).toDecimal(),
                  *ReadDecimal(QString::fromUtf8(typed), 2));
    }
}

} // namespace

int main(int argc, char** argv) {
    // A system without a German locale; the programs write German all the same.
    qputenv("LANG", "C");
    // Both are set before QApplication is built, so Qt's system locale is C.
    qputenv("LC_ALL", "C");
    QApplication app(argc, argv);
    // The German default is set after the application exists and before any test creates a widget,
    // so every widget takes it.
    UseGermanLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
