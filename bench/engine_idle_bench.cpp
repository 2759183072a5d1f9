// The playback engine's cost in each state: a file plays for a while, then is paused, then
// stopped. For each phase it prints the CPU time and the voluntary context switches (each
// one a thread that went to sleep after waking up) of the whole process, per second. Paused
// and stopped, the engine runs no timer, so only what GStreamer itself does remains.
//
//   engine_idle_bench FILE [SECONDS_PER_PHASE]     (run by bench/engine-idle.sh)

#include "core/programfolder.h"
#include "playback/playbackengine.h"
#include "playback/playerstate.h"
#include "playlist/filetags.h"
#include "playlist/playlisttabs.h"
#include "sound/soundlibrary.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

using namespace qor;

namespace {

struct Usage {
    double cpuMs = 0;
    long switches = 0;
};

Usage now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_nvcsw};
}

void runFor(int seconds) {
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

void phase(const char* name, int seconds) {
    // Let the state settle (the last ticks of the one before) before measuring.
    runFor(1);
    const Usage before = now();
    runFor(seconds);
    const Usage after = now();
    std::printf("%-8s CPU %6.2f ms/s   wake-ups %7.1f /s\n", name,
                (after.cpuMs - before.cpuMs) / seconds,
                double(after.switches - before.switches) / seconds);
    // The one wake-up that ends the phase is the measurement's own.
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [SECONDS_PER_PHASE]\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    // A program folder of its own, with the settings' defaults.
    QTemporaryDir home;
    ProgramFolder::setCurrent(ProgramFolder::resolve(home.path(), home.path()));
    SoundLibrary::initialiseGStreamer();
    SoundLibrary sound;
    if (!sound.init(44100, 32, 0))
        return 1;
    PlayerState state;
    PlaylistTabs tabs;
    PlaybackEngine engine(sound, state, tabs);
    tabs.list(0)->setEntries({ReadTags_Open(QString::fromLocal8Bit(argv[1]))});
    engine.playEntry(0, 0);
    if (!engine.isPlaying())
        return 1;
    phase("playing", seconds);
    engine.pause();
    phase("paused", seconds);
    engine.stop();
    phase("stopped", seconds);
    return 0;
}
