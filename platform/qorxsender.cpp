#include "platform/qorxsender.h"

namespace qor {} // namespace qor
