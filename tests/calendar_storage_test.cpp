// The calendar's appointments in SCHEDULE: write-through, version guard, loading window, resources.
#include "AppointmentLoader.h"
#include "CalendarStorage.h"
#include "Messages.h"
#include "Recurrence.h"
#include "Reminders.h"
#include "TestDatabase.h"
#include "db/Connection.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace hx;
using namespace hx::calendar;

namespace {

// Turns minute-precision yyyy-MM-dd HH:mm text into a QDateTime.
QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm");
}

// Formats each occurrence as index:start-finish, with the finish as a time only, so whole
// expansions can be compared as string lists.
QStringList listed(const std::vector<Occurrence>& occurrences) {
    QStringList out;
    for (const auto& o : occurrences)
        out << QStringLiteral("%1:%2-%3")
                   .arg(o.index)
                   .arg(o.start.toString(u"yyyy-MM-dd HH:mm"), o.finish.toString(u"HH:mm"));
    return out;
}

// The occurrences of every loaded series.
QStringList expandAll(const std::vector<Appointment>& appointments) {
    QStringList out;
    // The window from 2000 to 2100 takes in every occurrence of the finite series these tests
    // write.
    for (const auto& s : CollectSeries(appointments))
        out << listed(ExpandSeries(*s.series, s.exceptions, at("2000-01-01 00:00"), at("2100-01-01 00:00")));
    return out;
}

class CalendarStorageTest : public ::testing::Test {
protected:
    // Each test gets its own database with both data modules connected and two users holding the
    // calendar right, then a storage for user 7 on dmA and one for user 3 on dmB, standing for two
    // workstations.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        for (auto* dm : {&dmA, &dmB})
            database->connect(*dm);
        database->exec("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_L_TERMINPLANER) "
                       "values (7, 'otto', 'pw', 'Y')");
        database->exec("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_L_TERMINPLANER) "
                       "values (3, 'berta', 'pw', 'Y')");
        a.emplace(dmA, 7);
        b.emplace(dmB, 3);
    }
    // The storages are dropped first, before the data modules and the database they were opened
    // on.
    void TearDown() override {
        a.reset();
        b.reset();
    }

    // A single appointment whose resources default to user 7, the user of storage a.
    static Appointment plain(const char* start, const char* finish, const char* caption,
                             ResourceIds resources = {7}) {
        Appointment x;
        x.start = at(start);
        x.finish = at(finish);
        x.caption = QString::fromUtf8(caption);
        x.resources = resources;
        return x;
    }
    // A weekly series on the start's weekday, every week, with count occurrences; a count of 0
    // gives a series without end, as the endless cases below show.
    static Appointment weekly(const char* start, const char* finish, int count) {
        Appointment s = plain(start, finish, "Jour fixe");
        s.type = EventType::Series;
        RecurrenceInfo info;
        info.kind = RecurrenceKind::Weekly;
        info.periodicity = 1;
        info.dayType = DayType::Day;
        info.weekDays = WeekDayBitOf(s.start.date().dayOfWeek());
        info.occurrenceCount = count;
        info.startDate = s.start.date();
        s.recurrence = info;
        return s;
    }
    // A changed occurrence of the series, moved to other times.
    static Appointment moved(const Appointment& series, int index, const char* start, const char* finish) {
        Appointment x;
        x.type = EventType::Changed;
        x.id = series.id; // as the scheduler hands it over
        x.parentId = series.id;
        x.recurrenceIndex = index;
        x.start = at(start);
        x.finish = at(finish);
        // Only the times, the index and the resources are set; Insert fills in the caption from
        // the series, as the first test checks.
        x.resources = series.resources;
        return x;
    }

    // True when at least one SCHEDULE row has this ID, read straight from the database rather than
    // from a storage's copy.
    bool stored(int id) {
        return !database->scalar(QStringLiteral("select count(*) from SCHEDULE where ID = %1").arg(id))
                    .toInt() == 0;
    }

    std::unique_ptr<test::TestDatabase> database;
    client::TDM1 dmA, dmB;
    // Storage a works for user 7 on dmA and b for user 3 on dmB; they are optional so SetUp can
    // build them once the users exist.
    std::optional<CalendarStorage> a, b;
    // Collects the messages the code under test shows, so a test can clear it and then look for a
    // given text or for none at all.
    ScriptedMessages messages;
};

// A fully filled appointment and a series with one moved occurrence are written through a and then
// read by a fresh storage on the other data module; every field and the expanded series must come
// back equal.
TEST_F(CalendarStorageTest, AppointmentAndSeriesWithMovedOccurrenceReadBackUnchanged) {
    const QDateTime from = at("2020-01-01 00:00");
    a->Reload(from);
    Appointment single = plain("2030-03-04 09:00", "2030-03-04 10:30", "Besprechung Ärzte", {3, -7, 7});
    single.location = QStringLiteral("Raum 2");
    single.message = QStringLiteral("Unterlagen mitbringen");
    single.labelColor = 0x00FF8000;
    single.reminderMinutes = 15;
    single.reminderDate = at("2030-03-04 08:45");
    single.reminderResources = {{QDateTime(), -7, at("2030-03-04 08:45")}};
    single.state = AppointmentState::Tentative;
    // Insert writes back into its argument: the new id, and the resources reduced to the own
    // private -7 because -7 was among several.
    ASSERT_EQ(a->Insert(single), WriteResult::Written);
    EXPECT_EQ(single.resources, ResourceIds{-7}) << "the own private resource among several stays alone";

    Appointment series = weekly("2030-03-04 14:00", "2030-03-04 15:00", 5);
    ASSERT_EQ(a->Insert(series), WriteResult::Written);
    // Occurrence 2 of the weekly series, which falls on 18 March, moves to 19 March 16:00.
    Appointment change = moved(series, 2, "2030-03-19 16:00", "2030-03-19 17:00");
    ASSERT_EQ(a->Insert(change), WriteResult::Written);
    ASSERT_TRUE(change.id && series.id);
    EXPECT_NE(*change.id, *series.id) << "the exception is a row of its own";
    EXPECT_EQ(change.parentId, series.id);
    EXPECT_EQ(change.caption, QStringLiteral("Jour fixe")) << "taken over from the series";
    EXPECT_EQ(database->scalar(QStringLiteral("select EVENTTYPE from SCHEDULE where ID = %1").arg(*change.id))
                  .toInt(),
              4);
    EXPECT_EQ(
        database->scalar(QStringLiteral("select RESOURCEID from SCHEDULE where ID = %1").arg(*single.id))
            .toString(),
        QStringLiteral("2D37"));
    const QStringList before = expandAll(a->appointments());
    EXPECT_EQ(before,
              (QStringList{"0:2030-03-04 14:00-15:00", "1:2030-03-11 14:00-15:00", "2:2030-03-19 16:00-17:00",
                           "3:2030-03-25 14:00-15:00", "4:2030-04-01 14:00-15:00"}));

    CalendarStorage reader(dmB, 7);
    reader.Reload(from);
    // Three rows come back: the single appointment, the series and its exception.
    ASSERT_EQ(reader.appointments().size(), 3u);
    EXPECT_EQ(expandAll(reader.appointments()), before);
    const Appointment* back = reader.find(*single.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->start, single.start);
    EXPECT_EQ(back->finish, single.finish);
    EXPECT_EQ(back->caption, single.caption);
    EXPECT_EQ(back->location, single.location);
    EXPECT_EQ(back->message, single.message);
    EXPECT_EQ(back->labelColor, single.labelColor);
    EXPECT_EQ(back->reminderMinutes, single.reminderMinutes);
    EXPECT_EQ(back->reminderDate, single.reminderDate);
    EXPECT_EQ(back->reminderResources, single.reminderResources);
    EXPECT_EQ(back->resources, single.resources);
    EXPECT_EQ(back->state, AppointmentState::Tentative);
    // userId records the writing user, and objVersion starts at 1 on insert.
    EXPECT_EQ(back->userId, 7);
    EXPECT_EQ(back->objVersion, 1);
    EXPECT_EQ(reader.find(*series.id)->recurrence, series.recurrence);
}

// b loads the appointment at version 1 and a then updates it to version 2; every write from b's
// stale copy must be refused with the changed-elsewhere message and leave a's caption in place.
TEST_F(CalendarStorageTest, SecondEditorIsRefusedAndLosesNothing) {
    const QDateTime from = at("2020-01-01 00:00");
    a->Reload(from);
    Appointment original = plain("2030-05-06 09:00", "2030-05-06 10:00", "Planung");
    ASSERT_EQ(a->Insert(original), WriteResult::Written);
    b->Reload(from);
    Appointment mine = *a->find(*original.id);
    Appointment theirs = *b->find(*original.id);
    // Before a's update, b's copy still matches the stored version.
    EXPECT_TRUE(b->CheckAppointmentVersion(theirs));

    mine.caption = QStringLiteral("Planung (verschoben)");
    ASSERT_EQ(a->Update(mine), WriteResult::Written);
    // Update raises the version both in the database and in the appointment passed to it.
    EXPECT_EQ(mine.objVersion, 2);
    EXPECT_FALSE(b->CheckAppointmentVersion(theirs));

    struct Case {
        const char* what;
        std::function<WriteResult()> write;
    } cases[] = {
        {"update",
         [&] {
             Appointment x = theirs;
             x.caption = QStringLiteral("Überschrieben");
             return b->Update(x);
         }},
        {"delete", [&] { return b->Delete(theirs); }},
    };
    // Both lambdas use theirs, which is still at version 1, so the second case is refused as well
    // even though b reloaded after the first.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        EXPECT_EQ(c.write(), WriteResult::Refused);
        EXPECT_TRUE(messages.contains(ChangedElsewhereText()));
        EXPECT_EQ(
            database->scalar(QStringLiteral("select CAPTION from SCHEDULE where ID = %1").arg(*original.id))
                .toString(),
            mine.caption);
        ASSERT_TRUE(b->find(*original.id)) << "reloaded";
        EXPECT_EQ(b->find(*original.id)->caption, mine.caption);
        EXPECT_EQ(b->find(*original.id)->objVersion, 2);
    }

    // deleted elsewhere: the change is refused and the appointment disappears
    ASSERT_EQ(a->Delete(mine), WriteResult::Written);
    // b still holds version 2, but the row is gone; the refused update also drops the appointment
    // from b's copy.
    Appointment stale = *b->find(*original.id);
    stale.caption = QStringLiteral("Zu spät");
    EXPECT_EQ(b->Update(stale), WriteResult::Refused);
    EXPECT_FALSE(b->find(*original.id));
    EXPECT_FALSE(stored(*original.id));
}

// Deleting the series row also deletes its Changed and Removed exception rows, both in the
// database and in a's copy, while the unrelated appointment stays.
TEST_F(CalendarStorageTest, DeletingASeriesTakesItsExceptions) {
    a->Reload(at("2020-01-01 00:00"));
    Appointment series = weekly("2030-03-04 14:00", "2030-03-04 15:00", 5);
    ASSERT_EQ(a->Insert(series), WriteResult::Written);
    Appointment change = moved(series, 1, "2030-03-12 08:00", "2030-03-12 09:00");
    ASSERT_EQ(a->Insert(change), WriteResult::Written);
    Appointment removed = moved(series, 3, "2030-03-25 14:00", "2030-03-25 15:00");
    // Occurrence 3 is marked as removed instead of moved.
    removed.type = EventType::Removed;
    ASSERT_EQ(a->Insert(removed), WriteResult::Written);
    Appointment other = plain("2030-03-05 09:00", "2030-03-05 10:00", "Bleibt");
    ASSERT_EQ(a->Insert(other), WriteResult::Written);

    ASSERT_EQ(a->Delete(*a->find(*series.id)), WriteResult::Written);
    for (int id : {*series.id, *change.id, *removed.id}) {
        EXPECT_FALSE(stored(id)) << id;
        EXPECT_FALSE(a->find(id)) << id;
    }
    EXPECT_TRUE(stored(*other.id));
    EXPECT_TRUE(a->find(*other.id));
}

// b's copy of the series is left at version 1 by a's update; adding an exception from that copy
// checks the parent's version, is refused and writes no row under the series.
TEST_F(CalendarStorageTest, AnExceptionOfASeriesChangedElsewhereIsRefused) {
    const QDateTime from = at("2020-01-01 00:00");
    a->Reload(from);
    Appointment series = weekly("2030-03-04 14:00", "2030-03-04 15:00", 5);
    ASSERT_EQ(a->Insert(series), WriteResult::Written);
    b->Reload(from);
    Appointment edited = *a->find(*series.id);
    edited.caption = QStringLiteral("Neuer Titel");
    ASSERT_EQ(a->Update(edited), WriteResult::Written);
    Appointment change = moved(*b->find(*series.id), 1, "2030-03-12 08:00", "2030-03-12 09:00");
    EXPECT_EQ(b->Insert(change), WriteResult::Refused);
    EXPECT_EQ(
        database->scalar(QStringLiteral("select count(*) from SCHEDULE where PARENTID = %1").arg(*series.id))
            .toInt(),
        0);
}

// from is midnight kAppointmentWindowDays before today; a row is loaded when it ends after from,
// so the start alone does not decide, and an end exactly at from is left out.
TEST_F(CalendarStorageTest, TheWindowFiltersOnTheEndSoLongRunningSeriesAreLoaded) {
    const QDateTime from = QDateTime(QDate::currentDate().addDays(-kAppointmentWindowDays), QTime(0, 0));
    // old lies 400 days before the window's start.
    const QDateTime old = from.addDays(-400);
    struct Case {
        const char* what;
        Appointment appointment;
        bool loaded;
    } cases[] = {
        {"ended before the window",
         [&] {
             Appointment x = plain("2000-01-01 09:00", "2000-01-01 10:00", "alt");
             x.start = from.addSecs(-7200);
             x.finish = from.addSecs(-3600);
             return x;
         }(),
         false},
        {"ends exactly at the window's start",
         [&] {
             Appointment x = plain("2000-01-01 09:00", "2000-01-01 10:00", "Grenze");
             x.start = from.addSecs(-3600);
             x.finish = from;
             return x;
         }(),
         false},
        {"long appointment that began before and goes on",
         [&] {
             Appointment x = plain("2000-01-01 09:00", "2000-01-01 10:00", "lang");
             x.start = old;
             x.finish = QDateTime::currentDateTime().addDays(30);
             return x;
         }(),
         true},
        {"endless series that began before",
         [&] {
             // A count of 0 gives no end, so this series is expected to load although its first
             // occurrence ended long before the window.
             Appointment x = weekly("2000-01-03 09:00", "2000-01-03 10:00", 0);
             x.start = old;
             x.finish = old.addSecs(3600);
             // Because the start is moved to old, the recurrence's start date and weekday are
             // reset to match it.
             x.recurrence->startDate = old.date();
             x.recurrence->weekDays = WeekDayBitOf(old.date().dayOfWeek());
             return x;
         }(),
         true},
        {"series that began before and ends ahead",
         [&] {
             Appointment x = weekly("2000-01-03 09:00", "2000-01-03 10:00", 0);
             x.start = old;
             x.finish = old.addSecs(3600);
             x.actualStart = old;
             x.actualFinish = QDateTime::currentDateTime().addDays(100);
             x.recurrence->startDate = old.date();
             x.recurrence->weekDays = WeekDayBitOf(old.date().dayOfWeek());
             // The recurrence ends on the day of actualFinish, 100 days ahead.
             x.recurrence->finishDate = x.actualFinish.date();
             return x;
         }(),
         true},
        {"series that ended before the window",
         [&] {
             Appointment x = weekly("2000-01-03 09:00", "2000-01-03 10:00", 3);
             x.start = old;
             x.finish = old.addSecs(3600);
             x.actualStart = old;
             // Three weekly occurrences from old end about two weeks later; actualFinish at old
             // plus 15 days still lies well before the window.
             x.actualFinish = old.addDays(15);
             x.recurrence->startDate = old.date();
             x.recurrence->weekDays = WeekDayBitOf(old.date().dayOfWeek());
             return x;
         }(),
         false},
    };
    for (auto& c : cases)
        ASSERT_EQ(a->Insert(c.appointment), WriteResult::Written) << c.what;
    // Reload without an argument loads the default window, which is the one from is computed for.
    b->Reload();
    for (auto& c : cases)
        EXPECT_EQ(b->find(*c.appointment.id) != nullptr, c.loaded) << c.what;
}

// User 9 is inserted without the calendar right and so does not appear among the resources; user 7
// gets one colour in USERS and another in USERCOLORS.
TEST_F(CalendarStorageTest, ResourcesAndVisibleAppointments) {
    database->exec("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_COLOR, USER_COLORTEXT) "
                   "values (9, 'ohne', 'pw', 1, 2)");
    database->exec("update USERS set USER_COLOR = 255, USER_COLORTEXT = 0 where USER_NR = 7");
    database->exec("insert into USERCOLORS (USER_NR, USER_COLOR) values (7, 65280)");
    const auto resources = a->LoadCalendarResources();
    // The result is 3, then 7, then 7's private row; user 3 has no colour set, so its colour is
    // empty.
    ASSERT_EQ(resources.size(), 3u);
    EXPECT_EQ(resources[0].id, 3);
    EXPECT_EQ(resources[1].id, 7);
    EXPECT_EQ(resources[1].color, 65280) << "USERCOLORS overrides";
    EXPECT_EQ(resources[1].textColor, 0);
    EXPECT_EQ(resources[2].id, -7);
    EXPECT_EQ(resources[2].name, QStringLiteral("Privat"));
    EXPECT_EQ(resources[2].color, 65280);
    EXPECT_FALSE(resources[0].color);

    // GroupNumberList joins the numbers with commas in the order given, without sorting.
    EXPECT_EQ(GroupNumberList({4, 12, 7}), QStringLiteral("4,12,7"));
    a->Reload(at("2020-01-01 00:00"));
    Appointment own = plain("2030-01-07 09:00", "2030-01-07 10:00", "eigen", {7});
    Appointment hers = plain("2030-01-07 09:00", "2030-01-07 10:00", "Berta", {3});
    Appointment nobody = plain("2030-01-07 09:00", "2030-01-07 10:00", "alle", {});
    for (auto* x : {&own, &hers, &nobody})
        ASSERT_EQ(a->Insert(*x), WriteResult::Written);
    // The returned set holds only the ids marked true, but the storage's visible set then also
    // holds the own number 7, so the reload below loads the own and the unassigned appointment but
    // not user 3's.
    EXPECT_EQ(a->ComputeVisibleResources({}, {{3, false}, {-7, true}}), (std::set<int>{-7}));
    EXPECT_EQ(a->visibleResources(), (std::set<int>{-7, 7}));
    a->Reload();
    EXPECT_TRUE(a->find(*own.id));
    EXPECT_TRUE(a->find(*nobody.id));
    EXPECT_FALSE(a->find(*hers.id));
}

// The loader's copy follows every kind of change, also those that leave part of the window's
// digest as it was (a delete together with an insert, an update alone, a delete alone).
TEST_F(CalendarStorageTest, TheLoadedWindowFollowsEveryChange) {
    // The loads use an attachment of their own with a read-committed transaction; load() starts
    // it, reads the window from 2029 through LoadedWindow and commits, so each call sees what was
    // committed before it.
    db::Attachment attachment;
    attachment.connect(database->path(), database->user(), database->password());
    db::Transaction transaction(attachment, db::TransactionParams::readCommittedWait(),
                                QStringLiteral("Load"));
    LoadedWindow window;
    const auto load = [&] {
        transaction.start();
        QStringList out;
        for (const Appointment& row : window.Reload(transaction, at("2029-01-01 00:00")))
            out << QStringLiteral("%1 %2").arg(*row.id).arg(row.caption);
        transaction.commit();
        return out;
    };
    a->Reload();
    Appointment x = plain("2030-01-07 09:00", "2030-01-07 10:00", "eins");
    Appointment y = plain("2030-01-08 09:00", "2030-01-08 10:00", "zwei");
    ASSERT_EQ(a->Insert(x), WriteResult::Written);
    ASSERT_EQ(a->Insert(y), WriteResult::Written);
    const QString X = QString::number(*x.id) + QLatin1Char(' '),
                  Y = QString::number(*y.id) + QLatin1Char(' ');
    EXPECT_EQ(load(), QStringList({X + "eins", Y + "zwei"}));
    // A second load with nothing changed must return the same rows.
    EXPECT_EQ(load(), QStringList({X + "eins", Y + "zwei"}));

    // An update made straight in SQL, outside any storage, with OBJ_VERSION raised.
    database->exec(QStringLiteral("update SCHEDULE set CAPTION = 'EINS', OBJ_VERSION = OBJ_VERSION + 1 "
                                  "where ID = %1")
                       .arg(*x.id));
    EXPECT_EQ(load(), QStringList({X + "EINS", Y + "zwei"}));

    Appointment z = plain("2030-01-09 09:00", "2030-01-09 10:00", "drei");
    // A delete made in SQL together with an insert made by b.
    database->exec(QStringLiteral("delete from SCHEDULE where ID = %1").arg(*y.id));
    ASSERT_EQ(b->Insert(z), WriteResult::Written);
    const QString Z = QString::number(*z.id) + QLatin1Char(' ');
    EXPECT_EQ(load(), QStringList({X + "EINS", Z + "drei"}));

    // A delete alone, which leaves only z.
    database->exec(QStringLiteral("delete from SCHEDULE where ID = %1").arg(*x.id));
    EXPECT_EQ(load(), QStringList({Z + "drei"}));
    attachment.disconnect();
}

// A load that runs while another writer's change is not yet committed reads the old rows; the
// client's writes count up after their commit, so the next load has them. Any other writer's
// change is found at the latest by the digest check of every tenth load.
TEST_F(CalendarStorageTest, TheLoadedWindowFindsChangesCommittedAfterItsRead) {
    // The same loading setup as above, with a second attachment acting as another writer.
    db::Attachment attachment;
    attachment.connect(database->path(), database->user(), database->password());
    db::Transaction transaction(attachment, db::TransactionParams::readCommittedWait(),
                                QStringLiteral("Load"));
    LoadedWindow window;
    const auto captions = [&] {
        transaction.start();
        QStringList out;
        for (const Appointment& row : window.Reload(transaction, at("2029-01-01 00:00")))
            out << row.caption;
        transaction.commit();
        return out;
    };
    a->Reload();
    Appointment x = plain("2030-01-07 09:00", "2030-01-07 10:00", "eins");
    ASSERT_EQ(a->Insert(x), WriteResult::Written);
    EXPECT_EQ(captions(), QStringList{"eins"});

    // A client's change: the load between its statement and its commit reads the old row.
    db::Attachment other;
    // Stands for another client writing on its own connection.
    other.connect(database->path(), database->user(), database->password());
    db::Transaction writer(other, db::TransactionParams::readCommittedWait(), QStringLiteral("Write"));
    // Starts the writer's transaction and runs the update without committing, so the caller
    // decides when the change becomes visible.
    const auto change = [&](const char* caption) {
        writer.start();
        db::Statement q(writer, QStringLiteral("update SCHEDULE set CAPTION = :C, OBJ_VERSION = "
                                               "OBJ_VERSION + 1 where ID = :ID"));
        q.set(QStringLiteral("C"), QString::fromUtf8(caption)).set(QStringLiteral("ID"), *x.id);
        q.execute();
    };
    change("zwei");
    // Under read committed, the uncommitted caption is not seen.
    EXPECT_EQ(captions(), QStringList{"eins"});
    writer.commit();
    // Calling CountScheduleChange after the commit lets the very next load pick up the change.
    CountScheduleChange(writer);
    EXPECT_EQ(captions(), QStringList{"zwei"});

    // Another writer that does not count up after its commit.
    change("drei");
    EXPECT_EQ(captions(), QStringList{"zwei"});
    writer.commit();
    int runs = 0;
    // Loads until the new caption arrives; runs counts the loads that still missed it and is
    // capped at kDigestEvery plus one so the loop ends even if the caption never comes, while the
    // check allows fewer than kDigestEvery misses.
    while (captions() != QStringList{"drei"} && runs < LoadedWindow::kDigestEvery + 1)
        ++runs;
    EXPECT_LT(runs, LoadedWindow::kDigestEvery);
    other.disconnect();
    attachment.disconnect();
}

// QCoreApplication gives the loader's loaded signal an application thread to be delivered on,
// while the loader reads on a connection of its own.
TEST_F(CalendarStorageTest, BackgroundLoaderUsesItsOwnConnectionAndHandsOverTheWindow) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    a->Reload();
    Appointment x = plain("2030-01-07 09:00", "2030-01-07 10:00", "geladen");
    ASSERT_EQ(a->Insert(x), WriteResult::Written);

    AppointmentLoader loader(database->path(), database->user(), database->password());
    std::vector<Appointment> received;
    bool arrived = false;
    QObject::connect(&loader, &AppointmentLoader::loaded, [&](std::vector<Appointment> rows) {
        // The slot must run on the application thread, not on the loader's.
        EXPECT_EQ(QThread::currentThread(), app.thread());
        received = std::move(rows);
        arrived = true;
    });
    loader.start();
    ASSERT_TRUE(test::waitFor([&] { return arrived; }, 20000));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].caption, QStringLiteral("geladen"));
    // The loader's attachment id is non-zero, differs from the test database's own connection and
    // is listed in MON$ATTACHMENTS, so the loader holds a separate, live connection.
    const qint64 id = loader.attachmentId();
    ASSERT_NE(id, 0);
    EXPECT_NE(id, database->scalar("select CURRENT_CONNECTION from RDB$DATABASE").toInt64());
    EXPECT_EQ(
        database
            ->scalar(
                QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID = %1").arg(id))
            .toInt(),
        1);

    // a reload on demand sees a change made meanwhile
    arrived = false;
    // There is no WHERE clause: x is the only row, so only its caption changes.
    database->exec("update SCHEDULE set CAPTION = 'geändert', OBJ_VERSION = OBJ_VERSION + 1");
    loader.reloadNow();
    ASSERT_TRUE(test::waitFor([&] { return arrived; }, 20000));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].caption, QStringLiteral("geändert"));

    // rows added and deleted elsewhere come and go; unchanged ones stay as read
    Appointment y = plain("2030-01-08 09:00", "2030-01-08 10:00", "neu");
    ASSERT_EQ(b->Insert(y), WriteResult::Written);
    // y comes in through b and x is deleted in SQL, so the next result holds y alone.
    database->exec(QStringLiteral("delete from SCHEDULE where ID = %1").arg(*x.id));
    arrived = false;
    loader.reloadNow();
    ASSERT_TRUE(test::waitFor([&] { return arrived; }, 20000));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].id, y.id);
    EXPECT_EQ(received[0].caption, QStringLiteral("neu"));
}

// The writer derives ACTUALSTART and ACTUALFINISH. Five weekly occurrences from Monday 4 March end
// on 1 April, so the range ends 1 April 15:00. An endless series stores no finish, and a single
// appointment stores its own start and finish.
TEST_F(CalendarStorageTest, TheWriterStoresTheActualRangeOfASeries) {
    a->Reload(at("2020-01-01 00:00"));
    Appointment series = weekly("2030-03-04 14:00", "2030-03-04 15:00", 5);
    Appointment endless = weekly("2030-03-05 08:00", "2030-03-05 08:30", 0);
    Appointment single = plain("2030-03-06 09:00", "2030-03-06 10:00", "einmal");
    for (auto* x : {&series, &endless, &single})
        ASSERT_EQ(a->Insert(*x), WriteResult::Written);
    auto stored = [&](int id, const char* column) {
        return database->scalar(
            QStringLiteral("select %1 from SCHEDULE where ID = %2").arg(QLatin1String(column)).arg(id));
    };
    EXPECT_EQ(stored(*series.id, "ACTUALSTART").toDateTime(), at("2030-03-04 14:00"));
    EXPECT_EQ(stored(*series.id, "ACTUALFINISH").toDateTime(), at("2030-04-01 15:00"));
    EXPECT_EQ(stored(*endless.id, "ACTUALSTART").toDateTime(), at("2030-03-05 08:00"));
    EXPECT_TRUE(stored(*endless.id, "ACTUALFINISH").isNull());
    EXPECT_EQ(stored(*single.id, "ACTUALSTART").toDateTime(), single.start);
    EXPECT_EQ(stored(*single.id, "ACTUALFINISH").toDateTime(), single.finish);

    // an update recomputes them: the series now ends after 3 occurrences
    Appointment shorter = *a->find(*series.id);
    // With three occurrences the last one falls on 18 March, so the update rewrites ACTUALFINISH
    // and a's copy to 18 March 15:00.
    shorter.recurrence->occurrenceCount = 3;
    ASSERT_EQ(a->Update(shorter), WriteResult::Written);
    EXPECT_EQ(stored(*series.id, "ACTUALFINISH").toDateTime(), at("2030-03-18 15:00"));
    EXPECT_EQ(a->find(*series.id)->actualFinish, at("2030-03-18 15:00"));
}

// Versions in this test: 1 on insert, 2 after a's dismissal, 3 after a's edit, and 4 after b's
// dismissal from its stale copy.
TEST_F(CalendarStorageTest, ADismissedReminderIsDismissedForItsResourceAtEveryWorkstation) {
    const QDateTime now = QDateTime::currentDateTime();
    a->Reload();
    Appointment shared = plain("2030-01-01 00:00", "2030-01-01 00:00", "Abstimmung", {3, 7});
    // The appointment starts in 10 minutes with a 15-minute lead, so the reminder is already due
    // for both users at now.
    shared.start = now.addSecs(600);
    shared.finish = now.addSecs(3600);
    shared.reminderMinutes = 15;
    ASSERT_EQ(a->Insert(shared), WriteResult::Written);
    const int id = *shared.id;
    b->Reload();
    const Appointment stale = *b->find(id);
    auto dueFor = [&](const CalendarStorage& s, int userNr) {
        for (const auto& r : DueReminders(s.appointments(), userNr, now))
            if (r.appointment->id == id) return true;
        return false;
    };
    ASSERT_TRUE(dueFor(*a, 7));
    ASSERT_TRUE(dueFor(*b, 3));

    // DismissSharedReminder writes only user 7's dismissal and raises the version.
    ASSERT_EQ(a->DismissSharedReminder(*a->find(id)), WriteResult::Written);
    EXPECT_FALSE(dueFor(*a, 7));
    EXPECT_EQ(a->find(id)->objVersion, 2) << "the own copy follows the raised version";
    Appointment edit = *a->find(id);
    edit.location = QStringLiteral("Raum 1");
    ASSERT_EQ(a->Update(edit), WriteResult::Written) << "and stays editable";

    // user 7 at another workstation finds it dismissed; user 3 keeps his reminder
    CalendarStorage elsewhere(dmB, 7);
    // User 7 on the other data module reads the dismissal from the database.
    elsewhere.Reload();
    EXPECT_FALSE(dueFor(elsewhere, 7));
    b->Reload();
    EXPECT_TRUE(dueFor(*b, 3));
    EXPECT_TRUE(IsReminderDismissed(*b->find(id), 7, now));

    // a dismissal from a copy loaded before keeps the other's entry and reloads the copy
    b->SwapInLoadedAppointments({stale});
    messages.clear();
    // b has just been handed its version-1 copy again, yet the dismissal from it is still written
    // without a message; it keeps a's location change and user 7's dismissal, and b's copy is
    // reloaded at version 4.
    ASSERT_EQ(b->DismissSharedReminder(stale), WriteResult::Written);
    EXPECT_TRUE(messages.entries().empty());
    ASSERT_TRUE(b->find(id));
    EXPECT_EQ(b->find(id)->objVersion, 4);
    EXPECT_EQ(b->find(id)->location, QStringLiteral("Raum 1"));
    a->Reload();
    EXPECT_FALSE(dueFor(*a, 7));
    EXPECT_FALSE(dueFor(*a, 3));
    EXPECT_TRUE(IsReminderDismissed(*a->find(id), 3, now));
    EXPECT_TRUE(IsReminderDismissed(*a->find(id), 7, now));
    // the older copy of the appointment cannot write the reminder state back
    Appointment older = edit;
    // edit holds version 3 from its update while the row is at 4, so this write is refused.
    older.caption = QStringLiteral("Überschrieben");
    EXPECT_EQ(a->Update(older), WriteResult::Refused);

    // deleted elsewhere: nothing to dismiss, no message
    const Appointment gone = *a->find(id);
    ASSERT_EQ(b->Delete(*b->find(id)), WriteResult::Written);
    messages.clear();
    // The row is gone, so the dismissal is refused without a message and a's copy drops the
    // appointment.
    EXPECT_EQ(a->DismissSharedReminder(gone), WriteResult::Refused);
    EXPECT_TRUE(messages.entries().empty());
    EXPECT_FALSE(a->find(id));
}

// When a load fails, the loader emits loadFailed and no rows, and the next requested load connects
// anew.
TEST_F(CalendarStorageTest, TheLoaderGoesOnAfterALoadErrorAndAfterADeletion) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    a->Reload();
    Appointment x = plain("2030-01-07 09:00", "2030-01-07 10:00", "bleibt");
    Appointment y = plain("2030-01-08 09:00", "2030-01-08 10:00", "wird gelöscht");
    for (auto* z : {&x, &y})
        ASSERT_EQ(a->Insert(*z), WriteResult::Written);

    AppointmentLoader loader(database->path(), database->user(), database->password());
    std::optional<std::vector<Appointment>> received;
    QString hint;
    QObject::connect(&loader, &AppointmentLoader::loaded,
                     [&](std::vector<Appointment> rows) { received = std::move(rows); });
    QObject::connect(&loader, &AppointmentLoader::loadFailed, [&](QString text) { hint = text; });
    // The captions are sorted, so the checks do not depend on the order of the loaded rows.
    auto captions = [&] {
        QStringList out;
        for (const auto& r : *received)
            out << r.caption;
        out.sort();
        return out;
    };
    loader.start();
    ASSERT_TRUE(test::waitFor([&] { return received.has_value(); }, 20000));
    EXPECT_EQ(captions(), (QStringList{"bleibt", "wird gelöscht"}));

    // the loader's connection is cut: that load fails with a hint, the next one connects anew
    const qint64 first = loader.attachmentId();
    // Deleting the loader's row in MON$ATTACHMENTS cuts its connection from the server side.
    database->exec(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = %1").arg(first));
    received.reset();
    loader.reloadNow();
    ASSERT_TRUE(test::waitFor([&] { return !hint.isEmpty(); }, 20000));
    EXPECT_TRUE(hint.startsWith(LoadFailedText()));
    // A failed load emits no loaded signal.
    EXPECT_FALSE(received);
    ASSERT_EQ(a->Delete(*a->find(*y.id)), WriteResult::Written);
    loader.reloadNow();
    ASSERT_TRUE(test::waitFor([&] { return received.has_value(); }, 20000));
    EXPECT_EQ(captions(), QStringList{"bleibt"});
    // The new attachment differs from the one that was cut.
    EXPECT_NE(loader.attachmentId(), first);
    EXPECT_NE(loader.attachmentId(), 0);

    // and it goes on after the deletion
    Appointment later = plain("2030-01-09 09:00", "2030-01-09 10:00", "später");
    ASSERT_EQ(a->Insert(later), WriteResult::Written);
    received.reset();
    loader.reloadNow();
    ASSERT_TRUE(test::waitFor([&] { return received.has_value(); }, 20000));
    EXPECT_EQ(captions(), (QStringList{"bleibt", "später"}));
}

// Two workstations on one database, each with its calendar and its background loader on a
// connection of its own; a load is triggered instead of waiting for the interval.
TEST_F(CalendarStorageTest, TwoWorkstationsShareAppointmentsSeriesAndReminders) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    // Each loaded result replaces the workstation's model through SwapInLoadedAppointments and
    // raises loads; load() asks for a load now and waits until the counter has risen.
    struct Workstation {
        CalendarStorage& calendar;
        std::unique_ptr<AppointmentLoader> loader;
        int loads = 0;
        void load() {
            const int before = loads;
            loader->reloadNow();
            ASSERT_TRUE(test::waitFor([&] { return loads > before; }, 20000));
        }
    };
    Workstation one{*a, nullptr}, two{*b, nullptr};
    for (Workstation* w : {&one, &two}) {
        w->loader =
            std::make_unique<AppointmentLoader>(database->path(), database->user(), database->password());
        // w points at a Workstation on this test's stack, which outlives the loader that the
        // Workstation owns.
        QObject::connect(w->loader.get(), &AppointmentLoader::loaded, [w](std::vector<Appointment> rows) {
            w->calendar.SwapInLoadedAppointments(std::move(rows));
            ++w->loads;
        });
        w->loader->start();
        // Waits for the first load, so that later counts start from a loaded model.
        ASSERT_TRUE(test::waitFor([&] { return w->loads > 0; }, 20000));
    }

    // an appointment written at one is in the other's model after its next load
    Appointment meeting = plain("2030-06-03 10:00", "2030-06-03 11:00", "Teamrunde", {3, 7});
    ASSERT_EQ(one.calendar.Insert(meeting), WriteResult::Written);
    // An insert at one reaches two's model only through two's next load.
    EXPECT_FALSE(two.calendar.find(*meeting.id));
    two.load();
    ASSERT_TRUE(two.calendar.find(*meeting.id));
    EXPECT_EQ(two.calendar.find(*meeting.id)->caption, QStringLiteral("Teamrunde"));

    // a weekly series with one moved occurrence expands the same at both
    Appointment series = weekly("2030-03-04 14:00", "2030-03-04 15:00", 5);
    series.resources = {3, 7};
    ASSERT_EQ(one.calendar.Insert(series), WriteResult::Written);
    Appointment change = moved(series, 2, "2030-03-19 16:00", "2030-03-19 17:00");
    ASSERT_EQ(one.calendar.Insert(change), WriteResult::Written);
    two.load();
    const QStringList expected{"0:2030-03-04 14:00-15:00", "1:2030-03-11 14:00-15:00",
                               "2:2030-03-19 16:00-17:00", "3:2030-03-25 14:00-15:00",
                               "4:2030-04-01 14:00-15:00"};
    // Both workstations expand the series to the same five occurrences, with occurrence 2 moved to
    // 19 March 16:00.
    EXPECT_EQ(expandAll(one.calendar.appointments()), expected);
    EXPECT_EQ(expandAll(two.calendar.appointments()), expected);

    // a reminder dismissed by one resource is dismissed for it at the other workstation too; the
    // other resource keeps its own until it dismisses it there
    const QDateTime now = QDateTime::currentDateTime();
    Appointment soon = plain("2030-01-01 00:00", "2030-01-01 00:00", "Anruf", {3, 7});
    soon.start = now.addSecs(300);
    soon.finish = now.addSecs(1200);
    soon.reminderMinutes = 10;
    ASSERT_EQ(one.calendar.Insert(soon), WriteResult::Written);
    two.load();
    auto due = [&](const Workstation& w, int userNr) {
        for (const auto& r : DueReminders(w.calendar.appointments(), userNr, now))
            if (r.appointment->id == soon.id) return true;
        return false;
    };
    ASSERT_TRUE(due(one, 7));
    ASSERT_TRUE(due(two, 3));
    // Workstation one belongs to user 7 and two to user 3, so each dismissal covers only the own
    // resource until the other user dismisses too.
    ASSERT_EQ(one.calendar.DismissSharedReminder(*one.calendar.find(*soon.id)), WriteResult::Written);
    two.load();
    EXPECT_TRUE(IsReminderDismissed(*two.calendar.find(*soon.id), 7, now));
    EXPECT_FALSE(due(two, 7));
    EXPECT_TRUE(due(two, 3));
    ASSERT_EQ(two.calendar.DismissSharedReminder(*two.calendar.find(*soon.id)), WriteResult::Written);
    one.load();
    EXPECT_FALSE(due(one, 7));
    EXPECT_FALSE(due(one, 3));
    EXPECT_TRUE(IsReminderDismissed(*one.calendar.find(*soon.id), 3, now));
    // None of these steps shows a message at either workstation.
    EXPECT_TRUE(messages.entries().empty());
}

} // namespace
