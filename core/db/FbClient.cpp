#include "FbClient.h"

#include "DbError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

#ifndef HX_FIREBIRD_ROOT
#define HX_FIREBIRD_ROOT "/usr/lib/x86_64-linux-gnu/firebird/3.0"
#endif

namespace hx::db {

namespace {

const QString libraryName = QStringLiteral("libfbclient.so.2");
Firebird::IMaster* masterInterface = nullptr;
std::once_flag loadOnce;

const char* kPrivateConfig = "# Written by Horavia: embedded use shares database files between processes.\n"
                             "ServerMode = SuperClassic\n"
                             "Providers = Remote, Engine12\n";

bool copyFile(const QString& from, const QString& to) {
    return QFile::copy(from, to);
}

// Builds the private Firebird root next to the temporary folder (once per user and content),
// so that the system installation stays untouched.
QString preparePrivateRoot() {
    const QString system = QString::fromUtf8(HX_FIREBIRD_ROOT);
    const QString base =
        QDir::tempPath() + QStringLiteral("/horavia-firebird-1-%1").arg(QString::number(getuid()));
    if (QFileInfo::exists(base + QStringLiteral("/intl/libfbintl.so"))) return base;

    // Build it under a unique name, then move it into place; a concurrent start may win the race.
    const QString work = base + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(work + QStringLiteral("/intl"));
    QFile conf(work + QStringLiteral("/firebird.conf"));
    bool ok = conf.open(QIODevice::WriteOnly) && conf.write(kPrivateConfig) > 0;
    conf.close();
    ok = ok && QFile::link(system + QStringLiteral("/plugins"), work + QStringLiteral("/plugins"));
    ok = ok && QFile::link(system + QStringLiteral("/firebird.msg"), work + QStringLiteral("/firebird.msg"));
    ok = ok && copyFile(system + QStringLiteral("/plugins.conf"), work + QStringLiteral("/plugins.conf"));
    ok = ok &&
         copyFile(system + QStringLiteral("/intl/fbintl.conf"), work + QStringLiteral("/intl/fbintl.conf"));
    // The character-set module must be a real copy: loaded through a link it finds no configuration.
    ok = ok &&
         copyFile(system + QStringLiteral("/intl/libfbintl.so"), work + QStringLiteral("/intl/libfbintl.so"));
    if (!ok || ::rename(QFile::encodeName(work).constData(), QFile::encodeName(base).constData()) != 0)
        QDir(work).removeRecursively();
    return QFileInfo::exists(base + QStringLiteral("/intl/libfbintl.so")) ? base : QString();
}

void load() {
    if (!qEnvironmentVariableIsSet("FIREBIRD")) {
        const QString root = preparePrivateRoot();
        if (!root.isEmpty()) qputenv("FIREBIRD", QFile::encodeName(root));
    }
    void* handle = dlopen(QFile::encodeName(libraryName).constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) return;
    using GetMaster = Firebird::IMaster* (*)();
    auto getMaster = reinterpret_cast<GetMaster>(dlsym(handle, "fb_get_master_interface"));
    if (getMaster) masterInterface = getMaster();
}

} // namespace

Firebird::IMaster* FbClient::master() {
    std::call_once(loadOnce, load);
    if (!masterInterface)
        throwClientError(
            kClientLibraryMissing,
            QStringLiteral("Die Firebird-Client-Bibliothek %1 wurde nicht gefunden").arg(libraryName));
    return masterInterface;
}

Firebird::IUtil* FbClient::util() {
    return master()->getUtilInterface();
}

int FbClient::clientMajorVersion() {
    return int(util()->getClientVersion() >> 8);
}

void FbClient::check(Firebird::CheckStatusWrapper& status) {
    if (!(status.getState() & Firebird::IStatus::STATE_ERRORS)) return;
    std::vector<long> codes;
    for (const intptr_t* p = status.getErrors(); *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds) codes.push_back(long(*p));
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    char text[2048];
    util()->formatStatus(text, sizeof text, &status);
    status.init();
    throw DbError(std::move(codes), QString::fromLocal8Bit(text));
}

Status::Status() : status_(FbClient::master()->getStatus()), wrapper_(status_) {}

Status::~Status() {
    status_->dispose();
}

} // namespace hx::db
