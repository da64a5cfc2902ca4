#include "scanner/EditorScreenshot.h"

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
    return juce::String (description.uniqueId) + "_"
           + juce::String::toHexString (description.fileOrIdentifier.hashCode64()).toLowerCase();
}

bool isImageBlank (const juce::Image& image)
{
    if (!image.isValid() || image.getWidth() < 1 || image.getHeight() < 1)
        return true;
    const int stepX = juce::jmax (1, image.getWidth() / 32);
    const int stepY = juce::jmax (1, image.getHeight() / 32);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int samples = 0, drawn = 0;
    for (int y = 0; y < image.getHeight() && samples < 1024; y += stepY)
        for (int x = 0; x < image.getWidth() && samples < 1024; x += stepX)
        {
            const auto colour = pixels.getPixelColour (x, y);
            ++samples;
            if (colour.getAlpha() > 16 && (int) colour.getRed() + colour.getGreen() + colour.getBlue() > 16)
                ++drawn;
        }
    return drawn < juce::jmax (1, samples / 20);
}

juce::Rectangle<int> coverSizeFor (int width, int height)
{
    return {0, 0, 320, (int) ((float) height / (float) width * 320.0f)};
}

void pumpMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
    {
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        if (manager == nullptr || !manager->runDispatchLoopUntil (15))
            juce::Thread::sleep (15);
    }
}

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
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        if (editor == nullptr)
            return {};
        if (editor->getWidth() <= 1 || editor->getHeight() <= 1)
        {
            log ("[WARN] Editor size invalid, skipping screenshot");
            return {};
        }

        // The editor is drawn into an image and never added to the desktop, so a
        // background scan never puts a plug-in window in front of the user.
        editor->setVisible (true);
        pumpMessagesFor (1200);
        juce::Image image;
        const auto start = juce::Time::getMillisecondCounter();
        while (juce::Time::getMillisecondCounter() - start < 10000)
        {
            pumpMessagesFor (120);
            editor->repaint();
            image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            if (!isImageBlank (image))
                break;
        }

        juce::String result;
        if (image.isValid() && image.getWidth() >= 1 && !isImageBlank (image))
        {
            const auto size = coverSizeFor (image.getWidth(), image.getHeight());
            const auto scaled = image.rescaled (size.getWidth(), juce::jmax (1, size.getHeight()),
                                                juce::Graphics::highResamplingQuality);
            juce::FileOutputStream out (cover, 16384);
            if (out.openedOk())
            {
                juce::PNGImageFormat png;
                if (png.writeImageToStream (scaled, out))
                {
                    out.flush();
                    log ("[INFO] Screenshot saved: " + cover.getFullPathName());
                }
            }
            result = cover.getFullPathName();
        }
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
