// bench-evaluations: the company-wide evaluations on a year of bookings of 500 users (about a
// million DATA rows) on a Firebird server on loopback. Each evaluation is timed against a bare
// aggregate over the same rows, measured in the same run, and printed as the ratio to it.
// "--keep" leaves the database on the server for a look at plans and statistics.
#include "BenchSupport.h"
#include "ClientDataModule.h"
#include "ClientStartup.h"
#include "Clock.h"
#include "DatabaseSetup.h"
#include "PeriodEvaluation.h"
#include "UserSession.h"
#include "db/Connection.h"
#include "db/FbClient.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <random>
#include <unistd.h>

using namespace hx;
using hx::bench::NowMs;
using hx::bench::say;

namespace {

// Users 1 to 500; each books most weekdays of the year, which gives the about one million DATA
// rows.
constexpr int kUsers = 500;
constexpr int kGroups = 25;
// Projects 1 to 150; with kHiddenEvery at 25, projects 25, 50, …, 150 are hidden.
constexpr int kProjects = 150;
constexpr int kHiddenEvery = 25;  // every 25th project is hidden from evaluations
constexpr int kRowsPerBlock = 64; // bookings per EXECUTE BLOCK call
// Checked after each block; 200,000 is exactly 3,125 blocks of 64 rows.
constexpr int kRowsPerCommit = 200000;
const QString kPassword = QStringLiteral("bench");

// Booked seconds of a row, as the procedures and the client compute them.
const QString kSeconds =
    QStringLiteral("(DATA_DATE_BIS - DATA_DATE_VON) * 86400 + (DATA_ZEIT_BIS - DATA_ZEIT_VON)");

// One booking within a single day: nr is DATA_NR, and the minutes count from midnight.
struct BookingRow {
    int nr, user, project, status;
    QDate day;
    int fromMinute, toMinute;
    QString text;
};

// Inserts bookings through one prepared EXECUTE BLOCK with kRowsPerBlock rows of parameters,
// committing every kRowsPerCommit rows.
class BulkLoader {
public:
    // Prepares, through the Firebird interface itself, one EXECUTE BLOCK with 64 groups of eight
    // parameters. The parameter of row r and field f sits at r × 8 + f, so one execute inserts a
    // whole block. DATA_DATE_BIS takes the same day as DATA_DATE_VON.
    explicit BulkLoader(db::Attachment& database)
        : database_(database),
          transaction_(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Load")) {
        QStringList params, body;
        for (int r = 0; r < kRowsPerBlock; ++r) {
            params << QStringLiteral("N%1 INTEGER = ?, U%1 INTEGER = ?, P%1 INTEGER = ?, S%1 INTEGER = ?, "
                                     "DV%1 DATE = ?, ZV%1 TIME = ?, ZB%1 TIME = ?, T%1 VARCHAR(40) = ?")
                          .arg(r);
            // The IF on N lets a block that is only partly filled insert just its filled rows.
            body << QStringLiteral("IF (:N%1 IS NOT NULL) THEN INSERT INTO DATA (DATA_NR, DATA_USER, "
                                   "DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, "
                                   "DATA_ZEIT_BIS, DATA_TEXT) VALUES (:N%1, :U%1, :P%1, :S%1, :DV%1, :ZV%1, "
                                   ":DV%1, :ZB%1, :T%1);")
                        .arg(r);
        }
        const QByteArray sql = QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN\n%2\nEND")
                                   .arg(params.join(QStringLiteral(", ")), body.join(u'\n'))
                                   .toLatin1();
        // Prepare needs a transaction handle, so the transaction starts before it.
        transaction_.start();
        db::Status status;
        statement_ = database_.handle()->prepare(&status, transaction_.handle(), 0, sql.constData(), 3,
                                                 Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        status.check();
        meta_ = statement_->getInputMetadata(&status);
        status.check();
        // One zeroed message buffer holds every row of a block; the offsets of each value and each
        // null indicator are read once here.
        buffer_.assign(meta_->getMessageLength(&status), 0);
        for (unsigned i = 0; i < meta_->getCount(&status); ++i) {
            offsets_.push_back(meta_->getOffset(&status, i));
            nullOffsets_.push_back(meta_->getNullOffset(&status, i));
        }
        status.check();
    }

    // Releases the metadata and frees the prepared statement; a failure to free is not checked.
    ~BulkLoader() {
        if (meta_) meta_->release();
        if (statement_) {
            db::Status status;
            statement_->free(&status);
        }
    }

    void add(const BookingRow& row) {
        Firebird::IUtil* util = db::FbClient::util();
        // The first parameter of the pending row; the third row of a block (pending_ 2) writes
        // parameters 16 to 23.
        const unsigned base = unsigned(pending_) * 8;
        auto put = [&](unsigned field, const void* data, std::size_t size) {
            std::memcpy(buffer_.data() + offsets_[base + field], data, size);
            *reinterpret_cast<short*>(buffer_.data() + nullOffsets_[base + field]) = 0;
        };
        // Date and times in Firebird's own encoding, with seconds and fractions 0.
        const ISC_DATE day = util->encodeDate(row.day.year(), row.day.month(), row.day.day());
        const ISC_TIME from = util->encodeTime(row.fromMinute / 60, row.fromMinute % 60, 0, 0);
        const ISC_TIME to = util->encodeTime(row.toMinute / 60, row.toMinute % 60, 0, 0);
        // Number, user, project and status as 32-bit integers into fields 0 to 3.
        for (auto [field, value] :
             {std::pair{0u, row.nr}, {1u, row.user}, {2u, row.project}, {3u, row.status}}) {
            const std::int32_t v = value;
            put(field, &v, 4);
        }
        put(4, &day, 4);
        put(5, &from, 4);
        put(6, &to, 4);
        // An empty text is written as NULL; other texts are cut to 40 characters and stored as
        // VARCHAR, a two-byte length followed by the encoded bytes.
        if (row.text.isEmpty()) {
            *reinterpret_cast<short*>(buffer_.data() + nullOffsets_[base + 7]) = -1;
        } else {
            const QByteArray text = db::encodeText(db::leftCharacters(row.text, 40));
            const auto length = static_cast<unsigned short>(text.size());
            std::memcpy(buffer_.data() + offsets_[base + 7], &length, 2);
            std::memcpy(buffer_.data() + offsets_[base + 7] + 2, text.constData(), text.size());
            *reinterpret_cast<short*>(buffer_.data() + nullOffsets_[base + 7]) = 0;
        }
        // A full block is sent at once; the buffer is reused for the next.
        if (++pending_ == kRowsPerBlock) flush();
    }

    // Sends the last, partly filled block and commits what the periodic commits left; it must be
    // called once after the last add().
    void finish() {
        flush();
        transaction_.commit();
    }

    long long rows() const { return rows_; }

private:
    // A call with no pending rows does nothing, so finish() after a full block sends no empty
    // block.
    void flush() {
        if (pending_ == 0) return;
        // Unused rows of the block stay NULL and insert nothing.
        for (unsigned i = unsigned(pending_) * 8; i < nullOffsets_.size(); ++i)
            *reinterpret_cast<short*>(buffer_.data() + nullOffsets_[i]) = -1;
        // The transaction is started before each execute; after the commit below, the next block
        // runs in a new one.
        transaction_.start();
        db::Status status;
        statement_->execute(&status, transaction_.handle(), meta_, buffer_.data(), nullptr, nullptr);
        status.check();
        rows_ += pending_;
        sinceCommit_ += pending_;
        pending_ = 0;
        // Commits at the first block boundary at or above 200,000 rows, keeping each transaction
        // bounded.
        if (sinceCommit_ >= kRowsPerCommit) {
            transaction_.commit();
            sinceCommit_ = 0;
        }
    }

    db::Attachment& database_;
    db::Transaction transaction_;
    Firebird::IStatement* statement_ = nullptr;
    Firebird::IMessageMetadata* meta_ = nullptr;
    std::vector<unsigned char> buffer_;
    std::vector<unsigned> offsets_, nullOffsets_;
    int pending_ = 0;
    long long rows_ = 0, sinceCommit_ = 0;
};

// ---------------------------------------------------------------- the company's year

struct Employee {
    int nr = 0;
    // In minutes from midnight; BookDay's lunch break is counted from here.
    int startMinute = 0;       // usual start of the day
    int dayMinutes = 0;        // usual working time
    // Distinct project numbers, 6 to 12 of them.
    std::vector<int> projects; // the first ones are booked most
};

// Turns on the automatic pause in KONF through a statement of its own, then writes groups,
// projects, users and their project assignments in one transaction.
void CreateMasterData(db::Attachment& database, const std::vector<Employee>& staff) {
    bench::Exec(database, QStringLiteral("update KONF set KONF_USER_AUTOPAUSE = 'Y' where KONF_A_INDEX = 1"));
    db::Transaction tr(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Bench"));
    db::Statement group(tr, QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (:nr, :name)"));
    for (int g = 1; g <= kGroups; ++g) {
        group.set(QStringLiteral("nr"), g).set(QStringLiteral("name"), QStringLiteral("Abteilung %1").arg(g));
        group.execute();
    }
    db::Statement project(tr,
                          QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_BESCHR, PROJ_AUSBLEND, "
                                         "PROJ_PREIS, PROJ_PREISTYP) values (:nr, :name, :text, :hidden, "
                                         ":price, :type)"));
    for (int p = 1; p <= kProjects; ++p) {
        project.set(QStringLiteral("nr"), p)
            .set(QStringLiteral("name"), QStringLiteral("Projekt %1").arg(p, 3, 10, QLatin1Char('0')))
            .set(QStringLiteral("text"), QStringLiteral("Kundenauftrag %1").arg(p))
            .set(QStringLiteral("hidden"), p % kHiddenEvery == 0 ? QStringLiteral("Y") : QStringLiteral("N"))
            .set(QStringLiteral("price"), db::Decimal(8500 + p * 10, 2))
            .set(QStringLiteral("type"), p % 3);
        project.execute();
    }
    // Every user shares kPassword, so one hash serves them all.
    const QString hash = bench::LightPasswordHash(kPassword);
    // Every user gets the same week: 08:00 to 16:30 with a 30-minute pause Monday to Friday, and
    // neither times nor pause on the weekend.
    db::Statement user(
        tr, QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_PASS, USER_GROUP, "
                           "USER_EVALUATION, USER_N_STUNDENSATZ, USER_L_MONATSSOLL, USER_AZ_MO_VON, "
                           "USER_AZ_MO_BIS, USER_AZ_DI_VON, USER_AZ_DI_BIS, USER_AZ_MI_VON, USER_AZ_MI_BIS, "
                           "USER_AZ_DO_VON, USER_AZ_DO_BIS, USER_AZ_FR_VON, USER_AZ_FR_BIS, USER_AZ_SA_VON, "
                           "USER_AZ_SA_BIS, USER_AZ_SO_VON, USER_AZ_SO_BIS, USER_PAUSE_MO, USER_PAUSE_DI, "
                           "USER_PAUSE_MI, USER_PAUSE_DO, USER_PAUSE_FR, USER_PAUSE_SA, USER_PAUSE_SO) "
                           "values (:nr, :name, :full, :pass, :grp, 'Y', :rate, 'Y', '08:00', '16:30', "
                           "'08:00', '16:30', '08:00', '16:30', '08:00', '16:30', '08:00', '16:30', "
                           "'00:00', '00:00', '00:00', '00:00', 30, 30, 30, 30, 30, 0, 0)"));
    db::Statement assign(tr, QStringLiteral("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) "
                                            "values (:usr, :proj)"));
    for (const Employee& e : staff) {
        user.set(QStringLiteral("nr"), e.nr)
            .set(QStringLiteral("name"), QStringLiteral("user%1").arg(e.nr, 3, 10, QLatin1Char('0')))
            .set(QStringLiteral("full"), QStringLiteral("Mitarbeiter %1").arg(e.nr))
            .set(QStringLiteral("pass"), hash)
            .set(QStringLiteral("grp"), (e.nr - 1) % kGroups + 1)
            .set(QStringLiteral("rate"), db::Decimal(3500 + (e.nr % 40) * 100, 2));
        user.execute();
        // Only the drawn projects are assigned, and these are the only ones BookDay books on.
        for (int p : e.projects) {
            assign.set(QStringLiteral("usr"), e.nr).set(QStringLiteral("proj"), p);
            assign.execute();
        }
    }
    tr.commit();
}

// Start between 07:00 and 08:59, eight hours a day or five for every tenth user. The loop draws
// until count distinct projects exist, which ends because count is at most 12 of 150.
std::vector<Employee> Staff(std::mt19937& random) {
    std::vector<Employee> staff;
    for (int nr = 1; nr <= kUsers; ++nr) {
        Employee e;
        e.nr = nr;
        e.startMinute = 7 * 60 + int(random() % 120);
        e.dayMinutes = nr % 10 == 0 ? 5 * 60 : 8 * 60; // every tenth works part-time
        const int count = 6 + int(random() % 7);
        while (int(e.projects.size()) < count) {
            const int p = int(random() % kProjects) + 1;
            if (std::find(e.projects.begin(), e.projects.end(), p) == e.projects.end())
                e.projects.push_back(p);
        }
        staff.push_back(std::move(e));
    }
    return staff;
}

// A working day of one employee: bookings of 15 to 95 minutes on his projects from the morning on,
// a lunch break after about four hours, short unbooked gaps now and then.
void BookDay(const Employee& e, const QDate& day, std::mt19937& random, int& nextNr, BulkLoader& loader) {
    static const QString notes[] = {QStringLiteral("Besprechung"), QStringLiteral("Angebot überarbeitet"),
                                    QStringLiteral("Fehlersuche beim Kunden"), QStringLiteral("Telefonat")};
    // Each distribution draws with both bounds included: jitter −20 to 20, length 15 to 95,
    // percent 0 to 99.
    std::uniform_int_distribution<int> jitter(-20, 20), length(15, 95), percent(0, 99);
    // The day starts up to 20 minutes off the usual start and ends up to 40 minutes off the usual
    // length.
    int minute = e.startMinute + jitter(random);
    const int end = minute + e.dayMinutes + 2 * jitter(random);
    // Part-timers under six hours start with lunch already taken, so they get no break.
    bool lunch = e.dayMinutes < 6 * 60;
    while (minute < end) {
        // The last booking is cut at the end of the day, so no booking runs past it.
        const int to = std::min(end, minute + length(random));
        // Sixty per cent of bookings go to one of the first three projects. The std::min below
        // keeps the index inside the list, which holds at least six projects.
        const int pick = percent(random) < 60 ? int(random() % 3) : int(random() % e.projects.size());
        BookingRow row{nextNr++,
                       e.nr,
                       e.projects[std::min<std::size_t>(pick, e.projects.size() - 1)],
                       percent(random) < 90 ? 1 : 2,
                       day,
                       minute,
                       to,
                       percent(random) < 15 ? notes[random() % 4] : QString()};
        loader.add(row);
        minute = to;
        // Lunch comes once, after more than four hours past the usual start, and lasts 30 to 45
        // minutes; otherwise three bookings in ten are followed by a gap of 1 to 10 minutes.
        if (!lunch && minute - e.startMinute > 4 * 60) {
            minute += 30 + int(random() % 16);
            lunch = true;
        } else if (percent(random) < 30) {
            minute += 1 + int(random() % 10);
        }
    }
}

// The year up to yesterday: weekdays, about one day in twelve absent.
long long LoadYear(db::Attachment& database, const std::vector<Employee>& staff, const QDate& first,
                   const QDate& last, std::mt19937& random) {
    BulkLoader loader(database);
    // DATA_NR counts up from 1 over the whole year, shared by all employees.
    int nextNr = 1;
    // Saturdays and Sundays (dayOfWeek 6 and 7) are skipped; each employee misses about one
    // weekday in twelve.
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5) continue;
        for (const Employee& e : staff)
            if (random() % 12 != 0) BookDay(e, day, random, nextNr, loader);
    }
    loader.finish();
    bench::Exec(database, QStringLiteral("alter sequence Gen_USERPROJ_NR restart with %1").arg(nextNr));
    return loader.rows();
}

// ---------------------------------------------------------------- timing

// What one attachment read, from its monitoring row.
struct Reads {
    // The cumulative counters of the current attachment. A transaction of its own is needed for
    // each reading, because the monitoring tables hold one snapshot per transaction. Zeros are
    // returned when no row comes back.
    double seq = 0, idx = 0, fetches = 0;
    static Reads of(db::Attachment& database) {
        Reads r;
        db::Transaction tr(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Monitor"));
        db::Statement q(tr, QStringLiteral("select r.MON$RECORD_SEQ_READS, r.MON$RECORD_IDX_READS, "
                                           "io.MON$PAGE_FETCHES from MON$ATTACHMENTS a "
                                           "join MON$RECORD_STATS r on r.MON$STAT_ID = a.MON$STAT_ID "
                                           "join MON$IO_STATS io on io.MON$STAT_ID = a.MON$STAT_ID "
                                           "where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
        if (q.open()) r = {q.field(0).toDouble(), q.field(1).toDouble(), q.field(2).toDouble()};
        q.close();
        tr.commit();
        return r;
    }
};

struct Timing {
    double ms = 0;
    // Differences for a single counted run, not medians.
    Reads reads; // per run
    int rows = 0;
};

// A run on an attachment; counted(): what one run read and how many rows it gave.
struct Probe {
    // The attachment whose counters are read; it has to be the one the run uses, or the
    // differences show another connection's reads.
    db::Attachment& database;
    std::function<int()> run;

    // The counters before and after one run give that run's reads; ms stays 0 and is filled in by
    // MeasurePair.
    Timing counted() const {
        const Reads before = Reads::of(database);
        const int rows = run();
        const Reads after = Reads::of(database);
        return {0, {after.seq - before.seq, after.idx - before.idx, after.fetches - before.fetches}, rows};
    }
};

// An evaluation and its bare aggregate, each the median of several runs after a warm-up run: at
// least three, more while they are short. The two run in turns, so that a machine that gets faster
// or slower during the measurement moves both alike and their ratio stays put.
std::pair<Timing, Timing> MeasurePair(const Probe& measured, const Probe& bare) {
    // The warm-up runs fill caches before the counted runs and the timing; neither is recorded.
    measured.run();
    bare.run();
    Timing m = measured.counted(), b = bare.counted();
    std::vector<double> mTimes, bTimes;
    const double start = NowMs();
    // At least three rounds, more up to 25 while less than 6 s have passed since the loop began.
    while (mTimes.size() < 3 || (mTimes.size() < 25 && NowMs() - start < 6000)) {
        // Each round runs measured, then bare, so both see nearly the same state of the machine.
        for (auto [probe, times] : {std::pair{&measured, &mTimes}, {&bare, &bTimes}}) {
            const double t0 = NowMs();
            probe->run();
            times->push_back(NowMs() - t0);
        }
    }
    m.ms = bench::Percentile(mTimes, 50);
    b.ms = bench::Percentile(bTimes, 50);
    return {m, b};
}

// Runs a query in a transaction of its own and fetches every row; parameters by position in the
// order of first appearance. The number of rows.
int Query(db::Attachment& database, const QString& sql, const std::vector<db::Value>& params) {
    db::Transaction tr(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Bench"));
    db::Statement q(tr, sql);
    // Parameters are bound by index, so params must follow the order in which the placeholders
    // first appear in the SQL.
    for (std::size_t i = 0; i < params.size(); ++i)
        q.set(int(i), params[i]);
    const int rows = int(q.fetchAll().size());
    tr.commit();
    return rows;
}

struct Comparison {
    const char* name;
    Timing measured, bare;
    // 0 when the bare time is 0, so the division never takes a zero divisor.
    double ratio() const { return bare.ms > 0 ? measured.ms / bare.ms : 0; }
    // The same guard for page fetches; this ratio does not depend on timing noise.
    double pageRatio() const {
        return bare.reads.fetches > 0 ? measured.reads.fetches / bare.reads.fetches : 0;
    }
};

// Reads are shown as index plus sequential record reads, for the measured and the bare query side
// by side.
void Report(const Comparison& c) {
    say("%-38s %9.1f %9.1f %7.2f  %7d/%-7d %9.0f/%-9.0f %9.0f/%-9.0f %6.2f", c.name, c.measured.ms, c.bare.ms,
        c.ratio(), c.measured.rows, c.bare.rows, c.measured.reads.idx + c.measured.reads.seq,
        c.bare.reads.idx + c.bare.reads.seq, c.measured.reads.fetches, c.bare.reads.fetches, c.pageRatio());
}

// Results must not be empty; the comparison with the highest time ratio is returned.
const Comparison& Worst(const std::vector<Comparison>& results) {
    return *std::max_element(results.begin(), results.end(),
                             [](const Comparison& a, const Comparison& b) { return a.ratio() < b.ratio(); });
}

const Comparison& WorstPages(const std::vector<Comparison>& results) {
    return *std::max_element(results.begin(), results.end(), [](const Comparison& a, const Comparison& b) {
        return a.pageRatio() < b.pageRatio();
    });
}

// A page of "Auswertung Zeitraum" as the window loads it after a click: its load in a transaction of
// its own (read committed, like the window's loader), every row read into memory. The number of rows.
template <class Load> int PeriodPage(db::Attachment& database, Load load) {
    db::Transaction tr(database, db::TransactionParams::readCommittedWait(), QStringLiteral("Bench"));
    tr.start();
    const int rows = load(tr);
    tr.commit();
    return rows;
}

// The periods evaluated: the loaded year, the last full month, a Wednesday of the last week and
// one employee.
struct Period {
    // The year is the 365 days before today, ending yesterday; the month is the last full one. day
    // goes back from yesterday to the latest Wednesday (dayOfWeek 3): a Saturday goes back three
    // days.
    explicit Period(const QDate& today)
        : yearFirst(today.addDays(-365)), yearLast(today.addDays(-1)),
          monthLast(QDate(today.year(), today.month(), 1).addDays(-1)),
          monthFirst(monthLast.year(), monthLast.month(), 1), first(today.year(), today.month(), 1),
          day(yearLast) {
        while (day.dayOfWeek() != 3)
            day = day.addDays(-1);
    }
    QDate yearFirst, yearLast, monthLast, monthFirst;
    QDate first; // of the current month, for the client's month values
    QDate day;
    // User 251, in the middle of the 500.
    int someone = kUsers / 2 + 1;
};

// Every evaluation against its bare aggregate. The bare aggregates name their plan: the cheapest
// way to the same rows, whatever the index statistics say.
std::vector<Comparison> RunAll(db::Attachment& database, client::TDM1& dm, client::UserSession& session,
                               const Period& p) {
    say("%-38s %9s %9s %7s  %15s %20s %19s %s", "", "ms", "Basis ms", "Faktor", "Zeilen",
        "Datensätze gelesen", "Seitenzugriffe", "Seiten-Faktor");
    std::vector<Comparison> results;
    auto compare = [&](const char* name, const QString& sql, const std::vector<db::Value>& params,
                       const QString& bareSql, const std::vector<db::Value>& bareParams) {
        const auto [measured, bare] =
            MeasurePair({database, [&] { return Query(database, sql, params); }},
                        {database, [&] { return Query(database, bareSql.arg(kSeconds), bareParams); }});
        Comparison c{name, measured, bare};
        Report(c);
        results.push_back(c);
    };
    compare(
        "PROZ_PERIOD_STAT, Jahr", QStringLiteral("select * from PROZ_PERIOD_STAT(:von, :bis, 'Y')"),
        {p.yearFirst, p.yearLast},
        QStringLiteral("select DATA_USER, sum(%1) from DATA where DATA_DATE_VON >= :von and DATA_DATE_BIS <= "
                       ":bis group by DATA_USER plan (DATA order IX_DATA_USER_DATUM)"),
        {p.yearFirst, p.yearLast});
    compare("PROZ_DAY_USER, ein Mitarbeiter, Jahr",
            QStringLiteral("select * from PROZ_DAY_USER(:usr, :von, :bis, 'Y')"),
            {p.someone, p.yearFirst, p.yearLast},
            QStringLiteral(
                "select DATA_DATE_VON, sum(%1) from DATA where DATA_USER = :usr and DATA_DATE_VON >= :von "
                "and DATA_DATE_BIS <= :bis group by DATA_DATE_VON plan sort (DATA index "
                "(IX_DATA_USER_DATUM))"),
            {p.someone, p.yearFirst, p.yearLast});
    compare(
        "PROZ_GROUP_STAT, alle Gruppen, Monat",
        QStringLiteral("select * from PROZ_GROUP_STAT(:von, :bis, 'Y', NULL)"), {p.monthFirst, p.monthLast},
        QStringLiteral("select DATA_USER, DATA_DATE_VON, sum(%1) from DATA where DATA_DATE_VON >= :von and "
                       "DATA_DATE_BIS <= :bis group by DATA_USER, DATA_DATE_VON plan sort (DATA index "
                       "(IX_DATA_DATUM))"),
        {p.monthFirst, p.monthLast});
    compare(
        "PROZ_DAY_STAT, Tag", QStringLiteral("select * from PROZ_DAY_STAT(:tag, 'Y')"), {p.day},
        QStringLiteral("select DATA_USER, sum(%1) from DATA where DATA_DATE_VON = :tag and DATA_DATE_BIS <= "
                       ":tag group by DATA_USER plan sort (DATA index (IX_DATA_DATUM))"),
        {p.day});
    // The client's month values run on its own connection, dm.IBDatabase1, whose counters the
    // probe reads. The function gives no rows, so 1 is counted, and a false result throws. The
    // bare query sums the same user from the first of the current month to yesterday.
    const auto [monthValues, monthBare] = MeasurePair(
        {dm.IBDatabase1,
         [&] {
             if (!client::LoadMonthValues(dm, session))
                 throw std::runtime_error("Monatswerte nicht ermittelt");
             return 1;
         }},
        {database, [&] {
             return Query(
                 database,
                 QStringLiteral("select sum(%1) from DATA where DATA_USER = :usr and DATA_DATE_VON >= "
                                ":von and DATA_DATE_BIS <= :bis plan (DATA index (IX_DATA_USER_DATUM))")
                     .arg(kSeconds),
                 {p.someone, p.first, Clock::today().addDays(-1)});
         }});
    const Comparison month{"Monatswerte (LoadMonthValues)", monthValues, monthBare};
    Report(month);
    results.push_back(month);

    // Every page of "Auswertung Zeitraum" over the year, against the bare aggregate of its rows.
    using namespace hx::admin::evaluation;
    // The loaded year, with the two other members left empty.
    const admin::evaluation::Period year{p.yearFirst, p.yearLast, {}, {}};
    auto page = [&](const char* name, std::function<int(db::Transaction&)> load, const QString& bareSql,
                    const std::vector<db::Value>& bareParams) {
        const auto [measured, bare] =
            MeasurePair({database, [&] { return PeriodPage(database, load); }},
                        {database, [&] { return Query(database, bareSql.arg(kSeconds), bareParams); }});
        Comparison c{name, measured, bare};
        Report(c);
        results.push_back(c);
    };
    // Shared by the overview page; byProject below serves both project pages through a sorted full
    // scan.
    const QString byUser = QStringLiteral(
        "select DATA_USER, sum(%1) from DATA where DATA_DATE_VON >= :von and DATA_DATE_BIS <= :bis group by "
        "DATA_USER plan (DATA order IX_DATA_USER_DATUM)");
    const QString byProject = QStringLiteral(
        "select DATA_PROJ, sum(%1) from DATA where DATA_DATE_VON >= :von and DATA_DATE_BIS <= :bis group by "
        "DATA_PROJ plan sort (DATA natural)");
    page("Zeitraum: Gesamt, Jahr",
         [&](db::Transaction& tr) { return int(LoadPeriodOverview(tr, year, true).users.size()); }, byUser,
         {p.yearFirst, p.yearLast});
    page("Zeitraum: User / Projekte, Jahr",
         [&](db::Transaction& tr) { return int(LoadUserProjects(tr, year, p.someone).projects.size()); },
         QStringLiteral(
             "select DATA_PROJ, sum(%1) from DATA where DATA_USER = :usr and DATA_DATE_VON >= :von and "
             "DATA_DATE_BIS <= :bis group by DATA_PROJ plan sort (DATA index (IX_DATA_USER_DATUM))"),
         {p.someone, p.yearFirst, p.yearLast});
    page("Zeitraum: User / Tage, Jahr",
         [&](db::Transaction& tr) { return int(LoadUserDays(tr, year, p.someone, true).days.size()); },
         QStringLiteral(
             "select DATA_DATE_VON, sum(%1) from DATA where DATA_USER = :usr and DATA_DATE_VON >= :von "
             "and DATA_DATE_BIS <= :bis group by DATA_DATE_VON plan sort (DATA index "
             "(IX_DATA_USER_DATUM))"),
         {p.someone, p.yearFirst, p.yearLast});
    // The calendar year of yesterday; its bare query takes 1 January of that year up to, not
    // including, 1 January of the next, on DATA_DATE_VON.
    const int calendarYear = p.yearLast.year();
    page("Zeitraum: Jahresübersicht",
         [&](db::Transaction& tr) { return int(LoadYearOverview(tr, calendarYear).projects.size()); },
         QStringLiteral("select DATA_PROJ, extract(month from DATA_DATE_VON), sum(%1) from DATA where "
                        "DATA_DATE_VON >= :von and DATA_DATE_VON < :next group by 1, 2 plan sort (DATA index "
                        "(IX_DATA_DATUM))"),
         {QDate(calendarYear, 1, 1), QDate(calendarYear + 1, 1, 1)});
    page("Zeitraum: Projekte, Jahr",
         [&](db::Transaction& tr) { return int(LoadProjects(tr, year, false).projects.size()); }, byProject,
         {p.yearFirst, p.yearLast});
    page("Zeitraum: Hauptprojekte, Jahr",
         [&](db::Transaction& tr) { return int(LoadProjects(tr, year, true).projects.size()); }, byProject,
         {p.yearFirst, p.yearLast});
    page("Zeitraum: Gruppen, alle, Jahr",
         [&](db::Transaction& tr) { return int(LoadGroupDays(tr, year, true, std::nullopt).size()); },
         QStringLiteral("select DATA_USER, DATA_DATE_VON, sum(%1) from DATA where DATA_DATE_VON >= :von and "
                        "DATA_DATE_BIS <= :bis group by DATA_USER, DATA_DATE_VON plan sort (DATA index "
                        "(IX_DATA_DATUM))"),
         {p.yearFirst, p.yearLast});
    return results;
}

} // namespace

// With --keep, Dropper leaves the database on the server and prints its path.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool keep = QCoreApplication::arguments().contains(QStringLiteral("--keep"));
    const double runStart = NowMs();
    std::vector<Comparison> results;
    const bool ok = bench::Guarded([&] {
        bench::LoopbackServer server;
        const QString path = server.databasePath(QStringLiteral("bench-evaluations-%1").arg(getpid()));
        say("Auswertungen: Firebird-Server auf 127.0.0.1 (Firmeneinsatz), Datenbank %s", qPrintable(path));
        db::Attachment database;
        database::CreateDatabase(database, path, server.credentials());
        struct Dropper {
            db::Attachment& database;
            bool keep;
            ~Dropper() {
                try {
                    if (keep)
                        say("Datenbank bleibt: %s", qPrintable(database.path()));
                    else
                        database.dropDatabase();
                } catch (const std::exception& e) {
                    say("Testdatenbank nicht gelöscht: %s", e.what());
                }
            }
        } dropper{database, keep};

        // A fixed seed gives the same staff and bookings in every run for the same current date.
        std::mt19937 random(20240613);
        const std::vector<Employee> staff = Staff(random);
        CreateMasterData(database, staff);
        const Period period(Clock::today());
        const double loadStart = NowMs();
        const long long rows = LoadYear(database, staff, period.yearFirst, period.yearLast, random);
        say("%lld Buchungen von %d Mitarbeitern in einem Jahr geladen in %.1f s", rows, kUsers,
            (NowMs() - loadStart) / 1000);
        // The client's month values run through the client's own start-up and data module.
        QTemporaryDir programFolder;
        if (!programFolder.isValid() || !WriteCredentialsFile(programFolder.path(), server.credentials()))
            throw std::runtime_error("hrx.pss nicht geschrieben");
        client::TDM1 dm;
        client::ClientStartup startup(dm);
        // The client logs in as the evaluated employee, whose three-digit name CreateMasterData
        // gave him, with the shared password.
        startup.parseArguments(
            {path, QStringLiteral("user%1").arg(period.someone, 3, 10, QLatin1Char('0')), kPassword});
        // Drops and reopens both the bench attachment and the client's connections; the second
        // call after SET STATISTICS makes the procedures compile anew with the new selectivities.
        auto connect = [&] {
            database.disconnect();
            dm.IBDatabase2.disconnect();
            database.connect(path, server.credentials().user, server.credentials().password);
            startup.connect(programFolder.path());
        };
        connect();
        client::UserSession session;
        // Must match the user passed to parseArguments, for the month values to be that user's.
        session.userNr = period.someone;
        // The configuration is read before its settings are applied to the session.
        if (!startup.readAutoPause()) throw std::runtime_error("Konfiguration nicht lesbar");
        session.applySettings(startup.settings());
        say("Jahr %s bis %s, Monat %s bis %s, Tag %s, Mitarbeiter %d; Median je Messung",
            qPrintable(period.yearFirst.toString(Qt::ISODate)),
            qPrintable(period.yearLast.toString(Qt::ISODate)),
            qPrintable(period.monthFirst.toString(Qt::ISODate)),
            qPrintable(period.monthLast.toString(Qt::ISODate)), qPrintable(period.day.toString(Qt::ISODate)),
            period.someone);

        say("Indexstatistik wie beim Anlegen der Datenbank (Firebird erneuert sie nicht von selbst):");
        // The first pass, run with the statistics the indexes got when the database was created;
        // its results feed the final line.
        results = RunAll(database, dm, session, period);
        // Fresh selectivities; the procedures are compiled anew once the database was closed.
        for (const char* index : {"PK_DATA", "IX_DATA_USER_DATUM", "IX_DATA_DATUM", "IX_DATA_PROJ"})
            bench::Exec(database, QStringLiteral("set statistics index %1").arg(QLatin1String(index)));
        connect();
        say("nach SET STATISTICS für die Indizes von DATA:");
        const std::vector<Comparison> fresh = RunAll(database, dm, session, period);
        say("schlechtester Faktor mit frischer Indexstatistik: %.2f (%s)", Worst(fresh).ratio(),
            Worst(fresh).name);
    });
    if (!ok) return 1;
    say("Laufzeit %.0f s", (NowMs() - runStart) / 1000);
    // The final line reports the first pass, with the statistics from creation, both as time ratio
    // and as page ratio.
    say("worst ratio to bare scan: %.2f (%s); page accesses %.2f (%s)", Worst(results).ratio(),
        Worst(results).name, WorstPages(results).pageRatio(), WorstPages(results).name);
    return 0;
}
