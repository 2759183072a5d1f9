/*
 * Inline readers of fixed-size fields: a signature match and big- and little-endian integers.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

// Little helpers for reading fixed layouts out of byte blocks.
namespace qor::bytes {

inline bool matches(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view sig) {
    // Bounds are checked before memcmp, so a signature running past the block is a mismatch, not
    // an overread.
    return at + sig.size() <= bytes.size() &&
           std::memcmp(bytes.data() + at, sig.data(), sig.size()) == 0;
}

inline std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

inline std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

inline std::uint32_t le32(const std::uint8_t* p) {
    // Bytes 01 02 03 04 read as 0x04030201.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

} // namespace qor::bytes
