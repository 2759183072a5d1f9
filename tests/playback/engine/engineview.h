/*
 * Records what playback shows in public fields that tests read after each command. Each override
 * either stores its argument or does nothing, so only the state tests check is kept. Errors are
 * collected, and askContinuePlaying counts each question and returns whatever the answer field
 * holds.
 */
#pragma once

// A view that keeps what playback last showed, for tests of playback's rules.
#include "playback/playbackview.h"

#include <QStringList>

namespace qor::test {

struct EngineView final : PlaybackView {
    QString runningString;
    QString applicationTitle;
    QStringList errors;
    int questions = 0;
    // Every question gets this answer; it starts true, so the engine hears Yes unless a test sets
    // it to false.
    bool answer = true;
    bool pauseVisible = false;
    enum class PlayState { Stopped, Paused, Playing };
    PlayState playState = PlayState::Stopped; // the play-state icon
    bool positionEnabled = false;
    bool taskbarScrolling = false;
    bool visualisationActive = false;
    int levelLeft = 0;
    int levelRight = 0;
    // One entry per showIndicators call, so a file appears again each time its texts are shown.
    QStringList started; // the file of each track whose texts were shown

    void setRunningString(const QString& text) override { runningString = text; }
    void setApplicationTitle(const QString& text) override { applicationTitle = text; }
    void setTrayHint(const QString&) override {}
    void setTrayLine(const QString&) override {}
    void showTrayBalloon(const QString&, const QString&) override {}
    void sendToDisplay(const QString&) override {}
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
    void setPositionEnabled(bool enabled) override { positionEnabled = enabled; }
    void setPositionMaximum(int) override {}
    void setPosition(int) override {}
    // Both channel values are stored as given; tests read them as percent, 50 each for the
    // scripted half level.
    void setLevels(int left, int right) override { levelLeft = left, levelRight = right; }
    void resetDisplays() override {}
    void showStreamConnecting(bool) override {}
    void setVisualisationActive(bool active) override { visualisationActive = active; }
    void drawVisualisation() override {}
    void setVolumeHint(const QString&) override {}
    void setMuteButton(bool) override {}
    void redrawLists() override {}
    void selectEntry(TrackList*, qsizetype) override {}
    void clearTrayTime() override {}
    // One entry per call, caption and text joined by ": ", in the order shown.
    void showError(const QString& caption, const QString& text) override {
        errors << caption + QStringLiteral(": ") + text;
    }
    bool askContinuePlaying(const QString&) override {
        ++questions;
        return answer;
    }
};

} // namespace qor::test
