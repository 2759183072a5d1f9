/*
 * Keeps the head and tail ranges of a source in memory, each loaded by one inner read on first
 * use.
 */
#include "formats/cachedsource.h"

#include <algorithm>

namespace qor {

CachedSource::CachedSource(ByteSource& inner, std::int64_t headSize, std::int64_t tailSize)
    : m_inner(inner)
    , m_size(inner.size())
    , m_headSize(std::clamp<std::int64_t>(headSize, 0, m_size))
    , m_tailSize(std::clamp<std::int64_t>(tailSize, 0, m_size)) {
    // Sizes are clamped to the source: a size of 1000 with a tail of 300 starts the tail at 700.
    m_tail.start = m_size - m_tailSize;
}

bool CachedSource::load(Range& range, std::int64_t length) {
    if (!range.loaded) {
        range.loaded = true;
        range.bytes.resize(std::size_t(length));
        const std::int64_t got = m_inner.readAt(range.start, range.bytes);
        // A failure is remembered, so later reads of that range return -1 without asking the inner
        // source again.
        range.failed = got < 0;
        range.bytes.resize(std::size_t(std::max<std::int64_t>(got, 0)));
    }
    return !range.failed;
}

std::int64_t CachedSource::readAt(std::int64_t offset, std::span<std::uint8_t> out) {
    const auto count = std::int64_t(out.size());
    Range* range = nullptr;
    std::int64_t length = 0;
    // The head serves only reads that fit inside it. A read at 650 of 100 bytes, with the tail
    // from 700, goes through.
    if (offset >= 0 && offset + count <= m_headSize) {
        range = &m_head;
        length = m_headSize;
    } else if (m_tailSize > 0 && offset >= m_tail.start && offset < m_size) {
        range = &m_tail; // a read past the end is short, as it would be from the file
        length = m_tailSize;
    } else {
        return m_inner.readAt(offset, out);
    }
    if (!load(*range, length))
        return -1;
    const std::int64_t from = offset - range->start;
    // Clamped for a short load or a read past the end: offset 950 for 100 bytes copies 50.
    const std::int64_t available =
        std::clamp<std::int64_t>(std::int64_t(range->bytes.size()) - from, 0, count);
    std::copy_n(range->bytes.begin() + from, available, out.begin());
    return available;
}

} // namespace qor
