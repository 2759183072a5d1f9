/*
 * Draws a horizontal slider from skin pictures and turns left-button presses and drags into slider
 * positions. thumbLeft maps the slider position to a pixel offset over the width left after the
 * thumb, and valueAt maps a pointer x back to a value. paintEvent records the offset it drew, so
 * sliderChange can drop repaints for value changes that leave the thumb on the same pixel.
 */
#include "widgets/skintrackbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace qor {

namespace {

constexpr int kThumbWidth = 12;

} // namespace

SkinTrackBar::SkinTrackBar(QWidget* parent)
    : QAbstractSlider(parent) {
    setOrientation(Qt::Horizontal);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SkinTrackBar::setPictures(const skin::TrackBarPictures& pictures) {
    m_pictures = pictures;
    update();
}

int SkinTrackBar::thumbWidth() const {
    // Capped by the widget's width, so the span width() - thumbWidth() never goes negative.
    return std::min(kThumbWidth, width());
}

int SkinTrackBar::thumbLeft() const {
    // Example: range 0..100, position 50, width 112 gives a span of 100 and a thumb left edge of
    // 50.
    return QStyle::sliderPositionFromValue(minimum(), maximum(), sliderPosition(),
                                           width() - thumbWidth());
}

int SkinTrackBar::valueAt(int x) const {
    // Half the thumb is taken off so the pointer lands on the thumb's centre: at width 112, x 56
    // becomes 50, which is value 50 for 0..100.
    return QStyle::sliderValueFromPosition(minimum(), maximum(), x - thumbWidth() / 2,
                                           width() - thumbWidth());
}

void SkinTrackBar::sliderChange(SliderChange change) {
    // Only value changes are filtered; range and orientation changes always reach the base class.
    if (change == SliderValueChange && thumbLeft() == m_paintedThumb)
        return;
    QAbstractSlider::sliderChange(change);
}

void SkinTrackBar::paintEvent(QPaintEvent*) {
    m_paintedThumb = thumbLeft();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto band = [this](const QImage& image) {
        const int h = qRound(image.height() / image.devicePixelRatio());
        return QRect(0, (height() - h) / 2, width(), h);
    };
    if (!m_pictures.slider.isNull())
        painter.drawImage(band(m_pictures.slider), m_pictures.slider);
    const int thumb = thumbLeft();
    if (isEnabled() && !m_pictures.completed.isNull()) {
        QRect covered = band(m_pictures.completed);
        // The covered part reaches the thumb's centre and its picture is stretched to that width.
        covered.setWidth(thumb + thumbWidth() / 2);
        painter.drawImage(covered, m_pictures.completed);
    }
    const QImage& picture = isSliderDown() ? m_pictures.thumbDown : m_pictures.thumb;
    if (isEnabled() && !picture.isNull()) {
        const int h = qRound(picture.height() / picture.devicePixelRatio());
        painter.drawImage(QRect(thumb, (height() - h) / 2, thumbWidth(), h), picture);
    }
}

void SkinTrackBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Marked down before moving, so setSliderPosition reports the jump as a slider move.
    setSliderDown(true);
    setSliderPosition(valueAt(int(event->position().x())));
    // Repaints even when the position is unchanged, which sliderChange would skip, so the pressed
    // thumb picture shows.
    update();
}

void SkinTrackBar::mouseMoveEvent(QMouseEvent* event) {
    if (isSliderDown())
        setSliderPosition(valueAt(int(event->position().x())));
}

void SkinTrackBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isSliderDown())
        return;
    // Repaint puts back the normal thumb picture.
    setSliderDown(false);
    update();
}

} // namespace qor
