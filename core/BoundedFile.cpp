/*
 * Reads a whole regular file into memory under a byte limit and turns each way of failing into a
 * Fault that faultText phrases in German. The file is opened without blocking and checked with
 * fstat on the open descriptor. It is then switched back to blocking and read into a buffer one
 * byte larger than its reported size, so growth past the limit is noticed.
 */
#include "BoundedFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hx {

// Uses the largest unit that divides exactly: 65536 gives "64 KB", 1048576 gives "1 MB", and 1500
// stays "1500 Bytes".
QString SizeText(qint64 bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0) return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 Bytes").arg(bytes);
}

QString BoundedRead::faultText() const {
    switch (fault) {
    case Fault::None:
        return {};
    case Fault::Missing:
        return QStringLiteral("wurde nicht gefunden.");
    case Fault::NoPermission:
        return QStringLiteral("kann nicht gelesen werden: keine Leseberechtigung.");
    case Fault::NotRegular:
        return QStringLiteral("ist keine gewöhnliche Datei (sondern ein Ordner, ein Gerät oder eine "
                              "Pipe) und wird nicht gelesen.");
    case Fault::TooLarge:
        return QStringLiteral("ist größer als %1 und wird nicht gelesen.").arg(SizeText(limit));
    case Fault::Unreadable:
        return detail.isEmpty() ? QStringLiteral("kann nicht gelesen werden.")
                                : QStringLiteral("kann nicht gelesen werden: %1.").arg(detail);
    }
    return {};
}

BoundedRead ReadBoundedFile(const QString& path, qint64 maxBytes) {
    BoundedRead result;
    result.limit = maxBytes;
    // Each failure clears the bytes before returning a copy of result, so a caller never gets
    // partial content alongside a fault.
    const auto failed = [&](BoundedRead::Fault fault, int error = 0) {
        result.fault = fault;
        if (error) result.detail = QString::fromLocal8Bit(std::strerror(error));
        result.bytes.clear();
        return result;
    };
    // Without O_NONBLOCK opening a FIFO waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return failed(BoundedRead::Fault::Missing);
        if (error == EACCES || error == EPERM) return failed(BoundedRead::Fault::NoPermission);
        if (error == ENXIO || error == EISDIR) return failed(BoundedRead::Fault::NotRegular);
        return failed(BoundedRead::Fault::Unreadable, error);
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return failed(BoundedRead::Fault::Unreadable, errno);
    // Checked on the open descriptor itself, so the checked file is the one that is read.
    if (!S_ISREG(info.st_mode)) return failed(BoundedRead::Fault::NotRegular);
    if (info.st_size > maxBytes) return failed(BoundedRead::Fault::TooLarge);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The file may grow while it is read: one byte beyond the limit is enough to know.
    result.bytes.resize(qsizetype(info.st_size) + 1);
    qint64 have = 0;
    for (;;) {
        // The buffer is full. If it holds more than maxBytes, the file grew past the limit.
        // Otherwise it grows to twice its size plus 4096, but never beyond maxBytes + 1. Example:
        // with reported size 100 the buffer is 101; if the file grew, the next size is 4298.
        if (have == result.bytes.size()) {
            if (have > maxBytes) return failed(BoundedRead::Fault::TooLarge);
            result.bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, have * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, result.bytes.data() + have, size_t(result.bytes.size() - have));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(BoundedRead::Fault::Unreadable, errno);
        }
        // End of file.
        if (n == 0) break;
        have += n;
    }
    if (have > maxBytes) return failed(BoundedRead::Fault::TooLarge);
    // Drops the unused tail of the buffer.
    result.bytes.truncate(qsizetype(have));
    return result;
}

} // namespace hx
