/*
 * Checks the texts the track information window gets from trackinfo: file sizes in the default
 * locale, the fields read from a WAV header, and which files fileFields reads at all. The WAV
 * files come from sox, in a temporary directory. LocaleGuard sets QLocale's default for a test and
 * puts back the C locale when it goes.
 */
#include "core/language.h"
#include "formats/wavfile.h"
#include "playback/trackinformation.h"
#include "testsupport.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Each guard restores the C locale, so with two guards in one test the order they end in does not
// matter.
struct LocaleGuard {
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

TEST(TrackInformation, SizeRule) {
    LocaleGuard c(QLocale::c());
    // 2000 / 1024 = 1.953, shown to two places in kb.
    EXPECT_EQ(trackinfo::sizeText(2000), "1.95 kb");
    // 1048575 / 1024 = 1023.999 rounds to 1024.00 and is still shown in kb; Mb starts at 1048576
    // bytes.
    EXPECT_EQ(trackinfo::sizeText(1048575), "1024.00 kb"); // no group separator
    EXPECT_EQ(trackinfo::sizeText(1048576), "1.00 Mb");
    // 3500000 / 1048576 = 3.338, rounded to two places.
    EXPECT_EQ(trackinfo::sizeText(3500000), "3.34 Mb");
    LocaleGuard russian(QLocale(QLocale::Russian, QLocale::Russia));
    // The decimal separator follows the default locale.
    EXPECT_EQ(trackinfo::sizeText(2000), "1,95 kb");
}

TEST(TrackInformation, WavFields) {
    LocaleGuard c(QLocale::c());
    QTemporaryDir dir;
    struct Case {
        const char* samples;
        QString samplesText;
        QString remainder;
    };
    for (const Case& k : {Case{"44100s", "44100", "0"}, Case{"44101s", "44101", "1"}}) {
        const QString path = dir.filePath(QStringLiteral("t%1.wav").arg(k.samplesText));
        // The sample count is given exactly (44100s, 44101s) so the sample and remainder fields
        // can be checked.
        test::runTool("sox", {"-r", "44100", "-n", "-r", "44100", "-c", "2", "-b", "16", path,
                              "synth", QString::fromLatin1(k.samples), "sine", "440"});
        TWAVfile wav;
        ASSERT_TRUE(wav.ReadFromFile(QFile::encodeName(path).toStdString()));
        ASSERT_TRUE(wav.Valid());
        const auto fields =
            trackinfo::wavFields(wav, QFileInfo(path).size(), path, LanguageFile(QString()));
        ASSERT_EQ(fields.size(), 15);
        EXPECT_EQ(fields[0].value, "Yes");
        // 44100 Hz × 2 channels × 2 bytes = 176400 bytes a second, and 176400 × 8 / 1000 = 1411.2,
        // shown as 1411.
        EXPECT_EQ(fields[2].value, "176400 bytes, 1411kbps"); // run together, as it always was
        EXPECT_EQ(fields[3].value, "16 bit");
        EXPECT_EQ(fields[8].value, "44100 Hz");
        EXPECT_EQ(fields[12].value, k.samplesText);
        EXPECT_EQ(fields[13].caption, "mod 588");
        // 588 × 75 = 44100, so 44100 samples leave 0 and 44101 samples leave 1.
        EXPECT_EQ(fields[13].value, k.remainder);
        EXPECT_EQ(fields[14].caption, "Размещение");
        EXPECT_EQ(fields[14].value, path);
    }
}

// What the information window shows for a file: WAV and WMA headers only, and only when read.
TEST(TrackInformation, FileFieldsOfReadableWavAndWmaHeadersOnly) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    test::runTool("sox",
                  {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "0.1", "sine", "440"});
    const LanguageFile language{QString()};
    const auto fields = trackinfo::fileFields(wav, language);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->size(), 15);
    EXPECT_EQ(fields->last().value, wav);

    const QString broken = dir.filePath(QStringLiteral("broken.wav"));
    // The file holds only the four RIFF bytes, too short to be read as a header.
    test::writeFile(broken, "RIFF");
    const QString mp3 = dir.filePath(QStringLiteral("tone.mp3"));
    QFile::copy(wav, mp3); // a WAV header under another name is not looked at
    // gone.wma is never created, so the WMA case fails on a missing file.
    for (const QString& path : {broken, mp3, dir.filePath(QStringLiteral("gone.wma"))})
        EXPECT_FALSE(trackinfo::fileFields(path, language)) << path.toStdString();
}

} // namespace
