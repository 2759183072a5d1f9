#pragma once

#include <QString>
#include <QStringList>

namespace qor {

// Where the player keeps its files. Portable: everything in one folder (the executable's
// folder when it holds a file "portable" or a QOR.ini, or the folder named by --home or
// QOR_HOME). Installed: QOR.ini and Pls/ in $XDG_CONFIG_HOME/qor-player; Language/, Skins/
// and Icons/ looked up in $XDG_DATA_HOME/qor-player, then in the shipped data folder.
class ProgramFolder {
public:
    enum class Layout { Portable, Installed };

    // homeOverride is the --home argument; empty means none (QOR_HOME is consulted then).
    static ProgramFolder resolve(const QString& homeOverride, const QString& executableDir);

    // Whether the executable's folder is a portable copy of the player (it holds a file
    // "portable" or a QOR.ini): the program's own files are the user's to replace, which is
    // what updating in place needs. A folder named by --home or QOR_HOME does not count.
    static bool isPortableCopy(const QString& executableDir);

    static const ProgramFolder& current();
    static void setCurrent(const ProgramFolder& folder);

    Layout layout() const { return m_layout; }
    const QString& settingsFolder() const { return m_settingsFolder; }
    QString configFile() const;
    QString playlistFolder() const;
    // Settings are written only when this is false ("program on a read-only medium").
    bool isReadOnly() const { return m_readOnly; }

    // The folders searched for data of one kind ("Language", "Skins", "Icons"), in order.
    QStringList searchPath(const QString& kind) const;
    // The first existing file of that name in the search path, or an empty string.
    QString findDataFile(const QString& kind, const QString& fileName) const;

    // Creates the settings folder, Pls/ and the user's own data folders; nothing on a
    // read-only medium.
    void createFolders() const;

private:
    Layout m_layout = Layout::Installed;
    QString m_settingsFolder;
    QStringList m_dataFolders;
    bool m_readOnly = false;
};

} // namespace qor
