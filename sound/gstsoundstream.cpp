/*
 * Plays a local file or an HTTP(S) stream through a GStreamer playbin whose audio sink is a custom
 * bin. The bin converts, pans, resamples to stereo float at the mix rate, feeds the analyser
 * through a probe, then converts again for the device. GStreamer's messages are handed over to the
 * stream's thread and drive its open state, which starts at Opening, moves to Ready once
 * prerolled, or ends in Failed or NetFailed. Network streams also run a connect watchdog and a
 * reconnect timer. Position and clock queries are cached briefly so frequent polling stays cheap.
 */
#include "sound/gstsoundstream.h"

#include "sound/soundoutput.h"
#include "sound/streamtags.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gst/gst.h>

namespace qor {

namespace {

// These two bits are OR'ed into playbin's "flags" property in build.
constexpr int kFlagAudio = 0x2;
constexpr int kFlagSoftVolume = 0x10;
// fluidsynth plays General MIDI quietly; this brings it near other files' loudness.
constexpr double kMidiGain = 1.0;

// Three sound-font paths are tried in order under the generic data locations, and the first one
// found wins. When none is found the result is empty.
QString findSoundFont() {
    for (const char* name :
         {"sounds/sf2/TimGM6mb.sf2", "sounds/sf2/default-GM.sf2", "sounds/sf3/default-GM.sf3"}) {
        const QString path =
            QStandardPaths::locate(QStandardPaths::GenericDataLocation, QLatin1StringView(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// Any error from inside the sink bin is Init, whatever its domain. Resource and stream codes not
// listed, and errors of every other domain except a missing plugin, become FileBad. For example,
// GST_RESOURCE_ERROR_NOT_FOUND gives FileNotFound.
SoundError errorFor(const GError* error, bool fromOutput) {
    if (fromOutput)
        return SoundError::Init;
    if (error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return SoundError::FileNotFound;
        case GST_RESOURCE_ERROR_NO_SPACE_LEFT:
            return SoundError::Memory;
        case GST_RESOURCE_ERROR_OPEN_WRITE:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        case GST_RESOURCE_ERROR_BUSY:
            return SoundError::Init;
        default:
            return SoundError::FileBad;
        }
    }
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE:
            return SoundError::FileFormat;
        case GST_STREAM_ERROR_CODEC_NOT_FOUND:
            return SoundError::MediaPlayer;
        default:
            return SoundError::FileBad;
        }
    }
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return SoundError::MediaPlayer;
    return SoundError::FileBad;
}

// What the output probe needs: the analyser, kept alive by the probe as long as it lives, and
// the rate the caps filter before the probe fixes.
struct OutputTap {
    std::shared_ptr<SoundAnalyser> analyser;
    int rate;
};

// Copies what goes to the output into the analyser, with the running time it will play at.
GstPadProbeReturn onOutputData(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    // data is the OutputTap created in build, freed by the probe's destroy callback.
    const auto& tap = *static_cast<const OutputTap*>(data);
    // A flush stop, as after a flushing seek, empties the analyser so samples from before the seek
    // are not shown. A flush start passes untouched.
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_FLUSH) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP)
            tap.analyser->clear();
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    // The segment is needed to turn the buffer's timestamp into running time. The sticky event
    // comes with a reference that is released below, and until a segment arrives buffers are
    // skipped.
    GstEvent* segmentEvent = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    if (!segmentEvent)
        return GST_PAD_PROBE_OK;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(segmentEvent, &segment);
    const guint64 runningTime =
        GST_BUFFER_PTS_IS_VALID(buffer)
            ? gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer))
            : GST_CLOCK_TIME_NONE;
    gst_event_unref(segmentEvent);
    GstMapInfo map;
    // Buffers without a timestamp are skipped. The frame count relies on the caps filter's
    // interleaved stereo F32: 4096 bytes give 4096 / 8 = 512 frames.
    if (runningTime != GST_CLOCK_TIME_NONE && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        tap.analyser->push(std::int64_t(runningTime), reinterpret_cast<const float*>(map.data),
                           int(map.size / (2 * sizeof(float))), tap.rate);
        gst_buffer_unmap(buffer, &map);
    }
    return GST_PAD_PROBE_OK;
}

void setUpMidi(GstElement* synthesizer) {
    // Being static, the sound font is looked up once, when the first fluiddec is set up, and
    // reused for every later stream.
    static const QByteArray soundFont = QFile::encodeName(findSoundFont());
    if (!soundFont.isEmpty())
        g_object_set(synthesizer, "soundfont", soundFont.constData(), nullptr);
    g_object_set(synthesizer, "synth-gain", kMidiGain, nullptr);
}

// Only sources that have a "proxy" property are touched. Those always get the user agent and
// iradio mode, and the proxy only when the settings give one.
void onSourceSetup(GstElement*, GstElement* source, gpointer data) {
    const auto* settings = static_cast<const StreamSettings*>(data);
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(source), "proxy"))
        return;
    g_object_set(source, "user-agent", "QOR Player", "iradio-mode", TRUE, nullptr);
    if (settings->proxy.isEmpty())
        return;
    // The login goes in its own properties: souphttpsrc mangles one inside the address.
    const auto proxy = streamtags::parseProxy(settings->proxy);
    g_object_set(source, "proxy", ("http://" + proxy.address).constData(), nullptr);
    if (!proxy.user.isEmpty())
        g_object_set(source, "proxy-id", proxy.user.constData(), "proxy-pw",
                     proxy.password.constData(), nullptr);
}

} // namespace

// GStreamer's calls into a stream: element set-up, on whichever thread builds the pipeline,
// and bus messages, posted on GStreamer's threads and handled on the stream's (the UI) thread.
struct GstSoundStreamBus {
    // For queue2 the byte size is at least 1 and the watermark is the pre-buffer share clamped to
    // 1..100. For example, preBuffer 25 gives 0.25, and 0 gives 0.01. A later queue2 replaces the
    // one held, whose reference is released first, all under m_queueMutex.
    static void elementSetup(GstElement*, GstElement* element, gpointer data) {
        auto* stream = static_cast<GstSoundStream*>(data);
        GstElementFactory* factory = gst_element_get_factory(element);
        const gchar* name = factory ? GST_OBJECT_NAME(factory) : "";
        if (g_str_equal(name, "fluiddec")) {
            setUpMidi(element);
        } else if (g_str_equal(name, "queue2")) {
            // Playback starts once the pre-buffer share of the buffer is filled.
            const StreamSettings& settings = stream->m_settings;
            g_object_set(element, "max-size-bytes", guint(std::max(settings.bufferSize, 1)),
                         "high-watermark", std::clamp(settings.preBuffer, 1, 100) / 100.0, nullptr);
            std::lock_guard lock(stream->m_queueMutex);
            if (stream->m_queue)
                gst_object_unref(stream->m_queue);
            stream->m_queue = GST_ELEMENT(gst_object_ref(element));
        }
    }

    // This runs on whichever thread posted the message. The copy captured by the queued call
    // releases the message once handleMessage has run on the stream's thread. Returning DROP keeps
    // the bus from queueing it a second time.
    static GstBusSyncReply post(GstBus*, GstMessage* message, gpointer data) {
        auto* stream = static_cast<GstSoundStream*>(data);
        // A handler that drops a message owns it. Each message holds its sender, so one not
        // let go keeps the whole pipeline, and a station's HTTP session thread and sockets.
        std::shared_ptr<GstMessage> held(message, gst_message_unref);
        QMetaObject::invokeMethod(
            stream, [stream, held] { stream->handleMessage(held.get()); }, Qt::QueuedConnection);
        return GST_BUS_DROP;
    }
};

// A stream is returned even when opening failed, so callers read its open state rather than
// testing for null.
std::unique_ptr<GstSoundStream> GstSoundStream::open(const QString& fileOrUrl,
                                                     const StreamSettings& settings) {
    return std::unique_ptr<GstSoundStream>(new GstSoundStream(fileOrUrl, settings));
}

GstSoundStream::GstSoundStream(const QString& fileOrUrl, const StreamSettings& settings)
    : m_settings(settings)
    , m_net(fileOrUrl.startsWith(QLatin1StringView("http://"), Qt::CaseInsensitive) ||
            fileOrUrl.startsWith(QLatin1StringView("https://"), Qt::CaseInsensitive))
    , m_spectrumActive(settings.spectrumActive) {
    if (!m_net && !QFileInfo(fileOrUrl).isFile()) {
        fail(SoundError::FileNotFound);
        return;
    }
    if (!build(fileOrUrl))
        return;
    // Only network streams get the watchdog. If it times out, a stream that was ready before
    // reconnects, while one that never was fails with FileBad.
    if (m_net) {
        m_openState = Connecting;
        m_netStatus.flags = NetStatus::kHttp;
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(m_settings.connectTimeoutMs);
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            if (m_everReady)
                reconnect();
            else
                fail(SoundError::FileBad);
        });
        m_reconnectTimer.setSingleShot(true);
        connect(&m_reconnectTimer, &QTimer::timeout, this, &GstSoundStream::connectAgain);
        m_watchdog.start();
    }
    // PAUSED makes the pipeline preroll. Its ASYNC_DONE later turns the open state to Ready.
    if (gst_element_set_state(m_pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        // The element that failed posts why, perhaps only after this; until then, and if it
        // never does, the open failed for want of anything better to say.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A failure reported in the meantime already holds a better code, which is left
                // alone.
                if (m_openState == Failed || m_openState == NetFailed)
                    return;
                m_errorIsGeneric = true;
                fail(SoundError::FileBad);
            },
            Qt::QueuedConnection);
    }
}

bool GstSoundStream::build(const QString& fileOrUrl) {
    m_pipeline = gst_element_factory_make("playbin", nullptr);
    if (!m_pipeline) {
        fail(SoundError::MediaPlayer);
        return false;
    }
    // This takes ownership of the floating reference, which the destructor's unref releases.
    gst_object_ref_sink(m_pipeline);
    g_object_set(m_pipeline, "flags", kFlagAudio | kFlagSoftVolume, "buffer-size",
                 std::max(m_settings.bufferSize, 1), nullptr);
    if (m_net) {
        g_object_set(m_pipeline, "uri", fileOrUrl.toUtf8().constData(), nullptr);
    } else {
        // A local path is turned into a file URI using the file-system encoding. A URL is passed
        // as UTF-8 as it stands.
        gchar* uri = gst_filename_to_uri(QFile::encodeName(fileOrUrl).constData(), nullptr);
        g_object_set(m_pipeline, "uri", uri, nullptr);
        g_free(uri);
    }

    QString why;
    GstElement* output = output::createSink(m_settings.outputType, m_settings.device, &why);
    if (!output) {
        fail(SoundError::Init);
        return false;
    }
    // Pan, then the mixing rate as 32-bit float stereo, which is what the analyser reads.
    m_sinkBin = gst_bin_new("qor-output");
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    m_panorama = gst_element_factory_make("audiopanorama", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* format = gst_element_factory_make("capsfilter", nullptr);
    GstElement* convertForOutput = gst_element_factory_make("audioconvert", nullptr);
    // Method 1 is the simple method.
    g_object_set(m_panorama, "method", 1, nullptr); // simple: the default method clips
    // Fixing stereo F32 interleaved at the mix rate here is what lets the probe read plain float
    // pairs. The second audioconvert then adapts them for the device.
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "layout",
                                        G_TYPE_STRING, "interleaved", "channels", G_TYPE_INT, 2,
                                        "rate", G_TYPE_INT, m_settings.mixRate, nullptr);
    g_object_set(format, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(m_sinkBin), convert, m_panorama, resample, format, convertForOutput,
                     output, nullptr);
    m_output = output;
    if (!gst_element_link_many(convert, m_panorama, resample, format, convertForOutput, output,
                               nullptr)) {
        fail(SoundError::Init);
        return false;
    }
    // The ghost pad gives the bin convert's input as its own, so playbin can link the bin as its
    // audio sink.
    GstPad* input = gst_element_get_static_pad(convert, "sink");
    gst_element_add_pad(m_sinkBin, gst_ghost_pad_new("sink", input));
    gst_object_unref(input);
    GstPad* analysed = gst_element_get_static_pad(format, "src");
    // The probe sits after resampling and before the output conversion. Its tap holds its own
    // reference to the analyser and the mix rate, and is deleted when the probe goes.
    gst_pad_add_probe(analysed,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      onOutputData, new OutputTap{m_analyser, m_settings.mixRate},
                      [](gpointer data) { delete static_cast<OutputTap*>(data); });
    gst_object_unref(analysed);
    g_object_set(m_pipeline, "audio-sink", m_sinkBin, nullptr);

    g_signal_connect(m_pipeline, "element-setup", G_CALLBACK(GstSoundStreamBus::elementSetup),
                     this);
    g_signal_connect(m_pipeline, "source-setup", G_CALLBACK(onSourceSetup), &m_settings);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, GstSoundStreamBus::post, this, nullptr);
    gst_object_unref(bus);
    return true;
}

// Teardown order matters. Stopping first, then removing the sync handler, then dropping the
// pipeline and the held queue2 means no callback can reach a half-destroyed stream.
GstSoundStream::~GstSoundStream() {
    if (!m_pipeline)
        return;
    // In NULL no streaming thread is left to post messages, so the handler can go.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
    if (m_queue)
        gst_object_unref(m_queue);
}

void GstSoundStream::handleMessage(GstMessage* message) {
    // Between a failed attempt and the next the pipeline stands stopped: whatever arrives now
    // was posted by the attempt that failed, and must not make it look ready.
    if (m_reconnectTimer.isActive())
        return;
    // Every message type not handled below is ignored.
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        // An error counts as coming from the output when its sender sits inside the sink bin.
        const bool fromOutput = m_sinkBin && gst_object_has_as_ancestor(GST_MESSAGE_SRC(message),
                                                                        GST_OBJECT(m_sinkBin));
        const SoundError code = errorFor(error, fromOutput);
        // Elements may post "Internal data stream error" and the like before the error that
        // says why; which comes first depends on the threads' timing. A specific error replaces
        // a generic one, except typefind's, which only follows when a source gives no data.
        const bool generic =
            (error->domain == GST_STREAM_ERROR && error->code == GST_STREAM_ERROR_FAILED) ||
            (error->domain == GST_CORE_ERROR && error->code != GST_CORE_ERROR_MISSING_PLUGIN);
        g_error_free(error);
        GstElementFactory* factory =
            GST_IS_ELEMENT(GST_MESSAGE_SRC(message))
                ? gst_element_get_factory(GST_ELEMENT(GST_MESSAGE_SRC(message)))
                : nullptr;
        const bool fromTypefind = factory && g_str_equal(GST_OBJECT_NAME(factory), "typefind");
        // Once failed, the state no longer changes. The only thing allowed is for a specific error
        // not sent by typefind to replace a generic code.
        if (m_openState == Failed || m_openState == NetFailed) {
            if (m_errorIsGeneric && !generic && !fromTypefind) {
                m_error = code;
                m_errorIsGeneric = false;
            }
            break;
        }
        // Remembering whether this error was generic lets a later, specific one replace it.
        m_errorIsGeneric = generic;
        // Errors from a network source go through handleDrop, which may reconnect. Errors from the
        // output, and any error of a file, fail at once.
        if (m_net && !fromOutput)
            handleDrop(code);
        else
            fail(code);
        break;
    }
    case GST_MESSAGE_EOS:
        if (m_net) {
            handleDrop(SoundError::FileBad); // a live stream has no end: its source went away
            break;
        }
        // Marking the end makes timeMs report the full length and isPlaying report false.
        m_ended = true;
        Q_EMIT endOfStream();
        break;
    // Only the pipeline's own ASYNC_DONE is used, the one ending a state change or a seek. It
    // clears the pending seek target so timeMs queries the pipeline again.
    case GST_MESSAGE_ASYNC_DONE:
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(m_pipeline))
            break;
        m_prerolled = true;
        m_seekTargetMs = -1;
        forgetReadings();
        if (m_net)
            becomeReadyIfSettled();
        else if (m_openState == Opening)
            setOpenState(Ready);
        break;
    case GST_MESSAGE_BUFFERING:
        if (m_net) {
            int percent = 0;
            gst_message_parse_buffering(message, &percent);
            handleBuffering(percent);
        }
        break;
    case GST_MESSAGE_TAG:
        if (m_net)
            handleTags(message);
        break;
    case GST_MESSAGE_ELEMENT:
        if (m_net && gst_message_has_name(message, "http-headers"))
            handleHttpHeaders(gst_message_get_structure(message));
        break;
    default:
        break;
    }
}

// The signal fires only on a real change.
void GstSoundStream::setOpenState(int state) {
    if (state == m_openState)
        return;
    m_openState = state;
    Q_EMIT openStateChanged(state);
}

// The first failure wins, and later calls are ignored. Only a network pipeline is set to NULL
// here, which ends its connection, while a file's pipeline is left as it is.
void GstSoundStream::fail(SoundError error) {
    if (m_openState == Failed || m_openState == NetFailed)
        return;
    m_watchdog.stop();
    m_reconnectTimer.stop();
    m_error = error;
    if (m_net && m_pipeline)
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
    setOpenState(m_net ? NetFailed : Failed);
}

bool GstSoundStream::play() {
    if (!m_pipeline || m_openState == Failed || m_openState == NetFailed) {
        m_error = SoundError::Play;
        return false;
    }
    // Before a network stream is ready, play only records that it was asked.
    if (m_net && m_openState != Ready) {
        // It starts once the buffer is full.
        m_started = true;
        m_paused = false;
        return true;
    }
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        m_error = SoundError::Play;
        return false;
    }
    m_started = true;
    m_paused = false;
    m_ended = false;
    forgetReadings();
    return true;
}

void GstSoundStream::stop() {
    if (!m_pipeline)
        return;
    // READY drops the position. The analyser and the cached readings are cleared so nothing stale
    // is shown.
    gst_element_set_state(m_pipeline, GST_STATE_READY);
    m_started = false;
    m_paused = false;
    m_ended = false;
    m_analyser->clear();
    forgetReadings();
}

bool GstSoundStream::isPlaying() const {
    return m_started && !m_ended && m_openState != Failed && m_openState != NetFailed;
}

void GstSoundStream::setPaused(bool paused) {
    // Nothing happens before play, or when the state asked for is already set.
    if (!m_started || paused == m_paused)
        return;
    m_paused = paused;
    forgetReadings();
    // A stream that is still filling its buffer starts by itself once it is full.
    if (paused || !m_net || m_openState == Ready)
        gst_element_set_state(m_pipeline, paused ? GST_STATE_PAUSED : GST_STATE_PLAYING);
}

void GstSoundStream::setMute(bool mute) {
    m_mute = mute;
    if (m_pipeline)
        g_object_set(m_pipeline, "mute", gboolean(mute), nullptr);
}

// The volume is clamped to 0..255 and mapped to playbin's 0.0..1.0: 128 gives about 0.502.
void GstSoundStream::setVolume(int volume) {
    m_volume = std::clamp(volume, 0, 255);
    if (m_pipeline)
        g_object_set(m_pipeline, "volume", m_volume / 255.0, nullptr);
}

void GstSoundStream::setPan(int pan) {
    if (!m_panorama)
        return;
    // 128 is the centre. 255 gives 1.0, and 0 gives −1.008, clamped to −1.0. kStereoPan gives the
    // centre too.
    const float position = pan == kStereoPan ? 0.0f : std::clamp((pan - 128) / 127.0f, -1.0f, 1.0f);
    g_object_set(m_panorama, "panorama", position, nullptr);
}

// When the duration is unknown, as for many live streams, the result is 0.
int GstSoundStream::lengthMs() const {
    gint64 duration = 0;
    if (!m_pipeline || !gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration) ||
        duration < 0)
        return 0;
    return int(duration / GST_MSECOND);
}

// The readings are mutable caches, so const queries may clear or refill them.
void GstSoundStream::forgetReadings() const {
    m_clockReading.at = -1;
    m_positionReading.at = -1;
}

// Sources are tried in order. An ended stream gives its length. A seek under 3 s old gives its
// target. A reading under kReadingHoldsUs old is reused. Otherwise the output, then the pipeline,
// is asked.
int GstSoundStream::timeMs() const {
    if (m_ended)
        return lengthMs();
    constexpr qint64 kSeekSettles = 3000; // a seek that never reports back is given up on
    if (m_seekTargetMs >= 0 && m_seekClock.isValid() && m_seekClock.elapsed() < kSeekSettles)
        return m_seekTargetMs;
    const gint64 now = g_get_monotonic_time();
    if (m_positionReading.at >= 0 && now - m_positionReading.at < kReadingHoldsUs)
        return int(m_positionReading.value);
    // The output answers for the whole pipeline (the pipeline asks it too, by way of every
    // bin between them).
    gint64 position = 0;
    const bool answered =
        m_pipeline &&
        ((m_output && gst_element_query_position(m_output, GST_FORMAT_TIME, &position)) ||
         gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position));
    if (!answered || position < 0)
        return 0;
    // The reading's time is in microseconds from the monotonic clock, and its value is in
    // milliseconds.
    m_positionReading = {now, position / GST_MSECOND};
    return int(position / GST_MSECOND);
}

// Network streams refuse seeking. Negative targets seek to 0, and the flush empties the analyser
// through the probe.
bool GstSoundStream::setTimeMs(int ms) {
    if (!m_pipeline || m_net)
        return false;
    m_ended = false;
    if (!gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME,
                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 gint64(std::max(ms, 0)) * GST_MSECOND))
        return false;
    m_seekTargetMs = std::max(ms, 0);
    m_seekClock.start();
    forgetReadings();
    return true;
}

// The result is running time minus latency, cached for kReadingHoldsUs. It is −1 when there is no
// pipeline or clock yet.
std::int64_t GstSoundStream::runningTimeNow() const {
    if (!m_pipeline)
        return -1;
    const gint64 asked = g_get_monotonic_time();
    if (m_clockReading.at >= 0 && asked - m_clockReading.at < kReadingHoldsUs)
        return m_clockReading.value;
    GstClock* clock = gst_element_get_clock(m_pipeline);
    if (!clock)
        return -1;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    // A sample plays when the running time reaches its own plus the pipeline's latency.
    const GstClockTime latency = gst_pipeline_get_latency(GST_PIPELINE(m_pipeline));
    // Clock 10.5 s, base time 10.0 s and latency 0.2 s give 0.3 s. The analyser matches this
    // against the running times the probe stamped on the samples.
    m_clockReading = {asked, std::int64_t(now - gst_element_get_base_time(m_pipeline)) -
                                 std::int64_t(latency == GST_CLOCK_TIME_NONE ? 0 : latency)};
    return m_clockReading.value;
}

SoundAnalyser::Levels GstSoundStream::currentLevels() const {
    // Levels are empty until playback starts and while it is paused.
    if (!m_started || m_paused)
        return {};
    return m_analyser->levels(runningTimeNow());
}

SoundAnalyser::Spectrum GstSoundStream::spectrum() const {
    // The spectrum is also empty when it was not turned on in the settings the stream was opened
    // with.
    if (!m_spectrumActive || !m_started || m_paused)
        return {};
    return m_analyser->spectrum(runningTimeNow());
}

} // namespace qor
