/*
 * Fills the current track's record in place from a file's tags or a network stream's headers. From
 * that record it builds the texts that go to a TrackTextsView: the running string, the window
 * title, the tray hint and line, a balloon, an external display and the indicators. GetTagString
 * builds a list entry's or the current track's title in the same way, plain or in tray form.
 */
#include "playback/readtags.h"

#include "core/config.h"
#include "core/textcodec.h"
#include "playlist/entry.h"
#include "playlist/filetags.h"
#include "playlist/tracklist.h"

#include <QFileInfo>

namespace qor {

namespace {

QString fieldValue(const QByteArray& bytes) {
    return decodeTextFile(bytes).text;
}

// "samplerate=44100;channels=2;..." as an Icecast server announces its stream.
void readAudioInfo(QStringView info, CurrentTrackRecord& track) {
    const qsizetype rate = info.indexOf(u"samplerate=");
    if (rate >= 0) {
        // 11 is the length of "samplerate=": "samplerate=44100;channels=2" leaves "44100" for
        // formatSampleRate, and a value that is not a number leaves the rate unset.
        QStringView value = info.mid(rate + 11);
        value = value.left(value.indexOf(u';'));
        bool ok = false;
        const int hertz = value.toInt(&ok);
        if (ok)
            track.Samplerate = entry::formatSampleRate(hertz);
    }
    const qsizetype channels = info.indexOf(u"channels=");
    if (channels >= 0) {
        // Only the single character after "channels=" is read, and counts other than 1 and 2 leave
        // the channel mode unset.
        const QStringView count = info.mid(channels + 9, 1);
        if (count == u"2")
            track.ChannelMode = QStringLiteral("Stereo");
        else if (count == u"1")
            track.ChannelMode = QStringLiteral("Mono");
    }
}

void readStream(CurrentTrackRecord& track, TrackList* playlist, const StreamReport& stream) {
    track.Bitrate = QString::number(stream.status.bitRate);
    // Flags from kMpeg up to, but not including, kOggVorbis count as MP3, and any other value
    // shows as OGG.
    const bool mpeg =
        stream.status.flags >= NetStatus::kMpeg && stream.status.flags < NetStatus::kOggVorbis;
    track.Format = mpeg ? QStringLiteral("MP3") : QStringLiteral("OGG");
    for (const TagField& field : stream.fields) {
        if (field.name == "icy-name") {
            track.Artist = fieldValue(field.value).trimmed();
            // The station's name is kept apart so that GetTagString can tell later artists from
            // it.
            track.StationName = track.Artist;
            track.Title.clear();
        } else if (field.name == "ice-audio-info") {
            readAudioInfo(fieldValue(field.value), track);
        }
    }
    if (track.Artist.isEmpty() || !playlist)
        return;
    // The stream's line is rewritten with the station as artist, no title, time 00:00 and the
    // audio fields. Without a name, a list or a matching line, the list is left as it is.
    const qsizetype row = entry::prefixLookup(playlist->entries(), track.FileName);
    if (row < 0)
        return;
    const QString fileName = entry::GetTrackInfo(playlist->entry(row), u"filename");
    playlist->replace(row, QStringList{fileName, entry::fieldText(track.Artist), QString(),
                                       QStringLiteral("00:00"), track.Bitrate, track.Samplerate,
                                       track.ChannelMode}
                               .join(entry::kSeparator));
}

void readFile(CurrentTrackRecord& track, const QString& path) {
    if (!QFileInfo::exists(path))
        return;
    // extensionOf keeps the dot, which mid(1) drops, so ".flac" gives "flac".
    track.Format = entry::extensionOf(path).mid(1);
    const std::optional<FileTags> tags = readFileTags(path);
    if (!tags)
        return;
    track.Artist = tags->artist;
    track.Title = tags->title;
    track.Bitrate = tags->bit;
    track.Samplerate = tags->samp;
    track.ChannelMode = tags->chan;
}

QString joined(const QString& artist, const QString& title) {
    if (!artist.isEmpty() && !title.isEmpty())
        return artist + QStringLiteral(" - ") + title;
    return artist + title;
}

// "FORMAT[ :: bit kbps][ :: samp kHz][ :: chan]", what the tray shows after a title.
QString formatDetails(const CurrentTrackRecord& track) {
    // With format "mp3", bit rate "320", sample rate "44.1" and channel "Stereo", this gives "MP3
    // :: 320 kbps :: 44.1 kHz :: Stereo". An empty field is left out together with its separator.
    QString details = track.Format.toUpper();
    if (!track.Bitrate.isEmpty())
        details += QStringLiteral(" :: ") + track.Bitrate + QStringLiteral(" kbps");
    if (!track.Samplerate.isEmpty())
        details += QStringLiteral(" :: ") + track.Samplerate + QStringLiteral(" kHz");
    if (!track.ChannelMode.isEmpty())
        details += QStringLiteral(" :: ") + track.ChannelMode;
    return details;
}

// A file's time in front of the tray texts; streams have none.
QString timePrefix(const CurrentTrackRecord& track) {
    return track.NetStream ? QString() : track.Time + QStringLiteral(" :: ");
}

QString trayForm(const CurrentTrackRecord& track, const QString& text) {
    // For a file this gives ".:: 03:45 :: Artist - Title :: MP3 :: 320 kbps ::.", and a stream has
    // no time part.
    return QStringLiteral(".:: ") + timePrefix(track) + text + QStringLiteral(" :: ") +
           formatDetails(track) + QStringLiteral(" ::.");
}

} // namespace

QString GetTagString(const CurrentTrackRecord& track, QStringView entryLine, bool current,
                     bool netStream, bool forTray) {
    // The texts come from the current track's record, or else from the entry line's own tags; the
    // tray form's time and details always come from the record.
    const QString artist = current ? track.Artist : entry::GetTrackInfo(entryLine, u"artist");
    const QString title = current ? track.Title : entry::GetTrackInfo(entryLine, u"title");
    QString text;
    if (!artist.isEmpty() || !title.isEmpty()) {
        text = joined(artist, title);
        // Once a current stream's artist differs from its station name, the station is added in
        // parentheses; while the two match, the name is not shown twice.
        if (current && netStream && artist != track.StationName)
            text += QStringLiteral(" (") + track.StationName + u')';
    } else if (!current || !netStream) {
        text =
            entry::GetFileNameWOExt(entry::fileNameOf(entry::GetTrackInfo(entryLine, u"filename")));
    } else {
        text = entry::GetTrackInfo(entryLine, u"artist");
    }
    return forTray ? trayForm(track, text) : text;
}

QString displayText(const CurrentTrackRecord& track, const QString& runningString, bool withTime) {
    // For example "Artist - Title 03:45 MP3 320kbps 44.1kHz Stereo": single spaces, units joined
    // to their numbers, and the time only when withTime is set.
    QString text = runningString + u' ';
    if (withTime)
        text += track.Time + u' ';
    text += track.Format.toUpper();
    if (!track.Bitrate.isEmpty())
        text += u' ' + track.Bitrate + QStringLiteral("kbps");
    if (!track.Samplerate.isEmpty())
        text += u' ' + track.Samplerate + QStringLiteral("kHz");
    if (!track.ChannelMode.isEmpty())
        text += u' ' + track.ChannelMode;
    return text;
}

void ReadTags(PlayerState& state, const QString& path, TrackList* playlist, TrackTextsView& view,
              const StreamReport& stream) {
    CurrentTrackRecord& track = state.CurrentTrack;
    // The artist, title, bit rate, channel and sample rate are cleared first, so a value the
    // reader cannot find stays empty instead of keeping the last track's.
    track.Artist.clear();
    track.Title.clear();
    track.Bitrate.clear();
    track.ChannelMode.clear();
    track.Samplerate.clear();
    track.Time = entry::GetTrackInfo(track.PLString, u"time");
    if (track.NetStream)
        readStream(track, playlist, stream);
    else
        readFile(track, path);

    const QString& time = track.Time;
    const QString withTime = QStringLiteral(" [") + time + u']';
    QString runningString;
    QString applicationTitle;
    if (!track.Artist.isEmpty() || !track.Title.isEmpty()) {
        runningString = joined(track.Artist, track.Title);
        // Files get " [time]" in the window title, for example "Artist - Title [03:45]"; streams
        // have no length to show.
        applicationTitle = track.NetStream ? runningString : runningString + withTime;
    } else if (track.NetStream) {
        track.Artist = path;
        runningString = applicationTitle = path;
    } else {
        // OGG and MIDI files always end here: their files are not read.
        track.Artist = entry::GetFileNameWOExt(entry::fileNameOf(path));
        runningString = track.Artist;
        applicationTitle = track.Artist + withTime;
    }
    view.setRunningString(runningString);
    view.setApplicationTitle(applicationTitle);
    // The tray hint takes the title before the taskbar's scrolling separator is added below.
    view.setTrayHint(applicationTitle);

    view.setTrayLine(trayForm(track, runningString));
    view.showTrayBalloon(runningString, timePrefix(track) + formatDetails(track));

    const IniFile settings = config();
    // The external display gets text only when a port is configured, with the time only for files.
    if (!settings.readString(setting::QORX::Port, QString()).isEmpty())
        view.sendToDisplay(displayText(track, runningString, !track.NetStream));

    const bool scrollTaskbar = settings.readBool(setting::RunString::Taskbar, false);
    if (scrollTaskbar)
        view.setApplicationTitle(applicationTitle + QStringLiteral(" *** "));
    view.setTaskbarScrolling(scrollTaskbar);
    const QString extension = entry::extensionOf(path).toLower();
    view.showIndicators(track, track.NetStream || (extension != u".ogg" && extension != u".mid"));
}

} // namespace qor
