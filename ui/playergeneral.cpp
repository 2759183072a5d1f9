#include "ui/playergeneral.h"

namespace qor {

TPlayerGeneral::TPlayerGeneral(const OptionsContext& /*context*/, QWidget* parent)
    : QWidget(parent) {}

} // namespace qor
