#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace hx::client {

class TDM1;

// A project the user may still take (left list of "Projekte verwalten").
struct AvailableProject {
    int nr = 0;
    QString name;
    QString beschr;
};

// One of the user's own projects with its shortcut text (right list).
struct OwnProject {
    int nr = 0;
    QString name;
    QString shortcut;
};

// The shortcut texts offered for an own project, in order: the empty entry, F2 to F12 without
// F10, Strg with the letters the main menu leaves free, and Strg+Alt with every letter.
const QStringList& ShortcutChoices();

// The assignment of projects to the logged-in user. Both lists are local copies, read again after
// every change; neither shows deleted or inactive projects. The left list runs on IBTransaction1,
// the right one on IBTransaction2, the shortcut check and change on IBTrans_Funktionen.
class ProjectAssignment {
public:
    ProjectAssignment(TDM1& dm, int userNr);

    int userNr() const { return userNr_; }

    // Reads both lists; a list that cannot be read is shown empty after its message.
    void Load();
    // The available projects that pass the search filter.
    const std::vector<AvailableProject>& available() const { return filtered_; }
    const std::vector<OwnProject>& own() const { return own_; }

    // Assigns the project to the user and reloads; a failure is ignored without a message.
    bool AssignProject(int projNr);
    // Removes the assignment (bookings stay) and reloads; "SQL Fehler" on failure.
    bool UnassignProject(int projNr);

    enum class ShortcutOutcome { Stored, Taken, Failed };
    // Gives the own project the shortcut text (empty: none). A text already used by another of
    // the user's projects is refused with "Shortcut bereits vergeben ! ". A failure shows
    // "Fehler(905), Vorgang konnte nicht abgeschlossen werden!" and keeps the shortcut as it was.
    ShortcutOutcome SetShortcut(int projNr, const QString& shortcut);

    // Filters the available projects: name or description contains the text regardless of case,
    // or the number equals it when it is a whole number. An empty text shows all.
    void ApplySearchFilter(const QString& text);
    const QString& searchText() const { return searchText_; }
    // Typing while the left list has the focus: appends the character when it may be searched
    // for (false otherwise); the erase removes the last one.
    bool TypeSearchCharacter(QChar c);
    void EraseSearchCharacter();
    static bool IsSearchCharacter(QChar c);

private:
    void LoadAvailable();
    void LoadOwn();
    bool matches(const AvailableProject& project) const;

    TDM1& dm_;
    int userNr_;
    std::vector<AvailableProject> all_;
    std::vector<AvailableProject> filtered_;
    std::vector<OwnProject> own_;
    QString searchText_;
};

} // namespace hx::client
