// bench-calendar: the shared calendar of a company of 50 calendar users with 10,000 single
// appointments and 500 series (with changed and removed occurrences) over five years, on a Firebird
// server on loopback. Timed: what a workstation does for its calendar, loading the appointment
// window as the background loader does (every column decoded) and expanding the visible month for
// all resources; against the bare select of the same rows in the same run. The two are timed in
// turns (medians) so that the machine's changing speed moves both alike. Also shown: a later
// reload of the background loader when nothing changed (ID and version of each row only).
#include "BenchSupport.h"
#include "CalendarStorage.h"
#include "DatabaseSetup.h"
#include "Recurrence.h"
#include "db/Connection.h"

#include <QCoreApplication>
#include <random>
#include <unistd.h>

using namespace hx;
using namespace hx::calendar;
using hx::bench::NowMs;
using hx::bench::say;

namespace {

// Users are numbered 1 to kUsers: CreateCompany inserts USERS rows for exactly these numbers, and
// SomeResources draws appointment resources only from this range.
constexpr int kUsers = 50;
constexpr int kSingles = 10000;
constexpr int kSeries = 500;
// CreateCompany spreads start days from today minus kYearsBack years to today plus (5 -
// kYearsBack) years, so changing this moves the split but keeps the span at five years.
constexpr int kYearsBack = 3; // the five years: three back, two ahead

// A pattern of the mix a company's series have: weekly meetings, daily stand-ups, monthly and
// yearly dates; ending by count, by date or never.
RecurrenceInfo SeriesPattern(std::mt19937& random, const QDate& start) {
    // random() % 10 picks the kind: 0 and 1 daily (20 %), 2 and 3 monthly (20 %), 4 yearly (10 %),
    // 5 to 9 weekly (50 %). A second draw picks the end.
    RecurrenceInfo info;
    info.startDate = start;
    // Day is the default day type; only the daily branch and the ordinal branch of the monthly
    // case replace it.
    info.dayType = DayType::Day;
    switch (random() % 10) {
    case 0:
    case 1:
        info.kind = RecurrenceKind::Daily;
        info.dayType = random() % 2 ? DayType::WeekDay : DayType::EveryDay;
        break;
    case 2:
    case 3:
        info.kind = RecurrenceKind::Monthly;
        if (random() % 2) {
            // Picks one of the five enumerators from Monday on, and an ordinal from 1 to
            // LastOrdinal, such as the second Tuesday of each month.
            info.dayType = DayType(int(DayType::Monday) + int(random() % 5));
            info.dayNumber = 1 + int(random() % LastOrdinal);
        } else {
            // The other monthly form repeats on the start's day of the month, as a 14th for a
            // start on the 14th.
            info.dayNumber = start.day();
        }
        break;
    case 4:
        info.kind = RecurrenceKind::Yearly;
        // Yearly series keep their month in periodicity and their day in dayNumber, both taken
        // from the start.
        info.periodicity = start.month();
        info.dayNumber = start.day();
        break;
    default:
        info.kind = RecurrenceKind::Weekly;
        // Every week or every second week on the start's weekday; one series in four also gets the
        // weekday two days later, such as Monday and Wednesday.
        info.periodicity = 1 + int(random() % 2);
        info.weekDays = WeekDayBitOf(start.dayOfWeek());
        if (random() % 4 == 0) info.weekDays |= WeekDayBitOf(start.addDays(2).dayOfWeek());
        break;
    }
    // 0 and 1 (40 %) leave both end fields unset, 2 (20 %) ends after 10 to 99 occurrences, 3 and
    // 4 (40 %) end 90 to 989 days after the start.
    switch (random() % 5) {
    case 0:
    case 1:
        break; // endless
    case 2:
        info.occurrenceCount = 10 + int(random() % 90);
        break;
    default:
        info.finishDate = start.addDays(90 + int(random() % 900));
        break;
    }
    return info;
}

// Of ten draws, one gives the user's private resource alone, two give the user plus one to four
// others, and seven give the user alone. Others already in the list are skipped, so the shared
// case holds two to five IDs, and the user always comes first.
ResourceIds SomeResources(std::mt19937& random) {
    const int user = 1 + int(random() % kUsers);
    switch (random() % 10) {
    case 0:
        return {PrivateResourceOf(user)};
    case 1:
    case 2: {
        ResourceIds ids{user};
        for (int n = 1 + int(random() % 4); n > 0; --n) {
            const int other = 1 + int(random() % kUsers);
            if (!ids.contains(other)) ids << other;
        }
        return ids;
    }
    default:
        return {user};
    }
}

// Writes the company's calendar with the writer's own columns (actual range, hex codecs).
class CalendarFiller {
public:
    // One transaction and one prepared insert serve every add(); the transaction starts here and
    // is committed only by finish().
    explicit CalendarFiller(db::Attachment& database)
        : tr_(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Bench")),
          insert_(tr_,
                  QStringLiteral(
                      "INSERT INTO SCHEDULE (ID, PARENTID, EVENTTYPE, \"START\", FINISH, CAPTION, "
                      "RECURRENCEINDEX, RECURRENCEINFO, RESOURCEID, LOCATION, REMINDERDATE, "
                      "REMINDERMINUTES, LABELCOLOR, ACTUALSTART, ACTUALFINISH, REMINDERRESOURCES, OPTIONS, "
                      "\"MESSAGE\", STATE, USERID, OBJ_VERSION) VALUES (:ID, :PARENTID, :EVENTTYPE, "
                      ":START, :FINISH, :CAPTION, :RECURRENCEINDEX, :RECURRENCEINFO, :RESOURCEID, "
                      ":LOCATION, :REMINDERDATE, :REMINDERMINUTES, :LABELCOLOR, :ACTUALSTART, "
                      ":ACTUALFINISH, :REMINDERRESOURCES, :OPTIONS, :MESSAGE, :STATE, :USERID, 1)")) {
        tr_.start();
    }

    int add(Appointment a) {
        // IDs count up from 1 per filler rather than from a database sequence; add() returns the
        // ID so that a series' changed and removed occurrences can carry it as PARENTID.
        a.id = ++lastId_;
        // Fills actualStart and actualFinish before binding, so the inserted rows carry the range
        // that the window query filters on.
        SetActualRange(a);
        insert_.set(QStringLiteral("ID"), *a.id)
            .set(QStringLiteral("PARENTID"), a.parentId)
            .set(QStringLiteral("EVENTTYPE"), int(a.type))
            .set(QStringLiteral("START"), a.start)
            .set(QStringLiteral("FINISH"), a.finish)
            .set(QStringLiteral("CAPTION"), a.caption)
            .set(QStringLiteral("RECURRENCEINDEX"), a.recurrenceIndex)
            .set(QStringLiteral("RECURRENCEINFO"),
                 EncodeHex(a.recurrence ? EncodeRecurrenceInfo(*a.recurrence) : QByteArray()))
            .set(QStringLiteral("RESOURCEID"), EncodeHex(EncodeResourceIds(a.resources)))
            .set(QStringLiteral("LOCATION"), a.location)
            .set(QStringLiteral("REMINDERDATE"), a.reminderDate)
            .set(QStringLiteral("REMINDERMINUTES"), a.reminderMinutes)
            .set(QStringLiteral("LABELCOLOR"), a.labelColor)
            .set(QStringLiteral("ACTUALSTART"), a.actualStart)
            .set(QStringLiteral("ACTUALFINISH"), a.actualFinish)
            .set(QStringLiteral("REMINDERRESOURCES"), EncodeHex(EncodeReminderResources(a.reminderResources)))
            .set(QStringLiteral("OPTIONS"), a.options)
            .set(QStringLiteral("MESSAGE"), a.message)
            .set(QStringLiteral("STATE"), int(a.state))
            .set(QStringLiteral("USERID"), a.resources.isEmpty() ? 1 : std::abs(a.resources.front()));
        insert_.execute();
        return *a.id;
    }

    // Must be called once after the last add(); until then none of the inserted rows is committed.
    void finish() { tr_.commit(); }

private:
    db::Transaction tr_;
    db::Statement insert_;
    int lastId_ = 0;
};

// The users are committed in their own transaction before the appointments are written, and
// CalendarFiller then writes every appointment in one transaction.
void CreateCompany(db::Attachment& database, const QDate& today, std::mt19937& random) {
    {
        db::Transaction tr(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Bench"));
        db::Statement user(
            tr, QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_PASS, "
                               "USER_L_TERMINPLANER, USER_COLOR) values (:nr, :name, 'x', 'Y', :color)"));
        // Names run from kal01 to kal50, each with a random 24-bit colour.
        for (int nr = 1; nr <= kUsers; ++nr) {
            user.set(QStringLiteral("nr"), nr)
                .set(QStringLiteral("name"), QStringLiteral("kal%1").arg(nr, 2, 10, QLatin1Char('0')))
                .set(QStringLiteral("color"), int(random() & 0xFFFFFF));
            user.execute();
        }
        tr.commit();
    }
    static const char* const captions[] = {
        "Kundentermin", "Abstimmung Angebot", "Projektbesprechung", "Schulung", "Arzt",
        "Review",       "Telefonkonferenz",   "Baustelle"};
    static const char* const places[] = {"", "Raum 1", "Raum 2", "beim Kunden", "Online"};
    const QDate first = today.addYears(-kYearsBack);
    // The number of days in the five-year span; random() % days then picks a start offset inside
    // it.
    const int days = int(first.daysTo(today.addYears(5 - kYearsBack)));
    CalendarFiller filler(database);
    // Shared fields of singles and series: a start on the half hour from 07:00 to 16:30 (420 +
    // 0..19 × 30 minutes), a length of 30, 60, 90 or 120 minutes, and, for one in three, a
    // reminder for each resource 15 minutes (900 s) before the start.
    auto common = [&](Appointment& a, const QDate& day) {
        const int startMinute = 7 * 60 + int(random() % 20) * 30;
        a.start = QDateTime(day, QTime(startMinute / 60, startMinute % 60));
        a.finish = a.start.addSecs(60 * (30 + 30 * int(random() % 4)));
        a.caption = QString::fromUtf8(captions[random() % 8]);
        a.location = QString::fromUtf8(places[random() % 5]);
        if (random() % 4 == 0)
            a.message = QStringLiteral("Unterlagen vorher ansehen, Ergebnisse festhalten.");
        a.resources = SomeResources(random);
        a.reminderMinutes = 15;
        if (random() % 3 == 0)
            for (int id : a.resources)
                a.reminderResources.append({QDateTime(), id, a.start.addSecs(-900)});
        a.state = AppointmentState(random() % 4);
    };
    for (int i = 0; i < kSingles; ++i) {
        Appointment a;
        // One single in twenty is all-day.
        common(a, first.addDays(int(random() % days)));
        if (random() % 20 == 0) a.options |= AllDayOption;
        filler.add(a);
    }
    for (int i = 0; i < kSeries; ++i) {
        Appointment s;
        s.type = EventType::Series;
        common(s, first.addDays(int(random() % days)));
        s.recurrence = SeriesPattern(random, s.start.date());
        // The series is inserted before its exceptions so that its ID exists for their PARENTID.
        const int id = filler.add(s);
        // a few occurrences moved or taken out
        for (int n = int(random() % 4), index = 0; n > 0; --n) {
            index += 1 + int(random() % 6);
            // Asks for index + 1 starts; a series that ends by count or date earlier yields fewer,
            // and the loop stops at the first index it lacks.
            const std::vector<QDateTime> starts = OccurrenceStarts(s, index + 1);
            if (int(starts.size()) <= index) break;
            Appointment e;
            e.type = random() % 2 ? EventType::Changed : EventType::Removed;
            e.parentId = id;
            e.recurrenceIndex = index;
            // A changed occurrence moves one hour later, a removed one keeps its start; both keep
            // the series' length.
            e.start = starts[std::size_t(index)].addSecs(e.type == EventType::Changed ? 3600 : 0);
            e.finish = e.start.addSecs(s.start.secsTo(s.finish));
            e.caption = s.caption;
            e.resources = s.resources;
            filler.add(e);
        }
    }
    filler.finish();
}

// What a workstation's calendar shows of the month: the plain appointments that overlap it and the
// occurrences of every series; all resources.
int ExpandMonth(const std::vector<Appointment>& appointments, const QDateTime& from, const QDateTime& to) {
    // Only Plain rows are counted directly, as those whose span overlaps [from, to); series are
    // expanded together with their changed and removed occurrences.
    int shown = 0;
    for (const Appointment& a : appointments)
        if (a.type == EventType::Plain && a.start < to && a.finish > from) ++shown;
    for (const SeriesWithExceptions& s : CollectSeries(appointments))
        shown += int(ExpandSeries(*s.series, s.exceptions, from, to).size());
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double runStart = NowMs();
    double worst = 0;
    const bool ok = bench::Guarded([&] {
        bench::LoopbackServer server;
        // The process ID in the database name keeps parallel runs on the same server apart.
        const QString path = server.databasePath(QStringLiteral("bench-calendar-%1").arg(getpid()));
        say("Kalender: Firebird-Server auf 127.0.0.1, Datenbank %s", qPrintable(path));
        db::Attachment database;
        database::CreateDatabase(database, path, server.credentials());
        // Drops the test database whenever the lambda is left, by return or by exception; a failed
        // drop is only reported, because a throw from a destructor during unwinding would end the
        // program.
        struct Dropper {
            db::Attachment& database;
            ~Dropper() {
                try {
                    database.dropDatabase();
                } catch (const std::exception& e) {
                    say("Testdatenbank nicht gelöscht: %s", e.what());
                }
            }
        } dropper{database};

        // A fixed seed gives the same company in every run for the same current date.
        std::mt19937 random(20240614);
        const QDate today = QDate::currentDate();
        const double fillStart = NowMs();
        CreateCompany(database, today, random);
        say("%d Kalender-Nutzer, %d einzelne Termine und %d Serien über fünf Jahre angelegt in %.1f s",
            kUsers, kSingles, kSeries, (NowMs() - fillStart) / 1000);

        // The window starts at midnight kAppointmentWindowDays before today; the month runs from
        // the first of the current month to the first of the next.
        const QDateTime windowStart(today.addDays(-kAppointmentWindowDays), QTime(0, 0));
        const QDateTime monthFrom(QDate(today.year(), today.month(), 1), QTime(0, 0));
        const QDateTime monthTo = monthFrom.addMonths(1);
        // One transaction object is started and committed again for each load, so that every run
        // reads in a fresh read-committed transaction.
        db::Transaction tr(database, db::TransactionParams::readCommittedWait(),
                           QStringLiteral("IBTransactionLoad"));

        std::size_t rows = 0, bareRows = 0;
        int shown = 0;
        double loadMs = 0;
        // The workstation's work: the loader's query with every column decoded, then the month.
        auto measured = [&] {
            const double t0 = NowMs();
            tr.start();
            const std::vector<Appointment> loaded = LoadAppointmentWindow(tr, windowStart);
            tr.commit();
            // loadMs covers only start, load and commit; the month expansion falls outside it but
            // inside the time the timing loop takes for the whole lambda.
            loadMs = NowMs() - t0;
            rows = loaded.size();
            shown = ExpandMonth(loaded, monthFrom, monthTo);
        };
        // The same query, every row fetched, nothing decoded.
        auto bare = [&] {
            tr.start();
            db::Statement q(tr, QStringLiteral("SELECT a.* FROM SCHEDULE a "
                                               "WHERE a.ACTUALFINISH > :DAT "
                                               "OR (a.FINISH > :DAT AND a.ACTUALFINISH IS NULL) "
                                               "OR (a.EVENTTYPE = 1 AND a.ACTUALFINISH IS NULL)"));
            q.set(QStringLiteral("DAT"), windowStart);
            // Reset for each run, so the printed count is the last run's, to compare with rows.
            bareRows = 0;
            for (q.open(); !q.eof(); q.next())
                ++bareRows;
            q.close();
            tr.commit();
        };
        // One warm-up run of each before timing; these runs also set the row counts that are
        // printed.
        measured();
        bare();
        // A later reload with nothing changed: ID and version of every row of the window.
        auto check = [&] {
            tr.start();
            const std::size_t n = LoadAppointmentVersions(tr, windowStart).size();
            tr.commit();
            return n;
        };
        std::vector<double> mTimes, bTimes, loadTimes, checkTimes;
        const double start = NowMs();
        // At least five rounds, more up to 25 while less than 15 s have passed since the loop
        // began; each round runs load with expansion, bare select and version check in this order.
        while (mTimes.size() < 5 || (mTimes.size() < 25 && NowMs() - start < 15000)) {
            double t0 = NowMs();
            measured();
            mTimes.push_back(NowMs() - t0);
            loadTimes.push_back(loadMs);
            t0 = NowMs();
            bare();
            bTimes.push_back(NowMs() - t0);
            t0 = NowMs();
            check();
            checkTimes.push_back(NowMs() - t0);
        }
        const double m = bench::Percentile(mTimes, 50), b = bench::Percentile(bTimes, 50),
                     l = bench::Percentile(loadTimes, 50);
        // The ratio of the medians, 0 when the bare median is 0, so that the division never takes
        // a zero divisor.
        worst = b > 0 ? m / b : 0;
        say("Terminfenster ab %s: %zu Zeilen (bare select: %zu); sichtbarer Monat %s: %d Termine und "
            "Vorkommen",
            qPrintable(windowStart.date().toString(Qt::ISODate)), rows, bareRows,
            qPrintable(monthFrom.toString(u"MM/yyyy")), shown);
        say("%-44s %9s %9s", "", "ms", "Faktor");
        say("%-44s %9.1f %9s", "bare select derselben Zeilen", b, "1.00");
        say("%-44s %9.1f %9.2f", "Laden (alle Spalten dekodiert)", l, b > 0 ? l / b : 0);
        say("%-44s %9.1f %9.2f", "Laden + Monat für alle Ressourcen aufklappen", m, worst);
        const double k = bench::Percentile(checkTimes, 50);
        say("%-44s %9.1f %9.2f", "späteres Neuladen ohne Änderung (Prüfsumme)", k, b > 0 ? k / b : 0);
        say("Median aus %zu Läufen je Messung", mTimes.size());
    });
    if (!ok) return 1;
    say("Laufzeit %.0f s", (NowMs() - runStart) / 1000);
    // The last line gives the main ratio again, in English.
    say("load and expand the month against the bare select: %.2f", worst);
    return 0;
}
