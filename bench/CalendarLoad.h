#pragma once

#include "Credentials.h"

#include <QString>
#include <memory>
#include <vector>

namespace hx::db {
class Attachment;
}

namespace hx::bench {

// The calendar's background load of simulated workstations: each workstation has its own
// connection and its copy of the appointment window (LoadedWindow, as the client's loader keeps
// it). A new workstation loads the window whole at once, then reloads it every 30 seconds from a
// random point of the interval on, so that the workstations' loads are spread over it. A few
// threads serve all workstations' loads.
class CalendarLoads {
public:
    static constexpr int kIntervalMs = 30000;

    CalendarLoads(db::Attachment& company, QString path, DbCredentials credentials);
    ~CalendarLoads();

    // Appointments for users up to n (ten each in the window, a weekly series for every fifth)
    // and the loads of workstations up to n; returns when every workstation has loaded the
    // appointments as they are now.
    void growTo(int n);
    // "Termine: ..." line: rows in the window, loads per second, load latency since the last call.
    void report();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace hx::bench
