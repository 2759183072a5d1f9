/*
 * Checks the reader for ASF headers by building headers from fixture byte builders, reading them
 * through readBytes and comparing what the reader reports. A test lists objects such as file
 * properties, stream properties and the two content descriptions, and asfFile wraps them in a
 * header; some tests then overwrite single bytes to damage a field. The checks cover the derived
 * numbers, text trimming and cutting, extended descriptor matching, the plausibility limits that
 * decide Valid(), and which damaged headers make the read fail and which only make the file
 * invalid.
 */
#include "fixtures.h"
#include "formats/asfguid.h"
#include "formats/wmafile.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::fixtures;

namespace {

// Hands the object back even when the read result differs from the one expected, so a test still
// checks the fields after the EXPECT has logged the mismatch.
TWMAfile read(const Bytes& bytes, bool expectedResult = true) {
    TWMAfile wma;
    EXPECT_EQ(readBytes(wma, bytes), expectedResult);
    return wma;
}

// The defaults of 128000, 2 channels, 44100 Hz and 16000 bytes per second pass every plausibility
// check, so each case can change one value and see only its effect.
Bytes audioObjects(std::uint32_t maxBitRate = 128000, std::uint16_t channels = 2,
                   std::uint32_t sampleRate = 44100, std::uint32_t byteRate = 16000) {
    return asfFileProperties(maxBitRate) + asfStreamProperties(channels, sampleRate, byteRate);
}

// Pins the raw sixteen bytes of the constant, so any change in how the header identifier is laid
// out makes this test fail.
TEST(AsfGuid, StoredByteOrder) {
    const AsfGuid expected = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                              0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    EXPECT_EQ(asf::kHeaderObject, expected);
}

TEST(TWMAfile, PropertiesAndTexts) {
    // The title's view is given a length of 8 so its trailing null is part of the stored text; the
    // reader has to drop it along with the leading blanks. Duration 62.5 is 1,000,000 / 16,000
    // bytes per second, and BitRate 128 is 128000 / 1000.
    const Bytes file = asfFile(
        {asfFileProperties(128000), asfStreamProperties(2, 44100, 16000),
         asfContentDescription(std::u16string_view(u"  Title\0", 8), u"Artist", u"Comment "),
         asfExtendedContentDescription({
             {u"WM/AlbumTitle", 0, utf16(u"Album")},
             {u"WM/Track", 0, utf16(u" 7 ")},
             {u"WM/Year", 0, utf16(u"2024")},
             {u"WM/Genre", 0, utf16(u"Rock")},
         })},
        1'000'000);
    const TWMAfile wma = read(file);
    ASSERT_TRUE(wma.Valid());
    EXPECT_EQ(wma.FileSize(), 1'000'000);
    EXPECT_DOUBLE_EQ(wma.Duration(), 62.5);
    EXPECT_EQ(wma.BitRate(), 128);
    EXPECT_EQ(wma.SampleRate(), 44100);
    EXPECT_EQ(wma.ChannelModeID(), 2);
    EXPECT_EQ(wma.ChannelMode(), "Stereo");
    EXPECT_EQ(wma.Title(), u"Title");
    EXPECT_EQ(wma.Artist(), u"Artist");
    EXPECT_EQ(wma.Comment(), u"Comment");
    EXPECT_EQ(wma.Album(), u"Album");
    EXPECT_EQ(wma.Track(), 7);
    EXPECT_EQ(wma.Year(), u"2024");
    EXPECT_EQ(wma.Genre(), u"Rock");
}

// Descriptors of type 0 carry text, while types 1 and 3 carry other values. A case that keeps the
// title "Plain" shows that the descriptor was ignored.
TEST(TWMAfile, ExtendedDescriptors) {
    struct Case {
        const char* name;
        std::vector<Descriptor> descriptors;
        std::u16string title;
        std::int32_t track;
    };
    const Case cases[] = {
        {"name in mixed case with a trailing blank",
         {{u"wM/tItLe ", 0, utf16(u"Mixed")}},
         u"Mixed",
         0},
        {"non-text value gives nothing",
         {{u"WM/Title", 3, le32(5)}, {u"WM/Track", 3, le32(5)}},
         u"Plain",
         0},
        {"skipped value does not derail the next",
         {{u"WM/Picture", 1, filled(900, 0x41)}, {u"WM/Title", 0, utf16(u"After")}},
         u"After",
         0},
        {"WM/TrackNumber is not WM/Track", {{u"WM/TrackNumber", 0, utf16(u"4")}}, u"Plain", 0},
        {"track that is not a number", {{u"WM/Track", 0, utf16(u"4a")}}, u"Plain", 0},
        {"negative track", {{u"WM/Track", 0, utf16(u"-3")}}, u"Plain", -3},
        {"track beyond 32 bits", {{u"WM/Track", 0, utf16(u"99999999999")}}, u"Plain", 0},
        {"later descriptor wins",
         {{u"WM/Title", 0, utf16(u"One")}, {u"WM/Title", 0, utf16(u"Two")}},
         u"Two",
         0},
    };
    // Each case puts a content description titled "Plain" ahead of the extended one, so an
    // extended WM/Title must override it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TWMAfile wma =
            read(asfFile({audioObjects(), asfContentDescription(u"Plain", u"", u""),
                          asfExtendedContentDescription(c.descriptors)}));
        ASSERT_TRUE(wma.Valid());
        EXPECT_EQ(wma.Title(), c.title);
        EXPECT_EQ(wma.Track(), c.track);
    }
}

// Texts longer than 250 characters are cut to 250, as the 300 'a' title and the 251 'g' genre
// show.
TEST(TWMAfile, LongTextsAreCut) {
    const std::u16string title(300, u'a');
    // The cut keeps only the blanks of this name, so it names nothing.
    const std::u16string name = std::u16string(250, u' ') + u"WM/Title";
    // The year after the over-long descriptors is still found, so the reader moves on by each
    // stated value length and not by the length it kept.
    const TWMAfile wma = read(asfFile({
        audioObjects(),
        asfContentDescription(title, u"Artist", u"Comment"),
        asfExtendedContentDescription(
            {{u"WM/Genre", 0, utf16(std::u16string(251, u'g'))},
             {name, 0, utf16(u"dropped")},
             // 501 bytes: read whole, the odd byte ignored.
             {u"WM/AlbumTitle", 0, utf16(std::u16string(250, u'b')) + Bytes{0x41}},
             {u"WM/Year", 0, utf16(u"1999")}}),
    }));
    ASSERT_TRUE(wma.Valid());
    EXPECT_EQ(wma.Title(), std::u16string(250, u'a'));
    EXPECT_EQ(wma.Artist(), u"Artist"); // read from after the skipped rest of the title
    EXPECT_EQ(wma.Genre(), std::u16string(250, u'g'));
    EXPECT_EQ(wma.Album(), std::u16string(250, u'b'));
    EXPECT_EQ(wma.Year(), u"1999");
}

// From the cases, Valid() needs 1 or 2 channels, a maximum bit rate above 0 and below 320000, a
// sample rate from 8000 to 96000, and a byte rate below some point between 16000 and 40000.
TEST(TWMAfile, Plausibility) {
    struct Case {
        const char* name;
        Bytes objects;
        bool valid;
    };
    const Case cases[] = {
        {"mono at 8000 Hz", audioObjects(128000, 1, 8000, 1), true},
        {"six channels", audioObjects(128000, 6), false},
        {"no channels", audioObjects(128000, 0), false},
        {"no maximum bit rate", audioObjects(0), false},
        {"maximum bit rate 320000", audioObjects(320000), false},
        {"maximum bit rate 319999", audioObjects(319999), true},
        {"maximum bit rate with the top bit set", audioObjects(0x80000000u), false},
        {"sample rate 7999", audioObjects(128000, 2, 7999), false},
        {"sample rate 96000", audioObjects(128000, 2, 96000), true},
        {"sample rate 96001", audioObjects(128000, 2, 96001), false},
        {"byte rate 40000", audioObjects(128000, 2, 44100, 40000), false},
        {"no stream properties", asfFileProperties(128000), false},
        // The last stream properties object counts, whatever its stream.
        {"later stream wins", audioObjects() + asfStreamProperties(6, 44100, 16000), false},
    };
    // Only the property objects go into each file, with no description, so Valid() depends on the
    // plausibility checks alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = asfFile({c.objects});
        const TWMAfile wma = read(file);
        EXPECT_EQ(wma.Valid(), c.valid);
        // An invalid file reports zero rather than the values it read before it was judged
        // implausible.
        if (!c.valid) {
            EXPECT_EQ(wma.SampleRate(), 0);
            EXPECT_EQ(wma.Duration(), 0);
        }
    }
}

// Offset 24 of the header is its 32-bit object count, after the 16-byte identifier and the 8-byte
// size.
TEST(TWMAfile, DamagedHeaders) {
    const Bytes good = asfFile({audioObjects(), asfContentDescription(u"T", u"A", u"C")});
    Bytes tooManyObjects = good;
    tooManyObjects[24] = 9; // the header states nine objects, holds three

    // An object that states size 0, and an object count that would keep the walk on it for ever.
    const Bytes headerAndAudio = asfFile({audioObjects()});
    // The extra object lies past the objects the header holds, and the raised count is what lets
    // the walk reach it.
    Bytes zeroSizedObject =
        headerAndAudio + asfObject(asfGuid("00000000-0000-0000-0000-000000000001"), zeros(8));
    // Eight bytes at offset 16 of the appended object are its size field, set here to 0.
    std::fill_n(zeroSizedObject.begin() + std::ptrdiff_t(headerAndAudio.size()) + 16, 8, 0);
    // A count of 0xFFFFFFFF together with a size of 0 would never end if the walk did not stop at
    // that object; the case expects a valid file, so the walk must stop there.
    std::fill_n(zeroSizedObject.begin() + 24, 4, 0xFF);

    // The title's stated length runs past its object.
    const Bytes beforeDescription = asfFile({audioObjects()});
    Bytes lengthPastObject =
        asfFile({audioObjects(), asfContentDescription(u"Title", u"", u""),
                 asfExtendedContentDescription({{u"WM/Genre", 0, utf16(u"Pop")}})});
    // These two bytes sit 24 bytes into the content description, past its identifier and size,
    // where the 16-bit title length is stored; 0xFFFF claims 65535 bytes.
    lengthPastObject[beforeDescription.size() + 24] = 0xFF;
    lengthPastObject[beforeDescription.size() + 25] = 0xFF;

    struct Case {
        const char* name;
        Bytes file;
        bool result;
        bool valid;
    };
    // Data that is not ASF still reads as true and is only invalid, while a header cut short or a
    // count above the objects held makes the read itself fail.
    const Case cases[] = {
        {"not ASF", text("RIFF") + zeros(100), true, false},
        {"shorter than an identifier", Bytes(good.begin(), good.begin() + 15), false, false},
        {"ends inside the header", Bytes(good.begin(), good.end() - 10), false, false},
        {"more objects stated than held", tooManyObjects, false, false},
        {"object of size 0", zeroSizedObject, true, true},
        {"text length past its object", lengthPastObject, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TWMAfile wma = read(c.file, c.result);
        EXPECT_EQ(wma.Valid(), c.valid);
    }
    // The title length is limited to its own object, so the extended description that follows is
    // still read.
    const TWMAfile clamped = read(lengthPastObject);
    EXPECT_EQ(clamped.Genre(), u"Pop"); // the next object is still read
    EXPECT_FALSE(TWMAfile().ReadFromFile("/nonexistent/a.wma"));
}

} // namespace
