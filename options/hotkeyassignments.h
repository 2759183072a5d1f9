#pragma once

#include <QList>
#include <QString>

namespace qor::hotkeys {

// What the key page shows and does: one row per action with its caption, key text and remote
// control text, read afresh when built; a captured key is checked against the other rows and
// stored at once.
class HotKeyAssignments {
public:
    struct Row {
        QString caption;
        QString key;
        QString remote;
    };
    enum class Outcome {
        Shown,     // no row selected, or the program folder cannot be written: only shown
        Stored,    // the row has the key and QOR.ini holds it
        Duplicate, // another row has the key: nothing changed
    };
    struct Capture {
        QString text; // what the capture field shows
        Outcome outcome = Outcome::Shown;
        int otherRow = -1; // the row that has the key already
    };

    // From QOR.ini and the current language file, as they are now.
    HotKeyAssignments();

    const QList<Row>& rows() const { return m_rows; }
    // A key pressed in the capture field (Qt's key and modifiers) while row is selected
    // (-1 for none). Shift, Ctrl or Alt alone clear the row.
    Capture capture(int row, int qtKey, Qt::KeyboardModifiers modifiers);
    // The message for a key another row has.
    QString duplicateMessage(int otherRow) const;

private:
    QList<Row> m_rows;
};

} // namespace qor::hotkeys
