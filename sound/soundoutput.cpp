/*
 * Turns an output type and a device number into a GStreamer sink element. devicesOf asks a device
 * monitor for the audio sinks of one API. cachedDevice keeps those lists per type behind a mutex
 * until forgetDevices drops them. createSink takes a listed device, or falls back to the type's
 * sink factory, unless QOR_AUDIO_SINK overrides everything. deviceNames builds its list with the
 * same devicesOf but asks the monitor afresh, and isRealOutput checks a built autoaudiosink for a
 * fakesink child.
 */
#include "sound/soundoutput.h"

#include <gst/gst.h>
#include <mutex>
#include <utility>

namespace qor::output {

namespace {

// Null here, for Automatic and for any unknown type, makes devicesOf report no devices, so only
// "Default" is offered.
const char* apiOf(int type) {
    switch (type) {
    case PulseAudio:
        return "pulse";
    case Alsa:
        return "alsa";
    default:
        return nullptr;
    }
}

// Every type other than PulseAudio and Alsa, Automatic included, gets autoaudiosink, which picks a
// sink by itself.
const char* factoryOf(int type) {
    switch (type) {
    case PulseAudio:
        return "pulsesink";
    case Alsa:
        return "alsasink";
    default:
        return "autoaudiosink";
    }
}

// The audio sinks the system reports for one API, in the monitor's order.
GList* devicesOf(int type) {
    const char* api = apiOf(type);
    if (!api)
        return nullptr;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
    GList* all = gst_device_monitor_get_devices(monitor);
    gst_object_unref(monitor);
    GList* matching = nullptr;
    // Each kept device takes its own reference, so it outlives the monitor's list, which is freed
    // with its references at the end.
    for (GList* item = all; item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        // The properties are a copy that may be null; they are freed below once the API and
        // default flag are read.
        GstStructure* properties = gst_device_get_properties(device);
        const gchar* deviceApi =
            properties ? gst_structure_get_string(properties, "device.api") : nullptr;
        gboolean isDefault = FALSE;
        if (properties)
            gst_structure_get_boolean(properties, "is-default", &isDefault);
        // The system's default device comes first, so that device 1 is what the desktop plays
        // to, as on the system the settings come from.
        if (deviceApi && g_str_equal(deviceApi, api))
            matching = isDefault ? g_list_prepend(matching, gst_object_ref(device))
                                 : g_list_append(matching, gst_object_ref(device));
        if (properties)
            gst_structure_free(properties);
    }
    g_list_free_full(all, gst_object_unref);
    return matching;
}

// Asking the system for its devices takes a while: streams take them from here, asked once
// until the output settings change.
struct DeviceCache {
    std::mutex mutex;
    std::array<GList*, kTypeCount> devices{};
    // Tells "asked, found none" (a null list) apart from "not asked yet", so an empty result is
    // not asked for again on every call.
    std::array<bool, kTypeCount> known{};
};

DeviceCache& deviceCache() {
    static DeviceCache cache;
    return cache;
}

GstDevice* cachedDevice(int type, int device) {
    DeviceCache& cache = deviceCache();
    const std::lock_guard lock(cache.mutex);
    if (type < 0 || type >= kTypeCount)
        return nullptr;
    if (!cache.known[std::size_t(type)]) {
        cache.devices[std::size_t(type)] = devicesOf(type);
        cache.known[std::size_t(type)] = true;
    }
    // Device numbers are 1-based: device 2 gives index 1, the second listed device. A number past
    // the list's end finds nothing and returns null.
    GList* chosen = g_list_nth(cache.devices[std::size_t(type)], guint(device - 1));
    // The returned device carries an extra reference, which the caller must unref.
    return chosen ? GST_DEVICE(gst_object_ref(chosen->data)) : nullptr;
}

} // namespace

void forgetDevices() {
    DeviceCache& cache = deviceCache();
    const std::lock_guard lock(cache.mutex);
    for (std::size_t type = 0; type < cache.devices.size(); ++type) {
        // The slot is left null and marked unknown, so the next cachedDevice call asks the monitor
        // again instead of using a freed list.
        g_list_free_full(std::exchange(cache.devices[type], nullptr), gst_object_unref);
        cache.known[type] = false;
    }
}

QStringList deviceNames(int type) {
    // Entry 0 is device number 0, the system's default, so each later name's index matches the
    // device number createSink takes.
    QStringList names = {QStringLiteral("Default")};
    if (type == Automatic)
        return names;
    GList* devices = devicesOf(type);
    for (GList* item = devices; item; item = item->next) {
        gchar* name = gst_device_get_display_name(GST_DEVICE(item->data));
        names.append(QString::fromUtf8(name));
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    return names;
}

GstElement* createSink(int type, int device, QString* failure) {
    const QByteArray override = qgetenv("QOR_AUDIO_SINK");
    // Any non-empty value bypasses type and device entirely. The description is parsed as a bin
    // with its unlinked pads ghosted.
    if (!override.isEmpty()) {
        GError* error = nullptr;
        GstElement* bin = gst_parse_bin_from_description(override.constData(), TRUE, &error);
        if (!bin) {
            *failure = QString::fromUtf8(error ? error->message : "bad QOR_AUDIO_SINK");
            g_clear_error(&error);
        }
        return bin;
    }
    // Device 0 is the system's default; the others are the monitor's devices in order.
    GstElement* sink = nullptr;
    // Device 0, Automatic (which has no list) and numbers past the list's end all leave sink null
    // here and fall to the type's factory sink, the default.
    if (device > 0) {
        if (GstDevice* chosen = cachedDevice(type, device)) {
            sink = gst_device_create_element(chosen, nullptr);
            gst_object_unref(chosen);
        }
    }
    // Also reached when the device exists but cannot create an element.
    if (!sink)
        sink = gst_element_factory_make(factoryOf(type), nullptr);
    if (!sink)
        *failure = QStringLiteral("no %1 element").arg(QLatin1StringView(factoryOf(type)));
    return sink;
}

bool isRealOutput(GstElement* sink) {
    GstElementFactory* factory = gst_element_get_factory(sink);
    // Any sink not made by the autoaudiosink factory counts as real without looking inside.
    if (!factory || !g_str_equal(GST_OBJECT_NAME(factory), "autoaudiosink"))
        return true;
    // autoaudiosink holds the sink it picked; a fakesink means it found none.
    bool real = true;
    GstIterator* children = gst_bin_iterate_elements(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    // Only the bin's direct children are visited. A resync or error ends the loop, and the result
    // stands on what was seen so far. Before autoaudiosink has a child, nothing is found and the
    // result is true.
    while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        GstElementFactory* childFactory =
            gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
        if (childFactory && g_str_equal(GST_OBJECT_NAME(childFactory), "fakesink"))
            real = false;
        // Resetting releases the child's reference before the iterator fills the value again.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    return real;
}

} // namespace qor::output
