/*
 * Publishes an MprisPlayer on D-Bus under MPRIS 2. Two adaptors, one for each interface, are
 * children of MprisService and send every call and property read to the player through it. The
 * service registers its object and name only on a connected bus. It keeps the last announced
 * Player properties in m_announced, so update() can send a PropertiesChanged signal with just the
 * differences. update() also counts url changes, which gives trackId() a new path for each track,
 * and preventSessionBusAutolaunch sets the bus address in the environment.
 */
#include "platform/mpris.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUrl>
#include <cctype>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qor {

namespace {

// The object path MPRIS fixes for a player; both registration and the PropertiesChanged signal use
// it.
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
// The interface named in every PropertiesChanged signal; the root interface's properties are
// constants and are never announced.
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// org.mpris.MediaPlayer2: who the player is and what it opens.
class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    // With the service as parent, QtDBus exports this interface when the service object is
    // registered, and the service deletes the adaptor.
    explicit RootAdaptor(MprisService* service)
        : QDBusAbstractAdaptor(service)
        , m_service(service) {}

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("QOR Player"); }
    QString desktopEntry() const { return QStringLiteral("qor-player"); }
    QStringList supportedUriSchemes() const { return {u"file"_s, u"http"_s, u"https"_s}; }
    QStringList supportedMimeTypes() const {
        return {u"audio/mpeg"_s, u"audio/x-wav"_s,        u"audio/wav"_s,  u"audio/x-ms-wma"_s,
                u"audio/ogg"_s,  u"audio/x-vorbis+ogg"_s, u"audio/midi"_s, u"audio/x-midi"_s};
    }

public Q_SLOTS:
    void Raise() { m_service->player().raise(); }
    void Quit() { m_service->player().quit(); }

private:
    MprisService* m_service;
};

// org.mpris.MediaPlayer2.Player: the transport, what plays, where and how loud.
class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit PlayerAdaptor(MprisService* service)
        : QDBusAbstractAdaptor(service)
        , m_service(service) {}

    QString playbackStatus() const { return player().playbackStatus(); }
    // Rate, MinimumRate and MaximumRate all read this, so controllers see a fixed speed of 1.0,
    // and setRate drops any write.
    double rate() const { return 1.0; }
    void setRate(double) {} // one speed only
    QVariantMap metadata() const { return m_service->metadata(); }
    double volume() const { return player().volume(); }
    // Controllers may write values outside 0..1; clamping keeps the player's range, so 1.5 becomes
    // 1.0 and -0.2 becomes 0.
    void setVolume(double volume) { player().setVolume(std::clamp(volume, 0.0, 1.0)); }
    qlonglong position() const { return player().positionUs(); }
    bool canGoNext() const { return player().canGoNext(); }
    bool canGoPrevious() const { return player().canGoPrevious(); }
    bool canPlay() const { return player().canPlay(); }
    bool canPause() const { return player().canPause(); }
    bool canSeek() const { return player().canSeek(); }
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next() { player().next(); }
    void Previous() { player().previous(); }
    void Pause() { player().pause(); }
    void PlayPause() { player().playPause(); }
    void Stop() { player().stop(); }
    void Play() { player().play(); }
    // Dropped without an error when canSeek() is false.
    void Seek(qlonglong offset) {
        if (player().canSeek())
            player().seek(offset);
    }
    // Ignored for a track that is no longer the one playing, or a place outside it.
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
        // The id is compared as a path string, so a controller holding the id of an earlier track
        // is ignored; with lengthUs 0 only position 0 passes, and position equal to lengthUs is
        // accepted.
        if (trackId.path() != m_service->trackId() || !player().canSeek() || position < 0 ||
            position > player().track().lengthUs)
            return;
        player().setPosition(position);
    }
    void OpenUri(const QString& uri) { player().openUri(uri); }

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    // Both adaptors reach the one player through the service.
    MprisPlayer& player() const { return m_service->player(); }

    MprisService* m_service;
};

// A value of a D-Bus address, with every byte outside the always-allowed ones as %XX.
QByteArray escapedAddressValue(const QByteArray& value) {
    QByteArray escaped;
    for (const char c : value) {
        // The cast avoids calling isalnum with a negative char, and bytes above 0x7F, such as 0xC3
        // in a UTF-8 path, are escaped as %c3.
        if (std::isalnum(static_cast<unsigned char>(c)) || QByteArrayLiteral("-_/.\\*").contains(c))
            escaped += c;
        else
            escaped +=
                '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    }
    return escaped;
}

} // namespace

// An address already in the environment, whatever it is, is left as it is.
void preventSessionBusAutolaunch() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // Where systemd and dbus-daemon put a user's bus; libdbus looks there too, but falls back
    // to launching one when it does not like what it finds.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray socket = runtime + "/bus";
    struct stat info {};
    // A missing path, a file that is not a socket, or a socket owned by another user all fall
    // through to the disabled address.
    if (!runtime.isEmpty() && ::stat(socket.constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
        info.st_uid == ::getuid()) {
        // The path is escaped because XDG_RUNTIME_DIR may hold characters such as ',' or '=' that
        // the address syntax reserves.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + escapedAddressValue(socket));
        return;
    }
    // No transport is called "disabled": connecting fails at once, without a fork.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

MprisService::MprisService(MprisPlayer& player, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_player(player)
    , m_bus(std::move(bus)) {
    // The adaptors must exist before registerObject so their interfaces are exported with the
    // object.
    new RootAdaptor(this);
    auto* playerAdaptor = new PlayerAdaptor(this);
    // The adaptor's Seeked goes out on the bus, so announceSeek reaches controllers through this
    // connection.
    connect(this, &MprisService::seeked, playerAdaptor, &PlayerAdaptor::Seeked);
    // Unconnected, m_registered stays false: update() then only counts tracks, and the destructor
    // does nothing.
    if (!m_bus.isConnected())
        return;
    // The && skips the name when registering the object fails.
    m_registered = m_bus.registerObject(kObjectPath, this) &&
                   m_bus.registerService(QLatin1StringView(kServiceName));
    // A baseline, so the first update() announces only what changed after construction.
    m_announced = playerProperties();
}

MprisService::~MprisService() {
    if (!m_registered)
        return;
    m_bus.unregisterService(QLatin1StringView(kServiceName));
    m_bus.unregisterObject(kObjectPath);
}

QString MprisService::trackId() const {
    // m_trackNumber starts at 0, and the first non-empty url seen by update() makes it 1, so that
    // track's id is /org/qorplayer/track/1.
    return QStringLiteral("/org/qorplayer/track/") + QString::number(m_trackNumber);
}

QVariantMap MprisService::metadata() const {
    const MprisPlayer::Track track = m_player.track();
    QVariantMap metadata;
    // Without a url nothing plays: the map is empty and has no trackid. Empty title and artist,
    // and a length of 0 or less, are left out.
    if (!track.url.isEmpty()) {
        metadata.insert(u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(trackId())));
        metadata.insert(u"xesam:url"_s, track.url);
        if (!track.title.isEmpty())
            metadata.insert(u"xesam:title"_s, track.title);
        if (!track.artist.isEmpty())
            metadata.insert(u"xesam:artist"_s, QStringList{track.artist});
        if (track.lengthUs > 0)
            metadata.insert(u"mpris:length"_s, track.lengthUs);
    }
    return metadata;
}

QVariantMap MprisService::playerProperties() const {
    // Position is left out: it changes all the time, and controllers follow jumps through Seeked.
    return {
        {u"PlaybackStatus"_s, m_player.playbackStatus()},
        {u"Metadata"_s, metadata()},
        {u"Volume"_s, m_player.volume()},
        {u"CanGoNext"_s, m_player.canGoNext()},
        {u"CanGoPrevious"_s, m_player.canGoPrevious()},
        {u"CanPlay"_s, m_player.canPlay()},
        {u"CanPause"_s, m_player.canPause()},
        {u"CanSeek"_s, m_player.canSeek()},
    };
}

void MprisService::update() {
    // Any change counts, even from a url to an empty one, so A, then nothing, then A again gives
    // three numbers.
    if (const QString url = m_player.track().url; url != m_lastUrl) {
        m_lastUrl = url;
        ++m_trackNumber;
    }
    // The counting comes first so trackId() stays right even when nothing is announced.
    if (!m_registered)
        return;
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    // Stored before the empty check, so m_announced always mirrors the latest read.
    m_announced = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed values and an empty list of invalidated names,
    // since every changed value is sent in full.
    signal << kPlayerInterface << changed << QStringList();
    m_bus.send(signal);
}

void MprisService::announceSeek(qint64 positionUs) {
    Q_EMIT seeked(positionUs);
}

} // namespace qor

#include "mpris.moc"
