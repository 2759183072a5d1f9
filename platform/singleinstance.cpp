#include "platform/singleinstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qor {

namespace {

constexpr char kChannelName[] = "QOR_FileCommand";
// A second copy that starts while the first one is still starting (or just ending) tries
// for this long before it gives up.
constexpr int kStartRaceMs = 3000;
constexpr int kSendTimeoutSec = 5;
// Records are short (a letter and a path); anything longer than this is cut by the kernel and
// dropped here, the rest is judged by whoever reads the record.
constexpr qsizetype kMaxDatagram = 64 * 1024;
// Copies that keep starting (a file manager opening hundreds of files, one copy each) keep the
// socket from ever running empty; after this long the rest waits for the next turn of the
// event loop, so the windows do not freeze until the last copy is done.
constexpr int kDrainSliceMs = 20;

QString errnoText(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1StringView(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

// A folder is safe for the channel when it is a real folder of ours that nobody else can
// write to (so nobody else can replace the socket or the lock).
bool isPrivateFolder(const QByteArray& path, mode_t forbidden) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & forbidden) == 0;
}

bool fillAddress(const QString& path, sockaddr_un* address) {
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() >= static_cast<qsizetype>(sizeof(address->sun_path))) {
        return false;
    }
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, bytes.constData(), bytes.size());
    return true;
}

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

SingleInstance::~SingleInstance() {
    if (m_socketFd >= 0) {
        ::close(m_socketFd);
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd); // the lock file stays: removing it would race with a starting copy
    }
}

QString SingleInstance::channelFolder(QString* error) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime, S_IWGRP | S_IWOTH)) {
        return QFile::decodeName(runtime);
    }
    const QByteArray fallback = "/tmp/qor-" + QByteArray::number(::geteuid());
    if (::mkdir(fallback.constData(), 0700) != 0 && errno != EEXIST) {
        *error = errnoText("cannot create /tmp/qor-UID");
        return {};
    }
    if (!isPrivateFolder(fallback, S_IRWXG | S_IRWXO)) {
        *error = QStringLiteral("%1 is not a private folder of this user; not using it")
                     .arg(QFile::decodeName(fallback));
        return {};
    }
    return QFile::decodeName(fallback);
}

SingleInstance::Role SingleInstance::start(const QByteArray& record) {
    const QString folder = channelFolder(&m_error);
    if (folder.isEmpty()) {
        return Role::Failed;
    }
    m_socketPath = folder + u'/' + QLatin1StringView(kChannelName);
    m_lockPath = m_socketPath + QStringLiteral(".lock");

    const QDeadlineTimer deadline(kStartRaceMs);
    while (true) {
        if (tryLock()) {
            return bindSocket() ? Role::First : Role::Failed;
        }
        if (!m_error.isEmpty()) {
            return Role::Failed;
        }
        if (sendRecord(record)) {
            return Role::Delivered;
        }
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("the running player does not answer on %1").arg(m_socketPath);
            return Role::Failed;
        }
        QThread::msleep(20);
    }
}

bool SingleInstance::tryLock() {
    if (m_lockFd < 0) {
        m_lockFd = ::open(QFile::encodeName(m_lockPath).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_lockFd < 0) {
            m_error = errnoText("cannot open the instance lock");
            return false;
        }
    }
    return ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0;
}

bool SingleInstance::bindSocket() {
    sockaddr_un address;
    if (!fillAddress(m_socketPath, &address)) {
        m_error = QStringLiteral("socket path too long: %1").arg(m_socketPath);
        return false;
    }
    // Whatever is there was left by a copy that died: we hold the lock now.
    ::unlink(address.sun_path);
    m_socketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    if (m_socketFd < 0 ||
        ::bind(m_socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::setsockopt(m_socketFd, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0) {
        m_error = errnoText("cannot create the command socket");
        if (m_socketFd >= 0) {
            ::close(m_socketFd);
            m_socketFd = -1;
        }
        return false;
    }
    return true;
}

bool SingleInstance::sendRecord(const QByteArray& record) {
    sockaddr_un address;
    if (!fillAddress(m_socketPath, &address)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const timeval timeout{kSendTimeoutSec, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    const ssize_t sent = ::sendto(fd, record.constData(), record.size(), 0,
                                  reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::close(fd);
    return sent == record.size();
}

void SingleInstance::listen() {
    if (m_socketFd < 0 || m_notifier) {
        return;
    }
    m_notifier = new QSocketNotifier(m_socketFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::drain);
    drain(); // records that came while the player was starting
}

void SingleInstance::drain() {
    QByteArray buffer(kMaxDatagram, Qt::Uninitialized);
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    // The notifier fires again for whatever is left when the slice is over.
    const QDeadlineTimer slice(kDrainSliceMs);
    while (!slice.hasExpired()) {
        iovec io{buffer.data(), static_cast<size_t>(buffer.size())};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        const ssize_t size = ::recvmsg(m_socketFd, &message, MSG_TRUNC | MSG_CMSG_CLOEXEC);
        if (size < 0) {
            if (errno == EINTR) {
                continue;
            }
            return; // EAGAIN: nothing more waits
        }
        if ((message.msg_flags & MSG_TRUNC) || size > kMaxDatagram) {
            continue;
        }
        const cmsghdr* header = CMSG_FIRSTHDR(&message);
        if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_CREDENTIALS) {
            continue;
        }
        ucred sender{};
        std::memcpy(&sender, CMSG_DATA(header), sizeof(sender));
        if (sender.uid != ::geteuid()) {
            continue;
        }
        Q_EMIT recordReceived(buffer.first(size));
    }
}

} // namespace qor
