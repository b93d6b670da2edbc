/*
 * Builds a semicolon-separated text file in memory as Windows-1252 bytes and writes it out in one
 * piece. addLine and addTable quote each value and double any quote inside it, while addRawLine
 * writes its text unquoted. All of them append to the chunk that chunk() hands out and add every
 * character written as '?' to replaced_, which replacedMessage turns into a German note. save
 * streams the chunks through AtomicFile and commits only when every write succeeded.
 */
#include "TextExport.h"

#include "AtomicFile.h"
#include "Messages.h"
#include "TextEncoding.h"

namespace hx::reports {

QString TextExport::replacedMessage(int count) {
    if (count == 1)
        return QStringLiteral("1 Zeichen konnte in der Textdatei nicht dargestellt werden und wurde durch "
                              "„?“ ersetzt.");
    return QStringLiteral("%1 Zeichen konnten in der Textdatei nicht dargestellt werden und wurden durch "
                          "„?“ ersetzt.")
        .arg(count);
}

namespace {

// With doubledQuotes a quote is written twice, as inside a quoted value. Counts the characters
// written as '?' in *replaced.
void appendWindows1252(QByteArray& out, const QString& text, int* replaced, bool doubledQuotes = false) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Below 0x80 and from 0xA0 to 0xFF a code point equals its Windows-1252 byte, so it is
        // copied as is; e.g. 'ä' (0xE4) becomes byte 0xE4. Everything else goes through the table
        // lookup.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            if (doubledQuotes && c == u'"') out.append('"');
            out.append(char(c));
            continue;
        }
        // Only a non-negative result is taken as a byte.
        const int byte = Windows1252Byte(c);
        if (byte >= 0) {
            out.append(char(byte));
            continue;
        }
        out.append('?');
        if (replaced) ++*replaced;
        // A character beyond the basic plane is one '?', not two.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    }
}

} // namespace

QByteArray toWindows1252(const QString& text, bool* replaced) {
    QByteArray out;
    out.reserve(text.size());
    int count = 0;
    appendWindows1252(out, text, &count);
    // The flag is only ever set and never cleared, so one flag can collect the result of several
    // calls.
    if (replaced && count) *replaced = true;
    return out;
}

QByteArray& TextExport::chunk() {
    // A new chunk starts once the last one holds kChunk bytes. A line always goes whole into one
    // chunk, so a chunk may grow past kChunk; the extra 1024 reserved bytes usually cover that
    // overrun.
    if (chunks_.empty() || chunks_.back().size() >= kChunk) {
        chunks_.emplace_back();
        chunks_.back().reserve(kChunk + 1024);
    }
    return chunks_.back();
}

QByteArray TextExport::bytes() const {
    QByteArray all;
    for (const QByteArray& c : chunks_)
        all += c;
    return all;
}

void TextExport::addLine(const QStringList& values) {
    QByteArray& out = chunk();
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The first value opens with a quote and later ones with ';"'; e.g. {"a","b"} gives
        // "a";"b" followed by CR LF.
        out += i ? ";\"" : "\"";
        appendWindows1252(out, values[i], &replaced_, true);
        out += '"';
    }
    out += "\r\n";
}

void TextExport::addRawLine(const QString& line) {
    QByteArray& out = chunk();
    appendWindows1252(out, line, &replaced_);
    out += "\r\n";
}

void TextExport::addTable(const ReportTable& table) {
    QStringList titles;
    for (const ReportColumn& c : table.columns())
        titles << c.title;
    addLine(titles);
    QStringList values;
    for (int r = 0; r < table.rowCount(); ++r) {
        values.clear();
        for (int c = 0; c < table.columnCount(); ++c)
            values << table.cell(r, c).germanText(table.columns()[c].decimals);
        addLine(values);
    }
}

bool TextExport::save(const QString& fileName) const {
    AtomicFile file(fileName);
    bool ok = file.open();
    for (const QByteArray& c : chunks_)
        ok = ok && file.write(c);
    // A failed open, write or commit all lead to the same message, with AtomicFile's cause of the
    // failure.
    if (ok && file.commit()) return true;
    Messages::error(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.\r\n\r\n%2\r\n"
                                   "Die Datei wurde nicht gespeichert.")
                        .arg(fileName, file.errorText()));
    return false;
}

} // namespace hx::reports
