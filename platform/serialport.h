#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qor {

// A serial port at 1200 baud, 8 data bits, no parity, 1 stop bit, no flow control. The system's
// list of ports comes from libserialport; a port itself is opened as a terminal device by its
// path, so that any path that names one works the same: /dev/ttyUSB0, a /dev/serial/by-id link,
// a pseudo-terminal. (libserialport 0.1.1 opens only ports it finds in /sys/class/tty.)
// Blocking calls with time-outs, for worker threads; one thread uses a port at a time.
class SerialPort {
public:
    // The serial ports the system lists, named as it names them (/dev/ttyS0, /dev/ttyUSB0).
    static QStringList systemPorts();

    // cancelFd, an eventfd (or -1), once signalled cuts short the port's waits for the line.
    explicit SerialPort(QString name, int cancelFd = -1);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    const QString& name() const { return m_name; }

    // Opens the port for reading and writing, for this program alone: no other program can
    // open it while it is open here. What the port received before is dropped.
    bool open();
    // Applies the line settings; false when the device refuses them.
    bool configure();
    // Writes all bytes, waiting for the line to take them at most as long as it needs for them
    // at 1200 baud, and a little more.
    bool write(QByteArrayView bytes);
    // Waits at most timeoutMs for bytes and returns those that are there: empty when none came,
    // and when cancel (an eventfd; the port's own unless given) was signalled meanwhile.
    QByteArray read(int timeoutMs, int cancelFd = -1);
    // Waits until what was written has left, then closes; also done by the destructor. The wait
    // ends after the time the line needs for what it still holds, and at once when cancelled:
    // what a line that stopped taking bytes (a wedged or unplugged adapter) still holds is
    // dropped rather than waited for, so that the player can always quit.
    void close();

private:
    QString m_name;
    int m_cancelFd;
    int m_fd = -1;
};

} // namespace qor
