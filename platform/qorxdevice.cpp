#include "platform/qorxdevice.h"

#include "core/config.h"
#include "platform/qorxframe.h"
#include "platform/qorxsearch.h"
#include "platform/qorxsender.h"
#include "platform/serialport.h"

namespace qor {

namespace {

void forgetDevice() {
    IniFile settings = config();
    settings.writeString(setting::QORX::Port, u"");
    settings.writeString(setting::QORX::Info, u"");
}

} // namespace

QorxDevice::QorxDevice(QObject* parent)
    : QObject(parent)
    , m_lister(&SerialPort::systemPorts)
    , m_sender(new QorxSender(this))
    , m_search(new QorxSearch(this)) {
    // Every settings write is made here, on the UI thread: two threads writing QOR.ini at once
    // could lose one of the writes.
    connect(m_sender, &QorxSender::portUnavailable, this, [](const QString& port) {
        // A search may have found the device elsewhere since the frame was sent.
        if (config().readString(setting::QORX::Port, {}) == port)
            forgetDevice();
    });
    connect(m_sender, &QorxSender::finished, this, &QorxDevice::sendFinished);
    connect(m_search, &QorxSearch::progress, this, &QorxDevice::searchProgress);
    connect(m_search, &QorxSearch::unavailable, this, [] { forgetDevice(); });
    connect(m_search, &QorxSearch::silent, this, [this] {
        forgetDevice();
        Q_EMIT deviceNotFound();
    });
    connect(m_search, &QorxSearch::found, this,
            [this](const QString& port, const QByteArray& answer) {
                IniFile settings = config();
                settings.writeString(setting::QORX::Port, port);
                settings.writeString(setting::QORX::Info, qorxInfoFromBytes(answer));
                Q_EMIT deviceFound(port, qorxInfoText(qorxInfoFromBytes(answer)));
            });
    connect(m_search, &QorxSearch::finished, this, &QorxDevice::searchFinished);
}

// The children go first: the sender waits for its frame, the search for its ports.
QorxDevice::~QorxDevice() {
    delete m_sender;
    delete m_search;
}

void QorxDevice::setPortLister(PortLister lister) {
    m_lister = std::move(lister);
}

void QorxDevice::send(const QString& text) {
    const IniFile settings = config();
    const QString port = settings.readString(setting::QORX::Port, {});
    if (port.isEmpty())
        return;
    m_sender->send(port, qorxTextFrame(text, settings.readInteger(setting::QORX::Font, 0)));
}

bool QorxDevice::search() {
    if (m_search->isRunning())
        return false;
    return m_search->start(m_lister ? m_lister() : QStringList());
}

bool QorxDevice::isSearching() const {
    return m_search->isRunning();
}

QString QorxDevice::storedInfo() {
    return qorxInfoText(config().readString(setting::QORX::Info, {}));
}

} // namespace qor
