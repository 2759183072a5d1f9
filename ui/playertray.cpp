#include "ui/playertray.h"

namespace qor {

TPlayerTray::TPlayerTray(const OptionsContext& /*context*/, QWidget* parent)
    : QWidget(parent) {}

} // namespace qor
