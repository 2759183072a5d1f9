#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

namespace qor {

// A set of file icons by index, 0 MIDI, 1 MP3, 2 OGG, 3 WAV, 4 WMA: a zip archive or a folder
// in one of the "Icons" data folders holding <index>.svg or <index>.png (see
// docs/icon-libraries.md). Archives come from anywhere, so reading one trusts nothing.
class IconLibrary {
public:
    static constexpr int kIconCount = 5;
    static constexpr qint64 kMaxArchiveBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxIconBytes = 1024 * 1024;

    struct Icon {
        QByteArray bytes;
        bool svg = false; // else PNG
    };

    // The icons found in the bytes of an archive; an archive that is not one holds none.
    static IconLibrary fromZip(const QByteArray& archive);
    // A zip file or a folder.
    static IconLibrary load(const QString& path);

    const std::optional<Icon>& icon(int index) const;
    bool isEmpty() const;

private:
    bool take(const QString& name, const QByteArray& bytes);

    std::array<std::optional<Icon>, kIconCount> m_icons;
};

// The library IconLib names when QOR.ini says none.
inline constexpr QStringView kDefaultIconLib = u"qor_vista.zip";

// The libraries in the "Icons" folders, the user's own first, a name only once, in name order
// within a folder.
QStringList iconLibraryNames();

// The library an IconLib setting names, or an empty string. A name ending in ".dll" (settings
// brought from the Windows player) stands for our library of the same base name.
QString findIconLibrary(const QString& iconLib);

} // namespace qor
