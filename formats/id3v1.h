#pragma once

#include <cstdint>
#include <string>

namespace qor {

class ByteSource;

// Presence and extent of the tags at the end of a file: an ID3v1 tag and the Lyrics3
// version 2 block in front of it, which together are not audio.
class TID3v1 {
public:
    TID3v1() = default;

    // False when the file cannot be opened or read; true otherwise, with or without a tag.
    bool ReadFromFile(const std::string& FileName);
    bool Read(ByteSource& source);
    void Reset() { *this = TID3v1(); }

    bool Exists() const { return m_exists; }
    bool ExistsLyrics2() const { return m_existsLyrics2; }
    // The Lyrics3 block with its 15-byte footer; 0 without a block.
    std::int32_t Lyrics2Size() const { return m_lyrics2Size; }
    // Lyrics2Size plus the 128 bytes of the ID3v1 tag when there is one.
    std::int32_t TagSize() const { return m_tagSize; }

private:
    bool readLyrics3(ByteSource& source, std::int64_t footerEnd);

    bool m_exists = false;
    bool m_existsLyrics2 = false;
    std::int32_t m_lyrics2Size = 0;
    std::int32_t m_tagSize = 0;
};

} // namespace qor
