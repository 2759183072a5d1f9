/*
 * Checks how playlist files turn into lines and back. decode reads bytes in any encoding and break
 * style into one string per line. encode writes each line as UTF-8 followed by CR LF, and save and
 * load carry the lines to and from disk. wholeTextLines decodes the whole buffer at once and
 * splits it by hand, so line-by-line decoding can be held against it.
 */
#include "core/textcodec.h"
#include "playlist/playlistfile.h"
#include "playlist/tracklist.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qor;

namespace {

// Builds UTF-16 by hand after a byte-order mark, FE FF for big-endian and FF FE otherwise, so
// decode must find the byte order from the mark: 'A' (U+0041) becomes 00 41 or 41 00.
QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        // The pointer-and-size constructor keeps a zero byte, which every ASCII character has as
        // its high byte; building from a bare char pointer would stop there.
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                           : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

TEST(PlaylistFile, Decode) {
    const QString cyrillic = QString::fromUtf8("/м/Песня.mp3|Артист|Песня|03:00|||");
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<QString> lines;
    };
    // Lone CR and lone LF each end a line as CR LF does, and a break at the very end adds no line,
    // so "\r\n" gives one empty line and an empty buffer none. In "a\r\r\nb" the first CR ends "a"
    // and the CR LF pair ends an empty line. Leading marks are dropped even when repeated.
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF and CR", "a\nb\rc", {"a", "b", "c"}},
        {"empty lines kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"one empty line", "\r\n", {""}},
        {"empty file", "", {}},
        {"no final break", "a\r\nb", {"a", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + cyrillic.toUtf8() + "\r\n", {cyrillic}},
        {"UTF-8 without BOM", cyrillic.toUtf8() + "\r\n", {cyrillic}},
        {"two byte-order marks",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a\r\n",
         {"a"}},
        {"UTF-16 LE", utf16(cyrillic + "\r\nx", false), {cyrillic, "x"}},
        {"UTF-16 BE", utf16(cyrillic + "\r\nx", true), {cyrillic, "x"}},
        // Windows-1251: "Песня"
        {"Windows-1251", QByteArray::fromHex("cfe5f1edff") + "\r\n", {QString::fromUtf8("Песня")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(playlistfile::decode(c.bytes), c.lines) << c.name;
}

// The lines as the whole text decodes, split at its breaks: what reading line by line must give.
QList<QString> wholeTextLines(const QByteArray& bytes) {
    // Every leading U+FEFF is stripped, as decode drops repeated leading marks too; marks later in
    // the text stay in their lines.
    QString text = decodeTextFile(bytes).text;
    while (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QString> lines;
    qsizetype start = 0;
    // Each CR or LF ends a line, and a CR right before an LF counts with it as one break. For
    // "a\rb\n": at i = 1 the CR gives "a" and start becomes 2; at i = 3 the LF gives "b" and start
    // becomes 4, the size, so no line follows.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own, while a break at the very end adds nothing.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// Each distinct line is decoded on its own and its copies share it: the entries are those of the
// whole text, whatever the encoding and the breaks.
TEST(PlaylistFile, DecodesLineByLineAsTheWholeText) {
    const QByteArray cyrillic = QString::fromUtf8("/м/Песня.mp3|Артист|Песня|03:00|||").toUtf8();
    const QByteArray bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"repeated lines, CR LF", "a|b\r\nc\r\na|b\r\na|b\r\n"},
        {"repeated lines, mixed breaks", "a\nb\ra\r\n\r\na\n\nb"},
        {"only breaks", "\r\r\n\n\r"},
        {"many lone CRs, one LF", "a\rb\rc\rd\re\nf\rg"},
        {"UTF-8 repeated", cyrillic + "\r\n" + cyrillic + "\r\nx\r\n" + cyrillic},
        {"UTF-8 with a mark", bom + cyrillic + "\r\n" + cyrillic + "\r\n"},
        {"a mark inside, no mark first", "a\r\n" + bom + "b\r\n" + bom + "b\r\n"},
        {"marks only", bom + bom},
        {"a mark then a break", bom + bom + "\r\na"},
        {"marked, a mark starting a later line", bom + "a\r\n" + bom + "b\r\n"},
        {"marked, a break then a mark", bom + "\r\n" + bom},
        // With a mark, a bad sequence is replaced, at a line's end too.
        {"marked, bad bytes", bom + "a\xE2\x82\r\n\xE2\x82\r\nb\xFF\nb\xFF"},
        // Without one, a single line in another encoding makes the whole file Windows-1251.
        {"one Windows-1251 line among UTF-8", cyrillic + "\r\n\xCF\xE5\r\n" + cyrillic},
        {"Windows-1251 repeated", "\xCF\xE5\r\n\xCF\xE5\r\n\x98"},
        {"UTF-16 repeated", utf16(QStringLiteral("a\r\nb\r\na\n"), false)},
        {"UTF-16 with a second mark", utf16(QString(QChar(0xFEFF)) + "a\r\na", true)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(playlistfile::decode(c.bytes), wholeTextLines(c.bytes)) << c.name;
}

TEST(PlaylistFile, CopiesShareATextUntilOneIsChanged) {
    QList<QString> lines = playlistfile::decode("a|b|c\r\nx\r\na|b|c\r\n");
    ASSERT_EQ(lines.size(), 3);
    // Equal lines from one buffer point at the same characters. The edit below detaches only the
    // changed copy, as QString's copy-on-write does.
    EXPECT_EQ(lines[0].constData(), lines[2].constData());
    lines[0].replace(u'b', u'B');
    EXPECT_EQ(lines[0], "a|B|c");
    EXPECT_EQ(lines[2], "a|b|c");
    TrackList list;
    list.setEntries(playlistfile::decode("a|b||01:00|||\r\na|b||01:00|||\r\n"));
    // Replacing one of two equal entries changes only that one, and the total follows: 01:00 plus
    // 02:00 gives 00:03:00.
    list.replace(1, "a|changed||02:00|||");
    EXPECT_EQ(list.entries(), (QList<QString>{"a|b||01:00|||", "a|changed||02:00|||"}));
    EXPECT_EQ(list.totalTime(), "00:03:00");
}

TEST(PlaylistFile, EncodeAndRoundTrip) {
    const QList<QString> lines = {"a|b", "", QString::fromUtf8("ж|з")};
    const QByteArray bytes = playlistfile::encode(lines);
    EXPECT_EQ(bytes, QByteArray("a|b\r\n\r\n") + QString::fromUtf8("ж|з").toUtf8() + "\r\n");
    EXPECT_EQ(playlistfile::decode(bytes), lines);
    EXPECT_EQ(playlistfile::encode({}), QByteArray());

    // Copies sharing a text are written from the first one's bytes; every line as it encodes on
    // its own, half characters included.
    const QString shared = QString::fromUtf8("/м/a.mp3|Б|в|01:00|||");
    // A lone high surrogate and a lone low one with a letter between them, so they cannot pair up;
    // each line's expected bytes come from QString::toUtf8 on that line alone.
    const QString halves = QString(QChar(0xD800)) + "x" + QChar(0xDC00);
    QList<QString> many;
    // 5000 rounds of five lines give 25000 lines: shared appears 10000 times and i % 7 yields only
    // seven distinct lines, so most lines copy earlier ones.
    for (int i = 0; i < 5000; ++i)
        many += {shared, QString::number(i % 7), halves, QString(), shared};
    QByteArray expected;
    for (const QString& line : many)
        expected += line.toUtf8() + "\r\n";
    EXPECT_EQ(playlistfile::encode(many), expected);
}

TEST(PlaylistFile, SaveReplacesTheFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Default.qorp");
    ASSERT_TRUE(playlistfile::save(path, {"a", "b"}));
    EXPECT_EQ(playlistfile::load(path), (QList<QString>{"a", "b"}));
    // A missing file gives no value at all, unlike an empty file.
    EXPECT_EQ(playlistfile::load(dir.filePath("missing.qorp")), std::nullopt);

    // A save that cannot finish (no room for the temporary file) leaves the old file intact.
    if (::geteuid() != 0) {
        // Skipped for root, whom folder permissions do not stop. Mode 0500 lets the folder be read
        // and entered but not written, so no temporary file can be made beside the target.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
        EXPECT_FALSE(playlistfile::save(path, {"c"}));
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        EXPECT_EQ(playlistfile::load(path), (QList<QString>{"a", "b"}));
    }
    // Save does not create missing folders.
    EXPECT_FALSE(playlistfile::save(dir.filePath("no/such/folder/x.qorp"), {"a"}));
}

} // namespace
