#pragma once

#include <cstdint>
#include <string>

namespace qor {

class ByteSource;

// Presence and extent of an ID3v2 tag at the start of a file: where the audio may begin.
class TID3v2 {
public:
    TID3v2() = default;

    // False when the file cannot be opened or holds fewer than 10 bytes; true otherwise,
    // with or without a tag.
    bool ReadFromFile(const std::string& FileName);
    bool Read(ByteSource& source);
    void Reset() { *this = TID3v2(); }

    bool Exists() const { return m_exists; }
    std::uint8_t VersionID() const { return m_versionID; }
    // The whole tag with its header and footer; 0 without a tag or when it would not fit.
    std::int32_t Size() const { return m_size; }

private:
    bool m_exists = false;
    std::uint8_t m_versionID = 0;
    std::int32_t m_size = 0;
};

} // namespace qor
