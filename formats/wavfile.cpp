#include "formats/wavfile.h"

#include "formats/bytes.h"
#include "formats/bytesource.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace qor {

namespace {

std::uint32_t clampToUInt32(std::uint64_t value) {
    return std::uint32_t(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

// Writers put chunks of their own between the format and the audio ("LIST" with the encoder's
// name from ffmpeg and sox, "fact", "PEAK", "JUNK" padding), so the audio is the chunk named
// "data", found by walking the chunks in the file. The walk stays inside the file and gives up
// after a few dozen chunks, as a real file's header never has more.
constexpr int kMostChunksBeforeData = 64;

struct DataChunk {
    std::uint32_t size = 0;
    std::int64_t audioStart = 0; // the first byte after the chunk's header
};

std::optional<DataChunk> findDataChunk(ByteSource& source, std::int64_t firstChunkAt) {
    std::int64_t at = firstChunkAt;
    for (int i = 0; i < kMostChunksBeforeData && at + 8 <= source.size(); ++i) {
        std::array<std::uint8_t, 8> header{};
        if (!source.readExactly(at, header))
            return std::nullopt;
        const std::uint32_t size = bytes::le32(&header[4]);
        if (bytes::matches(header, 0, "data")) {
            // Written to a pipe, the size is not known when the header goes out (ffmpeg then
            // writes 0xFFFFFFFF); cut short, the file holds less than it states. The audio is
            // what the file holds.
            const std::int64_t held = source.size() - (at + 8);
            return DataChunk{std::uint32_t(std::min<std::int64_t>(size, held)), at + 8};
        }
        // Chunks are padded to an even length.
        at += 8 + std::int64_t(size) + (size & 1);
    }
    return std::nullopt;
}

} // namespace

bool TWAVfile::ReadFromFile(const std::string& FileName) {
    return readFromFile(*this, FileName);
}

bool TWAVfile::Read(ByteSource& source) {
    Reset();
    std::array<std::uint8_t, 36> header{};
    if (!source.readExactly(0, header))
        return false;
    const std::uint32_t formatSize = bytes::le32(&header[16]);

    // The chunk after the format chunk is the data chunk in most files; when it is another one
    // and a "data" chunk follows, that one holds the audio. A file without one keeps the size
    // of the chunk after the format.
    std::uint32_t dataSize = 0;
    std::int64_t audioStart = 28 + std::int64_t(formatSize);
    const std::int64_t nextChunkSizeAt = 24 + std::int64_t(formatSize);
    if (nextChunkSizeAt < source.size()) {
        std::array<std::uint8_t, 4> size{};
        if (!source.readExactly(nextChunkSizeAt, size))
            return false;
        dataSize = bytes::le32(size.data());
        // A format chunk of odd size is followed by a pad byte.
        auto data = findDataChunk(source, nextChunkSizeAt - 4);
        if (!data && formatSize % 2 != 0)
            data = findDataChunk(source, nextChunkSizeAt - 3);
        if (data) {
            dataSize = data->size;
            audioStart = data->audioStart;
        }
    }

    const std::uint16_t channels = bytes::le16(&header[22]);
    if (!bytes::matches(header, 0, "RIFF") || !bytes::matches(header, 8, "WAVE") ||
        !bytes::matches(header, 12, "fmt ") || channels == 0)
        return true;

    m_valid = true;
    m_formatSize = formatSize;
    m_formatID = bytes::le16(&header[20]);
    m_channelNumber = std::uint8_t(channels);
    m_sampleRate = bytes::le32(&header[24]);
    m_bytesPerSecond = bytes::le32(&header[28]);
    m_blockAlign = bytes::le16(&header[32]);
    m_bitsPerSample = std::uint8_t(bytes::le16(&header[34]));
    // Without a block size the sample count is unknown; the duration then comes from the
    // byte rate.
    m_sampleNumber = m_blockAlign == 0 ? 0 : dataSize / m_blockAlign;
    m_fileSize = clampToUInt32(std::uint64_t(bytes::le32(&header[4])) + 8);
    m_headerSize = std::min(clampToUInt32(std::uint64_t(audioStart)), m_fileSize);
    return true;
}

std::string TWAVfile::Format() const {
    switch (m_formatID) {
    case 1:
        return "Windows PCM";
    case 2:
        return "Microsoft ADPCM";
    case 6:
        return "A-LAW";
    case 7:
        return "MU-LAW";
    case 17:
        return "DVI/IMA ADPCM";
    case 85:
        return "MPEG Layer III";
    default:
        return {};
    }
}

std::string TWAVfile::ChannelMode() const {
    switch (m_channelNumber) {
    case 0:
        return "Unknown";
    case 1:
        return "Mono";
    case 2:
        return "Stereo";
    default:
        return "Multichannel";
    }
}

double TWAVfile::Duration() const {
    if (!m_valid)
        return 0;
    if (m_sampleNumber > 0)
        return m_sampleRate > 0 ? double(m_sampleNumber) / m_sampleRate : 0;
    return m_bytesPerSecond > 0 ? double(m_fileSize - m_headerSize) / m_bytesPerSecond : 0;
}

} // namespace qor
