// The main menu (the icon panel's and the tray icon's) reads each item's own language key.

#include "app/playbackengine.h"
#include "app/playeractions.h"
#include "app/playerstate.h"
#include "app/sound/soundlibrary.h"
#include "options/language.h"
#include "playlist/playlisttabs.h"
#include "testsupport.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// The menu's items in order, a submenu as its title followed by its items in brackets,
// separators left out.
QStringList itemsOf(const QMenu& menu) {
    QStringList items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (const QMenu* submenu = action->menu()) {
            items << submenu->title() + " [" + itemsOf(*submenu).join(", ") + "]";
        } else {
            items << action->text();
        }
    }
    return items;
}

TEST(PlayerActions, MainMenuItemsReadTheirOwnKeys) {
    // A language file whose every text is its own section and key shows which key an item
    // reads, also where two keys share a text.
    test::TempHome home;
    QByteArray keys;
    QString section;
    for (const TextKey& key : texts::all()) {
        if (section != QLatin1StringView(key.section)) {
            section = QLatin1StringView(key.section);
            keys += "[" + section.toUtf8() + "]\n";
        }
        keys += QByteArray(key.key) + "=" + key.section + "/" + key.key + "\n";
    }
    test::writeFile(home.file("Language/Keys.lng"), keys);

    SoundLibrary sound;
    PlayerState state;
    PlaylistTabs tabs;
    PlaybackEngine engine(sound, state, tabs);
    PlayerActions actions(engine, state, tabs);
    actions.retranslate(LanguageFile(home.file("Language/Keys.lng")));
    EXPECT_EQ(itemsOf(*actions.mainMenu()),
              QStringList({
                  "Main/Open [Main/File, Main/Folder, Main/Playlist, NetStream/URL]",
                  "Playlist/QueueManager",
                  "Main/Pause/Play",
                  "Main/Stop",
                  "Main/Next track",
                  "Main/Previous track",
                  "Playlist/Play Mode [Playlist/One Track, Playlist/Repeat track, "
                  "Playlist/Repeat playlist, Playlist/Random]",
                  "Playlist/Sort tracks [Playlist/SortByTitle, Playlist/SortByArtist, "
                  "Playlist/SortByTime, Playlist/SortByFileName, Playlist/SortByFormat, "
                  "Playlist/SortByBitrate, Playlist/SortBySamplerate, Playlist/SortByMonoStereo, "
                  "Playlist/Invert, Playlist/Shuffle]",
                  "Playlist/Information about file",
                  "Options/Options",
                  "Main/AboutQOR",
                  "Main/Exit",
              }));
}

} // namespace
