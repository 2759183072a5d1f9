// The command channel under many second copies at once, and against senders of another user.
#include "core/commandline.h"
#include "core/filecommand.h"
#include "platform/singleinstance.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qor;
using qor::test::deadline;
using qor::test::EnvGuard;

namespace {

// The longest time the receiving event loop may go without running its timers.
constexpr int kLongestStallMs = 500;

// Measures how long the event loop it runs in goes without serving a 10 ms timer.
class StallProbe {
public:
    StallProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
        m_sinceTick.start();
        m_timer.start(10);
    }
    qint64 longestGapMs() const { return std::max(m_longest, m_sinceTick.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

// Second copies of the player, each in a thread of its own, each handing over its numbered
// records one after another through a SingleInstance of its own, as a real copy does.
class Senders {
public:
    Senders(int senders, int recordsEach)
        : m_failed(senders) {
        for (int sender = 0; sender < senders; ++sender) {
            m_threads.emplace_back([this, sender, recordsEach] {
                for (int n = 0; n < recordsEach && !m_stop; ++n) {
                    SingleInstance copy;
                    if (copy.start(record(sender, n)) != SingleInstance::Role::Delivered)
                        ++m_failed[sender];
                }
                ++m_finished;
            });
        }
    }
    ~Senders() { stop(); }
    // Sends no more and waits for the records on their way. The event loop keeps running
    // meanwhile: a sender waits for room in the socket, which only the receiver makes.
    void stop() {
        m_stop = true;
        (void)QTest::qWaitFor([this] { return allFinished(); }, deadline(30'000));
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }
    bool allFinished() const { return m_finished == int(m_threads.size()); }
    int failed(int sender) const { return m_failed[sender]; }

    // "d/flood/<sender>/<n>": an added file, as "qor-player <sender>/<n> /d" sends it.
    static QByteArray record(int sender, int n) {
        CommandLine line;
        line.arguments = {QStringLiteral("%1/%2").arg(sender).arg(n), QStringLiteral("/d")};
        return encodeFileCommand(line, QStringLiteral("/flood"));
    }

private:
    std::vector<std::thread> m_threads;
    std::vector<std::atomic<int>> m_failed;
    std::atomic<int> m_finished = 0;
    std::atomic<bool> m_stop = false;
};

// What went wrong with one sender's numbered records; empty when each came once, in order.
std::string faults(const std::vector<int>& arrived, int sent) {
    std::vector<int> times(sent);
    int outOfOrder = 0;
    int previous = -1;
    for (const int n : arrived) {
        ++times[n];
        outOfOrder += n < previous ? 1 : 0;
        previous = n;
    }
    const auto lost = std::count(times.begin(), times.end(), 0);
    const auto twice = std::count_if(times.begin(), times.end(), [](int t) { return t > 1; });
    std::string text;
    if (lost)
        text += std::to_string(lost) + " lost ";
    if (twice)
        text += std::to_string(twice) + " came more than once ";
    if (outOfOrder)
        text += std::to_string(outOfOrder) + " came before one sent earlier";
    return text;
}

// Runs the event loop until the expected number of records came, or every sender is done
// and nothing more comes for a while, or the time is up.
void receiveUntil(const std::function<bool()>& allReceived, const Senders& senders,
                  const qsizetype& received, int timeoutMs) {
    QEventLoop loop;
    QTimer check;
    qsizetype lastCount = -1;
    int quietChecks = 0;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (allReceived())
            return loop.quit();
        quietChecks = senders.allFinished() && received == lastCount ? quietChecks + 1 : 0;
        lastCount = received;
        if (quietChecks >= 10)
            loop.quit();
    });
    check.start(20);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// What a sender of another user managed; the child reports it in its exit code.
enum StrangerReached {
    kByPath = 1,         // a datagram sent to the socket's path
    kConnectedEarly = 2, // a datagram on a socket connected before it became the other user
    kForgedAsUs = 4,     // one that claims our credentials
    kNoStranger = 64,    // the child could not become the other user
};

// Forks a child that becomes nobody and sends to the channel every way it can: by the path
// (the private folder stops it), and on a socket it connected while it was still us (it gets
// through, stamped with its new uid), once with our credentials forged. Only calls that are
// safe after a fork run in the child.
int sendAsNobody(const QString& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), path.size());
    const auto* to = reinterpret_cast<const sockaddr*>(&address);
    const uid_t us = ::geteuid();
    const gid_t ourGroup = ::getegid();

    const pid_t child = ::fork();
    if (child == 0) {
        const int early = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const bool connected = ::connect(early, to, sizeof(address)) == 0;
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
            ::geteuid() != kNobody)
            ::_exit(kNoStranger);
        int reached = 0;
        const int late = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        static const char byPath[] = "o/nobody-by-path";
        if (::sendto(late, byPath, sizeof(byPath) - 1, 0, to, sizeof(address)) > 0)
            reached |= kByPath;
        static const char early1[] = "o/nobody-connected-early";
        if (connected && ::send(early, early1, sizeof(early1) - 1, 0) > 0)
            reached |= kConnectedEarly;
        static char forged[] = "o/nobody-as-us";
        iovec io{forged, sizeof(forged) - 1};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))] = {};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_CREDENTIALS;
        header->cmsg_len = CMSG_LEN(sizeof(ucred));
        const ucred claimed{::getpid(), us, ourGroup};
        std::memcpy(CMSG_DATA(header), &claimed, sizeof(claimed));
        if (connected && ::sendmsg(early, &message, 0) > 0)
            reached |= kForgedAsUs;
        ::_exit(reached);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return kNoStranger;
    return WEXITSTATUS(status);
}

class ChannelSenders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(first.start({}), SingleInstance::Role::First)
            << first.errorString().toStdString();
    }

    QTemporaryDir runtime; // 0700, as a real runtime folder
    EnvGuard env{"XDG_RUNTIME_DIR", runtime.path().toUtf8()};
    SingleInstance first;
};

} // namespace

// Twenty copies started over and over hand over 10,000 records: every one arrives once, each
// copy's in the order it sent them, and the player's event loop keeps running meanwhile, also
// when each record costs the player some work (as adding a file to the playlist does).
TEST_F(ChannelSenders, AFloodArrivesWholeAndInOrderWhileTheLoopRuns) {
    constexpr int kSenders = 20;
    constexpr int kRecordsEach = 500;
    constexpr auto kWorkPerRecord = std::chrono::microseconds(100);

    std::vector<std::vector<int>> arrived(kSenders);
    std::vector<std::set<int>> firstTime(kSenders);
    qsizetype received = 0;
    qsizetype distinct = 0; // duplicates must not end the wait before every record came
    qsizetype foreign = 0;
    QObject::connect(&first, &SingleInstance::recordReceived, [&](const QByteArray& record) {
        ++received;
        const auto command = decodeFileCommand(record);
        const QStringList parts =
            command ? command->fileName.split(u'/', Qt::SkipEmptyParts) : QStringList();
        bool senderOk = false;
        bool numberOk = false;
        const int sender = parts.size() == 3 ? parts[1].toInt(&senderOk) : -1;
        const int n = parts.size() == 3 ? parts[2].toInt(&numberOk) : -1;
        if (!command || !command->onlyUpdatePlaylist || parts.value(0) != "flood" || !senderOk ||
            !numberOk || sender < 0 || sender >= kSenders || n < 0 || n >= kRecordsEach) {
            ++foreign;
            return;
        }
        distinct += firstTime[sender].insert(n).second ? 1 : 0;
        arrived[sender].push_back(n);
        const auto workUntil = std::chrono::steady_clock::now() + kWorkPerRecord;
        while (std::chrono::steady_clock::now() < workUntil) {
        }
    });
    first.listen();

    StallProbe probe;
    QElapsedTimer clock;
    clock.start();
    Senders senders(kSenders, kRecordsEach);
    receiveUntil([&] { return distinct == kSenders * kRecordsEach; }, senders, received,
                 deadline(60'000));
    const qint64 tookMs = clock.elapsed();
    senders.stop();
    std::cout << "[ flood    ] " << received << " records from " << kSenders << " senders in "
              << tookMs << " ms; longest stall of the event loop " << probe.longestGapMs()
              << " ms\n";

    EXPECT_EQ(foreign, 0);
    for (int sender = 0; sender < kSenders; ++sender) {
        EXPECT_EQ(senders.failed(sender), 0) << "sender " << sender;
        EXPECT_EQ(faults(arrived[sender], kRecordsEach), "") << "sender " << sender;
    }
    EXPECT_LE(probe.longestGapMs(), deadline(kLongestStallMs));
}

// Another user can reach the socket only through a descriptor opened while it was us; the
// kernel stamps what it sends with its own uid, and the player drops it and carries on.
TEST_F(ChannelSenders, AnotherUsersRecordsAreDropped) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can become another user for this test";
    QList<QByteArray> records;
    QObject::connect(&first, &SingleInstance::recordReceived,
                     [&](const QByteArray& record) { records << record; });
    first.listen();

    const int reached = sendAsNobody(first.socketPath());
    if (reached == kNoStranger)
        GTEST_SKIP() << "this system does not let the test become nobody (uid 65534)";
    std::cout << "[ stranger ] by path: " << bool(reached & kByPath)
              << ", connected early: " << bool(reached & kConnectedEarly)
              << ", with our credentials forged: " << bool(reached & kForgedAsUs) << "\n";
    EXPECT_FALSE(reached & kByPath) << "the private folder let another user through";

    // A record of ours after them: once it is in, everything sent before it has been judged.
    SingleInstance ours;
    ASSERT_EQ(ours.start("o/ours.mp3"), SingleInstance::Role::Delivered)
        << ours.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !records.isEmpty(); }, deadline(5000)));
    EXPECT_EQ(records, QList<QByteArray>({"o/ours.mp3"}));
}
