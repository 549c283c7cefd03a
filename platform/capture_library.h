// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AVDeviceInfoList;
struct AVInputFormat;

// FFmpeg's capture inputs (v4l2, PulseAudio, ALSA, x11grab) come from a library that brings some
// twenty libraries of its own (JACK, OpenAL, libcaca, FireWire, CD audio, ...). It is loaded the
// first time a capture input is wanted instead of at every start.
namespace CaptureLibrary {

// Loads the library and registers its inputs with libavformat, once. False when it cannot be
// loaded (then no capture input exists). Call it on the thread that then looks the inputs up.
bool Load();

// The library's avdevice_version(), loading it; 0 when it cannot be loaded.
unsigned Version();

// avdevice_list_input_sources and avdevice_free_list_devices; without the library, an error and
// nothing to free.
int ListInputSources(const AVInputFormat* format, AVDeviceInfoList** list);
void FreeDeviceList(AVDeviceInfoList** list);

}  // namespace CaptureLibrary
