#include "tags/safewrite.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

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

// Working copies are named ".<file name>.qor-save-XXXXXX", so that one a crash left behind is
// recognised as ours and never taken for another program's file.
constexpr char kCopyMark[] = ".qor-save-";
constexpr size_t kCopyMarkSize = sizeof kCopyMark - 1;
constexpr size_t kUniqueSize = 6; // mkostemp's XXXXXX

bool isLeftoverName(const char* name) {
    const size_t size = std::strlen(name);
    if (name[0] != '.' || size < 1 + kCopyMarkSize + kUniqueSize + 1)
        return false;
    return std::memcmp(name + size - kUniqueSize - kCopyMarkSize, kCopyMark, kCopyMarkSize) == 0;
}

// Removes the working copies of saves that a crash cut short. A copy younger than a minute may
// belong to a save still under way (another player window, another copy of the player), so
// only older ones go, and only our own.
void removeLeftovers(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isLeftoverName(entry->d_name))
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || now - info.st_mtime < 60)
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Extended attributes (user attributes, access control lists, security labels) of one file
// onto another. One the system does not let us set is left out: the tags are what the user
// asked to save, and a rename loses them all anyway.
void copyAttributes(int from, int to) {
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(size_t(size) + 1, '\0');
    const ssize_t got = ::flistxattr(from, names.data(), names.size() - 1);
    if (got <= 0)
        return;
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + got;
         name += std::strlen(name) + 1) {
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            continue;
        value.resize(size_t(length) + 1);
        const ssize_t read = ::fgetxattr(from, name, value.data(), value.size());
        if (read >= 0)
            ::fsetxattr(to, name, value.data(), size_t(read), 0);
    }
}

bool syncFolder(const QByteArray& folder) {
    const Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.valid() && ::fsync(fd.get()) == 0;
}

// Writes the verified copy's bytes over the file itself. The copy is flushed first and renamed
// to ".<file name>.qor-kept-XXXXXX", which the cleanup of leftovers leaves alone: should the
// write stop half-way (a crash, a failing disk), that copy holds the whole new file. It goes
// once the file is written and flushed.
bool overwriteInPlace(const QByteArray& real, const QByteArray& folder, const QByteArray& name,
                      int from, WorkingCopy& copy) {
    struct stat made {};
    if (::fsync(from) != 0 || ::fstat(from, &made) != 0)
        return false;
    QByteArray kept = name;
    kept.replace(kept.size() - qsizetype(kUniqueSize + kCopyMarkSize), qsizetype(kCopyMarkSize),
                 ".qor-kept-");
    if (::rename(name.constData(), kept.constData()) != 0)
        return false;
    copy.m_path = kept;
    if (!syncFolder(folder))
        return false;
    const Descriptor to(::open(real.constData(), O_WRONLY | O_CLOEXEC));
    if (!to.valid())
        return false;
    // Room for a grown file is taken before a byte changes, so that a full disk refuses the
    // save while the file is still as it was (where the file system can reserve room at all).
    if (::fallocate(to.get(), FALLOC_FL_KEEP_SIZE, 0, made.st_size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        return false;
    char buffer[1 << 16];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (got > 0 && ::lseek(to.get(), offset, SEEK_SET) != offset) ||
            (got > 0 && !writeAll(to.get(), buffer, got))) {
            copy.keep(); // the file may be half-written now: the whole new one stays beside it
            return false;
        }
        if (got == 0)
            break;
        offset += got;
    }
    if (::ftruncate(to.get(), made.st_size) != 0 || ::fsync(to.get()) != 0) {
        copy.keep();
        return false;
    }
    return true; // the kept copy goes with copy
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

    removeLeftovers(folder);

    WorkingCopy copy;
    QByteArray name = folder + "/." + real.mid(slash + 1) + kCopyMark + "XXXXXX";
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

    Descriptor done(::open(name.constData(), O_RDWR | O_CLOEXEC));
    if (!done.valid())
        return ReplaceResult::Failed;
    // The new file takes the old one's attributes, permissions and, where the system lets us,
    // its owner.
    {
        const Descriptor in(::open(real.constData(), O_RDONLY | O_CLOEXEC));
        if (in.valid())
            copyAttributes(in.get(), done.get());
    }
    if (::fchmod(done.get(), original.st_mode & 07777) != 0)
        return ReplaceResult::Failed;
    if (::fchown(done.get(), original.st_uid, original.st_gid) != 0 &&
        ::fchown(done.get(), uid_t(-1), original.st_gid) != 0) {
        // What the new file could not take is seen below.
    }
    struct stat made {};
    if (::fstat(done.get(), &made) != 0)
        return ReplaceResult::Failed;
    if (original.st_nlink > 1 || made.st_uid != original.st_uid || made.st_gid != original.st_gid) {
        // A rename would split a hard-linked file (its other names keeping the old tags) or hand
        // another user's file to us: the file itself takes the new bytes instead. That write
        // is not atomic, so the verified copy, flushed to the disk, stays beside it under a
        // name no cleanup takes until the file is whole and flushed too; after a crash in
        // between it is there to restore from.
        return overwriteInPlace(real, folder, name, done.get(), copy) ? ReplaceResult::Replaced
                                                                      : ReplaceResult::Failed;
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
