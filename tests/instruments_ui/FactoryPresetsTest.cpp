/*
 * Checks how factory presets reach a device's preset folder and what an instrument panel shows on
 * its first use. Each test works in its own temporary home, because the preset folders are
 * resolved below it. The first tests run the way a panel goes in the rack: build it, bind an
 * engine, announce a new instrument, then compare the engine's state with a copy taken beforehand.
 * The later ones call the seeding function directly and vary what already exists on disk, so a
 * count of written presets tells which condition stopped it.
 */
#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"
#include "instrumentpanels/sub/SubPanel.h"
#include "instrumentpanels/synth/SynthPanel.h"
#include "instrumentpanels/vocoder/VocoderPanel.h"

#include "PanelTestSupport.h"
#include "effects/editors/FactoryPresetInstall.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/editors/PresetFolders.h"
#include "effects/eq/PresetFile.h"
#include "instrumentpanels/common/FactoryPresets.h"
#include "support/TemporaryHome.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The engines keep the preset name in different places: behind a get(), as a plain member, or
// reachable here through the saved state. These overloads let the checks ask any of them the same
// way.
juce::String presetNameOf (SynthEngine& e) { return e.presetName.get(); }
juce::String presetNameOf (SubEngine& e) { return e.presetName.get(); }
juce::String presetNameOf (AnalogDrumsEngine& e) { return e.presetName; }
juce::String presetNameOf (VocoderEngine& e) { return e.getState()["presetName"].toString(); }

// Loading a preset changes the stored name even when no sound changes. With the name left out, two
// states can be compared as JSON text and a difference means a parameter moved.
juce::String withoutPresetName (const juce::var& state)
{
    return juce::JSON::toString (Virodad::initPresetFromState (state), true);
}

// A new instrument on a fresh home: the panel writes "Init" into the device's
// "Factory" folder, the rack's first showing loads it, and the bar names it.
// The preset is the engine's defaults, so loading it changes no sound.
template <typename Panel, typename Engine> void checkFreshHomeShowsInit (const juce::String& deviceId)
{
    // One test runs this template for three devices, so a failure has to say which one it came
    // from.
    SCOPED_TRACE (deviceId.toStdString());
    // Must come before the folder is looked up and the panel is built, or both would refer to the
    // real home.
    VirodadTest::TemporaryHome home;
    ThemePalette::resetToDefaultsForTesting();
    const auto folder = getInternalEffectPresetFolder (deviceId);
    ASSERT_FALSE (folder.exists());

    Engine engine;
    // Taken before the panel exists, so a change made by construction, binding or loading shows up
    // in the comparison below.
    const auto defaults = withoutPresetName (engine.getState());
    auto panel = std::make_unique<Panel>();
    int notifications = 0;
    panel->onParametersChanged = [&] { ++notifications; };
    panel->bindEngine (&engine);
    const auto init = folder.getChildFile ("Factory").getChildFile ("Init.json");
    // The file is already there once the panel is built and bound; the preset name is checked
    // after the next call.
    ASSERT_TRUE (init.existsAsFile());
    EXPECT_TRUE (init.loadFileAsString().contains ("virodad/" + deviceId));

    panel->onMadeForNewInstrument();
    EXPECT_EQ (presetNameOf (engine), "Init");
    EXPECT_EQ (panel->presetBar.getSelectedPresetName(), "Init");
    EXPECT_TRUE (panel->presetBar.getCombo().getText().contains ("Init")) << panel->presetBar.getCombo().getText();
    // Counting began before bindEngine, so binding and the first load together may notify just
    // once.
    EXPECT_EQ (notifications, 1);
    EXPECT_EQ (withoutPresetName (engine.getState()), defaults);
    if (const auto* folderForPictures = std::getenv ("VIRODAD_PANEL_SCREENSHOTS"))
    {
        // A picture of the fresh panel for a person to look at, when asked for.
        CustomLookAndFeel look;
        panel->setLookAndFeel (&look);
        panel->setSize (Panel::panelWidth, 288); // the rack's cell height
        const auto file = juce::File (folderForPictures).getChildFile ("fresh_" + deviceId + ".png");
        // A FileOutputStream appends to an existing file, so a picture from an earlier run has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (PanelTest::paint (*panel), out);
        // The look-and-feel is local to this block while the panel lives on, so the panel must let
        // go of it before it is destroyed.
        panel->setLookAndFeel (nullptr);
    }

    // A folder the user has (the factory "Init" deleted, an own preset kept) is never written into.
    panel.reset();
    // Only the file goes; the device's folder remains, and that alone must keep the next panel
    // from seeding.
    ASSERT_TRUE (init.deleteFile());
    ASSERT_EQ (Virodad::writePresetFile (deviceId, "Mine", "", juce::JSON::parse ("{}")), "");
    Panel again;
    EXPECT_FALSE (init.exists());
}
} // namespace

TEST (FactoryPresets, AFreshHomeGivesEachPanelAnInitPresetThatIsTheEnginesDefaults)
{
    checkFreshHomeShowsInit<SynthPanel, SynthEngine> ("synth");
    checkFreshHomeShowsInit<SubPanel, SubEngine> ("sub");
    checkFreshHomeShowsInit<AnalogDrumsPanel, AnalogDrumsEngine> ("analogdrums");
}

// The vocoder ships no preset: a fresh one writes nothing, stays at its
// defaults and its bar has nothing to select.
TEST (FactoryPresets, AFreshVocoderWritesNoPresetAndStaysAtItsDefaults)
{
    VirodadTest::TemporaryHome home;
    // An empty File means no installation, so presets installed on the machine running the test
    // cannot change the result.
    const Virodad::ScopedInstalledPresetsRoot noInstallation{juce::File()};
    VocoderEngine engine;
    const auto defaults = withoutPresetName (engine.getState());
    VocoderPanel panel;
    int notifications = 0;
    panel.onParametersChanged = [&] { ++notifications; };
    panel.bindEngine (&engine);
    panel.onMadeForNewInstrument();
    EXPECT_FALSE (getInternalEffectPresetFolder ("vocoder").exists());
    EXPECT_EQ (notifications, 0);
    EXPECT_EQ (presetNameOf (engine), "");
    EXPECT_EQ (withoutPresetName (engine.getState()), defaults);
    EXPECT_EQ (panel.presetBar.getSelectedPresetName(), "(no presets)");
}

TEST (FactoryPresets, SeedingWritesOnlyWhereTheDeviceHasNoFolderAndSkipsUnwritablePresets)
{
    VirodadTest::TemporaryHome home;
    const juce::var state = juce::JSON::parse (R"({"a":1,"presetName":"Old"})");
    const auto presets = [&] (std::initializer_list<const char*> names) {
        juce::Array<std::pair<juce::String, juce::var>> list;
        for (const auto* name : names)
            list.add ({name, state});
        return list;
    };
    const Virodad::ScopedInstalledPresetsRoot noInstallation{juce::File()};
    const auto seed = [] (const char* device, const juce::Array<std::pair<juce::String, juce::var>>& list) {
        // The result is the number of presets written. With this guard an existing device folder,
        // whatever it holds, makes it 0.
        return Virodad::installFactoryPresets (device, {list, {}, Virodad::FactorySeedGuard::deviceFolder});
    };
    // The first call creates the device's folder with two presets, so the second finds it and
    // writes none, although "Three" is a new name.
    EXPECT_EQ (seed ("testdevice", presets ({"One", "Two"})), 2);
    EXPECT_EQ (seed ("testdevice", presets ({"Three"})), 0);
    EXPECT_FALSE (getInternalEffectPresetFolder ("testdevice").getChildFile ("Factory/Three.json").exists());
    // A name the preset writer refuses is skipped, the rest still written.
    EXPECT_EQ (seed ("otherdevice", presets ({"", "Fine"})), 1);
    // Copies of a juce::var share one object, so removing the name directly would also strip it
    // from the caller's state; both sides are checked for that reason.
    EXPECT_FALSE (Virodad::initPresetFromState (state).hasProperty ("presetName"));
    EXPECT_TRUE (state.hasProperty ("presetName")); // the given state is not changed
}

// The guards the devices choose between: which existing folder stops the
// seeding, and an installation that brings the device's presets itself.
TEST (FactoryPresets, TheGuardFolderAndAnInstallationsPresetsStopTheSeeding)
{
    VirodadTest::TemporaryHome home;
    using Virodad::FactorySeedGuard;
    const juce::Array<std::pair<juce::String, juce::var>> presets{{"Init", juce::JSON::parse (R"({"a":1})")}};
    const auto installed = home.folder().getChildFile ("installed");
    // The folder is left empty: its presence is enough to count as presets shipped for the device
    // "shipped". Case a1 uses the same root but has no folder there, so it is still seeded.
    ASSERT_TRUE (installed.getChildFile ("internal-shipped").createDirectory());
    const struct
    {
        const char* device;
        FactorySeedGuard guard;
        // ownPreset gives the device a folder without "Factory" in it, and factoryFolder creates
        // an empty "Factory". Cases a2 and a3 both start with an own preset: the deviceFolder
        // guard stops a2 at 0, while the factoryFolder guard lets a3 write 1.
        bool ownPreset, factoryFolder, useInstalledRoot;
        int written;
    } cases[] = {
        {"a1", FactorySeedGuard::deviceFolder, false, false, true, 1},
        {"a2", FactorySeedGuard::deviceFolder, true, false, false, 0},
        {"a3", FactorySeedGuard::factoryFolder, true, false, false, 1},
        {"a4", FactorySeedGuard::factoryFolder, false, true, false, 0},
        {"shipped", FactorySeedGuard::factoryFolder, false, false, true, 0},
        {"shipped", FactorySeedGuard::deviceFolder, false, false, false, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.device) + " guard " + juce::String ((int) c.guard));
        const auto folder = getInternalEffectPresetFolder (c.device);
        // "shipped" appears twice, so a case must not inherit a folder from the one before.
        folder.deleteRecursively();
        if (c.ownPreset)
        {
            ASSERT_EQ (Virodad::writePresetFile (c.device, "Mine", "", juce::JSON::parse ("{}")), "");
        }
        if (c.factoryFolder)
        {
            ASSERT_TRUE (folder.getChildFile ("Factory").createDirectory());
        }
        // Lives for one pass of the loop, so the next case sets its own root.
        const Virodad::ScopedInstalledPresetsRoot root{c.useInstalledRoot ? installed : juce::File()};
        EXPECT_EQ (Virodad::installFactoryPresets (c.device, {presets, {}, c.guard}), c.written);
        // With a single preset on offer the count is 0 or 1, and the file must agree with it. In
        // a4 "Factory" exists but stays empty.
        EXPECT_EQ (folder.getChildFile ("Factory/Init.json").existsAsFile(), c.written == 1);
    }
}
