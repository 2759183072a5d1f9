#pragma once

#include "sound/streaminfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qor {

class LanguageFile;
class TWAVfile;
class TWMAfile;

// What the track information windows show, as texts: one caption and value per field.
namespace trackinfo {

struct Field {
    QString caption;
    QString value;
    bool multiline = false;

    friend bool operator==(const Field&, const Field&) = default;
};

// A file size: kb below 1 MB, else Mb, two decimals with the locale's separator ("1,95 kb").
QString sizeText(qint64 bytes);

// The WMA window's fields (the last is the location).
QList<Field> wmaFields(const TWMAfile& wma, const QString& path, const LanguageFile& language);
// The WAV window's fields; fileSize is the file's size on disk.
QList<Field> wavFields(const TWAVfile& wav, qint64 fileSize, const QString& path,
                       const LanguageFile& language);
// The information window's fields of a WMA or WAV file, read from its header; none for other
// files and for files whose header cannot be read.
std::optional<QList<Field>> fileFields(const QString& path, const LanguageFile& language);
// The stream window's rows: type, name, value, size.
QList<QStringList> streamRows(const QList<TagField>& fields, const LanguageFile& language);

} // namespace trackinfo
} // namespace qor
