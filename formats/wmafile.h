#pragma once

#include <cstdint>
#include <string>

namespace qor {

class ByteSource;

// The ASF header of a WMA file: audio properties and the title, artist, album, year, genre,
// comment and track texts. Texts are UTF-16 as stored, trimmed.
class TWMAfile {
public:
    // A text holds at most this many characters; the rest of a longer one is skipped.
    static constexpr int kMaxTextLength = 250;

    TWMAfile() = default;

    // False when the file cannot be opened or ends inside the header; true otherwise, also
    // when the header is not plausible (Valid then tells).
    bool ReadFromFile(const std::string& FileName);
    bool Read(ByteSource& source);

    bool Valid() const { return m_valid; }
    std::int32_t FileSize() const { return m_fileSize; }
    std::uint8_t ChannelModeID() const { return m_channelModeID; }
    std::string ChannelMode() const;
    std::int32_t SampleRate() const { return m_sampleRate; }
    double Duration() const { return m_duration; }
    std::int32_t BitRate() const { return m_bitRate; } // kbit/s
    const std::u16string& Title() const { return m_title; }
    const std::u16string& Artist() const { return m_artist; }
    const std::u16string& Album() const { return m_album; }
    std::int32_t Track() const { return m_track; }
    const std::u16string& Year() const { return m_year; }
    const std::u16string& Genre() const { return m_genre; }
    const std::u16string& Comment() const { return m_comment; }

private:
    void Reset() { *this = TWMAfile(); }

    bool m_valid = false;
    std::int32_t m_fileSize = 0;
    std::uint8_t m_channelModeID = 0;
    std::int32_t m_sampleRate = 0;
    double m_duration = 0;
    std::int32_t m_bitRate = 0;
    std::u16string m_title;
    std::u16string m_artist;
    std::u16string m_album;
    std::int32_t m_track = 0;
    std::u16string m_year;
    std::u16string m_genre;
    std::u16string m_comment;
};

} // namespace qor
