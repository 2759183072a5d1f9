/*
 * Checks quick search over playlist entries. Each entry is a '|'-separated line of path, artist,
 * title, time, bit rate, sample rate and mode, as kList shows. findFirst looks for text in one
 * field of each entry, in any case, and gives the first matching row or -1. fieldFromSetting turns
 * a stored setting number into a field, and fieldText takes one field's text from a single entry.
 */
#include "playlist/quicksearch.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::quicksearch;

namespace {

// Row 2 has no artist or title, row 3 uses backslashes in its path, and row 4 is a stream address.
const QList<QString> kList = {
    "/m/One.mp3|The Beatles|Help|02:18|128|44.1|Joint Stereo",
    QString::fromUtf8("/m/Два.wav|Кино|Группа крови|04:45||44.1|Stereo"),
    "/m/three.ogg|||00:00|||",
    "C:\\Music\\four.MP3|Other|Song|03:00|320|48|Stereo",
    "http://radio.example:8000/live|Station||00:00|||",
};

TEST(QuickSearch, FindsByEachField) {
    struct Case {
        const char* name;
        Field field;
        QString text;
        qsizetype found;
    };
    // "three" finds row 2 by its file name without extension, the only text that row holds. "/m/"
    // finds nothing because FileName holds only the part after the last slash or backslash.
    const Case cases[] = {
        {"tags, capitals", Field::Tags, "BEAT", 0},
        {"tags, Cyrillic without regard to case", Field::Tags, QString::fromUtf8("КРОВИ"), 1},
        {"tags: a file name without extension", Field::Tags, "three", 2},
        {"artist", Field::Artist, "other", 3},
        {"artist is not the title", Field::Artist, "help", -1},
        {"title", Field::Title, "song", 3},
        {"file name with extension", Field::FileName, "one.mp3", 0},
        {"file name after a backslash", Field::FileName, "four", 3},
        {"file name has no folder", Field::FileName, "/m/", -1},
        {"time", Field::Time, "04:", 1},
        {"format with its dot", Field::Format, ".mp", 0},
        {"format without it", Field::Format, "ogg", 2},
        {"bitrate", Field::Bitrate, "320", 3},
        {"sample rate", Field::Samplerate, "48", 3},
        {"empty text finds nothing", Field::Tags, "", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findFirst(kList, c.text, c.field), c.found) << c.name;
}

TEST(QuickSearch, FindNextAndRanges) {
    EXPECT_EQ(findFirst(kList, u"mp3", Field::Format, 0), 0);
    // The fourth argument is the first row searched, so from row 1 the next hit is row 3, where
    // ".MP3" matches in any case.
    EXPECT_EQ(findFirst(kList, u"mp3", Field::Format, 1), 3);
    EXPECT_EQ(findFirst(kList, u"mp3", Field::Format, 4), -1); // no wrap-around
    // The fifth argument ends the range before that row: rows 1 and 2 are searched and row 3 is
    // not.
    EXPECT_EQ(findFirst(kList, u"mp3", Field::Format, 1, 3), -1);
    // A start past the list's 5 rows finds nothing rather than failing.
    EXPECT_EQ(findFirst(kList, u"mp3", Field::Format, 99), -1);
}

TEST(QuickSearch, FieldFromSetting) {
    EXPECT_EQ(fieldFromSetting(0), Field::Tags);
    // Settings 0 to 7 map to the fields; 8 and -1 fall outside that range and give Tags.
    EXPECT_EQ(fieldFromSetting(7), Field::Samplerate);
    EXPECT_EQ(fieldFromSetting(8), Field::Tags);
    EXPECT_EQ(fieldFromSetting(-1), Field::Tags);
    EXPECT_EQ(fieldText(u"/m/noext|||00:00|||", Field::Format), "");
    // The dot in the folder "m.d" is no extension: only a dot in the file name counts.
    EXPECT_EQ(fieldText(u"/m.d/noext|||00:00|||", Field::Format), "");
}

} // namespace
