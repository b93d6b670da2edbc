#include "EvaluationLoader.h"

#include "db/FbClient.h"

#include <firebird/Interface.h>

namespace hx::admin::evaluation {

EvaluationLoader::EvaluationLoader(QString path, DbCredentials credentials, QObject* parent)
    : QObject(parent), path_(std::move(path)), credentials_(std::move(credentials)) {}

EvaluationLoader::~EvaluationLoader() {
    if (thread_) {
        cancel();
        thread_->wait();
        delete thread_;
    }
    attachment_.disconnect();
}

bool EvaluationLoader::start(Job job) {
    if (thread_) return false;
    error_ = nullptr;
    cancelled_ = false;
    thread_ = QThread::create([this, job = std::move(job)] { run(job); });
    connect(thread_, &QThread::finished, this, [this] {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
        emit finished();
    });
    thread_->start();
    return true;
}

void EvaluationLoader::run(const Job& job) {
    try {
        if (!attachment_.connected()) attachment_.connect(path_, credentials_.user, credentials_.password);
        transaction_.start();
        job(transaction_);
        transaction_.commit();
    } catch (...) {
        transaction_.rollbackQuietly();
        if (!cancelled_) error_ = std::current_exception();
    }
    // A cancel request may still be pending on the server: the next load connects anew.
    if (cancelled_) attachment_.disconnect();
}

void EvaluationLoader::cancel() {
    if (!thread_ || cancelled_.exchange(true)) return;
    // The attachment is connected by the worker; until it is, the flag alone drops the result.
    if (Firebird::IAttachment* handle = attachment_.connected() ? attachment_.handle() : nullptr) {
        db::Status status;
        handle->cancelOperation(&status, fb_cancel_raise);
    }
}

} // namespace hx::admin::evaluation
