/*
 * Tests the single-instance command channel: a first SingleInstance owns a datagram socket in the
 * runtime folder, and each later launch of the real player binary sends its command line there as
 * one record and exits with 0. The fixture starts the first instance under a private
 * XDG_RUNTIME_DIR and collects every record from recordReceived. Separately, it collects the
 * records that decodeFileCommand accepts. A test must call listen before records come out as
 * signals; datagrams sent earlier stay queued in the socket. Other tests send malformed datagrams
 * directly, check that shutdown removes the socket file and a leftover one is taken over, and
 * check that an unsafe runtime folder is refused.
 */
#include "core/filecommand.h"
#include "platform/singleinstance.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qor;
using qor::test::EnvGuard;
using qor::test::playerBinary;

namespace {

// A datagram straight onto the channel, as a damaged or hostile sender would write it.
bool sendRaw(const QString& socketPath, const QByteArray& bytes) {
    // The zero-initialised address leaves a NUL after the copied path bytes, which terminates
    // sun_path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    const auto sent = ::sendto(fd, bytes.constData(), bytes.size(), 0,
                               reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::close(fd);
    // True only when the whole datagram went out in one sendto; a failed send returns -1 and so
    // gives false.
    return sent == bytes.size();
}

class CommandChannel : public ::testing::Test {
protected:
    void SetUp() override {
        // The private runtime folder holds no other socket, so start must report First; every test
        // depends on it.
        ASSERT_EQ(first->start({}), SingleInstance::Role::First)
            << first->errorString().toStdString();
        // Both handlers see every record, in this order, so records holds the raw bytes and
        // openRequests only the subset that decodes.
        QObject::connect(first.get(), &SingleInstance::recordReceived,
                         [this](const QByteArray& record) { records << record; });
        // What the open command receives: records that decode, in order.
        QObject::connect(first.get(), &SingleInstance::recordReceived,
                         [this](const QByteArray& record) {
                             if (const auto command = decodeFileCommand(record))
                                 openRequests << *command;
                         });
    }

    // A second copy of the real player, started in the given working folder.
    std::unique_ptr<QProcess> startSecondCopy(const QStringList& args, const QString& cwd = {}) {
        auto process = std::make_unique<QProcess>();
        // Defaults to the runtime folder so that relative arguments resolve against a known place;
        // a test passes its own folder to check that resolution.
        process->setWorkingDirectory(cwd.isEmpty() ? runtime.path() : cwd);
        process->start(playerBinary(), args);
        return process;
    }

    int runSecondCopy(const QStringList& args, const QString& cwd = {}) {
        auto process = startSecondCopy(args, cwd);
        EXPECT_TRUE(process->waitForFinished(10000));
        return process->exitCode();
    }

    bool waitForRecords(qsizetype count) {
        // qWaitFor keeps the event loop turning, which is what lets the socket's pending data
        // reach recordReceived; it gives up after 10 s.
        return QTest::qWaitFor([&] { return records.size() >= count; }, 10000);
    }

    QTemporaryDir runtime; // 0700, as a real runtime folder
    // Declared after runtime and before first, so the variable names the temporary folder before
    // start runs, and first is destroyed before the guard and the folder go.
    EnvGuard env{"XDG_RUNTIME_DIR", runtime.path().toUtf8()};
    std::unique_ptr<SingleInstance> first = std::make_unique<SingleInstance>();
    QList<QByteArray> records;
    QList<FileCommand> openRequests;
};

} // namespace

TEST_F(CommandChannel, SecondCopiesHandTheirCommandLineOver) {
    EXPECT_EQ(first->socketPath(), runtime.filePath("QOR_FileCommand"));
    QTemporaryDir music;
    // Sent before the first copy listens: the records wait in the socket.
    EXPECT_EQ(runSecondCopy({}), 0);
    // A relative name with /D, run in another folder, arrives as a 'd' record holding the absolute
    // path; the extra 'x' and 'y' arguments of the next copy add nothing to its record.
    EXPECT_EQ(runSecondCopy({"song.mp3", "/D"}, music.path()), 0);
    EXPECT_EQ(runSecondCopy({"/m/a.mp3", "x", "y"}), 0);
    first->listen();
    ASSERT_TRUE(waitForRecords(3));
    // Each record is one letter and then the encoded path: 'd' for /D and 'o' for a plain open. A
    // copy with no arguments sends an empty record.
    EXPECT_EQ(records, QList<QByteArray>(
                           {"", "d" + QFile::encodeName(music.filePath("song.mp3")), "o/m/a.mp3"}));
    // The empty record is read and ignored; the others reach the open command in order.
    ASSERT_EQ(openRequests.size(), 2);
    EXPECT_EQ(openRequests[0].fileName, music.filePath("song.mp3"));
    EXPECT_TRUE(openRequests[0].onlyUpdatePlaylist);
    EXPECT_EQ(openRequests[1].fileName, QStringLiteral("/m/a.mp3"));
    EXPECT_FALSE(openRequests[1].onlyUpdatePlaylist);
}

TEST_F(CommandChannel, CopiesStartedTogetherAllArrive) {
    first->listen();
    std::vector<std::unique_ptr<QProcess>> copies;
    for (const char* file : {"/a.mp3", "/b.mp3", "/c.mp3"}) {
        // All three start before any finishes, so their datagrams can reach the socket in any
        // order.
        copies.push_back(startSecondCopy({QString::fromLatin1(file)}));
    }
    for (auto& copy : copies) {
        // The first copy is busy (not running its event loop) meanwhile; nothing is lost.
        ASSERT_TRUE(copy->waitForFinished(10000));
        EXPECT_EQ(copy->exitCode(), 0);
    }
    ASSERT_TRUE(waitForRecords(3));
    QList<QByteArray> sorted = records;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, QList<QByteArray>({"o/a.mp3", "o/b.mp3", "o/c.mp3"}));
    // Handled in the order they arrived.
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Pairs each record with the request decoded from it, showing that the open requests
        // follow arrival order.
        EXPECT_EQ("o" + QFile::encodeName(openRequests[i].fileName), records[i]);
    }
}

TEST_F(CommandChannel, DamagedRecordsAreDropped) {
    first->listen();
    ASSERT_TRUE(sendRaw(first->socketPath(), "o/" + QByteArray(100 * 1024, 'a'))); // cut short
    ASSERT_TRUE(sendRaw(first->socketPath(), "o/" + QByteArray(5000, 'a'))); // longer than a path
    ASSERT_TRUE(sendRaw(first->socketPath(), QByteArray("o/a\0.mp3", 8)));
    ASSERT_TRUE(sendRaw(first->socketPath(), "o/ok.mp3"));
    ASSERT_TRUE(waitForRecords(3));
    // Four datagrams went out, but only three reach recordReceived, and of those only the last
    // decodes into an open request.
    EXPECT_EQ(records.size(), 3);
    ASSERT_EQ(openRequests.size(), 1);
    EXPECT_EQ(openRequests[0].fileName, QStringLiteral("/ok.mp3"));
}

TEST_F(CommandChannel, ShutdownRemovesTheSocketAndAStaleOneIsTakenOver) {
    const QString path = first->socketPath();
    // Destroying the first instance must delete its socket file.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(path));

    // A player that crashed leaves its socket behind, bound to nobody.
    const int stale = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, QFile::encodeName(path).constData(), path.size());
    // Binding creates the socket file; closing without unlinking leaves it on disk with no reader.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);
    ASSERT_TRUE(QFileInfo::exists(path));

    first = std::make_unique<SingleInstance>();
    // start still reports First despite the leftover file, so a stale socket is not taken for a
    // running player.
    ASSERT_EQ(first->start({}), SingleInstance::Role::First);
    QObject::connect(first.get(), &SingleInstance::recordReceived,
                     [this](const QByteArray& record) { records << record; });
    first->listen();
    EXPECT_EQ(runSecondCopy({"/x.mp3"}), 0);
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(records, QList<QByteArray>({"o/x.mp3"}));
}

TEST(CommandChannelFolder, RefusesARuntimeFolderOthersCanWrite) {
    QTemporaryDir open;
    // Qt permission flags use one hex digit per class, so 0x7777 grants read, write and execute to
    // owner, user, group and others.
    QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777));
    EnvGuard env("XDG_RUNTIME_DIR", open.path().toUtf8());
    QString error;
    const QString folder = SingleInstance::channelFolder(&error);
    // The world-writable folder must not be chosen; an empty result means no usable folder was
    // found.
    EXPECT_NE(folder, open.path());
    if (!folder.isEmpty()) {
        EXPECT_EQ(folder, QStringLiteral("/tmp/qor-%1").arg(::geteuid()));
        // 0x0077 covers the group and other bits, which must all be clear.
        EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);
    }
    // A relative path is refused as well; this guard overrides the first one until the end of the
    // test.
    EnvGuard relative("XDG_RUNTIME_DIR", "relative/run");
    EXPECT_NE(SingleInstance::channelFolder(&error), QStringLiteral("relative/run"));
}
