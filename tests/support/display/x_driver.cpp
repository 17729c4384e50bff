// SPDX-License-Identifier: MIT
// x_driver.cpp: windows, keys, pictures and messages on an X display, over Xlib and XTest.
#include "x_driver.h"

#include "clock.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <algorithm>
#include <cstring>

namespace {

// Xlib's error handler serves the whole process, so this value is shared by every XDriver. It
// holds the code of the latest failed request from any connection and is never reset.
int lastXError = 0;

// Windows come and go while we look at them: remember the error and go on.
int rememberError(Display*, XErrorEvent* event)
{
    // This handler replaces Xlib's default one, which ends the program, so a request on a window
    // that has just vanished fails quietly. Xlib ignores the return value.
    lastXError = event->error_code;
    return 0;
}

// The position of the lowest set bit of a colour mask, and how many bits it has.
void maskShape(unsigned long mask, int* shift, int* bits)
{
    *shift = 0;
    *bits = 0;
    // A zero mask leaves both shift and bits at 0.
    if (mask == 0) return;
    // For example, the 16-bit red mask 0xF800 gives shift 11 and bits 5.
    while ((mask & 1) == 0) {
        mask >>= 1;
        ++*shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++*bits;
    }
}

uint8_t channel(unsigned long pixel, int shift, int bits)
{
    // The channel is scaled to 8 bits. A wider channel keeps its top 8 bits; a narrower one is
    // stretched so its maximum becomes 255. For 5 bits, 31 gives 255 and 16 gives 16*255/31 = 131.
    unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
    if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
    return static_cast<uint8_t>(value * 255 / ((1ul << bits) - 1));
}

}  // namespace

unsigned long XDriver::atom(const char* name)
{
    // Passing False asks the server to create the atom if no client has named it yet, so a new
    // name still gets an id.
    return XInternAtom(display_, name, False);
}

bool XDriver::open()
{
    close();
    // The handler goes in before connecting, so errors from the very first requests are caught as
    // well.
    XSetErrorHandler(rememberError);
    // nullptr makes Xlib connect to the display named by DISPLAY, which GnomeDisplay::start sets.
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return false;
    int event, error, major, minor;
    // Key presses and pointer moves go through XTest, so a server without the extension counts as
    // no display at all.
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        close();
        return false;
    }
    return true;
}

void XDriver::close()
{
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = nullptr;
}

int XDriver::lastError() const
{
    // The value is 0 until some request in the process has failed.
    return lastXError;
}

std::string XDriver::titleOf(Window window)
{
    std::string title;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // _NET_WM_NAME is read first, up to 1024 32-bit units. For its usual 8-bit format, count is in
    // bytes. If the property is missing or empty, WM_NAME is fetched instead.
    if (XGetWindowProperty(display_, window, atom("_NET_WM_NAME"), 0, 1024, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(display_, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

// The search is depth-first over the whole tree below parent. Siblings come in XQueryTree's
// bottom-to-top stacking order, and a match is recorded before its descendants. A child whose
// attributes cannot be read, for instance because it has gone, is skipped along with its subtree.
void XDriver::collect(Window parent, const std::string& title, bool viewableOnly,
                      std::vector<Window>* found)
{
    Window root, up;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, parent, &root, &up, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
        if ((!viewableOnly || attributes.map_state == IsViewable) &&
            titleOf(children[i]) == title) {
            found->push_back(children[i]);
        }
        // The search descends whether or not this child matched, so titled windows nested under
        // frames or other windows are found too.
        collect(children[i], title, viewableOnly, found);
    }
    if (children != nullptr) XFree(children);
}

std::vector<Window> XDriver::windowsTitled(const std::string& title, bool viewableOnly)
{
    std::vector<Window> found;
    if (display_ == nullptr) return found;
    collect(DefaultRootWindow(display_), title, viewableOnly, &found);
    return found;
}

// Only direct children are considered. On a tie of area the earlier child, lower in the stacking
// order, stays. The result is 0 when no child is viewable.
Window XDriver::largestViewableChild(Window window)
{
    Window root, parent, largest = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    long largestArea = 0;
    if (display_ == nullptr || !XQueryTree(display_, window, &root, &parent, &children, &count)) {
        return 0;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, children[i], &attributes) &&
            attributes.map_state == IsViewable &&
            static_cast<long>(attributes.width) * attributes.height > largestArea) {
            largestArea = static_cast<long>(attributes.width) * attributes.height;
            largest = children[i];
        }
    }
    if (children != nullptr) XFree(children);
    return largest;
}

bool XDriver::icon(Window window, int size, std::vector<uint32_t>* argb)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    argb->clear();
    if (XGetWindowProperty(display_, window, atom("_NET_WM_ICON"), 0, 1 << 20, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) != Success ||
        data == nullptr || format != 32) {
        if (data != nullptr) XFree(data);
        return false;
    }
    // A list of (width, height, width x height values), one for each size; Xlib hands 32-bit
    // values as longs.
    const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
    // Entries are skipped one at a time until a square one of the asked size fits in what was
    // read. For example, with [16,16,256 pixels,32,32,1024 pixels] and size 32, i jumps to 258. An
    // entry claiming more pixels than remain moves i past count, which ends the loop.
    for (unsigned long i = 0; i + 2 <= count;) {
        unsigned long width = values[i], height = values[i + 1];
        if (width == static_cast<unsigned long>(size) && height == width &&
            i + 2 + width * height <= count) {
            for (unsigned long p = 0; p < width * height; ++p) {
                // Each long is cut to its low 32 bits, which hold one ARGB pixel.
                argb->push_back(static_cast<uint32_t>(values[i + 2 + p]));
            }
            break;
        }
        i += 2 + width * height;
    }
    XFree(data);
    // The result is false when no entry had that size.
    return !argb->empty();
}

Window XDriver::findWindow(const std::string& title, bool viewableOnly)
{
    std::vector<Window> found = windowsTitled(title, viewableOnly);
    // The first match is the lowest in the stacking order, as collect records windows parents
    // first and bottom to top.
    return found.empty() ? 0 : found.front();
}

bool XDriver::exists(Window window)
{
    XWindowAttributes attributes;
    // Window 0 is refused without a request. A destroyed window fails the request, and its error
    // goes to rememberError.
    return window != 0 && XGetWindowAttributes(display_, window, &attributes) != 0;
}

std::string XDriver::windowClass(Window window)
{
    XClassHint hint{};
    std::string result;
    if (XGetClassHint(display_, window, &hint)) {
        // Only res_class is returned, but Xlib allocates both strings, so both are freed.
        if (hint.res_class != nullptr) result = hint.res_class;
        if (hint.res_name != nullptr) XFree(hint.res_name);
        if (hint.res_class != nullptr) XFree(hint.res_class);
    }
    return result;
}

bool XDriver::geometry(Window window, WindowGeometry* out)
{
    XWindowAttributes attributes;
    if (window == 0 || !XGetWindowAttributes(display_, window, &attributes)) return false;
    // The position is that of the window's own top-left corner on the root; a manager's frame is
    // not included. frameGeometry measures the outer window.
    int x = 0, y = 0;
    Window child;
    if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y,
                               &child)) {
        return false;
    }
    out->x = x;
    out->y = y;
    out->width = attributes.width;
    out->height = attributes.height;
    out->viewable = attributes.map_state == IsViewable;
    return true;
}

bool XDriver::hasState(Window window, const char* stateName)
{
    Atom wanted = atom(stateName);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display_, window, atom("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const Atom* states = reinterpret_cast<const Atom*>(data);
        // Up to 64 atoms are read, and any one equal to the wanted state makes the result true.
        for (unsigned long i = 0; i < count; ++i) found = found || states[i] == wanted;
    }
    if (data != nullptr) XFree(data);
    return found;
}

void XDriver::focus(Window window)
{
    WindowGeometry where;
    // The pointer moves to the window's centre before the focus request. A window whose geometry
    // cannot be read only gets the focus request.
    if (geometry(window, &where)) {
        XTestFakeMotionEvent(display_, -1, where.x + where.width / 2, where.y + where.height / 2,
                             CurrentTime);
    }
    // If the window goes away, focus reverts to wherever the pointer is.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void XDriver::pressKey(KeySym key)
{
    // The keysym is turned into a keycode through the current keyboard mapping. The XSync means
    // the server has taken the event before this returns.
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
    XSync(display_, False);
}

void XDriver::releaseKey(KeySym key)
{
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, CurrentTime);
    XSync(display_, False);
}

void XDriver::tapKey(KeySym key, int holdMs)
{
    pressKey(key);
    sleepMs(holdMs);
    releaseKey(key);
}

bool XDriver::screenshot(Window window, Shot* out, int firstRow, int rows)
{
    XWindowAttributes attributes;
    if (window == 0 || !XGetWindowAttributes(display_, window, &attributes) ||
        attributes.map_state != IsViewable) {
        return false;
    }
    // Only the part on the screen can be read: a window reaching past the screen's right or
    // bottom edge is read up to it. The screen's size is the root window's now (Xlib's own
    // record keeps the size it had when the driver connected).
    int left = 0, top = 0;
    Window child, root;
    // left and top are the window's corner in root coordinates, the frame of reference for the
    // clipping below.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &left, &top, &child);
    int rootX, rootY;
    unsigned screenWidth = 0, screenHeight = 0, border, depth;
    XGetGeometry(display_, DefaultRootWindow(display_), &root, &rootX, &rootY, &screenWidth,
                 &screenHeight, &border, &depth);
    // For example, a window 300 wide at x 900 on a screen 1024 wide is read 124 pixels wide.
    int width = std::min(attributes.width, static_cast<int>(screenWidth) - left);
    int height = std::min(attributes.height, static_cast<int>(screenHeight) - top);
    // With rows >= 0, only the band firstRow..firstRow+rows-1 is read, and it must lie within the
    // visible height. With a height of 768, firstRow 700 and rows 100 is refused. A negative rows
    // reads every visible row from row 0.
    if (rows >= 0) {
        if (firstRow < 0 || firstRow + rows > height) return false;
        height = rows;
    } else {
        firstRow = 0;
    }
    // A window reaching past the left or top edge is refused, not clipped.
    if (left < 0 || top < 0 || width <= 0 || height <= 0) return false;
    XImage* image = XGetImage(display_, window, 0, firstRow, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    int redShift, redBits, greenShift, greenBits, blueShift, blueBits;
    maskShape(image->red_mask, &redShift, &redBits);
    maskShape(image->green_mask, &greenShift, &greenBits);
    maskShape(image->blue_mask, &blueShift, &blueBits);
    out->width = image->width;
    out->height = image->height;
    // out->rgb holds rows packed at 3 bytes per pixel with no padding. image rows may carry
    // padding, so each row's start comes from bytes_per_line.
    out->rgb.resize(static_cast<size_t>(out->width) * out->height * 3);
    uint8_t* to = out->rgb.data();
    // In this layout each pixel is four little-endian bytes ordered blue, green, red, unused,
    // which the fast path copies straight.
    bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                 image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                 image->blue_mask == 0xFF;
    for (int y = 0; y < image->height; ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(image->data) +
                             static_cast<size_t>(y) * image->bytes_per_line;
        for (int x = 0; x < image->width; ++x, to += 3) {
            if (plain) {  // the usual 24-bit TrueColor layout, read straight
                to[0] = row[x * 4 + 2];
                to[1] = row[x * 4 + 1];
                to[2] = row[x * 4];
                continue;
            }
            // Every other layout, 16-bit for one, goes through XGetPixel and the mask shapes found
            // above.
            unsigned long pixel = XGetPixel(image, x, y);
            to[0] = channel(pixel, redShift, redBits);
            to[1] = channel(pixel, greenShift, greenBits);
            to[2] = channel(pixel, blueShift, blueBits);
        }
    }
    XDestroyImage(image);
    return true;
}

void XDriver::sendClientMessage(Window target, Window about, unsigned long type, int format,
                                long mask, long l0, long l1, long l2)
{
    XEvent event;
    // Zeroing leaves the unused data words and fields at 0.
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = about;
    event.xclient.message_type = type;
    event.xclient.format = format;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    // With propagate False and no event mask, the server delivers the event to the client that
    // created target. With a mask, it goes to clients selecting those events on target.
    XSendEvent(display_, target, False, mask, &event);
    XSync(display_, False);
}

void XDriver::sendMessage(Window window, const char* type, int format, long l0, long l1, long l2)
{
    // The window is both the target and the subject of the message.
    sendClientMessage(window, window, atom(type), format, NoEventMask, l0, l1, l2);
}

void XDriver::sendSwitchScreenMode(Window window)
{
    const long switchScreenMode = 0x0400 + 1;  // WM_USER + 1
    // The value travels in data.l[0] under the program's own message atom.
    sendClientMessage(window, window, atom("SPHERE_SNAKE_MESSAGE"), 32, NoEventMask,
                      switchScreenMode, 0, 0);
}

void XDriver::closeAsWindowManager(Window window)
{
    // data.l[0] holds the WM_DELETE_WINDOW atom and data.l[1] the timestamp, the layout of a close
    // request from a window manager.
    sendClientMessage(window, window, atom("WM_PROTOCOLS"), 32, NoEventMask,
                      static_cast<long>(atom("WM_DELETE_WINDOW")), CurrentTime, 0);
}

void XDriver::minimise(Window window)
{
    // XIconifyWindow asks the manager through a WM_CHANGE_STATE message to the root window.
    XIconifyWindow(display_, window, DefaultScreen(display_));
    // A window manager names itself on the root window; without one, nobody would act on the
    // request.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A count of 1 means the root names one supporting window, which is taken as a manager being
    // present.
    const bool managed =
        XGetWindowProperty(display_, DefaultRootWindow(display_), atom("_NET_SUPPORTING_WM_CHECK"),
                           0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        count == 1;
    if (data != nullptr) XFree(data);
    // Without a manager, the window is unmapped directly. That still produces the UnmapNotify that
    // windowWent waits for.
    if (!managed) XUnmapWindow(display_, window);
    XSync(display_, False);
}

void XDriver::watchGoing(Window window)
{
    // What came before is news of earlier windows, whose ids X hands out again to the next
    // program: dropped.
    XSync(display_, True);
    // Discarding on XSync drops every queued event first. StructureNotifyMask then brings this
    // window's UnmapNotify and DestroyNotify, replacing this client's earlier selection on it.
    XSelectInput(display_, window, StructureNotifyMask);
    XSync(display_, False);
}

bool XDriver::windowWent(Window window, int waitMs)
{
    bool went = false;
    long long until = nowMs() + waitMs;
    while (true) {
        // Every queued event is drained; those about other windows are dropped.
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if ((event.type == UnmapNotify || event.type == DestroyNotify) &&
                event.xany.window == window) {
                went = true;
            }
        }
        const long long left = until - nowMs();
        // The check comes after draining, so an event already queued counts even with a waitMs of
        // 0.
        if (went || left <= 0) return went;
        // poll waits on the connection for at most 2 ms at a time, so the deadline is checked
        // often. XPending then reads whatever has arrived.
        pollfd connection = {ConnectionNumber(display_), POLLIN, 0};
        ::poll(&connection, 1, static_cast<int>(std::min<long long>(left, 2)));
    }
}

void XDriver::restore(Window window)
{
    // Source 2: a pager or another tool acting for the user.
    sendClientMessage(DefaultRootWindow(display_), window, atom("_NET_ACTIVE_WINDOW"), 32,
                      SubstructureRedirectMask | SubstructureNotifyMask, 2, CurrentTime, 0);
    // The map request also covers a display without a manager, where nobody acts on the activation
    // message.
    XMapWindow(display_, window);
    XSync(display_, False);
}

bool XDriver::frameGeometry(Window window, WindowGeometry* out)
{
    // The climb goes up parents until the one whose parent is the root. That is the manager's
    // frame when the window is managed, or the window itself when it is top-level.
    Window root = DefaultRootWindow(display_);
    Window outer = window;
    while (outer != 0) {
        Window rootOut, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, outer, &rootOut, &parent, &children, &count)) return false;
        if (children != nullptr) XFree(children);
        if (parent == root) break;
        outer = parent;
    }
    return geometry(outer, out);
}

Window XDriver::openOtherWindow(const std::string& title, int left, int top)
{
    Window root = DefaultRootWindow(display_);
    bool placed = left >= 0 && top >= 0;
    // An unplaced window opens at 100,100. Every window is 300 by 200 with no border on a white
    // background.
    Window other = XCreateSimpleWindow(display_, root, placed ? left : 100, placed ? top : 100,
                                       300, 200, 0, 0, 0xFFFFFF);
    XStoreName(display_, other, title.c_str());
    if (placed) {  // the place the user chose, which a manager keeps
        XSizeHints hints{};
        hints.flags = USPosition;
        hints.x = left;
        hints.y = top;
        XSetWMNormalHints(display_, other, &hints);
    }
    XMapWindow(display_, other);
    XSync(display_, False);
    // A manager drops an activation request for a window it does not manage yet, and a busy
    // one may take a while: wait until the window is shown, then ask until it is the active one.
    waitFor(
        [&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(display_, other, &attributes) &&
                   attributes.map_state == IsViewable;
        },
        5000);
    // Each attempt sends the request and then watches _NET_ACTIVE_WINDOW for up to 500 ms;
    // attempts repeat for up to 10 s. The window is returned whether or not it became active in
    // time.
    waitFor(
        [&] {
            sendClientMessage(root, other, atom("_NET_ACTIVE_WINDOW"), 32,
                              SubstructureRedirectMask | SubstructureNotifyMask, 2, CurrentTime, 0);
            XSync(display_, False);
            return waitFor([&] { return activeWindow() == other; }, 500);
        },
        10000, 0);
    return other;
}

Window XDriver::inputFocus()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // PointerRoot and None both mean no particular window, and both are reported as 0.
    return focus == PointerRoot || focus == None ? 0 : focus;
}

Window XDriver::activeWindow()
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window active = 0;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), atom("_NET_ACTIVE_WINDOW"), 0, 1,
                           False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        // Xlib hands 32-bit property values as longs, the same size as Window.
        active = *reinterpret_cast<const Window*>(data);
    }
    if (data != nullptr) XFree(data);
    return active;
}

void XDriver::closeWindow(Window window)
{
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

bool XDriver::waitForWindowManager(int timeoutMs)
{
    Window root = DefaultRootWindow(display_);
    // A 16 by 16 black probe window is created at the root's origin.
    Window probe = XCreateSimpleWindow(display_, root, 0, 0, 16, 16, 0, 0, 0);
    XStoreName(display_, probe, "window manager probe");
    long long end = nowMs() + timeoutMs;
    bool managed = false;
    while (!managed && nowMs() < end) {
        // Each round that found no manager unmaps the probe and maps it again, so a manager that
        // came up in the meantime gets a fresh map to act on.
        XMapWindow(display_, probe);  // without a manager yet this maps it at once
        XSync(display_, False);
        managed = waitFor(
            [&] {
                // Managed: shown, inside a frame of the manager rather than on the root.
                Window rootOut, parent;
                Window* children = nullptr;
                unsigned int count = 0;
                if (!XQueryTree(display_, probe, &rootOut, &parent, &children, &count)) {
                    return false;
                }
                if (children != nullptr) XFree(children);
                XWindowAttributes attributes;
                // A probe counts as managed when it has been reparented away from the root and is
                // viewable.
                return parent != root && XGetWindowAttributes(display_, probe, &attributes) &&
                       attributes.map_state == IsViewable;
            },
            1000);
        if (!managed) {
            XUnmapWindow(display_, probe);
            XSync(display_, False);
        }
    }
    // The probe is destroyed in either outcome, so no window is left behind.
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    return managed;
}
