#include "platform/qorxframe.h"

namespace qor {} // namespace qor
