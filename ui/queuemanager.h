#pragma once

#include <QWidget>

class QListView;
class QPushButton;

namespace qor {

namespace skin {
class SkinManager;
}
class PlaybackEngine;
class TrackItemDelegate;
class TrackList;
struct PlayerState;

// The queue in a window of its own: its entries drawn like the playlist's, moved, removed,
// cleared or started from here. The window shows the queue as it is after every change,
// wherever the change came from; closing it only hides it.
class QueueManager : public QWidget {
    Q_OBJECT
public:
    QueueManager(PlaybackEngine& engine, PlayerState& state, const skin::SkinManager& skins,
                 QWidget* parent = nullptr);
    ~QueueManager() override;

    TrackList& entries() const { return *m_entries; }
    QListView* view() const { return m_view; }

public Q_SLOTS:
    void moveUp();
    void moveDown();
    void removeCurrent();
    void clear();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();
    void retranslate();

    PlaybackEngine& m_engine;
    PlayerState& m_state;
    TrackList* m_entries;
    QListView* m_view;
    TrackItemDelegate* m_delegate;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_remove;
    QPushButton* m_clear;
};

} // namespace qor
