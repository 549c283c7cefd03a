// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

// A capture source of the machine: what the user reads, and what the input text needs.
struct CaptureDevice {
    QString description;  // "Integrated Camera", "Built-in Audio Analog Stereo"
    QString name;         // "/dev/video0", "alsa_input.pci-0000_00_1f.3.analog-stereo"
};

// Sources that FFmpeg's capture inputs report: video from v4l2, audio from PulseAudio (ALSA where
// FFmpeg has no PulseAudio input). Empty when there are none or the input is unavailable.
namespace CaptureDevices {
std::vector<CaptureDevice> VideoDevices();
std::vector<CaptureDevice> AudioDevices();
}  // namespace CaptureDevices
