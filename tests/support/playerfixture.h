/*
 * Gives each test the player's parts from PlayerParts plus a main window built on them, with the
 * sound library started and the first playlist holding three generated tracks. sox makes the
 * tracks once per suite in a shared temporary folder. SetUp starts sound, turns fading off and
 * loads the tracks' tags into list 0. TearDown resets the engine. playing() waits until the engine
 * plays the named track as the current one.
 */
#pragma once

// The player's parts as start-up puts them together, with the main window, over three
// generated 20 s tracks in the first list, played in real time to a silent output.
#include "core/config.h"
#include "playback/playbackengine.h"
#include "playback/playerstate.h"
#include "playerparts.h"
#include "playlist/filetags.h"
#include "playlist/playlisttabs.h"
#include "playlist/tracklist.h"
#include "skin/skinmanager.h"
#include "sound/soundlibrary.h"
#include "testsupport.h"
#include "ui/mainwindow.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace qor::test {

class PlayerFixture : public ::testing::Test, protected PlayerParts {
protected:
    static void SetUpTestSuite() {
        SoundLibrary::initialiseGStreamer();
        // One folder serves the whole suite, and TearDownTestSuite removes it together with the
        // tracks.
        s_tracks = std::make_unique<QTemporaryDir>();
        for (const char* name : kTracks)
            runTool(QStringLiteral("sox"),
                    {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                     QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                     QStringLiteral("16"), track(name), QStringLiteral("synth"),
                     QStringLiteral("20"), QStringLiteral("sine"), QStringLiteral("440")});
    }
    static void TearDownTestSuite() { s_tracks.reset(); }
    static QString track(const char* name) {
        return s_tracks->filePath(QString::fromLatin1(name) + QStringLiteral(".wav"));
    }

    void SetUp() override {
        // Sound starts per test because each test gets fresh parts; a failed init stops the test
        // before the playlist is filled.
        ASSERT_TRUE(sound.init(44100, 32, 0));
        config().writeBool(u"Fading effect", u"General", false);
        QStringList entries;
        for (const char* name : kTracks)
            entries << ReadTags_Open(track(name));
        tabs.list(0)->setEntries(entries);
    }
    void TearDown() override { engine.default_state(); }

    // Waits until the track of that name plays.
    bool playing(const char* name) {
        // Uses qWaitFor's default timeout, which deadline() does not scale.
        return QTest::qWaitFor(
            [&] { return engine.isPlaying() && state.CurrentTrack.FileName == track(name); });
    }

    static constexpr const char* kTracks[] = {"a", "b", "c"};
    static inline std::unique_ptr<QTemporaryDir> s_tracks;
    // Declared as a member, so it is built after the inherited parts it is given already exist.
    MainWindow main{engine, state, tabs, skins, false};
};

} // namespace qor::test
