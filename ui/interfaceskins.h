#pragma once

#include "skin/skindefinition.h"
#include "ui/optionscontext.h"

#include <QImage>
#include <QWidget>
#include <vector>

class QListWidget;
class QSlider;
class QStyleOptionViewItem;

namespace qor {

// What an entry of the skin or language list is drawn in, from the view's palette (which the
// skin style gives at the current tint) as the track list takes it: the selection's colours or
// the field's, the current skin's or language's name in the link colour (as readable there).
struct ListEntryColours {
    QColor fill;
    QColor text;
    QColor name;
};
ListEntryColours listEntryColours(const QStyleOptionViewItem& option, bool current);

// The "Скины" page: every skin with its preview, author, version and description, and the
// hue and saturation sliders. A click on a skin makes it current; the sliders recolour every
// window while they move and are stored when let go.
class TInterfaceSkins : public QWidget {
    Q_OBJECT
public:
    explicit TInterfaceSkins(const OptionsContext& context, QWidget* parent = nullptr);
    ~TInterfaceSkins() override;

    QListWidget* list() const { return m_list; }
    QSlider* hueSlider() const { return m_hue; }
    QSlider* saturationSlider() const { return m_saturation; }

    // What an entry shows, gathered when the list is filled and when the current skin
    // changes, never while painting.
    struct Entry {
        QString name;
        skin::SkinDefinition information; // author, version and description
        QImage preview;                   // 100 x 100, or null
    };
    const Entry& entry(int row) const { return m_entries[std::size_t(row)]; }
    bool isCurrent(int row) const;
    // Main/Author and Main/Version of the language file the page was built with.
    const QString& authorLabel() const { return m_authorLabel; }
    const QString& versionLabel() const { return m_versionLabel; }

private:
    void fill();
    void refreshEntry(int row);
    void skinChanged();
    void activate(int row);
    void hueMoved(int value);
    void saturationMoved(int value);
    void storeHue();
    void storeSaturation();

    const OptionsContext m_context;
    QListWidget* m_list;
    QSlider* m_hue;
    QSlider* m_saturation;
    std::vector<Entry> m_entries;
    QString m_authorLabel;
    QString m_versionLabel;
    QString m_shownCurrent; // the current skin the entries were last gathered for
};

} // namespace qor
