// The playlist window with a list of 100,000 entries: the time of each thing a user does that
// holds up the window (switch to its tab, scroll it through page by page, one quick-search
// keystroke that matches nothing, a sort from the menu), the longest of them, and the memory
// the list and its window take.
//
//   QT_QPA_PLATFORM=offscreen playlist_window_bench
#include "core/programfolder.h"
#include "playback/playbackengine.h"
#include "playlist/playlisttabs.h"
#include "playlist/tracklist.h"
#include "skin/skinmanager.h"
#include "sound/soundlibrary.h"
#include "ui/playeractions.h"
#include "ui/playlistwindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <random>
#include <unistd.h>

using namespace qor;

namespace {

constexpr int kEntries = 100'000;

QList<QString> makeEntries() {
    std::mt19937 random(2026);
    QList<QString> entries;
    entries.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        const int artist = int(random() % 3000);
        const QString artistName = artist % 5 == 0 ? QStringLiteral("Исполнитель %1").arg(artist)
                                                   : QStringLiteral("Artist %1").arg(artist);
        const QString title = QStringLiteral("Song number %1 of the album").arg(i);
        entries.append(QStringList{QStringLiteral("/home/user/Music/%1/Album %2/%3.mp3")
                                       .arg(artistName)
                                       .arg(i % 37)
                                       .arg(title),
                                   artistName, title,
                                   QStringLiteral("%1:%2")
                                       .arg(random() % 12, 2, 10, QLatin1Char('0'))
                                       .arg(random() % 60, 2, 10, QLatin1Char('0')),
                                   QStringLiteral("192"), QStringLiteral("44,1"),
                                   QStringLiteral("Joint Stereo")}
                           .join(u'|'));
    }
    return entries;
}

double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Runs what, then lets the window paint; milliseconds.
template <typename F> double timed(QListView* view, F&& what) {
    QElapsedTimer clock;
    clock.start();
    what();
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir home;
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

    const double before = residentMb();
    const int big = tabs.createTab(QStringLiteral("Big"));
    tabs.setActiveIndex(0);
    tabs.list(big)->setEntries(makeEntries());
    QCoreApplication::processEvents();
    QListView* view = window.view();

    const double switchMs = timed(view, [&] { tabs.setActiveIndex(big); });
    QScrollBar* bar = view->verticalScrollBar();
    double longestPage = 0;
    double allPages = 0;
    int pages = 0;
    while (bar->value() < bar->maximum()) {
        const double ms = timed(view, [&] { bar->setValue(bar->value() + bar->pageStep()); });
        longestPage = std::max(longestPage, ms);
        allPages += ms;
        ++pages;
    }
    const double memory = residentMb() - before;
    auto* search = window.findChild<QLineEdit*>();
    search->setFocus();
    // The keystroke itself, then each slice of the search the window runs between events.
    double keyMs = timed(view, [&] { QTest::keyClick(search, Qt::Key_Q); });
    double searchTotal = keyMs;
    while (window.isSearching()) {
        const double slice =
            timed(view, [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
        keyMs = std::max(keyMs, slice);
        searchTotal += slice;
    }
    const double sortMs = timed(view, [&] { actions.sorts[1]->trigger(); }); // by artist

    std::printf("100,000 entries in the playlist window (ms):\n");
    std::printf("  switch to the tab        %8.2f\n", switchMs);
    std::printf("  scroll, page by page     %8.2f longest, %.3f average over %d pages\n",
                longestPage, allPages / std::max(pages, 1), pages);
    std::printf("  quick-search keystroke   %8.2f longest step, %.2f in all (matches nothing)\n",
                keyMs, searchTotal);
    std::printf("  sort by artist           %8.2f\n", sortMs);
    std::printf("  longest stall (not sort) %8.2f\n", std::max({switchMs, longestPage, keyMs}));
    std::printf("  memory of list + window  %8.1f MB (%.0f bytes an entry)\n", memory,
                memory * 1048576.0 / kEntries);
    return 0;
}
