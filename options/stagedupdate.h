#pragma once

#include <QString>

namespace qor::update {

// A portable copy updates itself in two steps, so that nothing of a running player is
// replaced under it and a failure halfway never leaves a mix of two versions:
//  1. stage(): the verified archive is unpacked into a fresh hidden folder of the program
//     folder, then renamed in one step to ".update-staged". An archive with a name that
//     leaves the folder ("..", an absolute path) or is one of the user's own files there
//     (QOR.ini, proxy-password, Pls/) or of the updater's working files, or a link, is
//     refused before anything is unpacked; too much content stops the unpacking. Either way
//     nothing is left behind.
//  2. apply(), first thing at the next start: every staged file is moved over its old
//     version (a rename on the same disk), then the staged folder is removed. A start
//     interrupted halfway finishes the moves at the start after; downloads and unpacking
//     a crash interrupted are removed.
class StagedUpdate {
public:
    enum class Result {
        Done,        // stage: staged; apply: the staged files are in place
        Nothing,     // apply: no update was staged
        NotAZip,     // the archive cannot be read
        UnsafeEntry, // a name that leaves the folder or is the user's, a link or a device
        TooLarge,    // more entries or bytes than any release of ours has
        WriteFailed, // the program folder could not be written
    };

    static constexpr int kMaxEntries = 10'000;
    static constexpr qint64 kMaxUnpackedBytes = 1024LL * 1024 * 1024;

    static Result stage(const QString& archivePath, const QString& programFolder);
    static Result apply(const QString& programFolder);

    static QString stagedFolder(const QString& programFolder);
};

} // namespace qor::update
