#pragma once

// Spreadsheet files as LibreOffice reads them: converted to CSV by a headless soffice.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace hx::test {

// soffice of the machine; empty when LibreOffice is not installed.
inline QString findSoffice() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// One line of LibreOffice's CSV (separator ';', quotes doubled inside quoted values).
inline QStringList splitCsvLine(const QString& line) {
    QStringList values;
    QString v;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == u'"')
                v += line[++i];
            else
                quoted = !quoted;
        } else if (line[i] == u';' && !quoted) {
            values << v;
            v.clear();
        } else {
            v += line[i];
        }
    }
    values << v;
    return values;
}

// The first sheet of each file as LibreOffice reads it, as rows of values (raw numbers with a
// decimal point, formulas computed; empty lines left out), by file. One soffice run converts all
// files; their base names must differ.
inline std::map<QString, std::vector<QStringList>>
readWithLibreOffice(const QString& soffice, const QStringList& files, const QString& outDir) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), outDir);
    p.setProcessEnvironment(env);
    p.start(soffice,
            QStringList{
                QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,1033,false,false,false,false"),
                QStringLiteral("--outdir"), outDir} +
                files);
    p.waitForFinished(300000);
    std::map<QString, std::vector<QStringList>> sheets;
    for (const QString& file : files) {
        QFile csv(outDir + u'/' + QFileInfo(file).completeBaseName() + QStringLiteral(".csv"));
        std::vector<QStringList>& rows = sheets[file];
        if (!csv.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : csv.readAll().split('\n')) {
            const QString l = QString::fromUtf8(line).remove(u'\r');
            if (!l.isEmpty()) rows.push_back(splitCsvLine(l));
        }
    }
    return sheets;
}

inline std::vector<QStringList> readWithLibreOffice(const QString& soffice, const QString& file,
                                                    const QString& outDir) {
    return readWithLibreOffice(soffice, QStringList{file}, outDir)[file];
}

} // namespace hx::test
