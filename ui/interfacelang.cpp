#include "ui/interfacelang.h"

namespace qor {

TInterfaceLang::TInterfaceLang(const OptionsContext& /*context*/, QWidget* parent)
    : QWidget(parent) {}

} // namespace qor
