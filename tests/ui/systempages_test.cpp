// The System group's output and connection pages, over the real windows and a real sound
// library: the output lists show the library as it runs, a change restarts it under the
// playing track; the connection page stores what is typed, the proxy password outside QOR.ini.
#include "core/config.h"
#include "core/programfolder.h"
#include "optionsfixture.h"
#include "playback/proxysettings.h"
#include "sound/soundoutput.h"
#include "sound/soundstream.h"
#include "ui/systemconnection.h"
#include "ui/systemgeneral.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QStandardItemModel>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <optional>

using namespace qor;
using namespace Qt::StringLiterals;
using PageId = TForm4::PageId;

namespace {

// Each page helper goes through openPage and then freeGivenUpPages, so a page opened earlier in a
// test can be freed by the next helper call. A test that must keep using, or check on, an earlier
// page holds it in a QPointer.
class SystemPagesTest : public test::OptionsFixture {
protected:
    TSystemGeneral* outputPage() {
        auto* page = openPage<TSystemGeneral>(PageId::SystemGeneral);
        freeGivenUpPages();
        return page;
    }
    // Returns only once passwordLoaded() holds, so the password field already has the stored value
    // before a test reads or types into it. The wait uses EXPECT, so if it times out the failure
    // is recorded and the page is still returned.
    TSystemConnection* connectionPage() {
        auto* page = openPage<TSystemConnection>(PageId::SystemConnection);
        freeGivenUpPages();
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->passwordLoaded(); }));
        return page;
    }
    // The library as start-up would leave it with these choices.
    void restartSound(int type, int rate) {
        // The library is closed before the output type is set and init runs, so each case starts
        // it afresh, as start-up would. Because these are ASSERTs inside a void helper, a failure
        // returns from this helper only, and the calling loop goes on.
        sound.close();
        ASSERT_TRUE(sound.setOutput(type));
        ASSERT_TRUE(sound.init(rate, 128, 10));
    }
    // A missing key reads back as "(none)", so a test can tell a key never written apart from one
    // stored empty, as the port cases below do.
    QString stored(SettingKey key) { return config().readString(key, u"(none)"_s); }
    // A choice in a list, and an edit left, take effect from the event loop.
    static void letQueuedRun() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }
    // Flushing right after the index change means the page's queued handler has already acted on
    // the library when the caller checks it.
    static void choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        letQueuedRun();
    }
    // For the user alone (the "user" flags repeat the owner's for the user running this).
    static QFile::Permissions ownerPermissions(const QString& file) {
        // With the user bits masked out, a 0600 file gives exactly ReadOwner | WriteOwner. Any
        // group or other bit would still be there and fail the comparison.
        return QFileInfo(file).permissions() &
               ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    }
    // Texts in list order, so a comparison checks count, order and spelling together.
    static QStringList entries(const QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }
    // Answers the message box that shows while the action runs, noting what it said.
    QString answerErrorBox(const std::function<void()>& action,
                           const std::function<void()>& whileShown = {}) {
        QString seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // For a critical box titled "FSOUND_Init", this builds "FSOUND_Init: <text>
                // (error)", the form the failing-output tests expect.
                seen = box->windowTitle() + u": "_s + box->text() +
                       (box->icon() == QMessageBox::Critical ? u" (error)"_s : QString());
                if (whileShown)
                    whileShown();
                box->button(QMessageBox::Ok)->click();
            }
        });
        poll.start(20);
        action();
        return seen;
    }
};

// QOR.ini is set to choices that differ from every case, so each index the page shows can only
// come from the running library. A rate the list does not hold shows as index -1, meaning no
// selection. The list offers 48000, 44100, 22050 and 11025, so 44100 is index 1 and 8000 gets -1.
TEST_F(SystemPagesTest, TheOutputListsShowTheLibraryAsItRunsNotTheSettings) {
    IniFile settings = config();
    settings.writeInteger(setting::System::OutputType, 1);
    settings.writeInteger(setting::System::OutputRate, 4); // 8000, which the page does not offer
    const struct {
        int type, rate;
        int typeShown, rateShown;
    } cases[] = {
        {0, 44100, 0, 1},
        {2, 48000, 2, 0},
        {1, 11025, 1, 3},
        {0, 8000, 0, -1},
    };
    // Each case restarts the library and then opens a fresh page, which frees the previous one, so
    // the lists are filled from the library as it now runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        restartSound(c.type, c.rate);
        TSystemGeneral* page = outputPage();
        EXPECT_EQ(entries(page->outputType()).size(), 3);
        EXPECT_EQ(page->outputType()->currentIndex(), c.typeShown);
        EXPECT_EQ(entries(page->outputRate()),
                  QStringList({"48000 Hz", "44100 Hz", "22050 Hz", "11025 Hz"}));
        EXPECT_EQ(page->outputRate()->currentIndex(), c.rateShown);
        // The system's choice first, then the type's devices in the library's order.
        EXPECT_EQ(entries(page->outputDevice()), output::deviceNames(c.type));
        EXPECT_EQ(page->outputDevice()->itemText(0), "Default");
        EXPECT_EQ(page->outputDevice()->currentIndex(), 0);
    }
    // Showing stores nothing.
    EXPECT_EQ(stored(setting::System::OutputType), "1");
    EXPECT_EQ(stored(setting::System::OutputRate), "4");
}

// The image is 20 pixels wider than the entry rectangle, so any ink painted beyond the entry shows
// up in the scan. Dark pixels (gray below 128) mark the text's leftmost and rightmost columns.
TEST_F(SystemPagesTest, AnEntryIsDrawnThreePixelsInAndCutToFit) {
    TSystemGeneral* page = outputPage();
    QAbstractItemDelegate* delegate = page->outputDevice()->itemDelegate();
    ASSERT_NE(qobject_cast<OutputEntryDelegate*>(delegate), nullptr);
    QStandardItemModel model;
    model.appendRow(new QStandardItem(u"Built-in Audio Analog Stereo Headphones"_s));
    QStyleOptionViewItem option;
    option.initFrom(page->outputDevice());
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Text, Qt::black);
    // With Selected cleared, the background is the white Base colour rather than a highlight, so
    // only the black text counts as dark.
    option.state &= ~QStyle::State_Selected;
    for (const int width : {400, 60}) {
        SCOPED_TRACE(width);
        QImage image(width + 20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        option.rect = QRect(0, 0, width, 20);
        QPainter painter(&image);
        delegate->paint(&painter, option, model.index(0, 0));
        painter.end();
        // Starting left at the image width and right at -1 means an image with no ink fails the
        // upper bound on left.
        int left = image.width(), right = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GE(left, OutputEntryDelegate::kTextIndent);
        // Two extra pixels allow for a glyph's own left bearing inside the indent.
        EXPECT_LE(left, OutputEntryDelegate::kTextIndent + 2);
        EXPECT_LT(right, width); // never past the entry
        if (width == 60) {
            EXPECT_GT(right, width - 20); // cut, not left out: the ellipsis ends it
        }
    }
}

// The cases run in order and each starts from the previous one's result: the type stays 0 until
// the second case, and the rate stays 22050 until the third. The stored columns show that a rate
// change writes only OutputRate. A type change writes both OutputType and OutputDriver "0". Rate
// index 2 is 22050 and index 0 is 48000, as in the list above.
TEST_F(SystemPagesTest, AChangeRestartsTheLibraryUnderThePlayingTrackAndIsStored) {
    const struct {
        const char* name;
        std::function<QComboBox*(TSystemGeneral*)> list;
        int choose;
        int type, rate;                                     // the library afterwards
        const char *outputType, *outputDriver, *outputRate; // QOR.ini afterwards
    } cases[] = {
        {"rate", &TSystemGeneral::outputRate, 2, 0, 22050, "(none)", "(none)", "2"},
        {"type", &TSystemGeneral::outputType, 2, 2, 22050, "2", "0", "2"},
        {"rate again", &TSystemGeneral::outputRate, 0, 2, 48000, "2", "0", "0"},
        {"type back", &TSystemGeneral::outputType, 0, 0, 48000, "0", "0", "0"},
    };
    // Row 1 is selected and entry 1 is played, so track "b" is both the current row and the
    // playing track while the output changes.
    tabs.list(0)->setCurrentRow(1);
    engine.playEntry(0, 1);
    ASSERT_TRUE(playing("b"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Waiting past 300 ms separates continuing from starting over. A restart would put the
        // position near 0, below at - 50, which is at least 250.
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine.stream()->timeMs() > 300; }));
        TSystemGeneral* page = outputPage();
        const int at = engine.stream()->timeMs();
        const QString title = main.windowTitle();
        choose(c.list(page), c.choose);
        EXPECT_EQ(sound.output(), c.type);
        EXPECT_EQ(sound.mixRate(), c.rate);
        ASSERT_TRUE(engine.isPlaying());
        EXPECT_EQ(state.CurrentTrack.FileName, track("b"));
        // Where it was, give or take the moments the change itself took (longer under the
        // sanitizers); a track started over would be far behind.
        EXPECT_GE(engine.stream()->timeMs(), at - 50);
        // kSlowdown widens only the upper bound. Falling behind the earlier position would still
        // mean the track restarted.
        EXPECT_LE(engine.stream()->timeMs(), at + 100 * test::kSlowdown);
        EXPECT_EQ(main.windowTitle(), title);
        EXPECT_EQ(page->outputType()->currentIndex(), c.type);
        EXPECT_EQ(stored(setting::System::OutputType), c.outputType);
        EXPECT_EQ(stored(setting::System::OutputDriver), c.outputDriver);
        EXPECT_EQ(stored(setting::System::OutputRate), c.outputRate);
    }
}

// The guard points QOR_AUDIO_SINK at a sink that does not exist, so the chosen rate fails to
// start. It is reset while the box is still open, so the environment is normal again before the
// change returns. The library then stays at 44100 and initialised, the list stays on index 1, and
// no OutputRate is written.
TEST_F(SystemPagesTest, AFailingOutputIsShownAndThePreviousOneKeepsPlaying) {
    engine.playEntry(0, 0);
    ASSERT_TRUE(playing("a"));
    TSystemGeneral* page = outputPage();
    auto broken = std::make_unique<test::EnvGuard>("QOR_AUDIO_SINK", "nosuchaudiosink");
    const QString said =
        answerErrorBox([&] { choose(page->outputRate(), 0); }, [&] { broken.reset(); });
    EXPECT_EQ(said, "FSOUND_Init: Error initializing output device (error)");
    EXPECT_EQ(sound.mixRate(), 44100);
    EXPECT_TRUE(sound.initialised());
    EXPECT_EQ(page->outputRate()->currentIndex(), 1); // the list does not lie
    EXPECT_FALSE(config().valueExists(setting::System::OutputRate));
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_EQ(state.CurrentTrack.FileName, track("a"));
}

// The user may go to another page while a change's error shows: the page and its lists are
// freed under the box, and the change ends as any failed one.
TEST_F(SystemPagesTest, APageLeftWhileItsErrorShowsIsFreedAndTheChangeFailsAsEver) {
    engine.playEntry(0, 0);
    ASSERT_TRUE(playing("a"));
    options.setGroupOpen(TForm4::Group::System, true);
    // The System group is opened so the connection page's button is there to click. A QPointer
    // turns the freed page into null instead of a dangling pointer, so the isNull check inside the
    // box is meaningful.
    const QPointer<TSystemGeneral> page = outputPage();
    auto broken = std::make_unique<test::EnvGuard>("QOR_AUDIO_SINK", "nosuchaudiosink");
    const QString said = answerErrorBox([&] { choose(page->outputRate(), 0); },
                                        [&] {
                                            broken.reset();
                                            // The click and the freeing happen while the failed
                                            // change is still waiting inside its error box. The
                                            // change then has to finish without the page it came
                                            // from.
                                            options.pageButton(PageId::SystemConnection)->click();
                                            freeGivenUpPages();
                                            EXPECT_TRUE(page.isNull());
                                        });
    EXPECT_EQ(said, "FSOUND_Init: Error initializing output device (error)");
    EXPECT_TRUE(qobject_cast<TSystemConnection*>(options.currentPage()));
    EXPECT_EQ(sound.mixRate(), 44100);
    EXPECT_TRUE(sound.initialised());
    EXPECT_FALSE(config().valueExists(setting::System::OutputRate));
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_EQ(state.CurrentTrack.FileName, track("a"));
}

// QOR.ini is written byte for byte, with CRLF lines, before each page opens. An empty ProxyPort
// line gives the same page as no file at all: buffer 64000, pre-buffer and re-buffer 95, proxy
// off, all edits empty. The file is read back afterwards to show the page wrote nothing.
TEST_F(SystemPagesTest, TheConnectionPageShowsTheStreamSettings) {
    const struct {
        const char* name;
        QByteArray ini;
        int buffer, preBuffer, reBuffer;
        bool proxy;
        const char *server, *user, *port;
    } cases[] = {
        {"missing", "", 64000, 95, 95, false, "", "", ""},
        {"stored",
         "[NetStream]\r\nBufferSize=5\r\nPreBuffer=10\r\nReBuffer=99\r\nUseProxy=1\r\n"
         "ProxyServer=proxy.lan\r\nProxyUser=me\r\nProxyPort=3128\r\n",
         5, 10, 99, true, "proxy.lan", "me", "3128"},
        {"empty port", "[NetStream]\r\nProxyPort=\r\n", 64000, 95, 95, false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(home.file(u"QOR.ini"_s), c.ini);
        TSystemConnection* page = connectionPage();
        EXPECT_EQ(page->bufferSize()->value(), c.buffer);
        EXPECT_EQ(page->preBuffer()->value(), c.preBuffer);
        EXPECT_EQ(page->reBuffer()->value(), c.reBuffer);
        EXPECT_EQ(page->proxy()->isChecked(), c.proxy);
        EXPECT_EQ(page->server()->text(), c.server);
        EXPECT_EQ(page->user()->text(), c.user);
        EXPECT_EQ(page->port()->text(), c.port);
        EXPECT_EQ(test::readFile(home.file(u"QOR.ini"_s)), c.ini); // showing stores nothing
    }
}

// Each case opens a fresh page and checks the store straight after typing, with no event loop in
// between, so each edit is stored as it is made. An emptied spin box still shows nothing but
// stores a number: 10000 for the buffer and 1 for the re-buffer. An emptied port, by contrast, is
// stored as an empty string.
TEST_F(SystemPagesTest, TheConnectionPageStoresWhatIsTyped) {
    const struct {
        const char* name;
        std::function<QLineEdit*(TSystemConnection*)> edit;
        std::function<void(QLineEdit*)> type;
        SettingKey key;
        const char* shows;
        const char* stored;
    } cases[] = {
        {"buffer typed below its range",
         [](TSystemConnection* p) { return p->bufferSize()->findChild<QLineEdit*>(); },
         [](QLineEdit* e) { e->selectAll(), QTest::keyClicks(e, u"5"_s); },
         setting::NetStream::BufferSize, "5", "5"},
        {"buffer emptied",
         [](TSystemConnection* p) { return p->bufferSize()->findChild<QLineEdit*>(); },
         [](QLineEdit* e) { e->selectAll(), QTest::keyClick(e, Qt::Key_Delete); },
         setting::NetStream::BufferSize, "", "10000"},
        {"pre-buffer typed",
         [](TSystemConnection* p) { return p->preBuffer()->findChild<QLineEdit*>(); },
         [](QLineEdit* e) { e->selectAll(), QTest::keyClicks(e, u"7"_s); },
         setting::NetStream::PreBuffer, "7", "7"},
        {"re-buffer emptied",
         [](TSystemConnection* p) { return p->reBuffer()->findChild<QLineEdit*>(); },
         [](QLineEdit* e) { e->selectAll(), QTest::keyClick(e, Qt::Key_Backspace); },
         setting::NetStream::ReBuffer, "", "1"},
        {"port digits only", &TSystemConnection::port,
         [](QLineEdit* e) { e->clear(), QTest::keyClicks(e, u"8a0-8"_s); },
         setting::NetStream::ProxyPort, "808", "808"},
        {"port of five digits at most", &TSystemConnection::port,
         [](QLineEdit* e) { e->clear(), QTest::keyClicks(e, u"1234567"_s); },
         setting::NetStream::ProxyPort, "12345", "12345"},
        {"port backspace", &TSystemConnection::port,
         [](QLineEdit* e) {
             // "31" and then a backspace shows and stores "3", so the store follows each edit and
             // not only the first one.
             e->clear();
             QTest::keyClicks(e, u"31"_s);
             QTest::keyClick(e, Qt::Key_Backspace);
         },
         setting::NetStream::ProxyPort, "3", "3"},
        {"port emptied", &TSystemConnection::port,
         [](QLineEdit* e) {
             e->clear();
             QTest::keyClicks(e, u"9"_s);
             QTest::keyClick(e, Qt::Key_Backspace);
         },
         setting::NetStream::ProxyPort, "", ""},
        {"server", &TSystemConnection::server,
         [](QLineEdit* e) { QTest::keyClicks(e, u"proxy.lan"_s); }, setting::NetStream::ProxyServer,
         "proxy.lan", "proxy.lan"},
        {"user", &TSystemConnection::user, [](QLineEdit* e) { QTest::keyClicks(e, u"me"_s); },
         setting::NetStream::ProxyUser, "me", "me"},
    };
    // The proxy is ticked first because the proxy box's edits are disabled when it is unticked, as
    // the next test shows. Key clicks into a disabled edit would change nothing.
    config().writeBool(setting::NetStream::UseProxy, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSystemConnection* page = connectionPage();
        QLineEdit* edit = c.edit(page);
        edit->setFocus();
        c.type(edit);
        EXPECT_EQ(edit->text(), c.shows);
        EXPECT_EQ(stored(c.key), c.stored);
    }
    // An emptied port is shown empty next time.
    EXPECT_EQ(connectionPage()->port()->text(), "");

    // The spin buttons keep to the range; typing did not.
    TSystemConnection* page = connectionPage();
    // The buffer is typed down to 5, below what the arrows allow. stepUp then clamps it to 10000
    // and stores that. On the pre-buffer, stepping up from 99 stays at 99.
    page->bufferSize()->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(page->bufferSize()->findChild<QLineEdit*>(), u"5"_s);
    page->bufferSize()->stepUp();
    EXPECT_EQ(page->bufferSize()->value(), 10000);
    EXPECT_EQ(stored(setting::NetStream::BufferSize), "10000");
    page->preBuffer()->setValue(99);
    page->preBuffer()->stepUp();
    EXPECT_EQ(page->preBuffer()->value(), 99);
}

// All the box's child widgets are collected once before the loop, labels included. Each pass first
// sets the opposite state, so the click below has to toggle the box into the expected state.
TEST_F(SystemPagesTest, TheProxyBoxEnablesExactlyItsEdits) {
    TSystemConnection* page = connectionPage();
    const QList<QWidget*> proxyParts = page->proxy()->findChildren<QWidget*>();
    ASSERT_EQ(page->proxy()->findChildren<QLineEdit*>().size(), 4);
    ASSERT_EQ(page->proxy()->findChildren<QLabel*>().size(), 4);
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        page->proxy()->setChecked(!ticked);
        // A click on the check box in the caption line.
        QStyleOptionGroupBox option;
        option.initFrom(page->proxy());
        option.subControls = QStyle::SC_GroupBoxCheckBox;
        option.features = QStyleOptionFrame::None;
        option.state |= QStyle::State_On;
        option.text = page->proxy()->title();
        option.lineWidth = 1;
        // The check box rectangle is taken from the widget's own style with a hand-filled option.
        // The click therefore lands where that style draws the caption's check box and goes
        // through the group box's real mouse handling.
        const QRect box = page->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                        QStyle::SC_GroupBoxCheckBox, page->proxy());
        QTest::mouseClick(page->proxy(), Qt::LeftButton, {}, box.center());
        EXPECT_EQ(page->proxy()->isChecked(), ticked);
        for (QWidget* part : proxyParts)
            EXPECT_EQ(part->isEnabled(), ticked) << part->metaObject()->className();
        for (QWidget* other :
             {static_cast<QWidget*>(page->bufferSize()), static_cast<QWidget*>(page->preBuffer())})
            EXPECT_TRUE(other->isEnabled());
        EXPECT_EQ(stored(setting::NetStream::UseProxy), ticked ? "1" : "0");
    }
}

TEST_F(SystemPagesTest, WithoutAKeyringThePasswordGoesToAPrivateFileNeverToQorIni) {
    IniFile settings = config();
    settings.writeBool(setting::NetStream::UseProxy, true);
    settings.writeString(setting::NetStream::ProxyServer, u"proxy.lan"_s);
    settings.writeString(setting::NetStream::ProxyUser, u"me"_s);
    settings.writeInteger(setting::NetStream::ProxyPort, 3128);
    const QString file = home.file(u"proxy-password"_s);
    // With no keyring, proxyPasswordFile resolves to proxy-password in the test's home folder,
    // which is the file checked throughout.
    ASSERT_EQ(proxyPasswordFile(), file);

    TSystemConnection* page = connectionPage();
    EXPECT_EQ(page->password()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(page->passwordPlace()->isVisibleTo(page));
    page->password()->setFocus();
    QTest::keyClicks(page->password(), u"s3cr:t"_s);
    // Typing alone writes nothing. Return queues the store, and letQueuedRun delivers it before
    // the file is read.
    EXPECT_FALSE(QFileInfo::exists(file)); // not on every keystroke
    QTest::keyClick(page->password(), Qt::Key_Return);
    letQueuedRun();
    EXPECT_EQ(test::readFile(file), "s3cr:t");
    EXPECT_EQ(ownerPermissions(file), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(page->passwordPlace()->isVisibleTo(page));
    EXPECT_TRUE(page->passwordPlace()->text().endsWith(file))
        << page->passwordPlace()->text().toStdString();
    // The stored password goes into the proxy string as user:password@server:port, with the colon
    // inside the password kept as typed.
    EXPECT_EQ(proxyFromSettings(), "me:s3cr:t@proxy.lan:3128"); // what streams go through

    // A pause in typing stores it too, and so does leaving the page before that.
    QTest::keyClick(page->password(), Qt::Key_Backspace);
    // The backspace leaves "s3cr:". Nothing delivers posted events here, so the file only changes
    // through the pause-driven store, which qWaitFor's event loop lets run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::readFile(file) == "s3cr:"; }));
    QTest::keyClicks(page->password(), u"x"_s);
    // "x" is typed and the page is then freed before the pause store has had time. The later file
    // check shows that freeing the page stores the text too.
    connectionPage(); // a fresh page: the one typed into is freed
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::readFile(file) == "s3cr:x"; }));
    TSystemConnection* again = connectionPage();
    EXPECT_EQ(again->password()->text(), "s3cr:x");
    EXPECT_TRUE(again->passwordPlace()->isVisibleTo(again));

    // An emptied password leaves no file.
    again->password()->setFocus();
    again->password()->selectAll();
    // Delete on a fully selected field empties it, and Return then stores the empty password. That
    // store removes the file and hides the place label. QOR.ini is checked both as raw bytes and
    // through config for any trace of the password.
    QTest::keyClick(again->password(), Qt::Key_Delete);
    QTest::keyClick(again->password(), Qt::Key_Return);
    letQueuedRun();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(again->passwordPlace()->isVisibleTo(again));
    EXPECT_FALSE(test::readFile(home.file(u"QOR.ini"_s)).contains("s3cr"));
    EXPECT_FALSE(config().valueExists(u"NetStream", u"ProxyPassword"));
}

// Typed just before quitting: the options window is freed after the event loop has ended,
// with nothing left to run a deferred store.
TEST_F(SystemPagesTest, APasswordTypedJustBeforeQuittingIsStored) {
    const QString file = home.file(u"proxy-password"_s);
    config().writeBool(setting::NetStream::UseProxy, true);
    // The window is built directly rather than through the fixture, so its destruction happens at
    // a point the test chooses.
    auto window = std::make_unique<TForm4>(context);
    window->buildPage(PageId::SystemConnection);
    auto* page = qobject_cast<TSystemConnection*>(window->currentPage());
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->passwordLoaded(); }));
    page->password()->setFocus();
    QTest::keyClicks(page->password(), u"l4st"_s);
    // Loop level 0 means no exec() is running, so any deferred store would never be delivered. The
    // text therefore has to be written while window.reset() frees the page.
    ASSERT_EQ(QThread::currentThread()->loopLevel(), 0);
    window.reset();
    EXPECT_EQ(test::readFile(file), "l4st");
    EXPECT_EQ(ownerPermissions(file), QFile::ReadOwner | QFile::WriteOwner);
}

// A read-only bind mount in a private mount namespace stands for the CD the player once ran
// from: the pages store nothing there, and the output still changes.
TEST_F(SystemPagesTest, OnAReadOnlyMediumNothingIsWritten) {
    // An empty result means this run is not on the read-only medium. The test binary is then run
    // again inside a private mount namespace with a QOR.ini holding UseProxy=1. The outer run only
    // checks that the rerun passed and that the folder was left untouched.
    const QString readOnly = test::readOnlyHome();
    if (readOnly.isEmpty()) {
        const test::ReadOnlyRerun rerun =
            test::rerunOnReadOnlyMedium("[NetStream]\r\nUseProxy=1\r\n");
        if (!rerun.possible)
            GTEST_SKIP() << "no private mount namespace here";
        EXPECT_TRUE(rerun.passed) << rerun.output.toStdString();
        EXPECT_TRUE(rerun.folderUntouched);
        return;
    }
    // The writable folder is kept so it can be restored at the end, and later tests in the same
    // process keep writing to their own home.
    const ProgramFolder writable = ProgramFolder::current();
    ProgramFolder::setCurrent(
        ProgramFolder::resolve(readOnly, QFileInfo(test::playerBinary()).path()));
    ASSERT_TRUE(ProgramFolder::current().isReadOnly());

    TSystemGeneral* output = outputPage();
    // The output changes still reach the running library even though nothing can be stored: the
    // rate goes to 22050 and the type to 1.
    choose(output->outputRate(), 2);
    EXPECT_EQ(sound.mixRate(), 22050);
    choose(output->outputType(), 1);
    EXPECT_EQ(sound.output(), 1);
    TSystemConnection* page = connectionPage();
    page->proxy()->setChecked(false);
    QTest::keyClicks(page->server(), u"proxy.lan"_s);
    QTest::keyClicks(page->port(), u"8080"_s);
    page->bufferSize()->setValue(20000);
    page->password()->setFocus();
    QTest::keyClicks(page->password(), u"secret"_s);
    QTest::keyClick(page->password(), Qt::Key_Return);
    // Opening a fresh page gives up the typed-into one. The wait that follows lets any store it
    // left behind run, so a write to the medium would happen inside the rerun and show up in the
    // outer folderUntouched check.
    connectionPage();
    QTest::qWait(50); // a password typed into a page given up would be stored now

    ProgramFolder::setCurrent(writable);
}

} // namespace
