#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace qor {

// Replaces the file at path with bytes, or leaves it exactly as it was: the bytes go to a
// temporary file beside it, which takes the file's place only once every byte of it is on
// disk. permissions, when given, are the new file's before a byte is written to it.
bool saveAtomically(const QString& path, const QByteArray& bytes,
                    QFileDevice::Permissions permissions = {});

} // namespace qor
