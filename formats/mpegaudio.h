#pragma once

#include "formats/id3v1.h"
#include "formats/id3v2.h"

#include <array>
#include <cstdint>
#include <string>

namespace qor {

class ByteSource;

// One decoded MPEG audio frame header.
struct FrameData {
    bool Found = false;
    std::int32_t Position = 0; // file offset of the frame
    std::uint16_t Size = 0;    // frame length in bytes
    bool Xing = false;         // the six bytes after the header are all zero
    std::array<std::uint8_t, 4> Data{};
    std::uint8_t VersionID = 1; // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    std::uint8_t LayerID = 0;   // 1 Layer III, 2 Layer II, 3 Layer I, 0 reserved
    bool ProtectionBit = false; // a CRC follows the header
    std::uint16_t BitRateID = 0;
    std::uint16_t SampleRateID = 3;
    bool PaddingBit = false;
    bool PrivateBit = false;
    std::uint8_t ModeID = 4; // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono, 4 unknown
    std::uint8_t ModeExtensionID = 4;
    bool CopyrightBit = false;
    bool OriginalBit = false;
    std::uint8_t EmphasisID = 2;
};

// A Xing or VBRI header in the first frame of a variable-bit-rate file.
struct VBRData {
    bool Found = false;
    std::string ID; // "Xing" or "VBRI"
    std::int32_t Frames = 0;
    std::int32_t Bytes = 0;
    std::uint8_t Scale = 0;
    std::string VendorID; // Xing only: the 8 bytes after the header, such as "LAME3.97"
};

// Finds the first frame of an MPEG audio file and derives bit rate, sample rate, channel mode
// and duration from it and from its VBR header. Reads a few blocks at the start of the file
// and one at its end; never decodes audio and never writes.
class TMPEGaudio {
public:
    static constexpr std::int64_t kBlockSize = 3458;

    TMPEGaudio() { Reset(); }

    // False only when the file cannot be opened or a read fails; true otherwise, also when
    // no frame was found. Every result below is reset first.
    bool ReadFromFile(const std::string& FileName);
    bool Read(ByteSource& source);

    const std::string& Version() const;
    const std::string& Layer() const;
    const std::string& ChannelMode() const;
    const std::string& Emphasis() const;
    std::uint16_t BitRate() const;    // kbit/s
    std::uint16_t SampleRate() const; // Hz
    std::int32_t Frames() const;
    double Duration() const; // seconds
    std::int64_t Samples() const;
    double Ratio() const; // percent of the same audio as 16-bit PCM WAV
    bool Valid() const;
    std::uint8_t EncoderID() const;
    std::string Encoder() const;

    std::int32_t FileLength() const { return m_fileLength; }
    const std::string& VendorID() const { return m_vendorID; }
    const VBRData& VBR() const { return m_vbr; }
    const FrameData& Frame() const { return m_frame; }
    std::int64_t MPEGStart() const { return m_mpegStart; }
    std::int64_t MPEGEnd() const { return m_mpegEnd; }
    const TID3v1& ID3v1() const { return m_id3v1; }
    const TID3v2& ID3v2() const { return m_id3v2; }

private:
    void Reset();
    bool readFrames(ByteSource& source);

    std::int32_t m_fileLength = 0;
    std::string m_vendorID;
    VBRData m_vbr;
    FrameData m_frame;
    std::int64_t m_mpegStart = 0;
    std::int64_t m_mpegEnd = 0;
    TID3v1 m_id3v1;
    TID3v2 m_id3v2;
};

} // namespace qor
