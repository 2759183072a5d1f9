/*
 * Checks SkinPackage against zip archives built in memory by makeZip. One test reads a valid
 * skin's file listing, options text and files. The other feeds it empty, broken, hostile and
 * oversized archives and checks which Error each one gives, then opens a path that cannot be read.
 */
#include "skin/skinpackage.h"
#include "testsupport.h"
#include "zipfixture.h"

#include <gtest/gtest.h>

using namespace qor::skin;
using qor::test::makeZip;

namespace {

// The package is thrown away and only the error is kept. The error stays None unless fromBytes
// writes one, so an input that is accepted reads as None.
SkinPackage::Error errorOf(const QByteArray& bytes) {
    SkinPackage::Error error = SkinPackage::Error::None;
    SkinPackage::fromBytes(bytes, &error);
    return error;
}

TEST(SkinPackage, ReadsItsFiles) {
    const QByteArray ini = "[GLOBALINFO]\r\nAUTHOR=Me\r\n";
    const auto package = SkinPackage::fromBytes(
        makeZip({{"skin.ini", ini}, {"images/", {}}, {"images/Play.png", "png"}}));
    ASSERT_TRUE(package);
    // The folder entry images/ is left out of the listing, so only files are named.
    EXPECT_EQ(package->fileNames(), QStringList({"skin.ini", "images/Play.png"}));
    EXPECT_EQ(package->optionsText(), ini);
    // Lookup ignores case: IMAGES/play.PNG finds the entry stored as images/Play.png.
    EXPECT_EQ(package->file("IMAGES/play.PNG"), QByteArray("png"));
    // A name the archive lacks gives a result that tests false.
    EXPECT_FALSE(package->file("skin_teaser.bmp"));
}

TEST(SkinPackage, RefusesWhatIsNotASkin) {
    const QByteArray ini = "[GLOBALINFO]\r\n";
    const QByteArray zeros(17 * 1024 * 1024, '\0'); // packs into a few kilobytes
    // Five 15 MiB files make 75 MiB together. Each is smaller than the 17 MiB file that fails
    // alone, yet the set is expected to fail as TooLarge, so the total is limited as well as each
    // file.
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
    // The case name goes into the failure message, so a mismatch names its input.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.bytes), c.error) << c.name;

    SkinPackage::Error error = SkinPackage::Error::None;
    // A path that cannot be read fails with NotReadable, not NotAZip, so it is told apart from
    // unreadable bytes.
    EXPECT_FALSE(SkinPackage::open("/nonexistent/skin.asz", &error));
    EXPECT_EQ(error, SkinPackage::Error::NotReadable);
}

} // namespace
