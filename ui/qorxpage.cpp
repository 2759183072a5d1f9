#include "ui/qorxpage.h"

namespace qor {

TQORX::TQORX(const OptionsContext&, QWidget* parent)
    : QWidget(parent) {}

} // namespace qor
