#pragma once

#include <QByteArray>
#include <QString>

namespace hx {

// The character of a Windows-1252 byte; U+FFFD for the five bytes the code page leaves undefined.
char16_t Windows1252Char(unsigned char byte);
// The Windows-1252 byte of a character; -1 when the code page lacks it.
int Windows1252Byte(char16_t c);

QString FromWindows1252(const QByteArray& bytes);

// A text file as people save it today or did before: UTF-8 when the bytes are valid UTF-8 (with
// or without a byte order mark, which is dropped), else Windows-1252.
QString DecodeUtf8OrWindows1252(const QByteArray& bytes);

} // namespace hx
