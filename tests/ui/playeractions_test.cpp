// The main menu (the icon panel's and the tray icon's) reads each item's own language key.

#include "core/language.h"
#include "playerparts.h"
#include "testsupport.h"
#include "ui/playeractions.h"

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
    // Under a language file of keys the texts show which key an item reads, also where two
    // keys share a text.
    test::PlayerParts parts;
    test::writeFile(parts.home.file("Language/Keys.lng"), test::keyedLanguageFile());
    PlayerActions actions(parts.engine, parts.state, parts.tabs);
    actions.retranslate(LanguageFile(parts.home.file("Language/Keys.lng")));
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
