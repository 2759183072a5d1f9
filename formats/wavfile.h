#pragma once

#include <cstdint>
#include <string>

namespace qor {

class ByteSource;

// The RIFF header of a WAV file: format, channels, rate and the size of the audio.
class TWAVfile {
public:
    TWAVfile() = default;

    // False when the file cannot be opened or is too short for the header it states; true
    // otherwise, also when the header is not a WAV header (Valid then tells).
    bool ReadFromFile(const std::string& FileName);
    bool Read(ByteSource& source);

    bool Valid() const { return m_valid; }
    std::uint32_t FormatSize() const { return m_formatSize; }
    std::uint16_t FormatID() const { return m_formatID; }
    std::string Format() const;
    std::uint8_t ChannelNumber() const { return m_channelNumber; }
    std::string ChannelMode() const;
    std::uint32_t SampleRate() const { return m_sampleRate; }
    std::uint32_t BytesPerSecond() const { return m_bytesPerSecond; }
    std::uint16_t BlockAlign() const { return m_blockAlign; }
    std::uint8_t BitsPerSample() const { return m_bitsPerSample; }
    std::uint32_t SampleNumber() const { return m_sampleNumber; }
    std::uint32_t HeaderSize() const { return m_headerSize; }
    std::uint32_t FileSize() const { return m_fileSize; }
    double Duration() const;

private:
    void Reset() { *this = TWAVfile(); }

    bool m_valid = false;
    std::uint32_t m_formatSize = 0;
    std::uint16_t m_formatID = 0;
    std::uint8_t m_channelNumber = 0;
    std::uint32_t m_sampleRate = 0;
    std::uint32_t m_bytesPerSecond = 0;
    std::uint16_t m_blockAlign = 0;
    std::uint8_t m_bitsPerSample = 0;
    std::uint32_t m_sampleNumber = 0;
    std::uint32_t m_headerSize = 0;
    std::uint32_t m_fileSize = 0;
};

} // namespace qor
