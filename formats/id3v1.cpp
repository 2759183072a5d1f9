/*
 * Finds an ID3v1 tag in the last 128 bytes and a Lyrics3 v2 block just before it, and sums their
 * sizes into m_tagSize. A failed read resets the reader and returns false; a missing or malformed
 * tag is no failure.
 */
#include "formats/id3v1.h"

#include "formats/bytes.h"
#include "formats/bytesource.h"

#include <array>

namespace qor {

namespace {

constexpr std::int64_t kID3v1Size = 128;
constexpr std::int64_t kLyricsFooterSize = 15;

// The footer's six decimal digits; 0 when they are not all digits.
std::int32_t statedLyricsSize(std::span<const std::uint8_t> digits) {
    std::int32_t value = 0;
    for (const std::uint8_t c : digits) {
        if (c < '0' || c > '9')
            return 0;
        // "000500" gives 500. Any non-digit gives 0, which readLyrics3 treats as no lyrics.
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool TID3v1::ReadFromFile(const std::string& FileName) {
    return readFromFile(*this, FileName);
}

bool TID3v1::Read(ByteSource& source) {
    Reset();
    const std::int64_t fileSize = source.size();
    if (fileSize >= kID3v1Size) {
        std::array<std::uint8_t, kID3v1Size> tag{};
        if (!source.readExactly(fileSize - kID3v1Size, tag)) {
            Reset();
            return false;
        }
        m_exists = bytes::matches(tag, 0, "TAG");
    }
    // The lyrics footer ends where the ID3v1 tag begins, or at the end of the file without one.
    const std::int64_t footerEnd = fileSize - (m_exists ? kID3v1Size : 0);
    if (!readLyrics3(source, footerEnd)) {
        Reset();
        return false;
    }
    m_tagSize = m_lyrics2Size + (m_exists ? std::int32_t(kID3v1Size) : 0);
    return true;
}

bool TID3v1::readLyrics3(ByteSource& source, std::int64_t footerEnd) {
    const std::int64_t footerStart = footerEnd - kLyricsFooterSize;
    if (footerStart < 0)
        return true;
    std::array<std::uint8_t, kLyricsFooterSize> footer{};
    if (!source.readExactly(footerStart, footer))
        return false;
    if (!bytes::matches(footer, 6, "LYRICS200"))
        return true;
    const std::int32_t stated = statedLyricsSize(std::span(footer).first(6));
    if (stated <= 0)
        return true;
    // For a 10000-byte file with ID3v1: footer at 9857, stated 500, block at 9357, lyrics size
    // 515, tag size 643.
    const std::int64_t blockStart = footerStart - stated;
    if (blockStart < 0)
        return true;
    std::array<std::uint8_t, 11> begin{};
    if (!source.readExactly(blockStart, begin))
        return false;
    // The stated size reaches back from the footer to the block's start, so that start must read
    // LYRICSBEGIN.
    m_existsLyrics2 = bytes::matches(begin, 0, "LYRICSBEGIN");
    if (m_existsLyrics2)
        m_lyrics2Size = stated + std::int32_t(kLyricsFooterSize);
    return true;
}

} // namespace qor
