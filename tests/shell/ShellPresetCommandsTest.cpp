#include "ShellMaker.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ProjectLifecycleController.h"
#include "browser/TrackPresetManager.h"
#include "effects/eq/PresetFile.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "support/MessagePump.h"
#include "support/RoutedProjects.h"

#include "engine/EffectStandIns.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include "widgets/PresetBar.h"

#include <gtest/gtest.h>

// Preset commands reaching the running program: track presets written to and
// read from the user's preset folder, and a hosted instrument's programs.
namespace
{
using namespace VirodadTest::RoutedProjects;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Five programs; counts the program changes its listeners hear.
class ProgramInstrument : public VirodadTest::FakePluginInstance
{
public:
    int getNumPrograms() override { return 5; }
    int getCurrentProgram() override { return program; }
    void setCurrentProgram (int index) override { program = index; }
    const juce::String getProgramName (int index) override { return juce::StringArray {" Pad ", "Bass", "Lead", "Keys", "Pluck"}[index]; }
    int program = 4;
};

struct ProgramChanges : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged && details.parameterInfoChanged && details.latencyChanged)
            ++count;
    }
    int count = 0;
};

class ShellPresetCommands : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    juce::File folder;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        Virodad::TrackPresetManager::clearEntryCache();
        engine.prepareToPlay (rate, 512);
        shell = VirodadTest::makeShell (engine, devices, false);
        shell->setSize (800, 600);
        folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Songs");
        folder.createDirectory();
        writeLevelSample (folder);
        const auto file = folder.getChildFile ("presets.kelv");
        file.replaceWithText (projectJson ({TrackFile {9001, 1, 0.5f}, TrackFile {77, 3, 0.25f}}));
        auto* params = new juce::DynamicObject();
        params->setProperty ("path", file.getFullPathName());
        ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("project.load", juce::var (params))["ok"]));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! shell->getProjectController().isLoading()
                                                     && shell->getStore().getState().tracks.size() == 2; }));
    }

    void TearDown() override
    {
        shell.reset();
        pumpMessages (20);
        Virodad::TrackPresetManager::clearEntryCache();
        ShellHomeFixture::TearDown();
    }

    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }
};

TEST_F (ShellPresetCommands, ATrackSavedAsPresetIsListedAndLoadsOntoAnotherTrack)
{
    EXPECT_EQ (static_cast<int> (run ("track.preset.list")["data"]["count"]), 0);

    const auto saved = run ("track.preset.save", R"({"trackId": 77, "name": " Quiet Bus ", "category": "Busses"})");
    ASSERT_TRUE (static_cast<bool> (saved["ok"])) << juce::JSON::toString (saved);
    const juce::File file (saved["data"]["path"].toString());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "Quiet Bus.json");
    EXPECT_EQ (file.getParentDirectory(), Virodad::TrackPresetManager::getUserPresetsFolder().getChildFile ("Busses"));

    const auto list = run ("track.preset.list")["data"];
    ASSERT_EQ (static_cast<int> (list["count"]), 1);
    EXPECT_EQ (list["presets"][0]["name"].toString(), "Quiet Bus");
    EXPECT_EQ (list["presets"][0]["trackType"].toString(), "bus");
    EXPECT_EQ (list["presets"][0]["path"].toString(), file.getFullPathName());

    juce::var params (new juce::DynamicObject());
    params.getDynamicObject()->setProperty ("trackId", 9001);
    params.getDynamicObject()->setProperty ("path", file.getFullPathName());
    const auto loaded = shell->executeControlCommand ("track.preset.load", params);
    ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
    const auto& tracks = shell->getStore().getState().tracks;
    // The preset's settings, the track's own id.
    EXPECT_EQ (tracks[0].trackId, 9001);
    EXPECT_FLOAT_EQ (tracks[0].volume, 0.25f);
    EXPECT_EQ (static_cast<int> (loaded["data"]["trackIndex"]), 0);
    EXPECT_TRUE (shell->getStore().getUndoLabels().contains ("Load track preset")) << shell->getStore().getUndoLabels().joinIntoString (", ");

    // A file outside the allowed folders is never read.
    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("outside-preset.json");
    ASSERT_TRUE (file.copyFileTo (outside));
    params.getDynamicObject()->setProperty ("path", outside.getFullPathName());
    EXPECT_EQ (shell->executeControlCommand ("track.preset.load", params)["error"]["code"].toString(), "INVALID_PARAM");
    outside.deleteFile();
}

TEST_F (ShellPresetCommands, AHostedInstrumentStepsThroughItsPrograms)
{
    engine.setCurrentTrack (0);
    engine.setInstrument (std::make_unique<ProgramInstrument>());
    auto* plugin = dynamic_cast<ProgramInstrument*> (engine.getTrack (0)->hostedInstrument);
    ASSERT_NE (plugin, nullptr);
    ProgramChanges changes;
    plugin->addListener (&changes);

    EXPECT_TRUE (static_cast<bool> (run ("plugin.preset.next")["ok"]));
    EXPECT_EQ (plugin->program, 0);
    EXPECT_TRUE (static_cast<bool> (run ("plugin.preset.prev")["ok"]));
    EXPECT_EQ (plugin->program, 4);
    EXPECT_EQ (changes.count, 2);

    const auto info = run ("plugin.preset.getInfo", R"({"trackIndex": 0})")["data"];
    EXPECT_EQ (info["presetName"].toString(), "Pluck");
    EXPECT_EQ (static_cast<int> (info["presetCount"]), 5);
    EXPECT_EQ (info["presets"][0]["name"].toString(), "Pad");

    EXPECT_TRUE (static_cast<bool> (run ("plugin.preset.set", R"({"trackIndex": 0, "presetIndex": 2})")["ok"]));
    EXPECT_EQ (plugin->program, 2);
    EXPECT_TRUE (static_cast<bool> (run ("plugin.preset.set", R"({"trackIndex": 0, "presetIndex": 99})")["ok"]));
    EXPECT_EQ (plugin->program, 2);
    EXPECT_EQ (changes.count, 3);

    // The bus track has no instrument: no presets.
    EXPECT_EQ (run ("plugin.preset.getInfo", R"({"trackIndex": 1})")["data"]["presetName"].toString(), "(none)");
    plugin->removeListener (&changes);
}
TEST_F (ShellPresetCommands, ABuiltInInstrumentListsAndLoadsItsDevicePresets)
{
    shell->loadInternalInstrument (0, "synth");
    ASSERT_EQ (shell->getStore().getState().tracks[0].internalInstrumentId, "synth");
    ASSERT_EQ (Virodad::writePresetFile ("synth", "Init", "", juce::JSON::parse (R"({"marker": 1})")), "");
    ASSERT_EQ (Virodad::writePresetFile ("synth", "Deep", "Bass",
                                         juce::JSON::parse (R"({"device": {"marker": 2}, "modulators": [1]})")),
               "");
    // Not the engine's current track: no preset bar of the rack shows it, so
    // the choice goes through the store.
    engine.setCurrentTrack (1);

    // Beside the two written here, the synth's factory "Init" that a fresh home is given.
    const auto info = run ("plugin.preset.getInfo", R"({"trackIndex": 0})")["data"];
    ASSERT_EQ (static_cast<int> (info["presetCount"]), 3);
    EXPECT_EQ (info["presets"][0]["name"].toString(), "Init");
    int deep = -1, inits = 0;
    for (int i = 0; i < 3; ++i)
    {
        const auto name = info["presets"][i]["name"].toString();
        deep = name == "Deep" ? i : deep;
        inits += name == "Init" ? 1 : 0;
    }
    ASSERT_GE (deep, 0);
    EXPECT_EQ (inits, 2);

    const auto labelsBefore = shell->getStore().getUndoLabels();
    EXPECT_TRUE (static_cast<bool> (
        run ("plugin.preset.set", R"({"trackIndex": 0, "presetIndex": )" + juce::String (deep) + "}")["ok"]));
    const auto state = shell->getStore().getState().tracks[0].internalInstrumentState;
    EXPECT_EQ (static_cast<int> (state["marker"]), 2);
    EXPECT_EQ (state["presetName"].toString(), "Deep");
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), labelsBefore.size() + 1);
    EXPECT_EQ (run ("plugin.preset.getInfo", R"({"trackIndex": 0})")["data"]["presetName"].toString(), "Deep");
    // Past the end: nothing changes.
    EXPECT_TRUE (static_cast<bool> (run ("plugin.preset.set", R"({"trackIndex": 0, "presetIndex": 9})")["ok"]));
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), labelsBefore.size() + 1);
}

// A track holding a built-in instrument and a hosted one: the built-in's
// presets are the ones listed and stepped; the plug-in's program stays.
TEST_F (ShellPresetCommands, BesideAHostedInstrumentTheBuiltInsPresetsAreListedAndStepped)
{
    shell->loadInternalInstrument (0, "synth");
    ASSERT_EQ (Virodad::writePresetFile ("synth", "Deep", "Bass", juce::JSON::parse (R"({"marker": 2})")), "");
    engine.setCurrentTrack (0);
    engine.setInstrument (std::make_unique<ProgramInstrument>());
    auto* plugin = dynamic_cast<ProgramInstrument*> (engine.getTrack (0)->hostedInstrument);
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (engine.getTrack (0)->builtInInstrument, nullptr);

    EXPECT_TRUE (static_cast<bool> (run ("plugin.preset.next")["ok"]));
    EXPECT_TRUE (static_cast<bool> (run ("plugin.preset.prev")["ok"]));
    EXPECT_TRUE (static_cast<bool> (run ("plugin.preset.prev")["ok"]));
    EXPECT_EQ (plugin->program, 4);

    engine.setCurrentTrack (1);
    const auto info = run ("plugin.preset.getInfo", R"({"trackIndex": 0})")["data"];
    juce::StringArray names;
    for (int i = 0; i < static_cast<int> (info["presetCount"]); ++i)
    {
        names.add (info["presets"][i]["name"].toString());
        EXPECT_TRUE (info["presets"][i].hasProperty ("category")) << i;
    }
    EXPECT_TRUE (names.contains ("Deep")) << names.joinIntoString (", ");
    EXPECT_FALSE (names.contains ("Pluck")) << names.joinIntoString (", ");

    // A choice on the current track goes to the built-in's preset bar too (none
    // shows here), never to the plug-in's programs.
    engine.setCurrentTrack (0);
    EXPECT_TRUE (static_cast<bool> (run ("plugin.preset.set", R"({"trackIndex": 0, "presetIndex": 1})")["ok"]));
    pumpMessages (5);
    EXPECT_EQ (plugin->program, 4);
}
} // namespace

// The focused track's built-in instrument, through the window's rack: the
// commands move its preset bar, and the bar loads what it lands on.
namespace
{
constexpr const char* synthProject = R"({
  "version": 1, "projectTitle": "Keys", "global": {"bpm": 100.0},
  "nextContentId": 10, "nextTrackId": 9300,
  "tracks": [
    {"trackId": 9207, "index": 0, "type": 0, "name": "Lead", "contentIds": [],
     "internalInstrumentId": "synth", "internalInstrumentState": {"presetName": "Lost Patch"}}]
})";

class InstrumentPresetBarCommands : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
    juce::String presetName() const
    {
        return shell->getStore().getState().tracks[0].internalInstrumentState["presetName"].toString();
    }
    juce::var command (const juce::String& method, const juce::String& params = "{}")
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }
};

TEST_F (InstrumentPresetBarCommands, StepsAndChoicesMoveTheRacksPresetBar)
{
    ShellHomeFixture::SetUp();
    for (const auto* name : {"Alpha", "Beta", "Gamma"})
        ASSERT_EQ (Virodad::writePresetFile ("synth", name, "", juce::JSON::parse (R"({"marker": 3})")), "");
    ASSERT_TRUE (openWindow (synthProject));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getActiveInstrumentPresetBar() != nullptr; }, 5000));
    pumpMessages (10);
    auto* bar = shell->getActiveInstrumentPresetBar();
    ASSERT_NE (bar, nullptr);
    const auto entries = bar->getEntries();
    const int c = (int) entries.size();
    ASSERT_GE (c, 3); // the three written here, and any factory presets
    // The restored preset is not in the list: the bar shows none.
    ASSERT_EQ (bar->getCombo().getSelectedId(), 0);

    // From nothing shown (id 0), a step back lands on id c - 1.
    EXPECT_TRUE (static_cast<bool> (command ("plugin.preset.prev")["ok"]));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return presetName() == entries[(size_t) c - 2].name; })) << presetName();
    auto info = command ("plugin.preset.getInfo", R"({"trackIndex": 0})")["data"];
    EXPECT_EQ (static_cast<int> (info["presetCount"]), c);
    EXPECT_EQ (static_cast<int> (info["presetIndex"]), c - 2);

    // Forward twice wraps from the last entry to the first.
    EXPECT_TRUE (static_cast<bool> (command ("plugin.preset.next")["ok"]));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return presetName() == entries[(size_t) c - 1].name; })) << presetName();
    EXPECT_TRUE (static_cast<bool> (command ("plugin.preset.next")["ok"]));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return presetName() == entries[0].name; })) << presetName();

    // A choice selects the entry in the bar, which loads it.
    EXPECT_TRUE (static_cast<bool> (command ("plugin.preset.set", R"({"trackIndex": 0, "presetIndex": 1})")["ok"]));
    EXPECT_EQ (bar->getCombo().getSelectedId(), 2);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return presetName() == entries[1].name; })) << presetName();
}
} // namespace

namespace
{
// A built-in instrument's document names the preset its state carries even
// when none of its files has that name (index -1); "(none)" is kept for a
// plug-in without programs and a track without an instrument.
TEST_F (InstrumentPresetBarCommands, ABuiltInInstrumentNamesItsPresetEvenWhenNoEntryHasIt)
{
    ShellHomeFixture::SetUp();
    ASSERT_EQ (Virodad::writePresetFile ("synth", "Alpha", "", juce::JSON::parse (R"({"marker": 3})")), "");
    ASSERT_TRUE (openWindow (synthProject));
    // Another track is the engine's current one: the stored state names the preset.
    engine.setCurrentTrack (1);
    auto info = command ("plugin.preset.getInfo", R"({"trackIndex": 0})")["data"];
    EXPECT_EQ (info["presetName"].toString(), "Lost Patch");
    EXPECT_EQ (static_cast<int> (info["presetIndex"]), -1);
    EXPECT_GE (static_cast<int> (info["presetCount"]), 1);

    // The rack's preset bar of the current track names what it shows.
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getActiveInstrumentPresetBar() != nullptr; }, 5000));
    pumpMessages (10);
    auto* bar = shell->getActiveInstrumentPresetBar();
    ASSERT_NE (bar, nullptr);
    info = command ("plugin.preset.getInfo", R"({"trackIndex": 0})")["data"];
    EXPECT_EQ (info["presetName"].toString(), bar->getSelectedPresetName());
    EXPECT_EQ (static_cast<int> (info["presetIndex"]), -1);
    EXPECT_EQ (static_cast<int> (info["presetCount"]), (int) bar->getEntries().size());
}
} // namespace
