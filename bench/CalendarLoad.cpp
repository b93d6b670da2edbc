/*
 * Simulates calendar clients that reload their appointment window on a fixed interval while a
 * benchmark grows the number of users. Each simulated user is a Station with its own attachment,
 * read-committed transaction and LoadedWindow. Four threads split the stations by index, and each
 * one repeatedly reloads its station with the earliest due time. growTo writes appointments for
 * the new users into SCHEDULE, adds stations, waits until every station has loaded once, and then
 * restarts the measurement. report prints the window size, load rate, latency percentiles and
 * failure count since the last step or report. All shared state is guarded by one mutex: wake
 * rouses the threads, and settled releases growTo.
 */
#include "CalendarLoad.h"

#include "BenchSupport.h"
#include "CalendarStorage.h"
#include "Recurrence.h"
#include "db/Connection.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

namespace hx::bench {

using namespace hx::calendar;

namespace {

// Thread part serves only the stations whose index modulo kThreads equals part. Because stations
// are only appended, each station is always reloaded by the same single thread.
constexpr int kThreads = 4;
// Single appointments inserted for each new user, in addition to the series every fifth user gets.
constexpr int kPerUser = 10;

struct Station {
    db::Attachment attachment;
    // Constructed after attachment because members are initialized in declaration order, and the
    // transaction refers to the attachment.
    db::Transaction transaction{attachment, db::TransactionParams::readCommittedWait(),
                                QStringLiteral("Load")};
    LoadedWindow window;
    // The time of the next reload on the NowMs clock.
    double due = 0;
    // False while the station still owes its first or catch-up load. Such loads are not measured,
    // and growTo waits for them.
    bool upToDate = false;
};

} // namespace

struct CalendarLoads::Impl {
    Impl(db::Attachment& company, QString path, DbCredentials credentials)
        : company(company), path(std::move(path)), credentials(std::move(credentials)) {}

    db::Attachment& company;
    QString path;
    DbCredentials credentials;
    // The fixed seed makes the generated appointments and load offsets repeat from run to run.
    std::mt19937 random{815};
    int users = 0;
    // The last SCHEDULE ID inserted; growTo continues numbering from it.
    int nextId = 0;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable settled;
    bool stopping = false;
    std::vector<std::unique_ptr<Station>> stations;
    std::vector<std::thread> threads;
    std::vector<double> latencies;
    // The window size of the most recent successful load by any station.
    std::size_t rows = 0;
    // Counted across the whole run; report never resets it.
    int failures = 0;
    double since = NowMs();

    // Each wait is capped at 200 ms, so a stop request or new stations are noticed even without a
    // notify. With no stations at all, the thread simply polls every 200 ms.
    void serve(int part) {
        for (;;) {
            Station* next = nullptr;
            {
                std::unique_lock lock(mutex);
                for (;;) {
                    if (stopping) return;
                    next = nullptr;
                    for (std::size_t i = part; i < stations.size(); i += kThreads)
                        if (!next || stations[i]->due < next->due) next = stations[i].get();
                    const double wait = next ? next->due - NowMs() : 200;
                    if (next && wait <= 0) break;
                    wake.wait_for(lock, std::chrono::duration<double, std::milli>(std::min(wait, 200.0)));
                }
            }
            const double start = NowMs();
            std::size_t loaded = 0;
            bool failed = false;
            // The load runs outside the mutex, so other threads keep scheduling while this one
            // waits on the database.
            try {
                // The station connects lazily on its first load and reconnects after its
                // attachment has dropped.
                if (!next->attachment.connected())
                    next->attachment.connect(path, credentials.user, credentials.password);
                next->transaction.start();
                // Every load reads from midnight kAppointmentWindowDays days before today.
                loaded =
                    next->window
                        .Reload(next->transaction,
                                QDateTime(QDate::currentDate().addDays(-kAppointmentWindowDays), QTime(0, 0)))
                        .size();
                next->transaction.commit();
            } catch (const std::exception&) {
                // The window is emptied after a failure, and the station is retried one interval
                // after the failed start.
                next->transaction.rollbackQuietly();
                next->window.clear();
                failed = true;
            }
            const double end = NowMs();
            std::lock_guard lock(mutex);
            if (failed) {
                ++failures;
                next->due = start + kIntervalMs;
                // Marked up to date so that growTo's wait for settled cannot hang on a station
                // that keeps failing.
                next->upToDate = true; // the step does not wait for it
                settled.notify_all();
            } else if (!next->upToDate) {
                // The regular loads start at a random point of the interval, spread over it.
                next->upToDate = true;
                // The next due time is drawn uniformly within one interval after the first load
                // ends, so stations do not all reload together.
                next->due = end + std::uniform_real_distribution<double>(0, kIntervalMs)(random);
                rows = loaded;
                settled.notify_all();
            } else {
                // Counting the interval from the start keeps a fixed cadence however long the load
                // took; only these regular loads enter the latencies.
                next->due = start + kIntervalMs;
                latencies.push_back(end - start);
                rows = loaded;
            }
        }
    }
};

CalendarLoads::CalendarLoads(db::Attachment& company, QString path, DbCredentials credentials)
    : impl_(std::make_unique<Impl>(company, std::move(path), std::move(credentials))) {
    // impl_ is already built here because it is set in the initializer list before any thread
    // starts.
    for (int part = 0; part < kThreads; ++part)
        impl_->threads.emplace_back([this, part] { impl_->serve(part); });
}

// stopping is set under the mutex before notify_all so that no thread can miss it between its
// check and its wait; join then waits for any load in progress to finish.
CalendarLoads::~CalendarLoads() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    for (std::thread& t : impl_->threads)
        t.join();
}

// Users d.users+1 through n receive appointments and stations. When n is not larger than d.users,
// nothing is inserted, but all stations still reload and the measurement restarts.
void CalendarLoads::growTo(int n) {
    Impl& d = *impl_;
    const QDate today = QDate::currentDate();
    {
        db::Transaction tr(d.company, db::TransactionParams::concurrencyWait(), QStringLiteral("Bench"));
        db::Statement insert(
            tr, QStringLiteral(
                    "INSERT INTO SCHEDULE (ID, EVENTTYPE, \"START\", FINISH, CAPTION, RECURRENCEINFO, "
                    "RESOURCEID, LOCATION, REMINDERMINUTES, LABELCOLOR, ACTUALSTART, ACTUALFINISH, "
                    "OPTIONS, STATE, USERID, OBJ_VERSION) VALUES (:ID, :EVENTTYPE, :START, :FINISH, "
                    ":CAPTION, :RECURRENCEINFO, :RESOURCEID, :LOCATION, 15, :LABELCOLOR, :ACTUALSTART, "
                    ":ACTUALFINISH, :OPTIONS, 2, :USERID, 1)"));
        auto add = [&](Appointment a, int user) {
            SetActualRange(a);
            insert.set(QStringLiteral("ID"), ++d.nextId)
                .set(QStringLiteral("EVENTTYPE"), int(a.type))
                .set(QStringLiteral("START"), a.start)
                .set(QStringLiteral("FINISH"), a.finish)
                .set(QStringLiteral("CAPTION"), a.caption)
                .set(QStringLiteral("RECURRENCEINFO"),
                     EncodeHex(a.recurrence ? EncodeRecurrenceInfo(*a.recurrence) : QByteArray()))
                .set(QStringLiteral("RESOURCEID"), EncodeHex(EncodeResourceIds(a.resources)))
                .set(QStringLiteral("LOCATION"), a.location)
                .set(QStringLiteral("LABELCOLOR"), a.labelColor)
                .set(QStringLiteral("ACTUALSTART"), a.actualStart)
                .set(QStringLiteral("ACTUALFINISH"), a.actualFinish)
                .set(QStringLiteral("OPTIONS"), a.options)
                .set(QStringLiteral("USERID"), user);
            insert.execute();
        };
        for (int user = d.users + 1; user <= n; ++user) {
            for (int k = 0; k < kPerUser; ++k) {
                Appointment a;
                // Start dates run from 700 days before today to 299 days after it, with a start
                // hour of 8 to 16 and a length of one hour.
                a.start =
                    QDateTime(today.addDays(int(d.random() % 1000) - 700), QTime(8 + int(d.random() % 9), 0));
                a.finish = a.start.addSecs(3600);
                a.caption = QStringLiteral("Kundentermin");
                a.location = QStringLiteral("Raum 2");
                // k = 0, 4 and 8 give 3 of the 10 appointments a second resource. user % n + 1
                // wraps, so user n shares with user 1.
                a.resources = k % 4 == 0 ? ResourceIds{user, user % n + 1} : ResourceIds{user};
                add(a, user);
            }
            // Every fifth user also gets a weekly 30-minute series at 9:00 on the weekday of its
            // start, which lies up to 399 days back.
            if (user % 5 == 0) {
                Appointment s;
                s.type = EventType::Series;
                s.start = QDateTime(today.addDays(-int(d.random() % 400)), QTime(9, 0));
                s.finish = s.start.addSecs(1800);
                s.caption = QStringLiteral("Jour fixe");
                s.resources = {user};
                RecurrenceInfo info;
                info.kind = RecurrenceKind::Weekly;
                info.dayType = DayType::Day;
                info.weekDays = WeekDayBitOf(s.start.date().dayOfWeek());
                info.startDate = s.start.date();
                s.recurrence = info;
                add(s, user);
            }
        }
        // All inserts of the step are committed together before any station is asked to reload.
        tr.commit();
    }
    std::unique_lock lock(d.mutex);
    // The workstations already running read the new appointments at once too.
    for (auto& station : d.stations) {
        // Existing stations are made due now and not up to date, so their catch-up load is
        // excluded from the measurement.
        station->upToDate = false;
        station->due = NowMs();
    }
    for (int nr = d.users + 1; nr <= n; ++nr) {
        d.stations.push_back(std::make_unique<Station>());
        d.stations.back()->due = NowMs();
    }
    d.users = std::max(d.users, n);
    d.wake.notify_all();
    // The first loads read the window whole, like a client starting in the morning, and the others
    // read the appointments just added; the step's measurement begins once they are done.
    d.settled.wait(lock, [&] {
        // stopping also ends the wait, so destruction during a step cannot leave growTo blocked.
        return d.stopping ||
               std::all_of(d.stations.begin(), d.stations.end(), [](const auto& s) { return s->upToDate; });
    });
    // Samples from before the wait ended are dropped so the step measures only regular loads.
    d.latencies.clear();
    d.since = NowMs();
}

// Reports the interval since the last growTo or report, then starts a new one.
void CalendarLoads::report() {
    Impl& d = *impl_;
    std::lock_guard lock(d.mutex);
    const double seconds = (NowMs() - d.since) / 1000;
    // The load rate is the number of latency samples per elapsed second, for example 600 samples
    // in 60 s gives 10.0/s. The failure note appears only when failures is nonzero.
    say("       Termine: %zu Zeilen im Fenster, %.1f Ladevorgänge/s, Laden p50 %.0f ms, p99 %.0f ms%s",
        d.rows, double(d.latencies.size()) / seconds, Percentile(d.latencies, 50),
        Percentile(d.latencies, 99),
        d.failures ? qPrintable(QStringLiteral(", %1 fehlgeschlagen").arg(d.failures)) : "");
    d.latencies.clear();
    d.since = NowMs();
}

} // namespace hx::bench
