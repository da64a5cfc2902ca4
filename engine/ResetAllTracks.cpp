/*
 * Resets the tracks under the engine lock but keeps their detached instruments alive until the
 * graph is published.
 */
#include "engine/HostAudioProcessor.h"

#include "Common/RenderPathGuard.h"

#include <vector>

void HostAudioProcessor::resetAllTracks()
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::resetAllTracks");
    std::vector<Track::DetachedInstrument> detached;
    // Reserved up front so that push_back need not allocate while the lock is held.
    detached.reserve ((size_t)maxTracks);
    {
        const juce::ScopedLock sl (engineLock);
        for (int i = 0; i < maxTracks; ++i)
            if (auto* track = getTrack (i))
                detached.push_back (track->resetAndDetach());
    }
    publishEngineGraph();
    // Plug-in tear-down may take long: only now, with the lock released.
    detached.clear();
}
