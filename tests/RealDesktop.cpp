/*
 * Drives the system's mouse pointer and reads pixels off the screen, with one implementation for
 * Windows, one for Linux and an inert one for other platforms, chosen at compile time. Callers'
 * logical coordinates are converted to physical pixels before they reach the window system. Button
 * calls carry no position, so the pointer has to be moved first and a press needs its own release.
 * Each implementation defines its own Native, which the shared destructor at the end destroys.
 */
#include "tests/RealDesktop.h"

#if JUCE_WINDOWS
#include "platform/WindowsHeaders.h"
#elif JUCE_LINUX
#include "tests/X11Desktop.h"
#endif

#include <cmath>

namespace
{
juce::Point<int> toPhysical (juce::Point<int> logical)
{
    return juce::Desktop::getInstance().getDisplays().logicalToPhysical (logical);
}
} // namespace

#if JUCE_WINDOWS
struct RealDesktop::Native
{
    // Sends one mouse event. The offsets matter only with a move flag, so button events leave them
    // at zero and act where the pointer already is.
    static void send (DWORD flags, LONG dx = 0, LONG dy = 0)
    {
        INPUT input {};
        input.type = INPUT_MOUSE;
        input.mi.dx = dx;
        input.mi.dy = dy;
        input.mi.dwFlags = flags;
        SendInput (1, &input, sizeof (input));
    }
};

RealDesktop::RealDesktop()
    : native (std::make_unique<Native>())
{
}

bool RealDesktop::isAvailable() const
{
    return true;
}

void RealDesktop::moveMouseTo (juce::Point<int> position)
{
    // Absolute positions run from 0 to 65535 over the whole virtual screen.
    const auto physical = toPhysical (position);
    // The virtual screen's origin is negative when a monitor lies left of or above the primary
    // one, so it is subtracted before scaling.
    const int left = GetSystemMetrics (SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics (SM_YVIRTUALSCREEN);
    // At least 2, so that the division by width - 1 below cannot be by zero.
    const int width = juce::jmax (2, GetSystemMetrics (SM_CXVIRTUALSCREEN));
    const int height = juce::jmax (2, GetSystemMetrics (SM_CYVIRTUALSCREEN));

    // Dividing by size - 1 maps the last pixel to exactly 65535. With left at 0 and a width of
    // 1920, x = 1919 gives 65535 and x = 960 gives 32785.
    Native::send (MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK,
                  (LONG) std::lround ((physical.x - left) * 65535.0 / (width - 1)),
                  (LONG) std::lround ((physical.y - top) * 65535.0 / (height - 1)));
}

void RealDesktop::pressLeftButton()
{
    Native::send (MOUSEEVENTF_LEFTDOWN);
}

void RealDesktop::releaseLeftButton()
{
    Native::send (MOUSEEVENTF_LEFTUP);
}

juce::Image RealDesktop::capture (juce::Rectangle<int> area) const
{
    // Both corners are converted and then subtracted, so the size is in physical pixels: at a
    // scale of 150 %, corners 10 and 110 become 15 and 165, a width of 150.
    const auto origin = toPhysical (area.getTopLeft());
    const auto size = toPhysical (area.getBottomRight()) - origin;

    if (size.x <= 0 || size.y <= 0)
        return {};

    auto* screen = GetDC (nullptr);
    auto* memory = CreateCompatibleDC (screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = size.x;
    info.bmiHeader.biHeight = -size.y; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The bitmap owns the memory that bits points to, so the pixels must be read before it is
    // deleted.
    auto* bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    juce::Image image;

    if (bitmap != nullptr)
    {
        auto* previous = SelectObject (memory, bitmap);

        if (BitBlt (memory, 0, 0, size.x, size.y, screen, origin.x, origin.y, SRCCOPY) != 0)
        {
            // GDI may batch its calls; the copy has to be finished before the bitmap's memory is
            // read directly.
            GdiFlush();
            image = juce::Image (juce::Image::RGB, size.x, size.y, false);
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                {
                    // Rows of 32-bit pixels need no padding, so a row is exactly size.x values
                    // long.
                    const auto bgra = static_cast<const juce::uint32*> (bits)[y * size.x + x];
                    // Blue is the lowest byte: 0x00336699 gives red 0x33, green 0x66, blue 0x99.
                    // The top byte is ignored and the colour is opaque.
                    pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) (bgra >> 16), (juce::uint8) (bgra >> 8), (juce::uint8) bgra));
                }
        }

        // A bitmap cannot be deleted while it is selected into a device context, so the previous
        // one goes back first.
        SelectObject (memory, previous);
        DeleteObject (bitmap);
    }

    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return image;
}

#elif JUCE_LINUX
struct RealDesktop::Native
{
    X11Desktop x11;
};

RealDesktop::RealDesktop()
    : native (std::make_unique<Native>())
{
}

bool RealDesktop::isAvailable() const
{
    return native->x11.isAvailable();
}

void RealDesktop::moveMouseTo (juce::Point<int> position)
{
    const auto physical = toPhysical (position);
    native->x11.movePointer (physical.x, physical.y);
}

void RealDesktop::pressLeftButton()
{
    native->x11.setLeftButton (true);
}

void RealDesktop::releaseLeftButton()
{
    native->x11.setLeftButton (false);
}

juce::Image RealDesktop::capture (juce::Rectangle<int> area) const
{
    const auto origin = toPhysical (area.getTopLeft());
    const auto size = toPhysical (area.getBottomRight()) - origin;
    std::vector<std::uint32_t> shown;

    // A failed read returns an invalid image, as on Windows.
    if (! native->x11.capture (origin.x, origin.y, size.x, size.y, shown))
        return {};

    juce::Image image (juce::Image::RGB, size.x, size.y, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    // The values are read row by row, size.x to a row; setting the top byte makes each pixel
    // opaque whatever was in it.
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            pixels.setPixelColour (x, y, juce::Colour (0xff000000 | shown[(size_t) (y * size.x + x)]));

    return image;
}

#else
// Empty, but it must be a complete type for the unique_ptr's destructor to compile. The pointer
// stays null here.
struct RealDesktop::Native
{
};

RealDesktop::RealDesktop() = default;
bool RealDesktop::isAvailable() const { return false; }
void RealDesktop::moveMouseTo (juce::Point<int>) {}
void RealDesktop::pressLeftButton() {}
void RealDesktop::releaseLeftButton() {}
juce::Image RealDesktop::capture (juce::Rectangle<int>) const { return {}; }
#endif

// Defined here rather than in the header, where Native is only declared and the unique_ptr could
// not delete it.
RealDesktop::~RealDesktop() = default;
