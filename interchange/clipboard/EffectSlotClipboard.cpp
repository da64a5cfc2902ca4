/*
 * Turns the slots picked by index into clipboard values, for effects and MIDI effects alike. Both
 * public functions hand their own hosted test and conversion to toClipboard(), which copies each
 * picked record, lets refreshState() put the running plug-in's state into the copy and then
 * converts it.
 */
#include "interchange/clipboard/EffectSlotClipboard.h"

#include "engine/EffectSlot.h"
#include "engine/MidiEffectSlot.h"
#include "engine/PluginStateText.h"
#include "store/json/DeviceSlotJson.h"

namespace
{
// The first live slot with the uid decides; one that is built in, has no
// instance or has crashed leaves the stored state.
template <typename Slot>
void refreshState (juce::String& stateBase64, const juce::String& uid, const juce::OwnedArray<Slot>& live)
{
    for (auto* slot : live)
    {
        if (slot == nullptr || slot->uid != uid)
            continue;
        // An empty result does not overwrite the stored state, so a plug-in that yields nothing
        // keeps what the record held.
        if (! slot->isBuiltIn && slot->hostedPlugin != nullptr && ! slot->crashed)
            if (auto current = pluginStateToBase64 (slot->hostedPlugin); current.isNotEmpty())
                stateBase64 = current;
        return;
    }
}

template <typename Record, typename Slot, typename IsHosted, typename ToVar>
std::vector<juce::var> toClipboard (const std::vector<Record>& records, const juce::OwnedArray<Slot>* live,
                                    const std::vector<int>& indices, IsHosted isHosted, ToVar toVar)
{
    std::vector<juce::var> out;
    out.reserve (indices.size());
    for (const auto index : indices)
    {
        // Indices outside the records are skipped, while order and repeats are kept: with 3
        // records, the indices 2, 9, 0 give records 2 and 0.
        if (index < 0 || index >= (int) records.size())
            continue;
        // Copied by value, so the refreshed state reaches the clipboard without changing the
        // chain's own record.
        auto copy = records[(size_t) index];
        if (isHosted (copy) && live != nullptr && copy.uid.isNotEmpty())
            refreshState (copy.pluginStateBase64, copy.uid, *live);
        out.push_back (toVar (copy));
    }
    return out;
}
} // namespace

std::vector<juce::var> effectSlotsToClipboardVars (const std::vector<VirodadStore::EffectSlotState>& records,
                                                   const juce::OwnedArray<EffectSlot>* liveSlots,
                                                   const std::vector<int>& indices)
{
    return toClipboard (records, liveSlots, indices, [] (const VirodadStore::EffectSlotState& r) { return ! r.isInternal; },
                        [] (const VirodadStore::EffectSlotState& r) { return VirodadStore::effectSlotStateToVar (r); });
}

std::vector<juce::var> midiEffectSlotsToClipboardVars (const std::vector<VirodadStore::MidiEffectSlotState>& records,
                                                       const juce::OwnedArray<MidiEffectSlot>* liveSlots,
                                                       const std::vector<int>& indices)
{
    // A MIDI effect counts as hosted when it has a plug-in path; effects go by isInternal instead.
    return toClipboard (records, liveSlots, indices,
                        [] (const VirodadStore::MidiEffectSlotState& r) { return r.pluginPath.isNotEmpty(); },
                        [] (const VirodadStore::MidiEffectSlotState& r) { return VirodadStore::midiEffectSlotStateToVar (r); });
}
