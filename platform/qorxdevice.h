#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace qor {

class QorxSearch;
class QorxSender;

// The display device on a serial port, as QOR.ini knows it (section QORX): the player's texts
// sent to it, and the search of the serial ports for it. Lives on the UI thread; the port work
// runs on worker threads, every report and every settings write comes back to the UI thread.
class QorxDevice : public QObject {
    Q_OBJECT
public:
    using PortLister = std::function<QStringList()>;

    explicit QorxDevice(QObject* parent = nullptr);
    // Waits for a frame being written; a frame not yet started and running searches are given
    // up.
    ~QorxDevice() override;

    // The ports a search tries: the system's serial ports unless a test gives others.
    void setPortLister(PortLister lister);

    // Sends text to the device at QORX/Port in the font of QORX/Font; nothing without a port.
    // Never waits: frames are written one at a time off the UI thread, and a newer text
    // replaces one not yet started. A port that cannot be opened forgets the device (empty
    // Port and Info).
    void send(const QString& text);

    // Searches every listed port at once; false, doing nothing, when no port is listed or a
    // search still runs.
    bool search();
    bool isSearching() const;

    // The stored identification text, decoded from QORX/Info.
    static QString storedInfo();

Q_SIGNALS:
    // Characters came from a port during a search.
    void searchProgress();
    // A port answered; Port and Info are written before this is told.
    void deviceFound(const QString& port, const QString& info);
    // A port stayed silent while no port had found the device (Port and Info are written empty
    // before this is told). A port that answers later still tells deviceFound.
    void deviceNotFound();
    // Every port of the search has ended.
    void searchFinished();
    // Once for every send() that had a port: its frame was written whole (true), or not: the
    // port could not be opened or refused the line settings, the write failed, or a newer text
    // replaced it before it started (false). Tests wait for it.
    void sendFinished(bool written);

private:
    PortLister m_lister;
    QorxSender* m_sender;
    QorxSearch* m_search;
};

} // namespace qor
