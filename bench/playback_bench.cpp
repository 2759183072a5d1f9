// Plays a file through the sound library in real time the way the main window does: levels
// and spectrum read every 50 ms. Run it under /usr/bin/time for its CPU use (see
// playback-cpu.sh), or with --open-times to print how long opening takes.
//
//   playback_bench FILE            play to the end, visualisation on
//   playback_bench --open-times N FILE
//                                  open N times; print the median time until the first
//                                  buffer has reached the output (the stream is ready)

#include "sound/soundlibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qor;

namespace {

bool waitUntilReady(SoundStream& stream) {
    while (stream.openState() != SoundStream::Ready) {
        if (stream.openState() == SoundStream::Failed)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

int openTimes(SoundLibrary& library, const QString& file, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        auto stream = library.openStream(file);
        if (!stream || !waitUntilReady(*stream))
            return 1;
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("open to first buffer at the output: median %.1f ms, min %.1f ms, max %.1f ms "
                "(%d opens)\n",
                times[times.size() / 2], times.front(), times.back(), count);
    return 0;
}

int playToEnd(SoundLibrary& library, const QString& file) {
    library.setSpectrumActive(true);
    auto stream = library.openStream(file);
    if (!stream || !waitUntilReady(*stream) || !stream->play())
        return 1;
    float sink = 0;
    QTimer frame;
    QObject::connect(&frame, &QTimer::timeout, [&] {
        const auto levels = stream->currentLevels();
        const auto spectrum = stream->spectrum();
        sink += levels.left + spectrum[10];
    });
    frame.start(50);
    QObject::connect(stream.get(), &SoundStream::endOfStream, &QCoreApplication::quit);
    QCoreApplication::exec();
    return sink >= 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    SoundLibrary::initialiseGStreamer();
    SoundLibrary library;
    if (!library.init(44100, 128, 10)) {
        std::fprintf(stderr, "no output: %s\n", qPrintable(library.lastErrorText()));
        return 1;
    }
    if (args.size() == 4 && args[1] == QLatin1StringView("--open-times"))
        return openTimes(library, args[3], args[2].toInt());
    if (args.size() == 2)
        return playToEnd(library, args[1]);
    std::fprintf(stderr, "usage: playback_bench FILE | --open-times N FILE\n");
    return 2;
}
