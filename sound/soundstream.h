#pragma once

#include "sound/soundanalyser.h"
#include "sound/sounderror.h"
#include "sound/streaminfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

namespace qor {

// One open file or network stream and its channel: what playback drives. The GStreamer stream
// is the real one; tests drive the engine through a scripted one. It lives on the UI thread.
// Volume is 0..255, pan -1 (plain stereo) or 0 (left) .. 255 (right), times in milliseconds.
class SoundStream : public QObject {
    Q_OBJECT
public:
    enum OpenState {
        Ready = 0,
        Failed = -1,
        Opening = -2,
        NetFailed = -3,
        Connecting = -4,
        Buffering = -5
    };
    static constexpr int kStereoPan = -1;

    using QObject::QObject;

    virtual bool isNetStream() const = 0;
    // Negative until the stream can play; Failed or NetFailed for good once it cannot, also
    // when a live stream drops and cannot be opened again.
    virtual int openState() const = 0;
    virtual SoundError error() const = 0;

    // Starts the sound; false (with error()) when the channel cannot play.
    virtual bool play() = 0;
    virtual void stop() = 0;
    // Started and not stopped; a paused stream is still playing.
    virtual bool isPlaying() const = 0;
    virtual void setPaused(bool paused) = 0;
    virtual bool paused() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool mute() const = 0;
    virtual void setVolume(int volume) = 0;
    virtual int volume() const = 0;
    virtual void setPan(int pan) = 0;

    // 0 while unknown, and for live streams.
    virtual int lengthMs() const = 0;
    virtual int timeMs() const = 0;
    virtual bool setTimeMs(int ms) = 0;
    // The sound has played out to its end.
    virtual bool ended() const = 0;

    virtual SoundAnalyser::Levels currentLevels() const = 0;
    // Empty (all 0) while the spectrum analyser is off.
    virtual SoundAnalyser::Spectrum spectrum() const = 0;
    virtual void setSpectrumActive(bool active) = 0;

    virtual NetStatus netStatus() const = 0;
    virtual const QList<TagField>& tagFields() const = 0;

Q_SIGNALS:
    void openStateChanged(int state);
    // A stream's artist or title changed: name is "ARTIST" or "TITLE", value as received.
    void metadata(const QString& name, const QByteArray& value);
    void endOfStream();
};

} // namespace qor
