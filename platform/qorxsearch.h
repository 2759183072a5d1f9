#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <map>
#include <thread>

namespace qor {

// Searches serial ports for the display device: each port at once on a thread of its own sends
// the identify frame and waits for the answer, up to 2 s of silence. Every report comes on the
// thread that owns the object, where the search decides what it means: once a port has found
// the device, what the other ports report later changes nothing, whatever order they end in.
class QorxSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int kSilenceMs = 2000;

    explicit QorxSearch(QObject* parent = nullptr);
    // Gives the running ports up and waits for their threads.
    ~QorxSearch() override;

    // False, doing nothing, without ports or while a search runs.
    bool start(const QStringList& ports);
    bool isRunning() const { return !m_workers.empty(); }

Q_SIGNALS:
    // Characters came from a port.
    void progress();
    // The device answered on port; answer is its identification text as it sent it. Told once a
    // search, for the first port that answers.
    void found(const QString& port, const QByteArray& answer);
    // A port stayed silent while no port had found the device.
    void silent(const QString& port);
    // A port could not be opened while no port had found the device.
    void unavailable(const QString& port);
    // Every port has ended.
    void finished();

private:
    enum class Outcome { Unavailable, Refused, Silent, Found, GivenUp };
    void probe(int worker, const QString& name);
    void report(int worker, Outcome outcome, const QString& name, const QByteArray& answer);

    // Set and signalled (an eventfd, never read), it ends every port at once.
    std::atomic<bool> m_cancelled = false;
    int m_cancelFd = -1;
    std::map<int, std::thread> m_workers;
    int m_nextWorker = 0;
    bool m_found = false;
};

} // namespace qor
