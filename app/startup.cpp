#include "app/startup.h"

#include "app/mprisbridge.h"
#include "core/commandline.h"
#include "core/config.h"
#include "core/filecommand.h"
#include "core/language.h"
#include "core/programfolder.h"
#include "core/version.h"
#include "options/stagedupdate.h"
#include "platform/singleinstance.h"
#include "platform/terminationsignals.h"
#include "playback/playbackengine.h"
#include "playback/playerstate.h"
#include "playlist/playlistmessages.h"
#include "playlist/playlistrecovery.h"
#include "playlist/playlisttabs.h"
#include "skin/skinmanager.h"
#include "sound/soundlibrary.h"
#include "sound/soundstartup.h"
#include "ui/exitsettings.h"
#include "ui/keydispatch.h"
#include "ui/mainwindow.h"
#include "ui/optionswindow.h"
#include "ui/playlistwindow.h"
#include "widgets/skinstyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <future>
#include <optional>
#include <unistd.h>

namespace qor {

namespace {

// The player places its own windows (docking, the tray panel), which only X11 allows; under
// Wayland it runs through XWayland unless the user chose a platform.
void preferXcb() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

// A portable copy's update, downloaded and verified by the options window and staged beside
// the program, takes the old files' place before any of them is used; the new program then
// starts in this one's stead, with the same arguments. Any failure leaves the old program
// running (a move left undone is finished at the next start).
void takeStagedUpdateIntoUse(char** argv) {
    const QString folder = QCoreApplication::applicationDirPath();
    if (!ProgramFolder::isPortableCopy(folder))
        return;
    if (update::StagedUpdate::apply(folder) != update::StagedUpdate::Result::Done)
        return;
    // The running image is the replaced file now: start the program by its path.
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    ::execv(program.constData(), argv);
    std::fprintf(stderr, "qor-player: the update is in place; it runs from the next start\n");
}

} // namespace

int runPlayer(char** argv, const CommandLine& line) {
    char* programPath = argv[0];
    if (const QFileInfo home(line.home); !line.home.isEmpty() && home.exists() && !home.isDir()) {
        std::fprintf(stderr, "qor-player: --home %s is not a folder\n", qPrintable(line.home));
        return 2;
    }
    SingleInstance channel;
    switch (channel.start(encodeFileCommand(line, QDir::currentPath()))) {
    case SingleInstance::Role::Delivered:
        return 0;
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "qor-player: %s\n", qPrintable(channel.errorString()));
        return 1;
    case SingleInstance::Role::First:
        break;
    }

    preferXcb();
    // The player's arguments are its own, not Qt's.
    int qtArgc = 1;
    char* qtArgv[] = {programPath, nullptr};
    QApplication app(qtArgc, qtArgv);
    // No display name: Qt would append it to every window title, and the taskbar shows
    // exactly what the player writes there.
    QApplication::setApplicationName(QStringLiteral("qor-player"));
    QApplication::setApplicationVersion(QLatin1StringView(kVersion));
    QApplication::setDesktopFileName(QStringLiteral("qor-player"));
    QApplication::setQuitOnLastWindowClosed(false);

    ProgramFolder::setCurrent(
        ProgramFolder::resolve(line.home, QCoreApplication::applicationDirPath()));
    ProgramFolder::current().createFolders();
    takeStagedUpdateIntoUse(argv);
    IniFile settings = config();
    const bool configCreated = createConfigIfMissing(settings);
    setLanguagePresence(detectLanguages());
    installQtTranslation();

    // Opening the sound output takes about as long as building the windows: it runs on another
    // core meanwhile. Nothing touches the sound library until it is done, and no window shows
    // before, so a failure still ends the program before the player appears.
    SoundLibrary sound;
    std::future<std::optional<SoundStartupFailure>> soundStarted =
        std::async(std::launch::async, [&sound, settings] {
            SoundLibrary::initialiseGStreamer();
            return startSound(sound, settings);
        });

    PlayerState state;
    state.playMode = playModeFromSetting(settings.readString(setting::PlayingMode::Type, {}));
    PlaylistTabs tabs;
    tabs.restore();
    PlaylistRecovery recovery(tabs);
    const bool recovered = recovery.begin();
    // The application owns the style drawing from the skins, and ends it only when it ends
    // itself: the skins go with the application, after the style.
    skin::SkinManager& skins = *new skin::SkinManager(&app);
    skins.restoreFromSettings();
    // Every window and dialog from here on is drawn from the skin.
    QApplication::setStyle(new SkinStyle(skins));
    PlaybackEngine engine(sound, state, tabs);
    MainWindow mainWindow(engine, state, tabs, skins, configCreated);
    PlaylistWindow playlistWindow(engine, state, tabs, mainWindow.actions(), skins);
    mainWindow.setPlaylistWindow(&playlistWindow);
    TForm4 options(OptionsContext{mainWindow, playlistWindow, engine, sound, skins});
    KeyDispatch keys(mainWindow, playlistWindow, engine, tabs);
    MprisBridge mpris(mainWindow, engine, state, tabs);
    QObject::connect(&channel, &SingleInstance::recordReceived, &engine,
                     &PlaybackEngine::handleFileCommand);
    // A second copy started without a file: the user is looking for the player.
    QObject::connect(&channel, &SingleInstance::recordReceived, &mainWindow,
                     [&mainWindow](const QByteArray& record) {
                         if (record.isEmpty())
                             mainWindow.bringToFront();
                     });

    TerminationSignals termination;
    // The close button, Exit, a termination signal and a logout all end here.
    QObject::connect(&mainWindow, &MainWindow::closeRequested, &app, [&] {
        engine.saveCurrentTrack();
        engine.shutDown();
        mainWindow.hide();
        QString unsavedSettings;
        if (!ProgramFolder::current().isReadOnly()) {
            IniFile file = config();
            IniDocument document = file.load();
            writeExitSettings(document, mainWindow.exitSettings());
            if (!file.save(document))
                unsavedSettings = file.path();
        }
        playlistWindow.hide();
        recovery.flush();
        const QStringList unsaved = tabs.saveAtExit(state.PlsCur);
        recovery.finish(unsaved.isEmpty());
        if (!unsaved.isEmpty() || !unsavedSettings.isEmpty()) {
            // The lists wait in the recovery copy; an ending session must not wait for an answer.
            QMessageBox box(QMessageBox::Warning, QLatin1StringView(kAppTitle),
                            unsavedAtExitMessage(unsaved, unsavedSettings));
            QObject::connect(&termination, &TerminationSignals::terminationRequested, &box,
                             &QDialog::reject);
            QObject::connect(&app, &QGuiApplication::commitDataRequest, &box, &QDialog::reject);
            box.exec();
        }
        QApplication::quit();
    });
    if (const auto failure = soundStarted.get()) {
        // Nobody may be there to answer the box (a session without sound, ending): a
        // termination signal or a logout answers it, and the player ends as it would have.
        QMessageBox box(QMessageBox::Critical, failure->caption, failure->text);
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &box,
                         &QDialog::reject);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &box, &QDialog::reject);
        box.exec();
        return 1;
    }
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainWindow,
                     &QWidget::close);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainWindow, &QWidget::close);
    mainWindow.show();
    playlistWindow.restoreFromSettings(mainWindow.frameGeometry());
    if (config().readBool(setting::Playlist::Visible, true))
        playlistWindow.show();
    channel.listen();
    QTimer::singleShot(0, &engine, [&engine, &line, recovered] {
        engine.resumeAtStart(!line.arguments.isEmpty());
        if (recovered)
            engine.showTemporary(uiText(texts::Playlist::PlaylistsRecovered));
        if (!line.arguments.isEmpty())
            engine.OpenTrack(line.arguments.first(), line.addOnly());
    });
    const int status = QApplication::exec();
    return status;
}

} // namespace qor
