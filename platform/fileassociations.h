#pragma once

#include "core/settingkeys.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QThread>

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

// The desktop id the associations of the program at executable name: the installed
// qor-player.desktop when that program is the installed player, else an entry of its own
// (written by the pass) for a copy that is not installed.
QString associationDesktopId(const QString& executable);

// One association pass: under the program's association lock, reads the choices from
// QOR.ini and makes the desktop follow them, in the user's mimeapps.list, the desktop entry
// of a copy that is not installed, and the file icons. False when something could not be
// written; the rest is done all the same.
bool runAssociationPass(const QString& executable);

// A pass on a thread of its own.
class TFileTypesThread : public QThread {
    Q_OBJECT
public:
    explicit TFileTypesThread(QString executable, QObject* parent = nullptr);

protected:
    void run() override;

private:
    const QString m_executable;
};

// Starts a pass for the running program after a change of the choices. Passes run one after
// another; the last leaves the desktop as the last settings written say.
void startAssociationPass();
// Waits for the passes started so far; the program does before it ends.
void waitForAssociationPasses();

} // namespace qor
