/*
 * Loads project files written as text through the shell's project.load command and compares what
 * arrives in the store, the engine and the arrangement. The command's reply does not mean that
 * loading is over, so each test pumps messages until the expected state shows, and only then looks
 * at the details. The files use odd ids, orders and values on purpose: a mix-up of list position,
 * stored index and track id gives a visibly different result.
 */
#include "ShellMaker.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "support/MessagePump.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

// A project file written by hand (track ids, uids and the order of the
// tracks unlike the program's own) loaded the way the program loads it: each slot reaches
// the engine with its own name, colour and mix, and every slot of every track
// carries a number no other slot has, which is what track commands address.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The tracks have two slots and one, which the test waits for. The second slot has neither a name
// nor a colour, and the track ids are far from the list positions 0 and 1.
constexpr const char* handWrittenProject = R"({
  "version": 1, "projectTitle": "Slots by hand", "nextContentId": 900, "nextTrackId": 9100,
  "global": {"bpm": 97.0, "beatsPerBar": 3, "beatUnit": 4, "masterVolume": 1.0, "masterPan": 0.0},
  "tracks": [
    {"trackId": 77, "index": 0, "type": 1, "name": "Second", "volume": 0.5, "pan": 0.0,
     "effects": [
       {"uid": "zz-1", "name": "Last Gain", "color": "ff112233", "mixLevel": 0.25, "pan": 0.0,
        "isInternal": true, "internalPluginId": "gain", "internalState": {}},
       {"uid": "aa-2", "name": "", "mixLevel": 1.0, "pan": 0.0,
        "isInternal": true, "internalPluginId": "limiter", "internalState": {}}]},
    {"trackId": 9001, "index": 1, "type": 1, "name": "First", "volume": 0.8, "pan": 0.0,
     "effects": [
       {"uid": "mm-3", "name": "Only Limiter", "mixLevel": 0.6, "pan": 0.0,
        "isInternal": true, "internalPluginId": "limiter", "internalState": {}}]}
  ],
  "contents": []
})";

// The same kind of file, its tracks' "index" fields in another order than the
// list (2, 0, 1). The list's order holds, in the store and in the engine.
constexpr const char* reorderedProject = R"({
  "version": 1, "projectTitle": "Indices by hand", "nextContentId": 900, "nextTrackId": 9100,
  "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.0, "masterPan": 0.0},
  "tracks": [
    {"trackId": 501, "index": 2, "type": 1, "name": "Listed First", "volume": 0.25, "pan": 0.0,
     "effects": [
       {"uid": "f-1", "name": "First Gain", "mixLevel": 0.5, "pan": 0.0,
        "isInternal": true, "internalPluginId": "gain", "internalState": {}}]},
    {"trackId": 42, "index": 0, "type": 1, "name": "Listed Second", "volume": 0.5, "pan": 0.0, "effects": []},
    {"trackId": 3000, "index": 1, "type": 1, "name": "Listed Third", "volume": 0.75, "pan": 0.0,
     "effects": [
       {"uid": "t-1", "name": "Third Limiter", "mixLevel": 1.0, "pan": 0.0,
        "isInternal": true, "internalPluginId": "limiter", "internalState": {}},
       {"uid": "t-2", "name": "Third Gain", "mixLevel": 0.75, "pan": 0.0,
        "isInternal": true, "internalPluginId": "gain", "internalState": {}}]}
  ],
  "contents": []
})";

class LoadedEffectSlots : public VirodadTest::ShellHomeFixture
{
protected:
    // The shell is made from the engine and the devices, so both are declared before it and
    // outlive it.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        // The engine is prepared before the shell exists, with the block size that the volume test
        // later renders.
        engine.prepareToPlay (48000.0, 512);
        shell = VirodadTest::makeShell (engine, devices, false);
        // A JUCE component starts with no size; this gives the shell an area to lay out its panels
        // in.
        shell->setSize (1200, 800);
    }

    void TearDown() override
    {
        // The shell goes first, while its engine is still there. The pumping then lets messages
        // that are still queued run before the base fixture is taken down.
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    // Writes the text where the program keeps songs (the control command opens
    // only from there) and loads it as the program does.
    void load (const char* text)
    {
        const auto folder =
            juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Songs");
        // A folder that already exists counts as success. A failed ASSERT leaves load but not the
        // test that called it, so the test goes on to its wait and fails there too.
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile ("by-hand.kelv");
        ASSERT_TRUE (file.replaceWithText (text));
        // The object is reference counted, and the var made from it below takes it over, so it is
        // not deleted here.
        auto* params = new juce::DynamicObject();
        params->setProperty ("path", file.getFullPathName());
        const auto loaded = shell->executeControlCommand ("project.load", juce::var (params));
        // An "ok" says that the command was taken; the project may still be loading, so the caller
        // has to wait.
        ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
    }

    // A missing track gives -1, not 0. A wait for a track without slots would otherwise be
    // satisfied before the engine has that track.
    int slotCount (int trackIndex)
    {
        auto* track = engine.getTrack (trackIndex);
        return track == nullptr ? -1 : track->effectSlots.size();
    }
};
} // namespace

TEST_F (LoadedEffectSlots, EachSlotReachesTheEngineWithItsOwnFieldsAndANumberOfItsOwn)
{
    // Where the program keeps songs: the control command opens only from there.
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Songs");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("slots.kelv");
    ASSERT_TRUE (file.replaceWithText (handWrittenProject));
    auto* params = new juce::DynamicObject();
    params->setProperty ("path", file.getFullPathName());
    const auto loaded = shell->executeControlCommand ("project.load", juce::var (params));
    ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
    // The store and the engine are both asked, since a track in the store does not yet mean that
    // its slots have reached the engine.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! shell->getProjectController().isLoading()
                                                 && shell->getStore().getState().tracks.size() == 2
                                                 && slotCount (0) == 2 && slotCount (1) == 1; }))
        << slotCount (0) << " " << slotCount (1);

    const auto& state = shell->getStore().getState();
    EXPECT_EQ (state.tracks[0].trackId, 77) << "the tracks keep the file's order";
    EXPECT_EQ (state.tracks[1].trackId, 9001);

    // One row per slot, addressed by track and slot position. The other fields repeat what the
    // file says about that slot.
    struct Expected
    {
        int track, slot;
        const char* name;
        float mix;
        const char* typeId;
    };
    std::set<int64_t> serials;
    // The rows start with the second track, so the slots are not visited in the file's order.
    for (const auto& e : {Expected{1, 0, "Only Limiter", 0.6f, "limiter"}, Expected{0, 0, "Last Gain", 0.25f, "gain"},
                          Expected{0, 1, "", 1.0f, "limiter"}})
    {
        SCOPED_TRACE (juce::String (e.track) + "/" + juce::String (e.slot));
        auto* slot = engine.getTrack (e.track)->effectSlots[e.slot];
        ASSERT_NE (slot, nullptr);
        // The slot without a name in the file, slot 1 of track 0, is left out of the name check;
        // its other fields are still compared.
        if (juce::String (e.name).isNotEmpty())
        {
            EXPECT_EQ (slot->name, e.name);
        }
        EXPECT_NEAR (slot->mix, e.mix, 1.0e-6f);
        EXPECT_TRUE (slot->isBuiltIn);
        EXPECT_EQ (slot->builtInTypeId, e.typeId);
        EXPECT_GE (slot->serial, 2) << "1 is the master";
        // Collected over both tracks. A set drops duplicates, so a number used twice would leave
        // fewer than three.
        serials.insert (slot->serial);
    }
    EXPECT_EQ (serials.size(), 3u) << "no two slots share a number";
    // The file's text "ff112233" is read as hexadecimal with the alpha value first, so ff means
    // fully opaque.
    EXPECT_EQ (engine.getTrack (0)->effectSlots[0]->colour, 0xff112233u);
}

TEST_F (LoadedEffectSlots, TracksWhoseStoredIndicesDisagreeWithTheListKeepTheListsOrderInStoreAndEngine)
{
    load (reorderedProject);
    // The slot counts 1, 0, 2 belong to the order of the list. Sorted by the stored "index" the
    // tracks would give 0, 2, 1, and this wait would run out.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! shell->getProjectController().isLoading()
                                                 && shell->getStore().getState().tracks.size() == 3
                                                 && slotCount (0) == 1 && slotCount (1) == 0 && slotCount (2) == 2; }))
        << slotCount (0) << " " << slotCount (1) << " " << slotCount (2);

    const auto& state = shell->getStore().getState();
    // The ids in the order of the list; sorted by the stored "index" they would be 42, 3000, 501.
    const std::vector<juce::int64> ids{501, 42, 3000};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE ("track " + juce::String (i));
        const auto& stored = state.tracks[(size_t)i];
        EXPECT_EQ (stored.trackId, ids[(size_t)i]) << "the list's order holds";
        // The file says 2, 0, 1, but after loading each index is the track's position in the list.
        EXPECT_EQ (stored.index, i);
        auto* track = engine.getTrack (i);
        ASSERT_NE (track, nullptr);
        // The three volumes are 0.25, 0.5 and 0.75, so a match also shows that it is the right
        // track.
        EXPECT_NEAR (track->volume, stored.volume, 1.0e-6f) << "the engine's track is the store's";
        ASSERT_EQ (track->effectSlots.size(), (int)stored.effects.size());
        // The slots are compared position by position. The third track has a limiter before a
        // gain, so a swapped pair would show.
        for (int k = 0; k < track->effectSlots.size(); ++k)
        {
            EXPECT_EQ (track->effectSlots[k]->name, stored.effects[(size_t)k].name);
            EXPECT_EQ (track->effectSlots[k]->builtInTypeId, stored.effects[(size_t)k].internalPluginId);
        }
    }

    // A command addressed to track 0 reaches the track listed first, in both.
    auto* params = new juce::DynamicObject();
    // In the file, "index" 0 belongs to the second track. If the command went by that number,
    // track 1 would change, which the check for 0.5 at the end would catch.
    params->setProperty ("trackIndex", 0);
    // Differs from each volume in the file, so the wait below cannot succeed before the command
    // has taken effect.
    params->setProperty ("value", 0.125);
    const auto set = shell->executeControlCommand ("track.setVolume", juce::var (params));
    ASSERT_TRUE (static_cast<bool> (set["ok"])) << juce::JSON::toString (set);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // The condition does work of its own: each time it is asked it renders a block, without which
    // the volume would stay at 0.25.
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        engine.processBlock (block, midi); // the engine takes its track commands at a block
        return std::abs (engine.getTrack (0)->volume - 0.125f) < 1.0e-6f;
    }));
    EXPECT_EQ (shell->getStore().getState().tracks[0].trackId, 501);
    EXPECT_NEAR (shell->getStore().getState().tracks[0].volume, 0.125f, 1.0e-6f);
    // The other two tracks keep the volumes from the file, so the command changed one track only.
    EXPECT_NEAR (engine.getTrack (1)->volume, 0.5f, 1.0e-6f);
    EXPECT_NEAR (engine.getTrack (2)->volume, 0.75f, 1.0e-6f);
}

// A file written by hand whose meter changes from 4/4 to 6/8 at bar 3 and
// whose track ids run backwards: the arrangement's lanes take the file's
// meter, so their bars fall where the ruler's do (3 quarters in 6/8).
TEST_F (LoadedEffectSlots, TheLanesBarsFollowTheMeterOfAHandWrittenFile)
{
    // The meter points are listed last one first and count bars from 0, so "bar" 2 is the third
    // bar. The load has to put them in order before bars can be counted.
    load (R"({
      "version": 1, "projectTitle": "Meter by hand", "nextContentId": 500, "nextTrackId": 800,
      "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4,
                 "meterPoints": [{"bar": 2, "numerator": 6, "denominator": 8}, {"bar": 0, "numerator": 4, "denominator": 4}]},
      "tracks": [
        {"trackId": 700, "index": 0, "type": 1, "name": "Late", "volume": 0.8, "pan": 0.0},
        {"trackId": 12, "index": 1, "type": 1, "name": "Early", "volume": 0.8, "pan": 0.0}
      ],
      "contents": []
    })");
    // This waits for the loading and the store alone; the extra pumping after it gives the
    // arrangement's lanes time to follow.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! shell->getProjectController().isLoading()
                                                 && shell->getStore().getState().tracks.size() == 2; }));
    pumpMessages (20);
    for (int track : {0, 1})
    {
        auto* lane = shell->getArrangementPanel().getLane (track);
        ASSERT_NE (lane, nullptr);
        // Two bars of 4/4 put bar 2 at beat 8. A bar of 6/8 is 6 x 4 / 8 = 3 quarters, so bar 3
        // falls at 11 and bar 4 at 14. Lanes that stayed in 4/4 would agree up to bar 2 and then
        // give 12 and 16.
        for (const auto& [bar, beat] : {std::pair{1, 4.0}, {2, 8.0}, {3, 11.0}, {4, 14.0}})
            EXPECT_DOUBLE_EQ (lane->meters.barToBeat (bar), beat) << "track " << track << ", bar " << bar;
    }
}
