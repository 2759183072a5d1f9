/*
 * Works out where settings and data files live and serves file paths from that answer. resolve
 * picks the layout and fills the settings folder and an ordered list of data folders: the user's
 * own folder first, the shipped folder last. setCurrent stores the result in a process-wide
 * instance, which current returns to the rest of the program. searchPath and findDataFile look
 * through the data folders in that order.
 */
#include "core/programfolder.h"

#include "core/readonlymedium.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qor {

namespace {

constexpr char kConfigName[] = "QOR.ini";
constexpr char kPlaylistFolder[] = "Pls";
constexpr char kAppFolder[] = "qor-player";

ProgramFolder& currentFolder() {
    static ProgramFolder folder;
    return folder;
}

QString absoluteClean(const QString& path) {
    // A relative path is taken against the process's working folder, and "." and ".." are folded
    // away, so folders compare as plain strings.
    return QDir::cleanPath(QDir(path).absolutePath());
}

QString shippedDataFolder(const QString& executableDir) {
    // For example, the executable folder "/usr/bin" gives "/usr/share/qor-player".
    return absoluteClean(executableDir + QStringLiteral("/../share/") + QLatin1String(kAppFolder));
}

} // namespace

bool ProgramFolder::isPortableCopy(const QString& executableDir) {
    const QDir exeDir(executableDir);
    return exeDir.exists(QStringLiteral("portable")) || exeDir.exists(QLatin1String(kConfigName));
}

ProgramFolder ProgramFolder::resolve(const QString& homeOverride, const QString& executableDir) {
    ProgramFolder folder;
    // Precedence: the --home argument, then QOR_HOME, then the executable's folder when it is a
    // portable copy.
    QString home = homeOverride.isEmpty() ? qEnvironmentVariable("QOR_HOME") : homeOverride;
    if (home.isEmpty() && isPortableCopy(executableDir))
        home = executableDir;
    if (!home.isEmpty()) {
        folder.m_layout = Layout::Portable;
        folder.m_settingsFolder = absoluteClean(home);
        folder.m_dataFolders = {folder.m_settingsFolder};
    } else {
        const QString configHome =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString dataHome =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        folder.m_layout = Layout::Installed;
        folder.m_settingsFolder = absoluteClean(configHome + u'/' + QLatin1String(kAppFolder));
        folder.m_dataFolders = {absoluteClean(dataHome + u'/' + QLatin1String(kAppFolder))};
    }
    const QString shipped = shippedDataFolder(executableDir);
    // This keeps the shipped folder from appearing twice when the first data folder already is
    // that folder.
    if (!folder.m_dataFolders.contains(shipped)) {
        folder.m_dataFolders << shipped;
    }
    // Only the settings folder is tested; createFolders and the settings writers consult the
    // result.
    folder.m_readOnly = isReadOnlyMedium(folder.m_settingsFolder);
    return folder;
}

const ProgramFolder& ProgramFolder::current() {
    return currentFolder();
}

void ProgramFolder::setCurrent(const ProgramFolder& folder) {
    currentFolder() = folder;
}

QString ProgramFolder::configFile() const {
    return m_settingsFolder + u'/' + QLatin1String(kConfigName);
}

QString ProgramFolder::playlistFolder() const {
    return m_settingsFolder + u'/' + QLatin1String(kPlaylistFolder);
}

QStringList ProgramFolder::searchPath(const QString& kind) const {
    QStringList path;
    for (const QString& data : m_dataFolders) {
        path << data + u'/' + kind;
    }
    return path;
}

QString ProgramFolder::findDataFile(const QString& kind, const QString& fileName) const {
    // A name with a slash could point into a subfolder. Such names, and empty ones, are refused.
    if (fileName.isEmpty() || fileName.contains(u'/')) {
        return {};
    }
    for (const QString& folder : searchPath(kind)) {
        const QFileInfo info(folder + u'/' + fileName);
        if (info.isFile()) {
            return info.filePath();
        }
        // Settings brought over from Windows may spell the name in another case.
        const QDir dir(folder);
        // Each folder is tried exactly, then without regard to case, before moving to the next
        // folder. So "english.lng" in the user's folder wins over "English.lng" in the shipped
        // one.
        for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
            if (entry.compare(fileName, Qt::CaseInsensitive) == 0) {
                return dir.filePath(entry);
            }
        }
    }
    return {};
}

void ProgramFolder::createFolders() const {
    if (m_readOnly) {
        return;
    }
    // mkpath also creates the settings folder above Pls/.
    QDir().mkpath(playlistFolder());
    // The first data folder is the user's own: the portable folder itself, or the XDG data folder.
    // After resolve the list is never empty.
    const QString own = m_dataFolders.first();
    for (const char* kind : {"Language", "Skins", "Icons"}) {
        QDir().mkpath(own + u'/' + QLatin1String(kind));
    }
}

} // namespace qor
