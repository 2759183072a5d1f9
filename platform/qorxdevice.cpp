#include "platform/qorxdevice.h"

namespace qor {

QorxDevice::QorxDevice(QObject* parent)
    : QObject(parent) {}

QorxDevice::~QorxDevice() = default;

void QorxDevice::setPortLister(PortLister) {}

void QorxDevice::send(const QString&) {}

bool QorxDevice::search() {
    return false;
}

bool QorxDevice::isSearching() const {
    return false;
}

QString QorxDevice::storedInfo() {
    return {};
}

} // namespace qor
