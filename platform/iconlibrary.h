#pragma once

// Icon libraries: file icons by index.

namespace qor {} // namespace qor
