/*
 * Turns the open commands into work for the engine and the playlist tabs. Each slot runs a file,
 * folder or address dialog, or takes a dropped path, and then does one of four things: it hands
 * the items to the tabs' track adder for the current list, opens a track in the engine, opens a
 * playlist file through the tabs, or appends an entry to the list directly. The adder's
 * nothingFound signal is connected once, at construction, and ends in an information box over the
 * window.
 */
#include "ui/opencommands.h"

#include "core/language.h"
#include "core/version.h"
#include "playback/playbackengine.h"
#include "playlist/playlisttabs.h"
#include "playlist/trackadder.h"
#include "playlist/tracklist.h"
#include "ui/addurldialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace qor {

OpenCommands::OpenCommands(PlaybackEngine& engine, PlaylistTabs& tabs, QWidget* window)
    : QObject(window)
    , m_engine(engine)
    , m_tabs(tabs)
    , m_window(window) {
    // The adder is the one the tabs share, so any scan that finds nothing, whichever command
    // started it, shows its box over this window.
    connect(&tabs.adder(), &TrackAdder::nothingFound, this, &OpenCommands::tellNothingFound);
}

QString OpenCommands::audioFilter() {
    return QStringLiteral("*.mp3 *.wav *.wma *.ogg *.mid (*.mp3 *.wav *.wma *.ogg *.mid);;"
                          "MPEG audio (*.mp3);;Wave (*.wav);;Windows Media Audio (*.wma);;"
                          "Ogg Vorbis (*.ogg);;MIDI (*.mid)");
}

void OpenCommands::openFiles() {
    const QStringList files = QFileDialog::getOpenFileNames(
        m_window, uiText(texts::Main::OpenDialog), QString(), audioFilter());
    if (!files.isEmpty())
        m_tabs.adder().add(m_tabs.currentList(), files);
}

void OpenCommands::openAndPlay() {
    const QStringList files = QFileDialog::getOpenFileNames(
        m_window, uiText(texts::Main::OpenDialog), QString(), audioFilter());
    if (files.isEmpty())
        return;
    // The first chosen file goes straight to the engine. Only the rest go through the adder into
    // the current list: three picks leave two to add.
    m_engine.OpenTrack(files.constFirst(), false);
    if (files.size() > 1)
        m_tabs.adder().add(m_tabs.currentList(), files.mid(1));
}

void OpenCommands::openFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        m_window, uiText(texts::Main::ChooseFolder), QString(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        m_tabs.adder().add(m_tabs.currentList(), {folder});
}

void OpenCommands::openPlaylist() {
    const QString file = QFileDialog::getOpenFileName(
        m_window, uiText(texts::Playlist::LoadDialog), QString(),
        QStringLiteral("QOR playlist (*.qorp);;M3U (*.m3u *.m3u8);;PLS (*.pls)"));
    // The path must also still be a regular file, so a name that no longer is one is dropped here
    // and never reaches the tabs.
    if (!file.isEmpty() && QFileInfo(file).isFile())
        m_tabs.openPlaylistFile(file);
}

void OpenCommands::openUrl() {
    AddUrlDialog dialog(m_window);
    dialog.exec();
    // The entry is read however the dialog closed, since exec's result is not looked at. An empty
    // entry means nothing is appended.
    const QString entry = dialog.entry();
    if (!entry.isEmpty())
        m_tabs.currentList()->append({entry});
}

void OpenCommands::openDropped(const QString& path) {
    // A folder is scanned through the adder into the current list. Any other path goes to the
    // engine's OpenTrack as it is.
    if (QFileInfo(path).isDir())
        m_tabs.adder().add(m_tabs.currentList(), {path});
    else
        m_engine.OpenTrack(path, false);
}

void OpenCommands::tellNothingFound() {
    QMessageBox::information(m_window, QLatin1StringView(kAppTitle), uiText(texts::Main::NotFound));
}

} // namespace qor
