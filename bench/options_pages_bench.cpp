// Each page of the options window as a click on its button builds it: the page made, its
// texts and controls set from the files, placed and painted once. The median and the longest
// of the repetitions, in milliseconds; a click is one stall of the window, so each should stay
// far below 50 ms.
//
//   QT_QPA_PLATFORM=offscreen options_pages_bench [REPETITIONS]
#include "core/config.h"
#include "core/inifile.h"
#include "core/language.h"
#include "core/programfolder.h"
#include "playback/playbackengine.h"
#include "playback/playerstate.h"
#include "playlist/playlisttabs.h"
#include "skin/skinmanager.h"
#include "sound/soundlibrary.h"
#include "ui/mainwindow.h"
#include "ui/optionswindow.h"
#include "ui/playeractions.h"
#include "ui/playlistwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qor;
using PageId = TForm4::PageId;

int main(int argc, char** argv) {
    // The output page asks the sound library for its state; no sound card is needed for that.
    if (!qEnvironmentVariableIsSet("QOR_AUDIO_SINK"))
        qputenv("QOR_AUDIO_SINK", "fakesink");
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    QTemporaryDir home;
    ProgramFolder::setCurrent(ProgramFolder::resolve(home.path(), home.path()));
    ProgramFolder::current().createFolders();
    IniFile settings = config();
    createConfigIfMissing(settings);
    setLanguagePresence(detectLanguages());
    SoundLibrary::initialiseGStreamer();
    SoundLibrary sound;
    if (!sound.init(44100, 32, 0)) {
        std::fprintf(stderr, "no sound output\n");
        return 1;
    }
    PlayerState state;
    PlaylistTabs tabs;
    PlaybackEngine engine(sound, state, tabs);
    skin::SkinManager skins;
    MainWindow main(engine, state, tabs, skins, false);
    PlaylistWindow playlist(engine, state, tabs, main.actions(), skins);
    main.setPlaylistWindow(&playlist);
    main.show();
    TForm4 options(OptionsContext{main, playlist, engine, sound, skins});
    options.show();
    QCoreApplication::processEvents();

    const struct {
        PageId id;
        const char* name;
    } pages[] = {
        {PageId::SystemGeneral, "output"},    {PageId::SystemConnection, "connection"},
        {PageId::SystemQORUpdate, "updates"}, {PageId::PlayerGeneral, "player"},
        {PageId::PlayerPlaylist, "playlist"}, {PageId::PlayerHotKeys, "hotkeys"},
        {PageId::PlayerTray, "tray"},         {PageId::InterfaceSkins, "skins"},
        {PageId::InterfaceLang, "language"},
    };
    std::printf("building a page of the options window, ms (%d repetitions):\n", repetitions);
    std::printf("  %-12s %8s %8s\n", "page", "median", "longest");
    double worst = 0;
    for (const auto& page : pages) {
        std::vector<double> times;
        for (int i = 0; i < repetitions; ++i) {
            QElapsedTimer clock;
            clock.start();
            options.buildPage(page.id);
            options.currentPage()->repaint();
            QCoreApplication::processEvents();
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::sort(times.begin(), times.end());
        std::printf("  %-12s %8.2f %8.2f\n", page.name, times[times.size() / 2], times.back());
        worst = std::max(worst, times.back());
    }
    std::printf("  longest of all %.2f ms\n", worst);
    return 0;
}
