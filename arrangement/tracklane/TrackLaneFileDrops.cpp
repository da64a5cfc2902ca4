#include "arrangement/tracklane/TrackLaneComponent.h"

#include "theme/ThemePalette.h"

namespace
{
bool anyOf (const juce::StringArray& files, bool (*test) (const juce::String&))
{
    for (const auto& f : files)
        if (test (f))
            return true;
    return false;
}

juce::StringArray onlyOf (const juce::StringArray& files, bool (*test) (const juce::String&))
{
    juce::StringArray out;
    for (const auto& f : files)
        if (test (f))
            out.add (f);
    return out;
}
} // namespace

bool TrackLaneComponent::isSampleFile (const juce::String& path)
{
    return juce::File (path).hasFileExtension ("wav;aif;aiff;flac;mp3;ogg");
}

bool TrackLaneComponent::isMidiFile (const juce::String& path)
{
    return juce::File (path).hasFileExtension ("mid;midi");
}

bool TrackLaneComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return ! suspended && trackIndex >= 0 && (anyOf (files, isSampleFile) || anyOf (files, isMidiFile));
}

void TrackLaneComponent::fileDragEnter (const juce::StringArray& files, int x, int)
{
    const bool midi = ! anyOf (files, isSampleFile);
    const auto first = midi ? onlyOf (files, isMidiFile)[0] : onlyOf (files, isSampleFile)[0];
    fileDrag.active = true;
    fileDrag.midi = midi;
    fileDrag.x = x;
    fileDrag.beat = snapBeatAtX ((float) x);
    fileDrag.lengthBeats = estimateDropLengthBeats ? estimateDropLengthBeats (first, midi) : 4.0;
    fileDrag.text = midi ? TRANS ("Drop MIDI clip") : TRANS ("Drop sample clip");
    repaint(); // the ghost is an overlay
}

void TrackLaneComponent::fileDragMove (const juce::StringArray& files, int x, int y)
{
    fileDragEnter (files, x, y);
}

void TrackLaneComponent::fileDragExit (const juce::StringArray&)
{
    fileDrag = {};
    repaint();
}

void TrackLaneComponent::filesDropped (const juce::StringArray& files, int x, int)
{
    fileDrag = {};
    repaint();
    const double beat = snapBeatAtX ((float) x);
    if (const auto samples = onlyOf (files, isSampleFile); ! samples.isEmpty() && onSampleFilesDropped)
        onSampleFilesDropped (trackIndex, samples, beat);
    if (const auto midi = onlyOf (files, isMidiFile); ! midi.isEmpty() && onMidiFilesDropped)
        onMidiFilesDropped (trackIndex, midi, beat);
}

void TrackLaneComponent::drawFileDrop (juce::Graphics& g)
{
    if (! fileDrag.active)
        return;
    const auto& drag = ThemePalette::instance().app.dragDrop;
    g.setColour (drag.fileOverlay);
    g.fillRect (getLocalBounds());
    g.setColour (drag.fileBorder);
    g.drawRect (getLocalBounds().reduced (2), 2);

    // The ghost of the clip the drop makes, at the snapped beat.
    const float z = (float) pixelsPerBeat, h = (float) effectiveClipAreaHeight();
    const juce::Rectangle<float> ghost ((float) fileDrag.beat * z, 3.0f, std::max (12.0f, (float) fileDrag.lengthBeats * z),
                                        h >= 17.0f ? h - 6.0f : 10.0f);
    g.setColour (juce::Colour (0xFF38B6FF).withAlpha (0.26f));
    g.fillRoundedRectangle (ghost, 3.0f);
    g.setColour (juce::Colour (0xFF8BD8FF));
    g.drawRoundedRectangle (ghost, 3.0f, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (10.0f);
    g.drawText (fileDrag.text, ghost.reduced (4.0f, 2.0f), juce::Justification::topLeft, true);
}

namespace
{
juce::String pathOfFileItem (const juce::var& d)
{
    const auto type = d.getProperty ("type", {}).toString();
    return type == "browser_sample" || type == "browser_midi" ? d.getProperty ("path", {}).toString() : juce::String();
}
} // namespace

bool TrackLaneComponent::isBrowserDragDescription (const juce::var& d)
{
    static const juce::StringArray types{"browser_sample", "browser_midi", "instrument", "effect", "midi-effect",
                                         "browser_track_preset"};
    return d.isObject() && types.contains (d.getProperty ("type", {}).toString())
           && d.getProperty ("path", {}).toString().isNotEmpty();
}

bool TrackLaneComponent::isChordClipDescription (const juce::var& d)
{
    return d.isObject() && d.getProperty ("type", {}).toString() == "harmony_chord_clip"
           && d.getProperty ("notes", {}).isArray();
}

bool TrackLaneComponent::isRecorderTakeDescription (const juce::var& d)
{
    return d.isObject() && d.getProperty ("type", {}).toString() == "recorder_take"
           && (juce::int64) d.getProperty ("documentId", 0) != 0;
}

bool TrackLaneComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return ! suspended && trackIndex >= 0
           && (isBrowserDragDescription (details.description) || isRecorderTakeDescription (details.description)
               || isChordClipDescription (details.description));
}

void TrackLaneComponent::itemDragEnter (const SourceDetails& details)
{
    if (const auto path = pathOfFileItem (details.description); path.isNotEmpty())
        fileDragEnter ({path}, details.localPosition.x, details.localPosition.y);
    else if (isRecorderTakeDescription (details.description))
    {
        fileDrag.active = true;
        fileDrag.midi = false;
        fileDrag.x = details.localPosition.x;
        fileDrag.beat = snapBeatAtX ((float) details.localPosition.x);
        fileDrag.lengthBeats = 4.0;
        fileDrag.text = TRANS ("Drop take");
        repaint();
    }
}

void TrackLaneComponent::itemDragMove (const SourceDetails& details) { itemDragEnter (details); }

void TrackLaneComponent::itemDragExit (const SourceDetails&) { fileDragExit ({}); }

void TrackLaneComponent::itemDropped (const SourceDetails& details)
{
    if (const auto path = pathOfFileItem (details.description); path.isNotEmpty())
    {
        filesDropped ({path}, details.localPosition.x, details.localPosition.y);
        return;
    }
    fileDragExit ({});
    const auto& d = details.description;
    if (isRecorderTakeDescription (d))
    {
        if (onRecorderTakeDropped)
            onRecorderTakeDropped (trackIndex, (juce::int64) d.getProperty ("documentId", 0),
                                   snapBeatAtX ((float) details.localPosition.x),
                                   d.hasProperty ("selStart") ? (double) d.getProperty ("selStart", -1.0) : -1.0,
                                   d.hasProperty ("selEnd") ? (double) d.getProperty ("selEnd", -1.0) : -1.0);
        return;
    }
    if (isChordClipDescription (d))
    {
        if (onChordClipDropped)
            onChordClipDropped (trackIndex, snapBeatAtX ((float) details.localPosition.x), d);
        return;
    }
    if (onBrowserItemDropped)
        onBrowserItemDropped (trackIndex, d);
}
