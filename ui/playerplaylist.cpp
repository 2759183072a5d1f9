/*
 * Builds the playlist options page: two check boxes for what the playlist window shows, and three
 * radio buttons in a group box for what opening a playlist does with the list on show. Each of the
 * three choices has its own bool key; all are read when the page is built, and a click rewrites
 * all three so that only the clicked one is true. The check boxes act on the playlist window at
 * once and store their value.
 */
#include "ui/playerplaylist.h"

#include "core/config.h"
#include "core/inidocument.h"
#include "core/language.h"
#include "options/optionstore.h"
#include "ui/playlistwindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

namespace qor {

TPlayerPlaylist::TPlayerPlaylist(const OptionsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_showTrackInfo(new QCheckBox)
    , m_showLevels(new QCheckBox)
    , m_deleteCurrent(new QRadioButton)
    , m_addToCurrent(new QRadioButton)
    , m_createNew(new QRadioButton) {
    using namespace texts;
    const LanguageFile language;
    m_showTrackInfo->setText(language.text(Options::ShowTrackInfo));
    m_showLevels->setText(language.text(Options::ShowVU));
    m_deleteCurrent->setText(language.text(Options::DelCurrPlaylist));
    m_addToCurrent->setText(language.text(Options::ModCurrPlaylist));
    m_createNew->setText(language.text(Options::CreateNewPlaylist));

    auto* group = new QGroupBox(language.text(Options::OpenNewPlaylist));
    auto* choices = new QVBoxLayout(group);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_showTrackInfo);
    layout->addWidget(m_showLevels);
    layout->addWidget(group);
    layout->addStretch();

    // A radio button, its setting key, and the value read when that key is missing, so with
    // nothing stored, adding to the current list is the choice.
    struct Choice {
        QRadioButton* button;
        SettingKey key;
        bool missing;
    };
    const std::array<Choice, 3> openChoices{{{m_deleteCurrent, setting::Playlist::DelCurr, false},
                                             {m_addToCurrent, setting::Playlist::ModCurr, true},
                                             {m_createNew, setting::Playlist::CreateNew, false}}};
    const IniDocument settings = config().load();
    m_showTrackInfo->setChecked(settings.readBool(setting::Playlist::ShowTrackInfo, true));
    m_showLevels->setChecked(settings.readBool(setting::Playlist::ShowVU, true));
    // Added to the group box's layout, the three buttons share one parent, so Qt's auto-exclusive
    // radio buttons keep only one checked; if several keys read true, the last of them stays
    // checked.
    for (const Choice& choice : openChoices) {
        choices->addWidget(choice.button);
        if (settings.readBool(choice.key, choice.missing))
            choice.button->setChecked(true);
    }

    PlaylistWindow* playlist = &context.playlistWindow;
    // The playlist window changes at once and the value is stored.
    connect(m_showTrackInfo, &QCheckBox::clicked, this, [playlist](bool ticked) {
        playlist->setShowTrackInfo(ticked);
        options::store(setting::Playlist::ShowTrackInfo, ticked);
    });
    connect(m_showLevels, &QCheckBox::clicked, this, [playlist](bool ticked) {
        playlist->setLevelsShown(ticked);
        options::store(setting::Playlist::ShowVU, ticked);
    });
    // The three keys say one thing: the clicked choice is the one true.
    for (const Choice& clicked : openChoices)
        connect(clicked.button, &QRadioButton::clicked, this, [openChoices, clicked] {
            for (const Choice& choice : openChoices)
                options::store(choice.key,
                               choice.button == clicked.button && clicked.button->isChecked());
        });
}

} // namespace qor
