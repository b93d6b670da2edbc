/*
 * Lists the user's projects from USERPROJ that are neither deleted nor inactive, ordered by
 * upper-case name, each with its shortcut. It also picks the row to preselect.
 */
#include "ProjectPicker.h"

#include "ClientDataModule.h"
#include "Operation.h"
#include "UserSession.h"

namespace hx::client {

ProjectListContent FillProjectList(TDM1& dm, const UserSession& session) {
    ProjectListContent content;
    int currentPosition = -1;
    const bool read = runOperation(
        dm.IBTrans1,
        Failure::report(QStringLiteral("Fehler(), Vorgang konnte nicht abgeschlossen werden!")), [&] {
            db::Statement q(
                dm.IBTrans1,
                QStringLiteral("select PROJ_NR,PROJ_NAME, USERPROJ_PROJ_NR,USERPROJ_SHORTCUT from "
                               "USERPROJ\nleft outer join proj on PROJ_NR = USERPROJ_PROJ_NR\n"
                               "where USERPROJ_USER_NR = :USERPROJ_USER_NR\n"
                               "and PROJ_DELETED = 'N' and PROJ_INACTIV = 'N' \n"
                               "order by UPPER(PROJ_NAME)"));
            q.set(QStringLiteral("USERPROJ_USER_NR"), session.userNr);
            for (q.open(); !q.eof(); q.next()) {
                const int projNr = q.field(QStringLiteral("PROJ_NR")).toInt();
                // The start project takes precedence. A project that is both start and current
                // project counts only as the start project. Positions stay −1 when the project is
                // not listed.
                if (session.startProject != 0 && projNr == session.startProject)
                    content.startPosition = int(content.projects.size());
                else if (session.currentProject != 0 && projNr == session.currentProject)
                    currentPosition = int(content.projects.size());
                content.projects.push_back({{q.field(QStringLiteral("PROJ_NAME")).toString(), projNr},
                                            q.field(QStringLiteral("USERPROJ_SHORTCUT")).toString()});
            }
            q.close();
        });
    // A failed read, already reported, gives empty content.
    if (!read) return {};
    // Without a start project the project the user last worked on.
    if (content.startPosition < 0) content.startPosition = currentPosition;
    return content;
}

} // namespace hx::client
