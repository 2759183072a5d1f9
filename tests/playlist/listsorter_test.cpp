#include "playlist/listsorter.h"
#include "playlist/tracklist.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace qor;
using listediting::SortKey;

namespace {

// Enough entries that a sort is still running when the test goes on: 3,000 texts, each line
// in the list many times over and sharing its text, as a loaded list's lines do, with every
// tenth line a copy of its own.
QList<QString> bigList(int count = 300'000) {
    QList<QString> texts;
    for (int i = 0; i < 3000; ++i)
        texts.append(QStringLiteral("/m/%1/%2.mp3|%3 %1|Title %2|0%4:00|128|44,1|Stereo")
                         .arg(i % 97)
                         .arg(i)
                         .arg(i % 3 ? QStringLiteral("Artist") : QStringLiteral("Исполнитель"))
                         .arg(i % 10));
    QList<QString> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString& text = texts[(qsizetype(i) * 7919) % texts.size()];
        entries.append(i % 10 == 0 ? QString(text.constData(), text.size()) : text);
    }
    return entries;
}

constexpr int kWaitMs = test::deadline(30'000);

// Commands asked of a sorter at once, and the entries they should leave.
struct CommandCase {
    const char* name;
    std::function<void(ListSorter&, TrackList&)> commands;
    QList<QString> expected;
};

// A fresh list of the entries with a sorter beside it, the case's commands asked.
struct CommandRun {
    CommandRun(const QList<QString>& entries, const CommandCase& c) {
        list.setEntries(entries);
        c.commands(sorter, list);
    }
    TrackList list;
    ListSorter sorter;
    QSignalSpy done{&sorter, &ListSorter::sorted};
};

TEST(ListSorter, GivesWhatTheSortOnThisThreadGives) {
    const QList<QString> entries = bigList();
    for (const SortKey key : {SortKey::Artist, SortKey::Title, SortKey::Duration}) {
        TrackList list;
        list.setEntries(entries);
        ListSorter sorter;
        QSignalSpy done(&sorter, &ListSorter::sorted);
        sorter.sort(&list, key);
        EXPECT_EQ(list.entries(), entries) << "the list stays as it is until the result is in";
        ASSERT_TRUE(done.wait(kWaitMs));
        EXPECT_EQ(list.entries(), listediting::sorted(entries, key)) << int(key);
        EXPECT_EQ(list.totalTime(), entry::totalTime(entries));
    }
}

// The other commands give on the worker what they give on this thread, times included.
TEST(ListSorter, ShufflesAndRemovesDuplicatesAsOnThisThread) {
    const QList<QString> entries = bigList();
    std::mt19937 random(42);
    const CommandCase cases[] = {
        {"shuffle", [](ListSorter& s, TrackList& l) { s.shuffle(&l, 42); },
         listediting::shuffled(entries, random)},
        {"remove duplicates", [](ListSorter& s, TrackList& l) { s.removeDuplicates(&l); },
         listediting::withoutDuplicates(entries)},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRun run(entries, c);
        ASSERT_TRUE(run.done.wait(kWaitMs));
        EXPECT_EQ(run.list.entries(), c.expected);
        EXPECT_EQ(run.list.totalTime(), entry::totalTime(c.expected));
    }
}

TEST(ListSorter, AnEditMadeWhileItSortsIsKept) {
    TrackList list;
    list.setEntries(bigList());
    ListSorter sorter;
    QSignalSpy done(&sorter, &ListSorter::sorted);
    sorter.sort(&list, SortKey::Artist);
    // The worker has the entries as they were; the list changes under it.
    const QString added = QStringLiteral("/new.mp3|AAA first|x|01:00|||");
    list.append({added});
    list.remove({1, 2, 3});
    const QList<QString> edited = list.entries();
    ASSERT_TRUE(done.wait(kWaitMs));
    EXPECT_EQ(list.entries(), listediting::sorted(edited, SortKey::Artist));
    EXPECT_EQ(list.entries().constFirst(), added);
    EXPECT_EQ(done.size(), 1);
}

// Commands asked one after another give what they give one after another, whether or not the
// first was done when the next came.
TEST(ListSorter, EachCommandWorksOnTheOneBefore) {
    const QList<QString> entries = bigList();
    const QList<QString> byTitle = listediting::sorted(entries, SortKey::Title);
    const CommandCase cases[] = {
        {"two sorts keep the first's order among equals",
         [](ListSorter& s, TrackList& l) {
             s.sort(&l, SortKey::Title);
             s.sort(&l, SortKey::Artist);
         },
         listediting::sorted(byTitle, SortKey::Artist)},
        {"a sort then a reverse",
         [](ListSorter& s, TrackList& l) {
             s.sort(&l, SortKey::Title);
             s.reverse(&l);
         },
         listediting::reversed(byTitle)},
        {"duplicates removed then a sort",
         [](ListSorter& s, TrackList& l) {
             s.removeDuplicates(&l);
             s.sort(&l, SortKey::Title);
         },
         listediting::sorted(listediting::withoutDuplicates(entries), SortKey::Title)},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRun run(entries, c);
        ASSERT_TRUE(run.done.wait(kWaitMs));
        EXPECT_EQ(run.list.entries(), c.expected);
        // Nothing of the first comes after.
        QTest::qWait(200);
        EXPECT_EQ(run.done.size(), 1);
        EXPECT_FALSE(run.sorter.isSorting(&run.list));
    }
}

TEST(ListSorter, AListClosedWhileItSortsIsLeftAlone) {
    ListSorter sorter;
    QSignalSpy done(&sorter, &ListSorter::sorted);
    auto closed = std::make_unique<TrackList>();
    closed->setEntries(bigList());
    sorter.removeDuplicates(closed.get());
    closed.reset();
    // A list made in its place (most likely at the same address) is sorted as asked, and
    // alone: nothing of the closed list's command reaches it.
    auto other = std::make_unique<TrackList>();
    const QList<QString> entries = bigList(6000); // each text twice
    other->setEntries(entries);
    sorter.sort(other.get(), SortKey::Title);
    ASSERT_TRUE(done.wait(kWaitMs));
    QTest::qWait(200);
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(other->entries(), listediting::sorted(entries, SortKey::Title));
}

TEST(ListSorter, GoesWhileItSorts) {
    TrackList list;
    const QList<QString> entries = bigList();
    list.setEntries(entries);
    auto sorter = std::make_unique<ListSorter>();
    sorter->sort(&list, SortKey::Artist);
    QTest::qWait(20); // the worker under way
    sorter.reset();
    QTest::qWait(100);
    EXPECT_EQ(list.entries(), entries);
}

} // namespace
