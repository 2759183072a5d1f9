#pragma once

#include "core/settingkeys.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QThread>
#include <utility>

namespace qor {

// A kind of audio file the player can be made the desktop's default program for.
struct AssociatedType {
    QStringView checkText; // as the options page lists it
    SettingKey key;
    int iconIndex; // in an icon library
    QList<QByteArray> mimeTypes;
};

// The five types in the order the options page lists them: MP3, WAV, WMA, OGG, MIDI.
const QList<AssociatedType>& associatedTypes();

// The program the associations open files with: its executable and, when it was started on a
// program folder of its own (--home or QOR_HOME) other than the executable's folder, that
// folder. A file opened from the desktop must reach the same settings and playlists.
struct AssociatedProgram {
    AssociatedProgram(QString executable, QString home = {})
        : executable(std::move(executable))
        , home(std::move(home)) {}

    QString executable;
    QString home; // empty: the folder the executable finds by itself
};

// The running program as its passes name it: its executable, and its portable folder when that
// is not the executable's own folder.
AssociatedProgram runningProgram();

// The desktop id the associations of the program name: the installed qor-player.desktop when
// that program is the installed player started on its own folders, else an entry of its own
// (written by the pass), one for each executable and home.
QString associationDesktopId(const AssociatedProgram& program);

// One association pass: under the program's association lock, reads the choices from
// QOR.ini and makes the desktop follow them, in the user's mimeapps.list, the desktop entry
// of a copy that is not installed, and the file icons. False when something could not be
// written; the rest is done all the same.
bool runAssociationPass(const AssociatedProgram& program);

// A pass on a thread of its own.
class TFileTypesThread : public QThread {
    Q_OBJECT
public:
    explicit TFileTypesThread(AssociatedProgram program, QObject* parent = nullptr);

protected:
    void run() override;

private:
    const AssociatedProgram m_program;
};

// Starts a pass for the running program after a change of the choices. Passes run one after
// another; the last leaves the desktop as the last settings written say.
void startAssociationPass();
// Waits for the passes started so far; the program does before it ends.
void waitForAssociationPasses();

} // namespace qor
