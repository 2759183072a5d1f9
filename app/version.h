/*
 * Holds the player's title, version and build-label strings as compile-time constants.
 */
#pragma once

namespace qor {

inline constexpr char kAppTitle[] = "QOR Player";
inline constexpr char kVersion[] = "0.7.4.5";
inline constexpr char kBuildText[] = "Beta Build 745";

} // namespace qor
