/*
 * Builds audio file images byte by byte, for the header readers' tests and the fuzzers' seed
 * corpora. Small encoders (text, runs of bytes, big- and little-endian integers) join through the
 * + and += operators into larger pieces: MPEG frames sized by frameLength, first frames carrying
 * Xing or VBRI headers, ID3v2, ID3v1 and Lyrics3 tags, RIFF WAVE files and ASF header objects.
 * seeds puts these builders together into named samples for each reader. No state is shared: every
 * function returns a new vector, so pieces can be combined in any order.
 */
#include "fixtures.h"

#include "formats/asfguid.h"

#include <algorithm>
#include <cstdio>

namespace qor::fixtures {

// Appends in place and returns the same vector, so that += can be chained; operator+ below takes
// its left side by value and appends to that copy.
Bytes& operator+=(Bytes& bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

Bytes operator+(Bytes bytes, const Bytes& more) {
    return bytes += more;
}

Bytes text(std::string_view chars) {
    return Bytes(chars.begin(), chars.end());
}
Bytes zeros(std::size_t count) {
    return Bytes(count, 0);
}
Bytes filled(std::size_t count, std::uint8_t byte) {
    return Bytes(count, byte);
}

// Most significant byte first: 0x0F gives 00 00 00 0F.
Bytes be32(std::uint32_t v) {
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}
Bytes le16(std::uint16_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8)};
}
Bytes le32(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}
// The low 32 bits go first, each half little-endian, so the whole value is little-endian.
Bytes le64(std::uint64_t v) {
    return le32(std::uint32_t(v)) + le32(std::uint32_t(v >> 32));
}

// The protection bit is set when there is no CRC. With the defaults the header comes out as FF FB
// 90 40: 0xE0 | 3<<3 | 1<<1 | 1 = 0xFB, 9<<4 = 0x90, and mode 1<<6 = 0x40.
std::array<std::uint8_t, 4> frameHeader(const FrameFields& s) {
    return {0xFF, std::uint8_t(0xE0 | s.version << 3 | s.layer << 1 | (s.crc ? 0 : 1)),
            std::uint8_t(s.bitRateID << 4 | s.sampleRateID << 2 | (s.padding ? 2 : 0)),
            std::uint8_t(s.mode << 6 | (s.copyright ? 8 : 0) | (s.original ? 4 : 0) | s.emphasis)};
}

// The rate tables are indexed by layer code and version code. Rows with no rates (layer code 0,
// version code 1) are all zeros, as are the first and last bit-rate IDs.
int frameLength(const FrameFields& s) {
    static const int kMpeg1[4][16] = {
        {},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    };
    static const int kMpeg2[4][16] = {
        {},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    };
    static const int kRates[4][3] = {
        {11025, 12000, 8000}, {}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const int bitRate = (s.version == 3 ? kMpeg1 : kMpeg2)[s.layer][s.bitRateID] * 1000;
    const int rate = kRates[s.version][s.sampleRateID];
    // Layer I (code 3) counts in 4-byte slots: 12 * bitRate / rate slots, plus one slot when
    // padded.
    if (s.layer == 3)
        return (12 * bitRate / rate + (s.padding ? 1 : 0)) * 4;
    // For the other layers, MPEG 2 and 2.5 Layer III frames hold 576 samples and all others 1152.
    // Integer division truncates at each step. With the defaults, 1152 / 8 * 128000 / 44100 = 417
    // bytes. For seeds' mono22k fields it is 576 / 8 * 64000 / 22050 = 208 bytes.
    const int samplesPerFrame = s.layer == 1 && s.version != 3 ? 576 : 1152;
    return samplesPerFrame / 8 * bitRate / rate + (s.padding ? 1 : 0);
}

Bytes frames(const FrameFields& fields, int count) {
    const auto header = frameHeader(fields);
    Bytes frame(header.begin(), header.end());
    // The filler is 0x55, never the 0xFF that starts a header, so a reader scanning past the
    // header cannot sync on the filler.
    frame += filled(std::size_t(frameLength(fields)) - 4, 0x55);
    Bytes all;
    for (int i = 0; i < count; ++i)
        all += frame;
    return all;
}

namespace {

// Unlike frames, this fills the body with zeros. content is copied at byte offset at, counted from
// the start of the header, and must fit inside frameLength bytes.
Bytes firstFrameWith(const FrameFields& fields, int at, const Bytes& content) {
    const auto header = frameHeader(fields);
    Bytes frame(header.begin(), header.end());
    frame += zeros(std::size_t(frameLength(fields)) - 4);
    std::copy(content.begin(), content.end(), frame.begin() + at);
    return frame;
}

} // namespace

// The Xing block is laid out as: signature, a flags word, frame count, byte count, 100 zero bytes,
// then scale widened to 32 bits. It is placed at offset d in one zero-filled frame.
Bytes xingFrame(const FrameFields& fields, int d, std::uint32_t frameCount, std::uint32_t byteCount,
                std::uint8_t scale, std::string_view vendor, std::string_view signature) {
    Bytes xing = text(signature) + be32(0x0F) + be32(frameCount) + be32(byteCount) + zeros(100) +
                 be32(scale);
    // The vendor is cut or zero-padded to exactly 8 bytes. "LAME3.97" fills all 8; "LAME" would
    // get 4 zeros.
    xing += text(vendor.substr(0, 8)) + zeros(8 - std::min<std::size_t>(8, vendor.size()));
    return firstFrameWith(fields, d, xing);
}

Bytes vbriFrame(const FrameFields& fields, int d, std::uint32_t frameCount, std::uint32_t byteCount,
                std::uint8_t scale) {
    // Version, delay and quality (16 bits each), then bytes and frames.
    const Bytes vbri = text("VBRI") + Bytes{0, 1, 0, 0x0C, 0, scale} + be32(byteCount) +
                       be32(frameCount) + zeros(8);
    return firstFrameWith(fields, d, vbri);
}

Bytes id3v2Header(std::uint8_t version, std::uint8_t flags, std::array<std::uint8_t, 4> size) {
    return text("ID3") + Bytes{version, 0, flags, size[0], size[1], size[2], size[3]};
}

// The size field excludes the 10-byte header and is written as four 7-bit bytes. For a total of
// 300 the body is 290 = 2 * 128 + 34, written 00 00 02 22. totalSize must be at least 10.
Bytes id3v2Tag(std::size_t totalSize) {
    const std::size_t body = totalSize - 10;
    return id3v2Header(3, 0,
                       {std::uint8_t(body >> 21 & 0x7F), std::uint8_t(body >> 14 & 0x7F),
                        std::uint8_t(body >> 7 & 0x7F), std::uint8_t(body & 0x7F)}) +
           zeros(body);
}

// Frame layout depends on version. Version 2 writes a 3-byte size and no flags. Version 4 writes
// the size as four 7-bit bytes. Any other version writes it as a plain big-endian 32-bit value. In
// the last two cases the flags follow, high byte first.
Bytes id3v2Frame(std::uint8_t version, std::string_view id, const Bytes& body,
                 std::uint16_t flags) {
    const auto size = std::uint32_t(body.size());
    if (version == 2)
        return text(id) +
               Bytes{std::uint8_t(size >> 16), std::uint8_t(size >> 8), std::uint8_t(size)} + body;
    const Bytes sizeBytes =
        version == 4 ? Bytes{std::uint8_t(size >> 21 & 0x7F), std::uint8_t(size >> 14 & 0x7F),
                             std::uint8_t(size >> 7 & 0x7F), std::uint8_t(size & 0x7F)}
                     : be32(size);
    return text(id) + sizeBytes + Bytes{std::uint8_t(flags >> 8), std::uint8_t(flags)} + body;
}

// The header's size counts the frames and padding but not the 10 header bytes. The frames are
// taken as given, so a caller may put raw bytes before them.
Bytes id3v2TextTag(std::uint8_t version, std::uint8_t flags, const Bytes& frames,
                   std::size_t padding) {
    const std::size_t body = frames.size() + padding;
    return id3v2Header(version, flags,
                       {std::uint8_t(body >> 21 & 0x7F), std::uint8_t(body >> 14 & 0x7F),
                        std::uint8_t(body >> 7 & 0x7F), std::uint8_t(body & 0x7F)}) +
           frames + zeros(padding);
}

// The tag is 128 bytes: "TAG", then spaces, then the last byte (index 127), which holds the genre.
Bytes id3v1Tag() {
    Bytes tag = text("TAG") + filled(125, ' ');
    tag[127] = 12; // genre
    return tag;
}

// The block text is padded with 'x' (or cut) to statedSize bytes, so the stated size covers
// "LYRICSBEGIN" and the field. The six-digit size and "LYRICS200" follow it. For example, 40 gives
// 22 text bytes, 18 'x', then "000040LYRICS200".
Bytes lyrics3Block(int statedSize) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06d", statedSize);
    Bytes block = text("LYRICSBEGIN");
    block += text("IND00003110");
    block.resize(std::size_t(statedSize), 'x');
    return block + text(digits) + text("LYRICS200");
}

// The pad byte is not counted in the size: a 27-byte body gives size 27 and a 36-byte chunk.
Bytes riffChunk(std::string_view id, const Bytes& body) {
    Bytes chunk = text(id) + le32(std::uint32_t(body.size())) + body;
    if (body.size() % 2 != 0)
        chunk += zeros(1);
    return chunk;
}

// The format body is made exactly formatSize bytes long: zero-padded when formatSize exceeds 16,
// cut short when it is smaller. Its size field states formatSize either way.
Bytes wavFile(const WavFields& s) {
    Bytes fmt = le16(s.formatTag) + le16(s.channels) + le32(s.sampleRate) + le32(s.bytesPerSecond) +
                le16(s.blockAlign) + le16(s.bitsPerSample);
    fmt.resize(std::max<std::size_t>(fmt.size(), s.formatSize));
    fmt.resize(s.formatSize);
    Bytes body = text(s.wave) + text(s.fmt) + le32(s.formatSize) + fmt + s.chunksBefore +
                 text(s.nextChunk) + le32(s.dataSize) + zeros(s.audioBytes.value_or(s.dataSize));
    // A negative riffSize stores the real length from "WAVE" onward. For the default pcm16 seed
    // this is 4 + 4 + 4 + 16 + 4 + 4 + 64 = 100.
    const auto riffSize = s.riffSize >= 0 ? std::uint32_t(s.riffSize) : std::uint32_t(body.size());
    return text(s.riff) + le32(riffSize) + body;
}

// The 64-bit size counts the 16-byte identifier and the size field itself, hence 24 + body.
Bytes asfObject(const std::array<std::uint8_t, 16>& id, const Bytes& body) {
    return Bytes(id.begin(), id.end()) + le64(24 + body.size()) + body;
}

Bytes asfFileProperties(std::uint32_t maxBitRate) {
    // File id, file size, dates, packet count, durations, preroll, flags, packet sizes.
    return asfObject(asf::kFilePropertiesObject, zeros(76) + le32(maxBitRate));
}

Bytes asfStreamProperties(std::uint16_t channels, std::uint32_t sampleRate,
                          std::uint32_t bytesPerSecond) {
    Bytes body = zeros(32) + le64(0) + le32(18) + le32(0) + le16(1) + le32(0);
    // WAVEFORMATEX: tag, channels, rate, byte rate, block align, bits, extra size.
    body += le16(0x161) + le16(channels) + le32(sampleRate) + le32(bytesPerSecond) + le16(2973) +
            le16(16) + le16(0);
    return asfObject(asf::kStreamPropertiesObject, body);
}

// Each code unit becomes two little-endian bytes, with no terminator added.
Bytes utf16(std::u16string_view chars) {
    Bytes bytes;
    for (const char16_t c : chars)
        bytes += le16(std::uint16_t(c));
    return bytes;
}

// All five byte lengths come first, then the five strings in the same order. "Title", for example,
// is stated as 10.
Bytes asfContentDescription(std::u16string_view title, std::u16string_view author,
                            std::u16string_view description) {
    const Bytes texts[5] = {utf16(title), utf16(author), utf16(u"(c)"), utf16(description),
                            utf16(u"")};
    Bytes body;
    for (const Bytes& t : texts)
        body += le16(std::uint16_t(t.size()));
    for (const Bytes& t : texts)
        body += t;
    return asfObject(asf::kContentDescriptionObject, body);
}

// Each descriptor is written as: name length in bytes, name, type, value length, value. The album
// value is built from six code units, so its trailing null is part of its 12 bytes.
Bytes asfExtendedContentDescription(const std::vector<Descriptor>& descriptors) {
    Bytes body = le16(std::uint16_t(descriptors.size()));
    for (const Descriptor& d : descriptors) {
        const Bytes name = utf16(d.name);
        body += le16(std::uint16_t(name.size())) + name + le16(d.type) +
                le16(std::uint16_t(d.value.size())) + d.value;
    }
    return asfObject(asf::kExtendedContentDescriptionObject, body);
}

// Objects are counted by reading the low 24 bits of each one's 64-bit size at offset 16. The walk
// advances at least 24 bytes, so a zero size cannot stall it, and a tail shorter than 24 bytes is
// not counted.
Bytes asfFile(const std::vector<Bytes>& objects, std::size_t fileSize) {
    // An element may hold several objects one after another: count them by their sizes.
    std::uint32_t count = 0;
    Bytes all;
    for (const Bytes& o : objects) {
        for (std::size_t at = 0; at + 24 <= o.size(); ++count)
            at += std::max<std::size_t>(24, std::size_t(o[at + 16]) | std::size_t(o[at + 17]) << 8 |
                                                std::size_t(o[at + 18]) << 16);
        all += o;
    }
    Bytes body = le32(count) + Bytes{1, 2} + all;
    Bytes file = asfObject(asf::kHeaderObject, body);
    if (file.size() < fileSize)
        file.resize(fileSize);
    return file;
}

// Seeds are grouped by reader name. mono22k is MPEG 2 Layer III at 64 kbit/s, 22050 Hz mono,
// giving 208-byte frames. Some seeds stack pieces, such as tags around frames, to exercise the
// readers' searches.
std::vector<Seed> seeds() {
    const FrameFields cbr;
    FrameFields mono22k{.version = 2, .layer = 1, .bitRateID = 8, .sampleRateID = 0, .mode = 3};
    const Bytes wma =
        asfFile({asfFileProperties(128000), asfStreamProperties(2, 44100, 16000),
                 asfContentDescription(u"Title", u"Artist", u"Comment"),
                 asfExtendedContentDescription(
                     {{u"WM/AlbumTitle", 0, utf16(std::u16string_view(u"Album\0", 6))},
                      {u"WM/TrackNumber", 3, le32(7)},
                      {u"WM/Track", 0, utf16(u"6")}})});
    return {
        {"mpeg", "cbr", frames(cbr, 6)},
        {"mpeg", "id3v2_cbr_id3v1", id3v2Tag(300) + frames(cbr, 4) + id3v1Tag()},
        {"mpeg", "xing_lame", xingFrame(cbr, 36, 1000, 417000, 78, "LAME3.97") + frames(cbr, 3)},
        {"mpeg", "vbri_mono22k", vbriFrame(mono22k, 13, 500, 100000, 60) + frames(mono22k, 3)},
        {"mpeg", "lyrics", frames(cbr, 4) + lyrics3Block(40) + id3v1Tag()},
        {"id3v2", "footer", id3v2Header(4, 0x10, {0, 0, 2, 1}) + zeros(300)},
        {"id3v2", "texts_v23",
         id3v2TextTag(3, 0,
                      id3v2Frame(3, "APIC", zeros(40)) +
                          id3v2Frame(3, "TIT2", Bytes{0} + text("Title")) +
                          id3v2Frame(3, "TPE1", Bytes{1, 0xFF, 0xFE, 'A', 0, 'r', 0, 0, 0}),
                      20)},
        {"id3v2", "texts_v24_unsync",
         id3v2TextTag(4, 0x40,
                      Bytes{0, 0, 0, 6, 0, 0} +
                          id3v2Frame(4, "TIT2", Bytes{0, 0, 0, 4, 3, 0xFF, 0, 0xE0}, 0x0003) +
                          id3v2Frame(4, "TPE1", Bytes{2, 0, 'A', 0, 0, 0, 'B'}, 0x0040))},
        {"id3v2", "texts_v22",
         id3v2TextTag(2, 0,
                      id3v2Frame(2, "TT2", Bytes{0} + text("T")) +
                          id3v2Frame(2, "TP1", Bytes{0} + text("A")))},
        {"id3v1", "lyrics_id3v1", zeros(64) + lyrics3Block(500) + id3v1Tag()},
        {"wav", "pcm16", wavFile({.audioBytes = 64})},
        {"wav", "list_chunk", wavFile({.nextChunk = "LIST", .dataSize = 26, .audioBytes = 26})},
        {"wav", "list_then_data",
         wavFile({.chunksBefore = riffChunk("LIST", text("INFOISFT") + le32(14) +
                                                        text("Lavf60.16.100") + zeros(1)),
                  .dataSize = 64,
                  .audioBytes = 64})},
        {"wma", "tags", wma},
    };
}

} // namespace qor::fixtures
