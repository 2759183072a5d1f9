#pragma once

// A serial port through libserialport.

namespace qor {} // namespace qor
