#include "TextExport.h"

#include "Messages.h"

#include <QSaveFile>

namespace hx::reports {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page has no character.
constexpr char16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char encode(char16_t c, bool& ok) {
    ok = true;
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] && kHighControls[i] == c) return char(0x80 + i);
    ok = false;
    return '?';
}

} // namespace

const QString TextExport::kReplacedCharacters =
    QStringLiteral("Einige Zeichen lassen sich in der Textdatei nicht darstellen und wurden durch \"?\" "
                   "ersetzt.");

namespace {

// With doubledQuotes a quote is written twice, as inside a quoted value.
void appendWindows1252(QByteArray& out, const QString& text, bool* replaced, bool doubledQuotes = false) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (doubledQuotes && c == u'"') out.append('"');
        bool ok;
        out.append(encode(c, ok));
        if (!ok) {
            if (replaced) *replaced = true;
            // A character beyond the basic plane is one '?', not two.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        }
    }
}

} // namespace

QByteArray toWindows1252(const QString& text, bool* replaced) {
    QByteArray out;
    out.reserve(text.size());
    appendWindows1252(out, text, replaced);
    return out;
}

QByteArray& TextExport::chunk() {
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
    QSaveFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly);
    for (const QByteArray& c : chunks_)
        ok = ok && file.write(c) == c.size();
    if (ok && file.commit()) return true;
    Messages::error(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.\r\n\r\n%2")
                        .arg(fileName, file.errorString()));
    return false;
}

} // namespace hx::reports
