// The player's windows drawn by the skin style: one skin change and one tint change with every
// window open (the main window, the playlist window with 100,000 entries, the queue manager,
// the options window on its skins page, a track information window), each one stall of the UI
// thread with a budget of 100 ms; and the playlist window scrolled page by page under the skin
// style and, for comparison, under plain Fusion (budget 50 ms a step).
//
// What a stall measures: from SkinManager::setCurrentName or setHue to every visible window
// painted once in full (QWidget::repaint() of each top-level window, then the events that left
// behind). The offscreen platform paints into memory, so a screen's own flush is not included.
//
//   QT_QPA_PLATFORM=offscreen build-release/bin/skinned_windows_bench
#include "playerwindows.h"
#include "playlist/tracklist.h"
#include "ui/queuemanager.h"
#include "ui/trackinfowindow.h"
#include "widgets/skinstyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qor;

namespace {

constexpr int kEntries = 100'000;
const QString kLight = QStringLiteral("Light");

QList<QString> makeEntries() {
    QList<QString> entries;
    entries.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        const QString artist = QStringLiteral("Artist %1").arg(i % 3000);
        const QString title = QStringLiteral("Song number %1 of the album").arg(i);
        entries.append(QStringLiteral("/home/user/Music/%1/Album %2/%3.mp3|%1|%3|%4:%5|192|44,1|"
                                      "Joint Stereo")
                           .arg(artist)
                           .arg(i % 37)
                           .arg(title)
                           .arg(i % 12, 2, 10, QLatin1Char('0'))
                           .arg(i % 60, 2, 10, QLatin1Char('0')));
    }
    return entries;
}

// The player as start-up builds it, the skin style installed, every window of interest showing.
struct Player : bench::PlayerWindows {
    std::unique_ptr<TrackInfoWindow> info;

    Player() {
        build(Style::Skin);
        TrackList& list = *tabs.list(tabs.createTab(QStringLiteral("Big")));
        list.setEntries(makeEntries());
        tabs.setActiveIndex(tabs.count() - 1);
        for (int row = 0; row < 5; ++row) {
            list.setCurrentRow(row);
            list.select(row, QItemSelectionModel::ClearAndSelect);
            engine->addToQueue();
        }
        info = std::make_unique<TrackInfoWindow>(skins);

        main->show();
        playlist->resize(330, 600);
        playlist->show();
        playlist->queueManager()->show();
        options->show();
        options->setGroupOpen(TForm4::Group::Interface, true);
        options->buildPage(TForm4::PageId::InterfaceSkins);
        info->show(QStringLiteral("Song number 1"), QStringLiteral("WAV"),
                   {{QStringLiteral("Format"), QStringLiteral("PCM")},
                    {QStringLiteral("Channels"), QStringLiteral("2")},
                    {QStringLiteral("Sample rate"), QStringLiteral("44100 Hz")},
                    {QStringLiteral("Bits"), QStringLiteral("16")},
                    {QStringLiteral("File"), QStringLiteral("/home/user/Music/song.wav")}});
        QCoreApplication::processEvents();
    }
};

Player* g_player = nullptr;

// Milliseconds from the change to every visible window painted once.
template <typename F> double repaintedAfter(F&& change) {
    QElapsedTimer clock;
    clock.start();
    change();
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->isVisible())
            window->repaint();
    QCoreApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

int visibleWindows() {
    const auto windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.begin(), windows.end(),
                             [](const QWidget* window) { return window->isVisible(); }));
}

// The light skin and the built-in one by turns, as the skins page switches them. The first
// change of all (first_ms) reads the package and paints every picture anew; the later ones
// may find pictures of the same sizes kept from before.
void SkinChangeWithEveryWindowOpen(benchmark::State& state) {
    static double first = -1;
    skin::SkinManager& skins = g_player->skins;
    const QString builtIn = skins.names().constFirst();
    double longest = 0;
    for (auto _ : state) {
        const QString next = skins.currentName() == kLight ? builtIn : kLight;
        bool changed = false;
        const double ms = repaintedAfter([&] { changed = skins.setCurrentName(next); });
        if (!changed) {
            state.SkipWithError("no Light.asz beside the built player");
            break;
        }
        if (first < 0)
            first = ms;
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1000);
    }
    skins.setCurrentName(builtIn);
    state.counters["first_ms"] = first;
    state.counters["longest_ms"] = longest;
    state.counters["windows"] = visibleWindows();
}
BENCHMARK(SkinChangeWithEveryWindowOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

// The hue stepped as a dragged slider steps it, every change a new tint of every picture.
void TintChangeWithEveryWindowOpen(benchmark::State& state) {
    skin::SkinManager& skins = g_player->skins;
    int hue = skins.hue();
    double longest = 0;
    for (auto _ : state) {
        hue = (hue + 7) % 360;
        const double ms = repaintedAfter([&] { skins.setHue(hue); });
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1000);
    }
    skins.setHue(0);
    state.counters["longest_ms"] = longest;
    state.counters["windows"] = visibleWindows();
}
BENCHMARK(TintChangeWithEveryWindowOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

// The 100,000-entry list scrolled a page at a time, down to the end and back up, each step
// painted at once (the list and its scroll bar), under the given application style.
void ScrollPlaylist(benchmark::State& state, bool skinStyle) {
    if (skinStyle)
        QApplication::setStyle(new SkinStyle(g_player->skins));
    else
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QCoreApplication::processEvents();
    QListView* view = g_player->playlist->view();
    QScrollBar* bar = view->verticalScrollBar();
    int step = bar->pageStep();
    double longest = 0;
    for (auto _ : state) {
        if (bar->value() + step > bar->maximum() || bar->value() + step < 0)
            step = -step;
        QElapsedTimer clock;
        clock.start();
        bar->setValue(bar->value() + step);
        view->viewport()->repaint();
        QCoreApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["longest_ms"] = longest;
    state.counters["pages"] = double(bar->maximum()) / std::max(bar->pageStep(), 1);
}
BENCHMARK_CAPTURE(ScrollPlaylist, Fusion, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScrollPlaylist, SkinStyle, true)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing plays; the sound library is only asked for its state.
    if (!qEnvironmentVariableIsSet("QOR_AUDIO_SINK"))
        qputenv("QOR_AUDIO_SINK", "fakesink");
    QApplication app(argc, argv);
    SoundLibrary::initialiseGStreamer();
    Player player;
    g_player = &player;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_player = nullptr;
    return 0;
}
