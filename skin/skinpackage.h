#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace qor::skin {

// A skin package (.asz): a zip archive holding skin.ini and the pictures it names. It is read
// whole, once, within limits that keep a hostile archive harmless: names must stay inside the
// package, and sizes are capped whatever the archive claims.
class SkinPackage {
public:
    enum class Error { None, NotReadable, NotAZip, BadName, TooLarge, NoSkinIni };

    static constexpr qint64 kMaxArchiveBytes = 32 * 1024 * 1024;
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr qint64 kMaxTotalBytes = 64 * 1024 * 1024;
    static constexpr int kMaxFiles = 1024;

    static std::optional<SkinPackage> open(const QString& path, Error* error = nullptr);
    static std::optional<SkinPackage> fromBytes(const QByteArray& archive, Error* error = nullptr);
    // Files already at hand (the built-in skin's resources); they must include skin.ini.
    using Files = QList<std::pair<QString, QByteArray>>;
    static std::optional<SkinPackage> fromFiles(const Files& files);

    // Names as stored ("/" between folders).
    QStringList fileNames() const { return m_names; }
    // A contained file by name, without regard to case; nothing when there is none.
    std::optional<QByteArray> file(const QString& name) const;
    // skin.ini, the options text.
    QByteArray optionsText() const {
        return file(QStringLiteral("skin.ini")).value_or(QByteArray());
    }

private:
    QStringList m_names;
    QHash<QString, QByteArray> m_files; // by lower-case name
};

} // namespace qor::skin
