#pragma once

#include "effects/framework/MeterReadings.h"
#include "rack/RackViewModel.h"

#include <cstring>

// The gate meter as a slot's readings carry it: the two levels as they are,
// the gain's bits and the state code in the 8 bytes, the valid flag in the
// extra int. Plain values, any thread.
namespace Virodad::Rack
{
inline void storeGateMeter (EffectSlotReadings& out, const GateMeterReading& r)
{
    out.gateMeter.a = r.inputDb;
    out.gateMeter.b = r.outputDb;
    uint32_t gainBits = 0;
    std::memcpy (&gainBits, &r.gain, sizeof (gainBits));
    out.gateMeter.extra = (juce::int64) (((uint64_t) (uint32_t) (int32_t) r.state << 32) | gainBits);
    out.gateExtra = r.valid ? 1 : 0;
}

inline GateMeterReading gateMeterOf (const EffectSlotReadings& in)
{
    GateMeterReading r;
    r.inputDb = in.gateMeter.a;
    r.outputDb = in.gateMeter.b;
    const auto bits = (uint32_t) ((uint64_t) in.gateMeter.extra & 0xffffffffu);
    std::memcpy (&r.gain, &bits, sizeof (bits));
    r.state = (float) (int32_t) (uint32_t) ((uint64_t) in.gateMeter.extra >> 32);
    r.valid = in.gateExtra != 0;
    return r;
}
} // namespace Virodad::Rack
