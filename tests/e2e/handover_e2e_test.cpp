// Many second copies of the real player started at once against a running one.
#include "playerunderx.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

using namespace qor;
using namespace qor::test;

// Twenty files added at once, as a file manager does with one copy of the player per file:
// every copy hands its file over and ends, and every file is in the playlist once.
TEST_F(PlayerUnderX, TwentyCopiesStartedAtOnceAllAddTheirFiles) {
    constexpr int kCopies = 20;
    const QString tone = scratch.filePath("tone.wav");
    runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", "1", "sine", "440"});
    QStringList files;
    for (int i = 0; i < kCopies; ++i) {
        files << scratch.filePath(QStringLiteral("copy%1.wav").arg(i));
        ASSERT_TRUE(QFile::copy(tone, files.constLast()));
    }
    const QString marker = scratch.filePath("marker.wav");
    ASSERT_TRUE(QFile::copy(tone, marker));

    m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");
    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(dismissBox(*player, 3));

    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<OwnedProcess>> copies;
    for (const QString& file : files) {
        copies.push_back(std::make_unique<OwnedProcess>());
        copies.back()->setProcessEnvironment(m_env);
        copies.back()->start(playerBinary(), {file, "/d"});
    }
    for (int i = 0; i < kCopies; ++i) {
        ASSERT_TRUE(copies[i]->waitForFinished(deadline(20000))) << "copy " << i << " did not end";
        EXPECT_EQ(copies[i]->exitCode(), 0)
            << "copy " << i << ": " << copies[i]->readAllStandardError().toStdString();
    }
    std::cout << "[ copies   ] " << kCopies << " copies handed over and ended in "
              << clock.elapsed() << " ms\n";

    // The channel keeps the order of arrival: once a later file plays, the twenty are in.
    ASSERT_TRUE(handOver({marker}));
    ASSERT_TRUE(waitForTitle(*player, "marker"));
    terminate(*player);

    QList<QByteArray> lines = readFile(home.filePath("Pls/Default.qorp")).split('\n');
    lines.removeAll(QByteArray());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.takeLast().startsWith(QFile::encodeName(marker) + '|'));
    QSet<QString> listed;
    for (const QByteArray& line : lines)
        listed.insert(QFile::decodeName(line.left(line.indexOf('|'))));
    EXPECT_EQ(listed, QSet<QString>(files.begin(), files.end()));
    EXPECT_EQ(lines.size(), kCopies) << "a file was added more than once";
}
