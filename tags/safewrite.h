#pragma once

#include <QString>
#include <functional>

namespace qor::tags {

// How an edit of the working copy went.
enum class EditOutcome {
    Changed,   // the copy now holds the new file
    Unchanged, // nothing to write: the original stays as it is
    Failed,    // give up; the copy is thrown away
};

enum class ReplaceResult {
    Replaced,    // the new file is in place (or nothing needed changing)
    NotWritable, // not a regular file we may write, or its folder takes no new file
    Failed,      // the original is as it was, but for an in-place write stopped half-way
                 // (then the whole new file is kept beside it, see replaceFile)
};

// Edits a file without ever leaving it half-written: the file (a symbolic link's target, when
// it is one) is copied to a hidden file beside it (".<name>.qor-save-XXXXXX"), edit works on
// that copy, and the copy is flushed to the disk and renamed over the original with its
// extended attributes, permissions and owner. A file with further hard links, or whose owner
// or group the new file could not take, is instead written over in place from the verified
// copy, which stays beside it (".<name>.qor-kept-XXXXXX") until the file is whole again. The
// copy is thrown away when the edit fails, when verify (given the original's and the copy's
// real paths) rejects it, or when any step of the write fails. Copies of saves a crash cut
// short, older than a minute, are removed from the folder first.
ReplaceResult
replaceFile(const QString& path, const std::function<EditOutcome(const QString& copy)>& edit,
            const std::function<bool(const QString& original, const QString& copy)>& verify);

} // namespace qor::tags
