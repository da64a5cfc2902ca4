/*
 * Dispatches on the alternative a command holds to read its target, compare it with another
 * command or write its value into a track. The command block uses the comparison to decide whether
 * a newer command replaces the one in a parameter slot, so it sets which updates may merge.
 * Applying does not check the track id; the caller must pass the matching track.
 */
#include "engine/TrackCommand.h"

#include "engine/Track.h"

namespace Virodad
{
uint64_t trackIdOf (const TrackCommand& command) noexcept
{
    return std::visit ([] (const auto& c) { return c.trackId; }, command);
}

bool haveSameKindAndTarget (const TrackCommand& a, const TrackCommand& b) noexcept
{
    // The index test also guards the std::get calls below: with equal indices they cannot throw,
    // which would end the program in a noexcept function.
    if (a.index() != b.index() || trackIdOf (a) != trackIdOf (b))
        return false;

    // Slots of one track are separate targets: mixes for slots 5 and 6 on track 3 must not match,
    // or the later would overwrite the earlier.
    if (const auto* mix = std::get_if<SetEffectSlotMix> (&a))
        return mix->slotId == std::get<SetEffectSlotMix> (b).slotId;
    if (const auto* pan = std::get_if<SetEffectSlotPan> (&a))
        return pan->slotId == std::get<SetEffectSlotPan> (b).slotId;

    // The value plays no part: volumes 0.5 and 0.8 for track 3 match.
    return true;
}
} // namespace Virodad

namespace
{
// There is no catch-all handler, so a new alternative without its own lambda stops the build.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Clang before 17 deduces no aggregate's template arguments by itself.
template <class... Ts> Overloaded (Ts...) -> Overloaded<Ts...>;
} // namespace

void applyTrackCommandToTrack (const Virodad::TrackCommand& command, Track& track) noexcept
{
    using namespace Virodad;

    std::visit (
        Overloaded{
            [&] (const SetTrackVolume& c) { track.volume = c.volume; },
            [&] (const SetTrackPan& c) { track.pan = c.pan; },
            [&] (const SetTrackMute& c) { track.muted = c.muted; },
            [&] (const SetTrackSolo& c) { track.soloed = c.soloed; },
            [&] (const SetTrackRecordArmed& c) { track.recordArmed = c.armed; },
            [&] (const SetTrackMonitor& c) { track.monitoring = c.monitored; },
            [&] (const SetTrackEffectChainBypassed& c) { track.setChainBypassedByDrain (c.bypassed); },
            [&] (const SetTrackAudioInputChannelIndex& c) { track.audioInputChannel = c.channelIndex; },
            [&] (const SetTrackAudioInputStereo& c) { track.audioInputStereo = c.stereo; },
            [&] (const SetTrackAudioInputGainDb& c) { track.audioInputGainDb = c.gainDb; },
            [&] (const SetTrackEffectChainOutputGainDb& c) { track.effectChainOutputGainDb = c.gainDb; },
            [&] (const SetTrackInstrumentOutputGainDb& c) { track.instrumentOutputGainDb = c.gainDb; },
            [&] (const SetTrackInstrumentOutputPan& c) { track.instrumentOutputPan = c.pan; },
            [&] (const SetTrackSurroundPan& c)
            {
                // One record carries all four, so merging never mixes two updates.
                track.surroundAzimuth = c.azimuthDegrees;
                track.surroundElevation = c.elevationDegrees;
                track.surroundWidth = c.widthDegrees;
                track.surroundLfe = c.lfeSend;
            },
            [&] (const SetEffectSlotMix& c)
            {
                if (auto* slot = findEffectSlot (track.effectChain.readForAudio(), c.slotId))
                    slot->mix = c.mix;
            },
            [&] (const SetEffectSlotPan& c)
            {
                if (auto* slot = findEffectSlot (track.effectChain.readForAudio(), c.slotId))
                    slot->pan = c.pan;
            },
        },
        command);
}
