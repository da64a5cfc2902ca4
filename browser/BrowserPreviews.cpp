#include "browser/BrowserPreviews.h"

#include "Common/RegularFile.h"
#include "theme/ThemePalette.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <utility>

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
    playhead = -1.0;
    repaint();
}

void TextPreviewPanel::setPlaying (bool on)
{
    if (std::exchange (playing, on) != on)
        repaint();
}

void TextPreviewPanel::setPlayheadFraction (double fraction)
{
    const double next = fraction < 0.0 ? -1.0 : juce::jlimit (0.0, 1.0, fraction);
    if (next == playhead)
        return;
    const auto oldX = juce::roundToInt (playhead * getWidth()), newX = juce::roundToInt (next * getWidth());
    playhead = next;
    // Only the old and the new line are painted again.
    if (oldX >= 0)
        repaint (oldX - 2, 0, 4, getHeight());
    if (newX >= 0)
        repaint (newX - 2, 0, 4, getHeight());
}

void TextPreviewPanel::setPlayheadBeats (double beats)
{
    setPlayheadFraction (lengthBeats > 0.0 && beats >= 0.0 ? std::fmod (beats, lengthBeats) / lengthBeats : -1.0);
}

void TextPreviewPanel::setHint (const juce::String& text)
{
    if (text == hint)
        return;
    hint = text;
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
    if (hint.isNotEmpty() && area.getHeight() >= 16)
    {
        g.setColour (palette.accent.primary.withAlpha (0.8f));
        g.drawFittedText (hint, area.removeFromBottom (18).reduced (4, 0), juce::Justification::centredLeft, 1);
    }
    if (playhead >= 0.0)
    {
        g.setColour (palette.accent.primary);
        g.fillRect (juce::roundToInt (playhead * getWidth()) - 1, 1, 2, getHeight() - 1);
    }
}

void SamplePreviewPanel::showFile (const juce::File& newFile, const juce::String& displayName)
{
    file = newFile;
    lengthSeconds = 0.0;
    downloadProgress = -1.0f;
    juce::StringArray details;
    if (isRegularFile (file))
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        if (std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file)); reader != nullptr
            && reader->sampleRate > 0)
        {
            lengthSeconds = (double) reader->lengthInSamples / reader->sampleRate;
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
    lengthSeconds = 0.0;
    show (status, {});
}

void SamplePreviewPanel::showDownloading (const juce::String& name)
{
    file = juce::File();
    lengthSeconds = 0.0;
    downloadProgress = -0.01f;
    show (name, {juce::translate ("Loading...")});
}

void SamplePreviewPanel::setDownloadProgress (float progress)
{
    if (progress == downloadProgress)
        return;
    downloadProgress = progress;
    repaint();
}

void SamplePreviewPanel::setPlayheadSeconds (double seconds)
{
    setPlayheadFraction (lengthSeconds > 0.0 && seconds >= 0.0 ? seconds / lengthSeconds : -1.0);
}
} // namespace Virodad::Browser
