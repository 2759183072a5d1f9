// The player as media controllers see it: the real windows and engine on a private session bus,
// driven and watched through D-Bus by a second connection, as playerctl or a desktop would.
#include "app/mprisbridge.h"
#include "playerfixture.h"
#include "playlist/entry.h"
#include "sound/soundstream.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qor;

namespace {

// The bus name the bridge must own: every call and signal match of the client goes to it, so
// SetUp's isRegistered check and both connect calls rest on it.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.qorplayer");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
// The standard properties interface carries Get and Set and the PropertiesChanged signal that the
// Controller listens to.
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The controller's side: what it hears from the player.
class Controller : public QObject {
    Q_OBJECT
public:
    // One map per PropertiesChanged signal of the Player interface, in the order they arrived; a
    // test clears it to wait only for announcements made afterwards.
    QList<QVariantMap> changes;
    // Positions in microseconds, one per Seeked signal.
    QList<qlonglong> seeks;

    // Every change announced so far, the later ones winning.
    QVariantMap latest() const {
        // Merging in arrival order lets a later signal overwrite an earlier value of the same key:
        // Playing announced, then Paused, yields Paused.
        QVariantMap all;
        for (const QVariantMap& change : changes)
            all.insert(change);
        return all;
    }

public Q_SLOTS:
    // Changes of the root interface are dropped and the list of invalidated names is ignored, so
    // latest holds only values the player sent for its Player interface.
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList&) {
        if (interface == kPlayer)
            changes << changed;
    }
    void seeked(qlonglong position) { seeks << position; }
};

class MprisTest : public test::PlayerFixture {
protected:
    // The bridge gets its own connection, named "player", to the private bus while the controller
    // uses "client", so every call and signal goes through the daemon as it would between two
    // processes; the signal hooks are made only once the service is registered.
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon is needed";
        PlayerFixture::SetUp();
        mpris = std::make_unique<MprisBridge>(
            main, engine, state, tabs, QDBusConnection::connectToBus(bus.address(), "player"));
        ASSERT_TRUE(mpris->service().isRegistered());
        ASSERT_TRUE(client.connect(kService, kPath, kProperties, "PropertiesChanged", &controller,
                                   SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        ASSERT_TRUE(client.connect(kService, kPath, kPlayer, "Seeked", &controller,
                                   SLOT(seeked(qlonglong))));
    }
    // The connections are closed by the names they were opened with; Qt hands back an existing
    // connection for a name still open, so each test starts on fresh ones.
    void TearDown() override {
        PlayerFixture::TearDown();
        mpris.reset();
        QDBusConnection::disconnectFromBus("player");
        QDBusConnection::disconnectFromBus("client");
    }

    // The player answers on this thread, so the call waits in the event loop.
    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& args = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        message.setArguments(args);
        QDBusPendingCall pending = client.asyncCall(message);
        // The wait is bounded at 5 s, and a timeout names the method that hung.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000))
            << method.toStdString();
        return pending.reply();
    }
    QVariant property(const QString& interface, const QString& name) {
        // Get takes the interface and the property name and answers with the value wrapped in a
        // QDBusVariant; an error reply has no arguments and unwraps to an invalid QVariant.
        const QDBusMessage reply = call(kProperties, "Get", {interface, name});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    bool heard(const QString& name, const QVariant& value) {
        // True only once a PropertiesChanged signal has carried the value, which is a stricter
        // check than reading the property.
        return QTest::qWaitFor([&] { return controller.latest().value(name) == value; }, 5000);
    }
    // Metadata travels as a map of variants, and qdbus_cast yields a QVariantMap whether it
    // arrives already demarshalled or as a QDBusArgument.
    QVariantMap metadata() { return qdbus_cast<QVariantMap>(property(kPlayer, "Metadata")); }

    // Declared before client because members are initialised in declaration order: client needs
    // the bus's address.
    test::SessionBus bus;
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "client");
    Controller controller;
    std::unique_ptr<MprisBridge> mpris;
};

// Before anything plays, the root interface answers the player's fixed identity texts, the status
// reads Stopped, the metadata is empty and pausing is not offered.
TEST_F(MprisTest, WhoThePlayerIs) {
    EXPECT_EQ(property(kRoot, "Identity").toString(), "QOR Player");
    EXPECT_EQ(property(kRoot, "DesktopEntry").toString(), "qor-player");
    EXPECT_TRUE(property(kRoot, "SupportedUriSchemes").toStringList().contains("file"));
    EXPECT_TRUE(property(kRoot, "SupportedMimeTypes").toStringList().contains("audio/mpeg"));
    EXPECT_EQ(property(kPlayer, "PlaybackStatus").toString(), "Stopped");
    EXPECT_TRUE(metadata().isEmpty());
    EXPECT_FALSE(property(kPlayer, "CanPause").toBool());
}

TEST_F(MprisTest, TransportAndWhatPlays) {
    // Playback is started on the engine directly, not over D-Bus, so the Playing status must reach
    // the controller as a signal.
    engine.playEntry(0, 0);
    ASSERT_TRUE(heard("PlaybackStatus", "Playing"));
    QVariantMap track = metadata();
    EXPECT_EQ(track.value("xesam:title").toString(), "a");
    EXPECT_TRUE(track.value("xesam:url").toString().startsWith("file:///"));
    // mpris:length is in microseconds: the 20 s track gives 20,000,000, and the 100,000 margin
    // allows 0.1 s of rounding in the decoded length.
    EXPECT_NEAR(track.value("mpris:length").toLongLong(), 20'000'000, 100'000);
    // The first track's id is kept to show that the next track gets another one and that
    // SetPosition with a stale id is ignored.
    const QString firstId = qdbus_cast<QDBusObjectPath>(track.value("mpris:trackid")).path();
    EXPECT_FALSE(firstId.isEmpty());
    EXPECT_TRUE(property(kPlayer, "CanSeek").toBool());

    // While playing, PlayPause pauses; the test checks both the engine and the announcement.
    call(kPlayer, "PlayPause");
    EXPECT_TRUE(engine.isPaused());
    EXPECT_TRUE(heard("PlaybackStatus", "Paused"));
    call(kPlayer, "Play");
    EXPECT_TRUE(heard("PlaybackStatus", "Playing"));

    // Cleared so that the Metadata waited for below comes from Next and not from the first track.
    controller.changes.clear();
    call(kPlayer, "Next");
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.CurrentTrack.FileName.endsWith("b.wav"); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.latest().value("Metadata").isValid(); }));
    track = qdbus_cast<QVariantMap>(controller.latest().value("Metadata"));
    EXPECT_TRUE(track.value("xesam:url").toString().endsWith("/b.wav"));
    const QString secondId = qdbus_cast<QDBusObjectPath>(track.value("mpris:trackid")).path();
    EXPECT_NE(secondId, firstId);

    // Seeking: relative, then to a place of this track; another track's id is ignored.
    call(kPlayer, "Seek", {qlonglong(3'000'000)});
    // Seek is relative, so from a place at or after the start, the Seeked report is at least
    // 3,000,000 µs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.seeks.isEmpty(); }));
    EXPECT_GE(controller.seeks.last(), 3'000'000);
    call(kPlayer, "SetPosition",
         {QVariant::fromValue(QDBusObjectPath(firstId)), qlonglong(15'000'000)});
    // The first id belongs to the track that no longer plays, so the move to 15 s is refused and
    // the stream stays near its 3 s seek, below 10,000 ms.
    EXPECT_LT(engine.stream()->timeMs(), 10'000);
    // With the current track's id the same move is taken: the stream reaches 15,000 ms and the
    // Position property reports at least 15,000,000 µs.
    call(kPlayer, "SetPosition",
         {QVariant::fromValue(QDBusObjectPath(secondId)), qlonglong(15'000'000)});
    EXPECT_GE(engine.stream()->timeMs(), 15'000);
    EXPECT_GE(property(kPlayer, "Position").toLongLong(), 15'000'000);

    call(kPlayer, "Stop");
    EXPECT_TRUE(heard("PlaybackStatus", "Stopped"));
}

// A controller's SetPosition moves within the track that plays, keeps a pause, and ignores a
// place outside the track or another track's id.
TEST_F(MprisTest, SetPositionKeepsAPauseAndStaysInTheTrack) {
    engine.playEntry(0, 0);
    ASSERT_TRUE(heard("PlaybackStatus", "Playing"));
    const QVariant id = metadata().value("mpris:trackid");
    const QString trackId = qdbus_cast<QDBusObjectPath>(id).path();
    call(kPlayer, "Pause");
    ASSERT_TRUE(engine.isPaused());

    // The rows act in turn on one paused stream, so expectedMs is where the last accepted move
    // left it: 12 s after the first row, unchanged through the three refused rows, then 4 s.
    const struct {
        QString trackId;
        qlonglong positionUs;
        int expectedMs; // where the stream is afterwards
    } cases[] = {
        {trackId, 12'000'000, 12'000},
        {trackId, 25'000'000, 12'000},                 // beyond the 20 s track
        {trackId, -1, 12'000},                         // before it
        {"/org/qorplayer/track/0", 5'000'000, 12'000}, // not this track
        {trackId, 4'000'000, 4'000},
    };
    for (const auto& c : cases) {
        call(kPlayer, "SetPosition",
             {QVariant::fromValue(QDBusObjectPath(c.trackId)), c.positionUs});
        // A 100 ms margin allows for where the decoder can land; each row also checks that the
        // pause survives in the engine and in the reported status.
        EXPECT_NEAR(engine.stream()->timeMs(), c.expectedMs, 100)
            << c.trackId.toStdString() << " " << c.positionUs;
        EXPECT_TRUE(engine.isPaused()) << c.positionUs;
        EXPECT_EQ(property(kPlayer, "PlaybackStatus").toString(), "Paused");
    }
}

// OpenUri takes files and http and https stations: a station goes into the current list as the
// Add URL dialog puts it there, once, and is started (the end-to-end test hears one play).
TEST_F(MprisTest, OpenUriAddsAStationToTheList) {
    // List 0 of the tabs is the one the test watches for the new line.
    TrackList& list = *tabs.list(0);
    const qsizetype before = list.size();
    // Nothing listens there: the station is tried and fails at once.
    const QString address = QStringLiteral("http://127.0.0.1:1/live");
    // Any playbackChanged signal shows the station was started, even though connecting to it fails
    // at once.
    QSignalSpy tried(&engine, &PlaybackEngine::playbackChanged);
    call(kPlayer, "OpenUri", {address});
    // The station is appended at the end, so the index equal to the old size is the new line.
    ASSERT_EQ(list.size(), before + 1);
    EXPECT_EQ(entry::playedPath(list.entry(before)), address);
    EXPECT_FALSE(tried.isEmpty());

    // The same station again uses its line; the scheme counts in any case, https too; other
    // schemes are not taken.
    call(kPlayer, "OpenUri", {address});
    // The same address a second time adds no line.
    EXPECT_EQ(list.size(), before + 1);
    call(kPlayer, "OpenUri", {QStringLiteral("HTTPS://127.0.0.1:1/secure")});
    ASSERT_EQ(list.size(), before + 2);
    // Only the host-and-path tail is compared, which leaves the letter case of the stored scheme
    // open.
    EXPECT_TRUE(entry::playedPath(list.entry(before + 1)).endsWith("127.0.0.1:1/secure"));
    // A scheme other than file, http or https leaves the list as it was.
    call(kPlayer, "OpenUri", {QStringLiteral("ftp://127.0.0.1/a.mp3")});
    EXPECT_EQ(list.size(), before + 2);
    EXPECT_TRUE(property(kRoot, "SupportedUriSchemes").toStringList().contains("https"));
}

// An MPRIS volume of 0.0 to 1.0 maps onto the bar's 0 to 255: 0.5 × 255 = 127.5 becomes 128 in
// both the bar and the engine. The value announced back is the bar's 128/255, about 0.502, and not
// the 0.5 that was sent. The value 7.0 is held at the top, 255.
TEST_F(MprisTest, VolumeGoesThroughTheVolumeBar) {
    engine.playEntry(0, 0);
    ASSERT_TRUE(heard("PlaybackStatus", "Playing"));
    // Set takes the interface, the name and the value wrapped in a QDBusVariant, so it goes over
    // the bus as a variant.
    call(kProperties, "Set", {kPlayer, "Volume", QVariant::fromValue(QDBusVariant(0.5))});
    EXPECT_EQ(main.volume(), 128);
    EXPECT_EQ(engine.volume(), 128);
    EXPECT_TRUE(heard("Volume", 128 / 255.0));
    call(kProperties, "Set", {kPlayer, "Volume", QVariant::fromValue(QDBusVariant(7.0))});
    EXPECT_EQ(main.volume(), 255);
}

// The session bus is the one given, the user's bus socket, or none: never one launched.
TEST(MprisWithoutBus, SessionBusAddressIsNeverLeftToAutolaunch) {
    // Three runtime folders for the cases: withBus holds a bound Unix socket named bus, withFile
    // holds a plain file of that name, and empty holds nothing.
    QTemporaryDir withBus;
    const QByteArray socketPath = QFile::encodeName(withBus.filePath("bus"));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path is copied without its terminator; address was zeroed, so sun_path stays terminated
    // as long as the path is shorter than the field.
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    QTemporaryDir withFile;
    test::writeFile(withFile.filePath("bus"), "not a socket");
    QTemporaryDir empty;

    // A given address is kept. When it is unset or empty, the bus socket in the runtime folder is
    // used. A plain file, no socket or no runtime folder yields "disabled:".
    const struct {
        std::optional<QByteArray> given;
        std::optional<QString> runtime;
        QByteArray expected;
    } cases[] = {
        {"unix:path=/run/user/1000/bus", empty.path(), "unix:path=/run/user/1000/bus"},
        {std::nullopt, withBus.path(), "unix:path=" + socketPath},
        {QByteArray(), withBus.path(), "unix:path=" + socketPath},
        {std::nullopt, withFile.path(), "disabled:"},
        {std::nullopt, empty.path(), "disabled:"},
        {std::nullopt, std::nullopt, "disabled:"},
    };
    for (const auto& c : cases) {
        // The variable is set first and then removed for an absent row, so the unset case and the
        // empty case are both tried.
        test::EnvGuard bus("DBUS_SESSION_BUS_ADDRESS", c.given.value_or(QByteArray()));
        if (!c.given)
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        test::EnvGuard runtime("XDG_RUNTIME_DIR", c.runtime.value_or(QString()).toUtf8());
        if (!c.runtime)
            qunsetenv("XDG_RUNTIME_DIR");
        // The function rewrites DBUS_SESSION_BUS_ADDRESS in the environment, and the test reads it
        // back.
        preventSessionBusAutolaunch();
        EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), c.expected)
            << c.given.value_or("(unset)").toStdString() << ", "
            << c.runtime.value_or("(unset)").toStdString();
    }
    ::close(listening);
}

// A player that answers nothing, served on a bus that cannot be reached: the service must report
// that it is not registered, and update is still called on it.
TEST(MprisWithoutBus, StaysQuiet) {
    struct Silent : MprisPlayer {
        void raise() override {}
        void quit() override {}
        void playPause() override {}
        void play() override {}
        void pause() override {}
        void stop() override {}
        void next() override {}
        void previous() override {}
        void seek(qint64) override {}
        void setPosition(qint64) override {}
        void openUri(const QString&) override {}
        void setVolume(double) override {}
        QString playbackStatus() const override { return "Stopped"; }
        Track track() const override { return {}; }
        qint64 positionUs() const override { return 0; }
        double volume() const override { return 1; }
        bool canGoNext() const override { return false; }
        bool canGoPrevious() const override { return false; }
        bool canPlay() const override { return false; }
        bool canPause() const override { return false; }
        bool canSeek() const override { return false; }
    } player;
    // A socket path that does not exist gives a connection that is not connected; it is named
    // "none" so that it can be closed by that name at the end.
    MprisService service(player, QDBusConnection::connectToBus("unix:path=/nonexistent", "none"));
    EXPECT_FALSE(service.isRegistered());
    service.update();
    QDBusConnection::disconnectFromBus("none");
}

} // namespace

#include "mprisbridge_test.moc"
