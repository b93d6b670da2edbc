#include "PrivateRoot.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef HX_FIREBIRD_ROOT
#define HX_FIREBIRD_ROOT "/usr/lib/x86_64-linux-gnu/firebird/3.0"
#endif

namespace hx::db::PrivateRoot {

namespace {

const QString kFolderName = QStringLiteral("horavia-firebird-1");

const char* kPrivateConfig = "# Written by Horavia: embedded use shares database files between processes.\n"
                             "ServerMode = SuperClassic\n"
                             "Providers = Remote, Engine12\n";

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool makePrivateFolder(const QString& path) {
    const QByteArray p = native(path);
    if (::mkdir(p.constData(), 0700) != 0) return false;
    return ::chmod(p.constData(), 0700) == 0; // whatever the umask says
}

// A folder whose entries no other user can replace: owned by this user or root, and writable by
// others only with the sticky bit (as the temporary folder).
bool isSafeParent(const QString& path) {
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

// Creates the missing folders of path with mode 0700; each one made here must be a real folder
// of this user afterwards.
bool makeParents(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo::exists(clean)) return true;
    const QString up = QFileInfo(clean).path();
    if (up == clean || !makeParents(up)) return false;
    if (!makePrivateFolder(clean) && errno != EEXIST) return false;
    return QFileInfo::exists(clean) && (isPrivateFolder(clean) || isSafeParent(clean));
}

bool removeEntry(const QString& path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) return QDir(path).removeRecursively();
    return ::unlink(native(path).constData()) == 0;
}

bool complete(const QString& root) {
    return isPrivateFolder(root) && isPrivateFolder(lockFolder(root)) &&
           QFileInfo::exists(root + QStringLiteral("/intl/libfbintl.so"));
}

// Builds the folder under a unique name, then moves it into place; a concurrent start may win.
void build(const QString& root) {
    const QString system = QString::fromUtf8(HX_FIREBIRD_ROOT);
    const QString work = root + u'.' + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = makePrivateFolder(work) && makePrivateFolder(work + QStringLiteral("/intl")) &&
              makePrivateFolder(lockFolder(work));
    QFile conf(work + QStringLiteral("/firebird.conf"));
    ok = ok && conf.open(QIODevice::WriteOnly) && conf.write(kPrivateConfig) > 0;
    conf.close();
    ok = ok && QFile::link(system + QStringLiteral("/plugins"), work + QStringLiteral("/plugins"));
    ok = ok && QFile::link(system + QStringLiteral("/firebird.msg"), work + QStringLiteral("/firebird.msg"));
    ok = ok && QFile::copy(system + QStringLiteral("/plugins.conf"), work + QStringLiteral("/plugins.conf"));
    ok = ok && QFile::copy(system + QStringLiteral("/intl/fbintl.conf"),
                           work + QStringLiteral("/intl/fbintl.conf"));
    // The character-set module must be a real copy: loaded through a link it finds no configuration.
    ok = ok && QFile::copy(system + QStringLiteral("/intl/libfbintl.so"),
                           work + QStringLiteral("/intl/libfbintl.so"));
    if (!ok || ::rename(native(work).constData(), native(root).constData()) != 0) removeEntry(work);
}

QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home)) return home;
    if (const passwd* pw = ::getpwuid(::geteuid())) return QFile::decodeName(pw->pw_dir);
    return {};
}

} // namespace

bool isPrivateFolder(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 07777) == 0700;
}

QString lockFolder(const QString& root) {
    return root + QStringLiteral("/lock");
}

QString location() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime) + u'/' + kFolderName;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache)) {
        const QString home = homeFolder();
        if (home.isEmpty()) return {};
        cache = home + QStringLiteral("/.cache");
    }
    return QDir::cleanPath(cache) + u'/' + kFolderName;
}

QString prepare(const QString& location) {
    if (location.isEmpty()) return {};
    const QString parent = QFileInfo(location).path();
    if (!makeParents(parent) || !isSafeParent(parent)) return {};
    if (complete(location)) return location;
    // Whatever lies there was not made by this user in this way: build it anew.
    if (!removeEntry(location)) return {};
    build(location);
    return complete(location) ? location : QString();
}

} // namespace hx::db::PrivateRoot
