#pragma once

#include <QByteArray>
#include <QString>

namespace qor {

// The proxy as the sound library takes it: "user:password@server:port", or "server:port" unless
// both user and password are given; empty when no proxy is to be used.
QByteArray proxyText(bool useProxy, const QString& server, int port, const QString& user,
                     const QString& password);

// The proxy of the stream settings. The password is kept in the desktop's keyring, never in
// QOR.ini; without a keyring there is none.
QByteArray proxyFromSettings();

QString readProxyPassword();
bool storeProxyPassword(const QString& password);

} // namespace qor
