#include "playlist/playlistfile.h"

#include "core/atomicsave.h"
#include "core/textcodec.h"

#include <QFile>

namespace qor::playlistfile {

QList<QString> decode(const QByteArray& bytes) {
    const QString text = decodeTextFile(bytes).text;
    QList<QString> lines;
    // A second byte-order mark (files joined by tools) is not part of the first entry.
    qsizetype start = 0;
    while (start < text.size() && text[start] == QChar(0xFEFF))
        ++start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QByteArray encode(const QList<QString>& entries) {
    QByteArray bytes;
    for (const QString& line : entries) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

std::optional<QList<QString>> load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

bool save(const QString& path, const QList<QString>& entries) {
    return saveBytes(path, encode(entries));
}

bool saveBytes(const QString& path, const QByteArray& bytes) {
    return saveAtomically(path, bytes);
}

} // namespace qor::playlistfile
