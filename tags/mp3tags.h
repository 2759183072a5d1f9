#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace qor::tags {

// What the tag editor shows and edits of an MP3 file's two tags, as texts.

struct Id3v1Fields {
    QString title;
    QString artist;
    QString album;
    QString genre; // a name of the ID3v1 genre list, or empty
    QString year;
    QString comment;
    int track = 0; // 0: none

    friend bool operator==(const Id3v1Fields&, const Id3v1Fields&) = default;
};

// The unsynchronised lyrics frame.
struct Lyrics {
    QString language; // ISO 639-2 code, three lower-case letters ("rus"); empty when none
    QString description;
    QString text;

    friend bool operator==(const Lyrics&, const Lyrics&) = default;
};

struct Id3v2Fields {
    QString title;     // TIT2
    QString artist;    // TPE1, the first value read; written as the list its lines make
    QString album;     // TALB
    QString genre;     // TCON as a genre name
    QString year;      // TYER (or TDRC's year) as a decimal number; empty when none
    QString track;     // TRCK
    QString link;      // the first WXXX's address
    QString composer;  // TCOM, the first value
    QString copyright; // TCOP
    QString encoder;   // TENC
    QString comment;   // COMM
    Lyrics lyrics;     // USLT

    friend bool operator==(const Id3v2Fields&, const Id3v2Fields&) = default;
};

// The first attached picture of the ID3v2 tag.
struct Picture {
    QByteArray data;
    QString mimeType; // "-->" when the frame holds a link instead of the picture
    QString description;
};

// Everything read from one file.
struct Mp3Tags {
    bool exists = false;
    qint64 fileSize = 0;
    std::optional<Id3v1Fields> id3v1; // none: the file has no ID3v1 tag
    std::optional<Id3v2Fields> id3v2; // none: the file has no ID3v2 tag
    // "<2.2", "2.2", "2.3", "2.4", ">2.4", "?" for anything else, "-" without an ID3v2 tag.
    QString versionLabel = QStringLiteral("-");
    std::optional<Picture> picture;
    // The audio header, from the player's own MPEG reader; valid false when it found none.
    bool audioValid = false;
    double durationSeconds = 0;
    int sampleRate = 0; // Hz
    int bitRate = 0;    // kbit/s
    QString channelMode;
};

// Reads both tags and the audio header. A missing or unreadable file gives exists false and
// nothing else. ID3v1 texts, and ID3v2 texts stored as 8-bit, are Windows-1251, as the rest of
// the player reads them. Text frames give their first value; the comment is the one without a
// description where there is one; the lyrics are the first USLT frame.
Mp3Tags readMp3Tags(const QString& path);
// The same of a whole file's bytes held in memory.
Mp3Tags readMp3Tags(const QByteArray& bytes);

// What a save is asked to do, in this order: remove the ticked tags, then write the fields. A tag
// ticked for removal is not written again: its fields are ignored. Only fields that differ from
// the file's are written (what the editor does not show, such as further artists, survives);
// a tag left with no field is removed. An ID3v2 tag keeps its version (2.4 stays 2.4); a new
// tag, or one older than 2.3, is written as 2.3. ID3v1 texts are cut to their field widths.
struct SaveRequest {
    bool removeId3v1 = false;
    bool removeId3v2 = false;
    Id3v1Fields id3v1;
    Id3v2Fields id3v2;
};

enum class SaveResult {
    Saved,
    NotWritable, // not a regular file we may write, or its folder refuses a new file
    Failed,      // the write did not go through; the file is as it was
};

// Saves the request into the file. The year rules: an empty or "0" year leaves the stored one;
// a tag written as version 2.4 keeps TDRC's month and day and takes the new year; otherwise
// TYER is the year as a number (0 when it is none). The track number is written only when not
// empty. The ID3v1 tag is written first; the ID3v2 tag only when that succeeded.
// A year that is no number: 0 in a 2.3 tag; a 2.4 date keeps its year.
// The file is never left half-written: the new file is made beside it and renamed over it, so
// a failure or a crash leaves either the old or the new file whole; its audio data is
// byte-identical to before (checked before the rename), and its permissions and extended
// attributes are kept. A symbolic link stays a link to the saved file; a hard-linked file, or
// one whose owner or group a new file of ours could not take, is written over in place from
// the checked copy instead, which stays beside it until that write is flushed (see
// replaceFile). A file marked read-only is NotWritable.
SaveResult saveMp3Tags(const QString& path, const SaveRequest& request);

// The two copy buttons: ID3v1 into ID3v2 (overwriting those fields) and written, or ID3v2 into
// ID3v1 and written. False when the file could not be written (it is then as it was), and when
// it has no tag to copy from. Empty texts are copied too; an empty year or track number leaves
// the ID3v2 one.
bool copyId3v1ToId3v2(const QString& path);
bool copyId3v2ToId3v1(const QString& path);

// The summary page's rows. Title, artist, album, genre and year: the ID3v2 value, the ID3v1
// one where ID3v2 has none or an empty one, "n/a" for all five when the file has neither tag.
// Duration ("mm:ss", minutes beyond an hour in full: "75:00") and quality ("44,1 kHz, 128 kbps,
// Joint Stereo", the locale's decimal separator) only when the audio header is valid.
struct Summary {
    QString title;
    QString artist;
    QString album;
    QString genre;
    QString year;
    QString duration;
    QString quality;

    friend bool operator==(const Summary&, const Summary&) = default;
};
Summary summaryOf(const Mp3Tags& tags);

// The picture's hint: its description, ", " after a description, and its size in kb with one
// decimal in the locale's notation ("Cover, 12.3 kb", or "12.3 kb" without a description).
QString pictureHint(const Picture& picture);

// The genre names of the ID3v1 list, in their order, for the genre fields.
QStringList genreNames();

} // namespace qor::tags
