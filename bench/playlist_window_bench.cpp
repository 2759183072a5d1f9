// The playlist window with a big list (a million entries of 10,000 files unless told otherwise),
// loaded from its file as a tab is: the time of each thing a user does that holds up the window
// (switch to its tab, scroll it through page by page, one quick-search keystroke that matches
// nothing, a sort from the menu, shuffle, reverse, remove duplicates), the longest of them, and
// the memory the list and its window take.
//
//   QT_QPA_PLATFORM=offscreen playlist_window_bench [--entries=N] [--distinct=M] [--pages=P]
//
// --pages scrolls only the first P pages and the last P (all of them by default). Each figure is
// one event-loop task: what runs before the loop may take the next event. The sort runs on a
// worker: its figures are the time to the sorted list, the longest task while the user scrolls
// on meanwhile, and the task that puts the result in place.
#include "core/programfolder.h"
#include "playback/playbackengine.h"
#include "playlist/listsorter.h"
#include "playlist/playlistfile.h"
#include "playlist/playlisttabs.h"
#include "playlist/tracklist.h"
#include "playlistmix.h"
#include "skin/skinmanager.h"
#include "sound/soundlibrary.h"
#include "ui/playeractions.h"
#include "ui/playlistwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <unistd.h>

using namespace qor;

namespace {

double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double msSince(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A task's time on the clock and the processor time the UI thread spent in it: on a busy
// machine the first counts the other programs' turns too.
struct Took {
    double ms = 0;
    double cpuMs = 0;
    Took& operator|=(Took other) {
        ms = std::max(ms, other.ms);
        cpuMs = std::max(cpuMs, other.cpuMs);
        return *this;
    }
};

template <typename F> Took measured(F&& what) {
    QElapsedTimer clock;
    clock.start();
    const double cpu = threadCpuMs();
    what();
    return {msSince(clock), threadCpuMs() - cpu};
}

// Runs what, then lets the window paint.
template <typename F> Took timed(QListView* view, F&& what) {
    return measured([&] {
        what();
        view->viewport()->repaint();
        QCoreApplication::processEvents();
    });
}

// The events waiting, one task at a time as the loop would run them; the longest.
Took longestTask(QListView* view, const std::function<bool()>& done, double* all = nullptr) {
    Took longest;
    QElapsedTimer total;
    total.start();
    while (!done())
        longest |= measured([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 0);
            view->viewport()->repaint();
        });
    if (all)
        *all = msSince(total);
    return longest;
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2)
                                          : QString();
}

int takePages(int& argc, char** argv) {
    int pages = -1;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--pages=", 8) == 0)
            pages = std::atoi(argv[i] + 8);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return pages;
}

} // namespace

int main(int argc, char** argv) {
    const bench::ListSize size = bench::takeListSize(argc, argv);
    const int pageLimit = takePages(argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir home(QDir::current().filePath(QStringLiteral("playlist-bench-XXXXXX")));
    ProgramFolder::setCurrent(ProgramFolder::resolve(home.path(), home.path()));
    ProgramFolder::current().createFolders();
    SoundLibrary::initialiseGStreamer();
    SoundLibrary sound;
    PlayerState state;
    PlaylistTabs tabs;
    PlaybackEngine engine(sound, state, tabs);
    skin::SkinManager skins;
    PlayerActions actions(engine, state, tabs);
    PlaylistWindow window(engine, state, tabs, actions, skins);
    window.resize(330, 600);
    window.show();
    QCoreApplication::processEvents();

    const QString file = home.filePath(QStringLiteral("big.qorp"));
    QString playing;
    {
        const QList<QString> made = bench::makeEntries(size);
        playing = made.constLast().section(u'|', 0, 0);
        if (!playlistfile::save(file, made))
            return 1;
    }
    malloc_trim(0);
    const double before = residentMb();
    const int big = tabs.createTab(QStringLiteral("Big"));
    tabs.setActiveIndex(0);
    QElapsedTimer loading;
    loading.start();
    tabs.list(big)->setEntries(*playlistfile::load(file));
    const double loadMs = msSince(loading);
    // The list plays a track whose line it no longer holds: finding the playing row looks at
    // every entry.
    state.PlsCur = big;
    state.CurrentTrack.FileName = playing + QStringLiteral(".gone");
    QCoreApplication::processEvents();
    QListView* view = window.view();

    const Took switchMs = timed(view, [&] { tabs.setActiveIndex(big); });
    const double memory = residentMb() - before;
    QScrollBar* bar = view->verticalScrollBar();
    Took longestPage;
    double allPages = 0;
    int pages = 0;
    while (bar->value() < bar->maximum()) {
        if (pageLimit >= 0 && pages == pageLimit)
            bar->setValue(bar->maximum() - pageLimit * bar->pageStep());
        const Took page = timed(view, [&] { bar->setValue(bar->value() + bar->pageStep()); });
        longestPage |= page;
        allPages += page.ms;
        ++pages;
    }
    auto* search = window.searchBox();
    search->setFocus();
    // The keystroke itself, then each slice of the search the window runs between events.
    Took keyMs = timed(view, [&] { QTest::keyClick(search, Qt::Key_Q); });
    double searchTotal = 0;
    keyMs |= longestTask(
        view, [&] { return !window.isSearching(); }, &searchTotal);
    search->clear();
    view->setFocus();

    // A sort by artist (and later a shuffle) while the user scrolls on, a page every 20 ms: the
    // time to the new order, the longest task meanwhile and in what its arrival leaves for the
    // loop (the view laying the list out again), and the task that puts the result in.
    ListSorter& sorter = actions.sorter();
    struct Arranged {
        double ms = 0;
        Took longest;
        double applyMs = 0;
    };
    const auto arranged = [&](QAction* command) {
        Arranged result;
        bool done = false;
        const auto connection = QObject::connect(&sorter, &ListSorter::sorted, [&](qint64 nsecs) {
            done = true;
            result.applyMs = double(nsecs) / 1e6;
        });
        QElapsedTimer clock;
        clock.start();
        result.longest = timed(view, [&] { command->trigger(); });
        QElapsedTimer scrolling;
        scrolling.start();
        bar->setValue(0);
        while (!done) {
            result.longest |= measured([&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 0);
                if (scrolling.elapsed() >= 20) {
                    bar->setValue(bar->value() + bar->pageStep());
                    view->viewport()->repaint();
                    scrolling.restart();
                }
            });
            if (!done)
                QThread::msleep(1);
        }
        result.ms = msSince(clock);
        QObject::disconnect(connection);
        QElapsedTimer after;
        after.start();
        result.longest |= longestTask(view, [&] { return after.elapsed() > 200; });
        return result;
    };
    const Arranged sort = arranged(actions.sorts[1]);
    const Arranged shuffle = arranged(actions.shuffle);
    const Arranged reverse = arranged(actions.invert);
    const Arranged dedupe = arranged(window.command("DelDuplicates"));
    const qsizetype left = tabs.list(big)->size();

    const auto show = [](const char* what, Took took, const char* more = "") {
        std::printf("  %-30s %8.2f  %8.2f %s\n", what, took.ms, took.cpuMs, more);
    };
    std::printf("%d entries of %d files in the playlist window (ms; load average %s):\n",
                size.entries, size.distinct, qPrintable(loadAverage()));
    std::printf("  %-30s %8s  %8s\n", "", "clock", "cpu");
    show("load the file", {loadMs, 0}, "(into the tab's list; clock only)");
    show("switch to the tab", switchMs);
    const QByteArray pageText = QStringLiteral("longest of %1 pages, %2 on average")
                                    .arg(pages)
                                    .arg(allPages / std::max(pages, 1), 0, 'f', 3)
                                    .toUtf8();
    show("scroll, page by page", longestPage, pageText.constData());
    const QByteArray keyText = QStringLiteral("longest task, %1 in all (matches nothing)")
                                   .arg(searchTotal, 0, 'f', 1)
                                   .toUtf8();
    show("quick-search keystroke", keyMs, keyText.constData());
    show("sort by artist: result", {sort.ms, 0}, "(on a worker; clock only)");
    show("sort by artist: longest task", sort.longest, "while it ran, scrolling on, and after");
    show("sort by artist: apply", {sort.applyMs, 0}, "(clock only)");
    show("shuffle: result", {shuffle.ms, 0}, "(on a worker; clock only)");
    show("shuffle: longest task", shuffle.longest, "while it ran, scrolling on, and after");
    show("shuffle: apply", {shuffle.applyMs, 0}, "(clock only)");
    show("reverse: longest task", reverse.longest, "while it ran, scrolling on, and after");
    const QByteArray leftText = QStringLiteral("%1 entries left").arg(left).toUtf8();
    show("remove duplicates: result", {dedupe.ms, 0}, "(on a worker; clock only)");
    show("remove duplicates: longest task", dedupe.longest, leftText.constData());
    std::printf("  %-30s %8.1f MB (%.0f bytes an entry)\n", "memory of list + window", memory,
                memory * 1048576.0 / size.entries);
    // One line for scripts: clock times, and the processor times as *_cpu.
    std::printf("figures load=%.2f switch=%.2f page=%.2f key=%.2f sort=%.2f sortstall=%.2f "
                "apply=%.2f shuffle=%.2f shufflestall=%.2f shuffleapply=%.2f reversestall=%.2f "
                "dedupe=%.2f bytes=%.0f switch_cpu=%.2f page_cpu=%.2f key_cpu=%.2f "
                "sortstall_cpu=%.2f shufflestall_cpu=%.2f reversestall_cpu=%.2f dedupe_cpu=%.2f\n",
                loadMs, switchMs.ms, longestPage.ms, keyMs.ms, sort.ms, sort.longest.ms,
                sort.applyMs, shuffle.ms, shuffle.longest.ms, shuffle.applyMs, reverse.longest.ms,
                dedupe.longest.ms, memory * 1048576.0 / size.entries, switchMs.cpuMs,
                longestPage.cpuMs, keyMs.cpuMs, sort.longest.cpuMs, shuffle.longest.cpuMs,
                reverse.longest.cpuMs, dedupe.longest.cpuMs);
    return 0;
}
