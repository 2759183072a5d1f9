/*
 * Gives each engine test a temporary home, the scripted sound, a fresh player state and tabs, an
 * engine built over them, and the recording view attached to it. SetUp writes empty files a, b and
 * c into the home and lists them in the first tab, adds a second tab holding one station, and
 * turns fading off, so tests that need fading switch it on. duringNextWait lets a test act while
 * the engine waits on the next stream it opens.
 */
#pragma once

// Playback over the scripted sound: three files in the first tab, a station in a second.
#include "core/config.h"
#include "engineview.h"
#include "fakesound.h"
#include "playback/playbackengine.h"
#include "playback/playerstate.h"
#include "playlist/filetags.h"
#include "playlist/playlisttabs.h"
#include "playlist/tracklist.h"
#include "testsupport.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace qor::test {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        config().writeBool(u"Fading effect", u"General", false);
        engine.setViews(view.views());
        QStringList entries;
        for (const char* name : {"a", "b", "c"}) {
            writeFile(file(name), {});
            entries << ReadTags_Open(file(name));
        }
        tabs.list(0)->setEntries(entries);
        tabs.createTab(QStringLiteral("Radio"));
        tabs.list(1)->setEntries({station()});
        tabs.setActiveIndex(0);
    }
    void TearDown() override { engine.default_state(); }

    QString file(const char* name) const {
        return home.file(QString::fromLatin1(name) + QStringLiteral(".mp3"));
    }
    static QString station() { return QStringLiteral("http://127.0.0.1:1/live|Radio|||||"); }
    // Runs the step inside the wait of the stream that opens next.
    void duringNextWait(std::function<void(FakeStream&)> step) {
        // The hook only queues the step on the engine's event loop with a zero timer, so the step
        // runs once the engine is back in the loop during its wait; the QPointer skips it if the
        // stream is already gone.
        sound.onNextOpen = [this, step](FakeStream& stream) {
            QTimer::singleShot(0, &engine, [step, s = QPointer<FakeStream>(&stream)] {
                if (s)
                    step(*s);
            });
        };
    }
    // Idle means the engine holds no stream.
    bool idle() const { return engine.stream() == nullptr; }

    TempHome home;
    FakeSound sound;
    PlayerState state;
    PlaylistTabs tabs;
    // The engine is declared after sound, state and tabs, so all three are built before it.
    PlaybackEngine engine{sound, state, tabs};
    EngineView view;
};

} // namespace qor::test
