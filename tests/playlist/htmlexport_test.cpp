/*
 * Checks the HTML page written for a playlist: sixteen fixed lines, each ending in CR LF, with
 * UTF-8 declared. One numbered line per entry is inserted before the closing font tag. saveHtml
 * must write that page to a file and return false when its folder does not exist.
 */
#include "playlist/htmlexport.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Splitting on LF leaves an empty last piece after the final CR LF. Every other line must end in
// CR, which is then cut off.
QList<QByteArray> linesOf(const QByteArray& page) {
    QList<QByteArray> lines = page.split('\n');
    EXPECT_TRUE(lines.takeLast().isEmpty()); // CR LF after the last line too
    for (QByteArray& line : lines) {
        EXPECT_TRUE(line.endsWith('\r'));
        line.chop(1);
    }
    return lines;
}

TEST(HtmlExport, FixedLinesAndEntries) {
    const QList<QByteArray> empty = linesOf(exportHtml({}));
    ASSERT_EQ(empty.size(), 16);
    EXPECT_EQ(empty.first(), "<html>");
    EXPECT_EQ(empty[10], "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    EXPECT_EQ(empty[13], "<font size=\"5\" face=\"Monotype Corsiva\" color=\"999999\">");
    EXPECT_EQ(empty.last(), "</body></html>");

    const QList<QByteArray> page = linesOf(exportHtml({
        "/m/a.mp3|Artist|Title|03:45|128|44.1|Stereo",
        "/m/Untagged Song.mp3|||00:00|||",
        "http://radio.example/live|Station||00:00|||",
        QString::fromUtf8("/m/b.mp3|Tom & Jerry|<script>x</script>|01:00|||"),
    }));
    // Four entries add four lines to the sixteen, at indices 14 to 17. Each line holds its number,
    // the time in brackets and the display title, with &, < and > escaped.
    ASSERT_EQ(page.size(), 20);
    EXPECT_EQ(page[14], "1.[03:45]Artist - Title<BR>");
    EXPECT_EQ(page[15], "2.[00:00]Untagged Song<BR>");
    EXPECT_EQ(page[16], "3.[00:00]Station<BR>");
    EXPECT_EQ(page[17], "4.[01:00]Tom &amp; Jerry - &lt;script&gt;x&lt;/script&gt;<BR>");
    EXPECT_EQ(page[18], "</font>");
}

TEST(HtmlExport, SavesWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.html");
    ASSERT_TRUE(saveHtml(path, {QString::fromUtf8("/m/a.mp3|Кино|Звезда|03:00|||")}));
    EXPECT_TRUE(
        test::readFile(path).contains(QString::fromUtf8("1.[03:00]Кино - Звезда<BR>").toUtf8()));
    // The folder "missing" is never made, so the file cannot be opened.
    EXPECT_FALSE(saveHtml(dir.filePath("missing/list.html"), {}));
}

} // namespace
