/*
 * Builds the texts of the playlist's error boxes. Each text is a localized heading, a blank line,
 * then one name per line. withNames shows at most twelve names and adds a line with an ellipsis
 * when there are more. unsavedAtExitMessage joins up to two such texts with a blank line between
 * them, and gives an empty string when both inputs are empty.
 */
#include "playlist/playlistmessages.h"

#include "core/language.h"

namespace qor {

namespace {

// A long list would push the box off the screen; the first names tell the story.
constexpr qsizetype kNamesShown = 12;

QString withNames(const QString& text, const QStringList& names) {
    QString message = text + u'\n';
    for (qsizetype i = 0; i < names.size() && i < kNamesShown; ++i) {
        // A line break in a name would look like two names.
        QString name = names[i];
        // U+21B5 replaces each CR and LF, so a name "a\nb" shows on one line as "a↵b".
        name.replace(u'\n', QChar(0x21B5)).replace(u'\r', QChar(0x21B5));
        message += u'\n' + name;
    }
    if (names.size() > kNamesShown)
        message += QStringLiteral("\n…");
    return message;
}

} // namespace

QString refusedPathsMessage(const QStringList& paths) {
    return withNames(uiText(texts::Playlist::CantAddFiles), paths);
}

QString undeletedFilesMessage(const QStringList& files) {
    return withNames(uiText(texts::Playlist::CantDeleteFiles), files);
}

QString refusedPlaylistMessage(const QString& path, PlaylistRefusal why) {
    return withNames(uiText(why == PlaylistRefusal::NotText ? texts::Playlist::NotAPlaylist
                                                            : texts::Playlist::CantReadPlaylist),
                     {path});
}

QString unsavedPlaylistsMessage(const QStringList& captions) {
    return withNames(uiText(texts::Playlist::CantSavePlaylists), captions);
}

QString unsavedAtExitMessage(const QStringList& captions, const QString& settingsFile) {
    QStringList parts;
    if (!captions.isEmpty())
        parts.append(unsavedPlaylistsMessage(captions));
    if (!settingsFile.isEmpty())
        parts.append(withNames(uiText(texts::Playlist::CantSaveSettings), {settingsFile}));
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace qor
