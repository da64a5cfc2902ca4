#pragma once

#include "store/StateStore.h"
#include "sync/StateStoreSync.h"

#include <functional>
#include <memory>

class HostAudioProcessor;
struct TrackContent;

// Moves, clones and deletes clips for the arrangement presenter. Each
// operation checks the clip and the target, dispatches one undo step and
// leaves the engine clips to the sync, which follows the store. Owned by the
// shell, message thread only.
class ClipMoveController
{
public:
    struct Callbacks
    {
        std::function<void()> refreshViews;
        std::function<void()> refreshClipAutomationView;
        std::function<void (const TrackContent*)> clipRemoved;
        std::function<void (TrackContent*)> activeClipChanged;
        std::function<void (int trackIndex, juce::int64 contentId)> contentLayoutChanged;
    };

    // `sync` is the shell's slot, filled before the first operation and
    // emptied only after the controller is gone; the two fields are the
    // shell's and outlive it.
    ClipMoveController (HostAudioProcessor& engine, VirodadStore::StateStore& store,
                        const std::unique_ptr<VirodadStore::StateStoreSync>& sync, const int& currentTrackIndex,
                        TrackContent* const& activeClip, Callbacks callbacks);

    // On its track one "Move clip" step; onto another one "Move clip to track"
    // where the clip's kind fits. Beats below 0 become 0; a clip being
    // recorded stays where it is.
    void moveClip (int sourceTrack, TrackContent* clip, int targetTrack, double beat);
    void moveClipById (int sourceTrack, juce::int64 contentId, int targetTrack, double beat);
    // A clip another panel names by id: one "Move clip to track" step onto a
    // track of the state whose kind takes the clip (notes onto instrument,
    // audio onto audio, beats onto drums tracks; other clips nowhere).
    void moveClipToTrackById (juce::int64 contentId, int targetTrack, double beat);
    // One "Clone clip" step onto the track 0..127 (clamped); across tracks
    // notes only onto instrument tracks and audio only onto audio tracks.
    void cloneClipToTrack (int sourceTrack, juce::int64 contentId, int targetTrack, double beat, bool asAlias);
    // One "Delete clip" step for a clip the store holds on whichever track it
    // lies; the active clip is let go first.
    void deleteClip (int trackIndex, const TrackContent* clip);

    Callbacks callbacks;

private:
    TrackContent* findClip (juce::int64 contentId) const;
    bool moveInStore (int sourceTrack, juce::int64 contentId, int targetTrack, double beat);
    void refreshAfterEdit();

    HostAudioProcessor& engine;
    VirodadStore::StateStore& store;
    const std::unique_ptr<VirodadStore::StateStoreSync>& sync;
    const int& currentTrackIndex;
    TrackContent* const& activeClip;
};
