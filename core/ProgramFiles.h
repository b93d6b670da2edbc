#pragma once

#include <QString>

namespace hx {

// Where the programs find their files. First beside the program (a build, or a copy of the
// programs with their files). A program in <root>/usr/bin is installed (the package puts it there;
// <root> is "/" or the folder a package was unpacked into) and also looks in
//   the configuration folder  <root>/etc/horavia:       hrx.pss, and what a company adapts
//                                                       (report layouts under Reports/, projekte.dat)
//   the data folder           <root>/usr/share/horavia: help pages and report layouts as shipped
// Both are empty for a program that is not installed.
QString ConfigFolder(const QString& programFolder);
QString DataFolder(const QString& programFolder);

// The file (or folder) of that relative name beside the program, else in the configuration
// folder, else in the data folder; the one beside the program when none exists.
QString FindProgramFile(const QString& name, const QString& programFolder);
QString FindProgramFile(const QString& name);

// The folder whose hrx.pss a program reads: beside the program, else the configuration folder;
// the program folder when neither holds one (then the default account applies). A configuration
// folder this user may not enter throws std::runtime_error with a German message, as an
// unreadable hrx.pss does.
QString CredentialsFolder(const QString& programFolder);

// Where horavia-setup writes hrx.pss unless told otherwise: the configuration folder of an
// installation (when it exists), else beside the program.
QString CredentialsTargetFolder(const QString& programFolder);

} // namespace hx
