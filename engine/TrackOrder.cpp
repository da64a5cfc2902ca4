/*
 * Moves a track to another position and shifts those in between by one, keeping their relative
 * order.
 */
#include "engine/HostAudioProcessor.h"

#include "Common/RenderPathGuard.h"

#include <algorithm>

bool HostAudioProcessor::moveTrack (int from, int to)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::moveTrack");
    if (from < 0 || from >= maxTracks || to < 0 || to >= maxTracks)
        return false;
    if (from == to)
        return true;

    const juce::ScopedLock sl (engineLock);
    auto first = tracks.begin();
    // Tracks A B C D: from 1 to 3 gives A C D B, from 3 to 1 gives A D B C.
    if (from < to)
        std::rotate (first + from, first + from + 1, first + to + 1);
    else
        std::rotate (first + to, first + from, first + from + 1);

    // Under the same lock, so meters and tracks change order together.
    meterBank.moveTrackMeters (from, to);
    return true;
}
