#pragma once

#include "AdminSession.h"
#include "ReadValues.h"
#include "db/Value.h"

#include <QString>
#include <array>

namespace hx::admin::configuration {

// The configuration row KONF_A_INDEX = 1 as the window edits it. Times are "hh:mm" texts, empty
// for none (stored as NULL).
struct KonfRecord {
    // KONF_A_FIRMA_NAME1 ... KONF_A_FIRMA_STEUERNR, in the order of kCompanyColumns.
    std::array<QString, 12> company;
    std::array<QString, 7> workFrom, workTo; // Monday to Sunday
    std::array<int, 7> pause{};
    int projAskTime = 0;
    int changeDays = 0;
    bool autoLogin = false;
    bool personnelCosts = false;
    bool autoPause = false;
    std::array<db::Decimal, 3> pauseFromHours{db::Decimal(0, 2), db::Decimal(0, 2), db::Decimal(0, 2)};
    std::array<int, 3> pauseMinutes{};
    bool fridayPause = false;
    int fridayMinutes = 0;

    bool projectPrices = false;
    bool exportTotal = false;
    db::Decimal hoursPerDay{0, 2};
    db::Decimal hoursPerWeek{0, 2};
    bool sumTimes = false;
    bool subProjects = false;
    int plannedMonth = 0; // not shown, kept as stored
    int plannedAll = 0;   // not shown, kept as stored

    QString language = QStringLiteral("de"); // "de" or "en"
    bool singleUser = false;
    bool showDayTime = false;
    bool fax = false;
    QString faxFolder;
    int faxSeconds = kFaxSecondsMin;
    bool reminder = false;
    int appointmentMinutes = 30;
    bool appointmentFree = false;

    static constexpr int kFaxSecondsMin = 60;
    static constexpr int kAppointmentMinutesMin = 10;
};

struct CompanyField {
    const char* column;
    int length;
};
inline constexpr std::array<CompanyField, 12> kCompanyColumns{{{"KONF_A_FIRMA_NAME1", 40},
                                                               {"KONF_A_FIRMA_NAME2", 40},
                                                               {"KONF_A_FIRMA_STRASSE", 40},
                                                               {"KONF_A_FIRMA_LAND", 2},
                                                               {"KONF_A_FIRMA_PLZ", 6},
                                                               {"KONF_A_FIRMA_ORT", 30},
                                                               {"KONF_A_FIRMA_TEL1", 40},
                                                               {"KONF_A_FIRMA_TEL2", 40},
                                                               {"KONF_A_FIRMA_FAX", 40},
                                                               {"KONF_A_FIRMA_EMAIL", 60},
                                                               {"KONF_A_FIRMA_UST_NR", 20},
                                                               {"KONF_A_FIRMA_STEUERNR", 20}}};
inline constexpr int kCountryField = 3;

// Reads and writes the configuration row on the data module's IBTransaction1. Saving needs the
// full admin right; a refused or failed save changes nothing and leaves the record as it was.
class Configuration {
public:
    static constexpr int kNumberMax = 999;
    static constexpr int kPlannedMax = 99999;
    static constexpr int kFaxFolderLength = 250;

    explicit Configuration(AdminSession& session);

    // False (message 914 shown) when the row cannot be read.
    bool LoadConfiguration();
    KonfRecord& current() { return current_; }
    const KonfRecord& current() const { return current_; }
    // Checks current() and stores it; false (message shown, nothing stored) when refused or failed.
    // Stores only if the row is as LoadConfiguration read it; when it was changed elsewhere
    // meanwhile, the message says so, current() holds the current values and changedElsewhere()
    // is true until the next load or save.
    bool SaveConfiguration();
    bool changedElsewhere() const { return changedElsewhere_; }

    // The reason a record is refused, empty when it may be stored.
    static QString Refusal(const KonfRecord& record);
    // The stored language as a code: "en" for English, "de" for anything else.
    static QString LanguageCode(const QString& stored);

private:
    AdminSession& session_;
    db::Transaction& transaction_;
    KonfRecord current_;
    ReadValues read_; // the columns SaveConfiguration writes, as LoadConfiguration read them
    bool changedElsewhere_ = false;
};

} // namespace hx::admin::configuration
