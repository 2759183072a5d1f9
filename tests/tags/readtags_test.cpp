// What the tag editor reads of each kind of file, and the summary page's rules.

#include "mp3fixtures.h"
#include "tags/mp3tags.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::tags;
using test::mp3::Fixture;

namespace {

// The duration and quality rows default to empty because the loops clear them from the real
// summary before comparing.
Summary rows(const char* title, const char* artist, const char* album, const char* genre,
             const char* year, const char* duration = "", const char* quality = "") {
    return {title, artist, album, genre, year, duration, quality};
}

// These are the fields the reader should return for Id3v23Full: only the first of the two artists
// and composers, the numeric genre as its name, the year without its day and month, and the
// comment that has no description.
Id3v2Fields fullId3v2() {
    Id3v2Fields f;
    f.title = "Заголовок";
    f.artist = "Artist One";
    f.album = "Альбом";
    f.genre = "Rock";
    f.year = "1999";
    f.track = "3/12";
    f.link = "http://example.com/band";
    f.composer = "Composer";
    f.copyright = "(c) 1999 Label";
    f.encoder = "LAME";
    f.comment = "Комментарий";
    f.lyrics = {"", "Desc", "Line one\nLine two"};
    f.lyrics.language = "eng";
    return f;
}

TEST(ReadMp3Tags, EachKindOfFile) {
    QTemporaryDir dir;
    // The order is title, artist, album, genre, year, comment, track. Track 7 comes from the
    // ID3v1.1 track byte.
    const Id3v1Fields v1Only{"V1 Title", "V1 Artist", "V1 Album", "Rock", "1987", "V1 comment", 7};
    Id3v2Fields four;
    four.title = "Four";
    four.year = "2001";
    Id3v2Fields eightBit;
    eightBit.title = "Привет";
    eightBit.artist = "Артист";
    eightBit.comment = "Коммент";
    Id3v2Fields lyricsOnly;
    lyricsOnly.lyrics = {"rus", "Слова", "Текст песни"};
    // Rows read "n/a" only when the file has no tag at all. A file with any tag shows empty rows
    // for missing fields. In the 2.4 case, the album comes from ID3v1 because the ID3v2 tag has
    // none.
    const struct {
        const char* name;
        Fixture fixture;
        std::optional<Id3v1Fields> id3v1;
        std::optional<Id3v2Fields> id3v2;
        QString version;
        Summary summary; // duration and quality left out: the same tone in every file
    } cases[] = {
        {"no tag", Fixture::NoTag, {}, {}, "-", rows("n/a", "n/a", "n/a", "n/a", "n/a")},
        {"ID3v1 only",
         Fixture::Id3v1Only,
         v1Only,
         {},
         "-",
         rows("V1 Title", "V1 Artist", "V1 Album", "Rock", "1987")},
        {"ID3v2.3 with every field",
         Fixture::Id3v23Full,
         {},
         fullId3v2(),
         "2.3",
         rows("Заголовок", "Artist One", "Альбом", "Rock", "1999")},
        {"ID3v2.4, the album from ID3v1", Fixture::Id3v24Date,
         Id3v1Fields{"Old", "", "V1 Album", "", "", "", 0}, four, "2.4",
         rows("Four", "", "V1 Album", "", "2001")},
        {"Windows-1251 ID3v1, blanks trimmed",
         Fixture::Cyrillic1251,
         Id3v1Fields{"Привет", "Артист", "Альбом", "", "2003", "Коммент", 0},
         {},
         "-",
         rows("Привет", "Артист", "Альбом", "", "2003")},
        {"8-bit ID3v2 texts as Windows-1251",
         Fixture::EightBitId3v2,
         {},
         eightBit,
         "2.3",
         rows("Привет", "Артист", "", "", "")},
        {"the first of two lyrics frames",
         Fixture::LyricsTwoLanguages,
         {},
         lyricsOnly,
         "2.4",
         rows("", "", "", "", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file name, so no fixture overwrites another in the shared folder.
        const QString path = test::mp3::make(c.fixture, dir, QString::fromUtf8(c.name) + ".mp3");
        const Mp3Tags tags = readMp3Tags(path);
        // Existence means the file is there, so it is true even for the fixture without a tag.
        EXPECT_TRUE(tags.exists);
        EXPECT_EQ(tags.fileSize, QFileInfo(path).size());
        EXPECT_EQ(tags.id3v1, c.id3v1);
        EXPECT_EQ(tags.id3v2, c.id3v2);
        EXPECT_EQ(tags.versionLabel, c.version);
        Summary summary = summaryOf(tags);
        // Every fixture carries the same tone, so these two rows are checked once here and then
        // cleared before the per-case compare.
        EXPECT_EQ(summary.duration, "00:02");
        EXPECT_EQ(summary.quality, "44.1 kHz, 128 kbps, Joint Stereo");
        summary.duration.clear();
        summary.quality.clear();
        EXPECT_EQ(summary, c.summary);
    }
}

TEST(ReadMp3Tags, FirstPictureWithItsHint) {
    QTemporaryDir dir;
    const Mp3Tags tags = readMp3Tags(test::mp3::make(Fixture::Id3v23Full, dir, "full.mp3"));
    ASSERT_TRUE(tags.picture);
    EXPECT_EQ(tags.picture->data, test::mp3::cover());
    EXPECT_EQ(tags.picture->mimeType, "image/jpeg");
    EXPECT_EQ(tags.picture->description, "Cover");
    // 12 595 / 1024 = 12.299…, shown with one decimal as "12.3 kb". The description goes in front
    // with a comma only when it is not empty. 2 MiB gives 2048.0, so the unit never moves up to
    // megabytes.
    EXPECT_EQ(pictureHint(*tags.picture), "Cover, 12.3 kb");
    EXPECT_EQ(pictureHint(Picture{tags.picture->data, "image/jpeg", ""}), "12.3 kb");
    EXPECT_EQ(pictureHint(Picture{QByteArray(2 * 1024 * 1024, 'x'), "image/png", ""}), "2048.0 kb");
    // Id3v24Date has no picture frame, so picture stays empty.
    EXPECT_FALSE(readMp3Tags(test::mp3::make(Fixture::Id3v24Date, dir, "four.mp3")).picture);
}

// Each file holds only a header and 16 bytes of padding, so the label depends on the major byte
// alone: below 2 gives "<2.2", 2 to 4 their own number, 5 and 200 ">2.4", and 255 "?".
TEST(ReadMp3Tags, VersionLabelOfTheHeader) {
    QTemporaryDir dir;
    const struct {
        int major;
        const char* label;
    } cases[] = {{0, "<2.2"}, {1, "<2.2"}, {2, "2.2"},    {3, "2.3"},
                 {4, "2.4"},  {5, ">2.4"}, {200, ">2.4"}, {255, "?"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.major);
        const QString path =
            test::mp3::withId3v2Version(c.major, dir, QStringLiteral("v%1.mp3").arg(c.major));
        EXPECT_EQ(readMp3Tags(path).versionLabel, c.label);
    }
}

TEST(ReadMp3Tags, NothingOfAMissingFileOrAFolder) {
    QTemporaryDir dir;
    // Both a path that does not exist and a folder must read as absent, with no tags, no valid
    // audio and the "-" label.
    for (const QString& path : {dir.filePath("missing.mp3"), dir.path()}) {
        const Mp3Tags tags = readMp3Tags(path);
        EXPECT_FALSE(tags.exists);
        EXPECT_FALSE(tags.id3v1 || tags.id3v2 || tags.picture);
        EXPECT_FALSE(tags.audioValid);
        EXPECT_EQ(tags.versionLabel, "-");
    }
}

// The fuzzer reads bytes held in memory: they must read as the file they came from.
TEST(ReadMp3Tags, BytesReadAsTheirFile) {
    QTemporaryDir dir;
    for (const Fixture fixture :
         {Fixture::NoTag, Fixture::Id3v1Only, Fixture::Id3v23Full, Fixture::Id3v24Date,
          Fixture::Cyrillic1251, Fixture::LyricsTwoLanguages, Fixture::EightBitId3v2}) {
        SCOPED_TRACE(int(fixture));
        const QString path = test::mp3::make(fixture, dir, "song.mp3");
        const Mp3Tags file = readMp3Tags(path);
        // This overload reads from memory, with no path. Every field, the picture and the summary,
        // including duration and quality, must match the file-based read.
        const Mp3Tags bytes = readMp3Tags(test::readFile(path));
        ASSERT_TRUE(bytes.exists);
        EXPECT_EQ(bytes.fileSize, file.fileSize);
        EXPECT_EQ(bytes.id3v1, file.id3v1);
        EXPECT_EQ(bytes.id3v2, file.id3v2);
        EXPECT_EQ(bytes.versionLabel, file.versionLabel);
        EXPECT_EQ(bytes.picture.has_value(), file.picture.has_value());
        if (bytes.picture && file.picture) {
            EXPECT_EQ(bytes.picture->data, file.picture->data);
            EXPECT_EQ(bytes.picture->description, file.picture->description);
        }
        EXPECT_TRUE(bytes.audioValid);
        EXPECT_EQ(summaryOf(bytes), summaryOf(file));
    }
    // An empty file and empty bytes must agree on existence, and empty bytes never count as valid
    // audio.
    const QString empty = dir.filePath("empty.mp3");
    test::writeFile(empty, {});
    EXPECT_EQ(readMp3Tags(QByteArray()).exists, readMp3Tags(empty).exists);
    EXPECT_FALSE(readMp3Tags(QByteArray()).audioValid);
}

// A text frame whose encoding byte names no encoding is read as TagLib decodes it.
TEST(ReadMp3Tags, UnknownTextEncoding) {
    // The frame header is TIT2, a four-byte size of 4 (the encoding byte plus "abc"), then two
    // flag bytes of zero; 0xb2 is the encoding byte under test.
    const QByteArray frame = QByteArray("TIT2\0\0\0\x04\0\0", 10) + "\xb2"
                                                                    "abc";
    // A 2.4 header with revision and flags of 0; the frame's 14 bytes fit in the last syncsafe
    // size byte because 14 is under 128.
    const QByteArray tag = QByteArray("ID3\x04\0\0\0\0\0", 9) + char(frame.size()) + frame;
    // No padding follows the frame, so the audio starts right after the tag.
    const Mp3Tags tags = readMp3Tags(tag + test::readFile(test::mp3::plainMp3()));
    EXPECT_TRUE(tags.exists);
    // Only presence is checked: the read must neither fail nor drop the tag or the audio.
    EXPECT_TRUE(tags.id3v2);
    EXPECT_TRUE(tags.audioValid);
}

TEST(Summary, Rows) {
    Mp3Tags both;
    // ID3v2 fields lead, and ID3v1 fills only the rows whose ID3v2 value is empty. Title T2 and
    // year 2000 come from ID3v2; artist, album and genre come from ID3v1.
    both.id3v1 = Id3v1Fields{"T1", "A1", "B1", "Pop", "1990", "", 0};
    both.id3v2 = Id3v2Fields{};
    both.id3v2->title = "T2";
    both.id3v2->year = "2000";
    Mp3Tags onlyV2 = both;
    onlyV2.id3v1.reset();
    Mp3Tags long75;
    long75.audioValid = true;
    // 75 min 0.9 s shows as "75:00". Minutes are not split into hours, and the fraction is dropped
    // rather than rounded up to 75:01.
    long75.durationSeconds = 75 * 60 + 0.9;
    long75.sampleRate = 48000;
    long75.bitRate = 320;
    long75.channelMode = "Stereo";
    // Same audio numbers but no valid header, so duration and quality stay empty; with no tags the
    // other rows read "n/a".
    Mp3Tags invalid = long75;
    invalid.audioValid = false;
    const struct {
        const char* name;
        Mp3Tags tags;
        Summary summary;
    } cases[] = {
        {"ID3v1 where ID3v2 is empty", both, rows("T2", "A1", "B1", "Pop", "2000")},
        {"ID3v2 alone, empty rows stay empty", onlyV2, rows("T2", "", "", "", "2000")},
        {"minutes beyond an hour in full", long75,
         rows("n/a", "n/a", "n/a", "n/a", "n/a", "75:00", "48.0 kHz, 320 kbps, Stereo")},
        {"no duration or quality without a valid header", invalid,
         rows("n/a", "n/a", "n/a", "n/a", "n/a")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summaryOf(c.tags), c.summary);
    }
}

TEST(GenreNames, TheId3v1List) {
    const QStringList names = genreNames();
    // ID3v1 genre bytes index this list, so index 17 must be "Rock" for the numeric genre of
    // Id3v23Full; the list needs at least 80 entries.
    ASSERT_GT(names.size(), 79);
    EXPECT_EQ(names.at(0), "Blues");
    EXPECT_EQ(names.at(17), "Rock");
    EXPECT_EQ(names.at(79), "Hard Rock");
}

} // namespace
