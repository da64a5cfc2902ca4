/*
 * Reads a window's on-screen pixels into a JUCE image and tells whether a window has native
 * children. Both entry points use the calling thread's own X connection and install an error trap
 * before their first request, so a window that vanishes midway gives an empty answer. A capture
 * clips the window to the screen, reads that rectangle and converts each pixel through the colour
 * masks.
 */
#include "platform/X11WindowCapture.h"

#include "platform/XDisplayConnection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Virodad::Platform
{
namespace
{
int ignoreErrors (Display*, XErrorEvent*)
{
    return 0;
}

// X errors (a window that went away meanwhile) are answered here, not by the
// default handler, which ends the process; the previous handler comes back after.
class ErrorTrap
{
public:
    explicit ErrorTrap (Display* d) : display (d), previous (XSetErrorHandler (ignoreErrors)) {}
    ~ErrorTrap()
    {
        // Xlib delivers errors late, so the sync makes those of the trapped requests arrive while
        // ignoreErrors is still installed. Restoring first would hand them to the previous
        // handler.
        XSync (display, False);
        XSetErrorHandler (previous);
    }

private:
    Display* display;
    int (*previous) (Display*, XErrorEvent*);
};

int lowestBit (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a channel of any width to 0..255. With mask 0xF800 the shift is 11 and the maximum 31, so
// a stored 16 becomes 16 * 255 / 31 = 131. The zero-mask check also prevents a division by zero.
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const auto shifted = (pixel & mask) >> lowestBit (mask);
    const auto maximum = mask >> lowestBit (mask);
    return (juce::uint8) (shifted * 255 / maximum);
}
} // namespace

juce::Image captureX11Window (unsigned long windowId)
{
    Display* display = threadDisplayConnection();
    if (display == nullptr || windowId == 0)
        return {};
    const ErrorTrap trap (display);
    const auto window = (Window) windowId;

    XWindowAttributes attributes{};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable
        || attributes.width <= 0 || attributes.height <= 0)
        return {};

    // XGetImage needs the rectangle on the screen: only that part is read.
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, attributes.root, 0, 0, &rootX, &rootY, &child);
    const int screenWidth = WidthOfScreen (attributes.screen), screenHeight = HeightOfScreen (attributes.screen);
    // The rectangle is in window coordinates. A window 400 wide at rootX = -100 on a 1920 screen
    // gives x0 = 100 and x1 = 400, so 300 columns are read.
    const int x0 = juce::jmax (0, -rootX), y0 = juce::jmax (0, -rootY);
    const int x1 = juce::jmin (attributes.width, screenWidth - rootX);
    const int y1 = juce::jmin (attributes.height, screenHeight - rootY);
    if (x1 <= x0 || y1 <= y0)
        return {};

    XImage* pixels = XGetImage (display, window, x0, y0, (unsigned) (x1 - x0), (unsigned) (y1 - y0), AllPlanes, ZPixmap);
    if (pixels == nullptr)
        return {};

    unsigned long red = pixels->red_mask, green = pixels->green_mask, blue = pixels->blue_mask;
    // An image without masks of its own takes those of the window's visual; otherwise every
    // channel would come out 0.
    if (red == 0 && green == 0 && blue == 0 && attributes.visual != nullptr)
    {
        red = attributes.visual->red_mask;
        green = attributes.visual->green_mask;
        blue = attributes.visual->blue_mask;
    }

    // Opaque: the cover shows the editor as the screen shows it.
    juce::Image image (juce::Image::ARGB, attributes.width, attributes.height, true);
    {
        juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < y1 - y0; ++y)
            for (int x = 0; x < x1 - x0; ++x)
            {
                const auto p = XGetPixel (pixels, x, y);
                // Shifted by x0 and y0, so the pixels keep their place in the window when its left
                // or top edge is off the screen.
                out.setPixelColour (x0 + x, y0 + y,
                                    juce::Colour (channel (p, red), channel (p, green), channel (p, blue), (juce::uint8) 255));
            }
    }
    XDestroyImage (pixels);
    return image;
}

bool hasX11ChildWindows (unsigned long windowId)
{
    Display* display = threadDisplayConnection();
    if (display == nullptr || windowId == 0)
        return false;
    const ErrorTrap trap (display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, (Window) windowId, &root, &parent, &children, &count) == 0)
        return false;
    // Only the count matters here, but Xlib allocated the list and the caller has to free it.
    if (children != nullptr)
        XFree (children);
    return count > 0;
}
} // namespace Virodad::Platform
