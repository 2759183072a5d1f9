#include "ui/interfaceskins.h"

namespace qor {

TInterfaceSkins::TInterfaceSkins(const OptionsContext& /*context*/, QWidget* parent)
    : QWidget(parent) {}

} // namespace qor
