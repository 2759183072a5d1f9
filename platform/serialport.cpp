#include "platform/serialport.h"

namespace qor {} // namespace qor
