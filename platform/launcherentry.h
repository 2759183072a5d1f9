#pragma once

#include <QString>

namespace qor {

// The taskbar button's progress: docks and panels (KDE Plasma, Dash to Dock, Plank) read the
// launcher-entry signal on the session bus. Without a bus, or with nobody listening, nothing
// happens. Only changes are sent, so a 50 ms position timer costs nothing while it stands.
class LauncherEntry {
public:
    enum class State { NoProgress, Normal, Paused, Error };

    explicit LauncherEntry(const QString& desktopFile = QStringLiteral("qor-player.desktop"));

    void setState(State state);
    // position of maximum; ignored while there is no progress to show.
    void setProgress(qint64 position, qint64 maximum);

    State state() const { return m_state; }
    // The whole percent last sent.
    int percent() const { return m_percent; }

private:
    void send();

    QString m_appUri;
    QString m_objectPath;
    State m_state = State::NoProgress;
    int m_percent = 0;
    bool m_sent = false;
};

} // namespace qor
