// The Interface group's pages offscreen, over the player's real windows: the skin list with
// its sliders, and the language list whose double click re-texts every open window.
#include "core/config.h"
#include "core/language.h"
#include "core/programfolder.h"
#include "core/qttranslation.h"
#include "optionsfixture.h"
#include "skin/skinpalette.h"
#include "ui/interfacelang.h"
#include "ui/interfaceskins.h"
#include "ui/languageswitch.h"
#include "ui/queuemanager.h"
#include "ui/tageditorwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cmath>

using namespace qor;
using namespace Qt::StringLiterals;
using Group = TForm4::Group;
using PageId = TForm4::PageId;

namespace {

// Encodes a 100 x 100 solid picture in the given format; it serves as a skin's teaser image.
QByteArray picture(const char* format, QColor colour) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A skin package as a skin maker's zip tool writes it.
void writePackage(const QString& path, const QList<std::pair<QString, QByteArray>>& files) {
    // cmake -E chdir runs tar from inside the temporary folder, so the archive holds the bare file
    // names with no folder before them. Each file is written there first and then named on the
    // command line in the list's order.
    QTemporaryDir dir;
    QStringList args{u"-E"_s,  u"chdir"_s, dir.path(), u"cmake"_s,       u"-E"_s,
                     u"tar"_s, u"cf"_s,    path,       u"--format=zip"_s};
    for (const auto& [name, bytes] : files) {
        test::writeFile(dir.filePath(name), bytes);
        args << name;
    }
    test::runTool(u"cmake"_s, args);
}

// How many pixels of the area have that colour.
int pixelsOf(const QImage& image, QRect area, const QColor& colour) {
    // The area is clipped to the image first, so a row rectangle reaching past the edge is never
    // read out of range. rgb() leaves alpha aside, and the match must be exact.
    area &= image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return count;
}

// The strongest contrast any pixel of the area has with the colour: its text's, where it has
// some.
qreal bestContrast(const QImage& image, QRect area, const QColor& ground) {
    area &= image.rect();
    // Starts at 1, so an area that is empty after clipping gives 1 rather than a contrast read
    // from outside it.
    qreal best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, skin::contrast(image.pixelColor(x, y), ground));
    return best;
}

class InterfacePagesTest : public test::OptionsFixture {
protected:
    // The packages go into the first folder of the Skins search path. restoreFromSettings runs
    // after they are written, so the skin state is reloaded with them in place.
    void SetUp() override {
        OptionsFixture::SetUp();
        ProgramFolder::current().createFolders();
        skinFolder = ProgramFolder::current().searchPath(u"Skins"_s).constFirst();
        languageFolder = ProgramFolder::current().searchPath(u"Language"_s).constFirst();
        // No teaser and no VERSION; and one with a teaser.
        writePackage(skinFolder + u"/Plain.asz"_s,
                     {{u"skin.ini"_s, "[GLOBALINFO]\nAUTHOR=Plain maker\nDESCRIPTION=Grey\n"}});
        writePackage(skinFolder + u"/Teased.asz"_s,
                     {{u"skin.ini"_s, "[GLOBALINFO]\nAUTHOR=T\nVERSION=3\nDESCRIPTION=Red\n"},
                      {u"skin_teaser.bmp"_s, picture("BMP", Qt::red)}});
        skins.restoreFromSettings();
    }
    void TearDown() override {
        // Puts the Qt translation back to Russian.lng, because some tests switch to English and
        // the other tests expect Russian labels such as Автор.
        applyQtTranslation(u"Russian.lng"_s);
        OptionsFixture::TearDown();
    }

    // Matches by the end of the row text, and gives -1 when no row matches, which the tests assert
    // against before using the row.
    int row(QListWidget* list, const QString& text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().endsWith(text))
                return i;
        return -1;
    }
    QRect rowRect(QListWidget* list, int row) { return list->visualItemRect(list->item(row)); }
    // Scrolls first, because an item outside the viewport has a rect off the visible list and the
    // click would miss it.
    void click(QListWidget* list, int row) {
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(list, row).center());
    }
    void doubleClick(QListWidget* list, int row) {
        list->scrollToItem(list->item(row));
        const QPoint at = rowRect(list, row).center();
        // A single click comes before the double click, as in a real double click, so the list has
        // the row current when the double click arrives.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // Both openers show the options window and open the Interface group before asking for the
    // page. openPage can return null, which every test asserts against.
    TInterfaceSkins* openSkins() {
        options.show();
        options.setGroupOpen(Group::Interface, true);
        return openPage<TInterfaceSkins>(PageId::InterfaceSkins);
    }
    TInterfaceLang* openLanguages() {
        options.show();
        options.setGroupOpen(Group::Interface, true);
        return openPage<TInterfaceLang>(PageId::InterfaceLang);
    }
    // The skin's colours at its tint on a list, as the skin style gives every window; what the
    // list shows then.
    QImage shownInSkinColours(QListWidget* list) {
        list->setPalette(skin::paletteOf(skins));
        // grab paints the viewport afresh, so the image shows the palette just set.
        return list->viewport()->grab().toImage();
    }

    QString skinFolder;
    QString languageFolder;
};

TEST_F(InterfacePagesTest, SkinListShowsEverySkinWithItsInformation) {
    TInterfaceSkins* page = openSkins();
    ASSERT_TRUE(page);
    QListWidget* list = page->list();
    struct Case {
        QString name;
        QString author;
        QString version;
        QString description;
        bool preview;
    };
    // Light's expectations come from skins.information itself, so the check is that the page shows
    // what the skin manager reads. A later check makes sure that author is not empty.
    const Case cases[] = {
        {u"DorvanStyle"_s, u"QOR Player"_s, skins.skin().definition().version,
         skins.skin().definition().description, true},
        {u"Light"_s, skins.information(u"Light"_s).author, skins.information(u"Light"_s).version,
         skins.information(u"Light"_s).description, false},
        {u"Plain"_s, u"Plain maker"_s, QString(), u"Grey"_s, false},
        {u"Teased"_s, u"T"_s, u"3"_s, u"Red"_s, true},
    };
    ASSERT_EQ(list->count(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const int r = row(list, c.name);
        ASSERT_GE(r, 0);
        EXPECT_EQ(page->entry(r).information.author, c.author);
        EXPECT_EQ(page->entry(r).information.version, c.version);
        EXPECT_EQ(page->entry(r).information.description, c.description);
        EXPECT_EQ(!page->entry(r).preview.isNull(), c.preview);
        // Every skin row is 110 pixels tall, and the text checks below skip the first 110 pixels
        // of a row.
        EXPECT_EQ(rowRect(list, r).height(), 110);
    }
    EXPECT_FALSE(skins.information(u"Light"_s).author.isEmpty());
    EXPECT_EQ(page->authorLabel(), u"Автор"_s);
    EXPECT_EQ(page->versionLabel(), u"Версия"_s);
    EXPECT_EQ(page->hueSlider()->minimum(), 0);
    EXPECT_EQ(page->hueSlider()->maximum(), 360);
    EXPECT_EQ(page->saturationSlider()->minimum(), -100);
    EXPECT_EQ(page->saturationSlider()->maximum(), 100);

    // The current skin is selected, on the selection colour with its name in the link colour;
    // the others on the field colour. Painting reads no package again.
    const int reads = skins.infoCache().reads();
    const int current = row(list, u"DorvanStyle"_s);
    EXPECT_EQ(list->currentRow(), current);
    const QImage shown = shownInSkinColours(list);
    const QPalette colours = list->palette();
    const QRect currentRect = rowRect(list, current);
    // The top 30 pixels of the current row's text column. For a width w, more than 10w of its 30w
    // pixels (a third) must be the selection colour, and more than 5 the link colour of the name.
    const QRect text(currentRect.left() + 110, currentRect.top(), currentRect.width() - 110, 30);
    EXPECT_GT(pixelsOf(shown, text, colours.color(QPalette::Highlight)), text.width() * 10);
    EXPECT_GT(pixelsOf(shown, text, colours.color(QPalette::Link)), 5);
    const QRect other = rowRect(list, row(list, u"Light"_s));
    // The row of a skin that is not current: more than 20 pixel rows' worth of field colour, and
    // no link colour anywhere in the whole row.
    EXPECT_GT(pixelsOf(shown, other.adjusted(110, 0, 0, 0), colours.color(QPalette::Base)),
              other.width() * 20);
    EXPECT_EQ(pixelsOf(shown, other, colours.color(QPalette::Link)), 0);
    // Three more repaints must leave the read count unchanged, so painting uses only cached
    // information.
    for (int i = 0; i < 3; ++i)
        list->viewport()->grab();
    EXPECT_EQ(skins.infoCache().reads(), reads);

    // A package replaced on disk is read anew by the next page.
    const QString plain = skinFolder + u"/Plain.asz"_s;
    // The rewritten Plain package has VERSION=9. Its time is set a minute ahead so the change
    // shows in the file's modification time even if the rewrite falls within the same second as
    // the first write.
    writePackage(plain, {{u"skin.ini"_s, "[GLOBALINFO]\nAUTHOR=Plain maker\nVERSION=9\n"}});
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    file.close();
    TInterfaceSkins* again = openPage<TInterfaceSkins>(PageId::InterfaceSkins);
    EXPECT_EQ(again->entry(row(again->list(), u"Plain"_s)).information.version, u"9"_s);
}

TEST_F(InterfacePagesTest, ClickActivatesTheSkinWithTheStoredTint) {
    // The tint is stored and applied before the click, so the checks show that activating a skin
    // keeps the tint rather than resetting it.
    config().writeInteger(u"Skin", u"HUE", 40);
    config().writeInteger(u"Skin", u"Saturation", 50);
    skins.setHue(40);
    skins.setSaturation(50);
    main.show();
    TInterfaceSkins* page = openSkins();
    ASSERT_TRUE(page);
    QListWidget* list = page->list();
    const int light = row(list, u"Light"_s);
    // Light has no teaser, so its row starts with no preview.
    ASSERT_TRUE(page->entry(light).preview.isNull());

    click(list, light);
    EXPECT_EQ(skins.currentName(), u"Light"_s);
    EXPECT_EQ(config().readString(u"Skin", u"Name", {}), u"Light"_s);
    EXPECT_EQ(skins.hue(), 40);
    EXPECT_EQ(skins.saturation(), 50);
    EXPECT_EQ(page->hueSlider()->value(), 40);
    // Light is the current skin now: its preview is its own painted one.
    EXPECT_TRUE(page->isCurrent(light));
    EXPECT_FALSE(page->entry(light).preview.isNull());
    EXPECT_FALSE(page->isCurrent(row(list, u"DorvanStyle"_s)));
    // The old look fades out over the new one, and is gone after it.
    QLabel* fade = main.findChild<QLabel*>(u"SkinChangeFade"_s);
    ASSERT_TRUE(fade);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.findChild<QLabel*>(u"SkinChangeFade"_s); },
                                test::deadline(5000)));
}

TEST_F(InterfacePagesTest, SlidersStartAtTheStoredTint) {
    struct Case {
        int storedHue; // -1: none stored
        int storedSaturation;
        int hue;
        int saturation;
    };
    // With nothing stored, the sliders sit at hue 0 and saturation 100. Stored values, including a
    // negative saturation, are shown as they are. The first case runs before anything has been
    // written.
    for (const Case c : {Case{-1, -1, 0, 100}, Case{200, -30, 200, -30}}) {
        SCOPED_TRACE(c.storedHue);
        if (c.storedHue >= 0) {
            config().writeInteger(u"Skin", u"HUE", c.storedHue);
            config().writeInteger(u"Skin", u"Saturation", c.storedSaturation);
        }
        TInterfaceSkins* page = openSkins();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->hueSlider()->value(), c.hue);
        EXPECT_EQ(page->saturationSlider()->value(), c.saturation);
    }
}

TEST_F(InterfacePagesTest, DraggingRecoloursAtOnceAndStoresOnRelease) {
    main.show();
    TInterfaceSkins* page = openSkins();
    ASSERT_TRUE(page);
    struct Case {
        QSlider* slider;
        const char16_t* key;
        int value;
    };
    for (const Case c : {Case{page->hueSlider(), u"HUE", 180},
                         Case{page->saturationSlider(), u"Saturation", -100}}) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
        const QImage before = main.grab().toImage();
        // setSliderDown(true) stands for a drag in progress. The value change must repaint the
        // main window at once but store nothing, shown by 12345 coming back as the default.
        // Releasing then stores the value.
        c.slider->setSliderDown(true);
        c.slider->setValue(c.value);
        EXPECT_NE(main.grab().toImage(), before) << "the main window did not follow the slider";
        EXPECT_EQ(config().readInteger(u"Skin", c.key, 12345), 12345);
        c.slider->setSliderDown(false);
        EXPECT_EQ(config().readInteger(u"Skin", c.key, 12345), c.value);
    }
    // Both tint changes are still held by the skins object after the loop.
    EXPECT_EQ(skins.hue(), 180);
    EXPECT_EQ(skins.saturation(), -100);
}

TEST_F(InterfacePagesTest, LanguageListShowsEveryFile) {
    // Bare.lng has no AboutLang section, and Odd.lng has an Icon value that gives no usable
    // picture. So Bare is labelled Unknown, and both fall back to the built-in icon.
    test::writeFile(languageFolder + u"/Bare.lng"_s, "[Main]\nExit=Out\n");
    test::writeFile(languageFolder + u"/Odd.lng"_s,
                    "[AboutLang]\nLanguage=Odd\nAuthor=Me\nVersion=1\nIcon=424DZZ\n");
    config().writeString(u"Language", u"Current", u"English.lng");
    TInterfaceLang* page = openLanguages();
    ASSERT_TRUE(page);
    QListWidget* list = page->list();
    ASSERT_EQ(list->count(), 4); // and the shipped English and Russian
    struct Case {
        QString file;
        QString language;
        QString details;
        bool builtInIcon;
    };
    const Case cases[] = {
        // Labelled in the current language.
        {u"Bare.lng"_s, u"Unknown"_s, u"Author: Unknown  Version: Unknown"_s, true},
        {u"Odd.lng"_s, u"Odd"_s, u"Author: Me  Version: 1"_s, true},
        {u"English.lng"_s, u"English"_s, u"Author: QOR Player  Version: 0.7.4.5"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const int r = row(list, c.file);
        ASSERT_GE(r, 0);
        EXPECT_EQ(page->entry(r).info.language, c.language);
        EXPECT_EQ(page->detailsLine(r), c.details);
        EXPECT_EQ(page->entry(r).info.icon == builtInLanguageIcon(), c.builtInIcon);
        // Every language row is 34 pixels tall.
        EXPECT_EQ(rowRect(list, r).height(), 34);
    }
    const int english = row(list, u"English.lng"_s);
    // English.lng was stored as current, so its row is selected when the page opens.
    EXPECT_EQ(list->currentRow(), english);

    // Another entry selected: the current language still stands out in the link colour.
    const int bare = row(list, u"Bare.lng"_s);
    list->setCurrentRow(bare);
    const QImage shown = shownInSkinColours(list);
    const QPalette colours = list->palette();
    // English is in use but not selected, and it still carries link colour. Bare is selected: it
    // has selection ground over 20 pixel rows' worth of its width and no link colour.
    EXPECT_GT(pixelsOf(shown, rowRect(list, english), colours.color(QPalette::Link)), 5);
    EXPECT_GT(pixelsOf(shown, rowRect(list, bare), colours.color(QPalette::Highlight)),
              rowRect(list, bare).width() * 20);
    EXPECT_EQ(pixelsOf(shown, rowRect(list, bare), colours.color(QPalette::Link)), 0);
}

// Both lists in the skin's colours at its tint, readable on the dark skin and the light one:
// the selection and the field, their text, the current entry's name in the link colour (as
// readable there) and the current skin's fainter version line.
TEST_F(InterfacePagesTest, ListsAreInTheSkinsColoursAndReadable) {
    config().writeString(u"Language", u"Current", u"English.lng");
    for (const char* skinName : {"DorvanStyle", "Light"}) {
        const QString name = QString::fromLatin1(skinName);
        // Two hues per skin, so readability is checked with the tint moved as well as at 0.
        for (const int hue : {0, 200}) {
            SCOPED_TRACE((name + u' ' + QString::number(hue)).toStdString());
            ASSERT_TRUE(skins.setCurrentName(name));
            skins.setHue(hue);
            // paletteOf gives the colours the lists are painted in, read after both the skin and
            // the hue are set.
            const QPalette colours = skin::paletteOf(skins);
            // The line's text reads on the ground, in that colour or, with none given, in the
            // link colour's hue and not the text's.
            const auto readable = [&](const QImage& shown, const QRect& line,
                                      QPalette::ColorRole ground, QPalette::ColorRole text) {
                const QColor under = colours.color(ground);
                // The ground must cover more than 8 pixel rows' worth of the line, and some pixel
                // must reach a contrast of at least 3 with it.
                EXPECT_GT(pixelsOf(shown, line, under), line.width() * 8) << ground;
                EXPECT_GE(bestContrast(shown, line, under), 3.0) << text;
                if (text != QPalette::Link) {
                    EXPECT_GT(pixelsOf(shown, line, colours.color(text)), 5) << text;
                    return;
                }
                const QColor body = colours.color(
                    ground == QPalette::Base ? QPalette::Text : QPalette::HighlightedText);
                // For link text, the body text colour of that ground must not appear at all. The
                // pixel with the highest contrast against the ground is then taken as the text.
                EXPECT_EQ(pixelsOf(shown, line, body), 0);
                QColor strongest = under;
                for (int y = line.top(); y <= line.bottom(); ++y)
                    for (int x = line.left(); x <= line.right(); ++x)
                        if (skin::contrast(shown.pixelColor(x, y), under) >
                            skin::contrast(strongest, under))
                            strongest = shown.pixelColor(x, y);
                // Hue distance is taken the short way round the circle. For hues 350 and 10, apart
                // is 340 and min(340, 20) gives 20, which still passes.
                const int apart = std::abs(strongest.hsvHue() - colours.color(text).hsvHue());
                EXPECT_LE(std::min(apart, 360 - apart), 20) << strongest.name().toStdString();
            };

            // The current skin, selected: its name, author and fainter version.
            TInterfaceSkins* page = openSkins();
            ASSERT_TRUE(page);
            QListWidget* list = page->list();
            const int current = row(list, name);
            ASSERT_EQ(list->currentRow(), current);
            QImage shown = shownInSkinColours(list);
            // A strip of row r: starting left pixels in and top pixels down, height tall, running
            // to the row's right edge.
            const auto line = [&](int r, int left, int top, int height) {
                const QRect entry = rowRect(list, r);
                return QRect(entry.left() + left, entry.top() + top, entry.width() - left, height);
            };
            readable(shown, line(current, 110, 3, 16), QPalette::Highlight, QPalette::Link);
            readable(shown, line(current, 110, 20, 16), QPalette::Highlight,
                     QPalette::HighlightedText);
            const QColor selection = colours.color(QPalette::Highlight);
            // The version line sits 40 pixels down and is one ascent tall. It must reach contrast
            // 3, yet stay below the selection's own text colour, which is what makes it fainter.
            const qreal version = bestContrast(
                shown, line(current, 110, 40, list->fontMetrics().ascent()), selection);
            EXPECT_GE(version, 3.0);
            EXPECT_LT(version, skin::contrast(colours.color(QPalette::HighlightedText), selection));
            // Another skin, not selected, on the field.
            const int other = row(list, name == u"Light"_s ? u"DorvanStyle"_s : u"Light"_s);
            readable(shown, line(other, 110, 3, 16), QPalette::Base, QPalette::Text);

            // The languages: the one in use not selected, its name in the link colour; the
            // selected one in the selection's text colour.
            TInterfaceLang* languages = openLanguages();
            ASSERT_TRUE(languages);
            list = languages->list();
            const int english = row(list, u"English.lng"_s);
            const int russian = row(list, u"Russian.lng"_s);
            // Selecting Russian leaves English, the language in use, unselected, so both grounds
            // are covered. Language text is checked from 40 pixels in.
            list->setCurrentRow(russian);
            shown = shownInSkinColours(list);
            readable(shown, line(english, 40, 3, 15), QPalette::Base, QPalette::Link);
            readable(shown, line(russian, 40, 3, 15), QPalette::Highlight,
                     QPalette::HighlightedText);
        }
    }
}

TEST_F(InterfacePagesTest, AMissingCurrentLanguageSelectsNothing) {
    config().writeString(u"Language", u"Current", u"Gone.lng");
    TInterfaceLang* page = openLanguages();
    ASSERT_TRUE(page);
    // The current language has no file, so only the two shipped files are listed, with no row
    // selected or marked current.
    EXPECT_EQ(page->list()->count(), 2);
    EXPECT_EQ(page->list()->currentRow(), -1);
    for (int r = 0; r < page->list()->count(); ++r)
        EXPECT_FALSE(page->isCurrent(r));
}

TEST_F(InterfacePagesTest, DoubleClickSwitchesEveryOpenWindow) {
    // English.lng's own texts supply the expected captions, so most checks do not depend on its
    // wording.
    const LanguageFile english(
        ProgramFolder::current().findDataFile(u"Language"_s, u"English.lng"_s));
    main.show();
    playlist.show();
    options.show();
    options.setGroupOpen(Group::Player, true);
    TInterfaceLang* page = openLanguages();
    ASSERT_TRUE(page);
    // Positions are taken before the switch, because no window may move.
    const QPoint mainPlace = main.pos();
    const QPoint optionsPlace = options.pos();
    const auto searchTexts = [&] {
        QStringList texts;
        for (QAction* action : playlist.searchMenu()->actions())
            texts << action->text();
        return texts;
    };
    // Before the switch, the menu and Exit are in the fixture's language, not English, so the
    // later checks can pass only through the switch.
    ASSERT_TRUE(searchTexts().contains(uiText(texts::Playlist::SrchByTitle)));
    ASSERT_NE(main.actions().exit->text(), english.text(texts::Main::Exit));

    doubleClick(page->list(), row(page->list(), u"English.lng"_s));
    EXPECT_EQ(config().readString(u"Language", u"Current", {}), u"English.lng"_s);
    EXPECT_EQ(main.actions().exit->text(), u"Exit"_s);
    EXPECT_EQ(main.actions().options->text(), english.text(texts::Options::Options));
    EXPECT_TRUE(searchTexts().contains(u"By title"_s));
    // The options window keeps its open groups, captioned anew, and its page.
    EXPECT_TRUE(options.isVisible());
    EXPECT_TRUE(options.isGroupOpen(Group::Interface));
    EXPECT_TRUE(options.isGroupOpen(Group::Player));
    EXPECT_TRUE(options.isGroupOpen(Group::System)); // as the first show left it
    EXPECT_EQ(options.groupCaption(Group::Interface)->text(), u"Interface"_s);
    EXPECT_EQ(options.pageButton(PageId::InterfaceSkins)->text(), u"Skins"_s);
    EXPECT_EQ(options.pageButton(PageId::PlayerTray)->text(), english.text(texts::Options::Tray));
    // The same page object stays current, so the switch re-texts this page rather than replacing
    // it.
    EXPECT_EQ(options.currentPage(), page);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(playlist.isVisible());
    EXPECT_EQ(main.pos(), mainPlace);
    EXPECT_EQ(options.pos(), optionsPlace);
    // The page's own labels follow too.
    EXPECT_TRUE(page->detailsLine(0).startsWith(u"Author: "_s));
    EXPECT_TRUE(page->isCurrent(row(page->list(), u"English.lng"_s)));
}

TEST_F(InterfacePagesTest, InTheTrayTheMenuChangesAtOnce) {
    // The main window away (in the tray), its menu is the tray icon's.
    main.hide();
    // Restore's text in the current language confirms the tray menu is in use before the switch.
    ASSERT_EQ(main.actions().restore->text(), uiText(texts::Main::Restore));
    TInterfaceLang* page = openLanguages();
    ASSERT_TRUE(page);
    doubleClick(page->list(), row(page->list(), u"English.lng"_s));
    // Switching must not bring the hidden main window back.
    EXPECT_FALSE(main.isVisible());
    for (const auto& [action, text] :
         {std::pair{main.actions().restore, u"Restore"_s},
          std::pair{main.actions().exit, u"Exit"_s},
          std::pair{main.actions().about, LanguageFile().text(texts::Main::AboutQOR)}})
        EXPECT_EQ(action->text(), text);
    // Pins the default LanguageFile's AboutQOR to a known word, so the About entry above is not
    // just compared with itself.
    EXPECT_EQ(LanguageFile().text(texts::Main::AboutQOR), u"About"_s);
}

// A read-only bind mount in a private mount namespace stands for the CD the player once ran
// from: the pages store nothing there; the skin and tint change anyway, and the language stays.
TEST_F(InterfacePagesTest, OnAReadOnlyMediumNothingIsWritten) {
    // In the normal run readOnlyHome is empty. The test then reruns itself on a read-only medium
    // with that settings text and passes on the rerun's result, with the folder left untouched, or
    // skips where no private mount namespace can be made.
    const QString readOnly = test::readOnlyHome();
    if (readOnly.isEmpty()) {
        const test::ReadOnlyRerun rerun =
            test::rerunOnReadOnlyMedium("[Skin]\r\nName=DorvanStyle\r\n");
        if (!rerun.possible)
            GTEST_SKIP() << "no private mount namespace here";
        EXPECT_TRUE(rerun.passed) << rerun.output.toStdString();
        EXPECT_TRUE(rerun.folderUntouched);
        return;
    }
    // In the rerun, the program folder is resolved from the read-only home and the player binary's
    // folder, and the test stops unless that folder is seen as read-only.
    ProgramFolder::setCurrent(
        ProgramFolder::resolve(readOnly, QFileInfo(test::playerBinary()).path()));
    ASSERT_TRUE(ProgramFolder::current().isReadOnly());

    TInterfaceSkins* skinsPage = openSkins();
    ASSERT_TRUE(skinsPage);
    click(skinsPage->list(), row(skinsPage->list(), u"Light"_s));
    EXPECT_EQ(skins.currentName(), u"Light"_s);
    skinsPage->hueSlider()->setSliderDown(true);
    skinsPage->hueSlider()->setValue(90);
    skinsPage->hueSlider()->setSliderDown(false);
    EXPECT_EQ(skins.hue(), 90);

    // The Exit text before the double click must be unchanged after it, even though the skin and
    // hue did change in memory.
    const QString russianExit = main.actions().exit->text();
    TInterfaceLang* languages = openLanguages();
    ASSERT_TRUE(languages);
    doubleClick(languages->list(), row(languages->list(), u"English.lng"_s));
    EXPECT_EQ(main.actions().exit->text(), russianExit);
}

// The switch itself: a smaller window that shows is re-texted too and stays where it was.
TEST_F(InterfacePagesTest, SwitchingReTextsTheSmallerWindowsInPlace) {
    const LanguageFile english(
        ProgramFolder::current().findDataFile(u"Language"_s, u"English.lng"_s));
    // The queue manager is moved to a known spot first, so staying in place can be measured.
    QWidget* queue = playlist.queueManager();
    queue->show();
    queue->move(40, 50);
    const QPoint queuePlace = queue->pos();
    ASSERT_NE(queue->windowTitle(), english.text(texts::Playlist::QueueManager));
    // The tag editor is built here and never handed to switchLanguage, so the switch must reach it
    // on its own.
    TForm8 tagEditor(skins);
    tagEditor.open(u"/music/song.mp3"_s, nullptr, -1);
    tagEditor.move(60, 70);

    // Called directly, with an options window this test never showed.
    switchLanguage(u"English.lng"_s, context, &options);
    EXPECT_EQ(queue->windowTitle(), english.text(texts::Playlist::QueueManager));
    EXPECT_EQ(queue->pos(), queuePlace);
    EXPECT_TRUE(queue->isVisible());
    EXPECT_EQ(tagEditor.closeButton()->text(), english.text(texts::Tags::Close));
    EXPECT_EQ(tagEditor.pos(), QPoint(60, 70));
    // The options window was not showing: it stays away.
    EXPECT_FALSE(options.isVisible());
}

} // namespace
