/*
 * Chooses and tints the current skin. restoreFromSettings loads the search folders and tint from
 * the configuration, then selects a skin by name. setCurrentName loads that skin's package or
 * falls back to the built-in skin. Each paint and colour passes the current hue and saturation on.
 * A name maps to the .asz file in the first folder that holds it, and details of skins that are
 * not current come from the file-stamp cache. Each change of skin or tint emits skinChanged.
 */
#include "skin/skinmanager.h"

#include "core/config.h"
#include "core/programfolder.h"
#include "skin/skinpalette.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>

namespace qor::skin {

namespace {

const QString kBuiltIn = QString::fromLatin1(Skin::kBuiltInName);

bool isBuiltIn(const QString& name) {
    return name.compare(kBuiltIn, Qt::CaseInsensitive) == 0;
}

} // namespace

SkinManager::SkinManager(QObject* parent)
    : QObject(parent) {}

// The first folder that holds the package; empty when none does.
QString SkinManager::packagePath(const QString& name) const {
    for (const QString& folder : m_folders) {
        const QString path = QDir(folder).filePath(name + QStringLiteral(".asz"));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QStringList SkinManager::names() const {
    QStringList packages;
    // Folders are searched in order, and a name found in several is listed once; the built-in name
    // is left out here and put first below.
    for (const QString& folder : m_folders)
        for (const QString& file : QDir(folder).entryList({QStringLiteral("*.asz")}, QDir::Files))
            if (const QString name = QFileInfo(file).completeBaseName();
                !isBuiltIn(name) && !packages.contains(name))
                packages.append(name);
    // Sorted ignoring case, so "beta" comes before "Gamma".
    std::sort(packages.begin(), packages.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return QStringList{kBuiltIn} + packages;
}

std::optional<SkinPackage> SkinManager::openPackage(const QString& name) const {
    // A name with a slash would lead filePath into a subfolder; such names, like the built-in one,
    // open no package.
    if (isBuiltIn(name) || name.contains(u'/'))
        return std::nullopt;
    const QString path = packagePath(name);
    return path.isEmpty() ? std::nullopt : SkinPackage::open(path);
}

std::optional<Skin> SkinManager::load(const QString& name) const {
    const auto package = openPackage(name);
    return package ? Skin::fromPackage(*package) : std::nullopt;
}

bool SkinManager::setCurrentName(const QString& name) {
    m_skin = load(name);
    // A failed load still emits skinChanged, with the name reset to the built-in one and m_skin
    // empty; the result tells the caller whether the requested skin took.
    const bool loaded = m_skin || isBuiltIn(name);
    m_name = loaded ? name : kBuiltIn;
    Q_EMIT skinChanged();
    return loaded;
}

void SkinManager::setHue(int hue) {
    // The value is clamped first, so setHue(400) stores 360, and a clamped value equal to the
    // current one emits nothing.
    hue = std::clamp(hue, 0, 360);
    if (hue == m_hue)
        return;
    m_hue = hue;
    Q_EMIT skinChanged();
}

void SkinManager::setSaturation(int saturation) {
    saturation = std::clamp(saturation, -100, 100);
    if (saturation == m_saturation)
        return;
    m_saturation = saturation;
    Q_EMIT skinChanged();
}

QImage SkinManager::paint(const QString& section, QSize size, FrameState state, qreal scale) const {
    return skin().paint(section, size, state, scale, m_hue, m_saturation);
}

TrackBarPictures SkinManager::trackBarPictures(const QColor& background, qreal scale) const {
    const auto over = [&](const char* section, QSize size) {
        // Each picture is painted over an opaque background in device pixels, so 12x8 at scale 2
        // gives a 24x16 image with a logical size of 12x8.
        QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(background);
        QPainter painter(&image);
        painter.drawImage(QPoint(0, 0),
                          paint(QString::fromLatin1(section), size, FrameState::Normal, scale));
        return image;
    };
    return {over("PROGRESS_THUMB", {12, 8}),
            over("PROGRESS_THUMB_DOWN", {12, 8}),
            over("PROGRESS_COMPLETED", {217, 6}),
            over("PROGRESS_SLIDER", {230, 6}),
            highlight(),
            highlightText()};
}

QColor SkinManager::highlight() const {
    const QString huge = QStringLiteral("BUTTON_HUGE");
    const QColor own = skin().color(huge);
    // A skin without a BUTTON_HUGE colour borrows the built-in skin's; the current tint is applied
    // to the result.
    return tinted(own.isValid() ? own : Skin::builtIn().color(huge), m_hue, m_saturation);
}

QColor SkinManager::highlightText() const {
    const QString huge = QStringLiteral("BUTTON_HUGE");
    const QColor own = skin().hotColor(huge);
    return tinted(own.isValid() ? own : Skin::builtIn().hotColor(huge), m_hue, m_saturation);
}

SkinDefinition SkinManager::information(const QString& name) const {
    // The current skin answers from its loaded definition; names of other skins go through the
    // info cache, which keeps only the GLOBALINFO words.
    if (name.compare(m_name, Qt::CaseInsensitive) == 0)
        return skin().definition();
    if (isBuiltIn(name))
        return Skin::builtIn().definition();
    if (name.contains(u'/'))
        return {};
    const QString path = packagePath(name);
    return path.isEmpty() ? SkinDefinition() : m_infoCache.info(path).definition;
}

QImage SkinManager::teaser(const QString& name) const {
    if (isBuiltIn(name)) {
        // For the built-in skin the SKIN_PREVIEW section is painted once at 100x100, untinted, and
        // kept in a mutable member.
        if (m_builtInTeaser.isNull())
            m_builtInTeaser =
                Skin::builtIn().paint(QStringLiteral("SKIN_PREVIEW"), QSize(100, 100));
        return m_builtInTeaser;
    }
    if (name.contains(u'/'))
        return {};
    const QString path = packagePath(name);
    return path.isEmpty() ? QImage() : m_infoCache.info(path).teaser;
}

void SkinManager::restoreFromSettings() {
    const IniFile settings = config();
    m_folders = ProgramFolder::current().searchPath(QStringLiteral("Skins"));
    // Hue and saturation are clamped to the setters' ranges without emitting anything;
    // setCurrentName below emits skinChanged once.
    m_hue = std::clamp(settings.readInteger(setting::Skin::HUE, 0), 0, 360);
    m_saturation = std::clamp(settings.readInteger(setting::Skin::Saturation, 100), -100, 100);
    const QString name = settings.readString(setting::Skin::Name, kBuiltIn);
    // A saved name with no package in any folder is replaced by the built-in name before loading.
    setCurrentName(packagePath(name).isEmpty() ? kBuiltIn : name);
}

} // namespace qor::skin
