#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The X server's pointer and screen, reached through Xlib and its XTEST extension (loaded at run
// time, as JUCE loads Xlib, so the tests link neither). Apart from JUCE, whose names Xlib's clash
// with. Physical pixels throughout.
class X11Desktop
{
public:
    X11Desktop();
    ~X11Desktop();

    // False without a display, or with one that lacks XTEST.
    bool isAvailable() const;

    void movePointer (int x, int y);
    void setLeftButton (bool down);

    // The screen's pixels over an area as 0xRRGGBB, row by row; false when they cannot be read.
    bool capture (int x, int y, int width, int height, std::vector<std::uint32_t>& pixels) const;

private:
    struct Native;
    std::unique_ptr<Native> native;

    X11Desktop (const X11Desktop&) = delete;
    X11Desktop& operator= (const X11Desktop&) = delete;
};
