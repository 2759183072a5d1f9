/*
 * Implements the file and memory byte sources. FileSource opens only regular files and reads with
 * pread at any offset, while MemorySource copies from a span it does not own.
 */
#include "formats/bytesource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {

std::unique_ptr<FileSource> FileSource::open(const std::string& fileName) {
    // O_NONBLOCK keeps open() itself from waiting on a FIFO; it has no effect on regular files.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // The size is taken once here, so size() does not see the file grow afterwards.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileSource>(new FileSource(fd, st.st_size));
}

FileSource::~FileSource() {
    ::close(m_fd);
}

std::int64_t FileSource::readAt(std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0)
        return -1;
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so the loop runs until out is full. A signal
    // interruption is retried, and 0 means end of file, which gives a short count.
    while (done < out.size()) {
        const ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t MemorySource::readAt(std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0)
        return -1;
    // At or past the end, or with nothing to read, the result is 0, as FileSource gives at end of
    // file.
    if (offset >= size() || out.empty())
        return 0;
    const auto count =
        std::min<std::size_t>(out.size(), m_bytes.size() - static_cast<std::size_t>(offset));
    std::memcpy(out.data(), m_bytes.data() + offset, count);
    return static_cast<std::int64_t>(count);
}

} // namespace qor
