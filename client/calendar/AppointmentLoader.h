#pragma once

#include "CalendarModel.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <vector>

namespace hx::calendar {

class LoaderWorker;

// Reloads the appointment window in a thread of its own, on a connection of its own, at once and
// then every 30 seconds; each result is handed over by the queued signal loaded. A failed load
// gives the hint of loadFailed; the next run connects anew, so the loading goes on. The worker
// keeps the window it loaded last (LoadedWindow), so that a reload reads whole rows only where
// they changed.
// Shown when a background load failed.
QString LoadFailedText();

class AppointmentLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 30000;

    AppointmentLoader(const QString& path, const QString& user, const QString& password,
                      QObject* parent = nullptr);
    ~AppointmentLoader() override;

    void start();
    // A load at once (after a refused change), besides the regular ones.
    void reloadNow();
    // CURRENT_CONNECTION of the worker's attachment, 0 while it has none.
    qint64 attachmentId() const;

signals:
    void loaded(std::vector<hx::calendar::Appointment> appointments);
    // The hint for the user (LoadFailedText) with the cause.
    void loadFailed(QString hint);

private:
    QThread thread_;
    LoaderWorker* worker_;
};

} // namespace hx::calendar

Q_DECLARE_METATYPE(std::vector<hx::calendar::Appointment>)
