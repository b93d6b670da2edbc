/*
 * Keeps the state behind a project master-data form: the filtered project list, the project being
 * edited (current_), the same project as it was read (stored_ and its column values in read_), and
 * the choices of main project. LoadProject fills current_, stored_ and read_. SaveProject and
 * CopyProject both go through save, which checks the record, writes it by insert and update in one
 * operation, and then clears the form and reloads the list. If the loaded row changed elsewhere in
 * the meantime, the update is guarded and the project is reloaded instead. DeleteProject removes a
 * project without bookings and only marks a project with bookings as deleted. Loads raise on
 * failure, while saves and deletes show their own messages.
 */
#include "ProjectMasterData.h"

#include "FailureCause.h"
#include "Funktionen.h"
#include "Messages.h"
#include "Operation.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QDebug>
#include <algorithm>

namespace hx::projects {

namespace {

const QString kLoadFailed = QStringLiteral("Fehler(), Vorgang konnte nicht abgeschlossen werden!\r\n\r\n");
const QString kSaveFailed = QStringLiteral("Fehler(905), Vorgang konnte nicht abgeschlossen werden!\r\n\r\n");
const QString kCountFailed = QStringLiteral("(Fehler 906) Projekt kann nicht gelöscht werden");
const QString kUnassignFailed = QStringLiteral("(Fehler 962) Projekt kann nicht gelöscht werden");
const QString kRemoveFailed = QStringLiteral("(Fehler 965) Projekt kann nicht gelöscht werden");

// Maps the current PROJ row to a ProjectRecord. The Y/N columns become bools and the price is
// rescaled to two decimals.
ProjectRecord readRecord(const db::Statement& q) {
    ProjectRecord r;
    r.nr = q.field(QStringLiteral("PROJ_NR")).toInt();
    r.name = q.field(QStringLiteral("PROJ_NAME")).toString();
    r.beschr = q.field(QStringLiteral("PROJ_BESCHR")).toString();
    r.timeMonth = q.field(QStringLiteral("PROJ_TIME_MONTH")).toInt();
    r.timeAll = q.field(QStringLiteral("PROJ_TIME_ALL")).toInt();
    r.inactiv = YNToBool(q.field(QStringLiteral("PROJ_INACTIV")));
    r.ausblend = YNToBool(q.field(QStringLiteral("PROJ_AUSBLEND")));
    r.deleted = YNToBool(q.field(QStringLiteral("PROJ_DELETED")));
    r.preis = q.field(QStringLiteral("PROJ_PREIS")).toDecimal().rescaled(2);
    // A stored price type outside PerHour..PerWeek is clamped to the nearer end, so the form
    // always gets a type it knows.
    r.preisTyp = std::clamp(q.field(QStringLiteral("PROJ_PREISTYP")).toInt(), int(PerHour), int(PerWeek));
    r.subProj = YNToBool(q.field(QStringLiteral("PROJ_SUBPROJ")));
    r.mainProj = q.field(QStringLiteral("PROJ_MAINPROJ")).toInt();
    return r;
}

// A text the database cannot hold (a lone surrogate) is part of none of its texts.
bool storable(const QString& text) {
    return db::storableText(text);
}

// Both bounds are inclusive: 0 and kTimeMax are allowed.
bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// The columns of PROJ that a save writes.
const QStringList kWrittenColumns{
    QStringLiteral("PROJ_NAME"),       QStringLiteral("PROJ_BESCHR"),   QStringLiteral("PROJ_INACTIV"),
    QStringLiteral("PROJ_TIME_MONTH"), QStringLiteral("PROJ_TIME_ALL"), QStringLiteral("PROJ_AUSBLEND"),
    QStringLiteral("PROJ_PREIS"),      QStringLiteral("PROJ_DELETED"),  QStringLiteral("PROJ_PREISTYP"),
    QStringLiteral("PROJ_SUBPROJ"),    QStringLiteral("PROJ_MAINPROJ")};

// The cause is logged and the message is chosen by error code. A unique-key violation means
// another simultaneous first save took the same new number. Lock, update and deadlock conflicts
// mean another user is writing the project. Any other error shows its cause.
QString saveFailureText(const db::DbError& error, int projNr) {
    qWarning().noquote() << "Ursache:" << error.text();
    if (error.hasCode(db::kUniqueKeyViolation))
        return kSaveFailed +
               QStringLiteral("Ein anderer Benutzer hat soeben ein Projekt mit der Nummer %1 angelegt. Das "
                              "Projekt wurde nicht gespeichert, bitte noch einmal speichern.")
                   .arg(projNr);
    if (error.hasCode(db::kLockConflict) || error.hasCode(db::kUpdateConflict) ||
        error.hasCode(db::kDeadlock))
        return kSaveFailed +
               QStringLiteral(
                   "Das Projekt wird gerade von einem anderen Benutzer gespeichert. Es wurde nichts "
                   "geändert, bitte später noch einmal speichern.");
    return WithCause(kSaveFailed, error);
}

} // namespace

// Every value other than PerDay and PerWeek, including PerHour and unknown values, gives "S".
QString PriceTypeLetter(int priceType) {
    switch (priceType) {
    case PerDay:
        return QStringLiteral("T");
    case PerWeek:
        return QStringLiteral("W");
    default:
        return QStringLiteral("S");
    }
}

void ProjectMasterData::LoadProjectList() {
    // The list is cleared first, so a failed load leaves it empty rather than stale.
    projects_.clear();
    std::vector<ProjectRecord> rows;
    runOperation(transaction_, Failure::raise(kLoadFailed), [&] {
        db::Statement konf(transaction_, QStringLiteral("select * from KONF where KONF_A_INDEX = 1"));
        // Without a KONF row with index 1, the price and sub-project columns stay hidden.
        const bool configured = konf.open();
        priceShown_ = configured && YNToBool(konf.field(QStringLiteral("KONF_PROJ_PREIS")));
        subProjectsShown_ = configured && YNToBool(konf.field(QStringLiteral("KONF_PROJ_SUB_PROJ")));
        konf.close();

        // A search text the database cannot store gives an empty list instead of a query.
        if (storable(searchText)) {
            QString sql = QStringLiteral("select * from PROJ where 1=1 ");
            if (!showDeleted) sql += QStringLiteral("and PROJ_DELETED = 'N' ");
            if (hideInactive) sql += QStringLiteral("and PROJ_INACTIV = 'N' ");
            if (!searchText.isEmpty())
                sql += QStringLiteral("and ( PROJ_NAME containing :text or PROJ_BESCHR containing :text) ");
            sql += QStringLiteral("order by PROJ_NAME");
            db::Statement list(transaction_, sql);
            if (!searchText.isEmpty()) list.set(QStringLiteral("text"), searchText);
            for (bool row = list.open(); row; row = list.next())
                rows.push_back(readRecord(list));
            list.close();
        }
        // The loaded project's main project is passed on so that it stays in the choices even when
        // it is no longer listed.
        readMainProjects(stored_.subProj ? stored_.mainProj : 0);
    });
    // The new rows replace the list only after the whole operation ran.
    projects_ = std::move(rows);
}

void ProjectMasterData::readMainProjects(int keepMainProj) {
    // The first entry is the empty choice, meaning no main project. Only live, active top-level
    // projects follow it.
    mainProjects_.assign(1, MainProjectEntry{});
    db::Statement q(transaction_,
                    QStringLiteral("select PROJ_NR, PROJ_NAME from PROJ where PROJ_DELETED = 'N' and "
                                   "PROJ_INACTIV = 'N' and PROJ_SUBPROJ = 'N' order by PROJ_NAME"));
    for (bool row = q.open(); row; row = q.next())
        mainProjects_.push_back(
            {q.field(QStringLiteral("PROJ_NR")).toInt(), q.field(QStringLiteral("PROJ_NAME")).toString()});
    q.close();
    // Nothing more to add when there is no main project to keep, or when it is already in the
    // list.
    if (keepMainProj <= 0 || std::any_of(mainProjects_.begin(), mainProjects_.end(),
                                         [&](const MainProjectEntry& e) { return e.nr == keepMainProj; }))
        return;
    // The loaded project's main project stays its choice after it became inactive, deleted or a
    // sub-project, until the user picks another.
    db::Statement main(transaction_, QStringLiteral("select PROJ_NAME from PROJ where PROJ_NR = :PROJ_NR"));
    main.set(QStringLiteral("PROJ_NR"), keepMainProj);
    const QString name =
        main.open() ? main.field(QStringLiteral("PROJ_NAME")).toString() : QString::number(keepMainProj);
    main.close();
    mainProjects_.push_back({keepMainProj, name});
}

bool ProjectMasterData::LoadProject(int projNr) {
    // Cleared so that a flag from an earlier save does not outlive this load.
    changedElsewhere_ = false;
    bool found = false;
    ProjectRecord record;
    ReadValues read;
    runOperation(transaction_, Failure::raise(kLoadFailed), [&] {
        db::Statement q(transaction_, QStringLiteral("select * from PROJ where PROJ_NR = :PROJ_NR"));
        q.set(QStringLiteral("PROJ_NR"), projNr);
        found = q.open();
        if (found) {
            record = readRecord(q);
            // The written columns are kept as read, for the guard that save puts on the update.
            read.keep(q, kWrittenColumns);
        }
        q.close();
        // Only a sub-project with a main project needs the choices refreshed to include that main
        // project.
        if (found && record.subProj && record.mainProj > 0) readMainProjects(record.mainProj);
    });
    // A number with no row leaves an empty form and returns false, so the caller can tell the
    // project is gone.
    if (!found) {
        NewProject();
        return false;
    }
    // current_ is what gets edited and stored_ is the comparison base for name and length checks;
    // both start out equal.
    current_ = stored_ = record;
    read_ = std::move(read);
    return true;
}

// Number 0 marks a new project, and the empty read_ means the next save runs without a guard.
void ProjectMasterData::NewProject() {
    current_ = ProjectRecord{};
    stored_ = ProjectRecord{};
    read_.clear();
}

// Returns the number of a live project whose name is equal ignoring case ("alpha" finds "ALPHA").
// It returns 0 when there is none or when the query failed, which Failure::quiet reports to
// nobody.
int ProjectMasterData::ProjectNameExists(const QString& name) {
    int number = 0;
    const bool ok = runOperation(transaction_, Failure::quiet(), [&] {
        db::Statement q(transaction_, QStringLiteral("select PROJ_NR from PROJ where Upper(PROJ_NAME) = "
                                                     "Upper(:PROJ_NAME) and PROJ_DELETED = 'N'"));
        q.set(QStringLiteral("PROJ_NAME"), name);
        if (q.open()) number = q.field(QStringLiteral("PROJ_NR")).toInt();
        q.close();
    });
    return ok ? number : 0;
}

bool ProjectMasterData::acceptable(const ProjectRecord& r, bool copy) const {
    // Texts longer than the fields allow come only from copies and other programs; they may stay.
    const bool fromStored = stored_.nr != 0 && (copy || r.nr == stored_.nr);
    // The name limit is skipped for copies, because CopyProject checks the column length instead.
    // An over-long name that is unchanged from the stored one may stay.
    if (!copy && db::characterCount(r.name) > kNameLength &&
        !(fromStored && r.name == stored_.name.trimmed())) {
        Messages::show(
            QStringLiteral("Der Projekt-Name darf höchstens %1 Zeichen lang sein!").arg(kNameLength));
        return false;
    }
    // The description is checked for copies as well; only an unchanged stored description may
    // exceed the limit.
    if (db::characterCount(r.beschr) > kBeschrLength && !(fromStored && r.beschr == stored_.beschr)) {
        Messages::show(
            QStringLiteral("Die Beschreibung darf höchstens %1 Zeichen lang sein!").arg(kBeschrLength));
        return false;
    }
    if (!inRange(r.timeMonth, 0, kTimeMax) || !inRange(r.timeAll, 0, kTimeMax)) {
        Messages::show(
            QStringLiteral("Die geplante Zeit muss eine ganze Zahl von 0 bis %1 sein!").arg(kTimeMax));
        return false;
    }
    // The price must lie between 0 and kPriceMax and must not change when rescaled to two
    // decimals, so 12.345 is refused and 12.34 passes.
    if (r.preis < db::Decimal::fromInt(0) || r.preis > db::Decimal::fromInt(kPriceMax) ||
        r.preis.rescaled(2) != r.preis) {
        Messages::show(
            QStringLiteral("Der Projektpreis muss zwischen 0 und %1 liegen und darf höchstens zwei "
                           "Nachkommastellen haben!")
                .arg(kPriceMax));
        return false;
    }
    // Only an existing project can name itself; a new one has number 0.
    if (r.subProj && r.nr != 0 && r.mainProj == r.nr) {
        Messages::show(QStringLiteral("Ein Projekt kann nicht sein eigenes Hauptprojekt sein!"));
        return false;
    }
    return true;
}

int ProjectMasterData::SaveProject() {
    // The trimmed name is written back into current_, so the form's record matches what gets
    // saved.
    current_.name = current_.name.trimmed();
    return save(current_, false);
}

int ProjectMasterData::save(ProjectRecord r, bool copy) {
    changedElsewhere_ = false;
    r.name = r.name.trimmed();
    if (r.name.isEmpty()) {
        Messages::show(QStringLiteral("Bitte Projekt-Name angeben!"));
        return 0;
    }
    if (!acceptable(r, copy)) return 0;
    // A new project may not share a name with any live project.
    if (r.nr == 0 && ProjectNameExists(r.name) != 0) {
        Messages::show(QStringLiteral("Ein Projekt mit diesem Name existiert schon. (wurde evtl. gelöscht)"));
        return 0;
    }
    // A project that is not a sub-project never keeps a main project.
    if (!r.subProj) r.mainProj = 0;

    // A renamed or undeleted project must not take the name of another live project: the
    // programs and the import find projects by name.
    const bool nameChecked =
        r.nr != 0 && !r.deleted && (r.name.compare(stored_.name.trimmed(), Qt::CaseInsensitive) != 0 || stored_.deleted);
    int projNr = r.nr;
    int namesake = 0;
    try {
        runOperation(transaction_, Failure::raise({}), [&] {
            if (nameChecked) {
                db::Statement same(transaction_,
                                   QStringLiteral("select first 1 PROJ_NR from PROJ where Upper(PROJ_NAME) = "
                                                  "Upper(:PROJ_NAME) and PROJ_DELETED = 'N' and PROJ_NR <> :PROJ_NR"));
                same.set(QStringLiteral("PROJ_NAME"), r.name).set(QStringLiteral("PROJ_NR"), r.nr);
                if (same.open()) namesake = same.field(QStringLiteral("PROJ_NR")).toInt();
                same.close();
                // Returning here writes nothing; the namesake is reported after the operation.
                if (namesake != 0) return;
            }
            db::Statement existing(transaction_,
                                   QStringLiteral("select PROJ_NR from PROJ where PROJ_NR = :PROJ_NR"));
            // Number 0 binds null, which matches no row, so a new project takes the insert path.
            existing.set(QStringLiteral("PROJ_NR"), r.nr != 0 ? db::Value(r.nr) : db::Value());
            const bool found = existing.open();
            existing.close();
            // The loaded project is written only as it was read: a change made elsewhere since
            // then is never undone.
            const bool guarded = found && !copy && r.nr == stored_.nr && !read_.empty();
            if (!found) {
                // A new number inside the saving transaction: of two simultaneous first saves the
                // second fails on the primary key and changes nothing.
                db::Statement highest(
                    transaction_, QStringLiteral("select first 1 PROJ_NR from PROJ order by PROJ_NR desc"));
                // The new number is the highest plus one, or 1 for an empty table. The insert
                // writes only the number, name and description; the update below sets all the
                // other columns.
                projNr = highest.open() ? highest.field(QStringLiteral("PROJ_NR")).toInt() + 1 : 1;
                highest.close();
                db::Statement insert(transaction_,
                                     QStringLiteral("insert into PROJ(PROJ_NR, PROJ_NAME, PROJ_BESCHR) "
                                                    "values(:val0, :val1, :val2)"));
                insert.set(0, projNr).set(1, r.name).set(2, r.beschr);
                insert.execute();
            }
            db::Statement update(transaction_, QStringLiteral("update PROJ set"
                                                              "  PROJ_NAME = :PROJ_NAME,"
                                                              "  PROJ_BESCHR = :PROJ_BESCHR,"
                                                              "  PROJ_INACTIV = :PROJ_INACTIV,"
                                                              "  PROJ_TIME_MONTH = :PROJ_TIME_MONTH,"
                                                              "  PROJ_TIME_ALL = :PROJ_TIME_ALL,"
                                                              "  PROJ_AUSBLEND = :PROJ_AUSBLEND,"
                                                              "  PROJ_PREIS = :PROJ_PREIS,"
                                                              "  PROJ_DELETED = :PROJ_DELETED,"
                                                              "  PROJ_PREISTYP = :PROJ_PREISTYP,"
                                                              "  PROJ_SUBPROJ = :PROJ_SUBPROJ,"
                                                              "  PROJ_MAINPROJ = :PROJ_MAINPROJ "
                                                              "where  PROJ_NR = :PROJ_NR") +
                                                   (guarded ? read_.condition() : QString()));
            update.set(QStringLiteral("PROJ_NAME"), r.name);
            update.set(QStringLiteral("PROJ_BESCHR"), r.beschr);
            update.set(QStringLiteral("PROJ_INACTIV"), BoolToYN(r.inactiv));
            update.set(QStringLiteral("PROJ_TIME_MONTH"), r.timeMonth);
            update.set(QStringLiteral("PROJ_TIME_ALL"), r.timeAll);
            update.set(QStringLiteral("PROJ_AUSBLEND"), BoolToYN(r.ausblend));
            update.set(QStringLiteral("PROJ_PREIS"), r.preis);
            update.set(QStringLiteral("PROJ_DELETED"), BoolToYN(r.deleted));
            update.set(QStringLiteral("PROJ_PREISTYP"), r.preisTyp);
            update.set(QStringLiteral("PROJ_SUBPROJ"), BoolToYN(r.subProj));
            // Zero or a negative main project is stored as null.
            update.set(QStringLiteral("PROJ_MAINPROJ"), r.mainProj > 0 ? db::Value(r.mainProj) : db::Value());
            update.set(QStringLiteral("PROJ_NR"), projNr);
            if (guarded) read_.bind(update);
            update.execute();
            // A guarded update that touches no row means the row changed or vanished after it was
            // read.
            changedElsewhere_ = guarded && update.rowsAffected() == 0;
        });
    } catch (const db::DbError& e) {
        Messages::error(saveFailureText(e, projNr));
        return 0;
    } catch (const std::exception& e) {
        Messages::error(WithCause(kSaveFailed, e));
        return 0;
    }
    if (changedElsewhere_) {
        Messages::warn(ChangedElsewhereText(QStringLiteral("Das Projekt wurde")));
        // LoadProject resets changedElsewhere_, so the flag is set again afterwards for the caller
        // to read.
        LoadProject(r.nr);
        LoadProjectList();
        changedElsewhere_ = true;
        return 0;
    }
    if (namesake != 0) {
        Messages::show(QStringLiteral("Ein anderes Projekt heißt bereits \"%1\". Bitte einen anderen "
                                      "Projekt-Namen wählen.")
                           .arg(r.name));
        return 0;
    }
    // On success the form is emptied and the list reloaded; the number of the saved project is
    // returned.
    NewProject();
    LoadProjectList();
    return projNr;
}

int ProjectMasterData::CopyProject() {
    if (current_.nr == 0) {
        Messages::show(QStringLiteral("Bitte erst ein Projekt auswählen"));
        return 0;
    }
    ProjectRecord copy = current_;
    // Number 0 makes save insert the copy as a new project.
    copy.nr = 0;
    copy.name = copy.name.trimmed() + QStringLiteral(" - Kopie");
    // The copy's name is measured against the column length, because the suffix can push a valid
    // name past kNameLength.
    if (db::characterCount(copy.name) > kNameColumnLength) {
        Messages::show(
            QStringLiteral("Die Kopie kann nicht angelegt werden: Der Name \"%1\" wäre länger als %2 "
                           "Zeichen. Bitte den Projekt-Namen kürzen.")
                .arg(copy.name)
                .arg(kNameColumnLength));
        return 0;
    }
    // copy = true skips the guard and the form's name limit while still checking the description.
    return save(copy, true);
}

ProjectMasterData::DeleteOutcome ProjectMasterData::DeleteProject() {
    const int projNr = current_.nr;
    if (projNr == 0) {
        Messages::show(QStringLiteral("Bitte Projekt wählen!"));
        return DeleteOutcome::None;
    }
    if (!Messages::ask(QStringLiteral("Projekt wirklich löschen?"))) return DeleteOutcome::None;

    // One transaction: a failing step leaves the project, its assignments and bookings untouched.
    QString failure = kCountFailed;
    int bookings = 0;
    const bool ok = runOperation(transaction_, Failure::quiet(), [&] {
        db::Statement count(transaction_,
                            QStringLiteral("select count(*) as ANZ FROM DATA WHERE DATA_PROJ = :var0"));
        count.set(QStringLiteral("var0"), projNr);
        count.open();
        bookings = count.field(QStringLiteral("ANZ")).toInt();
        count.close();

        failure = kUnassignFailed;
        db::Statement unassign(transaction_,
                               QStringLiteral("delete from USERPROJ where USERPROJ_PROJ_NR = :OLD_PROJ_NR"));
        unassign.set(QStringLiteral("OLD_PROJ_NR"), projNr);
        unassign.execute();

        // A project without bookings is removed for good; one with bookings is only marked
        // deleted, so its bookings keep their project.
        if (bookings == 0) {
            failure = kRemoveFailed;
            db::Statement remove(transaction_,
                                 QStringLiteral("delete from PROJ where PROJ_NR = :OLD_PROJ_NR"));
            remove.set(QStringLiteral("OLD_PROJ_NR"), projNr);
            remove.execute();
        } else {
            failure = kCountFailed;
            db::Statement mark(
                transaction_,
                QStringLiteral("update PROJ set PROJ_DELETED =:var0 where PROJ_NR = :OLD_PROJ_NR"));
            mark.set(QStringLiteral("var0"), BoolToYN(true));
            mark.set(QStringLiteral("OLD_PROJ_NR"), projNr);
            mark.execute();
        }
    });
    if (!ok) {
        Messages::show(failure);
        return DeleteOutcome::None;
    }
    NewProject();
    LoadProjectList();
    // Removed and MarkedDeleted tell the caller which of the two paths was taken; the form has
    // already been cleared.
    return bookings == 0 ? DeleteOutcome::Removed : DeleteOutcome::MarkedDeleted;
}

} // namespace hx::projects
