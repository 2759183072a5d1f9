#pragma once

#include "playlist/entry.h"
#include "playlist/listediting.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace qor {

class TrackList;

// Sorts (or shuffles, reverses, rids of duplicates) track lists on a worker thread: a list of a
// million entries takes a second or so to sort, and its window, playback and edits go on meanwhile.
// The new order takes the list's place in one step on the thread the sorter lives on.
//
// A change of the list while it was being sorted would be lost under the result: the list is
// then sorted again as it is now, and the result of the old entries dropped. A second command
// for the same list works on the first one's result, as if the first had been done at once;
// those of different lists run one after the other. A list deleted meanwhile (its tab closed) is
// left alone. Deleting the sorter stops the worker and waits for it, which takes a moment at most.
class ListSorter : public QObject {
    Q_OBJECT
public:
    explicit ListSorter(QObject* parent = nullptr);
    ~ListSorter() override;

    void sort(TrackList* list, listediting::SortKey key);
    // As listediting::shuffled with a generator seeded so.
    void shuffle(TrackList* list, quint32 seed);
    void reverse(TrackList* list);
    // As listediting::withoutDuplicates: a million different entries take a second to compare.
    void removeDuplicates(TrackList* list);
    // Whether a sort of the list is under way.
    bool isSorting(const TrackList* list) const;

Q_SIGNALS:
    // A list holds its entries in their new order; nsecs is what putting them in took this
    // thread.
    void sorted(qint64 nsecs);

private:
    struct Job;
    // The new order of the entries; may give up (with any list) once cancelled turns true.
    using Arrange = std::function<QList<QString>(const QList<QString>&, const std::atomic<bool>&)>;
    // same: the result holds the same entries in another order.
    void arrange(TrackList* list, Arrange how, bool same = true);
    void start(const std::shared_ptr<Job>& job);
    void finish(const std::shared_ptr<Job>& job, QList<QString> result, entry::TimeSum times);

    // The sort of each list that runs, by the list's address; the job's own guard says whether
    // the list is still there.
    QHash<const TrackList*, std::shared_ptr<Job>> m_jobs;
    QThreadPool m_worker;
};

} // namespace qor
