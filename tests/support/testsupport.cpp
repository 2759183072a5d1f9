/*
 * Implements the test helpers: scoped environment variables, a temporary program folder made
 * current, child processes kept in their own process group, a private D-Bus daemon, file and tool
 * helpers, and a rerun of the current test under a read-only bind mount. Waits on processes go
 * through deadline(), so sanitizer builds wait longer. rerunOnReadOnlyMedium starts this same test
 * binary again, filtered to the current test, and judges the run from its exit code, its output
 * and the folder left behind.
 */
#include "testsupport.h"

#include "core/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace qor::test {

EnvGuard::EnvGuard(const char* name, const QByteArray& value)
    : m_name(name) {
    // An unset variable leaves m_old empty, so the destructor unsets the variable rather than
    // setting it to an empty value.
    if (qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
    }
    qputenv(name, value);
}

EnvGuard::~EnvGuard() {
    if (m_old) {
        qputenv(m_name.constData(), *m_old);
    } else {
        qunsetenv(m_name.constData());
    }
}

// With shipped data, the executable folder is the built player's, so its data is found. Otherwise
// it is a bin folder inside the temporary folder.
TempHome::TempHome(ShippedData shipped)
    : m_previous(ProgramFolder::current()) {
    const QString exeDir = shipped == ShippedData::Found ? QFileInfo(playerBinary()).path()
                                                         : m_dir.filePath(QStringLiteral("bin"));
    ProgramFolder::setCurrent(ProgramFolder::resolve(m_dir.path(), exeDir));
}

TempHome::~TempHome() {
    ProgramFolder::setCurrent(m_previous);
}

// setpgid makes the child the head of a new group, so killGroup() reaches its descendants.
// PR_SET_PDEATHSIG kills the child if the test program dies.
OwnedProcess::OwnedProcess(QObject* parent)
    : QProcess(parent) {
    // Runs in the child between fork and exec: only system calls.
    setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

OwnedProcess::~OwnedProcess() {
    killGroup();
}

void OwnedProcess::killGroup() {
    const qint64 pid = processId();
    // A negative pid signals the whole group. With no process started, processId() is 0 and only
    // the wait runs.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    waitForFinished(deadline(10'000));
}

SessionBus::SessionBus() {
    // In the foreground, so that it is this process's child and goes with it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    // --print-address=1 writes the bus address on stdout, so the first line read is the address.
    // If either wait fails, m_address stays empty.
    if (m_daemon.waitForStarted(deadline(10'000)) && m_daemon.waitForReadyRead(deadline(10'000)))
        m_address = QString::fromLatin1(m_daemon.readLine()).trimmed();
}

SessionBus::~SessionBus() {
    m_daemon.terminate();
    m_daemon.waitForFinished(deadline(5000));
}

void runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // Output is merged so that the failure message shows stderr too. A timeout, a crash or a
    // nonzero exit code each add a non-fatal failure.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAll().toStdString();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Missing parent folders are made first. A file that cannot be opened is skipped without a
    // report.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

QByteArray keyedLanguageFile() {
    QByteArray file;
    QString section;
    // A section header is written whenever the section name changes, so keys are grouped only as
    // far as texts::all() keeps each section's keys together.
    for (const TextKey& key : texts::all()) {
        if (section != QLatin1StringView(key.section)) {
            section = QLatin1StringView(key.section);
            file += "[" + section.toUtf8() + "]\n";
        }
        file += QByteArray(key.key) + "=" + key.section + "/" + key.key + "\n";
    }
    return file;
}

QString playerBinary() {
    return QStringLiteral(QOR_PLAYER_BINARY);
}

QString readOnlyHome() {
    return qEnvironmentVariable("QOR_TEST_RO_HOME");
}

ReadOnlyRerun rerunOnReadOnlyMedium(const QByteArray& ini) {
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("QOR.ini"));
    writeFile(file, ini);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOR_TEST_RO_HOME"), home.path());
    run.setProcessEnvironment(env);
    // unshare -rm creates a user and a mount namespace. The shell bind-mounts the folder read-only
    // onto itself and then execs this binary ($0) with the test's filter ($1). A failed mount
    // exits with 77.
    run.start(
        QStringLiteral("unshare"),
        {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("mount --bind -o ro \"$QOR_TEST_RO_HOME\" \"$QOR_TEST_RO_HOME\" || "
                        "exit 77; exec \"$0\" --gtest_filter=\"$1\""),
         QCoreApplication::applicationFilePath(),
         QString::fromLatin1(test->test_suite_name()) + u'.' + QString::fromLatin1(test->name())});
    ReadOnlyRerun rerun;
    const bool finished = run.waitForFinished(deadline(60000));
    // A failed start or exit code 77 means no namespace or mount could be made, so possible is set
    // to false.
    if (run.error() == QProcess::FailedToStart || (finished && run.exitCode() == 77)) {
        rerun.possible = false;
        return rerun;
    }
    rerun.output = run.readAllStandardOutput();
    // The output must report one passed test, so a filter that matched nothing does not count as a
    // pass.
    rerun.passed = finished && run.exitCode() == 0 && rerun.output.contains("[  PASSED  ] 1 test");
    // The folder must hold only QOR.ini, with its bytes unchanged.
    rerun.folderUntouched = QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries) ==
                                QStringList{QStringLiteral("QOR.ini")} &&
                            readFile(file) == ini;
    return rerun;
}

} // namespace qor::test
