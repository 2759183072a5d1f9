/*
 * Checks that title and artist are read from an ID3v1 tag at the end of the bytes given through a
 * MemorySource. Fields are trimmed of NUL or blank padding at both ends, and a field filled to its
 * full 30 bytes is kept whole. 8-bit bytes pass through unconverted. Bytes with no tag, or too
 * short to hold one, give no result at all.
 */
#include "fixtures.h"
#include "formats/id3v1texts.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::fixtures;

namespace {

// Builds a 128-byte tag: TAG, then the title at offset 3 and the artist at 33, each written over a
// 30-byte field that is prefilled with the padding byte.
Bytes tagWith(const std::string& title, const std::string& artist, std::uint8_t padding) {
    Bytes tag = text("TAG") + filled(125, padding);
    std::copy(title.begin(), title.end(), tag.begin() + 3);
    std::copy(artist.begin(), artist.end(), tag.begin() + 33);
    return tag;
}

std::optional<ID3v1Texts> readTexts(const Bytes& bytes) {
    MemorySource source(bytes);
    return readID3v1Texts(source);
}

TEST(ID3v1Texts, TitleAndArtist) {
    struct Case {
        const char* name;
        Bytes file;
        const char* title;
        const char* artist;
    };
    const Case cases[] = {
        {"NUL padding", zeros(500) + tagWith("Title", "Artist", 0), "Title", "Artist"},
        {"blank padding", tagWith("  Title", "Artist  ", ' '), "Title", "Artist"},
        {"full width", tagWith(std::string(30, 't'), std::string(30, 'a'), 0),
         "tttttttttttttttttttttttttttttt", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"empty fields", tagWith("", "", 0), "", ""},
        // Windows-1251 bytes come as they are.
        {"8-bit", tagWith("\xcf\xe5\xf1\xed\xff", "", 0), "\xcf\xe5\xf1\xed\xff", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto texts = readTexts(c.file);
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(texts->title, c.title);
        EXPECT_EQ(texts->artist, c.artist);
    }
    // With no TAG signature 128 bytes from the end, the reader gives no texts rather than empty
    // ones.
    EXPECT_FALSE(readTexts(zeros(500)).has_value());
    EXPECT_FALSE(readTexts(text("TAG") + zeros(100)).has_value()); // shorter than a tag
}

} // namespace
