#include "sound/soundlibrary.h"

#include "sound/soundoutput.h"

#include <gst/gst.h>

namespace qor {

void SoundLibrary::initialiseGStreamer() {
    if (gst_is_initialized())
        return;
    // Station titles that are not valid UTF-8 are taken as Windows-1251, the usual 8-bit
    // encoding of the stations our users listen to.
    qputenv("GST_ICY_TAG_ENCODING", "WINDOWS-1251");
    gst_init(nullptr, nullptr);
    // Every MP3 decoder comes at the same rank, so the first by name (libav's integer decoder)
    // is taken; mpg123 decodes the same files in less than half its time.
    if (GstPluginFeature* mpg123 =
            gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec")) {
        gst_plugin_feature_set_rank(mpg123, GST_RANK_PRIMARY);
        gst_object_unref(mpg123);
    }
}

std::optional<QString> SoundLibrary::versionMismatch() {
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    return versionMismatch(int(major), int(minor));
}

std::optional<QString> SoundLibrary::versionMismatch(int major, int minor) {
    if (major > kMinimumMajor || (major == kMinimumMajor && minor >= kMinimumMinor))
        return std::nullopt;
    const auto asNumber = [](int major, int minor) { return major + minor / 100.0; };
    return QStringLiteral("API version %1 is newer than DLL version %2")
        .arg(asNumber(kMinimumMajor, kMinimumMinor), 3, 'f', 2)
        .arg(asNumber(major, minor), 3, 'f', 2);
}

bool SoundLibrary::fail(SoundError error) {
    m_error = error;
    return false;
}

bool SoundLibrary::setOutput(int type) {
    if (m_initialised)
        return fail(SoundError::Initialised);
    if (type < 0 || type >= output::kTypeCount)
        return fail(SoundError::InvalidParam);
    m_outputType = type;
    return true;
}

bool SoundLibrary::setDriver(int device) {
    if (m_initialised)
        return fail(SoundError::Initialised);
    m_device = std::max(device, 0);
    return true;
}

bool SoundLibrary::setMixer(int mixer) {
    if (m_initialised)
        return fail(SoundError::Initialised);
    m_mixer = mixer;
    return true;
}

QStringList SoundLibrary::driverNames() const {
    return output::deviceNames(m_outputType);
}

bool SoundLibrary::init(int mixRate, int /*maxChannels*/, int /*flags*/) {
    if (m_initialised)
        return fail(SoundError::Initialised);
    if (mixRate < 4000 || mixRate > 192000)
        return fail(SoundError::InvalidParam);
    // The output must open now, not when the first track plays.
    QString why;
    GstElement* sink = output::createSink(m_outputType, m_device, &why);
    if (!sink)
        return fail(SoundError::Init);
    gst_object_ref_sink(sink);
    const bool opened = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE &&
                        output::isRealOutput(sink);
    gst_element_set_state(sink, GST_STATE_NULL);
    gst_object_unref(sink);
    if (!opened)
        return fail(SoundError::Init);
    m_mixRate = mixRate;
    m_initialised = true;
    m_error = SoundError::None;
    return true;
}

void SoundLibrary::close() {
    m_initialised = false;
    // The output may change before the next init: its devices are asked for again.
    output::forgetDevices();
}

void SoundLibrary::setBufferProperties(int size, int preBuffer, int reBuffer) {
    m_stream.bufferSize = size;
    m_stream.preBuffer = preBuffer;
    m_stream.reBuffer = reBuffer;
}

std::unique_ptr<SoundStream> SoundLibrary::openStream(const QString& fileOrUrl) {
    if (!m_initialised) {
        fail(SoundError::Uninitialised);
        return nullptr;
    }
    StreamSettings settings = m_stream;
    settings.outputType = m_outputType;
    settings.device = m_device;
    settings.mixRate = m_mixRate;
    auto stream = GstSoundStream::open(fileOrUrl, settings);
    if (stream->openState() == SoundStream::Failed) {
        fail(stream->error());
        return nullptr;
    }
    return stream;
}

} // namespace qor
