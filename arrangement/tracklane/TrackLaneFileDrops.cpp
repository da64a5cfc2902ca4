/*
 * Handles files dragged onto a track lane from outside the component, from the hover hint to the
 * drop itself. Enter and move events store a verdict, text and x position in fileDrag, and the
 * paint step turns these into a tint and a label. A drop clears that state, then hands the files
 * to a callback or starts a short refusal flash held in dropFlash. Hint and drop run the same
 * checks in the same order, so a change to one needs the matching change in the other.
 */
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/tracklane/LaneBorder.h"
#include "browser/BrowserDropController.h"

#include "theme/ThemePalette.h"

namespace
{
using Virodad::DropFileKind;

// The first supported path's kind, and the path when asked.
DropFileKind firstSupported (const juce::StringArray& paths, juce::String* path = nullptr)
{
    // One index serves both results, so the path and the kind describe the same file. With no
    // supported file the caller's path is left untouched.
    const int i = Virodad::indexOfFirstSupportedDroppedFile (paths);
    if (i < 0)
        return DropFileKind::None;
    if (path != nullptr)
        *path = paths[i];
    return Virodad::classifyDroppedFile (paths[i]);
}
} // namespace

bool TrackLaneComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // JUCE sends the other drag calls only to a target that answers true here, so a lane with a
    // negative trackIndex never passes that index to a drop callback.
    return ! suspended && trackIndex >= 0 && firstSupported (files) != DropFileKind::None;
}

void TrackLaneComponent::updateFileDragHint (const juce::StringArray& paths, int x)
{
    const auto kind = firstSupported (paths);
    int mode;
    juce::String text;
    // Several files count as a group only when onFilesDropped is set; otherwise the first
    // supported one decides alone.
    if (onFilesDropped && Virodad::countSupportedDroppedFiles (paths) > 1)
    {
        mode = 1;
        text = Virodad::dropHintForEmptyArea (paths);
    }
    else
    {
        mode = Virodad::dropVerdictForTrack (kind, trackKind);
        text = Virodad::dropHintForTrack (kind, trackKind);
    }
    const bool active = kind != DropFileKind::None;
    // x is compared with the last stored position, not the last event, so slow moves add up: from
    // 100, a move to 105 is ignored and 108 repaints.
    const bool changed =
        active != fileDrag.active || mode != fileDrag.mode || text != fileDrag.text || std::abs (x - fileDrag.x) > 7;
    fileDrag.active = active;
    fileDrag.mode = mode;
    fileDrag.text = text;
    if (changed)
    {
        fileDrag.x = x;
        repaint(); // an overlay
    }
}

void TrackLaneComponent::clearFileDragHint()
{
    if (! fileDrag.active && fileDrag.text.isEmpty())
        return;
    fileDrag.active = false;
    fileDrag.text.clear();
    repaint();
}

void TrackLaneComponent::fileDragEnter (const juce::StringArray& files, int x, int) { updateFileDragHint (files, x); }

void TrackLaneComponent::fileDragMove (const juce::StringArray& files, int x, int) { updateFileDragHint (files, x); }

void TrackLaneComponent::fileDragExit (const juce::StringArray&) { clearFileDragHint(); }

void TrackLaneComponent::filesDropped (const juce::StringArray& files, int x, int)
{
    // Clearing comes before the early returns, so no outcome leaves the hint up. fileDrag.x is
    // kept, and a refusal flash places its text by it.
    fileDrag.active = false;
    fileDrag.text.clear();
    repaint();
    if (onFilesDropped && Virodad::countSupportedDroppedFiles (files) > 1)
    {
        onFilesDropped (files, std::max (0.0, x / pixelsPerBeat)); // the panel snaps it
        return;
    }
    juce::String path;
    const auto kind = firstSupported (files, &path);
    if (kind == DropFileKind::None)
        return;
    // Only verdict 2 refuses; 0 and 1 both go on to the callback.
    if (Virodad::dropVerdictForTrack (kind, trackKind) == 2)
    {
        flashDropRejected (Virodad::dropHintForTrack (kind, trackKind));
        return;
    }
    // Rounds to the nearest quarter beat: x = 100 at 30 pixels per beat is 3.33 beats, which
    // becomes 3.25.
    const double beat = std::max (0.0, std::round (x / pixelsPerBeat * 4.0) / 4.0);
    const auto& drop = kind == DropFileKind::Audio ? onAudioFileDropped
                       : kind == DropFileKind::Midi ? onMidiFileDropped
                                                    : onClipFileDropped;
    if (drop)
        drop (trackIndex, juce::File (path), beat);
}

void TrackLaneComponent::flashDropRejected (const juce::String& text)
{
    dropFlash = {true, text};
    repaintLane();
    // The first timer to fire ends the flash, also one a second refusal replaced.
    juce::Component::SafePointer<TrackLaneComponent> self (this);
    // The lane may be deleted within the 900 ms, and the SafePointer then turns null.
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
    // A live hint wins over a flash. The flash takes mode 2, so it gets no border.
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
    if (c <= 15 || text.isEmpty())
        return;
    const juce::Font font (11.0f);
    const float width = std::min (400.0f, font.getStringWidthFloat (text));
    // The inner max keeps the upper limit from falling below 4 when the text is wider than the
    // lane. In a 300 pixel lane with 120 pixel text, a pointer at 250 gives 262, held back to 176.
    const float x = juce::jlimit (4.0f, std::max (4.0f, (float) getWidth() - width - 4.0f), (float) fileDrag.x + 12.0f);
    const float y = ((float) c - font.getHeight()) / 2.0f;
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (x - 3.0f, y - 2.0f, width + 6.0f, font.getHeight() + 4.0f, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (x, y, width, font.getHeight()), juce::Justification::centredLeft, true);
}
