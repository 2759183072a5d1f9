/*
 * Checks decoding of M3U and PLS playlist files into items of location, title and length in
 * seconds, and writing items out as M3U8. Relative locations are resolved against the folder
 * handed to the decoder. A length of -1 stands for one that is unknown or not given. The
 * round-trip test feeds the encoded bytes back to the decoder to show what survives writing.
 */
#include "playlist/externalplaylist.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::externalplaylist;

namespace {

// The ASSERT on size stops before indexing past the shorter list. Each field is then compared on
// its own, so a failure names the index.
void expectItems(const QList<Item>& items, const QList<Item>& expected) {
    ASSERT_EQ(items.size(), expected.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].location, expected[i].location) << i;
        EXPECT_EQ(items[i].title, expected[i].title) << i;
        EXPECT_EQ(items[i].seconds, expected[i].seconds) << i;
    }
}

TEST(ExternalPlaylist, M3u) {
    const QByteArray m3u = "#EXTM3U\r\n"
                           "#EXTINF:225,Artist - Title\r\n"
                           "Music/a.mp3\r\n"
                           "# a comment\r\n"
                           "\r\n"
                           "/abs/b.ogg\n"
                           "#EXTINF:-1,Radio One\n"
                           "http://radio.example:8000/live\n"
                           "..\\Other\\c.wav\n"
                           "file:///srv/d%20e.mp3\n"
                           "#EXTINF:x\n"
                           "f.mid\n";
    // "Music/a.mp3" is joined to the given folder. In "..\\Other\\c.wav" backslashes count as
    // separators and ".." goes up one folder. A file URL loses its scheme and has "%20" decoded to
    // a space. An #EXTINF line applies only to the next location, and "#EXTINF:x" yields no title
    // and -1. Comments and blank lines make no items.
    expectItems(decodeM3u(m3u, "/home/u/Lists"),
                {{"/home/u/Lists/Music/a.mp3", "Artist - Title", 225},
                 {"/abs/b.ogg", "", -1},
                 {"http://radio.example:8000/live", "Radio One", -1},
                 {"/home/u/Other/c.wav", "", -1},
                 {"/srv/d e.mp3", "", -1},
                 {"/home/u/Lists/f.mid", "", -1}});
    // Empty input gives no items rather than an error.
    EXPECT_TRUE(decodeM3u("", "/x").isEmpty());
    // Windows-1251 names, as players of the day wrote them.
    const auto cyrillic = decodeM3u(QByteArray::fromHex("cfe5f1edff2e6d7033"), "/m");
    ASSERT_EQ(cyrillic.size(), 1);
    EXPECT_EQ(cyrillic[0].location, QString::fromUtf8("/m/Песня.mp3"));
}

TEST(ExternalPlaylist, Pls) {
    const QByteArray pls = "[playlist]\r\n"
                           "NumberOfEntries=3\r\n"
                           "File2=http://radio.example/stream\r\n"
                           "Title2=  Radio Two \r\n"
                           "Length2=-1\r\n"
                           "File1=Music/a.mp3\r\n"
                           "Title1=Artist - Title\r\n"
                           "Length1=225\r\n"
                           "Title3=no file, no item\r\n"
                           "FileX=/ignored.mp3\r\n"
                           "Version=2\r\n";
    // Items follow their numbers, not the order of the lines: File2 comes first in the text yet is
    // the second item. Titles are trimmed. A number with a title but no File line, and "FileX"
    // with no number, make no item.
    expectItems(decodePls(pls, "/lists"), {{"/lists/Music/a.mp3", "Artist - Title", 225},
                                           {"http://radio.example/stream", "Radio Two", -1}});
}

TEST(ExternalPlaylist, M3u8RoundTrip) {
    const QList<Item> items = {{"/m/a.mp3", QString::fromUtf8("Артист - Песня"), 225},
                               {"http://radio.example/live", "Radio\nOne", -1},
                               {"/m/bad\nname.mp3", "dropped", 1}};
    // Encoding turns the line break in a title into something that comes back as a space. The item
    // whose location holds a line break is dropped whole.
    const QByteArray bytes = encodeM3u8(items);
    EXPECT_TRUE(bytes.startsWith("#EXTM3U\r\n#EXTINF:225,"));
    expectItems(decodeM3u(bytes, "/"), {{"/m/a.mp3", QString::fromUtf8("Артист - Песня"), 225},
                                        {"http://radio.example/live", "Radio One", -1}});
}

} // namespace
