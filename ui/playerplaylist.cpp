#include "ui/playerplaylist.h"

namespace qor {

TPlayerPlaylist::TPlayerPlaylist(const OptionsContext& /*context*/, QWidget* parent)
    : QWidget(parent) {}

} // namespace qor
