/*
 * Writes a target file through a hidden temporary file beside it. open creates that file with
 * mkostemp and gives it the target's permission bits. write loops until every byte is taken, and
 * commit syncs, closes and renames it over the target. Any failure goes through fail, and
 * afterwards each write or commit returns false.
 */
#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hx {

// Maps errno values from creating, writing, syncing or renaming to German sentences; any other
// value gets its number and the system's own text.
QString AtomicFile::describe(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Platz mehr.");
    case EDQUOT:
        return QStringLiteral("Das Speicherkontingent auf dem Datenträger ist erschöpft.");
    case EFBIG:
        return QStringLiteral("Die Datei würde größer, als das System erlaubt.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung zum Schreiben in diesem Ordner.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Der Ordner existiert nicht.");
    case EIO:
        return QStringLiteral("Ein Ein-/Ausgabefehler des Datenträgers.");
    default:
        return QStringLiteral("Systemfehler %1 (%2).")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

AtomicFile::AtomicFile(QString target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() {
    discard();
}

// This is also the destructor's step: after a commit partName_ is empty, so nothing is unlinked.
void AtomicFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!partName_.isEmpty()) ::unlink(partName_.constData());
    partName_.clear();
}

// Keeps only the first failure's text, and returns false so callers can return its result
// directly.
bool AtomicFile::fail(int error) {
    if (!failed_) error_ = describe(error);
    failed_ = true;
    discard();
    return false;
}

bool AtomicFile::open() {
    const QFileInfo target(target_);
    QByteArray name = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                        QStringLiteral(".XXXXXX"));
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return fail(errno);
    partName_ = name;
    // The mode of the file it replaces, else what a new file gets.
    struct stat existing {};
    mode_t mode;
    if (::stat(QFile::encodeName(target_).constData(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and put back at once; with mask
        // 022 the new file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
    return true;
}

bool AtomicFile::write(const char* data, qsizetype size) {
    if (failed_ || fd_ < 0) return false;
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        if (n < 0) {
            // A write interrupted by a signal is retried, and a short write advances data and
            // loops for the rest.
            if (errno == EINTR) continue;
            return fail(errno);
        }
        data += n;
        size -= n;
    }
    return true;
}

bool AtomicFile::commit() {
    if (failed_ || fd_ < 0) return false;
    // EINVAL means this descriptor cannot be synced, which is not treated as a failure.
    if (::fsync(fd_) != 0 && errno != EINVAL) return fail(errno);
    const int fd = fd_;
    // fd_ is cleared before close, so fail's discard does not close the descriptor a second time.
    fd_ = -1;
    if (::close(fd) != 0) return fail(errno);
    if (std::rename(partName_.constData(), QFile::encodeName(target_).constData()) != 0) return fail(errno);
    partName_.clear();
    return true;
}

} // namespace hx
