#pragma once

// Searches the serial ports for the display device.

namespace qor {} // namespace qor
