/*
 * Implements the scripted streams and the factory that opens them. openStream treats an http or
 * https address as a net stream, builds it, records it as last and runs the one-shot onNextOpen
 * script on it. Each stream adds itself to the factory's alive list when built; the script methods
 * then move its open state, and a signal goes out only on a real change. The destructor takes the
 * stream off that list and appends its lowestVolume, so tests can check what was heard before it
 * closed.
 */
#include "fakesound.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace qor::test {

FakeStream::FakeStream(const QString& path_, bool net, FakeSound& sound)
    : path(path_)
    , m_sound(sound)
    , m_net(net) {
    m_sound.alive.append(this);
    // A net stream stays Connecting until scripted; a file fails at once if its path holds
    // "broken" or is not a regular file, otherwise it is Ready.
    if (m_net)
        m_openState = Connecting;
    else if (path.contains(u"broken") || !QFileInfo(path).isFile())
        m_openState = Failed, m_error = SoundError::FileBad;
    else
        m_openState = Ready;
}

FakeStream::~FakeStream() {
    m_sound.alive.removeOne(this);
    m_sound.closedLowestVolumes.append(lowestVolume);
}

void FakeStream::setOpenState(int state) {
    // Setting the same state twice emits nothing, so calling becomeReady twice signals once.
    if (m_openState == state)
        return;
    m_openState = state;
    Q_EMIT openStateChanged(state);
}

void FakeStream::becomeReady() {
    if (m_openState == Connecting || m_openState == Buffering)
        setOpenState(Ready);
}

void FakeStream::failOpening() {
    // Only a state below zero that is not already a failure can change; a net stream goes to
    // NetFailed, a file to Failed.
    if (m_openState < 0 && m_openState != Failed && m_openState != NetFailed) {
        m_error = SoundError::FileBad;
        setOpenState(m_net ? NetFailed : Failed);
    }
}

void FakeStream::dropForGood() {
    m_error = SoundError::FileBad;
    setOpenState(NetFailed);
}

void FakeStream::startReconnecting() {
    if (m_openState == Ready)
        setOpenState(Connecting);
}

void FakeStream::reachEnd() {
    m_ended = true;
    // The time jumps to the length, which is 0 for a net stream.
    m_timeMs = lengthMs();
    Q_EMIT endOfStream();
}

void FakeStream::sendTitle(const QByteArray& artist, const QByteArray& title) {
    Q_EMIT metadata(QStringLiteral("ARTIST"), artist);
    Q_EMIT metadata(QStringLiteral("TITLE"), title);
}

bool FakeStream::play() {
    if (m_openState != Ready)
        return false;
    m_started = true;
    return true;
}

void FakeStream::setVolume(int volume) {
    m_volume = std::clamp(volume, 0, 255);
    // Only volumes set after play succeeded count, so a fade-out to 0 shows up in
    // closedLowestVolumes as 0, while the volume set before playback does not count.
    if (m_started)
        lowestVolume = std::min(lowestVolume, m_volume);
}

bool FakeStream::setTimeMs(int ms) {
    // Net streams refuse seeking; a file clamps the time to its length, so 12000 becomes 10000
    // with the default length.
    if (m_net)
        return false;
    m_timeMs = std::clamp(ms, 0, m_lengthMs);
    return true;
}

std::unique_ptr<SoundStream> FakeSound::openStream(const QString& fileOrUrl) {
    const bool net = fileOrUrl.startsWith(u"http://", Qt::CaseInsensitive) ||
                     fileOrUrl.startsWith(u"https://", Qt::CaseInsensitive);
    auto stream = std::make_unique<FakeStream>(fileOrUrl, net, *this);
    ++openedCount;
    last = stream.get();
    // std::exchange clears the hook before it runs, so the script runs once, and a hook the script
    // sets for a later stream is kept.
    if (const auto script = std::exchange(onNextOpen, nullptr))
        script(*stream);
    return stream;
}

} // namespace qor::test
