// Entries of real encoded files, with tags put in front of and behind the audio byte by byte.

#include "fixtures.h"
#include "playlist/filetags.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::fixtures;

namespace {

// Copies the fixture byte buffer into a QByteArray of the same size so it can be written to a
// file.
QByteArray bytesOf(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// In an ID3v2 text frame a leading encoding byte of 0 marks ISO-8859-1 text; the frame is built
// for tag version 3.
Bytes latin1Frame(std::string_view id, std::string_view chars) {
    return id3v2Frame(3, id, Bytes{0} + text(chars));
}

// An ID3v1 tag is 128 bytes: "TAG" and 125 zero bytes. The title starts at offset 3 and the artist
// at 33, so each string must fit in 30 bytes to stay within its field.
Bytes id3v1(std::string_view title, std::string_view artist) {
    Bytes tag = text("TAG") + zeros(125);
    std::copy(title.begin(), title.end(), tag.begin() + 3);
    std::copy(artist.begin(), artist.end(), tag.begin() + 33);
    return tag;
}

class FileTagsTest : public ::testing::Test {
protected:
    // Makes the audio once for the whole suite with external tools. From one 3-second, 44.1 kHz,
    // 16-bit stereo two-tone WAV come a 128 kbit/s MP3, a WMA with a Cyrillic title and an artist
    // padded with blanks, and an Ogg.
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", path("tone.wav"), "synth",
                              "3", "sine", "440", "sine", "660"});
        test::runTool("lame", {"--quiet", "-b", "128", path("tone.wav"), path("plain.mp3")});
        test::runTool("ffmpeg", {"-v", "error", "-y", "-i", path("tone.wav"), "-c:a", "wmav2",
                                 "-b:a", "128k", "-metadata", "title=Заголовок", "-metadata",
                                 "artist= Artist ", path("tags.wma")});
        test::runTool("sox", {path("tone.wav"), path("tone.ogg")});
    }
    // Resetting the pointer removes the temporary folder and every file made in it.
    static void TearDownTestSuite() { s_dir.reset(); }

    // Dereferences s_dir, so it is only usable between suite set-up and tear-down.
    static QString path(const QString& name) { return s_dir->filePath(name); }

    // The plain MP3 with a tag in front and one behind.
    static QString mp3With(const QString& name, const Bytes& front, const Bytes& back) {
        const QString file = path(name);
        // The tags are plain bytes around the untouched MP3 frames. The reader must find ID3v2 at
        // the start and ID3v1 in the last 128 bytes.
        test::writeFile(file, bytesOf(front) + test::readFile(path("plain.mp3")) + bytesOf(back));
        return file;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
};

// The static pointer needs this one definition outside the class; it stays empty until
// SetUpTestSuite runs.
std::unique_ptr<QTemporaryDir> FileTagsTest::s_dir;

// ID3v2 wins field by field, but an empty TIT2 falls back to the ID3v1 title while TPE1 is kept.
// 8-bit text is read as Windows-1251 and blanks are trimmed. A "|" becomes "¦" and each CR or LF a
// space, so tag text cannot split the entry.
TEST_F(FileTagsTest, Mp3TitleAndArtistFromEitherTag) {
    const struct {
        const char* name;
        Bytes front;
        Bytes back;
        QString artist;
        QString title;
    } cases[] = {
        {"ID3v2 over ID3v1",
         id3v2TextTag(3, 0, latin1Frame("TIT2", "Title") + latin1Frame("TPE1", "Artist"), 64),
         id3v1("Old title", "Old artist"), "Artist", "Title"},
        {"empty TIT2 takes the ID3v1 title, TPE1 stays",
         id3v2TextTag(3, 0, latin1Frame("TIT2", "") + latin1Frame("TPE1", "Artist")),
         id3v1("V1 title", "V1 artist"), "Artist", "V1 title"},
        {"ID3v1 alone, Windows-1251, blanks trimmed",
         {},
         id3v1("\xcf\xf0\xe8\xe2\xe5\xf2 ", "  \xc0\xf0\xf2\xe8\xf1\xf2"),
         "Артист",
         "Привет"},
        {"ID3v2 alone, 8-bit text as Windows-1251",
         id3v2TextTag(4, 0, id3v2Frame(4, "TIT2", Bytes{0} + text("\xcc\xe8\xf0"))),
         {},
         "",
         "Мир"},
        {"no tags", {}, {}, "", ""},
        {"separator and line break in a tag",
         id3v2TextTag(3, 0, latin1Frame("TIT2", "A|B\r\nC") + latin1Frame("TPE1", "X")),
         {},
         "X",
         "A\u00a6B  C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One ".MP3" file with an upper-case extension is rewritten for each case. Length 00:03,
        // 128, 44.1 and Joint Stereo come from the audio itself, so only artist and title vary.
        const QString file = mp3With("tagged.MP3", c.front, c.back);
        EXPECT_EQ(ReadTags_Open(file),
                  file + "|" + c.artist + "|" + c.title + "|00:03|128|44.1|Joint Stereo");
    }
}

TEST_F(FileTagsTest, EntriesOfEachKind) {
    // A folder named like an MP3 is made so the reader meets something that is not a file.
    QDir(s_dir->path()).mkdir("folder.mp3");
    test::writeFile(path("song.mid"), "MThd");
    test::writeFile(path("damaged.mp3"), QByteArray(5000, 'x'));
    const struct {
        QString file;
        QString fields;
    } cases[] = {
        {path("tone.wav"), "|||00:03|1411|44.1|Stereo"},
        {path("tags.wma"), "|Artist|Заголовок|00:03|128|44.1|Stereo"},
        {path("tone.ogg"), "|||00:00|||"},
        {path("song.mid"), "|||00:00|||"},
        {path("damaged.mp3"), "|||00:00|||"},
        {path("missing.mp3"), "||||||"},
        {path("missing.ogg"), "||||||"},
        {path("folder.mp3"), "||||||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(ReadTags_Open(c.file), c.file + c.fields);
    }
}

TEST(StreamEntry, SchemeAndNameFilledIn) {
    struct Case {
        const char* address;
        const char* name;
        const char* entry;
    };
    const Case cases[] = {
        {"radio.example:8000/live", "",
         "http://radio.example:8000/live|http://radio.example:8000/live||00:00|||"},
        {"radio.example/a", "Radio", "http://radio.example/a|Radio||00:00|||"},
        {"http://r.example/", "", "http://r.example/|http://r.example/||00:00|||"},
        {"http://r.example/", "R", "http://r.example/|R||00:00|||"},
        // Secure addresses and any case of the scheme are addresses already.
        {"https://r.example/", "R", "https://r.example/|R||00:00|||"},
        {"HTTPS://r.example/", "", "HTTPS://r.example/|HTTPS://r.example/||00:00|||"},
        {"Http://r.example/", "R", "Http://r.example/|R||00:00|||"},
        // Nothing typed into the boxes can start another field or another entry.
        {" https://r.example/a|b\n", "Rock | Pop\nFM ",
         "https://r.example/a%7Cb|Rock \u00a6 Pop FM||00:00|||"},
        {"r.example/\r\nx", "", "http://r.example/x|http://r.example/x||00:00|||"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(streamEntry(QString::fromUtf8(c.address), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.entry))
            << c.address;
}

} // namespace
