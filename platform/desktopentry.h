#pragma once

// The player's desktop entry.

namespace qor {} // namespace qor
