#pragma once

#include "options/hotkeyassignments.h"

#include <QWidget>

class QLineEdit;
class QTreeWidget;

namespace qor {

// The key page of the options window: the actions with their keys and remote-control texts,
// and a field that takes the next key pressed as the selected action's key.
class TPlayerHotKeys : public QWidget {
    Q_OBJECT
public:
    explicit TPlayerHotKeys(QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }
    QLineEdit* captureField() const { return m_capture; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSelectedKey();
    void capture(int qtKey, Qt::KeyboardModifiers modifiers);

    hotkeys::HotKeyAssignments m_assignments;
    QTreeWidget* m_list;
    QLineEdit* m_capture;
};

} // namespace qor
