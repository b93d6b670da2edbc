/*
 * Builds freedesktop desktop entries for the two programs by reading the shipped entry from the Qt
 * resources and replacing its Exec line with a given command. DesktopEntryWithCommand passes the
 * command to DesktopExecLine, which quotes each argument through quoted, joins them with spaces
 * and then applies the string-level escapes of the Exec value.
 */
#include "DesktopEntries.h"

#include <QFile>
#include <stdexcept>

namespace hx::tools {

namespace {

QString quoted(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted so that it still counts as an argument: "" stays "".
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        if (reserved.contains(c)) needsQuotes = true;
    QString text;
    for (QChar c : argument) {
        // Inside quotes only these four characters take a backslash; all four are in the reserved
        // set, so unquoted text never needs them.
        if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\')) text += u'\\';
        text += c;
    }
    // Percent signs are doubled whether quoted or not, so "50%" becomes 50%% and is not read as a
    // field code.
    text.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return needsQuotes ? u'"' + text + u'"' : text;
}

} // namespace

QString DesktopEntryFileName(DesktopProgram program) {
    return program == DesktopProgram::Client ? QStringLiteral("horavia.desktop")
                                             : QStringLiteral("horavia-admin.desktop");
}

QString ShippedDesktopEntry(DesktopProgram program) {
    QFile file(QStringLiteral(":/desktop/") + DesktopEntryFileName(program));
    // A missing resource is a packaging error, reported as std::logic_error.
    if (!file.open(QIODevice::ReadOnly)) throw std::logic_error("desktop entry missing from the resources");
    return QString::fromUtf8(file.readAll());
}

QString DesktopExecLine(const QStringList& command) {
    QStringList arguments;
    for (const QString& argument : command)
        arguments += quoted(argument);
    QString line = arguments.join(u' ');
    // The Exec value is a string: its backslashes are escaped once more, and line breaks are
    // written as escapes.
    line.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    line.replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    line.replace(QStringLiteral("\t"), QStringLiteral("\\t"));
    return line;
}

QString DesktopEntryWithCommand(const QString& entry, const QStringList& command) {
    QStringList lines = entry.split(u'\n');
    // Every line that starts with Exec= is replaced, in any group, and all other lines are kept
    // unchanged; an entry without such a line comes back as it was.
    for (QString& line : lines)
        if (line.startsWith(QStringLiteral("Exec=")))
            line = QStringLiteral("Exec=") + DesktopExecLine(command);
    return lines.join(u'\n');
}

} // namespace hx::tools
