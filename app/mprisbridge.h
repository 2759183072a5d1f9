/*
 * MprisBridge answers MprisPlayer's commands and queries through references to the main window,
 * engine, player state and playlist tabs. These must outlive it. It owns the MprisService that
 * publishes it, on the session bus unless another connection is passed.
 */
#pragma once

#include "platform/mpris.h"

#include <QObject>

namespace qor {

class MainWindow;
class PlaybackEngine;
class PlaylistTabs;
struct PlayerState;

// Media controllers drive the player through the same handlers as its buttons, keys and bars,
// and see what the main window shows.
class MprisBridge : public QObject, public MprisPlayer {
    Q_OBJECT
public:
    MprisBridge(MainWindow& main, PlaybackEngine& engine, PlayerState& state, PlaylistTabs& tabs,
                QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Gives callers the owned service; its lifetime is the bridge's.
    MprisService& service() { return m_service; }

    void raise() override;
    void quit() override;
    void playPause() override;
    void play() override;
    void pause() override;
    void stop() override;
    void next() override;
    void previous() override;
    void seek(qint64 offsetUs) override;
    void setPosition(qint64 positionUs) override;
    void openUri(const QString& uri) override;
    void setVolume(double volume) override;

    QString playbackStatus() const override;
    Track track() const override;
    qint64 positionUs() const override;
    double volume() const override;
    bool canGoNext() const override;
    bool canGoPrevious() const override;
    bool canPlay() const override;
    bool canPause() const override;
    bool canSeek() const override;

private:
    // Shared by canGoNext, canGoPrevious and canPlay.
    bool hasEntries() const;

    MainWindow& m_main;
    PlaybackEngine& m_engine;
    PlayerState& m_state;
    PlaylistTabs& m_tabs;
    // Declared last, so it is built after the references it calls back through.
    MprisService m_service;
};

} // namespace qor
