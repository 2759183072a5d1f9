// The real player with a display device on its serial port: a fake device at the far end of a
// pseudo-terminal pair receives, byte for byte, what the player shows on it.
#include "core/inifile.h"
#include "fakeqorxdevice.h"
#include "netservers.h"
#include "playerunderx.h"
#include "testsupport.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

class QorxUnderX : public PlayerUnderX {
protected:
    // A player whose QOR.ini names the device's port, started with its greeting to the device
    // received, so that what follows is all the device gets.
    std::unique_ptr<OwnedProcess> startWithDevice(int font) {
        IniFile settings(home.filePath("QOR.ini"));
        settings.writeString(u"QORX", u"Port", device.portName());
        settings.writeInteger(u"QORX", u"Font", font);
        m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");
        auto player = startPlayer(playerBinary(), {"--home", home.path()});
        EXPECT_TRUE(waitForWindows(*player, 1));
        EXPECT_TRUE(device.waitForFrames(1));
        return player;
    }
    // Nothing more arrives in longer than the delay a stream's titles wait.
    void expectNoMoreFrames(qsizetype count) {
        QTest::qWait(3000);
        EXPECT_EQ(device.frames().size(), count) << device.received().toHex(' ').toStdString();
    }

    FakeQorxDevice device;
};

TEST_F(QorxUnderX, ATrackThatStartsIsShownOnTheDevice) {
    ASSERT_TRUE(device.isReady());
    const QString wav = scratch.filePath("song.wav");
    const QString mp3 = scratch.filePath("song.mp3");
    runTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "20", "sine", "440"});
    runTool("lame", {"--quiet", "-b", "128", "--ta", "Artist", "--tt", "Title", wav, mp3});

    auto player = startWithDevice(1);
    ASSERT_FALSE(HasFailure());
    // Shown at start-up in the bold font: the running string as the player starts.
    EXPECT_EQ(device.frames().at(0), "QOR :: Beta Build 745 \x96\x5C");

    ASSERT_TRUE(handOver({mp3}));
    ASSERT_TRUE(device.waitForFrames(2));
    EXPECT_EQ(device.frames().at(1),
              "Artist - Title 00:20 MP3 128kbps 44.1kHz Joint Stereo\x96\x5C");
    terminate(*player);
}

// A station: its name when it starts, then, two seconds after its title changed, the title,
// once for the artist and the title that came together.
TEST_F(QorxUnderX, AStationsTitleIsShownOnceItSettles) {
    ASSERT_TRUE(device.isReady());
    IcecastServer server;
    if (!server.running())
        GTEST_SKIP() << "icecast2 is needed (scripts/install-deps.sh)";
    const QString wav = scratch.filePath("radio.wav");
    runTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "8", "sine", "2000"});
    runTool("lame", {"--quiet", "-b", "128", wav, scratch.filePath("radio.mp3")});
    IcecastSource source(server, "/live", readFile(scratch.filePath("radio.mp3")), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.connected(); }, deadline(5000)));

    // The station waits in the list; a double click plays it.
    const QString address = server.url("/live");
    QDir().mkpath(home.filePath("Pls"));
    writeFile(home.filePath("Pls/Default.qorp"),
              (address + "|" + address + "||00:00|||\r\n").toUtf8());
    auto player = startWithDevice(0);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(waitForEntryAt(kFirstEntry));
    doubleClick(kFirstEntry);
    ASSERT_TRUE(device.waitForFrames(2)) << device.received().toHex(' ').toStdString();
    EXPECT_EQ(device.frames().at(1), "Test Radio MP3 128kbps 44.1kHz Stereo\x80\x5C");

    ASSERT_TRUE(server.setTitle("/live", "Singer - Song"));
    ASSERT_TRUE(device.waitForFrames(3));
    EXPECT_EQ(device.frames().at(2),
              "Singer - Song (Test Radio) MP3 128kbps 44.1kHz Stereo\x80\x5C");
    expectNoMoreFrames(3);
    terminate(*player);
}

} // namespace
