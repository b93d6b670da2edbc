#pragma once

#include "Credentials.h"
#include "db/Connection.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace hx::admin::evaluation {

// Runs the loads of an evaluation window in a thread of its own, on a connection of its own (opened
// at the first load, read committed), one load at a time, so that the window stays responsive
// while a large company is evaluated. A load's job reads into memory that the window takes over
// after finished(); cancel() stops the statement running on the server.
class EvaluationLoader : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(db::Transaction&)>;

    EvaluationLoader(QString path, DbCredentials credentials, QObject* parent = nullptr);
    ~EvaluationLoader() override;

    // Starts the job; false while another one runs.
    bool start(Job job);
    bool running() const { return thread_ != nullptr; }
    void cancel();

    // Of the last load: its failure (null when it succeeded) and whether it was cancelled.
    std::exception_ptr error() const { return error_; }
    bool cancelled() const { return cancelled_; }

signals:
    void finished();

private:
    void run(const Job& job);

    QString path_;
    DbCredentials credentials_;
    db::Attachment attachment_;
    db::Transaction transaction_{attachment_, db::TransactionParams::readCommittedWait(),
                                 "IBTransactionAuswertung"};
    QThread* thread_ = nullptr;
    std::exception_ptr error_;
    std::atomic<bool> cancelled_{false};
};

} // namespace hx::admin::evaluation
