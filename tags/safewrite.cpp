#include "tags/safewrite.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::tags {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes the descriptor; false when the close reports a failed write.
    bool reset() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// The hidden working copy beside the original, gone again unless it was renamed into place.
class WorkingCopy {
public:
    ~WorkingCopy() {
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    QByteArray m_path;
    void keep() { m_path.clear(); }
};

bool errorMeansNotWritable(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool copyContents(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(to, buffer, got))
            return false;
    }
}

bool syncFolder(const QByteArray& folder) {
    const Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.valid() && ::fsync(fd.get()) == 0;
}

} // namespace

ReplaceResult
replaceFile(const QString& path, const std::function<EditOutcome(const QString& copy)>& edit,
            const std::function<bool(const QString& original, const QString& copy)>& verify) {
    // A link is followed to the file it names, so that the link stays a link.
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), resolved) == nullptr)
        return ReplaceResult::NotWritable;
    const QByteArray real(resolved);
    struct stat original {};
    if (::stat(real.constData(), &original) != 0 || !S_ISREG(original.st_mode))
        return ReplaceResult::NotWritable;
    // A file marked read-only stays so, also for a user the system would let write it anyway.
    if ((original.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(real.constData(), W_OK) != 0)
        return ReplaceResult::NotWritable;
    const qsizetype slash = real.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? real.left(slash) : QByteArray("/");
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return ReplaceResult::NotWritable;

    WorkingCopy copy;
    QByteArray name = folder + "/." + real.mid(slash + 1) + ".XXXXXX";
    Descriptor out(::mkostemp(name.data(), O_CLOEXEC));
    if (!out.valid())
        return errorMeansNotWritable(errno) ? ReplaceResult::NotWritable : ReplaceResult::Failed;
    copy.m_path = name;
    {
        const Descriptor in(::open(real.constData(), O_RDONLY | O_CLOEXEC));
        if (!in.valid() || !copyContents(in.get(), out.get()))
            return ReplaceResult::Failed;
    }
    if (!out.reset())
        return ReplaceResult::Failed;

    const QString copyPath = QFile::decodeName(name);
    switch (edit(copyPath)) {
    case EditOutcome::Unchanged:
        return ReplaceResult::Replaced;
    case EditOutcome::Failed:
        return ReplaceResult::Failed;
    case EditOutcome::Changed:
        break;
    }
    if (!verify(QFile::decodeName(real), copyPath))
        return ReplaceResult::Failed;

    // The new file takes the old one's permissions and, where the system lets us, its owner.
    Descriptor done(::open(name.constData(), O_RDWR | O_CLOEXEC));
    if (!done.valid() || ::fchmod(done.get(), original.st_mode & 07777) != 0)
        return ReplaceResult::Failed;
    if (::fchown(done.get(), original.st_uid, original.st_gid) != 0 &&
        ::fchown(done.get(), uid_t(-1), original.st_gid) != 0) {
        // Then it belongs to whoever saved it, as any new file would.
    }
    if (::fsync(done.get()) != 0 || !done.reset())
        return ReplaceResult::Failed;
    if (::rename(name.constData(), real.constData()) != 0)
        return ReplaceResult::Failed;
    copy.keep();
    // The rename is durable once the folder is on the disk too; the file is whole either way.
    syncFolder(folder);
    return ReplaceResult::Replaced;
}

} // namespace qor::tags
