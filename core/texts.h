#pragma once

#include <span>

namespace qor {

// A text of the user interface: where it lives in a language file and its built-in default.
struct TextKey {
    const char* section;
    const char* key;
    const char* defaultText; // UTF-8
};

namespace texts {

#define QOR_TEXT(section, id, key, text)                                                           \
    namespace section {                                                                            \
    inline constexpr TextKey id{#section, key, text};                                              \
    }
#include "core/texts.def"
#undef QOR_TEXT

// Every text above, in file order.
std::span<const TextKey> all();

} // namespace texts
} // namespace qor
