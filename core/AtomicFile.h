#pragma once

#include <QByteArray>
#include <QString>

namespace hx {

// Writes a file whole or not at all: the bytes go to a hidden file beside the target (".name.XXXXXX"),
// every write is checked, the file is synced and renamed over the target only when complete. A
// failure removes the partial file and leaves an existing target as it was.
class AtomicFile {
public:
    explicit AtomicFile(QString target);
    ~AtomicFile(); // removes the partial file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open();
    bool write(const char* data, qsizetype size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    bool commit();

    // Why the file could not be written, in German ("Auf dem Datenträger ist kein Platz mehr.").
    const QString& errorText() const { return error_; }

    // The German description of a system error of writing a file.
    static QString describe(int error);

private:
    bool fail(int error);
    void discard() noexcept;

    QString target_;
    QByteArray partName_;
    int fd_ = -1;
    bool failed_ = false;
    QString error_;
};

} // namespace hx
