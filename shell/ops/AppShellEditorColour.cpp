// The clip editors' track colour: the colour of the shown clip's track goes to
// the editor of that clip's kind; with no clip shown every editor gets the
// first colour of the track palette.

#include "shell/AppShell.h"
#include "shell/state/ClipEditorsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "editors/PianoRollContainer.h"

#include "theme/AppearanceChoices.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "editors/sample/SampleEditorContainer.h"

// The colour of the clip's track, else of the selected track, else the
// palette's first colour; the editors get it (AppShellEditorColour.cpp).
juce::Colour AppShell::getTrackColourForContent (const TrackContent* clip) const
{
    const auto& tracks = store.getState().tracks;
    const auto colourOf = [&tracks] (int index)
    {
        if (index < 0 || index >= (int) tracks.size())
            return Virodad::currentTrackColours()[0];
        const auto& track = tracks[(size_t) index];
        return Virodad::trackColourFor (track.customColor, track.colorIndex);
    };
    // A clip some track holds takes that track's colour, also when the store has no such track.
    if (const int owner = findTrackIndexForContent (clip); owner >= 0)
        return colourOf (owner);
    return colourOf (engine.currentTrackIndex);
}

void AppShell::syncEditorTrackColour()
{
    auto* clip = getActiveContent();
    if (clip == nullptr)
    {
        const auto first = Virodad::currentTrackColours()[0];
        pianoRoll.setTrackColour (first);
        clipEditors->sampleEditor->setTrackColour (first);
        if (clipEditors->beatsEditor != nullptr)
            clipEditors->beatsEditor->setTrackColour (first);
        return;
    }
    const auto colour = getTrackColourForContent (clip);
    if (clip->type == TrackContent::notesKind)
        pianoRoll.setTrackColour (colour);
    else if (clip->type == TrackContent::sampleKind)
        clipEditors->sampleEditor->setTrackColour (colour);
    else if (clip->type == TrackContent::beatsKind && clipEditors->beatsEditor != nullptr)
        clipEditors->beatsEditor->setTrackColour (colour);
}
