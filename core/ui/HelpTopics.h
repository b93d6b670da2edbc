/*
 * The topic list is an X-macro expanded twice: into the HelpTopic enum, with the numbers as
 * values, and into kHelpTopics in the same order, so both follow one list. HelpBook picks the book
 * from the number range.
 */
#pragma once

#include <QString>
#include <array>

namespace hx::ui {

// Every help topic of both programs: the windows bind these (F1, the menus' "Hilfe") and nothing
// else, and each has its page help/<book>/<number>.html. Topics from 2000 on are the admin
// program's (book "hrx_admin_hilfe"), the others the client's ("hrx_hilfe").
#define HX_HELP_TOPICS(X)                                                                           \
    X(ClientMain, 1001)                                                                             \
    X(ProjectAssignment, 1005)                                                                      \
    X(ProjectAssignmentRemove, 1006)                                                                \
    X(Contacts, 1007)                                                                               \
    X(DayEvaluation, 1008)                                                                          \
    X(MonthEvaluation, 1009)                                                                        \
    X(ProjectTimes, 1010)                                                                           \
    X(Outbox, 1011)                                                                                 \
    X(Inbox, 1012)                                                                                  \
    X(Message, 1013)                                                                                \
    X(TodoEdit, 1014)                                                                               \
    X(TodoList, 1015)                                                                               \
    X(BookingInsert, 1016)                                                                          \
    X(ProjectTodoEdit, 1017)                                                                        \
    X(ProjectTodoList, 1018)                                                                        \
    X(Calendar, 1019)                                                                               \
    X(BookingNote, 1021)                                                                            \
    X(AdminMain, 2001)                                                                              \
    X(AdminDayEvaluation, 2002)                                                                     \
    X(AdminPeriodEvaluation, 2003)                                                                  \
    X(Configuration, 2004)                                                                          \
    X(Groups, 2005)                                                                                 \
    X(Projects, 2006)                                                                               \
    X(Users, 2007)                                                                                  \
    X(UserContacts, 2008)

// Each X(name, number) becomes name = number, and int(topic) yields the page number directly.
// Numbers that do not appear, such as 1002 to 1004 or 1020, have no topic.
enum class HelpTopic : int {
// The helper macro is undefined right after its use, so the name does not leak past the enum.
#define HX_HELP_TOPIC_ENUM(name, number) name = number,
    HX_HELP_TOPICS(HX_HELP_TOPIC_ENUM)
#undef HX_HELP_TOPIC_ENUM
};

// The element type and count are deduced from the initializers: 25 topics, 17 of the client and 8
// of the admin program, in list order, so code can iterate over every topic.
inline constexpr std::array kHelpTopics{
#define HX_HELP_TOPIC_ENTRY(name, number) HelpTopic::name,
    HX_HELP_TOPICS(HX_HELP_TOPIC_ENTRY)
#undef HX_HELP_TOPIC_ENTRY
};

inline QString HelpBook(HelpTopic topic) {
    // The bound is inclusive: Users (2007) gives "hrx_admin_hilfe", and Calendar (1019) gives
    // "hrx_hilfe".
    return int(topic) >= 2000 ? QStringLiteral("hrx_admin_hilfe") : QStringLiteral("hrx_hilfe");
}

} // namespace hx::ui
