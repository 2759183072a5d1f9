#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace qor::test {

using Files = QList<std::pair<QString, QByteArray>>;

// A zip archive with these files ("name/" makes a folder entry), written by libzip as a skin
// maker's tool would.
QByteArray makeZip(const Files& files);

} // namespace qor::test
