#include "platform/capture_devices.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

namespace {

std::vector<CaptureDevice> ListSources(const char* formatName)
{
    std::vector<CaptureDevice> devices;
    const AVInputFormat* format = av_find_input_format(formatName);
    if (!format) return devices;
    AVDeviceInfoList* list = nullptr;
    if (avdevice_list_input_sources(format, nullptr, nullptr, &list) < 0 || !list) {
        avdevice_free_list_devices(&list);
        return devices;
    }
    for (int i = 0; i < list->nb_devices; ++i) {
        const AVDeviceInfo* info = list->devices[i];
        if (!info || !info->device_name || !*info->device_name) continue;
        const QString name = QString::fromUtf8(info->device_name);
        const QString description =
            info->device_description && *info->device_description ? QString::fromUtf8(info->device_description) : name;
        devices.push_back({description, name});
    }
    avdevice_free_list_devices(&list);
    return devices;
}

}  // namespace

namespace CaptureDevices {

std::vector<CaptureDevice> VideoDevices()
{
    return ListSources("v4l2");
}

std::vector<CaptureDevice> AudioDevices()
{
    // The same choice the engine makes for "audio=" inputs.
    return ListSources(av_find_input_format("pulse") ? "pulse" : "alsa");
}

}  // namespace CaptureDevices
