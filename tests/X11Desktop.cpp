/*
 * Resolves the Xlib and XTEST functions it needs from libraries opened at run time, then uses them
 * to send pointer input and read the screen. Setup happens once, when Native is constructed, and
 * stops at the first step that fails. A non-null display therefore means that both libraries, all
 * the function pointers and the extension are there, and it is the one thing the public methods
 * test before calling through those pointers. Without it the input methods do nothing and capture
 * returns false.
 */
#include "tests/X11Desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

struct X11Desktop::Native
{
    Native()
    {
        x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtst = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);

        // An early return leaves display null; a library that did open stays in its handle for the
        // destructor to close.
        if (x11 == nullptr || xtst == nullptr)
            return;

        load (x11, "XOpenDisplay", openDisplay);
        load (x11, "XCloseDisplay", closeDisplay);
        load (x11, "XSync", sync);
        load (x11, "XDefaultRootWindow", rootWindow);
        load (x11, "XGetImage", getImage);
        load (xtst, "XTestQueryExtension", queryExtension);
        load (xtst, "XTestFakeMotionEvent", fakeMotion);
        load (xtst, "XTestFakeButtonEvent", fakeButton);

        if (openDisplay == nullptr || closeDisplay == nullptr || sync == nullptr || rootWindow == nullptr || getImage == nullptr
            || queryExtension == nullptr || fakeMotion == nullptr || fakeButton == nullptr)
            return;

        // A null name makes Xlib take the display from the DISPLAY environment variable.
        display = openDisplay (nullptr);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;

        if (display != nullptr && ! queryExtension (display, &eventBase, &errorBase, &major, &minor))
        {
            closeDisplay (display);
            display = nullptr;
        }
    }

    ~Native()
    {
        // The display goes first, since closing it runs code inside the libraries unloaded below.
        if (display != nullptr)
            closeDisplay (display);

        for (auto* library : { xtst, x11 })
            if (library != nullptr)
                dlclose (library);
    }

    // Function is deduced from the member passed in, so the cast follows that member's declared
    // signature. A missing symbol leaves null, which the constructor checks for.
    template <typename Function>
    static void load (void* library, const char* name, Function& function)
    {
        function = reinterpret_cast<Function> (dlsym (library, name));
    }

    void* x11 = nullptr;
    void* xtst = nullptr;
    Display* display = nullptr;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    Window (*rootWindow) (Display*) = nullptr;
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    Bool (*queryExtension) (Display*, int*, int*, int*, int*) = nullptr;
    int (*fakeMotion) (Display*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton) (Display*, unsigned, Bool, unsigned long) = nullptr;
};

X11Desktop::X11Desktop()
    : native (std::make_unique<Native>())
{
}

X11Desktop::~X11Desktop() = default;

bool X11Desktop::isAvailable() const
{
    return native->display != nullptr;
}

void X11Desktop::movePointer (int x, int y)
{
    if (native->display == nullptr)
        return;

    // Screen -1 is the one the pointer is on already; the final 0 asks for no delay.
    native->fakeMotion (native->display, -1, x, y, 0);
    // Waits until the server has processed the request; False keeps queued events.
    native->sync (native->display, False);
}

void X11Desktop::setLeftButton (bool down)
{
    if (native->display == nullptr)
        return;

    native->fakeButton (native->display, 1, down ? True : False, 0);
    native->sync (native->display, False);
}

bool X11Desktop::capture (int x, int y, int width, int height, std::vector<std::uint32_t>& pixels) const
{
    if (native->display == nullptr || width <= 0 || height <= 0)
        return false;

    auto* shown = native->getImage (native->display, native->rootWindow (native->display), x, y, (unsigned) width, (unsigned) height,
                                    AllPlanes, ZPixmap);

    if (shown == nullptr)
        return false;

    // Each channel scaled to 8 bits from wherever its mask puts it.
    const auto channel = [] (unsigned long pixel, unsigned long mask) -> std::uint32_t {
        if (mask == 0)
            return 0;

        while ((mask & 1) == 0)
        {
            mask >>= 1;
            pixel >>= 1;
        }

        // The mask now starts at bit 0, so it is also the channel's largest value: with mask
        // 0xF800 it becomes 31, and a field of 16 gives 16 * 255 / 31 = 131.
        return (std::uint32_t) ((pixel & mask) * 255 / mask);
    };

    // Reached only once the image is in hand, so a failed capture leaves the caller's vector as it
    // was.
    pixels.resize ((size_t) width * (size_t) height);

    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            // Called through the image's own function table, which needs no further symbol from
            // libX11.
            const auto pixel = shown->f.get_pixel (shown, column, row);
            pixels[(size_t) row * (size_t) width + (size_t) column] = (channel (pixel, shown->red_mask) << 16)
                                                                      | (channel (pixel, shown->green_mask) << 8)
                                                                      | channel (pixel, shown->blue_mask);
        }

    shown->f.destroy_image (shown);
    return true;
}
