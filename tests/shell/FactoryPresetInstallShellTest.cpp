// Built-in devices' factory presets as the running window writes them: a
// project written by hand is opened, each track is clicked and its rack shown,
// which builds the terrain and robot panels and the curve EQ's editor.

#include "effects/editors/InternalEffectPresetManager.h"
#include "shell/ShellTabStrip.h"
#include "effects/editors/PresetFolders.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "instruments/analogdrums/AnalogDrumsEngine.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The robot listed first with the higher id; the EQ sits on the terrain track.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Factory", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 10, "nextTrackId": 90,
  "tracks": [
    {"trackId": 81, "index": 0, "type": 0, "name": "Voice", "internalInstrumentId": "robot",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 6, "index": 1, "type": 0, "name": "Ground", "internalInstrumentId": "terrain",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [],
     "effects": [{"uid": "q-7", "name": "Shape", "mixLevel": 1.0, "pan": 0.0,
                  "isInternal": true, "internalPluginId": "eqcurve", "internalState": {}}]}],
  "contents": []
})";

class FactoryPresetInstall : public VirodadTest::ProjectWindowFixture
{
protected:
    static juce::File factory (const char* device)
    {
        return getInternalEffectPresetFolder (device).getChildFile ("Factory");
    }

    static juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
            names.add (f.getFileNameWithoutExtension());
        names.sort (false);
        return names;
    }

    // Clicks the track's header and shows the rack, until the panels of its
    // instrument and effects exist.
    void showRackOf (int track, int panels)
    {
        auto& arrangement = shell->getArrangementPanel();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.getHeader (track) != nullptr; }));
        clickAt (*arrangement.getHeader (track), {8.0f, 8.0f});
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            auto& chain = shell->getRackTab().getChain();
            int made = 0;
            for (int i = 0; i < chain.getHostCount(); ++i)
                made += (chain.getHost (i)->getInstrumentPanel() != nullptr ? 1 : 0)
                        + (chain.getHost (i)->getPanel() != nullptr ? 1 : 0);
            return made >= panels;
        })) << "track " << track;
        pumpMessages (10);
    }
};

// First use writes every device's set; an existing Factory folder is the
// user's: an edited file stays as it is, a deleted first-use preset stays
// deleted, and a preset added in a later version is put back when missing.
TEST_F (FactoryPresetInstall, TheWindowWritesFactoryPresetsOnceAndNeverOverTheUsersFiles)
{
    ShellHomeFixture::SetUp(); // the home the window will run in, prepared first
    const Virodad::ScopedInstalledPresetsRoot noInstallation{juce::File()};
    const juce::String edited = "{\"presetType\": \"mine\"}";
    ASSERT_TRUE (factory ("robot").createDirectory());
    ASSERT_TRUE (factory ("robot").getChildFile ("Init.json").replaceWithText (edited));
    ASSERT_TRUE (factory ("eqcurve").createDirectory());
    ASSERT_TRUE (factory ("eqcurve").getChildFile ("Air.json").replaceWithText (edited));
    ASSERT_TRUE (factory ("eqcurve").getChildFile ("De-Esser.json").replaceWithText (edited));

    ASSERT_TRUE (openWindow (project));
    showRackOf (0, 1);
    showRackOf (1, 2);

    EXPECT_EQ (namesIn (factory ("terrain")), juce::StringArray ({"Bass", "Init", "Keys", "Lead", "Pad"}));
    EXPECT_EQ (namesIn (factory ("robot")), juce::StringArray ({"Init"})) << "the user's Factory folder is kept";
    EXPECT_EQ (factory ("robot").getChildFile ("Init.json").loadFileAsString(), edited);
    EXPECT_EQ (namesIn (factory ("eqcurve")),
               juce::StringArray ({"Air", "De-Boom", "De-Esser", "Duck Bass (Sidechain)", "Mono Bass", "Stereo Widen",
                                   "Unmask Vocal (Sidechain)", "Vocal Clarity"}))
        << "only the later presets come back";
    EXPECT_EQ (factory ("eqcurve").getChildFile ("Air.json").loadFileAsString(), edited);
    EXPECT_EQ (factory ("eqcurve").getChildFile ("De-Esser.json").loadFileAsString(), edited);
}

// An installation that brings a device's presets: no copy is written into the
// user's folder (it would shadow the installed files).
TEST_F (FactoryPresetInstall, PresetsTheInstallationBringsAreNotCopied)
{
    ShellHomeFixture::SetUp();
    const auto installed = home.getChildFile ("program/presets");
    for (const auto* device : {"robot", "terrain", "eqcurve"})
    {
        ASSERT_TRUE (installed.getChildFile (juce::String ("internal-") + device + "/Factory").createDirectory());
        ASSERT_TRUE (installed.getChildFile (juce::String ("internal-") + device + "/Factory/Init.json")
                         .replaceWithText ("{}"));
    }
    const Virodad::ScopedInstalledPresetsRoot root{installed};

    ASSERT_TRUE (openWindow (project));
    showRackOf (0, 1);
    showRackOf (1, 2);

    for (const auto* device : {"robot", "terrain", "eqcurve"})
        EXPECT_FALSE (factory (device).exists()) << device;
}
// A drum machine track written without a state starts from the first "Init"
// there is: the user's Factory folder, then the installation's.
TEST_F (FactoryPresetInstall, ADrumMachineStartsFromTheInitPresetTheInstallationBrings)
{
    ShellHomeFixture::SetUp();
    const auto installed = home.getChildFile ("program/presets");
    const auto installedInit = installed.getChildFile ("internal-analogdrums/Factory/Init.json");
    ASSERT_TRUE (installedInit.getParentDirectory().createDirectory());
    ASSERT_TRUE (installedInit.replaceWithText (R"({"midiNotes": [60]})"));
    const Virodad::ScopedInstalledPresetsRoot root{installed};
    constexpr const char* drums = R"({
      "version": 1, "projectTitle": "Drums", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
      "nextContentId": 10, "nextTrackId": 90,
      "tracks": [{"trackId": 7, "index": 0, "type": 0, "name": "Kit", "internalInstrumentId": "analogdrums",
                  "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
      "contents": []
    })";

    const auto noteOfTheFirstVoice = [this]
    {
        auto* kit = engine.getTrack (0) != nullptr ? dynamic_cast<AnalogDrumsEngine*> (engine.getTrack (0)->builtInInstrument) : nullptr;
        return kit != nullptr ? kit->voiceNote[0] : -1;
    };
    ASSERT_TRUE (openWindow (drums));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return noteOfTheFirstVoice() != -1; }));
    EXPECT_EQ (noteOfTheFirstVoice(), 60) << "the installed Init, not the defaults (36)";
}
} // namespace
