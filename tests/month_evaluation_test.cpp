// The month evaluation against a real database: totals by day and by project with and without
// the automatic pause, agreement with the day evaluation's figures, month and year input, the year
// list, and the day detail with its edits, delete and note; windows headless.
#include "Clock.h"
#include "ClientDataModule.h"
#include "DayEvaluation.h"
#include "Messages.h"
#include "MonthEvaluation.h"
#include "TFormNotiz.h"
#include "TForm_Auswertung_Monat.h"
#include "TForm_Auswertung_Monat_Detail.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::evaluation;

namespace {

// anna owns the month under evaluation; bert's bookings must never count in her figures.
constexpr int kAnna = 5;
constexpr int kBert = 6;

// February 2024 of user 5, worked out by hand. Stages: from 6 h 30 min, from 9 h 45 min.
//   Thu 01.02. Alpha 08:00-12:00, Beta 12:00-15:00      7 h, no gap      -> pause 0.50
//   Mon 05.02. Alpha 08:00-12:00, Alpha 12:30-15:00     6.5 h, 30 min gap -> pause 0.00
//   Tue 13.02. Beta 10:00-10:20                         0.3333 h          -> pause 0.00
//   Thu 29.02. Gamma 09:00-19:15 (leap day)             10.25 h           -> pause 0.75
// Month: 24.0833 h gross, 75 min = 1.25 h pause, 22.8333 h net. Outside the month: user 5 on
// 31.01. (Alpha 2 h) and 01.03. (Alpha 1 h); user 6 on 01.02. (Alpha 2 h) and 10.01. (Alpha 1 h).
struct Booking {
    int user;
    int project;
    // Dates in dd.MM.yyyy and times as hh:mm, passed straight into the SQL of book().
    const char* day;
    const char* from;
    const char* to;
};
// book() numbers rows from lastNr + 1, so these get DATA_NR 101 to 110 in order. Anna's Alpha
// booking of 05.02. from 08:00 to 12:00 is 103.
const Booking kFixture[] = {
    {kAnna, 1, "01.02.2024", "08:00", "12:00"}, {kAnna, 2, "01.02.2024", "12:00", "15:00"},
    {kAnna, 1, "05.02.2024", "08:00", "12:00"}, {kAnna, 1, "05.02.2024", "12:30", "15:00"},
    {kAnna, 2, "13.02.2024", "10:00", "10:20"}, {kAnna, 3, "29.02.2024", "09:00", "19:15"},
    {kAnna, 1, "31.01.2024", "08:00", "10:00"}, {kAnna, 1, "01.03.2024", "08:00", "09:00"},
    {kBert, 1, "01.02.2024", "08:00", "10:00"}, {kBert, 1, "10.01.2024", "10:00", "11:00"},
};

// Two decimal places as a point-separated string, for example 24.0833 h gives "24.08" and 0.3333 h
// gives "0.33".
QString text(const db::Decimal& value) {
    return value.rescaled(2).toString();
}

// The display text of one grid cell.
QString cell(const QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

class MonthEvaluationTest : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        // Each user may change bookings going back 3 days; the delete case below shows the window
        // in use.
        database->exec("insert into USERS (USER_NR, USER_NAME, USER_CHANGE_DAYS) values (5, 'anna', 3)");
        database->exec("insert into USERS (USER_NR, USER_NAME, USER_CHANGE_DAYS) values (6, 'bert', 3)");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_TIME_MONTH, PROJ_TIME_ALL) "
                       "values (1, 'Alpha', 40, 200)");
        // Beta plans 0 hours for the month and in all. The evaluation turns a planned 0 into no
        // value, and the window shows it empty.
        database->exec(
            "insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_TIME_MONTH, PROJ_TIME_ALL) values (2, 'Beta', 0, 0)");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_TIME_MONTH, PROJ_TIME_ALL) values (3, "
                       "'Gamma', 10, 0)");
        // Stage one deducts 30 min from 6 h, stage two 45 min from 9 h, and stage three is off.
        // The whole-day pause of the header comment comes from these stages.
        database->exec(
            "update KONF set KONF_USER_AUTOP1_AB = 6, KONF_USER_AUTOP1 = 30, KONF_USER_AUTOP2_AB = 9, "
            "KONF_USER_AUTOP2 = 45, KONF_USER_AUTOP3_AB = 0, KONF_USER_AUTOP3 = 0, "
            "KONF_USER_AUTOPFR = 'N' where KONF_A_INDEX = 1");
        // The bookings are written before dm connects, so every evaluation reads the full fixture.
        for (const Booking& b : kFixture)
            book(b.user, b.project, b.day, b.from, b.to);
        dm.emplace();
        database->connect(*dm);
        // Clock's date of 15.02.2024 makes the window open on February 2024 and the year list end
        // at 2025. The server's CURRENT_DATE is not affected.
        Clock::set(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    }
    void TearDown() override {
        Clock::reset();
        dm.reset();
    }

    // Writes one booking with status 1 that begins and ends on the same day, and returns its
    // DATA_NR.
    int book(int user, int project, const QString& day, const QString& from, const QString& to) {
        const int nr = ++lastNr;
        database->exec(
            QString("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, "
                    "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) values (%1, %2, %3, 1, '%4', '%5', "
                    "'%4', '%6')")
                .arg(nr)
                .arg(user)
                .arg(project)
                .arg(day, from, to));
        return nr;
    }
    // Writes the switch to KONF. The evaluations also receive it in their user, so the tests
    // always set both.
    void setAutoPause(bool on) {
        database->exec(
            QString("update KONF set KONF_USER_AUTOPAUSE = '%1' where KONF_A_INDEX = 1").arg(on ? 'Y' : 'N'));
    }
    // The day evaluation's total of the day for user 5.
    db::Decimal dayEvaluationTotal(const QDate& day, bool autoPause) {
        // Uses anna, 3 change days, and the same pause switch as the month evaluation it is
        // compared with.
        DayEvaluation evaluation(*dm, kAnna, 3, autoPause);
        evaluation.laden_tag_uebersicht(day);
        return evaluation.hours();
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<client::TDM1> dm;
    ScriptedMessages messages;
    // Counter of DATA_NR; row numbers begin at 101.
    int lastNr = 100;
};

// February 2024, given as month and then year; a leap month, so its last day is the 29th.
const CalendarMonth kFebruary{2, 2024};

TEST_F(MonthEvaluationTest, TotalsByDayAndByProject) {
    struct Day {
        QDate day;
        const char* hours;
        const char* pause;
    };
    struct Case {
        bool autoPause;
        const char* total;
        const char* pause;
        std::vector<Day> days;
    };
    // An empty pause string stands for no value. Without the pause, monthPause() and each day's
    // pause are empty; with it, 01.02. has 7 h, which reaches 6 h, so 6.50 after 30 min. 29.02.
    // has 10.25 h, so 9.50 after 45 min. 05.02.'s 6.5 h has a 30 min gap and loses nothing.
    const Case cases[] = {
        {false,
         "24.08",
         "",
         {{QDate(2024, 2, 1), "7.00", ""},
          {QDate(2024, 2, 5), "6.50", ""},
          {QDate(2024, 2, 13), "0.33", ""},
          {QDate(2024, 2, 29), "10.25", ""}}},
        {true,
         "22.83",
         "1.25",
         {{QDate(2024, 2, 1), "6.50", "0.50"},
          {QDate(2024, 2, 5), "6.50", "0.00"},
          {QDate(2024, 2, 13), "0.33", "0.00"},
          {QDate(2024, 2, 29), "9.50", "0.75"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoPause ? "automatic pause" : "no pause");
        setAutoPause(c.autoPause);
        MonthEvaluation evaluation(*dm, {kAnna, 3, c.autoPause});
        evaluation.laden_monat_uebersicht(kFebruary);
        // 24.0833 h gross, and 24.0833 - 1.25 = 22.8333 h net, shown as "22.83".
        EXPECT_EQ(text(evaluation.monthHours()), c.total);
        EXPECT_EQ(evaluation.monthPause() ? text(*evaluation.monthPause()) : QString(), c.pause);
        ASSERT_EQ(evaluation.days().size(), c.days.size());
        for (size_t i = 0; i < c.days.size(); ++i) {
            const MonthDay& day = evaluation.days()[i];
            EXPECT_EQ(day.day, c.days[i].day);
            EXPECT_EQ(text(day.hours), c.days[i].hours) << day.day.toString().toStdString();
            EXPECT_EQ(day.pause ? text(*day.pause) : QString(), c.days[i].pause);
        }

        // The projects page never deducts the pause.
        evaluation.laden_monat_projekte(kFebruary);
        EXPECT_EQ(text(evaluation.projectPageHours()), "24.08");
        struct Project {
            const char* name;
            const char* hours;
            const char* month;
            const char* ever;
            std::optional<int> plannedMonth, plannedAll;
        };
        // For Alpha, anna has 4 + 4 + 2.5 = 10.5 h; adding bert's 2 h on 01.02. gives 12.5 in the
        // month. Adding anna's 2 h and 1 h and bert's 1 h outside February gives 16.5 ever.
        // Planned 0 becomes std::nullopt.
        const Project projects[] = {{"Alpha", "10.50", "12.50", "16.50", 40, 200},
                                    {"Beta", "3.33", "3.33", "3.33", {}, {}},
                                    {"Gamma", "10.25", "10.25", "10.25", 10, {}}};
        ASSERT_EQ(evaluation.projects().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const MonthProject& p = evaluation.projects()[i];
            SCOPED_TRACE(projects[i].name);
            EXPECT_EQ(p.name, projects[i].name);
            EXPECT_EQ(text(p.hours), projects[i].hours);
            EXPECT_EQ(text(p.hoursAllUsersMonth), projects[i].month);
            EXPECT_EQ(text(p.hoursAllUsersEver), projects[i].ever);
            EXPECT_EQ(p.plannedMonth, projects[i].plannedMonth);
            EXPECT_EQ(p.plannedAll, projects[i].plannedAll);
        }
        // The chart holds one entry per project, in the grid's order, with anna's own hours.
        ASSERT_EQ(evaluation.chart().size(), 3u);
        EXPECT_EQ(text(evaluation.chart()[0].hours), "10.50");
        EXPECT_EQ(text(evaluation.chart()[1].hours), "3.33");
        EXPECT_EQ(text(evaluation.chart()[2].hours), "10.25");
    }
    // No message box may appear while loading.
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(MonthEvaluationTest, DayFiguresAreThoseOfTheDayEvaluation) {
    for (bool autoPause : {false, true}) {
        SCOPED_TRACE(autoPause ? "automatic pause" : "no pause");
        setAutoPause(autoPause);
        MonthEvaluation evaluation(*dm, {kAnna, 3, autoPause});
        evaluation.laden_monat_uebersicht(kFebruary);
        db::Decimal sum;
        for (const MonthDay& day : evaluation.days()) {
            const db::Decimal expected = dayEvaluationTotal(day.day, autoPause);
            EXPECT_EQ(day.hours, expected) << day.day.toString().toStdString();
            // Each day's figure is added in hundredths after rounding to two places. The month
            // total must therefore equal the sum of the shown day figures: 7.00 + 6.50 + 0.33 +
            // 10.25 = 24.08 without the pause, and 22.83 with it.
            sum = db::Decimal(sum.rescaled(2).units() + expected.rescaled(2).units(), 2);
        }
        EXPECT_EQ(evaluation.monthHours(), sum);
    }
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(MonthEvaluationTest, MonthAndYearTexts) {
    struct Case {
        const char* month;
        const char* year;
        QDate last;          // invalid: refused
        const char* refusal; // start of the message
    };
    const char* badMonth = "Der Monat";
    const char* badYear = "Das Jahr";
    // " 2024 " is accepted, so surrounding spaces do not matter. The two-digit year "24" and a
    // negative month are refused.
    const Case cases[] = {
        {"02", "2024", QDate(2024, 2, 29), ""},
        {"2", "2023", QDate(2023, 2, 28), ""},
        {"12", "1999", QDate(1999, 12, 31), ""},
        {"04", " 2024 ", QDate(2024, 4, 30), ""},
        {"13", "2024", {}, badMonth},
        {"0", "2024", {}, badMonth},
        {"", "2024", {}, badMonth},
        {"ab", "2024", {}, badMonth},
        {"-1", "2024", {}, badMonth},
        {"01", "20x4", {}, badYear},
        {"01", "24", {}, badYear},
        {"01", "", {}, badYear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.year);
        messages.clear();
        const auto month = CalendarMonth::fromTexts(c.month, c.year);
        ASSERT_EQ(month.has_value(), c.last.isValid());
        if (month) {
            EXPECT_EQ(month->last(), c.last);
            // The first day of an accepted month is always the 1st, taken from the same month and
            // year as last().
            EXPECT_EQ(month->first(), QDate(c.last.year(), c.last.month(), 1));
            EXPECT_TRUE(messages.entries().empty());
        } else {
            ASSERT_EQ(messages.entries().size(), 1u);
            EXPECT_TRUE(messages.texts()[0].startsWith(c.refusal)) << messages.texts()[0].toStdString();
        }
    }
    // Empty input becomes "01", and any month above 12 becomes "12". Other texts, including "0"
    // and "x", stay as typed for fromTexts to refuse.
    const std::pair<const char*, const char*> corrections[] = {
        {"", "01"}, {"13", "12"}, {"99", "12"}, {"12", "12"}, {"07", "07"}, {"0", "0"}, {"x", "x"}};
    for (const auto& [typed, shown] : corrections)
        EXPECT_EQ(CalendarMonth::correctedMonthText(typed), shown) << typed;
}

TEST_F(MonthEvaluationTest, YearListRunsFromTheFirstBookedYearToNextYear) {
    // The earliest booking in the fixture is from 2024, so the list runs from 2024 to 2025.
    EXPECT_EQ(MonthEvaluation(*dm, {kAnna, 3, false}).yearChoices(), QStringList({"2024", "2025"}));
    // A booking in 2021 moves the start of the list back and fills in every year up to 2025.
    book(kAnna, 1, "03.06.2021", "08:00", "09:00");
    EXPECT_EQ(MonthEvaluation(*dm, {kAnna, 3, false}).yearChoices(),
              QStringList({"2021", "2022", "2023", "2024", "2025"}));
    // User 7 has no bookings and still gets the current and the next year.
    EXPECT_EQ(MonthEvaluation(*dm, {7, 3, false}).yearChoices(), QStringList({"2024", "2025"}))
        << "a user without bookings";
}

TEST_F(MonthEvaluationTest, UnreadableMonthReportsEveryPart) {
    // A data module that was never connected makes every read fail.
    client::TDM1 unconnected;
    MonthEvaluation evaluation(unconnected, {kAnna, 3, true});
    EXPECT_NO_THROW(evaluation.laden_monat_uebersicht(kFebruary)) << "the client would end";
    EXPECT_TRUE(evaluation.days().empty());
    // Each failed read shows its own numbered message: 301 and 302 for the overview, 304 to 306
    // for the projects, and 403 for the day detail. No exception is raised.
    EXPECT_TRUE(messages.contains("(Fehler 301) Userprojekte können nicht gelesen werden!"));
    EXPECT_TRUE(messages.contains("(Fehler 302) Userprojekte können nicht gelesen werden!"));
    evaluation.laden_monat_projekte(kFebruary);
    for (const char* number : {"304", "305", "306"})
        EXPECT_TRUE(
            messages.contains(QString("(Fehler %1) Userprojekte können nicht gelesen werden!").arg(number)));
    evaluation.laden_detail_monat(QDate(2024, 2, 1));
    EXPECT_TRUE(messages.contains("(Fehler 403) Userprojekte können nicht gelesen werden!"));
}

TEST_F(MonthEvaluationTest, DeleteKeepsToTheChangeWindow) {
    // The change window is measured from the server's CURRENT_DATE, not from Clock, which stays in
    // February 2024.
    const QDate server = database->scalar("select CURRENT_DATE from KONF").toDate();
    struct Case {
        int changeDays;
        int daysBack;
        bool confirm;
        bool deleted;
    };
    // Days back count into the past, and -3 is three days ahead. The range message appears only
    // after a confirmed question, so the question always comes first.
    const Case cases[] = {
        {0, 0, true, false},  // no editing at all, today included
        {1, 1, true, true},   // yesterday is inside one day
        {1, 2, true, false},  // the day before is not
        {2, -3, true, true},  // the future is always inside
        {3, 0, false, false}, // cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 days, %2 back").arg(c.changeDays).arg(c.daysBack).toStdString());
        messages.clear();
        const QDate day = server.addDays(-c.daysBack);
        const int nr = book(kAnna, 1, day.toString("dd.MM.yyyy"), "08:00", "09:00");
        MonthEvaluation evaluation(*dm, {kAnna, c.changeDays, false});
        evaluation.laden_detail_monat(day);
        ASSERT_EQ(evaluation.details().size(), 1u);
        EXPECT_EQ(evaluation.details()[0].dataNr, nr);
        messages.queueAnswer(c.confirm);
        EXPECT_EQ(evaluation.buchung_loeschen(evaluation.details()[0]), c.deleted);
        EXPECT_EQ(database->scalar(QString("select count(*) from DATA where DATA_NR = %1").arg(nr)).toInt(),
                  c.deleted ? 0 : 1);
        EXPECT_EQ(messages.texts().front(), "Datensatz löschen?");
        EXPECT_EQ(
            messages.contains("Datum liegt außerhalb des zulässigen Bereiches!\r\nBitte wenden Sie sich an "
                              "Ihren Administrator."),
            c.confirm && !c.deleted);
        // Removes whatever row is left, so each case starts from the same data.
        database->exec(QString("delete from DATA where DATA_NR = %1").arg(nr));
    }

    // A booking that another program holds: the delete fails with its message, nothing raised.
    messages.clear();
    const int nr = book(kAnna, 1, server.toString("dd.MM.yyyy"), "08:00", "09:00");
    db::Attachment other;
    other.connect(database->path(), database->user(), database->password());
    // The other attachment's uncommitted update keeps a hold on the row until the rollback.
    db::Transaction holding(other, db::TransactionParams::readCommittedNowait());
    holding.start();
    db::Statement hold(holding, QString("update DATA set DATA_TEXT = 'x' where DATA_NR = %1").arg(nr));
    hold.execute();
    MonthEvaluation evaluation(*dm, {kAnna, 3, false});
    evaluation.laden_detail_monat(server);
    ASSERT_EQ(evaluation.details().size(), 1u);
    messages.queueAnswer(true);
    bool deleted = true;
    EXPECT_NO_THROW(deleted = evaluation.buchung_loeschen(evaluation.details()[0])) << "the client would end";
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(messages.contains("(Fehler 211) Data-Eintrag kann nicht gelesen werden!"));
    // After the failed delete, dm's transaction is not left open.
    EXPECT_FALSE(dm->IBTransaction1.active());
    holding.rollback();
    // After the rollback the row is still there, because the delete never went through.
    EXPECT_EQ(database->scalar(QString("select count(*) from DATA where DATA_NR = %1").arg(nr)).toInt(), 1);
}

// The window, headless.
class MonthWindowTest : public MonthEvaluationTest {
protected:
    // The pause switch is written to KONF and passed in the user. dialogs stays empty unless a
    // test supplies insert and change handlers.
    void open(bool autoPause, MonthDetailDialogs dialogs = {}) {
        setAutoPause(autoPause);
        window = std::make_unique<TForm_Auswertung_Monat>(*dm, MonthEvaluation::User{kAnna, 3, autoPause},
                                                          std::move(dialogs));
        window->show();
    }
    void type(QComboBox* box, const QString& text) {
        // Selecting everything first makes the typed text replace the old one; Return then commits
        // it.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    // Runs the day detail of the day list's row; inside is called while it is open.
    void inDetail(int row, const std::function<void(TForm_Auswertung_Monat_Detail&)>& inside) {
        window->cxGrid2->setCurrentIndex(window->cxGrid2->model()->index(row, 0));
        bool ran = false;
        // The detail window runs its own event loop inside bDetailsClick, so the zero-delay timer
        // fires while it is open. After the test steps, the timer closes the window again.
        QTimer::singleShot(0, [&] {
            auto* detail = window->findChild<TForm_Auswertung_Monat_Detail*>();
            ASSERT_NE(detail, nullptr);
            inside(*detail);
            ran = true;
            detail->bSchliessen->click();
        });
        window->bDetailsClick();
        // ran stays false when the detail never opened or a failed assertion left the handler
        // early.
        EXPECT_TRUE(ran);
    }

    std::unique_ptr<TForm_Auswertung_Monat> window;
};

TEST_F(MonthWindowTest, ShowsTodaysMonthOnBothPages) {
    open(true);
    EXPECT_EQ(window->windowTitle(), "Monatsauswertung");
    // Clock's date of 15.02.2024 picks month "02" and year "2024".
    EXPECT_EQ(window->ComboBox1->currentText(), "02");
    EXPECT_EQ(window->ComboBox2->currentText(), "2024");
    // Texts in the window use the decimal comma, so 22.83 shows as "22,83".
    EXPECT_EQ(window->lStunden->text(), "22,83 Stunden");
    EXPECT_TRUE(window->lPause->isVisibleTo(window.get()));
    EXPECT_EQ(window->lPause->text(), "1,25 h Pausenabzug");
    ASSERT_EQ(window->cxGrid2->model()->rowCount(), 4);
    EXPECT_EQ(cell(window->cxGrid2, 3, 0), "29.02.2024");
    EXPECT_EQ(cell(window->cxGrid2, 3, 1), "9,50");
    EXPECT_EQ(cell(window->cxGrid2, 3, 2), "0,75");
    // The pause column is shown only with the automatic pause on, as the next test shows.
    EXPECT_FALSE(window->cxGrid2->isColumnHidden(2));

    window->PageControl1->setCurrentIndex(TForm_Auswertung_Monat::kPageProjects);
    // The projects page total is 24,08, without the pause even while the overview deducts it.
    EXPECT_EQ(window->Label7->text(), "24,08 Stunden");
    ASSERT_EQ(window->cxGrid1->model()->rowCount(), 3);
    const QStringList alpha{"Alpha", "10,50", "12,50", "40", "16,50", "200"};
    const QStringList beta{"Beta", "3,33", "3,33", "", "3,33", ""};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(cell(window->cxGrid1, 0, column), alpha[column]);
        EXPECT_EQ(cell(window->cxGrid1, 1, column), beta[column]) << "planned 0 shows empty";
    }
    ASSERT_NE(window->DBChart1->pieSeries(), nullptr);
    EXPECT_EQ(window->DBChart1->pieSeries()->count(), 3);
    // The chart starts as a pie; sbBalken switches it to bars with one bar per project.
    window->sbBalken->click();
    ASSERT_NE(window->DBChart1->barSeries(), nullptr);
    EXPECT_EQ(window->DBChart1->barSeries()->count(), 3);
    window->PageControl1->setCurrentIndex(TForm_Auswertung_Monat::kPageOverview);
    auto* days = qobject_cast<QBarSeries*>(window->DBChart2->chart()->series().value(0));
    ASSERT_NE(days, nullptr);
    ASSERT_EQ(days->barSets().size(), 1);
    EXPECT_EQ(days->barSets()[0]->count(), 4);
    // The day chart plots the net hours, so 29.02. shows 9.5 and not 10.25.
    EXPECT_DOUBLE_EQ(days->barSets()[0]->at(3), 9.5);
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(MonthWindowTest, WithoutPauseThePauseStaysHidden) {
    open(false);
    EXPECT_EQ(window->lStunden->text(), "24,08 Stunden");
    EXPECT_FALSE(window->lPause->isVisibleTo(window.get()));
    EXPECT_TRUE(window->cxGrid2->isColumnHidden(2));
    EXPECT_EQ(cell(window->cxGrid2, 0, 1), "7,00");
}

TEST_F(MonthWindowTest, BadMonthOrYearIsRefusedAndTheWindowGoesOn) {
    open(false);
    // The overview puts a month above 12 to December, and both pages follow.
    book(kAnna, 1, "10.12.2024", "08:00", "10:00");
    // "13" is corrected to December. The projects page month (ComboBox3) follows, and the total is
    // the 2 h of 10.12.
    type(window->ComboBox1, "13");
    EXPECT_EQ(window->ComboBox1->currentText(), "12");
    EXPECT_EQ(window->ComboBox3->currentText(), "12");
    EXPECT_EQ(window->lStunden->text(), "2,00 Stunden");
    EXPECT_TRUE(messages.entries().empty());

    struct Case {
        // Each case names the combo box through a pointer to member of the window.
        QComboBox* TForm_Auswertung_Monat::*box;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {&TForm_Auswertung_Monat::ComboBox1, "ab", "Der Monat \"ab\" ist ungültig"},
        {&TForm_Auswertung_Monat::ComboBox1, "0", "Der Monat \"0\" ist ungültig"},
        {&TForm_Auswertung_Monat::ComboBox2, "20x4", "Das Jahr \"20x4\" ist ungültig"},
        {&TForm_Auswertung_Monat::ComboBox3, "13", "Der Monat \"13\" ist ungültig"},
        {&TForm_Auswertung_Monat::ComboBox4, "abcd", "Das Jahr \"abcd\" ist ungültig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QComboBox* box = (*window).*c.box;
        const bool projects = box == window->ComboBox3 || box == window->ComboBox4;
        // Every case starts from 02/2024 on the overview before switching to the page of the box
        // under test.
        window->PageControl1->setCurrentIndex(0);
        type(window->ComboBox1, "02");
        type(window->ComboBox2, "2024");
        window->PageControl1->setCurrentIndex(projects ? 1 : 0);
        messages.clear();
        type(box, c.typed);
        ASSERT_EQ(messages.entries().size(), 1u);
        EXPECT_TRUE(messages.texts()[0].startsWith(c.message)) << messages.texts()[0].toStdString();
        QLabel* total = projects ? window->Label7 : window->lStunden;
        // A refused input leaves the page's total at 0,00 and its grid empty, and shows exactly
        // one message.
        EXPECT_EQ(total->text(), "0,00 Stunden");
        EXPECT_EQ((projects ? window->cxGrid1 : window->cxGrid2)->model()->rowCount(), 0);
    }
    // Back to a good month: the window still works.
    window->PageControl1->setCurrentIndex(0);
    type(window->ComboBox1, "02");
    type(window->ComboBox2, "2024");
    EXPECT_EQ(window->lStunden->text(), "24,08 Stunden");
    // The year list still ends at 2025 after the refusals.
    EXPECT_EQ(window->ComboBox2->findText("2025"), window->ComboBox2->count() - 1);
}

TEST_F(MonthWindowTest, DetailReloadsAfterEveryEdit) {
    QDate insertedFor;
    BookingRef changed;
    MonthDetailDialogs dialogs;
    // The handler books Gamma 15:00 to 16:00 on 05.02. and calls the reload it is given, so the
    // grid shows three rows before the dialog returns.
    dialogs.insert = [&](QWidget* parent, const QDate& day, const std::function<void()>& reloadDetail) {
        insertedFor = day;
        auto* detail = qobject_cast<TForm_Auswertung_Monat_Detail*>(parent);
        ASSERT_NE(detail, nullptr);
        book(kAnna, 3, "05.02.2024", "15:00", "16:00");
        reloadDetail();
        EXPECT_EQ(detail->cxGrid1->model()->rowCount(), 3) << "reloaded while the dialog is open";
    };
    dialogs.change = [&](QWidget*, const BookingRef& booking) {
        changed = booking;
        // The handler stretches the booking to 12:15 and moves it to Beta, as an edit dialog
        // would.
        database->exec(QString("update DATA set DATA_ZEIT_BIS = '12:15', DATA_PROJ = 2, DATA_MANUELL = 'M' "
                               "where DATA_NR = %1")
                           .arg(booking.dataNr));
    };
    open(false, dialogs);
    // Row 1 of the day list is 05.02., the second day booked in February.
    inDetail(1, [&](TForm_Auswertung_Monat_Detail& detail) {
        EXPECT_EQ(detail.windowTitle(), "Auswertung Monat Detail");
        EXPECT_EQ(detail.day(), QDate(2024, 2, 5));
        QTableView* grid = detail.cxGrid1;
        ASSERT_EQ(grid->model()->rowCount(), 2);
        // Columns: project, date, from, to, minutes (4 h = 240), and an empty note.
        const QStringList first{"Alpha", "05.02.2024", "08:00:00", "12:00:00", "240", ""};
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(cell(grid, 0, column), first[column]);

        detail.bEinfuegen->click();
        EXPECT_EQ(insertedFor, QDate(2024, 2, 5));
        ASSERT_EQ(grid->model()->rowCount(), 3);
        EXPECT_EQ(cell(grid, 2, 0), "Gamma");

        grid->setCurrentIndex(grid->model()->index(0, 0));
        detail.bAendern->click();
        // 103 is the third fixture row, anna's Alpha booking on 05.02. from 08:00 to 12:00.
        EXPECT_EQ(changed.dataNr, 103);
        EXPECT_EQ(changed.day, QDate(2024, 2, 5));
        EXPECT_EQ(changed.from, QTime(8, 0));
        EXPECT_EQ(changed.to, QTime(12, 0));
        EXPECT_EQ(changed.projNr, 1);
        EXPECT_EQ(changed.projectName, "Alpha");
        EXPECT_EQ(cell(grid, 0, 0), "Beta");
        EXPECT_EQ(cell(grid, 0, 3), "12:15:00");
        // 08:00 to 12:15 makes 255 minutes.
        EXPECT_EQ(cell(grid, 0, 4), "255");
        EXPECT_EQ(grid->currentIndex().row(), 0) << "the changed booking stays focused";
    });
    // The overview is read again and the day stays selected: 6.5 h + 15 min + 1 h.
    EXPECT_EQ(cell(window->cxGrid2, 1, 1), "7,75");
    EXPECT_EQ(window->cxGrid2->currentIndex().row(), 1);
    EXPECT_EQ(window->lStunden->text(), "25,33 Stunden");
}

TEST_F(MonthWindowTest, NoteAndDeleteFromTheDetail) {
    // A booking of today on the server, inside the change window of 3 days.
    const QDate server = database->scalar("select CURRENT_DATE from KONF").toDate();
    // Clock is moved to the server's day, so the window opens on the server's month, and today
    // lies inside the 3-day change window.
    Clock::set(QDateTime(server, QTime(18, 0)));
    const int nr = book(kAnna, 2, server.toString("dd.MM.yyyy"), "09:00", "10:30");
    open(false);
    // dayRow gives the overview row of a day, or -1 when the day has no bookings.
    ASSERT_GE(window->evaluation().dayRow(server), 0);
    inDetail(window->evaluation().dayRow(server), [&](TForm_Auswertung_Monat_Detail& detail) {
        ASSERT_EQ(detail.cxGrid1->model()->rowCount(), 1);
        const QString note = QString::fromUtf8("Abstimmung mit Müller über die Abrechnung des Quartals");
        // The note dialog runs modally inside the click, so the timer fills it in and saves it
        // from within.
        QTimer::singleShot(0, [&] {
            auto* dialog = detail.findChild<TFormNotiz*>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->lNotizProjekt->text(), "Beta");
            dialog->MemoNotiz->setText(note);
            dialog->bSpeichern->click();
        });
        detail.sbNotiz->click();
        EXPECT_EQ(
            database->scalar(QString("select DATA_TEXT from DATA where DATA_NR = %1").arg(nr)).toString(),
            note);
        // The grid's note column shows the first 40 characters of the stored note.
        EXPECT_EQ(cell(detail.cxGrid1, 0, TForm_Auswertung_Monat_Detail::kNoteColumn), note.left(40));

        messages.queueAnswer(true);
        detail.bLoeschen->click();
        EXPECT_EQ(database->scalar(QString("select count(*) from DATA where DATA_NR = %1").arg(nr)).toInt(),
                  0);
        EXPECT_EQ(detail.cxGrid1->model()->rowCount(), 0);
    });
    // With its only booking deleted, the day drops out of the reloaded overview.
    EXPECT_EQ(window->evaluation().dayRow(server), -1);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
