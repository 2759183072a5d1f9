/*
 * Paints each track list row as a title line with its number and time, and an optional smaller
 * details line built from the entry's text fields. Colours come from the option's palette in the
 * view's own colour group; only the playing row's first line takes the colour set through
 * setColors. Whether a row is playing is asked of a callback that the owner supplies per list. The
 * row height depends only on whether details are shown, and tooltips appear only over stream
 * addresses.
 */
#include "ui/trackitemdelegate.h"

#include "core/language.h"
#include "playlist/entry.h"
#include "playlist/tracklist.h"
#include "skin/skinpalette.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace qor {

namespace {

constexpr int kMargin = 2;
// The second line's top, in pixels below the first line's top, within the 30-pixel two-line
// height.
constexpr int kSecondLineOffset = 14;

} // namespace

// The built-in default text serves until setNoInfoText supplies the current language's version.
TrackItemDelegate::TrackItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_noInfo(QString::fromUtf8(texts::Playlist::NoInfo.defaultText)) {
    m_font = QApplication::font();
    m_font.setPointSizeF(8);
    m_smallFont = m_font;
    m_smallFont.setPointSizeF(7);
}

// Joins the parts with ", " only when a later part follows. For example, bit "128", samp "44" and
// chan "Stereo" on a file give "<EXT> :: 128kbps, 44kHz, Stereo", while only chan "Mono" gives
// "<EXT> :: Mono".
QString TrackItemDelegate::detailsLine(QStringView line) const {
    using entry::Field;
    const QStringView bit = entry::fieldView(line, Field::Bit);
    const QStringView samp = entry::fieldView(line, Field::Samp);
    const QStringView chan = entry::fieldView(line, Field::Chan);
    QString b;
    if (!bit.isEmpty())
        b = bit.toString() +
            (samp.isEmpty() && chan.isEmpty() ? QStringLiteral("kbps") : QStringLiteral("kbps, "));
    QString r;
    if (!samp.isEmpty())
        r = samp.toString() + (chan.isEmpty() ? QStringLiteral("kHz") : QStringLiteral("kHz, "));
    // With all three fields empty, the line becomes the header followed by the no-info text alone.
    if (b.isEmpty() && r.isEmpty() && chan.isEmpty())
        b = m_noInfo;
    const QStringView file = entry::fieldView(line, Field::FileName);
    QString head;
    if (entry::isStreamAddress(file))
        head = QStringLiteral("Net Radio :: ");
    else
        head = entry::extensionOf(file).mid(1, 3).toUpper() + QStringLiteral(" :: ");
    return head + b + r + chan.toString();
}

void TrackItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QString line = index.data(TrackList::EntryRole).toString();
    const auto* list = qobject_cast<const TrackList*>(index.model());
    const bool selected = option.state & QStyle::State_Selected;
    // The playing check needs both a TrackList model and a callback; without either, no row is
    // marked as playing.
    const bool playing = list && m_playingRow && m_playingRow(list) == index.row();

    // The view's own colour group, as a stock item view takes it: a list in a window in the
    // background shows its selection in the palette's inactive colours.
    QPalette::ColorGroup group = QPalette::Disabled;
    if (option.state & QStyle::State_Enabled)
        group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    // The second line is a dimmer shade of the first, so it reads on any background.
    const QColor fill =
        option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    QColor first =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // The blend is taken before the playing colour replaces the first colour, so a playing row's
    // second line keeps its palette shade.
    const QColor second = skin::mixed(first, fill, 0.45);
    if (playing)
        first = m_colors.playing;

    painter->save();
    painter->fillRect(option.rect, fill);
    const QRect area = option.rect.adjusted(kMargin, kMargin, -kMargin, 0);
    painter->setFont(m_font);
    const QFontMetrics metrics(m_font);
    const QStringView file = entry::fieldView(line, entry::Field::FileName);
    const bool stream = entry::isStreamAddress(file);
    const QString time = entry::fieldView(line, entry::Field::Time).toString();
    // Streams have no time column, so their title gets the whole width; the two spaces keep a gap
    // between the title and the time.
    const int timeWidth = stream ? 0 : metrics.horizontalAdvance(time + QStringLiteral("  "));
    const QRect titleRect(area.left(), area.top(), area.width() - timeWidth, metrics.height());
    // Rows are numbered from 1, not from the zero-based model row.
    const QString title =
        QString::number(index.row() + 1) + QStringLiteral(". ") + entry::displayTitle(line);
    painter->setPen(first);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      metrics.elidedText(title, Qt::ElideRight, titleRect.width()));
    if (!stream) {
        painter->drawText(QRect(titleRect.right() + 3, area.top(), timeWidth, metrics.height()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, time);
    }
    if (m_showTrackInfo) {
        painter->setFont(m_smallFont);
        const QFontMetrics small(m_smallFont);
        // The details line starts 3 pixels from the item's left edge and runs to within the margin
        // of its right edge.
        const QRect detailsRect(option.rect.left() + 3, area.top() + kSecondLineOffset,
                                option.rect.width() - 3 - kMargin, small.height());
        painter->setPen(second);
        painter->drawText(detailsRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          small.elidedText(detailsLine(line), Qt::ElideRight, detailsRect.width()));
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(second, 1, Qt::DotLine));
        // Shrinking by one pixel keeps the dotted outline's right and bottom edges inside the
        // item.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

bool TrackItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem&, const QModelIndex& index) {
    const QString line = index.data(TrackList::EntryRole).toString();
    const QStringView file = entry::fieldView(line, entry::Field::FileName);
    if (entry::isStreamAddress(file))
        QToolTip::showText(event->globalPos(), file.toString(), view);
    else
        QToolTip::hideText();
    // Returning true in every case keeps the base delegate from showing its own tooltip for file
    // entries.
    return true;
}

QSize TrackItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // No width of its own: a list view makes each item as wide as its viewport, which loses the
    // vertical scroll bar's width when that shows. A width taken from the view at some moment
    // outlives that moment, and the time at the right end is cut under a horizontal bar.
    return {0, itemHeight()};
}

} // namespace qor
