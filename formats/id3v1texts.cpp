/*
 * Reads the title and artist from the 128-byte ID3v1 tag in the last bytes of a source. The tag
 * counts only when it starts with "TAG" and the source holds at least 128 bytes. Each 30-byte
 * field is cut to its text by fieldText.
 */
#include "formats/id3v1texts.h"

#include "formats/bytes.h"
#include "formats/bytesource.h"

#include <array>

namespace qor {

namespace {

// A field ends at its first NUL; blanks around it are padding too.
std::string fieldText(const std::uint8_t* field, std::size_t size) {
    std::size_t end = 0;
    while (end < size && field[end] != 0)
        ++end;
    std::size_t begin = 0;
    while (begin < end && field[begin] == ' ')
        ++begin;
    while (end > begin && field[end - 1] == ' ')
        --end;
    return std::string(reinterpret_cast<const char*>(field + begin), end - begin);
}

} // namespace

std::optional<ID3v1Texts> readID3v1Texts(ByteSource& source) {
    constexpr std::int64_t kTagSize = 128;
    if (source.size() < kTagSize)
        return std::nullopt;
    std::array<std::uint8_t, kTagSize> tag{};
    if (!source.readExactly(source.size() - kTagSize, tag) || !bytes::matches(tag, 0, "TAG"))
        return std::nullopt;
    // The title occupies tag bytes 3 to 32 and the artist bytes 33 to 62.
    return ID3v1Texts{fieldText(&tag[3], 30), fieldText(&tag[33], 30)};
}

} // namespace qor
