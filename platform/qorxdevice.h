#pragma once

// The display device: its sender and its search.

namespace qor {} // namespace qor
