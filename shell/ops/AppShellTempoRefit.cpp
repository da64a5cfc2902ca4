// After "Set BPM" the audio clips that play their sample from its start keep
// its length in seconds: their beat lengths are fitted to the new tempo.

#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "shell/ops/TempoClipRefit.h"

// After a tempo change: audio clips keep their samples' lengths in seconds
// (AppShellTempoRefit.cpp).
void AppShell::refitAudioClipLengthsToTempo()
{
    // Engine clips change only on the message thread: read without their locks.
    std::vector<Virodad::TempoRefitClip> clips;
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (const auto* track = engine.getTrack (i))
            for (const auto* clip : track->contents)
                if (clip != nullptr && clip->type == TrackContent::sampleKind)
                    clips.push_back ({clip->uniqueId, true, clip->sampleLoaded, clip->sampleLengthSeconds, clip->startBeat,
                                      clip->lengthBeats, clip->contentStartOffset, clip->loopLengthBeats});
    for (const auto& resize : Virodad::planAudioClipRefits (clips, engine.getTempoMap()))
        store.dispatch (resize);
}
