/*
 * Locates the programs' files for a build and for an installation. belowRoot recognises an
 * installed program by its folder ending in /usr/bin and derives the configuration and data
 * folders from the root in front of it. The search functions try the program folder first and then
 * those two folders. The credentials lookup also turns a configuration folder that cannot be
 * entered into an error.
 */
#include "ProgramFiles.h"

#include "Credentials.h"
#include "Startup.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace hx {

namespace {

// The folder below <root> of an installed program; empty for any other program.
QString belowRoot(const QString& programFolder, const QString& relative) {
    // cleanPath drops a trailing separator, so "/opt/x/usr/bin/" still ends with "/usr/bin".
    const QString folder = QDir::cleanPath(programFolder);
    const QString installed = QStringLiteral("/usr/bin");
    if (!folder.endsWith(installed)) return {};
    // "/opt/x/usr/bin" gives "/opt/x/etc/horavia"; "/usr/bin" gives "/etc/horavia".
    return folder.chopped(installed.size()) + relative;
}

} // namespace

QString ConfigFolder(const QString& programFolder) {
    return belowRoot(programFolder, QStringLiteral("/etc/horavia"));
}

QString DataFolder(const QString& programFolder) {
    return belowRoot(programFolder, QStringLiteral("/usr/share/horavia"));
}

QString FindProgramFile(const QString& name, const QString& programFolder) {
    for (const QString& folder : {programFolder, ConfigFolder(programFolder), DataFolder(programFolder)}) {
        // A program that is not installed has empty configuration and data folders, which are
        // skipped.
        if (folder.isEmpty()) continue;
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path)) return path;
    }
    // The returned path may not exist; callers get the location beside the program.
    return QDir(programFolder).filePath(name);
}

QString FindProgramFile(const QString& name) {
    return FindProgramFile(name, ProgramFolder());
}

QString CredentialsFolder(const QString& programFolder) {
    const QString name = QLatin1String(kCredentialsFileName);
    if (QFileInfo::exists(QDir(programFolder).filePath(name))) return programFolder;
    const QString config = ConfigFolder(programFolder);
    if (config.isEmpty()) return programFolder;
    const QFileInfo folder(config);
    // A configuration folder that exists but cannot be entered raises an error, so the program
    // does not fall back to the default account.
    if (folder.isDir() && !folder.isExecutable())
        throw std::runtime_error(QStringLiteral("Die Zugangsdatei %1 kann nicht gelesen werden: keine "
                                                "Berechtigung für den Ordner %2.")
                                     .arg(QDir(config).filePath(name), config)
                                     .toStdString());
    // The program folder is returned when the configuration folder has no hrx.pss.
    return QFileInfo::exists(QDir(config).filePath(name)) ? config : programFolder;
}

QString CredentialsTargetFolder(const QString& programFolder) {
    const QString config = ConfigFolder(programFolder);
    // The configuration folder is used only if it already exists as a folder.
    return !config.isEmpty() && QFileInfo(config).isDir() ? config : programFolder;
}

} // namespace hx
