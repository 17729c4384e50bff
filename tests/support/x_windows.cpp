// SPDX-License-Identifier: MIT
// x_windows.cpp: finding a top-level X window by its caption.
#include "x_windows.h"

#include <X11/Xatom.h>

// Reads _NET_WM_NAME (at most 1024 32-bit units) first and falls back to WM_NAME through
// XFetchName when that property is absent or empty.
std::string xWindowTitle(Display* dpy, Window window)
{
    std::string title;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    if (XGetWindowProperty(dpy, window, netName, 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        // An empty _NET_WM_NAME falls through, so WM_NAME still decides.
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(dpy, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

// Tests `parent` itself before its children, so a matching window shadows any matching descendant.
Window findXWindow(Display* dpy, Window parent, const char* title, bool viewableOnly)
{
    if (xWindowTitle(dpy, parent) == title) {
        XWindowAttributes attributes;
        // A match that is not viewable does not end the search; its children are still tried.
        if (!viewableOnly ||
            (XGetWindowAttributes(dpy, parent, &attributes) && attributes.map_state == IsViewable))
            return parent;
    }
    Window root, up;
    Window* children = nullptr;
    unsigned int count = 0;
    // A failed XQueryTree makes this whole branch yield 0.
    if (!XQueryTree(dpy, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    // Stops at the first child subtree that returns a window.
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findXWindow(dpy, children[i], title, viewableOnly);
    if (children) XFree(children);
    return found;
}
