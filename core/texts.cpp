/*
 * Collects every text declared in texts.def into one array, in file order.
 */
#include "core/texts.h"

namespace qor::texts {

namespace {

constexpr TextKey kAll[] = {
#define QOR_TEXT(section, id, key, text) section::id,
#include "core/texts.def"
#undef QOR_TEXT
};

} // namespace

std::span<const TextKey> all() {
    return kAll;
}

} // namespace qor::texts
