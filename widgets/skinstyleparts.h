/*
 * Names the skin sections the style draws its controls from, each string being the section's key
 * in the skin, and gives one shared test of a control's enabled state.
 */
#pragma once

// What the skin style's two source files (skinstyle.cpp, skinstylecomplex.cpp) share: the
// sections they draw from and their reading of a control's state.

#include <QString>
#include <QStyle>
#include <QStyleOption>

namespace qor::styleparts {

inline const QString kForm = QStringLiteral("FORM");
inline const QString kPanel = QStringLiteral("PANEL");
inline const QString kGroupBox = QStringLiteral("GROUPBOX");
inline const QString kEdit = QStringLiteral("EDIT");
inline const QString kCombo = QStringLiteral("COMBOBOX");
inline const QString kButton = QStringLiteral("BUTTON");
inline const QString kBigButton = QStringLiteral("BUTTON_BIG");
inline const QString kWebButton = QStringLiteral("WEBBUTTON");
inline const QString kRadio = QStringLiteral("RADIOBUTTON");
inline const QString kHint = QStringLiteral("HINT");
inline const QString kTrack = QStringLiteral("TRACKBAR");
inline const QString kGauge = QStringLiteral("GAUGE");
// The three progress sections hold the covered part of a bar, its thumb, and the thumb while it is
// pressed.
inline const QString kCompleted = QStringLiteral("PROGRESS_COMPLETED");
inline const QString kThumb = QStringLiteral("PROGRESS_THUMB");
inline const QString kThumbDown = QStringLiteral("PROGRESS_THUMB_DOWN");
inline const QString kBar = QStringLiteral("BAR");
inline const QString kBarTitle = QStringLiteral("BARTITLE");

// True only when the option's state carries State_Enabled; option is dereferenced, so it must not
// be null.
inline bool enabled(const QStyleOption* option) {
    return option->state & QStyle::State_Enabled;
}

} // namespace qor::styleparts
