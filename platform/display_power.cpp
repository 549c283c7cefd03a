// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display_power.h"

#include <cstdlib>
#include <memory>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

int g_xError = 0;

// Xlib's default handler ends the process on any protocol error; a refused DPMS request must not.
int RecordError(Display*, XErrorEvent* event)
{
    g_xError = event->error_code;
    return 0;
}

}  // namespace

bool ForceDisplayOffX11()
{
    const char* name = std::getenv("DISPLAY");  // NOLINT(concurrency-mt-unsafe): the environment is never written
    if (!name || !*name) return false;
    // An own connection keeps this independent of the toolkit's platform plugin.
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(name));
    if (!display) return false;
    // XQueryExtension first: the DPMS calls print a warning on servers without the extension.
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display.get(), "DPMS", &opcode, &event, &error) || !DPMSCapable(display.get())) return false;

    g_xError = 0;
    XErrorHandler previous = XSetErrorHandler(RecordError);
    CARD16 level = 0;
    BOOL enabled = False;
    DPMSInfo(display.get(), &level, &enabled);
    // Forcing a level is refused while DPMS is disabled, as it is on many desktops.
    if (!enabled) DPMSEnable(display.get());
    DPMSForceLevel(display.get(), DPMSModeOff);
    XSync(display.get(), False);
    XSetErrorHandler(previous);
    return g_xError == 0;
}
