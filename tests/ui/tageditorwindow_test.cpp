// The quick tag editor offscreen, on MP3 files made here with lame and tagged with TagLib: what
// its pages show, the playlist entry a save rebuilds, the messages, the picture's file.
#include "core/config.h"
#include "core/language.h"
#include "framedwindow.h"
#include "playerparts.h"
#include "playlist/entry.h"
#include "playlist/tracklist.h"
#include "tags/languagenames.h"
#include "testsupport.h"
#include "ui/playeractions.h"
#include "ui/playlistwindow.h"
#include "ui/tageditorwindow.h"
#include "widgets/runstring.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

using namespace qor;
using namespace Qt::StringLiterals;

namespace {

// Drives the quick tag editor (TForm8) offscreen against MP3 files. sox and lame build one tone
// per suite, and each test tags its own copy through TagLib, so every expectation can be checked
// against what TagLib reads back. Each test gets its file from mp3(), which copies the tone and
// writes one Fixture kind. It then opens a standalone editor, or goes through the playlist window
// with openFromList, which yields an editor only for an MP3 entry. A save is checked in the
// widgets, in the rebuilt playlist entry and in the file, whose audio frames audioHash compares;
// tl hands text to TagLib as UTF-8.
TagLib::String tl(const QString& text) {
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

// to8Bit(true) gives UTF-8, so Cyrillic text that TagLib reads back compares equal to the QString
// literals in the tests.
QString qt(const TagLib::String& text) {
    return QString::fromStdString(text.to8Bit(true));
}

// A 64×64 JPEG of one colour, encoded in memory. Tests call it again to get the bytes they compare
// with (the saved picture file, the tooltip's size), so they rely on the same image encoding to
// the same bytes.
QByteArray coverJpeg() {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// A fixture's tags, written by TagLib.
struct Fixture {
    // NoTag leaves lame's output as it is. Id3v1Only writes only an ID3v1 tag. The other two also
    // write an ID3v2.3 tag with every frame below, and differ only in the picture frame: embedded
    // JPEG bytes, or a link.
    enum Kind { NoTag, Id3v1Only, Id3v23WithCover, LinkedPicture };
};

// All values go into one text frame as a string list, not one frame each. After addFrame the tag
// owns the frame, so it is not deleted here.
void addText(TagLib::ID3v2::Tag& tag, const char* id, const QStringList& values) {
    auto* frame =
        new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id), TagLib::String::UTF8);
    TagLib::StringList list;
    for (const QString& value : values)
        list.append(tl(value));
    frame->setText(list);
    tag.addFrame(frame);
}

void writeTags(const QString& path, Fixture::Kind kind) {
    // Returns before the file is opened, so this copy keeps exactly what lame wrote.
    if (kind == Fixture::NoTag)
        return;
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    ASSERT_TRUE(file.isValid());
    // ID3v1Tag(true) creates the tag when it is missing. Every tagged kind gets these same ID3v1
    // values, which the ID3v1 page and the summary's fallbacks are checked against.
    TagLib::ID3v1::Tag* v1 = file.ID3v1Tag(true);
    v1->setTitle("Old Song");
    v1->setArtist("Old Artist");
    v1->setAlbum("Old Album");
    v1->setYear(1999);
    v1->setGenre("Rock");
    v1->setTrack(7);
    v1->setComment("v1 note");
    // Mask of the tag types handed to save; ID3v2 is or-ed in only when that tag is built.
    int tags = TagLib::MPEG::File::ID3v1;
    if (kind != Fixture::Id3v1Only) {
        TagLib::ID3v2::Tag* v2 = file.ID3v2Tag(true);
        addText(*v2, "TIT2", {"Song Title"});
        // Two values; the summary and the ID3v2 artist field are expected to show only the first,
        // "Artist One".
        addText(*v2, "TPE1", {"Artist One", "Artist Two"});
        // No album: the summary takes ID3v1's.
        addText(*v2, "TCON", {"Jazz"});
        addText(*v2, "TYER", {"2001"});
        addText(*v2, "TRCK", {"3/12"});
        addText(*v2, "TCOM", {"A Composer"});
        addText(*v2, "TCOP", {"2001 Label"});
        addText(*v2, "TENC", {"An Encoder"});
        auto* link = new TagLib::ID3v2::UserUrlLinkFrame;
        link->setUrl("https://example.org/song");
        v2->addFrame(link);
        auto* comment = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
        comment->setLanguage("eng");
        comment->setText("A comment");
        v2->addFrame(comment);
        auto* lyrics = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        // "rus" is the code the lyrics language box is expected to select for this fixture.
        lyrics->setLanguage("rus");
        lyrics->setDescription(tl(QStringLiteral("Куплет")));
        lyrics->setText(tl(QStringLiteral("ля-ля-ля")));
        v2->addFrame(lyrics);
        auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        if (kind == Fixture::LinkedPicture) {
            // In ID3v2 a MIME type of "-->" marks the picture data as a link, so the frame holds a
            // file name instead of image bytes. The editor shows a picture area for it but offers
            // nothing to save.
            picture->setMimeType("-->");
            picture->setPicture(TagLib::ByteVector("cover.jpg"));
        } else {
            const QByteArray jpeg = coverJpeg();
            picture->setMimeType("image/jpeg");
            picture->setDescription("Cover");
            picture->setPicture(TagLib::ByteVector(jpeg.constData(), uint(jpeg.size())));
        }
        v2->addFrame(picture);
        tags |= TagLib::MPEG::File::ID3v2;
    }
    // StripOthers drops any tag type not in the mask, and the ID3v2 tag is written as version 2.3,
    // the "2.3" the version field shows. DoNotDuplicate keeps either tag's values from being
    // copied into the other.
    ASSERT_TRUE(file.save(tags, TagLib::File::StripOthers, TagLib::ID3v2::v3,
                          TagLib::File::DoNotDuplicate));
}

// The audio frames of a file: what lies after its ID3v2 tag and before its ID3v1 tag.
QByteArray audioHash(const QString& path) {
    QByteArray bytes = test::readFile(path);
    // An ID3v2 header is 10 bytes. Bytes 6–9 hold the tag's size, header excluded, as four 7-bit
    // digits with the high bit ignored. For example, 00 00 02 01 gives 2·128+1 = 257, so 267 bytes
    // are dropped.
    if (bytes.startsWith("ID3") && bytes.size() > 10) {
        const auto b = [&](int i) { return qsizetype(uchar(bytes[i]) & 0x7f); };
        const qsizetype size = (b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9);
        bytes.remove(0, 10 + size);
    }
    // An ID3v1 tag is the file's last 128 bytes and starts with "TAG"; it is cut so that a
    // rewritten v1 tag does not change the hash.
    if (bytes.size() >= 128 && bytes.mid(bytes.size() - 128, 3) == "TAG")
        bytes.chop(128);
    // Equal digests before and after a save mean the save left the audio frames untouched.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

class TagEditorTest : public ::testing::Test, protected test::PlayerParts {
protected:
    // Built once for the whole suite: a 2 s, 44.1 kHz, mono 440 Hz sine, encoded by lame at 128
    // kbps. That is why every summary expects "00:02" and "44.1 kHz, 128 kbps, Mono". GStreamer is
    // initialised here, before any test opens an editor.
    static void SetUpTestSuite() {
        SoundLibrary::initialiseGStreamer();
        s_sources = new QTemporaryDir;
        const QString wav = s_sources->filePath(QStringLiteral("tone.wav"));
        test::runTool(QStringLiteral("sox"),
                      {"-n", "-r", "44100", "-c", "1", wav, "synth", "2", "sine", "440"});
        test::runTool(QStringLiteral("lame"),
                      {"--quiet", "-b", "128", wav, s_sources->filePath("tone.mp3")});
    }
    static void TearDownTestSuite() {
        delete s_sources;
        // Nulled after deletion so that a later SetUpTestSuite starts from nothing.
        s_sources = nullptr;
    }

    // A tagged copy of the tone in the test's own folder.
    QString mp3(const QString& name, Fixture::Kind kind) {
        // A fresh copy on each call, so a file that an earlier case made read-only or deleted is
        // replaced.
        const QString path = home.file(name);
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(s_sources->filePath(QStringLiteral("tone.mp3")), path));
        // Owner read and write are set explicitly so TagLib can write the tags, whatever mode the
        // copy came with.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        writeTags(path, kind);
        return path;
    }
    QString sizeOf(const QString& path) {
        // The file size in bytes over 1024, to two decimals: 4,608 bytes gives "4.50 kb". The
        // eighth summary row must match it exactly.
        return QString::asprintf("%.2f kb", double(QFileInfo(path).size()) / 1024.0);
    }
    // The entry the playlist's track-information command takes: the single selected one.
    TForm8* openFromList(qsizetype row) {
        TrackList& list = *tabs.currentList();
        // The command works on the single selected entry, so the row is made current and the
        // selection is cleared down to it alone.
        list.setCurrentRow(row);
        list.select(row, QItemSelectionModel::ClearAndSelect);
        window.showTrackInformation();
        // Read after the command. The WAV case expects null here, the MP3 cases an editor.
        return window.tagEditor();
    }

    // Shared by every test in the suite; made in SetUpTestSuite and freed in TearDownTestSuite.
    static inline QTemporaryDir* s_sources = nullptr;
    // Declared before window because window takes it by reference, and members are built in
    // declaration order.
    PlayerActions actions{engine, state, tabs};
    PlaylistWindow window{engine, state, tabs, actions, skins};
};

TEST_F(TagEditorTest, PagesShowWhatTheFileHolds) {
    const QString na = QStringLiteral("n/a");
    // One file per case: its five summary texts, the ID3v2 version shown ("-" without that tag),
    // whether a picture shows, each page's title and the lyrics language code.
    struct Case {
        const char* name;
        Fixture::Kind kind;
        QStringList summary; // title, artist, album, genre, year
        QString version;
        bool picture;
        QString v1Title;
        QString v2Title;
        QString lyricsCode;
    };
    const Case cases[] = {
        {"none", Fixture::NoTag, {na, na, na, na, na}, "-", false, "", "", ""},
        {"id3v1",
         Fixture::Id3v1Only,
         {"Old Song", "Old Artist", "Old Album", "Rock", "1999"},
         "-",
         false,
         "Old Song",
         "",
         ""},
        {"id3v2.3",
         Fixture::Id3v23WithCover,
         {"Song Title", "Artist One", "Old Album", "Jazz", "2001"},
         "2.3",
         true,
         "Old Song",
         "Song Title",
         "rus"},
    };
    // One editor serves all cases, so each open must replace whatever the previous file put on the
    // pages. The last case leaves the full ID3v2.3 file loaded for the checks after the loop.
    TForm8 editor(skins);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = mp3(QStringLiteral("%1.mp3").arg(QLatin1StringView(c.name)), c.kind);
        editor.open(path, nullptr, -1);
        const QStringList rows = editor.summaryRows();
        // Eight rows: the five tag texts, then duration, quality and file size.
        ASSERT_EQ(rows.size(), 8);
        EXPECT_EQ(rows.mid(0, 5), c.summary);
        EXPECT_EQ(rows[5], "00:02");
        EXPECT_EQ(rows[6], "44.1 kHz, 128 kbps, Mono");
        EXPECT_EQ(rows[7], sizeOf(path));
        EXPECT_EQ(editor.pathField()->text(), path);
        EXPECT_EQ(editor.id3v2Page().version->text(), c.version);
        EXPECT_EQ(editor.id3v1Page().title->text(), c.v1Title);
        EXPECT_EQ(editor.id3v2Page().title->text(), c.v2Title);
        EXPECT_EQ(editor.lyricsLanguage()->currentData().toString(), c.lyricsCode);
        // The picture beside narrower artist and album rows.
        EXPECT_EQ(editor.picture()->isVisibleTo(&editor), c.picture);
        EXPECT_EQ(editor.savePictureAction()->isVisible(), c.picture);
        // With a picture, the artist and album rows take half their width, 175 of 350; the title
        // row keeps 365 either way.
        EXPECT_EQ(editor.summaryArtist()->width(), c.picture ? 175 : 350);
        EXPECT_EQ(editor.summaryAlbum()->width(), c.picture ? 175 : 350);
        EXPECT_EQ(editor.summaryTitle()->width(), 365);
    }

    // Every field of a full ID3v2 tag, and the picture with its hint.
    const TForm8::Id3v2Page& v2 = editor.id3v2Page();
    // Fields of the id3v2.3 file still open from the last case. The album stays empty because the
    // fixture writes no album frame.
    EXPECT_EQ((QStringList{v2.artist->text(), v2.album->text(), v2.genre->currentText(),
                           v2.year->text(), v2.track->text(), v2.link->text(), v2.composer->text(),
                           v2.copyright->text(), v2.encoder->text(), v2.comment->toPlainText()}),
              (QStringList{"Artist One", "", "Jazz", "2001", "3/12", "https://example.org/song",
                           "A Composer", "2001 Label", "An Encoder", "A comment"}));
    // Compared through languageName, so the expected text is whatever name the lookup gives for
    // "rus", not a fixed string.
    EXPECT_EQ(editor.lyricsLanguage()->currentText(), tags::languageName(u"rus"_s));
    EXPECT_EQ(editor.lyricsDescription()->text(), "Куплет");
    EXPECT_EQ(editor.lyricsText()->toPlainText(), "ля-ля-ля");
    const TForm8::Id3v1Page& v1 = editor.id3v1Page();
    EXPECT_EQ((QStringList{v1.artist->text(), v1.album->text(), v1.genre->currentText(),
                           v1.year->text(), v1.comment->toPlainText()}),
              (QStringList{"Old Artist", "Old Album", "Rock", "1999", "v1 note"}));
    EXPECT_EQ(v1.track->value(), 7);
    const QByteArray jpeg = coverJpeg();
    // The description plus the picture's size in kilobytes to one decimal: a 1,536-byte JPEG would
    // give "Cover, 1.5 kb".
    EXPECT_EQ(editor.picture()->toolTip(),
              QStringLiteral("Cover, %1 kb").arg(double(jpeg.size()) / 1024.0, 0, 'f', 1));
    EXPECT_EQ(editor.picture()->pixmap().size(), QSize(64, 64));
    // The label stays 190×190 while its pixmap keeps the picture's own 64×64.
    EXPECT_EQ(editor.picture()->size(), QSize(190, 190));

    // A picture that names a file holds nothing to save.
    editor.open(mp3(QStringLiteral("linked.mp3"), Fixture::LinkedPicture), nullptr, -1);
    EXPECT_TRUE(editor.picture()->isVisibleTo(&editor));
    EXPECT_FALSE(editor.savePictureAction()->isVisible());
}

TEST_F(TagEditorTest, TheInformationCommandOpensItForAnMp3) {
    // With Keys.lng current, translated captions are expected to read as section/key pairs such as
    // "Main/Save".
    test::writeFile(home.file("Language/Keys.lng"), test::keyedLanguageFile());
    config().writeString(u"Language", u"Current", u"Keys.lng"_s);
    const QString song = mp3(QStringLiteral("Song.MP3"), Fixture::Id3v23WithCover);
    const QString wav = home.file("tone.wav");
    QFile::copy(s_sources->filePath(QStringLiteral("tone.wav")), wav);
    // Row 0 is a WAV and row 1 the MP3, whose stale title, artist and zero time a rebuild would
    // replace; fields are separated by "|".
    tabs.list(0)->setEntries(
        {wav + QStringLiteral("|||00:02|||"), song + QStringLiteral("|Stale|Stale|00:00|||")});
    window.show();

    EXPECT_EQ(openFromList(0), nullptr); // a WAV file has its information window
    TForm8* editor = openFromList(1);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    EXPECT_EQ(editor->path(), song);
    EXPECT_EQ(editor->size(), QSize(545, 366 + 20));
    EXPECT_TRUE(test::wearsTitleBar(*editor, QStringLiteral("TAGS_TITLE"), false));
    EXPECT_TRUE(editor->windowFlags().testFlag(Qt::Tool));
    // The four pages' fixed captions; the rest from the language file.
    QStringList pages;
    for (int i = 0; i < editor->pages()->count(); ++i)
        pages << editor->pages()->tabText(i);
    EXPECT_EQ(pages, QStringList({"Basic", "Lyrics", "ID3v1", "ID3v2"}));
    EXPECT_EQ(editor->saveButton()->text(), "Main/Save");
    EXPECT_EQ(editor->closeButton()->text(), "Tags/Close");
    EXPECT_EQ(editor->savePictureAction()->text(), "Main/Save");
    EXPECT_EQ(editor->id3v1Page().remove->text(), "Tags/Remove tag");
    EXPECT_EQ(editor->id3v1Page().copy->text(), "Tags/CopyToID3v2");
    EXPECT_EQ(editor->id3v2Page().copy->text(), "Tags/CopyToID3v1");
    // Only labels beginning with "Tags/" are collected, which leaves out the values. The expected
    // list fixes both which captions appear and their order.
    QStringList captions;
    for (const QLabel* label : editor->pages()->widget(TForm8::Basic)->findChildren<QLabel*>())
        if (label->text().startsWith(u"Tags/"))
            captions << label->text();
    EXPECT_EQ(captions,
              QStringList({"Tags/Title", "Tags/Artist", "Tags/Album", "Tags/Genre", "Tags/Year",
                           "Tags/Duration", "Tags/Quality", "Tags/FileSize"}));

    // Shown again, for the same window: the Basic page, the texts of the language now.
    editor->pages()->setCurrentIndex(TForm8::Id3v2);
    // Switched while the window is hidden; the Russian button texts below show that the language
    // is read again when the window is shown.
    config().writeString(u"Language", u"Current", u"Russian.lng"_s);
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    // The command returns the same window object, not a new one.
    EXPECT_EQ(openFromList(1), editor);
    EXPECT_EQ(editor->pages()->currentIndex(), TForm8::Basic);
    EXPECT_EQ(editor->saveButton()->text(), "Сохранить");
    EXPECT_EQ(editor->closeButton()->text(), "Закрыть");
    // The close button hides the window just as close() did above.
    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(TagEditorTest, SaveWritesTheFieldsAndRebuildsTheEntry) {
    const QString song = mp3(QStringLiteral("song.mp3"), Fixture::Id3v23WithCover);
    // A complete entry with no file behind it. Its copies at rows 0 and 2 must come back
    // unchanged, so only row 1 is rebuilt.
    const QString other = QStringLiteral("/music/other.mp3|Other|Other|01:00|128|44,1|Mono");
    tabs.list(0)->setEntries({other, song + QStringLiteral("|Stale|Stale|00:00|||"), other});
    TForm8* editor = openFromList(1);
    ASSERT_NE(editor, nullptr);
    // Taken before editing, to show afterwards that the save touched only the tags.
    const QByteArray audio = audioHash(song);

    editor->id3v2Page().title->setText(QStringLiteral("Новое название"));
    editor->id3v2Page().artist->setText(QStringLiteral("New Artist"));
    editor->id3v1Page().album->setText(QStringLiteral("New V1 Album"));
    // The save blocks the window: the pointer says so while it lasts, here while the entry is
    // made anew from the written file.
    std::optional<Qt::CursorShape> cursorWhileRebuilt;
    // dataChanged fires while the entry is rebuilt, and the lambda records the override cursor at
    // that moment, with Arrow meaning none was set. If the signal never fires, the optional stays
    // empty and the check below fails.
    const QMetaObject::Connection watch =
        QObject::connect(tabs.list(0), &TrackList::dataChanged, [&] {
            const QCursor* cursor = QApplication::overrideCursor();
            cursorWhileRebuilt = cursor ? cursor->shape() : Qt::ArrowCursor;
        });
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Disconnected so that later list changes cannot write through the reference to this local.
    QObject::disconnect(watch);
    EXPECT_EQ(cursorWhileRebuilt, Qt::WaitCursor);
    // The wait cursor is removed once the save ends, leaving no override behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(editor->message(), nullptr);

    const TrackList& list = *tabs.list(0);
    EXPECT_EQ(list.entry(0), other);
    EXPECT_EQ(list.entry(2), other);
    // Title and artist come from the newly written ID3v2 tag, and the time from the file itself:
    // 00:02 instead of the stale 00:00.
    EXPECT_EQ(entry::GetTrackInfo(list.entry(1), u"title"), "Новое название");
    EXPECT_EQ(entry::GetTrackInfo(list.entry(1), u"artist"), "New Artist");
    EXPECT_EQ(entry::GetTrackInfo(list.entry(1), u"time"), "00:02");
    // Read again: the summary shows what the file holds now.
    EXPECT_EQ(editor->summaryRows().mid(0, 3),
              QStringList({"Новое название", "New Artist", "New V1 Album"}));
    EXPECT_EQ(audioHash(song), audio);

    // TagLib reads the same.
    TagLib::MPEG::File file(QFile::encodeName(song).constData());
    // Both tags must still be there, since neither remove box was checked.
    ASSERT_TRUE(file.ID3v2Tag() && file.ID3v1Tag());
    EXPECT_EQ(qt(file.ID3v2Tag()->title()), "Новое название");
    EXPECT_EQ(qt(file.ID3v2Tag()->artist()), "New Artist");
    EXPECT_EQ(qt(file.ID3v1Tag()->album()), "New V1 Album");
    EXPECT_EQ(qt(file.ID3v2Tag()->genre()), "Jazz"); // what was not edited stays
}

// A tag may name the lyrics' language by its terminological code ("deu"), the list names it by the
// bibliographic one ("ger"): the language shows once, and a save keeps the tag's spelling unless
// another language is chosen.
TEST_F(TagEditorTest, LyricsInATerminologicalCodeShowTheirLanguageOnce) {
    // The list comes from iso-codes; an empty list means it is not installed.
    const QList<tags::LanguageName>& known = tags::iso639Languages();
    if (known.isEmpty())
        GTEST_SKIP() << "iso-codes is not installed";
    const QString song = mp3(QStringLiteral("song.mp3"), Fixture::Id3v23WithCover);
    // Rewrites only the code of the lyrics frame, of which exactly one is expected. It saves only
    // ID3v2 with StripNone, so the ID3v1 tag stays.
    const auto setLyricsLanguage = [&](const char* code) {
        TagLib::MPEG::File file(QFile::encodeName(song).constData());
        const TagLib::ID3v2::FrameList frames = file.ID3v2Tag()->frameList("USLT");
        ASSERT_EQ(frames.size(), 1u);
        static_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frames.front())
            ->setLanguage(TagLib::ByteVector(code));
        ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3,
                              TagLib::File::DoNotDuplicate));
    };
    // Reads back the first lyrics frame's three-byte code, or an empty string when no lyrics frame
    // is left.
    const auto savedLanguage = [&] {
        TagLib::MPEG::File file(QFile::encodeName(song).constData());
        const TagLib::ID3v2::FrameList frames = file.ID3v2Tag()->frameList("USLT");
        return frames.isEmpty()
                   ? QString()
                   : QString::fromLatin1(
                         static_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frames.front())
                             ->language()
                             .data(),
                         3);
    };
    TForm8 editor(skins);
    QComboBox* language = editor.lyricsLanguage();
    // Both codes have a separate bibliographic form in the list, which the EXPECT_NE below
    // confirms through the lookup.
    for (const char* code : {"deu", "fra"}) {
        SCOPED_TRACE(code);
        setLyricsLanguage(code);
        editor.open(song, nullptr, -1);
        // Exactly one item per known language: the tag's own spelling adds no second item.
        EXPECT_EQ(language->count(), known.size());
        const QString bibliographic =
            tags::languageCode(tags::languageName(QString::fromLatin1(code)));
        EXPECT_NE(bibliographic, QString::fromLatin1(code));
        EXPECT_EQ(language->currentData().toString(), bibliographic);
        EXPECT_EQ(language->currentText(), tags::languageName(bibliographic));
        // Saved without touching the box, so the tag's spelling must be written back, not the
        // list's.
        editor.save();
        EXPECT_EQ(savedLanguage(), QString::fromLatin1(code));
    }

    // Another language chosen: its code is written.
    language->setCurrentIndex(language->findData(u"rus"_s));
    editor.save();
    EXPECT_EQ(savedLanguage(), "rus");
    EXPECT_EQ(language->currentData().toString(), "rus");
}

TEST_F(TagEditorTest, RemovingAndCopyingTags) {
    const QString song = mp3(QStringLiteral("song.mp3"), Fixture::Id3v1Only);
    TForm8 editor(skins);
    editor.open(song, nullptr, -1);

    // ID3v1 into a new ID3v2 tag.
    QTest::mouseClick(editor.id3v1Page().copy, Qt::LeftButton);
    EXPECT_EQ(editor.message(), nullptr);
    EXPECT_EQ(editor.id3v2Page().title->text(), "Old Song");
    EXPECT_NE(editor.id3v2Page().version->text(), "-");

    // Both tags removed, the boxes cleared.
    editor.id3v1Page().remove->setChecked(true);
    editor.id3v2Page().remove->setChecked(true);
    editor.save();
    EXPECT_EQ(editor.id3v2Page().version->text(), "-");
    // With no tag left, the summary title falls back to "n/a", as for the untagged fixture.
    EXPECT_EQ(editor.summaryRows()[0], "n/a");
    // Both boxes are unchecked again after the save.
    EXPECT_FALSE(editor.id3v1Page().remove->isChecked());
    EXPECT_FALSE(editor.id3v2Page().remove->isChecked());
    // TagLib confirms the file holds neither tag.
    TagLib::MPEG::File file(QFile::encodeName(song).constData());
    EXPECT_FALSE(file.hasID3v1Tag());
    EXPECT_FALSE(file.hasID3v2Tag());
}

// A file marked read-only, or gone since the window opened: the save and the copies fail with
// their messages, nothing is written, and the entry is still made anew from what is there.
TEST_F(TagEditorTest, AFailedWriteTellsWhyAndStillRebuildsTheEntry) {
    struct Case {
        const char* name;
        // Runs after the editor has opened the file, so the window holds data from a file that has
        // since changed.
        std::function<void(const QString&)> spoil;
        QString rebuiltTitle;
        QString summaryTitle;
    };
    const Case cases[] = {
        {"read-only",
         [](const QString& path) {
             // Read bits only: nobody may write the file.
             QFile(path).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         },
         "Song Title", "Song Title"},
        {"gone", [](const QString& path) { QFile::remove(path); }, "", "n/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // mp3() removes and copies again, so each case starts from a writable file even after the
        // read-only case.
        const QString song = mp3(QStringLiteral("song.mp3"), Fixture::Id3v23WithCover);
        tabs.list(0)->setEntries({song + QStringLiteral("|Stale|Stale|03:00|128|44,1|Mono")});
        TForm8* editor = openFromList(0);
        ASSERT_NE(editor, nullptr);
        editor->id3v2Page().title->setText(QStringLiteral("Never written"));
        c.spoil(song);
        // Read before the click and compared afterwards. For "gone" this also shows that the save
        // does not create the file again.
        const QByteArray bytes = test::readFile(song);

        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QMessageBox* box = editor->message();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowTitle(), "QOR Quick Tag Editor");
        EXPECT_EQ(box->text(), QStringLiteral("Невозможно сохранить теги файла.\nФайл занят другим "
                                              "приложением или в данный момент проигрывается."));
        // The entry is rebuilt from the file as it now is: its own title while it is still
        // readable, empty once it is gone.
        EXPECT_EQ(entry::GetTrackInfo(tabs.list(0)->entry(0), u"title"), c.rebuiltTitle);
        EXPECT_EQ(test::readFile(song), bytes);
        // The typed text stays to save again; the summary shows what the file holds.
        EXPECT_EQ(editor->id3v2Page().title->text(), "Never written");
        EXPECT_EQ(editor->summaryRows()[0], c.summaryTitle);
        // The wait cursor is removed on failure as well.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        box->accept();

        // Each copy button writes the file too, and fails the same way, with a Critical box and
        // unchanged bytes.
        for (QPushButton* copy : {editor->id3v1Page().copy, editor->id3v2Page().copy}) {
            QTest::mouseClick(copy, Qt::LeftButton);
            box = editor->message();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "QOR Quick Tag Editor");
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            EXPECT_EQ(box->text(), "Ошибка копирования тегов.");
            EXPECT_EQ(test::readFile(song), bytes);
            box->accept();
        }
    }
}

// The list changes while the window is open (and while its message shows): the save finds
// the entry by its file, or leaves the lists alone.
TEST_F(TagEditorTest, TheEntryIsFoundWhereItIsNow) {
    const QString song = mp3(QStringLiteral("song.mp3"), Fixture::Id3v23WithCover);
    const QString entry = song + QStringLiteral("|Stale|Stale|00:00|||");
    const QString a = QStringLiteral("/music/a.mp3|A|A|01:00|||");
    const QString b = QStringLiteral("/music/b.mp3|B|B|01:00|||");
    const auto allEntries = [&] {
        QList<QList<QString>> lists;
        for (int i = 0; i < tabs.count(); ++i)
            lists << tabs.list(i)->entries();
        return lists;
    };
    struct Case {
        const char* name;
        std::function<void(TrackList&)> change;
        qsizetype rebuiltRow; // in the second tab; -1: none
    };
    // "moved up" removes row 0, leaving the song at 0. "moved down" inserts two entries before it,
    // so it lands at 3. "removed" replaces the list with one that lacks the song. "list closed"
    // closes the active second tab.
    const Case cases[] = {
        {"moved up", [](TrackList& l) { l.remove({0}); }, 0},
        {"moved down",
         [&](TrackList& l) {
             l.insert(0, {b, b});
         },
         3},
        {"removed",
         [&](TrackList& l) {
             l.setEntries({a, b, a});
         },
         -1},
        {"list closed", [&](TrackList&) { (void)tabs.closeActive(-1); }, -1},
    };
    // List 0 holds the same entries. Only the second tab's entry may be rebuilt, so list 0 must
    // stay as it was.
    tabs.list(0)->setEntries({a, entry, b});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the second tab again when an earlier case closed it.
        if (tabs.count() < 2)
            tabs.createTab();
        tabs.setActiveIndex(1);
        tabs.list(1)->setEntries({a, entry, b});
        TForm8* editor = openFromList(1);
        ASSERT_NE(editor, nullptr);
        c.change(*tabs.list(1));
        // Taken after the change and before the save; only the rebuilt row may differ from it.
        QList<QList<QString>> expected = allEntries();
        editor->save();
        const QList<QList<QString>> after = allEntries();
        ASSERT_EQ(after.size(), expected.size());
        if (c.rebuiltRow >= 0) {
            EXPECT_EQ(entry::GetTrackInfo(after[1][c.rebuiltRow], u"title"), "Song Title");
            // The rebuilt row is copied into the expectation, so any other difference, in any tab,
            // fails the comparison below.
            expected[1][c.rebuiltRow] = after[1][c.rebuiltRow];
        }
        EXPECT_EQ(after, expected);
    }

    // A message open while the list changes: nothing is written into the list afterwards.
    tabs.setActiveIndex(0);
    TForm8* editor = openFromList(1);
    // With the file gone, the save fails and shows its message, which stays open while the list is
    // replaced.
    ASSERT_TRUE(QFile::remove(song));
    editor->save();
    ASSERT_NE(editor->message(), nullptr);
    tabs.list(0)->setEntries({b, a});
    editor->message()->accept();
    // Lets queued work run after the message closes, before the list is checked.
    QApplication::processEvents();
    EXPECT_EQ(tabs.list(0)->entries(), QList<QString>({b, a}));
}

TEST_F(TagEditorTest, ThePictureIsSavedAsItIs) {
    const QString song = mp3(QStringLiteral("song.mp3"), Fixture::Id3v23WithCover);
    TForm8 editor(skins);
    editor.open(song, nullptr, -1);
    editor.savePictureAction()->trigger();
    // The dialog is a child of the editor, so it is found here and driven without a user.
    auto* dialog = editor.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Сохранить альбомную графику");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), "jpeg");
    EXPECT_EQ(dialog->nameFilters(),
              QStringList({"CompuServe GIF Image (*.gif)", "JPEG Image File (*.jpg)",
                           "JPEG Image File (*.jpeg)", "Bitmaps (*.bmp)", "Icons (*.ico)"}));
    const QString saved = home.file("cover.jpeg");
    // Emitted directly, as accepting the dialog with that name would do.
    Q_EMIT dialog->fileSelected(saved);
    dialog->close();
    // Equal to a fresh coverJpeg(): the frame's bytes are written as they are, not decoded and
    // encoded again.
    EXPECT_EQ(test::readFile(saved), coverJpeg());
    EXPECT_EQ(editor.message(), nullptr);

    // Into a folder that is not there: nothing is written, and the user is told.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    editor.savePictureAction()->trigger();
    dialog = editor.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The folder "gone" does not exist, so the write must fail.
    const QString nowhere = home.file("gone/cover.jpeg");
    Q_EMIT dialog->fileSelected(nowhere);
    ASSERT_NE(editor.message(), nullptr);
    EXPECT_EQ(editor.message()->text(), "Не удалось сохранить картинку:\n" + nowhere);
    EXPECT_FALSE(QFile::exists(nowhere));
}

// A read-only bind mount in a private mount namespace stands for a CD: the save is refused
// with its message and the file is untouched.
TEST_F(TagEditorTest, OnAReadOnlyMediumNothingIsWritten) {
    // Outside the namespace readOnlyHome is empty. The test then reruns itself inside one and
    // checks only the child's result.
    if (test::readOnlyHome().isEmpty()) {
        const test::ReadOnlyRerun rerun = test::rerunOnReadOnlyMedium("");
        if (!rerun.possible)
            GTEST_SKIP() << "no private mount namespace here";
        EXPECT_TRUE(rerun.passed) << rerun.output.toStdString();
        EXPECT_TRUE(rerun.folderUntouched);
        return;
    }
    // In the namespace: the song's folder is made read-only as well.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("disc")));
    const QString song = mp3(QStringLiteral("disc/song.mp3"), Fixture::Id3v23WithCover);
    // The write goes to what a link leads to: a link from a writable folder onto the disc is
    // refused as well, and so is a link on the disc that leads nowhere.
    const QString link = home.file("link.mp3");
    // A link from the writable home folder onto the song on the disc.
    ASSERT_TRUE(QFile::link(song, link));
    const QString dangling = home.file("disc/dangling.mp3");
    // QFile::link fails when the name already exists, so any leftover is removed first.
    QFile::remove(dangling);
    ASSERT_TRUE(QFile::link(home.file("nowhere.mp3"), dangling));
    QProcess mount;
    // Bind-mounting the folder read-only onto itself keeps every path the same while making
    // everything under it unwritable.
    mount.start(QStringLiteral("mount"),
                {"--bind", "-o", "ro", home.file("disc"), home.file("disc")});
    ASSERT_TRUE(mount.waitForFinished(test::deadline(10000)));
    ASSERT_EQ(mount.exitCode(), 0) << mount.readAllStandardError().toStdString();
    // Reference bytes taken after the mount; no attempt below may change them.
    const QByteArray bytes = test::readFile(song);

    for (const QString& path : {song, link, dangling}) {
        SCOPED_TRACE(path.toStdString());
        const QString entry = path + QStringLiteral("|Stale|Stale|00:00|||");
        tabs.list(0)->setEntries({entry});
        TForm8* editor = openFromList(0);
        ASSERT_NE(editor, nullptr);
        editor->id3v2Page().title->setText(QStringLiteral("Never written"));
        // Removal is asked as well, so the refusal must cover deleting a tag as much as writing
        // one.
        editor->id3v2Page().remove->setChecked(true);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        ASSERT_NE(editor->message(), nullptr);
        EXPECT_EQ(editor->message()->text(),
                  "Невозможно сохранить тег файла, поскольку файл записан на неперезаписываемый "
                  "носитель информации.");
        EXPECT_EQ(test::readFile(song), bytes);
        // Unlike a failed write on a writable file, the entry is left as it was, stale text
        // included.
        EXPECT_EQ(tabs.list(0)->entries(), QList<QString>{entry});
        editor->message()->accept();
    }
}

} // namespace
