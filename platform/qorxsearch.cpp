#include "platform/qorxsearch.h"

#include "platform/qorxframe.h"
#include "platform/serialport.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace qor {

QorxSearch::QorxSearch(QObject* parent)
    : QObject(parent)
    , m_cancelFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

QorxSearch::~QorxSearch() {
    m_cancelled = true;
    if (m_cancelFd >= 0) {
        const eventfd_t one = 1;
        // Should it fail, the workers still see m_cancelled once their read times out.
        [[maybe_unused]] const auto written = ::write(m_cancelFd, &one, sizeof one);
    }
    for (auto& [worker, thread] : m_workers)
        thread.join();
    if (m_cancelFd >= 0)
        ::close(m_cancelFd);
}

bool QorxSearch::start(const QStringList& ports) {
    if (ports.isEmpty() || isRunning())
        return false;
    m_found = false;
    for (const QString& name : ports) {
        const int worker = m_nextWorker++;
        m_workers.emplace(worker, std::thread([this, worker, name] { probe(worker, name); }));
    }
    return true;
}

void QorxSearch::probe(int worker, const QString& name) {
    const auto tell = [&](Outcome outcome, const QByteArray& answer = {}) {
        // Queued to this object: dropped unread if it is destroyed first.
        QMetaObject::invokeMethod(
            this, [=, this] { report(worker, outcome, name, answer); }, Qt::QueuedConnection);
    };
    SerialPort port(name, m_cancelFd);
    if (!port.open())
        return tell(Outcome::Unavailable);
    if (!port.configure())
        return tell(Outcome::Refused);
    // A probe the line did not take gets no answer: the silence below tells.
    (void)port.write(qorxIdentifyFrame());
    QorxAnswer answer;
    for (;;) {
        const QByteArray bytes = port.read(kSilenceMs, m_cancelFd);
        if (m_cancelled)
            return tell(Outcome::GivenUp);
        if (bytes.isEmpty())
            break;
        QMetaObject::invokeMethod(this, &QorxSearch::progress, Qt::QueuedConnection);
        const QorxAnswer::State state = answer.feed(bytes);
        if (state == QorxAnswer::State::Complete) {
            port.close();
            return tell(Outcome::Found, answer.bytes());
        }
        // A port that talks on and on without the end of an answer has no device on it.
        if (state == QorxAnswer::State::Overflow)
            break;
    }
    port.close();
    tell(Outcome::Silent);
}

void QorxSearch::report(int worker, Outcome outcome, const QString& name,
                        const QByteArray& answer) {
    if (const auto it = m_workers.find(worker); it != m_workers.end()) {
        // Its last act was to queue this report: the thread is ending, if not ended.
        it->second.join();
        m_workers.erase(it);
    }
    switch (outcome) {
    case Outcome::Found:
        if (!m_found) {
            m_found = true;
            Q_EMIT found(name, answer);
        }
        break;
    case Outcome::Silent:
        if (!m_found)
            Q_EMIT silent(name);
        break;
    case Outcome::Unavailable:
        if (!m_found)
            Q_EMIT unavailable(name);
        break;
    case Outcome::Refused:
    case Outcome::GivenUp:
        break;
    }
    if (m_workers.empty())
        Q_EMIT finished();
}

} // namespace qor
