// What plays next: the end of a track, Next and Previous, double-clicks, the queue, the open
// command, and the track kept across a restart.

#include "core/config.h"
#include "core/language.h"
#include "core/programfolder.h"
#include "core/version.h"
#include "playback/playbackengine.h"
#include "playback/playbackview.h"
#include "playback/playorder.h"
#include "playlist/entry.h"
#include "playlist/filetags.h"
#include "playlist/playlisttabs.h"
#include "playlist/trackadder.h"
#include "sound/soundstream.h"

#include <QFileInfo>
#include <utility>

namespace qor {

// Keeps row while it still holds the same text, else looks the text up anew and takes the first
// line with it. False when the list is gone or holds the text no more. For example, when a line
// above is removed, the line at row 5 moves to 4; entry(5) then differs and indexOf finds 4.
bool PlaybackEngine::ListLine::relocate() {
    if (!list)
        return false;
    if (row < 0 || row >= list->size() || list->entry(row) != text)
        row = list->entries().indexOf(text);
    return row >= 0;
}

// std::exchange stores the new tab and returns the old one, so the lists are redrawn only when the
// two differ; -1 stands for no playing tab.
void PlaybackEngine::setPlayingTab(int tab) {
    // Told of a change only: a new track in the same tab is PlayTrack's to tell.
    if (std::exchange(m_state.PlsCur, tab) != tab)
        m_transport->redrawLists();
}

// The list itself only while it still is the playing one; null for a null list or any other.
TrackList* PlaybackEngine::ifPlaying(TrackList* list) const {
    return list && list == playingList() ? list : nullptr;
}

// Linear search over the tabs; -1 for a null list or one that no tab shows any more.
int PlaybackEngine::tabOf(const TrackList* list) const {
    for (int tab = 0; list && tab < m_tabs.count(); ++tab) {
        if (m_tabs.list(tab) == list)
            return tab;
    }
    return -1;
}

// False only when PlayTrack fails. After a start, afterStart always gets the line's list, or null
// when the line cannot be found again. The line is selected only when nothing in the list is
// selected yet.
bool PlaybackEngine::startEntry(ListLine line) {
    if (!PlayTrack(line.text))
        return false;
    // The tab may have been closed, or the line moved, while the track opened.
    if (!ifPlaying(line.list))
        line.list = playingList(); // closing the first tab moves the next one's lines into it
    TrackList* list = line.relocate() ? line.list.data() : nullptr;
    afterStart(list);
    if (list && list->selectedRows().isEmpty())
        m_transport->selectEntry(list, line.row);
    m_transport->redrawLists();
    return true;
}

// True when the next track may start: at once without fades, else after the fade-out and only once
// the line is found again. A failed fade returns false without touching the line.
bool PlaybackEngine::fadeOutBefore(ListLine& line) {
    if (!fadesBetweenTracks())
        return true;
    if (!fadeOut())
        return false;
    if (!line.list)
        line.list = playingList(); // closing the first tab moves the next one's lines into it
    if (line.relocate())
        return true;
    // The track has faded out for a line that is no longer there.
    default_state();
    return false;
}

// The playing list is forgotten first: a queued track plays on its own.
bool PlaybackEngine::startQueued(qsizetype index, bool inQueueOrder) {
    if (index < 0 || index >= m_state.Ochered.size())
        return false;
    const QString line = m_state.Ochered.at(index);
    setPlayingTab(-1);
    if (!PlayTrack(line))
        return false;
    // The queue may have been edited while the entry opened.
    if (index >= m_state.Ochered.size() || m_state.Ochered.at(index) != line)
        index = m_state.Ochered.indexOf(line);
    // When the line has left the queue meanwhile (index -1), nothing is taken out, but the track
    // has started and still counts as started.
    if (index >= 0)
        playorder::takeFromQueue(m_state, index, inQueueOrder);
    Q_EMIT queueChanged();
    afterStart(nullptr);
    m_transport->redrawLists();
    return true;
}

void PlaybackEngine::stopAtEnd() {
    default_state();
    m_texts->setTrayLine(QLatin1StringView(kBuildText));
}

// A track has ended when the stream says so, or, for a file (not a network stream) of known
// length, when the play time reached that length. For example, with a maximum of 180000 ms, timeMs
// 180000 ends it. The facts about the playing list and the queue go to playorder::afterEnd, which
// picks the action.
void PlaybackEngine::handleEnd() {
    const bool ended =
        m_stream->ended() || (!m_state.CurrentTrack.NetStream && m_positionMaximum > 0 &&
                              m_stream->timeMs() >= m_positionMaximum);
    if (!ended)
        return;
    TrackList* list = playingList();
    playorder::EndOfTrack track;
    track.hasPlayingList = list != nullptr;
    if (list) {
        track.position = m_state.currentPosition(list->entries());
        track.lineCount = list->size();
        // Compares the filename tag of the list's last line with the playing file.
        track.lastLineIsTrack =
            list->size() > 0 && entry::GetTrackInfo(list->entry(list->size() - 1), u"filename") ==
                                    m_state.CurrentTrack.FileName;
    }
    track.mode = m_state.playMode;
    track.queueEmpty = m_state.Ochered.isEmpty();
    track.lastTrack = m_state.LastTrack;

    const playorder::Decision decision = playorder::afterEnd(track);
    switch (decision.action) {
    case playorder::Action::None:
        break;
    case playorder::Action::Stop:
        stopAtEnd();
        break;
    case playorder::Action::StopAndClearTrayTime:
        stopAtEnd();
        m_position->clearTrayTime();
        break;
    case playorder::Action::StopAfterQueue:
        stopAtEnd();
        m_state.an_next_prev_prop = false;
        m_position->clearTrayTime();
        break;
    case playorder::Action::PlayLine:
        // list is used unchecked here and for PlayRandomLine, so afterEnd must choose these
        // actions only with hasPlayingList set.
        startEntry({list, decision.line, list->entry(decision.line)});
        break;
    case playorder::Action::PlayRandomLine: {
        // Uniform over rows 0 to size-1, so a list of one line always gives row 0; it needs at
        // least one line.
        const qsizetype row =
            std::uniform_int_distribution<qsizetype>(0, list->size() - 1)(m_random);
        startEntry({list, row, list->entry(row)});
        break;
    }
    case playorder::Action::Replay: {
        // Held in a QPointer across PlayTrack, so that a list deleted meanwhile reads as null and
        // ifPlaying passes null to afterStart.
        const QPointer<TrackList> replayed = list;
        if (PlayTrack(m_state.CurrentTrack.FileName)) {
            afterStart(ifPlaying(replayed));
            m_transport->redrawLists();
        }
        break;
    }
    case playorder::Action::PlayQueueFirst:
        m_transport->redrawLists();
        startQueued(0);
        break;
    case playorder::Action::PlayRandomQueued:
        // A uniform index into the queue; it needs at least one queued entry.
        startQueued(
            std::uniform_int_distribution<qsizetype>(0, m_state.Ochered.size() - 1)(m_random),
            false);
        break;
    }
}

// From the playing list while it plays and playorder gives a next line. Otherwise the first queued
// track plays, after any fade-out. Without a playing list and with an empty queue, nothing
// happens.
void PlaybackEngine::PlayNextTrack() {
    TrackList* list = playingList();
    if (list && isPlaying()) {
        const qsizetype next =
            playorder::nextLine(m_state, m_state.currentPosition(list->entries()), list->size());
        if (next >= 0) {
            ListLine line{list, next, list->entry(next)};
            if (!fadeOutBefore(line))
                return;
            // The list's current row is moved to the line before it starts.
            line.list->setCurrentRow(line.row);
            // The queue was empty, or the line would not be next: what was queued during the
            // wait waits for its turn.
            startEntry(line);
            return;
        }
    }
    if (m_state.Ochered.isEmpty())
        return;
    if (fadesBetweenTracks() && !fadeOut())
        return;
    if (m_state.Ochered.isEmpty()) {
        default_state(); // cleared while the track faded out
        return;
    }
    startQueued(0);
}

// Only within a playing list; -1 from previousLine leaves everything as it was.
void PlaybackEngine::PlayPrevious() {
    TrackList* list = playingList();
    if (!list || !isPlaying())
        return;
    const qsizetype previous =
        playorder::previousLine(m_state, m_state.currentPosition(list->entries()));
    if (previous < 0)
        return;
    ListLine line{list, previous, list->entry(previous)};
    if (!fadeOutBefore(line))
        return;
    line.list->setCurrentRow(line.row);
    startEntry(line);
}

// The tab becomes the playing one even when isMissingFile holds. The row is then removed and the
// player reset with the missing-file text, without any fade.
void PlaybackEngine::playEntry(int tab, qsizetype row) {
    TrackList* list = m_tabs.list(tab);
    if (!list || row < 0 || row >= list->size())
        return;
    setPlayingTab(tab);
    if (isMissingFile(list->entry(row))) {
        list->remove({row});
        default_state(uiText(texts::Playlist::FileMissing), true);
        return;
    }
    m_state.an_next_prev_prop = false;
    ListLine line{list, row, list->entry(row)};
    if (!fadeOutBefore(line))
        return;
    line.list->setCurrentRow(line.row);
    startEntry(line);
}

// Choosing the mode already in use turns it off; for example, Random chosen twice gives Normal. In
// Normal, the message tells whether the queue still holds tracks.
void PlaybackEngine::choosePlayMode(PlayMode mode) {
    m_state.playMode = m_state.playMode == mode ? PlayMode::Normal : mode;
    Q_EMIT playModeChanged(m_state.playMode);
    switch (m_state.playMode) {
    case PlayMode::OneTrack:
        showTemporary(uiText(texts::Main::OneTrack));
        break;
    case PlayMode::RepeatTrack:
        showTemporary(uiText(texts::Main::RepeatTrack));
        break;
    case PlayMode::RepeatPlaylist:
        showTemporary(uiText(texts::Main::RepeatPlaylist));
        break;
    case PlayMode::Random:
        showTemporary(uiText(texts::Main::Random));
        break;
    case PlayMode::Normal:
        showTemporary(
            uiText(m_state.Ochered.isEmpty() ? texts::Main::Normal : texts::Main::PlayingForQueue));
        break;
    }
}

// Only the current row is enqueued, and only while it is also selected; a current row that is not
// selected adds nothing.
void PlaybackEngine::addToQueue() {
    TrackList* list = m_tabs.currentList();
    const qsizetype row = list->currentRow();
    if (row < 0 || !list->selectedRows().contains(row))
        return;
    playorder::enqueue(m_state, list->entry(row));
    Q_EMIT queueChanged();
}

void PlaybackEngine::startQueue() {
    if (!m_state.Ochered.isEmpty())
        startQueued(0);
}

void PlaybackEngine::removeFromQueue() {
    TrackList* list = m_tabs.currentList();
    const qsizetype row = list->currentRow();
    if (row < 0)
        return;
    // ask tells whether the user must be asked to go on playing, and the answer goes back to
    // playorder. The playing list pointer counts as true when it is not null.
    const bool ask = playorder::dequeue(m_state, list->entry(row), isPlaying(), playingList());
    Q_EMIT queueChanged();
    if (ask)
        playorder::continuePlaying(
            m_state, m_dialogs->askContinuePlaying(uiText(texts::Queue::ContPlaying)));
}

void PlaybackEngine::clearQueue() {
    const bool ask = playorder::clearQueue(m_state, isPlaying());
    Q_EMIT queueChanged();
    if (ask)
        playorder::continuePlaying(
            m_state, m_dialogs->askContinuePlaying(uiText(texts::Queue::ContPlaying)));
}

void PlaybackEngine::playQueued(qsizetype index) {
    if (index >= 0 && index < m_state.Ochered.size())
        startQueued(index);
}

// Out-of-range indices and a move onto itself are ignored, so queueChanged comes only for a real
// move.
void PlaybackEngine::moveQueued(qsizetype from, qsizetype to) {
    const qsizetype size = m_state.Ochered.size();
    if (from < 0 || from >= size || to < 0 || to >= size || from == to)
        return;
    m_state.Ochered.move(from, to);
    Q_EMIT queueChanged();
}

void PlaybackEngine::removeQueued(qsizetype index) {
    if (index < 0 || index >= m_state.Ochered.size())
        return;
    const QString line = m_state.Ochered.at(index); // dequeue changes the queue it is in
    // Here the question comes whenever the channel plays, from a list or not.
    const bool ask = playorder::dequeue(m_state, line, isPlaying(), true);
    Q_EMIT queueChanged();
    if (ask)
        playorder::continuePlaying(
            m_state, m_dialogs->askContinuePlaying(uiText(texts::Queue::ContPlaying)));
}

// Only an existing regular file is taken. When the path is not in the current list yet, or only
// the list is to be updated, an audio file is appended with its tags and a playlist file is opened
// by the tabs. onlyUpdatePlaylist stops before anything plays.
void PlaybackEngine::OpenTrack(const QString& fileName, bool onlyUpdatePlaylist) {
    if (!QFileInfo(fileName).isFile())
        return;
    if (!entry::isStorablePath(fileName)) {
        // Told the way the adder tells of the files it could not take.
        Q_EMIT m_tabs.adder().pathsRefused({fileName});
        return;
    }
    TrackList* list = m_tabs.currentList();
    const bool audio = TrackAdder::isAudioFile(fileName);
    qsizetype row = entry::prefixLookup(list->entries(), fileName);
    if (row < 0 || onlyUpdatePlaylist) {
        if (audio) {
            list->append({ReadTags_Open(fileName)});
            row = list->size() - 1;
        } else if (PlaylistTabs::isPlaylistFile(fileName)) {
            m_tabs.openPlaylistFile(fileName);
        }
        m_transport->redrawLists();
    }
    if (onlyUpdatePlaylist)
        return;
    // A QPointer, so that a list whose tab was closed while the track opened reads as null below.
    const QPointer<TrackList> added = list;
    if (audio) {
        // The entry, not the bare path: the track's texts come from it.
        const QString line = row >= 0 ? list->entry(row) : fileName;
        if (fadesBetweenTracks() && !fadeOut())
            return;
        if (!PlayTrack(line))
            return;
        // The list's tab may have moved or gone while the track opened.
        setPlayingTab(tabOf(added));
        afterStart(added);
    }
    if (!added)
        return;
    // The file's line is selected in the list it went to whenever that list still exists, also for
    // a file that did not play.
    const qsizetype selected = entry::prefixLookup(added->entries(), fileName);
    if (selected >= 0)
        m_transport->selectEntry(added, selected);
}

void PlaybackEngine::handleFileCommand(const QByteArray& record) {
    // A record that does not decode is ignored.
    if (const auto command = decodeFileCommand(record))
        OpenTrack(command->fileName, command->onlyUpdatePlaylist);
}

// Nothing is stored in a read-only program folder. While playing, the row of the playing line and
// the play time are written, else -1 and 0; resumeAtStart reads them back.
void PlaybackEngine::saveCurrentTrack() {
    if (ProgramFolder::current().isReadOnly())
        return;
    IniFile settings = config();
    TrackList* list = playingList();
    const bool playing = isPlaying();
    const qsizetype row = playing && list ? m_state.currentPosition(list->entries()) : -1;
    settings.writeInteger(setting::CurrentTrack::TrackID, playing ? int(row) : -1);
    settings.writeInteger(setting::CurrentTrack::Time, playing ? m_stream->timeMs() : 0);
}

// m_closing is set first. A fade-out runs only when a track plays and fades are on, and it ends
// before supersede and closeStream stop the track.
void PlaybackEngine::shutDown() {
    m_closing = true;
    if (isPlaying() && fadesAtAll())
        fadeOut();
    supersede();
    closeStream();
    m_followPosition = false;
    m_streamWatchTimer.stop();
}

// Plays again the track that saveCurrentTrack stored. This is skipped when the program was started
// with arguments, when the saved tab or row no longer exists (TrackID 7 in a list of 5 lines,
// say), or when the track fails to start. The saved id is cleared on every path, so a track that
// fails is not tried again at the next start.
void PlaybackEngine::resumeAtStart(bool startedWithArguments) {
    IniFile settings = config();
    const int trackId = settings.readInteger(setting::CurrentTrack::TrackID, -1);
    const auto forget = [&] { settings.writeInteger(setting::CurrentTrack::TrackID, -1); };
    // A file handed over by another copy during start-up is already playing: it wins.
    if (m_stream) {
        forget();
        return;
    }
    setPlayingTab(settings.readInteger(setting::Playlists::PlsCur, -1));
    TrackList* list = playingList();
    // A saved tab that is no longer there leaves no playing tab at all.
    if (!list)
        setPlayingTab(-1);
    if (!list || trackId < 0 || startedWithArguments || list->size() <= trackId) {
        forget();
        return;
    }
    list->setCurrentRow(trackId);
    m_resumeNext = true;
    if (!startEntry({list, trackId, list->entry(trackId)})) {
        forget();
        return;
    }
    // Only a file gets its saved time back; a network stream starts without it.
    if (!m_state.CurrentTrack.NetStream) {
        m_position->setPositionEnabled(true);
        m_stream->setTimeMs(settings.readInteger(setting::CurrentTrack::Time, 0));
    }
    forget();
    if (fadesAtAll())
        startFadeIn();
}

} // namespace qor
