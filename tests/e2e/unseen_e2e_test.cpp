// What the player does while nobody looks: minimised it stops drawing, and stopped or paused it
// does nothing at all until told. Seen from outside, as the system sees it: the wake-ups of
// its threads (voluntary context switches) and the pictures of its window.
#include "playerunderx.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

constexpr QRect kSpectrum{335 + 235, 235 + 35, 90, 40};
constexpr QPoint kMinimise{335 + 289 + 8, 235 + 9 + 8};

// Voluntary context switches of the main thread, or of every thread of the process.
qint64 wakeups(qint64 pid, bool allThreads) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = allThreads
                                    ? QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                    : QStringList{QString::number(pid)};
    qint64 sum = 0;
    for (const QString& thread : threads) {
        QFile status(tasks + u'/' + thread + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                sum += line.mid(24).trimmed().toLongLong();
    }
    return sum;
}

double wakeupsPerSecond(qint64 pid, bool allThreads, int ms) {
    const qint64 before = wakeups(pid, allThreads);
    QTest::qWait(ms);
    return double(wakeups(pid, allThreads) - before) * 1000 / ms;
}

} // namespace

// Playing, the main thread wakes for every frame of the visualisation (20 a second). Minimised,
// it wakes about once a second, for the end of the track and the taskbar's progress; restored,
// the visualisation moves again. Stopped, and then paused, no thread of the player wakes.
TEST_F(PlayerUnderX, DrawsNothingUnseenAndRestsWhenStoppedOrPaused) {
    ASSERT_TRUE(startWindowManager());
    const QString song = scratch.filePath("song.wav");
    test::runTool("sox",
                  {"-n", "-r", "44100", "-c", "2", song, "synth", "60", "pinknoise", "vol", "0.5"});
    m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");
    test::writeFile(home.filePath("QOR.ini"),
                    "[Playlist]\nVisible=0\n[Fading effect]\nGeneral=0\n");
    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    const qint64 pid = player->processId();
    ASSERT_TRUE(waitForWindows(*player, 1));
    ASSERT_TRUE(handOver({song}));
    ASSERT_TRUE(waitForTitle(*player, "^song"));
    const QString main = windowTitled(*player, "^song");

    ASSERT_TRUE(changesWithinASecond(kSpectrum)) << "the visualisation does not move";
    EXPECT_GT(wakeupsPerSecond(pid, false, 2000), 10);

    click(kMinimise);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wmState(main) == "Iconic"; }, deadline(10000)));
    QTest::qWait(500);
    EXPECT_LT(wakeupsPerSecond(pid, false, 4000), 4) << "the main thread still works minimised";

    xdotool({"windowactivate", main});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNormally(main); }, deadline(10000)));
    EXPECT_TRUE(changesWithinASecond(kSpectrum)) << "the visualisation did not come back";
    EXPECT_GT(wakeupsPerSecond(pid, false, 2000), 10);

    click(kStopButton);
    ASSERT_TRUE(waitForTitle(*player, "^QOR Player$"));
    QTest::qWait(1500); // the needles' fall, the running string's slide
    EXPECT_LE(wakeupsPerSecond(pid, true, 4000), 0.5) << "stopped, a thread still wakes";

    click(kPauseButton); // play
    ASSERT_TRUE(waitForTitle(*player, "^song"));
    QTest::qWait(1000);
    click(kPauseButton);
    QTest::qWait(1500);
    EXPECT_LE(wakeupsPerSecond(pid, true, 4000), 0.5) << "paused, a thread still wakes";
    terminate(*player);
}
