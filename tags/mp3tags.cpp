#include "tags/mp3tags.h"

#include "core/textcodec.h"
#include "formats/bytesource.h"
#include "formats/id3v2.h"
#include "formats/mpegaudio.h"
#include "tags/safewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

namespace qor::tags {

namespace {

namespace TL = TagLib;
using TL::ID3v2::AttachedPictureFrame;
using TL::ID3v2::CommentsFrame;
using TL::ID3v2::TextIdentificationFrame;
using TL::ID3v2::UnsynchronizedLyricsFrame;
using TL::ID3v2::UserUrlLinkFrame;

std::string fileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// 8-bit texts: ID3v1 and the ID3v2 frames stored as ISO-8859-1 hold Windows-1251 here, as the
// rest of the player reads them. TagLib's default handlers keep each byte as one character
// (its Latin-1 reading), so the bytes are taken back and decoded here: TagLib's own hooks
// for this are process-wide.
QString eightBitText(const TL::String& text) {
    const std::string bytes = text.to8Bit(false);
    return decodeWindows1251(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QString unicodeText(const TL::String& text) {
    return QString::fromStdString(text.to8Bit(true));
}

// The encoding as a number: TagLib keeps a frame's encoding byte as the file has it, also one
// that names no encoding (and so no value of TagLib's type).
QString frameText(const TL::String& text, int encoding) {
    return encoding == TL::String::Latin1 ? eightBitText(text) : unicodeText(text);
}

// Characters Windows-1251 has no byte for become "?".
QByteArray toWindows1251(const QString& text) {
    static const QHash<char16_t, char> bytes = [] {
        QHash<char16_t, char> table;
        for (int b = 0x80; b <= 0xff; ++b) {
            const char byte = char(b);
            const QChar c = decodeWindows1251(QByteArrayView(&byte, 1)).at(0);
            if (c != QChar::ReplacementCharacter)
                table.insert(c.unicode(), byte);
        }
        return table;
    }();
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(c.unicode() < 0x80 ? char(c.unicode()) : bytes.value(c.unicode(), '?'));
    return out;
}

TL::String eightBitString(const QString& text) {
    const QByteArray bytes = toWindows1251(text);
    return TL::String(std::string(bytes.constData(), size_t(bytes.size())), TL::String::Latin1);
}

TL::String unicodeString(const QString& text) {
    return TL::String(text.toStdString(), TL::String::UTF8);
}

// Plain ASCII stays 8-bit, readable by anything; other texts are Unicode, so that no reader
// takes them for Windows-1251 or Latin-1.
TL::String::Type encodingFor(const QStringList& texts, TL::ID3v2::Version version) {
    for (const QString& text : texts)
        for (const QChar c : text)
            if (c.unicode() >= 0x80)
                return version == TL::ID3v2::v4 ? TL::String::UTF8 : TL::String::UTF16;
    return TL::String::Latin1;
}

TL::String stored(const QString& text, TL::String::Type encoding) {
    return encoding == TL::String::Latin1 ? eightBitString(text) : unicodeString(text);
}

template <class Frame> Frame* firstFrame(const TL::ID3v2::Tag& tag, const char* id) {
    for (TL::ID3v2::Frame* frame : tag.frameList(TL::ByteVector(id)))
        if (auto* found = dynamic_cast<Frame*>(frame))
            return found;
    return nullptr;
}

QString firstValue(const TL::ID3v2::Tag& tag, const char* id) {
    const auto* frame = firstFrame<TextIdentificationFrame>(tag, id);
    if (frame == nullptr || frame->fieldList().isEmpty())
        return {};
    return frameText(frame->fieldList().front(), frame->textEncoding());
}

// TCON holds names or ID3v1 genre numbers (TagLib has already turned "(17)" into "17").
QString genreName(const QString& value) {
    bool number = false;
    const int index = value.toInt(&number);
    if (number && index >= 0 && index < 255)
        return unicodeText(TL::ID3v1::genre(index));
    return value;
}

// The year of a date or year text: its leading digits, at most four.
std::optional<int> leadingYear(const QString& date) {
    qsizetype digits = 0;
    while (digits < date.size() && digits < 4 && date.at(digits).isDigit())
        ++digits;
    if (digits == 0)
        return std::nullopt;
    return date.left(digits).toInt();
}

// The comment shown is the one without a description, as players show it; else the first.
CommentsFrame* mainComment(const TL::ID3v2::Tag& tag) {
    CommentsFrame* first = nullptr;
    for (TL::ID3v2::Frame* frame : tag.frameList("COMM")) {
        auto* comment = dynamic_cast<CommentsFrame*>(frame);
        if (comment == nullptr)
            continue;
        if (comment->description().isEmpty())
            return comment;
        if (first == nullptr)
            first = comment;
    }
    return first;
}

QString languageCodeOf(const TL::ByteVector& language) {
    const QString code = QString::fromLatin1(language.data(), qsizetype(language.size())).toLower();
    const bool letters = code.size() == 3 && std::all_of(code.begin(), code.end(), [](QChar c) {
                             return c >= u'a' && c <= u'z';
                         });
    // "XXX" is the standard's "unknown language".
    return letters && code != u"xxx" ? code : QString();
}

Id3v2Fields readId3v2(const TL::ID3v2::Tag& tag) {
    Id3v2Fields fields;
    fields.title = firstValue(tag, "TIT2");
    fields.artist = firstValue(tag, "TPE1");
    fields.album = firstValue(tag, "TALB");
    fields.genre = genreName(firstValue(tag, "TCON"));
    // TagLib reads TYER (with TDAT) of older tags as TDRC.
    if (const std::optional<int> year = leadingYear(firstValue(tag, "TDRC")))
        fields.year = QString::number(*year);
    fields.track = firstValue(tag, "TRCK");
    if (const auto* link = firstFrame<UserUrlLinkFrame>(tag, "WXXX"))
        fields.link = eightBitText(link->url());
    fields.composer = firstValue(tag, "TCOM");
    fields.copyright = firstValue(tag, "TCOP");
    fields.encoder = firstValue(tag, "TENC");
    if (const CommentsFrame* comment = mainComment(tag))
        fields.comment = frameText(comment->text(), comment->textEncoding());
    if (const auto* lyrics = firstFrame<UnsynchronizedLyricsFrame>(tag, "USLT")) {
        fields.lyrics.language = languageCodeOf(lyrics->language());
        fields.lyrics.description = frameText(lyrics->description(), lyrics->textEncoding());
        fields.lyrics.text = frameText(lyrics->text(), lyrics->textEncoding());
    }
    return fields;
}

Id3v1Fields readId3v1(const TL::ID3v1::Tag& tag) {
    Id3v1Fields fields;
    fields.title = eightBitText(tag.title());
    fields.artist = eightBitText(tag.artist());
    fields.album = eightBitText(tag.album());
    fields.genre = unicodeText(tag.genre());
    if (tag.year() != 0)
        fields.year = QString::number(tag.year());
    fields.comment = eightBitText(tag.comment());
    fields.track = int(tag.track());
    return fields;
}

QString versionLabel(unsigned major) {
    switch (major) {
    case 0:
    case 1:
        return QStringLiteral("<2.2");
    case 2:
        return QStringLiteral("2.2");
    case 3:
        return QStringLiteral("2.3");
    case 4:
        return QStringLiteral("2.4");
    case 0xff: // no version the standard allows
        return QStringLiteral("?");
    default:
        return QStringLiteral(">2.4");
    }
}

std::optional<Picture> firstPicture(const TL::ID3v2::Tag& tag) {
    const auto* frame = firstFrame<AttachedPictureFrame>(tag, "APIC");
    if (frame == nullptr)
        return std::nullopt;
    Picture picture;
    const TL::ByteVector data = frame->picture();
    picture.data = QByteArray(data.data(), qsizetype(data.size()));
    picture.mimeType = eightBitText(frame->mimeType());
    picture.description = frameText(frame->description(), frame->textEncoding());
    return picture;
}

// Both tags' fields as a file holds them; a missing tag reads as empty fields.
struct TagFields {
    Id3v1Fields id3v1;
    Id3v2Fields id3v2;
    friend bool operator==(const TagFields&, const TagFields&) = default;
};

TagFields fieldsOf(TL::MPEG::File& file) {
    TagFields fields;
    if (const TL::ID3v1::Tag* tag = file.ID3v1Tag())
        fields.id3v1 = readId3v1(*tag);
    if (const TL::ID3v2::Tag* tag = file.ID3v2Tag())
        fields.id3v2 = readId3v2(*tag);
    return fields;
}

// --- writing ---

// A tag keeps the version it has where TagLib can write it; a new one, or one of 2.2, is
// written as 2.3, the version every player reads.
TL::ID3v2::Version writtenVersion(TL::MPEG::File& file) {
    if (file.hasID3v2Tag() && file.ID3v2Tag()->header()->majorVersion() >= 4)
        return TL::ID3v2::v4;
    return TL::ID3v2::v3;
}

QStringList valuesOf(const QString& text, bool asList) {
    if (!asList)
        return {text};
    QStringList values;
    for (QString line : text.split(u'\n')) {
        line.remove(u'\r');
        if (!line.isEmpty())
            values << line;
    }
    return values;
}

// The frame of that identifier takes the values (in place, so that the frames keep their order);
// no values remove it.
void setTextFrame(TL::ID3v2::Tag& tag, const char* id, const QStringList& values,
                  TL::ID3v2::Version version) {
    QStringList kept = values;
    kept.removeAll(QString());
    TextIdentificationFrame* frame = firstFrame<TextIdentificationFrame>(tag, id);
    if (kept.isEmpty()) {
        tag.removeFrames(id);
        return;
    }
    const TL::String::Type encoding = encodingFor(kept, version);
    if (frame == nullptr) {
        frame = new TextIdentificationFrame(TL::ByteVector(id), encoding);
        tag.addFrame(frame);
    }
    TL::StringList list;
    for (const QString& value : kept)
        list.append(stored(value, encoding));
    frame->setTextEncoding(encoding);
    frame->setText(list);
}

// Empty and "0" leave the stored year. Otherwise the year replaces the date's year, keeping its
// month and day (TDRC of 2.4; TYER with TDAT of older tags, which TagLib reads as TDRC). A field
// that holds no year: 0 in a 2.3 tag, as TYER is a number there; nothing in a 2.4 date.
bool applyYear(TL::ID3v2::Tag& tag, const QString& field, TL::ID3v2::Version version) {
    const QString text = field.trimmed();
    bool number = false;
    int year = text.toInt(&number);
    if (text.isEmpty() || (number && year == 0))
        return false;
    if (!number || year < 0 || year > 9999) {
        if (version == TL::ID3v2::v4)
            return false;
        year = 0;
    }
    const QString old = firstValue(tag, "TDRC");
    QString date = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    if (old.size() > 4 &&
        std::all_of(old.begin(), old.begin() + 4, [](QChar c) { return c.isDigit(); }))
        date += old.mid(4);
    if (date == old)
        return false;
    setTextFrame(tag, "TDRC", {date}, version);
    return true;
}

void setLink(TL::ID3v2::Tag& tag, const QString& link) {
    auto* frame = firstFrame<UserUrlLinkFrame>(tag, "WXXX");
    if (link.isEmpty()) {
        if (frame != nullptr)
            tag.removeFrame(frame);
        return;
    }
    if (frame == nullptr) {
        frame = new UserUrlLinkFrame();
        tag.addFrame(frame);
    }
    frame->setUrl(eightBitString(link));
}

void setComment(TL::ID3v2::Tag& tag, const QString& text, TL::ID3v2::Version version) {
    CommentsFrame* frame = mainComment(tag);
    if (text.isEmpty()) {
        if (frame != nullptr)
            tag.removeFrame(frame);
        return;
    }
    if (frame == nullptr) {
        frame = new CommentsFrame();
        tag.addFrame(frame);
    }
    const QString description = frameText(frame->description(), frame->textEncoding());
    const TL::String::Type encoding = encodingFor({text, description}, version);
    frame->setTextEncoding(encoding);
    frame->setDescription(stored(description, encoding));
    frame->setText(stored(text, encoding));
}

void setLyrics(TL::ID3v2::Tag& tag, const Lyrics& lyrics, TL::ID3v2::Version version) {
    auto* frame = firstFrame<UnsynchronizedLyricsFrame>(tag, "USLT");
    if (lyrics.text.isEmpty() && lyrics.description.isEmpty()) {
        if (frame != nullptr)
            tag.removeFrame(frame);
        return;
    }
    if (frame == nullptr) {
        frame = new UnsynchronizedLyricsFrame();
        tag.addFrame(frame);
    }
    const QString code = languageCodeOf(TL::ByteVector(lyrics.language.toLatin1().constData()));
    frame->setLanguage(code.isEmpty() ? TL::ByteVector("XXX")
                                      : TL::ByteVector(code.toLatin1().constData()));
    const TL::String::Type encoding = encodingFor({lyrics.text, lyrics.description}, version);
    frame->setTextEncoding(encoding);
    frame->setDescription(stored(lyrics.description, encoding));
    frame->setText(stored(lyrics.text, encoding));
}

// Pictures go behind the texts, where a reader that wants only the title finds it early.
void picturesLast(TL::ID3v2::Tag& tag) {
    const TL::ID3v2::FrameList pictures = tag.frameList("APIC");
    for (TL::ID3v2::Frame* picture : pictures) {
        tag.removeFrame(picture, false);
        tag.addFrame(picture);
    }
}

// Only the fields that differ from what the tag holds are written, so that what the editor does
// not show (further artists, a genre stored as a number, frame flags) survives a save.
bool applyId3v2(TL::ID3v2::Tag& tag, const Id3v2Fields& wanted, TL::ID3v2::Version version) {
    const Id3v2Fields have = readId3v2(tag);
    bool changed = false;
    const auto text = [&](const QString& value, const QString& current, const char* id,
                          bool asList) {
        if (value == current)
            return;
        setTextFrame(tag, id, valuesOf(value, asList), version);
        changed = true;
    };
    text(wanted.title, have.title, "TIT2", false);
    text(wanted.artist, have.artist, "TPE1", true);
    text(wanted.album, have.album, "TALB", false);
    text(wanted.genre, have.genre, "TCON", false);
    changed |= applyYear(tag, wanted.year, version);
    if (!wanted.track.isEmpty())
        text(wanted.track, have.track, "TRCK", false);
    if (wanted.link != have.link) {
        setLink(tag, wanted.link);
        changed = true;
    }
    text(wanted.composer, have.composer, "TCOM", true);
    text(wanted.copyright, have.copyright, "TCOP", false);
    text(wanted.encoder, have.encoder, "TENC", false);
    if (wanted.comment != have.comment) {
        setComment(tag, wanted.comment, version);
        changed = true;
    }
    if (wanted.lyrics != have.lyrics) {
        setLyrics(tag, wanted.lyrics, version);
        changed = true;
    }
    if (changed)
        picturesLast(tag);
    return changed;
}

// The ID3v1 list's spelling of a genre name, in any case; empty for a genre the list lacks (it
// has no number there).
QString id3v1Genre(const QString& name) {
    const QString wanted = name.trimmed();
    for (const QString& genre : genreNames())
        if (genre.compare(wanted, Qt::CaseInsensitive) == 0)
            return genre;
    return {};
}

// A text as an ID3v1 field of that many bytes stores it: one byte a character, without the
// blanks around it that reading drops.
QString fitted(QString text, qsizetype width) {
    text.remove(QChar(0));
    return text.trimmed().left(width).trimmed();
}

// An empty year leaves the stored one; anything else is taken as a number (0: none).
bool applyId3v1(TL::ID3v1::Tag& tag, Id3v1Fields wanted) {
    const Id3v1Fields have = readId3v1(tag);
    if (wanted.year.trimmed().isEmpty())
        wanted.year = have.year;
    unsigned year = wanted.year.trimmed().toUInt();
    if (year > 9999)
        year = 0;
    wanted.year = year != 0 ? QString::number(year) : QString();
    wanted.track = std::clamp(wanted.track, 0, 255);
    wanted.title = fitted(wanted.title, 30);
    wanted.artist = fitted(wanted.artist, 30);
    wanted.album = fitted(wanted.album, 30);
    // ID3v1.1 takes the comment's last two bytes for the track number.
    wanted.comment = fitted(wanted.comment, wanted.track != 0 ? 28 : 30);
    wanted.genre = id3v1Genre(wanted.genre);
    if (wanted == have)
        return false;
    tag.setTitle(eightBitString(wanted.title));
    tag.setArtist(eightBitString(wanted.artist));
    tag.setAlbum(eightBitString(wanted.album));
    tag.setComment(eightBitString(wanted.comment));
    tag.setGenre(unicodeString(wanted.genre));
    tag.setYear(year);
    tag.setTrack(unsigned(wanted.track));
    return true;
}

// The audio (with anything else between the tags) lies after an ID3v2 tag at the start and
// before an ID3v1 tag at the end.
struct Span {
    qint64 begin = 0;
    qint64 end = 0;
};

std::optional<Span> audioSpan(const QString& path) {
    TID3v2 id3v2;
    if (!id3v2.ReadFromFile(fileName(path)))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Span span{id3v2.Exists() ? id3v2.Size() : 0, file.size()};
    if (span.end - span.begin >= 128 && file.seek(span.end - 128) && file.read(3) == "TAG")
        span.end -= 128;
    return span;
}

bool sameAudio(const QString& original, const QString& copy) {
    const std::optional<Span> a = audioSpan(original);
    const std::optional<Span> b = audioSpan(copy);
    if (!a || !b || a->end - a->begin != b->end - b->begin)
        return false;
    QFile first(original);
    QFile second(copy);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) ||
        !first.seek(a->begin) || !second.seek(b->begin))
        return false;
    constexpr qint64 kChunk = 1 << 16;
    for (qint64 left = a->end - a->begin; left > 0;) {
        const qint64 size = std::min(left, kChunk);
        const QByteArray x = first.read(size);
        if (x.size() != size || second.read(size) != x)
            return false;
        left -= size;
    }
    return true;
}

// Edits a copy of the file with TagLib and puts it in place once the copy reads back as TagLib
// meant to write it, with the same audio: TagLib does not report a failed write.
SaveResult editSafely(const QString& path,
                      const std::function<EditOutcome(TL::MPEG::File&)>& edit) {
    // What the copy is to hold: the tags' fields as TagLib has them in memory after the save.
    TagFields expected;
    const ReplaceResult result = replaceFile(
        path,
        [&](const QString& copy) {
            TL::MPEG::File file(fileName(copy).c_str(), false);
            if (!file.isValid() || file.readOnly())
                return EditOutcome::Failed;
            const EditOutcome outcome = edit(file);
            expected = fieldsOf(file);
            return outcome;
        },
        [&](const QString& original, const QString& copy) {
            if (!sameAudio(original, copy))
                return false;
            TL::MPEG::File file(fileName(copy).c_str(), false);
            TagFields written;
            if (file.hasID3v1Tag())
                written.id3v1 = readId3v1(*file.ID3v1Tag());
            if (file.hasID3v2Tag())
                written.id3v2 = readId3v2(*file.ID3v2Tag());
            return file.isValid() && written == expected;
        });
    switch (result) {
    case ReplaceResult::Replaced:
        return SaveResult::Saved;
    case ReplaceResult::NotWritable:
        return SaveResult::NotWritable;
    case ReplaceResult::Failed:
        break;
    }
    return SaveResult::Failed;
}

bool saveTags(TL::MPEG::File& file, int tags, TL::ID3v2::Version version) {
    return file.save(tags, TL::File::StripNone, version, TL::File::DoNotDuplicate);
}

// Both tags of an opened file; false when TagLib takes it for no MPEG file.
bool readTags(TL::MPEG::File& file, Mp3Tags& tags) {
    if (!file.isValid())
        return false;
    tags.exists = true;
    if (file.hasID3v2Tag()) {
        const TL::ID3v2::Tag& tag = *file.ID3v2Tag();
        tags.id3v2 = readId3v2(tag);
        // TagLib widens the version byte as a signed char.
        tags.versionLabel = versionLabel(tag.header()->majorVersion() & 0xff);
        tags.picture = firstPicture(tag);
    }
    if (file.hasID3v1Tag())
        tags.id3v1 = readId3v1(*file.ID3v1Tag());
    return true;
}

void readAudio(const TMPEGaudio& mpeg, Mp3Tags& tags) {
    if (!mpeg.Valid())
        return;
    tags.audioValid = true;
    tags.durationSeconds = mpeg.Duration();
    tags.sampleRate = mpeg.SampleRate();
    tags.bitRate = mpeg.BitRate();
    tags.channelMode = QString::fromStdString(mpeg.ChannelMode());
}

} // namespace

Mp3Tags readMp3Tags(const QString& path) {
    Mp3Tags tags;
    const QFileInfo info(path);
    if (!info.isFile())
        return tags;
    const std::string name = fileName(path);
    {
        TL::MPEG::File file(name.c_str(), false);
        if (!readTags(file, tags))
            return tags;
        tags.fileSize = info.size();
    }
    TMPEGaudio mpeg;
    if (mpeg.ReadFromFile(name))
        readAudio(mpeg, tags);
    return tags;
}

Mp3Tags readMp3Tags(const QByteArray& bytes) {
    Mp3Tags tags;
    {
        TL::ByteVectorStream stream(TL::ByteVector(bytes.constData(), unsigned(bytes.size())));
        TL::MPEG::File file(&stream, TL::ID3v2::FrameFactory::instance(), false);
        if (!readTags(file, tags))
            return tags;
        tags.fileSize = bytes.size();
    }
    MemorySource source(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), size_t(bytes.size())});
    TMPEGaudio mpeg;
    if (mpeg.Read(source))
        readAudio(mpeg, tags);
    return tags;
}

SaveResult saveMp3Tags(const QString& path, const SaveRequest& request) {
    return editSafely(path, [&](TL::MPEG::File& file) {
        const TL::ID3v2::Version version = writtenVersion(file);
        int removed = 0;
        if (request.removeId3v1 && file.hasID3v1Tag())
            removed |= TL::MPEG::File::ID3v1;
        if (request.removeId3v2 && file.hasID3v2Tag())
            removed |= TL::MPEG::File::ID3v2;
        if (removed != 0 && !file.strip(removed))
            return EditOutcome::Failed;
        // A tag ticked for removal is not written again.
        const bool id3v1 = !request.removeId3v1 && applyId3v1(*file.ID3v1Tag(true), request.id3v1);
        const bool id3v2 =
            !request.removeId3v2 && applyId3v2(*file.ID3v2Tag(true), request.id3v2, version);
        // ID3v1 first: when it cannot be written, neither is the ID3v2 tag.
        if (id3v1 && !saveTags(file, TL::MPEG::File::ID3v1, version))
            return EditOutcome::Failed;
        if (id3v2 && !saveTags(file, TL::MPEG::File::ID3v2, version))
            return EditOutcome::Failed;
        return removed != 0 || id3v1 || id3v2 ? EditOutcome::Changed : EditOutcome::Unchanged;
    });
}

bool copyId3v1ToId3v2(const QString& path) {
    const SaveResult result = editSafely(path, [](TL::MPEG::File& file) {
        if (!file.hasID3v1Tag())
            return EditOutcome::Failed;
        const Id3v1Fields from = readId3v1(*file.ID3v1Tag());
        TL::ID3v2::Tag& tag = *file.ID3v2Tag(true);
        Id3v2Fields fields = readId3v2(tag);
        fields.title = from.title;
        fields.artist = from.artist;
        fields.album = from.album;
        fields.genre = from.genre;
        fields.year = from.year;
        fields.comment = from.comment;
        if (from.track != 0)
            fields.track = QString::number(from.track);
        const TL::ID3v2::Version version = writtenVersion(file);
        if (!applyId3v2(tag, fields, version))
            return EditOutcome::Unchanged;
        return saveTags(file, TL::MPEG::File::ID3v2, version) ? EditOutcome::Changed
                                                              : EditOutcome::Failed;
    });
    return result == SaveResult::Saved;
}

bool copyId3v2ToId3v1(const QString& path) {
    const SaveResult result = editSafely(path, [](TL::MPEG::File& file) {
        if (!file.hasID3v2Tag())
            return EditOutcome::Failed;
        const Id3v2Fields from = readId3v2(*file.ID3v2Tag());
        Id3v1Fields fields;
        fields.title = from.title;
        fields.artist = from.artist;
        fields.album = from.album;
        fields.genre = from.genre;
        fields.year = from.year.isEmpty() ? QStringLiteral("0") : from.year;
        fields.comment = from.comment;
        fields.track = from.track.section(u'/', 0, 0).trimmed().toInt();
        if (!applyId3v1(*file.ID3v1Tag(true), fields))
            return EditOutcome::Unchanged;
        return saveTags(file, TL::MPEG::File::ID3v1, writtenVersion(file)) ? EditOutcome::Changed
                                                                           : EditOutcome::Failed;
    });
    return result == SaveResult::Saved;
}

Summary summaryOf(const Mp3Tags& tags) {
    Summary summary;
    if (!tags.id3v1 && !tags.id3v2) {
        const QString none = QStringLiteral("n/a");
        summary.title = summary.artist = summary.album = summary.genre = summary.year = none;
    } else {
        const auto row = [&](QString Id3v2Fields::*v2, QString Id3v1Fields::*v1) {
            QString value = tags.id3v2 ? (*tags.id3v2).*v2 : QString();
            if (value.isEmpty() && tags.id3v1)
                value = (*tags.id3v1).*v1;
            return value;
        };
        summary.title = row(&Id3v2Fields::title, &Id3v1Fields::title);
        summary.artist = row(&Id3v2Fields::artist, &Id3v1Fields::artist);
        summary.album = row(&Id3v2Fields::album, &Id3v1Fields::album);
        summary.genre = row(&Id3v2Fields::genre, &Id3v1Fields::genre);
        summary.year = row(&Id3v2Fields::year, &Id3v1Fields::year);
    }
    if (tags.audioValid) {
        const auto seconds = qint64(std::max(0.0, tags.durationSeconds));
        const auto twoDigits = [](qint64 n) {
            return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        };
        summary.duration = twoDigits(seconds / 60) + u':' + twoDigits(seconds % 60);
        summary.quality = QLocale().toString(tags.sampleRate / 1000.0, 'f', 1) +
                          QStringLiteral(" kHz, ") + QString::number(tags.bitRate) +
                          QStringLiteral(" kbps, ") + tags.channelMode;
    }
    return summary;
}

QString pictureHint(const Picture& picture) {
    QString hint = picture.description;
    if (!hint.isEmpty())
        hint += QStringLiteral(", ");
    QLocale numbers;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    return hint + numbers.toString(double(picture.data.size()) / 1024.0, 'f', 1) +
           QStringLiteral(" kb");
}

QStringList genreNames() {
    QStringList names;
    for (const TL::String& name : TL::ID3v1::genreList())
        names << unicodeText(name);
    return names;
}

} // namespace qor::tags
