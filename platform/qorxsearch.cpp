#include "platform/qorxsearch.h"

namespace qor {} // namespace qor
