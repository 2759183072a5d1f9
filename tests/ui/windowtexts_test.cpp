// Every text of the playlist window, the queue manager, the About box, the tag editor and the
// options pages, and each window's title in its title bar, fits where it is shown, at the
// windows' own sizes. The suite runs twice: as it is, and on a screen of twice the pixel
// density (QT_SCALE_FACTOR=2).
#include "core/config.h"
#include "playback/playbackengine.h"
#include "playerparts.h"
#include "playlist/playlisttabs.h"
#include "playlist/tracklist.h"
#include "skin/skinmanager.h"
#include "sound/soundlibrary.h"
#include "testsupport.h"
#include "ui/aboutwindow.h"
#include "ui/mainwindow.h"
#include "ui/optionswindow.h"
#include "ui/playeractions.h"
#include "ui/playlistwindow.h"
#include "ui/queuemanager.h"
#include "ui/tageditorwindow.h"
#include "widgets/skinbutton.h"
#include "widgets/skinwindowframe.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// The screen the suite runs on is the one it was started for.
qreal expectedPixelRatio() {
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

// Where a text does not fit its widget: "" when it does.
std::string clipped(const QString& what, const QString& text, const QFontMetrics& metrics,
                    const QSize& room) {
    const int needed = metrics.horizontalAdvance(text);
    if (needed <= room.width() && metrics.height() <= room.height())
        return {};
    return QStringLiteral("%1 \"%2\" needs %3 x %4, has %5 x %6")
        .arg(what, text)
        .arg(needed)
        .arg(metrics.height())
        .arg(room.width())
        .arg(room.height())
        .toStdString();
}

std::string labelClipped(const QLabel* label) {
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        if (document.idealWidth() <= room.width())
            return {};
        return QStringLiteral("label \"%1\" needs %2, has %3")
            .arg(document.toPlainText())
            .arg(document.idealWidth())
            .arg(room.width())
            .toStdString();
    }
    if (label->wordWrap()) {
        const QRect needed =
            label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text());
        if (needed.width() <= room.width() && needed.height() <= room.height())
            return {};
        return QStringLiteral("wrapped label \"%1\" needs %2 x %3, has %4 x %5")
            .arg(label->text())
            .arg(needed.width())
            .arg(needed.height())
            .arg(room.width())
            .arg(room.height())
            .toStdString();
    }
    return clipped(QStringLiteral("label"), label->text(), label->fontMetrics(), room.size());
}

std::string buttonClipped(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return clipped(QStringLiteral("button"), QString(button->text()).remove(u'&'),
                   button->fontMetrics(), room.size());
}

// The room a line edit gives its text, less what covers it.
std::string lineEditClipped(const QLineEdit* edit) {
    const int frame = edit->hasFrame()
                          ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit)
                          : 0;
    const QMargins margins = edit->textMargins();
    constexpr int kInnerMargin = 2; // each side, QLineEdit's own
    const QSize room(edit->width() - 2 * frame - margins.left() - margins.right() -
                         2 * kInnerMargin,
                     edit->height() - 2 * frame - margins.top() - margins.bottom());
    return clipped(QStringLiteral("box"), edit->placeholderText(), edit->fontMetrics(), room);
}

// Every label and button of the window that shows, and the search box's placeholder.
void expectTextsFit(const QWidget& window) {
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisibleTo(&window) && !label->text().isEmpty()) {
            EXPECT_EQ(labelClipped(label), "");
        }
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisibleTo(&window)) {
            EXPECT_EQ(buttonClipped(button), "");
        }
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>())
        if (edit->isVisibleTo(&window)) {
            EXPECT_EQ(lineEditClipped(edit), "");
        }
}

// The window's title in its skin title bar: from 8 pixels in to 4 short of the close button.
void expectTitleFits(const QWidget& window) {
    const auto* frame =
        window.findChild<const SkinWindowFrame*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(frame);
    const QSize room(frame->closeButton()->x() - 4 - 8, frame->height());
    EXPECT_EQ(clipped(QStringLiteral("title"), window.windowTitle(), frame->fontMetrics(), room),
              "");
}

class WindowTexts : public ::testing::TestWithParam<const char*>, protected test::PlayerParts {
protected:
    static void SetUpTestSuite() { SoundLibrary::initialiseGStreamer(); }

    void SetUp() override {
        config().writeString(u"Language", u"Current", QString::fromLatin1(GetParam()));
    }

    PlayerActions actions{engine, state, tabs};
    PlaylistWindow window{engine, state, tabs, actions, skins};
};

TEST_P(WindowTexts, PlaylistWindow) {
    // Long enough for the vertical scroll bar, with a total time of three digits of hours.
    QList<QString> entries;
    for (int i = 0; i < 200; ++i)
        entries << QStringLiteral("/music/%1.mp3|Artist|A title long enough to be cut short at "
                                  "the right|59:59|320|44,1|Joint Stereo")
                       .arg(i);
    tabs.list(0)->setEntries(entries);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.devicePixelRatio(), expectedPixelRatio());
    EXPECT_EQ(window.size(), QSize(330, SkinWindowFrame::kTitleHeight + 230));

    QListView* view = window.view();
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    // Each entry, and so its time at the right end, lies within what the list shows.
    const QRect shown = view->viewport()->rect();
    for (int row : {0, 1, 5}) {
        const QRect item = view->visualRect(tabs.list(0)->index(row));
        EXPECT_EQ(item.left(), shown.left()) << row;
        EXPECT_EQ(item.right(), shown.right()) << row;
    }
    expectTextsFit(window);
    expectTitleFits(window);

    // Taller, at the narrowest it may be: the list still has no horizontal bar.
    window.resize(330, 400);
    QApplication::processEvents();
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
}

TEST_P(WindowTexts, QueueManager) {
    QueueManager& manager = *window.queueManager();
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
    EXPECT_EQ(manager.size(), QSize(330, 231 + SkinWindowFrame::kTitleHeight));
    expectTextsFit(manager);
    expectTitleFits(manager);
}

TEST_P(WindowTexts, AboutWindow) {
    AboutWindow about(skins);
    about.setWindowIcon(QIcon(QStringLiteral(":/icons/qor-player.svg"))); // the main window's
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.size(), QSize(293, 192 + SkinWindowFrame::kTitleHeight));
    expectTextsFit(about);
    expectTitleFits(about);
}

TEST_P(WindowTexts, OptionsPages) {
    MainWindow main(engine, state, tabs, skins, false);
    PlaylistWindow playlist(engine, state, tabs, main.actions(), skins);
    TForm4 options(OptionsContext{main, playlist, engine, sound, skins});
    options.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
    expectTitleFits(options);
    using PageId = TForm4::PageId;
    for (const PageId page :
         {PageId::SystemGeneral, PageId::SystemConnection, PageId::SystemQORUpdate,
          PageId::PlayerGeneral, PageId::PlayerPlaylist, PageId::PlayerTray, PageId::InterfaceSkins,
          PageId::QORX}) {
        options.buildPage(page);
        QApplication::processEvents();
        SCOPED_TRACE(options.currentPage()->objectName().toStdString());
        expectTextsFit(*options.currentPage());
    }
}

TEST_P(WindowTexts, TagEditor) {
    // A tagged MP3 with a cover, so the summary's rows share the page with the picture.
    const QString wav = home.file(QStringLiteral("tone.wav"));
    const QString cover = home.file(QStringLiteral("cover.jpg"));
    const QString song = home.file(QStringLiteral("song.mp3"));
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(cover));
    test::runTool(QStringLiteral("sox"),
                  {"-n", "-r", "44100", "-c", "2", wav, "synth", "1", "sine", "440"});
    test::runTool(QStringLiteral("lame"),
                  {"--quiet", "-b", "320", "--tt", "A title long enough to scroll in its row",
                   "--ta", "An artist", "--tl", "An album", "--tg", "Rock", "--ty", "2001", "--ti",
                   cover, wav, song});
    TForm8 editor(skins);
    editor.open(song, nullptr, -1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ(editor.size(), QSize(545, 366 + SkinWindowFrame::kTitleHeight));
    EXPECT_TRUE(editor.picture()->isVisible());
    expectTitleFits(editor);
    for (int page = 0; page < editor.pages()->count(); ++page) {
        editor.pages()->setCurrentIndex(page);
        QApplication::processEvents();
        SCOPED_TRACE(editor.pages()->tabText(page).toStdString());
        expectTextsFit(editor);
        // Nothing of the page is pushed out of it.
        const QWidget* shown = editor.pages()->currentWidget();
        for (const QWidget* child : shown->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(shown)) {
                EXPECT_TRUE(shown->rect().contains(child->geometry()))
                    << child->metaObject()->className();
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowTexts, ::testing::Values("Russian.lng", "English.lng"),
                         [](const auto& info) { return std::string(info.param).substr(0, 7); });

} // namespace
