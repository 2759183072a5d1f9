/*
 * Paints a list entry in two passes. First the style draws the background, selection and focus
 * from an option whose text and icon have been cleared. Then the delegate draws the saved icon and
 * text itself, shifted right by the indent.
 */
#include "ui/indentedentrydelegate.h"

#include <QApplication>
#include <QPainter>

namespace qor {

IndentedEntryDelegate::IndentedEntryDelegate(int indent, int iconSize, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_indent(indent)
    , m_iconSize(iconSize) {}

void IndentedEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    // initStyleOption fills the copy with the model's text, icon, font and palette. Text and icon
    // are kept aside before being cleared, so the style cannot draw them at its own position.
    initStyleOption(&item, index);
    const QString text = item.text;
    const QIcon icon = item.icon;
    // The style draws the ground, the selection and the focus; the rest is drawn here.
    item.text.clear();
    item.icon = QIcon();
    item.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    // The indent is applied twice: before the icon and again between the icon and the text.
    // Example: indent 4, iconSize 16, rect left 0 gives an icon over x 4..19 and text from x 24.
    QRect area = option.rect.adjusted(m_indent, 0, 0, 0);
    // A zero or negative iconSize, or an entry with no icon, leaves the text at the first indent.
    if (m_iconSize > 0 && !icon.isNull()) {
        const QRect iconRect(area.left(), area.top() + (area.height() - m_iconSize) / 2, m_iconSize,
                             m_iconSize);
        icon.paint(painter, iconRect);
        area.setLeft(iconRect.right() + 1 + m_indent);
    }
    painter->save();
    painter->setFont(item.font);
    // Selected entries take the highlighted text colour, others the plain text colour of the
    // item's palette.
    painter->setPen(item.palette.color(
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                      item.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
    painter->restore();
}

} // namespace qor
