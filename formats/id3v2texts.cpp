#include "formats/id3v2texts.h"

#include "formats/bytes.h"
#include "formats/bytesource.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace qor {

namespace {

constexpr std::int64_t kHeaderSize = 10;
// Enough for the frames in front of the title in nearly every tag: one read serves them all.
constexpr std::int64_t kWindowSize = 4096;
// A title or artist longer than this is cut; the frame's size field alone cannot make us
// allocate what a damaged file claims.
constexpr std::int64_t kMaxTextFrame = 64 * 1024;
// Tag-wide unsynchronisation has to be undone before any frame can be found; a tag larger than
// this is read only this far.
constexpr std::int64_t kMaxUnsynchronisedTag = 16 * 1024 * 1024;

std::uint32_t syncsafe32(const std::uint8_t* p) {
    return std::uint32_t(p[0] & 0x7F) << 21 | std::uint32_t(p[1] & 0x7F) << 14 |
           std::uint32_t(p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

// Undoes unsynchronisation: every 0xFF 0x00 pair was 0xFF.
void resynchronise(std::vector<std::uint8_t>& bytes) {
    std::size_t out = 0;
    for (std::size_t in = 0; in < bytes.size(); ++in) {
        bytes[out++] = bytes[in];
        if (bytes[in] == 0xFF && in + 1 < bytes.size() && bytes[in + 1] == 0x00)
            ++in;
    }
    bytes.resize(out);
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The first value of UTF-16 text: up to the first NUL unit. A byte-order mark picks the byte
// order; without one, bigEndian does.
std::string utf16ToUtf8(std::span<const std::uint8_t> text, bool bigEndian) {
    std::size_t at = 0;
    if (text.size() >= 2 &&
        ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF))) {
        bigEndian = text[0] == 0xFE;
        at = 2;
    }
    const auto unitAt = [&](std::size_t i) {
        return bigEndian ? char16_t(text[i] << 8 | text[i + 1])
                         : char16_t(text[i] | text[i + 1] << 8);
    };
    std::string out;
    while (at + 1 < text.size()) {
        const char16_t unit = unitAt(at);
        at += 2;
        if (unit == 0)
            break;
        char32_t c = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size()) {
            const char16_t low = unitAt(at);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD; // a surrogate without its partner
        appendUtf8(out, c);
    }
    return out;
}

// The first value of a text frame's body: its encoding byte, then the text.
TagText firstValue(std::span<const std::uint8_t> body) {
    if (body.empty())
        return {};
    const auto text = body.subspan(1);
    switch (body[0]) {
    case 0:
    case 3: {
        const auto end = std::find(text.begin(), text.end(), std::uint8_t(0));
        return {std::string(text.begin(), end), body[0] == 0};
    }
    case 1:
        return {utf16ToUtf8(text, false), false};
    case 2:
        return {utf16ToUtf8(text, true), false};
    default:
        return {};
    }
}

bool isFrameIdChar(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The frames of one tag body, read through a window so that the small frames in front of the
// title cost one read together.
class FrameWalker {
public:
    FrameWalker(ByteSource& source, std::int64_t begin, std::int64_t end, std::uint8_t version,
                bool tagUnsynchronised)
        : m_source(source)
        , m_position(begin)
        , m_end(end)
        , m_version(version)
        , m_tagUnsynchronised(tagUnsynchronised) {}

    void skipExtendedHeader() {
        const std::uint8_t* size = bytesAt(m_position, 4);
        if (!size) {
            m_position = m_end;
            return;
        }
        // 2.3 counts the bytes after the size field; 2.4 counts the whole header, syncsafe.
        m_position += m_version == 3 ? 4 + std::int64_t(bytes::be32(size)) : syncsafe32(size);
    }

    ID3v2Texts readTexts() {
        ID3v2Texts texts;
        texts.version = m_version;
        bool haveTitle = false;
        bool haveArtist = false;
        const std::string_view titleId = m_version == 2 ? "TT2" : "TIT2";
        const std::string_view artistId = m_version == 2 ? "TP1" : "TPE1";
        while (!(haveTitle && haveArtist)) {
            const auto frame = nextFrame();
            if (!frame)
                break;
            if (frame->id == titleId && !haveTitle) {
                haveTitle = true;
                texts.title = readText(*frame);
            } else if (frame->id == artistId && !haveArtist) {
                haveArtist = true;
                texts.artist = readText(*frame);
            }
        }
        return texts;
    }

private:
    struct Frame {
        std::string id;
        std::int64_t bodyStart = 0;
        std::int64_t bodySize = 0;
        std::uint8_t formatFlags = 0;
    };

    std::int64_t frameHeaderSize() const { return m_version == 2 ? 6 : 10; }
    std::size_t idSize() const { return m_version == 2 ? 3 : 4; }

    // n bytes at offset within the tag, or nullptr when the tag ends before them.
    const std::uint8_t* bytesAt(std::int64_t offset, std::int64_t n) {
        if (offset < 0 || n > m_end - offset)
            return nullptr;
        if (offset >= m_windowStart && offset + n <= m_windowStart + std::int64_t(m_window.size()))
            return m_window.data() + (offset - m_windowStart);
        m_window.resize(std::size_t(std::min(std::max(n, kWindowSize), m_end - offset)));
        m_windowStart = offset;
        if (!m_source.readExactly(offset, m_window)) {
            m_window.clear();
            return nullptr;
        }
        return m_window.data();
    }

    // Where a frame, padding or the tag's end may start: for the 2.4 size check below.
    bool plausibleFrameStart(std::int64_t offset) {
        if (offset == m_end)
            return true;
        const std::uint8_t* id = bytesAt(offset, std::int64_t(idSize()));
        return id && (id[0] == 0 || std::all_of(id, id + idSize(), isFrameIdChar));
    }

    std::optional<Frame> nextFrame() {
        const std::uint8_t* header = bytesAt(m_position, frameHeaderSize());
        if (!header || !std::all_of(header, header + idSize(), isFrameIdChar))
            return std::nullopt; // the tag's end, padding or damage
        Frame frame;
        frame.id.assign(header, header + idSize());
        std::int64_t size = 0;
        if (m_version == 2) {
            size = header[3] << 16 | header[4] << 8 | header[5];
        } else if (m_version == 3) {
            size = bytes::be32(header + 4);
        } else {
            // Some taggers wrote plain sizes into 2.4 tags; the size that leads to the next
            // frame is the one meant.
            const std::int64_t plain = bytes::be32(header + 4);
            size = syncsafe32(header + 4);
            const bool syncsafeBroken = (header[4] | header[5] | header[6] | header[7]) & 0x80;
            if (plain != size && (syncsafeBroken || (!plausibleFrameStart(m_position + 10 + size) &&
                                                     plausibleFrameStart(m_position + 10 + plain))))
                size = plain;
            header = bytesAt(m_position, frameHeaderSize()); // the checks may have moved the window
            if (!header)
                return std::nullopt;
        }
        frame.formatFlags = m_version == 2 ? 0 : header[9];
        frame.bodyStart = m_position + frameHeaderSize();
        frame.bodySize = size;
        if (size > m_end - frame.bodyStart)
            return std::nullopt;
        m_position = frame.bodyStart + size;
        return frame;
    }

    TagText readText(const Frame& frame) {
        std::int64_t start = frame.bodyStart;
        std::int64_t size = frame.bodySize;
        bool unsynchronised = false;
        if (m_version == 3) {
            if (frame.formatFlags & 0xC0) // compressed or encrypted
                return {};
            if (frame.formatFlags & 0x20) { // group identifier
                ++start;
                --size;
            }
        } else if (m_version == 4) {
            if (frame.formatFlags & 0x0C) // compressed or encrypted
                return {};
            if (frame.formatFlags & 0x40) {
                ++start;
                --size;
            }
            if (frame.formatFlags & 0x01) { // data length indicator
                start += 4;
                size -= 4;
            }
            unsynchronised = m_tagUnsynchronised || (frame.formatFlags & 0x02);
        }
        if (size <= 0)
            return {};
        size = std::min(size, kMaxTextFrame);
        const std::uint8_t* body = bytesAt(start, size);
        if (!body)
            return {};
        std::vector<std::uint8_t> text(body, body + size);
        if (unsynchronised)
            resynchronise(text);
        return firstValue(text);
    }

    ByteSource& m_source;
    std::int64_t m_position;
    std::int64_t m_end;
    std::uint8_t m_version;
    bool m_tagUnsynchronised;
    std::vector<std::uint8_t> m_window;
    std::int64_t m_windowStart = 0;
};

} // namespace

std::optional<ID3v2Texts> readID3v2Texts(ByteSource& source) {
    std::array<std::uint8_t, kHeaderSize> header{};
    if (!source.readExactly(0, header) || !bytes::matches(header, 0, "ID3"))
        return std::nullopt;
    const std::uint8_t version = header[3];
    if (version < 2 || version > 4)
        return std::nullopt;
    const std::uint8_t flags = header[5];
    const std::int64_t tagEnd = std::min(kHeaderSize + syncsafe32(&header[6]), source.size());
    ID3v2Texts empty;
    empty.version = version;
    if (version == 2 && (flags & 0x40)) // 2.2 compression was never defined: nothing to read
        return empty;
    const bool unsynchronised = flags & 0x80;
    const bool extendedHeader = version > 2 && (flags & 0x40);

    if (unsynchronised && version < 4) {
        std::vector<std::uint8_t> body(
            std::size_t(std::min(tagEnd - kHeaderSize, kMaxUnsynchronisedTag)));
        if (source.readAt(kHeaderSize, body) != std::int64_t(body.size()))
            return empty;
        resynchronise(body);
        MemorySource plain(body);
        FrameWalker walker(plain, 0, plain.size(), version, false);
        if (extendedHeader)
            walker.skipExtendedHeader();
        return walker.readTexts();
    }
    FrameWalker walker(source, kHeaderSize, tagEnd, version, unsynchronised);
    if (extendedHeader)
        walker.skipExtendedHeader();
    return walker.readTexts();
}

} // namespace qor
