// The network side of a stream: station headers and tags, buffering, and reconnecting.
#include "sound/gstsoundstream.h"
#include "sound/streamtags.h"

#include <gst/gst.h>
#include <optional>

namespace qor {

// Reads the station's HTTP reply. Its string headers become tag fields, the low 16 bits of the net
// flags are replaced by the protocol the headers show, and an icy-br header sets the bit rate. A
// reply with no status code leaves status at 0 and counts as success.
void GstSoundStream::handleHttpHeaders(const GstStructure* message) {
    guint status = 0;
    gst_structure_get_uint(message, "http-status-code", &status);
    const GValue* value = gst_structure_get_value(message, "response-headers");
    if (status >= 400 || !value || !GST_VALUE_HOLDS_STRUCTURE(value))
        return; // the source reports the failure itself
    streamtags::Headers headers;
    gst_structure_foreach(
        gst_value_get_structure(value),
        [](GQuark field, const GValue* fieldValue, gpointer data) -> gboolean {
            // Header values that are not strings are skipped; returning TRUE keeps the walk going
            // through every field.
            if (G_VALUE_HOLDS_STRING(fieldValue))
                static_cast<streamtags::Headers*>(data)->append(
                    {QByteArray(g_quark_to_string(field)),
                     QByteArray(g_value_get_string(fieldValue))});
            return TRUE;
        },
        &headers);
    for (const TagField& field : streamtags::fromHttpHeaders(headers))
        streamtags::setField(m_tagFields, field.type, field.name, field.value);
    // The mask keeps everything above the low 16 bits, which is where handleTags puts the format,
    // and writes the protocol below it.
    m_netStatus.flags = (m_netStatus.flags & ~0xFFFFu) | streamtags::protocolFlag(headers);
    // The header name is matched without regard to case, and if several icy-br headers come, the
    // last one wins. Its value is taken as it stands, unlike the tag rates, which are divided by
    // 1000.
    for (const auto& [name, headerValue] : headers)
        if (name.toLower() == "icy-br")
            m_headerBitRate = headerValue.toInt();
    if (m_headerBitRate > 0)
        m_netStatus.bitRate = m_headerBitRate;
    // Headers mean the connection answered, so the stream moves on to waiting for its buffer.
    if (m_openState == Connecting)
        setOpenState(Buffering);
}

void GstSoundStream::handleTags(GstMessage* message) {
    GstTagList* tags = nullptr;
    gst_message_parse_tag(message, &tags);
    const auto text = [tags](const char* tag) -> std::optional<QByteArray> {
        gchar* value = nullptr;
        if (!gst_tag_list_get_string(tags, tag, &value))
            return std::nullopt;
        QByteArray result(value);
        g_free(value);
        return result;
    };
    // The container format decides between Ogg and MPEG. The codec is only asked when no container
    // tag came, and it never turns an Ogg stream back into MPEG. Both branches keep the low 16
    // bits, which hold the protocol.
    if (const auto container = text(GST_TAG_CONTAINER_FORMAT)) {
        const bool ogg = container->contains("Ogg");
        m_netStatus.flags =
            (m_netStatus.flags & 0xFFFFu) | (ogg ? NetStatus::kOggVorbis : NetStatus::kMpeg);
    } else if (const auto codec = text(GST_TAG_AUDIO_CODEC)) {
        if (!(m_netStatus.flags & NetStatus::kOggVorbis) &&
            (codec->contains("MPEG") || codec->contains("MP3")))
            m_netStatus.flags = (m_netStatus.flags & 0xFFFFu) | NetStatus::kMpeg;
    }
    // The station's stated rate wins over what the parser measures as it goes.
    guint bitRate = 0;
    // Tag rates are in bits per second and are rounded to the nearest thousand: 127600 becomes
    // 128.
    if (m_headerBitRate == 0 && (gst_tag_list_get_uint(tags, GST_TAG_NOMINAL_BITRATE, &bitRate) ||
                                 gst_tag_list_get_uint(tags, GST_TAG_BITRATE, &bitRate)))
        m_netStatus.bitRate = int((bitRate + 500) / 1000);

    const bool ogg = m_netStatus.flags & NetStatus::kOggVorbis;
    const int type =
        ogg ? TagField::VorbisComment
            : ((m_netStatus.flags & NetStatus::kIcecast) ? TagField::Icecast : TagField::SHOUTcast);
    const auto artist = text(GST_TAG_ARTIST);
    const auto title = text(GST_TAG_TITLE);
    if (artist)
        streamtags::setField(m_tagFields, type, "artist", *artist);
    if (title)
        streamtags::setField(m_tagFields, type, "title", *title);
    // When an artist tag exists, or the stream is Ogg, artist and title are used as given.
    // Otherwise only a title came, and it is split into the two.
    if (ogg || artist) {
        if (artist)
            setText("ARTIST", m_artist, *artist);
        if (title)
            setText("TITLE", m_title, *title);
    } else if (title) {
        // A SHOUTcast/Icecast StreamTitle carries both.
        const auto split = streamtags::splitStreamTitle(*title);
        setText("ARTIST", m_artist, split.artist);
        setText("TITLE", m_title, split.title);
    }
    // The list that gst_message_parse_tag filled is owned here and must be released.
    gst_tag_list_unref(tags);
}

// Emits metadata only when the text changes, so a station that repeats the same tags signals
// nothing.
void GstSoundStream::setText(const QByteArray& name, QByteArray& current, const QByteArray& value) {
    if (value == current)
        return;
    current = value;
    Q_EMIT metadata(QString::fromLatin1(name), value);
}

void GstSoundStream::handleBuffering(int percent) {
    // Any share below 100 counts as buffering; only a full 100 lets the stream become ready.
    m_buffering = percent < 100;
    if (!m_buffering) {
        becomeReadyIfSettled();
        return;
    }
    if (m_openState == Ready) {
        // Starved while playing: hold playback until the buffer is full again, and reconnect
        // if it does not fill in time.
        if (m_started && !m_paused)
            gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
        m_watchdog.start();
        setOpenState(Buffering);
    } else if (m_openState == Connecting) {
        setOpenState(Buffering);
    }
}

void GstSoundStream::becomeReadyIfSettled() {
    // Ready needs both a finished preroll and a full buffer, and is reached only from Connecting
    // or Buffering. A buffering message that arrives while Ready or after failing changes nothing
    // here.
    if (!m_prerolled || m_buffering || (m_openState != Connecting && m_openState != Buffering))
        return;
    m_watchdog.stop();
    m_everReady = true;
    // A stream that recovers gets its full count of tries again for the next drop.
    m_reconnects = 0;
    {
        // After the first start, a starved buffer refills to the re-buffer share.
        std::lock_guard lock(m_queueMutex);
        // reBuffer is clamped and turned into a fraction: 95 gives 0.95, and 0 gives 0.01.
        if (m_queue)
            g_object_set(m_queue, "high-watermark", std::clamp(m_settings.reBuffer, 1, 100) / 100.0,
                         nullptr);
    }
    // A stream the user paused, or one not yet started, stays prerolled in PAUSED.
    if (m_started && !m_paused)
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    setOpenState(Ready);
}

void GstSoundStream::handleDrop(SoundError error) {
    if (m_openState == NetFailed)
        return; // the first error says why; what follows from it does not
    // A failing attempt posts several errors (why, then what followed from it). The first
    // closed it and set up the next; the others must not use up the tries left.
    if (m_reconnectTimer.isActive())
        return;
    // A station that was never ready fails at once rather than being retried.
    if (!m_everReady) {
        fail(error);
        return;
    }
    // While retrying, the error of the drop that began the retries is kept. A Ready stream records
    // the new cause.
    if (m_openState == Ready || m_error == SoundError::None)
        m_error = error;
    reconnect();
}

void GstSoundStream::reconnect() {
    // With reconnectTries at 3, the drop after the third attempt fails the stream. If no error was
    // ever recorded, FileBad is reported.
    if (m_reconnects >= m_settings.reconnectTries) {
        fail(m_error == SoundError::None ? SoundError::FileBad : m_error);
        return;
    }
    // Setting the pipeline to NULL closes the connection. Preroll, buffering and the analyser's
    // history are reset so that old samples are not shown.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    m_prerolled = false;
    m_buffering = false;
    m_analyser->clear();
    m_watchdog.stop();
    // The wait doubles each time: with 1000 ms, the attempts wait 1000, 2000 and 4000 ms.
    m_reconnectTimer.start(m_settings.reconnectDelayMs << m_reconnects);
    ++m_reconnects;
    setOpenState(Connecting);
}

// The watchdog starts before the state change so that an attempt that hangs is still caught. A
// refused change counts as one more failed attempt.
void GstSoundStream::connectAgain() {
    m_watchdog.start();
    if (gst_element_set_state(m_pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        reconnect();
}

} // namespace qor
