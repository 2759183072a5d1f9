#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

class QCheckBox;
class QRadioButton;

namespace qor {

// The playlist options: what the playlist window shows, and what opening a playlist does with
// the list on show (replace it, add to it, or open a new tab).
class TPlayerPlaylist : public QWidget {
    Q_OBJECT
public:
    explicit TPlayerPlaylist(const OptionsContext& context, QWidget* parent = nullptr);

    QCheckBox* showTrackInfo() const { return m_showTrackInfo; }
    QCheckBox* showLevels() const { return m_showLevels; }
    QRadioButton* deleteCurrent() const { return m_deleteCurrent; }
    QRadioButton* addToCurrent() const { return m_addToCurrent; }
    QRadioButton* createNew() const { return m_createNew; }

private:
    QCheckBox* m_showTrackInfo;
    QCheckBox* m_showLevels;
    QRadioButton* m_deleteCurrent;
    QRadioButton* m_addToCurrent;
    QRadioButton* m_createNew;
};

} // namespace qor
