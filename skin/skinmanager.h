#pragma once

#include "skin/skin.h"
#include "skin/skininfocache.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace qor::skin {

// What the main window's position and volume bars are drawn with, and the two highlight
// colours (SkinManager::highlight and highlightText).
struct TrackBarPictures {
    QImage thumb;     // 12 x 8
    QImage thumbDown; // 12 x 8
    QImage completed; // 217 x 6
    QImage slider;    // 230 x 6, also the disabled track
    QColor highlight;
    QColor highlightText;
};

// The current skin and its tint for the whole program. Changing either raises skinChanged,
// after which windows repaint from skin().
class SkinManager : public QObject {
    Q_OBJECT
public:
    explicit SkinManager(QObject* parent = nullptr);

    // Where packages are looked for, in order (the user's own folder first).
    void setSkinFolders(const QStringList& folders) { m_folders = folders; }
    const QStringList& skinFolders() const { return m_folders; }

    // The built-in skin first, then every package of the folders by name.
    QStringList names() const;
    const QString& currentName() const { return m_name; }
    // A missing or broken package gives the built-in skin; false then.
    bool setCurrentName(const QString& name);
    const Skin& skin() const { return m_skin ? *m_skin : Skin::builtIn(); }

    int hue() const { return m_hue; }
    int saturation() const { return m_saturation; }
    void setHue(int hue);
    void setSaturation(int saturation);

    // A section of the current skin, painted with the current tint.
    QImage paint(const QString& section, QSize size, FrameState state = FrameState::Normal,
                 qreal scale = 1.0) const;

    // The two highlight colours at the current tint: BUTTON_HUGE's Color (the selection) and
    // HotColor (the accent, also the visualisation's colour); the built-in skin's where the
    // skin gives none.
    QColor highlight() const;
    QColor highlightText() const;

    // The track bars' pictures painted over the background of the panel that holds them.
    TrackBarPictures trackBarPictures(const QColor& background, qreal scale = 1.0) const;

    // Author, version and description of any skin in the list, and its teaser picture (the
    // built-in skin's is its painted preview; a package without one has none).
    // A package is read for these once, and again only after its file changed.
    SkinDefinition information(const QString& name) const;
    QImage teaser(const QString& name) const;
    const SkinInfoCache& infoCache() const { return m_infoCache; }

    // The start-up choice: the folders of the program folder, the stored skin when its
    // package exists, else the built-in one; the tint from the settings (HUE 0, Saturation 100).
    void restoreFromSettings();

Q_SIGNALS:
    void skinChanged();

private:
    std::optional<SkinPackage> openPackage(const QString& name) const;
    std::optional<Skin> load(const QString& name) const;
    QString packagePath(const QString& name) const;

    QStringList m_folders;
    QString m_name = QString::fromLatin1(Skin::kBuiltInName);
    std::optional<Skin> m_skin; // none: the built-in skin
    int m_hue = 0;
    int m_saturation = 100;
    mutable SkinInfoCache m_infoCache;
    mutable QImage m_builtInTeaser;
};

} // namespace qor::skin
