#pragma once

#include "core/config.h"
#include "core/language.h"
#include "core/programfolder.h"
#include "playback/playbackengine.h"
#include "playback/playerstate.h"
#include "playlist/playlisttabs.h"
#include "skin/skinmanager.h"
#include "sound/soundlibrary.h"
#include "ui/mainwindow.h"
#include "ui/optionswindow.h"
#include "ui/playlistwindow.h"
#include "widgets/skinstyle.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <memory>

namespace qor::bench {

// The player's windows as start-up builds them, over a fresh home beside the built player (its
// Language/ and Skins/Light.asz). Made in two steps so that a benchmark can put files into the
// home before the skins are read.
struct PlayerWindows {
    QTemporaryDir home;
    SoundLibrary sound;
    PlayerState state;
    PlaylistTabs tabs;
    std::unique_ptr<PlaybackEngine> engine;
    skin::SkinManager skins;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<PlaylistWindow> playlist;
    std::unique_ptr<OptionsContext> context;
    std::unique_ptr<TForm4> options;

    PlayerWindows() {
        ProgramFolder::setCurrent(
            ProgramFolder::resolve(home.path(), QStringLiteral(QOR_BUILD_BIN_DIR)));
        ProgramFolder::current().createFolders();
        IniFile settings = config();
        createConfigIfMissing(settings, QLocale(QLocale::Russian));
        setLanguagePresence(detectLanguages());
    }

    enum class Style { Default, Skin };
    void build(Style style) {
        engine = std::make_unique<PlaybackEngine>(sound, state, tabs);
        skins.restoreFromSettings();
        if (style == Style::Skin)
            QApplication::setStyle(new SkinStyle(skins));
        main = std::make_unique<MainWindow>(*engine, state, tabs, skins, false);
        playlist = std::make_unique<PlaylistWindow>(*engine, state, tabs, main->actions(), skins);
        main->setPlaylistWindow(playlist.get());
        context = std::make_unique<OptionsContext>(
            OptionsContext{*main, *playlist, *engine, sound, skins});
        options = std::make_unique<TForm4>(*context);
    }
};

} // namespace qor::bench
