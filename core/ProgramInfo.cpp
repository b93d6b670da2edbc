/*
 * Answers "--help" and "--version" given as the first argument and prints the resulting text. The
 * version text is built from kSchemaVersion.
 */
#include "ProgramInfo.h"

#include "VersionCheck.h"

#include <cstdio>
#include <cstring>

namespace hx {

InfoRequest InfoRequested(int argc, char** argv) {
    // Only argv[1] is checked; for example, "prog -x --help" gives None.
    if (argc < 2) return InfoRequest::None;
    if (std::strcmp(argv[1], "--help") == 0) return InfoRequest::Help;
    if (std::strcmp(argv[1], "--version") == 0) return InfoRequest::Version;
    return InfoRequest::None;
}

QString AboutVersionText() {
    return VersionText(kSchemaVersion);
}

int PrintInfo(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace hx
