/*
 * Turns a track and a list position into one store action that replaces the track's instrument
 * state with a preset's. Each lookup that fails returns an empty name before anything is
 * dispatched.
 */
#include "shell/BuiltInPresetLoad.h"

#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/editors/PresetFileReading.h"
#include "store/StateStore.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "instruments/InstrumentPresetId.h"

namespace Virodad
{
juce::String loadBuiltInInstrumentPreset (VirodadStore::StateStore& store, int trackIndex, int presetIndex)
{
    const auto& tracks = store.getState().tracks;
    if (trackIndex < 0 || trackIndex >= (int)tracks.size())
        return {};
    const auto instrumentId = tracks[(size_t)trackIndex].internalInstrumentId;
    if (instrumentId.isEmpty())
        return {};
    // presetIndex counts in this freshly read list, so it must come from the same listing order.
    const auto entries = listInternalEffectPresetFiles (InternalEffectPresetManager{resolveInstrumentPresetId (instrumentId)});
    if (presetIndex < 0 || presetIndex >= (int)entries.size())
        return {};
    const auto& entry = entries[(size_t)presetIndex];
    auto device = presetStateForDevice (readPresetFile (juce::File (entry.file)));
    if (device.getDynamicObject() == nullptr)
        return {};
    // Copies of a juce::var share one DynamicObject, so the clone keeps the added presetName out
    // of the object that was read.
    device = device.clone();
    device.getDynamicObject()->setProperty ("presetName", entry.name);
    VirodadStore::SetInternalInstrumentStateAction apply;
    apply.trackIndex = trackIndex;
    apply.newState = device;
    apply.undo = VirodadStore::makeActionUndoInfo ("Update internal instrument", true, true);
    store.dispatch (apply);
    return entry.name;
}
} // namespace Virodad
