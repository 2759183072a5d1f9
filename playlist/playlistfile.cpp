#include "playlist/playlistfile.h"

#include "core/atomicsave.h"
#include "core/textcodec.h"
#include "playlist/sharedtexttable.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>
#include <vector>

namespace qor::playlistfile {

namespace {

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

bool hasUtf16Mark(QByteArrayView bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// The lines of a text, each line break (CR LF, CR or LF) ending one; what follows the last
// break is a line when it is not empty.
template <typename F> void forEachLine(QStringView text, F&& take) {
    const QChar* at = text.data();
    const QChar* const end = at + text.size();
    while (at < end) {
        const QChar* stop = at;
        while (stop < end && *stop != u'\r' && *stop != u'\n')
            ++stop;
        take(QStringView(at, stop - at));
        if (stop == end)
            return;
        at = stop + 1;
        if (*stop == u'\r' && at < end && *at == u'\n')
            ++at;
    }
}

// The same for bytes, by memchr, which scans many bytes at a time: a playlist file can be a
// hundred megabytes. The next CR and the next LF are kept between lines, so each byte is
// searched once even where one kind of break is rare.
template <typename F> void forEachByteLine(QByteArrayView bytes, F&& take) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    const auto find = [end](const char* from, char c) {
        const void* found = from < end ? std::memchr(from, c, std::size_t(end - from)) : nullptr;
        return found ? static_cast<const char*>(found) : end;
    };
    const char* cr = find(at, '\r');
    const char* lf = find(at, '\n');
    while (at < end) {
        if (cr < at)
            cr = find(at, '\r');
        if (lf < at)
            lf = find(at, '\n');
        const char* stop = std::min(cr, lf);
        take(QByteArrayView(at, stop - at));
        if (stop == end)
            return;
        at = stop + 1;
        if (stop == cr && at == lf)
            ++at;
    }
}

// Whether the text holds a surrogate code unit. No early way out: the loop runs many characters
// at a time.
bool hasSurrogate(QStringView text) {
    bool found = false;
    for (const QChar c : text)
        found |= (c.unicode() & 0xF800) == 0xD800;
    return found;
}

// Lines of a UTF-16 file: decoded whole, then split; copies of a line share one text.
QList<QString> decodeUtf16(QByteArrayView bytes) {
    const QString text = decodeTextFile(QByteArray::fromRawData(bytes.data(), bytes.size())).text;
    QStringView rest = text;
    // A second byte-order mark (files joined by tools) is not part of the first entry.
    while (rest.startsWith(QChar(0xFEFF)))
        rest = rest.sliced(1);
    QList<QString> lines;
    QHash<QStringView, QString> seen;
    forEachLine(rest, [&](QStringView line) {
        auto known = seen.constFind(line);
        if (known == seen.constEnd())
            known = seen.insert(line, line.toString());
        lines.append(*known);
    });
    return lines;
}

} // namespace

QList<QString> decode(QByteArrayView bytes) {
    if (hasUtf16Mark(bytes))
        return decodeUtf16(bytes);
    const bool marked = bytes.startsWith(kUtf8Bom);
    if (marked) {
        // Further marks (files joined by tools) are not part of the first entry either.
        while (bytes.startsWith(kUtf8Bom))
            bytes = bytes.sliced(kUtf8Bom.size());
    }
    // A big list names the same files many times over (the same folders added again, lists
    // joined): each distinct line is decoded once, and its copies share that one text. In UTF-8
    // and Windows-1251 a line break is a byte of its own, never part of a character, so a
    // line decodes alike on its own and within the whole file.
    QHash<QByteArrayView, qsizetype> seen;
    QList<QByteArrayView> distinct;
    std::vector<qsizetype> which;
    forEachByteLine(bytes, [&](QByteArrayView line) {
        auto known = seen.constFind(line);
        if (known == seen.constEnd()) {
            known = seen.insert(line, distinct.size());
            distinct.append(line);
        }
        which.push_back(*known);
    });
    seen = {};
    QList<QString> texts;
    texts.reserve(distinct.size());
    // Without a mark, the file is UTF-8 when all of it is valid UTF-8: when every line is. A
    // mark at the start of a later line is a character of that line, as in the whole text.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    for (const QByteArrayView line : distinct) {
        texts.append(utf8.decode(line));
        if (!marked && utf8.hasError())
            break;
    }
    if (!marked && utf8.hasError()) {
        texts.clear();
        for (const QByteArrayView line : distinct)
            texts.append(decodeWindows1251(line));
    }
    QList<QString> lines;
    lines.reserve(qsizetype(which.size()));
    for (const qsizetype index : which)
        lines.append(texts[index]);
    return lines;
}

QByteArray encode(const QList<QString>& entries) {
    // Lines that share one text (a loaded list's copies of a line) are encoded once: a later
    // copy copies the bytes written for the first.
    struct Written {
        qsizetype at = 0;
        qsizetype length = 0;
    };
    SharedTextTable<Written> written(entries.size());
    qsizetype estimate = 0;
    for (const QString& line : entries)
        estimate += line.size() + 2;
    QByteArray bytes(estimate, Qt::Uninitialized);
    qsizetype used = 0;
    const auto room = [&](qsizetype needed) {
        if (used + needed > bytes.size())
            bytes.resize(std::max(used + needed, bytes.size() + bytes.size() / 2));
    };
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (const QString& line : entries) {
        if (const Written* copy = written.find(line)) {
            room(copy->length + 2);
            std::memcpy(bytes.data() + used, bytes.constData() + copy->at,
                        std::size_t(copy->length));
            used += copy->length;
        } else {
            qsizetype length = 0;
            if (hasSurrogate(line)) {
                // Half a character is written as QString::toUtf8 writes it, a "?".
                const QByteArray encoded = line.toUtf8();
                length = encoded.size();
                room(length + 2);
                std::memcpy(bytes.data() + used, encoded.constData(), std::size_t(length));
            } else {
                room(utf8.requiredSpace(line.size()) + 2);
                char* const start = bytes.data() + used;
                length = utf8.appendToBuffer(start, line) - start;
            }
            written.put(line, {used, length});
            used += length;
        }
        bytes[used++] = '\r';
        bytes[used++] = '\n';
    }
    bytes.truncate(used);
    return bytes;
}

std::optional<QList<QString>> load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read, not mapped: a file another program shortens while it is read (a copy over it, a
    // network file system's error) would end a mapped read with a bus error, not a short list.
    return decode(file.readAll());
}

bool save(const QString& path, const QList<QString>& entries) {
    return saveBytes(path, encode(entries));
}

bool saveBytes(const QString& path, const QByteArray& bytes) {
    return saveAtomically(path, bytes);
}

} // namespace qor::playlistfile
