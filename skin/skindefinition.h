#pragma once

#include <QColor>
#include <QHash>
#include <QMargins>
#include <QString>
#include <optional>

namespace qor::skin {

// One part of a skin as skin.ini describes it (see docs/skin-format.md).
struct SkinSection {
    QString image;    // file in the package; empty for a section of colours only
    int states = 1;   // frames side by side: normal, hot, pressed, disabled
    QMargins margins; // nine-slice borders, in pixels of the image at 1x
    QColor color;     // Color
    QColor hotColor;  // HotColor
    QColor fontColor; // FontColor
};

struct SkinDefinition {
    QString author;
    QString version;
    QString description;
    QColor fontColor;                     // the skin's global font colour (running strings)
    QHash<QString, SkinSection> sections; // by upper-case name
};

// skin.ini as text. Nothing when it has no GLOBALINFO section. Unknown keys are ignored;
// a value that does not parse leaves its field at its default.
std::optional<SkinDefinition> parseSkinDefinition(const QByteArray& iniBytes);

} // namespace qor::skin
