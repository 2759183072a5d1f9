#pragma once

#include "formats/bytesource.h"

#include <vector>

namespace qor {

// Serves the first headSize and the last tailSize bytes of a source from memory, each read
// once when first asked for: the header readers all look at the start and the end of a file,
// and one read of each end serves them together. Other reads go straight through.
class CachedSource final : public ByteSource {
public:
    CachedSource(ByteSource& inner, std::int64_t headSize, std::int64_t tailSize);

    std::int64_t size() const override { return m_size; }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) override;

private:
    struct Range {
        std::int64_t start = 0;
        std::vector<std::uint8_t> bytes; // as many as could be read
        bool loaded = false;
        bool failed = false;
    };
    // Fills the range on first use; false when that read failed.
    bool load(Range& range, std::int64_t length);

    ByteSource& m_inner;
    std::int64_t m_size;
    std::int64_t m_headSize;
    std::int64_t m_tailSize;
    Range m_head;
    Range m_tail;
};

} // namespace qor
