/*
 * Loads the single KONF configuration row into a KonfRecord, checks an edited record, and writes
 * it back. LoadConfiguration fills current_ and, through ReadValues, remembers the values of the
 * columns the save writes. SaveConfiguration normalises a copy of current_ and runs Refusal on it.
 * It then issues one update whose condition compares those remembered values, so a row changed by
 * someone else meanwhile is left alone and reloaded instead. After a successful update the row is
 * read again, so the next save compares with what was just written; every load and save runs on
 * the transaction fixed at construction.
 */
#include "Configuration.h"

#include "Funktionen.h"
#include "Messages.h"
#include "Operation.h"
#include "WorkTimes.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace hx::admin::configuration {

namespace {

const QString kLockedText = QStringLiteral("(Fehler 914) Konfiguration ist gesperrt!");
const QString kSaveFailed = QStringLiteral("(Fehler 915) Konfiguration kann nicht gespeichert werden!");
// Returned by Refusal when two used pause-stage thresholds are out of order.
const QString kThresholds = QStringLiteral("Bitte die Zeiten aufsteigend eingeben !");
// Column infixes for Monday to Sunday, in the order of KonfRecord's seven-element arrays;
// kDayCaptions at the same index names the day in refusal messages.
const char* const kDays[] = {"MO", "DI", "MI", "DO", "FR", "SA", "SO"};
const char* const kDayCaptions[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};

// Fills the day into a column pattern, e.g. "KONF_USER_AZ_%1_VON" with "MO" gives
// KONF_USER_AZ_MO_VON.
QString column(const char* pattern, const char* day) {
    return QString::fromLatin1(pattern).arg(QLatin1String(day));
}

// NULL reads as 0; any other value is taken as a double and rounded to the nearest integer with
// halves away from zero, so 7.5 gives 8 and 2.4 gives 2.
int wholeNumber(const db::Value& value) {
    return value.isNull() ? 0 : int(std::lround(value.toDouble()));
}

// NULL reads as 0.00; other values are brought to two decimal places, so all hour values carry the
// same scale.
db::Decimal amount(const db::Value& value) {
    return value.isNull() ? db::Decimal(0, 2) : value.toDecimal().rescaled(2);
}

// Inclusive range test: within(999, 0, 999) is true, within(-1, 0, 999) is false.
bool within(int value, int low, int high) {
    return value >= low && value <= high;
}

// The columns of KONF that SaveConfiguration writes.
QStringList writtenColumns() {
    // Twelve company columns, three per-day columns for each of seven days and thirty single
    // columns, 63 in all. The list must name exactly the columns the update in SaveConfiguration
    // sets, because the values kept for them feed that update's condition.
    QStringList columns;
    for (const CompanyField& field : kCompanyColumns)
        columns << QLatin1String(field.column);
    for (const char* pattern : {"KONF_USER_AZ_%1_VON", "KONF_USER_AZ_%1_BIS", "KONF_USER_PAUSE_%1"})
        for (const char* day : kDays)
            columns << column(pattern, day);
    for (const char* name : {"KONF_USER_CHANGE_DAYS",
                             "KONF_USER_PROJ_ASK_TIME",
                             "KONF_PROJ_TIME_MONTH",
                             "KONF_PROJ_TIME_ALL",
                             "KONF_PROJ_TIME_TAG",
                             "KONF_PROJ_TIME_WOCHE",
                             "KONF_PROJ_SUB_PROJ",
                             "KONF_OTHER_LANGUAGE",
                             "KONF_SINGLEUSER",
                             "KONF_L_SHOW_TAGESZEIT",
                             "KONF_L_USER_AUTOANMELDUNG",
                             "KONF_USER_AUTOPAUSE",
                             "KONF_USER_AUTOP1_AB",
                             "KONF_USER_AUTOP2_AB",
                             "KONF_USER_AUTOP3_AB",
                             "KONF_USER_AUTOP1",
                             "KONF_USER_AUTOP2",
                             "KONF_USER_AUTOP3",
                             "KONF_USER_AUTOPFR",
                             "KONF_USER_AUTOPFRM",
                             "KONF_USER_PERSKOSTEN",
                             "KONF_PROJ_ZEITSUM",
                             "KONF_PROJ_PREIS",
                             "KONF_PROJ_SUMGES",
                             "KONF_FAX",
                             "KONF_FAX_DIR",
                             "KONF_FAX_TIMER",
                             "KONF_TERMINZEIT",
                             "KONF_REMINDER",
                             "KONF_TERMINDEFFREI"})
        columns << QLatin1String(name);
    return columns;
}

} // namespace

// Only references are kept, so the session must outlive this object; every load and save runs on
// this one transaction.
Configuration::Configuration(AdminSession& session)
    : session_(session), transaction_(session.DM1.IBTransaction1) {}

// Case and surrounding blanks are ignored: "EN", " Englisch " and "english" give "en", while an
// empty or unknown text gives "de". The result is therefore always one of the two codes Refusal
// accepts.
QString Configuration::LanguageCode(const QString& stored) {
    const QString s = stored.trimmed().toLower();
    return s == QStringLiteral("en") || s.startsWith(QStringLiteral("engl")) ? QStringLiteral("en")
                                                                             : QStringLiteral("de");
}

bool Configuration::LoadConfiguration() {
    // Cleared first so a failed load never leaves the flag from an earlier save set;
    // SaveConfiguration sets it again after calling this.
    changedElsewhere_ = false;
    // Reads into locals so current_ and read_ stay untouched when the operation fails; both are
    // replaced only at the end, when ok is true.
    KonfRecord r;
    ReadValues read;
    const bool ok = runOperation(transaction_, Failure::report(kLockedText), [&] {
        db::Statement q(transaction_, QStringLiteral("select * from KONF where KONF_A_INDEX = 1"));
        // An absent row ends the operation with a client error, so it is reported like any other
        // read failure and the method returns false.
        if (!q.open()) db::throwClientError(db::kClientNoRow, QStringLiteral("Konfigurationszeile fehlt"));
        auto text = [&](const char* name) { return q.field(QLatin1String(name)).toString(); };
        auto number = [&](const char* name) { return wholeNumber(q.field(QLatin1String(name))); };
        auto flag = [&](const char* name) { return YNToBool(q.field(QLatin1String(name))); };
        // Company fields are read in kCompanyColumns order, which is the index order of
        // KonfRecord::company.
        for (std::size_t i = 0; i < kCompanyColumns.size(); ++i)
            r.company[i] = text(kCompanyColumns[i].column);
        // An empty country is stored as two spaces by SaveConfiguration, so trimming here turns it
        // back into an empty text.
        r.company[kCountryField] = r.company[kCountryField].trimmed();
        // Per-day columns are built from kDays; d runs from 0 (Monday) to 6 (Sunday), matching
        // workFrom, workTo and pause.
        for (int d = 0; d < 7; ++d) {
            r.workFrom[std::size_t(d)] = WorkTimeText(q.field(column("KONF_USER_AZ_%1_VON", kDays[d])));
            r.workTo[std::size_t(d)] = WorkTimeText(q.field(column("KONF_USER_AZ_%1_BIS", kDays[d])));
            r.pause[std::size_t(d)] = wholeNumber(q.field(column("KONF_USER_PAUSE_%1", kDays[d])));
        }
        r.projAskTime = number("KONF_USER_PROJ_ASK_TIME");
        r.changeDays = number("KONF_USER_CHANGE_DAYS");
        r.autoLogin = flag("KONF_L_USER_AUTOANMELDUNG");
        r.personnelCosts = flag("KONF_USER_PERSKOSTEN");
        r.autoPause = flag("KONF_USER_AUTOPAUSE");
        // Stage s+1 maps to the columns numbered 1 for s = 0, up to those numbered 3 for s = 2.
        for (int s = 0; s < 3; ++s) {
            r.pauseFromHours[std::size_t(s)] =
                amount(q.field(QStringLiteral("KONF_USER_AUTOP%1_AB").arg(s + 1)));
            r.pauseMinutes[std::size_t(s)] =
                wholeNumber(q.field(QStringLiteral("KONF_USER_AUTOP%1").arg(s + 1)));
        }
        r.fridayPause = flag("KONF_USER_AUTOPFR");
        r.fridayMinutes = number("KONF_USER_AUTOPFRM");
        r.projectPrices = flag("KONF_PROJ_PREIS");
        r.exportTotal = flag("KONF_PROJ_SUMGES");
        r.hoursPerDay = amount(q.field(QStringLiteral("KONF_PROJ_TIME_TAG")));
        r.hoursPerWeek = amount(q.field(QStringLiteral("KONF_PROJ_TIME_WOCHE")));
        r.sumTimes = flag("KONF_PROJ_ZEITSUM");
        r.subProjects = flag("KONF_PROJ_SUB_PROJ");
        r.plannedMonth = number("KONF_PROJ_TIME_MONTH");
        r.plannedAll = number("KONF_PROJ_TIME_ALL");
        r.language = LanguageCode(text("KONF_OTHER_LANGUAGE"));
        r.singleUser = flag("KONF_SINGLEUSER");
        r.showDayTime = flag("KONF_L_SHOW_TAGESZEIT");
        r.fax = flag("KONF_FAX");
        r.faxFolder = text("KONF_FAX_DIR");
        // Stored values below the minimum are raised to it, including NULL read as 0: 0 becomes 60
        // seconds, so a freshly loaded record passes Refusal's interval check.
        r.faxSeconds = std::max(number("KONF_FAX_TIMER"), KonfRecord::kFaxSecondsMin);
        r.reminder = flag("KONF_REMINDER");
        // Same clamp for the appointment duration: a stored 5 becomes 10 minutes.
        r.appointmentMinutes = std::max(number("KONF_TERMINZEIT"), KonfRecord::kAppointmentMinutesMin);
        r.appointmentFree = flag("KONF_TERMINDEFFREI");
        // Keeps the read values of exactly the columns the save writes; SaveConfiguration binds
        // them into its update condition.
        read.keep(q, writtenColumns());
        q.close();
    });
    // Only a complete read replaces the record and the remembered values, and it replaces both
    // together, so they always describe the same row state.
    if (ok) {
        current_ = r;
        read_ = std::move(read);
    }
    return ok;
}

// Checks run in a fixed order and the first failing one supplies the message. Example: with stages
// 6.00, 0.00, 4.50, stages 1 and 3 are compared, 6.00 > 4.50, and the threshold message is
// returned. The order 0.00, 9.00, 6.00 is refused as well, while 6.00, 0.00, 9.00 passes because
// the zero stage is skipped.
QString Configuration::Refusal(const KonfRecord& r) {
    // Thresholds of the pause stages rise; a stage of 0 hours is unused.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            const db::Decimal& earlier = r.pauseFromHours[std::size_t(a)];
            const db::Decimal& later = r.pauseFromHours[std::size_t(b)];
            if (earlier.units() != 0 && later.units() != 0 && earlier > later) return kThresholds;
        }
    // Each threshold, used or not, must lie between 0 and kNumberMax (999) hours.
    for (const db::Decimal& hours : r.pauseFromHours)
        if (hours < db::Decimal(0, 0) || hours > db::Decimal(kNumberMax, 0))
            return QStringLiteral("Die Stunden des Pausenabzugs müssen zwischen 0 und %1 liegen!")
                .arg(kNumberMax);
    // Each time text must parse, and the message offers emptying the field instead. The parsed
    // value is discarded here and parsed again in SaveConfiguration.
    for (int d = 0; d < 7; ++d) {
        db::Value ignored;
        for (const auto& [times, caption] :
             {std::pair(&r.workFrom, "Arbeitsbeginn"), std::pair(&r.workTo, "Arbeitsende")})
            if (!ParseWorkTime((*times)[std::size_t(d)], ignored))
                return QStringLiteral(
                           "Ungültige Uhrzeit bei %1 %2! Bitte hh:mm eingeben oder das Feld leeren.")
                    .arg(QLatin1String(caption), QLatin1String(kDayCaptions[d]));
        // With both times readable, WorkDayRefusal judges the day as a whole from its caption,
        // times and pause minutes; a non-empty answer is returned unchanged.
        const QString day = QLatin1String(kDayCaptions[d]);
        if (const QString refusal = WorkDayRefusal(day, r.workFrom[std::size_t(d)], r.workTo[std::size_t(d)],
                                                   r.pause[std::size_t(d)]);
            !refusal.isEmpty())
            return refusal;
    }
    // Thirteen minute and day values share the 0 to kNumberMax range; plannedMonth and plannedAll
    // are not in this list.
    const int numbers[] = {r.projAskTime,  r.changeDays,      r.pause[0],        r.pause[1],
                           r.pause[2],     r.pause[3],        r.pause[4],        r.pause[5],
                           r.pause[6],     r.pauseMinutes[0], r.pauseMinutes[1], r.pauseMinutes[2],
                           r.fridayMinutes};
    for (int n : numbers)
        if (!within(n, 0, kNumberMax))
            return QStringLiteral("Die Minuten und Tage müssen zwischen 0 und %1 liegen!").arg(kNumberMax);
    // Hours per day and per week may range from 0 to kPlannedMax (99999).
    const db::Decimal hoursMax(kPlannedMax, 0);
    if (r.hoursPerDay < db::Decimal(0, 0) || r.hoursPerDay > hoursMax || r.hoursPerWeek < db::Decimal(0, 0) ||
        r.hoursPerWeek > hoursMax)
        return QStringLiteral("Die Stunden pro Tag und pro Woche müssen zwischen 0 und %1 liegen!")
            .arg(kPlannedMax);
    // Prices per day and per week are divided by these hours.
    if (r.projectPrices && (r.hoursPerDay.units() <= 0 || r.hoursPerWeek.units() <= 0))
        return QStringLiteral("Für Projekte mit Preisen müssen \"Stunden pro Tag\" und \"Stunden pro Woche\" "
                              "größer als 0 sein!");
    // The country is matched untrimmed. SaveConfiguration trims and uppercases it before calling,
    // so " de" becomes "DE" and passes there, while a direct call with "de" is refused; a blank
    // country is allowed.
    const QString& country = r.company[kCountryField];
    static const QRegularExpression letters(QStringLiteral("^[A-Z]{2}$"));
    if (!country.trimmed().isEmpty() && !letters.match(country).hasMatch())
        return QStringLiteral("Das Land bitte mit zwei Buchstaben angeben!");
    // Lengths are counted with db::characterCount against the widths in kCompanyColumns, e.g. a
    // 41-character first name line exceeds its 40.
    for (std::size_t i = 0; i < kCompanyColumns.size(); ++i)
        if (db::characterCount(r.company[i]) > kCompanyColumns[i].length)
            return QStringLiteral("Ein Feld der Firmendaten ist zu lang (höchstens %1 Zeichen)!")
                .arg(kCompanyColumns[i].length);
    // A folder is required only while fax display is on, but any folder given is checked. It must
    // have at most kFaxFolderLength characters, be absolute, and not be an existing non-directory;
    // a path that does not exist yet passes.
    const QString folder = r.faxFolder.trimmed();
    if (r.fax && folder.isEmpty()) return QStringLiteral("Bitte das Verzeichnis für den Faxempfang angeben!");
    if (!folder.isEmpty()) {
        const QFileInfo info(folder);
        if (db::characterCount(folder) > kFaxFolderLength || !QDir::isAbsolutePath(folder) ||
            (info.exists() && !info.isDir()))
            return QStringLiteral(
                "Das Fax-Verzeichnis muss der vollständige Pfad eines Verzeichnisses sein!");
    }
    // These minimum checks repeat LoadConfiguration's clamps for values edited after loading.
    if (r.faxSeconds < KonfRecord::kFaxSecondsMin)
        return QStringLiteral("Das Fax-Intervall muss mindestens %1 Sekunden betragen!")
            .arg(KonfRecord::kFaxSecondsMin);
    if (r.appointmentMinutes < KonfRecord::kAppointmentMinutesMin)
        return QStringLiteral("Die Standarddauer für Termine muss mindestens %1 Minuten betragen!")
            .arg(KonfRecord::kAppointmentMinutesMin);
    // Only the two codes that LanguageCode produces are accepted.
    if (r.language != QStringLiteral("de") && r.language != QStringLiteral("en"))
        return QStringLiteral("Bitte eine Sprache wählen!");
    // An empty result means the record may be stored.
    return {};
}

bool Configuration::SaveConfiguration() {
    // Reset before anything can fail, so the flag reflects only the outcome of this call.
    changedElsewhere_ = false;
    // Without the right nothing is checked or written, and current_ stays as it is.
    if (!session_.requireMasterDataRight()) return false;
    // Normalisation works on a copy, so a refused or failed save leaves current_ exactly as the
    // caller set it.
    KonfRecord r = current_;
    // Without the automatic pause no stage is stored.
    if (!r.autoPause) {
        // With the switch off, every stage value is stored as zero, whatever the record held.
        r.pauseFromHours.fill(db::Decimal(0, 2));
        r.pauseMinutes.fill(0);
        r.fridayPause = false;
        r.fridayMinutes = 0;
    }
    // E.g. " de" is stored as "DE"; Refusal then sees the normalised text.
    r.company[kCountryField] = r.company[kCountryField].trimmed().toUpper();
    r.faxFolder = r.faxFolder.trimmed();
    if (const QString refusal = Refusal(r); !refusal.isEmpty()) {
        Messages::warn(refusal);
        return false;
    }
    // Both are filled inside the operation and read after it; saved true with changed false means
    // the update matched no row.
    bool changed = false;
    ReadValues written;
    const bool saved = runOperation(transaction_, Failure::reportWithCause(kSaveFailed), [&] {
        // Only the row as it was read: another administrator's change is never undone.
        db::Statement u(transaction_,
                        QStringLiteral("update KONF SET\n"
                                       "KONF_A_FIRMA_NAME1 = :var0,\n"
                                       "KONF_A_FIRMA_NAME2 = :var1,\n"
                                       "KONF_A_FIRMA_STRASSE = :var2,\n"
                                       "KONF_A_FIRMA_LAND = :var3,\n"
                                       "KONF_A_FIRMA_PLZ = :var4,\n"
                                       "KONF_A_FIRMA_ORT = :var5,\n"
                                       "KONF_A_FIRMA_TEL1 = :var6,\n"
                                       "KONF_A_FIRMA_TEL2 = :var7,\n"
                                       "KONF_A_FIRMA_FAX = :var8,\n"
                                       "KONF_A_FIRMA_EMAIL = :var9,\n"
                                       "KONF_A_FIRMA_UST_NR = :var10,\n"
                                       "KONF_A_FIRMA_STEUERNR = :var11,\n"
                                       "KONF_USER_AZ_MO_VON = :KONF_USER_AZ_MO_VON,\n"
                                       "KONF_USER_AZ_MO_BIS = :KONF_USER_AZ_MO_BIS,\n"
                                       "KONF_USER_AZ_DI_VON = :KONF_USER_AZ_DI_VON,\n"
                                       "KONF_USER_AZ_DI_BIS = :KONF_USER_AZ_DI_BIS,\n"
                                       "KONF_USER_AZ_MI_VON = :KONF_USER_AZ_MI_VON,\n"
                                       "KONF_USER_AZ_MI_BIS = :KONF_USER_AZ_MI_BIS,\n"
                                       "KONF_USER_AZ_DO_VON = :KONF_USER_AZ_DO_VON,\n"
                                       "KONF_USER_AZ_DO_BIS = :KONF_USER_AZ_DO_BIS,\n"
                                       "KONF_USER_AZ_FR_VON = :KONF_USER_AZ_FR_VON,\n"
                                       "KONF_USER_AZ_FR_BIS = :KONF_USER_AZ_FR_BIS,\n"
                                       "KONF_USER_AZ_SA_VON = :KONF_USER_AZ_SA_VON,\n"
                                       "KONF_USER_AZ_SA_BIS = :KONF_USER_AZ_SA_BIS,\n"
                                       "KONF_USER_AZ_SO_VON = :KONF_USER_AZ_SO_VON,\n"
                                       "KONF_USER_AZ_SO_BIS = :KONF_USER_AZ_SO_BIS,\n"
                                       "KONF_USER_PAUSE_MO = :KONF_USER_PAUSE_MO,\n"
                                       "KONF_USER_PAUSE_DI = :KONF_USER_PAUSE_DI,\n"
                                       "KONF_USER_PAUSE_MI = :KONF_USER_PAUSE_MI,\n"
                                       "KONF_USER_PAUSE_DO = :KONF_USER_PAUSE_DO,\n"
                                       "KONF_USER_PAUSE_FR = :KONF_USER_PAUSE_FR,\n"
                                       "KONF_USER_PAUSE_SA = :KONF_USER_PAUSE_SA,\n"
                                       "KONF_USER_PAUSE_SO = :KONF_USER_PAUSE_SO,\n"
                                       "KONF_USER_CHANGE_DAYS = :KONF_USER_CHANGE_DAYS,\n"
                                       "KONF_USER_PROJ_ASK_TIME = :KONF_USER_PROJ_ASK_TIME,\n"
                                       "KONF_PROJ_TIME_MONTH = :KONF_PROJ_TIME_MONTH,\n"
                                       "KONF_PROJ_TIME_ALL = :KONF_PROJ_TIME_ALL,\n"
                                       "KONF_PROJ_TIME_TAG = :KONF_PROJ_TIME_TAG,\n"
                                       "KONF_PROJ_TIME_WOCHE = :KONF_PROJ_TIME_WOCHE,\n"
                                       "KONF_PROJ_SUB_PROJ = :KONF_PROJ_SUB_PROJ,\n"
                                       "KONF_OTHER_LANGUAGE = :KONF_OTHER_LANGUAGE,\n"
                                       "KONF_SINGLEUSER = :KONF_SINGLEUSER,\n"
                                       "KONF_L_SHOW_TAGESZEIT = :KONF_L_SHOW_TAGESZEIT,\n"
                                       "KONF_L_USER_AUTOANMELDUNG = :KONF_L_USER_AUTOANMELDUNG,\n"
                                       "KONF_USER_AUTOPAUSE = :KONF_USER_AUTOPAUSE,\n"
                                       "KONF_USER_AUTOP1_AB = :KONF_USER_AUTOP1_AB,\n"
                                       "KONF_USER_AUTOP2_AB = :KONF_USER_AUTOP2_AB,\n"
                                       "KONF_USER_AUTOP3_AB = :KONF_USER_AUTOP3_AB,\n"
                                       "KONF_USER_AUTOP1 = :KONF_USER_AUTOP1,\n"
                                       "KONF_USER_AUTOP2 = :KONF_USER_AUTOP2,\n"
                                       "KONF_USER_AUTOP3 = :KONF_USER_AUTOP3,\n"
                                       "KONF_USER_AUTOPFR = :KONF_USER_AUTOPFR,\n"
                                       "KONF_USER_AUTOPFRM = :KONF_USER_AUTOPFRM,\n"
                                       "KONF_USER_PERSKOSTEN = :KONF_USER_PERSKOSTEN,\n"
                                       "KONF_PROJ_ZEITSUM = :KONF_PROJ_ZEITSUM,\n"
                                       "KONF_PROJ_PREIS = :KONF_PROJ_PREIS,\n"
                                       "KONF_PROJ_SUMGES = :KONF_PROJ_SUMGES,\n"
                                       "KONF_FAX = :KONF_FAX,\n"
                                       "KONF_FAX_DIR = :KONF_FAX_DIR,\n"
                                       "KONF_FAX_TIMER = :KONF_FAX_TIMER,\n"
                                       "KONF_TERMINZEIT = :KONF_TERMINZEIT,\n"
                                       "KONF_REMINDER = :KONF_REMINDER,\n"
                                       "KONF_TERMINDEFFREI = :KONF_TERMINDEFFREI\n"
                                       "WHERE KONF_A_INDEX = 1") +
                            read_.condition(QStringLiteral("READ_"), [](const QString& column) {
                                // Maps a column to its parameter name in the SET list. Company
                                // columns appear there as var0 to var11 in kCompanyColumns order;
                                // every other column is named after itself.
                                for (std::size_t i = 0; i < kCompanyColumns.size(); ++i)
                                    if (column == QLatin1String(kCompanyColumns[i].column))
                                        return QStringLiteral("var%1").arg(i);
                                return column;
                            }));
        // The company values are set by index i, which is also the order of var0 to var11 at the
        // head of the statement. An empty country is written as two spaces, which
        // LoadConfiguration trims back to empty.
        for (std::size_t i = 0; i < r.company.size(); ++i)
            u.set(int(i), i == std::size_t(kCountryField) && r.company[i].isEmpty() ? QStringLiteral("  ")
                                                                                    : r.company[i]);
        // Refusal has already accepted every time text, so the parse results are not checked here;
        // the parsed value, not the text, is bound.
        for (int d = 0; d < 7; ++d) {
            db::Value from, to;
            ParseWorkTime(r.workFrom[std::size_t(d)], from);
            ParseWorkTime(r.workTo[std::size_t(d)], to);
            u.set(column("KONF_USER_AZ_%1_VON", kDays[d]), from);
            u.set(column("KONF_USER_AZ_%1_BIS", kDays[d]), to);
            u.set(column("KONF_USER_PAUSE_%1", kDays[d]), r.pause[std::size_t(d)]);
        }
        // Booleans are stored as BoolToYN renders them and read back with YNToBool in
        // LoadConfiguration.
        auto yn = [](bool on) { return BoolToYN(on); };
        u.set(QStringLiteral("KONF_USER_CHANGE_DAYS"), r.changeDays)
            .set(QStringLiteral("KONF_USER_PROJ_ASK_TIME"), r.projAskTime)
            .set(QStringLiteral("KONF_PROJ_TIME_MONTH"), r.plannedMonth)
            .set(QStringLiteral("KONF_PROJ_TIME_ALL"), r.plannedAll)
            .set(QStringLiteral("KONF_PROJ_TIME_TAG"), r.hoursPerDay)
            .set(QStringLiteral("KONF_PROJ_TIME_WOCHE"), r.hoursPerWeek)
            .set(QStringLiteral("KONF_PROJ_SUB_PROJ"), yn(r.subProjects))
            .set(QStringLiteral("KONF_OTHER_LANGUAGE"), r.language)
            .set(QStringLiteral("KONF_SINGLEUSER"), yn(r.singleUser))
            .set(QStringLiteral("KONF_L_SHOW_TAGESZEIT"), yn(r.showDayTime))
            .set(QStringLiteral("KONF_L_USER_AUTOANMELDUNG"), yn(r.autoLogin))
            .set(QStringLiteral("KONF_USER_AUTOPAUSE"), yn(r.autoPause));
        // Stage minutes are bound as decimals with no places; the thresholds keep their two
        // places.
        for (int s = 0; s < 3; ++s) {
            u.set(QStringLiteral("KONF_USER_AUTOP%1_AB").arg(s + 1), r.pauseFromHours[std::size_t(s)]);
            u.set(QStringLiteral("KONF_USER_AUTOP%1").arg(s + 1),
                  db::Decimal(r.pauseMinutes[std::size_t(s)], 0));
        }
        u.set(QStringLiteral("KONF_USER_AUTOPFR"), yn(r.fridayPause))
            .set(QStringLiteral("KONF_USER_AUTOPFRM"), db::Decimal(r.fridayMinutes, 0))
            .set(QStringLiteral("KONF_USER_PERSKOSTEN"), yn(r.personnelCosts))
            .set(QStringLiteral("KONF_PROJ_ZEITSUM"), yn(r.sumTimes))
            .set(QStringLiteral("KONF_PROJ_PREIS"), yn(r.projectPrices))
            .set(QStringLiteral("KONF_PROJ_SUMGES"), yn(r.exportTotal))
            .set(QStringLiteral("KONF_FAX"), yn(r.fax))
            .set(QStringLiteral("KONF_FAX_DIR"), r.faxFolder)
            .set(QStringLiteral("KONF_FAX_TIMER"), r.faxSeconds)
            .set(QStringLiteral("KONF_TERMINZEIT"), r.appointmentMinutes)
            .set(QStringLiteral("KONF_REMINDER"), yn(r.reminder))
            .set(QStringLiteral("KONF_TERMINDEFFREI"), yn(r.appointmentFree));
        // Binds the remembered read values used by the appended condition; this must happen after
        // the statement is built and before execute.
        read_.bind(u);
        u.execute();
        // Exactly one updated row means the row was still as read; zero means the condition no
        // longer matched.
        changed = u.rowsAffected() == 1;
        // When no read values are kept, a zero count is treated as a missing row, and the
        // operation fails with the client error instead of reporting a change elsewhere.
        if (!changed && read_.empty())
            db::throwClientError(db::kClientNoRow, QStringLiteral("Konfigurationszeile fehlt"));
        // A mismatch leaves the operation without an error; it is reported after the operation,
        // below.
        if (!changed) return;
        // The next save compares with what this one wrote.
        db::Statement q(transaction_, QStringLiteral("select * from KONF where KONF_A_INDEX = 1"));
        // If the re-read finds no row, written stays empty and becomes read_ as it is.
        if (q.open()) written.keep(q, writtenColumns());
        q.close();
    });
    if (!saved) return false;
    if (!changed) {
        // The edits just refused are replaced by the row as now stored, provided that load
        // succeeds.
        Messages::warn(ChangedElsewhereText(QStringLiteral("Die Konfiguration wurde")));
        LoadConfiguration();
        // Set after LoadConfiguration because that call clears it.
        changedElsewhere_ = true;
        return false;
    }
    // The normalised copy, with the uppercased country and zeroed stages, becomes current_; the
    // freshly read values become the basis of the next comparison.
    current_ = r;
    read_ = std::move(written);
    // The admin program's own evaluations follow the new switches at once.
    session_.AutoPauseOn = r.autoPause;
    session_.PersonnelCostsOn = r.personnelCosts;
    return true;
}

} // namespace hx::admin::configuration
