/*
 * Keeps each open request in arrival order and emits it as openRequested. Records from other
 * copies are decoded first and dropped when decoding gives nothing.
 */
#include "app/playbackengine.h"

namespace qor {

PlaybackEngine::PlaybackEngine(QObject* parent)
    : QObject(parent) {}

void PlaybackEngine::OpenTrack(const QString& FileName, bool OnlyUpdPls) {
    // Stored before the signal, so a slot already finds it in openRequests().
    m_openRequests.append(FileCommand{FileName, OnlyUpdPls});
    Q_EMIT openRequested(FileName, OnlyUpdPls);
}

void PlaybackEngine::handleFileCommand(const QByteArray& record) {
    if (const auto command = decodeFileCommand(record)) {
        OpenTrack(command->fileName, command->onlyUpdPls);
    }
}

} // namespace qor
