// The taskbar progress on a private session bus, as a dock would see it.
#include "platform/launcherentry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace qor;

namespace {

class Dock : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> updates;
    QString appUri;

public Q_SLOTS:
    void update(const QString& uri, const QVariantMap& properties) {
        appUri = uri;
        updates << properties;
    }
};

TEST(LauncherEntry, SendsStateAndProgressChangesOnly) {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        GTEST_SKIP() << "dbus-daemon is needed (scripts/install-deps.sh)";
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.canReadLine(); }, 10000));
    const QString address = QString::fromLatin1(bus.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLatin1());

    Dock dock;
    QDBusConnection watcher = QDBusConnection::connectToBus(address, "dock");
    ASSERT_TRUE(watcher.isConnected());
    ASSERT_TRUE(watcher.connect({}, {}, "com.canonical.Unity.LauncherEntry", "Update", &dock,
                                SLOT(update(QString, QVariantMap))));

    LauncherEntry entry;
    entry.setState(LauncherEntry::State::Normal);
    entry.setProgress(250, 1000);
    entry.setProgress(251, 1000); // the same whole percent: nothing goes out
    entry.setState(LauncherEntry::State::Paused);
    entry.setState(LauncherEntry::State::Error);
    entry.setProgress(10, 1000); // an error shows full; progress waits for a new state
    entry.setState(LauncherEntry::State::NoProgress);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock.updates.size() >= 5; }, 5000));
    QTest::qWait(100);
    ASSERT_EQ(dock.updates.size(), 5);
    EXPECT_EQ(dock.appUri, "application://qor-player.desktop");
    const auto shows = [&](int i, double progress, bool visible, bool urgent) {
        const QVariantMap& u = dock.updates[i];
        EXPECT_DOUBLE_EQ(u.value("progress").toDouble(), progress) << i;
        EXPECT_EQ(u.value("progress-visible").toBool(), visible) << i;
        EXPECT_EQ(u.value("urgent").toBool(), urgent) << i;
    };
    shows(0, 0.0, true, false);
    shows(1, 0.25, true, false);
    shows(2, 0.25, true, false);
    shows(3, 1.0, true, true);
    shows(4, 1.0, false, false);

    QDBusConnection::disconnectFromBus("dock");
    bus.terminate();
    bus.waitForFinished(5000);
}

} // namespace

#include "launcherentry_test.moc"
