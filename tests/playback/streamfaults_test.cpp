// Internet radio against the faults real stations and networks show, each played through the
// real engine and sound library to a silent output: what the player shows, whether it gets the
// station back, that it leaves no thread, socket or connection behind, and that the event loop
// never stalls while it copes. Each case prints one line: case, outcome, text, longest stall.

#include "core/config.h"
#include "core/settingkeys.h"
#include "engineview.h"
#include "netservers.h"
#include "playback/playbackengine.h"
#include "playback/proxysettings.h"
#include "playlist/playlisttabs.h"
#include "sound/soundlibrary.h"
#include "sound/soundstream.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

using namespace qor;

namespace {

// The windows must never wait more than 100 ms for a station; each case prints its longest
// stall, well under that here. The test fails at 250 ms, so that a loaded machine's scheduling
// is not taken for a freeze, which would last seconds. Under the sanitizers, whose full
// unwinding on every allocation slows the event loop's own work (building a pipeline most) to
// a few hundred milliseconds, the limit catches a freeze.
constexpr int kMaxStallMs = test::kSlowdown > 1 ? 1000 : 250;
const QString kStreamError = QStringLiteral("Ошибка открытия потокового аудио");
const QString kConnecting = QStringLiteral("Соединение...");
const QString kBuffering = QStringLiteral("Буферизация...");

// The longest gap between the ticks of a 10 ms timer: how long the window would have been
// frozen. The test's own blocking calls (a source client connecting, the server's statistics)
// are left out through outside().
class StallProbe {
public:
    StallProbe() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        resume();
    }
    template <class Work> decltype(auto) outside(Work&& work) {
        m_timer.stop();
        const auto again = qScopeGuard([this] { resume(); });
        return work();
    }
    qint64 longestMs() const { return m_longest; }
    void reset() {
        m_longest = 0;
        resume();
    }

private:
    void resume() {
        m_clock.start();
        m_timer.start();
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// What the process holds that a stream could leave behind.
struct Held {
    int threads = 0;
    int sockets = 0;
    QStringList threadNames;
};

Held held() {
    Held result;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ++result.threads;
        result.threadNames << QString::fromLocal8Bit(
                                  test::readFile(tasks.filePath(task + QStringLiteral("/comm"))))
                                  .trimmed();
    }
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray path = QFile::encodeName(fds.filePath(fd));
        if (::readlink(path.constData(), target, sizeof target - 1) > 0 &&
            QByteArray(target).startsWith("socket:"))
            ++result.sockets;
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, const Held& h) {
    return out << h.threads << " threads (" << h.threadNames.join(u',').toStdString() << "), "
               << h.sockets << " sockets";
}

class StreamFaultsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SoundLibrary::initialiseGStreamer();
        s_dir = std::make_unique<QTemporaryDir>();
        const QString wav = s_dir->filePath("tone.wav");
        test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "4", "sine",
                              "440", "vol", "0.5"});
        test::runTool("lame", {"--quiet", "-b", "128", wav, s_dir->filePath("tone.mp3")});
        s_mp3 = test::readFile(s_dir->filePath("tone.mp3"));
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override {
        ASSERT_TRUE(sound.init(44100, 32, 0));
        IniFile settings = config();
        settings.writeBool(u"Fading effect", u"General", false);
        // A small buffer fills at once from the stations' first burst.
        settings.writeInteger(setting::NetStream::BufferSize, 16000);
        settings.writeInteger(setting::NetStream::PreBuffer, 50);
        settings.writeInteger(setting::NetStream::ReBuffer, 50);
        engine.setViews(view.views());
        // GLib, GStreamer and Qt start threads of their own for the process's first stream,
        // which stay: one station first, so that a case's count is its own.
        test::FaultyStation warmUp(s_mp3, {});
        ASSERT_TRUE(play(warmUp.url()));
        engine.stop();
    }

    // Starts the station as a double-click does; true when it plays.
    bool play(const QString& address) {
        tabs.list(0)->setEntries({address + "|" + address + "||00:00|||"});
        view.runningStrings.clear();
        engine.playEntry(0, 0);
        return engine.isPlaying();
    }
    bool waitFor(const std::function<bool()>& condition, int ms) {
        return QTest::qWaitFor(condition, test::deadline(ms));
    }
    bool shown(const QString& text) const { return view.runningStrings.contains(text); }
    QString shownText() const { return view.runningString(); }
    // Stopped, no stream, and the process holds no more than it held before the station.
    void expectNothingLeft(const Held& before) {
        engine.stop();
        EXPECT_EQ(engine.stream(), nullptr);
        EXPECT_FALSE(engine.isPlaying());
        Held after;
        // A closed socket's descriptor goes once its object does, a moment later.
        waitFor(
            [&] {
                after = held();
                return after.threads <= before.threads && after.sockets <= before.sockets;
            },
            2000);
        EXPECT_LE(after.threads, before.threads) << "before: " << before << "\nafter: " << after;
        EXPECT_LE(after.sockets, before.sockets) << "before: " << before << "\nafter: " << after;
    }
    // One line a case for the record, and the stall limit.
    void report(const char* name, const QString& outcome, QString text, bool checkStall = true) {
        if (text.size() > 48)
            text = text.left(24) + QStringLiteral("…(%1 chars)").arg(text.size());
        std::cout << "stream fault | " << name << " | " << outcome.toStdString() << " | "
                  << text.toStdString() << " | longest stall " << probe.longestMs() << " ms"
                  << std::endl;
        if (checkStall) {
            EXPECT_LE(probe.longestMs(), kMaxStallMs) << name;
        }
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QByteArray s_mp3;
    test::EnvGuard sink{"QOR_AUDIO_SINK", "fakesink sync=true"};
    test::TempHome home;
    SoundLibrary sound;
    PlayerState state;
    PlaylistTabs tabs;
    PlaybackEngine engine{sound, state, tabs};
    test::EngineView view;
    StallProbe probe;
};

std::unique_ptr<QTemporaryDir> StreamFaultsTest::s_dir;
QByteArray StreamFaultsTest::s_mp3;

// The servers of a case, started by it and kept until it ends.
struct Station {
    QString url;
    // Connections the servers still have open to the player.
    std::function<int()> openConnections = [] { return 0; };
    std::shared_ptr<void> servers = {};
};

QByteArray redirectTo(const QString& url) {
    return "HTTP/1.0 302 Found\r\nLocation: " + url.toUtf8() + "\r\nContent-Length: 0\r\n\r\n";
}

// Stations the player cannot play: it says so in the running string, without a dialog, after
// no longer than its connect timeout, and closes what it opened.
TEST_F(StreamFaultsTest, StationsThatCannotBePlayed) {
    // The player's own is 15 s; a short one here, where it is what ends a case.
    ASSERT_EQ(StreamSettings{}.connectTimeoutMs, 15000);
    constexpr int kConnectTimeoutMs = 1500;
    sound.setConnectTimeout(kConnectTimeoutMs);
    struct Case {
        const char* name;
        std::function<Station()> start;
        int atLeastMs = 0; // a case that ends by the connect timeout takes all of it
        // Stopping the failed https source waits for its TLS session, a few milliseconds; with
        // the sanitizers' full unwinding on every allocation it can take seconds.
        bool stallUnchecked = false;
    };
    const Case cases[] = {
        {"refused connection",
         [] {
             QTcpServer closed;
             closed.listen(QHostAddress::LocalHost);
             return Station{.url = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort())};
         }},
        {"accepts, never answers",
         [this] {
             auto silent = std::make_shared<test::FaultyStation>(
                 s_mp3, test::FaultyStation::Options{.head = {}});
             return Station{silent->url(), [silent] { return silent->openConnections(); }, silent};
         },
         kConnectTimeoutMs},
        {"HTTP 404",
         [] {
             auto server = std::make_shared<test::IcecastServer>();
             return Station{server->url("/missing.mp3"), [server] { return server->listeners(); },
                            server};
         }},
        {"302 to itself",
         [this] {
             auto station =
                 std::make_shared<test::FaultyStation>(s_mp3, test::FaultyStation::Options{});
             station->setHead(redirectTo(station->url()));
             return Station{station->url(), [station] { return station->openConnections(); },
                            station};
         }},
        {"302 from A to B to A",
         [this] {
             auto a = std::make_shared<test::FaultyStation>(s_mp3, test::FaultyStation::Options{});
             auto b = std::make_shared<test::FaultyStation>(s_mp3, test::FaultyStation::Options{});
             a->setHead(redirectTo(b->url("/b")));
             b->setHead(redirectTo(a->url("/a")));
             return Station{a->url("/a"),
                            [a, b] { return a->openConnections() + b->openConnections(); },
                            std::make_shared<std::pair<decltype(a), decltype(b)>>(a, b)};
         }},
        {"wrong proxy password",
         [this] {
             auto server = std::make_shared<test::IcecastServer>();
             auto source = std::make_shared<test::IcecastSource>(*server, "/live.mp3", s_mp3,
                                                                 test::IcecastSource::Options{});
             auto proxy = std::make_shared<test::TinyProxy>("listener", "s3cret.pw_1");
             IniFile settings = config();
             settings.writeBool(setting::NetStream::UseProxy, true);
             settings.writeString(setting::NetStream::ProxyServer, u"127.0.0.1");
             settings.writeInteger(setting::NetStream::ProxyPort, proxy->port());
             settings.writeString(setting::NetStream::ProxyUser, u"listener");
             storeProxyPassword(QStringLiteral("wrong"));
             return Station{
                 server->url("/live.mp3"), [server] { return server->listeners(); },
                 std::make_shared<std::tuple<decltype(server), decltype(source), decltype(proxy)>>(
                     server, source, proxy)};
         }},
        {"https, self-signed certificate",
         [this] {
             auto server = std::make_shared<test::TlsServer>();
             server->serve("/live.mp3", s_mp3);
             // Only the certificate stands between the player and the station's sound.
             EXPECT_TRUE(server->getTrusting("/live.mp3").endsWith(s_mp3));
             return Station{.url = server->url("/live.mp3"), .servers = server};
         },
         0, test::kSlowdown > 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Station station = probe.outside(c.start);
        const Held before = held();
        probe.reset();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(play(station.url));
        const qint64 tookMs = clock.elapsed();
        const QString text = shownText();
        EXPECT_EQ(text, kStreamError);
        EXPECT_TRUE(view.errors.isEmpty()) << view.errors.join(u'\n').toStdString();
        EXPECT_EQ(view.playState, test::EngineView::PlayState::Stopped);
        // The timeout is a coarse timer, which may fire up to 5 % early.
        EXPECT_GE(tookMs, c.atLeastMs * 95 / 100);
        EXPECT_LT(tookMs, test::deadline(kConnectTimeoutMs + 1000));
        expectNothingLeft(before);
        EXPECT_TRUE(waitFor([&] { return probe.outside(station.openConnections) == 0; }, 2000));
        report(c.name, QStringLiteral("refused after %1 ms").arg(tookMs), text, !c.stallUnchecked);
        config().writeBool(setting::NetStream::UseProxy, false);
    }
}

// The source of a live station drops, and comes back after a while or never. The player keeps
// its own schedule (StreamSettings: three tries, 1 s before the first, doubling): it shows that
// it connects, gets the station back when it returns within the tries (at 1, 3 and 7 s), and
// gives up with the stream error after the last one.
TEST_F(StreamFaultsTest, ASourceThatDrops) {
    const StreamSettings schedule;
    ASSERT_EQ(schedule.reconnectTries, 3);
    ASSERT_EQ(schedule.reconnectDelayMs, 1000);
    constexpr int kLastTryMs = 1000 + 2000 + 4000;
    // Now and then the attempt that gets through prerolls on the server's short burst and then
    // starves with its buffer stuck low while the stream arrives at its own rate; the watchdog
    // (the connect timeout, short here) connects once more. That way back takes about 15 s from
    // the source's return, so the deadline leaves room for a second watchdog period on a busy
    // machine. The schedule of tries is the player's own.
    constexpr int kConnectTimeoutMs = 5000;
    sound.setConnectTimeout(kConnectTimeoutMs);
    constexpr int kBackWithinMs = kLastTryMs + 2 * kConnectTimeoutMs + 1000 + 2000;
    struct Case {
        const char* name;
        int backAfterMs; // -1: never
    };
    const Case cases[] = {{"source back after 1 s", 1000},
                          {"source back after 5 s", 5000},
                          {"source never back", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::IcecastServer server;
        ASSERT_TRUE(server.running());
        auto source = std::make_unique<test::IcecastSource>(server, "/live.mp3", s_mp3,
                                                            test::IcecastSource::Options{});
        ASSERT_TRUE(source->connected());
        const Held before = held();
        probe.reset();
        ASSERT_TRUE(play(server.url("/live.mp3"))) << view.runningStrings.join(" / ").toStdString();
        ASSERT_TRUE(waitFor([&] { return shownText() == "Test Radio"; }, 5000))
            << shownText().toStdString();

        view.runningStrings.clear();
        QElapsedTimer sinceDrop;
        sinceDrop.start();
        source->stop();
        EXPECT_TRUE(waitFor([&] { return shown(kConnecting); }, 5000));
        EXPECT_TRUE(engine.isPlaying());
        if (c.backAfterMs >= 0) {
            QTest::qWait(int(std::max<qint64>(c.backAfterMs - sinceDrop.elapsed(), 0)));
            source = probe.outside([&] {
                return std::make_unique<test::IcecastSource>(server, "/live.mp3", s_mp3,
                                                             test::IcecastSource::Options{});
            });
            ASSERT_TRUE(source->connected());
            EXPECT_TRUE(waitFor([&] { return shownText() == "Test Radio"; }, kBackWithinMs))
                << shownText().toStdString();
            ASSERT_TRUE(engine.isPlaying());
            EXPECT_EQ(engine.stream()->openState(), SoundStream::Ready);
        } else {
            EXPECT_TRUE(waitFor([&] { return shownText() == kStreamError; }, kLastTryMs + 3000))
                << shownText().toStdString();
            EXPECT_GE(sinceDrop.elapsed(), kLastTryMs * 95 / 100);
            EXPECT_FALSE(engine.isPlaying());
            EXPECT_EQ(view.playState, test::EngineView::PlayState::Stopped);
            EXPECT_TRUE(view.errors.isEmpty());
        }
        const qint64 tookMs = sinceDrop.elapsed();
        const QString text = shownText();
        expectNothingLeft(before);
        EXPECT_TRUE(
            waitFor([&] { return probe.outside([&] { return server.listeners(); }) == 0; }, 2000));
        report(c.name,
               c.backAfterMs >= 0 ? QStringLiteral("back %1 ms after the drop").arg(tookMs)
                                  : QStringLiteral("gave up %1 ms after the drop").arg(tookMs),
               text);
    }
}

// The station stops sending but keeps the connection open. The buffer runs dry, the player
// shows it buffers, and after its connect timeout it connects again (the station plays on the
// new connection), closing the stalled one.
TEST_F(StreamFaultsTest, AStationThatStalls) {
    constexpr int kConnectTimeoutMs = 2500;
    sound.setConnectTimeout(kConnectTimeoutMs);
    test::FaultyStation station(s_mp3, {.stallAfter = 48000});
    const Held before = held();
    probe.reset();
    ASSERT_TRUE(play(station.url()));
    ASSERT_TRUE(waitFor([&] { return shownText() == "Artist - Title (Fault Radio)"; }, 5000));
    EXPECT_TRUE(waitFor([&] { return shown(kBuffering) && shownText() == kConnecting; }, 8000))
        << view.runningStrings.join(" / ").toStdString();
    // Back on the new connection, with the title the player still knows.
    EXPECT_TRUE(waitFor([&] { return shownText() == "Artist - Title (Fault Radio)"; }, 5000))
        << shownText().toStdString();
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_EQ(station.connections(), 2);
    EXPECT_EQ(station.openConnections(), 1);
    const QString text = shownText();
    expectNothingLeft(before);
    EXPECT_TRUE(waitFor([&] { return station.openConnections() == 0; }, 2000));
    report("stall, connection kept open", QStringLiteral("buffering, reconnected, plays"), text);
}

// Metadata that is broken, huge or misplaced, and titles in both encodings stations use: the
// station plays on, and what the running string shows is the title when there is one to read.
TEST_F(StreamFaultsTest, MetadataThatLies) {
    QByteArray garbage(64, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 37 + 11) % 256 | 0x80);
    const QByteArray longTitle = "Artist - " + QByteArray(4080 - 13 - 2 - 9, 'x');
    const QByteArray hugeText = "StreamTitle='" + QByteArray(64 * 1024, 'y') + "';";
    const QByteArray shortBlock = test::FaultyStation::titleBlock("Short").mid(1);
    struct Case {
        const char* name;
        test::FaultyStation::Options options;
        QString expected; // the running string after a few blocks; empty: anything readable
    };
    const Case cases[] = {
        {"garbage metadata",
         {.metadata = char(garbage.size() / 16) + garbage},
         QStringLiteral("Fault Radio")},
        {"largest block (255 * 16 bytes)",
         {.metadata = test::FaultyStation::titleBlock(longTitle)},
         QString::fromLatin1(longTitle) + QStringLiteral(" (Fault Radio)")},
        {"64 KB block, length byte saturated", {.metadata = char(255) + hugeText}, {}},
        {"block shorter than its length byte", {.metadata = char(255) + shortBlock}, {}},
        {"metaint smaller than the spacing",
         {.head = test::FaultyStation::icyHead(4096), .metaSpacing = 8192},
         {}},
        {"metaint larger than the spacing",
         {.head = test::FaultyStation::icyHead(16384), .metaSpacing = 8192},
         {}},
        {"Windows-1251 title",
         {.metadata =
              test::FaultyStation::titleBlock(QByteArray::fromHex("c0f0f2e8f1f2202d20cfe5f1edff"))},
         QStringLiteral("Артист - Песня (Fault Radio)")},
        {"UTF-8 title",
         {.metadata = test::FaultyStation::titleBlock("Ёлка ♪ - Песня «Зима»")},
         QStringLiteral("Ёлка ♪ - Песня «Зима» (Fault Radio)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FaultyStation station(s_mp3, c.options);
        const Held before = held();
        probe.reset();
        ASSERT_TRUE(play(station.url()));
        // Four blocks' time: 2 s at the station's rate.
        QTest::qWait(2000);
        // Misplaced blocks feed the decoder text, and a starved buffer fills again: playing
        // or buffering, the station is still on.
        EXPECT_TRUE(engine.isPlaying());
        ASSERT_NE(engine.stream(), nullptr);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(engine.stream()->openState(), SoundStream::Ready);
            EXPECT_TRUE(waitFor([&] { return shownText() == c.expected; }, 2000))
                << shownText().left(200).toStdString();
        }
        const QString text = shownText();
        for (const QChar ch : text)
            EXPECT_TRUE(ch.isPrint()) << "U+" << std::hex << int(ch.unicode());
        const QString outcome = engine.stream()->openState() == SoundStream::Ready
                                    ? QStringLiteral("plays on")
                                    : QStringLiteral("on, buffering");
        expectNothingLeft(before);
        EXPECT_TRUE(waitFor([&] { return station.openConnections() == 0; }, 2000));
        report(c.name, outcome, text);
    }
}

} // namespace
