#pragma once

// A view that keeps what playback last showed, for tests of playback's rules.
#include "playback/playbackview.h"

#include <QStringList>
#include <functional>

namespace qor::test {

struct EngineView final : TrackTextsView, TransportView, PositionView, PlaybackDialogs {
    // Texts
    QStringList runningStrings; // every text the running string was given, in turn
    QString applicationTitle;
    bool taskbarScrolling = false;
    QStringList started;   // the file of each track whose texts were shown
    int displayDelays = 0; // how often a stream's title asked for the display's delay
    // Transport
    enum class PlayState { Stopped, Paused, Playing };
    PlayState playState = PlayState::Stopped; // the play-state icon
    bool pauseVisible = false;
    std::function<void()> onRedrawLists; // what a test looks at when the lists are redrawn
    // Position and levels
    bool positionEnabled = false;
    int positionMaximum = -1;
    bool visualisationActive = false;
    int visualisationFrames = 0;
    int levelLeft = 0;
    int levelRight = 0;
    std::function<void()> onResetDisplays; // what a test looks at when the displays go idle
    // Dialogs
    QStringList errors;
    int questions = 0;
    bool answer = true;

    PlaybackViews views() { return {this, this, this, this}; }
    QString runningString() const { return runningStrings.value(runningStrings.size() - 1); }

    void setRunningString(const QString& text) override { runningStrings << text; }
    void setApplicationTitle(const QString& text) override { applicationTitle = text; }
    void setTrayHint(const QString&) override {}
    void setTrayLine(const QString&) override {}
    void showTrayBalloon(const QString&, const QString&) override {}
    void sendToDisplay(const QString&) override {}
    void startDisplayDelay() override { ++displayDelays; }
    void setTaskbarScrolling(bool on) override { taskbarScrolling = on; }
    void showIndicators(const CurrentTrackRecord& track, bool) override {
        started << track.FileName;
    }

    void showPlaying() override { playState = PlayState::Playing; }
    void showPaused(bool) override { playState = PlayState::Paused; }
    void showStopped() override { playState = PlayState::Stopped; }
    void showPauseButton(bool visible) override { pauseVisible = visible; }
    void setPlayPauseCaption(const QString&) override {}
    void setTaskbarState(Taskbar) override {}
    void setVolumeHint(const QString&) override {}
    void setMuteButton(bool) override {}
    void redrawLists() override {
        if (onRedrawLists)
            onRedrawLists();
    }
    void selectEntry(TrackList*, qsizetype) override {}

    void setPositionEnabled(bool enabled) override { positionEnabled = enabled; }
    void setPositionMaximum(int ms) override { positionMaximum = ms; }
    void setPosition(int) override {}
    void setLevels(int left, int right) override { levelLeft = left, levelRight = right; }
    void resetDisplays() override {
        if (onResetDisplays)
            onResetDisplays();
    }
    void showStreamConnecting(bool) override {}
    void setVisualisationActive(bool active) override { visualisationActive = active; }
    void drawVisualisation() override { ++visualisationFrames; }
    void clearTrayTime() override {}

    void showError(const QString& caption, const QString& text) override {
        errors << caption + QStringLiteral(": ") + text;
    }
    bool askContinuePlaying(const QString&) override {
        ++questions;
        return answer;
    }
};

} // namespace qor::test
