/*
 * Checks how ReadTags fills the current track record from a playlist line and from the file or
 * stream, and which texts it hands to a TrackTextsView. It also checks the text builders
 * displayText and GetTagString on their own. The suite makes its audio files once, in a temporary
 * directory shared by all its tests. Each test gets its own home, PlayerState and RecordingView.
 * Every ReadTags call follows start(), which puts the line, the file name and the stream flag into
 * the state the way playback does.
 */
#include "core/config.h"
#include "playback/readtags.h"
#include "playlist/entry.h"
#include "playlist/tracklist.h"
#include "testsupport.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Keeps the last text of each kind.
struct RecordingView : TrackTextsView {
    // Each field holds only the text of the latest call of its kind, so a test sees what the view
    // would show once ReadTags returns, not every update in between.
    QString runningString, applicationTitle, trayHint, trayLine, balloonTitle, balloonText, display;
    bool scrolling = false;
    bool withDetails = false;
    int displayDelays = 0;

    void setRunningString(const QString& text) override { runningString = text; }
    void setApplicationTitle(const QString& text) override { applicationTitle = text; }
    void setTrayHint(const QString& text) override { trayHint = text; }
    void setTrayLine(const QString& text) override { trayLine = text; }
    void showTrayBalloon(const QString& title, const QString& text) override {
        balloonTitle = title;
        balloonText = text;
    }
    void sendToDisplay(const QString& text) override { display = text; }
    void startDisplayDelay() override { ++displayDelays; }
    void setTaskbarScrolling(bool on) override { scrolling = on; }
    // Only the details flag is kept. The tests use it to tell a file whose format details were
    // read (true) from one that was not.
    void showIndicators(const CurrentTrackRecord&, bool details) override { withDetails = details; }
};

class ReadTagsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        // One second of a two-tone, 16-bit stereo signal at 44.1 kHz. The MP3s encoded from it at
        // 128 kbps give the bitrate, sample rate and Joint Stereo that the untagged case expects
        // from the file itself.
        test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", path("tone.wav"), "synth",
                              "1", "sine", "440", "sine", "660"});
        // tagged.mp3 carries the title and artist tags that TaggedFile expects; plain.mp3, made
        // from the same tone, carries none.
        test::runTool("lame", {"--quiet", "-b", "128", "--tt", "Title", "--ta", "Artist",
                               path("tone.wav"), path("tagged.mp3")});
        test::runTool("lame", {"--quiet", "-b", "128", path("tone.wav"), path("plain.mp3")});
        // The file holds only the four-byte Ogg signature. The extension gives the format, but
        // nothing more can be read, so the untagged case expects no bitrate, rate, channels or
        // details.
        test::writeFile(path("song.ogg"), "OggS");
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    static QString path(const QString& name) { return s_dir->filePath(name); }

    // Starts an entry as playback does: its line and its file name become current.
    void start(const QString& entry) {
        // The whole line is kept so ReadTags can take the entry's fields. After the file name they
        // are artist, title, time, bitrate, sample rate and channels, in that order.
        state.CurrentTrack.PLString = entry;
        // The file name is the text before the first '|'; for a stream line that is the address
        // itself.
        state.CurrentTrack.FileName = entry.section(u'|', 0, 0);
        state.CurrentTrack.NetStream = state.CurrentTrack.FileName.contains(u"http://");
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    test::TempHome home;
    PlayerState state;
    RecordingView view;
};

std::unique_ptr<QTemporaryDir> ReadTagsTest::s_dir;

TEST_F(ReadTagsTest, TaggedFile) {
    const QString file = path("tagged.mp3");
    start(file + "|Artist|Title|01:02|128|44.1|Joint Stereo");
    ReadTags(state, file, nullptr, view);

    const CurrentTrackRecord& track = state.CurrentTrack;
    EXPECT_EQ(track.Artist, "Artist");
    EXPECT_EQ(track.Title, "Title");
    EXPECT_EQ(track.Time, "01:02"); // the entry's, not the file's
    EXPECT_EQ(track.Format, "mp3");
    EXPECT_EQ(track.Bitrate, "128");
    EXPECT_EQ(track.Samplerate, "44.1");
    EXPECT_EQ(view.runningString, "Artist - Title");
    EXPECT_EQ(view.applicationTitle, "Artist - Title [01:02]");
    EXPECT_EQ(view.trayHint, "Artist - Title [01:02]");
    // The tray line joins time, running string, upper-cased format, bitrate, sample rate and
    // channels with ' :: ', between '.::' and '::.'.
    EXPECT_EQ(view.trayLine,
              ".:: 01:02 :: Artist - Title :: MP3 :: 128 kbps :: 44.1 kHz :: Joint Stereo ::.");
    EXPECT_EQ(view.balloonTitle, "Artist - Title");
    EXPECT_EQ(view.balloonText, "01:02 :: MP3 :: 128 kbps :: 44.1 kHz :: Joint Stereo");
    // No display port is set in this home, so nothing goes to the display and taskbar scrolling
    // stays off.
    EXPECT_TRUE(view.display.isEmpty());
    EXPECT_FALSE(view.scrolling);
    EXPECT_TRUE(view.withDetails);
}

TEST_F(ReadTagsTest, UntaggedAndUnreadFilesShowTheirName) {
    const struct {
        QString file;
        QString format;
        QString trayLine;
        bool details;
    } cases[] = {
        {path("plain.mp3"), "mp3",
         ".:: 00:01 :: plain :: MP3 :: 128 kbps :: 44.1 kHz :: Joint Stereo ::.", true},
        {path("song.ogg"), "ogg", ".:: 00:01 :: song :: OGG ::.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The empty fields leave ReadTags only the file to go by. The line is then set again with
        // a time of 00:01, while the file name set by start() stays.
        start(c.file + "||||||");
        state.CurrentTrack.PLString = c.file + "|||00:01|||";
        ReadTags(state, c.file, nullptr, view);
        const QString name = entry::GetFileNameWOExt(entry::fileNameOf(c.file));
        // Without tags, the file name without path or extension takes the artist's place and
        // becomes the whole running string.
        EXPECT_EQ(state.CurrentTrack.Artist, name);
        EXPECT_EQ(state.CurrentTrack.Format, c.format);
        EXPECT_EQ(view.runningString, name);
        EXPECT_EQ(view.applicationTitle, name + " [00:01]");
        EXPECT_EQ(view.trayHint, name + " [00:01]");
        // For plain.mp3 the bitrate, rate and channels come from the file, since the line has
        // none. The Ogg file yields only its format.
        EXPECT_EQ(view.trayLine, c.trayLine);
        EXPECT_EQ(view.withDetails, c.details);
    }
}

TEST_F(ReadTagsTest, StreamRewritesItsEntry) {
    const QString address = "http://127.0.0.1:8000/live";
    TrackList list;
    list.setEntries(
        {"/music/a.mp3|A|B|01:00|128|44.1|Stereo", address + "|" + address + "||00:00|||"});
    list.select(1);
    start(list.entry(1));
    StreamReport report;
    // Bitrate and format come from the status; the MPEG flag gives the format MP3, in capitals as
    // stored.
    report.status = {.bitRate = 96, .flags = NetStatus::kIcecast | NetStatus::kMpeg};
    // The station name has padding and a '|' inside it; channels=2 and samplerate=44100 become
    // Stereo and 44.1.
    report.fields = {{TagField::Icecast, "icy-name", " Radio | X "},
                     {TagField::Icecast, "ice-audio-info", "channels=2;samplerate=44100"}};
    ReadTags(state, address, &list, view, report);

    EXPECT_EQ(state.CurrentTrack.Artist, "Radio | X");
    EXPECT_EQ(state.CurrentTrack.StationName, "Radio | X");
    EXPECT_EQ(state.CurrentTrack.Format, "MP3");
    // The name is trimmed and its '|' is stored as U+00A6, so the line keeps its field count. The
    // title field stays empty and the time stays 00:00.
    EXPECT_EQ(list.entry(1), address + "|Radio \u00a6 X||00:00|96|44.1|Stereo");
    // Rewriting the line keeps row 1 selected.
    EXPECT_EQ(list.selectedRows(), QList<qsizetype>{1});
    // A stream's titles carry no [time] part, unlike a file's.
    EXPECT_EQ(view.applicationTitle, "Radio | X");
    EXPECT_EQ(view.trayLine, ".:: Radio | X :: MP3 :: 96 kbps :: 44.1 kHz :: Stereo ::.");
}

TEST_F(ReadTagsTest, StreamWithoutFieldsShowsItsAddress) {
    const QString address = "http://127.0.0.1:8000/ogg";
    TrackList list;
    const QString entry = address + "|" + address + "||00:00|||";
    list.setEntries({entry});
    start(entry);
    StreamReport report;
    report.status = {.bitRate = 0, .flags = NetStatus::kOggVorbis};
    // A sample rate that is not a number leaves the field empty, while channels=1 still gives
    // Mono.
    report.fields = {{TagField::Icecast, "ice-audio-info", "samplerate=fast;channels=1"}};
    ReadTags(state, address, &list, view, report);

    // With no name field, the address serves as artist and running string, and the list's line is
    // left as it was.
    EXPECT_EQ(state.CurrentTrack.Artist, address);
    EXPECT_EQ(state.CurrentTrack.Format, "OGG");
    EXPECT_EQ(state.CurrentTrack.Samplerate, "");
    EXPECT_EQ(state.CurrentTrack.ChannelMode, "Mono");
    EXPECT_EQ(list.entry(0), entry);
    EXPECT_EQ(view.runningString, address);
    EXPECT_EQ(view.trayHint, address);
}

TEST_F(ReadTagsTest, DisplayDeviceAndTaskbarScrolling) {
    IniFile settings = config();
    // A display port and a taskbar running string turn on both outputs that the other tests leave
    // off.
    settings.writeString(u"QORX", u"Port", u"/dev/ttyS0");
    settings.writeBool(u"RunString", u"Taskbar", true);
    const QString file = path("tagged.mp3");
    start(file + "|Artist|Title|00:01|128|44.1|Joint Stereo");
    ReadTags(state, file, nullptr, view);

    // The display's form has no separators and no space before the units.
    EXPECT_EQ(view.display, "Artist - Title 00:01 MP3 128kbps 44.1kHz Joint Stereo");
    // With taskbar scrolling on, the title gets ' *** ' after it.
    EXPECT_EQ(view.applicationTitle, "Artist - Title [00:01] *** ");
    EXPECT_TRUE(view.scrolling);
}

// The display's line: the time for a file only, and only the parts of the format that are known.
TEST(DisplayText, TimeAndKnownDetails) {
    const auto record = [](QString time, QString format, QString bitrate, QString samplerate,
                           QString channels) {
        CurrentTrackRecord track;
        track.Time = time;
        track.Format = format;
        track.Bitrate = bitrate;
        track.Samplerate = samplerate;
        track.ChannelMode = channels;
        return track;
    };
    const struct {
        CurrentTrackRecord track;
        QString runningString;
        // With withTime false the time is dropped even when the record has one, as with the second
        // case's 00:00.
        bool withTime;
        QString text;
    } cases[] = {
        {record("3:45", "mp3", "128", "44.1", "Stereo"), "Artist - Title", true,
         "Artist - Title 3:45 MP3 128kbps 44.1kHz Stereo"},
        {record("00:00", "MP3", "128", "44.1", "Stereo"), "Singer - Song (Radio)", false,
         "Singer - Song (Radio) MP3 128kbps 44.1kHz Stereo"},
        {record("00:01", "ogg", "", "", ""), "song", true, "song 00:01 OGG"},
        {record("", "OGG", "96", "", "Mono"), "Radio", false, "Radio OGG 96kbps Mono"},
        // Nothing played yet: the running string the player greets with.
        {record("", "", "", "", ""), "QOR :: Build", false, "QOR :: Build "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Empty parts are left out, and the format is upper-cased whatever its case in the record.
        EXPECT_EQ(displayText(c.track, c.runningString, c.withTime), c.text);
    }
}

TEST(GetTagString, CurrentOrEntryTexts) {
    CurrentTrackRecord track;
    track.Artist = "Singer";
    track.Title = "Song";
    track.StationName = "Radio";
    track.Time = "03:00";
    track.Format = "mp3";
    track.Bitrate = "128";
    const QString entry = "/m/a.mp3|EA|ET|03:00|||";
    // The third argument picks the record (true) or the entry's artist and title fields (false).
    // The fourth adds the station name in brackets. The fifth asks for the tray line, which leaves
    // out the unset sample rate and channels.
    EXPECT_EQ(GetTagString(track, entry, true, false, false), "Singer - Song");
    EXPECT_EQ(GetTagString(track, entry, true, true, false), "Singer - Song (Radio)");
    EXPECT_EQ(GetTagString(track, entry, false, false, false), "EA - ET");
    EXPECT_EQ(GetTagString(track, entry, true, false, true),
              ".:: 03:00 :: Singer - Song :: MP3 :: 128 kbps ::.");
    track.Artist = "Radio";
    track.Title.clear();
    // When the artist already is the station name and there is no title, the station is not
    // repeated.
    EXPECT_EQ(GetTagString(track, entry, true, true, false), "Radio");
    track.Artist.clear();
    // With no artist in the record, the entry gives the text: its artist field, or, when that is
    // empty too, the file name without extension.
    EXPECT_EQ(GetTagString(track, u"/m/b.ogg|||00:00|||", true, false, false), "b");
    EXPECT_EQ(GetTagString(track, u"http://r/live|Station||00:00|||", true, true, false),
              "Station");
}

} // namespace
