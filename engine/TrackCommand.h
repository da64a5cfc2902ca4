#pragma once

#include <cstdint>
#include <type_traits>
#include <variant>

class Track;

namespace Virodad
{
// Small per-track values sent from the message thread to the audio thread.
// Every record starts with the engine id of the target track (1 = master,
// 0 = nobody). Records are plain data, copied byte for byte through the
// command ring and the parameter slots.
struct SetTrackVolume
{
    uint64_t trackId = 0;
    float volume = 0.0f; // linear gain
};

struct SetTrackPan
{
    uint64_t trackId = 0;
    float pan = 0.0f;
};

struct SetTrackMute
{
    uint64_t trackId = 0;
    bool muted = false;
};

struct SetTrackSolo
{
    uint64_t trackId = 0;
    bool soloed = false;
};

struct SetTrackRecordArmed
{
    uint64_t trackId = 0;
    bool armed = false;
};

struct SetTrackMonitor
{
    uint64_t trackId = 0;
    bool monitored = false;
};

struct SetTrackEffectChainBypassed
{
    uint64_t trackId = 0;
    bool bypassed = false;
};

struct SetTrackAudioInputChannelIndex
{
    uint64_t trackId = 0;
    int32_t channelIndex = 0;
};

struct SetTrackAudioInputStereo
{
    uint64_t trackId = 0;
    bool stereo = false;
};

struct SetTrackAudioInputGainDb
{
    uint64_t trackId = 0;
    float gainDb = 0.0f;
};

struct SetTrackEffectChainOutputGainDb
{
    uint64_t trackId = 0;
    float gainDb = 0.0f;
};

struct SetTrackInstrumentOutputGainDb
{
    uint64_t trackId = 0;
    float gainDb = 0.0f;
};

struct SetTrackInstrumentOutputPan
{
    uint64_t trackId = 0;
    float pan = 0.0f;
};

struct SetTrackSurroundPan
{
    uint64_t trackId = 0;
    float azimuthDegrees = 0.0f;
    float elevationDegrees = 0.0f;
    float widthDegrees = 0.0f;
    float lfeSend = 0.0f;
};

struct SetEffectSlotMix
{
    uint64_t trackId = 0;
    int64_t slotId = 0;
    float mix = 0.0f;
};

struct SetEffectSlotPan
{
    uint64_t trackId = 0;
    int64_t slotId = 0;
    float pan = 0.0f;
};

// The alternative index is stored with the value; the order is fixed.
using TrackCommand =
    std::variant<SetTrackVolume, SetTrackPan, SetTrackMute, SetTrackSolo, SetTrackRecordArmed, SetTrackMonitor,
                 SetTrackEffectChainBypassed, SetTrackAudioInputChannelIndex, SetTrackAudioInputStereo,
                 SetTrackAudioInputGainDb, SetTrackEffectChainOutputGainDb, SetTrackInstrumentOutputGainDb,
                 SetTrackInstrumentOutputPan, SetTrackSurroundPan, SetEffectSlotMix, SetEffectSlotPan>;

static_assert (std::is_trivially_copyable_v<TrackCommand>, "commands are copied byte for byte");

uint64_t trackIdOf (const TrackCommand& command) noexcept;

// Same alternative and track id, and for the effect-slot kinds the same slot id.
bool haveSameKindAndTarget (const TrackCommand& a, const TrackCommand& b) noexcept;
} // namespace Virodad

// Stores the command's value in the track, unclamped. The effect-slot kinds
// look the slot up in the track's published effect chain; no chain or no
// such slot means nothing happens. Runs on the thread that holds the engine
// lock.
void applyTrackCommandToTrack (const Virodad::TrackCommand& command, Track& track) noexcept;
