#pragma once

#include "playback/playerstate.h"
#include "ui/optionscontext.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QSpinBox;

namespace qor {

class LanguageFile;

// The title the taskbar keeps while it does not scroll: the track's title ("Artist - Title",
// either of the two, or the file name without its extension), and for a file its length in
// brackets: "Artist - Title [03:25]".
QString stillTaskbarTitle(const CurrentTrackRecord& track);

// The four ways a running string brings in a new text, in the order of TQORRunStringStyle.
void fillRunStringAnimations(QComboBox* list, const LanguageFile& language);

// A field of a page, indented under its caption, with its unit (if any) after it.
QHBoxLayout* fieldRow(QWidget* field, const QString& unit);

// The player's general options: the main window's running string, the title scrolling in the
// taskbar, the playlist checks and the fades. Each change is stored and takes effect at once.
class TPlayerGeneral : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpeedMin = 20;
    static constexpr int kSpeedMax = 1000;
    static constexpr int kTaskbarSpeedMin = 95;
    static constexpr int kTaskbarSpeedMax = 1000;
    // The width the options window gives a page.
    static constexpr int kPageWidth = 347;

    explicit TPlayerGeneral(const OptionsContext& context, QWidget* parent = nullptr);

    QComboBox* animation() const { return m_animation; }
    QSpinBox* speed() const { return m_speed; }
    QCheckBox* taskbar() const { return m_taskbar; }
    QSpinBox* taskbarSpeed() const { return m_taskbarSpeed; }
    QCheckBox* checkPlaylist() const { return m_checkPlaylist; }
    QCheckBox* savePlaylist() const { return m_savePlaylist; }
    QCheckBox* fading() const { return m_fading; }
    QCheckBox* fadingBetweenTracks() const { return m_fadingBetweenTracks; }

private:
    void taskbarClicked(bool ticked);

    OptionsContext m_context;
    QComboBox* m_animation;
    QSpinBox* m_speed;
    QCheckBox* m_taskbar;
    QSpinBox* m_taskbarSpeed;
    QCheckBox* m_checkPlaylist;
    QCheckBox* m_savePlaylist;
    QCheckBox* m_fading;
    QCheckBox* m_fadingBetweenTracks;
};

} // namespace qor
