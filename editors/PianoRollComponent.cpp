#include "editors/PianoRollComponent.h"

#include <algorithm>

namespace Virodad
{
void PianoRollComponent::setNotes (PianoRollNoteList newNotes)
{
    notes = std::move (newNotes);
    // A shorter list must not leave indices behind that point past its end.
    std::erase_if (selected, [this] (int i) { return i < 0 || i >= (int)notes.size(); });
    repaint();
}

void PianoRollComponent::setLoopRange (double startBeat, double endBeat)
{
    loopStart = startBeat;
    loopEnd = endBeat;
    repaint();
}

void PianoRollComponent::setClipGeometry (double startBeat, double offsetBeats, double lengthBeats,
                                          double loopLengthBeats)
{
    geometry = {startBeat, offsetBeats, lengthBeats, loopLengthBeats};
    repaint();
}

void PianoRollComponent::setSelectedNotes (const std::vector<int>& indices)
{
    selected.clear();
    for (const int i : indices)
        if (i >= 0 && i < (int)notes.size())
            selected.push_back (i);
    repaint();
}

void PianoRollComponent::setGhostNotes (std::vector<GhostNoteClip> ghosts)
{
    ghostClips = std::move (ghosts);
    repaint();
}

void PianoRollComponent::notifySelectionChanged()
{
    if (onSelectionChanged)
        onSelectionChanged (selected);
    refresh();
    if (onChanged)
        onChanged();
}

void PianoRollComponent::refresh()
{
    ++refreshCount;
    repaint();
}

void PianoRollComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF1E1E22));
    const double shown = std::max (geometry.lengthBeats, 1.0);
    const auto area = getLocalBounds().toFloat();
    const float beatWidth = area.getWidth() / (float)shown;
    const float rowHeight = area.getHeight() / 128.0f;

    auto noteRect = [&] (const PianoRollNote& n, double offset)
    {
        const double start = n.start + offset - geometry.offsetBeats;
        return juce::Rectangle<float> ((float)start * beatWidth, (float)(127 - n.noteNumber) * rowHeight,
                                       (float)n.duration() * beatWidth, std::max (rowHeight, 1.0f));
    };

    for (const auto& ghost : ghostClips)
    {
        g.setColour (ghost.colour);
        for (const auto& n : ghost.notes)
            g.fillRect (noteRect (n, ghost.offsetBeats));
    }

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const bool isSelected = std::find (selected.begin(), selected.end(), (int)i) != selected.end();
        g.setColour (notes[i].muted ? juce::Colour (0xFF5A5A5A)
                                    : (isSelected ? juce::Colour (0xFFFFC24A) : juce::Colour (0xFF4AA3FF)));
        g.fillRect (noteRect (notes[i], 0.0));
    }

    if (loopEnd > loopStart)
    {
        g.setColour (juce::Colour (0x40FFFFFF));
        const float x0 = (float)(loopStart - geometry.offsetBeats) * beatWidth;
        const float x1 = (float)(loopEnd - geometry.offsetBeats) * beatWidth;
        g.fillRect (juce::Rectangle<float> (x0, 0.0f, x1 - x0, 3.0f));
    }
}
} // namespace Virodad
