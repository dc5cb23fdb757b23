#pragma once

#include <JuceHeader.h>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

// JUCE 7 sets window-manager properties on every new window using atoms it only looks up, never
// creates, and a missing atom is a fatal X error. A bare X server (Xvfb without a window manager)
// has none of them; this interns them, as a window manager would have, before any JUCE code opens
// the display. The connection stays open: Xvfb forgets its atoms when its last client leaves.
// False when there is no display.
inline bool internWindowManagerAtoms()
{
#if JUCE_LINUX
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

    if (x11 == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    if (openDisplay == nullptr || internAtom == nullptr)
        return false;

    auto* display = openDisplay (nullptr);

    if (display == nullptr)
        return false;

    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_STATE", "WM_CHANGE_STATE" })
        internAtom (display, name, 0);

    return true;
#else
    return false;
#endif
}
