/*
 * Builds the file-association options page from two lists: the associated types, ticked from the
 * loaded settings, and the icon libraries, each shown with its icon at index 1 beside a larger
 * preview. Every change is stored through options::store, followed by startAssociationPass. The
 * connections are made only after both lists are filled, so the initial ticks and row trigger
 * neither. libraryIcon is a static helper that resolves a library file and decodes one of its
 * icons.
 */
#include "ui/fileassociationpage.h"

#include "core/config.h"
#include "core/inidocument.h"
#include "core/language.h"
#include "options/optionstore.h"
#include "platform/fileassociations.h"
#include "platform/iconlibrary.h"
#include "ui/indentedentrydelegate.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace qor {

namespace {

constexpr int kListIconSize = 16;

// The entry a stored IconLib names: the library it finds (a ".dll" name finds ours of the
// same base name), else the first whose name begins with it.
int storedEntry(const QStringList& names, const QString& iconLib) {
    // A library that findIconLibrary cannot resolve gives an empty file name, which skips the
    // exact-match loop.
    const QString found = QFileInfo(findIconLibrary(iconLib)).fileName();
    for (int row = 0; row < names.size() && !found.isEmpty(); ++row)
        if (names[row].compare(found, Qt::CaseInsensitive) == 0)
            return row;
    // Failing an exact match, the first name that starts with the stored text is taken, ignoring
    // case: a stored "ab" finds "abc" but not "xab".
    for (int row = 0; row < names.size(); ++row)
        if (names[row].startsWith(iconLib, Qt::CaseInsensitive))
            return row;
    // -1 leaves no row current.
    return -1;
}

} // namespace

QPixmap TPlayerFileAssociation::libraryIcon(const QString& library, int index, int size) {
    const QString path = findIconLibrary(library);
    // An unresolved library or a missing icon index gives a null pixmap rather than an error.
    if (path.isEmpty())
        return {};
    const IconLibrary icons = IconLibrary::load(path);
    const auto& icon = icons.icon(index);
    if (!icon)
        return {};
    QBuffer buffer;
    buffer.setData(icon->bytes);
    // The decoder is chosen from the icon's svg flag, not by sniffing the bytes.
    QImageReader reader(&buffer, icon->svg ? "svg" : "png");
    // Drawings are drawn at the size asked; pictures are scaled to it.
    reader.setScaledSize(QSize(size, size));
    return QPixmap::fromImage(reader.read());
}

TPlayerFileAssociation::TPlayerFileAssociation(const OptionsContext&, QWidget* parent)
    : QWidget(parent)
    , m_types(new QListWidget)
    , m_libraries(new QListWidget)
    , m_preview(new QLabel) {
    using namespace texts;
    const LanguageFile language;

    auto* typesBox = new QGroupBox(language.text(Options::FilesAssociation));
    (new QVBoxLayout(typesBox))->addWidget(m_types);
    auto* iconBox = new QGroupBox(language.text(Options::FileIcon));
    auto* iconRow = new QHBoxLayout(iconBox);
    iconRow->addWidget(m_libraries, 1);
    iconRow->addWidget(m_preview, 0, Qt::AlignTop);
    m_preview->setFixedSize(kPreviewSize, kPreviewSize);
    m_libraries->setItemDelegate(
        new IndentedEntryDelegate(kTextIndent, kListIconSize, m_libraries));
    m_libraries->setIconSize(QSize(kListIconSize, kListIconSize));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(4);
    layout->addWidget(typesBox);
    layout->addWidget(iconBox);

    const IniDocument settings = config().load();
    for (const AssociatedType& type : associatedTypes()) {
        auto* item = new QListWidgetItem(type.checkText.toString(), m_types);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A type whose key is absent from the settings starts unticked.
        item->setCheckState(settings.readBool(type.key, false) ? Qt::Checked : Qt::Unchecked);
    }
    const QStringList names = iconLibraryNames();
    for (const QString& name : names)
        new QListWidgetItem(QIcon(libraryIcon(name, 1, kListIconSize)), name, m_libraries);
    const QString iconLib =
        settings.readString(setting::FilesAssociation::IconLib, kDefaultIconLib.toString());
    m_libraries->setCurrentRow(storedEntry(names, iconLib));
    m_libraries->setEnabled(!names.isEmpty());
    // The preview uses the stored name, which libraryIcon resolves through findIconLibrary even
    // when no row matched it.
    if (!names.isEmpty())
        showPreview(iconLib);

    // Building the page changes nothing: only the user's changes start a pass.
    connect(m_types, &QListWidget::itemChanged, this, [this] { storeTypes(); });
    connect(m_libraries, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        // An empty name arrives when the current row is cleared, and it is ignored.
        if (name.isEmpty())
            return;
        showPreview(name);
        options::store(setting::FilesAssociation::IconLib, name);
        startAssociationPass();
    });
}

void TPlayerFileAssociation::storeTypes() {
    const QList<AssociatedType>& types = associatedTypes();
    QList<std::pair<SettingKey, bool>> ticks;
    // This relies on the rows being in associatedTypes() order, as the constructor adds them. All
    // ticks are stored together, so one change leads to one pass.
    for (int row = 0; row < m_types->count(); ++row)
        ticks.append({types[row].key, m_types->item(row)->checkState() == Qt::Checked});
    options::store(ticks);
    startAssociationPass();
}

void TPlayerFileAssociation::showPreview(const QString& library) {
    // The preview is drawn at kPreviewSize, the same 32 pixels as the label's fixed size.
    m_preview->setPixmap(libraryIcon(library, 1, kPreviewSize));
}

} // namespace qor
