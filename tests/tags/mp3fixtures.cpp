/*
 * Builds MP3 test files. plainMp3 makes a two-second two-tone WAV and encodes it once per process
 * into a temporary folder, and each fixture starts as a writable copy of that file. make then does
 * one of three things: it leaves the copy bare, appends a hand-built 128-byte ID3v1 block, or
 * opens the copy with TagLib, fills ID3v2 frames or ID3v1 fields for the fixture and saves with
 * the chosen ID3v2 version. withId3v2Version prepends a bare header by hand instead. audioBytes
 * strips both kinds of tag by parsing their headers itself, so tests can compare audio without
 * relying on any tag reader.
 */
#include "mp3fixtures.h"

#include "testsupport.h"

#include <QFile>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

namespace qor::test::mp3 {

namespace {

namespace TL = TagLib;
using namespace TagLib::ID3v2;

// TagLib's plain const char* constructor reads bytes as Latin-1, so the non-ASCII UTF-8 literals
// below would be mangled without the explicit UTF8 type.
TL::String utf8(const char* text) {
    return TL::String(text, TL::String::UTF8);
}

// Two or more values go into one frame as a list, which is how the two artists and composers are
// stored. The default is UTF-16 because an ID3v2.3 tag can hold Latin-1 or UTF-16 but not UTF-8.
// Callers pass Latin1 for numeric fields.
void addText(Tag& tag, const char* id, const TL::StringList& values,
             TL::String::Type encoding = TL::String::UTF16) {
    // addFrame hands ownership of the frame to the tag, so it is never deleted here.
    auto* frame = new TextIdentificationFrame(TL::ByteVector(id), encoding);
    frame->setText(values);
    tag.addFrame(frame);
}

// The description is what tells COMM frames apart, so two calls with different descriptions give
// two separate comment frames.
void addComment(Tag& tag, const char* description, const char* text) {
    auto* frame = new CommentsFrame(TL::String::UTF16);
    frame->setLanguage("eng");
    frame->setDescription(utf8(description));
    frame->setText(utf8(text));
    tag.addFrame(frame);
}

// The language is the three-byte code given, so the two-language fixture can add frames that
// differ only in language and text.
void addLyrics(Tag& tag, const char* language, const char* description, const char* text) {
    auto* frame = new UnsynchronizedLyricsFrame(TL::String::UTF8);
    frame->setLanguage(language);
    frame->setDescription(utf8(description));
    frame->setText(utf8(text));
    tag.addFrame(frame);
}

// An ID3v1 tag of Windows-1251 bytes, as Russian tools wrote them.
QByteArray id3v1Bytes(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                      const QByteArray& comment) {
    // 'TAG' plus 125 zero bytes makes the full 128-byte block, so every field shorter than its
    // slot ends up zero-padded.
    QByteArray tag = "TAG" + QByteArray(125, '\0');
    // Replacing exactly value-size bytes overwrites in place without changing the block's length,
    // as long as each value fits its 30-byte slot: title 3..32, artist 33..62, album 63..92.
    tag.replace(3, title.size(), title);
    tag.replace(33, artist.size(), artist);
    tag.replace(63, album.size(), album);
    // The year fills bytes 93..96. The read test expects exactly "2003" for the Windows-1251
    // fixture.
    tag.replace(93, 4, "2003");
    // The comment slot starts at 97. A 7-byte comment leaves bytes 125 and 126 at zero, so an
    // ID3v1.1 reader sees track 0, as the read test expects.
    tag.replace(97, comment.size(), comment);
    // Genre byte 255 lies outside the genre list, and the read test expects an empty genre for it.
    tag[127] = char(255);
    return tag;
}

// The old file is removed first because QFile::copy will not overwrite an existing file. Owner
// write is then added to whatever permissions the copy carried, so the tests can always change it.
QString copyOfPlain(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(plainMp3(), path))
        throw std::runtime_error("cannot copy the plain MP3");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    return path;
}

} // namespace

// The folder and the path are function-local statics, built on the first call and shared by every
// later call. The folder is declared first, so it is created before the lambda uses it and
// destroyed after the path.
const QString& plainMp3() {
    static const std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    static const QString path = [] {
        const QString wav = dir->filePath(QStringLiteral("tone.wav"));
        const QString mp3 = dir->filePath(QStringLiteral("plain.mp3"));
        // This makes 2 s of 440 Hz plus 660 Hz at 44100 Hz, 16-bit, two channels. Encoded at 128
        // kbps, it gives the "00:02" and "44.1 kHz, 128 kbps" rows the read tests check.
        runTool(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth",
                                        "2", "sine", "440", "sine", "660"});
        runTool(QStringLiteral("lame"), {"--quiet", "-b", "128", wav, mp3});
        return mp3;
    }();
    return path;
}

// The result is exactly 12 595 bytes: four fixed leading bytes, then char(i * 7) for i = 0, 1, 2 …
// (0, 7, 14 …, wrapping in a char) until the size is reached. It is deterministic, so a stored
// cover can be compared byte for byte, and 12 595 / 1024 ≈ 12.3 gives the "12.3 kb" hint.
QByteArray cover() {
    QByteArray data = QByteArrayLiteral("\xff\xd8\xff\xe0");
    for (int i = 0; data.size() < 12595; ++i)
        data.append(char(i * 7));
    return data;
}

// Every call starts from a fresh copy, so reusing a name in the same folder replaces the earlier
// fixture.
QString make(Fixture fixture, const QTemporaryDir& dir, const QString& name) {
    const QString path = copyOfPlain(dir, name);
    if (fixture == Fixture::NoTag)
        return path;
    // These bytes are appended directly rather than set through TagLib, so they reach the file
    // exactly as given, with no encoding conversion.
    if (fixture == Fixture::Cyrillic1251) {
        QFile file(path);
        file.open(QIODevice::Append);
        // "Привет", "Артист", "Альбом", "Коммент" with blanks after them, as padding.
        file.write(id3v1Bytes("\xcf\xf0\xe8\xe2\xe5\xf2  ", "\xc0\xf0\xf2\xe8\xf1\xf2",
                              "\xc0\xeb\xfc\xe1\xee\xec", "\xca\xee\xec\xec\xe5\xed\xf2"));
        return path;
    }
    // The false argument skips reading audio properties; only the tags are needed here.
    TL::MPEG::File file(QFile::encodeName(path).constData(), false);
    // Passing true creates the tags when the file has none, so each case can write without checks.
    // The read tests expect no ID3v1 tag where a case sets no ID3v1 field.
    Tag& tag = *file.ID3v2Tag(true);
    TL::ID3v1::Tag& v1 = *file.ID3v1Tag(true);
    // The version is 2.4 unless a case switches to 2.3; it only takes effect in the save call
    // below.
    Version version = v4;
    switch (fixture) {
    case Fixture::Id3v1Only:
        v1.setTitle("V1 Title");
        v1.setArtist("V1 Artist");
        v1.setAlbum("V1 Album");
        v1.setYear(1987);
        v1.setComment("V1 comment");
        v1.setGenre("Rock");
        v1.setTrack(7);
        break;
    case Fixture::Id3v23Full: {
        // Saved as 2.3, the date 1999-12-05 is written as year 1999 and TDAT 0512 (day 05, month
        // 12), which the year tests read back as 1999-12-05.
        version = v3;
        addText(tag, "TIT2", utf8("Заголовок"));
        addText(tag, "TPE1", TL::StringList(utf8("Artist One")).append(utf8("Artist Two")));
        addText(tag, "TALB", utf8("Альбом"));
        // Genre is stored as the ID3v1 index 17, which genreNames lists as "Rock", the value the
        // read test expects.
        addText(tag, "TCON", utf8("17"), TL::String::Latin1);
        addText(tag, "TDRC", utf8("1999-12-05"), TL::String::Latin1);
        addText(tag, "TRCK", utf8("3/12"), TL::String::Latin1);
        auto* link = new UserUrlLinkFrame();
        link->setUrl("http://example.com/band");
        tag.addFrame(link);
        addText(tag, "TCOM", TL::StringList(utf8("Composer")).append(utf8("Second Composer")));
        addText(tag, "TCOP", utf8("(c) 1999 Label"));
        addText(tag, "TENC", utf8("LAME"));
        // This comment has a description and is added first. The reader is expected to pass over
        // it and return the plain comment that follows.
        addComment(tag, "iTunNORM", " 00000001 00000002");
        addComment(tag, "", "Комментарий");
        addLyrics(tag, "eng", "Desc", "Line one\nLine two");
        auto* picture = new AttachedPictureFrame();
        picture->setMimeType("image/jpeg");
        picture->setDescription("Cover");
        picture->setType(AttachedPictureFrame::FrontCover);
        const QByteArray data = cover();
        // The size is positive and well under the range of unsigned, so the cast keeps every byte.
        picture->setPicture(TL::ByteVector(data.constData(), unsigned(data.size())));
        tag.addFrame(picture);
        break;
    }
    case Fixture::Id3v24Date:
        // UTF-8 text is allowed in 2.4. No album is written here, so the summary has to take it
        // from the ID3v1 tag.
        addText(tag, "TIT2", utf8("Four"), TL::String::UTF8);
        addText(tag, "TDRC", utf8("2001-05-12"), TL::String::Latin1);
        v1.setTitle("Old");
        v1.setAlbum("V1 Album");
        break;
    case Fixture::LyricsTwoLanguages:
        addLyrics(tag, "rus", "Слова", "Текст песни");
        addLyrics(tag, "eng", "Words", "Lyrics");
        break;
    case Fixture::EightBitId3v2: {
        version = v3;
        // Building with Latin1 maps each byte to one character and back, so the raw 8-bit bytes
        // reach the frames unchanged for the reader to take as Windows-1251.
        const auto bytes = [](const char* text) { return TL::String(text, TL::String::Latin1); };
        addText(tag, "TIT2", bytes("\xcf\xf0\xe8\xe2\xe5\xf2"), TL::String::Latin1);
        addText(tag, "TPE1", bytes("\xc0\xf0\xf2\xe8\xf1\xf2"), TL::String::Latin1);
        auto* comment = new CommentsFrame(TL::String::Latin1);
        comment->setText(bytes("\xca\xee\xec\xec\xe5\xed\xf2"));
        tag.addFrame(comment);
        break;
    }
    // These cases are listed only so the switch covers every enumerator; both returned earlier.
    case Fixture::NoTag:
    case Fixture::Cyrillic1251:
        break;
    }
    // AllTags writes ID3v1 and ID3v2, and StripNone removes neither. DoNotDuplicate stops TagLib
    // copying one tag's fields into the other, so each fixture holds only what its case set.
    if (!file.save(TL::MPEG::File::AllTags, TL::File::StripNone, version, TL::File::DoNotDuplicate))
        throw std::runtime_error("TagLib did not save the fixture");
    return path;
}

// The header is written by hand so that any major number can be tested. The six bytes are revision
// 0, flags 0, then a four-byte syncsafe size whose last byte 0x10 gives 16. The 16 zero bytes that
// follow are that whole size.
QString withId3v2Version(int major, const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QByteArray header("ID3");
    header += char(major);
    header += QByteArray("\0\0\0\0\0\x10", 6); // revision, flags, 16 bytes of padding
    writeFile(path, header + QByteArray(16, '\0') + readFile(plainMp3()));
    return path;
}

QByteArray audioBytes(const QString& path) {
    QByteArray bytes = readFile(path);
    if (bytes.startsWith("ID3") && bytes.size() >= 10) {
        // The ID3v2 size is syncsafe: bytes 6..9 carry 7 bits each, most significant first, and
        // exclude the 10-byte header, hence the start at 10. For example, bytes 00 00 01 7f give
        // 1·128 + 127 = 255, so 265 bytes are removed.
        qsizetype size = 10;
        for (int i = 6; i < 10; ++i)
            size += qsizetype(quint8(bytes[i]) & 0x7f) << (7 * (9 - i));
        // Flag bit 0x10 of byte 5 marks a footer, which adds 10 more bytes after the frames and
        // padding.
        if (quint8(bytes[5]) & 0x10)
            size += 10;
        bytes.remove(0, size);
    }
    // The size check keeps sliced in range for files shorter than a tag. Only one trailing ID3v1
    // block is removed.
    if (bytes.size() >= 128 && bytes.sliced(bytes.size() - 128).startsWith("TAG"))
        bytes.chop(128);
    return bytes;
}

} // namespace qor::test::mp3
