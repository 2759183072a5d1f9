#pragma once

#include "skin/skinmanager.h"

#include <QAbstractSlider>

namespace qor {

// The main window's position and volume bars, drawn from the skin's track-bar pictures: the
// track across the whole width, the covered part up to the thumb, the thumb (pressed while
// held). A click puts the thumb where the mouse is; dragging follows it.
class SkinTrackBar : public QAbstractSlider {
    Q_OBJECT
public:
    explicit SkinTrackBar(QWidget* parent = nullptr);

    void setPictures(const skin::TrackBarPictures& pictures);
    // Where the thumb's left edge is for the current value.
    int thumbLeft() const;

protected:
    // Repaints only when the thumb moves by a pixel: the position bar's value changes every
    // 50 ms while the thumb stands still for seconds.
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // The value a press or drag at x stands for.
    virtual int valueAt(int x) const;

private:
    int thumbWidth() const;

    skin::TrackBarPictures m_pictures;
    int m_paintedThumb = -1;
};

} // namespace qor
