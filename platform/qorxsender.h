#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace qor {

// Writes frames to the display device on a thread of its own, so that the UI never waits for
// the line (at 1200 baud a frame of a hundred bytes takes most of a second). One frame at a
// time, each through a port opened for it and closed after; a frame that has not started yet
// is replaced by a newer one, since only the latest text is worth showing. Reports come on the
// thread that owns the object.
class QorxSender : public QObject {
    Q_OBJECT
public:
    explicit QorxSender(QObject* parent = nullptr);
    // Waits for the frame being written, bounded by the time the line needs for it (twice that
    // and a second at worst): a line that stops taking bytes is given up, what it still holds
    // dropped. Frames not started yet are dropped.
    ~QorxSender() override;

    void send(const QString& port, const QByteArray& frame);

Q_SIGNALS:
    // The port could not be opened for the frame.
    void portUnavailable(const QString& port);
    // Once for every frame given to send(): written whole, or not (the port could not be opened
    // or refused the line settings, the write failed, a newer frame replaced it).
    void finished(bool written);

private:
    struct Frame {
        QString port;
        QByteArray bytes;
    };
    void run();
    void write(const Frame& frame);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Frame> m_pending;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace qor
