#include "platform/fileassociations.h"

namespace qor {} // namespace qor
