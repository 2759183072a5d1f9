// Makes the benchmarks' folders of MP3 files from a few encoded base files: each copy gets its
// own ID3v2.3 tag, and every third one a 60 KB cover picture and an ID3v1 tag, as a music
// collection has them.
//
//   make_mp3_corpus [--tree] OUTPUT_FOLDER COUNT BASE.mp3...
//
// Flat, the files are OUTPUT_FOLDER/0000.mp3 and on. With --tree they are laid out as a
// collection is, "Artist NNN/Album N/NN Track.mp3", twenty tracks an album and five albums an
// artist, so that adding them lists hundreds of folders.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<char>;

// Tracks per album and albums per artist fix the --tree layout. For example, index 137 falls in
// album 137 / 20 = 6, which is artist 6 / 5 = 1, album 6 % 5 + 1 = 2, track 137 % 20 + 1 = 18,
// giving "Artist 001/Album 2/18 Track 137.mp3".
constexpr int kTracksPerAlbum = 20;
constexpr int kAlbumsPerArtist = 5;

void appendBytes(Bytes& out, const void* data, std::size_t size) {
    const std::size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, size);
}

void appendText(Bytes& out, std::string_view text) {
    appendBytes(out, text.data(), text.size());
}

// Writes the value high byte first, so 0x123 becomes 00 00 01 23.
void appendBE32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char(v >> shift));
}

// An ID3v2.3 frame header is the four-character id, the body size as a plain big-endian 32-bit
// number that leaves out the 10-byte header, and two zero flag bytes.
void appendFrame(Bytes& tag, const char* id, const Bytes& body) {
    appendBytes(tag, id, 4);
    appendBE32(tag, std::uint32_t(body.size()));
    tag.push_back(0);
    tag.push_back(0);
    appendBytes(tag, body.data(), body.size());
}

// The leading zero is the text encoding byte, and the text is written with no terminator.
Bytes textFrameBody(const std::string& text) {
    Bytes body;
    body.push_back(0); // ISO-8859-1
    appendText(body, text);
    return body;
}

// The body is the encoding byte, the zero-terminated MIME type, the picture type and the empty
// description's terminator. The image data is a JPEG start marker plus random bytes, 60 * 1024
// bytes in all. The bytes come from the caller's generator, so each picture depends on the order
// of calls.
Bytes pictureFrameBody(std::mt19937& random) {
    Bytes body;
    body.push_back(0);
    appendText(body, "image/jpeg");
    body.push_back(0);
    body.push_back(3); // front cover
    body.push_back(0); // empty description
    appendText(body, "\xFF\xD8\xFF\xE0");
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
    // The padding is zero bytes and counts in the tag size, so readers step over it to the audio.
    frames.resize(frames.size() + 1024); // padding, as taggers leave it
    const auto size = std::uint32_t(frames.size());
    Bytes tag;
    appendText(tag, "ID3");
    // Version 3, revision 0, no flags.
    tag.push_back(3);
    tag.push_back(0);
    tag.push_back(0);
    // The tag size is syncsafe: four 7-bit groups, high group first, which holds sizes below 2^28.
    // For example, 1000 is written as 00 00 07 68.
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back(char(size >> shift & 0x7F));
    appendBytes(tag, frames.data(), frames.size());
    return tag;
}

// The tag is 128 zero bytes with "TAG", then the title cut to the 30-byte field. The last byte is
// the genre field.
Bytes id3v1Tag(int index) {
    Bytes tag(128, 0);
    const std::string title = "Track title number " + std::to_string(index);
    std::memcpy(tag.data(), "TAG", 3);
    std::memcpy(tag.data() + 3, title.data(), std::min<std::size_t>(title.size(), 30));
    tag[127] = 12;
    return tag;
}

std::filesystem::path fileName(int index, bool tree) {
    char name[64];
    if (!tree) {
        // The four digits are a minimum width; from index 10000 the names grow longer.
        std::snprintf(name, sizeof name, "%04d.mp3", index);
        return name;
    }
    const int album = index / kTracksPerAlbum;
    char folder[64];
    std::snprintf(folder, sizeof folder, "Artist %03d/Album %d", album / kAlbumsPerArtist,
                  album % kAlbumsPerArtist + 1);
    std::snprintf(name, sizeof name, "%02d Track %d.mp3", index % kTracksPerAlbum + 1, index);
    return std::filesystem::path(folder) / name;
}

} // namespace

int main(int argc, char** argv) {
    int arg = 1;
    const bool tree = argc > 1 && std::strcmp(argv[1], "--tree") == 0;
    if (tree)
        ++arg;
    // The arguments needed are the folder, COUNT and at least one base file.
    if (argc - arg < 3) {
        std::fprintf(stderr, "usage: %s [--tree] OUTPUT_FOLDER COUNT BASE.mp3...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[arg];
    // std::stoi throws if COUNT is not a number.
    const int count = std::stoi(argv[arg + 1]);
    std::vector<Bytes> bases;
    for (int i = arg + 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        bases.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty, so it is caught here together with empty
        // files.
        if (bases.back().empty()) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
    }
    std::filesystem::create_directories(folder);
    // The fixed seed makes each run write the same pictures.
    std::mt19937 random(1);
    for (int i = 0; i < count; ++i) {
        const bool withPicture = i % 3 == 0;
        const std::filesystem::path path = folder / fileName(i, tree);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const Bytes tag = id3v2Tag(i, withPicture, random);
        // The base files are used in turn, so with two bases the even indices get the first one.
        const Bytes& audio = bases[std::size_t(i) % bases.size()];
        out.write(tag.data(), std::streamsize(tag.size()));
        out.write(audio.data(), std::streamsize(audio.size()));
        if (withPicture) {
            const Bytes v1 = id3v1Tag(i);
            out.write(v1.data(), std::streamsize(v1.size()));
        }
        // The stream state is checked once, after every write, so it also catches a file that
        // failed to open.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
