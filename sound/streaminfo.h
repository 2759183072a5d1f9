#pragma once

#include <QByteArray>

namespace qor {

// A field of a network stream's tags, from the station's HTTP headers or from the stream.
struct TagField {
    enum Type {
        VorbisComment = 0,
        ID3v1 = 1,
        ID3v2 = 2,
        SHOUTcast = 3,
        Icecast = 4,
        AsfHeader = 5
    };
    int type = SHOUTcast;
    QByteArray name;
    QByteArray value;
};

// What a network stream reports of itself.
struct NetStatus {
    static constexpr unsigned kShoutcast = 0x1;
    static constexpr unsigned kIcecast = 0x2;
    static constexpr unsigned kHttp = 0x4;
    static constexpr unsigned kMpeg = 0x10000;
    static constexpr unsigned kOggVorbis = 0x20000;
    int bitRate = 0; // kbit/s
    unsigned flags = 0;
};

} // namespace qor
