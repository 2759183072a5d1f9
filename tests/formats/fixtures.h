#pragma once

// Byte-built audio files for the header readers' edge cases. Plain C++ so that the fuzz seed
// generator can write the same bytes out as its corpus.

#include "formats/bytesource.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::fixtures {

using Bytes = std::vector<std::uint8_t>;

// Lets a header reader read bytes as it reads a file.
template <class Reader> bool readBytes(Reader& reader, const Bytes& bytes) {
    MemorySource source(bytes);
    return reader.Read(source);
}

Bytes& operator+=(Bytes& bytes, const Bytes& more);
Bytes operator+(Bytes bytes, const Bytes& more);
Bytes text(std::string_view chars);
Bytes zeros(std::size_t count);
Bytes filled(std::size_t count, std::uint8_t byte);
Bytes be32(std::uint32_t value);
Bytes le16(std::uint16_t value);
Bytes le32(std::uint32_t value);
Bytes le64(std::uint64_t value);

// One MPEG audio frame header; the defaults are MPEG 1 Layer III, 128 kbit/s, 44100 Hz,
// joint stereo, no CRC.
struct FrameFields {
    int version = 3;   // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    int layer = 1;     // 1 Layer III, 2 Layer II, 3 Layer I
    int bitRateID = 9; // 128 kbit/s for MPEG 1 Layer III
    int sampleRateID = 0;
    bool padding = false;
    int mode = 1; // 0 stereo, 1 joint, 2 dual, 3 mono
    bool crc = false;
    bool copyright = false;
    bool original = false;
    int emphasis = 0;
};

std::array<std::uint8_t, 4> frameHeader(const FrameFields& fields);
// The frame length worked out independently of the reader, from the standard's formulas.
int frameLength(const FrameFields& fields);
// count whole frames: each a header followed by filler that cannot pass for a header.
Bytes frames(const FrameFields& fields, int count);
// A first frame that carries a Xing header (frames, bytes, scale, vendor) at offset d.
Bytes xingFrame(const FrameFields& fields, int d, std::uint32_t frameCount, std::uint32_t byteCount,
                std::uint8_t scale, std::string_view vendor, std::string_view signature = "Xing");
Bytes vbriFrame(const FrameFields& fields, int d, std::uint32_t frameCount, std::uint32_t byteCount,
                std::uint8_t scale);

Bytes id3v2Header(std::uint8_t version, std::uint8_t flags, std::array<std::uint8_t, 4> size);
// A whole ID3v2.3 tag of the given size (header included), padded with zeros.
Bytes id3v2Tag(std::size_t totalSize);
// One ID3v2 frame: a 2.2 frame has no flags, a 2.4 frame a syncsafe size.
Bytes id3v2Frame(std::uint8_t version, std::string_view id, const Bytes& body,
                 std::uint16_t flags = 0);
// A tag of that version around the frames (and padding), its size counted right.
Bytes id3v2TextTag(std::uint8_t version, std::uint8_t flags, const Bytes& frames,
                   std::size_t padding = 0);
Bytes id3v1Tag();
// A Lyrics3 v2 block whose footer states statedSize; the block holds that many bytes.
Bytes lyrics3Block(int statedSize);

struct WavFields {
    std::string riff = "RIFF";
    std::string wave = "WAVE";
    std::string fmt = "fmt ";
    std::uint32_t formatSize = 16;
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 2;
    std::uint32_t sampleRate = 44100;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t blockAlign = 4;
    std::uint32_t bytesPerSecond = 176400;
    Bytes chunksBefore = {}; // whole chunks between the format and nextChunk
    std::string nextChunk = "data";
    std::uint32_t dataSize = 0;
    // Bytes actually written after the header; by default as many as dataSize states.
    std::optional<std::size_t> audioBytes = std::nullopt;
    std::int64_t riffSize = -1; // -1: the size the file really has
};
Bytes wavFile(const WavFields& fields);
// A RIFF chunk: identifier, size and body, with the pad byte an odd body needs.
Bytes riffChunk(std::string_view id, const Bytes& body);

// ASF objects, with their 24-byte headers.
Bytes asfObject(const std::array<std::uint8_t, 16>& id, const Bytes& body);
Bytes asfFileProperties(std::uint32_t maxBitRate);
Bytes asfStreamProperties(std::uint16_t channels, std::uint32_t sampleRate,
                          std::uint32_t bytesPerSecond);
Bytes utf16(std::u16string_view chars);
Bytes asfContentDescription(std::u16string_view title, std::u16string_view author,
                            std::u16string_view description);
struct Descriptor {
    std::u16string name;
    std::uint16_t type = 0;
    Bytes value;
};
Bytes asfExtendedContentDescription(const std::vector<Descriptor>& descriptors);
// A header object holding objects, padded with zeros up to fileSize when that is larger.
Bytes asfFile(const std::vector<Bytes>& objects, std::size_t fileSize = 0);

// Named samples of each reader's input, for the fuzzers' seed corpora.
struct Seed {
    std::string reader; // mpeg, id3v1, id3v2, wav, wma
    std::string name;
    Bytes bytes;
};
std::vector<Seed> seeds();

} // namespace qor::fixtures
