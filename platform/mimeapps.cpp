/*
 * Edits the text of a mimeapps.list file so that a desktop id becomes the first handler for the
 * given MIME types, or stops being one, and reads back the handlers listed for a type. The file is
 * split into lines that keep their exact bytes. Only lines whose list actually changes are
 * rewritten, so comments, spacing, other keys and a missing final line feed all survive. associate
 * and release run each type through editKey, which walks the sections by name and reports where a
 * missing key belongs.
 */
#include "platform/mimeapps.h"

#include <functional>
#include <optional>

namespace qor::mimeapps {

namespace {

struct Line {
    QByteArray text; // without its line feed; a carriage return stays part of it
    bool ended = true;
};

QList<Line> splitLines(const QByteArray& file) {
    // An empty file gives no lines; "a\nb" gives "a" ended and "b" not ended, so joinLines gives
    // back the same bytes.
    QList<Line> lines;
    qsizetype start = 0;
    while (start < file.size()) {
        const qsizetype end = file.indexOf('\n', start);
        if (end < 0) {
            lines.append({file.mid(start), false});
            break;
        }
        lines.append({file.mid(start, end - start), true});
        start = end + 1;
    }
    return lines;
}

QByteArray joinLines(const QList<Line>& lines) {
    QByteArray file;
    for (const Line& line : lines) {
        file += line.text;
        if (line.ended)
            file += '\n';
    }
    return file;
}

bool isBlank(char c) {
    // The carriage return counts as blank, so lines ending in CRLF compare like the rest.
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView bytes) {
    while (!bytes.isEmpty() && isBlank(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isBlank(bytes.back()))
        bytes.chop(1);
    return bytes;
}

std::optional<QByteArrayView> groupName(const QByteArray& line) {
    const QByteArrayView text = trimmed(line);
    // A header such as "[Added Associations]" gives the name between the brackets, after blanks
    // around the line are trimmed.
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return std::nullopt;
    return text.sliced(1, text.size() - 2);
}

// Where the value of a line "key=value" lies, when the line is one of that key.
struct ValueSpan {
    qsizetype start;
    qsizetype end; // before a carriage return that ends the line
};

std::optional<ValueSpan> valueOf(const QByteArray& line, QByteArrayView key) {
    // The key is compared after trimming, so "audio/mpeg = a.desktop;" is a line of the key
    // audio/mpeg; the value itself is not trimmed.
    const qsizetype equals = line.indexOf('=');
    if (equals < 0 || trimmed(QByteArrayView(line).first(equals)) != key)
        return std::nullopt;
    return ValueSpan{equals + 1, line.endsWith('\r') ? line.size() - 1 : line.size()};
}

// A list value: entries ended by ";", where "\;" and "\\" belong to an entry.
QList<QByteArray> splitValue(QByteArrayView value) {
    QList<QByteArray> list;
    QByteArray entry;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // An escape pair is copied as it stands, so "a\;b;c" splits into "a\;b" and "c"; entries
        // that are blank after trimming are dropped.
        if (c == '\\' && i + 1 < value.size()) {
            entry += c;
            entry += value[++i];
        } else if (c == ';') {
            if (!trimmed(entry).isEmpty())
                list.append(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    if (!trimmed(entry).isEmpty())
        list.append(entry);
    return list;
}

QByteArray joinValue(const QList<QByteArray>& list) {
    QByteArray value;
    // Every entry gets its own closing semicolon, so b.desktop and a.desktop become
    // "b.desktop;a.desktop;".
    for (const QByteArray& entry : list)
        value += entry + ';';
    return value;
}

bool removeEntry(QList<QByteArray>& list, QByteArrayView desktopId) {
    // Matching ignores blanks around the entry, and every copy of the id is removed.
    return list.removeIf(
               [desktopId](const QByteArray& entry) { return trimmed(entry) == desktopId; }) > 0;
}

using Edit = std::function<void(QList<QByteArray>&)>;

// Applies edit to every line of the key in every section of that name; a line whose list
// ends up empty goes. Returns the line after which a new line of the key belongs (the last
// non-blank line of the first such section) when the key was not there, -1 when the section
// is missing, and nullopt when the key was found.
std::optional<qsizetype> editKey(QList<Line>& lines, QByteArrayView section, QByteArrayView key,
                                 const Edit& edit) {
    bool inSection = false;
    bool found = false;
    qsizetype insertAfter = -1;
    bool firstSection = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Line& line = lines[i];
        if (const auto group = groupName(line.text)) {
            // Leaving a section of this name marks the first one as done, so only the first such
            // section sets insertAfter; later ones are still edited.
            if (inSection)
                firstSection = false;
            inSection = *group == section;
            // The header itself is the insertion point until a non-blank line follows it.
            if (inSection && firstSection && insertAfter < 0)
                insertAfter = i;
            continue;
        }
        if (!inSection)
            continue;
        if (firstSection && !trimmed(line.text).isEmpty())
            insertAfter = i;
        const auto span = valueOf(line.text, key);
        if (!span)
            continue;
        found = true;
        const QList<QByteArray> before =
            splitValue(QByteArrayView(line.text).sliced(span->start, span->end - span->start));
        QList<QByteArray> after = before;
        edit(after);
        // An unchanged list leaves the line exactly as it was, including its spacing and any blank
        // entries.
        if (after == before)
            continue;
        if (after.isEmpty()) {
            // The index steps back so the loop visits the line that moved into this slot.
            lines.removeAt(i--);
            continue;
        }
        // Only the value span is replaced; the key, its spacing and a closing carriage return are
        // kept.
        line.text = line.text.first(span->start) + joinValue(after) + line.text.sliced(span->end);
    }
    if (found)
        return std::nullopt;
    return insertAfter;
}

void insertLine(QList<Line>& lines, qsizetype after, const QByteArray& text) {
    // The line before may be the file's last and lack a line feed; it gets one so the new line
    // does not join it.
    lines[after].ended = true;
    lines.insert(after + 1, {text, true});
}

void appendSection(QList<Line>& lines, QByteArrayView section, const QByteArray& text) {
    if (!lines.isEmpty()) {
        lines.last().ended = true;
        // A blank line separates the new section from non-blank text above it.
        if (!trimmed(lines.last().text).isEmpty())
            lines.append({QByteArray(), true});
    }
    lines.append({'[' + section.toByteArray() + ']', true});
    lines.append({text, true});
}

void putFirst(QList<Line>& lines, QByteArrayView section, const QByteArray& mimeType,
              const QByteArray& desktopId) {
    // With "[Default Applications]" and "audio/mpeg=a.desktop;", putting b.desktop first gives
    // "audio/mpeg=b.desktop;a.desktop;".
    const auto missing = editKey(lines, section, mimeType, [&](QList<QByteArray>& list) {
        // A line that already names us first, once, comes out the same and stays untouched.
        removeEntry(list, desktopId);
        list.prepend(desktopId);
    });
    if (!missing)
        return;
    const QByteArray text = mimeType + '=' + desktopId + ';';
    // When the section exists but lacks the key, the new line goes after the section's last
    // non-blank line; when there is no section, one is appended.
    if (*missing >= 0)
        insertLine(lines, *missing, text);
    else
        appendSection(lines, section, text);
}

void takeOff(QList<Line>& lines, QByteArrayView section, const QByteArray& mimeType,
             const QByteArray& desktopId) {
    editKey(lines, section, mimeType,
            [&](QList<QByteArray>& list) { removeEntry(list, desktopId); });
}

} // namespace

QByteArray associate(const QByteArray& file, const QList<QByteArray>& mimeTypes,
                     const QByteArray& desktopId) {
    QList<Line> lines = splitLines(file);
    for (const QByteArray& mimeType : mimeTypes) {
        // The id becomes the default and an added handler, and is taken off the removed list so
        // that list does not hold it back.
        putFirst(lines, kDefaultApplications, mimeType, desktopId);
        putFirst(lines, kAddedAssociations, mimeType, desktopId);
        takeOff(lines, kRemovedAssociations, mimeType, desktopId);
    }
    return joinLines(lines);
}

QByteArray release(const QByteArray& file, const QList<QByteArray>& mimeTypes,
                   const QByteArray& desktopId) {
    QList<Line> lines = splitLines(file);
    for (const QByteArray& mimeType : mimeTypes) {
        // The removed list is left alone here; the id only stops being a default or an added
        // handler.
        takeOff(lines, kDefaultApplications, mimeType, desktopId);
        takeOff(lines, kAddedAssociations, mimeType, desktopId);
    }
    return joinLines(lines);
}

QList<QByteArray> entries(const QByteArray& file, const QByteArray& section,
                          const QByteArray& mimeType) {
    QList<QByteArray> found;
    bool inSection = false;
    // Lines from every section of that name are read in file order, and each entry is trimmed.
    for (const Line& line : splitLines(file)) {
        if (const auto group = groupName(line.text)) {
            inSection = *group == section;
        } else if (inSection) {
            if (const auto span = valueOf(line.text, mimeType)) {
                for (const QByteArray& entry : splitValue(
                         QByteArrayView(line.text).sliced(span->start, span->end - span->start)))
                    found.append(trimmed(entry).toByteArray());
            }
        }
    }
    return found;
}

} // namespace qor::mimeapps
