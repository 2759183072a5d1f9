#include "platform/serialport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <libserialport.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace qor {

namespace {

constexpr int kBitsPerByte = 10; // start bit, 8 data bits, stop bit
constexpr int kBaud = 1200;
// Beyond the time the line needs for what it is given, for the system and the adapter to send
// it.
constexpr int kLineSlackMs = 500;
// How often the line is asked how much it still holds.
constexpr int kDrainPollMs = 20;

// How long the line takes for that many bytes, and the slack beyond.
int lineTimeMs(qsizetype bytes) {
    return int((bytes * kBitsPerByte * 1000 + kBaud - 1) / kBaud) + kLineSlackMs;
}

// Waits for the events on fd, or for cancel; the events that came, 0 on time-out or cancel.
short waitFor(int fd, short events, int timeoutMs, int cancelFd) {
    pollfd fds[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
    const nfds_t count = cancelFd >= 0 ? 2 : 1;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int ready = ::poll(fds, count, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (count == 2 && fds[1].revents != 0))
            return 0;
        return fds[0].revents;
    }
}

// Bytes written to fd that the system still holds for the line; 0 when it cannot tell.
int queuedOutput(int fd) {
    int queued = 0;
    return ::ioctl(fd, TIOCOUTQ, &queued) == 0 ? std::max(queued, 0) : 0;
}

// Waits until the line has taken everything written to fd; false when it stopped taking bytes
// (more time has passed than it needs for what it held) or cancel was signalled. Not tcdrain(),
// which waits as long as the line holds bytes: forever on a wedged adapter.
bool drain(int fd, int cancelFd) {
    int queued = queuedOutput(fd);
    if (queued == 0)
        return true;
    QDeadlineTimer deadline(lineTimeMs(queued));
    pollfd cancel{cancelFd, POLLIN, 0}; // ignored by poll() when -1
    for (;;) {
        const int step = int(std::min<qint64>(kDrainPollMs, deadline.remainingTime()));
        if (::poll(&cancel, 1, step) > 0)
            return false;
        queued = queuedOutput(fd);
        if (queued == 0)
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

} // namespace

QStringList SerialPort::systemPorts() {
    QStringList names;
    sp_port** ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK)
        return names;
    for (sp_port** port = ports; *port; ++port)
        names.append(QString::fromLocal8Bit(sp_get_port_name(*port)));
    sp_free_port_list(ports);
    return names;
}

SerialPort::SerialPort(QString name, int cancelFd)
    : m_name(std::move(name))
    , m_cancelFd(cancelFd) {}

SerialPort::~SerialPort() {
    close();
}

bool SerialPort::open() {
    close();
    // Without blocking, so that a port waiting for its carrier does not hold the open up.
    const int fd =
        ::open(QFile::encodeName(m_name).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A port name comes from QOR.ini: a path that names an ordinary file or anything else that
    // is not a terminal is no port, and the frames must not be written into it.
    // TIOCEXCL keeps other programs from opening the port and writing into a frame.
    if (!::isatty(fd) || ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return false;
    }
    // An answer that came after an earlier search gave up is no answer to this one.
    ::tcflush(fd, TCIFLUSH);
    m_fd = fd;
    return true;
}

bool SerialPort::configure() {
    termios settings{};
    if (m_fd < 0 || ::tcgetattr(m_fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    settings.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    settings.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, B1200) != 0 || ::cfsetospeed(&settings, B1200) != 0 ||
        ::tcsetattr(m_fd, TCSANOW, &settings) != 0)
        return false;
    // tcsetattr succeeds when any of the settings took; a driver may have kept others.
    termios applied{};
    return ::tcgetattr(m_fd, &applied) == 0 && ::cfgetospeed(&applied) == B1200 &&
           (applied.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS)) == CS8;
}

bool SerialPort::write(QByteArrayView bytes) {
    if (m_fd < 0)
        return false;
    QDeadlineTimer deadline(lineTimeMs(bytes.size()));
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        const short events = waitFor(m_fd, POLLOUT, int(deadline.remainingTime()), -1);
        if (!(events & POLLOUT))
            return false;
    }
    return true;
}

QByteArray SerialPort::read(int timeoutMs, int cancelFd) {
    if (m_fd < 0)
        return {};
    const short events = waitFor(m_fd, POLLIN, timeoutMs, cancelFd >= 0 ? cancelFd : m_cancelFd);
    if (!(events & POLLIN))
        return {};
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0 || waiting <= 0)
        waiting = 256;
    QByteArray bytes(waiting, Qt::Uninitialized);
    const ssize_t n = ::read(m_fd, bytes.data(), size_t(bytes.size()));
    bytes.resize(n > 0 ? n : 0);
    return bytes;
}

void SerialPort::close() {
    if (m_fd < 0)
        return;
    // Dropped, or the system's own close would wait for it again (up to the port's closing_wait,
    // 30 s unless set otherwise).
    if (!drain(m_fd, m_cancelFd))
        ::tcflush(m_fd, TCOFLUSH);
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace qor
