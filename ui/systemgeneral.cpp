#include "ui/systemgeneral.h"

namespace qor {

TSystemGeneral::TSystemGeneral(const OptionsContext& /*context*/, QWidget* parent)
    : QWidget(parent) {}

} // namespace qor
