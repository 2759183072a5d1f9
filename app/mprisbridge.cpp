/*
 * Adapts the player to an MPRIS player: the owned MprisService calls these overrides, commands go
 * to the engine or main window, and queries read the engine, PlayerState and current playlist.
 * Engine signals push changes into the service, with milliseconds turned into the microseconds
 * MPRIS uses. Volume maps between the player's 0..255 scale and MPRIS's 0..1.
 */
#include "app/mprisbridge.h"

#include "playback/playbackengine.h"
#include "playback/playerstate.h"
#include "playlist/entry.h"
#include "playlist/filetags.h"
#include "playlist/playlisttabs.h"
#include "playlist/tracklist.h"
#include "sound/soundstream.h"
#include "ui/mainwindow.h"
#include "ui/playeractions.h"
#include "ui/traymode.h"

#include <QAction>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <climits>

namespace qor {

MprisBridge::MprisBridge(MainWindow& main, PlaybackEngine& engine, PlayerState& state,
                         PlaylistTabs& tabs, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_engine(engine)
    , m_state(state)
    , m_tabs(tabs)
    , m_service(*this, std::move(bus)) {
    // Any playback change republishes the properties through the service.
    connect(&engine, &PlaybackEngine::playbackChanged, &m_service, &MprisService::update);
    connect(&engine, &PlaybackEngine::seeked, &m_service,
            [this](int ms) { m_service.announceSeek(qint64(ms) * 1000); });
}

void MprisBridge::raise() {
    // Leaving the tray first brings the window back before it is raised.
    if (m_main.trayMode().isActive())
        m_main.trayMode().leave();
    m_main.showNormal();
    m_main.raise();
    m_main.activateWindow();
}

void MprisBridge::quit() {
    // The menu's Exit, whatever state the menu is in.
    Q_EMIT m_main.actions().exit->triggered();
}

void MprisBridge::playPause() {
    m_engine.playPause();
}

void MprisBridge::play() {
    m_engine.play();
}

void MprisBridge::pause() {
    m_engine.pause();
}

void MprisBridge::stop() {
    m_engine.stop();
}

void MprisBridge::next() {
    m_engine.PlayNextTrack();
}

void MprisBridge::previous() {
    m_engine.PlayPrevious();
}

void MprisBridge::seek(qint64 offsetUs) {
    // Microseconds become milliseconds, clamped to half of int's range before the cast; -5,000,000
    // µs shifts by -5000 ms.
    m_engine.shiftTime(int(std::clamp<qint64>(offsetUs / 1000, INT_MIN / 2, INT_MAX / 2)));
}

void MprisBridge::setPosition(qint64 positionUs) {
    // The place of the track that plays, as a controller gives it; a pause stays a pause.
    if (positionUs >= 0 && positionUs / 1000 <= INT_MAX)
        m_engine.seekTo(int(positionUs / 1000));
}

void MprisBridge::openUri(const QString& uri) {
    const QUrl url(uri);
    // A file URI opens as a track with the add-only flag off.
    if (url.isLocalFile()) {
        m_engine.OpenTrack(url.toLocalFile(), false);
        return;
    }
    TrackList* list = m_tabs.currentList();
    // Anything else must be a stream address and needs a current list, or the call does nothing.
    if (!entry::isStreamAddress(uri) || !list)
        return;
    // A station goes into the current list as Add URL puts it there, unless it is there.
    const QString station = streamEntry(uri, {});
    const QString address = entry::playedPath(station);
    const QStringList& entries = list->entries();
    // Entries are compared by played path, so a differently written line for the same address
    // counts as a match; the distance from begin is its row, or the list size when none matches.
    qsizetype row =
        std::find_if(entries.cbegin(), entries.cend(),
                     [&](const QString& line) { return entry::playedPath(line) == address; }) -
        entries.cbegin();
    if (row == entries.size()) {
        // A new station is appended, so its row is the last index.
        list->append({station});
        row = list->size() - 1;
    }
    m_engine.playEntry(m_tabs.activeIndex(), row);
}

void MprisBridge::setVolume(double volume) {
    // 0.5 gives 127.5, which qRound makes 128.
    m_main.setVolume(qRound(volume * 255));
}

QString MprisBridge::playbackStatus() const {
    // Not playing reads as Stopped before the paused flag is looked at.
    if (!m_engine.isPlaying())
        return QStringLiteral("Stopped");
    return m_engine.isPaused() ? QStringLiteral("Paused") : QStringLiteral("Playing");
}

MprisPlayer::Track MprisBridge::track() const {
    if (!m_engine.isPlaying())
        return {};
    const CurrentTrackRecord& current = m_state.CurrentTrack;
    Track track;
    track.artist = current.Artist;
    // A stream keeps its address as the URL and falls back to the station name; a file gets a file
    // URL, a title from its name without the last suffix ("a.live.mp3" gives "a.live") and a
    // length when a stream exists.
    if (current.NetStream) {
        track.url = current.FileName;
        track.title = current.Title.isEmpty() ? current.StationName : current.Title;
    } else {
        track.url = QUrl::fromLocalFile(current.FileName).toString();
        track.title = current.Title.isEmpty() ? QFileInfo(current.FileName).completeBaseName()
                                              : current.Title;
        if (const SoundStream* stream = m_engine.stream())
            track.lengthUs = qint64(stream->lengthMs()) * 1000;
    }
    return track;
}

qint64 MprisBridge::positionUs() const {
    const SoundStream* stream = m_engine.stream();
    // Streams and the no-stream case both report position 0.
    return stream && !m_state.CurrentTrack.NetStream ? qint64(stream->timeMs()) * 1000 : 0;
}

double MprisBridge::volume() const {
    // The inverse of setVolume: 255 reads as 1.0.
    return m_main.volume() / 255.0;
}

bool MprisBridge::hasEntries() const {
    const TrackList* list = m_tabs.currentList();
    // A non-empty Ochered counts as well as a non-empty current list.
    return !m_state.Ochered.isEmpty() || (list && list->size() > 0);
}

bool MprisBridge::canGoNext() const {
    return hasEntries();
}

bool MprisBridge::canGoPrevious() const {
    return hasEntries();
}

bool MprisBridge::canPlay() const {
    return m_engine.isPlaying() || hasEntries();
}

bool MprisBridge::canPause() const {
    return m_engine.isPlaying();
}

bool MprisBridge::canSeek() const {
    const SoundStream* stream = m_engine.stream();
    // Seeking needs a playing local file whose length is known and above zero.
    return m_engine.isPlaying() && !m_state.CurrentTrack.NetStream && stream &&
           stream->lengthMs() > 0;
}

} // namespace qor
