/*
 * Backs the key page: the constructor reads each action's caption, key text and remote text once
 * into rows in the order of actions(), so a row index is also an index into that table. capture
 * turns a key press into text, checks it against the other rows and writes it to the [HotKeys]
 * section.
 */
#include "options/hotkeyassignments.h"

#include "core/config.h"
#include "core/inidocument.h"
#include "core/language.h"
#include "core/programfolder.h"
#include "options/hotkeys.h"

namespace qor::hotkeys {

HotKeyAssignments::HotKeyAssignments() {
    const IniDocument settings = config().load();
    const LanguageFile language;
    for (const ActionRow& action : actions()) {
        const QString key = QString::fromLatin1(action.settingsKey);
        m_rows.append({language.text(action.caption), keyText(binding(action.action, settings)),
                       settings.value(setting::QORRC::section, key).value_or(QString())});
    }
}

HotKeyAssignments::Capture HotKeyAssignments::capture(int row, int qtKey,
                                                      Qt::KeyboardModifiers modifiers) {
    Capture result;
    result.text = keyText(shortcutOf(qtKey, modifiers));
    if (row < 0 || row >= m_rows.size() || ProgramFolder::current().isReadOnly())
        return result;
    // An empty text, from a modifier pressed alone, skips the check because many rows may be
    // empty; it then clears the row and stores 0.
    if (!result.text.isEmpty()) {
        for (int other = 0; other < m_rows.size(); ++other) {
            if (other != row && m_rows[other].key.compare(result.text, Qt::CaseInsensitive) == 0) {
                result.outcome = Outcome::Duplicate;
                result.otherRow = other;
                return result;
            }
        }
    }
    m_rows[row].key = result.text;
    // The code stored is read back from the text, so QOR.ini holds the key the row shows.
    config().writeInteger(setting::HotKeys::section,
                          QString::fromLatin1(actions()[std::size_t(row)].settingsKey),
                          shortcutFromText(result.text));
    result.outcome = Outcome::Stored;
    return result;
}

QString HotKeyAssignments::duplicateMessage(int otherRow) const {
    return uiText(texts::HotKeys::HotKeyExist) + QStringLiteral(" \"") +
           m_rows.value(otherRow).caption + u'"';
}

} // namespace qor::hotkeys
