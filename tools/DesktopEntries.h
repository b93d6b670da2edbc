#pragma once

#include <QString>
#include <QStringList>

namespace hx::tools {

// The desktop entries of the programs as the package ships them (Exec without a database).
enum class DesktopProgram { Client, Admin };
QString ShippedDesktopEntry(DesktopProgram program);
// The entry's file name: "horavia.desktop" or "horavia-admin.desktop".
QString DesktopEntryFileName(DesktopProgram program);

// The value of an Exec line for the command: each argument quoted where desktop files need it
// ("..." with \", \`, \$, \\ inside), "%" doubled, and the value's own escape of the backslash
// applied.
QString DesktopExecLine(const QStringList& command);

// The entry with its Exec line replaced by the command.
QString DesktopEntryWithCommand(const QString& entry, const QStringList& command);

} // namespace hx::tools
