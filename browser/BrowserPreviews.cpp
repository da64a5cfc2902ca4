#include "browser/BrowserPreviews.h"

#include "Common/RegularFile.h"
#include "theme/ThemePalette.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace Virodad::Browser
{
void TextPreviewPanel::show (const juce::String& newTitle, const juce::StringArray& newLines)
{
    title = newTitle;
    lines = newLines;
    repaint();
}

void TextPreviewPanel::clear()
{
    title.clear();
    lines.clear();
    repaint();
}

void TextPreviewPanel::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    auto area = getLocalBounds().reduced (0, 4);
    g.setColour (palette.border.panel);
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());
    g.setColour (palette.browser.text);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawFittedText (title, area.removeFromTop (22).reduced (4, 0), juce::Justification::centredLeft, 1);
    g.setFont (juce::Font (12.5f));
    g.setColour (palette.text.muted);
    for (const auto& line : lines)
    {
        if (area.getHeight() < 16)
            break;
        g.drawFittedText (line, area.removeFromTop (18).reduced (4, 0), juce::Justification::centredLeft, 1);
    }
}

void SamplePreviewPanel::showFile (const juce::File& newFile, const juce::String& displayName)
{
    file = newFile;
    juce::StringArray details;
    if (isRegularFile (file))
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        if (std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file)); reader != nullptr
            && reader->sampleRate > 0)
        {
            details.add (juce::String ((double) reader->lengthInSamples / reader->sampleRate, 2) + " s, "
                         + juce::String (reader->sampleRate / 1000.0, 1) + " kHz, "
                         + juce::String ((int) reader->numChannels) + (reader->numChannels == 1 ? " channel" : " channels"));
        }
        else
            details.add (juce::translate ("Unreadable audio file"));
    }
    details.add (file.getParentDirectory().getFullPathName());
    show (displayName.isNotEmpty() ? displayName : file.getFileName(), details);
}

void SamplePreviewPanel::showStatus (const juce::String& status)
{
    file = juce::File();
    show (status, {});
}
} // namespace Virodad::Browser
