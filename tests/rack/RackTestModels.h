/*
 * Builds the rack view models and built-in editors that tests hand to rack components, and sorts
 * out the intents that come back. The builders stack: instrumentTrack extends audioTrack, and both
 * fill their slots through audioSlot and midiSlot. Each returns a plain value, so a test can
 * overwrite single fields before setting it.
 */
#pragma once

#include "rack/RackIntent.h"
#include "rack/RackViewModel.h"

#include "effects/framework/InternalEffectRegistry.h"
#include "widgets/InternalEffectComponent.h"

#include <memory>

namespace RackTest
{
using namespace Virodad::Rack;

// A built-in editor of a chosen width that counts the states it is shown.
class CountingEditor : public InternalEffectComponent
{
public:
    explicit CountingEditor (int width) { setPanelWidth (width); }
    // Counts each call, even one with an equal state, so a test can tell a needless refresh from
    // none.
    void setState (const juce::var& s) override
    {
        ++setStateCount;
        state = s;
    }
    juce::var getState() const override { return state; }
    int setStateCount = 0;
    juce::var state;
};

// Registers editor factories under test ids for one test's life.
struct TestEditors
{
    TestEditors()
    {
        for (auto [id, width] : {std::pair{"test_narrow", 100}, std::pair{"test_wide", 200}})
        {
            InternalEffectRegistry::Entry e;
            e.typeId = id;
            e.displayName = id;
            // The factory runs after the loop, so it takes its own copy of the width. Naming the
            // copy w also avoids capturing a structured binding directly, which C++ before C++20
            // does not allow.
            e.editorFactory = [w = width]() -> std::unique_ptr<InternalEffectComponent> {
                return std::make_unique<CountingEditor> (w);
            };
            InternalEffectRegistry::instance().registerEffect (std::move (e));
        }
    }
};

// The intents of one alternative among those a view sent, in order.
template <typename T>
std::vector<T> intentsOf (const std::vector<RackIntent>& sent)
{
    // get_if gives null for the other alternatives, which are skipped. The matches are copied, so
    // the result stays valid while sent grows.
    std::vector<T> out;
    for (const auto& i : sent)
        if (auto* x = std::get_if<T> (&i))
            out.push_back (*x);
    return out;
}

// With an id the slot is built-in; without one it is a hosted plugin with a path. Ids count from 0
// and names from 1: index 0 gives "fx-0" and "Effect 1".
inline AudioEffectSlotViewModel audioSlot (const RackOwner& owner, int index, const char* builtInId = nullptr)
{
    AudioEffectSlotViewModel s;
    s.owner = owner;
    s.kind = RackSlotKind::AudioEffect;
    s.slotIndex = index;
    s.slotId = "fx-" + juce::String (index);
    s.name = "Effect " + juce::String (index + 1);
    if (builtInId != nullptr)
    {
        s.isInternal = true;
        s.internalPluginId = builtInId;
    }
    else
        s.pluginPath = "/plugins/fx" + juce::String (index) + ".so";
    return s;
}

inline MidiEffectSlotViewModel midiSlot (const RackOwner& owner, int index)
{
    MidiEffectSlotViewModel s;
    s.owner = owner;
    s.kind = RackSlotKind::MidiEffect;
    s.slotIndex = index;
    s.slotId = "midi-" + juce::String (index);
    s.name = "MIDI " + juce::String (index + 1);
    s.pluginPath = "/plugins/midi" + juce::String (index) + ".so"; // hosted: the host draws the cell
    s.isInternal = false;
    return s;
}

inline RackViewModel audioTrack (int effects, juce::int64 id = 7)
{
    RackViewModel v;
    v.owner = RackOwner::track (id, 0);
    v.title = "Voice";
    v.hasRack = true;
    v.isAudioTrack = true;
    v.colour = juce::Colour (0xff4488cc);
    v.outputTargets = {{0, "Master", 1.0f}};
    for (int i = 0; i < effects; ++i)
        v.audioSlots.push_back (audioSlot (v.owner, i));
    return v;
}

// Takes the MIDI effect count first, then the audio effect count. The instrument is present even
// when both are 0, and its owner is the track's, as for the other slots.
inline RackViewModel instrumentTrack (int midiEffects, int effects)
{
    auto v = audioTrack (effects);
    v.isAudioTrack = false;
    v.isInstrumentTrack = true;
    for (int i = 0; i < midiEffects; ++i)
        v.midiSlots.push_back (midiSlot (v.owner, i));
    InstrumentSlotViewModel inst;
    inst.owner = v.owner;
    inst.kind = RackSlotKind::Instrument;
    inst.slotId = "instrument";
    inst.slotIndex = 0;
    inst.instrumentKind = 1;
    inst.pluginPath = "/plugins/synth.so";
    inst.name = "Synth";
    v.instrument = inst;
    return v;
}
} // namespace RackTest
