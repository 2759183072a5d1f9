#include "ui/systemqorupdate.h"

namespace qor {

TSystemQORUpdate::TSystemQORUpdate(const OptionsContext& /*context*/, QWidget* parent)
    : QWidget(parent) {}

} // namespace qor
