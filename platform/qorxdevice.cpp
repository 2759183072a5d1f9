#include "platform/qorxdevice.h"

namespace qor {} // namespace qor
