#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace qor {

// Keeps libdbus from starting a session bus of its own. Without an address in the environment
// it would fork dbus-launch from Qt's D-Bus thread whenever an X display is set, and a child
// forked from a threaded program can hang for good before it runs anything. The user's bus in
// XDG_RUNTIME_DIR is taken when there is one; otherwise the address becomes one that no
// transport accepts, so every D-Bus connection quietly stays unconnected. Call it before any
// thread starts: it changes the environment.
void preventSessionBusAutolaunch();

// What the player shows and offers to media controllers (desktop media keys, panel applets,
// playerctl). Implemented by the application; every call comes on the UI thread.
class MprisPlayer {
public:
    virtual ~MprisPlayer() = default;

    virtual void raise() = 0;
    virtual void quit() = 0;

    virtual void playPause() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    // From the current place, in microseconds; files only.
    virtual void seek(qint64 offsetUs) = 0;
    virtual void setPosition(qint64 positionUs) = 0;
    virtual void openUri(const QString& uri) = 0;
    // 0..1.
    virtual void setVolume(double volume) = 0;

    // "Playing", "Paused" or "Stopped".
    virtual QString playbackStatus() const = 0;
    // Title, artist, address and length of what plays; empty when nothing does.
    struct Track {
        QString title;
        QString artist;
        QString url;
        qint64 lengthUs = 0;
    };
    virtual Track track() const = 0;
    virtual qint64 positionUs() const = 0;
    virtual double volume() const = 0;
    virtual bool canGoNext() const = 0;
    virtual bool canGoPrevious() const = 0;
    virtual bool canPlay() const = 0;
    virtual bool canPause() const = 0;
    virtual bool canSeek() const = 0;
};

// The player on the session bus as org.mpris.MediaPlayer2.qorplayer, with MPRIS 2's root and
// Player interfaces. Changes are announced when update() finds them, as
// PropertiesChanged signals naming only what changed. Without a bus it quietly does nothing.
class MprisService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.qorplayer";

    MprisService(MprisPlayer& player, QDBusConnection bus = QDBusConnection::sessionBus(),
                 QObject* parent = nullptr);
    ~MprisService() override;

    bool isRegistered() const { return m_registered; }
    MprisPlayer& player() const { return m_player; }

    // The Player interface's properties as the bus sees them.
    QVariantMap playerProperties() const;
    QVariantMap metadata() const;
    // An id for the track that plays now, as MPRIS wants one; it changes with every track.
    QString trackId() const;

public Q_SLOTS:
    // Compares the properties with the last ones announced and announces the changes.
    void update();
    // The position jumped (a seek, not playback going on).
    void announceSeek(qint64 positionUs);

Q_SIGNALS:
    void seeked(qint64 positionUs);

private:
    MprisPlayer& m_player;
    QDBusConnection m_bus;
    bool m_registered = false;
    QVariantMap m_announced;
    QString m_lastUrl;
    quint64 m_trackNumber = 0;
};

} // namespace qor
