/*
 * Checks the lookups that turn a device's type id, or a plugin's path, into the words shown for
 * it. One test fills the internal registries and walks them, so a registered device without a
 * description fails here with its id in the message. The other two use fixed ids and register
 * nothing themselves.
 */
#include "browser/DeviceDescriptions.h"

#include "effects/framework/InternalEffectRegistry.h"
#include "instruments/InternalInstrumentRegistry.h"

#include <gtest/gtest.h>

using namespace Virodad::Browser;

TEST (DeviceDescriptions, IdsAreComparedExactlyAndTheCabinetIsTheIrEffect)
{
    EXPECT_TRUE (effectDescription ("delay").startsWith ("Stereo tap delay"));
    EXPECT_TRUE (effectDescription ("Delay").isEmpty()) << "ids are case-sensitive";
    EXPECT_TRUE (effectDescription ("cabinet").isEmpty());
    EXPECT_TRUE (effectDescription ("ir").startsWith ("Cabinet impulse response"));
    EXPECT_TRUE (effectDescription ("").isEmpty());
    EXPECT_TRUE (effectDescription ("tapeecho").isNotEmpty()) << "declared without a processor, described all the same";
    EXPECT_TRUE (instrumentDescription ("zezar-ezozo").startsWith ("Six-voice"));
    EXPECT_TRUE (midiEffectDescription ("midi_scale_chord").startsWith ("Turns single notes"));
    EXPECT_TRUE (midiEffectDescription ("midi-scale-chord").isEmpty());
}

TEST (DeviceDescriptions, EveryRegisteredDeviceHasOne)
{
    registerAllInternalEffects();
    registerAllInternalMidiEffects();
    registerAllInternalInstruments();
    for (const auto* e : listInternalEffects())
        EXPECT_TRUE (effectDescription (e->typeId).isNotEmpty()) << e->typeId;
    for (const auto* e : listInternalMidiEffects())
        EXPECT_TRUE (midiEffectDescription (e->typeId).isNotEmpty()) << e->typeId;
    // Two later instruments have no row in the table yet.
    const juce::StringArray undescribed{"durediv", "slicer"};
    // Comparing the two flags works in both directions: an instrument outside the list must have
    // text, and once durediv or slicer gets a row this fails until its id is taken off the list.
    for (const auto& [id, name] : InternalInstrumentRegistry::instance().listAvailable())
        EXPECT_EQ (instrumentDescription (id).isNotEmpty(), !undescribed.contains (id)) << id;
}

TEST (DeviceDescriptions, FormatWords)
{
    // The case of a file extension does not matter, and an id of no known format, the empty one
    // included, falls back to "Plugin".
    const std::pair<const char*, const char*> cases[] = {
        {"/p/Synth.VST3", "VST3"},  {"/p/comp.vst3", "VST3"}, {"AudioUnit:aufx,abcd", "AU"}, {"/p/a.clap", "CLAP"},
        {"/p/b.LV2", "LV2"},        {"C:/p/c.dll", "Plugin"}, {"", "Plugin"},
        {"audiounit:aufx,abcd", "Plugin"}, // the Audio Unit prefix is matched as written
    };
    for (const auto& [id, word] : cases)
        EXPECT_EQ (pluginFormatDisplayName (id), word) << id;
}
