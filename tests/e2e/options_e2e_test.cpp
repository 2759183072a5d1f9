// The options window of the real player under a private X server.
#include "core/inifile.h"
#include "playerunderx.h"

#include <QElapsedTimer>
#include <QSet>
#include <QtEndian>
#include <cmath>
#include <vector>

using namespace qor;
using namespace qor::test;

namespace {

// How many different colours a picture holds: a bare background has one or two.
int colours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// What a capture output recorded: plain 16-bit stereo samples (a WAV writer does not take the
// seek that puts the track back in place), read at the rate the player was told to use.
struct Capture {
    int rate = 0;
    std::vector<qint16> left;
    double seconds() const { return rate ? double(left.size()) / rate : 0; }
    // The tone of the first quarter second, from its upward zero crossings.
    double firstTone() const {
        const std::size_t span = std::min(left.size(), std::size_t(rate / 4));
        int crossings = 0;
        for (std::size_t i = 1; i < span; ++i)
            crossings += left[i - 1] < 0 && left[i] >= 0;
        return span ? crossings * double(rate) / double(span) : 0;
    }
};

Capture readCapture(const QString& path, int rate) {
    const QByteArray bytes = readFile(path);
    Capture capture;
    capture.rate = rate;
    const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size() / 4; ++i)
        capture.left.push_back(qFromLittleEndian(samples[2 * i]));
    return capture;
}

class OptionsUnderX : public PlayerUnderX {
protected:
    // A player that has run before: its settings hold the key for the options window, so no
    // first-run box comes up.
    std::unique_ptr<OwnedProcess> startWithSettings() {
        IniFile settings(home.filePath("QOR.ini"));
        settings.writeInteger(u"HotKeys", u"Options", 0x4000 | 'O'); // Ctrl+O
        settings.writeBool(u"Playlist", u"Visible", false);
        settings.writeBool(u"Fading effect", u"General", false);
        auto player = startPlayer(playerBinary(), {"--home", home.path()});
        EXPECT_TRUE(waitForWindows(*player, 1));
        return player;
    }

    // Opens the options window by its key over the main window; its X window id.
    QString openOptions(const QProcess& player) {
        const QStringList known = windowsOf(player.processId());
        // Without a window manager the keys go to the window under the pointer; the first
        // key may come before the window takes keys at all, so it is pressed until it works.
        // The main window is the one window shown (its title is the track's while one plays).
        const QRect main = geometryOf(windowsOf(player.processId()).value(0));
        moveTo(main.topLeft() + QPoint(60, 48)); // the time display
        QString options;
        (void)QTest::qWaitFor(
            [&] {
                xdotool({"key", "ctrl+o"});
                return QTest::qWaitFor(
                    [&] {
                        options = windowTitled(player, "^Настройки$");
                        return !options.isEmpty() && mapped(options);
                    },
                    1000);
            },
            deadline(15000));
        return options;
    }
};

TEST_F(OptionsUnderX, OpensByItsKeyCentredOnTheScreen) {
    auto player = startWithSettings();
    const QString options = openOptions(*player);
    ASSERT_FALSE(options.isEmpty()) << "the options window did not open";
    const QRect place = geometryOf(options);
    EXPECT_EQ(place.size(), QSize(550, 288));
    EXPECT_LE(std::abs(place.center().x() - 512), 2);
    EXPECT_LE(std::abs(place.center().y() - 384), 2);
    // The output page has faded in: its lists are drawn right of the bar.
    const QRect page = QRect(place.x() + 191, place.y() + 6, 347, 271);
    EXPECT_TRUE(QTest::qWaitFor([&] { return colours(grab(page)) > 20; }, deadline(5000)))
        << "the page was not drawn";
    saveArtefact(place, "options-output-page.png");
    terminate(*player);
}

// The rate changed on the output page while a file plays: the sound restarts at the new rate
// where the track was. The track is twelve one-second tones, 200, 300, ... 1300 Hz, so what is
// heard first after the change tells where in the track it went on.
TEST_F(OptionsUnderX, ChangingTheRateGoesOnWhereTheTrackWas) {
    const QString track = scratch.filePath("steps.wav");
    QStringList args = {"-n", "-r", "44100", "-c", "2", "-b", "16", track};
    for (int i = 0; i < 12; ++i) {
        if (i > 0)
            args << ":";
        args << "synth"
             << "1"
             << "sine" << QString::number(200 + 100 * i);
    }
    runTool("sox", args);
    const QString capture = scratch.filePath("heard.wav");
    m_env.insert("QOR_AUDIO_SINK",
                 "audioconvert ! audio/x-raw,format=S16LE ! filesink sync=true location=" +
                     capture);
    IniFile(home.filePath("QOR.ini")).writeInteger(u"System", u"OutputRate", 1); // 44100 Hz
    auto player = startWithSettings();
    ASSERT_TRUE(handOver({track}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(capture).size() > 0; }, deadline(10000)));
    QElapsedTimer playing;
    playing.start();
    const QString options = openOptions(*player);
    ASSERT_FALSE(options.isEmpty());
    QTest::qWait(std::max<qint64>(0, 4000 - playing.elapsed()));

    // The rate list, the third of the page: 44100 Hz, and the one below it.
    const QPoint rateList = geometryOf(options).topLeft() + QPoint(364, 166);
    const QStringList known = windowsOf(player->processId());
    click(rateList);
    ASSERT_TRUE(waitForWindows(*player, known.size() + 1)) << "the list did not open";
    QTest::qWait(deadline(300)); // the list takes the keyboard a moment after it shows
    const double changedAt = double(playing.elapsed()) / 1000;
    xdotool({"key", "Down", "Return"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return IniFile(home.filePath("QOR.ini")).readInteger(u"System", u"OutputRate", -1) == 2;
        },
        deadline(5000)))
        << "22050 Hz was not chosen";

    // At the end of the list the player stops and shows its own name again.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return hasWindowTitled(*player, "^QOR Player$"); }, deadline(30000)));
    // The new output recorded from the change on: read at 22050 Hz, its tones and its length
    // are right only if it played at that rate.
    const Capture heard = readCapture(capture, 22050);
    const int step = int(std::lround((heard.firstTone() - 200) / 100));
    EXPECT_NEAR(step, changedAt, 1.5) << heard.firstTone() << " Hz first";
    EXPECT_NEAR(heard.seconds(), 12 - step, 1.2);
    terminate(*player);
}

// An update downloaded and verified by a portable copy waits beside the program until the
// next start, which puts it in place before anything else and runs on.
TEST_F(OptionsUnderX, APortableCopyTakesItsStagedUpdateAtTheNextStart) {
    const QString folder = scratch.filePath("portable-copy");
    ASSERT_TRUE(QDir().mkpath(folder + "/.update-staged/Language"));
    ASSERT_TRUE(QFile::copy(playerBinary(), folder + "/qor-player"));
    IniFile(folder + "/QOR.ini").writeBool(u"Playlist", u"Visible", false);
    writeFile(folder + "/.update-staged/Language/New.lng", "[AboutLang]\nLanguage=New\n");

    auto player = startPlayer(folder + "/qor-player", {});
    ASSERT_TRUE(waitForWindows(*player, 1));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Language/New.lng"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/.update-staged"));
    terminate(*player);
}

} // namespace
