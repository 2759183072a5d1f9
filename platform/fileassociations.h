#pragma once

// The association pass.

namespace qor {} // namespace qor
