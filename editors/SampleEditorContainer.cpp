/*
 * Draws one sample clip's waveform and loop range. Changing the content, reloading it and adopting
 * a render of it all lead to readShownClip, which resolves the id again and keeps a shared
 * reference to the clip's audio along with its length. Painting uses those kept values, so a
 * clip's new buffer appears after the next read.
 */
#include "editors/SampleEditorContainer.h"

#include "engine/TrackContent.h"

namespace Virodad
{
void SampleEditorContainer::readShownClip()
{
    // Id 0 stands for no clip and never reaches the resolver.
    auto* clip = contentId != 0 && contentResolver ? contentResolver (contentId) : nullptr;
    if (clip == nullptr || clip->type != TrackContent::sampleKind)
    {
        shownAudio.reset();
        shownLengthSeconds = 0.0;
    }
    else
    {
        shownAudio = clip->processedAudio;
        shownLengthSeconds = clip->sampleLengthSeconds;
    }
    repaint();
}

void SampleEditorContainer::reloadContent()
{
    ++reloads;
    readShownClip();
}

void SampleEditorContainer::handleAdoptedPitchRender (juce::int64 renderedId)
{
    // An empty editor also has id 0, so the zero test keeps it from counting a render.
    if (renderedId == 0 || renderedId != contentId)
        return;
    ++adoptedRenders;
    readShownClip();
}

void SampleEditorContainer::layoutSidePanel()
{
    ++sidePanelLayouts;
    repaint();
}

void SampleEditorContainer::setContent (juce::int64 id)
{
    // Setting the shown id again keeps the loop range and reads nothing; reloadContent is the way
    // to refresh.
    if (id == contentId)
        return;
    contentId = id;
    clearLoopRange();
    readShownClip();
}

void SampleEditorContainer::clearLoopRange()
{
    loopStart = 0.0;
    loopEnd = -1.0;
    repaint();
}

void SampleEditorContainer::setLoopRange (double startSeconds, double endSeconds)
{
    loopStart = startSeconds;
    loopEnd = endSeconds;
    repaint();
}

void SampleEditorContainer::contentRemoved (juce::int64 removedId)
{
    // Going through setContent also clears the loop and releases the audio.
    if (removedId != 0 && removedId == contentId)
        setContent (0);
}

void SampleEditorContainer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF1B1D20));
    // Guards the read of channel 0 and the division by the length below.
    if (shownAudio == nullptr || shownAudio->getNumChannels() == 0 || shownAudio->getNumSamples() == 0 ||
        shownLengthSeconds <= 0.0)
        return;

    const auto area = getLocalBounds().toFloat();
    const auto& audio = *shownAudio;
    const int columns = juce::jmax (1, getWidth());
    const int perColumn = juce::jmax (1, audio.getNumSamples() / columns);
    g.setColour (trackColour.isTransparent() ? juce::Colour (0xFF6FCF97) : trackColour);
    for (int x = 0; x < columns; ++x)
    {
        // Multiplied in 64 bits: column 1000 times 10,000,000 samples is 10^10, too large for an
        // int.
        const int first = (int)((juce::int64)x * audio.getNumSamples() / columns);
        const auto range = audio.findMinMax (0, first, juce::jmin (perColumn, audio.getNumSamples() - first));
        const float mid = area.getCentreY(), half = area.getHeight() * 0.5f;
        // Y grows downwards, so the highest sample is subtracted from the middle: 1.0 reaches the
        // top edge.
        const float top = mid - range.getEnd() * half;
        g.drawVerticalLine (x, top, juce::jmax (top + 1.0f, mid - range.getStart() * half)); // a flat run still shows
    }

    if (loopStart >= 0.0)
    {
        const auto toX = [&] (double s) { return (float)(s / shownLengthSeconds) * area.getWidth(); };
        g.setColour (juce::Colour (0x50FFFFFF));
        // Without an end past the start, the range shrinks to a marker one pixel wide.
        const float end = loopEnd > loopStart ? toX (loopEnd) : toX (loopStart) + 1.0f;
        g.fillRect (juce::Rectangle<float> (toX (loopStart), 0.0f, end - toX (loopStart), area.getHeight()));
    }
}
} // namespace Virodad
