#pragma once

#include <juce_core/juce_core.h>

namespace Virodad::Rack
{
// Which rack an operation is about: a track's (by id and index) or the master's.
struct RackOwner
{
    enum class Kind
    {
        Track = 0,
        Master = 1
    };

    Kind kind = Kind::Track;
    juce::int64 trackId = 0; // 0 for the master
    int trackIndex = -1;     // -1 for the master; a negative track index means the selected track

    bool isMaster() const noexcept { return kind == Kind::Master; }
    static RackOwner master() { return {Kind::Master, 0, -1}; }
    static RackOwner track (juce::int64 id, int index) { return {Kind::Track, id, index}; }
};

inline bool operator== (const RackOwner& a, const RackOwner& b)
{
    return a.kind == b.kind && a.trackId == b.trackId && a.trackIndex == b.trackIndex;
}

enum class RackSlotKind
{
    MidiEffect = 0,
    Instrument = 1,
    AudioEffect = 2
};

// The four leading fields of most intents and of every slot view model.
struct RackSlotRef
{
    RackOwner owner;
    RackSlotKind slotKind = RackSlotKind::AudioEffect;
    juce::String slotId;
    int slotIndex = -1;
};

inline bool operator== (const RackSlotRef& a, const RackSlotRef& b)
{
    return a.owner == b.owner && a.slotKind == b.slotKind && a.slotId == b.slotId && a.slotIndex == b.slotIndex;
}
} // namespace Virodad::Rack
