#pragma once

// Entries of zip files (.xlsx, .ods) in tests; needs libzip.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <zip.h>

namespace hx::test {

// The entry name of archive, empty when there is none; stored tells whether it is kept
// uncompressed, index its place in the archive.
inline QByteArray zipEntry(const QString& archive, const char* name, bool* stored = nullptr,
                           zip_int64_t* index = nullptr) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        if (stored) *stored = st.comp_method == ZIP_CM_STORE;
        if (index) *index = zip_int64_t(st.index);
        zip_file_t* f = zip_fopen_index(z, st.index, 0);
        out.resize(qsizetype(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

} // namespace hx::test
