/*
 * Cross-fades the player's windows from the old skin to the new. The constructor grabs a pixmap of
 * each window that is visible and not minimized. The destructor lays each pixmap over its window
 * and fades it out over kDurationMs, so the object has to be built before the skin changes and
 * destroyed after.
 */
#include "ui/skinchangefade.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>

namespace qor {

struct SkinChangeFade::Shot {
    // A window destroyed between the snapshot and the fade leaves this null, and the destructor
    // skips it.
    QPointer<QWidget> window;
    QPixmap look;
};

SkinChangeFade::SkinChangeFade(const QList<QWidget*>& windows) {
    for (QWidget* window : windows)
        if (window && window->isVisible() && !window->isMinimized())
            m_shots.push_back({window, window->grab()});
}

SkinChangeFade::~SkinChangeFade() {
    for (Shot& shot : m_shots) {
        if (!shot.window)
            continue;
        // The old look on top of the new, fading out; it takes no clicks meanwhile and is
        // gone with its animation.
        auto* cover = new QLabel(shot.window);
        cover->setObjectName(QStringLiteral("SkinChangeFade"));
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        cover->setPixmap(shot.look);
        cover->setGeometry(shot.window->rect());
        auto* effect = new QGraphicsOpacityEffect(cover);
        cover->setGraphicsEffect(effect);
        cover->show();
        cover->raise();
        // The animation is a child of the cover and also deletes itself when it stops.
        auto* animation = new QVariantAnimation(cover);
        animation->setDuration(kDurationMs);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
                         [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
        // The cover is removed once it has faded to fully transparent.
        QObject::connect(animation, &QVariantAnimation::finished, cover, &QObject::deleteLater);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

} // namespace qor
