#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

class QLabel;
class QListWidget;

namespace qor {

// The options page of the file associations: the types the player opens and their icons.
// Each change is stored, then an association pass makes the desktop follow it.
class TPlayerFileAssociation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreviewSize = 32;
    // How far from the list's left edge a library's entry is drawn.
    static constexpr int kTextIndent = 4;

    explicit TPlayerFileAssociation(const OptionsContext& context, QWidget* parent = nullptr);

    // The five types, ticked when associated, in the order of associatedTypes().
    QListWidget* types() const { return m_types; }
    QListWidget* libraries() const { return m_libraries; }
    QLabel* preview() const { return m_preview; }

    // An icon of a library drawn at a size; a null picture when the library lacks it.
    static QPixmap libraryIcon(const QString& library, int index, int size);

private:
    void storeTypes();
    void showPreview(const QString& library);

    QListWidget* m_types;
    QListWidget* m_libraries;
    QLabel* m_preview;
};

} // namespace qor
