/*
 * Drives one sound stream at a time through opening, playing, pausing, seeking, volume fades and
 * stopping, and reports each change to views it is given. Any view that is not given is replaced
 * by a silent view that discards every call. Texts pass through a ShownTexts layer that remembers
 * the last ones, so holdTrack can capture a track with what it showed and resumeTrack can restore
 * both. A generation counter, raised by supersede, lets the long waits (opening a stream, fading
 * out) run nested event loops and notice when a newer command has taken over. One timer drives
 * position, levels, visualisation, length learning and stream titles each frame, and default_state
 * returns everything to idle.
 */
#include "playback/playbackengine.h"

#include "core/config.h"
#include "core/language.h"
#include "core/textcodec.h"
#include "core/version.h"
#include "playback/playbackview.h"
#include "playback/proxysettings.h"
#include "playback/readtags.h"
#include "playlist/entry.h"
#include "playlist/playlisttabs.h"
#include "sound/streamfactory.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <utility>

namespace qor {

namespace {

// Until the main window is there, in headless runs, and for the parts a test leaves out.
class SilentView final : public TrackTextsView,
                         public TransportView,
                         public PositionView,
                         public PlaybackDialogs {
public:
    void setRunningString(const QString&) override {}
    void setApplicationTitle(const QString&) override {}
    void setTrayHint(const QString&) override {}
    void setTrayLine(const QString&) override {}
    void showTrayBalloon(const QString&, const QString&) override {}
    void sendToDisplay(const QString&) override {}
    void startDisplayDelay() override {}
    void setTaskbarScrolling(bool) override {}
    void showIndicators(const CurrentTrackRecord&, bool) override {}

    void showPlaying() override {}
    void showPaused(bool) override {}
    void showStopped() override {}
    void showPauseButton(bool) override {}
    void setPlayPauseCaption(const QString&) override {}
    void setTaskbarState(Taskbar) override {}
    void setVolumeHint(const QString&) override {}
    void setMuteButton(bool) override {}
    void redrawLists() override {}
    void selectEntry(TrackList*, qsizetype) override {}

    void setPositionEnabled(bool) override {}
    void setPositionMaximum(int) override {}
    void setPosition(int) override {}
    void setLevels(int, int) override {}
    void resetDisplays() override {}
    void showStreamConnecting(bool) override {}
    void setVisualisationActive(bool) override {}
    void drawVisualisation() override {}
    void clearTrayTime() override {}

    void showError(const QString&, const QString&) override {}
    // Answers yes, so with no dialog shown the track goes on playing.
    bool askContinuePlaying(const QString&) override { return true; }
};

// One shared instance stands in for every view slot that is unset; it has no fields, so the engine
// and ShownTexts can all point at it.
SilentView g_silentView;

constexpr int kTickMs = 50;
// The tick while no window shows the position, the levels or the visualisation: the end of a
// track comes with its own message, and what is still seen (the taskbar's percentage) moves
// in steps of a percent.
constexpr int kUnseenTickMs = 1000;
// How long a temporary running string (volume, mute) stays before restoreTitle puts the track's
// title back.
constexpr int kMessageMs = 1600;

// The running string and tray line used when nothing plays and default_state gets no message of
// its own.
QString idleText() {
    return QStringLiteral("QOR :: ") + QLatin1StringView(kBuildText);
}

} // namespace

// Passes the texts on and keeps the last of each, so that a track that is held and resumed
// shows what it showed before, its stream titles included.
class PlaybackEngine::ShownTexts final : public TrackTextsView {
public:
    // Keeps a pointer only: the target must outlive this object or be replaced through setTarget.
    explicit ShownTexts(TrackTextsView& target)
        : m_target(&target) {}
    void setTarget(TrackTextsView& target) { m_target = &target; }

    void setRunningString(const QString& text) override {
        runningString = text;
        m_target->setRunningString(text);
    }
    void setApplicationTitle(const QString& text) override {
        applicationTitle = text;
        m_target->setApplicationTitle(text);
    }
    void setTrayHint(const QString& text) override {
        trayHint = text;
        m_target->setTrayHint(text);
    }
    void setTrayLine(const QString& text) override {
        trayLine = text;
        m_target->setTrayLine(text);
    }
    // Balloons, display sends and indicators are one-off events, so they are forwarded without
    // being remembered.
    void showTrayBalloon(const QString& title, const QString& text) override {
        m_target->showTrayBalloon(title, text);
    }
    void sendToDisplay(const QString& text) override { m_target->sendToDisplay(text); }
    void startDisplayDelay() override { m_target->startDisplayDelay(); }
    void setTaskbarScrolling(bool on) override {
        taskbarScrolling = on;
        m_target->setTaskbarScrolling(on);
    }
    void showIndicators(const CurrentTrackRecord& track, bool withDetails) override {
        m_target->showIndicators(track, withDetails);
    }

    // Read by holdTrack, which copies them into the held track so resumeTrack can show them again.
    QString runningString;
    QString applicationTitle;
    QString trayHint;
    QString trayLine;
    bool taskbarScrolling = false;

private:
    TrackTextsView* m_target;
};

// m_texts points at the ShownTexts layer, so every text call is recorded on its way out; the other
// view slots start on the silent view until setViews gives real ones.
PlaybackEngine::PlaybackEngine(StreamFactory& sound, PlayerState& state, PlaylistTabs& tabs,
                               QObject* parent)
    : QObject(parent)
    , m_sound(sound)
    , m_state(state)
    , m_tabs(tabs)
    , m_shownTexts(std::make_unique<ShownTexts>(g_silentView))
    , m_texts(m_shownTexts.get())
    , m_transport(&g_silentView)
    , m_position(&g_silentView)
    , m_dialogs(&g_silentView) {
    // Children, so that a test can see which of them run.
    for (QTimer* timer : {&m_titleRestoreTimer, &m_fadeInTimer, &m_streamWatchTimer})
        timer->setParent(this);
    // Object names let a test find each child timer and check whether it runs.
    m_titleRestoreTimer.setObjectName(QStringLiteral("message"));
    m_fadeInTimer.setObjectName(QStringLiteral("fade-in"));
    m_streamWatchTimer.setObjectName(QStringLiteral("tick"));
    // Only the title restore is single-shot; the fade-in interval is set by startFadeIn and
    // fadeInStep, and the tick interval changes with setDisplayShown.
    m_titleRestoreTimer.setSingleShot(true);
    m_titleRestoreTimer.setInterval(kMessageMs);
    m_streamWatchTimer.setInterval(kTickMs);
    connect(&m_titleRestoreTimer, &QTimer::timeout, this, &PlaybackEngine::restoreTitle);
    connect(&m_fadeInTimer, &QTimer::timeout, this, &PlaybackEngine::fadeInStep);
    connect(&m_streamWatchTimer, &QTimer::timeout, this, &PlaybackEngine::tick);
}

PlaybackEngine::~PlaybackEngine() = default;

// A null slot falls back to the silent view. Texts retarget ShownTexts instead of replacing
// m_texts, so the remembered texts survive a change of window.
void PlaybackEngine::setViews(const PlaybackViews& views) {
    m_shownTexts->setTarget(views.texts ? *views.texts : g_silentView);
    m_transport = views.transport ? views.transport : &g_silentView;
    m_position = views.position ? views.position : &g_silentView;
    m_dialogs = views.dialogs ? views.dialogs : &g_silentView;
}

bool PlaybackEngine::isPlaying() const {
    return m_stream && m_stream->isPlaying();
}

bool PlaybackEngine::isPaused() const {
    return m_stream && m_stream->paused();
}

// The list behind the tab index m_state.PlsCur.
TrackList* PlaybackEngine::playingList() const {
    return m_tabs.list(m_state.PlsCur);
}

// Every nested wait saves the generation and compares it after its loop; the signal quits those
// loops at once, so they see the change immediately.
void PlaybackEngine::supersede() {
    ++m_generation;
    Q_EMIT superseding();
}

// Clearing m_started keeps tick from reporting a failure for a stream that is no longer playing;
// resetting the pointer destroys the stream.
void PlaybackEngine::closeStream() {
    m_started = false;
    m_fadeInTimer.stop();
    m_stream.reset();
}

bool PlaybackEngine::PlayTrack(const QString& fileOrEntry) {
    // Both one-shot flags are cleared first, so they apply to this call only, on every exit path.
    const bool resuming = std::exchange(m_resumeNext, false);
    const bool silent = std::exchange(m_startSilent, false);
    // After the close a wait would never end: the event loop has been told to quit.
    if (m_closing)
        return false;
    supersede();
    ++m_opening;
    // m_opening counts PlayTrack calls still in progress (they can nest through the event loops
    // below); stop and holdTrack read it to see that something is opening even before a stream
    // exists. The guard lowers it on every return.
    const auto opened = qScopeGuard([this] { --m_opening; });
    const quint64 generation = m_generation;
    CurrentTrackRecord& track = m_state.CurrentTrack;
    QString path = fileOrEntry;
    // A playlist entry line contains the separator: the whole line is kept as PLString and its
    // filename field becomes the path. A bare path leaves PLString as it was.
    if (fileOrEntry.contains(entry::kSeparator)) {
        track.PLString = fileOrEntry;
        path = entry::GetTrackInfo(fileOrEntry, u"filename");
    }
    track.FileName = path;
    m_transport->redrawLists();
    m_transport->showPaused(true);
    track.NetStream = entry::isStreamAddress(path);
    if (track.NetStream) {
        m_transport->setTaskbarState(TransportView::Taskbar::NoProgress);
    } else {
        m_transport->setTaskbarState(TransportView::Taskbar::Normal);
        // Files start the tick at once; a stream gets it only when it is ready.
        if (!m_streamWatchTimer.isActive()) {
            m_position->setVisualisationActive(true);
            m_streamWatchTimer.start();
        }
    }
    // The old stream is closed before the new one is opened, so only one is ever held.
    closeStream();
    m_positionMaximum = 0;
    m_netReady = false;
    if (m_state.Ochered.isEmpty() && m_state.LastTrack)
        m_state.LastTrack = false;

    if (track.NetStream) {
        // A connecting stream has no position, levels or picture to show, so the tick and the
        // position bar are off until it is ready.
        m_streamWatchTimer.stop();
        m_position->setVisualisationActive(false);
        m_texts->setTaskbarScrolling(false);
        m_position->setPositionEnabled(false);
        m_position->showStreamConnecting(true);
        m_position->setLevels(0, 0);
        m_sound.setProxy(proxyFromSettings());
        if (generation != m_generation)
            return false; // the keyring's answer was awaited
        const IniFile settings = config();
        // Unset settings give a buffer of 64000 with 95 for both pre-buffer and re-buffer.
        m_sound.setBufferProperties(settings.readInteger(setting::NetStream::BufferSize, 64000),
                                    settings.readInteger(setting::NetStream::PreBuffer, 95),
                                    settings.readInteger(setting::NetStream::ReBuffer, 95));
    } else {
        m_position->setPositionEnabled(true);
    }

    // A null result means the factory could not open the path; its lastErrorText is then the
    // message shown below.
    m_stream = m_sound.openStream(path);
    if (m_stream) {
        // While no window shows the position the tick is slow: the end is acted on when it
        // comes, not up to a second later. Queued: the tick may close the stream that tells.
        connect(
            m_stream.get(), &SoundStream::endOfStream, this,
            [this] {
                // With a window shown, the 50 ms tick catches the end itself; only the slow unseen
                // tick needs this nudge.
                if (!m_displayShown && m_streamWatchTimer.isActive())
                    tick();
            },
            Qt::QueuedConnection);
    }
    QString openError = m_stream ? QString() : m_sound.lastErrorText();
    if (m_stream) {
        // Superseded means a newer command owns the engine, so nothing here is reported or reset.
        switch (waitForOpen(generation)) {
        case OpenResult::Superseded:
            return false;
        case OpenResult::Failed:
            // A failed stream ends with the stream error in the running string and no dialog; a
            // failed file falls through to the opening-error dialog with the stream's own error
            // text.
            if (track.NetStream) {
                default_state(uiText(texts::Main::AudioStreamError), true);
                return false;
            }
            openError = soundErrorText(m_stream->error());
            closeStream();
            break;
        case OpenResult::Ready:
            // Only on Ready does a stream get its metadata handler and the tick.
            if (track.NetStream) {
                m_texts->setRunningString(uiText(texts::NetStream::Ready));
                m_position->showStreamConnecting(false);
                connect(m_stream.get(), &SoundStream::metadata, this,
                        &PlaybackEngine::handleMetadata);
                m_position->setVisualisationActive(true);
                m_streamWatchTimer.start();
            }
            break;
        }
    }
    if (!m_stream) {
        default_state({}, true);
        m_dialogs->showError(uiText(texts::Main::OpeningError), openError);
        return false;
    }
    if (!m_stream->play()) {
        const QString error = soundErrorText(m_stream->error());
        default_state({}, true);
        m_dialogs->showError(uiText(texts::Main::PlayingError), error);
        return false;
    }
    m_started = true;
    m_stream->setPan(SoundStream::kStereoPan);
    // The volume starts at 0 instead of m_volume when the track is to stay paused or when it
    // resumes with fading on.
    m_stream->setVolume(silent || (resuming && fadesAtAll()) ? 0 : m_volume);
    m_followPosition = true;
    m_transport->showPlaying();
    return true;
}

// Captures what is needed to restart the current track later, then closes it. The generation
// recorded at the end lets resumeTrack refuse if any other command has run since.
PlaybackEngine::HeldTrack PlaybackEngine::holdTrack() {
    HeldTrack held;
    m_followPosition = false;
    m_streamWatchTimer.stop();
    m_position->setVisualisationActive(false);
    if (isPlaying()) {
        held.playing = true;
        held.paused = isPaused();
        held.muted = m_stream->mute();
        held.record = m_state.CurrentTrack;
        // A stream has no position to return to, so its time is held as 0.
        held.timeMs = held.record.NetStream ? 0 : m_stream->timeMs();
        held.runningString = m_shownTexts->runningString;
        held.applicationTitle = m_shownTexts->applicationTitle;
        held.trayHint = m_shownTexts->trayHint;
        held.trayLine = m_shownTexts->trayLine;
        held.taskbarScrolling = m_shownTexts->taskbarScrolling;
        // A fade-out or a connecting stream gives up; what it was for is held here.
        supersede();
        closeStream();
    } else if (m_stream || m_opening > 0) {
        // Not heard yet: the stream that connects would go on to the old output.
        default_state();
    }
    // Read after any supersede above; any later PlayTrack or default_state raises the generation
    // and makes this held track stale.
    held.generation = m_generation;
    return held;
}

// Refuses when nothing was playing, when a command ran after the hold, or when a stream is already
// open.
bool PlaybackEngine::resumeTrack(const HeldTrack& held) {
    if (!held.playing || held.generation != m_generation || m_stream)
        return false;
    // A paused track starts at volume 0, so nothing is heard before the pause below.
    m_startSilent = held.paused;
    // PlayTrack gets the bare file name, which leaves PLString alone; the whole record is then
    // overwritten with the held one.
    if (!PlayTrack(held.record.FileName))
        return false;
    // The record as it was: a stream's titles came from its metadata, which starts afresh.
    m_state.CurrentTrack = held.record;
    const CurrentTrackRecord& track = m_state.CurrentTrack;
    // If the length is still 0 here, tick's learnLength fills it in for a file later.
    m_positionMaximum = m_stream->lengthMs();
    m_position->setPositionMaximum(m_positionMaximum);
    if (!track.NetStream) {
        m_stream->setTimeMs(held.timeMs);
        m_position->setPosition(held.timeMs);
    }
    // Also keeps followStream from replacing the restored texts with a freshly built title.
    m_netReady = true; // its title is on show already
    m_texts->setRunningString(held.runningString);
    m_texts->setApplicationTitle(held.applicationTitle);
    m_texts->setTrayHint(held.trayHint);
    m_texts->setTrayLine(held.trayLine);
    // Scrolling stays off while the track is paused.
    m_texts->setTaskbarScrolling(held.taskbarScrolling && !held.paused);
    const QString extension = entry::extensionOf(track.FileName).toLower();
    // Details are shown for streams and for any extension other than .ogg and .mid; the extension
    // is lowered first, so "song.OGG" counts as .ogg.
    m_texts->showIndicators(track,
                            track.NetStream || (extension != u".ogg" && extension != u".mid"));
    if (held.muted)
        m_stream->setMute(true);
    if (held.paused) {
        pause();
        // Restoring m_volume lets a later play() fade in from 0 up to it.
        m_stream->setVolume(m_volume); // silent while it stays paused
        return true;
    }
    // The paused path has its signal from pause(); this path emits it here.
    m_transport->showPauseButton(true);
    m_transport->setPlayPauseCaption(uiText(texts::Main::Pause));
    Q_EMIT playbackChanged();
    return true;
}

// Files open in a moment, streams when their server answers; either way the call waits here.
PlaybackEngine::OpenResult PlaybackEngine::waitForOpen(quint64 generation) {
    // States below 0 mean the stream is still opening, and the two failure states are among them.
    // Each pass shows the current state and waits for the next change.
    while (m_stream->openState() < 0) {
        const int state = m_stream->openState();
        if (state == SoundStream::NetFailed || state == SoundStream::Failed)
            return OpenResult::Failed;
        showStreamState(state);
        // A nested loop keeps the interface and other commands running; one that supersedes quits
        // it and may have closed m_stream.
        QEventLoop loop;
        connect(m_stream.get(), &SoundStream::openStateChanged, &loop, &QEventLoop::quit);
        connect(this, &PlaybackEngine::superseding, &loop, &QEventLoop::quit);
        loop.exec();
        if (generation != m_generation || !m_stream)
            return OpenResult::Superseded;
    }
    return OpenResult::Ready;
}

// Only Buffering and Connecting have texts; any other state leaves the display as it is.
void PlaybackEngine::showStreamState(int openState) {
    QString text;
    if (openState == SoundStream::Buffering)
        text = uiText(texts::NetStream::Buffering);
    else if (openState == SoundStream::Connecting)
        text = uiText(texts::NetStream::Connection);
    else
        return;
    m_texts->setRunningString(text);
    m_texts->setApplicationTitle(text);
    m_texts->setTrayLine(text);
    m_texts->setTrayHint(text);
}

// Supersede comes first, so pending waits and fades stop; the views are reset next and the stream
// is closed last. An empty message shows idleText, and visualError shows the taskbar in its error
// state.
void PlaybackEngine::default_state(const QString& runStringMessage, bool visualError) {
    supersede();
    m_texts->setTaskbarScrolling(false);
    const QString title = QLatin1StringView(kAppTitle);
    m_texts->setApplicationTitle(title);
    m_texts->setTrayHint(title);
    m_state.returnToIdle();
    m_followPosition = false;
    m_position->setPosition(0);
    m_position->setPositionEnabled(false);
    m_transport->setTaskbarState(visualError ? TransportView::Taskbar::Error
                                             : TransportView::Taskbar::NoProgress);
    m_transport->showPauseButton(false);
    const QString message = runStringMessage.isEmpty() ? idleText() : runStringMessage;
    m_texts->setRunningString(message);
    m_texts->setTrayLine(message);
    m_position->resetDisplays();
    m_transport->showStopped();
    m_transport->setPlayPauseCaption(uiText(texts::Main::Play));
    m_position->setLevels(0, 0);
    m_transport->redrawLists();
    closeStream();
    // Nothing plays: no tick until something does.
    m_streamWatchTimer.stop();
    m_position->setVisualisationActive(false);
    Q_EMIT playbackChanged();
}

// Needs an open stream. It reads the tags into the state and texts, using the stream's net status
// and tag fields, then sets the known length.
void PlaybackEngine::afterStart(TrackList* list) {
    ReadTags(m_state, m_state.CurrentTrack.FileName, list, *m_texts,
             {m_stream->netStatus(), m_stream->tagFields()});
    m_positionMaximum = m_stream->lengthMs();
    m_position->setPositionMaximum(m_positionMaximum);
    m_transport->showPauseButton(true);
    m_transport->setPlayPauseCaption(uiText(texts::Main::Pause));
    Q_EMIT playbackChanged();
}

// Fading defaults to on; the between-tracks fade defaults to off and only applies while the track
// is audible, that is playing and not paused.
bool PlaybackEngine::fadesAtAll() const {
    return config().readBool(setting::FadingEffect::General, true);
}

bool PlaybackEngine::fadesBetweenTracks() const {
    return isPlaying() && !isPaused() &&
           config().readBool(setting::FadingEffect::BetweenTracks, false);
}

// The check can be turned off (default on), and stream addresses never count as missing.
bool PlaybackEngine::isMissingFile(const QString& line) const {
    if (!config().readBool(setting::Playlist::CheckPlaylist, true))
        return false;
    const QString path = entry::playedPath(line);
    return !entry::isStreamAddress(path) && !QFileInfo::exists(path);
}

void PlaybackEngine::play() {
    setPlayingTab(m_tabs.activeIndex());
    // The queue (Ochered) goes first unless a track is paused: a paused track resumes even with
    // entries queued.
    if (!m_state.Ochered.isEmpty() && !isPaused()) {
        m_state.an_next_prev_prop = false;
        startQueued(0, false);
        return;
    }
    if (isPaused()) {
        m_transport->showPlaying();
        m_followPosition = true;
        m_streamWatchTimer.start();
        // startFadeIn unmutes the stream, so a muted stream resumes muted and without a fade.
        if (!m_stream->mute())
            startFadeIn(); // a resume always fades in
        m_stream->setPaused(false);
        m_transport->setPlayPauseCaption(uiText(texts::Main::Pause));
        m_transport->showPauseButton(true);
        m_texts->setTaskbarScrolling(config().readBool(setting::RunString::Taskbar, false));
        Q_EMIT playbackChanged();
        return;
    }
    TrackList* list = m_tabs.currentList();
    if (list->selectedRows().isEmpty() || !m_state.Ochered.isEmpty())
        return;
    const qsizetype row = list->currentRow();
    if (row < 0)
        return;
    ListLine line{list, row, list->entry(row)};
    if (!fadeOutBefore(line))
        return;
    // A missing file is removed from its list and reported in the running string instead of being
    // played.
    if (isMissingFile(line.text)) {
        line.list->remove({line.row});
        default_state(uiText(texts::Playlist::FileMissing), true);
        return;
    }
    startEntry(line);
}

void PlaybackEngine::pause() {
    if (!isPlaying())
        return;
    // The argument is false for a stream.
    m_transport->showPaused(!m_state.CurrentTrack.NetStream);
    m_texts->setTaskbarScrolling(false);
    m_followPosition = false;
    // The tick stops itself on its next pass once it sees the pause.
    m_stream->setPaused(true);
    m_transport->showPauseButton(false);
    m_transport->setPlayPauseCaption(uiText(texts::Main::Play));
    Q_EMIT playbackChanged();
}

// Stopped or still opening: nothing happens.
void PlaybackEngine::playPause() {
    if (isPlaying() && !isPaused())
        pause();
    else if (isPaused())
        play();
}

void PlaybackEngine::stop() {
    // A stream still connecting (or waiting for its proxy's password) is dropped at once:
    // nothing is heard yet.
    if (!isPlaying() && !m_stream && m_opening == 0)
        return;
    // If a newer command takes over during the fade-out, it owns the state, so default_state is
    // skipped.
    if (isPlaying() && fadesAtAll() && !fadeOut())
        return;
    default_state();
}

void PlaybackEngine::beginSeek() {
    m_followPosition = false;
}

// Ends a drag begun by beginSeek: it seeks, fades in when fading is on, and a seek made while
// paused also resumes playback and the tick.
void PlaybackEngine::endSeek(int ms) {
    if (!m_stream)
        return;
    if (fadesAtAll())
        startFadeIn();
    if (isPaused()) {
        m_transport->showPlaying();
        m_transport->showPauseButton(true);
        m_stream->setTimeMs(ms);
        m_stream->setPaused(false);
        m_texts->setTaskbarScrolling(config().readBool(setting::RunString::Taskbar, false));
        m_streamWatchTimer.start();
    } else {
        m_stream->setTimeMs(ms);
    }
    m_followPosition = true;
    Q_EMIT seeked(ms);
    Q_EMIT playbackChanged();
}

bool PlaybackEngine::seekTo(int ms) {
    // The upper bound applies only once the length is known: with m_positionMaximum at 0, any
    // non-negative time is accepted.
    if (!isPlaying() || m_state.CurrentTrack.NetStream || ms < 0 ||
        (m_positionMaximum > 0 && ms > m_positionMaximum))
        return false;
    m_stream->setTimeMs(ms);
    m_position->setPosition(ms);
    Q_EMIT seeked(ms);
    Q_EMIT playbackChanged();
    return true;
}

void PlaybackEngine::setVolume(int volume) {
    // Kept in 0..255. The hint shows a percentage: 128 gives 128*100/255 = 50.2, printed as " 50"
    // with "%3.0f".
    m_volume = std::clamp(volume, 0, 255);
    // During a fade-in only m_volume changes; fadeInStep then stops at the new value.
    if (m_stream && !m_fadeInTimer.isActive()) {
        // A muted stream is unmuted by way of a fade-in from 0.
        if (m_stream->mute())
            startFadeIn();
        else
            m_stream->setVolume(m_volume);
    }
    // The hint is shown only for a file or a stream that is ready.
    const bool readyOrFile =
        m_stream && (!m_stream->isNetStream() || m_stream->openState() == SoundStream::Ready);
    if (languagePresence().currentLanguagePresent && readyOrFile) {
        m_transport->setMuteButton(false);
        const QString text = uiText(texts::Main::VolumeHint) + u':' +
                             QString::asprintf("%3.0f", m_volume * 100 / 255.0) + u'%';
        m_transport->setVolumeHint(text);
        showTemporary(text);
    }
    Q_EMIT playbackChanged();
}

void PlaybackEngine::shiftTime(int deltaMs) {
    if (!isPlaying() || m_state.CurrentTrack.NetStream)
        return;
    // Clamped at 0: at 3000 ms with a delta of -5000 the target is 0.
    const int target = std::max(m_stream->timeMs() + deltaMs, 0);
    startFadeIn();
    // The library keeps a seek inside the track; past its end the track ends.
    m_stream->setTimeMs(m_positionMaximum > 0 ? std::min(target, m_positionMaximum) : target);
    m_position->setPosition(m_stream->timeMs());
    Q_EMIT seeked(m_stream->timeMs());
}

// Unmuting restarts at volume 0 and fades in, so the sound does not come back at full level.
void PlaybackEngine::setMute(bool pressed) {
    if (!m_stream)
        return;
    if (pressed) {
        m_stream->setMute(true);
        showTemporary(uiText(texts::Main::MuteOn));
    } else {
        m_stream->setMute(false);
        m_stream->setVolume(0);
        startFadeIn();
        showTemporary(uiText(texts::Main::MuteOff));
    }
}

// A second call before the timer fires restarts it, so the newest message gets the full time.
void PlaybackEngine::showTemporary(const QString& text) {
    m_texts->setRunningString(text);
    m_titleRestoreTimer.start();
}

void PlaybackEngine::restoreTitle() {
    m_texts->setRunningString(isPlaying() ? GetTagString(m_state.CurrentTrack,
                                                         m_state.CurrentTrack.PLString, true,
                                                         m_state.CurrentTrack.NetStream, false)
                                          : idleText());
}

// Lowers the volume by 1 every millisecond timer step inside a nested loop; from 255 that takes
// about 255 steps. Returns false when a newer command took over during the fade. Any fade-in is
// stopped first so the two do not work against each other.
bool PlaybackEngine::fadeOut() {
    m_fadeInTimer.stop();
    // No stream, or one that is already silent, counts as faded.
    if (!m_stream || m_stream->volume() == 0)
        return true;
    const quint64 generation = m_generation;
    QEventLoop loop;
    QTimer step;
    step.setInterval(1);
    connect(&step, &QTimer::timeout, &loop, [&] {
        if (generation != m_generation || !m_stream) {
            loop.quit();
            return;
        }
        const int volume = m_stream->volume() - 1;
        m_stream->setVolume(volume);
        if (volume <= 0)
            loop.quit();
    });
    connect(this, &PlaybackEngine::superseding, &loop, &QEventLoop::quit);
    step.start();
    loop.exec();
    return generation == m_generation;
}

// The volume drops to 0 while muted; the stream is then unmuted and the timer raises the volume
// step by step.
void PlaybackEngine::startFadeIn() {
    if (!m_stream)
        return;
    m_stream->setMute(true);
    m_fadeInTimer.stop();
    m_fadeInTimer.setInterval(30);
    m_stream->setVolume(0);
    m_stream->setMute(false);
    m_fadeInTimer.start();
}

// The first three steps come 30 ms apart, then 5 ms apart. With m_volume 100 this gives 1, 2 and 3
// at 30, 60 and 90 ms, 4 at 120 ms, then 5 to 100 at 5 ms each, about 0.6 s in all. The fade stops
// when the next value would pass m_volume, and the 30 ms interval is restored for the next fade.
void PlaybackEngine::fadeInStep() {
    if (!m_stream) {
        m_fadeInTimer.stop();
        return;
    }
    const int volume = m_stream->volume() + 1;
    if (volume > 3)
        m_fadeInTimer.setInterval(5);
    if (volume > m_volume) {
        m_fadeInTimer.setInterval(30);
        m_fadeInTimer.stop();
        return;
    }
    m_stream->setVolume(volume);
}

SoundAnalyser::Spectrum PlaybackEngine::spectrum() const {
    return m_stream ? m_stream->spectrum() : SoundAnalyser::Spectrum{};
}

SoundAnalyser::Levels PlaybackEngine::levels() const {
    return m_stream ? m_stream->currentLevels() : SoundAnalyser::Levels{};
}

// Sets it on the factory and on the open stream, if there is one.
void PlaybackEngine::setSpectrumActive(bool active) {
    m_sound.setSpectrumActive(active);
    if (m_stream)
        m_stream->setSpectrumActive(active);
}

void PlaybackEngine::updatePosition() {
    if (!m_stream)
        return;
    m_position->setPosition(m_stream->timeMs());
    if (!m_displayShown)
        return; // the level bars went with the windows
    // The bars show percent of full scale.
    const SoundAnalyser::Levels levels = m_stream->currentLevels();
    // A level of 0.5 becomes 50.
    m_position->setLevels(qRound(levels.left * 100), qRound(levels.right * 100));
}

// Unchanged values return early, so the running timer is not restarted for nothing.
void PlaybackEngine::setDisplayShown(bool shown) {
    if (shown == m_displayShown)
        return;
    m_displayShown = shown;
    // A running timer starts over with the new interval: a window coming back shows the
    // present within a frame.
    m_streamWatchTimer.setInterval(shown ? kTickMs : kUnseenTickMs);
}

// One timer for the whole frame: the position, the levels and the visualisation are read and
// drawn in the same pass, so the windows repaint once a frame and the output's clock is read
// once.
void PlaybackEngine::tick() {
    // With no stream the tick has nothing to read, so it stops.
    if (!m_stream) {
        m_streamWatchTimer.stop();
        return;
    }
    if (m_followPosition)
        updatePosition();
    const int openState = m_stream->openState();
    // m_started tells a stream that was playing apart from one that is still opening.
    if (m_started && (openState == SoundStream::NetFailed || openState == SoundStream::Failed)) {
        // A live stream that could not be reconnected. (One that fails to open is the
        // waiting command's to report.)
        default_state(uiText(texts::Main::AudioStreamError), true);
        return;
    }
    m_position->drawVisualisation();
    // Streams follow their state and title; files whose length was unknown keep trying to learn
    // it.
    if (m_state.CurrentTrack.NetStream)
        followStream();
    else if (m_positionMaximum <= 0)
        learnLength();
    handleEnd();
    // Paused, nothing changes until a command: the tick rests until the resume starts it.
    if (isPaused())
        m_streamWatchTimer.stop();
}

// A file the decoder could not measure when it started (an MP3 without a header frame that
// states its length: the length comes from its first frames once they play) has its time and
// position bar held at 0 until the length is known: they follow from then on.
void PlaybackEngine::learnLength() {
    if (const int length = m_stream->lengthMs(); length > 0) {
        m_positionMaximum = length;
        m_position->setPositionMaximum(length);
    }
}

// While a playing stream reconnects, shows its state and clears m_netReady, so its title is shown
// again once it is ready. Once ready, the title is built a single time.
void PlaybackEngine::followStream() {
    const int openState = m_stream->openState();
    if (isPlaying() &&
        (openState == SoundStream::Connecting || openState == SoundStream::Buffering)) {
        m_texts->setTaskbarScrolling(false);
        showStreamState(openState);
        m_netReady = false;
        return;
    }
    if (openState != SoundStream::Ready || m_netReady)
        return;
    const CurrentTrackRecord& track = m_state.CurrentTrack;
    QString title = GetTagString(track, track.PLString, true, true, false);
    m_texts->setRunningString(title);
    m_texts->setTrayHint(title);
    m_texts->setTrayLine(GetTagString(track, track.PLString, true, true, true));
    m_netReady = true;
    const bool scroll = config().readBool(setting::RunString::Taskbar, false);
    // When scrolling, the separator marks where the looping title starts again.
    if (scroll)
        title += QStringLiteral(" *** ");
    m_texts->setApplicationTitle(title);
    m_texts->setTaskbarScrolling(scroll);
}

// Only ARTIST and TITLE fields change anything, and empty values are ignored. Artist "A", title
// "B" and station "S" give "A - B (S)".
void PlaybackEngine::handleMetadata(const QString& name, const QByteArray& value) {
    CurrentTrackRecord& track = m_state.CurrentTrack;
    const QString text = decodeTextFile(value).text;
    if (text.isEmpty())
        return;
    const QString station = QStringLiteral(" (") + track.StationName + u')';
    QString shown;
    if (name == u"ARTIST") {
        track.Artist = text;
        shown = track.Artist + station;
    } else if (name == u"TITLE") {
        track.Title = text;
        shown = (track.Artist.isEmpty() ? QString() : track.Artist + QStringLiteral(" - ")) +
                track.Title + station;
    } else {
        return;
    }
    m_texts->setRunningString(shown);
    // The tray shows "&" as a mnemonic marker; the hint doubles it to be seen.
    m_texts->setTrayHint(QString(shown).replace(u'&', QStringLiteral("&&&")));
    m_texts->setApplicationTitle(shown);

    // Format "mp3", bitrate "128", sample rate "44.1" and mode "Stereo" give "MP3 :: 128 kbps ::
    // 44.1 kHz :: Stereo"; an empty bitrate drops its part.
    QString details = track.Format.toUpper();
    if (!track.Bitrate.isEmpty())
        details += QStringLiteral(" :: ") + track.Bitrate + QStringLiteral(" kbps");
    details += QStringLiteral(" :: ") + track.Samplerate + QStringLiteral(" kHz") +
               QStringLiteral(" :: ") + track.ChannelMode;
    m_texts->setTrayLine(QStringLiteral(".:: ") + shown + QStringLiteral(" :: ") + details +
                         QStringLiteral(" ::."));
    m_texts->showTrayBalloon(shown, details);
    // The display delay starts only when the QORX port setting is not empty.
    if (!config().readString(setting::QORX::Port, QString()).isEmpty())
        m_texts->startDisplayDelay();
    Q_EMIT playbackChanged();
    if (config().readBool(setting::RunString::Taskbar, false)) {
        // The check stops the separator from being added twice.
        if (!shown.contains(QStringLiteral(" *** ")))
            m_texts->setApplicationTitle(shown + QStringLiteral(" *** "));
        m_texts->setTaskbarScrolling(true);
    } else {
        m_texts->setTaskbarScrolling(false);
    }
}

} // namespace qor
