// The player ended cleanly on a full disk: what could not be saved is named, nothing on disk is
// damaged, and the copy kept while it ran brings the lists back once there is room again.
#include "core/config.h"
#include "core/inidocument.h"
#include "core/inifile.h"
#include "playerunderx.h"
#include "playlist/entry.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistrecovery.h"
#include "startingsettings.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace qor;
using namespace qor::test;

namespace {

// Set in the rerun of the test inside a private mount namespace: the small tmpfs there.
constexpr char kDiskVariable[] = "QOR_TEST_FULL_DISK";

QStringList filesOf(const std::optional<QList<QString>>& entries) {
    QStringList files;
    for (const QString& line : entries.value_or(QList<QString>()))
        files << entry::GetTrackInfo(line, u"filename");
    return files;
}

// The copy's lists by caption, in order; empty when there is no whole copy.
QList<std::pair<QString, QStringList>> copyOf(const QString& home) {
    const QString folder = home + QStringLiteral("/Pls/.recovery");
    const auto index = PlaylistRecovery::parseIndex(readFile(folder + QStringLiteral("/tabs.ini")));
    QList<std::pair<QString, QStringList>> lists;
    for (const PlaylistRecovery::Tab& tab : index ? index->tabs : QList<PlaylistRecovery::Tab>()) {
        const auto entries = playlistfile::load(folder + u'/' + tab.file);
        if (!entries)
            return {};
        lists.append({tab.caption, filesOf(entries)});
    }
    return lists;
}

// Fills the file system the path is on to the last byte.
void fill(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(1 << 16, 'x');
    for (const qsizetype size : {qsizetype(1 << 16), qsizetype(512), qsizetype(1)}) {
        while (::write(fd, block.constData(), size_t(size)) == size) {
        }
    }
    ::close(fd);
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(QFile::encodeName(path).constData(), &disk), 0);
    ASSERT_EQ(disk.f_bavail, 0U) << "the disk is not full";
}

} // namespace

TEST_F(PlayerUnderX, OnAFullDiskItNamesTheUnsavedListsKeepsTheOldFilesAndRecoversLater) {
    const QString disk = qEnvironmentVariable(kDiskVariable);
    if (disk.isEmpty()) {
        // Mounting needs a mount namespace of the test's own: the test runs again in one.
        QTemporaryDir mountPoint;
        OwnedProcess rerun;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1StringView(kDiskVariable), mountPoint.path());
        rerun.setProcessEnvironment(env);
        rerun.setProcessChannelMode(QProcess::MergedChannels);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        rerun.start("unshare",
                    {"-rm", "sh", "-c",
                     QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$%1\" || exit 77; "
                                    "exec \"$0\" --gtest_filter=\"$1\"")
                         .arg(QLatin1StringView(kDiskVariable)),
                     QCoreApplication::applicationFilePath(),
                     QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name())});
        const bool finished = rerun.waitForFinished(deadline(120000));
        const QByteArray output = rerun.readAll();
        if (rerun.error() == QProcess::FailedToStart || (finished && rerun.exitCode() == 77))
            GTEST_SKIP() << "no private mount namespace for a small tmpfs (unshare -rm): "
                         << output.toStdString();
        std::cout << output.toStdString();
        EXPECT_TRUE(finished && rerun.exitCode() == 0 && output.contains("[  PASSED  ] 1 test"))
            << "the run on a full disk failed";
        return;
    }

    QStringList tones;
    for (int i = 1; i <= 4; ++i) {
        tones << scratch.filePath(QStringLiteral("t%1.wav").arg(i));
        runTool("sox", {"-n", "-r", "8000", "-c", "1", "-b", "8", tones.constLast(), "synth", "600",
                        "sine", QString::number(300 * i)});
    }
    // Two saved lists, and the box's texts in English.
    ASSERT_TRUE(writeStartingSettings(
        disk + "/QOR.ini", {{u"Playlists", u"PlsCount", "2"}, {u"Playlists", u"Pls2", "Second"}}));
    const auto line = [](const QString& file) {
        return file + QStringLiteral("|||10:00|64|8|Mono");
    };
    QDir().mkpath(disk + "/Pls");
    ASSERT_TRUE(playlistfile::save(disk + "/Pls/Default.qorp", {line(tones[0]), line(tones[1])}));
    ASSERT_TRUE(playlistfile::save(disk + "/Pls/Second.qorp", {line(tones[2])}));

    m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");
    auto player = startPlayer(playerBinary(), {"--home", disk});
    ASSERT_TRUE(waitForWindows(*player, 2));
    ASSERT_TRUE(handOver({tones[3], "/d"}));
    ASSERT_TRUE(handOver({tones[2], "/d"}));
    // A track playing: the settings the player keeps at its end are not the ones it started on.
    ASSERT_TRUE(handOver({tones[1]}));
    ASSERT_TRUE(waitForTitle(*player, "^t2 "));
    const QList<std::pair<QString, QStringList>> copied{
        {"Default", {tones[0], tones[1], tones[3], tones[2]}}, {"Second", {tones[2]}}};
    ASSERT_TRUE(QTest::qWaitFor([&] { return copyOf(disk) == copied; }, deadline(10000)))
        << "the copy never held the changes";

    const QByteArray settingsBefore = readFile(disk + "/QOR.ini");
    const QByteArray defaultBefore = readFile(disk + "/Pls/Default.qorp");
    const QByteArray secondBefore = readFile(disk + "/Pls/Second.qorp");
    fill(disk + "/filler");
    // A change the copy cannot take: the copy it has must stay whole.
    ASSERT_TRUE(handOver({tones[0], "/d"}));
    QTest::qWait(PlaylistRecovery::kIntervalMs + 1000);
    EXPECT_EQ(copyOf(disk), copied)
        << "a copy that could not be written damaged the one before: "
        << QDir(disk + "/Pls/.recovery")
               .entryList(QDir::Files | QDir::Hidden)
               .join(u' ')
               .toStdString()
        << "\ntabs.ini: " << readFile(disk + "/Pls/.recovery/tabs.ini").toStdString();
    const bool toldOfTheCopy = windowsOf(player->processId()).size() > 2;
    if (toldOfTheCopy) {
        ASSERT_TRUE(dismissBox(*player, 3));
    }

    // Ended as a logout ends it: the only window left is the box naming both lists.
    ::kill(static_cast<pid_t>(player->processId()), SIGTERM);
    const auto boxShown = [&] {
        return windowsOf(player->processId()).size() == 1 &&
               hasWindowTitled(*player, "^QOR Player$");
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player->state() == QProcess::NotRunning || boxShown(); }, deadline(15000)));
    if (player->state() == QProcess::Running) {
        saveArtefact(geometryOf(windowsOf(player->processId()).constFirst()), "full-disk-box.png");
        ASSERT_TRUE(dismissBox(*player, 1));
    } else {
        ADD_FAILURE() << "the player ended without a box saying what it could not save";
    }
    ASSERT_TRUE(player->state() == QProcess::NotRunning ||
                player->waitForFinished(deadline(10000)));
    EXPECT_EQ(player->exitCode(), 0);

    EXPECT_EQ(readFile(disk + "/QOR.ini"), settingsBefore);
    EXPECT_EQ(readFile(disk + "/Pls/Default.qorp"), defaultBefore);
    EXPECT_EQ(readFile(disk + "/Pls/Second.qorp"), secondBefore);
    EXPECT_TRUE(QFileInfo::exists(disk + "/Pls/.recovery/running"));
    EXPECT_EQ(copyOf(disk), copied) << "the copy of the unsaved lists is gone";
    // What went unsaved without a word: the box names lists only.
    if (readFile(disk + "/QOR.ini") == settingsBefore)
        std::cout << "[ silent   ] QOR.ini at the end (the playing track, the windows' places): "
                     "not saved, no message\n";
    if (!toldOfTheCopy)
        std::cout << "[ silent   ] the copy of a change made on the full disk: not written, "
                     "no message\n";

    // Room again: the next start takes the lists from the copy and saves them at its end.
    ASSERT_TRUE(QFile::remove(disk + "/filler"));
    auto again = startPlayer(playerBinary(), {"--home", disk});
    ASSERT_TRUE(waitForWindows(*again, 2));
    terminate(*again);
    EXPECT_EQ(filesOf(playlistfile::load(disk + "/Pls/Default.qorp")), copied[0].second);
    EXPECT_EQ(filesOf(playlistfile::load(disk + "/Pls/Second.qorp")), copied[1].second);
    EXPECT_FALSE(QFileInfo::exists(disk + "/Pls/.recovery"));
    // Whole again, with what the end adds (the windows' places).
    const IniDocument after = IniFile(disk + "/QOR.ini").load();
    for (const QString& section : IniDocument::decode(settingsBefore).sections())
        EXPECT_TRUE(after.hasSection(section)) << section.toStdString();
}
