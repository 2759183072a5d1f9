/*
 * Checks VersionInfo::parse() on INI-style version files. A good file yields the build, the
 * description, a trimmed change list and one download per architecture, with SHA-256 given in hex
 * and stored as raw bytes. A bad file yields nothing and sets the error output to one Error per
 * fault. The cases also show the order of checks: size first, then build, description, changes and
 * downloads. One test ties the build text to kCurrentBuild.
 */
#include "core/version.h"
#include "options/versioninfo.h"

#include <gtest/gtest.h>

using qor::update::VersionInfo;
using Error = VersionInfo::Error;

namespace {

// 64 hexadecimal digits, which decode to a 32-byte SHA-256 value.
const QByteArray kHash = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

QByteArray file(const QByteArray& version, const QByteArray& download) {
    // The spaces around the second change test that parse trims each change.
    return "[Version]\n" + version + "\n[Changes]\n1=Faster start-up\n2= Fewer clicks \n" +
           "\n[Download x86_64]\n" + download + "\n";
}
const QByteArray kVersion = "Build=746\nDescription=Beta Build 746 (01.02.2027)";
// 5242880 bytes is 5 MiB, inside the package size limit.
const QByteArray kDownload = "Url=qor-746.zip\nSize=5242880\nSHA256=" + kHash;

TEST(VersionInfoTest, GoodFileGivesEveryValue) {
    // Preset to a failing value to show that success overwrites it with None.
    Error error = Error::TooLarge;
    const auto info = VersionInfo::parse(file(kVersion, kDownload) +
                                             "[Download arm64]\nUrl=https://example.org/a.zip\n"
                                             "Size=1\nSHA256=" +
                                             kHash.toUpper() + "\n",
                                         &error);
    ASSERT_TRUE(info);
    EXPECT_EQ(error, Error::None);
    EXPECT_EQ(info->build, 746);
    EXPECT_EQ(info->description, "Beta Build 746 (01.02.2027)");
    EXPECT_EQ(info->changes, QStringList({"Faster start-up", "Fewer clicks"}));
    ASSERT_EQ(info->downloads.size(), 2);
    const VersionInfo::Download* download = info->downloadFor(u"x86_64");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->url, "qor-746.zip");
    EXPECT_EQ(download->size, 5242880);
    EXPECT_EQ(download->sha256, QByteArray::fromHex(kHash));
    // Uppercase hexadecimal decodes to the same bytes.
    EXPECT_EQ(info->downloadFor(u"arm64")->sha256, QByteArray::fromHex(kHash));
    // An architecture with no Download section gives nullptr.
    EXPECT_EQ(info->downloadFor(u"riscv64"), nullptr);
}

TEST(VersionInfoTest, OurBuildNumberIsTheOneWeShow) {
    EXPECT_EQ(QString::fromLatin1(qor::kBuildText),
              QStringLiteral("Beta Build ") + QString::number(qor::update::kCurrentBuild));
}

struct BadCase {
    const char* name;
    QByteArray bytes;
    Error error;
};

// manyChanges has kMaxChanges + 1 numbered changes and no Download section, yet BadChanges is
// expected, so changes are checked before downloads.
TEST(VersionInfoTest, RefusesFilesWithAMissingOrOutOfBoundsValue) {
    QByteArray manyChanges = "[Version]\n" + kVersion + "\n[Changes]\n";
    for (int i = 1; i <= VersionInfo::kMaxChanges + 1; ++i)
        manyChanges += QByteArray::number(i) + "=change\n";
    // "huge build" is beyond the range of a 32-bit int; "huge package" is 268435457 bytes, one
    // past 256 MiB; "garbage" fails at the first check, the build; "too large" pads an otherwise
    // good file past kMaxFileBytes.
    const BadCase cases[] = {
        {"no build", file("Description=x", kDownload), Error::BadBuild},
        {"build not a number", file("Build=746a\nDescription=x", kDownload), Error::BadBuild},
        {"negative build", file("Build=-746\nDescription=x", kDownload), Error::BadBuild},
        {"huge build", file("Build=99999999999\nDescription=x", kDownload), Error::BadBuild},
        {"no description", file("Build=746", kDownload), Error::NoDescription},
        {"huge description",
         file("Build=746\nDescription=" + QByteArray(VersionInfo::kMaxTextChars + 1, 'x'),
              kDownload),
         Error::NoDescription},
        {"too many changes", manyChanges, Error::BadChanges},
        {"no url", file(kVersion, "Size=1\nSHA256=" + kHash), Error::BadDownload},
        {"no size", file(kVersion, "Url=a.zip\nSHA256=" + kHash), Error::BadDownload},
        {"empty package", file(kVersion, "Url=a.zip\nSize=0\nSHA256=" + kHash), Error::BadDownload},
        {"huge package", file(kVersion, "Url=a.zip\nSize=268435457\nSHA256=" + kHash),
         Error::BadDownload},
        {"hash too short", file(kVersion, "Url=a.zip\nSize=1\nSHA256=" + kHash.left(63)),
         Error::BadDownload},
        {"hash not hexadecimal",
         file(kVersion, "Url=a.zip\nSize=1\nSHA256=" + kHash.left(63) + "g"), Error::BadDownload},
        {"no hash", file(kVersion, "Url=a.zip\nSize=1"), Error::BadDownload},
        {"garbage", QByteArray("\x00\xff\x13[[==\n\x89PNG", 11), Error::BadBuild},
        {"too large", file(kVersion, kDownload) + QByteArray(VersionInfo::kMaxFileBytes, ';'),
         Error::TooLarge},
    };
    for (const BadCase& bad : cases) {
        // Reset for each case so the expected error can only come from this parse.
        Error error = Error::None;
        EXPECT_FALSE(VersionInfo::parse(bad.bytes, &error)) << bad.name;
        EXPECT_EQ(error, bad.error) << bad.name;
    }
}

} // namespace
