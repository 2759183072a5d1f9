#include "playlist/listsorter.h"

#include "playlist/tracklist.h"

#include <QElapsedTimer>
#include <QPointer>
#include <atomic>
#include <random>

namespace qor {

struct ListSorter::Job {
    // Its key in the sorter's jobs, which outlives the list.
    const TrackList* address = nullptr;
    QPointer<TrackList> list;
    Arrange how;
    bool sameEntries = true;
    // The list's revision its entries were taken at.
    quint64 revision = 0;
    std::atomic<bool> cancelled{false};
};

ListSorter::ListSorter(QObject* parent)
    : QObject(parent) {
    m_worker.setMaxThreadCount(1);
}

ListSorter::~ListSorter() {
    for (const std::shared_ptr<Job>& job : std::as_const(m_jobs))
        job->cancelled = true;
    // The worker posts its result to this object: it has to be done before this goes.
    m_worker.waitForDone();
}

void ListSorter::sort(TrackList* list, listediting::SortKey key) {
    arrange(list, [key](const QList<QString>& entries, const std::atomic<bool>& cancelled) {
        return listediting::sorted(entries, key, &cancelled);
    });
}

void ListSorter::shuffle(TrackList* list, quint32 seed) {
    arrange(list, [seed](const QList<QString>& entries, const std::atomic<bool>&) {
        std::mt19937 random(seed);
        return listediting::shuffled(entries, random);
    });
}

void ListSorter::reverse(TrackList* list) {
    arrange(list, [](const QList<QString>& entries, const std::atomic<bool>&) {
        return listediting::reversed(entries);
    });
}

void ListSorter::removeDuplicates(TrackList* list) {
    arrange(
        list,
        [](const QList<QString>& entries, const std::atomic<bool>&) {
            return listediting::withoutDuplicates(entries);
        },
        false);
}

void ListSorter::arrange(TrackList* list, Arrange how, bool same) {
    if (!list)
        return;
    auto job = std::make_shared<Job>();
    job->address = list;
    job->list = list;
    job->sameEntries = same;
    // A command asked while another of the same list runs works on that one's result, as it
    // would have done had the first been done at once: a sort then a reverse gives the sorted
    // list reversed. Both start again, together, on the list as it is now. A job left by a
    // list that went, at the same address, is only cancelled.
    const std::shared_ptr<Job> running = m_jobs.value(list);
    if (running)
        running->cancelled = true;
    if (running && running->list == list) {
        job->sameEntries = running->sameEntries && same;
        job->how = [first = running->how, then = std::move(how)](
                       const QList<QString>& entries, const std::atomic<bool>& cancelled) {
            return then(first(entries, cancelled), cancelled);
        };
    } else {
        job->how = std::move(how);
    }
    m_jobs.insert(list, job);
    start(job);
}

bool ListSorter::isSorting(const TrackList* list) const {
    const std::shared_ptr<Job> job = m_jobs.value(list);
    return job && job->list;
}

void ListSorter::start(const std::shared_ptr<Job>& job) {
    job->revision = job->list->revision();
    // The worker's copy shares the entries' texts with the list; a change of the list meanwhile
    // detaches the list, never the copy.
    m_worker.start([this, job, entries = job->list->entries()] {
        if (job->cancelled)
            return;
        QList<QString> result = job->how(entries, job->cancelled);
        if (job->cancelled)
            return;
        // New entries' times are counted here too.
        const entry::TimeSum times = job->sameEntries ? entry::TimeSum() : entry::timeSum(result);
        QMetaObject::invokeMethod(
            this,
            [this, job, result = std::move(result), times]() mutable {
                finish(job, std::move(result), times);
            },
            Qt::QueuedConnection);
    });
}

void ListSorter::finish(const std::shared_ptr<Job>& job, QList<QString> result,
                        entry::TimeSum times) {
    // Replaced by a later sort of the same list.
    if (job->cancelled || m_jobs.value(job->address) != job)
        return;
    TrackList* list = job->list;
    if (!list) {
        m_jobs.remove(job->address);
        return;
    }
    if (list->revision() != job->revision) {
        start(job);
        return;
    }
    m_jobs.remove(list);
    QElapsedTimer clock;
    clock.start();
    QList<QString> old = list->entries();
    if (job->sameEntries)
        list->reorder(std::move(result));
    else
        list->setEntries(std::move(result), times);
    // The old order's last references to the texts go on the worker.
    m_worker.start([old = std::move(old)]() mutable { old = {}; });
    Q_EMIT sorted(clock.nsecsElapsed());
}

} // namespace qor
