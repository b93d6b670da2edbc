#pragma once

#include <QByteArray>
#include <QString>

namespace hx {

// The one way the programs read a whole file they are given (credentials, report layouts, import
// files): only a regular file, and only up to a size limit of its kind. A link to a device, a
// FIFO or a folder is refused at once (opened without blocking, then checked), so that reading
// never blocks and never fills the memory.
struct BoundedRead {
    enum class Fault { None, Missing, NoPermission, NotRegular, TooLarge, Unreadable };
    Fault fault = Fault::None;
    QByteArray bytes;

    bool ok() const { return fault == Fault::None; }
    // What is wrong with the file, to follow its name: "ist keine gewöhnliche Datei ..." (German,
    // ends with a full stop); empty when it was read.
    QString faultText() const;

    qint64 limit = 0;
    QString detail; // the system's error text of an unreadable file
};

BoundedRead ReadBoundedFile(const QString& path, qint64 maxBytes);

// The limits of the kinds of files.
inline constexpr qint64 kCredentialsFileLimit = 64 * 1024;
inline constexpr qint64 kReportLayoutLimit = 1024 * 1024;
inline constexpr qint64 kImportFileLimit = 64 * 1024 * 1024;

// "64 KB", "1 MB": a limit as the messages name it.
QString SizeText(qint64 bytes);

} // namespace hx
