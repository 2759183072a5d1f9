/*
 * Keeps an INI file as a list of text lines and answers every query by scanning them. findSection
 * takes a section to be the lines from its header up to the next header, and findKey looks for a
 * key line inside that range. value, setValue and the removals are all built on these two. decode
 * remembers the byte order mark and the CRLF endings so that encode can write the lines back in
 * the same form.
 */
#include "core/inidocument.h"

#include "core/textcodec.h"

namespace qor {

namespace {

// The name of a "[name]" line, or nothing for any other line.
std::optional<QStringView> sectionName(QStringView line) {
    // Blanks around the line and inside the brackets are ignored, so "  [ Main ]  " names "Main".
    // Text after the first ']' is dropped.
    line = line.trimmed();
    if (line.size() < 2 || line.front() != u'[') {
        return std::nullopt;
    }
    const qsizetype close = line.indexOf(u']');
    if (close < 0) {
        return std::nullopt;
    }
    return line.sliced(1, close - 1).trimmed();
}

bool isComment(QStringView trimmed) {
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

struct KeyLine {
    QStringView key;
    QStringView value;
};

std::optional<KeyLine> keyLine(QStringView line) {
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || isComment(trimmed)) {
        return std::nullopt;
    }
    // The first '=' splits the line, so "a=b=c" has key "a" and value "b=c". A line without '='
    // holds no key.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        return std::nullopt;
    }
    return KeyLine{line.first(eq).trimmed(), line.sliced(eq + 1).trimmed()};
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(QStringView s) {
    return s.contains(u'\n') || s.contains(u'\r');
}

} // namespace

IniDocument IniDocument::decode(const QByteArray& bytes) {
    IniDocument doc;
    DecodedText decoded = decodeTextFile(bytes);
    doc.m_utf8Bom = decoded.hadUtf8Bom;
    // A single CRLF anywhere in the text makes every line end in CRLF when it is encoded again.
    doc.m_crlf = decoded.text.contains(u"\r\n");
    if (decoded.text.isEmpty()) {
        return doc;
    }
    doc.m_lines = decoded.text.split(u'\n');
    // Text that ends in a break splits into one extra empty item. Dropping it means each round
    // trip does not add a blank line: "a\nb\n" gives the lines "a" and "b".
    if (doc.m_lines.last().isEmpty()) {
        doc.m_lines.removeLast(); // the break that ends the last line
    }
    for (QString& line : doc.m_lines) {
        // Splitting on '\n' leaves the '\r' of each CRLF ending on its line. It is cut here and
        // put back by encode.
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    return doc;
}

IniDocument IniDocument::unreadable() {
    IniDocument doc;
    doc.m_unreadable = true;
    return doc;
}

QByteArray IniDocument::encode() const {
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    // Every line gets the ending, the last one included, so a file read without a final break is
    // written back with one.
    for (const QString& line : m_lines) {
        text += line;
        text += eol;
    }
    QByteArray bytes = text.toUtf8();
    if (m_utf8Bom) {
        bytes.prepend("\xEF\xBB\xBF");
    }
    return bytes;
}

std::optional<IniDocument::Range> IniDocument::findSection(QStringView section) const {
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(m_lines[i]);
        if (!name || !sameName(*name, section)) {
            continue;
        }
        qsizetype end = i + 1;
        // Blank lines and comment lines belong to the section until the next header line or the
        // end of the file.
        while (end < m_lines.size() && !sectionName(m_lines[end])) {
            ++end;
        }
        return Range{i, end};
    }
    return std::nullopt;
}

qsizetype IniDocument::findKey(const Range& range, QStringView key) const {
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const auto kv = keyLine(m_lines[i]);
        if (kv && sameName(kv->key, key)) {
            return i;
        }
    }
    return -1;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const {
    const auto range = findSection(section);
    if (!range) {
        return std::nullopt;
    }
    const qsizetype line = findKey(*range, key);
    if (line < 0) {
        return std::nullopt;
    }
    return keyLine(m_lines[line])->value.toString();
}

int IniDocument::integer(QStringView section, QStringView key, int defaultValue) const {
    const auto text = value(section, key);
    if (!text) {
        return defaultValue;
    }
    bool ok = false;
    // Only base 10 is accepted, so "0x10" or "12abc" read as the default. Surrounding blanks were
    // already trimmed by keyLine.
    const int number = text->toInt(&ok, 10);
    return ok ? number : defaultValue;
}

bool IniDocument::hasSection(QStringView section) const {
    return findSection(section).has_value();
}

QStringList IniDocument::sections() const {
    QStringList names;
    for (const QString& line : m_lines) {
        if (const auto name = sectionName(line)) {
            names << name->toString();
        }
    }
    return names;
}

QStringList IniDocument::keys(QStringView section) const {
    QStringList names;
    const auto range = findSection(section);
    if (!range) {
        return names;
    }
    for (qsizetype i = range->header + 1; i < range->end; ++i) {
        if (const auto kv = keyLine(m_lines[i])) {
            names << kv->key.toString();
        }
    }
    return names;
}

bool IniDocument::isValidSectionName(QStringView name) {
    // A name with blanks around it, a ']' or a line break could not be found again as it was
    // written.
    return !name.trimmed().isEmpty() && name.trimmed() == name && !name.contains(u']') &&
           !hasLineBreak(name);
}

bool IniDocument::isValidKeyName(QStringView name) {
    const QStringView trimmed = name.trimmed();
    // A key starting with '[' would read back as a header, and one starting with ';' or '#' as a
    // comment.
    return !trimmed.isEmpty() && trimmed == name && !name.contains(u'=') && !hasLineBreak(name) &&
           !name.startsWith(u'[') && !isComment(name);
}

bool IniDocument::setValue(QStringView section, QStringView key, QStringView value) {
    if (!isValidSectionName(section) || !isValidKeyName(key)) {
        return false;
    }
    QString flat = value.toString();
    // For example, "a\r\nb" is stored as "a  b".
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString line = key.toString() + u'=' + flat;

    const auto range = findSection(section);
    if (!range) {
        // A new section goes at the end, after one blank line unless the file is empty or already
        // ends blank. Adding y=2 in B to "[A]","x=1" gives "[A]","x=1","","[B]","y=2".
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) {
            m_lines << QString();
        }
        m_lines << u'[' + section.toString() + u']' << line;
        return true;
    }
    if (const qsizetype at = findKey(*range, key); at >= 0) {
        m_lines[at] = line;
        return true;
    }
    // After the section's last non-blank line, so the blank line before the next section stays.
    qsizetype at = range->end;
    // Lines "[A]","x=1","","[B]" give the range 0 to 3. at moves back from 3 to 2, so the key
    // lands after "x=1". It never moves onto the header itself.
    while (at > range->header + 1 && m_lines[at - 1].trimmed().isEmpty()) {
        --at;
    }
    m_lines.insert(at, line);
    return true;
}

void IniDocument::removeKey(QStringView section, QStringView key) {
    if (const auto range = findSection(section)) {
        if (const qsizetype at = findKey(*range, key); at >= 0) {
            // Only the first matching line goes, so a later duplicate of the key becomes the one
            // that counts.
            m_lines.removeAt(at);
        }
    }
}

void IniDocument::removeSection(QStringView section) {
    if (const auto range = findSection(section)) {
        // Removes the header and every line up to the next header, including comments. A later
        // duplicate section stays.
        m_lines.remove(range->header, range->end - range->header);
    }
}

} // namespace qor
