/*
 * Makes GStreamer audio sinks for an output type and device index. It also lists the device names
 * with "Default" first, so a name's index is the device number createSink takes. A non-empty
 * QOR_AUDIO_SINK replaces both with a parsed bin. isRealOutput tells whether autoaudiosink found
 * no device.
 */
#include "app/sound/soundoutput.h"

#include <gst/gst.h>

namespace qor::output {

namespace {

// The device.api value devices are filtered by; Automatic and unknown types get null, which means
// no device list.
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

// Unknown types fall back to autoaudiosink.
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
    for (GList* item = all; item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        GstStructure* properties = gst_device_get_properties(device);
        const gchar* deviceApi =
            properties ? gst_structure_get_string(properties, "device.api") : nullptr;
        if (deviceApi && g_str_equal(deviceApi, api))
            matching = g_list_append(matching, gst_object_ref(device));
        if (properties)
            gst_structure_free(properties);
    }
    // The caller owns the returned list and frees it with gst_object_unref, as both callers here
    // do.
    g_list_free_full(all, gst_object_unref);
    return matching;
}

} // namespace

QStringList deviceNames(int type) {
    QStringList names = {QStringLiteral("Default")};
    // Automatic lists only "Default", since apiOf gives no API to filter by.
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
    // The variable wins over type and device. TRUE ghosts the bin's unlinked pads so it can stand
    // as a sink. On a parse failure null is returned with failure filled in. failure must not be
    // null.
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
    if (device > 0) {
        GList* devices = devicesOf(type);
        // Device 2 picks g_list_nth(devices, 1), the second monitor device; an index past the end
        // gives null and falls through to the plain factory.
        if (GList* chosen = g_list_nth(devices, guint(device - 1)))
            sink = gst_device_create_element(GST_DEVICE(chosen->data), nullptr);
        g_list_free_full(devices, gst_object_unref);
    }
    if (!sink)
        sink = gst_element_factory_make(factoryOf(type), nullptr);
    if (!sink)
        *failure = QStringLiteral("no %1 element").arg(QLatin1StringView(factoryOf(type)));
    return sink;
}

bool isRealOutput(GstElement* sink) {
    GstElementFactory* factory = gst_element_get_factory(sink);
    // A missing factory or any sink other than autoaudiosink counts as real output.
    if (!factory || !g_str_equal(GST_OBJECT_NAME(factory), "autoaudiosink"))
        return true;
    // autoaudiosink holds the sink it picked; a fakesink means it found none.
    bool real = true;
    GstIterator* children = gst_bin_iterate_elements(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    // The loop also stops on a resync or an error; any fakesink child makes the result false.
    while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        GstElementFactory* childFactory =
            gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
        if (childFactory && g_str_equal(GST_OBJECT_NAME(childFactory), "fakesink"))
            real = false;
        // Resetting drops the reference each step holds on the child.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    return real;
}

} // namespace qor::output
