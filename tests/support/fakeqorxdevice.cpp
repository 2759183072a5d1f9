/*
 * Stands in for a serial display device. The constructor has socat join two raw pseudo-terminals
 * linked in a private temporary folder, opens the device end non-blocking and starts a thread
 * running serve(). serve() polls an eventfd and the device end, appends what it reads to
 * m_received, counts identify frames and queues the answer pieces the behaviour calls for, writing
 * each when its time comes. The setters, hold() and the readers share that state with the thread
 * under m_mutex; hold() and the destructor call wake() so that a blocked poll looks again. A
 * failed setup step leaves m_deviceFd at -1 with no thread, which isReady() reports.
 */
#include "fakeqorxdevice.h"

#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qor::test {

namespace {

using Clock = std::chrono::steady_clock;

// What the player sends to ask for the device: its identify frame.
constexpr QByteArrayView kProbe("QOR Beta Build 745\x9B\x5C");

// The constructor and portName() both build the player's path here, so they always name the same
// link.
QString linkIn(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QString::fromLatin1(name));
}

} // namespace

FakeQorxDevice::FakeQorxDevice(Behaviour behaviour, QByteArray answer)
    : m_socat(std::make_unique<OwnedProcess>())
    , m_behaviour(behaviour)
    , m_answer(std::move(answer)) {
    // Without a temporary folder there is nowhere to put the links, and the object stays not
    // ready.
    if (!m_dir.isValid())
        return;
    const QString player = linkIn(m_dir, "ttyQ0");
    const QString device = linkIn(m_dir, "dev0");
    // raw and echo=0 on both ends: every byte passes unchanged and nothing comes back by itself.
    m_socat->start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + player,
                                             QStringLiteral("pty,raw,echo=0,link=") + device});
    // Each early return leaves m_deviceFd at -1 and starts no thread, so the destructor only has
    // socat to kill.
    if (!m_socat->waitForStarted(deadline(10'000)))
        return;
    // The links can appear only after socat has started, so both paths are waited for before the
    // device end is opened.
    const bool linked = QTest::qWaitFor(
        [&] { return QFileInfo::exists(player) && QFileInfo::exists(device); }, deadline(10'000));
    if (!linked)
        return;
    // O_NONBLOCK lets serve() read and write without stalling. O_NOCTTY keeps the pty from
    // becoming a controlling terminal.
    const int fd =
        ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    termios raw{};
    // The device end is put in raw mode here as well. If tcgetattr fails, the end keeps the
    // settings socat gave it.
    if (::tcgetattr(fd, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(fd, TCSANOW, &raw);
    }
    // The eventfd lets other threads break serve() out of poll(). If it cannot be made, the device
    // end is closed and the object stays not ready.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        ::close(fd);
        return;
    }
    // m_deviceFd is set only after every step has succeeded, so isReady() is true only when the
    // serving thread was started.
    m_deviceFd = fd;
    m_thread = std::thread([this] { serve(); });
}

FakeQorxDevice::~FakeQorxDevice() {
    // m_stop is set before the wake, so serve(), woken from poll(), sees it at the loop test and
    // returns.
    m_stop = true;
    if (m_thread.joinable()) {
        wake();
        m_thread.join();
    }
    if (m_deviceFd >= 0)
        ::close(m_deviceFd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    // socat is killed last, after the thread has stopped using the device end.
    m_socat->killGroup();
}

QString FakeQorxDevice::portName() const {
    return linkIn(m_dir, "ttyQ0");
}

void FakeQorxDevice::setBehaviour(Behaviour behaviour) {
    std::lock_guard lock(m_mutex);
    m_behaviour = behaviour;
}

void FakeQorxDevice::setAnswer(const QByteArray& answer) {
    std::lock_guard lock(m_mutex);
    m_answer = answer;
}

void FakeQorxDevice::setPiecePause(int ms) {
    std::lock_guard lock(m_mutex);
    m_piecePause = ms;
}

// The flag changes under the lock that serve() reads it with. wake() then makes serve() poll
// again, with the device end added to or left out of the set.
void FakeQorxDevice::hold(bool held) {
    {
        std::lock_guard lock(m_mutex);
        m_held = held;
    }
    wake();
}

// FIONREAD reports the bytes queued on the device end without reading them. A closed end or a
// failed ioctl reads as 0.
int FakeQorxDevice::bytesWaiting() const {
    int waiting = 0;
    if (m_deviceFd < 0 || ::ioctl(m_deviceFd, FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}

QByteArray FakeQorxDevice::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

// Splits the received bytes after each 0x5C, and trailing bytes with no 0x5C yet form no frame.
// For example, "ab", 0x5C, "cd", 0x5C, "e" gives two frames, each ending in its 0x5C, and "e" is
// left out.
QList<QByteArray> FakeQorxDevice::frames() const {
    const QByteArray bytes = received();
    QList<QByteArray> frames;
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf('\x5C'); end >= 0; end = bytes.indexOf('\x5C', start)) {
        frames.append(bytes.mid(start, end + 1 - start));
        start = end + 1;
    }
    return frames;
}

int FakeQorxDevice::probes() const {
    std::lock_guard lock(m_mutex);
    return m_probes;
}

// Re-splits all received bytes at each check. The caller's event loop runs between checks until
// the scaled deadline.
bool FakeQorxDevice::waitForFrames(int count, int timeoutMs) const {
    return QTest::qWaitFor([&] { return frames().size() >= count; }, deadline(timeoutMs));
}

// Adds 1 to the eventfd counter so that its poll entry turns readable. serve() drains the counter.
void FakeQorxDevice::wake() {
    const eventfd_t one = 1;
    (void)::write(m_wakeFd, &one, sizeof one);
}

void FakeQorxDevice::serve() {
    // The pieces of answers still to be written, each at its time.
    std::vector<std::pair<Clock::time_point, QByteArray>> pieces;
    // Each turn polls with a timeout reaching to the earliest pending piece, takes in any bytes,
    // then writes every piece whose time has come.
    while (!m_stop) {
        int timeout = -1;
        if (!pieces.empty()) {
            // Rounds up so poll() never wakes early. For example, 3.2 ms left waits 4 ms, and a
            // time already past waits 0.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(pieces.front().first - Clock::now());
            timeout = int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        bool held = false;
        {
            std::lock_guard lock(m_mutex);
            held = m_held;
        }
        // While held, the device end is polled for no events, so incoming bytes stay in the line.
        // The eventfd is always watched.
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_deviceFd, short(held ? 0 : POLLIN), 0}};
        // A failed poll, such as one interrupted by a signal, just starts the turn over.
        if (::poll(fds, 2, timeout) < 0)
            continue;
        if (fds[0].revents & POLLIN) {
            eventfd_t drained = 0;
            (void)::read(m_wakeFd, &drained, sizeof drained);
        }
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))
            return; // socat went away: nothing more will come
        if (fds[1].revents & POLLIN) {
            char buffer[4096];
            // Read under the lock that hold() takes, and only while not held: once hold()
            // returns, nothing more is read, however the poll above was set up.
            std::lock_guard lock(m_mutex);
            const ssize_t n = m_held ? 0 : ::read(m_deviceFd, buffer, sizeof buffer);
            if (n > 0) {
                m_received.append(buffer, n);
                // The search starts at m_probeScan, so an identify frame already counted is not
                // counted again. Each match queues its own answer.
                for (qsizetype at = m_received.indexOf(kProbe, m_probeScan); at >= 0;
                     at = m_received.indexOf(kProbe, m_probeScan)) {
                    m_probeScan = at + kProbe.size();
                    ++m_probes;
                    const Clock::time_point now = Clock::now();
                    const auto pause = std::chrono::milliseconds(m_piecePause);
                    // Answer queues the whole answer as one piece due now. Silent queues nothing.
                    if (m_behaviour == Behaviour::Answer) {
                        pieces.emplace_back(now, m_answer);
                    } else if (m_behaviour == Behaviour::SlowAnswer && !m_answer.isEmpty()) {
                        pieces.emplace_back(now, m_answer.first(1));
                        if (m_answer.size() > 2)
                            pieces.emplace_back(now + pause, m_answer.sliced(1).chopped(1));
                        if (m_answer.size() > 1)
                            pieces.emplace_back(now + 2 * pause, m_answer.last(1));
                    }
                }
                // stable_sort orders pieces by time and keeps equal times in queue order, so an
                // answer to an earlier probe is written first.
                std::stable_sort(pieces.begin(), pieces.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                // The next search starts no earlier than the last kProbe.size()-1 bytes, which may
                // hold the start of an identify frame split across reads, so old bytes are not
                // scanned again.
                m_probeScan = std::max(m_probeScan, m_received.size() - kProbe.size() + 1);
            }
        }
        // Writes each due piece in full. When the line is full it waits up to 1 s for room, and if
        // none comes the rest of that piece is dropped.
        while (!pieces.empty() && pieces.front().first <= Clock::now()) {
            const QByteArray& piece = pieces.front().second;
            for (qsizetype written = 0; written < piece.size();) {
                const ssize_t n = ::write(m_deviceFd, piece.constData() + written,
                                          size_t(piece.size() - written));
                if (n > 0) {
                    written += n;
                } else {
                    pollfd out{m_deviceFd, POLLOUT, 0};
                    if (::poll(&out, 1, 1000) <= 0)
                        break;
                }
            }
            // The piece reference is used up before the erase, which shifts the remaining pieces
            // forward.
            pieces.erase(pieces.begin());
        }
    }
}

} // namespace qor::test
