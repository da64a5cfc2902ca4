/*
 * Creates slot uids and applies property edits to effect slots, where some inputs mean that the
 * old value stays.
 */
#include "store/reducer/SlotChainEdits.h"

#include "store/reducer/ReducerCases.h"

namespace VirodadStore
{
juce::String newSlotUid()
{
    return juce::Uuid().toString();
}

void applyEffectSlotProperties (EffectSlotState& slot, const juce::String& name, juce::Colour colour, float mixLevel,
                                float pan)
{
    static const juce::Colour keepColour (0xff808080);

    if (name.isNotEmpty())
        slot.name = name.substring (0, 128);
    if (colour != keepColour)
        slot.color = colour;
    // Mix and pan have no keep value: a mix of 1.5 is stored as 1.
    slot.mixLevel = clampToRange (mixLevel, 0.0f, 1.0f);
    slot.pan = clampToRange (pan, -1.0f, 1.0f);
}
} // namespace VirodadStore
