// Makes the benchmark's folder of MP3 files from a few encoded base files: each copy gets its
// own ID3v2.3 tag, and every third one a 60 KB cover picture and an ID3v1 tag, as a music
// collection has them.
//
//   make_mp3_corpus OUTPUT_FOLDER COUNT BASE.mp3...

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<char>;

void appendBE32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char(v >> shift));
}

void appendFrame(Bytes& tag, const char* id, const Bytes& body) {
    tag.insert(tag.end(), id, id + 4);
    appendBE32(tag, std::uint32_t(body.size()));
    tag.push_back(0);
    tag.push_back(0);
    tag.insert(tag.end(), body.begin(), body.end());
}

Bytes textFrameBody(const std::string& text) {
    Bytes body{0}; // ISO-8859-1
    body.insert(body.end(), text.begin(), text.end());
    return body;
}

Bytes pictureFrameBody(std::mt19937& random) {
    const std::string mime = "image/jpeg";
    Bytes body{0};
    body.insert(body.end(), mime.begin(), mime.end());
    body.push_back(0);
    body.push_back(3); // front cover
    body.push_back(0); // empty description
    const Bytes jpegStart = {char(0xFF), char(0xD8), char(0xFF), char(0xE0)};
    body.insert(body.end(), jpegStart.begin(), jpegStart.end());
    for (int i = 0; i < 60 * 1024 - 4; ++i)
        body.push_back(char(random() & 0xFF));
    return body;
}

Bytes id3v2Tag(int index, bool withPicture, std::mt19937& random) {
    Bytes frames;
    appendFrame(frames, "TIT2", textFrameBody("Track title number " + std::to_string(index)));
    appendFrame(frames, "TPE1", textFrameBody("Artist " + std::to_string(index % 97)));
    appendFrame(frames, "TALB", textFrameBody("Album " + std::to_string(index % 83)));
    appendFrame(frames, "TRCK", textFrameBody(std::to_string(index % 12 + 1)));
    appendFrame(frames, "TYER", textFrameBody("2009"));
    if (withPicture)
        appendFrame(frames, "APIC", pictureFrameBody(random));
    frames.resize(frames.size() + 1024); // padding, as taggers leave it
    const auto size = std::uint32_t(frames.size());
    Bytes tag = {'I',
                 'D',
                 '3',
                 3,
                 0,
                 0,
                 char(size >> 21 & 0x7F),
                 char(size >> 14 & 0x7F),
                 char(size >> 7 & 0x7F),
                 char(size & 0x7F)};
    tag.insert(tag.end(), frames.begin(), frames.end());
    return tag;
}

Bytes id3v1Tag(int index) {
    Bytes tag(128, 0);
    const std::string title = "Track title number " + std::to_string(index);
    tag[0] = 'T', tag[1] = 'A', tag[2] = 'G';
    std::copy(title.begin(), title.end(), tag.begin() + 3);
    tag[127] = 12;
    return tag;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER COUNT BASE.mp3...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int count = std::stoi(argv[2]);
    std::vector<Bytes> bases;
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        bases.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bases.back().empty()) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
    }
    std::filesystem::create_directories(folder);
    std::mt19937 random(1);
    for (int i = 0; i < count; ++i) {
        const bool withPicture = i % 3 == 0;
        char name[32];
        std::snprintf(name, sizeof name, "%04d.mp3", i);
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        const Bytes tag = id3v2Tag(i, withPicture, random);
        const Bytes& audio = bases[std::size_t(i) % bases.size()];
        out.write(tag.data(), std::streamsize(tag.size()));
        out.write(audio.data(), std::streamsize(audio.size()));
        if (withPicture) {
            const Bytes v1 = id3v1Tag(i);
            out.write(v1.data(), std::streamsize(v1.size()));
        }
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}
