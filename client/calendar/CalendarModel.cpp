/*
 * Holds the model rules of the calendar: which event types are stored, the German state texts, and
 * how an appointment's resource IDs relate to a user. BuildResources produces the list that
 * ResourceDisplayName searches. CollectSeries pairs each series in an appointment list with the
 * exceptions that name it as their parent.
 */
#include "CalendarModel.h"

#include <QHash>

namespace hx::calendar {

bool IsStoredEventType(int value) {
    return value == int(EventType::Plain) || value == int(EventType::Series) ||
           value == int(EventType::Removed) || value == int(EventType::Changed);
}

QString StateText(AppointmentState state) {
    switch (state) {
    case AppointmentState::Free:
        return QStringLiteral("Frei");
    case AppointmentState::Tentative:
        return QStringLiteral("Vorläufig");
    case AppointmentState::Busy:
        return QStringLiteral("Beschäftigt");
    case AppointmentState::OutOfOffice:
        return QStringLiteral("Nicht im Büro");
    }
    return {};
}

AppointmentState StateFromValue(int value) {
    // Any stored value outside 0-3 reads as Busy.
    return value >= 0 && value <= 3 ? AppointmentState(value) : AppointmentState::Busy;
}

bool ReduceToPrivateResource(ResourceIds& resources, int userNr) {
    // Only lists of two or more IDs that hold the user's private resource are reduced; a list
    // holding just the private resource returns false.
    if (resources.size() < 2 || !resources.contains(PrivateResourceOf(userNr))) return false;
    resources = {PrivateResourceOf(userNr)};
    return true;
}

bool BelongsToUser(const ResourceIds& resources, int userNr) {
    // An appointment without resources counts as belonging to every user.
    return resources.isEmpty() || resources.contains(userNr) || resources.contains(PrivateResourceOf(userNr));
}

std::vector<Resource> BuildResources(const std::vector<CalendarUser>& users, int loggedInUserNr) {
    std::vector<Resource> resources;
    for (const auto& user : users) {
        resources.push_back({user.nr, user.name, user.color, user.textColor});
        // Only the logged-in user gets a private entry; it follows its owner directly and shares
        // the owner's colours.
        if (user.nr == loggedInUserNr)
            resources.push_back(
                {PrivateResourceOf(user.nr), QStringLiteral("Privat"), user.color, user.textColor});
    }
    return resources;
}

QString ResourceDisplayName(const std::vector<Resource>& resources, int resourceId) {
    // A negative ID looks up the user with the same number and appends "(Privat)", so -5 gives
    // user 5's name followed by "(Privat)"; an unknown ID gives empty text.
    const int userNr = resourceId < 0 ? -resourceId : resourceId;
    for (const auto& resource : resources) {
        if (resource.id == userNr)
            return resourceId < 0 ? resource.name + QStringLiteral("(Privat)") : resource.name;
    }
    return {};
}

std::vector<SeriesWithExceptions> CollectSeries(const std::vector<Appointment>& appointments) {
    std::vector<SeriesWithExceptions> series;
    // Series are indexed by ID in a first pass, so exceptions listed before their series still
    // find it.
    QHash<int, std::size_t> byId;
    for (const auto& appointment : appointments) {
        if (appointment.type != EventType::Series) continue;
        // A series without an ID receives no exceptions; when IDs repeat, the later series
        // receives them.
        if (appointment.id) byId.insert(*appointment.id, series.size());
        // The result points into the appointments vector, which must stay alive and unchanged
        // while the result is in use.
        series.push_back({&appointment, {}});
    }
    for (const auto& appointment : appointments) {
        if (!appointment.isException() || !appointment.parentId) continue;
        const auto it = byId.constFind(*appointment.parentId);
        // Exceptions whose parent is not in the list are dropped.
        if (it != byId.cend()) series[*it].exceptions.push_back(&appointment);
    }
    return series;
}

} // namespace hx::calendar
