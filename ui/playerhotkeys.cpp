/*
 * Shows the hot-key page: a three-column list of actions, their keys and remote-control texts
 * filled from the assignments member, and a read-only field that catches keys. One event filter
 * serves both widgets: a left click in the list moves focus to the field, and each key pressed in
 * the field becomes a capture for the selected row. The assignments member decides whether the key
 * is stored, rejected as a duplicate or only shown.
 */
#include "ui/playerhotkeys.h"

#include "core/language.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qor {

TPlayerHotKeys::TPlayerHotKeys(QWidget* parent)
    : QWidget(parent)
    , m_list(new QTreeWidget)
    , m_capture(new QLineEdit) {
    const LanguageFile language;
    auto* group = new QGroupBox(language.text(texts::Options::HotKeys));
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(m_list);
    inner->addWidget(m_capture);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(group);

    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({language.text(texts::Options::Action),
                             language.text(texts::Options::HotKey), QStringLiteral("QOR RC")});
    m_list->header()->setStretchLastSection(false);
    // Fixed widths for the action, key and remote columns; with the last section not stretched,
    // the widths stay as set.
    for (const auto& [column, width] : {std::pair{0, 188}, {1, 57}, {2, 52}})
        m_list->setColumnWidth(column, width);
    for (const auto& row : m_assignments.rows())
        m_list->addTopLevelItem(new QTreeWidgetItem({row.caption, row.key, row.remote}));
    // The mouse events arrive at the list's viewport, so the filter watches it rather than the
    // list.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TPlayerHotKeys::showSelectedKey);

    // Typing never edits the field: only a captured key changes it.
    m_capture->setReadOnly(true);
    m_capture->installEventFilter(this);
}

bool TPlayerHotKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_capture->setFocus();
        // Returning false lets the list handle the click as usual, so the row is selected as well.
        return false;
    }
    if (watched != m_capture)
        return false;
    // Every key is a candidate, Tab and keys the windows use as shortcuts included.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting ShortcutOverride keeps a shortcut from firing, so the key reaches the field as
        // a key press.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        capture(key->key(), key->modifiers());
        return true;
    }
    return false;
}

void TPlayerHotKeys::showSelectedKey() {
    const QTreeWidgetItem* item = m_list->currentItem();
    // The field is emptied when no row is selected.
    m_capture->setText(item && item->isSelected() ? item->text(1) : QString());
}

void TPlayerHotKeys::capture(int qtKey, Qt::KeyboardModifiers modifiers) {
    QTreeWidgetItem* current = m_list->currentItem();
    // row is -1 when no row is selected, and the assignments member gets it as it is.
    const int row = current && current->isSelected() ? m_list->indexOfTopLevelItem(current) : -1;
    const auto result = m_assignments.capture(row, qtKey, modifiers);
    m_capture->setText(result.text);
    switch (result.outcome) {
    case hotkeys::HotKeyAssignments::Outcome::Stored:
        // Only a stored key changes the key column; a duplicate leaves the list as it was and
        // names the other row in the message.
        m_list->topLevelItem(row)->setText(1, result.text);
        break;
    case hotkeys::HotKeyAssignments::Outcome::Duplicate:
        QMessageBox::information(this, uiText(texts::Options::HotKeys),
                                 m_assignments.duplicateMessage(result.otherRow), QMessageBox::Ok);
        break;
    case hotkeys::HotKeyAssignments::Outcome::Shown:
        break;
    }
}

} // namespace qor
