#pragma once

#include <QByteArray>
#include <QString>

namespace qor {

// The proxy as the sound library takes it: "user:password@server:port", or "server:port" unless
// both user and password are given; empty when no proxy is to be used.
QByteArray proxyText(bool useProxy, const QString& server, int port, const QString& user,
                     const QString& password);

// The proxy of the stream settings. The password is never kept in QOR.ini (see below).
QByteArray proxyFromSettings();

// The proxy password lives in the desktop's keyring. Where none answers (no secret service,
// as on servers and in CI) it is kept in a file beside QOR.ini that only the user may read.
// Reading tries the keyring, then that file. Both wait for the keyring in a nested event loop.
enum class PasswordPlace { Keyring, File, Nowhere };
// place, when given, tells where it was found (Nowhere: no password anywhere).
QString readProxyPassword(PasswordPlace* place = nullptr);
// Nowhere when neither took it (a read-only medium and no keyring). An empty password leaves
// no file behind.
PasswordPlace storeProxyPassword(const QString& password);
QString proxyPasswordFile();

} // namespace qor
