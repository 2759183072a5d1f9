#include "core/config.h"
#include "fakeqorxdevice.h"
#include "platform/qorxdevice.h"
#include "platform/serialport.h"
#include "testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qor;
using namespace qor::test;
using namespace Qt::StringLiterals;
using Behaviour = FakeQorxDevice::Behaviour;

namespace {

const QByteArray kIdentify("QOR Beta Build 745\x9B\x5C");

// Destroys the object on this thread. Should that wait for the held line, a watchdog lets the
// line go after a generous while, so that the test fails instead of hanging; false then.
bool destroyWhileHeld(std::unique_ptr<QorxDevice> object, FakeQorxDevice& device) {
    std::mutex mutex;
    std::condition_variable done;
    bool destroyed = false;
    bool released = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, std::chrono::seconds(15), [&] { return destroyed; })) {
            released = true;
            device.hold(false);
        }
    });
    object.reset();
    {
        std::lock_guard lock(mutex);
        destroyed = true;
    }
    done.notify_one();
    watchdog.join();
    return !released;
}

// The device in QOR.ini of a fresh program folder, on real pseudo-terminals.
class QorxDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.writeString(setting::QORX::Port, u"/dev/stale-port");
        settings.writeString(setting::QORX::Info, u"5A");
    }
    QString port() const { return settings.readString(setting::QORX::Port, u"missing"_s); }
    QString info() const { return settings.readString(setting::QORX::Info, u"missing"_s); }
    void searchPorts(const QStringList& ports) {
        qorx.setPortLister([ports] { return ports; });
        ASSERT_TRUE(qorx.search());
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, deadline(30'000)));
        EXPECT_FALSE(qorx.isSearching());
    }

    TempHome home;
    IniFile settings = config();
    QorxDevice qorx;
    QSignalSpy found{&qorx, &QorxDevice::deviceFound};
    QSignalSpy notFound{&qorx, &QorxDevice::deviceNotFound};
    QSignalSpy finished{&qorx, &QorxDevice::searchFinished};
    QSignalSpy sent{&qorx, &QorxDevice::sendFinished};
};

} // namespace

TEST_F(QorxDeviceTest, SearchStoresThePortAndTheAnswerBeforeTheSlash) {
    struct Case {
        const char* name;
        Behaviour behaviour;
        QByteArray answer;
    };
    const Case cases[] = {
        {"at once", Behaviour::Answer, "ABC/"},
        {"in slow pieces", Behaviour::SlowAnswer, "ABC/"},
        {"more after the slash", Behaviour::Answer, "ABC/DEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeQorxDevice device(c.behaviour, c.answer);
        ASSERT_TRUE(device.isReady());
        found.clear();
        finished.clear();
        searchPorts({device.portName()});
        EXPECT_EQ(device.frames(), QList<QByteArray>{kIdentify});
        EXPECT_EQ(port(), device.portName());
        EXPECT_EQ(info(), "414243");
        EXPECT_EQ(QorxDevice::storedInfo(), "ABC");
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.at(0).at(0).toString(), device.portName());
        EXPECT_EQ(found.at(0).at(1).toString(), "ABC");
        EXPECT_TRUE(notFound.isEmpty());
    }
}

TEST_F(QorxDeviceTest, SilenceMeansNoDevice) {
    FakeQorxDevice device(Behaviour::Silent);
    ASSERT_TRUE(device.isReady());
    searchPorts({device.portName()});
    EXPECT_EQ(device.probes(), 1);
    EXPECT_EQ(notFound.size(), 1);
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(port(), "");
    EXPECT_EQ(info(), "");
}

// The other ports end before the device answers, or after it: the device stays found.
TEST_F(QorxDeviceTest, DeviceOnTheSecondOfThreePorts) {
    for (const int piecePause : {0, 1200}) {
        SCOPED_TRACE(piecePause);
        std::vector<std::unique_ptr<FakeQorxDevice>> devices;
        devices.push_back(std::make_unique<FakeQorxDevice>(Behaviour::Silent));
        devices.push_back(std::make_unique<FakeQorxDevice>(Behaviour::SlowAnswer));
        devices.push_back(std::make_unique<FakeQorxDevice>(Behaviour::Silent));
        devices[1]->setPiecePause(piecePause);
        QStringList ports;
        for (const auto& device : devices) {
            ASSERT_TRUE(device->isReady());
            ports.append(device->portName());
        }
        found.clear();
        finished.clear();
        searchPorts(ports);
        for (const auto& device : devices)
            EXPECT_EQ(device->probes(), 1);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.at(0).at(0).toString(), ports.at(1));
        EXPECT_EQ(port(), ports.at(1));
        EXPECT_EQ(info(), "414243");
    }
}

// The page is told that the search ended even when no port could be opened, so that its
// button can be used again.
TEST_F(QorxDeviceTest, PortThatCannotBeOpenedForgetsTheDevice) {
    searchPorts({home.file(u"no-such-port"_s)});
    EXPECT_TRUE(found.isEmpty());
    EXPECT_TRUE(notFound.isEmpty());
    EXPECT_EQ(port(), "");
    EXPECT_EQ(info(), "");

    settings.writeString(setting::QORX::Port, home.file(u"no-such-port"_s));
    settings.writeString(setting::QORX::Info, u"414243");
    qorx.send(u"Artist - Title"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == 1; }, deadline(10'000)));
    EXPECT_FALSE(sent.at(0).at(0).toBool());
    EXPECT_EQ(port(), "");
    EXPECT_EQ(info(), "");
}

TEST_F(QorxDeviceTest, NoPortsNoSearch) {
    qorx.setPortLister([] { return QStringList(); });
    EXPECT_FALSE(qorx.search());
    EXPECT_FALSE(qorx.isSearching());
}

TEST_F(QorxDeviceTest, FramesCarryTheFontAndTheTextInWindows1251) {
    FakeQorxDevice device;
    ASSERT_TRUE(device.isReady());
    settings.writeString(setting::QORX::Port, device.portName());
    struct Case {
        const char* font; // as QOR.ini holds it; null for none
        QString text;
        QByteArray frame;
    };
    const Case cases[] = {
        {"1", u"Artist - Title"_s, "Artist - Title\x96\x5C"},
        {"0", u"Artist - Title"_s, "Artist - Title\x80\x5C"},
        {"2", u"Artist - Title"_s, "Artist - Title\x80\x5C"},
        {"bold", u"Artist - Title"_s, "Artist - Title\x80\x5C"},
        {nullptr, u"Artist - Title"_s, "Artist - Title\x80\x5C"},
        {"1", QStringLiteral(u"Кино – Звезда 3:45 MP3"),
         "\xCA\xE8\xED\xEE \x96 \xC7\xE2\xE5\xE7\xE4\xE0 3:45 MP3\x96\x5C"},
    };
    QList<QByteArray> expected;
    for (const Case& c : cases) {
        if (c.font)
            settings.writeString(setting::QORX::Font, QString::fromLatin1(c.font));
        else
            settings.deleteKey(setting::QORX::Font);
        qorx.send(c.text);
        expected.append(c.frame);
        ASSERT_TRUE(device.waitForFrames(int(expected.size()))) << c.font;
    }
    EXPECT_EQ(device.frames(), expected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == qsizetype(std::size(cases)); },
                                deadline(10'000)));
    for (const QList<QVariant>& report : sent)
        EXPECT_TRUE(report.at(0).toBool());
    EXPECT_EQ(port(), device.portName());
}

// While the line is busy with a long frame the player sends on: send() must not wait (the
// sends below would block behind the held line), the newest text replaces those not yet
// started, and every frame arrives whole.
TEST_F(QorxDeviceTest, SendsDuringASlowWriteTheLastOneWins) {
    FakeQorxDevice device;
    ASSERT_TRUE(device.isReady());
    settings.writeString(setting::QORX::Port, device.portName());
    device.hold(true);
    const QString longText(100'000, u'a'); // more than the line holds while the device waits
    qorx.send(longText);
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.bytesWaiting() > 0; }, deadline(10'000)));
    for (const QString& text : {u"first"_s, u"second"_s, u"third"_s})
        qorx.send(text);
    device.hold(false);
    ASSERT_TRUE(device.waitForFrames(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == 4; }, deadline(20'000)));
    const QList<QByteArray> frames = device.frames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames.at(0), longText.toLatin1() + "\x80\x5C");
    EXPECT_EQ(frames.at(1), "third\x80\x5C");
    int written = 0;
    for (const QList<QVariant>& report : sent)
        written += report.at(0).toBool() ? 1 : 0;
    EXPECT_EQ(written, 2);
}

// A device that stops reading (a wedged or unplugged adapter) must not keep the player from
// quitting. What the line took before still arrives whole, and so do later frames.
TEST_F(QorxDeviceTest, QuitsWhileTheDeviceReadsNothing) {
    struct Case {
        const char* name;
        std::function<void(QorxDevice&, const QString&)> start;
        QByteArray frame;
    };
    const Case cases[] = {
        {"sending", [](QorxDevice& other, const QString&) { other.send(u"Artist - Title"_s); },
         "Artist - Title\x80\x5C"},
        {"searching",
         [](QorxDevice& other, const QString& port) {
             other.setPortLister([port] { return QStringList{port}; });
             other.search();
         },
         kIdentify},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeQorxDevice device(Behaviour::Silent);
        ASSERT_TRUE(device.isReady());
        settings.writeString(setting::QORX::Port, device.portName());
        device.hold(true);
        auto other = std::make_unique<QorxDevice>();
        c.start(*other, device.portName());
        // hold() takes effect when the device next looks at the line: a frame that came first
        // is read, and then nothing is held.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return device.bytesWaiting() >= c.frame.size() || device.received() == c.frame; },
            deadline(10'000)));
        EXPECT_TRUE(destroyWhileHeld(std::move(other), device));
        device.hold(false);
        qorx.send(u"Next"_s);
        ASSERT_TRUE(device.waitForFrames(2));
        EXPECT_EQ(device.frames(), (QList<QByteArray>{c.frame, "Next\x80\x5C"}));
    }
}

TEST_F(QorxDeviceTest, NothingIsSentWithoutAPort) {
    FakeQorxDevice device;
    ASSERT_TRUE(device.isReady());
    settings.writeString(setting::QORX::Port, u"");
    qorx.send(u"Artist - Title"_s);
    settings.writeString(setting::QORX::Port, device.portName());
    qorx.send(u"Next"_s);
    ASSERT_TRUE(device.waitForFrames(1));
    EXPECT_EQ(device.frames(), QList<QByteArray>{"Next\x80\x5C"});
    // The device can read the frame before the sender's report reaches this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sent.isEmpty(); }, deadline(10'000)));
    EXPECT_EQ(sent.size(), 1);
}

// No other program can open the port while a frame goes out, nor write into it.
TEST(SerialPort, ExclusiveWhileOpen) {
    FakeQorxDevice device;
    ASSERT_TRUE(device.isReady());
    SerialPort port(device.portName());
    ASSERT_TRUE(port.open());
    EXPECT_TRUE(port.configure());
    const auto exclusive = [&] {
        const int fd = ::open(QFile::encodeName(device.portName()).constData(),
                              O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) // refused, as it is to anyone but the super-user
            return true;
        int flag = 0;
        ::ioctl(fd, TIOCGEXCL, &flag);
        ::close(fd);
        return flag != 0;
    };
    EXPECT_TRUE(exclusive());
    port.close();
    EXPECT_FALSE(exclusive());
}

TEST(SerialPort, OnlyTerminalsAreOpened) {
    TempHome home;
    test::writeFile(home.file(u"file"_s), "x");
    for (const QString& name : {home.file(u"file"_s), home.path(), home.file(u"missing"_s)}) {
        SerialPort port(name);
        EXPECT_FALSE(port.open()) << name.toStdString();
    }
    EXPECT_EQ(test::readFile(home.file(u"file"_s)), "x");
}
