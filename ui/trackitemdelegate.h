#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>
#include <functional>

namespace qor {

class TrackList;

// Draws one entry of a track list in two lines: number, title and time, then the format and
// what is known of bit rate, sample rate and channels. Background, text and selection come from
// the view's palette (the skin's, through the application style); the playing entry's first
// line takes the skin's playing colour, which no palette role holds. Every item has the same
// height, so a view of 100,000 entries lays out at once.
class TrackItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Colors {
        QColor playing{19, 151, 244};
    };

    explicit TrackItemDelegate(QObject* parent = nullptr);

    void setColors(const Colors& colors) { m_colors = colors; }
    const Colors& colors() const { return m_colors; }
    // Two lines (30 pixels) or the first only (20).
    void setShowTrackInfo(bool show) { m_showTrackInfo = show; }
    bool showTrackInfo() const { return m_showTrackInfo; }
    int itemHeight() const { return m_showTrackInfo ? 30 : 20; }
    // The row of the playing entry in a list, -1 for none.
    void setPlayingRow(std::function<qsizetype(const TrackList*)> playingRow) {
        m_playingRow = std::move(playingRow);
    }
    // "Нет информации" in the current language.
    void setNoInfoText(const QString& text) { m_noInfo = text; }

    // The second line's text for an entry.
    QString detailsLine(QStringView entry) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Over a stream the hint is its address; over a file there is none.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    Colors m_colors;
    bool m_showTrackInfo = true;
    std::function<qsizetype(const TrackList*)> m_playingRow;
    QString m_noInfo;
    QFont m_font;
    QFont m_smallFont;
};

} // namespace qor
