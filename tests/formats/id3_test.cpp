/*
 * Tests the reader of the ID3v2 header at the start of a file and the reader of tags at its end
 * (ID3v1, with or without a Lyrics3 block in front), using byte images built by the fixtures and
 * paths that cannot be opened. Each case is read through readBytes into a fresh reader. The test
 * then checks whether the tag is found, its version and the sizes the reader works out. The table
 * cases pass their name to SCOPED_TRACE, so a failure names the case. The ID3v2 size is the stated
 * body size plus the ten header bytes, with ten more when the footer flag 0x10 is set, and it
 * drops to zero when it would reach past the end of the file.
 */
#include "fixtures.h"
#include "formats/id3v1.h"
#include "formats/id3v2.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::fixtures;

namespace {

// One expected outcome for the ID3v2 header; size is the whole tag in bytes as Size() reports it,
// or 0 when the tag would not fit in the file.
struct ID3v2Case {
    const char* name;
    Bytes file;
    bool exists;
    std::uint8_t version;
    std::int32_t size;
};

TEST(TID3v2, SizeFromHeader) {
    // The size bytes {0,0,2,1} are taken seven bits each: 2 × 128 + 1 = 257, and the 10-byte
    // header makes 267. A 0x80 in the last byte is added as 128 rather than refused, giving 138. A
    // stated 11 needs 21 bytes where the file has 20, so Size is 0 while Exists stays true.
    const ID3v2Case cases[] = {
        {"plain", id3v2Header(3, 0, {0, 0, 2, 1}) + zeros(400), true, 3, 267},
        {"footer flag adds ten", id3v2Header(3, 0x10, {0, 0, 2, 1}) + zeros(400), true, 3, 277},
        {"other flags add nothing", id3v2Header(4, 0xEF, {0, 0, 2, 1}) + zeros(400), true, 4, 267},
        {"any version", id3v2Header(9, 0, {0, 0, 0, 5}) + zeros(20), true, 9, 15},
        {"top bits added as they stand", id3v2Header(3, 0, {0, 0, 0, 0x80}) + zeros(200), true, 3,
         138},
        {"size equal to the file", id3v2Header(3, 0, {0, 0, 0, 10}) + zeros(10), true, 3, 20},
        {"size beyond the file", id3v2Header(3, 0, {0, 0, 0, 11}) + zeros(10), true, 3, 0},
        {"huge size", id3v2Header(3, 0, {0xFF, 0xFF, 0xFF, 0xFF}) + zeros(10), true, 3, 0},
        {"no tag", text("RIFF") + zeros(100), false, 0, 0},
        {"exactly ten bytes", id3v2Header(3, 0, {0, 0, 0, 0}), true, 3, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TID3v2 tag;
        // readBytes succeeds even with no tag; only input shorter than a header makes it fail, as
        // the next test shows.
        EXPECT_TRUE(readBytes(tag, c.file));
        EXPECT_EQ(tag.Exists(), c.exists);
        EXPECT_EQ(tag.VersionID(), c.version);
        EXPECT_EQ(tag.Size(), c.size);
    }
}

TEST(TID3v2, FewerThanTenBytesIsAReadFailure) {
    TID3v2 tag;
    // This first read succeeds and sets Exists and a size of 10, so the checks below show that a
    // failed read clears them.
    ASSERT_TRUE(readBytes(tag, id3v2Header(3, 0, {0, 0, 0, 0})));
    // Nine bytes, one short of a header, even though they begin with ID3.
    EXPECT_FALSE(readBytes(tag, text("ID3") + zeros(6)));
    EXPECT_FALSE(tag.Exists());
    EXPECT_EQ(tag.Size(), 0);
    EXPECT_FALSE(readBytes(tag, {}));
}

// Expected state of the end-of-file reader; tagSize runs from the start of the Lyrics3 block, if
// there is one, to the end of the file.
struct ID3v1Case {
    const char* name;
    Bytes file;
    bool exists;
    bool lyrics;
    std::int32_t lyricsSize;
    std::int32_t tagSize;
};

TEST(TID3v1, ExtentOfTheTagsAtTheEnd) {
    Bytes misplaced = lyrics3Block(500);
    // Overwriting the first byte breaks LYRICSBEGIN, so the footer's stated size no longer points
    // at a block start.
    misplaced[0] = 'X';
    Bytes notNumber = lyrics3Block(500);
    // The byte twelve from the end lies among the six size digits before the nine-byte LYRICS200
    // footer, so the size no longer parses as a number.
    notNumber[notNumber.size() - 12] = ' ';
    const Bytes full = lyrics3Block(500);
    // Dropping the first 100 bytes leaves the footer's stated size reaching before byte 0 of the
    // file.
    const Bytes truncated(full.begin() + 100, full.end());
    // 515 is the 500 stated bytes plus six size digits and LYRICS200, and 643 adds the 128-byte
    // ID3v1 tag. Without ID3v1 the block alone is counted, and a block that starts at offset 0
    // still counts.
    const ID3v1Case cases[] = {
        {"ID3v1 only", zeros(1000) + id3v1Tag(), true, false, 0, 128},
        {"Lyrics3 and ID3v1", zeros(1000) + lyrics3Block(500) + id3v1Tag(), true, true, 515, 643},
        {"Lyrics3 without ID3v1", zeros(1000) + lyrics3Block(500), false, true, 515, 515},
        {"footer not pointing at LYRICSBEGIN", zeros(1000) + misplaced + id3v1Tag(), true, false, 0,
         128},
        {"stated size reaching before the file", truncated + id3v1Tag(), true, false, 0, 128},
        {"block starting the file", lyrics3Block(500) + id3v1Tag(), true, true, 515, 643},
        {"size that is not a number", zeros(1000) + notNumber + id3v1Tag(), true, false, 0, 128},
        {"no tags", zeros(1000), false, false, 0, 0},
        {"lowercase tag", zeros(1000) + text("tag") + zeros(125), false, false, 0, 0},
        {"file shorter than a tag", text("TAG") + zeros(100), false, false, 0, 0},
        {"file shorter than a footer", text("LYRICS200"), false, false, 0, 0},
        {"empty file", {}, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TID3v1 tag;
        EXPECT_TRUE(readBytes(tag, c.file));
        EXPECT_EQ(tag.Exists(), c.exists);
        EXPECT_EQ(tag.ExistsLyrics2(), c.lyrics);
        EXPECT_EQ(tag.Lyrics2Size(), c.lyricsSize);
        EXPECT_EQ(tag.TagSize(), c.tagSize);
    }
}

TEST(TagReaders, FilesThatCannotBeOpened) {
    TID3v1 v1;
    TID3v2 v2;
    // /tmp exists but is a directory, so both readers must refuse a missing file and a path that
    // is not a regular file.
    for (const char* path : {"/nonexistent/a.mp3", "/tmp"}) {
        EXPECT_FALSE(v1.ReadFromFile(path)) << path;
        EXPECT_FALSE(v2.ReadFromFile(path)) << path;
    }
}

} // namespace
