#pragma once

// What an update server offers, made by the tests: zip archives (libzip, as the updater reads
// them) and version files describing them.
#include "testsupport.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <zip.h>

namespace qor::test {

struct ZipEntry {
    QByteArray name;
    QByteArray bytes; // a link's target for a link
    mode_t mode = S_IFREG | 0644;
};

inline QByteArray makeZip(const QList<ZipEntry>& entries) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("package.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const ZipEntry& entry : entries) {
        zip_int64_t index;
        if (entry.name.endsWith('/')) {
            index = zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(archive, entry.bytes.constData(),
                                                     zip_uint64_t(entry.bytes.size()), 0);
            index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        }
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(entry.mode) << 16);
    }
    zip_close(archive);
    return readFile(QFile::decodeName(path));
}

// A version file for a build with one download for "x86_64".
inline QByteArray versionFile(int build, const QByteArray& url, const QByteArray& package,
                              qint64 statedSize = -1) {
    return "[Version]\nBuild=" + QByteArray::number(build) + "\nDescription=Beta Build " +
           QByteArray::number(build) +
           " (01.02.2027)\n\n[Changes]\n1=Faster start-up\n2=Fewer clicks\n\n"
           "[Download x86_64]\nUrl=" +
           url + "\nSize=" + QByteArray::number(statedSize >= 0 ? statedSize : package.size()) +
           "\nSHA256=" + QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() +
           "\n";
}

} // namespace qor::test
