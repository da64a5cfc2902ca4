// The modulator slot array of a device: whatever is read writes back as
// JSON that reads to the same slots, and writing is stable from then on.

#include "fuzz/FuzzInput.h"

#include "Common/ModulatorSlot.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace RackSlotStyle;
    const auto slots = modulatorSlotsFromVar (VirodadFuzz::jsonFromBytes (data, size));
    const auto written = juce::JSON::toString (modulatorSlotsToVar (slots), true);
    const auto again = juce::JSON::toString (modulatorSlotsToVar (modulatorSlotsFromVar (juce::JSON::parse (written))), true);
    if (written != again)
        VirodadFuzz::fail ("modulator slots write back differently: " + written + " then " + again);
    return 0;
}
