// Network streams against a real Icecast server on 127.0.0.1, fed by a source client in the
// test; the output is a silent real-time sink.

#include "netservers.h"
#include "sound/soundlibrary.h"
#include "sound/streamtags.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Runs an encoder and returns what it wrote.
QByteArray encode(const QString& program, const QStringList& args, const QString& output) {
    // The file is read only after runTool has returned, so callers that just need the output on
    // disk, such as the WAV below, can ignore the returned bytes.
    test::runTool(program, args);
    return test::readFile(output);
}

// Shared by the station tests: the encoded tone files are made once per suite, while each test
// gets a fresh SoundLibrary whose output is the silent real-time sink set through m_sink.
class NetStreamTest : public ::testing::Test {
protected:
    // GStreamer is initialised before any SoundLibrary exists, and the WAV is synthesised first
    // because both lame and ffmpeg read it; the MP3 and Ogg bytes are kept in memory for the
    // source clients to send.
    static void SetUpTestSuite() {
        SoundLibrary::initialiseGStreamer();
        s_dir = std::make_unique<QTemporaryDir>();
        const QString wav = s_dir->filePath("tone.wav");
        encode("sox",
               {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "4", "sine", "440", "vol",
                "0.5"},
               wav);
        // Only the Ogg file carries artist and title tags; the MP3 test gets its titles from the
        // server's setTitle instead.
        s_mp3 = encode("lame", {"--quiet", "-b", "128", wav, s_dir->filePath("tone.mp3")},
                       s_dir->filePath("tone.mp3"));
        s_ogg = encode("ffmpeg",
                       {"-v", "error", "-y", "-i", wav, "-c:a", "libvorbis", "-b:a", "128k",
                        "-metadata", "artist=Ogg Artist", "-metadata", "title=Ogg Title",
                        s_dir->filePath("tone.ogg")},
                       s_dir->filePath("tone.ogg"));
    }
    // Deleting the directory removes the files on disk; s_mp3 and s_ogg keep their bytes in
    // memory.
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override {
        // Buffer and reconnect settings go in before init; ADroppedStationIsReconnected relies on
        // the reconnect setting, since a stream whose source stays gone reaches NetFailed only
        // once its tries are spent.
        m_library.setBufferProperties(16000, 50, 50);
        m_library.setReconnect(3, 200);
        ASSERT_TRUE(m_library.init(44100, 128, 10));
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QByteArray s_mp3;
    static QByteArray s_ogg;
    // Declared before m_library, so the sink variable is set before the library is built, and the
    // library is destroyed before the guard is.
    test::EnvGuard m_sink{"QOR_AUDIO_SINK", "fakesink sync=true"};
    SoundLibrary m_library;
};

std::unique_ptr<QTemporaryDir> NetStreamTest::s_dir;
QByteArray NetStreamTest::s_mp3;
QByteArray NetStreamTest::s_ogg;

// Gives the state carried by each openStateChanged emission, in the order they were emitted.
QList<int> states(const QSignalSpy& spy) {
    QList<int> result;
    for (const auto& arguments : spy)
        result.append(arguments.at(0).toInt());
    return result;
}

// Returns the value of the first tag field with that name, or an empty array when none matches, so
// a missing header fails the comparison instead of crashing the test.
QByteArray field(const SoundStream& stream, const QByteArray& name) {
    for (const TagField& f : stream.tagFields())
        if (f.name == name)
            return f.value;
    return {};
}

TEST_F(NetStreamTest, Mp3StationConnectsBuffersAndFollowsTitles) {
    test::IcecastServer server;
    ASSERT_TRUE(server.running());
    test::IcecastSource source(server, "/live.mp3", s_mp3, {});
    ASSERT_TRUE(source.connected());

    // openStream returns at once in Connecting; the spies are attached only afterwards, which is
    // why the first recorded change is Buffering.
    auto stream = m_library.openStream(server.url("/live.mp3"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->openState(), SoundStream::Connecting);
    QSignalSpy changes(stream.get(), &SoundStream::openStateChanged);
    QSignalSpy metadata(stream.get(), &SoundStream::metadata);
    // Ready comes only after buffering, and by then the response headers icy-name and
    // ice-audio-info are already in tagFields.
    QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::Ready), 10'000);
    EXPECT_EQ(states(changes).first(), SoundStream::Buffering);
    EXPECT_EQ(field(*stream, "icy-name"), "Test Radio");
    EXPECT_EQ(field(*stream, "ice-audio-info"), "samplerate=44100;channels=2;bitrate=128");
    EXPECT_EQ(stream->tagFields().first().type, TagField::Icecast);
    ASSERT_TRUE(stream->play());
    EXPECT_TRUE(stream->isPlaying());

    // The library splits "Artist - Title" at the first " - " and reports two metadata signals,
    // ARTIST before TITLE.
    ASSERT_TRUE(server.setTitle("/live.mp3", "Some Artist - Some Title"));
    QTRY_COMPARE_WITH_TIMEOUT(metadata.size(), 2, 10'000);
    EXPECT_EQ(metadata.at(0).at(0).toString(), "ARTIST");
    EXPECT_EQ(metadata.at(0).at(1).toByteArray(), "Some Artist");
    EXPECT_EQ(metadata.at(1).at(0).toString(), "TITLE");
    EXPECT_EQ(metadata.at(1).at(1).toByteArray(), "Some Title");
    const NetStatus status = stream->netStatus();
    // The flags are checked by range and by the kIcecast bit; the Ogg test expects at least
    // 0x20000 for its station, so this range tells the MP3 station from the Ogg one.
    EXPECT_GE(status.flags, 0x10000u);
    EXPECT_LT(status.flags, 0x20000u);
    EXPECT_EQ(status.flags & NetStatus::kIcecast, NetStatus::kIcecast);
    // Matches the 128 kbit/s that lame was told to encode at.
    EXPECT_EQ(status.bitRate, 128);

    // The same title again changes nothing; a new title with the same artist gives the title.
    ASSERT_TRUE(server.setTitle("/live.mp3", "Some Artist - Some Title"));
    ASSERT_TRUE(server.setTitle("/live.mp3", "Some Artist - Another Title"));
    QTRY_COMPARE_WITH_TIMEOUT(metadata.size(), 3, 10'000);
    EXPECT_EQ(metadata.at(2).at(0).toString(), "TITLE");
    EXPECT_EQ(metadata.at(2).at(1).toByteArray(), "Another Title");
    // The extra 300 ms after the count reaches 3 gives a late duplicate signal time to show up;
    // none may, because the artist did not change.
    QTest::qWait(300);
    EXPECT_EQ(metadata.size(), 3);
    // A left level above 0.3 shows audio is really flowing; the tone was made at vol 0.5.
    EXPECT_GT(stream->currentLevels().left, 0.3);
}

// Here the artist and title come from the Vorbis comments ffmpeg wrote into the file, not from
// setTitle.
TEST_F(NetStreamTest, OggStationSendsArtistAndTitle) {
    test::IcecastServer server;
    ASSERT_TRUE(server.running());
    test::IcecastSource source(server, "/live.ogg", s_ogg, {.contentType = "application/ogg"});
    ASSERT_TRUE(source.connected());
    auto stream = m_library.openStream(server.url("/live.ogg"));
    ASSERT_NE(stream, nullptr);
    QSignalSpy metadata(stream.get(), &SoundStream::metadata);
    QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::Ready), 10'000);
    ASSERT_TRUE(stream->play());
    // Only the first two signals are checked, so more may follow without failing the test.
    QTRY_VERIFY_WITH_TIMEOUT(metadata.size() >= 2, 10'000);
    EXPECT_EQ(metadata.at(0).at(1).toByteArray(), "Ogg Artist");
    EXPECT_EQ(metadata.at(1).at(1).toByteArray(), "Ogg Title");
    EXPECT_GE(stream->netStatus().flags, 0x20000u);
}

// The station serves the MP3 with its title in Windows-1251 bytes; the library must hand out
// UTF-8, which the checks below decode with fromUtf8.
TEST_F(NetStreamTest, ShoutcastStationWithWindows1251Titles) {
    // "Артист - Песня" in Windows-1251.
    test::ShoutcastStation station(s_mp3, QByteArray::fromHex("c0f0f2e8f1f2202d20cfe5f1edff"));
    // The station has no mount point, so the URL is just the root on its port.
    auto stream = m_library.openStream(QString("http://127.0.0.1:%1/").arg(station.port()));
    ASSERT_NE(stream, nullptr);
    QSignalSpy metadata(stream.get(), &SoundStream::metadata);
    QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::Ready), 10'000);
    EXPECT_EQ(field(*stream, "icy-name"), "Shout Radio");
    EXPECT_EQ(stream->tagFields().first().type, TagField::SHOUTcast);
    // Only the low 16 bits are compared, and they must equal kShoutcast exactly.
    EXPECT_EQ(stream->netStatus().flags & 0xFFFF, NetStatus::kShoutcast);
    ASSERT_TRUE(stream->play());
    QTRY_COMPARE_WITH_TIMEOUT(metadata.size(), 2, 10'000);
    EXPECT_EQ(QString::fromUtf8(metadata.at(0).at(1).toByteArray()), "Артист");
    EXPECT_EQ(QString::fromUtf8(metadata.at(1).at(1).toByteArray()), "Песня");
    QTest::qWait(1200); // the title comes again with every block, but changes nothing
    EXPECT_EQ(metadata.size(), 2);
}

TEST_F(NetStreamTest, StationsThatFail) {
    test::IcecastServer server;
    ASSERT_TRUE(server.running());
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Listening and then closing gives a local port that nothing listens on, so connecting to it
    // is refused.
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    // Set before the cases so the never-answering server's case fails after 500 ms of silence.
    m_library.setConnectTimeout(500);

    struct Case {
        const char* name;
        QString url;
        SoundError error;
    };
    // A refused connection and a silent server both give FileBad; only the server's answer for a
    // missing mount gives FileNotFound.
    const Case cases[] = {
        {"refused", QString("http://127.0.0.1:%1/live.mp3").arg(refusedPort), SoundError::FileBad},
        {"no such mount", server.url("/missing.mp3"), SoundError::FileNotFound},
        {"never answers", QString("http://127.0.0.1:%1/live.mp3").arg(silent.serverPort()),
         SoundError::FileBad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // openStream still returns a stream for an unreachable URL; the failure only shows later
        // as NetFailed.
        auto stream = m_library.openStream(c.url);
        ASSERT_NE(stream, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::NetFailed), 10'000);
        EXPECT_EQ(stream->error(), c.error);
        // play is refused on a stream that has failed.
        EXPECT_FALSE(stream->play());
    }
}

TEST_F(NetStreamTest, ADroppedStationIsReconnected) {
    test::IcecastServer server;
    ASSERT_TRUE(server.running());
    // Held in a unique_ptr so the source can be stopped and replaced while the server and the
    // stream stay up.
    auto source = std::make_unique<test::IcecastSource>(server, "/live.mp3", s_mp3,
                                                        test::IcecastSource::Options{});
    m_library.setConnectTimeout(3000); // a stall is noticed after this long
    auto stream = m_library.openStream(server.url("/live.mp3"));
    ASSERT_NE(stream, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::Ready), 10'000);
    ASSERT_TRUE(stream->play());

    // The spy starts after Ready, so it records only the states caused by the drop.
    QSignalSpy changes(stream.get(), &SoundStream::openStateChanged);
    source->stop(); // the DJ's connection drops...
    // While reconnecting, the stream goes back to Connecting yet still counts as playing.
    QTRY_VERIFY_WITH_TIMEOUT(states(changes).contains(SoundStream::Connecting), 10'000);
    EXPECT_TRUE(stream->isPlaying());
    source = std::make_unique<test::IcecastSource>(
        server, "/live.mp3", s_mp3, test::IcecastSource::Options{}); // ...and returns
    QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::Ready), 10'000);
    EXPECT_TRUE(stream->isPlaying());

    source->stop(); // gone for good: after the tries, the stream fails
    QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::NetFailed), 10'000);
    EXPECT_FALSE(stream->isPlaying());
}

TEST_F(NetStreamTest, ThroughAProxy) {
    test::IcecastServer server;
    ASSERT_TRUE(server.running());
    test::IcecastSource source(server, "/live.mp3", s_mp3, {});
    ASSERT_TRUE(source.connected());
    test::TinyProxy open;
    test::TinyProxy guarded("listener", "s3cret.pw_1");
    ASSERT_TRUE(open.running());
    ASSERT_TRUE(guarded.running());
    // Gives host:port of a proxy; the guarded cases put user:password@ in front, the form
    // parseProxy splits (see ProxyText).
    const auto at = [](const test::TinyProxy& proxy) {
        return "127.0.0.1:" + QByteArray::number(proxy.port());
    };

    struct Case {
        const char* name;
        QByteArray proxy;
        int state;
    };
    const Case cases[] = {
        {"proxy without a login", at(open), SoundStream::Ready},
        {"right login", "listener:s3cret.pw_1@" + at(guarded), SoundStream::Ready},
        {"wrong password", "listener:wrong@" + at(guarded), SoundStream::NetFailed},
        {"no login where one is asked", at(guarded), SoundStream::NetFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The proxy is set on the library before each openStream, so each case's stream goes
        // through that case's proxy; a wrong login or none ends in NetFailed.
        m_library.setProxy(c.proxy);
        auto stream = m_library.openStream(server.url("/live.mp3"));
        ASSERT_NE(stream, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), c.state, 10'000);
    }
}

TEST(StreamTags, HeadersAndTitles) {
    const streamtags::Headers icecast = {{"Server", "Icecast 2.4.4"},
                                         {"Content-Type", "audio/mpeg"},
                                         {"icy-name", "Radio"},
                                         {"ice-audio-info", "channels=2"}};
    // Only the icy- and ice- headers become fields; Server and Content-Type are dropped, leaving
    // two.
    const auto fields = streamtags::fromHttpHeaders(icecast);
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].name, "icy-name");
    EXPECT_EQ(fields[0].type, TagField::Icecast);
    // In these cases a Server header naming Icecast gives kIcecast, icy- headers without it give
    // kShoutcast, and plain HTTP headers give kHttp.
    EXPECT_EQ(streamtags::protocolFlag(icecast), NetStatus::kIcecast);
    EXPECT_EQ(streamtags::protocolFlag({{"icy-name", "R"}, {"icy-br", "128"}}),
              NetStatus::kShoutcast);
    // Header names match regardless of case: ICY-BR still yields a SHOUTcast field.
    EXPECT_EQ(streamtags::fromHttpHeaders({{"ICY-BR", "128"}})[0].type, TagField::SHOUTcast);
    EXPECT_EQ(streamtags::protocolFlag({{"Content-Type", "audio/mpeg"}}), NetStatus::kHttp);

    struct Case {
        const char* title;
        const char* artist;
        const char* song;
    };
    // The split happens at the first " - " only; a dash with no spaces around it does not split,
    // and a title with no separator leaves the artist empty.
    const Case cases[] = {
        {"Artist - Song", "Artist", "Song"},
        {"Artist - Song - Remix", "Artist", "Song - Remix"},
        {"Just a title", "", "Just a title"},
        {"A-B", "", "A-B"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const auto split = streamtags::splitStreamTitle(c.title);
        EXPECT_EQ(split.artist, c.artist) << c.title;
        EXPECT_EQ(split.title, c.song) << c.title;
    }
}

TEST(StreamTags, ProxyText) {
    struct Case {
        const char* text;
        const char* address;
        const char* user;
        const char* password;
    };
    // The last @ separates the login from the address and the first : separates user from
    // password, so the password may itself contain : and @.
    const Case cases[] = {
        {"proxy:3128", "proxy:3128", "", ""},
        {"me:pw@proxy:3128", "proxy:3128", "me", "pw"},
        {"me:p:w@x@proxy:3128", "proxy:3128", "me", "p:w@x"},
        {"me@proxy:3128", "proxy:3128", "me", ""},
    };
    for (const auto& c : cases) {
        const auto proxy = streamtags::parseProxy(c.text);
        EXPECT_EQ(proxy.address, c.address) << c.text;
        EXPECT_EQ(proxy.user, c.user) << c.text;
        EXPECT_EQ(proxy.password, c.password) << c.text;
    }
}

} // namespace
