#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace qor {

// Only one player runs per user. The first copy owns a datagram socket "QOR_FileCommand" in
// the user's runtime folder; every later start sends its one record there and ends. A lock
// file held for the first copy's lifetime decides who is first, so a socket left behind by a
// crash is simply taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First,     // this process owns the channel
        Delivered, // another copy runs and has the record
        Failed,    // no safe place for the channel, or the running copy cannot be reached
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the first copy, or hands the record to the one that runs.
    Role start(const QByteArray& record);
    // Starts delivering records (recordReceived) from the event loop; records sent before
    // this wait in the socket.
    void listen();

    QString socketPath() const { return m_socketPath; }
    QString errorString() const { return m_error; }

    // The folder for the socket: $XDG_RUNTIME_DIR when it is ours and closed to others, else
    // /tmp/qor-$UID (made 0700 and checked). Empty, with the reason in error, when neither is.
    static QString channelFolder(QString* error);

Q_SIGNALS:
    // One record from a second copy of the same user. Empty records arrive too.
    void recordReceived(const QByteArray& record);

private:
    void drain();
    bool tryLock();
    bool bindSocket();
    bool sendRecord(const QByteArray& record);

    QString m_socketPath;
    QString m_lockPath;
    QString m_error;
    int m_lockFd = -1;
    int m_socketFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace qor
