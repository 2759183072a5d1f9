/*
 * Reads the ASF header at the start of a WMA stream into TWMAfile. Read checks the leading object
 * id, then readHeader walks the header's objects through one Cursor. It fills a FileData with the
 * bit rate, the audio properties and the texts of the two content description objects. Because
 * Cursor makes a failed read sticky, the walk checks once at its end, and a file that ends inside
 * the header gives false. Valid is set only when the gathered numbers fall in fixed ranges; the
 * duration is then the file size in bits divided by the maximum bit rate.
 */
#include "formats/wmafile.h"

#include "formats/asfguid.h"
#include "formats/bytes.h"
#include "formats/bytesource.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace qor {

namespace {

// Reads the header front to back. The first failed read sticks: later reads give zeros and
// ok() stays false, so a walk can check once at its end.
class Cursor {
public:
    // The source is held by reference, so it must outlive the cursor.
    explicit Cursor(ByteSource& source)
        : m_source(source) {}

    bool ok() const { return m_ok; }
    std::int64_t pos() const { return m_pos; }
    void seek(std::int64_t pos) { m_pos = pos; }
    void skip(std::int64_t count) { m_pos += count; }

    // Out is zeroed first, so callers get zeros after a failure. The position advances even on
    // failure, so pos keeps counting stated lengths and later seeks and object ends stay
    // consistent.
    void read(std::span<std::uint8_t> out) {
        std::fill(out.begin(), out.end(), 0);
        if (m_ok && !fill(out))
            m_ok = false;
        m_pos += std::int64_t(out.size());
    }
    // Little-endian value; zero once the cursor has failed.
    std::uint16_t u16() {
        std::array<std::uint8_t, 2> b;
        read(b);
        return bytes::le16(b.data());
    }
    std::uint32_t u32() {
        std::array<std::uint8_t, 4> b;
        read(b);
        return bytes::le32(b.data());
    }

private:
    // Window size; a single read larger than this goes straight to the source and bypasses the
    // buffer.
    static constexpr std::int64_t kBufferSize = 16 * 1024;

    // Serves small reads from a buffered window of the file.
    bool fill(std::span<std::uint8_t> out) {
        const std::int64_t count = std::int64_t(out.size());
        // A negative position is never an offset in the source, so the read fails.
        if (m_pos < 0)
            return false;
        // A read that lies wholly inside the window is copied from it; otherwise the window is
        // refilled from m_pos. For example, with a 16384-byte window at 0, a 4-byte read at 16382
        // ends at 16386, so the window is refilled at 16382.
        if (m_pos < m_bufferStart ||
            m_pos + count > m_bufferStart + std::int64_t(m_buffer.size())) {
            if (count > kBufferSize)
                return m_source.readExactly(m_pos, out);
            m_buffer.resize(kBufferSize);
            // readAt can return fewer bytes near the end, or a negative count; the window is
            // shrunk to what came back, never below zero.
            const std::int64_t n = m_source.readAt(m_pos, m_buffer);
            m_buffer.resize(std::size_t(std::max<std::int64_t>(n, 0)));
            m_bufferStart = m_pos;
            // A short window means the stated bytes are not in the source.
            if (count > std::int64_t(m_buffer.size()))
                return false;
        }
        std::copy_n(m_buffer.begin() + (m_pos - m_bufferStart), out.size(), out.begin());
        return true;
    }

    ByteSource& m_source;
    std::int64_t m_pos = 0;
    bool m_ok = true;
    std::vector<std::uint8_t> m_buffer;
    // File offset of m_buffer[0]. The buffer starts empty, so the first read always refills.
    std::int64_t m_bufferStart = 0;
};

// Slots of FileData::Texts; kTextCount is their number.
enum TextIndex { kTitle, kArtist, kAlbum, kTrack, kYear, kGenre, kComment, kTextCount };

// Everything the header walk gathers, kept apart from the members until the plausibility check
// passes.
struct FileData {
    std::int64_t FileSize = 0;
    std::int32_t MaxBitRate = 0;
    std::uint16_t Channels = 0;
    std::uint32_t SampleRate = 0;
    std::uint32_t ByteRate = 0;
    std::u16string Texts[kTextCount];
};

// A UTF-16LE text of length bytes. From 502 bytes on only the first 500 are read; a length of
// 501 is read whole, its odd byte belonging to no character.
std::u16string readText(Cursor& cursor, std::int64_t length) {
    constexpr std::int64_t kKeptBytes = TWMAfile::kMaxTextLength * 2;
    const std::int64_t kept = length >= kKeptBytes + 2 ? kKeptBytes : length;
    // One byte more than kKeptBytes, so a kept length of 501 fits.
    std::array<std::uint8_t, kKeptBytes + 1> raw;
    const auto bytes = std::span(raw).first(std::size_t(kept));
    cursor.read(bytes);
    // Skipping the unread rest leaves the cursor just after the text.
    cursor.skip(length - kept);
    std::u16string text(std::size_t(kept / 2), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(bytes::le16(&raw[2 * i]));
    return text;
}

// A stated length never reaches past the object it belongs to.
std::int64_t clampedLength(const Cursor& cursor, std::int64_t objectEnd, std::int64_t length) {
    // A cursor already past objectEnd gives 0. Example: objectEnd 1000, pos 990, length 50 gives
    // 10.
    return std::clamp<std::int64_t>(objectEnd - cursor.pos(), 0, length);
}

std::u16string trimmed(const std::u16string& text) {
    // Every code unit up to space counts as blank, so NUL padding and control characters are
    // stripped as well.
    const auto isBlank = [](char16_t c) { return c <= u' '; };
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    return first < last ? std::u16string(first, last) : std::u16string();
}

// Only ASCII letters are folded, which is enough to match the upper-case names in
// readExtendedContentDescription.
std::u16string upperAscii(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return text;
}

// The whole text must be a decimal integer, with an optional leading '+'. "3/12", "+", an empty
// text, any non-ASCII text or an overflowing number give 0; "-5" gives -5.
std::int32_t parseTrack(const std::u16string& text) {
    std::string ascii;
    for (const char16_t c : text) {
        if (c > 0x7F)
            return 0;
        ascii += char(c);
    }
    const char* begin = ascii.data();
    if (!ascii.empty() && ascii[0] == '+')
        ++begin;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(begin, ascii.data() + ascii.size(), value);
    return error == std::errc() && end == ascii.data() + ascii.size() && begin != end ? value : 0;
}

void readContentDescription(Cursor& cursor, std::int64_t objectEnd, FileData& data) {
    // All five lengths come before any text, and the texts follow in the same order.
    std::uint16_t lengths[5];
    for (auto& length : lengths)
        length = cursor.u16();
    constexpr int kTarget[5] = {kTitle, kArtist, -1, kComment, -1}; // copyright and rating dropped
    for (int i = 0; i < 5 && cursor.ok(); ++i) {
        // A zero length has no bytes in the object, so nothing is read or skipped.
        if (lengths[i] == 0)
            continue;
        std::u16string text = readText(cursor, clampedLength(cursor, objectEnd, lengths[i]));
        if (kTarget[i] >= 0)
            data.Texts[kTarget[i]] = std::move(text);
    }
}

void readExtendedContentDescription(Cursor& cursor, std::int64_t objectEnd, FileData& data) {
    static const std::pair<std::u16string_view, TextIndex> kNames[] = {
        {u"WM/TITLE", kTitle},         {u"WM/AUTHOR", kArtist}, {u"WM/ALBUMTITLE", kAlbum},
        {u"WM/TRACK", kTrack},         {u"WM/YEAR", kYear},     {u"WM/GENRE", kGenre},
        {u"WM/DESCRIPTION", kComment},
    };
    // The stated count is bounded in the loop by the object's end as well as by read failures.
    const std::uint16_t count = cursor.u16();
    for (int i = 0; i < count && cursor.ok() && cursor.pos() < objectEnd; ++i) {
        // A name length is followed by the name itself; trimming and folding let "wm/title " match
        // WM/TITLE.
        const std::u16string name =
            upperAscii(trimmed(readText(cursor, clampedLength(cursor, objectEnd, cursor.u16()))));
        const std::uint16_t valueType = cursor.u16();
        const std::int64_t valueLength = clampedLength(cursor, objectEnd, cursor.u16());
        // Only values of type 0 are read as text; any other value is skipped by its clamped
        // length.
        if (valueType != 0) {
            cursor.skip(valueLength);
            continue;
        }
        std::u16string value = readText(cursor, valueLength);
        // A matching name overwrites the slot, so a later descriptor, or a later object, replaces
        // an earlier text for the same slot.
        for (const auto& [known, index] : kNames)
            if (name == known)
                data.Texts[index] = std::move(value);
    }
}

// Walks the objects of the header. Returns false when the file ends inside what it states.
bool readHeader(Cursor& cursor, FileData& data) {
    // The GUID is already read; the 64-bit object size follows and is not used.
    cursor.skip(8); // the header object's size
    const std::uint32_t objectCount = cursor.u32();
    // Two bytes after the count that this reader does not use.
    cursor.skip(2);
    constexpr std::int64_t kObjectHeaderSize = 24;
    for (std::uint32_t i = 0; i < objectCount && cursor.ok(); ++i) {
        const std::int64_t start = cursor.pos();
        AsfGuid id;
        cursor.read(id);
        // Only the low 32 bits of the object size are taken.
        const std::int64_t size = cursor.u32();
        cursor.skip(4); // the high half of the 64-bit size
        const std::int64_t end = start + size;
        if (id == asf::kFilePropertiesObject) {
            // The maximum bit rate is read at byte 100 of the object.
            cursor.seek(start + 100);
            data.MaxBitRate = std::int32_t(cursor.u32());
        } else if (id == asf::kStreamPropertiesObject) {
            // Channels, sample rate and byte rate lie back to back from byte 80 of the object.
            cursor.seek(start + 80);
            data.Channels = cursor.u16();
            data.SampleRate = cursor.u32();
            data.ByteRate = cursor.u32();
        } else if (id == asf::kContentDescriptionObject) {
            readContentDescription(cursor, end, data);
        } else if (id == asf::kExtendedContentDescriptionObject) {
            readExtendedContentDescription(cursor, end, data);
        }
        // An object smaller than its own header would keep the walk in place.
        if (size < kObjectHeaderSize)
            break;
        // Jumping to the stated end makes the walk independent of how much a handler actually
        // read.
        cursor.seek(end);
    }
    return cursor.ok();
}

} // namespace

bool TWMAfile::ReadFromFile(const std::string& FileName) {
    return readFromFile(*this, FileName);
}

bool TWMAfile::Read(ByteSource& source) {
    // Clears earlier results, so a false return or an implausible header leaves every getter at
    // its default.
    Reset();
    Cursor cursor(source);
    FileData data;
    data.FileSize = source.size();
    AsfGuid id;
    cursor.read(id);
    // A source shorter than one GUID gives false.
    if (!cursor.ok())
        return false;
    // Not an ASF header: true, with Valid left false.
    if (id != asf::kHeaderObject)
        return true;
    if (!readHeader(cursor, data))
        return false;

    // MaxBitRate > 0 also keeps the division at the duration away from zero.
    const bool plausible = data.MaxBitRate > 0 && data.MaxBitRate < 320000 &&
                           (data.Channels == 1 || data.Channels == 2) && data.SampleRate >= 8000 &&
                           data.SampleRate <= 96000 && data.ByteRate > 0 && data.ByteRate < 40000;
    if (!plausible)
        return true;
    m_valid = true;
    m_fileSize = std::int32_t(std::min<std::int64_t>(data.FileSize, INT32_MAX));
    m_channelModeID = std::uint8_t(data.Channels);
    m_sampleRate = std::int32_t(data.SampleRate);
    // Example: 3,000,000 bytes at 128000 bit/s is 24,000,000 / 128000 = 187.5 s.
    m_duration = double(data.FileSize) * 8 / data.MaxBitRate;
    // Integer kbit/s: 16000 bytes/s gives 128. Since ByteRate stays under 40000, the product fits
    // in 32 bits.
    m_bitRate = std::int32_t(data.ByteRate * 8 / 1000);
    m_title = trimmed(data.Texts[kTitle]);
    m_artist = trimmed(data.Texts[kArtist]);
    m_album = trimmed(data.Texts[kAlbum]);
    m_year = trimmed(data.Texts[kYear]);
    m_genre = trimmed(data.Texts[kGenre]);
    m_comment = trimmed(data.Texts[kComment]);
    m_track = parseTrack(trimmed(data.Texts[kTrack]));
    return true;
}

// Only 1 and 2 pass the plausibility check, so "Unknown" is what an unread or invalid header
// gives.
std::string TWMAfile::ChannelMode() const {
    switch (m_channelModeID) {
    case 1:
        return "Mono";
    case 2:
        return "Stereo";
    default:
        return "Unknown";
    }
}

} // namespace qor
