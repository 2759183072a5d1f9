#pragma once

#include "sound/soundstream.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <mutex>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstStructure GstStructure;

namespace qor {

// How a stream is to be opened and played; taken from the library when the stream opens.
struct StreamSettings {
    int outputType = 0;
    int device = 0;
    int mixRate = 44100;
    QByteArray proxy; // "[user:password@]host:port", empty for none
    int bufferSize = 64000;
    int preBuffer = 95;
    int reBuffer = 95;
    bool spectrumActive = false;
    // A network stream that is not ready by then has failed.
    int connectTimeoutMs = 15000;
    // A live stream that drops is opened again this often, after 1, 2, 4, ... times the delay.
    int reconnectTries = 3;
    int reconnectDelayMs = 1000;
};

// A stream on a GStreamer playbin. GStreamer's messages reach it on the UI thread.
class GstSoundStream final : public SoundStream {
    Q_OBJECT
public:
    // A local file or an http(s) address. Never null: a stream that cannot open reports it
    // through openState() and error().
    static std::unique_ptr<GstSoundStream> open(const QString& fileOrUrl,
                                                const StreamSettings& settings);
    ~GstSoundStream() override;

    bool isNetStream() const override { return m_net; }
    int openState() const override { return m_openState; }
    SoundError error() const override { return m_error; }

    bool play() override;
    void stop() override;
    bool isPlaying() const override;
    void setPaused(bool paused) override;
    bool paused() const override { return m_paused; }
    void setMute(bool mute) override;
    bool mute() const override { return m_mute; }
    void setVolume(int volume) override;
    int volume() const override { return m_volume; }
    void setPan(int pan) override;

    int lengthMs() const override;
    int timeMs() const override;
    bool setTimeMs(int ms) override;
    bool ended() const override { return m_ended; }

    SoundAnalyser::Levels currentLevels() const override;
    SoundAnalyser::Spectrum spectrum() const override;
    void setSpectrumActive(bool active) override { m_spectrumActive = active; }

    NetStatus netStatus() const override { return m_netStatus; }
    const QList<TagField>& tagFields() const override { return m_tagFields; }

private:
    friend struct GstSoundStreamBus;
    GstSoundStream(const QString& fileOrUrl, const StreamSettings& settings);
    bool build(const QString& fileOrUrl);
    void handleMessage(GstMessage* message);
    void setOpenState(int state);
    void fail(SoundError error);
    std::int64_t runningTimeNow() const;

    // Network streams.
    void handleHttpHeaders(const GstStructure* headers);
    void handleTags(GstMessage* message);
    void handleBuffering(int percent);
    void handleDrop(SoundError error);
    void becomeReadyIfSettled();
    void connectAgain();
    void reconnect();
    void setText(const QByteArray& name, QByteArray& current, const QByteArray& value);

    StreamSettings m_settings;
    bool m_net = false;
    GstElement* m_pipeline = nullptr;
    GstElement* m_sinkBin = nullptr;  // owned by the pipeline
    GstElement* m_panorama = nullptr; // owned by the sink bin
    GstElement* m_output = nullptr;   // owned by the sink bin: asked for the position
    std::mutex m_queueMutex;
    GstElement* m_queue = nullptr; // the network buffer; a reference of ours
    std::shared_ptr<SoundAnalyser> m_analyser = std::make_shared<SoundAnalyser>();
    int m_openState = Opening;
    SoundError m_error = SoundError::None;
    bool m_errorIsGeneric = false;
    bool m_started = false;
    bool m_paused = false;
    bool m_mute = false;
    bool m_ended = false;
    // A seek takes a moment; until the pipeline has settled at the new place, the position is
    // the place asked for (the old one would make the bar jump back, or be saved at exit).
    int m_seekTargetMs = -1;
    QElapsedTimer m_seekClock;
    bool m_spectrumActive = false;
    // The output's clock and position, read under the sound server's lock and through the
    // whole pipeline: a frame of the display asks several times, and the first answer holds
    // for the rest of it (kReadingHoldsUs). at is g_get_monotonic_time's, -1 when none holds.
    struct Reading {
        std::int64_t at = -1;
        std::int64_t value = 0;
    };
    static constexpr std::int64_t kReadingHoldsUs = 5000;
    mutable Reading m_clockReading;
    mutable Reading m_positionReading;
    void forgetReadings() const;
    int m_volume = 255;
    NetStatus m_netStatus;
    QList<TagField> m_tagFields;

    bool m_prerolled = false;
    bool m_buffering = false;
    bool m_everReady = false;
    int m_reconnects = 0;
    int m_headerBitRate = 0;
    QTimer m_watchdog;       // a station that is not ready (again) in time fails or reconnects
    QTimer m_reconnectTimer; // the pause before the next attempt, doubled each time
    QByteArray m_artist;
    QByteArray m_title;
};

} // namespace qor
