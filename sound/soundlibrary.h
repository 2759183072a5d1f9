#pragma once

#include "sound/gstsoundstream.h"
#include "sound/sounderror.h"
#include "sound/streamfactory.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qor {

// The program's sound system on GStreamer. Configure the output (type, device, mixer), then
// init with a mixing rate; close and init again to change any of them. Streams opened here take
// the output, the network settings and the analyser switch as they are at that moment. Every
// failing call leaves its code for lastError().
class SoundLibrary final : public StreamFactory {
public:
    // The oldest GStreamer the program is built and tested for.
    static constexpr int kMinimumMajor = 1;
    static constexpr int kMinimumMinor = 20;

    // Sets up GStreamer once per process. Call before anything else of this class.
    static void initialiseGStreamer();
    // The start-up message for a GStreamer older than the program needs, or nothing.
    static std::optional<QString> versionMismatch();
    static std::optional<QString> versionMismatch(int major, int minor);
    static QString versionMismatchCaption() { return QStringLiteral("Version mismatch"); }

    bool setOutput(int type);
    int output() const { return m_outputType; }
    bool setDriver(int device);
    int driver() const { return m_device; }
    bool setMixer(int mixer);
    int mixer() const { return m_mixer; }
    // The devices of the current output type, in device-number order. Each call asks the
    // system afresh, so take the list once.
    QStringList driverNames() const;

    // Checks that the configured output opens. False with SoundError::Init when it does not.
    bool init(int mixRate, int maxChannels, int flags);
    void close();
    bool initialised() const { return m_initialised; }
    int mixRate() const { return m_mixRate; }

    SoundError lastError() const { return m_error; }
    QString lastErrorText() const override { return soundErrorText(m_error); }

    // Null when the stream cannot even start to open (see lastError()); a stream that fails
    // later reports it itself.
    std::unique_ptr<SoundStream> openStream(const QString& fileOrUrl) override;

    // "[user:password@]host:port" as the settings make it; empty for no proxy.
    void setProxy(const QByteArray& proxy) override { m_stream.proxy = proxy; }
    void setBufferProperties(int size, int preBuffer, int reBuffer) override;
    // How long a network stream may take to get ready, and how a dropped one is reopened.
    void setConnectTimeout(int ms) { m_stream.connectTimeoutMs = ms; }
    void setReconnect(int tries, int firstDelayMs) {
        m_stream.reconnectTries = tries;
        m_stream.reconnectDelayMs = firstDelayMs;
    }
    void setSpectrumActive(bool active) override { m_stream.spectrumActive = active; }
    bool spectrumActive() const { return m_stream.spectrumActive; }

private:
    bool fail(SoundError error);

    int m_outputType = 0;
    int m_device = 0;
    int m_mixer = 0;
    int m_mixRate = 44100;
    bool m_initialised = false;
    SoundError m_error = SoundError::None;
    StreamSettings m_stream;
};

} // namespace qor
