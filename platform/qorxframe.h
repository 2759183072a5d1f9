#pragma once

// The display device's frames and its identification text.

namespace qor {} // namespace qor
