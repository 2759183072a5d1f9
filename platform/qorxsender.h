#pragma once

// Sends texts to the display device off the UI thread.

namespace qor {} // namespace qor
