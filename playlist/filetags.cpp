/*
 * Turns a track file into playlist fields. readFileTags picks a reader by the lower-cased
 * extension, the reader fills a FileTags, and the artist and title are then trimmed and fitted to
 * their fields. For MP3, the ID3v2, ID3v1 and MPEG header reads all go through one CachedSource
 * holding the file's head and tail blocks. ReadTags_Open and streamEntry join the fields into one
 * entry line: path, artist, title, time, bit, samp, chan.
 */
#include "playlist/filetags.h"

#include "core/textcodec.h"
#include "formats/bytesource.h"
#include "formats/cachedsource.h"
#include "formats/id3v1texts.h"
#include "formats/id3v2texts.h"
#include "formats/mpegaudio.h"
#include "formats/wavfile.h"
#include "formats/wmafile.h"
#include "playlist/entry.h"

#include <QFile>
#include <QFileInfo>

namespace qor {

namespace {

// The first read of an MP3 file takes its tag header, the title and artist frames in front of
// any picture and, for small tags, the first block the frame search needs.
constexpr std::int64_t kHeadCache = 8192;
// The last block before an ID3v1 tag, and the tag.
constexpr std::int64_t kTailCache = TMPEGaudio::kBlockSize + 128;

QString tagText(const TagText& text) {
    return text.eightBit
               ? decodeWindows1251(QByteArrayView(text.bytes.data(), qsizetype(text.bytes.size())))
               : QString::fromUtf8(text.bytes.data(), qsizetype(text.bytes.size()));
}

QString eightBitText(const std::string& bytes) {
    return decodeWindows1251(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// ID3v2 comes first, and ID3v1 only fills a title or artist that is still empty. For example, a v2
// tag with a title but no artist takes its artist from v1. When no MPEG header is found, the audio
// fields keep their FileTags defaults.
void readMp3(ByteSource& file, FileTags& tags) {
    CachedSource source(file, kHeadCache, kTailCache);
    const std::optional<ID3v2Texts> v2 = readID3v2Texts(source);
    const std::optional<ID3v1Texts> v1 = readID3v1Texts(source);
    if (v2) {
        tags.title = tagText(v2->title);
        tags.artist = tagText(v2->artist);
    }
    if (v1) {
        if (tags.title.isEmpty())
            tags.title = eightBitText(v1->title);
        if (tags.artist.isEmpty())
            tags.artist = eightBitText(v1->artist);
    }
    TMPEGaudio mpeg;
    if (mpeg.Read(source) && mpeg.Valid()) {
        tags.bit = QString::number(mpeg.BitRate());
        tags.samp = entry::formatSampleRate(mpeg.SampleRate());
        tags.chan = QString::fromStdString(mpeg.ChannelMode());
        tags.time = entry::formatDuration(mpeg.Duration());
    }
}

void readWma(ByteSource& file, FileTags& tags) {
    TWMAfile wma;
    if (!wma.Read(file) || !wma.Valid())
        return;
    tags.artist = QString::fromStdU16String(wma.Artist());
    tags.title = QString::fromStdU16String(wma.Title());
    tags.bit = QString::number(wma.BitRate());
    tags.samp = entry::formatSampleRate(wma.SampleRate());
    tags.chan = QString::fromStdString(wma.ChannelMode());
    tags.time = entry::formatDuration(wma.Duration());
}

void readWav(ByteSource& file, FileTags& tags) {
    TWAVfile wav;
    if (!wav.Read(file) || !wav.Valid())
        return;
    // Bytes per second become kilobits, so 176400 B/s gives 176400*8/1000 = 1411. Widening to 64
    // bits first keeps the product from overflowing a 32-bit value.
    tags.bit = QString::number(std::uint64_t(wav.BytesPerSecond()) * 8 / 1000);
    tags.samp = entry::formatSampleRate(int(wav.SampleRate()));
    tags.chan = QString::fromStdString(wav.ChannelMode());
    tags.time = entry::formatDuration(wav.Duration());
}

} // namespace

std::optional<FileTags> readFileTags(const QString& path) {
    const QString extension = entry::extensionOf(path).toLower();
    void (*read)(ByteSource&, FileTags&) = nullptr;
    if (extension == u".mp3")
        read = readMp3;
    else if (extension == u".wma")
        read = readWma;
    else if (extension == u".wav")
        read = readWav;
    // For a kind of file that is not read, an existing file gets default tags (time "00:00") and a
    // missing one gets nothing.
    if (!read)
        return QFileInfo::exists(path) ? std::optional(FileTags()) : std::nullopt;

    const auto file = FileSource::open(QFile::encodeName(path).toStdString());
    // A failed open gives nothing. A file that opens but fails to parse still returns tags, with
    // the defaults.
    if (!file)
        return std::nullopt;
    FileTags tags;
    read(*file, tags);
    tags.artist = entry::fieldText(tags.artist.trimmed());
    tags.title = entry::fieldText(tags.title.trimmed());
    return tags;
}

QString ReadTags_Open(const QString& fileName) {
    const std::optional<FileTags> tags = readFileTags(fileName);
    // The path and six separators, which leaves every other field empty, time included.
    if (!tags)
        return fileName + QStringLiteral("||||||");
    return QStringList{fileName,  tags->artist, tags->title, tags->time,
                       tags->bit, tags->samp,   tags->chan}
        .join(entry::kSeparator);
}

QString streamEntry(const QString& address, const QString& stationName) {
    QString url = entry::addressText(address);
    if (!entry::isStreamAddress(url))
        url.prepend(QStringLiteral("http://"));
    const QString name = entry::fieldText(stationName.trimmed());
    // With no station name, the URL also serves as the title. The artist stays empty, the time is
    // "00:00" and the audio fields are empty.
    return url + u'|' + (name.isEmpty() ? url : name) + QStringLiteral("||00:00|||");
}

} // namespace qor
