// The taskbar progress on a private session bus, as a dock would see it.
#include "platform/launcherentry.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Records the properties of each Update signal in the order they arrive, and the URI of the last
// one.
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
    test::SessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon is needed (scripts/install-deps.sh)";
    const QString address = bus.address();
    // Set before the LauncherEntry below is created, so that from here on the session bus is the
    // private one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLatin1());

    Dock dock;
    QDBusConnection watcher = QDBusConnection::connectToBus(address, "dock");
    ASSERT_TRUE(watcher.isConnected());
    // The empty service and path match the signal from any sender and object.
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
    // Seven calls are expected to give five updates: the 251/1000 step and the progress set during
    // Error are dropped. The extra 100 ms wait lets a stray sixth update arrive and fail the
    // count.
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
    // Normal starts at 0, 250/1000 shows 0.25, and Paused keeps 0.25. Error shows 1.0 and is
    // urgent. NoProgress hides the bar, and its value stays at 1.0.
    shows(0, 0.0, true, false);
    shows(1, 0.25, true, false);
    shows(2, 0.25, true, false);
    shows(3, 1.0, true, true);
    shows(4, 1.0, false, false);

    QDBusConnection::disconnectFromBus("dock");
}

} // namespace

#include "launcherentry_test.moc"
