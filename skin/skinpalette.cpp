#include "skin/skinpalette.h"

#include "skin/skinmanager.h"

namespace qor::skin {

QPalette paletteOf(const SkinManager& skins) {
    Q_UNUSED(skins);
    return QPalette();
}

} // namespace qor::skin
