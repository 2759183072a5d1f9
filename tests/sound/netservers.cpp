/*
 * Runs network peers for the sound tests on 127.0.0.1. Icecast, tinyproxy and openssl s_server are
 * real programs, each started through startOnFreePort. That function picks a port, lets a prepare
 * callback write the config, waits until the port answers and checks that this instance holds it,
 * trying up to three times; a port of 0 marks failure. IcecastSource speaks the source protocol to
 * an IcecastServer. ShoutcastStation, FaultyStation and HttpsFileServer are Qt servers inside the
 * test process: their sockets are children of the listening server, their timers are children of
 * each socket, and they make progress only while the test's event loop runs. Destructors end the
 * child processes through stop().
 */
#include "netservers.h"

#include "testsupport.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <unistd.h>

namespace qor::test {

namespace {

// Listening on port 0 lets the system pick a free port. probe closes it again on return, so
// another process can take the port before the caller uses it. A failed listen gives 0.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Returns false if nothing accepts within 200 ms. The socket closes on return.
    return socket.waitForConnected(200);
}

// Starts a server on a free port and waits until it takes connections there. Another test
// may take the port between the probe and the start: then the server exits and the next
// attempt takes another port. isOurs tells our server from another test's that got the port
// first, while ours is still on its way out.
quint16 startOnFreePort(QProcess& process, const QString& program,
                        const std::function<QStringList(quint16 port)>& prepare,
                        const std::function<bool(quint16 port)>& isOurs = accepts) {
    // The program's stderr is forwarded to the test's own; its stdout stays in the process buffer.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt probes a fresh port, because the previous one may now belong to another
        // process.
        const quint16 port = freePort();
        process.start(program, prepare(port));
        QElapsedTimer waited;
        waited.start();
        // Polls every 20 ms for up to 5 s, and stops early once the program has exited.
        while (waited.elapsed() < 5000 && process.state() != QProcess::NotRunning) {
            // Accepting alone is not enough: our process must also be running, and isOurs must
            // confirm the server on the port.
            if (accepts(port) && process.state() == QProcess::Running) {
                if (isOurs(port))
                    return port;
                // Another server answers on this port, so this attempt is given up.
                break;
            }
            QTest::qWait(20);
        }
        // The kill covers both a timeout and a lost port, so the next start begins with no
        // leftover process.
        process.kill();
        process.waitForFinished(1000);
    }
    // 0 after three failed attempts; each running() reads this as not started.
    return 0;
}

void stop(QProcess& process) {
    // SIGTERM first, so the program can shut down; kill only if it is still running after 3 s.
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(1000);
}

QByteArray basicAuth(const QByteArray& user, const QByteArray& password) {
    // user:password in Base64 after "Basic ", the value HTTP basic authentication expects.
    return "Basic " + (user + ':' + password).toBase64();
}

// An HTTP/1.0 GET; the whole reply, empty when the server does not answer.
QByteArray httpGet(quint16 port, const QByteArray& path, const QByteArray& authorization) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return {};
    // The request is HTTP/1.0, so the server closes the connection after its reply, which ends the
    // read loop below.
    socket.write("GET " + path + " HTTP/1.0\r\nAuthorization: " + authorization + "\r\n\r\n");
    QByteArray reply;
    // Reading stops after the first 2 s without data, whether the server closed the connection or
    // stalled.
    while (socket.waitForReadyRead(2000))
        reply += socket.readAll();
    return reply;
}

// A self-signed certificate for 127.0.0.1 and localhost, cert.pem and key.pem in folder.
bool makeSelfSignedCertificate(const QString& folder) {
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels); // its progress dots: only on failure
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
                   QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=QOR test server"),
                   QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    // A run longer than 30 s and a nonzero exit both count as failure; only then is the merged
    // output printed.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        qWarning("openssl: %s", openssl.readAll().constData());
        return false;
    }
    return true;
}

} // namespace

IcecastServer::IcecastServer()
    : m_adminPassword(QByteArray::number(QRandomGenerator::global()->generate64(), 16)) {
    QDir(m_dir.path()).mkpath(QStringLiteral("log"));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("log")), QFileDevice::Permissions(0x7777));
    // As root, Icecast insists on dropping to another user.
    const QByteArray security = ::geteuid() == 0 ? "<security><chroot>0</chroot><changeowner>"
                                                   "<user>nobody</user><group>nogroup</group>"
                                                   "</changeowner></security>"
                                                 : "";
    m_port = startOnFreePort(
        m_process, QStringLiteral("icecast2"),
        [&](quint16 port) {
            // Written again on each attempt with that attempt's port. The source password is the
            // fixed kSourcePassword that IcecastSource sends, and basedir and logdir lie in this
            // instance's own temporary folder.
            const QByteArray config =
                "<icecast><limits><sources>8</sources><burst-size>16000</burst-size></limits>"
                "<authentication><source-password>" +
                QByteArray(kSourcePassword) +
                "</source-password><admin-user>admin</admin-user><admin-password>" +
                m_adminPassword +
                "</admin-password></authentication><hostname>127.0.0.1</hostname>"
                "<listen-socket><port>" +
                QByteArray::number(port) +
                "</port><bind-address>127.0.0.1</bind-address></listen-socket><paths><basedir>" +
                QFile::encodeName(m_dir.path()) + "</basedir><logdir>" +
                QFile::encodeName(m_dir.filePath(QStringLiteral("log"))) +
                "</logdir><webroot>/usr/share/icecast2/web</webroot><adminroot>"
                "/usr/share/icecast2/admin</adminroot></paths><logging><accesslog>-</accesslog>"
                "<errorlog>-</errorlog><loglevel>1</loglevel></logging>" +
                security + "</icecast>";
            writeFile(m_dir.filePath(QStringLiteral("icecast.xml")), config);
            return QStringList{QStringLiteral("-c"), m_dir.filePath(QStringLiteral("icecast.xml"))};
        },
        [this](quint16 port) {
            // Only our server knows its admin password.
            return httpGet(port, "/admin/stats", basicAuth("admin", m_adminPassword))
                .startsWith("HTTP/1.0 200");
        });
}

IcecastServer::~IcecastServer() {
    stop(m_process);
}

QString IcecastServer::url(const QString& mount) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(mount);
}

bool IcecastServer::setTitle(const QString& mount, const QString& title) {
    // Mount and title are percent-encoded, so spaces, ampersands and non-ASCII text survive the
    // query string.
    const QByteArray query =
        "/admin/metadata?mode=updinfo&mount=" + QUrl::toPercentEncoding(mount) +
        "&song=" + QUrl::toPercentEncoding(title);
    // Success is recognised from the reply body, not from the status line.
    return httpGet(m_port, query, basicAuth("admin", m_adminPassword))
        .contains("Metadata update successful");
}

int IcecastServer::listeners() const {
    // The server's own figure comes before the mounts' figures.
    const QByteArray stats = httpGet(m_port, "/admin/stats", basicAuth("admin", m_adminPassword));
    // The first <listeners> element counts only if it comes before the first <source element;
    // otherwise it would be a mount's own figure.
    const qsizetype start = stats.indexOf("<listeners>");
    const qsizetype end = stats.indexOf("</listeners>", start);
    const qsizetype firstMount = stats.indexOf("<source ");
    if (start < 0 || end < 0 || (firstMount >= 0 && start > firstMount))
        return -1;
    bool ok = false;
    // 11 is the length of "<listeners>". In "<listeners> 3 </listeners>" the slice is " 3 ", which
    // trims to 3.
    const int count = stats.mid(start + 11, end - start - 11).trimmed().toInt(&ok);
    return ok ? count : -1;
}

IcecastSource::IcecastSource(const IcecastServer& server, const QString& mount,
                             const QByteArray& audio, const Options& options)
    : m_audio(audio) {
    // On any failure below, the constructor returns with connected() false and no timer started.
    m_socket.connectToHost(QHostAddress::LocalHost, server.port());
    if (!m_socket.waitForConnected(2000))
        return;
    // The SOURCE request, with basic auth as user "source" and kSourcePassword, and ice-* header
    // fields taken from options.
    m_socket.write("SOURCE " + mount.toUtf8() + " HTTP/1.0\r\nAuthorization: " +
                   basicAuth("source", IcecastServer::kSourcePassword) +
                   "\r\nContent-Type: " + options.contentType + "\r\nice-name: " + options.name +
                   "\r\nice-genre: Test\r\nice-public: 0\r\nice-audio-info: " + options.audioInfo +
                   "\r\n\r\n");
    QByteArray reply;
    // Reads until the blank line that ends the reply head, or until 2 s pass without data.
    while (!reply.contains("\r\n\r\n") && m_socket.waitForReadyRead(2000))
        reply += m_socket.readAll();
    if (!reply.startsWith("HTTP/1.0 200"))
        return;
    m_connected = true;
    feed(options.bytesPerSecond); // a second at once, so that listeners start at once
    m_feedTimer.setInterval(50);
    QObject::connect(&m_feedTimer, &QTimer::timeout, &m_socket,
                     [this, rate = options.bytesPerSecond] { feed(rate / 20); });
    m_feedTimer.start();
}

IcecastSource::~IcecastSource() {
    stop();
}

void IcecastSource::stop() {
    m_feedTimer.stop();
    // abort closes the connection at once and drops any unwritten data.
    m_socket.abort();
    m_connected = false;
}

void IcecastSource::feed(qint64 bytes) {
    while (bytes > 0 && !m_audio.isEmpty()) {
        // Each chunk runs at most to the end of the audio, and the position then wraps to 0. With
        // 1000 bytes of audio at position 900 and 300 requested, it writes 100, wraps, then writes
        // 200. Empty audio skips the loop.
        const qint64 chunk = std::min(bytes, m_audio.size() - m_position);
        m_socket.write(m_audio.constData() + m_position, chunk);
        m_position = (m_position + chunk) % m_audio.size();
        bytes -= chunk;
    }
}

ShoutcastStation::ShoutcastStation(const QByteArray& audio, const QByteArray& streamTitle)
    : m_audio(audio) {
    m_metadata = "StreamTitle='" + streamTitle + "';";
    // "StreamTitle='Hi';" is 17 bytes and is padded with 15 zeros to 32. The outer % 16 adds no
    // padding when the size is already a multiple of 16.
    m_metadata.append(QByteArray((16 - m_metadata.size() % 16) % 16, '\0'));
    // The length byte counts 16-byte units, so it is 2 for the 32-byte example.
    m_metadata.prepend(char(m_metadata.size() / 16));
    // With no port given, the system picks a free one.
    m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        // Every pending connection is taken, because one newConnection signal may stand for
        // several.
        while (QTcpSocket* listener = m_server.nextPendingConnection())
            serve(listener);
    });
}

void ShoutcastStation::serve(QTcpSocket* listener) {
    constexpr qsizetype kMetaInt = 8192;
    // The listener is parented to the server, so it goes with it; the timer below is parented to
    // the listener and goes with that.
    listener->setParent(&m_server);
    listener->write("ICY 200 OK\r\nicy-name:Shout Radio\r\nicy-br:128\r\nicy-metaint:8192\r\n"
                    "content-type:audio/mpeg\r\n\r\n");
    // Two metaint blocks at once, then one every half second: 16 KB/s, the 128 kbit/s it says.
    auto* timer = new QTimer(listener);
    // The position is shared, so the timer's copy of block and the two direct calls advance the
    // same position.
    auto position = std::make_shared<qsizetype>(0);
    const auto block = [this, listener, position] {
        listener->write(m_audio.mid(*position, kMetaInt));
        listener->write(m_metadata);
        *position = (*position + kMetaInt) % (m_audio.size() - kMetaInt);
    };
    block();
    block();
    // The listener is the context, so writing stops once the socket is deleted.
    QObject::connect(timer, &QTimer::timeout, listener, block);
    timer->start(500);
}

FaultyStation::FaultyStation(const QByteArray& audio, const Options& options)
    : m_audio(audio)
    , m_options(options) {
    // With no port given, the system picks a free one; the connections are handled as in
    // ShoutcastStation.
    m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* listener = m_server.nextPendingConnection())
            serve(listener);
    });
}

QString FaultyStation::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

int FaultyStation::openConnections() const {
    int open = 0;
    // Only sockets that serve parented to the server are counted, and only those still connected.
    for (const QTcpSocket* listener : m_server.findChildren<QTcpSocket*>())
        open += listener->state() == QAbstractSocket::ConnectedState;
    return open;
}

QByteArray FaultyStation::icyHead(int metaInt) {
    // icyHead(8192) announces icy-metaint:8192; the stream itself follows metaSpacing instead.
    return "ICY 200 OK\r\nicy-name:Fault Radio\r\nicy-br:128\r\nicy-metaint:" +
           QByteArray::number(metaInt) + "\r\ncontent-type:audio/mpeg\r\n\r\n";
}

QByteArray FaultyStation::titleBlock(const QByteArray& title) {
    QByteArray block = "StreamTitle='" + title + "';";
    block.append(QByteArray((16 - block.size() % 16) % 16, '\0'));
    // "Artist - Title" gives 29 bytes, padded to 32, with a length byte of 2.
    block.prepend(char(block.size() / 16));
    return block;
}

void FaultyStation::serve(QTcpSocket* listener) {
    listener->setParent(&m_server);
    // The connection is counted before any fault applies, so one that gets a silent head still
    // counts.
    ++m_connections;
    // Reading is how a close by the client is seen, also by a station that sends nothing.
    QObject::connect(listener, &QTcpSocket::readyRead, listener,
                     [listener] { listener->readAll(); });
    // With an empty head the client is accepted and gets nothing, so it must time out.
    if (m_options.head.isEmpty())
        return;
    listener->write(m_options.head);
    // The status is the second space-separated word: "ICY 200 OK" gives 200. For any other status
    // the head is sent and nothing follows, with the socket left open.
    if (m_options.head.split(' ').value(1) != "200")
        return;
    // Only the first connection stalls, so a client that reconnects gets a stream that plays on.
    const qint64 stallAfter = m_connections == 1 ? m_options.stallAfter : -1;
    auto sent = std::make_shared<qint64>(0);
    const auto send = [this, listener, sent, stallAfter](qint64 bytes) {
        const qint64 spacing = m_options.metaSpacing;
        if (stallAfter >= 0)
            bytes = std::min(bytes, stallAfter - *sent);
        while (bytes > 0) {
            // Audio loops: the read position is the total sent, taken modulo the audio size.
            const qint64 position = *sent % m_audio.size();
            qint64 chunk = std::min(bytes, m_audio.size() - position);
            // A chunk also stops at the next metadata point. With spacing 8192 and 8000 bytes
            // sent, it writes at most 192, then the block.
            if (spacing > 0)
                chunk = std::min(chunk, spacing - *sent % spacing);
            listener->write(m_audio.constData() + position, chunk);
            *sent += chunk;
            bytes -= chunk;
            if (spacing > 0 && *sent % spacing == 0)
                listener->write(m_options.metadata);
        }
    };
    // A 32000-byte burst, then 800 bytes every 50 ms, which is 16000 bytes a second.
    send(32000);
    auto* timer = new QTimer(listener);
    // send is copied into the lambda, but sent is shared, so counting goes on from the burst.
    QObject::connect(timer, &QTimer::timeout, listener, [send] { send(800); });
    timer->start(50);
}

TinyProxy::TinyProxy(const QByteArray& user, const QByteArray& password) {
    // The default check is used: whatever accepts on the port counts as this proxy. The config is
    // rewritten with each attempt's port.
    m_port = startOnFreePort(m_process, QStringLiteral("tinyproxy"), [&](quint16 port) {
        QByteArray config = "Port " + QByteArray::number(port) +
                            "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
                            "DisableViaHeader Yes\nLogLevel Critical\n";
        // BasicAuth is written only when a user is given, so a proxy made with no user asks for no
        // credentials.
        if (!user.isEmpty())
            config += "BasicAuth " + user + " " + password + "\n";
        writeFile(m_dir.filePath(QStringLiteral("tinyproxy.conf")), config);
        // -d keeps tinyproxy in the foreground, so m_process is the proxy itself and stop()
        // reaches it.
        return QStringList{QStringLiteral("-d"), QStringLiteral("-c"),
                           m_dir.filePath(QStringLiteral("tinyproxy.conf"))};
    });
}

TinyProxy::~TinyProxy() {
    stop(m_process);
}

HttpsFileServer::HttpsFileServer() {
    // Without a certificate the server never listens, so running() reports false.
    if (!makeSelfSignedCertificate(m_dir.path()))
        return;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(caFile());
    QFile keyFile(m_dir.filePath(QStringLiteral("key.pem")));
    if (certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
        return;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(certificates.first());
    // QSsl::Ec matches the key type openssl was asked for.
    ssl.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone); // clients have no certificates
    m_server.setSslConfiguration(ssl);
    // QSslServer emits this after a TLS handshake, so handshakes run on the test's event loop.
    QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, [this] {
        while (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) {
            QObject::connect(socket, &QSslSocket::readyRead, socket,
                             [this, socket] { answer(socket); });
            // A socket is deleted once the client disconnects.
            QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            // Data may already have arrived with the handshake, before readyRead was connected, so
            // each new socket is answered once right away.
            answer(socket);
        }
    });
    // Port 0 lets the system pick; port() reads the result.
    m_server.listen(QHostAddress::LocalHost, 0);
}

TlsServer::TlsServer() {
    if (!makeSelfSignedCertificate(m_dir.path()))
        return;
    // s_server -WWW serves files relative to its working folder, which is where serve() writes
    // them.
    m_process.setWorkingDirectory(m_dir.path());
    m_port = startOnFreePort(m_process, QStringLiteral("openssl"), [](quint16 port) {
        return QStringList{QStringLiteral("s_server"),
                           QStringLiteral("-accept"),
                           QStringLiteral("127.0.0.1:%1").arg(port),
                           QStringLiteral("-cert"),
                           QStringLiteral("cert.pem"),
                           QStringLiteral("-key"),
                           QStringLiteral("key.pem"),
                           QStringLiteral("-WWW"),
                           QStringLiteral("-quiet")};
    });
}

TlsServer::~TlsServer() {
    stop(m_process);
}

QString TlsServer::url(const QString& path) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void TlsServer::serve(const QString& path, const QByteArray& bytes) {
    // mid(1) drops the leading slash: /a.mp3 becomes a.mp3 inside m_dir.
    writeFile(m_dir.filePath(path.mid(1)), bytes);
}

QByteArray TlsServer::getTrusting(const QString& path) {
    QSslSocket socket;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // The self-signed certificate replaces the default authorities, so it is the only one trusted.
    ssl.setCaCertificates(QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("cert.pem"))));
    socket.setSslConfiguration(ssl);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_port);
    // 5 s for both connection and handshake; on failure the reply is empty.
    if (!socket.waitForEncrypted(5000))
        return {};
    socket.write("GET " + path.toUtf8() + " HTTP/1.0\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(2000))
        reply += socket.readAll();
    return reply;
}

QString HttpsFileServer::url(const QString& path) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path);
}

int HttpsFileServer::requests() const {
    int total = 0;
    // The sum covers every path, including the empty path that a malformed request line is counted
    // under.
    for (const int count : m_requests)
        total += count;
    return total;
}

int HttpsFileServer::openConnections() const {
    int open = 0;
    // Pending sockets are children of the server; sockets queued for deleteLater still count until
    // the event loop deletes them.
    for (const QSslSocket* socket : m_server.findChildren<QSslSocket*>())
        open += socket->state() == QAbstractSocket::ConnectedState;
    return open;
}

void HttpsFileServer::answer(QSslSocket* socket) {
    // One request a connection: the head is all a GET has.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n")) {
        // A head with no blank line after 64 KiB is cut off.
        if (head.size() > 64 * 1024)
            socket->abort();
        return;
    }
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // A request line that is not three words gives an empty path, which is still counted.
    const QString path = requestLine.size() == 3 ? QString::fromLatin1(requestLine[1]) : QString();
    ++m_requests[path];
    m_lastHead = head;
    const auto file = m_files.constFind(path);
    // Only a GET for a served path gets 200; any other method or path gets 404 with the body "not
    // found".
    const bool found = requestLine.value(0) == "GET" && file != m_files.constEnd();
    const QByteArray body = found ? *file : QByteArray("not found");
    socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                  QByteArray("Content-Type: application/octet-stream\r\nContent-Length: ") +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // Closes after the reply: one request per connection, as the Connection: close header says.
    socket->disconnectFromHost();
}

} // namespace qor::test
