#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QSlider;
class QSpinBox;

namespace qor {

// The tray options: the two windows left on the desktop in tray mode, on top or not, their
// running string, and how transparent they are while the mouse is away.
class TPlayerTray : public QWidget {
    Q_OBJECT
public:
    explicit TPlayerTray(const OptionsContext& context, QWidget* parent = nullptr);

    QCheckBox* stayOnTop() const { return m_stayOnTop; }
    QComboBox* animation() const { return m_animation; }
    QSpinBox* speed() const { return m_speed; }
    // Left is opaque: the position is minus the opacity.
    QSlider* transparency() const { return m_transparency; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void storeTransparency();

    QCheckBox* m_stayOnTop;
    QComboBox* m_animation;
    QSpinBox* m_speed;
    QSlider* m_transparency;
    bool m_transparencyPressed = false;
};

} // namespace qor
