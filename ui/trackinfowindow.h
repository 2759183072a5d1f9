#pragma once

#include "playback/trackinformation.h"

#include <QWidget>

class QFormLayout;
class QGroupBox;
class QTreeWidget;

namespace qor {

namespace skin {
class SkinManager;
}

// A read-only window of a track's fields (the WMA and WAV information); its last field is the
// file's location, with a button that shows the file in the file manager.
class TrackInfoWindow : public QWidget {
    Q_OBJECT
public:
    explicit TrackInfoWindow(const skin::SkinManager& skins, QWidget* parent = nullptr);

    void show(const QString& title, const QString& groupTitle,
              const QList<trackinfo::Field>& fields);
    // The values shown, in order (for tests).
    QStringList values() const;

private:
    QGroupBox* m_group;
    QFormLayout* m_form;
};

// The tag fields of the playing stream.
class StreamInfoWindow : public QWidget {
    Q_OBJECT
public:
    explicit StreamInfoWindow(const skin::SkinManager& skins, QWidget* parent = nullptr);

    void show(const QStringList& headers, const QList<QStringList>& rows);
    QTreeWidget* table() const { return m_table; }

private:
    QTreeWidget* m_table;
};

} // namespace qor
