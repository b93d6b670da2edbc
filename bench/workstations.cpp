// bench-workstations: how many client workstations one Firebird server on loopback carries.
// Every simulated workstation is a client without its window: its own data module with its own
// connections, the client's start-up and login, "In Arbeit" on a project, and the main timer's
// tick (RunTick) every interval, restarted after each tick like the main window's timer. The
// number of workstations rises step by step; each step reports ticks per second and the tick
// latency, next to the bare rate of a one-row update with commit measured in the same run. Beside
// the ticks every workstation reloads its calendar's appointment window every 30 seconds on a
// connection of its own (CalendarLoad.h).
#include "BenchSupport.h"
#include "Booking.h"
#include "CalendarLoad.h"
#include "ClientStartup.h"
#include "Clock.h"
#include "Colleagues.h"
#include "ClientDataModule.h"
#include "DatabaseSetup.h"
#include "Login.h"
#include "MainTick.h"
#include "ProjectPicker.h"
#include "Shutdown.h"
#include "UserSession.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <semaphore>
#include <thread>
#include <unistd.h>

using namespace hx;
using namespace hx::client;
using hx::bench::NowMs;
using hx::bench::say;

namespace {

constexpr int kGroupSize = 20;       // colleagues per department
constexpr int kProjects = 60;        // projects of the company
constexpr int kProjectsPerUser = 8;  // projects each user may book on
constexpr int kContactEvery = 5;     // every fifth user has contacts outside his department
constexpr double kClearlyOver = 150; // ms: p99 beyond this ends the run
constexpr double kGoal = 100;        // ms: the p99 a step must stay below
const QString kPassword = QStringLiteral("bench");

// Logins running at once while a step adds workstations.
std::counting_semaphore<> loginSlots(16);

QString userName(int nr) {
    return QStringLiteral("ws%1").arg(nr, 4, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- company

// The company's master data; users are added with the workstations so that every step sees a
// company of its own size.
class Company {
public:
    Company(const QString& path, const DbCredentials& credentials) {
        database::CreateDatabase(database_, path, credentials);
        bench::Exec(database_,
                    QStringLiteral("update KONF set KONF_SINGLEUSER = 'N', KONF_L_SHOW_TAGESZEIT = "
                                   "'Y' where KONF_A_INDEX = 1"));
        for (int p = 1; p <= kProjects; ++p)
            bench::Exec(database_, QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_BESCHR) values "
                                                  "(%1, 'Projekt %2', 'Kundenauftrag %1')")
                                       .arg(p)
                                       .arg(p, 3, 10, QLatin1Char('0')));
        passwordHash_ = bench::LightPasswordHash(kPassword);
    }

    ~Company() {
        try {
            database_.dropDatabase();
        } catch (const std::exception& e) {
            say("Testdatenbank nicht gelöscht: %s", e.what());
        }
    }

    db::Attachment& database() { return database_; }

    // Users up to `count`, each with his projects, a to-do now and then and a few contacts.
    void growTo(int count) {
        db::Transaction tr(database_, db::TransactionParams::concurrencyWait(), QStringLiteral("Bench"));
        db::Statement user(
            tr,
            QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_PASS, USER_GROUP, "
                           "USER_ACTIVE, USER_EVALUATION, USER_PROJ_ASK_TIME, USER_N_STARTPROJ, "
                           "USER_L_TAGESSOLL, USER_L_MONATSSOLL, USER_AZ_MO_VON, USER_AZ_MO_BIS, "
                           "USER_AZ_DI_VON, USER_AZ_DI_BIS, USER_AZ_MI_VON, USER_AZ_MI_BIS, "
                           "USER_AZ_DO_VON, USER_AZ_DO_BIS, USER_AZ_FR_VON, USER_AZ_FR_BIS, "
                           "USER_PAUSE_MO, USER_PAUSE_DI, USER_PAUSE_MI, USER_PAUSE_DO, USER_PAUSE_FR) "
                           "values (:nr, :name, :full, :pass, :grp, 'N', 'Y', 0, :start, 'Y', 'Y', "
                           "'00:00', '00:00', '00:00', '00:00', '00:00', '00:00', '00:00', '00:00', "
                           "'00:00', '00:00', 30, 30, 30, 30, 30)"));
        db::Statement group(tr, QStringLiteral("update or insert into GROUPS (GROUP_NR, GROUP_NAME) values "
                                               "(:nr, :name) matching (GROUP_NR)"));
        db::Statement assign(tr, QStringLiteral("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) "
                                                "values (:usr, :proj)"));
        db::Statement contact(tr, QStringLiteral("insert into SHOWUSERS (SHOWUSERS_USER_NR, "
                                                 "SHOWUSERS_USER_SHOW) values (:usr, :other)"));
        db::Statement mail(
            tr, QStringLiteral("insert into MAILS (MAILS_USER_NR, MAILS_ABSENDER, MAILS_TIMESTAMP, "
                               "MAILS_BLOB) values (:usr, :usr, CURRENT_TIMESTAMP, 'Willkommen')"));
        db::Statement todo(tr, QStringLiteral("insert into TODO (TODO_WAS, TODO_USER, TODO_EINGESTELLT_VON, "
                                              "TODO_BIS_DAT) values (:was, :usr, :usr, :bis)"));
        for (int nr = users_ + 1; nr <= count; ++nr) {
            const int departments = (nr - 1) / kGroupSize + 1;
            group.set(QStringLiteral("nr"), departments)
                .set(QStringLiteral("name"), QStringLiteral("Abteilung %1").arg(departments));
            group.execute();
            std::vector<int> projects;
            for (int k = 0; k < kProjectsPerUser; ++k)
                projects.push_back((nr * 7 + k * 11) % kProjects + 1);
            user.set(QStringLiteral("nr"), nr)
                .set(QStringLiteral("name"), userName(nr))
                .set(QStringLiteral("full"), QStringLiteral("Mitarbeiter %1").arg(nr))
                .set(QStringLiteral("pass"), passwordHash_)
                .set(QStringLiteral("grp"), departments)
                .set(QStringLiteral("start"), projects.front());
            user.execute();
            for (int p : projects) {
                assign.set(QStringLiteral("usr"), nr).set(QStringLiteral("proj"), p);
                assign.execute();
            }
            if (nr % kContactEvery == 0)
                for (int other : {nr - 37, nr - 101, nr - 233})
                    if (other > 0) {
                        contact.set(QStringLiteral("usr"), nr).set(QStringLiteral("other"), other);
                        contact.execute();
                    }
            if (nr % 10 == 0) { // an unread message for the arrival check
                mail.set(QStringLiteral("usr"), nr);
                mail.execute();
            }
            if (nr % 3 == 0) {
                todo.set(QStringLiteral("was"), QStringLiteral("Angebot nachfassen"))
                    .set(QStringLiteral("usr"), nr)
                    .set(QStringLiteral("bis"), Clock::today().addDays(nr % 5 - 2));
                todo.execute();
            }
        }
        tr.commit();
        users_ = std::max(users_, count);
    }

private:
    db::Attachment database_;
    QString passwordHash_;
    int users_ = 0;
};

// ---------------------------------------------------------------- baseline

// One-row UPDATE with commit, one after the other on one connection, for `seconds`.
double BareUpdateRate(const QString& path, const DbCredentials& credentials, double seconds) {
    db::Attachment database;
    database.connect(path, credentials.user, credentials.password);
    db::Transaction tr(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Bench"));
    db::Statement update(tr, QStringLiteral("update KONF set KONF_FAX_TIMER = :n where KONF_A_INDEX = 1"));
    int count = 0;
    const double start = NowMs();
    while (NowMs() - start < seconds * 1000) {
        tr.start();
        update.set(QStringLiteral("n"), 60 + count % 2);
        update.execute();
        tr.commit();
        ++count;
    }
    return count / ((NowMs() - start) / 1000);
}

// ---------------------------------------------------------------- workstation

struct TickSample {
    double startMs;
    double latencyMs;
};

// One client workstation on a thread of its own; nothing of it is shared with other threads
// except its samples and state.
class Workstation {
public:
    enum class State { Starting, Running, Ended, Failed };

    // The first tick comes `phaseMs` after the login, so that the workstations tick staggered.
    Workstation(int nr, QString path, QString programFolder, double phaseMs)
        : nr_(nr), path_(std::move(path)), programFolder_(std::move(programFolder)), phase_(phaseMs) {}

    ~Workstation() { stop(); }

    void start() {
        thread_ = std::thread([this] { run(); });
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    State state() const { return state_; }
    QString error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }

    bool inTickStartedBefore(double time) const {
        const double start = tickStart_;
        return start >= 0 && start < time;
    }

    // Ticks that started within [from, to).
    void collect(double from, double to, std::vector<double>& latencies) const {
        std::lock_guard lock(mutex_);
        for (const TickSample& s : samples_)
            if (s.startMs >= from && s.startMs < to) latencies.push_back(s.latencyMs);
    }

private:
    void fail(const QString& text) {
        tickStart_ = -1;
        std::lock_guard lock(mutex_);
        error_ = text;
        state_ = State::Failed;
    }

    // Sleeps until the time or a stop; false on stop.
    bool waitUntil(double atMs) {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const double left = atMs - NowMs();
            if (left <= 0) return true;
            wake_.wait_for(lock, std::chrono::duration<double, std::milli>(left));
        }
        return false;
    }

    void run() {
        loginSlots.acquire();
        bool slotHeld = true;
        auto releaseSlot = [&] {
            if (slotHeld) loginSlots.release();
            slotHeld = false;
        };
        try {
            TDM1 dm;
            UserSession session;
            Booking booking(dm, session);
            ClientStartup startup(dm);
            // The client's start-up sequence up to the running session, without its window.
            startup.parseArguments({path_, userName(nr_), kPassword});
            startup.readClientVersion();
            startup.connect(programFolder_);
            if (!startup.readAutoPause()) return fail(QStringLiteral("Konfiguration nicht lesbar"));
            session.applySettings(startup.settings());
            if (!LoginUser(dm, startup.options(), session, {}))
                return fail(QStringLiteral("Login gescheitert"));
            if (!startup.checkVersion() || !startup.readTimerSettings())
                return fail(QStringLiteral("Version oder Zeitgeber nicht lesbar"));
            session.applySettings(startup.settings());
            const ProjectListContent projects = FillProjectList(dm, session);
            std::vector<ProjectEntry> entries;
            for (const AssignedProject& p : projects.projects)
                entries.push_back(p.entry);
            booking.setProjectList(std::move(entries));
            booking.selectProject(projects.startPosition);
            const int groupCode = FillGroupList(dm).front().code; // "Standard"
            ClaimSingleLogin(dm, session,
                             [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
            MarkUserLoggedIn(dm, session);
            booking.SetStatus(Abwesend);
            RefreshColleagues(dm, session, groupCode);
            booking.SetStatus(InArbeit);
            if (booking.status() != InArbeit) return fail(QStringLiteral("Buchung nicht begonnen"));
            releaseSlot();
            state_ = State::Running;

            const int interval = startup.settings().timerIntervalMs;
            const bool withHours = startup.settings().showDayTime;
            double presenceDue = NowMs() + phase_ + kPresenceIntervalMs;
            bool messagePopupShown = false; // the user leaves the pop-up standing
            for (double due = NowMs() + phase_; waitUntil(due);) {
                const double start = NowMs();
                tickStart_ = start;
                const TickResult tick =
                    RunTick(dm, session, booking, Clock::today(), withHours, groupCode, messagePopupShown);
                messagePopupShown = messagePopupShown || !tick.readings.unreadMessages.empty();
                const double end = NowMs();
                tickStart_ = -1;
                {
                    std::lock_guard lock(mutex_);
                    samples_.push_back({start, end - start});
                }
                if (tick.ended() || tick.heartbeat == Booking::HeartbeatResult::SignedOff ||
                    tick.heartbeat == Booking::HeartbeatResult::Left) {
                    state_ = State::Ended;
                    return;
                }
                // The client's sign of life runs on its own timer, outside the tick.
                if (end >= presenceDue) {
                    PublishPresence(dm, session);
                    presenceDue = end + kPresenceIntervalMs;
                }
                due = end + interval; // the timer restarts when the tick is done
            }
            QuitClient(dm, booking, session);
        } catch (const db::DbError& e) {
            fail(e.text());
        } catch (const std::exception& e) {
            fail(QString::fromLocal8Bit(e.what()));
        }
        releaseSlot();
    }

    const int nr_;
    const QString path_, programFolder_;
    const double phase_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<State> state_{State::Starting};
    std::atomic<double> tickStart_{-1}; // start of the running tick, -1 between ticks
    QString error_;
    std::vector<TickSample> samples_;
};

// ---------------------------------------------------------------- server statistics

// Database-wide counters of the monitoring tables.
struct ServerCounters {
    double fetches = 0, reads = 0, writes = 0, marks = 0;
    double seqReads = 0, idxReads = 0, updates = 0, inserts = 0;
    double transactionGap = 0; // next transaction minus oldest active

    static ServerCounters read(db::Attachment& monitor) {
        ServerCounters c;
        db::Transaction tr(monitor, db::TransactionParams::concurrencyWait(), QStringLiteral("Monitor"));
        db::Statement q(
            tr, QStringLiteral("select io.MON$PAGE_FETCHES, io.MON$PAGE_READS, io.MON$PAGE_WRITES, "
                               "io.MON$PAGE_MARKS, r.MON$RECORD_SEQ_READS, r.MON$RECORD_IDX_READS, "
                               "r.MON$RECORD_UPDATES, r.MON$RECORD_INSERTS, "
                               "d.MON$NEXT_TRANSACTION - d.MON$OLDEST_ACTIVE "
                               "from MON$DATABASE d join MON$IO_STATS io on io.MON$STAT_ID = d.MON$STAT_ID "
                               "join MON$RECORD_STATS r on r.MON$STAT_ID = d.MON$STAT_ID"));
        if (q.open()) {
            double* fields[] = {&c.fetches,  &c.reads,   &c.writes,  &c.marks,         &c.seqReads,
                                &c.idxReads, &c.updates, &c.inserts, &c.transactionGap};
            for (int i = 0; i < 9; ++i)
                *fields[i] = q.field(i).toDouble();
        }
        q.close();
        tr.commit();
        return c;
    }
};

// ---------------------------------------------------------------- steps

struct StepResult {
    int workstations = 0;
    double ticksPerSecond = 0, p50 = 0, p99 = 0, max = 0;
    bool passed() const { return p99 > 0 && p99 < kGoal; }
};

class Fleet {
public:
    Fleet(Company& company, QString path, QString programFolder, int intervalMs)
        : company_(company), path_(std::move(path)), folder_(std::move(programFolder)),
          interval_(intervalMs) {}

    ~Fleet() {
        // Each stop ends its client like "Beenden"; stopping in parallel keeps this short.
        std::vector<std::thread> stoppers;
        const std::size_t perThread = 64;
        for (std::size_t from = 0; from < stations_.size(); from += perThread)
            stoppers.emplace_back([this, from, perThread] {
                for (std::size_t i = from; i < std::min(stations_.size(), from + perThread); ++i)
                    stations_[i]->stop();
            });
        for (std::thread& t : stoppers)
            t.join();
    }

    int size() const { return int(stations_.size()); }

    // Adds workstations up to n, each with its first tick at a random point of the first interval
    // after its login; waits until every one of them is logged in (or the logins take too long).
    void growTo(int n) {
        company_.growTo(n);
        std::uniform_real_distribution<double> phase(0, interval_);
        const int from = size();
        for (int nr = from + 1; nr <= n; ++nr) {
            stations_.push_back(std::make_unique<Workstation>(nr, path_, folder_, phase(random_)));
            stations_.back()->start();
        }
        const double deadline = NowMs() + 60000 + 50.0 * (n - from);
        for (int i = from; i < n && !bench::interrupted(); ++i)
            while (stations_[i]->state() == Workstation::State::Starting && !bench::interrupted() &&
                   NowMs() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // Workstations not ticking: still logging in, failed or ended by their client's logic.
    int idle(QString* firstError) const {
        int count = 0;
        for (const auto& s : stations_)
            if (s->state() != Workstation::State::Running && count++ == 0 && firstError)
                *firstError = s->error();
        return count;
    }

    // Waits (at most 10 s) until no workstation is in a tick that started before `time`.
    void waitForTicksStartedBefore(double time) const {
        const double deadline = NowMs() + 10000;
        for (const auto& s : stations_)
            while (s->inTickStartedBefore(time) && NowMs() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::vector<double> latencies(double from, double to) const {
        std::vector<double> all;
        for (const auto& s : stations_)
            s->collect(from, to, all);
        return all;
    }

private:
    Company& company_;
    const QString path_, folder_;
    const int interval_;
    std::mt19937 random_{4711};
    std::vector<std::unique_ptr<Workstation>> stations_;
};

StepResult RunStep(Fleet& fleet, int n, double windowSeconds, int intervalMs,
                   const bench::LoopbackServer& server, db::Attachment& monitor) {
    const double loginStart = NowMs();
    fleet.growTo(n);
    const double loginSeconds = (NowMs() - loginStart) / 1000;
    // One interval for every new workstation to reach its first tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs + 500));

    // The monitoring snapshot briefly holds up every attachment: the window starts after the
    // first one has settled, and the second is taken only when every tick of the window is done,
    // so that no tick of the window waits for the benchmark's own instrumentation.
    const double monitorStart = NowMs();
    const ServerCounters before = ServerCounters::read(monitor);
    const double monitorMs = NowMs() - monitorStart;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const double serverCpu = server.cpuSeconds(), ownCpu = bench::OwnCpuSeconds();
    const double from = NowMs();
    while (NowMs() - from < windowSeconds * 1000 && !bench::interrupted())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double to = NowMs();
    const double seconds = (to - from) / 1000;
    const double serverShare = (server.cpuSeconds() - serverCpu) / seconds * 100;
    const double ownShare = (bench::OwnCpuSeconds() - ownCpu) / seconds * 100;
    fleet.waitForTicksStartedBefore(to);
    const double countersTo = NowMs();
    const ServerCounters after = ServerCounters::read(monitor);

    const std::vector<double> latencies = fleet.latencies(from, to);
    StepResult r;
    r.workstations = n;
    r.ticksPerSecond = double(latencies.size()) / seconds;
    r.p50 = bench::Percentile(latencies, 50);
    r.p99 = bench::Percentile(latencies, 99);
    r.max = bench::Percentile(latencies, 100);
    // The counters span from the first snapshot to the second.
    const double ticks = std::max<double>(1, double(fleet.latencies(monitorStart, countersTo).size()));
    QString error;
    const int idle = fleet.idle(&error);
    say("%6d %9.1f %8.1f %8.1f %8.1f %7.0f%% %7.0f%% %8.0f %8.1f %8.1f %8.1f %7.0f %8.1f %7.0f", n,
        r.ticksPerSecond, r.p50, r.p99, r.max, serverShare, ownShare,
        (after.fetches - before.fetches) / ticks, (after.marks - before.marks) / ticks,
        (after.seqReads - before.seqReads) / ticks, (after.idxReads - before.idxReads) / ticks,
        after.transactionGap, loginSeconds, monitorMs);
    if (idle > 0) say("       %d Arbeitsplätze ticken nicht; zuerst: %s", idle, qPrintable(error));
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool quick = QCoreApplication::arguments().contains(QStringLiteral("--quick"));
    bench::CatchInterrupts();
    const std::vector<int> steps =
        quick ? std::vector<int>{10, 50, 100} : std::vector<int>{10,   50,   100,  200,  300,  400,  600, 800,
                                                                 1000, 1150, 1300, 1600, 2000, 2500, 3000};
    const double windowSeconds = quick ? 6 : 15;
    const double budgetSeconds = quick ? 60 : 600; // no new step after this
    const double runStart = NowMs();

    int best = 0;
    const bool ok = bench::Guarded([&] {
        bench::LoopbackServer server;
        const QString path = server.databasePath(QStringLiteral("bench-workstations-%1").arg(getpid()));
        say("Arbeitsplatz-Last: Firebird-Server auf 127.0.0.1, Datenbank %s", qPrintable(path));
        Company company(path, server.credentials());

        // The workstations read the account from hrx.pss in their program folder, like the client.
        QTemporaryDir programFolder;
        if (!programFolder.isValid() || !WriteCredentialsFile(programFolder.path(), server.credentials()))
            throw std::runtime_error("hrx.pss nicht geschrieben");

        const double bare = BareUpdateRate(path, server.credentials(), quick ? 1.5 : 3);
        say("Basis: einzeiliges UPDATE + COMMIT auf einer Verbindung: %.0f/s", bare);

        db::Attachment monitor;
        monitor.connect(path, server.credentials().user, server.credentials().password);
        const int interval = 3000; // KONF_SINGLEUSER = 'N'
        say("Takt %d ms, Messfenster %.0f s je Stufe; Seiten und Datensätze je Takt aus MON$ (gesamte "
            "Datenbank)",
            interval, windowSeconds);
        say("%6s %9s %8s %8s %8s %8s %8s %8s %8s %8s %8s %7s %8s %7s", "N", "Takte/s", "p50 ms", "p99 ms",
            "max ms", "Server", "Bench", "fetch/T", "mark/T", "seq/T", "idx/T", "TA-Gap", "Login s",
            "MON ms");
        {
            bench::CalendarLoads calendars(company.database(), path, server.credentials());
            Fleet fleet(company, path, programFolder.path(), interval);
            bool allPassed = true;
            for (int n : steps) {
                if (bench::interrupted() || (NowMs() - runStart) / 1000 > budgetSeconds) break;
                calendars.growTo(n);
                const StepResult r = RunStep(fleet, n, windowSeconds, interval, server, monitor);
                calendars.report();
                allPassed = allPassed && r.passed();
                if (allPassed) best = n;
                if (r.p99 > kClearlyOver) break;
            }
            say("Arbeitsplätze werden beendet ...");
        }
        monitor.disconnect();
        say("Laufzeit %.0f s (Server und Arbeitsplätze auf derselben Maschine, %ld Kerne)",
            (NowMs() - runStart) / 1000, sysconf(_SC_NPROCESSORS_ONLN));
    });
    if (!ok) return 1;
    say("workstations at p99 < 100 ms: %d", best);
    return 0;
}
