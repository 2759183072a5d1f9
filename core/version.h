#pragma once

namespace qor {

inline constexpr char kAppTitle[] = "QOR Player";
inline constexpr char kVersion[] = "0.7.4.5";
inline constexpr char kBuildText[] = "Beta Build 745";
inline constexpr char kBuildDate[] = "22.09.2013";
inline constexpr char kAuthor[] = "The QOR Player developers";
// The project's pages: what is new (the README) and where problems are reported.
inline constexpr char kReadmeUrl[] = "https://github.com/qor-player/qor-player#readme";
inline constexpr char kIssuesUrl[] = "https://github.com/qor-player/qor-player/issues";

} // namespace qor
