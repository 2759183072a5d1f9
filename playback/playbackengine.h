#pragma once

#include "core/filecommand.h"
#include "playback/playbackview.h"
#include "playback/playerstate.h"
#include "sound/soundanalyser.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <random>

namespace qor {

class PlaylistTabs;
class SoundStream;
class StreamFactory;
class TrackList;

// Opens, plays, pauses, stops and seeks one track at a time, fades it in and out, follows a
// network stream's state and titles, and decides when a track ends what plays next. It shows
// everything through the views it is given (playbackview.h) and keeps no widgets.
//
// Waits (a stream connecting, a fade-out) run a nested event loop, so commands keep working
// meanwhile; a command that replaces or closes the stream during a wait wins, and the waiting
// call returns false without touching what replaced it.
class PlaybackEngine : public QObject {
    Q_OBJECT
public:
    PlaybackEngine(StreamFactory& sound, PlayerState& state, PlaylistTabs& tabs,
                   QObject* parent = nullptr);
    ~PlaybackEngine() override;

    // The views to show on; what has no view is not shown.
    void setViews(const PlaybackViews& views);

    // The volume bar's position, 0..255.
    int volume() const { return m_volume; }
    bool isPlaying() const;
    bool isPaused() const;
    const SoundStream* stream() const { return m_stream.get(); }
    // What the visualisation draws: the playing stream's spectrum and levels; silence without
    // one. The analyser runs only while it is active (for this stream and the next ones).
    SoundAnalyser::Spectrum spectrum() const;
    SoundAnalyser::Levels levels() const;
    void setSpectrumActive(bool active);
    // Whether a window shows the position, the levels or the visualisation. While none does,
    // the tick slows to what the rest needs (the end of a track, the taskbar's progress).
    void setDisplayShown(bool shown);
    bool displayShown() const { return m_displayShown; }

    // A track taken off the output while the sound library starts again with other settings:
    // what holdTrack found playing, for resumeTrack to go on with where it was.
    struct HeldTrack {
        bool playing = false; // a track played, paused or not: it resumes
        bool paused = false;
        bool muted = false;
        int timeMs = 0;
        CurrentTrackRecord record;
        // The texts shown for it, put back once it plays again.
        QString runningString;
        QString applicationTitle;
        QString trayHint;
        QString trayLine;
        bool taskbarScrolling = false;
        // Any command after the hold (a double-click while an error shows) takes precedence.
        quint64 generation = 0;
    };
    // Stops the displays and closes the stream, keeping the player's state; a stream still
    // connecting is given up (the player goes idle). Nothing plays until resumeTrack.
    HeldTrack holdTrack();
    // Opens the held track again through the library as it is now: a file goes on at its
    // place, a network stream at its live edge; a paused track stays paused. False when
    // nothing was held, when another command came first, or when it could not start (shown as
    // for any track).
    bool resumeTrack(const HeldTrack& held);

    // A message in the running string (and nowhere else) until the title comes back 1.6 s
    // later, as for the mute button.
    void showTemporary(const QString& text);

public Q_SLOTS:
    // A path, an address or a playlist entry. False when it could not start, or when another
    // command replaced it while it connected.
    bool PlayTrack(const QString& fileOrEntry);
    // Closes everything and shows the idle state with the message (or the idle text).
    void default_state(const QString& runStringMessage = {}, bool visualError = false);
    // Adds the file to the current list and, unless onlyUpdatePlaylist, plays it.
    void OpenTrack(const QString& fileName, bool onlyUpdatePlaylist);
    // A record from another copy of the player; empty and damaged records are ignored.
    void handleFileCommand(const QByteArray& record);

    void play();
    void pause();
    void playPause();
    void stop();
    // The position bar is pressed, then released at ms.
    void beginSeek();
    void endSeek(int ms);
    // A jump to ms from outside the window (MPRIS): a paused track stays paused, and a place
    // outside the track or a stream is refused (false).
    bool seekTo(int ms);
    void setVolume(int volume);
    // The time-shift keys: deltaMs from the position bar's place, fading in from silence;
    // files only.
    void shiftTime(int deltaMs);
    void setMute(bool pressed);
    // False when another command took over during the fade.
    bool fadeOut();
    void startFadeIn();

    void PlayNextTrack();
    void PlayPrevious();
    // A double-click on row of tab.
    void playEntry(int tab, qsizetype row);
    // Checks the mode, or clears it when it is the one checked.
    void choosePlayMode(PlayMode mode);

    void addToQueue();
    void startQueue();
    void removeFromQueue();
    void clearQueue();
    // The queue manager's commands on the queue's entry at index.
    void playQueued(qsizetype index);
    void moveQueued(qsizetype from, qsizetype to);
    void removeQueued(qsizetype index);

    // Closing: notes the playing track for the next start, fades out and closes the stream.
    void saveCurrentTrack();
    void shutDown();
    // At start: plays the track noted at the last close, unless the player got arguments.
    void resumeAtStart(bool startedWithArguments);

Q_SIGNALS:
    void queueChanged();
    void playModeChanged(PlayMode mode);
    // A command is replacing or closing the stream: waits end.
    void superseding();
    // What plays, whether it is paused, its titles or the volume changed.
    void playbackChanged();
    // The position jumped to ms by a seek.
    void seeked(int ms);

private:
    class ShownTexts;

    // A line of a list as a command found it. A wait lets the user edit or close the list, so
    // after one the line is looked for again: at its row, or where it has moved to.
    struct ListLine {
        QPointer<TrackList> list;
        qsizetype row = -1;
        QString text;
        // False when the list or the line is gone.
        bool relocate();
    };

    // Each command that replaces or closes the stream moves this on; waits compare it.
    void supersede();
    void closeStream();
    // Shows a started track: its texts, the position bar's maximum, the pause button.
    void afterStart(TrackList* playingList);
    // Starts the line of the playing list; the list is whatever is left of it afterwards.
    bool startEntry(ListLine line);
    // Fades out first when that is wanted; false when the line went meanwhile or another
    // command took over.
    bool fadeOutBefore(ListLine& line);
    // Starts a queued entry, which leaves the queue by its text once it plays.
    bool startQueued(qsizetype index, bool inQueueOrder = true);
    // The tab the playing track comes from (PlsCur). The lists work out their playing entry
    // from it only when told to redraw, so the engine changes it nowhere else.
    void setPlayingTab(int tab);
    // The list when it still is the playing list, else none.
    TrackList* ifPlaying(TrackList* list) const;
    int tabOf(const TrackList* list) const;
    enum class OpenResult { Ready, Failed, Superseded };
    OpenResult waitForOpen(quint64 generation);
    void showStreamState(int openState);
    bool fadesAtAll() const;
    bool fadesBetweenTracks() const;
    bool isMissingFile(const QString& entry) const;
    TrackList* playingList() const;
    void stopAtEnd();

    void updatePosition();
    void tick();
    void followStream();
    void learnLength();
    void handleEnd();
    void fadeInStep();
    void restoreTitle();
    void handleMetadata(const QString& name, const QByteArray& value);

    StreamFactory& m_sound;
    PlayerState& m_state;
    PlaylistTabs& m_tabs;
    // The track texts go through it, so that a held track gets its own texts back.
    std::unique_ptr<ShownTexts> m_shownTexts;
    TrackTextsView* m_texts;
    TransportView* m_transport;
    PositionView* m_position;
    PlaybackDialogs* m_dialogs;
    std::unique_ptr<SoundStream> m_stream;
    quint64 m_generation = 0;
    int m_volume = 255;
    int m_positionMaximum = 0;
    bool m_netReady = false;
    // The next track opened is the one of the last run: it starts silent and fades in.
    bool m_resumeNext = false;
    // The next track opened starts silent: a held track that resumes paused.
    bool m_startSilent = false;
    // PlayTrack calls under way, and whether the stream has started playing.
    int m_opening = 0;
    bool m_started = false;
    bool m_closing = false;
    std::mt19937 m_random{std::random_device{}()};

    QTimer m_titleRestoreTimer; // puts the title back after a temporary message
    QTimer m_fadeInTimer;       // fade-in steps
    // Stream state, the end of a track and, while m_followPosition, position, time and levels.
    QTimer m_streamWatchTimer;
    bool m_followPosition = false; // off while paused, stopped or the position bar is dragged
    bool m_displayShown = true;
};

} // namespace qor
