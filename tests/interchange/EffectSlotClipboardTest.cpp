/*
 * Checks how chosen effect slots become clipboard values. Stored records are the base, indices
 * pick among them, and a list of live slots may supply a newer plug-in state. The tests go from no
 * live list, through real plug-in instances, to an empty list of MIDI effect slots.
 */
#include "interchange/clipboard/EffectSlotClipboard.h"

#include "engine/EffectSlot.h"
#include "engine/MidiEffectSlot.h"
#include "engine/PluginStateText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
VirodadStore::EffectSlotState hostedRecord (const juce::String& uid, const juce::String& state)
{
    VirodadStore::EffectSlotState r;
    r.uid = uid;
    r.pluginPath = "/plugins/Gain.vst3";
    r.pluginStateBase64 = state;
    return r;
}

juce::String stateOf (const juce::var& v) { return v.getProperty ("pluginStateBase64", {}).toString(); }
} // namespace

// Of the indices -1, 1, 7 and 0, only 1 and 0 exist in a list of two, and the others are skipped
// without an error. The results follow the order of the request, so "b" comes before "a".
TEST (EffectSlotClipboard, IndicesAndStoredStatesWithoutLiveSlots)
{
    auto builtIn = hostedRecord ("b", "stored-b");
    builtIn.isInternal = true;
    builtIn.pluginPath = {};
    const std::vector<VirodadStore::EffectSlotState> records { hostedRecord ("a", "stored-a"), builtIn };
    const auto values = effectSlotsToClipboardVars (records, nullptr, { -1, 1, 7, 0 });
    ASSERT_EQ (values.size(), 2u);
    EXPECT_EQ (values[0].getProperty ("uid", {}).toString(), "b");
    EXPECT_EQ (stateOf (values[1]), "stored-a");
}

#if defined(VIRODAD_TEST_VST3_GAIN)
TEST (EffectSlotClipboard, RunningPluginStateReplacesTheStoredOneUnlessCrashedOrEmpty)
{
    juce::AudioPluginFormatManager manager;
    manager.addDefaultFormats();
    juce::OwnedArray<juce::PluginDescription> types;
    juce::VST3PluginFormat().findAllTypesForFile (types, VIRODAD_TEST_VST3_GAIN);
    ASSERT_EQ (types.size(), 1);
    juce::String error;

    juce::OwnedArray<EffectSlot> live;
    // Live slots are matched to records by uid, not by position: "a" is record 0 but live slot 1,
    // and "x" sits where a lookup by position would land.
    for (const auto* uid : { "x", "a", "c" })
    {
        auto* slot = live.add (new EffectSlot());
        slot->uid = uid;
        slot->hostedPlugin = manager.createPluginInstance (*types[0], 48000.0, 64, error).release();
        ASSERT_NE (slot->hostedPlugin, nullptr) << error;
    }
    // Moving a parameter sets the state of "a" apart from that of the untouched instance in "x".
    live[1]->hostedPlugin->getParameters()[0]->setValueNotifyingHost (0.7f);
    live[2]->crashed = true;
    const auto current = pluginStateToBase64 (live[1]->hostedPlugin);

    // The four records cover a running plug-in, a crashed one, a uid with no live slot and an
    // empty uid. Only the first takes the live state.
    const std::vector<VirodadStore::EffectSlotState> records { hostedRecord ("a", "stored-a"), hostedRecord ("c", "stored-c"),
                                                                hostedRecord ("missing", "stored-m"), hostedRecord ({}, "stored-e") };
    const auto values = effectSlotsToClipboardVars (records, &live, { 0, 1, 2, 3 });
    ASSERT_EQ (values.size(), 4u);
    EXPECT_EQ (stateOf (values[0]), current);
    EXPECT_EQ (stateOf (values[1]), "stored-c") << "a crashed plug-in keeps the stored state";
    EXPECT_EQ (stateOf (values[2]), "stored-m");
    EXPECT_EQ (stateOf (values[3]), "stored-e");
    EXPECT_EQ (records[0].pluginStateBase64, "stored-a") << "the record itself is untouched";
}
#endif

TEST (EffectSlotClipboard, MidiEffectSlotsRefreshOnlyHostedOnes)
{
    VirodadStore::MidiEffectSlotState builtIn;
    builtIn.uid = "m";
    builtIn.pluginStateBase64 = "stored";
    juce::OwnedArray<MidiEffectSlot> live;
    // The same index given twice yields two values. The live list is empty, so the stored state
    // stands.
    const auto values = midiEffectSlotsToClipboardVars ({ builtIn }, &live, { 0, 0 });
    ASSERT_EQ (values.size(), 2u);
    EXPECT_EQ (stateOf (values[0]), "stored");
}
