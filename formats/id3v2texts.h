#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qor {

class ByteSource;

// One text of a tag. Texts stored in one of the Unicode encodings come out as UTF-8; texts
// stored in the 8-bit encoding come out as their bytes, and the caller decides their code page
// (taggers have put every code page there, whatever the standard says).
struct TagText {
    std::string bytes;
    bool eightBit = false;

    bool empty() const { return bytes.empty(); }
};

// The title (TIT2) and the first lead artist (TPE1) of an ID3v2 tag at the start of a file,
// each empty when its frame is missing, empty, compressed or encrypted.
struct ID3v2Texts {
    std::uint8_t version = 0; // 2, 3 or 4
    TagText title;
    TagText artist;
};

// Reads ID3v2.2, 2.3 and 2.4 tags: unsynchronisation of the tag or of single frames, extended
// headers, the four text encodings. Reads the frames it needs and skips the others (pictures
// are never read). Nothing when the file does not start with a tag of those versions.
std::optional<ID3v2Texts> readID3v2Texts(ByteSource& source);

} // namespace qor
