// Adding a collection to a list that already holds a million entries (10,000 distinct lines, each
// about a hundred times), shown in a list view: the longest single task the window's event loop
// runs meanwhile, beside the longest gap between firings of a 1 ms timer, and the time until the
// last entry is in.
//
//   QT_QPA_PLATFORM=offscreen import_stall_bench --import=TREE [--entries=N] [--runs=R] [--no-view]
//
// --no-view leaves the list without a view: the adder's and the model's own part. With the view,
// the time one layout of all its rows takes is printed too, for comparison: a list view lays out
// every row again after each insertion.
// TREE is a collection's folder tree (bench/mp3-corpus.sh --tree); each of its folders is added
// in one request, as the folders' own order gives them.
#include "playlist/trackadder.h"
#include "playlist/tracklist.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Times each event the loop hands out at the top level: one of them is one task.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth++ > 0) {
            const bool done = QApplication::notify(receiver, event);
            --m_depth;
            return done;
        }
        QElapsedTimer clock;
        clock.start();
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (ms > longestMs) {
            longestMs = ms;
            longestEvent = event->type();
        }
        return done;
    }

    double longestMs = 0;
    int longestEvent = 0;

private:
    int m_depth = 0;
};

QStringList foldersOf(const QString& tree) {
    QDirIterator it(tree, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList all{tree};
    while (it.hasNext())
        all << it.next();
    std::sort(all.begin(), all.end());
    QStringList folders;
    for (const QString& folder : all)
        if (!qor::TrackAdder::audioFilesIn(folder).isEmpty())
            folders << folder;
    return folders;
}

// The list a user has built over the years: distinct lines of files elsewhere, repeated.
QList<QString> bigList(qsizetype entries, qsizetype distinct) {
    QList<QString> lines;
    for (qsizetype i = 0; i < distinct; ++i)
        lines << QStringLiteral("/home/user/Music/Artist %1/Album %2/%3 Some track title.mp3|"
                                "Artist %1|Some track title %4|03:%5|192|44100|Joint Stereo")
                     .arg(i / 100)
                     .arg(i / 10 % 10)
                     .arg(i % 10)
                     .arg(i)
                     .arg(i % 60, 2, 10, QLatin1Char('0'));
    QList<QString> list;
    list.reserve(entries);
    for (qsizetype i = 0; i < entries; ++i)
        list.append(lines[i % distinct]);
    return list;
}

} // namespace

int main(int argc, char** argv) {
    TimingApplication app(argc, argv);
    QString tree;
    qsizetype entries = 1000000;
    int runs = 3;
    bool withView = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--import=", 9) == 0)
            tree = QString::fromLocal8Bit(argv[i] + 9);
        else if (std::strncmp(argv[i], "--entries=", 10) == 0)
            entries = std::atoll(argv[i] + 10);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strcmp(argv[i], "--no-view") == 0)
            withView = false;
    }
    const QStringList folders = tree.isEmpty() ? QStringList() : foldersOf(tree);
    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: %s --import=TREE [--entries=N] [--runs=R]\n", argv[0]);
        return 2;
    }
    {
        // Warms the page cache: the stall is the window's, not the disk's.
        qor::TrackList warm;
        qor::TrackAdder adder;
        QEventLoop loop;
        QObject::connect(&adder, &qor::TrackAdder::finished, &loop, &QEventLoop::quit);
        adder.add(&warm, folders);
        loop.exec();
        std::printf("%lld folders, %lld files\n", qlonglong(folders.size()),
                    qlonglong(warm.size()));
    }
    double worst = 0;
    for (int run = 0; run < runs; ++run) {
        qor::TrackList list;
        list.setEntries(bigList(entries, std::min<qsizetype>(10000, entries)));
        QListView view;
        if (withView) {
            view.setUniformItemSizes(true);
            view.setModel(&list);
            view.resize(500, 700);
            view.show();
            view.scrollToBottom();
            QCoreApplication::processEvents();
            QElapsedTimer layout;
            layout.start();
            view.doItemsLayout();
            std::printf("one layout of the view's %lld rows: %.2f ms\n", qlonglong(list.size()),
                        double(layout.nsecsElapsed()) / 1e6);
        }

        qor::TrackAdder adder;
        QEventLoop loop;
        QObject::connect(&adder, &qor::TrackAdder::finished, &loop, &QEventLoop::quit);
        double longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        app.longestMs = 0;
        QElapsedTimer clock;
        clock.start();
        adder.add(&list, folders);
        const double addCallMs = double(clock.nsecsElapsed()) / 1e6;
        sinceTick.start();
        probe.start();
        loop.exec();
        const double totalMs = double(clock.nsecsElapsed()) / 1e6;
        probe.stop();
        std::printf("run %d: %lld entries after; longest task %.2f ms (event type %d), longest "
                    "1 ms timer gap %.2f ms, the add call %.2f ms, all in after %.0f ms\n",
                    run + 1, qlonglong(list.size()), app.longestMs, app.longestEvent, longestGap,
                    addCallMs, totalMs);
        worst = std::max({worst, app.longestMs, addCallMs});
    }
    std::printf("longest stall %.2f ms (budget 50 ms)\n", worst);
    return 0;
}
