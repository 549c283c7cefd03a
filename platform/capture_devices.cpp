// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/capture_devices.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

#include "platform/capture_library.h"

namespace {

std::vector<CaptureDevice> ListSources(const char* formatName)
{
    std::vector<CaptureDevice> devices;
    // Load comes first because the capture inputs exist in libavformat only after the library has
    // registered them, so av_find_input_format would not find "v4l2" before that.
    if (!CaptureLibrary::Load()) return devices;
    const AVInputFormat* format = av_find_input_format(formatName);
    if (!format) return devices;
    AVDeviceInfoList* list = nullptr;
    // The list is also freed on the failure path, so whatever the call left in `list` is released
    // before returning empty.
    if (CaptureLibrary::ListInputSources(format, &list) < 0 || !list) {
        CaptureLibrary::FreeDeviceList(&list);
        return devices;
    }
    for (int i = 0; i < list->nb_devices; ++i) {
        const AVDeviceInfo* info = list->devices[i];
        // Entries with no name are skipped, because the name is the part the input text needs.
        if (!info || !info->device_name || !*info->device_name) continue;
        const QString name = QString::fromUtf8(info->device_name);
        // The description falls back to the name, so a source without one is shown as, for
        // example, "/dev/video0".
        const QString description =
            info->device_description && *info->device_description ? QString::fromUtf8(info->device_description) : name;
        devices.push_back({description, name});
    }
    CaptureLibrary::FreeDeviceList(&list);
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
    if (!CaptureLibrary::Load()) return {};
    // Load runs here first because the "pulse" input can only be found once it is registered; the
    // second Load inside ListSources just returns the cached result.
    return ListSources(av_find_input_format("pulse") ? "pulse" : "alsa");
}

}  // namespace CaptureDevices
