/*
 * Checks the lists of built-in devices and that an entry taken from them can be dropped on the
 * rack. The id is the link between both sides: it carries a prefix for the device kind, travels in
 * the browser's drag payload and comes back as the path of a DropBrowserPluginIntent.
 */
#include "browser/DeviceTreeItems.h"
#include "rack/BuiltInDeviceCatalogue.h"
#include "rack/RackChainComponent.h"

#include "RackTestModels.h"

#include <gtest/gtest.h>

using namespace Virodad::Rack;

TEST (BuiltInDeviceCatalogue, ListsRegisteredDevicesWithDropIdsAndCategories)
{
    const auto effects = listBuiltInAudioEffectDevices();
    ASSERT_FALSE (effects.empty());
    bool sawGain = false;
    for (const auto& e : effects)
    {
        EXPECT_TRUE (e.id.startsWith ("internal-effect:")) << e.id;
        EXPECT_NE (e.id, "internal-effect:tapeecho"); // a category row without a device never shows
        if (e.id == "internal-effect:gain")
        {
            sawGain = true;
            EXPECT_EQ (e.categories.joinIntoString (","), "Utility,Mixing,Gain Staging");
        }
    }
    // Without this flag the category check above would pass unnoticed if gain were missing from
    // the list.
    EXPECT_TRUE (sawGain);
    for (const auto& m : listBuiltInMidiEffectDevices())
        EXPECT_TRUE (m.id.startsWith ("internal-midi-effect:")) << m.id;

    // Instruments are passed in as id and name pairs and keep their order. An id without known
    // categories, here sub, is still listed, just with an empty category list.
    const auto instruments = listBuiltInInstrumentDevices ({{"synth", "Synth"}, {"sub", "Sub"}});
    ASSERT_EQ (instruments.size(), 2u);
    EXPECT_EQ (instruments[0].id, "internal-instrument:synth");
    EXPECT_EQ (instruments[0].categories.joinIntoString (","), "Synthesis,Polyphonic");
    EXPECT_TRUE (instruments[1].categories.isEmpty());
}

TEST (BuiltInDeviceCatalogue, ADraggedEntryDropsIntoTheRack)
{
    RackChainComponent chain;
    chain.setSize (1200, 340);
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    chain.setViewModel (RackTest::audioTrack (1));
    // Takes whichever effect is listed first; the check below compares ids and does not depend on
    // which one it is.
    const auto gain = listBuiltInAudioEffectDevices().front();
    // The description the browser's device tree drags.
    chain.itemDropped ({Virodad::Browser::deviceDragPayload (Virodad::Browser::effectDevices, gain.name, gain.id, 0, nullptr),
                        nullptr, {1000, 100}});
    ASSERT_EQ (sent.size(), 1u);
    // std::get throws if the intent is of another kind, which fails the test.
    const auto& drop = std::get<DropBrowserPluginIntent> (sent[0]);
    EXPECT_EQ (drop.path, gain.id);
    EXPECT_EQ (drop.insertIndex, 1);
}
