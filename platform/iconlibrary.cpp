#include "platform/iconlibrary.h"

namespace qor {} // namespace qor
