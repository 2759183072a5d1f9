#pragma once

#include <QStyledItemDelegate>

namespace qor {

// An entry of a list drawn as the style draws it, but with its icon (when it has one, at
// iconSize) and its text starting indent pixels in from the left edge, the text cut with an
// ellipsis where the list is too narrow for it.
class IndentedEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    IndentedEntryDelegate(int indent, int iconSize, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    int m_indent;
    int m_iconSize;
};

} // namespace qor
