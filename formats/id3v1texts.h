#pragma once

#include <optional>
#include <string>

namespace qor {

class ByteSource;

// The title and artist of an ID3v1 tag, as the 8-bit bytes they are stored in (the caller
// decides their encoding), without the padding after them.
struct ID3v1Texts {
    std::string title;
    std::string artist;
};

// Nothing when the file ends without an ID3v1 tag or cannot be read.
std::optional<ID3v1Texts> readID3v1Texts(ByteSource& source);

} // namespace qor
