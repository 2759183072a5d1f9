#pragma once

#include "playlist/entry.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QList>
#include <QString>

namespace qor {

// The entries of one playlist tab, in play order, with the selection and the current item a
// list view shows. Each item is its entry text and nothing else, so 100,000 entries cost their
// text and no more.
class TrackList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { EntryRole = Qt::UserRole + 1 };

    explicit TrackList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // A list view lays a reset list out row by row, asking for each row's index: without the
    // base class's two virtual calls per row, a million rows take a third less time.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    // DisplayRole gives the display title; EntryRole the entry line.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QList<QString>& entries() const { return m_entries; }
    QString entry(qsizetype row) const { return m_entries.value(row); }
    qsizetype size() const { return m_entries.size(); }

    void setEntries(QList<QString> entries);
    // As setEntries, with the total of their times worked out already (on another thread).
    void setEntries(QList<QString> entries, entry::TimeSum times);
    // The same entries in another order (sorted, reversed, shuffled): one reset of the view, as
    // setEntries, without counting the times again.
    void reorder(QList<QString> entries);
    void append(const QList<QString>& entries);
    void insert(qsizetype row, const QList<QString>& entries);
    void replace(qsizetype row, const QString& entry);
    // Removes the rows given, in any order; rows out of range are ignored.
    void remove(QList<qsizetype> rows);
    void clear() { setEntries({}); }

    // The current entry one place up or down, staying current and selected. False at the top
    // (bottom) or without a current entry.
    bool moveCurrentUp();
    bool moveCurrentDown();
    void removeSelected() { remove(selectedRows()); }
    // Moves one entry to row to, the others shifting; it becomes the current and only selected
    // entry. False for a row outside the list.
    bool moveEntry(qsizetype from, qsizetype to);

    // Goes up with every change of the entries: what was worked out from them elsewhere (a sort
    // on a worker thread) still fits them while it is the same.
    quint64 revision() const { return m_revision; }
    // The total of the entries' times as entry::totalTime gives it, kept up with each change.
    QString totalTime() const { return entry::formatTimeSum(m_time); }

    QItemSelectionModel* selectionModel() { return &m_selection; }
    void selectAll();
    void selectNone() { m_selection.clearSelection(); }
    // Selected and unselected trade places; with nothing selected nothing changes.
    void invertSelection();
    // The selected rows, top to bottom.
    QList<qsizetype> selectedRows() const;
    void select(qsizetype row,
                QItemSelectionModel::SelectionFlags how = QItemSelectionModel::Select);
    qsizetype currentRow() const;
    void setCurrentRow(qsizetype row);

private:
    bool moveCurrentBy(int step);

    QList<QString> m_entries;
    QItemSelectionModel m_selection;
    quint64 m_revision = 0;
    entry::TimeSum m_time;
};

} // namespace qor
