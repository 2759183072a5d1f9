// Writes the audio header fixtures of the tests out as seed corpora: <folder>/<reader>/<name>.
#include "fixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <zip.h>

namespace {

using ZipEntries = std::initializer_list<std::pair<const char*, std::string_view>>;

// Creates the parent folders, then replaces any archive at file with the given entries. Returns
// false when the archive cannot be opened, an entry cannot be added or the archive cannot be
// written.
bool writeZipSeed(const std::filesystem::path& file, ZipEntries entries) {
    std::filesystem::create_directories(file.parent_path());
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, bytes] : entries) {
        // With freep 0 the archive never frees the buffer. libzip reads it when the archive is
        // closed, so the bytes must live until zip_close; here they are static string views.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
            // A source the archive did not take is freed here, and zip_discard drops the archive
            // without writing it.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // The archive is only written here; a nonzero result is a failure.
    return zip_close(archive) == 0;
}

// A small skin package for the package reader's corpus, written as skin tools write them.
bool writeSkinSeed(const std::filesystem::path& folder) {
    // CRLF line ends, as these packages carry them.
    static constexpr std::string_view ini = "[GLOBALINFO]\r\nAUTHOR=Seed\r\nVERSION=1\r\n[MAIN]\r\n"
                                            "Image=images/main.png\r\n";
    // Only the PNG signature, not a whole image.
    static constexpr std::string_view picture = "\x89PNG\r\n\x1a\n";
    return writeZipSeed(folder / "basic.asz", {{"skin.ini", ini}, {"images/main.png", picture}});
}

// An icon library as the shipped ones are made: drawings by index, and one picture.
bool writeIconLibrarySeed(const std::filesystem::path& folder) {
    static constexpr std::string_view drawing =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\">"
        "<rect width=\"32\" height=\"32\"/></svg>";
    static constexpr std::string_view picture = "\x89PNG\r\n\x1a\n";
    // Entry names are icon indices; index 3 is the single picture among the drawings.
    return writeZipSeed(folder / "basic.zip", {{"0.svg", drawing},
                                               {"1.svg", drawing},
                                               {"2.svg", drawing},
                                               {"3.png", picture},
                                               {"4.svg", drawing}});
}

// Small tagged MP3 files for the tag editor's reader: the frames it shows in each tag version,
// in both 8-bit and Unicode texts, with and without an ID3v1 tag.
bool writeMp3TagsSeeds(const std::filesystem::path& folder) {
    using namespace qor::fixtures;
    // Each seed below is a plain file, so only the folder is needed.
    std::filesystem::create_directories(folder);
    const FrameFields cbr;
    // Encoding byte 0 precedes 8-bit texts; terminated appends one zero byte to end a description.
    const auto latin1 = [](std::string_view chars) { return Bytes{0} + text(chars); };
    const auto terminated = [](std::string_view chars) { return text(chars) + zeros(1); };
    // Version 3 frames. TPE1 uses encoding 1 with a little-endian byte-order mark, the text "Ar"
    // and a two-byte terminator. Two COMM frames differ in their description, and APIC carries a
    // picture type byte and a JPEG-like start.
    const Bytes v23Frames =
        id3v2Frame(3, "TIT2", latin1("Title")) +
        id3v2Frame(3, "TPE1", Bytes{1, 0xFF, 0xFE, 'A', 0, 'r', 0, 0, 0}) +
        id3v2Frame(3, "TCON", latin1("(17)")) + id3v2Frame(3, "TYER", latin1("1999")) +
        id3v2Frame(3, "TRCK", latin1("3/12")) +
        id3v2Frame(3, "WXXX", Bytes{0} + zeros(1) + text("http://example.com/")) +
        id3v2Frame(3, "COMM", Bytes{0} + text("eng") + terminated("iTunNORM") + text(" 0001")) +
        id3v2Frame(3, "COMM", Bytes{0} + text("eng") + zeros(1) + text("Comment")) +
        id3v2Frame(3, "USLT", Bytes{0} + text("rus") + terminated("Words") + text("La la")) +
        id3v2Frame(3, "APIC",
                   Bytes{0} + terminated("image/jpeg") + Bytes{3} + terminated("Cover") +
                       Bytes{0xFF, 0xD8, 0xFF, 0xE0} + zeros(60));
    // Version 4 frames with encoding byte 3 texts, a TDRC date and multi-line lyrics.
    const Bytes v24Frames =
        id3v2Frame(4, "TIT2", Bytes{3} + text("Title \xD0\x96")) +
        id3v2Frame(4, "TDRC", latin1("2001-05-12")) +
        id3v2Frame(4, "USLT", Bytes{3} + text("XXX") + terminated("") + text("Line\nLine"));
    // Each seed is an ID3v2 tag followed by audio frames built from default FrameFields, with an
    // ID3v1 tag at the end where the name says so.
    const std::pair<const char*, Bytes> seeds[] = {
        {"v23_v1", id3v2TextTag(3, 0, v23Frames, 32) + frames(cbr, 4) + id3v1Tag()},
        {"v24", id3v2TextTag(4, 0, v24Frames) + frames(cbr, 3)},
        {"v1_only", frames(cbr, 4) + id3v1Tag()},
    };
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The stream state also reports a file that failed to open.
        if (!out)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The only argument is the output folder; misuse exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const auto& seed : qor::fixtures::seeds()) {
        // The reader names the subfolder, so each reader's fuzzer gets its own corpus folder.
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / seed.reader;
        std::filesystem::create_directories(folder);
        std::ofstream out(folder / seed.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()),
                  std::streamsize(seed.bytes.size()));
        // The first file that cannot be written stops the run with 1, and no later seeds are
        // written.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / seed.name).c_str());
            return 1;
        }
    }
    // The zip and tag seeds each get a folder of their own, and a failure likewise exits with 1.
    if (!writeSkinSeed(std::filesystem::path(argv[1]) / "skinpackage")) {
        std::fprintf(stderr, "cannot write the skin package seed\n");
        return 1;
    }
    if (!writeIconLibrarySeed(std::filesystem::path(argv[1]) / "iconlibrary")) {
        std::fprintf(stderr, "cannot write the icon library seed\n");
        return 1;
    }
    if (!writeMp3TagsSeeds(std::filesystem::path(argv[1]) / "mp3tags")) {
        std::fprintf(stderr, "cannot write the MP3 tag seeds\n");
        return 1;
    }
    return 0;
}
