/*
 * Tests the ID3v2 text reader, which takes the title and artist from a tag's TIT2 and TPE1 frames
 * (TT2 and TP1 in version 2.2). It returns their bytes, converts UTF-16 to UTF-8 and flags Latin-1
 * text as 8-bit. Hand-built tags take it through versions 2.2 to 2.4, each text encoding, extended
 * headers, unsynchronisation, frame flags and malformed sizes. In these cases a frame it cannot
 * read is left empty, while input with no tag or an unknown version gives no result. The last test
 * has TagLib write real tags into a temporary file and reads them back through FileSource.
 */
#include "fixtures.h"
#include "formats/id3v2texts.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

using namespace qor;
using namespace qor::fixtures;

namespace {

std::optional<ID3v2Texts> readTexts(const Bytes& file) {
    MemorySource source(file);
    return readID3v2Texts(source);
}

// Frame content in ID3v2 encoding 0: a leading zero byte, then the text as it stands.
Bytes latin1(std::string_view chars) {
    return Bytes{0} + text(chars);
}

// eightBitTitle is checked only when the expected title is not empty.
struct TextCase {
    const char* name;
    Bytes file;
    std::string title;
    std::string artist;
    bool eightBitTitle = false;
};

TEST(ID3v2Texts, FramesOfEveryVersionAndEncoding) {
    // Encoding 1 is UTF-16 with a byte-order mark; FF FE marks little-endian, and the trailing 00
    // 00 terminator must not reach the result.
    const Bytes utf16le = {1, 0xFF, 0xFE, 0x1F, 0x04, 0x3E, 0x04, 0, 0}; // "По"
    // FE FF marks big-endian; D83D DE00 is a surrogate pair, which the reader must join into one
    // four-byte UTF-8 character.
    const Bytes utf16be = {1, 0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00};       // U+1F600
    // Encoding 2 is UTF-16BE with no mark; the 00 00 separator ends the first value, so x is never
    // read.
    const Bytes utf16noBom = {2, 0x04, 0x1F, 0, 0, 0, 'x'};              // "П" then a second value
    // A 5000-byte frame of 0xFF that the reader must step over by its stated size, without reading
    // its content as frames.
    const Bytes picture = id3v2Frame(3, "APIC", filled(5000, 0xFF));
    // The last argument of id3v2TextTag adds that many padding bytes after the frames. In "stops
    // at padding" the TPE1 frame is appended past the tag's stated size and so is never reached.
    // The 2.3 extended header size of 6 leaves out its own four bytes. The 2.4 syncsafe 6 counts
    // itself, a flag-byte count of 1 and one flag byte. In 2.3, flag 0x80 marks a frame compressed
    // and 0x40 encrypted, and those frames give no text.
    const TextCase cases[] = {
        {"2.3, 8-bit",
         id3v2TextTag(3, 0,
                      id3v2Frame(3, "TIT2", latin1("Title\xE0")) +
                          id3v2Frame(3, "TPE1", latin1("Artist"))),
         "Title\xE0", "Artist", true},
        {"2.2 frames",
         id3v2TextTag(2, 0, id3v2Frame(2, "TP1", latin1("A")) + id3v2Frame(2, "TT2", latin1("T"))),
         "T", "A", true},
        {"UTF-16 with either mark, UTF-16BE",
         id3v2TextTag(3, 0, id3v2Frame(3, "TIT2", utf16le) + id3v2Frame(3, "TPE1", utf16be)),
         "\xD0\x9F\xD0\xBE", "\xF0\x9F\x98\x80"},
        {"2.4 UTF-8, first of several values",
         id3v2TextTag(4, 0,
                      id3v2Frame(4, "TPE1", Bytes{3} + text("One") + Bytes{0} + text("Two")) +
                          id3v2Frame(4, "TIT2", utf16noBom)),
         "\xD0\x9F", "One"},
        {"frames after a picture and others",
         id3v2TextTag(3, 0,
                      id3v2Frame(3, "TALB", latin1("Al")) + picture +
                          id3v2Frame(3, "TIT2", latin1("T")) + id3v2Frame(3, "TPE1", latin1("A")),
                      100),
         "T", "A", true},
        {"the first of two title frames",
         id3v2TextTag(3, 0,
                      id3v2Frame(3, "TIT2", latin1("1")) + id3v2Frame(3, "TIT2", latin1("2"))),
         "1", "", true},
        {"empty title frame, missing artist", id3v2TextTag(3, 0, id3v2Frame(3, "TIT2", Bytes{0})),
         "", ""},
        {"stops at padding",
         id3v2TextTag(3, 0, id3v2Frame(3, "TIT2", latin1("T")), 10) +
             id3v2Frame(3, "TPE1", latin1("outside")),
         "T", "", true},
        {"2.3 extended header",
         id3v2TextTag(3, 0x40, be32(6) + zeros(6) + id3v2Frame(3, "TIT2", latin1("T"))), "T", "",
         true},
        {"2.4 extended header",
         id3v2TextTag(4, 0x40, Bytes{0, 0, 0, 6, 1, 0} + id3v2Frame(4, "TIT2", latin1("T"))), "T",
         "", true},
        {"2.3 unsynchronised tag",
         id3v2TextTag(3, 0x80,
                      id3v2Frame(3, "TIT2", Bytes{0, 'a', 0xFF, 0, 0xE0}) + Bytes{0} +
                          id3v2Frame(3, "TPE1", latin1("A"))),
         "a\xFF\xE0", "A", true},
        {"2.4 unsynchronised frame with its data length and group",
         id3v2TextTag(4, 0,
                      id3v2Frame(4, "TIT2", Bytes{7, 0, 0, 0, 4, 0, 'a', 0xFF, 0, 0xE0}, 0x0043)),
         "a\xFF\xE0", "", true},
        {"2.3 group byte",
         id3v2TextTag(3, 0, id3v2Frame(3, "TIT2", Bytes{9} + latin1("T"), 0x0020)), "T", "", true},
        {"compressed and encrypted frames give nothing",
         id3v2TextTag(3, 0,
                      id3v2Frame(3, "TIT2", latin1("zzz"), 0x0080) +
                          id3v2Frame(3, "TPE1", latin1("zzz"), 0x0040)),
         "", ""},
        {"unknown encoding", id3v2TextTag(3, 0, id3v2Frame(3, "TIT2", Bytes{7, 'x'})), "", ""},
        {"frame running past the tag",
         id3v2Header(3, 0, {0, 0, 0, 15}) + id3v2Frame(3, "TIT2", latin1("Title")), "", ""},
        {"2.4 with a plain size that has its top bit set",
         id3v2TextTag(4, 0,
                      id3v2Frame(3, "TALB", filled(200, 'x')) + id3v2Frame(4, "TIT2", latin1("T"))),
         "T", "", true},
        {"2.4 with a plain size that leads to the next frame",
         id3v2TextTag(4, 0,
                      id3v2Frame(3, "TALB", filled(256, 'x')) + id3v2Frame(4, "TIT2", latin1("T"))),
         "T", "", true},
    };
    // In the 2.3 unsynchronised tag the whole tag is restored before frames are split, so dropping
    // the 00 after 0xFF shortens TIT2 by a byte. The extra zero after it makes up the stated five
    // bytes and keeps TPE1 in place. In the 2.4 frame, flags 0x0043 put a group byte 7 and a
    // syncsafe data length of 4 before the content, and 0 'a' FF 00 E0 shrinks to those four
    // bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the last two cases a TALB frame with a 2.3 plain size sits in a 2.4 tag. A size of
        // 200 sets the top bit of the last size byte, which no syncsafe number may. 256 (00 00 01
        // 00) reads as a syncsafe 128 that would land inside the frame, so in both cases only the
        // plain reading reaches TIT2. A tag stated as 15 bytes cannot hold the 16-byte TIT2 frame,
        // which is dropped.
        const auto texts = readTexts(c.file);
        ASSERT_TRUE(texts);
        EXPECT_EQ(texts->title.bytes, c.title);
        EXPECT_EQ(texts->artist.bytes, c.artist);
        if (!c.title.empty()) {
            EXPECT_EQ(texts->title.eightBit, c.eightBitTitle);
        }
    }
}

TEST(ID3v2Texts, NoTagOrUnknownVersion) {
    EXPECT_FALSE(readTexts({}));
    EXPECT_FALSE(readTexts(text("ID3")));
    // Bare MPEG frames with no ID3 signature.
    EXPECT_FALSE(readTexts(frames({}, 2)));
    // A well-formed header with major version 5 is still refused.
    EXPECT_FALSE(readTexts(id3v2Header(5, 0, {0, 0, 0, 0})));
    // In 2.2, flag 0x40 marks the tag compressed: the reader still returns a result carrying the
    // version, but with empty texts.
    const auto compressed22 = readTexts(id3v2TextTag(2, 0x40, id3v2Frame(2, "TT2", latin1("T"))));
    ASSERT_TRUE(compressed22);
    EXPECT_EQ(compressed22->version, 2);
    EXPECT_TRUE(compressed22->title.empty());
}

// Tags as TagLib writes them, in both current versions, with a cover in front of the texts.
TEST(ID3v2Texts, ReadsWhatTagLibWrote) {
    // One temporary folder for all cases, removed when the test ends.
    QTemporaryDir dir;
    const struct {
        TagLib::ID3v2::Version version;
        TagLib::String::Type encoding;
    } cases[] = {
        {TagLib::ID3v2::v3, TagLib::String::Latin1},
        {TagLib::ID3v2::v3, TagLib::String::UTF16},
        {TagLib::ID3v2::v4, TagLib::String::UTF8},
        {TagLib::ID3v2::v4, TagLib::String::UTF16BE},
    };
    const std::string title = "T\xC3\xADtulo";
    const std::string artist = "\xD0\x90\xD1\x80\xD1\x82\xD0\xB8\xD1\x81\xD1\x82";
    for (const auto& c : cases) {
        // Joins version and encoding into one number that names the case in failure output.
        SCOPED_TRACE(int(c.version) * 10 + int(c.encoding));
        const QString path = dir.filePath("tagged.mp3");
        // Each case rewrites the same file as 4096 zero bytes, so no tag from the previous case
        // survives.
        test::writeFile(path, QByteArray(4096, '\0'));
        {
            // false skips reading audio properties. The file lives in this inner scope so its
            // destructor closes it before FileSource opens the path.
            TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
            auto* tag = file.ID3v2Tag(true);
            // The 20000-byte cover is added first, so the text frames follow a large frame the
            // reader must skip; frames passed to addFrame are owned by the tag.
            auto* cover = new TagLib::ID3v2::AttachedPictureFrame;
            cover->setPicture(TagLib::ByteVector(20000, '\xFF'));
            tag->addFrame(cover);
            // The Cyrillic artist cannot be stored as Latin-1, so that case writes each frame's
            // own ID as its text.
            const bool latin1Only = c.encoding == TagLib::String::Latin1;
            for (const auto& [id, value] : {std::pair{"TIT2", title}, std::pair{"TPE1", artist}}) {
                auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, c.encoding);
                frame->setText(latin1Only ? TagLib::String(id)
                                          : TagLib::String(value, TagLib::String::UTF8));
                tag->addFrame(frame);
            }
            // StripOthers leaves only the ID3v2 tag, saved in the case's version.
            ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, c.version));
        }
        const auto source = FileSource::open(QFile::encodeName(path).toStdString());
        ASSERT_TRUE(source);
        const auto texts = readID3v2Texts(*source);
        ASSERT_TRUE(texts);
        EXPECT_EQ(texts->version, c.version == TagLib::ID3v2::v3 ? 3 : 4);
        if (c.encoding == TagLib::String::Latin1) {
            // Latin-1 text comes back unconverted and flagged as 8-bit.
            EXPECT_EQ(texts->title.bytes, "TIT2");
            EXPECT_TRUE(texts->title.eightBit);
        } else {
            EXPECT_EQ(texts->title.bytes, title);
            EXPECT_EQ(texts->artist.bytes, artist);
            EXPECT_FALSE(texts->artist.eightBit);
        }
    }
}

} // namespace
