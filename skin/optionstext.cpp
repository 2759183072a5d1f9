/*
 * Reads one value from a skin's options text line by line: optionsValue finds the section header
 * line, then uses firstWord on each later non-empty line to match the key and secondValueWord to
 * take the value.
 */
#include "skin/optionstext.h"

#include <QList>

namespace qor::skin {

namespace {

bool isWordDelimiter(QChar c) {
    return c == u' ' || c == u'=';
}

// The first word of a line, leading delimiters skipped.
QStringView firstWord(QStringView line) {
    qsizetype begin = 0;
    while (begin < line.size() && isWordDelimiter(line[begin]))
        ++begin;
    qsizetype end = begin;
    while (end < line.size() && !isWordDelimiter(line[end]))
        ++end;
    return line.mid(begin, end - begin);
}

// The second of the line's "="-delimited words; runs of "=" count as one delimiter.
QStringView secondValueWord(QStringView line) {
    // For "AUTHOR = Jo = x" the first word is "AUTHOR " and the second is " Jo ", so the value
    // keeps the blanks around it.
    int word = 0;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == u'=')
            ++i;
        const qsizetype begin = i;
        while (i < line.size() && line[i] != u'=')
            ++i;
        if (i > begin && ++word == 2)
            return line.mid(begin, i - begin);
    }
    return {};
}

} // namespace

QString optionsValue(QStringView text, QStringView section, QStringView key) {
    // The header is compared exactly against the upper-cased name, so a lower-case "[globalinfo]"
    // line in the text never matches.
    const QString header = u'[' + section.toString().toUpper() + u']';
    bool inSection = false;
    for (QStringView line : text.tokenize(u'\n')) {
        // A CR LF line ending loses its CR here, or the header comparison would never succeed.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!inSection) {
            inSection = line == header;
            continue;
        }
        if (line.isEmpty())
            continue;
        if (firstWord(line) == key)
            return secondValueWord(line).toString();
    }
    return {};
}

} // namespace qor::skin
