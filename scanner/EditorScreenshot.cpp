/*
 * Opens a plug-in's editor in a window placed beyond the displays, waits until it has drawn
 * something and saves a scaled picture of it. Two sources are tried in turn: a JUCE snapshot of
 * the component and, if that gives nothing visible, the window's pixels as the X server holds
 * them, for which the window moves on screen. isImageBlank ends both waiting loops and decides
 * whether anything is saved. The waits run the message loop, so the capture must be called on the
 * message thread.
 */
#include "scanner/EditorScreenshot.h"

#include "platform/DurableFileReplace.h"
#include "platform/X11WindowCapture.h"
#include "scanner/ScanLog.h"

namespace Zurozuvu
{
juce::File coverFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("plugin_covers");
}

juce::String coverBaseName (const juce::PluginDescription& description)
{
    // The name depends on id and path alone, so a later scan finds the same cover again. Two types
    // in one file differ by id; a moved plug-in gets a new cover.
    return juce::String (description.uniqueId) + "_"
           + juce::String::toHexString (description.fileOrIdentifier.hashCode64()).toLowerCase();
}

// Looks at a grid of about 32 by 32 points. A 640 x 480 image has steps of 20 and 15, giving 1024
// samples, of which at least 51 must be drawn.
bool isImageBlank (const juce::Image& image)
{
    if (!image.isValid() || image.getWidth() < 1 || image.getHeight() < 1)
        return true;
    const int stepX = juce::jmax (1, image.getWidth() / 32);
    const int stepY = juce::jmax (1, image.getHeight() / 32);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int samples = 0, drawn = 0;
    // Rounded-down steps can give more than 32 points a row. At 100 x 100 the step is 3 with 34
    // points a row, and the cap of 1024 is reached in the 31st row.
    for (int y = 0; y < image.getHeight() && samples < 1024; y += stepY)
        for (int x = 0; x < image.getWidth() && samples < 1024; x += stepX)
        {
            const auto colour = pixels.getPixelColour (x, y);
            ++samples;
            // The channel sum is compared, not each channel: (6, 6, 6) makes 18 and counts as
            // drawn, (5, 5, 5) makes 15 and does not.
            if (colour.getAlpha() > 16 && (int) colour.getRed() + colour.getGreen() + colour.getBlue() > 16)
                ++drawn;
        }
    // With fewer than 20 samples the division gives 0; the lower bound of 1 keeps a wholly black
    // small image blank.
    return drawn < juce::jmax (1, samples / 20);
}

juce::Rectangle<int> coverSizeFor (int width, int height)
{
    // 900 x 600 becomes 320 x 213. A very flat image can come out with height 0, which the caller
    // raises to 1; the width passed in must be above 0.
    return {0, 0, 320, (int) ((float) height / (float) width * 320.0f)};
}

void pumpMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
    {
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        // Without a message manager, or once the loop has been told to quit, the call returns at
        // once; the sleep keeps this from spinning until the time is up.
        if (manager == nullptr || !manager->runDispatchLoopUntil (15))
            juce::Thread::sleep (15);
    }
}

namespace
{
// The cover window: no title, no buttons, never a dialog, so the status file
// never lists it; temporary and deaf to keys, so it takes nothing from the user.
class CoverWindow final : public juce::DocumentWindow
{
public:
    // Not put on the desktop here, so the bounds can be set before a native window exists.
    CoverWindow() : juce::DocumentWindow ({}, juce::Colours::black, 0, false) { setUsingNativeTitleBar (true); }
    // Replaces the base class's flags instead of adding to them, which is what leaves out the
    // title bar and buttons.
    int getDesktopWindowStyleFlags() const override
    {
        return juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses;
    }
};

bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
           && !juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

// Starts 200 pixels right of and below the union of the displays: two 1920 x 1080 screens side by
// side give the position 4040, 1280.
juce::Rectangle<int> offScreenBounds (juce::Rectangle<int> size)
{
    juce::Rectangle<int> all;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        all = all.getUnion (display.userArea);
    return size.withPosition (all.getRight() + 200, all.getBottom() + 200);
}

// Bottom right corner with a 20 pixel margin: an 800 x 600 editor on a 1920 x 1080 area goes to
// 1100, 460. A larger editor sticks out at the left or top.
juce::Rectangle<int> onScreenBounds (juce::Rectangle<int> size)
{
    const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto area = main != nullptr ? main->userArea : juce::Rectangle<int>();
    return size.withPosition (area.getRight() - 20 - size.getWidth(), area.getBottom() - 20 - size.getHeight());
}

// The editor's part of what the X server shows for its window.
juce::Image captureEditorPixels (juce::Component& window, juce::Component& editor)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return {};
    const auto pixels = Virodad::Platform::captureX11Window ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());
    if (!pixels.isValid())
        return {};
    // The capture is in physical pixels, the component in logical ones: at scale 2 an 800 x 600
    // editor covers 1600 x 1200. Rounding outwards may pass the edge, hence the intersection.
    const auto scale = (float) peer->getPlatformScaleFactor();
    const auto area = (window.getLocalArea (&editor, editor.getLocalBounds()).toFloat() * scale).getSmallestIntegerContainer();
    const auto clipped = area.getIntersection (pixels.getBounds());
    // A clipped image still refers to the full capture's pixels; the copy lets those go.
    return clipped.isEmpty() ? juce::Image() : pixels.getClippedImage (clipped).createCopy();
}
} // namespace

juce::String captureEditorScreenshot (juce::AudioPluginInstance& instance, const juce::String& baseName,
                                      const juce::File& logFile, bool verbose)
{
    const auto log = [&] (const juce::String& line)
    {
        if (verbose)
            appendScanLog (logFile, line);
    };

    if (!instance.hasEditor())
        return {};
    const auto folder = coverFolder();
    folder.createDirectory();
    const auto cover = folder.getChildFile (baseName + ".png");
    if (cover.existsAsFile())
        return cover.getFullPathName();

    try
    {
        // The caller owns the editor and must delete it before the instance. The window is
        // declared after it, so on an early exit or exception the window goes first.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        if (editor == nullptr)
            return {};
        if (editor->getWidth() <= 1 || editor->getHeight() <= 1)
        {
            log ("[WARN] Editor size invalid, skipping screenshot");
            return {};
        }

        // Off screen first: a JUCE editor draws into an image without ever
        // showing itself to the user. Only an editor that draws in a native
        // window of its own needs the screen, for as short a time as it takes.
        std::unique_ptr<CoverWindow> window;
        const auto size = editor->getLocalBounds();
        if (haveDisplay())
        {
            // On the desktop before the editor goes in: an embedded native window finds its parent window then.
            window = std::make_unique<CoverWindow>();
            // Placed before it gets its native window, so it does not first appear on screen.
            window->setBounds (offScreenBounds (size));
            window->addToDesktop();
            window->setContentNonOwned (editor.get(), true);
            // Fitting the window to its content can change its bounds, so they are set again.
            window->setBounds (offScreenBounds (size));
            window->setVisible (true);
        }
        editor->setVisible (true);
        // Gives the editor time to create native child windows; the test below would miss them if
        // made at once.
        pumpMessagesFor (1200);

        const auto* peer = window != nullptr ? window->getPeer() : nullptr;
        const bool nativeContent =
            peer != nullptr && Virodad::Platform::hasX11ChildWindows ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());

        // A native child window's content is missing from a component snapshot, so this loop is
        // skipped then and the image stays null, which counts as blank.
        juce::Image image;
        auto start = juce::Time::getMillisecondCounter();
        // The unsigned difference stays right even when the millisecond counter wraps around.
        while (!nativeContent && juce::Time::getMillisecondCounter() - start < 10000)
        {
            pumpMessagesFor (120);
            editor->repaint();
            image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            if (!isImageBlank (image))
                break;
        }

        if (isImageBlank (image) && window != nullptr)
        {
            // Raised, not made always-on-top: that makes a new X window here, and the
            // embedded editor's windows would go down with the old one.
            window->setBounds (onScreenBounds (size));
            window->toFront (false);
            start = juce::Time::getMillisecondCounter();
            while (juce::Time::getMillisecondCounter() - start < 10000)
            {
                pumpMessagesFor (120);
                editor->repaint();
                image = captureEditorPixels (*window, *editor);
                if (!isImageBlank (image))
                    break;
            }
            // Out of sight again before the slower scaling and writing.
            window->setBounds (offScreenBounds (size));
        }

        juce::String result;
        // After a time-out the last image may still be blank. Nothing is saved then, so a later
        // scan tries again.
        if (image.isValid() && image.getWidth() >= 1 && !isImageBlank (image))
        {
            const auto coverSize = coverSizeFor (image.getWidth(), image.getHeight());
            const auto scaled = image.rescaled (coverSize.getWidth(), juce::jmax (1, coverSize.getHeight()),
                                                juce::Graphics::highResamplingQuality);
            // Complete or not at all: a later scan reuses whatever file has the cover's name.
            juce::MemoryOutputStream png;
            if (juce::PNGImageFormat().writeImageToStream (scaled, png)
                && Virodad::replaceFileDurably (cover, png.getData(), png.getDataSize()).wasOk())
            {
                log ("[INFO] Screenshot saved: " + cover.getFullPathName());
                result = cover.getFullPathName();
            }
        }
        // The window refers to the editor without owning it, so it has to go first.
        window.reset();
        editor.reset();
        return result;
    }
    catch (...)
    {
        log ("[ERROR] Screenshot capture failed");
        return {};
    }
}
} // namespace Zurozuvu
