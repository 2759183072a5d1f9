#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qor {

using AsfGuid = std::array<std::uint8_t, 16>;

// An ASF object identifier as it is stored: the first three groups of the text form are
// little-endian, the last two are in text order.
consteval AsfGuid asfGuid(std::string_view text) {
    auto hex = [](char c) -> std::uint8_t { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::array<std::uint8_t, 16> inTextOrder{};
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < text.size() && n < 16; ++i) {
        if (text[i] == '-')
            continue;
        inTextOrder[n++] = std::uint8_t(hex(text[i]) << 4 | hex(text[i + 1]));
        ++i;
    }
    constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    AsfGuid stored{};
    for (int i = 0; i < 16; ++i)
        stored[i] = inTextOrder[kOrder[i]];
    return stored;
}

namespace asf {
inline constexpr AsfGuid kHeaderObject = asfGuid("75B22630-668E-11CF-A6D9-00AA0062CE6C");
inline constexpr AsfGuid kFilePropertiesObject = asfGuid("8CABDCA1-A947-11CF-8EE4-00C00C205365");
inline constexpr AsfGuid kStreamPropertiesObject = asfGuid("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
inline constexpr AsfGuid kContentDescriptionObject =
    asfGuid("75B22633-668E-11CF-A6D9-00AA0062CE6C");
inline constexpr AsfGuid kExtendedContentDescriptionObject =
    asfGuid("D2D0A440-E307-11D2-97F0-00A0C95EA850");
} // namespace asf

} // namespace qor
