// The real player killed with SIGKILL at random moments while second copies and keys change its
// lists: what it leaves on disk is whole every time, and the copy kept while it runs holds every
// change older than the copy's interval.
#include "core/config.h"
#include "core/inidocument.h"
#include "core/inifile.h"
#include "playerunderx.h"
#include "playlist/entry.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistrecovery.h"
#include "startingsettings.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qor;
using namespace qor::test;

namespace {

using Clock = std::chrono::steady_clock;

// A change sent this long before a kill must be in the copy: the copy's interval, and a second
// for the player to take the change in on a loaded machine (more under the sanitizers).
constexpr int kMarginMs = 1000;
constexpr int kRequiredAgeMs = PlaylistRecovery::kIntervalMs + kMarginMs * kSlowdown;
// Keys bound in the settings the test starts from (virtual key codes: F5, F6, Delete, F7).
constexpr int kMoveUpKey = 116;
constexpr int kMoveDownKey = 117;
constexpr int kDeleteKey = 46;
constexpr int kInvertKey = 118;
constexpr int kMaxTabs = 6;
constexpr int kMaxEntriesForAdding = 60;
// Somewhere in the main window that a pointer resting on starts nothing: keys go to the window
// under the pointer on a server without a window manager.
constexpr QPoint kRestingPointer{335 + 200, 235 + 70};

qint64 nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

struct Tab {
    QString caption;
    QStringList files;
    bool operator==(const Tab&) const = default;
};

// The tabs as the player would show them at its next start.
struct Lists {
    QList<Tab> tabs;
    int active = 0;
    bool operator==(const Lists&) const = default;
    Tab& activeTab() { return tabs[active]; }
};

std::string describe(const Lists& lists) {
    QString text;
    for (int i = 0; i < lists.tabs.size(); ++i) {
        const Tab& tab = lists.tabs[i];
        QStringList names;
        for (const QString& file : tab.files)
            names << QFileInfo(file).baseName();
        text += QStringLiteral("%1%2[%3]: %4\n")
                    .arg(i == lists.active ? "*" : " ", tab.caption)
                    .arg(tab.files.size())
                    .arg(names.mid(0, 12).join(u' ') + (names.size() > 12 ? " ..." : ""));
    }
    return text.toStdString();
}

// The files of a list's entries; nothing, with the reason, when a line is not a whole entry of
// a file the test put there (a line cut off, a line of another list run into it).
std::optional<QStringList> filesOf(const QList<QString>& entries, const QSet<QString>& known,
                                   QString& why) {
    QStringList files;
    for (const QString& line : entries) {
        const QString file = entry::GetTrackInfo(line, u"filename");
        if (line.count(entry::kSeparator) != 6 || !known.contains(file)) {
            why = QStringLiteral("not a whole entry: \"%1\"").arg(line.left(120));
            return std::nullopt;
        }
        files << file;
    }
    return files;
}

std::optional<QStringList> loadList(const QString& path, const QSet<QString>& known, QString& why) {
    const auto entries = playlistfile::load(path);
    if (!entries) {
        why = path + QStringLiteral(" cannot be read");
        return std::nullopt;
    }
    auto files = filesOf(*entries, known, why);
    if (!files)
        why = path + QStringLiteral(": ") + why;
    return files;
}

enum class CopyState { None, Whole, Broken };

// The copy in Pls/.recovery: its index and every list it names.
CopyState readCopy(const QString& folder, const QSet<QString>& known, Lists& lists, QString& why) {
    QFile file(folder + QStringLiteral("/tabs.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return CopyState::None;
    const std::optional<PlaylistRecovery::Index> index =
        PlaylistRecovery::parseIndex(file.readAll());
    if (!index) {
        why = QStringLiteral("tabs.ini does not parse");
        return CopyState::Broken;
    }
    lists = {};
    lists.active = index->active;
    for (const PlaylistRecovery::Tab& tab : index->tabs) {
        const auto files = loadList(folder + u'/' + tab.file, known, why);
        if (!files)
            return CopyState::Broken;
        lists.tabs.append({tab.caption, *files});
    }
    if (lists.active < 0 || lists.active >= lists.tabs.size()) {
        why = QStringLiteral("tabs.ini names tab %1 of %2 active")
                  .arg(lists.active)
                  .arg(lists.tabs.size());
        return CopyState::Broken;
    }
    return CopyState::Whole;
}

// The tabs the settings and Pls/ give, read the way the player restores them.
Lists readSaved(const QString& home, const QSet<QString>& known, QString& why) {
    const IniDocument settings = IniDocument::decode(readFile(home + QStringLiteral("/QOR.ini")));
    const auto caption = [&](int n) {
        return settings.readString(u"Playlists", QStringLiteral("Pls%1").arg(n), {});
    };
    const auto path = [&](const QString& name) {
        return home + QStringLiteral("/Pls/") + name + QStringLiteral(".qorp");
    };
    Lists lists;
    const QString first = caption(1).isEmpty() ? QStringLiteral("Default") : caption(1);
    lists.tabs.append({first, {}});
    if (QFileInfo::exists(path(first)))
        lists.tabs[0].files = loadList(path(first), known, why).value_or(QStringList());
    const int count = settings.integer(u"Playlists", u"PlsCount", 1);
    for (int n = 2; n <= count; ++n) {
        if (!QFileInfo::exists(path(caption(n))))
            continue;
        if (const auto files = loadList(path(caption(n)), known, why))
            lists.tabs.append({caption(n), *files});
    }
    const int active = settings.integer(u"Playlists", u"PlsActive", 0);
    lists.active = active >= 0 && active < lists.tabs.size() ? active : 0;
    return lists;
}

// The changes of one run of the player and the state after each, shared with the thread that
// watches the copy.
struct History {
    std::mutex mutex;
    std::vector<Lists> states;    // states[0] at start; states[i + 1] after change i
    std::vector<qint64> started;  // per change: when it was sent
    std::vector<qint64> received; // per change: when the player had it; max() until then
    std::vector<qint64> seen;     // per change: when the copy first held it; -1 until then
    std::vector<QString> what;    // per change: what it was, for the report of a loss
    qint64 longestToCopy = 0;
    QStringList faults;

    void reset(const Lists& start) {
        const std::lock_guard lock(mutex);
        states = {start};
        started.clear();
        received.clear();
        seen.clear();
        what.clear();
    }
    Lists last() {
        const std::lock_guard lock(mutex);
        return states.back();
    }
    // Before the change is sent, so the copy can never hold a state not yet known here.
    std::size_t add(const Lists& after, const QString& change) {
        const std::lock_guard lock(mutex);
        states.push_back(after);
        what.push_back(change);
        started.push_back(nowMs());
        received.push_back(std::numeric_limits<qint64>::max());
        seen.push_back(-1);
        return started.size() - 1;
    }
    void delivered(std::size_t change) {
        const std::lock_guard lock(mutex);
        received[change] = nowMs();
    }
    // The latest state equal to the lists, at or after the first one given; -1 for none.
    int match(const Lists& lists, std::size_t from = 0) {
        const std::lock_guard lock(mutex);
        for (std::size_t i = states.size(); i-- > from;)
            if (states[i] == lists)
                return int(i);
        return -1;
    }
    void sawCopyOf(int state) {
        const std::lock_guard lock(mutex);
        const qint64 now = nowMs();
        for (int i = 0; i < state; ++i) {
            if (seen[i] >= 0)
                continue;
            seen[i] = now;
            const qint64 from =
                received[i] == std::numeric_limits<qint64>::max() ? started[i] : received[i];
            longestToCopy = std::max(longestToCopy, now - from);
        }
    }
    // The changes from the first one given on, with their times against the kill's.
    std::string changesSince(std::size_t first, qint64 killedAt) {
        const std::lock_guard lock(mutex);
        std::string text;
        const auto at = [&](qint64 time) {
            return time < 0 || time == std::numeric_limits<qint64>::max()
                       ? std::string("-")
                       : std::to_string(time - killedAt);
        };
        for (std::size_t i = first; i < what.size(); ++i)
            text += "  change " + std::to_string(i) + " " + what[i].toStdString() + ": sent " +
                    at(started[i]) + " ms, received " + at(received[i]) + " ms, in the copy " +
                    at(seen[i]) + " ms\n";
        return text;
    }
    // How many changes the player had long enough before the kill that the copy must hold them.
    std::size_t required(qint64 killedAt) {
        const std::lock_guard lock(mutex);
        std::size_t count = 0;
        while (count < received.size() && received[count] <= killedAt - kRequiredAgeMs)
            ++count;
        return count;
    }
};

// Reads the copy every few milliseconds while the player runs: every copy is one state the test
// made, and the time from a change to its copy is noted.
class CopyWatcher {
public:
    CopyWatcher(QString folder, const QSet<QString>& known, History& history)
        : m_folder(std::move(folder))
        , m_known(known)
        , m_history(history)
        , m_thread([this] { watch(); }) {}
    ~CopyWatcher() {
        m_stop = true;
        m_thread.join();
    }

private:
    void watch() {
        QByteArray lastIndex;
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const QByteArray index = readFile(m_folder + QStringLiteral("/tabs.ini"));
            if (index.isEmpty() || index == lastIndex)
                continue;
            Lists lists;
            QString why;
            // A list file may go between reading the index and the list when a newer copy
            // replaced both: read again on the next round.
            if (readCopy(m_folder, m_known, lists, why) != CopyState::Whole ||
                readFile(m_folder + QStringLiteral("/tabs.ini")) != index)
                continue;
            lastIndex = index;
            const int state = m_history.match(lists);
            if (state >= 0) {
                m_history.sawCopyOf(state);
            } else {
                const std::lock_guard lock(m_history.mutex);
                m_history.faults << QStringLiteral("a copy of no state the test made:\n") +
                                        QString::fromStdString(describe(lists));
            }
        }
    }

    QString m_folder;
    const QSet<QString>& m_known;
    History& m_history;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// What the player had open for writing in its folder at the instant it was killed.
struct Caught {
    bool settings = false;
    bool copy = false;
    bool list = false;
};

// Kills the player with SIGKILL at the time given, whatever the test is doing then.
class Killer {
public:
    Killer(pid_t pid, Clock::time_point at, QString home)
        : m_pid(pid)
        , m_home(std::move(home))
        , m_thread([this, at] { waitAndKill(at); }) {}
    ~Killer() {
        {
            const std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    bool fired() const { return m_fired; }
    qint64 firedAt() const { return m_firedAt; }
    const Caught& caught() const { return m_caught; }

private:
    void waitAndKill(Clock::time_point at) {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_until(lock, at, [this] { return m_cancelled; }))
            return;
        m_caught = writing();
        ::kill(m_pid, SIGKILL);
        m_firedAt = nowMs();
        m_fired = true;
    }
    // From /proc, just before the kill: the files of the player's folder open for writing.
    Caught writing() const {
        Caught caught;
        const QString fds = QStringLiteral("/proc/%1/fd").arg(m_pid);
        DIR* dir = ::opendir(QFile::encodeName(fds).constData());
        if (!dir)
            return caught;
        while (const dirent* item = ::readdir(dir)) {
            const QString fd = QString::fromLatin1(item->d_name);
            const QString target = QFile::symLinkTarget(fds + u'/' + fd);
            if (!target.startsWith(m_home + u'/'))
                continue;
            const QByteArray info = readFile(QStringLiteral("/proc/%1/fdinfo/").arg(m_pid) + fd);
            const qsizetype at = info.indexOf("flags:");
            const int flags =
                at < 0 ? 0 : info.mid(at + 6).trimmed().split('\n')[0].toInt(nullptr, 8);
            if ((flags & 3) == 0)
                continue;
            if (target.contains(QStringLiteral("/.recovery/")))
                caught.copy = true;
            else if (target.contains(QStringLiteral("/Pls/")))
                caught.list = true;
            else
                caught.settings = true;
        }
        ::closedir(dir);
        return caught;
    }

    pid_t m_pid;
    QString m_home;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_cancelled = false;
    std::atomic<bool> m_fired{false};
    std::atomic<qint64> m_firedAt{0};
    Caught m_caught;
    std::thread m_thread;
};

struct Totals {
    int kills = 0;
    int atStart = 0;
    int handingOver = 0;
    int writingSettings = 0;
    int writingCopy = 0;
    int writingList = 0;
    int lost = 0;
    int cleanEnds = 0;
    int becamePlayers = 0;
    qint64 changes = 0;
    qint64 requiredAtKills = 0;
    qint64 longestStart = 0;
    qint64 longestCycle = 0;
    qint64 longestToCopy = 0;
};

class KillTest : public PlayerUnderX {
protected:
    void SetUp() override {
        PlayerUnderX::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");
        // Tones long enough never to end while a test waits: the next track would take the
        // selection the keys act on.
        for (int i = 1; i <= 12; ++i) {
            const QString file =
                scratch.filePath(QStringLiteral("s%1.wav").arg(i, 2, 10, QChar(u'0')));
            runTool("sox", {"-n", "-r", "8000", "-c", "1", "-b", "8", file, "synth", "600", "sine",
                            QString::number(200 + 50 * i)});
            m_files << file;
        }
        m_known = QSet<QString>(m_files.begin(), m_files.end());
        QDir().mkpath(scratch.filePath("lists"));
        QDir().mkpath(scratch.filePath("decoy"));
        // The sections a created settings file has: none may be missing after a kill.
        QTemporaryDir created;
        IniFile file(created.filePath("QOR.ini"));
        ASSERT_TRUE(writeDefaultConfig(file));
        m_sections = file.load().sections();
    }

    QString entryLine(const QString& file) const {
        return file + QStringLiteral("|||10:00|64|8|Mono");
    }

    // A fresh folder: the created settings with the keys and options the test drives, and a
    // Default list of three entries, saved.
    Lists freshHome() {
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.filePath("Pls"));
        EXPECT_TRUE(writeStartingSettings(
            home.filePath("QOR.ini"),
            {// A playlist file handed over becomes a tab of its own and nothing else.
             {u"Playlist", u"CreateNew", "1"},
             {u"Playlist", u"ModCurr", "0"},
             {u"Playlist", u"DelCurr", "0"},
             {u"Playlist", u"SavePlaylist", "1"},
             {u"HotKeys", u"MoveUp", QString::number(kMoveUpKey)},
             {u"HotKeys", u"MoveDown", QString::number(kMoveDownKey)},
             {u"HotKeys", u"DelSelected", QString::number(kDeleteKey)},
             {u"HotKeys", u"InvertPls", QString::number(kInvertKey)}}));
        const QStringList start{m_files[0], m_files[1], m_files[2]};
        writeList(home.filePath("Pls/Default.qorp"), start);
        Lists lists;
        lists.tabs.append({QStringLiteral("Default"), start});
        m_savedExpected.clear();
        m_savedExpected.insert(QStringLiteral("Default"), start);
        return lists;
    }

    void writeList(const QString& path, const QStringList& files) const {
        QList<QString> lines;
        for (const QString& file : files)
            lines << entryLine(file);
        ASSERT_TRUE(playlistfile::save(path, lines));
    }

    QString recoveryFolder() const { return home.filePath("Pls/.recovery"); }

    // QOR.ini whole: every section of a created file, the test's keys, the last line ended.
    ::testing::AssertionResult settingsWhole() {
        const QByteArray bytes = readFile(home.filePath("QOR.ini"));
        if (bytes.isEmpty())
            return ::testing::AssertionFailure() << "QOR.ini is empty or gone";
        if (!bytes.endsWith('\n'))
            return ::testing::AssertionFailure()
                   << "QOR.ini is cut off: ..." << bytes.right(80).toStdString();
        const IniDocument settings = IniDocument::decode(bytes);
        for (const QString& section : std::as_const(m_sections))
            if (!settings.hasSection(section))
                return ::testing::AssertionFailure()
                       << "QOR.ini lost [" << section.toStdString() << "]";
        if (settings.integer(u"HotKeys", u"DelSelected", 0) != kDeleteKey)
            return ::testing::AssertionFailure() << "QOR.ini lost the test's keys";
        return ::testing::AssertionSuccess();
    }

    // Every list file in Pls/ whole, and a tab's file as it was when last saved.
    ::testing::AssertionResult savedListsWhole() {
        const QDir folder(home.filePath("Pls"));
        for (const QString& name : folder.entryList({"*.qorp"}, QDir::Files)) {
            QString why;
            const auto files = loadList(folder.filePath(name), m_known, why);
            if (!files)
                return ::testing::AssertionFailure() << why.toStdString();
            const QString caption = name.chopped(5);
            if (m_savedExpected.contains(caption) && *files != m_savedExpected.value(caption))
                return ::testing::AssertionFailure()
                       << name.toStdString() << " holds " << files->size() << " entries, not the "
                       << m_savedExpected.value(caption).size() << " last saved";
        }
        return ::testing::AssertionSuccess();
    }

    // What the next start will show must be a state of the run at or after the last change
    // the player had kRequiredAgeMs before the kill. Returns that state, to go on from.
    Lists checkAfterKill(History& history, qint64 killedAt, bool& lost) {
        lost = false;
        const std::size_t required = history.required(killedAt);
        Lists copy;
        QString why;
        const bool running = QFileInfo::exists(recoveryFolder() + "/running");
        const CopyState state =
            running ? readCopy(recoveryFolder(), m_known, copy, why) : CopyState::None;
        EXPECT_NE(state, CopyState::Broken) << why.toStdString();
        if (state == CopyState::Whole) {
            if (history.match(copy, required) < 0) {
                lost = true;
                const int held = history.match(copy);
                ADD_FAILURE() << "the copy lacks a change made more than " << kRequiredAgeMs
                              << " ms before the kill; it holds "
                              << (held < 0 ? std::string("no state of the run")
                                           : "the state after " + std::to_string(held) + " changes")
                              << " of " << required << " required:\n"
                              << describe(copy) << "the state needed:\n"
                              << describe(history.states[required]) << "the changes:\n"
                              << history.changesSince(held < 0 ? 0 : std::size_t(held), killedAt);
            }
            return copy;
        }
        // No copy: the saved lists must still be the start's, and so must the state the
        // required changes made; a tab the player made since keeps its file too.
        Lists saved = readSaved(home.path(), m_known, why);
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        const Lists& start = history.states.front();
        const Lists& needed = history.states[required];
        bool kept = needed.tabs == start.tabs && saved.tabs.size() >= start.tabs.size() &&
                    saved.tabs.mid(0, start.tabs.size()) == start.tabs;
        for (qsizetype i = start.tabs.size(); kept && i < saved.tabs.size(); ++i)
            kept = m_savedExpected.value(saved.tabs[i].caption) == saved.tabs[i].files;
        if (!kept) {
            lost = true;
            ADD_FAILURE() << "no copy, and the saved lists\n"
                          << describe(saved) << "are not the state needed:\n"
                          << describe(needed);
        }
        return saved;
    }

    // One run of the player, killed at a random moment while it is changed.
    void killedRun(std::mt19937& random, Lists& lists, Totals& totals) {
        const qint64 cycleStart = nowMs();
        History history;
        history.reset(lists);
        // A fifth of the kills fall into the start (the windows show after about 200 ms, the
        // settings are written just after), the others into the changes.
        std::uniform_int_distribution<int> startShare(0, 4);
        const bool duringStart = startShare(random) == 0;
        std::uniform_int_distribution<int> delay(duringStart ? 0 : 1500, duringStart ? 500 : 6000);
        const int killAfter = delay(random) * kSlowdown;

        auto player = startPlayer(playerBinary(), {"--home", home.path()});
        m_player = player.get();
        const auto pid = static_cast<pid_t>(player->processId());
        qint64 killedAt = 0;
        bool lost = false;
        std::vector<std::unique_ptr<OwnedProcess>> copies;
        std::atomic<bool> handing{false};
        bool handingAtKill = false;
        bool startedUp = false;
        {
            CopyWatcher watcher(recoveryFolder(), m_known, history);
            Killer killer(pid, Clock::now() + std::chrono::milliseconds(killAfter), home.path());
            startedUp = QTest::qWaitFor(
                [&] { return killer.fired() || windowsOf(pid).size() >= 2; }, deadline(20000));
            startedUp = startedUp && !killer.fired();
            if (startedUp) {
                totals.longestStart = std::max(totals.longestStart, nowMs() - cycleStart);
                moveTo(kRestingPointer);
            }
            while (startedUp && !killer.fired())
                change(random, history, killer, copies, handing);
            handingAtKill = handing;
            // Qt may have seen the end already while the test waited on something else.
            EXPECT_TRUE(player->state() == QProcess::NotRunning ||
                        player->waitForFinished(deadline(10000)));
            EXPECT_TRUE(killer.fired()) << "the player ended before it was killed";
            ++totals.kills;
            totals.atStart += startedUp ? 0 : 1;
            totals.handingOver += handingAtKill ? 1 : 0;
            totals.writingSettings += killer.caught().settings;
            totals.writingCopy += killer.caught().copy;
            totals.writingList += killer.caught().list;
            player->killGroup();
            // A copy that found no player running became one: in a folder of its own.
            for (auto& copy : copies) {
                if (copy->state() != QProcess::NotRunning &&
                    !copy->waitForFinished(deadline(3000))) {
                    ++totals.becamePlayers;
                    copy->killGroup();
                }
            }
            const std::lock_guard lock(history.mutex);
            for (const QString& fault : std::as_const(history.faults))
                ADD_FAILURE() << fault.toStdString();
            totals.longestToCopy = std::max(totals.longestToCopy, history.longestToCopy);
            killedAt = killer.firedAt();
            lost = !history.faults.isEmpty();
            totals.changes += qint64(history.started.size());
        }
        EXPECT_TRUE(settingsWhole());
        EXPECT_TRUE(savedListsWhole());
        bool lostNow = false;
        totals.requiredAtKills += qint64(history.required(killedAt));
        lists = checkAfterKill(history, killedAt, lostNow);
        totals.lost += lost || lostNow ? 1 : 0;
        totals.longestCycle = std::max(totals.longestCycle, nowMs() - cycleStart);
    }

    // A start on the state the kill left, ended cleanly: the lists it saves are that state and
    // the copy is gone.
    void cleanRun(const Lists& lists, Totals& totals) {
        auto player = startPlayer(playerBinary(), {"--home", home.path()});
        ASSERT_TRUE(waitForWindows(*player, 2));
        terminate(*player);
        ++totals.cleanEnds;
        EXPECT_FALSE(QFileInfo::exists(recoveryFolder())) << "the copy outlived a clean end";
        EXPECT_TRUE(settingsWhole());
        QString why;
        const Lists saved = readSaved(home.path(), m_known, why);
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        EXPECT_EQ(saved, lists) << "saved:\n"
                                << describe(saved) << "recovered:\n"
                                << describe(lists);
        for (const Tab& tab : saved.tabs)
            m_savedExpected.insert(tab.caption, tab.files);
    }

    // Hands arguments to the player through a second copy, in a folder of its own should it
    // find no player; false when the player was killed meanwhile.
    bool handOverUnlessKilled(const QStringList& args, const Killer& killer,
                              std::vector<std::unique_ptr<OwnedProcess>>& copies,
                              std::atomic<bool>& handing) {
        copies.push_back(std::make_unique<OwnedProcess>());
        OwnedProcess& second = *copies.back();
        second.setProcessEnvironment(m_env);
        handing = true;
        second.start(playerBinary(), QStringList{"--home", scratch.filePath("decoy")} + args);
        const qint64 until = nowMs() + deadline(15000);
        while (!second.waitForFinished(10)) {
            if (killer.fired())
                return false;
            if (nowMs() > until) {
                ADD_FAILURE() << "a second copy did not end";
                return false;
            }
        }
        handing = false;
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        return !killer.fired() && second.exitCode() == 0;
    }

    void change(std::mt19937& random, History& history, const Killer& killer,
                std::vector<std::unique_ptr<OwnedProcess>>& copies, std::atomic<bool>& handing) {
        Lists lists = history.last();
        std::uniform_int_distribution<int> percent(0, 99);
        const int kind = percent(random);
        Tab& active = lists.activeTab();
        if (kind < 40 && active.files.size() < kMaxEntriesForAdding) {
            const QString file = m_files[percent(random) % m_files.size()];
            active.files << file;
            const std::size_t id = history.add(lists, "add " + QFileInfo(file).baseName());
            if (handOverUnlessKilled({file, "/d"}, killer, copies, handing))
                history.delivered(id);
        } else if (kind < 55 && lists.tabs.size() < kMaxTabs) {
            // Now and then a long list, whose copy takes a while to write.
            const int size =
                percent(random) < 25 ? 150 + percent(random) * 3 : 1 + percent(random) % 20;
            QStringList files;
            for (int i = 0; i < size; ++i)
                files << m_files[percent(random) % m_files.size()];
            const QString caption = QStringLiteral("k%1").arg(++m_nextList, 5, 10, QChar(u'0'));
            const QString path = scratch.filePath("lists/" + caption + ".qorp");
            writeList(path, files);
            lists.tabs.append({caption, files});
            lists.active = int(lists.tabs.size()) - 1;
            m_savedExpected.insert(caption, files);
            const std::size_t id =
                history.add(lists, QStringLiteral("tab %1 of %2").arg(caption).arg(files.size()));
            if (handOverUnlessKilled({path}, killer, copies, handing))
                history.delivered(id);
        } else if (!active.files.isEmpty()) {
            keyChange(random, lists, history, killer, copies, handing);
        }
        std::uniform_int_distribution<int> pause(0, 300);
        const qint64 until = nowMs() + pause(random);
        while (nowMs() < until && !killer.fired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // A key acts on the selected entry: a second copy playing a file of the list selects it.
    void keyChange(std::mt19937& random, Lists lists, History& history, const Killer& killer,
                   std::vector<std::unique_ptr<OwnedProcess>>& copies, std::atomic<bool>& handing) {
        QStringList& files = lists.activeTab().files;
        std::uniform_int_distribution<qsizetype> pick(0, files.size() - 1);
        const QString file = files[pick(random)];
        const qsizetype row = files.indexOf(file);
        // The title must change to tell that the player has taken the file in.
        const QString title = u'^' + QFileInfo(file).baseName() + QStringLiteral(" \\[");
        if (hasWindowTitled(*m_player, title))
            return;
        if (!handOverUnlessKilled({file}, killer, copies, handing))
            return;
        if (!QTest::qWaitFor([&] { return killer.fired() || hasWindowTitled(*m_player, title); },
                             deadline(10000)) ||
            killer.fired())
            return;
        std::uniform_int_distribution<int> which(0, 99);
        const int key = which(random);
        QString name;
        if (key < 30) {
            name = "F5";
            if (row > 0)
                files.swapItemsAt(row - 1, row);
        } else if (key < 60) {
            name = "F6";
            if (row + 1 < files.size())
                files.swapItemsAt(row, row + 1);
        } else if (key < 85) {
            name = "Delete";
            files.removeAt(row);
        } else {
            name = "F7";
            std::reverse(files.begin(), files.end());
        }
        const std::size_t id = history.add(
            lists, QStringLiteral("%1 on %2 at %3").arg(name, QFileInfo(file).baseName()).arg(row));
        xdotool({"key", name});
        if (!killer.fired())
            history.delivered(id);
    }

    QStringList m_files;
    QSet<QString> m_known;
    QStringList m_sections;
    QHash<QString, QStringList> m_savedExpected;
    int m_nextList = 0;
    const OwnedProcess* m_player = nullptr;
};

} // namespace

namespace {

struct RunSize {
    std::vector<quint32> seeds;
    int cycles = 0;
};

// CI: a few kills from each of a fixed list of seeds, fewer under the sanitizers' slowdown.
// QOR_KILL_CYCLES and QOR_KILL_SEED make one long run (scripts/kill-long.sh).
RunSize runSize() {
    bool cyclesGiven = false;
    bool seedGiven = false;
    const int cycles = qEnvironmentVariableIntValue("QOR_KILL_CYCLES", &cyclesGiven);
    const quint32 seed = qEnvironmentVariable("QOR_KILL_SEED").toUInt(&seedGiven);
    RunSize size{{7, 1009}, kSlowdown > 1 ? 1 : 4};
    if (seedGiven)
        size.seeds = {seed};
    if (cyclesGiven && cycles > 0)
        size.cycles = cycles;
    return size;
}

// Every few kills a clean end on the state the kill left; now and then a fresh folder, so the
// tabs do not pile up.
constexpr int kCleanEvery = 4;
constexpr int kFreshEvery = 5 * kCleanEvery;

} // namespace

TEST_F(KillTest, KilledAtRandomMomentsItKeepsItsFilesWholeAndLosesNoOlderChange) {
    const RunSize size = runSize();
    Totals totals;
    for (const quint32 seed : size.seeds) {
        std::mt19937 random(seed);
        Lists lists = freshHome();
        for (int cycle = 1; cycle <= size.cycles; ++cycle) {
            SCOPED_TRACE(QStringLiteral("seed %1, kill %2").arg(seed).arg(cycle).toStdString());
            killedRun(random, lists, totals);
            if (HasFatalFailure())
                return;
            if (cycle % kCleanEvery == 0 || cycle == size.cycles) {
                cleanRun(lists, totals);
                if (HasFatalFailure())
                    return;
            }
            if (cycle % kFreshEvery == 0)
                lists = freshHome();
        }
    }
    std::cout << "[ kills    ] " << totals.kills << " kills (" << totals.atStart
              << " during the start, " << totals.handingOver << " while a copy handed over, "
              << totals.writingSettings << " writing QOR.ini, " << totals.writingCopy
              << " writing the copy, " << totals.writingList << " writing a list), "
              << totals.cleanEnds << " clean ends, " << totals.becamePlayers
              << " second copies that found no player\n"
              << "[ kills    ] " << totals.changes << " changes, " << totals.requiredAtKills
              << " of them old enough at a kill to be required; longest start to windows: "
              << totals.longestStart << " ms\n"
              << "[ kills    ] lost: " << totals.lost
              << " kills; longest change-to-copy: " << totals.longestToCopy
              << " ms; longest cycle: " << totals.longestCycle
              << " ms\n"
              // For scripts/kill-long.sh.
              << "[ totals   ] kills=" << totals.kills << " start=" << totals.atStart
              << " handover=" << totals.handingOver << " ini=" << totals.writingSettings
              << " copy=" << totals.writingCopy << " list=" << totals.writingList
              << " clean=" << totals.cleanEnds << " strays=" << totals.becamePlayers
              << " changes=" << totals.changes << " required=" << totals.requiredAtKills
              << " lost=" << totals.lost << " tocopy=" << totals.longestToCopy
              << " cycle=" << totals.longestCycle << " startup=" << totals.longestStart << "\n";
}
