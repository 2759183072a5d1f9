// Icon libraries as archives come: good ones, odd ones and ones that are not archives.
#include "platform/iconlibrary.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <zip.h>

using namespace qor;

namespace {

using Files = QList<std::pair<QByteArray, QByteArray>>;

// Builds a zip archive in memory. Entries are written into a growable buffer source opened with
// ZIP_TRUNCATE, and zip_close writes out the whole archive. The buffer is then reopened, its size
// is learned by seeking to the end, and its bytes are copied into the result. No return code is
// checked.
QByteArray zipOf(const Files& files) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // zip_open_from_source takes over the buffer and zip_close would free it, so this extra
    // reference keeps it alive for the reads after the close.
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : files) {
        // With freep 0 the source neither copies nor frees the bytes. libzip reads them at
        // zip_close, so every QByteArray in files must outlive that call.
        zip_source_t* source =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    QByteArray bytes(qsizetype(size), '\0');
    zip_source_read(buffer, bytes.data(), zip_uint64_t(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
// The length is given because the bytes contain NULs, which the plain C-string constructor would
// stop at.
const QByteArray kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

TEST(IconLibrary, ReadsIconsByIndexAndNothingElse) {
    const IconLibrary library = IconLibrary::fromZip(zipOf({
        {"1.svg", kSvg},
        {"1.png", kPng},         // the drawing wins
        {"3.PNG", kPng},         // Windows spellings
        {"2.png", "not a png"},  // refused
        {"4.svg", "plain text"}, // refused
        {"sub/0.svg", kSvg},     // only the top folder
        {"5.svg", kSvg},         // no such index
        {"../0.svg", kSvg},
    }));
    // ASSERT rather than EXPECT, so that the dereferences below never run on an empty result.
    ASSERT_TRUE(library.icon(1));
    EXPECT_TRUE(library.icon(1)->svg);
    EXPECT_EQ(library.icon(1)->bytes, kSvg);
    ASSERT_TRUE(library.icon(3));
    EXPECT_FALSE(library.icon(3)->svg);
    // The archive offers a name for 0, 2, 4 and 5, but none of them passes the library's checks;
    // -1 covers a negative index.
    for (const int missing : {-1, 0, 2, 4, 5})
        EXPECT_FALSE(library.icon(missing)) << missing;
}

// The cases are an empty input, a bare header with nothing behind it, a valid archive cut in half,
// and an entry too large once unpacked. The good archive must give icons, so the empty results are
// not the result of everything failing.
TEST(IconLibrary, OddArchivesHoldNoIcons) {
    const QByteArray good = zipOf({{"1.svg", kSvg}});
    QByteArray huge = kSvg;
    // The SVG gets kMaxIconBytes spaces added, so it ends up over the limit by exactly kSvg.size()
    // bytes.
    huge += QByteArray(IconLibrary::kMaxIconBytes, ' ');
    const QByteArray cases[] = {
        {},
        "PK\x03\x04 not really",
        good.left(good.size() / 2),
        zipOf({{"1.svg", huge}}), // compresses to little, but unpacks past the limit
    };
    for (const QByteArray& bytes : cases)
        EXPECT_TRUE(IconLibrary::fromZip(bytes).isEmpty());
    EXPECT_FALSE(IconLibrary::fromZip(good).isEmpty());
}

// For each shipped library, every index from 0 up to kIconCount - 1 must hold a drawing and not a
// bitmap.
TEST(IconLibrary, ShippedLibrariesAreFoundAndWhole) {
    test::TempHome home;
    const QStringList names = iconLibraryNames();
    for (const char* shipped : {"qor_vista.zip", "qor_flat.zip"}) {
        ASSERT_TRUE(names.contains(QLatin1String(shipped))) << shipped;
        const IconLibrary library = IconLibrary::load(findIconLibrary(QLatin1String(shipped)));
        for (int index = 0; index < IconLibrary::kIconCount; ++index)
            EXPECT_TRUE(library.icon(index) && library.icon(index)->svg) << shipped << index;
    }
    // The user's own come first, a folder is a library too, and a Windows name finds ours.
    test::writeFile(home.file(QStringLiteral("Icons/mine/1.svg")), kSvg);
    // This is a loose file and not a zip, so it must stay out of the names.
    test::writeFile(home.file(QStringLiteral("Icons/notes.txt")), "not a library");
    EXPECT_EQ(iconLibraryNames().first(), QStringLiteral("mine"));
    EXPECT_FALSE(iconLibraryNames().contains(QStringLiteral("notes.txt")));
    // Both the different case and the .dll ending still resolve to the shipped zip.
    EXPECT_TRUE(findIconLibrary(QStringLiteral("Qor_Vista.dll")).endsWith(u"/qor_vista.zip"));
    // A name that climbs out of the icon folders finds nothing and gives an empty string.
    EXPECT_EQ(findIconLibrary(QStringLiteral("../Skins")), QString());
}

} // namespace
