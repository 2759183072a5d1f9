#pragma once

#include <QString>

namespace qor {

// Opens the desktop's file manager at the file's folder with the file selected
// (org.freedesktop.FileManager1); where no file manager answers, the folder opens.
void showInFileManager(const QString& path);

} // namespace qor
