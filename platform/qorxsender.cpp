/*
 * Runs one worker thread, started by the first send(). The thread takes the single pending frame
 * from m_pending under m_mutex, writes it through a port opened just for it, and reports back
 * through queued calls. send() overwrites a frame still pending and reports the dropped one as not
 * written. The destructor sets m_stop, drops the pending frame and joins the thread once its
 * current write ends.
 */
#include "platform/qorxsender.h"

#include "platform/serialport.h"

namespace qor {

QorxSender::QorxSender(QObject* parent)
    : QObject(parent) {}

QorxSender::~QorxSender() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        // The frame dropped here gets no finished(false).
        m_pending.reset();
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void QorxSender::send(const QString& port, const QByteArray& frame) {
    bool replaced = false;
    {
        std::lock_guard lock(m_mutex);
        // A frame still pending was never started; it is reported as unwritten after the lock is
        // released.
        replaced = m_pending.has_value();
        m_pending = Frame{port, frame};
        // A player without the device never starts the thread.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
    if (replaced)
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished(false); }, Qt::QueuedConnection);
}

void QorxSender::run() {
    for (;;) {
        Frame frame;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_pending.has_value(); });
            // m_stop is checked before m_pending, so nothing more is written once stopping begins.
            if (m_stop)
                return;
            frame = std::move(*m_pending);
            m_pending.reset();
        }
        write(frame);
    }
}

void QorxSender::write(const Frame& frame) {
    SerialPort port(frame.port);
    if (!port.open()) {
        // Queued to this object: dropped unread if it is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, name = frame.port] {
                Q_EMIT portUnavailable(name);
                Q_EMIT finished(false);
            },
            Qt::QueuedConnection);
        return;
    }
    // When configure() fails the write is skipped; the port is closed in every case before the
    // result is reported.
    const bool written = port.configure() && port.write(frame.bytes);
    port.close();
    QMetaObject::invokeMethod(
        this, [this, written] { Q_EMIT finished(written); }, Qt::QueuedConnection);
}

} // namespace qor
