#pragma once

#include "core/programfolder.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace qor::test {

// Sets an environment variable for the lifetime of the guard.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value);
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_old;
};

// A portable program folder in a fresh temporary directory, made current. By default the
// language files the build lays out are found behind it, as they are for the real player.
class TempHome {
public:
    enum class ShippedData { Found, None };
    explicit TempHome(ShippedData shipped = ShippedData::Found);
    ~TempHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    ProgramFolder m_previous;
};

// How much longer than a normal build a sanitizer build takes over the same work; deadlines
// are multiplied by it so that a loaded machine passes as well as an idle one.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowdown = 5;
#else
inline constexpr int kSlowdown = 1;
#endif
// A deadline for a wait that takes ms in a normal build.
constexpr int deadline(int ms) {
    return ms * kSlowdown;
}

// A program a test starts: in a process group of its own, killed with everything it started
// when the object goes (a test that fails half-way included), and killed by the system when
// the test program itself dies, so nothing is ever left running.
class OwnedProcess : public QProcess {
public:
    explicit OwnedProcess(QObject* parent = nullptr);
    ~OwnedProcess() override;
    // Kills the process group and waits for the process.
    void killGroup();
};

// A private D-Bus session bus: a dbus-daemon of its own for as long as the object lives.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    // Empty when no daemon could be started.
    const QString& address() const { return m_address; }

private:
    OwnedProcess m_daemon;
    QString m_address;
};

QByteArray readFile(const QString& path);
// Runs a tool that makes a fixture (sox, lame, ffmpeg ...); a tool that fails fails the test.
void runTool(const QString& program, const QStringList& args);
void writeFile(const QString& path, const QByteArray& bytes);
// A language file whose every text is its own section and key ("Main/Open"): it shows which
// key a window reads for each text, also where two keys share a text.
QByteArray keyedLanguageFile();

// The built player, and the shipped data folder the build tree lays beside it.
QString playerBinary();

// A window test on a read-only medium: the test runs again in a private mount namespace in
// which a fresh folder holding just a QOR.ini is mounted read-only. In there, readOnlyHome()
// names that folder; outside it is empty, and rerunOnReadOnlyMedium says how the run went.
QString readOnlyHome();
struct ReadOnlyRerun {
    bool possible = true; // false where no private mount namespace can be made
    bool passed = false;
    bool folderUntouched = false; // still just the QOR.ini it was given
    QByteArray output;
};
ReadOnlyRerun rerunOnReadOnlyMedium(const QByteArray& ini);

} // namespace qor::test
