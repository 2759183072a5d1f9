// Random sequences of user commands, issued also while playback waits for a stream or a fade,
// with streams that connect, fail, drop and end at random moments. After every step the
// player's promises must hold. A fixed list of seeds runs every time, then fresh seeds for
// QOR_RANDOM_SECONDS (15 unless set; 0 skips them).

#include "enginefixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <random>

using namespace qor;
using namespace qor::test;

namespace {

class EngineRandom : public EngineFixture {
protected:
    // Runs one sequence; false (with the reason recorded) when a promise broke.
    void runSequence(unsigned seed, int steps) {
        m_random.seed(seed);
        m_steps = steps;
        reset();
        QEventLoop done;
        m_done = &done;
        drive();
        done.exec();
        engine.default_state();
        checkPromises();
    }

    std::string failure() const { return m_failure.toStdString(); }

private:
    // One move of the sequence. The next is posted first: a command may wait, and the moves
    // that follow then land during its wait.
    void drive() {
        // A wait may also have begun outside any step (a track ended and a station is next):
        // the sequence is over once no stream is left connecting or buffering. One that failed
        // ends its wait by itself, and may stay failed: a paused stream that drops is found
        // out only when it plays again.
        const bool opening =
            std::any_of(sound.alive.cbegin(), sound.alive.cend(), [](const FakeStream* s) {
                return s->openState() == SoundStream::Connecting ||
                       s->openState() == SoundStream::Buffering;
            });
        if (m_steps <= 0 && m_depth == 0 && !opening) {
            m_done->quit();
            return;
        }
        QTimer::singleShot(0, &engine, [this] { drive(); });
        if (m_steps > 0)
            step();
        else
            settleStreams();
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    qsizetype pickRow(const TrackList* list) { return list ? pick(int(list->size()) + 1) - 1 : -1; }

    void reset() {
        engine.default_state();
        while (tabs.count() > 1) {
            tabs.setActiveIndex(1);
            state.PlsCur = tabs.closeActive(state.PlsCur);
        }
        state.Ochered.clear();
        state.LastTrack = false;
        state.an_next_prev_prop = false;
        state.playMode = PlayMode::Normal;
        QStringList entries;
        for (const char* name : {"a", "b", "c"})
            entries << ReadTags_Open(file(name));
        entries << QStringLiteral("/nowhere/missing.mp3|||||||");
        tabs.list(0)->setEntries(entries);
        tabs.createTab(QStringLiteral("Radio"));
        tabs.list(1)->setEntries({station(), QStringLiteral("https://127.0.0.1:1/two|Two|||||")});
        tabs.setActiveIndex(0);
        for (int tab = 0; tab < tabs.count(); ++tab)
            for (const QString& line : tabs.list(tab)->entries())
                m_known.insert(line);
        // Fades take real time: only some sequences have them.
        IniFile settings = config();
        const bool fades = pick(8) == 0;
        settings.writeBool(u"Fading effect", u"General", fades);
        settings.writeBool(u"Fading effect", u"BetweenTracks", fades);
        // A fade takes a millisecond a volume step: a low volume keeps it short.
        engine.setVolume(fades ? 16 : 255);
        view.answer = true;
    }

    // Ends every wait: each stream still opening answers, one way or the other.
    void settleStreams() {
        for (FakeStream* stream : QList<FakeStream*>(sound.alive)) {
            if (pick(2))
                stream->becomeReady();
            else
                stream->failOpening();
        }
    }

    void streamEvent() {
        if (sound.alive.isEmpty())
            return;
        FakeStream* stream = sound.alive.at(pick(int(sound.alive.size())));
        switch (pick(5)) {
        case 0:
            stream->becomeReady();
            break;
        case 1:
            stream->failOpening();
            break;
        case 2:
            stream->dropForGood();
            break;
        case 3:
            stream->startReconnecting();
            break;
        default:
            stream->reachEnd();
            break;
        }
    }

    void step() {
        --m_steps;
        ++m_depth;
        TrackList* current = tabs.currentList();
        // Deep inside waits, only the streams move, so that the waits unwind.
        const int command = m_depth > 3 ? 0 : pick(24);
        switch (command) {
        case 0:
        case 1:
        case 2:
            streamEvent();
            break;
        case 3: {
            const int tab = pick(tabs.count() + 1) - (pick(6) == 0 ? 1 : 0);
            engine.playEntry(tab, pickRow(tabs.list(tab)));
            break;
        }
        case 4:
            engine.PlayNextTrack();
            break;
        case 5:
            engine.PlayPrevious();
            break;
        case 6:
            engine.stop();
            break;
        case 7:
            engine.playPause();
            break;
        case 8:
            if (const qsizetype row = pickRow(current); row >= 0) {
                current->setCurrentRow(row);
                current->select(row, QItemSelectionModel::ClearAndSelect);
            }
            engine.play();
            break;
        case 9:
            if (const qsizetype row = pickRow(current); row >= 0) {
                current->setCurrentRow(row);
                current->select(row, QItemSelectionModel::ClearAndSelect);
                engine.addToQueue();
            }
            break;
        case 10:
            if (const qsizetype row = pickRow(current); row >= 0) {
                current->setCurrentRow(row);
                view.answer = pick(2);
                engine.removeFromQueue();
            }
            break;
        case 11:
            view.answer = pick(2);
            engine.removeQueued(pick(int(state.Ochered.size()) + 1) - 1);
            break;
        case 12:
            view.answer = pick(2);
            engine.clearQueue();
            break;
        case 13:
            engine.startQueue();
            break;
        case 14:
            engine.playQueued(pick(int(state.Ochered.size()) + 1) - 1);
            break;
        case 15:
            engine.moveQueued(pick(int(state.Ochered.size()) + 1) - 1,
                              pick(int(state.Ochered.size()) + 1) - 1);
            break;
        case 16:
            if (tabs.count() < 5)
                tabs.createTab();
            break;
        case 17:
            tabs.setActiveIndex(pick(tabs.count()));
            if (pick(3) == 0)
                state.PlsCur = tabs.deleteActive(state.PlsCur);
            else
                state.PlsCur = tabs.closeActive(state.PlsCur);
            break;
        case 18:
            tabs.setActiveIndex(pick(tabs.count()));
            break;
        case 19: {
            static const char* const files[] = {"a", "b", "c", "missing"};
            engine.OpenTrack(file(files[pick(4)]), pick(3) == 0);
            for (const QString& line : tabs.currentList()->entries())
                m_known.insert(line);
            break;
        }
        case 20:
            if (const qsizetype row = pickRow(current); row >= 0)
                current->remove({row});
            break;
        case 21: {
            const QString line = pick(2) ? station() : ReadTags_Open(file(pick(2) ? "a" : "b"));
            m_known.insert(line);
            current->insert(pickRow(current) + 1, {line});
            break;
        }
        case 22:
            engine.choosePlayMode(PlayMode(pick(5)));
            break;
        default:
            engine.endSeek(pick(12'000));
            break;
        }
        --m_depth;
        checkPromises();
    }

    void fail(const QString& what) {
        if (m_failure.isEmpty())
            m_failure = what;
    }

    void checkPromises() {
        if (state.PlsCur < -1 || state.PlsCur >= tabs.count())
            fail(QStringLiteral("PlsCur %1 of %2 tabs").arg(state.PlsCur).arg(tabs.count()));
        for (const QString& line : state.Ochered) {
            if (!m_known.contains(line))
                fail(QStringLiteral("queued line never listed: ") + line);
        }
        if (m_depth > 0)
            return; // a command is still under way
        if (!engine.stream()) {
            if (view.pauseVisible)
                fail(QStringLiteral("pause button shown while idle"));
            for (const QTimer* timer : engine.findChildren<QTimer*>()) {
                if (timer->isActive() && !timer->isSingleShot())
                    fail(QStringLiteral("timer runs while idle: ") + timer->objectName());
            }
        } else if (engine.isPlaying() && !engine.isPaused() && !view.pauseVisible) {
            fail(QStringLiteral("playing without the pause button"));
        }
    }

    std::mt19937 m_random;
    int m_steps = 0;
    int m_depth = 0;
    QSet<QString> m_known;
    QString m_failure;
    QEventLoop* m_done = nullptr;
};

TEST_F(EngineRandom, FixedSeeds) {
    // Fewer under the sanitizers, where every allocation records its whole stack: 250 took
    // 23 s alone and over the 120 s limit beside the end-to-end tests. The fresh seeds that
    // follow add more for a fixed time.
    const unsigned seeds = test::kSlowdown == 1 ? 1000 : 100;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        runSequence(seed, 40);
        ASSERT_EQ(failure(), "") << "seed " << seed;
    }
}

TEST_F(EngineRandom, FreshSeedsForAWhile) {
    bool set = false;
    const int seconds = qEnvironmentVariableIntValue("QOR_RANDOM_SECONDS", &set);
    const int limit = set ? seconds : 15;
    if (limit <= 0)
        GTEST_SKIP() << "QOR_RANDOM_SECONDS is 0";
    QElapsedTimer clock;
    clock.start();
    std::random_device device;
    int sequences = 0;
    while (clock.elapsed() < limit * 1000LL) {
        const unsigned seed = device();
        runSequence(seed, 40);
        ASSERT_EQ(failure(), "") << "seed " << seed;
        ++sequences;
    }
    std::printf("%d random sequences\n", sequences);
}

} // namespace
