#pragma once

#include "app/filecommand.h"

#include <QList>
#include <QObject>

namespace qor {

// Opens and plays tracks. For now it only takes the open requests of the command line and of
// other copies of the player, in the order they come.
class PlaybackEngine : public QObject {
    Q_OBJECT
public:
    explicit PlaybackEngine(QObject* parent = nullptr);

    const QList<FileCommand>& openRequests() const { return m_openRequests; }

public Q_SLOTS:
    // Opens FileName and starts it, or with OnlyUpdPls only adds it to the current playlist.
    void OpenTrack(const QString& FileName, bool OnlyUpdPls);
    // A record from another copy of the player; empty and damaged records are ignored.
    void handleFileCommand(const QByteArray& record);

Q_SIGNALS:
    void openRequested(const QString& fileName, bool onlyUpdPls);

private:
    QList<FileCommand> m_openRequests;
};

} // namespace qor
