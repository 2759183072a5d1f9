/*
 * Builds the interface-language page: a list of every .lng file on the program's language search
 * path, each drawn by a local delegate with its icon, bold language name and an author/version
 * line. Each file's info is read once, when the page is built, and kept in m_entries, which the
 * delegate reads by row. The current path and the two labels come from readCurrent and are read
 * again after a switch. A double click passes the row to apply, which switches language across the
 * windows and then repaints the list.
 */
#include "ui/interfacelang.h"

#include "core/programfolder.h"
#include "ui/interfaceskins.h"
#include "ui/languageswitch.h"
#include "ui/optionswindow.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace qor {

namespace {

// Room for two lines: the name is drawn from 5 px down, the details line from 19 px down.
constexpr int kEntryHeight = 34;

class LanguageEntryDelegate : public QStyledItemDelegate {
public:
    // The page becomes the delegate's QObject parent, so the delegate never outlives the page it
    // reads through m_page.
    explicit LanguageEntryDelegate(const TInterfaceLang& page)
        : QStyledItemDelegate(const_cast<TInterfaceLang*>(&page))
        , m_page(page) {}

    // As wide as the list, whatever the text: long lines wrap or end in an ellipsis.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, kEntryHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        const TInterfaceLang::Entry& entry = m_page.entry(row);
        const QRect r = option.rect;
        // The language in use stands out whether selected or not.
        const ListEntryColours colours = listEntryColours(option, m_page.isCurrent(row));
        painter->save();
        painter->fillRect(r, colours.fill);
        const QImage& icon = entry.info.icon;
        painter->drawImage(QPoint(r.left() + 5, r.top() + 5), icon);
        // The text starts 10 px right of the icon's width, which leaves a 5 px gap after the icon
        // drawn at x+5. The width floors at 0, so a list narrower than the icon elides to nothing
        // instead of giving a negative rectangle.
        const int left = r.left() + icon.width() + 10;
        const int width = std::max(r.right() - left - 2, 0);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setPen(colours.name);
        painter->setFont(bold);
        painter->drawText(
            QRect(left, r.top() + 5, width, r.height() - 5), Qt::TextSingleLine,
            QFontMetrics(bold).elidedText(entry.info.language, Qt::ElideRight, width));
        painter->setPen(colours.text);
        painter->setFont(option.font);
        painter->drawText(
            QRect(left, r.top() + 19, width, r.height() - 19), Qt::TextSingleLine,
            option.fontMetrics.elidedText(m_page.detailsLine(row), Qt::ElideRight, width));
        painter->restore();
    }

private:
    const TInterfaceLang& m_page;
};

} // namespace

TInterfaceLang::TInterfaceLang(const OptionsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_list(new QListWidget(this)) {
    m_list->setObjectName(QStringLiteral("LanguageList"));
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setItemDelegate(new LanguageEntryDelegate(*this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_list);

    // Every file once, the user's own before the shipped ones of the same name, as the player
    // finds them when it opens one.
    QStringList seen;
    // Folders are taken in search-path order, and seen compares file names case-sensitively, so a
    // name met in an earlier folder hides files of the same name found later.
    for (const QString& folder : ProgramFolder::current().searchPath(QStringLiteral("Language"))) {
        const QDir dir(folder, QStringLiteral("*.lng"), QDir::NoSort,
                       QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : dir.entryList()) {
            if (seen.contains(name))
                continue;
            seen.append(name);
            const QString path = dir.filePath(name);
            m_entries.push_back({path, readLanguageInfo(path)});
            // The delegate never paints the item's text; it paints m_entries at the same row, so
            // an item and its entry must always be appended together.
            m_list->addItem(path);
        }
    }
    readCurrent();
    if (!m_currentPath.isEmpty()) {
        for (int row = 0; row < int(m_entries.size()); ++row) {
            // The selection uses a case-insensitive prefix match and stops at the first hit, while
            // isCurrent highlights only an exact match.
            if (m_entries[std::size_t(row)].path.startsWith(m_currentPath, Qt::CaseInsensitive)) {
                m_list->setCurrentRow(row);
                break;
            }
        }
    }
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { apply(m_list->row(item)); });
}

TInterfaceLang::~TInterfaceLang() = default;

void TInterfaceLang::readCurrent() {
    // A LanguageFile is built afresh on each call, so calling this after a switch picks up the
    // labels of the language then in effect.
    const LanguageFile language;
    m_authorLabel = language.text(texts::Main::Author);
    m_versionLabel = language.text(texts::Main::Version);
    m_currentPath = LanguageFile::currentPath();
}

bool TInterfaceLang::isCurrent(int row) const {
    // An empty current path matches no row, so no entry is highlighted.
    return !m_currentPath.isEmpty() &&
           m_entries[std::size_t(row)].path.compare(m_currentPath, Qt::CaseInsensitive) == 0;
}

QString TInterfaceLang::detailsLine(int row) const {
    const LanguageInfo& info = m_entries[std::size_t(row)].info;
    return m_authorLabel + QStringLiteral(": ") + info.author + QStringLiteral("  ") +
           m_versionLabel + QStringLiteral(": ") + info.version;
}

void TInterfaceLang::apply(int row) {
    if (row < 0 || row >= int(m_entries.size()))
        return;
    // Only the file name is passed on, not the folder the entry was found in.
    const QString fileName = QFileInfo(m_entries[std::size_t(row)].path).fileName();
    // switchLanguage re-shows windows. If this page is deleted meanwhile, the QPointer becomes
    // null and the method returns before touching any member.
    QPointer<TInterfaceLang> self(this);
    // If the page sits in a window that is not a TForm4, the cast gives null and switchLanguage
    // gets no options window.
    switchLanguage(fileName, m_context, qobject_cast<TForm4*>(window()));
    if (!self)
        return;
    // The labels and current path are reread so that details lines and the highlight follow the
    // new language. Updating the viewport repaints without rebuilding the list.
    readCurrent();
    m_list->viewport()->update();
}

} // namespace qor
