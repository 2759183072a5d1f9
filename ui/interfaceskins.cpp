/*
 * Builds the skins page, plus the shared colour rule used by both skin and language entries. Each
 * skin's name, definition and preview are gathered into m_entries by fill and refreshEntry, and a
 * local delegate paints from there. The current skin gets a preview rendered live at the screen's
 * scale; the others get the manager's teaser image. A click calls activate, which switches the
 * skin under a fade and reapplies the stored tint. The sliders retint on every step and store on
 * release or on a single-step change. The manager's skinChanged signal refreshes only the entries
 * of the old and new current skin.
 */
#include "ui/interfaceskins.h"

#include "core/config.h"
#include "core/inidocument.h"
#include "core/language.h"
#include "options/optionstore.h"
#include "skin/skinmanager.h"
#include "skin/skinpalette.h"
#include "ui/mainwindow.h"
#include "ui/playlistwindow.h"
#include "ui/skinchangefade.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace qor {

namespace {

// The 100 px preview plus a 5 px margin above and below.
constexpr int kEntryHeight = 110;
constexpr int kPreviewSize = 100;
// The current skin's version line steps back this far towards its background.
constexpr qreal kVersionFade = 0.35;
// What text needs to read on its background.
constexpr qreal kLeastContrast = 3.0;

// Draws an entry from what the page gathered for it: painting reads no package.
class SkinEntryDelegate : public QStyledItemDelegate {
public:
    explicit SkinEntryDelegate(const TInterfaceSkins& page)
        : QStyledItemDelegate(const_cast<TInterfaceSkins*>(&page))
        , m_page(page) {}

    // As wide as the list, whatever the text: long lines wrap or end in an ellipsis.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, kEntryHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const TInterfaceSkins::Entry& entry = m_page.entry(index.row());
        const bool current = m_page.isCurrent(index.row());
        const QRect r = option.rect;
        const ListEntryColours colours = listEntryColours(option, current);
        painter->save();
        painter->fillRect(r, colours.fill);
        if (!entry.preview.isNull())
            painter->drawImage(QRect(r.left() + 5, r.top() + 5, kPreviewSize, kPreviewSize),
                               entry.preview);
        // Clipping to the entry keeps a wrapped name or a long description out of the neighbouring
        // rows.
        painter->setClipRect(r);
        // Text starts past the preview (5 + 100 + 5). The width floors at 10, so word wrapping
        // never gets a zero or negative width.
        const int left = r.left() + 110;
        const int width = std::max(r.right() - left - 4, 10);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(colours.name);
        const QRect nameArea(left, r.top() + 5, width, r.height());
        // The wrapped name is measured with the same rectangle and flags it is drawn with, so the
        // lines below can start right after it.
        const QRect name = painter->boundingRect(nameArea, Qt::TextWordWrap, entry.name);
        painter->drawText(nameArea, Qt::TextWordWrap, entry.name);
        painter->setFont(option.font);
        painter->setPen(colours.text);
        // A long name pushes the lines below down rather than writing over them.
        int y = r.top() + 5 + std::max(15, name.height());
        painter->drawText(QRect(left, y, width, r.bottom() - y), Qt::TextSingleLine,
                          m_page.authorLabel() + QStringLiteral(": ") + entry.information.author);
        // Example: a two-line name 30 px tall puts the author line at top+35 and the version line
        // at top+55.
        y += 20;
        if (current)
            painter->setPen(skin::mixed(colours.text, colours.fill, kVersionFade));
        painter->drawText(QRect(left, y, width, r.bottom() - y), Qt::TextSingleLine,
                          m_page.versionLabel() + u' ' + entry.information.version);
        // The description goes at least 12 px lower, or one font line lower when that is taller.
        y += std::max(12, option.fontMetrics.height());
        painter->setPen(colours.text);
        painter->drawText(QRect(left, y, width, r.bottom() - y), Qt::TextWordWrap,
                          entry.information.description);
        painter->restore();
    }

private:
    const TInterfaceSkins& m_page;
};

QLabel* label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

ListEntryColours listEntryColours(const QStyleOptionViewItem& option, bool current) {
    // The view's own colour group: a list in a window in the background shows its selection in
    // the palette's inactive colours.
    QPalette::ColorGroup group = QPalette::Disabled;
    // A disabled view uses Disabled. An enabled one uses Active or Inactive, depending on whether
    // its window is active.
    if (option.state & QStyle::State_Enabled)
        group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor fill =
        option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    const QColor text =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // Entries that are not current draw their name in the plain text colour too.
    if (!current)
        return {fill, text, text};
    // A tint can turn the accent as light as the selection or the field under it: it steps
    // towards the text colour as far as it must to read there.
    const QColor link = option.palette.color(group, QPalette::Link);
    QColor name = link;
    // The mix factor rises by 0.1 per step up to 1.0. If no step reaches kLeastContrast, the last
    // mix, at factor 1.0, is kept.
    for (int step = 1; step <= 10 && skin::contrast(name, fill) < kLeastContrast; ++step)
        name = skin::mixed(link, text, step / 10.0);
    return {fill, text, name};
}

TInterfaceSkins::TInterfaceSkins(const OptionsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_list(new QListWidget(this))
    , m_hue(new QSlider(Qt::Horizontal, this))
    , m_saturation(new QSlider(Qt::Horizontal, this)) {
    const LanguageFile language;
    m_authorLabel = language.text(texts::Main::Author);
    m_versionLabel = language.text(texts::Main::Version);

    m_list->setObjectName(QStringLiteral("SkinList"));
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setItemDelegate(new SkinEntryDelegate(*this));
    m_hue->setObjectName(QStringLiteral("HUE"));
    m_hue->setRange(0, 360);
    m_saturation->setObjectName(QStringLiteral("Saturation"));
    m_saturation->setRange(-100, 100);
    const IniDocument settings = config().load();
    // Stored values are clamped to the slider ranges; missing keys give hue 0 and saturation 100.
    // The values are set before the connects below, so loading them neither retints nor stores
    // anything.
    m_hue->setValue(std::clamp(settings.readInteger(setting::Skin::HUE, 0), 0, 360));
    m_saturation->setValue(
        std::clamp(settings.readInteger(setting::Skin::Saturation, 100), -100, 100));

    auto* sliders = new QGridLayout;
    sliders->addWidget(label(language.text(texts::Options::HUE), this), 0, 0);
    sliders->addWidget(m_hue, 0, 1);
    sliders->addWidget(label(language.text(texts::Options::Saturation), this), 1, 0);
    sliders->addWidget(m_saturation, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_list, 1);
    layout->addLayout(sliders);

    fill();

    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { activate(m_list->row(item)); });
    connect(m_hue, &QSlider::valueChanged, this, &TInterfaceSkins::hueMoved);
    connect(m_hue, &QSlider::sliderReleased, this, &TInterfaceSkins::storeHue);
    connect(m_saturation, &QSlider::valueChanged, this, &TInterfaceSkins::saturationMoved);
    connect(m_saturation, &QSlider::sliderReleased, this, &TInterfaceSkins::storeSaturation);
    connect(&context.skins, &skin::SkinManager::skinChanged, this, &TInterfaceSkins::skinChanged);
}

TInterfaceSkins::~TInterfaceSkins() = default;

// This compares against the manager's current name at the time of the call, case-insensitively,
// not against m_shownCurrent.
bool TInterfaceSkins::isCurrent(int row) const {
    return m_entries[std::size_t(row)].name.compare(m_context.skins.currentName(),
                                                    Qt::CaseInsensitive) == 0;
}

void TInterfaceSkins::fill() {
    const QStringList names = m_context.skins.names();
    // Entries and list items are cleared and rebuilt together so their rows stay aligned for the
    // delegate.
    m_entries.clear();
    m_entries.resize(std::size_t(names.size()));
    m_list->clear();
    for (int row = 0; row < names.size(); ++row) {
        m_entries[std::size_t(row)].name = names[row];
        m_list->addItem(names[row]);
        // refreshEntry calls isCurrent, so the current skin gets its rendered preview in this same
        // loop.
        refreshEntry(row);
    }
    m_shownCurrent = m_context.skins.currentName();
    for (int row = 0; row < names.size(); ++row) {
        // As on the language page, the first case-insensitive prefix match becomes the selected
        // row, while the highlight needs an exact match.
        if (names[row].startsWith(m_shownCurrent, Qt::CaseInsensitive)) {
            m_list->setCurrentRow(row);
            break;
        }
    }
}

void TInterfaceSkins::refreshEntry(int row) {
    Entry& entry = m_entries[std::size_t(row)];
    const skin::SkinManager& skins = m_context.skins;
    entry.information = skins.information(entry.name);
    if (isCurrent(row)) {
        // The preview is rendered at the screen's pixel ratio. Resetting the ratio to 1.0 leaves a
        // plain pixel image that the delegate scales into its 100 px square.
        const qreal scale = devicePixelRatioF();
        entry.preview =
            skins.paint(QStringLiteral("SKIN_PREVIEW"), QSize(kPreviewSize, kPreviewSize),
                        skin::FrameState::Normal, scale);
        entry.preview.setDevicePixelRatio(1.0);
    } else {
        // A skin without a teaser leaves a null image, which the delegate skips.
        entry.preview = skins.teaser(entry.name);
    }
}

void TInterfaceSkins::skinChanged() {
    // The entries of the current skin before and after: only they look different now.
    const QString current = m_context.skins.currentName();
    for (int row = 0; row < int(m_entries.size()); ++row) {
        const QString& name = m_entries[std::size_t(row)].name;
        if (name.compare(current, Qt::CaseInsensitive) == 0 ||
            name.compare(m_shownCurrent, Qt::CaseInsensitive) == 0)
            refreshEntry(row);
    }
    // Recorded only after the loop, so the loop can still find the previous current entry.
    m_shownCurrent = current;
    m_list->viewport()->update();
}

void TInterfaceSkins::activate(int row) {
    if (row < 0 || row >= int(m_entries.size()))
        return;
    const QString name = m_entries[std::size_t(row)].name;
    skin::SkinManager& skins = m_context.skins;
    {
        // The block limits the fade object's lifetime to the skin switch and the retint, so both
        // happen while it exists.
        const SkinChangeFade fade({&m_context.mainWindow, &m_context.playlistWindow});
        skins.setCurrentName(name);
        // The tint belongs to the user, not to the skin: the stored one applies to the new skin.
        const IniDocument settings = config().load();
        skins.setHue(std::clamp(settings.readInteger(setting::Skin::HUE, 0), 0, 360));
        skins.setSaturation(
            std::clamp(settings.readInteger(setting::Skin::Saturation, 100), -100, 100));
    }
    // With the slider signals blocked, setting the sliders to the manager's values does not reach
    // hueMoved or saturationMoved, which would set and store them again.
    const QSignalBlocker hue(m_hue);
    const QSignalBlocker saturation(m_saturation);
    m_hue->setValue(skins.hue());
    m_saturation->setValue(skins.saturation());
    // Only the skin name is stored here; the tint values were already in the settings they were
    // read from.
    options::store(setting::Skin::Name, name);
}

void TInterfaceSkins::hueMoved(int value) {
    skin::SkinManager& skins = m_context.skins;
    // The windows just follow every step of a drag: only a change of skin fades.
    if (value != skins.hue())
        skins.setHue(value);
    // Keys and clicks beside the handle move it in one step, with no release to wait for.
    if (!m_hue->isSliderDown())
        storeHue();
}

void TInterfaceSkins::saturationMoved(int value) {
    skin::SkinManager& skins = m_context.skins;
    if (value != skins.saturation())
        skins.setSaturation(value);
    // As with the hue: a drag only retints, while a single step also stores.
    if (!m_saturation->isSliderDown())
        storeSaturation();
}

void TInterfaceSkins::storeHue() {
    // The manager is set to the slider's value again before that value is written to the settings,
    // so the value in use and the stored one agree.
    m_context.skins.setHue(m_hue->value());
    options::store(setting::Skin::HUE, m_hue->value());
}

void TInterfaceSkins::storeSaturation() {
    // Same sequence as storeHue, for saturation.
    m_context.skins.setSaturation(m_saturation->value());
    options::store(setting::Skin::Saturation, m_saturation->value());
}

} // namespace qor
