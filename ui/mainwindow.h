#pragma once

#include "platform/launcherentry.h"
#include "playback/playbackview.h"
#include "ui/exitsettings.h"
#include "widgets/runstringmotion.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

class QMenu;

namespace qor {

namespace skin {
class SkinManager;
}
class OpenCommands;
class PlaybackEngine;
class PlayerActions;
class PlaylistTabs;
class PlaylistWindow;
class SkinButton;
class SkinCells;
class QorxDevice;
class SkinTrackBar;
class SpectrumSource;
class TMiniSpectrum;
class TQORRunString;
class TrayMode;
struct PlayerState;

// The player's face: a frameless 330 x 140 window shaped by the skin, with the transport
// buttons, the bars, the digit displays, the play-mode indicators, the visualisation and the
// running string. It shows what the playback engine tells it and hands every command to the
// player's actions; it decides nothing itself.
class MainWindow : public QWidget,
                   public TrackTextsView,
                   public TransportView,
                   public PositionView,
                   public PlaybackDialogs {
    Q_OBJECT
public:
    MainWindow(PlaybackEngine& engine, PlayerState& state, PlaylistTabs& tabs,
               skin::SkinManager& skins, bool configCreated, QWidget* parent = nullptr);
    ~MainWindow() override;

    PlayerActions& actions() { return *m_actions; }
    // The playlist window it carries along, shows and hides.
    void setPlaylistWindow(PlaylistWindow* playlist);
    TrayMode& trayMode() { return *m_tray; }
    OpenCommands& openCommands() { return *m_open; }
    // The external display: what the tracks' texts are sent to and its options page searches.
    QorxDevice& qorxDevice() { return *m_qorx; }
    // What is written at exit.
    ExitSettings exitSettings() const;
    // The tray panel's time: "elapsed/length", or the elapsed time of a stream.
    QString trayTime() const;
    int volume() const;
    void setVolume(int volume);
    // The volume bar's hint.
    QString volumeHint() const;
    // The volume bar up or down by Volume/Step.
    void volumeUp();
    void volumeDown();
    bool timeRemaining() const { return m_timeRemaining; }
    // Every text anew from the current language file, the tray's menu and panel included.
    void applyLanguage() { retranslate(); }
    // The record of the playing track, for those that show it elsewhere.
    const CurrentTrackRecord& currentTrack() const;
    // The running string's look, as the options page sets it: effective from the next text.
    void setRunStringStyle(TQORRunStringStyle style);
    void setRunStringSpeed(int ms);
    // How often the title in the taskbar moves on by one character.
    void setTaskbarScrollInterval(int ms);
    int taskbarScrollInterval() const { return m_taskbarTitleTimer.interval(); }
    bool isTaskbarScrolling() const { return m_taskbarTitleTimer.isActive(); }

    // TrackTextsView
    void setRunningString(const QString& text) override;
    void setApplicationTitle(const QString& text) override;
    void setTrayHint(const QString& text) override;
    void setTrayLine(const QString& text) override;
    void showTrayBalloon(const QString& title, const QString& text) override;
    void sendToDisplay(const QString& text) override;
    void startDisplayDelay() override;
    void setTaskbarScrolling(bool on) override;
    void showIndicators(const CurrentTrackRecord& track, bool withDetails) override;
    // TransportView
    void showPlaying() override;
    void showPaused(bool taskbarPaused) override;
    void showStopped() override;
    void showPauseButton(bool pauseVisible) override;
    void setPlayPauseCaption(const QString& caption) override;
    void setTaskbarState(Taskbar state) override;
    void setVolumeHint(const QString& text) override;
    void setMuteButton(bool pressed) override;
    void redrawLists() override;
    void selectEntry(TrackList* list, qsizetype row) override;
    // PositionView
    void setPositionEnabled(bool enabled) override;
    void setPositionMaximum(int ms) override;
    void setPosition(int ms) override;
    void setLevels(int left, int right) override;
    void resetDisplays() override;
    void showStreamConnecting(bool connecting) override;
    void setVisualisationActive(bool active) override;
    void drawVisualisation() override;
    void clearTrayTime() override;
    // PlaybackDialogs
    void showError(const QString& caption, const QString& text) override;
    bool askContinuePlaying(const QString& text) override;

public Q_SLOTS:
    // The elapsed/remaining switch of the time display (files only).
    void toggleTimeMode();
    // Smooth, wave, block, double VU, VU, smooth ...
    void cycleVisualisation();
    void setVisualisationStyle(int style);
    void setStayOnTop(bool on);
    void togglePlaylist();
    void toggleMute();
    // Under the main window, shown.
    void showPlaylistBelow();
    // Repaints everything from the current skin and shapes the window.
    void applySkin();
    // Shown, not minimised, raised and active: back from the tray or from minimised.
    void showRestored();
    // What a second copy started without a file does: a player in the tray comes back from
    // there, a minimised or covered one comes up, with its playlist window.
    void bringToFront();

Q_SIGNALS:
    // The window was asked to close (close button, Exit, a signal, a logout): the program ends.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void applySettings();
    void retranslate();
    void tellConfigCreated();
    void DrawCurTime(int ms);
    void positionBarChanged(int ms);
    enum class PlayState { Stopped, Paused, Playing };
    void showPlayState(PlayState state);
    void scrollTitle();
    // The window shows or goes (hidden in the tray, minimised): what only it shows stops.
    void updateShown();
    void showVisualisationMenu(const QPoint& at);
    void sendDelayedDisplayText();

    PlaybackEngine& m_engine;
    PlayerState& m_state;
    PlaylistTabs& m_tabs;
    skin::SkinManager& m_skins;
    PlayerActions* m_actions;
    OpenCommands* m_open;
    QorxDevice* m_qorx;
    std::unique_ptr<TrayMode> m_tray;
    std::unique_ptr<SpectrumSource> m_spectrumSource;
    QPointer<PlaylistWindow> m_playlist;
    LauncherEntry m_launcher;

    SkinButton* m_previous;
    SkinButton* m_play;
    SkinButton* m_pause;
    SkinButton* m_stop;
    SkinButton* m_next;
    SkinButton* m_openButton;
    SkinButton* m_playlistButton;
    SkinButton* m_optionsButton;
    SkinButton* m_stayOnTop;
    SkinButton* m_trayButton;
    SkinButton* m_minimise;
    SkinButton* m_close;
    SkinButton* m_mute;
    std::array<SkinButton*, 4> m_modes;
    SkinTrackBar* m_position;
    SkinTrackBar* m_volume;
    SkinCells* m_time;
    SkinCells* m_playState;
    SkinCells* m_percent;
    SkinCells* m_length;
    SkinCells* m_format;
    SkinCells* m_bitrate;
    SkinCells* m_sampleRate;
    QWidget* m_icon;
    QWidget* m_spectrumPanel;
    TMiniSpectrum* m_spectrum;
    TQORRunString* m_runString;
    QMenu* m_visualisationMenu;

    QTimer m_taskbarTitleTimer; // scrolls the title in the taskbar
    QTimer m_displayDelay;      // a stream's titles reach the external display once settled
    QString m_title;
    QString m_trayTime;
    int m_savedRunStringStyle = 0;
    bool m_timeRemaining = false;
    bool m_taskbarScrolling = false; // wanted; it runs while the window has a taskbar entry
    bool m_configCreated = false;
    bool m_shownOnce = false;
    bool m_closing = false;
    // The playlist window went away with the minimised main window and comes back with it.
    bool m_playlistMinimised = false;
};

} // namespace qor
