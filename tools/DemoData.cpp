/*
 * Fills a database with a demo company: its configuration, four groups and who sees whom, twenty
 * projects, twelve users with work weeks, rights and project assignments, three months of random
 * bookings, contacts, messages, to-dos and a team-calendar week around today. CreateDemoData calls
 * the writers in one transaction, in the order the data needs: groups and projects before users,
 * and users before everything that refers to a user. The static tables refer to groups and users
 * by list index; writeGroups and writeUsers return the generated numbers, and the later writers
 * map indexes through those vectors. Bookings come from a generator with a fixed seed, so the same
 * today yields the same bookings.
 */
#include "DemoData.h"

#include "CalendarCodec.h"
#include "CalendarModel.h"

#include "Operation.h"
#include "PasswordHash.h"
#include "db/Connection.h"

#include <QRandomGenerator>
#include <QSet>
#include <array>
#include <vector>

namespace hx::tools {

namespace {

using db::Decimal;
using db::Statement;
using db::Transaction;

// Planned working time of one weekday; a day with von == bis is free, every other has a break.
struct Workday {
    QTime von, bis;
    // The break is written to USER_PAUSE_xx and also sets the usual lunch length in dayStretches.
    int pause = 0; // minutes
};
using Week = std::array<Workday, 7>; // Monday first

// Monday to Thursday share one plan and Friday has its own. Saturday and Sunday are free, with von
// == bis at midnight, so bookings and absences skip them.
Week makeWeek(Workday monToThu, Workday friday) {
    const Workday free{QTime(0, 0), QTime(0, 0), 0};
    return {monToThu, monToThu, monToThu, monToThu, friday, free, free};
}

// These are bit flags, combined with | in demoUsers. writeUsers tests each bit and writes a Y or N
// column.
enum Right : unsigned {
    Admin = 1,
    StatAdmin = 2,
    SeeAll = 4,
    ProjectCreation = 8,
    Calendar = 16,
    // Besides its own column, this bit makes the user's first assigned project the start project
    // (USER_N_STARTPROJ).
    AutoLogin = 32,
    DayTarget = 64,
    MonthTarget = 128,
};

struct Assignment {
    int project;
    // This is the key text written to USERPROJ_SHORTCUT; an empty string means no key.
    const char* shortcut;
};

struct DemoUser {
    const char* login;
    const char* fullName;
    int group; // index into the group list
    Week week;
    // The rate is written as Decimal(rateCents, 2), so 6250 becomes 62.50.
    int rateCents;
    // Written to USER_CHANGE_DAYS.
    int changeDays;
    unsigned rights;
    int color; // 0x00BBGGRR, -1 for the window colours
    // The first project is the one the user works on most.
    std::vector<Assignment> projects;
};

struct DemoProject {
    // The numbers run 1 to 20 in list order. writeBookings relies on this when it finds a
    // project's state with projects[nr - 1].
    int nr;
    const char* name;
    const char* description;
    int priceType; // 0 per hour, 1 per day, 2 per week
    // The price is written as Decimal(priceCents, 2): 9500 becomes 95.00.
    int priceCents;
    // A nonzero value marks the project as a subproject (PROJ_SUBPROJ 'Y') and names its main
    // project. Main projects come earlier in the list than their subprojects.
    int mainProject; // 0 for none
    int hoursMonth, hoursAll;
    char state; // 'A' active, 'I' inactive, 'D' deleted
};

// These are the column suffixes in Monday-first order. They match the Week indexes and
// QDate::dayOfWeek() - 1.
const char* const kDays[7] = {"MO", "DI", "MI", "DO", "FR", "SA", "SO"};

// Days an inactive project was still booked on at the start of the period.
constexpr int kInactiveProjectDays = 28;

// Numbered 1 to n in list order.
std::vector<DemoProject> demoProjects() {
    return {
        {1, "Interne Organisation", "Besprechungen, Ablage, allgemeine Aufgaben", 0, 0, 0, 0, 0, 'A'},
        {2, "Fortbildung", "Schulungen, Fachliteratur, Konferenzen", 0, 0, 0, 0, 0, 'A'},
        {3, "Lindner AG", "Onlinehandel Lindner AG, Göttingen", 1, 96000, 0, 0, 0, 'A'},
        {4, "Lindner AG - Webshop", "Neuer Webshop mit Anbindung der Warenwirtschaft", 0, 9500, 3, 160, 1200,
         'A'},
        {5, "Lindner AG - Schnittstellen", "EDI- und ERP-Schnittstellen", 0, 9500, 3, 60, 400, 'A'},
        {6, "Stadtwerke Falkenau", "Rahmenvertrag Stadtwerke Falkenau", 2, 380000, 0, 0, 0, 'A'},
        {7, "Falkenau - Zählerportal", "Kundenportal für Zählerstände", 0, 8800, 6, 120, 900, 'A'},
        {8, "Falkenau - Wartung", "Wartungsvertrag und Störungsbehebung", 0, 7800, 6, 20, 0, 'A'},
        {9, "Brauerei Hofmeister", "Produktionsplanung und Etikettendruck", 0, 9200, 0, 80, 600, 'A'},
        {10, "Praxis Dr. Ebert", "Terminverwaltung für die Arztpraxis", 1, 88000, 0, 40, 300, 'A'},
        {11, "Autohaus Brandt", "Werkstattplanung und Reifeneinlagerung", 0, 9000, 0, 40, 0, 'A'},
        {12, "Angebote und Akquise", "Angebotserstellung, Kundentermine", 0, 0, 0, 0, 0, 'A'},
        {13, "Kundenbetreuung", "Telefonische Beratung und Supportanfragen", 0, 8500, 0, 0, 0, 'A'},
        {14, "Messevorbereitung", "Planung und Betreuung des Messestands", 0, 0, 0, 0, 120, 'A'},
        {15, "Buchhaltung", "Rechnungen, Mahnwesen, Zahlungsverkehr", 0, 0, 0, 0, 0, 'A'},
        {16, "Personalwesen", "Lohnabrechnung, Bewerbungen, Urlaubsplanung", 0, 0, 0, 0, 0, 'A'},
        {17, "IT-Infrastruktur", "Server, Arbeitsplätze, Datensicherung", 0, 0, 0, 0, 0, 'A'},
        {18, "Marketing", "Website, Newsletter, Pressearbeit", 0, 0, 0, 0, 0, 'A'},
        {19, "Kessler GmbH", "Ablösung des Altsystems, abgeschlossen", 0, 8500, 0, 0, 500, 'I'},
        {20, "Pilotprojekt Nordhafen", "Entwurf, nicht beauftragt", 0, 0, 0, 0, 0, 'D'},
    };
}

// The order fixes the indexes used by DemoUser::group and kVisibility. writeGroups returns the
// numbers in this same order.
const char* const kGroups[] = {"Geschäftsleitung", "Entwicklung", "Vertrieb", "Verwaltung"};

// Seeing group, seen group, as indexes into kGroups. Only pairs that no other pairs imply:
// the management sees everybody, development and sales see the administration as well.
const std::pair<int, int> kVisibility[] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};

// The list index of each user is how later writers refer to them: 0 is the administrator, and 1 to
// 11 follow in the order below.
std::vector<DemoUser> demoUsers() {
    const Week office = makeWeek({QTime(8, 0), QTime(16, 30), 30}, {QTime(8, 0), QTime(16, 30), 30});
    const Week early = makeWeek({QTime(7, 30), QTime(16, 0), 30}, {QTime(7, 30), QTime(13, 30), 15});
    const Week management = makeWeek({QTime(8, 30), QTime(17, 30), 60}, {QTime(8, 30), QTime(15, 0), 30});
    const Week sales = makeWeek({QTime(9, 0), QTime(18, 0), 60}, {QTime(9, 0), QTime(16, 0), 45});
    // The part-time week has mornings only, Monday to Thursday, and a free Friday.
    const Week partTime = makeWeek({QTime(8, 30), QTime(13, 0), 15}, {QTime(0, 0), QTime(0, 0), 0});
    // The login names are also the passwords of this demo company.
    return {
        {"admin", "Administrator", 3, office, 0, 30, Admin | Calendar, -1, {}},
        {"mweber",
         "Markus Weber",
         0,
         management,
         12000,
         14,
         StatAdmin | SeeAll | ProjectCreation | Calendar | MonthTarget,
         0x00E6D8AD,
         {{12, "F3"}, {3, ""}, {6, ""}, {1, "F2"}, {16, ""}, {18, ""}}},
        {"sschneider",
         "Sabine Schneider",
         0,
         management,
         11000,
         14,
         StatAdmin | SeeAll | ProjectCreation | Calendar,
         0x00C0CBFF,
         {{13, ""}, {12, "F2"}, {1, ""}, {14, ""}, {15, ""}, {18, "Strg+M"}}},
        {"anna",
         "Anna Becker",
         1,
         office,
         6250,
         7,
         Calendar | DayTarget,
         0x0090EE90,
         {{4, "F2"}, {1, ""}, {2, ""}, {5, "Strg+B"}, {7, "F3"}, {9, ""}, {13, "Strg+Alt+K"}}},
        {"jfischer",
         "Jonas Fischer",
         1,
         early,
         6800,
         7,
         ProjectCreation | Calendar | AutoLogin | DayTarget | MonthTarget,
         0x00FACE87,
         {{5, "F2"}, {4, "F3"}, {1, ""}, {2, ""}, {10, ""}, {17, "Strg+I"}, {19, ""}}},
        {"tmeyer",
         "Tobias Meyer",
         1,
         office,
         5800,
         7,
         Calendar,
         0x0080DEEA,
         {{7, "F2"}, {8, "F4"}, {1, ""}, {2, ""}, {9, ""}, {11, ""}, {19, ""}}},
        {"lwagner",
         "Lena Wagner",
         1,
         partTime,
         5400,
         7,
         Calendar | DayTarget,
         0x00DDA0DD,
         {{10, "F2"}, {4, ""}, {1, ""}, {11, ""}, {13, ""}}},
        {"kschulz",
         "Katrin Schulz",
         2,
         sales,
         6400,
         14,
         ProjectCreation | Calendar | MonthTarget,
         0x007AA0FF,
         {{12, "Strg+Alt+A"}, {13, "F2"}, {3, ""}, {6, ""}, {1, ""}, {14, ""}, {18, ""}}},
        {"fhoffmann",
         "Florian Hoffmann",
         2,
         sales,
         5600,
         7,
         Calendar,
         -1,
         {{13, "F2"}, {12, "F3"}, {1, ""}, {14, ""}, {11, ""}, {9, ""}}},
        {"mkrueger",
         "Michael Krüger",
         2,
         office,
         5700,
         7,
         0,
         -1,
         {{13, "F2"}, {8, ""}, {12, ""}, {1, ""}, {6, ""}}},
        {"pkoch",
         "Petra Koch",
         3,
         early,
         4800,
         30,
         Calendar | DayTarget,
         0x00B3DEF5,
         {{15, "F2"}, {16, "F3"}, {1, ""}, {2, ""}, {18, ""}}},
        {"jschaefer",
         "Jürgen Schäfer",
         3,
         office,
         5200,
         7,
         Calendar,
         -1,
         {{17, "Strg+I"}, {15, ""}, {16, ""}, {1, ""}, {14, ""}}},
    };
}

// This is the pool for booking notes. About 12 in 100 bookings get one of these, chosen at random.
const char* const kNotes[] = {
    "Abstimmung mit dem Kunden",
    "Fehleranalyse nach Rückmeldung",
    "Code-Review",
    "Telefonat wegen Änderungswünschen",
    "Dokumentation ergänzt",
    "Test auf dem Abnahmesystem",
    "Angebot überarbeitet",
    "Teambesprechung",
    "Rückfragen per E-Mail beantwortet",
    "Konzept für die nächste Ausbaustufe",
    "Vor-Ort-Termin beim Kunden",
    "Auswertung für die Geschäftsleitung",
};

// GEN_ID(name, 1) advances the generator and returns the new value. RDB$DATABASE is Firebird's
// one-row table, so the query yields exactly one row. The name is spliced in as SQL text.
int nextId(Transaction& tr, const QString& generator) {
    Statement q(tr, QStringLiteral("SELECT GEN_ID(%1,1) FROM RDB$DATABASE").arg(generator));
    q.open();
    const int id = q.field(0).toInt();
    q.close();
    return id;
}

// Seconds since midnight; milliseconds are dropped.
int secondsOf(QTime t) {
    return t.msecsSinceStartOfDay() / 1000;
}
QTime timeOf(int seconds) {
    // addSecs wraps past midnight, so a stretch ending after 24:00 would come out as an
    // early-morning time.
    return QTime(0, 0).addSecs(seconds);
}

// This only updates the KONF row with index 1, so that row must already exist; nothing is
// inserted.
void writeCompany(Transaction& tr) {
    Statement konf(
        tr,
        QStringLiteral("update KONF set KONF_A_FIRMA_NAME1 = :name1, KONF_A_FIRMA_NAME2 = :name2, "
                       "KONF_A_FIRMA_STRASSE = :strasse, KONF_A_FIRMA_LAND = 'DE', KONF_A_FIRMA_PLZ = :plz, "
                       "KONF_A_FIRMA_ORT = :ort, KONF_A_FIRMA_TEL1 = :tel1, KONF_A_FIRMA_TEL2 = :tel2, "
                       "KONF_A_FIRMA_FAX = :fax, KONF_A_FIRMA_EMAIL = :email, KONF_A_FIRMA_UST_NR = :ust, "
                       "KONF_A_FIRMA_STEUERNR = :steuer, KONF_USER_AUTOPAUSE = 'Y', KONF_USER_AUTOP1_AB = 6, "
                       "KONF_USER_AUTOP1 = 30, KONF_USER_AUTOP2_AB = 9, KONF_USER_AUTOP2 = 45, "
                       "KONF_USER_AUTOP3_AB = 0, KONF_USER_AUTOP3 = 0, KONF_USER_AUTOPFR = 'N', "
                       "KONF_USER_PERSKOSTEN = 'Y', KONF_PROJ_PREIS = 'Y', KONF_PROJ_SUB_PROJ = 'Y', "
                       "KONF_PROJ_ZEITSUM = 'Y' where KONF_A_INDEX = 1"));
    // Each set returns the statement, so all parameters are bound in one chain before the single
    // execute.
    konf.set("name1", "Norvale Demo GmbH")
        .set("name2", "Software und Beratung")
        .set("strasse", "Lindenstraße 12")
        .set("plz", "34117")
        .set("ort", "Kassel")
        .set("tel1", "0561 7654-0")
        .set("tel2", "0561 7654-20")
        .set("fax", "0561 7654-99")
        .set("email", "info@norvale-demo.de")
        .set("ust", "DE 812345678")
        .set("steuer", "026 245 67890");
    konf.execute();
}

std::vector<int> writeGroups(Transaction& tr) {
    std::vector<int> numbers;
    // The statement is prepared once and executed once per group with new parameters.
    Statement group(tr, QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (:nr, :name)"));
    for (const char* name : kGroups) {
        // The numbers are pushed in kGroups order, so numbers[i] is the database number of group
        // i.
        numbers.push_back(nextId(tr, QStringLiteral("Gen_GROUP_NR")));
        group.set("nr", numbers.back()).set("name", name);
        group.execute();
    }
    Statement visibility(
        tr, QStringLiteral("insert into GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR, GRVS_TIMESTAMP) "
                           "values (:nr, :visnr, CURRENT_TIMESTAMP)"));
    for (const auto& [sees, seen] : kVisibility) {
        // The index pairs from kVisibility become group numbers here.
        visibility.set("nr", numbers[sees]).set("visnr", numbers[seen]);
        visibility.execute();
    }
    return numbers;
}

void writeProjects(Transaction& tr, const std::vector<DemoProject>& projects) {
    // Project numbers come from the table itself, not from a generator as group and user numbers
    // do.
    Statement insert(
        tr, QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_BESCHR, PROJ_INACTIV, PROJ_DELETED, "
                           "PROJ_TIME_MONTH, PROJ_TIME_ALL, PROJ_PREIS, PROJ_PREISTYP, PROJ_SUBPROJ, "
                           "PROJ_MAINPROJ) values (:nr, :name, :beschr, :inactiv, :deleted, :month, "
                           ":all, :preis, :typ, :sub, :main)"));
    for (const DemoProject& p : projects) {
        insert.set("nr", p.nr)
            .set("name", p.name)
            .set("beschr", p.description)
            .set("inactiv", p.state == 'I' ? "Y" : "N")
            .set("deleted", p.state == 'D' ? "Y" : "N")
            .set("month", p.hoursMonth)
            .set("all", p.hoursAll)
            .set("preis", Decimal(p.priceCents, 2))
            .set("typ", p.priceType)
            .set("sub", p.mainProject ? "Y" : "N")
            .set("main", p.mainProject ? db::Value(p.mainProject) : db::Value());
        insert.execute();
    }
}

// Inserts the users with their assignments; returns their numbers in list order.
std::vector<int> writeUsers(Transaction& tr, const std::vector<DemoUser>& users,
                            const std::vector<int>& groups) {
    QString columns, values;
    // These build the 21 weekday columns and their parameters for %1 and %2. For "MO" this adds
    // USER_AZ_MO_VON, USER_AZ_MO_BIS, USER_PAUSE_MO and :von_MO, :bis_MO, :pause_MO.
    for (const char* day : kDays) {
        columns += QStringLiteral("USER_AZ_%1_VON, USER_AZ_%1_BIS, USER_PAUSE_%1, ").arg(day);
        values += QStringLiteral(":von_%1, :bis_%1, :pause_%1, ").arg(day);
    }
    // :termin is bound once but fills both USER_L_TERMINPLANER and USER_L_TERMINE from the
    // Calendar bit.
    Statement insert(
        tr, QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_PASS, USER_GROUP, "
                           "USER_ACTIVE, USER_STATUS, %1USER_CHANGE_DAYS, USER_EVALUATION, USER_ADMIN, "
                           "USER_L_STATADMIN, USER_CAN_SEE_ALL, USER_L_PROJEKTANLAGE, "
                           "USER_L_TERMINPLANER, USER_L_TERMINE, USER_L_AUTOANMELDUNG, USER_N_STARTPROJ, "
                           "USER_L_TAGESSOLL, USER_L_MONATSSOLL, USER_N_STUNDENSATZ, USER_COLOR, "
                           "USER_COLORTEXT) values (:nr, :name, :full, :pass, :grp, 'N', 0, %2:days, "
                           "'Y', :admin, :statadmin, :seeall, :projanlage, :termin, :termin, :auto, "
                           ":startproj, :tagessoll, :monatssoll, :satz, :color, :colortext)")
                .arg(columns, values));
    Statement assign(
        tr, QStringLiteral("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR, USERPROJ_SHORTCUT) "
                           "values (:user, :proj, :shortcut)"));
    // This turns a tested right bit into the database's 'Y' or 'N'.
    auto flag = [](bool on) { return db::Value(on ? "Y" : "N"); };
    std::vector<int> numbers;
    for (const DemoUser& u : users) {
        const int nr = nextId(tr, QStringLiteral("GEN_USER_NR"));
        numbers.push_back(nr);
        insert.set("nr", nr)
            .set("name", u.login)
            .set("full", u.fullName)
            .set("pass", HashPassword(QString::fromUtf8(u.login)))
            .set("grp", groups[u.group])
            .set("days", u.changeDays)
            .set("admin", flag(u.rights & Admin))
            .set("statadmin", flag(u.rights & StatAdmin))
            .set("seeall", flag(u.rights & SeeAll))
            .set("projanlage", flag(u.rights & ProjectCreation))
            .set("termin", flag(u.rights & Calendar))
            .set("auto", flag(u.rights & AutoLogin))
            .set("startproj", (u.rights & AutoLogin) ? db::Value(u.projects.front().project) : db::Value())
            .set("tagessoll", flag(u.rights & DayTarget))
            .set("monatssoll", flag(u.rights & MonthTarget))
            .set("satz", Decimal(u.rateCents, 2))
            .set("color", u.color >= 0 ? db::Value(u.color) : db::Value())
            .set("colortext", u.color >= 0 ? db::Value(0) : db::Value());
        for (int d = 0; d < 7; ++d) {
            // This binds each day's start, end and break to the parameters named after kDays.
            insert.set(QStringLiteral("von_%1").arg(kDays[d]), u.week[d].von)
                .set(QStringLiteral("bis_%1").arg(kDays[d]), u.week[d].bis)
                .set(QStringLiteral("pause_%1").arg(kDays[d]), u.week[d].pause);
        }
        insert.execute();
        // The assignments are written after the user row, with the number just taken from the
        // generator.
        for (const Assignment& a : u.projects) {
            assign.set("user", nr).set("proj", a.project).set("shortcut", a.shortcut);
            assign.execute();
        }
    }
    return numbers;
}

// A day's stretches: the blocks before and after the lunch break, together cut into 2 to 5 pieces
// of at least 20 minutes. Start and end in seconds of the day.
std::vector<std::pair<int, int>> dayStretches(const Workday& w, QRandomGenerator& rng) {
    // No stretch is shorter than 20 minutes unless its whole block is.
    constexpr int kMinPiece = 20 * 60;
    // QRandomGenerator::bounded(low, high) excludes high, hence the + 1. The start moves 15
    // minutes earlier to 20 minutes later, and the end moves 20 minutes earlier to 35 minutes
    // later.
    const int start = secondsOf(w.von) + rng.bounded(-15 * 60, 20 * 60 + 1);
    const int end = secondsOf(w.bis) + rng.bounded(-20 * 60, 35 * 60 + 1);
    // The day gets 2 to 5 pieces in all.
    const int count = rng.bounded(2, 6);
    // The lunch break is the planned break moved by -5 to +15 minutes, but never under 10 minutes.
    const int lunch = std::max(10 * 60, w.pause * 60 + rng.bounded(-5 * 60, 15 * 60 + 1));
    // The break is centred on the middle of the worked span, then shifted 40 minutes earlier to 20
    // minutes later.
    const int lunchStart = (start + end) / 2 + rng.bounded(-40 * 60, 20 * 60 + 1) - lunch / 2;
    // The morning gets 1 to count - 1 pieces, so each block gets at least one.
    const int morning = rng.bounded(1, count);
    const std::pair<int, int> blocks[] = {{start, lunchStart}, {lunchStart + lunch, end}};
    const int pieces[] = {morning, count - morning};
    std::vector<std::pair<int, int>> stretches;
    for (int b = 0; b < 2; ++b) {
        const auto [from, to] = blocks[b];
        // The piece count is capped by how many whole 20-minute pieces fit, but is at least 1.
        // Example: 45 minutes allows 2 pieces even if 3 were drawn.
        const int n = std::max(1, std::min(pieces[b], (to - from) / kMinPiece));
        std::vector<int> weights;
        int sum = 0;
        for (int i = 0; i < n; ++i)
            sum += weights.emplace_back(rng.bounded(1, 101));
        // Time beyond the minimum pieces is shared out by random weights. Example: a block of 8:00
        // to 12:00 in two pieces leaves 12000 seconds spare. With weights 30 and 70 the first
        // piece gets 1200 + 3600 seconds and ends at 9:20.
        const int spare = to - from - n * kMinPiece;
        int at = from;
        for (int i = 0; i < n; ++i) {
            // The last piece ends exactly at the block's end, so rounding down in the shares
            // leaves no gap. qint64 keeps spare * weight from overflowing int.
            const int next = i == n - 1 ? to : at + kMinPiece + int(qint64(spare) * weights[i] / sum);
            stretches.emplace_back(at, next);
            at = next;
        }
    }
    return stretches;
}

// Working days the user is away: one holiday week for some, and a sick day now and then.
QSet<QDate> absences(const DemoUser& u, const QDate& from, const QDate& to, QRandomGenerator& rng) {
    QSet<QDate> away;
    // About half the users get a holiday, starting on a random day of the period.
    if (rng.bounded(2) == 0) {
        const QDate holiday = from.addDays(rng.bounded(int(from.daysTo(to))));
        const int length = rng.bounded(3, 6);
        // Only working days (von < bis) count toward the 3 to 5 days of the holiday, and it stops
        // at the end of the period.
        for (QDate d = holiday; away.size() < length && d < to; d = d.addDays(1))
            if (u.week[d.dayOfWeek() - 1].von < u.week[d.dayOfWeek() - 1].bis) away.insert(d);
    }
    for (QDate d = from; d < to; d = d.addDays(1))
        if (rng.bounded(100) < 2) away.insert(d);
    return away;
}

// The bookings of the three months before today, ending yesterday; every user's current project
// is the one booked last.
void writeBookings(Transaction& tr, const std::vector<DemoUser>& users, const std::vector<int>& numbers,
                   const std::vector<DemoProject>& projects, const QDate& today) {
    const QDate from = today.addMonths(-3);
    // The fixed seed makes the data repeatable for the same today. The data depends on the order
    // of the draws, so reordering the loops changes every booking.
    QRandomGenerator rng(4711);
    Statement insert(
        tr, QStringLiteral("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, "
                           "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS, DATA_MANUELL, DATA_TEXT) values "
                           "(GEN_ID(Gen_USERPROJ_NR, 1), :usr, :proj, :status, :datum, :von, :datum, "
                           ":bis, '', :text)"));
    // An entry of 0 means the user has no booking, and the update below skips that user.
    std::vector<int> lastProject(users.size(), 0);
    for (size_t i = 0; i < users.size(); ++i) {
        const DemoUser& u = users[i];
        if (u.projects.empty()) continue;
        const QSet<QDate> away = absences(u, from, today, rng);
        for (QDate day = from; day < today; day = day.addDays(1)) {
            // QDate::dayOfWeek() runs 1 for Monday to 7 for Sunday, matching the Monday-first
            // Week.
            const Workday& w = u.week[day.dayOfWeek() - 1];
            if (!(w.von < w.bis) || away.contains(day)) continue;
            // The main project counts three times; an inactive project only early in the period.
            std::vector<int> choices;
            for (size_t k = 0; k < u.projects.size(); ++k) {
                const int nr = u.projects[k].project;
                // Project numbers are 1-based list positions, so nr - 1 indexes the project table.
                const char state = projects[nr - 1].state;
                if (state == 'D' || (state == 'I' && from.daysTo(day) >= kInactiveProjectDays)) continue;
                // The first assignment goes in three times, each other one once. Example: four
                // assignments give six entries, three of them the main project.
                for (int n = k == 0 ? 3 : 1; n > 0; --n)
                    choices.push_back(nr);
            }
            // Starting at -1 never matches a stretch start, so the first stretch of a day may take
            // any project.
            int previous = 0, previousEnd = -1;
            for (const auto& [von, bis] : dayStretches(w, rng)) {
                // Adjoining stretches are on different projects, otherwise they would be one.
                std::vector<int> candidates = choices;
                // std::erase removes every copy of the previous project, including the main
                // project's three.
                if (von == previousEnd) std::erase(candidates, previous);
                const int project = candidates[rng.bounded(int(candidates.size()))];
                insert.set("usr", numbers[i])
                    .set("proj", project)
                    .set("status", rng.bounded(100) < 8 ? 2 : 1)
                    .set("datum", day)
                    .set("von", timeOf(von))
                    .set("bis", timeOf(bis))
                    .set("text", rng.bounded(100) < 12
                                     ? db::Value(kNotes[rng.bounded(int(std::size(kNotes)))])
                                     : db::Value());
                insert.execute();
                previous = project;
                previousEnd = bis;
            }
            // Days run forward, so the value left at the end is the project of the user's last
            // booked stretch.
            lastProject[i] = previous;
        }
    }
    // This sets each user's current project to the one booked last.
    Statement current(tr, QStringLiteral("update USERS set USER_PROJ = :proj where USER_NR = :nr"));
    for (size_t i = 0; i < users.size(); ++i) {
        if (!lastProject[i]) continue;
        current.set("proj", lastProject[i]).set("nr", numbers[i]);
        current.execute();
    }
}

void writeContacts(Transaction& tr, const std::vector<int>& n) {
    // Indexes into the user list: viewer, colleague.
    const std::pair<int, int> contacts[] = {{3, 4}, {3, 5}, {3, 6}, {3, 7},   {4, 3},  {4, 5},
                                            {7, 8}, {7, 9}, {7, 1}, {10, 11}, {10, 2}, {9, 8}};
    Statement insert(tr, QStringLiteral("insert into SHOWUSERS (SHOWUSERS_USER_NR, SHOWUSERS_USER_SHOW) "
                                        "values (:nr, :show)"));
    for (const auto& [viewer, colleague] : contacts) {
        insert.set("nr", n[viewer]).set("show", n[colleague]);
        insert.execute();
    }
}

void writeMessages(Transaction& tr, const std::vector<int>& n, const QDate& today) {
    struct Message {
        int to, from, daysAgo;
        QTime at;
        bool read;
        const char* text;
    };
    const char* const meeting =
        "Liebe Kolleginnen und Kollegen,\r\n\r\nam Freitag um 14:00 Uhr treffen wir uns zur "
        "Quartalsbesprechung im großen Besprechungsraum.\r\n\r\nViele Grüße\r\nMarkus Weber";
    std::vector<Message> messages;
    // The meeting notice goes from user 1 to every user from index 2 on, nine days ago. Only user
    // 3 has it unread.
    for (int to = 2; to < int(n.size()); ++to)
        messages.push_back({to, 1, 9, QTime(8, 47, 12), to != 3, meeting});
    messages.insert(
        messages.end(),
        {
            {3, 7, 2, QTime(10, 15, 3), true,
             "Hallo Anna,\r\nFrau Lindner bittet um Rückruf wegen der Schnittstelle zur "
             "Warenwirtschaft.\r\nGruß Katrin"},
            {7, 3, 2, QTime(11, 2, 41), true,
             "Hallo Katrin,\r\nhabe mit Frau Lindner telefoniert, die Lieferung geht am Montag "
             "raus.\r\nAnna"},
            {3, 4, 1, QTime(9, 31, 55), false,
             "Moin Anna,\r\nkannst du dir heute noch meinen Merge-Request für den Warenkorb "
             "ansehen?\r\nDanke, Jonas"},
            {3, 2, 1, QTime(15, 8, 20), false,
             "Hallo Frau Becker,\r\ndie Schulung \"Barrierefreie Webshops\" ist genehmigt.\r\n\r\n"
             "Viele Grüße\r\nSabine Schneider"},
            {10, 1, 5, QTime(13, 44, 0), true,
             "Hallo Petra,\r\nbitte die Rechnungen für Falkenau bis Monatsende "
             "stellen.\r\nMarkus"},
            {5, 6, 3, QTime(16, 20, 9), false,
             "Hi Tobias,\r\ndie Wartungsanfrage aus Falkenau habe ich dir ins Ticket "
             "geschrieben.\r\nLena"},
        });
    Statement insert(
        tr, QStringLiteral("insert into MAILS (MAILS_USER_NR, MAILS_ABSENDER, MAILS_TIMESTAMP, MAILS_BLOB, "
                           "MAILS_GELESEN) values (:to, :from, :ts, :text, :read)"));
    for (const Message& m : messages) {
        insert.set("to", n[m.to])
            .set("from", n[m.from])
            .set("ts", QDateTime(today.addDays(-m.daysAgo), m.at))
            .set("text", m.text)
            .set("read", m.read ? "Y" : "N");
        insert.execute();
    }
}

void writeTodos(Transaction& tr, const std::vector<int>& n, const QDate& today) {
    struct Todo {
        int user; // -1: nobody chosen
        int by, dueInDays;
        QTime dueAt;
        const char* what;
        const char* doneNote; // nullptr while open
    };
    const Todo todos[] = {
        {3, 1, 2, QTime(16, 0), "Release-Notizen für den Lindner-Webshop schreiben", nullptr},
        {3, 3, 5, QTime(12, 0),
         "Testdaten für das Zählerportal aufbereiten\r\nmit Kundennummern aus Falkenau", nullptr},
        {3, 7, -1, QTime(10, 0), "Rückruf Frau Lindner wegen Schnittstelle", nullptr},
        {5, 4, -10, QTime(17, 0), "Konzept Datensicherung prüfen",
         "Erledigt, Konzept liegt im Projektordner."},
        {10, 2, 14, QTime(12, 0), "Urlaubsplanung zweites Halbjahr zusammenstellen", nullptr},
        {-1, 1, 30, QTime(9, 0), "Betriebsausflug planen", nullptr},
        {8, 7, 3, QTime(11, 30), "Präsentation für Brauerei Hofmeister vorbereiten", nullptr},
    };
    Statement todo(
        tr, QStringLiteral("insert into TODO (TODO_WAS, TODO_USER, TODO_BIS_DAT, TODO_BIS_ZEIT, "
                           "TODO_EINGESTELLT_VON, TODO_ERLEDIGT, TODO_ERL_NOTE) values (:was, :usr, :dat, "
                           ":zeit, :von, :erledigt, :note)"));
    for (const Todo& t : todos) {
        todo.set("was", t.what)
            .set("usr", t.user < 0 ? 0 : n[t.user])
            .set("dat", today.addDays(t.dueInDays))
            .set("zeit", t.dueAt)
            .set("von", n[t.by])
            .set("erledigt", t.doneNote ? "Y" : "N")
            .set("note", t.doneNote ? t.doneNote : "");
        todo.execute();
    }

    struct ProjectTodo {
        // project is a PROJ_NR from demoProjects; by is a user index mapped through n.
        int project, by, dueInDays;
        const char* what;
        const char* doneNote;
    };
    const ProjectTodo projectTodos[] = {
        {4, 1, 7, "Abnahmetermin mit der Lindner AG vereinbaren", nullptr},
        {7, 7, 10, "Lastenheft Version 2 einarbeiten", nullptr},
        {9, 5, -5, "Etikettendrucker beim Kunden testen", "Test erfolgreich, Protokoll abgelegt."},
        {14, 2, 20, "Standplan bestätigen und Prospekte nachbestellen", nullptr},
        {10, 6, 4, "Erinnerungsfunktion mit Dr. Ebert abstimmen", nullptr},
    };
    Statement prtodo(tr,
                     QStringLiteral("insert into PROJEKTTODO (PRTODO_WAS, PRTODO_PROJEKT, PRTODO_BIS_DAT, "
                                    "PRTODO_EINGESTELLT_VON, PRTODO_ERLEDIGT, PRTODO_ERL_NOTE) values (:was, "
                                    ":proj, :dat, :von, :erledigt, :note)"));
    for (const ProjectTodo& t : projectTodos) {
        prtodo.set("was", t.what)
            .set("proj", t.project)
            .set("dat", today.addDays(t.dueInDays))
            .set("von", n[t.by])
            .set("erledigt", t.doneNote ? "Y" : "N")
            .set("note", t.doneNote ? t.doneNote : "");
        prtodo.execute();
    }
}

// --- The team calendar: a believable week around today ---

// The current week's appointments of several users, a weekly meeting with this week's occurrence
// moved to Tuesday, and an all-day trade fair. Users by list index: mweber 1, sschneider 2,
// anna 3, jfischer 4, tmeyer 5.
void writeCalendar(Transaction& tr, const std::vector<int>& n, const QDate& today) {
    using namespace hx::calendar;
    Statement insert(tr,
                     QStringLiteral("INSERT INTO SCHEDULE (ID, PARENTID, EVENTTYPE, \"START\", FINISH, "
                                    "CAPTION, RECURRENCEINDEX, RECURRENCEINFO, RESOURCEID, LOCATION, "
                                    "LABELCOLOR, REMINDERRESOURCES, OPTIONS, \"MESSAGE\", STATE, "
                                    "OBJ_VERSION) VALUES (:id, :parent, :type, :start, :finish, :caption, "
                                    ":rindex, :rinfo, :res, :loc, :label, '', :options, :msg, :state, 1)"));
    // This is the Monday of today's week. On a Sunday (dayOfWeek 7) it lies six days back.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    struct Entry {
        int day; // from Monday
        QTime from, to;
        const char* caption;
        const char* location;
        ResourceIds resources;
        // These defaults make a single, enabled, busy appointment. Only the series, its changed
        // occurrence and the fair override them.
        int options = EnabledOption;
        int state = int(AppointmentState::Busy);
        EventType type = EventType::Plain;
        std::optional<RecurrenceInfo> recurrence = std::nullopt;
        std::optional<int> parent = std::nullopt;
        std::optional<int> index = std::nullopt;
    };
    // days matters only for all-day entries: the end lies days days after the start at midnight.
    // The fair, with 2, runs from Wednesday 0:00 to Friday 0:00.
    auto write = [&](const Entry& e, int days = 0) {
        // The id comes from the generator named GEN_SCHUDLE_ID, spelled as it stands.
        const int id = nextId(tr, QStringLiteral("GEN_SCHUDLE_ID"));
        const QDate day = monday.addDays(e.day);
        const bool allDay = e.options & AllDayOption;
        insert.set("id", id)
            .set("parent", e.parent ? db::Value(*e.parent) : db::Value())
            .set("type", int(e.type))
            .set("start", QDateTime(day, allDay ? QTime(0, 0) : e.from))
            .set("finish", allDay ? QDateTime(day.addDays(days), QTime(0, 0)) : QDateTime(day, e.to))
            .set("caption", QString::fromUtf8(e.caption))
            .set("rindex", e.index ? db::Value(*e.index) : db::Value())
            .set("rinfo", EncodeHex(e.recurrence ? EncodeRecurrenceInfo(*e.recurrence) : QByteArray()))
            .set("res", EncodeHex(EncodeResourceIds(e.resources)))
            .set("loc", QString::fromUtf8(e.location))
            .set("label", NoLabelColor)
            .set("options", e.options)
            .set("msg", QString())
            .set("state", e.state);
        insert.execute();
        return id;
    };
    const int mweber = n[1], sschneider = n[2], anna = n[3], jfischer = n[4], tmeyer = n[5];
    const ResourceIds team = {mweber, sschneider, anna, jfischer, tmeyer};

    // the Monday meeting since three weeks; this week's (the fourth, index 3) moved to Tuesday
    RecurrenceInfo weekly;
    weekly.kind = RecurrenceKind::Weekly;
    weekly.dayType = DayType::Day;
    weekly.weekDays = MondayBit;
    // The series begins three Mondays ago, so this Monday's occurrence is its fourth, index 3.
    weekly.startDate = monday.addDays(-21);
    const int series = write({-21, QTime(9, 0), QTime(9, 30), "Wochenbesprechung", "Besprechungsraum", team,
                              EnabledOption, int(AppointmentState::Busy), EventType::Series, weekly});
    // A Changed entry points to its series through parent and names the occurrence it replaces by
    // index. Here it moves the fourth meeting to Tuesday at 10:00.
    write({1, QTime(10, 0), QTime(10, 30), "Wochenbesprechung (verschoben)", "Besprechungsraum", team,
           EnabledOption, int(AppointmentState::Busy), EventType::Changed, std::nullopt, series, 3});

    const Entry single[] = {
        {0, QTime(13, 30), QTime(15, 0), "Kundentermin Müller GmbH", "Müller GmbH, Köln", {mweber}},
        {1, QTime(8, 30), QTime(10, 0), "Angebot Stadtwerke abstimmen", "Büro Sabine", {sschneider, anna}},
        {1, QTime(14, 0), QTime(16, 0), "Schulung Projektsteuerung", "Schulungsraum", {jfischer, tmeyer}},
        {2,
         QTime(10, 0),
         QTime(11, 0),
         "Bewerbungsgespräch Vertrieb",
         "Besprechungsraum",
         {sschneider, mweber}},
        {2, QTime(15, 0), QTime(15, 45), "Rückruf Kanzlei Hartmann", "", {anna}},
        {3, QTime(7, 45), QTime(8, 30), "Zahnarzt", "", {PrivateResourceOf(anna)}},
        {3, QTime(11, 0), QTime(12, 30), "Review Release 2.3", "Besprechungsraum", {anna, jfischer, tmeyer}},
        {4, QTime(9, 0), QTime(10, 0), "Abnahme Webshop", "Kunde vor Ort", {tmeyer}},
        {4,
         QTime(13, 0),
         QTime(14, 0),
         "Monatsabschluss vorbereiten",
         "",
         {sschneider},
         EnabledOption,
         int(AppointmentState::Tentative)},
    };
    // Each single entry takes the default days of 0, so it starts and ends on its own day.
    for (const Entry& e : single)
        write(e);
    // two days at the trade fair
    write({2,
           {},
           {},
           "Messe Hannover",
           "Hannover",
           {mweber},
           EnabledOption | AllDayOption,
           int(AppointmentState::OutOfOffice)},
          2);
}

} // namespace

void CreateDemoData(db::Attachment& database, const QDate& today) {
    // Every writer runs in this one transaction, named "Demo".
    Transaction tr(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Demo"));
    // runOperation runs the lambda with this transaction. The Failure passed with it carries the
    // error text shown when creating the demo data fails.
    runOperation(tr,
                 Failure::raise(QStringLiteral("Fehler(), Demodaten konnten nicht angelegt werden!\r\n\r\n")),
                 [&] {
                     const std::vector<DemoProject> projects = demoProjects();
                     const std::vector<DemoUser> users = demoUsers();
                     // The company row, groups and projects come first. Users need group numbers,
                     // and bookings and assignments need project numbers.
                     writeCompany(tr);
                     const std::vector<int> groups = writeGroups(tr);
                     writeProjects(tr, projects);
                     // The returned user numbers follow the demoUsers order. Every later writer
                     // maps its user indexes through this vector.
                     const std::vector<int> numbers = writeUsers(tr, users, groups);
                     writeBookings(tr, users, numbers, projects, today);
                     writeContacts(tr, numbers);
                     writeMessages(tr, numbers, today);
                     writeTodos(tr, numbers, today);
                     writeCalendar(tr, numbers, today);
                 });
}

} // namespace hx::tools
