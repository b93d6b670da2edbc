/*
 * Runs the appointment reload on a worker object that lives in its own thread, with its own
 * attachment and transaction. The constructor moves the worker to thread_. start() then queues
 * begin(), which creates the interval timer inside that thread and loads once at once. reloadNow()
 * queues extra loads the same way, so every load runs in the worker thread, one after another.
 * Results and failure hints come back to the owner's thread through queued signals, and the
 * connection id is shared through an atomic.
 */
#include "AppointmentLoader.h"

#include "CalendarStorage.h"
#include "db/Connection.h"

#include <QDebug>
#include <QTimer>
#include <exception>

namespace hx::calendar {

QString LoadFailedText() {
    return QStringLiteral("Die Termine konnten nicht neu geladen werden; der Kalender zeigt den letzten "
                          "Stand und versucht es in 30 Sekunden wieder.\r\n\r\n");
}

class LoaderWorker : public QObject {
    Q_OBJECT
public:
    LoaderWorker(QString path, QString user, QString password)
        : path_(std::move(path)), user_(std::move(user)), password_(std::move(password)) {}
    ~LoaderWorker() override { attachment_.disconnect(); }

    // Written in the worker thread and read by attachmentId() from the owner's thread, which is
    // why it is atomic.
    std::atomic<qint64> attachmentId{0};

public slots:
    void begin() {
        // The timer is created here, inside the worker thread, so it belongs to that thread. Its
        // parent is the worker, so it is deleted with the worker.
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &LoaderWorker::load);
        timer_->start(AppointmentLoader::kIntervalMs);
        load();
    }
    void load() {
        try {
            // Connects lazily: on the first run, and again after a failure has disconnected.
            if (!attachment_.connected()) {
                attachment_.connect(path_, user_, password_);
                transaction_.start();
                db::Statement q(transaction_, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
                q.open();
                attachmentId = q.field(0).toInt64();
                q.close();
                transaction_.commit();
            }
            transaction_.start();
            std::vector<Appointment> rows = window_.Reload(
                transaction_, QDateTime(QDate::currentDate().addDays(-kAppointmentWindowDays), QTime(0, 0)));
            transaction_.commit();
            emit loaded(std::move(rows));
        } catch (const std::exception& e) {
            qWarning().noquote() << "Termine nicht geladen:" << e.what();
            // Resetting the attachment, the id and the window means the next timer run connects
            // anew and starts from an empty window instead of the last one it loaded.
            transaction_.rollbackQuietly();
            attachment_.disconnect();
            attachmentId = 0;
            window_.clear();
            emit loadFailed(LoadFailedText() + QString::fromLocal8Bit(e.what()));
        }
    }

signals:
    void loaded(std::vector<hx::calendar::Appointment> appointments);
    void loadFailed(QString hint);

private:
    QString path_, user_, password_;
    LoadedWindow window_;
    db::Attachment attachment_;
    db::Transaction transaction_{attachment_, db::TransactionParams::readCommittedWait(),
                                 "IBTransactionLoad"};
    QTimer* timer_ = nullptr;
};

AppointmentLoader::AppointmentLoader(const QString& path, const QString& user, const QString& password,
                                     QObject* parent)
    : QObject(parent), worker_(new LoaderWorker(path, user, password)) {
    // The vector type must be registered so the queued connections below can carry it across
    // threads.
    qRegisterMetaType<std::vector<Appointment>>();
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &LoaderWorker::loaded, this, &AppointmentLoader::loaded, Qt::QueuedConnection);
    connect(worker_, &LoaderWorker::loadFailed, this, &AppointmentLoader::loadFailed, Qt::QueuedConnection);
}

AppointmentLoader::~AppointmentLoader() {
    thread_.quit();
    thread_.wait();
    // If the thread has run, the finished signal has already queued deleteLater for the worker; if
    // the thread never started, the worker is deleted here.
    if (!thread_.isFinished()) delete worker_;
}

void AppointmentLoader::start() {
    thread_.start();
    QMetaObject::invokeMethod(worker_, &LoaderWorker::begin, Qt::QueuedConnection);
}

void AppointmentLoader::reloadNow() {
    QMetaObject::invokeMethod(worker_, &LoaderWorker::load, Qt::QueuedConnection);
}

qint64 AppointmentLoader::attachmentId() const {
    return worker_->attachmentId;
}

} // namespace hx::calendar

#include "AppointmentLoader.moc"
