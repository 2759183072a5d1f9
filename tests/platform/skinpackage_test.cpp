/*
 * Tests SkinPackage, which reads a skin archive from bytes or from a file path and reports why it
 * refuses one. makeZip builds real archives with libzip, so valid and crafted cases go through the
 * same reader. errorOf keeps only the error that fromBytes leaves behind.
 */
#include "platform/skin/skinpackage.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace qor;
using namespace qor::skin;

namespace {

using Files = QList<std::pair<QString, QByteArray>>;

// A zip archive with these files, written by libzip as a skin maker's tool would.
QByteArray makeZip(const Files& files) {
    // The archive is written to a temporary file and read back; the folder is deleted on return,
    // so only the bytes remain.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("skin.asz"));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, bytes] : files) {
        zip_source_t* source =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // Names ending in '/' become directory entries, which lets tests check that folders are
        // not listed as files.
        if (name.endsWith(u'/'))
            zip_dir_add(archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        else
            EXPECT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0)
                << name.toStdString();
    }
    EXPECT_EQ(zip_close(archive), 0);
    return test::readFile(dir.filePath("skin.asz"));
}

SkinPackage::Error errorOf(const QByteArray& bytes) {
    // Starts at None, so a case that fromBytes accepts reads as None.
    SkinPackage::Error error = SkinPackage::Error::None;
    SkinPackage::fromBytes(bytes, &error);
    return error;
}

TEST(SkinPackage, ReadsItsFiles) {
    const QByteArray ini = "[GLOBALINFO]\r\nAUTHOR=Me\r\n";
    const auto package = SkinPackage::fromBytes(
        makeZip({{"skin.ini", ini}, {"images/", {}}, {"images/Play.png", "png"}}));
    ASSERT_TRUE(package);
    // The directory entry images/ is absent from the list; only files are named.
    EXPECT_EQ(package->fileNames(), QStringList({"skin.ini", "images/Play.png"}));
    EXPECT_EQ(package->optionsText(), ini);
    // Lookup ignores case in both the folder and the file name.
    EXPECT_EQ(package->file("IMAGES/play.PNG"), QByteArray("png"));
    // A name that is not in the archive yields an empty result.
    EXPECT_FALSE(package->file("skin_teaser.bmp"));
}

TEST(SkinPackage, RefusesWhatIsNotASkin) {
    const QByteArray ini = "[GLOBALINFO]\r\n";
    const QByteArray zeros(17 * 1024 * 1024, '\0'); // packs into a few kilobytes
    const struct {
        const char* name;
        QByteArray bytes;
        SkinPackage::Error error;
    } cases[] = {
        {"empty", {}, SkinPackage::Error::NotAZip},
        {"not a zip", QByteArray(5000, 'x'), SkinPackage::Error::NotAZip},
        {"cut short", makeZip({{"skin.ini", ini}}).left(40), SkinPackage::Error::NotAZip},
        {"no skin.ini", makeZip({{"main.png", "png"}}), SkinPackage::Error::NoSkinIni},
        {"parent folder", makeZip({{"skin.ini", ini}, {"../evil.png", "x"}}),
         SkinPackage::Error::BadName},
        {"parent inside", makeZip({{"skin.ini", ini}, {"a/../../b.png", "x"}}),
         SkinPackage::Error::BadName},
        {"backslashes", makeZip({{"skin.ini", ini}, {"a\\..\\..\\b.png", "x"}}),
         SkinPackage::Error::BadName},
        {"absolute", makeZip({{"skin.ini", ini}, {"/etc/x.png", "x"}}),
         SkinPackage::Error::BadName},
        {"drive", makeZip({{"skin.ini", ini}, {"C:/x.png", "x"}}), SkinPackage::Error::BadName},
        {"one huge file", makeZip({{"skin.ini", ini}, {"bomb.png", zeros}}),
         SkinPackage::Error::TooLarge},
        {"too much together",
         makeZip({{"skin.ini", ini},
                  {"1.png", zeros.left(15 << 20)},
                  {"2.png", zeros.left(15 << 20)},
                  {"3.png", zeros.left(15 << 20)},
                  {"4.png", zeros.left(15 << 20)},
                  {"5.png", zeros.left(15 << 20)}}),
         SkinPackage::Error::TooLarge},
    };
    // Each mismatch is printed together with the name of its case.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.bytes), c.error) << c.name;

    SkinPackage::Error error = SkinPackage::Error::None;
    // A path that cannot be read gives a null package and NotReadable, not NotAZip.
    EXPECT_FALSE(SkinPackage::open("/nonexistent/skin.asz", &error));
    EXPECT_EQ(error, SkinPackage::Error::NotReadable);
}

} // namespace
