/*
 * Converts between Windows-1252 bytes and UTF-16 text. Bytes below 0x80 and from 0xA0 upward map
 * to the same code point, and only 0x80 to 0x9F go through the 32-entry table. The mixed decoder
 * tries a strict UTF-8 decode and falls back to the byte-by-byte mapping.
 */
#include "TextEncoding.h"

#include <QStringDecoder>

namespace hx {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page has no character.
constexpr char16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

char16_t Windows1252Char(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0) return byte;
    const char16_t c = kHighControls[byte - 0x80];
    return c ? c : char16_t(0xFFFD);
}

int Windows1252Byte(char16_t c) {
    // A character that is neither in one of the two same-value ranges nor among the table entries
    // gives -1, so callers must check for it before storing a byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] && kHighControls[i] == c) return 0x80 + i;
    return -1;
}

QString FromWindows1252(const QByteArray& bytes) {
    // Each byte becomes exactly one UTF-16 unit, so the string is sized once and filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(Windows1252Char(static_cast<unsigned char>(bytes[i])));
    return text;
}

QString DecodeUtf8OrWindows1252(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // With a stateless decoder any invalid sequence shows up in hasError, so a single bad byte
    // sends the whole buffer to Windows-1252. A leading U+FEFF is dropped only on the UTF-8 path.
    if (!utf8.hasError()) return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return FromWindows1252(bytes);
}

} // namespace hx
