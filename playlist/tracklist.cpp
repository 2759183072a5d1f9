/*
 * A flat, single-column list model of entry lines. Every change keeps m_time, the summed play
 * time, and bumps m_revision. Inserts, removals, moves and resets are reported through the
 * matching begin/end model calls, so attached views stay in step. A selection model owned by the
 * list tracks the current row and selected rows.
 */
#include "playlist/tracklist.h"

#include "playlist/entry.h"

#include <algorithm>

namespace qor {

TrackList::TrackList(QObject* parent)
    : QAbstractListModel(parent)
    , m_selection(this) {}

int TrackList::rowCount(const QModelIndex& parent) const {
    // Only the root has rows; no entry has children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QModelIndex TrackList::index(int row, int column, const QModelIndex& parent) const {
    // Any other column, a row outside the list, or a child index yields an invalid index.
    if (row < 0 || row >= m_entries.size() || column != 0 || parent.isValid())
        return {};
    return createIndex(row, column);
}

QVariant TrackList::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString& line = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return entry::displayTitle(line);
    case EntryRole:
        return line;
    default:
        return {};
    }
}

void TrackList::setEntries(QList<QString> entries) {
    const entry::TimeSum times = entry::timeSum(entries);
    setEntries(std::move(entries), times);
}

// The given times are taken as they are, so they must be the sum for these entries.
void TrackList::setEntries(QList<QString> entries, entry::TimeSum times) {
    m_time = times;
    reorder(std::move(entries));
}

// m_time is left alone here; a caller passing different entries must set it first, as setEntries
// does. After the swap, the old lines are freed when entries goes out of scope.
void TrackList::reorder(QList<QString> entries) {
    ++m_revision;
    beginResetModel();
    m_entries.swap(entries);
    endResetModel();
}

void TrackList::append(const QList<QString>& entries) {
    insert(m_entries.size(), entries);
}

void TrackList::insert(qsizetype row, const QList<QString>& entries) {
    if (entries.isEmpty())
        return;
    // Row -5 becomes 0, and a row past the end appends.
    row = std::clamp<qsizetype>(row, 0, m_entries.size());
    ++m_revision;
    m_time += entry::timeSum(entries);
    // Inserting 3 entries at row 2 announces rows 2 to 4.
    beginInsertRows({}, int(row), int(row + entries.size() - 1));
    m_entries.insert(row, entries.size(), QString());
    std::copy(entries.begin(), entries.end(), m_entries.begin() + row);
    endInsertRows();
}

void TrackList::replace(qsizetype row, const QString& entry) {
    if (row < 0 || row >= m_entries.size())
        return;
    ++m_revision;
    // The old entry's time is taken out and the new one's added, so the sum stays exact.
    m_time -= entry::timeOf(m_entries[row]);
    m_time += entry::timeOf(entry);
    m_entries[row] = entry;
    const QModelIndex changed = index(int(row));
    Q_EMIT dataChanged(changed, changed);
}

void TrackList::remove(QList<qsizetype> rows) {
    // Duplicates and rows outside the list are dropped, so the result is sorted, unique and valid.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](qsizetype r) { return r < 0 || r >= m_entries.size(); }),
               rows.end());
    // Bottom up, a run of neighbours at a time, so each removal is one model change.
    qsizetype i = rows.size() - 1;
    // Working from the bottom keeps the lower rows' indices valid. For rows {2,3,4,7}, 7 goes
    // first, then 2 to 4 as one removal.
    while (i >= 0) {
        qsizetype first = i;
        while (first > 0 && rows[first - 1] == rows[first] - 1)
            --first;
        ++m_revision;
        // The time is subtracted while the entries are still present.
        for (qsizetype r = rows[first]; r <= rows[i]; ++r)
            m_time -= entry::timeOf(m_entries[r]);
        beginRemoveRows({}, int(rows[first]), int(rows[i]));
        m_entries.remove(rows[first], rows[i] - rows[first] + 1);
        endRemoveRows();
        i = first - 1;
    }
}

bool TrackList::moveCurrentUp() {
    return moveCurrentBy(-1);
}
bool TrackList::moveCurrentDown() {
    return moveCurrentBy(1);
}

bool TrackList::moveCurrentBy(int step) {
    const qsizetype from = currentRow();
    return from >= 0 && moveEntry(from, from + step);
}

bool TrackList::moveEntry(qsizetype from, qsizetype to) {
    if (from < 0 || from >= m_entries.size() || to < 0 || to >= m_entries.size())
        return false;
    if (from != to) {
        // moveRows' destination is the row the entry goes in front of, before the move.
        const int destination = int(to > from ? to + 1 : to);
        ++m_revision;
        beginMoveRows({}, int(from), int(from), {}, destination);
        m_entries.move(from, to);
        endMoveRows();
    }
    // The moved entry becomes current and the only selection, even when from equals to.
    setCurrentRow(to);
    select(to, QItemSelectionModel::ClearAndSelect);
    return true;
}

void TrackList::selectAll() {
    if (m_entries.isEmpty())
        return;
    m_selection.select(QItemSelection(index(0), index(int(m_entries.size() - 1))),
                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TrackList::invertSelection() {
    // Without a selection, inverting does nothing rather than selecting every row.
    if (!m_selection.hasSelection() || m_entries.isEmpty())
        return;
    m_selection.select(QItemSelection(index(0), index(int(m_entries.size() - 1))),
                       QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

QList<qsizetype> TrackList::selectedRows() const {
    QList<qsizetype> rows;
    for (const QModelIndex& selected : m_selection.selectedRows())
        rows.append(selected.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TrackList::select(qsizetype row, QItemSelectionModel::SelectionFlags how) {
    m_selection.select(index(int(row)), how | QItemSelectionModel::Rows);
}

qsizetype TrackList::currentRow() const {
    const QModelIndex current = m_selection.currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TrackList::setCurrentRow(qsizetype row) {
    // NoUpdate moves the current row without changing the selection.
    m_selection.setCurrentIndex(index(int(row)), QItemSelectionModel::NoUpdate);
}

} // namespace qor
