#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace qor {

// Random access to the bytes of a file or of a buffer. The readers of this folder see their
// input only through it, so the same code runs on disk files, in tests and under the fuzzer.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual std::int64_t size() const = 0;

    // Reads up to out.size() bytes at offset. Returns the number read, which is short only at
    // the end of the data (0 at or past it), or -1 when the read failed.
    virtual std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) = 0;

    // True when all of out could be read.
    bool readExactly(std::int64_t offset, std::span<std::uint8_t> out) {
        return readAt(offset, out) == static_cast<std::int64_t>(out.size());
    }
};

// A regular file, opened read-only. Anything else (a folder, a pipe, a device) does not open:
// reading a pipe could block forever and a device has no size.
class FileSource final : public ByteSource {
public:
    static std::unique_ptr<FileSource> open(const std::string& fileName);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::int64_t size() const override { return m_size; }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) override;

private:
    FileSource(int fd, std::int64_t size)
        : m_fd(fd)
        , m_size(size) {}
    int m_fd;
    std::int64_t m_size;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes) {}

    std::int64_t size() const override { return static_cast<std::int64_t>(m_bytes.size()); }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> m_bytes;
};

// Opens fileName and lets the reader read it. A file that does not open leaves the reader as
// freshly made.
template <class Reader> bool readFromFile(Reader& reader, const std::string& fileName) {
    const auto source = FileSource::open(fileName);
    if (!source) {
        reader = Reader();
        return false;
    }
    return reader.Read(*source);
}

} // namespace qor
