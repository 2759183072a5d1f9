#include "ui/fileassociationpage.h"

namespace qor {

TPlayerFileAssociation::TPlayerFileAssociation(const OptionsContext&, QWidget* parent)
    : QWidget(parent) {}

} // namespace qor
