#pragma once

#include "ReportTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace hx::reports {

// Windows-1252 bytes of a text; a character the code page lacks becomes '?' and sets *replaced.
QByteArray toWindows1252(const QString& text, bool* replaced = nullptr);

// A semicolon-separated text file as spreadsheets and other programs read it: every value in
// double quotes (a quote inside a value doubled), lines ended by CR LF, Windows-1252, German
// dates and numbers whatever the locale.
class TextExport {
public:
    // Tells the user after the export how many characters were written as '?'.
    static QString replacedMessage(int count);

    // One line of quoted values.
    void addLine(const QStringList& values);
    // One line as it is, without quotes.
    void addRawLine(const QString& line);
    // The column titles, then every row; numbers with their column's decimals.
    void addTable(const ReportTable& table);

    // The whole file.
    QByteArray bytes() const;
    // Some character was not in the code page and was written as '?'; how many.
    bool replacedCharacters() const { return replaced_ > 0; }
    int replacedCount() const { return replaced_; }

    // Writes the file whole or not at all: beside the target, every write checked, renamed when
    // complete (an existing file stays as it was on failure). A failure is shown through the
    // messages, with its cause in German, and gives false.
    bool save(const QString& fileName) const;

private:
    QByteArray& chunk();             // the chunk the next line goes to
    std::vector<QByteArray> chunks_; // filled up to kChunk each, so that growing copies nothing
    static constexpr qsizetype kChunk = 1 << 16;
    int replaced_ = 0;
};

} // namespace hx::reports
