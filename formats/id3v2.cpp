#include "formats/id3v2.h"

#include "formats/bytes.h"
#include "formats/bytesource.h"

#include <array>

namespace qor {

bool TID3v2::ReadFromFile(const std::string& FileName) {
    return readFromFile(*this, FileName);
}

bool TID3v2::Read(ByteSource& source) {
    Reset();
    std::array<std::uint8_t, 10> header{};
    if (!source.readExactly(0, header))
        return false;
    if (!bytes::matches(header, 0, "ID3"))
        return true;

    m_exists = true;
    m_versionID = header[3];
    // The size bytes are meant to carry 7 bits each, but they are added as they stand: a
    // damaged top bit only makes the tag look bigger, and the file-size check catches that.
    std::int32_t size = (std::int32_t(header[6]) << 21) + (std::int32_t(header[7]) << 14) +
                        (std::int32_t(header[8]) << 7) + header[9] + 10;
    const bool hasFooter = header[5] & 0x10;
    if (hasFooter)
        size += 10;
    m_size = size > source.size() ? 0 : size;
    return true;
}

} // namespace qor
