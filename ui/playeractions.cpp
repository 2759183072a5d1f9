/*
 * Builds every player command as a QAction owned by this object, wires the playback and list
 * commands to the engine and to the current list of the tabs, and assembles the main menu with its
 * open, mode and sort submenus. The mode actions follow the engine: a mode action asks the engine
 * for its mode, and the engine's playModeChanged signal sets the check marks. Enabling changes
 * only around the menu's showing: aboutToShow applies what the present situation allows, and
 * aboutToHide turns the commands back on. The sort, invert and shuffle commands hand the current
 * list to the sorter member.
 */
#include "ui/playeractions.h"

#include "core/language.h"
#include "playback/playbackengine.h"
#include "playlist/entry.h"
#include "playlist/listediting.h"
#include "playlist/playlisttabs.h"
#include "playlist/tracklist.h"
#include "ui/maindisplay.h"

#include <QAction>
#include <QMenu>
#include <random>

namespace qor {

namespace {

// Indexed in step with the modes array and the mode menu: modes[i] asks for kModes[i], and
// showPlayMode checks modes[i] while kModes[i] is the engine's mode.
constexpr std::array kModes{PlayMode::OneTrack, PlayMode::RepeatTrack, PlayMode::RepeatPlaylist,
                            PlayMode::Random};
// Indexed in step with sorts and with the sortTexts array of retranslate, all three holding eight
// entries; for example sorts[2] sorts by Duration and carries the SortByTime caption.
constexpr std::array kSortKeys{listediting::SortKey::Title,      listediting::SortKey::Artist,
                               listediting::SortKey::Duration,   listediting::SortKey::FileName,
                               listediting::SortKey::Format,     listediting::SortKey::Bitrate,
                               listediting::SortKey::Samplerate, listediting::SortKey::Channels};

} // namespace

// The main menu gets no parent and is freed by the destructor; the three submenus are its children
// and go with it, while the actions are children of this object.
PlayerActions::PlayerActions(PlaybackEngine& engine, PlayerState& state, PlaylistTabs& tabs,
                             QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_state(state)
    , m_tabs(tabs)
    , m_mainMenu(new QMenu)
    , m_openMenu(new QMenu(m_mainMenu))
    , m_modeMenu(new QMenu(m_mainMenu))
    , m_sortMenu(new QMenu(m_mainMenu)) {
    // Only the object name is set here; the captions come from retranslate at the end of the
    // constructor, and the four mode actions share one name, as the eight sort actions do.
    const auto make = [this](const char* name) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1StringView(name));
        return action;
    };
    playPause = make("playPause");
    stop = make("stop");
    next = make("next");
    previous = make("previous");
    openFiles = make("openFiles");
    openFolder = make("openFolder");
    openPlaylist = make("openPlaylist");
    openUrl = make("openUrl");
    queueManager = make("queueManager");
    options = make("options");
    about = make("about");
    restore = make("restore");
    exit = make("exit");
    stayOnTop = make("stayOnTop");
    stayOnTop->setCheckable(true);
    // Each lambda captures its own copy of i, so the action keeps its index after the loop has
    // moved on.
    for (std::size_t i = 0; i < modes.size(); ++i) {
        modes[i] = make("mode");
        modes[i]->setCheckable(true);
        // The action only asks the engine; its check mark is set by showPlayMode once
        // playModeChanged arrives.
        connect(modes[i], &QAction::triggered, this,
                [this, i] { m_engine.choosePlayMode(kModes[i]); });
    }
    for (std::size_t i = 0; i < sorts.size(); ++i) {
        sorts[i] = make("sort");
        connect(sorts[i], &QAction::triggered, this, [this, i] { sortCurrent(int(i)); });
    }
    invert = make("invert");
    shuffle = make("shuffle");
    trackInformation = make("trackInformation");

    connect(playPause, &QAction::triggered, &engine, &PlaybackEngine::playPause);
    connect(stop, &QAction::triggered, &engine, &PlaybackEngine::stop);
    connect(next, &QAction::triggered, &engine, &PlaybackEngine::PlayNextTrack);
    connect(previous, &QAction::triggered, &engine, &PlaybackEngine::PlayPrevious);
    connect(&engine, &PlaybackEngine::playModeChanged, this, &PlayerActions::showPlayMode);
    // Invert and shuffle work on whichever list is current at the moment of the trigger.
    connect(invert, &QAction::triggered, this, [this] { m_sorter.reverse(m_tabs.currentList()); });
    connect(shuffle, &QAction::triggered, this, [this] {
        // One generator, seeded once from random_device on the first shuffle, serves every later
        // shuffle; each shuffle draws a fresh 32-bit seed from it for the sorter.
        static std::mt19937 random{std::random_device{}()};
        m_sorter.shuffle(m_tabs.currentList(), quint32(random()));
    });

    m_openMenu->addActions({openFiles, openFolder, openPlaylist, openUrl});
    m_modeMenu->addActions({modes[0], modes[1], modes[2], modes[3]});
    for (QAction* sort : sorts)
        m_sortMenu->addAction(sort);
    m_sortMenu->addSeparator();
    m_sortMenu->addActions({invert, shuffle});

    m_mainMenu->addMenu(m_openMenu);
    m_mainMenu->addAction(queueManager);
    m_mainMenu->addSeparator();
    m_mainMenu->addActions({playPause, stop, next, previous});
    m_mainMenu->addSeparator();
    m_mainMenu->addMenu(m_modeMenu);
    m_mainMenu->addMenu(m_sortMenu);
    m_mainMenu->addAction(trackInformation);
    m_mainMenu->addSeparator();
    m_mainMenu->addActions({options, about});
    m_mainMenu->addSeparator();
    m_mainMenu->addActions({restore, exit});
    // Restore stays in the menu but hidden; nothing in this file shows it again.
    restore->setVisible(false);
    // The items rest only while the menu shows: buttons, keys, the tray panel and media
    // controllers trigger the same actions, and a disabled action ignores every trigger.
    connect(m_mainMenu, &QMenu::aboutToShow, this, [this] { setEnabling(menuEnabling()); });
    // On hiding, every command named here is enabled again, so a trigger from a button, key, tray
    // or media controller is not ignored by a disabled action.
    connect(m_mainMenu, &QMenu::aboutToHide, this, [this] {
        setEnabling({.playPause = true,
                     .stop = true,
                     .trackInformation = true,
                     .next = true,
                     .previous = true,
                     .sort = true});
    });

    // Checks the mode held in the state before any playModeChanged signal has arrived.
    showPlayMode(state.playMode);
    // Gives every action and submenu its first caption; a later retranslate call replaces them
    // all.
    retranslate(LanguageFile(QString()));
}

// The main menu has no parent, so it is freed here, and with it its three submenus.
PlayerActions::~PlayerActions() {
    delete m_mainMenu;
}

// No range check: index must be 0 to 3, in the order of the modes actions.
PlayMode PlayerActions::modeOf(int index) {
    return kModes[std::size_t(index)];
}

// With mode one of the four, exactly one action ends up checked and the other three unchecked.
void PlayerActions::showPlayMode(PlayMode mode) {
    for (std::size_t i = 0; i < modes.size(); ++i)
        modes[i]->setChecked(kModes[i] == mode);
}

// Gathers the situation for display::menuEnabling: whether the engine plays, the line count of the
// current list (0 with no list), the playing track's row in it (-1 when nothing plays or there is
// no list), and whether the queue is empty.
display::MenuEnabling PlayerActions::menuEnabling() const {
    const TrackList* list = m_tabs.currentList();
    display::MenuSituation situation;
    situation.playing = m_engine.isPlaying();
    situation.lines = list ? list->size() : 0;
    situation.playingRow =
        list && situation.playing ? m_state.currentPosition(list->entries()) : -1;
    situation.queueEmpty = m_state.Ochered.isEmpty();
    return display::menuEnabling(situation);
}

void PlayerActions::setEnabling(const display::MenuEnabling& enabling) {
    playPause->setEnabled(enabling.playPause);
    stop->setEnabled(enabling.stop);
    next->setEnabled(enabling.next);
    previous->setEnabled(enabling.previous);
    // The sort submenu is enabled or disabled as a whole, which also covers invert and shuffle
    // inside it.
    m_sortMenu->setEnabled(enabling.sort);
    trackInformation->setEnabled(enabling.trackInformation);
}

// key indexes kSortKeys and must lie in 0 to 7; only the sorts lambdas of the constructor call
// this, each with its own index.
void PlayerActions::sortCurrent(int key) {
    // A big list takes a while to sort: the list stays shown, playable and editable until its
    // sorted entries take its place.
    m_sorter.sort(m_tabs.currentList(), kSortKeys[std::size_t(key)]);
}

// Sets each caption and submenu title from the language file; the four mode texts follow the order
// of kModes and the eight sort texts that of kSortKeys.
void PlayerActions::retranslate(const LanguageFile& language) {
    using namespace texts;
    // "Открыть" with "Файл", "Папку", "Плейлист" and "URL-адрес" under it.
    m_openMenu->setTitle(language.text(Main::Open));
    openFiles->setText(language.text(Main::File));
    openFolder->setText(language.text(Main::Folder));
    openPlaylist->setText(language.text(Main::Playlist));
    // The URL item takes its text from the NetStream section, the other open items from Main.
    openUrl->setText(language.text(NetStream::URL));
    queueManager->setText(language.text(Playlist::QueueManager));
    exit->setText(language.text(Main::Exit));
    restore->setText(language.text(Main::Restore));
    options->setText(language.text(Options::Options));
    about->setText(language.text(Main::AboutQOR));
    playPause->setText(language.text(Main::PausePlay));
    stop->setText(language.text(Main::Stop));
    next->setText(language.text(Main::NextTrack));
    previous->setText(language.text(Main::PreviousTrack));
    stayOnTop->setText(language.text(Main::StayOnTop));
    m_modeMenu->setTitle(language.text(Playlist::PlayMode));
    modes[0]->setText(language.text(Playlist::OneTrack));
    modes[1]->setText(language.text(Playlist::RepeatTrack));
    modes[2]->setText(language.text(Playlist::RepeatPlaylist));
    modes[3]->setText(language.text(Playlist::Random));
    m_sortMenu->setTitle(language.text(Playlist::SortTracks));
    // SortByTime captions the Duration key and SortByMonoStereo the Channels key.
    const std::array sortTexts{Playlist::SortByTitle,      Playlist::SortByArtist,
                               Playlist::SortByTime,       Playlist::SortByFileName,
                               Playlist::SortByFormat,     Playlist::SortByBitrate,
                               Playlist::SortBySamplerate, Playlist::SortByMonoStereo};
    for (std::size_t i = 0; i < sorts.size(); ++i)
        sorts[i]->setText(language.text(sortTexts[i]));
    invert->setText(language.text(Playlist::Invert));
    shuffle->setText(language.text(Playlist::Shuffle));
    trackInformation->setText(language.text(Playlist::InformationAboutFile));
}

} // namespace qor
