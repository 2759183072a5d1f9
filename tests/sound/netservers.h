#pragma once

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QSslServer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace qor::test {

// A real Icecast server on 127.0.0.1, on a free port, for as long as the object lives.
class IcecastServer {
public:
    IcecastServer();
    ~IcecastServer();
    bool running() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString url(const QString& mount) const;
    // Sets the StreamTitle of a mount, as a DJ's software does through the admin interface.
    bool setTitle(const QString& mount, const QString& title);
    // The listeners connected to any mount, as the server counts them; -1 when it does not say.
    int listeners() const;

    static constexpr const char* kSourcePassword = "source-pw";

private:
    QByteArray m_adminPassword; // this server's own, to tell it from another test's
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// Feeds a mount with a file, looped, at the file's bit rate (after an initial burst so that
// listeners need not wait), as a source client does.
class IcecastSource {
public:
    struct Options {
        QByteArray contentType = "audio/mpeg";
        QByteArray name = "Test Radio";
        QByteArray audioInfo = "samplerate=44100;channels=2;bitrate=128";
        int bytesPerSecond = 16000;
    };
    IcecastSource(const IcecastServer& server, const QString& mount, const QByteArray& audio,
                  const Options& options);
    ~IcecastSource();
    bool connected() const { return m_connected; }
    void stop();

private:
    void feed(qint64 bytes);

    QTcpSocket m_socket;
    QTimer m_feedTimer;
    QByteArray m_audio;
    qint64 m_position = 0;
    bool m_connected = false;
};

// A SHOUTcast v1 station, which Debian does not package: it answers "ICY 200 OK" and puts a
// StreamTitle in the stream every metaint bytes, in the 8-bit encoding such stations use.
class ShoutcastStation {
public:
    ShoutcastStation(const QByteArray& audio, const QByteArray& streamTitle);
    quint16 port() const { return m_server.serverPort(); }

private:
    void serve(QTcpSocket* listener);

    QTcpServer m_server;
    QByteArray m_audio;
    QByteArray m_metadata;
};

// A station that misbehaves as a test tells it to, for the faults real stations show. Each
// connection gets the head (nothing at all when it is empty: it accepts and never answers),
// then, when its status is 200, audio at 16 KB/s after a 32 KB burst, with a metadata block
// after every metaSpacing bytes of audio, whatever the head claims. It counts the connections it
// took and those the client has not closed yet.
class FaultyStation {
public:
    struct Options {
        QByteArray head = icyHead(8192);
        qsizetype metaSpacing = 8192; // 0: no blocks
        QByteArray metadata = titleBlock("Artist - Title");
        // The first connection goes silent after this many audio bytes and stays open; later
        // ones play on. -1: never.
        qint64 stallAfter = -1;
    };
    FaultyStation(const QByteArray& audio, const Options& options);
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path = QStringLiteral("/")) const;
    void setHead(const QByteArray& head) { m_options.head = head; }
    int connections() const { return m_connections; }
    int openConnections() const;

    // A SHOUTcast head announcing blocks every metaInt bytes.
    static QByteArray icyHead(int metaInt);
    // A block as a station sends it: the length byte (in 16-byte units), then
    // "StreamTitle='title';" padded with zeros to whole units.
    static QByteArray titleBlock(const QByteArray& title);

private:
    void serve(QTcpSocket* listener);

    QTcpServer m_server;
    QByteArray m_audio;
    Options m_options;
    int m_connections = 0;
};

// A real tinyproxy on 127.0.0.1, asking for a user and password when given them.
class TinyProxy {
public:
    explicit TinyProxy(const QByteArray& user = {}, const QByteArray& password = {});
    ~TinyProxy();
    bool running() const { return m_port != 0; }
    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// A TLS server with a self-signed certificate made for it at start (openssl s_server, in a
// process of its own, so that a client's handshake never waits on the test's event loop, as
// the file server's does): it serves the files it was given to a client that trusts it.
class TlsServer {
public:
    TlsServer();
    ~TlsServer();
    bool running() const { return m_port != 0; }
    QString url(const QString& path) const;
    void serve(const QString& path, const QByteArray& bytes);
    // What a client that trusts the certificate gets for path: the whole reply.
    QByteArray getTrusting(const QString& path);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// An HTTPS file server on 127.0.0.1 with a self-signed certificate made for it at start (by
// openssl, nothing kept): it answers GET for the paths it was given with their bytes, 404
// otherwise, and counts the requests. Clients trust it only through caFile().
class HttpsFileServer {
public:
    HttpsFileServer();
    bool running() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // "https://127.0.0.1:<port>" followed by path.
    QString url(const QString& path = {}) const;
    // The server's certificate, which is its own certificate authority.
    QString caFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    void serve(const QString& path, const QByteArray& bytes) { m_files.insert(path, bytes); }
    int requests(const QString& path) const { return m_requests.value(path); }
    int requests() const;
    // The head of the last request: its request line and header fields.
    const QByteArray& lastRequestHead() const { return m_lastHead; }
    // The clients connected now, whether or not they got as far as a request.
    int openConnections() const;

private:
    void answer(QSslSocket* socket);

    QTemporaryDir m_dir;
    QSslServer m_server;
    QHash<QString, QByteArray> m_files;
    QHash<QString, int> m_requests;
    QByteArray m_lastHead;
};

} // namespace qor::test
