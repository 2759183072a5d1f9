#include "platform/desktopentry.h"

namespace qor {} // namespace qor
