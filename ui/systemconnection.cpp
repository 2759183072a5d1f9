#include "ui/systemconnection.h"

namespace qor {

TSystemConnection::TSystemConnection(const OptionsContext& /*context*/, QWidget* parent)
    : QWidget(parent) {}

} // namespace qor
