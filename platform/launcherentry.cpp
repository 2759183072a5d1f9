/*
 * Publishes playback progress for one desktop entry as the launcher-entry Update signal on the
 * session bus. The object path comes from an MD5 of the application URI. Each setter compares its
 * value against the last state and percent sent, so only changes go out.
 */
#include "platform/launcherentry.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace qor {

LauncherEntry::LauncherEntry(const QString& desktopFile)
    : m_appUri(QStringLiteral("application://") + desktopFile)
    , m_objectPath(
          QStringLiteral("/com/canonical/unity/launcherentry/") +
          QString::fromLatin1(
              QCryptographicHash::hash(m_appUri.toUtf8(), QCryptographicHash::Md5).toHex())) {}

void LauncherEntry::setState(State state) {
    // m_sent makes the very first call send, even when it repeats the default state.
    if (state == m_state && m_sent)
        return;
    m_state = state;
    if (state == State::Error)
        m_percent = 100;
    send();
}

void LauncherEntry::setProgress(qint64 position, qint64 maximum) {
    if (m_state == State::NoProgress || m_state == State::Error)
        return;
    // A maximum of zero or less gives 0. A position of 30000 out of 120000 gives 25, and a
    // position past the maximum is clamped to give 100.
    const int percent =
        maximum > 0 ? int(std::clamp<qint64>(position, 0, maximum) * 100 / maximum) : 0;
    if (percent == m_percent && m_sent)
        return;
    m_percent = percent;
    send();
}

void LauncherEntry::send() {
    // The value is marked sent before the bus check, so without a bus unchanged values are not
    // tried again.
    m_sent = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(
        m_objectPath, QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"));
    const QVariantMap properties{
        {QStringLiteral("progress"), m_percent / 100.0},
        {QStringLiteral("progress-visible"), m_state != State::NoProgress},
        {QStringLiteral("urgent"), m_state == State::Error},
    };
    update << m_appUri << properties;
    bus.send(update);
}

} // namespace qor
