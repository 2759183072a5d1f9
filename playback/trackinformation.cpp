/*
 * Turns a WMA or WAV file's header, or a stream's tag fields, into caption and value texts for the
 * track information windows. fileFields picks a reader by the lower-cased extension, reads the
 * header and hands the reader to wmaFields or wavFields, which build the fields in window order
 * with captions from the language file. Numbers go through one locale without group separators, so
 * sizes and durations carry the user's decimal separator. streamRows works apart from the file
 * readers and turns each reported tag field into a row of four texts.
 */
#include "playback/trackinformation.h"

#include "core/language.h"
#include "core/textcodec.h"
#include "formats/wavfile.h"
#include "formats/wmafile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace qor::trackinfo {

namespace {

// The application's default locale with group separators left out: 1234.5 is written "1234.5" or
// "1234,5", never "1,234.5".
QLocale numbers() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Three decimals: a duration of 65.4321 gives "65.432 sec", with the locale's separator.
QString seconds(double duration) {
    return numbers().toString(duration, 'f', 3) + QStringLiteral(" sec");
}

// The two overloads pick the conversion by the string type a reader's getter returns: std::string
// is read as UTF-8, std::u16string as UTF-16.
QString text(const std::string& latin) {
    return QString::fromStdString(latin);
}

QString text(const std::u16string& utf16) {
    return QString::fromStdU16String(utf16);
}

} // namespace

// The boundary is 1048576 bytes; below it the size is divided by 1024, so 2000 bytes give 1.953…
// and "1.95 kb", while 3145728 bytes give "3.00 Mb".
QString sizeText(qint64 bytes) {
    constexpr qint64 kMega = 1048576;
    if (bytes < kMega)
        return numbers().toString(double(bytes) / 1024.0, 'f', 2) + QStringLiteral(" kb");
    return numbers().toString(double(bytes) / double(kMega), 'f', 2) + QStringLiteral(" Mb");
}

// The list order is the window's order; only Comments is marked multiline.
QList<Field> wmaFields(const TWMAfile& wma, const QString& path, const LanguageFile& language) {
    using namespace texts::Tags;
    return {
        {language.text(Channels), text(wma.ChannelMode())},
        {language.text(Samplerate), QString::number(wma.SampleRate()) + QStringLiteral(" Hz")},
        {language.text(Bitrate), QString::number(wma.BitRate()) + QStringLiteral(" kbps")},
        {language.text(Duration), seconds(wma.Duration())},
        {language.text(FileSize), sizeText(wma.FileSize())},
        {language.text(Artist), text(wma.Artist())},
        {language.text(Title), text(wma.Title())},
        {language.text(Album), text(wma.Album())},
        {language.text(Genre), text(wma.Genre())},
        {language.text(Year), text(wma.Year())},
        {language.text(Comments), text(wma.Comment()), true},
        {language.text(Path), path},
    };
}

// The bit rate shows bytes per second and the kilobits they make, with integer division: 176400 *
// 8 / 1000 = 1411 kbps. ValidHeader is a fixed "Yes", since fileFields calls this only after the
// header read as valid. The "mod 588" caption is not translated.
QList<Field> wavFields(const TWAVfile& wav, qint64 fileSize, const QString& path,
                       const LanguageFile& language) {
    using namespace texts::Tags;
    return {
        {language.text(ValidHeader), QStringLiteral("Yes")},
        {language.text(Channels), text(wav.ChannelMode())},
        {language.text(Bitrate),
         QString::number(wav.BytesPerSecond()) + QStringLiteral(" bytes, ") +
             QString::number(wav.BytesPerSecond() * 8 / 1000) + QStringLiteral("kbps")},
        {language.text(BitsPerSample),
         QString::number(wav.BitsPerSample()) + QStringLiteral(" bit")},
        {language.text(FileSize), sizeText(fileSize)},
        {language.text(FormatSize), QString::number(wav.FormatSize())},
        {language.text(ChannelsCount), QString::number(wav.ChannelNumber())},
        {language.text(Format), text(wav.Format())},
        {language.text(Samplerate), QString::number(wav.SampleRate()) + QStringLiteral(" Hz")},
        {language.text(BlockAlign), QString::number(wav.BlockAlign()) + QStringLiteral(" bytes")},
        {language.text(HeaderSize), QString::number(wav.HeaderSize()) + QStringLiteral(" bytes")},
        {language.text(Duration), seconds(wav.Duration())},
        {language.text(Samples), QString::number(wav.SampleNumber())},
        {QStringLiteral("mod 588"), QString::number(wav.SampleNumber() % 588)},
        {language.text(Path), path},
    };
}

// A type from 0 to 5 is shown by its name; any other number, negative included, is shown as the
// number. Name and value go through decodeTextFile, and the size is the value's raw byte count,
// not the decoded length.
QList<QStringList> streamRows(const QList<TagField>& fields, const LanguageFile& language) {
    static const char* const kTypes[] = {"VorbisComment", "ID3v1",   "ID3v2",
                                         "SHOUTcast",     "Icecast", "ASF Header"};
    QList<QStringList> rows;
    for (const TagField& field : fields) {
        const QString type = field.type >= 0 && field.type < 6
                                 ? QLatin1StringView(kTypes[field.type]).toString()
                                 : QString::number(field.type);
        rows.append(
            {type, decodeTextFile(field.name).text, decodeTextFile(field.value).text,
             QString::number(field.value.size()) + u' ' + language.text(texts::NetStream::Bytes)});
    }
    return rows;
}

// The readers take a std::string path, so the name is put in the local 8-bit encoding by
// QFile::encodeName. "SONG.WAV" counts as WAV. Any other extension, a failed read or an invalid
// header gives nullopt. The WAV size comes from QFileInfo.
std::optional<QList<Field>> fileFields(const QString& path, const LanguageFile& language) {
    const QFileInfo info(path);
    const QString extension = info.suffix().toLower();
    const std::string file = QFile::encodeName(path).toStdString();
    if (extension == u"wma") {
        TWMAfile wma;
        if (wma.ReadFromFile(file) && wma.Valid())
            return wmaFields(wma, path, language);
    } else if (extension == u"wav") {
        TWAVfile wav;
        if (wav.ReadFromFile(file) && wav.Valid())
            return wavFields(wav, info.size(), path, language);
    }
    return std::nullopt;
}

} // namespace qor::trackinfo
