#pragma once

// A scripted stand-in for the sound library: streams that open, connect, fail, drop and end
// when the test says so, so that playback's rules run in milliseconds.
#include "sound/streamfactory.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

namespace qor::test {

class FakeSound;

class FakeStream final : public SoundStream {
    Q_OBJECT
public:
    FakeStream(const QString& path, bool net, FakeSound& sound);
    ~FakeStream() override;

    const QString path;

    // The script.
    void becomeReady();
    void failOpening();
    // A live stream that cannot be reached again after its reconnect tries.
    void dropForGood();
    // A live stream that is reconnecting: back to connecting.
    void startReconnecting();
    void reachEnd();
    void setTime(int ms) { m_timeMs = ms; }
    // 0: the length is not known (yet).
    void setLength(int ms) { m_lengthMs = ms; }
    void sendTitle(const QByteArray& artist, const QByteArray& title);

    bool isNetStream() const override { return m_net; }
    int openState() const override { return m_openState; }
    SoundError error() const override { return m_error; }
    bool play() override;
    void stop() override { m_started = false; }
    bool isPlaying() const override {
        return m_started && !m_ended && m_openState != Failed && m_openState != NetFailed;
    }
    void setPaused(bool paused) override { m_paused = paused; }
    bool paused() const override { return m_paused; }
    void setMute(bool mute) override { m_mute = mute; }
    bool mute() const override { return m_mute; }
    void setVolume(int volume) override;
    int volume() const override { return m_volume; }
    void setPan(int) override {}
    int lengthMs() const override { return m_net ? 0 : m_lengthMs; }
    int timeMs() const override { return m_timeMs; }
    bool setTimeMs(int ms) override;
    bool ended() const override { return m_ended; }
    SoundAnalyser::Levels currentLevels() const override { return {0.5f, 0.5f}; }
    SoundAnalyser::Spectrum spectrum() const override { return {}; }
    void setSpectrumActive(bool) override {}
    NetStatus netStatus() const override { return {}; }
    const QList<TagField>& tagFields() const override { return m_fields; }

    // The lowest volume the stream was set to after it was first heard.
    int lowestVolume = 255;

private:
    void setOpenState(int state);

    FakeSound& m_sound;
    bool m_net;
    int m_openState = Opening;
    SoundError m_error = SoundError::None;
    bool m_started = false;
    bool m_paused = false;
    bool m_mute = false;
    bool m_ended = false;
    int m_volume = 255;
    int m_timeMs = 0;
    int m_lengthMs = 10'000;
    QList<TagField> m_fields;
};

class FakeSound final : public StreamFactory {
public:
    // Files open at once (a file whose name holds "broken" fails); addresses connect until the
    // script says otherwise. onNextOpen runs once, for the next stream opened.
    std::unique_ptr<SoundStream> openStream(const QString& fileOrUrl) override;
    QString lastErrorText() const override { return QStringLiteral("fake error"); }
    void setProxy(const QByteArray&) override {}
    void setBufferProperties(int, int, int) override {}
    void setSpectrumActive(bool) override {}

    // The streams alive now, oldest first, and the one opened last (null once closed).
    QList<FakeStream*> alive;
    QPointer<FakeStream> last;
    int openedCount = 0;
    // Each closed stream's lowestVolume, in the order they closed.
    QList<int> closedLowestVolumes;
    std::function<void(FakeStream&)> onNextOpen;
};

} // namespace qor::test
