/*
 * Builds a zip archive with libzip in a temporary folder and returns its bytes. Each name ending
 * in a slash becomes a folder entry, and each other name becomes a file entry; all names are
 * stored as UTF-8.
 */
#include "zipfixture.h"

#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace qor::test {

QByteArray makeZip(const Files& files) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("skin.asz"));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, bytes] : files) {
        if (name.endsWith(u'/')) {
            zip_dir_add(archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // freep 0 leaves the buffer with its owner. bytes lives inside files until zip_close
        // writes the archive.
        zip_source_t* source =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        EXPECT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0)
            << name.toStdString();
    }
    EXPECT_EQ(zip_close(archive), 0);
    // The file is read before returning, while QTemporaryDir still exists; the folder is removed
    // when dir goes out of scope.
    return readFile(dir.filePath("skin.asz"));
}

} // namespace qor::test
