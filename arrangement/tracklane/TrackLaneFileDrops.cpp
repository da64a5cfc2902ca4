#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/tracklane/LaneBorder.h"

#include "theme/ThemePalette.h"

namespace
{
constexpr int audioFile = 1, midiFile = 2, clipFile = 3;

int firstSupported (const juce::StringArray& paths, juce::String* path = nullptr)
{
    for (const auto& p : paths)
        if (const int kind = TrackLaneComponent::fileKindOf (p); kind != 0)
        {
            if (path != nullptr)
                *path = p;
            return kind;
        }
    return 0;
}

int supportedCount (const juce::StringArray& paths)
{
    int n = 0;
    for (const auto& p : paths)
        n += TrackLaneComponent::fileKindOf (p) != 0 ? 1 : 0;
    return n;
}
} // namespace

int TrackLaneComponent::fileKindOf (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    if (dot < 0 || dot < path.lastIndexOfChar ('/') || dot < path.lastIndexOfChar ('\\'))
        return 0;
    const auto extension = path.substring (dot).toLowerCase();
    if (juce::StringArray{".wav", ".mp3", ".flac", ".aiff", ".aif", ".ogg"}.contains (extension))
        return audioFile;
    if (extension == ".mid" || extension == ".midi")
        return midiFile;
    return extension == ".kelvclip" ? clipFile : 0;
}

int TrackLaneComponent::fileFitOf (int fileKind, int kindOfTrack)
{
    if (kindOfTrack == 3 || fileKind == 0)
        return 2;
    switch (fileKind)
    {
        case audioFile: return kindOfTrack == 1 ? 0 : 1;
        case midiFile: return kindOfTrack == 0 ? 0 : 2;
        case clipFile: return kindOfTrack == 0 || kindOfTrack == 2 ? 0 : 2;
        default: return 2;
    }
}

juce::String TrackLaneComponent::oneFileHint (int fileKind, int kindOfTrack)
{
    if (fileKind == 0)
        return {};
    if (kindOfTrack == 3)
        return TRANS ("Buses hold automation only");
    const bool fits = fileFitOf (fileKind, kindOfTrack) == 0;
    switch (fileKind)
    {
        case audioFile: return fits ? TRANS ("Drop sample here") : TRANS ("Audio lands on an Audio track");
        case midiFile: return fits ? TRANS ("Drop MIDI here") : TRANS ("MIDI needs an Instrument track");
        default:
            if (kindOfTrack == 0)
                return TRANS ("Drop notes clip here");
            return kindOfTrack == 2 ? TRANS ("Drop clip here") : TRANS ("Clips need an Instrument or Drums track");
    }
}

juce::String TrackLaneComponent::severalFilesHint (const juce::StringArray& paths)
{
    int counts[4]{}, folders = 0;
    for (const auto& p : paths)
    {
        if (juce::File::isAbsolutePath (p) && juce::File (p).isDirectory())
            ++folders;
        else
            ++counts[fileKindOf (p)];
    }
    const int kinds = (counts[1] > 0) + (counts[2] > 0) + (counts[3] > 0);
    if (kinds == 0 && folders == 0)
        return {};
    if (folders > 0 || kinds > 1)
        return TRANS ("Drop to create tracks");
    if (counts[clipFile] > 0)
        return TRANS ("Drop to create track from clip");
    if (counts[midiFile] > 0)
        return counts[midiFile] == 1 ? TRANS ("Drop to create Instrument track") : TRANS ("Drop to create Instrument tracks");
    return counts[audioFile] == 1 ? TRANS ("Drop to create Audio track") : TRANS ("Drop to create Audio tracks");
}

bool TrackLaneComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return ! suspended && trackIndex >= 0 && firstSupported (files) != 0;
}

void TrackLaneComponent::updateFileDragHint (const juce::StringArray& paths, int x)
{
    juce::String first;
    const int kind = firstSupported (paths, &first);
    int mode;
    juce::String text;
    if (onFilesDropped && supportedCount (paths) > 1)
    {
        mode = 1;
        text = severalFilesHint (paths);
    }
    else
    {
        mode = fileFitOf (kind, trackKind);
        text = oneFileHint (kind, trackKind);
    }
    const bool active = kind != 0;
    const bool changed = active != fileDrag.active || mode != fileDrag.mode || text != fileDrag.text
                         || std::abs (x - fileDrag.x) > 7;
    // The ghost of the clip the drop makes, at the snapped beat, as long as the file's estimate.
    if (active && (first != fileDrag.path || ! fileDrag.active))
        fileDrag.lengthBeats = estimateDropLengthBeats && kind != clipFile ? estimateDropLengthBeats (first, kind == midiFile) : 4.0;
    fileDrag.path = first;
    fileDrag.active = active;
    fileDrag.midi = kind == midiFile;
    fileDrag.mode = mode;
    fileDrag.text = text;
    if (changed)
    {
        fileDrag.x = x;
        fileDrag.beat = std::max (0.0, std::round (x / pixelsPerBeat * 4.0) / 4.0); // where the drop puts it
        repaint(); // an overlay
    }
}

void TrackLaneComponent::clearFileDragHint()
{
    if (! fileDrag.active && fileDrag.text.isEmpty())
        return;
    fileDrag.active = false;
    fileDrag.text.clear();
    fileDrag.path.clear();
    repaint();
}

void TrackLaneComponent::fileDragEnter (const juce::StringArray& files, int x, int) { updateFileDragHint (files, x); }

void TrackLaneComponent::fileDragMove (const juce::StringArray& files, int x, int) { updateFileDragHint (files, x); }

void TrackLaneComponent::fileDragExit (const juce::StringArray&) { clearFileDragHint(); }

void TrackLaneComponent::filesDropped (const juce::StringArray& files, int x, int)
{
    fileDrag.active = false;
    fileDrag.text.clear();
    fileDrag.path.clear();
    repaint();
    if (onFilesDropped && supportedCount (files) > 1)
    {
        onFilesDropped (files, std::max (0.0, x / pixelsPerBeat)); // the panel snaps it
        return;
    }
    juce::String path;
    const int kind = firstSupported (files, &path);
    if (kind == 0)
        return;
    if (fileFitOf (kind, trackKind) == 2)
    {
        flashDropRejected (oneFileHint (kind, trackKind));
        return;
    }
    const double beat = std::max (0.0, std::round (x / pixelsPerBeat * 4.0) / 4.0);
    const auto& drop = kind == audioFile ? onAudioFileDropped : kind == midiFile ? onMidiFileDropped : onClipFileDropped;
    if (drop)
        drop (trackIndex, juce::File (path), beat);
}

void TrackLaneComponent::flashDropRejected (const juce::String& text)
{
    dropFlash = {true, text};
    repaintLane();
    // The first timer to fire ends the flash, also one a second refusal replaced.
    juce::Component::SafePointer<TrackLaneComponent> self (this);
    juce::Timer::callAfterDelay (900, [self]
                                 {
                                     if (self == nullptr)
                                         return;
                                     self->dropFlash = {};
                                     self->repaintLane();
                                 });
}

void TrackLaneComponent::drawFileDropOverlay (juce::Graphics& g)
{
    const bool hint = fileDrag.active && fileDrag.text.isNotEmpty();
    if (! hint && ! dropFlash.active)
        return;
    const auto& drag = ThemePalette::instance().app.dragDrop;
    const int mode = hint ? fileDrag.mode : 2;
    const auto& text = hint ? fileDrag.text : dropFlash.text;
    g.setColour (! hint ? drag.fileRejectFlash : mode == 0 ? drag.fileOverlay : mode == 1 ? drag.fileRedirectOverlay
                                                                                    : drag.fileRejectOverlay);
    g.fillRect (getLocalBounds());
    if (mode == 0)
    {
        g.setColour (drag.fileBorder);
        drawVisibleBorder (g, getLocalBounds().reduced (2), 2);
    }

    const int c = collapsed || clipAreaHeight() <= 0 ? getHeight() : clipAreaHeight();
    if (hint && mode != 2)
    {
        // The ghost of the clip the drop makes.
        const float z = (float) pixelsPerBeat;
        const juce::Rectangle<float> ghost ((float) fileDrag.beat * z, 3.0f,
                                            std::max (12.0f, (float) fileDrag.lengthBeats * z),
                                            c >= 17 ? (float) c - 6.0f : 10.0f);
        g.setColour (juce::Colour (0xFF38B6FF).withAlpha (0.26f));
        g.fillRoundedRectangle (ghost, 3.0f);
        g.setColour (juce::Colour (0xFF8BD8FF));
        g.drawRoundedRectangle (ghost, 3.0f, 2.0f);
    }
    if (c <= 15 || text.isEmpty())
        return;
    const juce::Font font (11.0f);
    const float width = std::min (400.0f, font.getStringWidthFloat (text));
    const float x = juce::jlimit (4.0f, std::max (4.0f, (float) getWidth() - width - 4.0f), (float) fileDrag.x + 12.0f);
    const float y = ((float) c - font.getHeight()) / 2.0f;
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (x - 3.0f, y - 2.0f, width + 6.0f, font.getHeight() + 4.0f, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (x, y, width, font.getHeight()), juce::Justification::centredLeft, true);
}
