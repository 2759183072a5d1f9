#pragma once

#include <QObject>

class QSocketNotifier;

namespace qor {

// Turns SIGTERM and SIGINT (a logout, kill, Ctrl+C) into a Qt signal on the event loop, so
// they end the player by the same path as closing its main window. One per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace qor
