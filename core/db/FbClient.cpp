#include "FbClient.h"

#include "DbError.h"
#include "PrivateRoot.h"

#include <QFile>
#include <clocale>
#include <cstring>
#include <dlfcn.h>
#include <langinfo.h>
#include <mutex>

namespace hx::db {

namespace {

const QString libraryName = QStringLiteral("libfbclient.so.2");
Firebird::IMaster* masterInterface = nullptr;
std::once_flag loadOnce;

void load() {
    // The engine converts the UTF-8 file names it is given into the locale's character set; file
    // names are UTF-8 on this system (as Qt assumes), so the locale's must be too.
    const auto utf8 = [] { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; };
    if (!utf8()) std::setlocale(LC_CTYPE, "");
    if (!utf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!qEnvironmentVariableIsSet("FIREBIRD")) {
        const QString root = PrivateRoot::prepare(PrivateRoot::location());
        if (!root.isEmpty()) {
            qputenv("FIREBIRD", QFile::encodeName(root));
            // The lock folder of this user's own: the system's /tmp/firebird may belong to a server.
            qputenv("FIREBIRD_LOCK", QFile::encodeName(PrivateRoot::lockFolder(root)));
        }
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

QString FbClient::lockFolder() {
    master();
    return qEnvironmentVariable("FIREBIRD_LOCK", QStringLiteral("/tmp/firebird"));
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
