#include "platform/mimeapps.h"

namespace qor {} // namespace qor
