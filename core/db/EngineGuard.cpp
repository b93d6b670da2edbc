/*
 * Finds other processes holding kernel advisory locks on a database file and refuses an embedded
 * open unless every holder is this user's, holds its lock shared and maps files from the same
 * canonical lock folder, rechecked briefly since a fresh holder maps it only after locking.
 */
#include "EngineGuard.h"

#include "DbError.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace hx::db {

namespace {

// A holder of this user maps the engine's lock tables from its lock folder once it has opened
// the file; a holder that has just locked the file may still be on its way there.
constexpr int kMappingChecks = 20;
// Together these wait at most 19 pauses of 50 ms, about 950 ms, per holder before it counts as
// foreign.
constexpr unsigned long kMappingPauseMs = 50;

// A mapped file under the folder shows as a space followed by the folder path and a slash;
// unreadable maps count as no match.
bool mapsFrom(pid_t pid, const QString& folder) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    const QByteArray prefix = QFile::encodeName(folder) + '/';
    return maps.readAll().contains(' ' + prefix);
}

QString userName(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid)) return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

} // namespace

std::vector<FileHolder> otherFileHolders(const QString& path) {
    std::vector<FileHolder> holders;
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0) return holders;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return holders;
    // "1: FLOCK  ADVISORY  WRITE 11519 fe:00:1066254 0 EOF"; waiting requests carry "->".
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f[1] == "->") continue;
        // Field 5 is major:minor:inode, device numbers in hex and inode in decimal: fe:00:1066254
        // is device 254:0, inode 1066254.
        const QList<QByteArray> id = f[5].split(':');
        bool ok = id.size() == 3;
        const pid_t pid = ok ? pid_t(f[4].toLong(&ok)) : 0;
        // Own locks and entries with a bad or nonpositive process id are skipped.
        if (!ok || pid == ::getpid() || pid <= 0) continue;
        bool okMajor = false, okMinor = false, okInode = false;
        if (id[0].toUInt(&okMajor, 16) != major(file.st_dev) ||
            id[1].toUInt(&okMinor, 16) != minor(file.st_dev) || id[2].toULongLong(&okInode) != file.st_ino ||
            !okMajor || !okMinor || !okInode)
            continue;
        struct stat proc {};
        // The owner of /proc/<pid> gives the holder's user; a process gone meanwhile is skipped.
        if (::stat(QStringLiteral("/proc/%1").arg(pid).toLatin1().constData(), &proc) != 0) continue;
        holders.push_back({pid, proc.st_uid, f[3] == "WRITE"});
    }
    return holders;
}

void refuseForeignEngines(const QString& path, const QString& lockFolder) {
    const QString folder = QDir(lockFolder).canonicalPath();
    for (const FileHolder& holder : otherFileHolders(path)) {
        bool shares = false;
        // Another user, an exclusive lock or an unresolvable lock folder never shares, so such a
        // holder is refused without checking its maps.
        if (holder.uid == ::geteuid() && !holder.exclusive && !folder.isEmpty()) {
            for (int i = 0; i < kMappingChecks && !shares; ++i) {
                if (i > 0) QThread::msleep(kMappingPauseMs);
                shares = mapsFrom(holder.pid, folder);
            }
        }
        if (shares) continue;
        throwClientError(
            kClientDatabaseInUse,
            QStringLiteral("Die Datenbank %1 ist von einem anderen Programm geöffnet (Prozess %2, "
                           "Benutzer %3) und kann nicht zugleich hier geöffnet werden.")
                .arg(QDir::toNativeSeparators(path))
                .arg(holder.pid)
                .arg(userName(holder.uid)));
    }
}

} // namespace hx::db
