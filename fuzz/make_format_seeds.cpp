// Writes the audio header fixtures of the tests out as seed corpora: <folder>/<reader>/<name>.
#include "fixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <zip.h>

namespace {

// A small skin package for the package reader's corpus, written as skin tools write them.
bool writeSkinSeed(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    int error = 0;
    zip_t* archive = zip_open((folder / "basic.asz").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    static constexpr std::string_view ini = "[GLOBALINFO]\r\nAUTHOR=Seed\r\nVERSION=1\r\n[MAIN]\r\n"
                                            "Image=images/main.png\r\n";
    static constexpr std::string_view picture = "\x89PNG\r\n\x1a\n";
    for (const auto& [name, bytes] :
         {std::pair{"skin.ini", ini}, std::pair{"images/main.png", picture}}) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0)
            return false;
    }
    return zip_close(archive) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const auto& seed : qor::fixtures::seeds()) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / seed.reader;
        std::filesystem::create_directories(folder);
        std::ofstream out(folder / seed.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()),
                  std::streamsize(seed.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / seed.name).c_str());
            return 1;
        }
    }
    if (!writeSkinSeed(std::filesystem::path(argv[1]) / "skinpackage")) {
        std::fprintf(stderr, "cannot write the skin package seed\n");
        return 1;
    }
    return 0;
}
