#pragma once

#include <QString>

namespace hx {

// "--help" and "--version" of the programs. They are answered before anything else starts (no
// window system, no database) and only as the first argument, so that every other command line
// keeps its meaning.
enum class InfoRequest { None, Help, Version };
InfoRequest InfoRequested(int argc, char** argv);

// The version shown in "über Horavia" (the schema version the programs are built for, "3.2.01").
QString AboutVersionText();

// Writes the text and a line break to standard output; the exit code 0.
int PrintInfo(const QString& text);

} // namespace hx
