// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media_hot_keys.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtGui/qguiapplication_platform.h>

// After Qt: Xlib's macros (None, KeyPress, Bool) would clash with Qt's names.
#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

Q_LOGGING_CATEGORY(lcHotKeys, "pelmora.hotkeys")

namespace {

// A key held by another program answers the grab with BadAccess; that key is then left out.
int g_grabErrors = 0;
// Installed only around the grabs in Register, it counts every X error that arrives in that
// window. Xlib ignores its return value.
int CountGrabError(Display*, XErrorEvent*)
{
    ++g_grabErrors;
    return 0;
}

// Returns null when there is no QGuiApplication or the platform is not X11 (for example Wayland);
// Register then grabs nothing and returns 0.
Display* XDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Num Lock and Caps Lock must not stop a key: each is grabbed with every combination of the two.
constexpr unsigned kLockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

}  // namespace

// The order of m_keys fixes bit i of m_grabbed: bit 0 is next, 1 previous, 2 play/pause and 3
// stop.
CMediaHotKeys::CMediaHotKeys(QObject* parent)
    : QObject(parent),
      m_keys{{kNext, XF86XK_AudioNext, 0},
             {kPrevious, XF86XK_AudioPrev, 0},
             {kPlayPause, XF86XK_AudioPlay, 0},
             {kStop, XF86XK_AudioStop, 0}}
{}

CMediaHotKeys::~CMediaHotKeys()
{
    Unregister();
}

// Can be called again: keys that are already grabbed are counted without a new grab, so only the
// missing ones are retried.
int CMediaHotKeys::Register()
{
    Display* display = XDisplay();
    if (!display) return 0;
    const Window root = DefaultRootWindow(display);
    int count = 0;
    for (unsigned i = 0; i < 4; ++i) {
        Key& key = m_keys[i];
        if (m_grabbed & (1u << i)) {
            ++count;
            continue;
        }
        key.keycode = XKeysymToKeycode(display, key.keysym);
        // Zero means the keyboard map has no key for this keysym; the key is skipped and not
        // counted.
        if (key.keycode == 0) continue;
        // Waits for earlier requests first, so their errors are not counted against this key.
        XSync(display, False);
        g_grabErrors = 0;
        XErrorHandler previous = XSetErrorHandler(CountGrabError);
        for (unsigned mask : kLockMasks)
            XGrabKey(display, int(key.keycode), mask, root, True, GrabModeAsync, GrabModeAsync);
        // The round trip makes any BadAccess for these grabs arrive while CountGrabError is still
        // installed.
        XSync(display, False);
        XSetErrorHandler(previous);
        if (g_grabErrors != 0) {
            // One failing lock combination releases all four, so a key is either grabbed fully or
            // not at all.
            for (unsigned mask : kLockMasks) XUngrabKey(display, int(key.keycode), mask, root);
            qCInfo(lcHotKeys, "media key %d is held by another program", key.id);
            continue;
        }
        m_grabbed |= 1u << i;
        ++count;
    }
    // The filter is installed only once, and only when at least one key is held.
    if (m_grabbed && !m_filtering) {
        QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
    return count;
}

void CMediaHotKeys::Unregister()
{
    if (m_filtering) {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->removeNativeEventFilter(this);
        m_filtering = false;
    }
    // Without a display the grabs cannot be released here, but the bits are cleared anyway.
    Display* display = m_grabbed ? XDisplay() : nullptr;
    if (!display) {
        m_grabbed = 0;
        return;
    }
    const Window root = DefaultRootWindow(display);
    for (unsigned i = 0; i < 4; ++i) {
        if (!(m_grabbed & (1u << i))) continue;
        for (unsigned mask : kLockMasks) XUngrabKey(display, int(m_keys[i].keycode), mask, root);
    }
    // Sends the ungrabs without waiting for a reply.
    XFlush(display);
    m_grabbed = 0;
}

bool CMediaHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_grabbed) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask drops the bit that marks events sent by another client, so such key presses match
    // too.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    for (unsigned i = 0; i < 4; ++i) {
        // Only the keycode is compared, so the lock state does not matter; for example, the play
        // key's code with bit 2 set emits HotKey(300).
        if ((m_grabbed & (1u << i)) && press->detail == m_keys[i].keycode) {
            emit HotKey(m_keys[i].id);
            // Returning true consumes the event, so Qt does not also deliver it as an ordinary key
            // press.
            return true;
        }
    }
    return false;
}
