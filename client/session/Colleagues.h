#pragma once

#include <QString>
#include <vector>

namespace hx::db {
class Transaction;
}

namespace hx::client {

class TDM1;
struct UserSession;

// An entry of the group list: "Standard", "Alle" or a group (carrying its number + 255).
struct GroupListEntry {
    QString caption;
    int code = 0; // -10 Standard, -20 Alle, GROUP_NR + 255 for a group
};
inline constexpr int kGroupStandard = -10;
inline constexpr int kGroupAll = -20;
inline constexpr int kGroupOffset = 255;

// "Standard", "Alle" and every group. A failure shows "Fehler(), Vorgang konnte nicht
// abgeschlossen werden!" and leaves "Standard" and "Alle".
std::vector<GroupListEntry> FillGroupList(TDM1& dm);

struct Colleague {
    int userNr = 0;
    QString name;
    int status = 0;
};

// The list below read on an open snapshot transaction of the caller: a failure shows "(Fehler 020)
// User-Status kann nicht gelesen werden!" and gives what could be read.
std::vector<Colleague> ReadColleagues(db::Transaction& transaction, const UserSession& session,
                                      int groupCode);

// The logged-in colleagues the user sees: members of his group and his contacts ("Standard",
// always for ordinary users), everybody ("Alle") or one group. Failures show their numbered
// messages; the list then holds what could be read.
std::vector<Colleague> RefreshColleagues(TDM1& dm, const UserSession& session, int groupCode);

// The info tip of a colleague: "Abwesend" or the project he works on.
QString ColleagueInfoTip(TDM1& dm, int userNr);

} // namespace hx::client
