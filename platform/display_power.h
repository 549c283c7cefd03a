// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Switches the X11 display's monitor off through the DPMS extension. Returns false when there is no
// X display (Wayland, a console) or the server has no DPMS, so the caller can try another way.
bool ForceDisplayOffX11();
