// The display device's options page over the player's real windows, and the main window's
// delayed message to the device, against a fake device at the far end of a real
// pseudo-terminal pair: what the page shows and stores, and the bytes the device receives.
#include "core/config.h"
#include "core/version.h"
#include "fakeqorxdevice.h"
#include "optionsfixture.h"
#include "platform/qorxdevice.h"
#include "ui/qorxpage.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace qor;
using namespace Qt::StringLiterals;
using PageId = TForm4::PageId;
using test::FakeQorxDevice;

namespace {

const QColor kSkyBlue(166, 202, 240);
const QColor kRed(255, 59, 59);

class QorxPageTest : public test::OptionsFixture {
protected:
    void SetUp() override {
        OptionsFixture::SetUp();
        // The main window's greeting to the device is not what these tests look at.
        main.findChild<QTimer*>(u"QORXDelaySend"_s)->stop();
    }
    TQORX* page() {
        auto* page = openPage<TQORX>(PageId::QORX);
        freeGivenUpPages();
        return page;
    }
    void listPorts(const QStringList& ports) {
        main.qorxDevice().setPortLister([ports] { return ports; });
    }
    static QString stored(SettingKey key) { return config().readString(key, u"(none)"_s); }
    static QColor colour(const TQORX* page) {
        return page->panel()->palette().color(QPalette::Window);
    }
    // Until the search has ended and the button is back.
    static bool searchEnds(const TQORX* page) {
        return QTest::qWaitFor([&] { return page->refreshButton()->isEnabled(); },
                               test::deadline(30000));
    }
};

TEST_F(QorxPageTest, PanelAndFontAsStored) {
    const struct {
        const char* port;
        const char* info;
        const char* font;
        QString text;
        QColor colour;
        bool bold;
    } cases[] = {
        {"/dev/ttyUSB0", "414243", "1", u"ABC\nПорт: /dev/ttyUSB0"_s, kSkyBlue, true},
        {"/dev/ttyUSB0", "", "0", u"Устройство не найдено"_s, kRed, false},
        {"", "414243", "1", u"Устройство не найдено"_s, kRed, true},
        // Any font but 1 is sent as the regular one, and shown so.
        {nullptr, nullptr, "2", u"Устройство не найдено"_s, kRed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        IniFile settings = config();
        settings.writeString(setting::QORX::Port, QString::fromLatin1(c.port));
        settings.writeString(setting::QORX::Info, QString::fromLatin1(c.info));
        settings.writeString(setting::QORX::Font, QString::fromLatin1(c.font));
        TQORX* shown = page();
        EXPECT_EQ(shown->panel()->text(), c.text);
        EXPECT_EQ(colour(shown), c.colour);
        EXPECT_EQ(shown->boldFont()->isChecked(), c.bold);
        EXPECT_EQ(shown->regularFont()->isChecked(), !c.bold);
        EXPECT_EQ(shown->refreshButton()->text(), "Обновить");
        EXPECT_TRUE(shown->refreshButton()->isEnabled());
    }
}

TEST_F(QorxPageTest, AFontClickedIsStoredAtOnce) {
    TQORX* shown = page();
    EXPECT_EQ(shown->regularFont()->text(), "Обычный шрифт");
    EXPECT_EQ(shown->boldFont()->text(), "Жирный шрифт");
    shown->boldFont()->click();
    EXPECT_EQ(stored(setting::QORX::Font), "1");
    shown->regularFont()->click();
    EXPECT_EQ(stored(setting::QORX::Font), "0");
}

// The device answers bit by bit on one port, another port stays silent: the page says it is
// searching while characters come, then where the device is; that is what QOR.ini keeps, also
// after the silent port has given up.
TEST_F(QorxPageTest, ASearchFindsTheDevice) {
    FakeQorxDevice device(FakeQorxDevice::Behaviour::SlowAnswer);
    FakeQorxDevice empty(FakeQorxDevice::Behaviour::Silent);
    ASSERT_TRUE(device.isReady());
    ASSERT_TRUE(empty.isReady());
    listPorts({empty.portName(), device.portName()});
    TQORX* shown = page();
    ASSERT_EQ(shown->panel()->text(), "Устройство не найдено");

    shown->refreshButton()->click();
    EXPECT_FALSE(shown->refreshButton()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown->panel()->text() == "Поиск устройства..."; },
                                test::deadline(10000)));
    EXPECT_FALSE(shown->refreshButton()->isEnabled());
    ASSERT_TRUE(searchEnds(shown));
    EXPECT_EQ(shown->panel()->text(), "ABC\nПорт: " + device.portName());
    EXPECT_EQ(colour(shown), kSkyBlue);
    EXPECT_EQ(stored(setting::QORX::Port), device.portName());
    EXPECT_EQ(stored(setting::QORX::Info), "414243");
    EXPECT_EQ(device.probes(), 1);
    EXPECT_EQ(empty.probes(), 1);
}

// Every port silent: the device is forgotten, and the page says it was not found.
TEST_F(QorxPageTest, SilentPortsLeaveNoDevice) {
    FakeQorxDevice empty(FakeQorxDevice::Behaviour::Silent);
    ASSERT_TRUE(empty.isReady());
    IniFile settings = config();
    settings.writeString(setting::QORX::Port, u"/dev/ttyUSB0"_s);
    settings.writeString(setting::QORX::Info, u"414243"_s);
    listPorts({empty.portName()});
    TQORX* shown = page();
    ASSERT_EQ(colour(shown), kSkyBlue);

    shown->refreshButton()->click();
    EXPECT_FALSE(shown->refreshButton()->isEnabled());
    ASSERT_TRUE(searchEnds(shown));
    EXPECT_EQ(shown->panel()->text(), "Устройство не найдено");
    EXPECT_EQ(colour(shown), kRed);
    EXPECT_EQ(stored(setting::QORX::Port), "");
    EXPECT_EQ(stored(setting::QORX::Info), "");
    EXPECT_EQ(empty.probes(), 1);
}

TEST_F(QorxPageTest, WithoutPortsNothingStarts) {
    IniFile settings = config();
    settings.writeString(setting::QORX::Port, u"/dev/ttyUSB0"_s);
    settings.writeString(setting::QORX::Info, u"414243"_s);
    listPorts({});
    TQORX* shown = page();
    shown->refreshButton()->click();
    EXPECT_TRUE(shown->refreshButton()->isEnabled());
    EXPECT_FALSE(main.qorxDevice().isSearching());
    EXPECT_EQ(shown->panel()->text(), "ABC\nПорт: /dev/ttyUSB0");
    EXPECT_EQ(stored(setting::QORX::Port), "/dev/ttyUSB0");
}

// The search belongs to the player, not to the page: it goes on when another page is shown,
// and the page built again meanwhile shows it running and then its result.
TEST_F(QorxPageTest, ASearchOutlivesItsPage) {
    FakeQorxDevice device(FakeQorxDevice::Behaviour::SlowAnswer);
    ASSERT_TRUE(device.isReady());
    listPorts({device.portName()});
    page()->refreshButton()->click();
    openPage<QWidget>(PageId::SystemQORUpdate);
    freeGivenUpPages();

    TQORX* shown = page();
    ASSERT_TRUE(main.qorxDevice().isSearching()) << "the answer takes over half a second";
    EXPECT_FALSE(shown->refreshButton()->isEnabled());
    EXPECT_EQ(shown->panel()->text(), "Поиск устройства...");
    ASSERT_TRUE(searchEnds(shown));
    EXPECT_EQ(shown->panel()->text(), "ABC\nПорт: " + device.portName());
    EXPECT_EQ(colour(shown), kSkyBlue);
}

// The main window with a device at its port from the start: what the device receives from the
// delay timer.
class DisplayDelayTest : public ::testing::Test, protected test::PlayerParts {
protected:
    static void SetUpTestSuite() { SoundLibrary::initialiseGStreamer(); }
    void SetUp() override {
        ASSERT_TRUE(device.isReady());
        config().writeString(setting::QORX::Port, device.portName());
        main.emplace(engine, state, tabs, skins, false);
    }
    QTimer* delay() { return main->findChild<QTimer*>(u"QORXDelaySend"_s); }
    // No further frame in longer than the delay.
    void expectNoMoreFrames(qsizetype count) {
        QTest::qWait(2500);
        EXPECT_EQ(device.frames().size(), count) << device.received().toHex(' ').toStdString();
    }

    FakeQorxDevice device;
    std::optional<MainWindow> main; // goes before the device it writes to
};

TEST_F(DisplayDelayTest, StartUpGreetsTheDeviceOnce) {
    ASSERT_TRUE(device.waitForFrames(1));
    EXPECT_EQ(device.frames().at(0), "QOR :: Beta Build 745 \x80\x5C");
    expectNoMoreFrames(1);
}

// Titles of a stream that come within the delay give one message, timed from the first one and
// with the texts shown when it goes.
TEST_F(DisplayDelayTest, TitlesWithinTheDelayGiveOneMessage) {
    ASSERT_TRUE(device.waitForFrames(1));
    config().writeInteger(setting::QORX::Font, 1);
    CurrentTrackRecord& track = state.CurrentTrack;
    track.NetStream = true;
    track.Time = u"00:00"_s;
    track.Format = u"MP3"_s;
    track.Bitrate = u"128"_s;
    track.Samplerate = u"44.1"_s;
    track.ChannelMode = u"Stereo"_s;

    main->setRunningString(u"Singer (Radio)"_s);
    main->startDisplayDelay();
    ASSERT_TRUE(delay()->isActive());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return delay()->remainingTime() <= 1500; }, test::deadline(5000)));
    ASSERT_TRUE(delay()->isActive());
    main->setRunningString(u"Singer - Song (Radio)"_s);
    main->startDisplayDelay();
    EXPECT_LE(delay()->remainingTime(), 1500) << "the countdown started again";

    ASSERT_TRUE(device.waitForFrames(2));
    EXPECT_EQ(device.frames().at(1), "Singer - Song (Radio) MP3 128kbps 44.1kHz Stereo\x96\x5C");
    expectNoMoreFrames(2);
}

} // namespace
