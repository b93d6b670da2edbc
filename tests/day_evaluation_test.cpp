// The day evaluation and the booking-edit dialogs on a real database, headless: the change window,
// the overlap rule, insert, change, delete and note in the client and the admin variant, typed
// times, project numbers, day totals with and without automatic pause, and the window itself.
#include "BookingEdits.h"
#include "BookingGrid.h"
#include "BookingNote.h"
#include "ClientBookingEditor.h"
#include "ClientDataModule.h"
#include "Clock.h"
#include "DayEvaluation.h"
#include "Funktionen.h"
#include "Messages.h"
#include "ProjectHoursChart.h"
#include "TFormAuswertung.h"
#include "TFormAuswertung_Change.h"
#include "TFormAuswertung_Insert.h"
#include "TFormNotiz.h"
#include "TableModel.h"
#include "TestDatabase.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QBarSeries>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

// Lets googletest print QString values as quoted text when an expectation on them fails, so
// differing German messages show up readably in the output.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace hx;
using namespace hx::evaluation;

namespace {

// Message texts the code under test must show, compared character for character, including the
// \r\n line breaks; kOutside is the refusal for a day outside the change window.
const QString kOutside = QStringLiteral(
    "Datum liegt außerhalb des zulässigen Bereiches!\r\nBitte wenden Sie sich an Ihren Administrator.");
const QString kOverlapText = QStringLiteral("In diesem Zeitraum ist schon ein Eintrag vorhanden!");
const QString kNoServerDate = QStringLiteral("(Fehler 665) - Serverdatum kann nicht ermittelt werden!");
const QString kGone =
    QStringLiteral("Die Buchung existiert nicht mehr!\r\nSie wurde inzwischen an anderer Stelle gelöscht.");
const QString kFromTo = QStringLiteral("\"Zeit von\" muss kleiner als \"Zeit bis\" sein!");

// User and project numbers match the rows fill() inserts; only anna (kAnna) is given projects in
// USERPROJ, and kAdmin is the change user the admin editor writes, seen as the trailing "/2" in
// the expected rows.
constexpr int kAnna = 5; // USER_CHANGE_DAYS 3
constexpr int kBert = 6;
constexpr int kAdmin = 2;
constexpr int kAlpha = 4; // a deleted project 1 carries the same name
constexpr int kBeta = 2;

// Parses through the same ParseTimeText the code under test uses, so times in the tests reach the
// editor as typed text would.
QTime t(const char* text) {
    return ParseTimeText(QString::fromLatin1(text));
}

// One database for the suite; every test starts without bookings and without automatic pause.
class DayEvaluationTest : public ::testing::Test {
protected:
    // The shared database lives for the whole suite and is dropped once, after its last test.
    static void TearDownTestSuite() { shared.reset(); }

    // The database is created and seeded only on the first test; each test then connects a fresh
    // data module, empties DATA and switches automatic pause off, so bookings and the pause flag
    // from one test never reach the next.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        if (!shared) {
            shared = std::make_unique<test::TestDatabase>();
            fill(*shared);
        }
        useDatabase(*shared);
        database->exec("delete from DATA");
        database->exec("update KONF set KONF_USER_AUTOPAUSE = 'N'");
    }
    // Clock::reset undoes the Clock::set of the window tests, and the data module is dropped so
    // the next SetUp starts with a new connection.
    void TearDown() override {
        Clock::reset();
        dm.reset();
    }

    // Static so it can also seed a second database of a test's own. Anna gets projects 4 and 2
    // only; the deleted project 1 has the same name as 4, which is what lets the tests show that
    // projects are chosen by number.
    static void fill(test::TestDatabase& db) {
        db.exec("insert into USERS (USER_NR, USER_NAME, USER_CHANGE_DAYS) values (5, 'anna', 3)");
        db.exec("insert into USERS (USER_NR, USER_NAME, USER_CHANGE_DAYS) values (6, 'bert', 3)");
        db.exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_DELETED) values (1, 'Alpha', 'Y')");
        db.exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (2, 'Beta')");
        db.exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (4, 'Alpha')");
        for (int p : {kAlpha, kBeta})
            db.exec(
                QString("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) values (5, %1)").arg(p));
        // Moves Gen_USERPROJ_NR to 1000, well above the small fixed numbers the tests give their
        // bookings and projects.
        db.exec("set generator Gen_USERPROJ_NR to 1000");
    }
    // Emplacing replaces any earlier data module, so a test may switch to another database. today
    // is read from the server with CURRENT_DATE, and every date expectation is derived from it
    // rather than from the workstation clock.
    void useDatabase(test::TestDatabase& db) {
        database = &db;
        dm.emplace();
        database->connect(*dm);
        today = database->scalar("select CURRENT_DATE from RDB$DATABASE").toDate();
    }

    // Writes a booking directly, bypassing the editor: status 1 and an empty DATA_MANUELL mark,
    // which row() reads back as a single space. The values are spliced into the SQL text, so note
    // texts must not contain a quote.
    void book(int nr, int user, int proj, QDate from, const char* timeFrom, QDate to, const char* timeTo,
              const QString& text = {}) {
        database->exec(
            QString("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, "
                    "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS, DATA_MANUELL, DATA_TEXT) values "
                    "(%1, %2, %3, 1, '%4', '%5', '%6', '%7', '', '%8')")
                .arg(nr)
                .arg(user)
                .arg(proj)
                .arg(from.toString(Qt::ISODate), timeFrom, to.toString(Qt::ISODate), timeTo, text));
    }
    // One-day form: start and end fall on the same date.
    void book(int nr, int user, int proj, QDate day, const char* from, const char* to) {
        book(nr, user, proj, day, from, day, to);
    }
    // The condition is appended unchanged, so "1=1" counts every booking of every user.
    int count(const QString& where) {
        return database->scalar("select count(*) from DATA where " + where).toInt();
    }
    // One booking as "proj/from/to/mark/changeuser".
    QString row(int dataNr) {
        // Times come back with four decimal places, for example 13:00:00.0000, and a missing
        // DATA_CHANGEUSER reads as "-", so one string compares the project, the period, the mark
        // and the change user at once.
        return database
            ->scalar(
                QString("select DATA_PROJ || '/' || DATA_ZEIT_VON || '/' || DATA_ZEIT_BIS || '/' || "
                        "DATA_MANUELL || '/' || coalesce(DATA_CHANGEUSER, '-') from DATA where DATA_NR = %1")
                    .arg(dataNr))
            .toString();
    }
    // An editor as the client program builds it, for anna; the default window of 3 days matches
    // her USER_CHANGE_DAYS.
    BookingEditor client(int changeDays = 3) { return ClientBookingEditor(*dm, kAnna, changeDays); }

    // Shared by every test of the suite; it is created in SetUp and reset in TearDownTestSuite.
    static inline std::unique_ptr<test::TestDatabase> shared;
    test::TestDatabase* database = nullptr;
    // Optional so that TearDown can close the connection and SetUp can build a new one.
    std::optional<client::TDM1> dm;
    QDate today; // the server's
    // Records each message the code shows and supplies queued answers to its questions; tests
    // clear it before the step they check.
    ScriptedMessages messages;
};

// The window reaches changeDays days back from the server date and has no limit forward. With 7,
// day -7 passes and day -8 fails; with 1, today and yesterday pass. A window of 0 refuses every
// day, today and future days included.
TEST_F(DayEvaluationTest, ChangeWindowCountsDaysBackFromTheServerDate) {
    struct Case {
        int changeDays;
        int dayOffset;
        bool allowed;
    } cases[] = {
        {0, 0, false}, {0, 1, false}, {1, 0, true},   {1, -1, true}, {1, -2, false},
        {1, 5, true},  {7, -7, true}, {7, -8, false}, {7, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.changeDays << " days, day " << c.dayOffset);
        const QDate day = today.addDays(c.dayOffset);
        EXPECT_EQ(aenderung_erlaubt(day, c.changeDays, today), c.allowed);
        // Bookings are cleared for each case so that the insert at 10:00-11:00 never meets the
        // previous case's rows as an overlap.
        database->exec("delete from DATA");
        messages.clear();

        // Insert and change in the client keep to the same window.
        const auto inserted =
            client(c.changeDays).auswert_einfuegen({kAlpha, day, t("10:00"), t("11:00"), {}});
        EXPECT_EQ(inserted.has_value(), c.allowed);
        // The change moves a booking with an empty mark from 13:00-14:00 to 13:00-14:30. When both
        // steps are refused, the expected result is two kOutside messages, one from the insert and
        // one from the change.
        book(1, kAnna, kBeta, day, "13:00:00", "14:00:00");
        const auto changed = client(c.changeDays)
                                 .buchung_aendern({1, day, t("13:00"), t("14:00"), kBeta, "Beta"}, t("13:00"),
                                                  t("14:30"), kBeta);
        EXPECT_EQ(changed,
                  c.allowed ? BookingEditor::ChangeOutcome::Saved : BookingEditor::ChangeOutcome::Refused);
        // book() leaves the mark empty, so two marked rows prove that both the insert and the
        // change wrote a mark.
        EXPECT_EQ(count("DATA_MANUELL <> ''"), c.allowed ? 2 : 0);
        EXPECT_EQ(messages.texts(),
                  (c.allowed ? std::vector<QString>{} : std::vector<QString>{kOutside, kOutside}));
    }
    // Both a zero date and an invalid date as the server date refuse every day.
    EXPECT_FALSE(aenderung_erlaubt(zeroDate(), 7, zeroDate())) << "no server date allows nothing";
    EXPECT_FALSE(aenderung_erlaubt(today, 7, QDate()));
}

// Deleting the KONF row happens in a database of the test's own, so the shared one keeps its
// configuration. Insert, change and the plain changeAllowed query each report error 665 once, and
// the existing booking stays as it was.
TEST_F(DayEvaluationTest, UnreadableServerDateRefusesEveryEdit) {
    // The configuration row goes: a database of its own.
    test::TestDatabase own;
    fill(own);
    useDatabase(own);
    book(1, kAnna, kBeta, today, "13:00:00", "14:00:00");
    database->exec("delete from KONF");
    EXPECT_FALSE(client().auswert_einfuegen({kAlpha, today, t("10:00"), t("11:00"), {}}));
    EXPECT_EQ(client().buchung_aendern({1, today, t("13:00"), t("14:00"), kBeta, "Beta"}, t("13:00"),
                                       t("15:00"), kAlpha),
              BookingEditor::ChangeOutcome::Refused);
    EXPECT_FALSE(client().changeAllowed(today));
    EXPECT_EQ(messages.texts(), (std::vector<QString>{kNoServerDate, kNoServerDate, kNoServerDate}));
    EXPECT_EQ(count("1=1"), 1);
    EXPECT_EQ(row(1), "2/13:00:00.0000/14:00:00.0000/ /-");
    // Closes the connection to the test's own database while that object still exists; otherwise
    // TearDown would only reset it after own had been destroyed.
    dm.reset();
}

// Bookings by another user or on another day never conflict. Anna's 09:00-10:00 conflicts with any
// period that shares at least a minute with it, whatever the project, while periods ending at
// 09:00 or starting at 10:00 only touch it. Each case is tried as an insert and as a move of
// booking 4.
TEST_F(DayEvaluationTest, OverlapRuleLetsBookingsTouchButNotOverlap) {
    book(1, kAnna, kAlpha, today, "09:00:00", "10:00:00");
    book(2, kBert, kAlpha, today, "10:00:00", "11:00:00");             // another user
    book(3, kAnna, kAlpha, today.addDays(-1), "10:00:00", "11:00:00"); // another day
    book(4, kAnna, kBeta, today, "13:00:00", "14:00:00");              // moved by the change
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        bool accepted;
    } cases[] = {
        {"touching after", "10:00", "11:00", true},    {"touching before", "08:00", "09:00", true},
        {"inside", "09:15", "09:45", false},           {"around", "08:30", "10:30", false},
        {"across the start", "08:30", "09:30", false}, {"across the end", "09:30", "10:30", false},
        {"the same period", "09:00", "10:00", false},  {"one minute over the end", "09:59", "10:30", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const auto dataNr = client().auswert_einfuegen({kBeta, today, t(c.from), t(c.to), {}});
        EXPECT_EQ(dataNr.has_value(), c.accepted);
        // An accepted insert is removed again, so each case meets only the four bookings set up
        // above.
        if (dataNr) database->exec(QString("delete from DATA where DATA_NR = %1").arg(*dataNr));

        const BookingRef moved{4, today, t("13:00"), t("14:00"), kBeta, "Beta"};
        EXPECT_EQ(client().buchung_aendern(moved, t(c.from), t(c.to), kBeta),
                  c.accepted ? BookingEditor::ChangeOutcome::Saved : BookingEditor::ChangeOutcome::Refused);
        // Booking 4 is put back to 13:00-14:00 whether the move was saved or not, so the next case
        // starts from the same rows.
        database->exec("update DATA set DATA_ZEIT_VON = '13:00', DATA_ZEIT_BIS = '14:00' where DATA_NR = 4");
        EXPECT_EQ(messages.texts(),
                  (c.accepted ? std::vector<QString>{} : std::vector<QString>{kOverlapText, kOverlapText}));
    }
    // Four rows are left: every accepted insert was removed, and no refused attempt wrote
    // anything.
    EXPECT_EQ(count("1=1"), 4);
    // Saving booking 1 at its own period must be accepted, which requires the overlap check to
    // leave out the booking being changed.
    EXPECT_EQ(client().buchung_aendern({1, today, t("09:00"), t("10:00"), kAlpha, "Alpha"}, t("09:00"),
                                       t("10:00"), kAlpha),
              BookingEditor::ChangeOutcome::Saved)
        << "a booking left where it is does not overlap itself";
}

// The limited account may read KONF, take keys from the generator and insert into DATA, but may
// not select from DATA, so the overlap query fails. The editor then reports error 672 and inserts
// nothing, because it does not go on to write after a failed check.
TEST_F(DayEvaluationTest, FailingOverlapQuerySavesNothing) {
    if (test::TestTarget::server()) GTEST_SKIP() << "needs an account without read access, embedded only";
    // An account that may read the server date, take keys and insert, but not read bookings.
    database->exec("grant insert on DATA to HXLIMITED");
    database->exec("grant select on KONF to HXLIMITED");
    database->exec("grant usage on generator Gen_USERPROJ_NR to HXLIMITED");
    client::TDM1 limited;
    limited.IBDatabase1.connect(database->path(), "HXLIMITED", "x");
    const auto dataNr =
        ClientBookingEditor(limited, kAnna, 3).auswert_einfuegen({kAlpha, today, t("10:00"), t("11:00"), {}});
    EXPECT_FALSE(dataNr);
    EXPECT_EQ(messages.texts(), std::vector<QString>{"(Fehler 672) Datensatz kann nicht geändert werden!"});
    EXPECT_EQ(count("1=1"), 0);
}

// Insert, change and note through the dialogs, as the client and as the admin program make them.
TEST_F(DayEvaluationTest, DialogsInsertChangeAndAnnotateWithTheirMarks) {
    // The admin editor works on its own attachment and a read-committed nowait transaction named
    // IBTransaction1, next to the fixture's data module.
    db::Attachment adminDatabase;
    adminDatabase.connect(database->path(), database->user(), database->password());
    db::Transaction adminTransaction(adminDatabase, db::TransactionParams::readCommittedNowait(),
                                     "IBTransaction1");
    struct Case {
        const char* name;
        BookingEditor editor;
        int dayOffset;
        const char* insertedRow;
        const char* changedRow;
    } cases[] = {
        {"client", client(), 0, "4/10:15:00.0000/11:00:00.0000/I/-", "2/10:15:30.0000/11:45:00.0000/M/-"},
        {"admin, long ago", BookingEditor::forAdmin(adminTransaction, kAnna, kAdmin), -400,
         "4/10:15:00.0000/11:00:00.0000/I/2", "4/10:15:30.0000/11:45:00.0000/A/2"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        database->exec("delete from DATA");
        const QDate day = today.addDays(c.dayOffset);
        const bool admin = c.editor.variant() == EditVariant::Admin;

        // Each successful save emits inserted with the new DATA_NR. Only the client variant shows
        // bEndeStart and lCount. The project box lists anna's two projects with none selected at
        // first.
        TFormAuswertung_Insert insert(c.editor);
        std::vector<int> inserted;
        QObject::connect(&insert, &TFormAuswertung_Insert::inserted, [&](int nr) { inserted.push_back(nr); });
        insert.setDay(day);
        insert.show();
        EXPECT_EQ(insert.bEndeStart->isVisible(), !admin);
        EXPECT_EQ(insert.lCount->isVisible(), !admin);
        ASSERT_EQ(insert.cobProjekt->count(), 2);
        EXPECT_EQ(insert.cobProjekt->currentIndex(), -1);
        insert.cobProjekt->setCurrentIndex(insert.cobProjekt->findText("Alpha"));
        insert.DateTimePicker1->setText("10:15");
        insert.DateTimePicker2->setText("11:00");
        insert.Memo1->setText("vergessen");
        // A typed 10:15 is stored as 10:15:00, and the note goes to DATA_TEXT.
        insert.bSaveClick();
        ASSERT_EQ(inserted.size(), 1u) << messages.texts().size();
        const int nr = inserted.front();
        EXPECT_EQ(row(nr), c.insertedRow);
        EXPECT_EQ(
            count(QString("DATA_NR = %1 and DATA_USER = 5 and DATA_STATUS = 1 and DATA_DATE_VON = '%2' and "
                          "DATA_DATE_BIS = '%2' and DATA_TEXT = 'vergessen'")
                      .arg(nr)
                      .arg(day.toString(Qt::ISODate))),
            1);
        // After a save the note field is emptied and Save stays disabled until a field changes
        // again, so the same booking is not saved twice by accident.
        EXPECT_TRUE(insert.Memo1->text().isEmpty());
        EXPECT_FALSE(insert.bSave->isEnabled()) << "saved once until something changes";
        insert.DateTimePicker1->setText("12:00");
        EXPECT_TRUE(insert.bSave->isEnabled());

        // The change dialog shows times with seconds and keeps typed seconds, so 10:15:30 reaches
        // the row unchanged. The admin variant shows the project as a fixed label, while the
        // client variant offers the project box.
        TFormAuswertung_Change change(c.editor, {nr, day, t("10:15"), t("11:00"), kAlpha, "Alpha"});
        change.show();
        EXPECT_EQ(change.Label_Date->text(), DateText(day));
        if (admin) {
            EXPECT_EQ(change.windowTitle(), "Zeitbuchung bearbeiten");
            EXPECT_EQ(change.Label_Proj->text(), "Alpha");
        } else {
            EXPECT_EQ(change.cobProjekt->currentData().toInt(), kAlpha);
            change.cobProjekt->setCurrentIndex(change.cobProjekt->findData(kBeta));
        }
        EXPECT_EQ(change.DateTimePicker1->text(), "10:15:00");
        change.DateTimePicker1->setText("10:15:30");
        change.DateTimePicker2->setText("11:45:00");
        change.bSpeichern->click();
        EXPECT_EQ(change.result(), QDialog::Accepted);
        EXPECT_EQ(row(nr), c.changedRow);

        // The note dialog reads through the editor's note transaction and shows the text the
        // insert stored; Label1 is shown only in the client variant.
        TFormNotiz note(c.editor.noteTransaction(), "Alpha", nr, nullptr, c.editor.variant());
        note.show();
        EXPECT_EQ(note.MemoNotiz->text(), "vergessen");
        EXPECT_EQ(note.Label1->isVisible(), !admin);
        note.MemoNotiz->setText("Kunde angerufen");
        note.bSpeichern->click();
        EXPECT_EQ(
            database->scalar(QString("select DATA_TEXT from DATA where DATA_NR = %1").arg(nr)).toString(),
            "Kunde angerufen");
        EXPECT_TRUE(messages.texts().empty()) << messages.texts().front().toStdString();
    }
}

// A booking deleted by another program after the dialog loaded it: the change and the note say so
// and write nothing, in the client and in the admin variant.
TEST_F(DayEvaluationTest, ChangeAndNoteOfABookingDeletedElsewhereSayItIsGone) {
    // Both dialogs load their booking, then the bookings are deleted through another connection.
    // Each save must then end Rejected with kGone and write nothing, not even a new row.
    db::Attachment adminDatabase;
    adminDatabase.connect(database->path(), database->user(), database->password());
    db::Transaction adminTransaction(adminDatabase, db::TransactionParams::readCommittedNowait(),
                                     "IBTransaction1");
    struct Case {
        const char* name;
        BookingEditor editor;
    } cases[] = {{"client", client()}, {"admin", BookingEditor::forAdmin(adminTransaction, kAnna, kAdmin)}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        database->exec("delete from DATA");
        messages.clear();
        book(1, kAnna, kAlpha, today, "09:00:00", today, "10:00:00", "alt");
        book(2, kAnna, kBeta, today, "10:00:00", today, "11:00:00", "alt");

        TFormAuswertung_Change change(c.editor, {1, today, t("09:00"), t("10:00"), kAlpha, "Alpha"});
        change.show();
        TFormNotiz note(c.editor.noteTransaction(), "Beta", 2, nullptr, c.editor.variant());
        note.show();
        EXPECT_EQ(note.MemoNotiz->text(), "alt");
        database->exec("delete from DATA"); // elsewhere, after both were loaded

        change.DateTimePicker2->setText("10:30:00");
        change.bSpeichern->click();
        EXPECT_EQ(change.result(), QDialog::Rejected);
        note.MemoNotiz->setText("neu");
        note.bSpeichern->click();
        EXPECT_EQ(note.result(), QDialog::Rejected);
        EXPECT_EQ(messages.texts(), (std::vector<QString>{kGone, kGone}));
        EXPECT_EQ(count("1=1"), 0) << "nothing written";

        // The same saves on bookings that still exist report nothing.
        messages.clear();
        book(1, kAnna, kAlpha, today, "09:00:00", "10:00:00");
        EXPECT_EQ(c.editor.buchung_aendern({1, today, t("09:00"), t("10:00"), kAlpha, "Alpha"}, t("09:00"),
                                           t("10:30"), kAlpha),
                  BookingEditor::ChangeOutcome::Saved);
        EXPECT_EQ(notiz_speichern(c.editor.noteTransaction(), 1, "neu"), NoteSave::Saved);
        EXPECT_TRUE(messages.texts().empty());
    }
}

// Every case is refused with exactly one message before anything is written. An hour of 25 or a
// minute of 61 is invalid; a start equal to or after the end is refused; a missing project is
// reported once both times are valid.
TEST_F(DayEvaluationTest, TypedInputIsCheckedBeforeAnythingIsWritten) {
    book(1, kAnna, kAlpha, today, "09:00:00", "10:00:00");
    struct Case {
        bool project;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {true, "25:00", "26:00", "\"Zeit von\" ist keine gültige Uhrzeit!"},
        {true, "10:00", "25:00", "\"Zeit bis\" ist keine gültige Uhrzeit!"},
        {true, "12:61", "13:00", "\"Zeit von\" ist keine gültige Uhrzeit!"},
        {true, "11:00", "10:00", "\"Zeit von\" muss kleiner als \"Zeit bis\" sein!"},
        {true, "11:00", "11:00", "\"Zeit von\" muss kleiner als \"Zeit bis\" sein!"},
        {false, "11:00", "12:00", "Bitte Projekt auswählen!"},
    };
    TFormAuswertung_Insert insert(client());
    insert.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + std::string("-") + c.to);
        messages.clear();
        // Index 0 selects the first project in the box, and -1 clears the selection.
        insert.cobProjekt->setCurrentIndex(c.project ? 0 : -1);
        insert.DateTimePicker1->setText(c.from);
        insert.DateTimePicker2->setText(c.to);
        insert.bSaveClick();
        EXPECT_EQ(messages.texts(), std::vector<QString>{QString::fromUtf8(c.message)});
    }
    // Seconds are dropped, not rounded: 10:15:40 to 10:15:59 is no period.
    messages.clear();
    // Seconds are cut off before the comparison: 10:15:40 and 10:15:59 both become 10:15, so the
    // start is no longer before the end.
    EXPECT_FALSE(client().auswert_einfuegen({kAlpha, today, QTime(10, 15, 40), QTime(10, 15, 59), {}}));
    EXPECT_EQ(messages.texts(), std::vector<QString>{kFromTo});

    // The change dialog: a typed 25 o'clock, then an end before the start.
    TFormAuswertung_Change change(client(), {1, today, t("09:00"), t("10:00"), kAlpha, "Alpha"});
    change.show();
    messages.clear();
    // The first save is refused because 25:00:00 is no time, and the second because 08:59:59 lies
    // before the 09:00 start; the dialog stays open and booking 1 is unchanged.
    change.DateTimePicker2->setText("25:00:00");
    change.bSpeichern->click();
    change.DateTimePicker2->setText("08:59:59");
    change.bSpeichern->click();
    EXPECT_EQ(messages.texts(), (std::vector<QString>{"\"Zeit bis\" ist keine gültige Uhrzeit!", kFromTo}));
    EXPECT_TRUE(change.isVisible()) << "a refused change keeps the dialog open";
    EXPECT_EQ(count("1=1"), 1);
    EXPECT_EQ(row(1), "4/09:00:00.0000/10:00:00.0000/ /-");

    // Leaving the day field: no date, or more than 3000 days back, empties it.
    const std::pair<QString, bool> days[] = {{"31.02.2024", false},
                                             {"", true},
                                             {DateText(Clock::today().addDays(-3000)), true},
                                             {DateText(Clock::today().addDays(-3001)), false}};
    // A focus-out event runs the day field's check. Text that is no date, or a date more than 3000
    // days before Clock::today, shows error 213 and empties the field. An empty field is accepted
    // without a message, and exactly 3000 days back is still accepted.
    for (const auto& [text, accepted] : days) {
        SCOPED_TRACE(text.toStdString());
        messages.clear();
        insert.DateEdit1->setText(text);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(insert.DateEdit1, &leave);
        EXPECT_EQ(messages.contains("(Fehler 213) ungültiges Datum"), !accepted);
        EXPECT_EQ(ParseDateText(insert.DateEdit1->text()).isValid(), accepted && !text.isEmpty());
    }
}

// Only anna's projects appear in the box, so its "Alpha" entry carries number 4 and never the
// deleted project 1 of the same name. Both insert and change write the number taken from the
// item's data.
TEST_F(DayEvaluationTest, ProjectsAreTakenByNumberNeverByName) {
    book(1, kAnna, kBeta, today, "09:00:00", "10:00:00");
    TFormAuswertung_Insert insert(client());
    insert.show();
    EXPECT_EQ(insert.cobProjekt->itemText(0), "Alpha");
    EXPECT_EQ(insert.cobProjekt->itemData(0).toInt(), kAlpha);
    insert.cobProjekt->setCurrentIndex(0);
    insert.DateTimePicker1->setText("10:00");
    insert.DateTimePicker2->setText("11:00");
    insert.bSaveClick();
    EXPECT_EQ(count("DATA_PROJ = 4"), 1) << "not the deleted namesake 1";

    TFormAuswertung_Change change(client(), {1, today, t("09:00"), t("10:00"), kBeta, "Beta"});
    change.show();
    change.cobProjekt->setCurrentIndex(change.cobProjekt->findText("Alpha"));
    change.bSpeichern->click();
    EXPECT_EQ(row(1), "4/09:00:00.0000/10:00:00.0000/M/-");
    EXPECT_EQ(count("DATA_PROJ = 1"), 0);
    EXPECT_TRUE(messages.texts().empty());
}

// Figures worked out by hand. 08.05.2024, a Wednesday: Alpha 07:45-12:00 (4.25 h), Beta
// 12:15-16:45 (4.5 h), Alpha 16:45-17:30 (0.75 h), a vanished project 17:30-17:45 (0.25 h): 9.75 h
// from 07:45 to 17:45, so 15 minutes of booked break; 9 h and more need 45 minutes, 30 are
// deducted. 10.05.2024: Alpha from 22:00 the day before to 01:30 (3.5 h, past midnight: counted,
// but not in the chart) and Beta 09:00-10:20 (1.33 h); the pause only looks at bookings of the
// day itself, 1.33 h need none.
TEST_F(DayEvaluationTest, DayTotalsWithAndWithoutAutomaticPause) {
    const QDate wednesday(2024, 5, 8), thursday(2024, 5, 9), friday(2024, 5, 10);
    book(1, kAnna, kAlpha, wednesday, "07:45:00", "12:00:00");
    book(2, kAnna, kBeta, wednesday, "12:15:00", "16:45:00");
    book(3, kAnna, kAlpha, wednesday, "16:45:00", "17:30:00");
    // Project 99 has no PROJ row; it still counts toward the hours, under an empty name. Bert's
    // booking and the one on the day before are there to show that neither is counted.
    book(4, kAnna, 99, wednesday, "17:30:00", "17:45:00");
    book(5, kBert, kBeta, wednesday, "06:00:00", "18:00:00");
    book(6, kAnna, kAlpha, wednesday.addDays(-1), "07:00:00", "08:00:00");
    // The booking crosses midnight and is counted on Friday, its end day. It appears among the
    // project totals but not in the chart, and it is ignored by the pause rule.
    book(7, kAnna, kAlpha, thursday, "22:00:00", friday, "01:30:00");
    book(8, kAnna, kBeta, friday, "09:00:00", "10:20:00");

    using Hours = std::vector<std::pair<QString, QString>>;
    struct Case {
        QDate day;
        bool autoPause;
        const char* hours;
        const char* pause;
        Hours projects;
        Hours chart;
    } cases[] = {
        {wednesday,
         false,
         "9.75",
         nullptr,
         {{"", "0.25"}, {"Alpha", "5.00"}, {"Beta", "4.50"}},
         {{"", "0.25"}, {"Alpha", "5.00"}, {"Beta", "4.50"}}},
        {wednesday,
         true,
         "9.25",
         "0.50",
         {{"", "0.25"}, {"Alpha", "5.00"}, {"Beta", "4.50"}},
         {{"", "0.25"}, {"Alpha", "5.00"}, {"Beta", "4.50"}}},
        {friday, false, "4.83", nullptr, {{"Alpha", "3.50"}, {"Beta", "1.33"}}, {{"Beta", "1.33"}}},
        {friday, true, "4.83", "0.00", {{"Alpha", "3.50"}, {"Beta", "1.33"}}, {{"Beta", "1.33"}}},
    };
    // Rounds each total to two decimals and sorts by name, so the comparison does not depend on
    // the order in which totals are returned; the empty name sorts first.
    const auto texts = [](const std::vector<ProjectTotal>& rows) {
        Hours result;
        for (const ProjectTotal& r : rows)
            result.emplace_back(r.projectName, r.hours.rescaled(2).toString());
        std::sort(result.begin(), result.end());
        return result;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << DateText(c.day).toStdString() << (c.autoPause ? " with" : " without"));
        // The KONF flag is set along with the constructor argument, so both sources agree in every
        // case.
        database->exec(QString("update KONF set KONF_USER_AUTOPAUSE = '%1'").arg(c.autoPause ? "Y" : "N"));
        DayEvaluation evaluation(*dm, kAnna, 3, c.autoPause);
        evaluation.laden_tag_uebersicht(c.day);
        EXPECT_EQ(evaluation.hours().rescaled(2).toString(), c.hours);
        // A pause figure exists only when automatic pause is on; on Friday it exists and is 0.00.
        EXPECT_EQ(evaluation.pause().has_value(), c.pause != nullptr);
        if (c.pause && evaluation.pause()) {
            EXPECT_EQ(evaluation.pause()->rescaled(2).toString(), c.pause);
        }
        EXPECT_EQ(texts(evaluation.projects()), c.projects);
        EXPECT_EQ(texts(evaluation.chart()), c.chart);
    }
    EXPECT_TRUE(messages.texts().empty());

    // laden_tag_details lists the bookings that touch Friday: the overnight booking 7 comes first
    // because it starts on Thursday, and booking 8, 09:00 to 10:20, gives 80 minutes.
    DayEvaluation evaluation(*dm, kAnna, 3, false);
    evaluation.laden_tag_details(friday);
    ASSERT_EQ(evaluation.details().size(), 2u);
    EXPECT_EQ(evaluation.details()[0].dataNr, 7) << "ordered by start day";
    EXPECT_EQ(evaluation.details()[1].minutes, 80);
    EXPECT_EQ(evaluation.details()[1].projNr, kBeta);
    // A day without bookings yields 0.00 hours, not an error.
    evaluation.laden_tag_uebersicht(thursday.addDays(-10));
    EXPECT_EQ(evaluation.hours().rescaled(2).toString(), "0.00") << "a day without bookings";
}

// The window on the server's today: totals and chart, then every action of the booking list.
TEST_F(DayEvaluationTest, WindowShowsTodayAndEditsItsBookings) {
    // Clock::set fixes the workstation time at 12:00 on the server's today, the time the insert
    // dialog later proposes. With a change window of 0, every insert and delete in this test is
    // refused.
    Clock::set(QDateTime(today, QTime(12, 0)));
    database->exec("update KONF set KONF_USER_AUTOPAUSE = 'Y'");
    book(1, kAnna, kAlpha, today, "06:00:00", "10:00:00");
    book(2, kAnna, kBeta, today, "10:00:00", "12:00:00");
    book(3, kAnna, kBeta, today, "11:00:00", "10:30:00");
    // Booked 4 + 2 - 0.5 = 5.5 hours, shown with a decimal comma. The pause label is visible
    // because automatic pause is on, and it shows 0,00 because the day stays below 6 hours.
    TFormAuswertung window(*dm, kAnna, 0, true);
    window.show();

    // 06:00-12:00 with 5.5 h booked (the reversed row counts -0.5 h): below 6 h, no pause.
    EXPECT_EQ(window.lStunden->text(), "5,50 Stunden");
    EXPECT_TRUE(window.lPause->isVisibleTo(&window));
    EXPECT_EQ(window.lPause->text(), "0,00 h Pausenabzug");
    EXPECT_EQ(window.cxGrid1->model()->rowCount(), 2);
    ASSERT_NE(window.DBChart1->pieSeries(), nullptr);
    // Alpha's 4 hours outweigh Beta's 1.5, so Alpha is the first slice; the bar view draws one bar
    // per project, and the pie button switches back.
    EXPECT_EQ(window.DBChart1->pieSeries()->slices().first()->label(), "Alpha") << "the largest share first";
    window.SpeedButtonBalken->click();
    ASSERT_NE(window.DBChart1->barSeries(), nullptr);
    EXPECT_EQ(window.DBChart1->barSeries()->count(), 2) << "one bar per project";
    window.SpeedButtonKreis->click();
    EXPECT_TRUE(window.DBChart1->pieShown());

    window.PageControl1->setCurrentWidget(window.TabDetails);
    QAbstractItemModel* list = window.cxGrid2->model();
    // The detail list has one row per booking, the reversed one included; the Alpha row shows 240
    // minutes for 06:00-10:00, and no column is cut while the window has room.
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->index(0, 0).data().toString(), "Alpha");
    EXPECT_EQ(list->index(0, 4).data().toInt(), 240);
    EXPECT_EQ(test::cutColumns(window.cxGrid2), QStringList()) << "columns cut although there is room";

    // Enter on the reversed row.
    window.cxGrid2->setCurrentIndex(list->index(1, 0));
    // Row 1 holds the reversed booking here; pressing Enter on it refuses the change with its own
    // message instead of opening a dialog.
    QTest::keyClick(window.cxGrid2, Qt::Key_Return);
    EXPECT_TRUE(messages.contains("\"Zeit von\" ist größer als \"Zeit bis\", Änderung nicht zulässig!"));

    // The change window 0 refuses inserts, even today.
    messages.clear();
    // bEinfuegenClick opens the insert dialog modally, so this zero-delay timer runs inside the
    // dialog's event loop and drives it. The dialog proposes today and 12:00 from the clock, and
    // the save is refused with kOutside.
    QTimer::singleShot(0, [&] {
        auto* insert = qobject_cast<TFormAuswertung_Insert*>(QApplication::activeModalWidget());
        ASSERT_NE(insert, nullptr);
        EXPECT_EQ(insert->DateEdit1->text(), DateText(today));
        EXPECT_EQ(insert->DateTimePicker1->text(), "12:00");
        insert->cobProjekt->setCurrentIndex(0);
        insert->DateTimePicker1->setText("12:00");
        insert->DateTimePicker2->setText("12:30");
        insert->bSaveClick();
        insert->reject();
    });
    window.bEinfuegenClick();
    EXPECT_EQ(messages.texts(), std::vector<QString>{kOutside});

    // Note by a double-click on the "Notiz" column.
    QTimer::singleShot(0, [&] {
        auto* note = qobject_cast<TFormNotiz*>(QApplication::activeModalWidget());
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->lNotizProjekt->text(), "Alpha");
        note->MemoNotiz->setText("Frühschicht");
        note->bSpeichern->click();
    });
    // A double-click on column 5, the note column, opens the note dialog for that row; after the
    // save the list is reloaded and shows the new text.
    emit window.cxGrid2->doubleClicked(list->index(0, 5));
    EXPECT_EQ(list->index(0, 5).data().toString(), QString::fromUtf8("Frühschicht"))
        << "the list was reloaded";

    // The change window 0 refuses the delete too, before asking.
    messages.clear();
    window.cxGrid2->setCurrentIndex(list->index(0, 0));
    // The window check comes before the confirmation question, so "Datensatz löschen?" is never
    // asked and booking 1 stays.
    window.bLoeschen->click();
    EXPECT_EQ(messages.texts(), std::vector<QString>{kOutside});
    EXPECT_EQ(count("DATA_NR = 1"), 1);
}

// The window with a change window: an insert while the list is open shows at once, a double-click
// elsewhere opens the change dialog.
TEST_F(DayEvaluationTest, WindowInsertAndChangeReloadTheList) {
    // The clock's 09:30:20 becomes the proposed end of an insert. It is stored as 09:30 because
    // seconds are dropped, which the count below checks.
    Clock::set(QDateTime(today, QTime(9, 30, 20)));
    book(1, kAnna, kAlpha, today, "06:00:00", "08:00:00");
    TFormAuswertung window(*dm, kAnna, 3, false);
    window.show();
    EXPECT_FALSE(window.lPause->isVisibleTo(&window)) << "no automatic pause";
    EXPECT_EQ(window.lStunden->text(), "2,00 Stunden");
    window.PageControl1->setCurrentWidget(window.TabDetails);
    QAbstractItemModel* list = window.cxGrid2->model();

    int rowsWhileOpen = -1;
    QTimer::singleShot(0, [&] {
        auto* insert = qobject_cast<TFormAuswertung_Insert*>(QApplication::activeModalWidget());
        ASSERT_NE(insert, nullptr);
        insert->cobProjekt->setCurrentIndex(insert->cobProjekt->findText("Beta"));
        insert->DateTimePicker1->setText("08:00");
        insert->bSaveClick();
        // Read while the dialog is still open: the list already holds two rows, so it is reloaded
        // right after each save, not only when the dialog closes.
        rowsWhileOpen = list->rowCount();
        insert->reject();
    });
    window.bEinfuegenClick();
    EXPECT_EQ(rowsWhileOpen, 2);
    EXPECT_EQ(
        count("DATA_PROJ = 2 and DATA_ZEIT_VON = '08:00' and DATA_ZEIT_BIS = '09:30' and DATA_MANUELL = 'I'"),
        1);

    QTimer::singleShot(0, [&] {
        auto* change = qobject_cast<TFormAuswertung_Change*>(QApplication::activeModalWidget());
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->cobProjekt->currentText(), "Alpha");
        change->DateTimePicker1->setText("05:30:00");
        change->bSpeichern->click();
    });
    // A double-click on any column other than the note column opens the change dialog; the new
    // start appears in the list at once and is stored with mark M.
    emit window.cxGrid2->doubleClicked(list->index(0, 1));
    EXPECT_EQ(list->index(0, 2).data().toString(), "05:30:00");
    EXPECT_EQ(row(1), "4/05:30:00.0000/08:00:00.0000/M/-");
    EXPECT_TRUE(messages.texts().empty());

    // Delete: Cancel keeps the row, OK deletes it.
    window.cxGrid2->setCurrentIndex(list->index(0, 0));
    // The queued answer replies to "Datensatz löschen?": false keeps the row and true deletes it.
    // Both attempts ask, and the totals drop to Beta's 08:00-09:30, that is 1.5 hours.
    messages.queueAnswer(false);
    window.bLoeschen->click();
    EXPECT_EQ(count("DATA_NR = 1"), 1);
    messages.queueAnswer(true);
    window.bLoeschen->click();
    EXPECT_EQ(count("DATA_NR = 1"), 0);
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_EQ(messages.texts(), (std::vector<QString>{"Datensatz löschen?", "Datensatz löschen?"}));
    window.PageControl1->setCurrentWidget(window.TabUebersicht);
    EXPECT_EQ(window.lStunden->text(), "1,50 Stunden");
}

// The workstation's clock set back or forward: the window still shows the server's today, and
// its delete keeps to the change window counted from the server's date.
TEST_F(DayEvaluationTest, WindowAndDeleteGoByTheServerDateWhateverTheWorkstationClock) {
    // Booking 1 starts yesterday, so deleting it depends on the window alone: with 1 day it may go
    // and with 0 it may not, wherever the workstation clock stands. The totals of 3 + 1 = 4 hours
    // show that the window uses the server's today.
    const QDate yesterday = today.addDays(-1), monthAgo = today.addDays(-30);
    struct Case {
        int clockDays; // workstation clock against the server date
        int changeDays;
        bool deletable; // the booking from yesterday night to today
    } cases[] = {
        {-30, 1, true}, {0, 1, true}, {30, 1, true}, {-30, 0, false}, {30, 0, false}, {-1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clock " << c.clockDays << " days, change days " << c.changeDays);
        database->exec("delete from DATA");
        messages.clear();
        book(1, kAnna, kAlpha, yesterday, "22:00:00", today, "01:00:00");
        book(2, kAnna, kBeta, today, "08:00:00", today, "09:00:00");
        book(3, kAnna, kBeta, monthAgo, "08:00:00", monthAgo, "10:00:00");
        Clock::set(QDateTime(today.addDays(c.clockDays), QTime(12, 0)));

        TFormAuswertung window(*dm, kAnna, c.changeDays, false);
        window.show();
        EXPECT_EQ(window.lStunden->text(), "4,00 Stunden") << "the server's today";
        window.PageControl1->setCurrentWidget(window.TabDetails);
        QAbstractItemModel* list = window.cxGrid2->model();
        ASSERT_EQ(list->rowCount(), 2);
        // The overnight booking comes first in the list and shows its start day, yesterday.
        EXPECT_EQ(list->index(0, 1).data().toString(), DateText(yesterday));
        QTimer::singleShot(0, [&] {
            auto* insert = qobject_cast<TFormAuswertung_Insert*>(QApplication::activeModalWidget());
            ASSERT_NE(insert, nullptr);
            EXPECT_EQ(insert->DateEdit1->text(), DateText(today));
            insert->reject();
        });
        window.bEinfuegenClick();

        window.cxGrid2->setCurrentIndex(list->index(0, 0));
        messages.queueAnswer(true);
        // A true answer is queued for the question; when the window refuses the delete, no
        // question is asked, and only kOutside is recorded.
        window.bLoeschen->click();
        EXPECT_EQ(count("DATA_NR = 1"), c.deletable ? 0 : 1);
        EXPECT_EQ(messages.texts(),
                  c.deletable ? std::vector<QString>{"Datensatz löschen?"} : std::vector<QString>{kOutside});

        // A booking of a day outside the window is never deleted, whatever the clock says.
        messages.clear();
        // The evaluation takes its today from the server, and a booking from 30 days back lies
        // outside even a 1-day window, so buchung_loeschen refuses it with kOutside.
        DayEvaluation evaluation(*dm, kAnna, c.changeDays, false);
        EXPECT_EQ(evaluation.today(), today);
        evaluation.laden_tag_details(monthAgo);
        ASSERT_EQ(evaluation.details().size(), 1u);
        EXPECT_FALSE(evaluation.buchung_loeschen(evaluation.details().front()));
        EXPECT_EQ(count("DATA_NR = 3"), 1);
        EXPECT_EQ(messages.texts(), std::vector<QString>{kOutside});
    }
}

// The booking grid of the day evaluation and of the month detail: the same columns, their own
// captions and cuts.
TEST(BookingGrid, ColumnsCaptionsAndCuts) {
    // A 60-character project and a 250-character note show each layout's cuts: the day evaluation
    // cuts to 40 and 100 characters, and the month detail leaves the project whole (-1) and cuts
    // the note to 40.
    const QString project = QString(60, u'P');
    const QString note = QString(250, u'N');
    const std::vector<DayBooking> bookings = {
        {project, 7, 5, 1, note, QDate(2024, 2, 29), QTime(8, 0), QDate(2024, 2, 29), QTime(9, 30, 15), 90}};
    struct Case {
        const char* grid;
        BookingGridLayout layout;
        QStringList captions;
        int projectShown, noteShown;
    };
    const Case cases[] = {
        {"day evaluation",
         {"Datum von", "Dauer in Min.", 40, 100},
         {"Projekt", "Datum von", "Zeit von", "Zeit bis", "Dauer in Min.", "Notiz"},
         40,
         100},
        {"month detail",
         {"Datum", "Minuten", -1, 40},
         {"Projekt", "Datum", "Zeit von", "Zeit bis", "Minuten", "Notiz"},
         60,
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        QObject owner;
        // The model is parented to owner, which deletes it at the end of each pass. Both layouts
        // keep the same column order and only rename the date and minutes captions.
        QAbstractItemModel* model = NewBookingGridModel(bookings, c.layout, &owner);
        QStringList captions;
        for (int column = 0; column < model->columnCount(); ++column)
            captions << model->headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(captions, c.captions);
        ASSERT_EQ(model->rowCount(), 1);
        const auto cell = [&](int column) { return model->index(0, column).data().toString(); };
        EXPECT_EQ(cell(kBookingProject), project.left(c.projectShown));
        EXPECT_EQ(cell(kBookingDate), "29.02.2024");
        EXPECT_EQ(cell(kBookingFrom), "08:00:00");
        EXPECT_EQ(cell(kBookingTo), "09:30:15");
        EXPECT_EQ(cell(kBookingMinutes), "90");
        EXPECT_EQ(cell(kBookingNote), note.left(c.noteShown));
        // Only the minutes column supplies a text alignment; every other column returns no value
        // for that role.
        for (int column = 0; column < model->columnCount(); ++column)
            EXPECT_EQ(model->index(0, column).data(Qt::TextAlignmentRole).isValid(),
                      column == kBookingMinutes)
                << "column " << column;
    }
}

} // namespace

// The QApplication is created before the tests run, since the dialogs and windows under test need
// one.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
