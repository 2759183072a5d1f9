#pragma once

#include "core/language.h"
#include "ui/optionscontext.h"

#include <QWidget>
#include <vector>

class QListWidget;

namespace qor {

// The "Язык интерфейса" page: every language file with its flag, name, author and version. A
// double click makes that language the player's, in every open window at once.
class TInterfaceLang : public QWidget {
    Q_OBJECT
public:
    explicit TInterfaceLang(const OptionsContext& context, QWidget* parent = nullptr);
    ~TInterfaceLang() override;

    QListWidget* list() const { return m_list; }

    // An entry: the file's full path and its AboutLang section, read when the page is built.
    struct Entry {
        QString path;
        LanguageInfo info;
    };
    const Entry& entry(int row) const { return m_entries[std::size_t(row)]; }
    bool isCurrent(int row) const;
    // The second line of an entry, labelled in the current language.
    QString detailsLine(int row) const;

    // What a double click on the entry does.
    void apply(int row);

private:
    void readCurrent();

    const OptionsContext m_context;
    QListWidget* m_list;
    std::vector<Entry> m_entries;
    QString m_currentPath;
    QString m_authorLabel;
    QString m_versionLabel;
};

} // namespace qor
