#include "platform/mpris.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Widget tests run without a display; end-to-end tests start their own X server.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private runtime folder, so no test reaches a player the user is running.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // Nor the user's session bus, nor one launched on the way: tests that need a bus start
    // their own.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qor::preventSessionBusAutolaunch();
    // Test machines have no sound card: players started by the tests play to a silent output.
    qputenv("QOR_AUDIO_SINK", "fakesink sync=true");
    // A first run outside a Russian desktop picks English texts; the tests read the built-in
    // Russian ones, in this program and in the players it starts, so they run as on a Russian
    // desktop: LANGUAGE names Russian first, over a locale that every machine has. (A Russian
    // locale need not be installed, and naming one that is not leaves the C library of each
    // player in plain ASCII, which garbles the windows' titles for the X tools.) Numbers and
    // dates stay as the machine has them.
    if (qEnvironmentVariableIsSet("LC_ALL")) {
        qputenv("LANG", qgetenv("LC_ALL"));
        qunsetenv("LC_ALL");
    }
    if (const QByteArray lang = qgetenv("LANG"); lang.isEmpty() || lang == "C" || lang == "POSIX")
        qputenv("LANG", "C.UTF-8");
    qunsetenv("LC_MESSAGES");
    qputenv("LANGUAGE", "ru");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
