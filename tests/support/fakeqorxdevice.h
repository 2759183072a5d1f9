#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace qor::test {

class OwnedProcess;

// The QORX display device at the far end of a real serial line: socat joins two pseudo-terminals
// in a private temporary folder; the player opens portName() like any serial port, and this
// object serves the other end on a thread of its own, as the device would:
//   - it records every byte it receives, so a test can wait for frames and compare them byte for
//     byte (a frame is everything up to and including its closing 0x5C);
//   - after each identify frame it answers as its behaviour says.
// Several objects are several ports: give the one the device sits on Behaviour::Answer and the
// others Behaviour::Silent.
//
//     FakeQorxDevice device;                         // answers "ABC/"
//     ASSERT_TRUE(device.isReady());
//     config().writeString(setting::QORX::Port, device.portName());
//     qorx.send("Artist - Title");
//     ASSERT_TRUE(device.waitForFrames(1));
//     EXPECT_EQ(device.frames().at(0), QByteArray("Artist - Title\x80\x5C"));
//
// The destructor stops serving and kills socat, also when a test fails half-way. Nothing here
// needs a display or an event loop; the waits run the event loop of the calling thread so that
// queued reports of the code under test arrive meanwhile.
class FakeQorxDevice {
public:
    enum class Behaviour {
        Answer,     // writes the answer at once, in one piece
        Silent,     // never answers (a port without the device)
        SlowAnswer, // the answer in three pieces, piecePause apart: first byte, the rest but the
                    // last, the last ("A", pause, "BC", pause, "/")
    };

    explicit FakeQorxDevice(Behaviour behaviour = Behaviour::Answer,
                            QByteArray answer = QByteArrayLiteral("ABC/"));
    ~FakeQorxDevice();
    FakeQorxDevice(const FakeQorxDevice&) = delete;
    FakeQorxDevice& operator=(const FakeQorxDevice&) = delete;

    // Whether socat runs and both ends are open; a test should ASSERT it first.
    bool isReady() const { return m_deviceFd >= 0; }
    // The player's end: a path to a pseudo-terminal, given to the code under test as the port.
    QString portName() const;

    void setBehaviour(Behaviour behaviour);
    void setAnswer(const QByteArray& answer);
    // The pause between the pieces of a slow answer; 400 ms unless set, well below the 2 s of
    // silence after which a search gives a port up.
    void setPiecePause(int ms);

    // While held, the device reads nothing: what the player writes backs up in the line (about
    // 32 KiB of buffers) and then the player's write waits, as on a slow line.
    void hold(bool held);
    // Bytes the line holds for the device that it has not read yet (useful while held).
    int bytesWaiting() const;

    QByteArray received() const;
    QList<QByteArray> frames() const;
    // How many identify frames arrived.
    int probes() const;

    // Runs the caller's event loop until `count` frames have arrived; false after the deadline.
    bool waitForFrames(int count, int timeoutMs = 20'000) const;

private:
    void serve();
    void wake();

    QTemporaryDir m_dir;
    std::unique_ptr<OwnedProcess> m_socat;
    int m_deviceFd = -1;
    int m_wakeFd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;

    mutable std::mutex m_mutex;
    Behaviour m_behaviour;
    QByteArray m_answer;
    int m_piecePause = 400;
    bool m_held = false;
    QByteArray m_received;
    qsizetype m_probeScan = 0;
    int m_probes = 0;
};

} // namespace qor::test
