#pragma once

#include "engine/TrackContent.h"

#include <functional>
#include <memory>
#include <vector>

class HostAudioProcessor;
namespace VirodadStore
{
class StateStore;
}

// The shell's object for clip edits in the arrangement: the copy and cut of
// the selected clips, and what the last one took. Message thread only: the
// engine's track and clip lists change there.
struct ArrangementEditController
{
    ArrangementEditController (HostAudioProcessor& engineToUse, VirodadStore::StateStore& storeToUse,
                               int& shellSelectedTrackIndex, TrackContent*& shellSelectedContent)
        : engine (engineToUse), store (storeToUse), selectedTrackIndex (&shellSelectedTrackIndex),
          selectedContent (&shellSelectedContent)
    {
    }

    HostAudioProcessor& engine;
    VirodadStore::StateStore& store;
    int* selectedTrackIndex;        // the shell's
    TrackContent** selectedContent; // the shell's selected engine clip

    // A clip, or none, becomes the arrangement's active clip.
    std::function<void (TrackContent*)> onActiveContentChanged;
    // The tracks a cut took clips from, inside the cut's undo step (their
    // automatic crossfades are redone there).
    std::function<void (const std::vector<int>&)> onClipsCut;

    struct CopiedContent
    {
        int trackIndex = -1;
        juce::int64 clipId = 0;
        std::unique_ptr<TrackContent> content; // a private deep copy, owned
        double startBeat = 0.0;
    };
    // Filled by a successful copy or cut only, kept until the next one (also
    // across project loads).
    std::vector<CopiedContent> copiedContent;
};

// Copies (or cuts) the selected clips into the state's clip clipboard and
// takes the application clipboard for them; false when nothing was selected.
bool copySelectedTrackContent (ArrangementEditController& controller, bool cut);
