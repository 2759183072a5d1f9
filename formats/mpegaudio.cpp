/*
 * Finds the first MPEG audio frame after any ID3v2 tag and derives the stream's properties from
 * it. Read resets all state and wraps the source in a cache. readFrames then reads both tag
 * extents and scans blocks of kBlockSize bytes from the ID3v2 tag's end until findFrame confirms a
 * header by the header of the frame after it. It takes any Xing or VBRI header from that frame and
 * looks for an encoder mark, first in the first block and then in the block before the ID3v1 tag.
 * The getters compute their results later from m_frame, m_vbr and the audio extent, and prefer the
 * VBR header's counts to the table bit rate.
 */
#include "formats/mpegaudio.h"

#include "formats/bytes.h"
#include "formats/bytesource.h"
#include "formats/cachedsource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace qor {

namespace {

using Block = std::array<std::uint8_t, TMPEGaudio::kBlockSize>;

// Only the first half of a block is searched for a frame start, so that a frame and the
// header of the frame after it fit in the same block.
constexpr int kSearchPositions = 1730;
// The vendor search looks at four bytes and takes eight; it starts this far into the block.
constexpr int kVendorSearchStart = 3450;

// kbit/s by version, layer and bit-rate index. Versions: 2.5, reserved, 2, 1; layers:
// reserved, III, II, I.
constexpr std::uint16_t kMpeg1Layer1[16] = {0,   32,  64,  96,  128, 160, 192, 224,
                                            256, 288, 320, 352, 384, 416, 448, 0};
constexpr std::uint16_t kMpeg1Layer2[16] = {0,   32,  48,  56,  64,  80,  96,  112,
                                            128, 160, 192, 224, 256, 320, 384, 0};
constexpr std::uint16_t kMpeg1Layer3[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                            112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::uint16_t kMpeg2Layer1[16] = {0,   32,  48,  56,  64,  80,  96,  112,
                                            128, 144, 160, 176, 192, 224, 256, 0};
constexpr std::uint16_t kMpeg2Layer23[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                             64, 80, 96, 112, 128, 144, 160, 0};
constexpr std::uint16_t kNone[16] = {};

// Indexed as [VersionID][LayerID][BitRateID]; the reserved version row and reserved layer column
// point to kNone, which isFrameHeader keeps a found frame from reaching.
constexpr const std::uint16_t* kBitRates[4][4] = {
    {kNone, kMpeg2Layer23, kMpeg2Layer23, kMpeg2Layer1},
    {kNone, kNone, kNone, kNone},
    {kNone, kMpeg2Layer23, kMpeg2Layer23, kMpeg2Layer1},
    {kNone, kMpeg1Layer3, kMpeg1Layer2, kMpeg1Layer1},
};

// Rows by VersionID, columns by SampleRateID; index 3 gives 0, which frameLength guards against.
constexpr std::uint16_t kSampleRates[4][4] = {
    {11025, 12000, 8000, 0},
    {0, 0, 0, 0},
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
};

// Samples per frame divided by 8.
constexpr std::uint16_t kCoefficients[4][4] = {
    {0, 72, 144, 48},
    {0, 0, 0, 0},
    {0, 72, 144, 48},
    {0, 144, 144, 48},
};

// Indexed by the FrameData IDs, so a default FrameData (version 1, layer 0, mode 4, emphasis 2)
// reads as the "?" and "Unknown" entries.
const std::string kVersionTexts[4] = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
const std::string kLayerTexts[4] = {"Layer ?", "Layer III", "Layer II", "Layer I"};
const std::string kChannelModeTexts[5] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono",
                                          "Unknown"};
const std::string kEmphasisTexts[4] = {"None", "50/15 ms", "Unknown", "CCIT J.17"};
const std::string kEncoderTexts[8] = {"Unknown", "Xing", "FhG",   "LAME",
                                      "Blade",   "GoGo", "Shine", "QDesign"};

constexpr std::uint8_t kModeMono = 3;
constexpr std::uint8_t kLayerI = 3;
constexpr std::uint8_t kLayerII = 2;
constexpr std::uint8_t kVersion1 = 3;

// Requires the 11 sync bits and rejects the reserved version and layer, bit-rate indexes 0 and 15,
// sample-rate index 3 and emphasis 2, so for an accepted header the bit-rate, sample-rate and
// coefficient lookups all give nonzero values.
bool isFrameHeader(const std::uint8_t* b) {
    const int versionID = (b[1] >> 3) & 3;
    const int layerID = (b[1] >> 1) & 3;
    const int bitRateID = b[2] >> 4;
    const int sampleRateID = (b[2] >> 2) & 3;
    const int emphasisID = b[3] & 3;
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && versionID != 1 && layerID != 0 &&
           bitRateID != 15 && bitRateID != 0 && sampleRateID != 3 && emphasisID != 2;
}

FrameData decodeFrameHeader(const std::uint8_t* b) {
    FrameData frame;
    std::copy(b, b + 4, frame.Data.begin());
    frame.VersionID = (b[1] >> 3) & 3;
    frame.LayerID = (b[1] >> 1) & 3;
    frame.ProtectionBit = (b[1] & 1) == 0;
    frame.BitRateID = b[2] >> 4;
    frame.SampleRateID = (b[2] >> 2) & 3;
    frame.PaddingBit = b[2] & 2;
    frame.PrivateBit = b[2] & 1;
    frame.ModeID = b[3] >> 6;
    frame.ModeExtensionID = (b[3] >> 4) & 3;
    frame.CopyrightBit = b[3] & 8;
    frame.OriginalBit = b[3] & 4;
    frame.EmphasisID = b[3] & 3;
    return frame;
}

std::uint16_t tableBitRate(const FrameData& f) {
    return kBitRates[f.VersionID][f.LayerID][f.BitRateID];
}
std::uint16_t tableSampleRate(const FrameData& f) {
    return kSampleRates[f.VersionID][f.SampleRateID];
}
std::uint16_t coefficient(const FrameData& f) {
    return kCoefficients[f.VersionID][f.LayerID];
}

int padding(const FrameData& f) {
    if (!f.PaddingBit)
        return 0;
    return f.LayerID == kLayerI ? 4 : 1;
}

// Example: MPEG 1 Layer III at 128 kbit/s and 44100 Hz gives 144 * 128 * 1000 / 44100 = 417.96,
// truncated to 417, plus 1 with the padding bit: 418 bytes.
std::uint16_t frameLength(const FrameData& f) {
    const std::uint16_t sampleRate = tableSampleRate(f);
    if (sampleRate == 0)
        return 0;
    const double bytes = double(coefficient(f)) * tableBitRate(f) * 1000 / sampleRate;
    return std::uint16_t(std::trunc(bytes) + padding(f));
}

VBRData findVBRHeader(const Block& block, int p, const FrameData& frame) {
    const bool mono = frame.ModeID == kModeMono;
    // The mark is looked for after the 4-byte header and the side information, whose length
    // depends on version and channel mode: 36 bytes in for MPEG 1 stereo, 13 for MPEG 2 or 2.5
    // mono.
    const int d = frame.VersionID == kVersion1 ? (mono ? 21 : 36) : (mono ? 13 : 21);
    const std::uint8_t* h = block.data() + p + d;
    VBRData vbr;
    if (bytes::matches(block, std::size_t(p + d), "Xing")) {
        vbr.Found = true;
        vbr.ID = "Xing";
        vbr.Frames = std::int32_t(bytes::be32(h + 8));
        vbr.Bytes = std::int32_t(bytes::be32(h + 12));
        vbr.Scale = h[119];
        vbr.VendorID.assign(reinterpret_cast<const char*>(h + 120), 8);
    } else if (bytes::matches(block, std::size_t(p + d), "VBRI")) {
        vbr.Found = true;
        vbr.ID = "VBRI";
        vbr.Scale = h[9];
        vbr.Bytes = std::int32_t(bytes::be32(h + 10));
        vbr.Frames = std::int32_t(bytes::be32(h + 14));
    }
    return vbr;
}

struct FoundFrame {
    int position;
    FrameData frame;
};

// A frame counts only when the header of the frame after it follows at the right distance.
std::optional<FoundFrame> findFrame(const Block& block, std::int64_t bytesRead) {
    // Takes the first position whose frame is followed by a second header; the loop ends once
    // fewer than 4 read bytes remain at p.
    for (int p = 0; p < kSearchPositions && p + 4 <= bytesRead; ++p) {
        if (!isFrameHeader(block.data() + p))
            continue;
        FrameData frame = decodeFrameHeader(block.data() + p);
        const int length = frameLength(frame);
        const int next = p + length;
        // The second header must lie inside the bytes actually read, so the zero-filled rest of a
        // short block is never checked.
        if (next >= TMPEGaudio::kBlockSize || next + 4 > bytesRead ||
            !isFrameHeader(block.data() + next))
            continue;
        frame.Found = true;
        frame.Size = std::uint16_t(length);
        frame.Xing = std::all_of(block.begin() + p + 4, block.begin() + p + 10,
                                 [](std::uint8_t b) { return b == 0; });
        return FoundFrame{p, frame};
    }
    return std::nullopt;
}

// Looks backward from near the end of the block for an encoder mark, over span positions.
// memrchr finds the candidates' first letters, so a block without marks costs next to nothing.
std::string searchVendor(const Block& block, int span) {
    // The window ends at kVendorSearchStart, and 3450 + 8 = kBlockSize, so the eight bytes taken
    // at the last position end at the block's end. Example: span 5 * 418 = 2090 covers positions
    // 1360 to 3450; span 0 covers only 3450.
    const int last = std::min(span, kVendorSearchStart);
    const auto lastMark = [&](char first, std::string_view mark) -> int {
        const std::uint8_t* low = block.data() + (kVendorSearchStart - last);
        std::size_t length = std::size_t(last + 1);
        while (length > 0) {
            const void* hit = ::memrchr(low, first, length);
            if (!hit)
                return -1;
            const auto at = static_cast<const std::uint8_t*>(hit) - block.data();
            if (bytes::matches(block, std::size_t(at), mark))
                return int(at);
            // Cutting length to the hit's offset from low drops the hit and all after it, so the
            // next memrchr finds the next earlier candidate.
            length = std::size_t(static_cast<const std::uint8_t*>(hit) - low);
        }
        return -1;
    };
    const int lame = lastMark('L', "LAME");
    const int gogo = lastMark('G', "GOGO");
    if (lame < 0 && gogo < 0)
        return {};
    // The mark nearer the block's end wins, and a missing one is -1 and loses; LAME yields eight
    // bytes that carry its version, GOGO only the four letters.
    if (lame > gogo)
        return std::string(reinterpret_cast<const char*>(block.data() + lame), 8);
    return "GOGO";
}

// Reads up to one block at offset; the rest of the block stays zero.
std::int64_t readBlock(ByteSource& source, std::int64_t offset, Block& block) {
    block.fill(0);
    // readFrames treats a negative count as a failed read and a count below kBlockSize as the
    // file's end.
    return source.readAt(offset, block);
}

std::int32_t clampToInt32(std::int64_t value) {
    // FileLength and frame positions are int32, so larger values are recorded as the int32
    // maximum.
    return std::int32_t(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void TMPEGaudio::Reset() {
    m_fileLength = 0;
    m_vendorID.clear();
    m_vbr = VBRData();
    m_frame = FrameData();
    m_mpegStart = 0;
    m_mpegEnd = 0;
    m_id3v1.Reset();
    m_id3v2.Reset();
}

bool TMPEGaudio::ReadFromFile(const std::string& FileName) {
    return readFromFile(*this, FileName);
}

bool TMPEGaudio::Read(ByteSource& source) {
    Reset();
    // The tag readers and the vendor search all read near the end of the file: the ID3v1
    // tag, the Lyrics3 footer in front of it and the block before it.
    CachedSource cached(source, 0, kBlockSize + 128);
    // When reading succeeds but finds no frame, everything is reset, so the tag results are
    // dropped too while true is still returned.
    const bool ok = readFrames(cached);
    if (!ok || !m_frame.Found)
        Reset();
    return ok;
}

bool TMPEGaudio::readFrames(ByteSource& source) {
    // A failed tag read ends the search with true and no frame, which Read turns into a full
    // reset.
    if (!m_id3v2.Read(source) || !m_id3v1.Read(source))
        return true;

    m_fileLength = clampToInt32(source.size());
    Block block;
    // The search starts right after the ID3v2 tag; Size is 0 without a tag or when it would not
    // fit, and then the search starts at offset 0.
    std::int64_t offset = m_id3v2.Size();
    std::int64_t bytesRead = readBlock(source, offset, block);
    if (bytesRead < 0)
        return false;
    std::optional<FoundFrame> found = findFrame(block, bytesRead);
    // Runs on the first block before the loop can overwrite it; the span comes from that block's
    // frame and is 0 when the frame lies further on.
    m_vendorID = searchVendor(block, 5 * (found ? found->frame.Size : 0));
    // A short block means the file ended, so the loop stops there, possibly without a frame.
    while (!found && bytesRead == kBlockSize) {
        offset += kBlockSize;
        bytesRead = readBlock(source, offset, block);
        if (bytesRead < 0)
            return false;
        found = findFrame(block, bytesRead);
    }
    if (!found)
        return true;

    m_frame = found->frame;
    // block still holds the bytes in which the frame was found, so the VBR header is read from the
    // same block.
    m_vbr = findVBRHeader(block, found->position, m_frame);
    m_frame.Position = clampToInt32(offset + found->position);
    m_mpegStart = m_frame.Position;
    m_mpegEnd = std::int64_t(m_fileLength) - m_id3v1.TagSize();

    if (m_vendorID.empty()) {
        // The block that ends where the ID3v1 tag begins, read right-aligned so that the
        // search still starts just before that end when the file is shorter than a block.
        const std::int64_t end = std::int64_t(m_fileLength) - (m_id3v1.Exists() ? 128 : 0);
        const std::int64_t start = std::max<std::int64_t>(0, end - kBlockSize);
        const std::int64_t length = std::max<std::int64_t>(0, end - start);
        block.fill(0);
        const auto tail = std::span(block).last(std::size_t(length));
        if (length > 0 && source.readAt(start, tail) < 0)
            return false;
        m_vendorID = searchVendor(block, 5 * m_frame.Size);
    }
    return true;
}

const std::string& TMPEGaudio::Version() const {
    return kVersionTexts[m_frame.VersionID & 3];
}
const std::string& TMPEGaudio::Layer() const {
    return kLayerTexts[m_frame.LayerID & 3];
}
const std::string& TMPEGaudio::ChannelMode() const {
    return kChannelModeTexts[std::min<int>(m_frame.ModeID, 4)];
}
const std::string& TMPEGaudio::Emphasis() const {
    return kEmphasisTexts[m_frame.EmphasisID & 3];
}

std::uint16_t TMPEGaudio::BitRate() const {
    if (!(m_vbr.Found && m_vbr.Frames > 0))
        return tableBitRate(m_frame);
    // Example: 4180000 bytes over 10000 frames is 418 per frame, 417 without the first frame's
    // padding; 417 * 44100 / 144 / 1000 = 127.7 rounds to 128 kbit/s.
    const std::uint16_t coef = coefficient(m_frame);
    if (coef == 0)
        return 0;
    const double bytesPerFrame = double(m_vbr.Bytes) / m_vbr.Frames - padding(m_frame);
    // Halves round to even, as the default rounding mode does.
    const double kbps = std::nearbyint(bytesPerFrame * SampleRate() / coef / 1000);
    // A damaged header can state anything; a value no bit rate can have reads as none.
    if (!(kbps >= 0 && kbps <= std::numeric_limits<std::uint16_t>::max()))
        return 0;
    return std::uint16_t(kbps);
}

std::uint16_t TMPEGaudio::SampleRate() const {
    return tableSampleRate(m_frame);
}

std::int32_t TMPEGaudio::Frames() const {
    if (m_vbr.Found)
        return m_vbr.Frames;
    if (m_frame.Size == 0)
        return 0;
    // Example: 4180000 audio bytes in 418-byte frames give 10000 frames.
    return std::int32_t((m_mpegEnd - m_mpegStart) / m_frame.Size);
}

double TMPEGaudio::Duration() const {
    if (!m_frame.Found)
        return 0;
    if (m_vbr.Found && m_vbr.Frames > 0)
        return double(coefficient(m_frame)) * m_vbr.Frames * 8 / SampleRate();
    // The table rate is nonzero here because isFrameHeader rejected the indexes that map to 0.
    // Example: 4000000 bytes at 128 kbit/s give 4000000 / 128 / 1000 * 8 = 250 s.
    return double(m_mpegEnd - m_mpegStart) / tableBitRate(m_frame) / 1000 * 8;
}

std::int64_t TMPEGaudio::Samples() const {
    if (!m_frame.Found)
        return 0;
    const std::int64_t coef = coefficient(m_frame);
    if (m_vbr.Found && m_vbr.Frames > 0)
        return coef * m_vbr.Frames * 8;
    return std::int64_t(Frames()) * coef * 8;
}

double TMPEGaudio::Ratio() const {
    if (!Valid())
        return 0;
    const int bytesPerSample = m_frame.ModeID == kModeMono ? 2 : 4;
    // Compares the file with the same samples stored as 16-bit PCM: 2 bytes per sample mono, 4
    // otherwise, plus 44 bytes.
    return double(m_fileLength) / (double(Samples()) * bytesPerSample + 44) * 100;
}

bool TMPEGaudio::Valid() const {
    const std::uint16_t bitRate = BitRate();
    // 8 and 448 are the lowest and highest nonzero entries of the bit-rate tables.
    return m_frame.Found && bitRate >= 8 && bitRate <= 448 && Duration() >= 0.1;
}

std::uint8_t TMPEGaudio::EncoderID() const {
    if (!m_frame.Found)
        return 0;
    std::uint8_t id = 0;
    // The tests run in order and a later match overrides an earlier one; a LAME mark found in the
    // file overrides every VBR-header result.
    if (m_vbr.Found) {
        const std::string& vendor = m_vbr.VendorID;
        if (vendor.starts_with("LAME"))
            id = 3;
        if (vendor.starts_with("GOGO"))
            id = 5;
        if (vendor.starts_with("MPGE"))
            id = 5;
        if (m_vbr.ID == "Xing" && !vendor.starts_with("LAME") && !vendor.starts_with("GOGO") &&
            !vendor.starts_with("MPGE"))
            id = 1;
        if (m_vbr.ID == "VBRI")
            id = 2;
        if (m_vendorID.starts_with("LAME"))
            id = 3;
        return id;
    }
    // Without a VBR header the encoder is guessed from header bits, each later test overriding
    // earlier ones, and the marks found in the file decide last.
    const FrameData& f = m_frame;
    id = 2;
    if (f.OriginalBit && f.ProtectionBit)
        id = 3;
    if (tableBitRate(f) <= 160 && f.ModeID == 0)
        id = 4;
    if (f.CopyrightBit && f.OriginalBit && !f.ProtectionBit)
        id = 1;
    if (f.Xing && f.OriginalBit)
        id = 1;
    if (f.LayerID == kLayerII)
        id = 7;
    if (f.ModeID == 2 && f.ProtectionBit)
        id = 6;
    if (m_vendorID.starts_with("LAME"))
        id = 3;
    if (m_vendorID.starts_with("GOGO"))
        id = 5;
    return id;
}

std::string TMPEGaudio::Encoder() const {
    const std::uint8_t id = EncoderID();
    std::string text = kEncoderTexts[id];
    if (id != 3)
        return text;
    // Example: vendor "LAME3.97" gives "LAME 3.97"; a vendor without the digit, dot, digit, digit
    // shape keeps plain "LAME".
    const std::string& vendor = m_vendorID.empty() ? m_vbr.VendorID : m_vendorID;
    const auto digit = [&](std::size_t i) { return vendor[i] >= '0' && vendor[i] <= '9'; };
    // "LAME3.97" names its version in characters 5 to 8.
    if (vendor.size() >= 8 && digit(4) && vendor[5] == '.' && digit(6) && digit(7))
        text += " " + vendor.substr(4, 4);
    return text;
}

} // namespace qor
