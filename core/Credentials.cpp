/*
 * Reads and writes the credentials file: an INI section [FB] whose keys a and b each hold a run of
 * three-digit decimal groups. decode and encode convert between text and groups using a
 * KeyCoding's offsets. readSection reads the file through ReadBoundedFile under the credentials
 * limit. Every fault becomes a std::runtime_error, built by fail, with a German message that names
 * the file.
 */
#include "Credentials.h"

#include "BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <stdexcept>

namespace hx {

namespace {

// How one key is scrambled: the length group's offset, each character's offset and the index of
// the group where the characters begin (the groups before it are filler).
struct KeyCoding {
    const char* key;
    int lengthOffset;
    int charOffset;
    int firstCharGroup;
};
// encode and decode must use the same coding, so changing an offset makes files already written
// decode wrongly or fail.
constexpr KeyCoding kUserCoding{"a", 143, 317, 3};
constexpr KeyCoding kPasswordCoding{"b", 211, 158, 5};

// Why hrx.pss cannot be used, in the words the failure handler shows.
[[noreturn]] void fail(const QString& path, const QString& what) {
    throw std::runtime_error(
        QStringLiteral("Die Zugangsdatei %1 %2").arg(QDir::toNativeSeparators(path), what).toStdString());
}

// Reads the three characters at position as a number. Fewer than three characters, anything toInt
// rejects, or a leading sign make the entry damaged.
int groupValue(const QString& path, const KeyCoding& coding, const QString& value, qsizetype position) {
    const QString group = value.mid(position, 3);
    if (group.size() < 3)
        fail(path, QStringLiteral("ist beschädigt: der Eintrag \"%1\" ist unvollständig.")
                       .arg(QLatin1String(coding.key)));
    bool ok = false;
    const int n = group.toInt(&ok);
    // toInt accepts a sign, so groups such as "+12" or "-05" are refused explicitly.
    if (!ok || group.startsWith(u'-') || group.startsWith(u'+'))
        fail(path, QStringLiteral("ist beschädigt: der Eintrag \"%1\" enthält \"%2\" statt dreistelliger "
                                  "Zahlen.")
                       .arg(QLatin1String(coding.key), group));
    return n;
}

QString decode(const QString& path, const QString& value, const KeyCoding& coding) {
    // Example with kUserCoding: a first group "145" gives length 2, and the characters are read at
    // positions 9 and 12, after the two filler groups.
    const int length = groupValue(path, coding, value, 0) - coding.lengthOffset;
    QString text;
    for (int i = 0; i < length; ++i) {
        const int code = groupValue(path, coding, value, 3 * (coding.firstCharGroup + i)) - coding.charOffset;
        // Only codes 1 to 255 are accepted, the same range encodable lets encode write.
        if (code < 1 || code > 0xFF)
            fail(path, QStringLiteral("ist beschädigt: der Eintrag \"%1\" enthält ungültige Zeichen.")
                           .arg(QLatin1String(coding.key)));
        text += QChar(code);
    }
    return text;
}

QString encode(const QString& text, const KeyCoding& coding) {
    auto group = [](int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); };
    // Example with kUserCoding and "ab": "145", two random filler groups, then "414" and "415".
    QString value = group(int(text.size()) + coding.lengthOffset);
    // Writes firstCharGroup - 1 filler groups, each between 100 and 999, so every group keeps
    // three digits.
    for (int i = 1; i < coding.firstCharGroup; ++i)
        value += group(QRandomGenerator::global()->bounded(100, 1000));
    for (QChar c : text)
        value += group(c.unicode() + coding.charOffset);
    return value;
}

bool encodable(const QString& text, const KeyCoding& coding) {
    // Refuses any text whose length group would exceed three digits, and any character outside
    // Latin-1.
    if (text.size() + coding.lengthOffset > 999) return false;
    for (QChar c : text)
        if (c.unicode() > 0xFF) return false;
    return true;
}

// The keys of one section of an INI file (read afresh every time).
QHash<QString, QString> readSection(const QString& path, const QString& section) {
    const BoundedRead read = ReadBoundedFile(path, kCredentialsFileLimit);
    if (!read.ok()) fail(path, read.faultText());
    const QByteArray content = read.bytes;
    if (content.trimmed().isEmpty()) fail(path, QStringLiteral("ist leer."));
    QHash<QString, QString> values;
    bool inSection = false;
    // Latin-1 maps each byte to one character. A header line switches inSection, keys are
    // lower-cased for lookup while values keep their case, and a later duplicate key replaces the
    // earlier one.
    for (const QString& raw : QString::fromLatin1(content).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'['))
            inSection = line.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
        else if (inSection && line.contains(u'='))
            values.insert(line.section(u'=', 0, 0).trimmed().toLower(), line.section(u'=', 1).trimmed());
    }
    return values;
}

QString readKey(const QString& path, const QHash<QString, QString>& values, const KeyCoding& coding) {
    const auto it = values.find(QLatin1String(coding.key));
    if (it == values.end())
        fail(path, QStringLiteral("ist beschädigt: der Eintrag \"%1\" im Abschnitt [FB] fehlt.")
                       .arg(QLatin1String(coding.key)));
    return decode(path, *it, coding);
}

} // namespace

DbCredentials defaultCredentials() {
    return {qEnvironmentVariable("HORAVIA_DB_USER", QStringLiteral("sysdba")),
            qEnvironmentVariable("HORAVIA_DB_PASSWORD", QStringLiteral("quarzheld"))};
}

DbCredentials ReadCredentialsFile(const QString& folder) {
    const QString path = QDir(folder).filePath(QLatin1String(kCredentialsFileName));
    // Only a missing file falls back to the default account; a file that exists but is damaged
    // throws.
    if (!QFile::exists(path)) return defaultCredentials();
    const QHash<QString, QString> values = readSection(path, QStringLiteral("FB"));
    return {readKey(path, values, kUserCoding), readKey(path, values, kPasswordCoding)};
}

bool WriteCredentialsFile(const QString& folder, const DbCredentials& credentials) {
    const QString path = QDir(folder).filePath(QLatin1String(kCredentialsFileName));
    // Never overwrites an existing file, and refuses text that cannot be coded into three-digit
    // groups.
    if (QFile::exists(path) || !encodable(credentials.user, kUserCoding) ||
        !encodable(credentials.password, kPasswordCoding))
        return false;
    QFile file(path);
    // NewOnly fails if the file appeared after the check above.
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly)) return false;
    // Readable only by owner and group, writable only by owner.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QString text =
        QStringLiteral("[FB]\r\na=%1\r\nb=%2\r\n")
            .arg(encode(credentials.user, kUserCoding), encode(credentials.password, kPasswordCoding));
    // Latin-1 gives one byte per character, so the bytes written must equal text.size().
    return file.write(text.toLatin1()) == text.size() && file.flush();
}

} // namespace hx
