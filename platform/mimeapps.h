#pragma once

// The user's mimeapps.list: default applications set and released.

namespace qor {} // namespace qor
