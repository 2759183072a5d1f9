#pragma once

#include "sound/soundstream.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace qor {

// Where playback gets its streams from, and the settings they open with: the sound library, or
// a scripted stand-in in tests.
class StreamFactory {
public:
    virtual ~StreamFactory() = default;

    // Null when the stream cannot even start to open (see lastErrorText()); a stream that
    // fails later reports it itself.
    virtual std::unique_ptr<SoundStream> openStream(const QString& fileOrUrl) = 0;
    virtual QString lastErrorText() const = 0;

    // "[user:password@]host:port" as the settings make it; empty for no proxy.
    virtual void setProxy(const QByteArray& proxy) = 0;
    virtual void setBufferProperties(int size, int preBuffer, int reBuffer) = 0;
    // For the streams opened from now on.
    virtual void setSpectrumActive(bool active) = 0;
};

} // namespace qor
