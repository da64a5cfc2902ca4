/*
 * Compares the plug-in paths in the state with what the engine holds, and turns the differences
 * into mute and unmute requests. collectAutoMuteRequests walks the tracks and then the master
 * chain, and both routes end in follow, which decides from three facts: failed now, muted in the
 * state, marked on the engine object. The marks are the memory between calls, while the state is
 * only read.
 */
#include "shell/AutoMuteFailedPlugins.h"

namespace Virodad
{
namespace
{
// The numbers travel in AutoMuteRequest::kind while these names stay local, so renumbering them
// changes what the receiver reads.
enum RequestKind : int32_t
{
    muteTrack = 0,
    muteEffect = 1,
    muteMasterEffect = 2,
    unmuteTrack = 3,
    unmuteEffect = 4,
    unmuteMasterEffect = 5
};

bool slotFailed (const VirodadStore::EffectSlotState& s, const EffectSlot& slot)
{
    return !s.isInternal && s.pluginPath.isNotEmpty() && !slot.hasProcessor();
}

// One item's step: mark and mute on failure, unmark (and unmute when still muted) on recovery.
void follow (bool failed, bool stateMuted, bool& mark, int32_t muteKind, int32_t unmuteKind, AutoMuteRequest request,
             std::vector<AutoMuteRequest>& out)
{
    if (failed)
    {
        // An item the state already mutes gets no mark, so its recovery leaves that mute alone.
        if (!stateMuted && !mark)
        {
            mark = true;
            request.kind = muteKind;
            out.push_back (request);
        }
        return;
    }
    if (mark)
    {
        if (stateMuted)
        {
            request.kind = unmuteKind;
            out.push_back (request);
        }
        mark = false;
    }
}

void followChain (const std::vector<VirodadStore::EffectSlotState>& slots, const juce::OwnedArray<EffectSlot>& chain,
                  int32_t trackIndex, juce::int64 trackId, bool master, std::vector<AutoMuteRequest>& out)
{
    // State and engine slots pair by position. The shorter list ends the walk, and a null engine
    // slot is skipped without shifting the indices after it.
    for (int j = 0; j < chain.size() && j < (int)slots.size(); ++j)
        if (auto* slot = chain[j])
        {
            const auto& s = slots[(size_t)j];
            follow (slotFailed (s, *slot), s.mute, slot->autoMuted, master ? muteMasterEffect : muteEffect,
                    master ? unmuteMasterEffect : unmuteEffect, {0, trackIndex, j, trackId, s.uid}, out);
        }
}
} // namespace

std::vector<AutoMuteRequest> collectAutoMuteRequests (const VirodadStore::AppState& state, HostAudioProcessor& engine)
{
    std::vector<AutoMuteRequest> out;
    for (int i = 0; i < (int)state.tracks.size() && i < HostAudioProcessor::maxTracks; ++i)
    {
        auto* track = engine.getTrack (i);
        if (track == nullptr)
            continue;
        const auto& s = state.tracks[(size_t)i];
        const bool failed = s.instrumentPluginPath.isNotEmpty() && track->hostedInstrument == nullptr;
        follow (failed, s.mute, track->autoMuted, muteTrack, unmuteTrack, {0, i, -1, s.trackId, {}}, out);
        followChain (s.effects, track->effectSlots, i, s.trackId, false, out);
    }
    followChain (state.project.masterEffects, engine.masterEffectSlots, -1, 0, true, out);
    return out;
}
} // namespace Virodad
