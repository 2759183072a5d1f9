#pragma once

#include "playback/playerstate.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

namespace qor {

class IniDocument;

// What the main window notes at exit for the next start.
struct ExitSettings {
    bool stayOnTop = false;
    QString skinName;
    QPoint programPosition; // left, top
    // The playlist window's bounds and visibility (in tray mode the visibility it had).
    std::optional<QRect> playlistBounds;
    std::optional<bool> playlistVisible;
    int volume = 255;
    int visualisation = 2;
    PlayMode playMode = PlayMode::Normal;
    bool timeRemaining = false;
    // The tray panel's place and visibility, when the panel was ever made.
    struct TrayPanel {
        QPoint position;
        bool visible = true;
    };
    std::optional<TrayPanel> trayPanel;
};

// Writes the exit keys into the settings text, in the order the player always wrote them (the
// order new keys take in the file). The playlists and their keys are the tabs' to write.
void writeExitSettings(IniDocument& document, const ExitSettings& settings);

} // namespace qor
