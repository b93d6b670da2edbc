#pragma once

#include "Credentials.h"

#include <QString>
#include <exception>

namespace hx {

namespace db {
class Attachment;
}

// Connects with the account, character set UTF8 and dialect 3. On failure the error is
// raised again with "Datenbank kann nicht geöffnet werden!\r\n\r\n" before its text. A database that
// cannot be written (file or folder not writable, or marked read-only) is refused with a client-side
// error (kClientReadOnlyDatabase) that names it.
void ConnectDatabase(db::Attachment& database, const QString& path, const DbCredentials& credentials);

// Major version of the Firebird client library; throws when it is not installed.
int GetIBClientVersion();

// The folder of the program file (where a build keeps hrx.pss, the help pages and the report
// layouts; an installed program also looks elsewhere, see ProgramFiles.h).
QString ProgramFolder();

// What the client's failure handler shows for an error no operation caught.
QString UnhandledErrorText(std::exception_ptr error);

// The help page of a topic number, "help/<book>/<topic>.html" found by FindProgramFile.
QString HelpPagePath(const QString& book, int topic);
// The message for a missing help page.
QString MissingHelpText(const QString& path);

} // namespace hx
