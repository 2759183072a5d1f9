#include "playback/proxysettings.h"

#include "core/config.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace qor {

namespace {

const QString kKeyringService = QStringLiteral("qor-player");
const QString kPasswordKey = QStringLiteral("ProxyPassword");

// Keyring jobs answer over D-Bus; the wait is short, and fails at once without a keyring.
void runJob(QKeychain::Job& job) {
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

} // namespace

QByteArray proxyText(bool useProxy, const QString& server, int port, const QString& user,
                     const QString& password) {
    if (!useProxy)
        return {};
    const QString address = server + u':' + QString::number(port);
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

QString readProxyPassword() {
    QKeychain::ReadPasswordJob job(kKeyringService);
    job.setKey(kPasswordKey);
    runJob(job);
    return job.error() == QKeychain::NoError ? job.textData() : QString();
}

bool storeProxyPassword(const QString& password) {
    QKeychain::WritePasswordJob job(kKeyringService);
    job.setKey(kPasswordKey);
    job.setTextData(password);
    runJob(job);
    return job.error() == QKeychain::NoError;
}

} // namespace qor
