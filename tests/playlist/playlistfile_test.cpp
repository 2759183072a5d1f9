#include "playlist/playlistfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qor;

namespace {

QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                           : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

TEST(PlaylistFile, Decode) {
    const QString cyrillic = QString::fromUtf8("/м/Песня.mp3|Артист|Песня|03:00|||");
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<QString> lines;
    };
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF and CR", "a\nb\rc", {"a", "b", "c"}},
        {"empty lines kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"one empty line", "\r\n", {""}},
        {"empty file", "", {}},
        {"no final break", "a\r\nb", {"a", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + cyrillic.toUtf8() + "\r\n", {cyrillic}},
        {"UTF-8 without BOM", cyrillic.toUtf8() + "\r\n", {cyrillic}},
        {"two byte-order marks",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a\r\n",
         {"a"}},
        {"UTF-16 LE", utf16(cyrillic + "\r\nx", false), {cyrillic, "x"}},
        {"UTF-16 BE", utf16(cyrillic + "\r\nx", true), {cyrillic, "x"}},
        // Windows-1251: "Песня"
        {"Windows-1251", QByteArray::fromHex("cfe5f1edff") + "\r\n", {QString::fromUtf8("Песня")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(playlistfile::decode(c.bytes), c.lines) << c.name;
}

TEST(PlaylistFile, EncodeAndRoundTrip) {
    const QList<QString> lines = {"a|b", "", QString::fromUtf8("ж|з")};
    const QByteArray bytes = playlistfile::encode(lines);
    EXPECT_EQ(bytes, QByteArray("a|b\r\n\r\n") + QString::fromUtf8("ж|з").toUtf8() + "\r\n");
    EXPECT_EQ(playlistfile::decode(bytes), lines);
    EXPECT_EQ(playlistfile::encode({}), QByteArray());
}

TEST(PlaylistFile, SaveReplacesTheFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Default.qorp");
    ASSERT_TRUE(playlistfile::save(path, {"a", "b"}));
    EXPECT_EQ(playlistfile::load(path), (QList<QString>{"a", "b"}));
    EXPECT_EQ(playlistfile::load(dir.filePath("missing.qorp")), std::nullopt);

    // A save that cannot finish (no room for the temporary file) leaves the old file intact.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
        EXPECT_FALSE(playlistfile::save(path, {"c"}));
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        EXPECT_EQ(playlistfile::load(path), (QList<QString>{"a", "b"}));
    }
    EXPECT_FALSE(playlistfile::save(dir.filePath("no/such/folder/x.qorp"), {"a"}));
}

} // namespace
