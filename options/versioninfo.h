#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qor::update {

// The build this program is; a version file announcing a higher build is an update. Keep in
// step with kBuildText in core/version.h.
inline constexpr int kCurrentBuild = 745;

// What the update server says about the newest version: the file "update/version.inf" beside
// the server's address, an INI file of our own (docs/update-format.md):
//
//   [Version]
//   Build=746                             ; a whole number, higher than ours means newer
//   Description=Beta Build 746 (01.02.2027)
//   [Changes]                             ; one line a key, numbered from 1, shown in order
//   1=Faster start-up
//   2=The playlist keeps its scroll position
//   [Download x86_64]                     ; one section a processor, as Qt names it
//   Url=qor-player-746-x86_64.zip         ; relative to the version file, or https://...
//   Size=12345678                         ; bytes of the archive
//   SHA256=<64 hexadecimal digits>        ; of the archive
//
// The file comes from the network: everything in it is bounded and checked before use.
struct VersionInfo {
    struct Download {
        QString architecture;
        QString url;
        qint64 size = 0;
        QByteArray sha256; // 32 bytes
    };

    enum class Error { None, TooLarge, BadBuild, NoDescription, BadChanges, BadDownload };

    static constexpr qsizetype kMaxFileBytes = 64 * 1024;
    static constexpr qint64 kMaxPackageBytes = 256LL * 1024 * 1024;
    static constexpr int kMaxBuild = 999'999'999;
    static constexpr int kMaxTextChars = 500;
    static constexpr int kMaxChanges = 200;
    static constexpr int kMaxDownloads = 16;
    static constexpr int kMaxUrlChars = 2000;

    int build = 0;
    QString description;
    QStringList changes;
    QList<Download> downloads;

    // The file's values, or nothing (and why) when any of them is missing or out of bounds.
    static std::optional<VersionInfo> parse(const QByteArray& bytes, Error* error = nullptr);

    // The download for a processor architecture (QSysInfo::buildCpuArchitecture()), if any.
    const Download* downloadFor(QStringView architecture) const;
};

} // namespace qor::update
