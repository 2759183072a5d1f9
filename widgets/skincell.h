#pragma once

#include <QList>
#include <QString>

namespace qor {

// One picture of a row of skin pictures: the skin section and the width it takes.
struct SkinCell {
    QString section;
    int width = 0;

    friend bool operator==(const SkinCell&, const SkinCell&) = default;
};

// The width a row of cells takes, side by side.
int cellsWidth(const QList<SkinCell>& cells);

} // namespace qor
