#pragma once

// MP3 files for the tag tests: one short encoded tone, and copies of it with tags written by
// TagLib or put in byte by byte.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qor::test::mp3 {

// The encoded tone, without any tag: every fixture's audio.
const QString& plainMp3();

enum class Fixture {
    NoTag,
    Id3v1Only,  // ASCII: "V1 Title", "V1 Artist", "V1 Album", 1987, "V1 comment", Rock, #7
    Id3v23Full, // every field, two artists and composers, a comment with a description
                // in front of the plain one, lyrics, a 12 595-byte cover; TYER 1999, TDAT 0512
    Id3v24Date, // 2.4: TDRC 2001-05-12, title "Four", no album; ID3v1 with album "V1 Album"
    Cyrillic1251, // ID3v1 in Windows-1251: "Привет", "Артист", "Альбом", comment "Коммент"
    LyricsTwoLanguages, // 2.4: USLT rus "Слова"/"Текст песни", then USLT eng "Words"/"Lyrics"
    EightBitId3v2, // 2.3, 8-bit frames of Windows-1251 bytes: "Привет", "Артист", comment "Коммент"
};

// A new copy of the fixture in dir, named name.
QString make(Fixture fixture, const QTemporaryDir& dir, const QString& name);

// The plain tone behind an ID3v2 header of that major version, with an empty tag.
QString withId3v2Version(int major, const QTemporaryDir& dir, const QString& name);

// The cover of Id3v23Full.
QByteArray cover();

// The bytes between an ID3v2 tag at the start (header, frames, padding, footer) and an ID3v1
// tag at the end, found without TagLib or the player's readers.
QByteArray audioBytes(const QString& path);

} // namespace qor::test::mp3
