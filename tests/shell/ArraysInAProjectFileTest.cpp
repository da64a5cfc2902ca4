// A project written by hand with arrays where objects belong (a router's
// state, a drums track's engine state), opened the way the program opens one
// and then edited: the edits build fresh objects instead of crashing.
#include "shell/AppShell.h"
#include "shell/ProjectLifecycleController.h"
#include "engine/HostAudioProcessor.h"
#include "store/StateStore.h"
#include "support/MessagePump.h"
#include "ShellMaker.h"

#include <gtest/gtest.h>

namespace
{
// The shell is built on references to the engine and the device manager, so both are declared
// before it. Members are destroyed in reverse order, which keeps the two alive for as long as the
// shell exists.
class ArraysInAProjectFile : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void TearDown() override
    {
        // The shell goes first, then the message loop runs for a moment so that messages it had
        // queued are delivered while the engine and the fixture's home still exist.
        shell.reset();
        VirodadTest::pumpMessages (20);
        ShellHomeFixture::TearDown();
    }
};
} // namespace

TEST_F (ArraysInAProjectFile, RouterAndDrumEditsReplaceThemWithObjects)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                          .getChildFile ("Virodad/Songs/arrays.kelv");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Two values have the wrong shape on purpose: the router's "state" is [3, 4] and the kit's
    // "beatsEngineState" is [1, 2]. Track ids, uids and indices all differ, so a lookup by the
    // wrong one cannot pass by luck.
    ASSERT_TRUE (file.replaceWithText (R"({"version": 1, "projectTitle": "Arrays", "nextContentId": 700, "nextTrackId": 640,
      "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.0, "masterPan": 0.0},
      "tracks": [
        {"trackId": 633, "index": 0, "type": 0, "name": "Seq", "trackUid": "seq-q", "volume": 1.0, "pan": 0.0,
         "contentIds": [], "midiEffects": [{"uid": "r-1", "internalPluginId": "midi_router", "state": [3, 4]}]},
        {"trackId": 612, "index": 1, "type": 0, "name": "Pad", "trackUid": "pad-q", "volume": 1.0, "pan": 0.0,
         "contentIds": []},
        {"trackId": 601, "index": 2, "type": 2, "name": "Kit", "trackUid": "kit-q", "volume": 1.0, "pan": 0.0,
         "contentIds": [], "beatsEngineState": [1, 2]}],
      "contents": []})"));

    shell = VirodadTest::makeShell (engine, devices, true);
    // The var made from this pointer shares ownership of it by reference count, so there is no
    // delete.
    auto* params = new juce::DynamicObject();
    params->setProperty ("path", file.getFullPathName());
    const auto loaded = shell->executeControlCommand ("project.load", juce::var (params));
    ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
    // An "ok" reply does not mean the project is in the store yet, so the test waits for the end
    // of loading and for the three tracks.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return ! shell->getProjectController().isLoading() && shell->getStore().getState().tracks.size() == 3; },
        10000));

    const auto connected = shell->executeControlCommand (
        "ui.routing.connect", juce::JSON::parse (R"({"source": "track:0", "target": "track:1", "port": "midi-in"})"));
    ASSERT_TRUE (static_cast<bool> (connected["ok"])) << juce::JSON::toString (connected);
    const auto& router = shell->getStore().getState().tracks[0].midiEffects.at (0).state;
    // getDynamicObject gives null for an array, so this tells a rebuilt object from the loaded [3,
    // 4].
    ASSERT_NE (router.getDynamicObject(), nullptr);
    ASSERT_EQ (router["outputs"].size(), 1);
    // The connection was asked for by index, "track:1", but is stored under that track's uid.
    EXPECT_EQ (router["outputs"][0]["targetId"].toString(), "pad-q");

    // Track index 2 is the kit and 1 is the drum within it, which is why the value is read back
    // from drumTracks[1].
    shell->getStore().dispatch (VirodadStore::SetBeatsDrumParamAction{
        2, 1, "volume", 0.5f, VirodadStore::makeActionUndoInfo ("Set drum volume", true, true)});
    const auto& beats = shell->getStore().getState().tracks[2].beatsEngineState;
    ASSERT_NE (beats.getDynamicObject(), nullptr);
    // 0.5 has an exact float form, so widening it to double still allows an exact comparison.
    EXPECT_DOUBLE_EQ ((double)beats["drumTracks"][1]["volume"], 0.5);
}
