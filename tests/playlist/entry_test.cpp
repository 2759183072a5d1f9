/*
 * Checks the functions that read and build playlist entries. An entry is one line of fields split
 * by "|": file, artist, title, time, bit rate, sample rate and channels. Each test hands literal
 * entries or values to one function and compares the text it returns, so the cases record how
 * missing separators, empty fields and odd keys are treated. The sample-rate test switches the
 * default QLocale and puts the previous one back after each check, so later tests see the locale
 * they started with.
 */
#include "playlist/entry.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::entry;

namespace {

// Going by the expectations, keys match without regard to case and by their start: "bit", "samp"
// and "CHAN" each select a whole field. An unknown key such as "year" gives an empty string.
TEST(Entry, GetTrackInfo) {
    struct Case {
        const char* entry;
        const char* key;
        const char* value;
    };
    // The last field keeps any further separators. "Stereo|extra" comes back whole for "chan", so
    // a line with eight parts still reads as seven fields.
    const Case cases[] = {
        {"a.mp3|  Art  |  T  |03:07|128|44,1|Stereo", "artist", "Art"},
        {"a.mp3|  Art  |  T  |03:07|128|44,1|Stereo", "Title", "T"},
        {"a.mp3|  Art  |  T  |03:07|128|44,1|Stereo", "bit", "128"},
        {"a.mp3|  Art  |  T  |03:07|128|44,1|Stereo", "CHAN", "Stereo"},
        {"a.mp3|  Art  |  T  |03:07|128|44,1|Stereo", "samp", "44,1"},
        {"a.mp3|  Art  |  T  |03:07|128|44,1|Stereo", "filename", "a.mp3"},
        {"a.mp3|  Art  |  T  |03:07|128|44,1|Stereo", "time", "03:07"},
        {"a.mp3|  Art  |  T  |03:07|128|44,1|Stereo", "year", ""},
        // A leading separator: no file name, and the time reads 00:00.
        {"|x|y|01:00|||", "time", "00:00"},
        {"|x|y|01:00|||", "artist", ""},
        // A field not followed by its separator is empty, and so is everything after it.
        {"a.mp3|b|c", "artist", "b"},
        {"a.mp3|b|c", "title", ""},
        {"a.mp3|b|c", "time", ""},
        {"a.mp3|b|c", "chan", ""},
        {"C:\\Music\\bare.mp3", "filename", ""},
        {"C:\\Music\\bare.mp3", "artist", ""},
        {"x|a|b|00:10|1|2|Stereo|extra", "chan", "Stereo|extra"},
        {"path||||||", "time", ""},
        {"path||||||", "chan", ""},
        {"", "filename", ""},
    };
    // Streaming the raw entry and key on failure names which of the many rows broke.
    for (const auto& c : cases)
        EXPECT_EQ(GetTrackInfo(QString::fromUtf8(c.entry), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.value))
            << c.entry << " / " << c.key;
}

TEST(Entry, NamesAndTitles) {
    // Only the text after the last dot is cut. "/music/a.b/song" stays whole because its only dot
    // sits in a folder name, and "song.tar.gz" loses only ".gz".
    EXPECT_EQ(GetFileNameWOExt(u"/music/a.b/song.mp3"), "/music/a.b/song");
    EXPECT_EQ(GetFileNameWOExt(u"/music/a.b/song"), "/music/a.b/song");
    EXPECT_EQ(GetFileNameWOExt(u"C:\\Music\\song.tar.gz"), "C:\\Music\\song.tar");
    EXPECT_EQ(GetFileNameWOExt(u"noext"), "noext");

    // Artist and title are joined with " - " when both are set; otherwise whichever is set is
    // used. With neither, the file name without folders and extension is shown, as with "Some
    // Song".
    EXPECT_EQ(displayTitle(u"/m/a.mp3|Artist|Title|03:00|||"), "Artist - Title");
    EXPECT_EQ(displayTitle(u"/m/a.mp3|Artist||03:00|||"), "Artist");
    EXPECT_EQ(displayTitle(u"/m/a.mp3||Title|03:00|||"), "Title");
    EXPECT_EQ(displayTitle(u"/music/Some Song.mp3|||00:00|||"), "Some Song");
    EXPECT_EQ(displayTitle(u"C:\\Music\\Song.mp3||||||"), "Song");
    EXPECT_EQ(displayTitle(u"/music/bare.mp3"), ""); // no fields at all
    // A stream address with a name in its artist field shows that name rather than anything taken
    // from the address.
    EXPECT_EQ(displayTitle(u"http://radio.example:8000/live|Station||00:00|||"), "Station");
}

TEST(Entry, PrefixLookup) {
    const QList<QString> list = {"C:\\Music\\a.mp3.bak|||00:00|||", "C:\\Music\\a.mp3|A|T|01:00|||",
                                 "C:\\Music\\a.mp3|A|T|01:00|||"};
    // The key is compared without case, and the first entry starting with it wins. The "|" at the
    // end of the key skips the ".bak" line, and row 1 is returned although row 2 is equal.
    EXPECT_EQ(prefixLookup(list, u"c:\\music\\a.mp3|"), 1);
    EXPECT_EQ(prefixLookup(list, u"c:\\music\\a.mp3"), 0); // a prefix of the .bak path too
    // -1 means no match, both for a key nothing starts with and for an empty list.
    EXPECT_EQ(prefixLookup(list, u"d:\\"), -1);
    EXPECT_EQ(prefixLookup({}, u"x"), -1);
}

TEST(Entry, TimesAndRates) {
    // Fractions are cut, not rounded: 225.9 seconds is 3 minutes and 45.9 seconds, shown as
    // "03:45". Negative times show as "00:00".
    EXPECT_EQ(formatDuration(225.9), "03:45");
    EXPECT_EQ(formatDuration(0), "00:00");
    EXPECT_EQ(formatDuration(65 * 60), "65:00"); // an hour or more keeps its minutes
    // 123 × 60 + 45 = 7,425 seconds stays 123 minutes and never rolls into hours.
    EXPECT_EQ(formatDuration(123 * 60 + 45), "123:45");
    EXPECT_EQ(formatDuration(-3), "00:00");

    struct Rate {
        int hertz;
        const char* english;
        const char* russian;
    };
    // Rates are shown in kilohertz with at most two decimals and no trailing zeros: 44100 gives
    // 44.1, 48000 gives 48, and 11025 gives 11.025 rounded to 11.03. The decimal sign follows the
    // default locale, a comma for Russian.
    const Rate rates[] = {{44100, "44.1", "44,1"},   {48000, "48", "48"}, {22050, "22.05", "22,05"},
                          {11025, "11.03", "11,03"}, {8000, "8", "8"},    {0, "0", "0"}};
    for (const auto& r : rates) {
        EXPECT_EQ(formatSampleRate(r.hertz), r.english) << r.hertz;
        // A default-built QLocale holds the current default, so setDefault(previous) undoes the
        // switch even after a failed EXPECT, which does not leave the loop.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        EXPECT_EQ(formatSampleRate(r.hertz), r.russian) << r.hertz;
        QLocale::setDefault(previous);
    }
}

TEST(Entry, TotalTime) {
    struct Case {
        const char* name;
        QList<QString> entries;
        const char* total;
    };
    // Sixty entries of 59:59 add up to 3,599 × 60 = 215,940 seconds, which is exactly 59 hours 59
    // minutes, "59:59:00".
    QList<QString> sixty(60, "a|||59:59|||");
    // 65:00 + 123:45 is 3,900 + 7,425 = 11,325 seconds, or 3 h 8 min 45 s. Times like "xx:10",
    // "10" or "-1:00", and entries with no time field, add nothing. 101 hours show that the hour
    // count grows past two digits.
    const Case cases[] = {
        {"empty", {}, "00:00:00"},
        {"two", {"a|||01:30|||", "b|||00:45|||"}, "00:02:15"},
        {"sixty of 59:59", sixty, "59:59:00"},
        {"an hour and more", {"a|||65:00|||", "b|||123:45|||"}, "03:08:45"},
        {"3725 seconds", {"a|||62:05|||"}, "01:02:05"},
        {"unknown and broken times count as nothing",
         {"a||||||", "b", "c|||xx:10|||", "d|||10|||", "e|||-1:00|||", "f|||00:30|||"},
         "00:00:30"},
        {"hours beyond 99", QList<QString>(101, "a|||60:00|||"), "101:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(totalTime(c.entries), c.total) << c.name;
}

} // namespace

// Only an http or https scheme at the very start counts, in any letter case. A scheme inside a
// local path, ftp, or an empty path is not a stream.
TEST(Entry, StreamAddresses) {
    struct Case {
        const char* path;
        bool stream;
    };
    const Case cases[] = {
        {"http://radio.example/live", true},  {"https://radio.example/live", true},
        {"HTTPS://radio.example/live", true}, {"Http://radio.example", true},
        {"/music/http://x.mp3", false},       {"/music/song.mp3", false},
        {"ftp://radio.example", false},       {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry::isStreamAddress(QString::fromUtf8(c.path)), c.stream) << c.path;
}
