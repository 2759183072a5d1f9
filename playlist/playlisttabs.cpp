/*
 * Keeps the player's ordered tabs, each a caption, a TrackList owned by this object and the first
 * visible row, plus which tab is active. Each tab's list is stored as Pls/<caption>.qorp, and the
 * captions are listed under the Playlists section of the settings, so a caption must stay usable
 * as a file name. The constructor makes tab 0, restore() then rebuilds the tabs from the settings,
 * and replaceTabs() swaps in a recovered set. The code here never removes tab 0. tabInserted,
 * tabRemoved, captionChanged and activeChanged let other objects follow every change. Playlist
 * files, both our own and .m3u/.m3u8/.pls, are read by readPlaylist and reach a list through the
 * adder.
 */
#include "playlist/playlisttabs.h"

#include "core/config.h"
#include "core/inidocument.h"
#include "core/programfolder.h"
#include "core/textcodec.h"
#include "playlist/entry.h"
#include "playlist/externalplaylist.h"
#include "playlist/playlistfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <algorithm>

namespace qor {

namespace {

constexpr QStringView kSection = setting::Playlists::section;

// The extension is lowered before comparing, so ".M3U8" counts as an external playlist too.
bool isExternalPlaylist(const QString& path) {
    const QString extension = entry::extensionOf(path).toLower();
    return extension == u".m3u" || extension == u".m3u8" || extension == u".pls";
}

// A caption as the settings file gives it back: it trims its values and keeps each on one line,
// so a caption with blanks at its ends or a line break would name a file restore never finds.
QString cleanCaption(const QString& typed) {
    // Control characters become spaces before trimming. "\tRock\n" turns into " Rock " and then
    // "Rock", and "A\nB" turns into "A B", which stays on one settings line.
    QString caption = typed;
    for (QChar& c : caption)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return caption.trimmed();
}

// A slash, "." or ".." would not name one file in Pls/, and a NUL cannot be part of a file name.
bool isValidCaption(const QString& caption) {
    return !caption.isEmpty() && caption != u"." && caption != u".." && !caption.contains(u'/') &&
           !caption.contains(QChar(0));
}

QString numberedKey(QStringView key, int number) {
    return key.toString() + QString::number(number);
}

// The text is trimmed, so " 3 " gives 3. A missing key or text that is not a number gives the
// fallback.
int integerOr(const std::optional<QString>& text, int fallback) {
    bool ok = false;
    const int value = text ? text->trimmed().toInt(&ok) : 0;
    return ok ? value : fallback;
}

// Seconds of a time field, -1 when it holds none ("00:00" is what unread files get).
int secondsOf(const QString& time) {
    // For "03:25" the colon is at 2, so this gives 3*60+25 = 205. "00:00" totals 0 and gives -1,
    // and so do ":30" (colon at 0) and text without a colon (colon -1).
    const qsizetype colon = time.indexOf(u':');
    bool minutesOk = false;
    bool secondsOk = false;
    const int minutes = time.left(colon).toInt(&minutesOk);
    const int seconds = time.mid(colon + 1).toInt(&secondsOk);
    const int total = minutes * 60 + seconds;
    return colon > 0 && minutesOk && secondsOk && total > 0 ? total : -1;
}

// Builds the items an .m3u8 export writes. Streams get -1 seconds because a stream has no length.
QList<externalplaylist::Item> itemsOf(const QList<QString>& entries) {
    QList<externalplaylist::Item> items;
    items.reserve(entries.size());
    for (const QString& line : entries) {
        const QString location = entry::GetTrackInfo(line, u"filename");
        const bool stream = entry::isStreamAddress(location);
        items.append({location, entry::displayTitle(line),
                      stream ? -1 : secondsOf(entry::GetTrackInfo(line, u"time"))});
    }
    return items;
}

// A stream becomes a finished entry line whose title falls back to its address. A file goes in as
// a bare path for the adder to read.
QList<TrackAdder::Line> linesOf(const QList<externalplaylist::Item>& items) {
    QList<TrackAdder::Line> lines;
    lines.reserve(items.size());
    for (const externalplaylist::Item& item : items) {
        if (entry::isStreamAddress(item.location)) {
            const QString address = entry::addressText(item.location);
            const QString name = item.title.isEmpty() ? address : entry::fieldText(item.title);
            lines.append({address + u'|' + name + QStringLiteral("||00:00|||"), {}});
        } else {
            lines.append({{}, item.location});
        }
    }
    return lines;
}

} // namespace

// Tab 0 exists from the start, so restore() and replaceTabs() can always fill it in place.
PlaylistTabs::PlaylistTabs(QObject* parent)
    : QObject(parent) {
    appendTab(QStringLiteral("Default"));
}

int PlaylistTabs::indexOf(const TrackList* list) const {
    for (int i = 0; i < count(); ++i)
        if (m_tabs[i].list == list)
            return i;
    return -1;
}

// An index out of range is ignored without a word.
void PlaylistTabs::setTopIndex(int index, int row) {
    if (index >= 0 && index < count())
        m_tabs[index].topIndex = row;
}

// No signal is sent when the index is out of range or is already the active one.
void PlaylistTabs::setActiveIndex(int index) {
    if (index < 0 || index >= count() || index == m_active)
        return;
    m_active = index;
    Q_EMIT activeChanged(index);
}

// The typed text is cleaned before comparing. An invalid caption counts as taken, so callers
// reject it with the same answer. exceptIndex lets a tab keep its own caption when renamed. The
// comparison is exact and case-sensitive.
bool PlaylistTabs::isCaptionTaken(const QString& typed, int exceptIndex) const {
    const QString caption = cleanCaption(typed);
    if (!isValidCaption(caption))
        return true;
    for (int i = 0; i < count(); ++i)
        if (i != exceptIndex && m_tabs[i].caption == caption)
            return true;
    return false;
}

QString PlaylistTabs::proposedName() {
    return QStringLiteral("Playlist ") + QTime::currentTime().toString(QStringLiteral("hhmmss"));
}

bool PlaylistTabs::isPlaylistFile(const QString& path) {
    return entry::extensionOf(path).toLower() == u".qorp" || isExternalPlaylist(path);
}

QString PlaylistTabs::fileOf(const QString& caption) const {
    return ProgramFolder::current().playlistFolder() + u'/' + caption + QStringLiteral(".qorp");
}

// The signal is sent after the append, so the index it carries is already valid.
int PlaylistTabs::appendTab(const QString& caption) {
    m_tabs.append({caption, new TrackList(this), 0});
    Q_EMIT tabInserted(count() - 1);
    return count() - 1;
}

// The tab leaves the list before tabRemoved, so handlers see the reduced count. The list is
// deleted only after, so handlers can still use the pointer.
void PlaylistTabs::removeTab(int index) {
    TrackList* list = m_tabs.takeAt(index).list;
    Q_EMIT tabRemoved(index);
    delete list;
}

// If "Rock" is taken this tries "Rock (2)", then "Rock (3)", and so on. An invalid caption starts
// from "Playlist".
QString PlaylistTabs::uniqueCaption(const QString& typed) const {
    const QString wanted = cleanCaption(typed);
    const QString base = isValidCaption(wanted) ? wanted : QStringLiteral("Playlist");
    QString caption = base;
    for (int n = 2; isCaptionTaken(caption); ++n)
        caption = base + QStringLiteral(" (%1)").arg(n);
    return caption;
}

// An empty path gives no content. An unreadable file still makes an empty tab, after readPlaylist
// has reported the refusal.
int PlaylistTabs::createTab(const QString& caption, const QString& file) {
    const std::optional<PlaylistContent> content =
        file.isEmpty() ? std::nullopt : readPlaylist(file);
    return createTab(caption, content ? &*content : nullptr);
}

int PlaylistTabs::createTab(const QString& caption, const PlaylistContent* content) {
    // hhmmss and the tenths of a second.
    const QString timed = QStringLiteral("Playlist ") +
                          QTime::currentTime().toString(QStringLiteral("hhmmsszzz")).left(7);
    const int index = appendTab(uniqueCaption(caption.isEmpty() ? timed : caption));
    // A new list has nothing queued before it: a playlist file's entries go in at once, so
    // the first save holds them.
    if (content && content->external)
        fill(m_tabs[index].list, *content, true);
    else if (content)
        m_tabs[index].list->setEntries(content->entries);
    // The tab is saved at once, so its file exists for a later rename or delete. A failure is
    // reported by its caption.
    if (!saveTab(index))
        Q_EMIT playlistsNotSaved({m_tabs[index].caption});
    setActiveIndex(index);
    // The settings list the new tab at once, so the next start finds it.
    writeCaptions();
    return index;
}

// Unlike createTab, a taken or invalid name is refused here, not made unique.
bool PlaylistTabs::newPlaylist(const QString& typed) {
    const QString name = cleanCaption(typed);
    if (isCaptionTaken(name))
        return false;
    createTab(name);
    return true;
}

PlaylistTabs::RenameResult PlaylistTabs::rename(const QString& typed) {
    const QString name = cleanCaption(typed);
    if (isCaptionTaken(name, m_active))
        return RenameResult::NameTaken;
    // The file moves before the caption changes. If the move fails, the tab keeps its old caption
    // and its settings stay as they were.
    if (!QFile::rename(fileOf(m_tabs[m_active].caption), fileOf(name)))
        return RenameResult::FileNotMoved;
    m_tabs[m_active].caption = name;
    writeCaptions();
    Q_EMIT captionChanged(m_active);
    return RenameResult::Renamed;
}

// The playing tab is renumbered to follow the removal. With tabs 0 to 3, closing 1 turns playing 3
// into 2, and closing the playing tab 1 gives -1.
int PlaylistTabs::closeActive(int playingTab) {
    const int closing = m_active;
    // The playing tab stays the playing tab whichever tab goes.
    if (playingTab == closing && closing > 0)
        playingTab = -1;
    else if (playingTab > closing)
        --playingTab;

    if (closing > 0) {
        m_active = closing - 1;
        removeTab(closing);
        Q_EMIT activeChanged(m_active);
    } else {
        // Tab 0 is never removed. Tab 1's caption, row and entries move into it and tab 1 goes
        // instead. A lone tab is only cleared.
        Tab& first = m_tabs[0];
        first.list->clear();
        if (count() > 1) {
            first.caption = m_tabs[1].caption;
            first.topIndex = m_tabs[1].topIndex;
            first.list->setEntries(m_tabs[1].list->entries());
            removeTab(1);
            Q_EMIT captionChanged(0);
        }
        Q_EMIT activeChanged(0);
    }
    // The whole section is rewritten, so Pls<n> keys past the new count do not linger.
    rewriteSection(playingTab);
    return playingTab;
}

int PlaylistTabs::deleteActive(int playingTab) {
    // The file is removed before closing, while m_active still names the tab it belongs to.
    QFile::remove(fileOf(m_tabs[m_active].caption));
    return closeActive(playingTab);
}

bool PlaylistTabs::saveAs(const QString& path) const {
    const QList<QString>& entries = currentList()->entries();
    // Only .m3u8 gets the external format. Any other extension is written in our own format.
    if (entry::extensionOf(path).toLower() == u".m3u8")
        return playlistfile::saveBytes(path, externalplaylist::encodeM3u8(itemsOf(entries)));
    return playlistfile::save(path, entries);
}

std::optional<PlaylistTabs::PlaylistContent> PlaylistTabs::readPlaylist(const QString& path) {
    QFile file(path);
    // Folders and files that cannot be opened are refused with Unreadable. Either way the caller
    // gets nothing and the user is told through playlistRefused.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        Q_EMIT playlistRefused(path, PlaylistRefusal::Unreadable);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // Lines of random bytes would be entries of junk, and saved with the list.
    if (!isTextFile(bytes)) {
        Q_EMIT playlistRefused(path, PlaylistRefusal::NotText);
        return std::nullopt;
    }
    // The zeros a file cut off by a power failure may end in are no entry.
    bytes.truncate(withoutTrailingZeros(bytes).size());
    PlaylistContent content;
    content.external = isExternalPlaylist(path);
    if (content.external) {
        // Relative paths in an external playlist are resolved against the folder the playlist is
        // in.
        const QString folder = QFileInfo(path).absolutePath();
        const bool pls = entry::extensionOf(path).toLower() == u".pls";
        content.lines = linesOf(pls ? externalplaylist::decodePls(bytes, folder)
                                    : externalplaylist::decodeM3u(bytes, folder));
    } else {
        content.entries = playlistfile::decode(bytes);
    }
    return content;
}

// replace is passed on to the adder, which decides whether the list is emptied before the lines go
// in.
void PlaylistTabs::fill(TrackList* list, const PlaylistContent& content, bool replace) {
    // Through the adder even when ready: files dropped or chosen before it land before it.
    if (content.external)
        m_adder.addLines(list, content.lines, replace);
    else
        m_adder.addEntries(list, content.entries, replace);
}

bool PlaylistTabs::openPlaylistFile(const QString& path, TrackList* target) {
    const std::optional<PlaylistContent> content = readPlaylist(path);
    if (!content)
        return false;
    TrackList* list = target ? target : currentList();
    const IniFile settings = config();
    // The three settings are checked one after another, not as a choice of one. With the defaults
    // only ModCurr applies, and the entries are added to the list.
    if (settings.readBool(setting::Playlist::DelCurr, false))
        fill(list, *content, true);
    if (settings.readBool(setting::Playlist::ModCurr, true))
        fill(list, *content, false);
    if (settings.readBool(setting::Playlist::CreateNew, false))
        createTab(entry::GetFileNameWOExt(entry::fileNameOf(path)), &*content);
    return true;
}

// Pls/ is created first, since the first save of a fresh program folder would have nowhere to go.
bool PlaylistTabs::saveTab(int index) const {
    QDir().mkpath(ProgramFolder::current().playlistFolder());
    return playlistfile::save(fileOf(m_tabs[index].caption), m_tabs[index].list->entries());
}

// Only the count and the Pls<n> captions are set. Every other key of the document stays as it was.
void PlaylistTabs::writeCaptions() const {
    IniFile settings = config();
    IniDocument document = settings.load();
    document.setValue(setting::Playlists::PlsCount, QString::number(count()));
    for (int i = 0; i < count(); ++i)
        document.setValue(kSection, numberedKey(u"Pls", i + 1), m_tabs[i].caption);
    settings.save(document);
}

void PlaylistTabs::rewriteSection(int playingTab) const {
    IniFile settings = config();
    IniDocument document = settings.load();
    document.removeSection(kSection);
    document.setValue(setting::Playlists::PlsActive, QString::number(m_active));
    document.setValue(setting::Playlists::PlsCount, QString::number(count()));
    document.setValue(setting::Playlists::PlsCur, QString::number(playingTab));
    for (int i = 0; i < count(); ++i)
        document.setValue(kSection, numberedKey(u"Pls", i + 1), m_tabs[i].caption);
    settings.save(document);
}

// Tab 0 is always kept, taking "Default" when the first caption is unusable and staying empty when
// its file is missing. Other tabs are skipped when their caption is taken or invalid, or when
// their file cannot be loaded.
void PlaylistTabs::restore() {
    const IniDocument document = config().load();
    const auto value = [&](QStringView key) { return document.value(kSection, key); };
    const int tabCount = integerOr(value(setting::Playlists::PlsCount.name), 1);

    QString first = value(numberedKey(u"Pls", 1)).value_or(QString());
    if (!isValidCaption(first))
        first = QStringLiteral("Default");
    m_tabs[0].caption = first;
    if (auto entries = loadTabFile(first))
        m_tabs[0].list->setEntries(std::move(*entries));
    Q_EMIT captionChanged(0);
    if (tabCount >= 2) {
        m_tabs[0].topIndex = integerOr(value(numberedKey(u"TopIndex", 1)), 0);
        // The caption keys present, in order: a damaged count cannot make us try millions.
        QList<int> numbers;
        // With PlsCount=3 and keys Pls1, Pls3 and Pls7, only 3 is kept: 1 is tab 0, and 7 is past
        // the count.
        for (const QString& key : document.keys(kSection)) {
            bool ok = false;
            const int n = key.startsWith(u"Pls", Qt::CaseInsensitive) ? key.mid(3).toInt(&ok) : 0;
            if (ok && n >= 2 && n <= tabCount && !numbers.contains(n))
                numbers.append(n);
        }
        std::sort(numbers.begin(), numbers.end());
        for (const int n : std::as_const(numbers)) {
            const QString caption = value(numberedKey(u"Pls", n)).value_or(QString());
            if (isCaptionTaken(caption))
                continue;
            auto entries = loadTabFile(caption);
            if (!entries)
                continue;
            const int index = appendTab(caption);
            m_tabs[index].list->setEntries(std::move(*entries));
            m_tabs[index].topIndex = integerOr(value(numberedKey(u"TopIndex", n)), 0);
        }
    }
    const int active = integerOr(value(setting::Playlists::PlsActive.name), 0);
    // An active index out of range falls back to the first tab.
    setActiveIndex(active >= 0 && active < count() ? active : 0);
}

// Captions are cleaned, and invalid or repeated ones are dropped. When nothing is left, false is
// returned and the current tabs stay untouched.
bool PlaylistTabs::replaceTabs(QList<SavedTab> tabs, int active) {
    QList<SavedTab> kept;
    QStringList captions;
    for (SavedTab& tab : tabs) {
        tab.caption = cleanCaption(tab.caption);
        if (isValidCaption(tab.caption) && !captions.contains(tab.caption)) {
            captions.append(tab.caption);
            kept.append(std::move(tab));
        }
    }
    if (kept.isEmpty())
        return false;
    // Tab 0 is made active before the others go, so the active index never points at a removed
    // tab.
    setActiveIndex(0);
    while (count() > 1)
        removeTab(count() - 1);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const int index = i == 0 ? 0 : appendTab(kept[i].caption);
        m_tabs[index].caption = kept[i].caption;
        m_tabs[index].topIndex = kept[i].topIndex;
        m_tabs[index].list->setEntries(std::move(kept[i].entries));
    }
    // Tab 0 was changed in place without its own signal. The appended tabs were announced by
    // tabInserted.
    Q_EMIT captionChanged(0);
    setActiveIndex(active >= 0 && active < count() ? active : 0);
    writeCaptions();
    return true;
}

// When the exact file is missing, a file whose name cleans to this caption is taken instead. For
// caption "Rock", " Rock .qorp" is renamed to "Rock.qorp", or read where it is if the rename
// fails.
std::optional<QList<QString>> PlaylistTabs::loadTabFile(const QString& caption) const {
    if (auto entries = playlistfile::load(fileOf(caption)))
        return entries;
    // Earlier versions kept blanks at a caption's ends in its file name, which the settings
    // file trims away: that file is this tab's, and takes the name the tab has now.
    const QDir folder(ProgramFolder::current().playlistFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.qorp")}, QDir::Files)) {
        const QString base = name.chopped(5);
        if (base == caption || cleanCaption(base) != caption)
            continue;
        if (QFile::rename(folder.filePath(name), fileOf(caption)))
            return playlistfile::load(fileOf(caption));
        return playlistfile::load(folder.filePath(name));
    }
    return std::nullopt;
}

// Returns the captions whose lists could not be written. In a read-only program folder nothing is
// saved and the list comes back empty. The settings are saved even when lists are not kept, but
// the TopIndex keys are written only when they are.
QStringList PlaylistTabs::saveAtExit(int playingTab) {
    if (ProgramFolder::current().isReadOnly())
        return {};
    IniFile settings = config();
    const bool savePlaylists = settings.readBool(setting::Playlist::SavePlaylist, true);
    IniDocument document = settings.load();
    document.setValue(setting::Playlists::PlsActive, QString::number(m_active));
    document.setValue(setting::Playlists::PlsCur, QString::number(playingTab));
    QStringList failed;
    if (savePlaylists) {
        for (int i = 0; i < count(); ++i) {
            if (!saveTab(i))
                failed.append(m_tabs[i].caption);
            document.setValue(kSection, numberedKey(u"TopIndex", i + 1),
                              QString::number(m_tabs[i].topIndex));
        }
    }
    settings.save(document);
    return failed;
}

} // namespace qor
