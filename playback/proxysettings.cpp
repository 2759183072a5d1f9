/*
 * Builds the proxy text the sound library takes, and keeps the proxy password in the desktop
 * keyring or, failing that, in an owner-only file in the settings folder. Each keyring job runs to
 * its end in a nested event loop, so a call blocks until the keyring answers while other events
 * keep being handled. Reading and storing use the same service name and key.
 */
#include "playback/proxysettings.h"

#include "core/atomicsave.h"
#include "core/config.h"
#include "core/programfolder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <qt6keychain/keychain.h>

namespace qor {

namespace {

const QString kKeyringService = QStringLiteral("qor-player");
const QString kPasswordKey = QStringLiteral("ProxyPassword");

// Keyring jobs answer over D-Bus; the wait is short, and fails at once without a keyring.
void runJob(QKeychain::Job& job) {
    // The job lives on the caller's stack, so it must not delete itself once it has finished.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

bool writePasswordFile(const QString& password) {
    // Owner-only before a byte of the password is in it.
    return saveAtomically(proxyPasswordFile(), password.toUtf8(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QByteArray proxyText(bool useProxy, const QString& server, int port, const QString& user,
                     const QString& password) {
    if (!useProxy)
        return {};
    const QString address = server + u':' + QString::number(port);
    // Without both a user and a password, only the server and port go out: port 8080 gives
    // "server:8080", and with credentials it gives "user:password@server:8080".
    if (user.isEmpty() || password.isEmpty())
        return address.toLocal8Bit();
    return (user + u':' + password + u'@' + address).toLocal8Bit();
}

QByteArray proxyFromSettings() {
    const IniFile settings = config();
    if (!settings.readBool(setting::NetStream::UseProxy, false))
        return {};
    const QString user = settings.readString(setting::NetStream::ProxyUser, {});
    return proxyText(true, settings.readString(setting::NetStream::ProxyServer, {}),
                     settings.readInteger(setting::NetStream::ProxyPort, 0), user,
                     user.isEmpty() ? QString() : readProxyPassword());
}

QString proxyPasswordFile() {
    return QDir(ProgramFolder::current().settingsFolder())
        .filePath(QStringLiteral("proxy-password"));
}

QString readProxyPassword(PasswordPlace* place) {
    PasswordPlace found = PasswordPlace::Nowhere;
    // Runs on every return, so place always reports where the password came from.
    const auto tell = qScopeGuard([&] {
        if (place)
            *place = found;
    });
    QKeychain::ReadPasswordJob job(kKeyringService);
    job.setKey(kPasswordKey);
    runJob(job);
    // Any keyring error, a missing entry included, falls back to the file.
    if (job.error() == QKeychain::NoError) {
        found = PasswordPlace::Keyring;
        return job.textData();
    }
    QFile file(proxyPasswordFile());
    // With no readable file, the result is empty and place stays Nowhere.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    found = PasswordPlace::File;
    return QString::fromUtf8(file.readAll());
}

PasswordPlace storeProxyPassword(const QString& password) {
    QKeychain::WritePasswordJob job(kKeyringService);
    job.setKey(kPasswordKey);
    job.setTextData(password);
    runJob(job);
    // On a read-only program folder no file is written or removed, so without a keyring the
    // password is kept nowhere.
    const bool readOnly = ProgramFolder::current().isReadOnly();
    if (job.error() == QKeychain::NoError) {
        // An older copy from a session without a keyring must not outlive it.
        if (!readOnly)
            QFile::remove(proxyPasswordFile());
        return PasswordPlace::Keyring;
    }
    if (readOnly)
        return PasswordPlace::Nowhere;
    if (password.isEmpty())
        return QFile::remove(proxyPasswordFile()) || !QFile::exists(proxyPasswordFile())
                   ? PasswordPlace::File
                   : PasswordPlace::Nowhere;
    return writePasswordFile(password) ? PasswordPlace::File : PasswordPlace::Nowhere;
}

} // namespace qor
