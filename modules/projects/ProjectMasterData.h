#pragma once

#include "ReadValues.h"
#include "db/Connection.h"
#include "db/Value.h"

#include <QString>
#include <vector>

namespace hx::projects {

// Price types of PROJ_PREISTYP, shown in the list as "S", "T", "W".
enum PriceType : int { PerHour = 0, PerDay = 1, PerWeek = 2 };
QString PriceTypeLetter(int priceType);

// One PROJ row as the window edits it.
struct ProjectRecord {
    int nr = 0; // 0: not saved yet
    QString name;
    QString beschr;
    int timeMonth = 0;
    int timeAll = 0;
    bool inactiv = false;
    bool ausblend = false;
    bool deleted = false;
    db::Decimal preis{0, 2};
    int preisTyp = PerHour;
    bool subProj = false;
    int mainProj = 0; // 0: none, stored as NULL
};

// An entry of the main-project list; the first one is empty (number 0).
struct MainProjectEntry {
    int nr = 0;
    QString name;
};

// The project master data of both programs: the project list with its filters, the project being
// edited and the operations on it. Every operation runs on the transaction it is given (client:
// IBTrans_Funktionen, admin program: IBTransaction1). Messages and questions go through Messages;
// loading failures are raised with the prefix "Fehler(), ...".
class ProjectMasterData {
public:
    static constexpr int kNameLength = 30;       // typed names
    static constexpr int kNameColumnLength = 40; // PROJ_NAME, reached by copies
    static constexpr int kBeschrLength = 50;
    static constexpr int kSearchLength = 20;
    static constexpr int kTimeMax = 999999;
    static constexpr int kPriceMax = 999999;

    enum class DeleteOutcome { None, Removed, MarkedDeleted };

    explicit ProjectMasterData(db::Transaction& transaction) : transaction_(transaction) {}
    db::Transaction& transaction() const { return transaction_; }

    // Filters of the list, applied by the next LoadProjectList.
    bool hideInactive = true;
    bool showDeleted = false;
    QString searchText; // matched as a part of name or description, regardless of case

    // Reads the configuration switches, the project list and the main-project list.
    void LoadProjectList();
    const std::vector<ProjectRecord>& projects() const { return projects_; }
    const std::vector<MainProjectEntry>& mainProjects() const { return mainProjects_; }
    bool priceShown() const { return priceShown_; }             // KONF_PROJ_PREIS
    bool subProjectsShown() const { return subProjectsShown_; } // KONF_PROJ_SUB_PROJ

    // The project in the fields; the window writes its edits here before saving.
    ProjectRecord& current() { return current_; }
    const ProjectRecord& current() const { return current_; }

    // Fills the fields from the stored project; false (fields cleared) when it no longer exists.
    bool LoadProject(int projNr);
    // Saves the fields as a new or an existing project, then clears them and reloads the list.
    // The saved number, or 0 when refused or failed (the message was shown). An existing project
    // is written only if it is stored as LoadProject read it; when it was changed elsewhere
    // meanwhile, nothing is written, the message says so, current() holds the current values and
    // changedElsewhere() is true until the next load or save.
    int SaveProject();
    bool changedElsewhere() const { return changedElsewhere_; }
    void NewProject();
    // Saves the loaded project's fields as a new project named "<name> - Kopie". The fields stay
    // as they are when the copy is refused. The new number or 0.
    int CopyProject();
    // Asks, then removes the loaded project with its assignments; a project with bookings stays,
    // marked deleted. Nothing changes when any step fails.
    DeleteOutcome DeleteProject();
    // The number of the project with that name (not deleted, regardless of case); 0 if none or
    // when the query fails.
    int ProjectNameExists(const QString& name);

private:
    int save(ProjectRecord record, bool copy);
    bool acceptable(const ProjectRecord& record, bool copy) const;
    // The selectable main projects, and keepMainProj even when it is no longer selectable.
    void readMainProjects(int keepMainProj);

    db::Transaction& transaction_;
    std::vector<ProjectRecord> projects_;
    std::vector<MainProjectEntry> mainProjects_;
    bool priceShown_ = false;
    bool subProjectsShown_ = false;
    ProjectRecord current_;
    ProjectRecord stored_; // the loaded project as stored; nr 0 when none is loaded
    ReadValues read_;      // the columns a save writes, as LoadProject read them
    bool changedElsewhere_ = false;
};

} // namespace hx::projects
