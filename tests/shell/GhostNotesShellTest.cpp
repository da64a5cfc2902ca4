/*
 * Runs the piano roll inside a full shell and checks its list of ghost clips against the project
 * in the store. The fixture writes a project file with three clips, opens it and selects one, so
 * that clip is the open one in the roll. The tests then press the toggle, edit notes or change the
 * selection through store actions, and read the list back. Changes reach the roll through the
 * message loop, so each step pumps messages before it checks.
 */
#include "editors/PianoRollContainer.h"
#include "shell/AppShell.h"
#include "engine/HostAudioProcessor.h"
#include "editors/PianoRollComponent.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "store/StateStore.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/json/ProjectJson.h"
#include "support/MessagePump.h"
#include "browser/BrowserPanel.h"

#include <gtest/gtest.h>

// The piano roll's "Ghost" button in the running shell: the other notes clips
// of the project show behind the open one, placed where they sound.
namespace
{
using VirodadTest::notesJson;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr juce::int64 openId = 9001, otherId = 4242, emptyId = 77;

class GhostNotesShell : public VirodadTest::ShellHomeFixture
{
protected:
    // The shell is built on the engine and the device manager, so both are declared before it and
    // outlive it.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        shell = VirodadTest::makeShell (engine, devices, false);
        shell->setSize (1400, 900);

        // Two notes clips on the second track, the later one listed first, plus
        // one without notes; ids the program would not hand out itself.
        auto state = VirodadStore::makeDefaultAppState (2);
        const auto addClip = [&] (juce::int64 id, double start, double offset, juce::var notes)
        {
            VirodadStore::ContentState clip;
            clip.id = id;
            clip.trackIndex = 1;
            clip.type = VirodadStore::ContentState::Type::Notes;
            clip.name = "Clip " + juce::String (id);
            clip.startBeat = start;
            clip.lengthBeats = 4.0;
            clip.contentStartOffset = offset;
            clip.notesData = notes;
            state.contents.edit()[id] = clip;
            // A clip is entered twice: in the project's contents under its id, and in its track's
            // own list of ids.
            state.tracks.edit()[1].contentIds.push_back (id);
        };
        // The open clip sounds at beats 8 to 12 with its material unshifted. The other starts at
        // beat 0 but skips one beat of its material, so its note stored at 1.0 sounds at beat 0.
        addClip (openId, 8.0, 0.0, notesJson ({{60, 0.0, 1.0}}));
        addClip (otherId, 0.0, 1.0, notesJson ({{48, 1.0, 0.5}, {50, 2.0, 0.5}}));
        addClip (emptyId, 16.0, 0.0, juce::var (juce::Array<juce::var>()));
        // Kept above the highest id set by hand, 9001, so that a new clip cannot be given one
        // already in use.
        state.nextContentId = 10000;
        const auto file = home.getChildFile ("ghosts.kelv");
        ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (VirodadStore::appStateToVar (state), true)));

        shell->openProjectFile (file);
        // Waits for the engine's clip as well as the store's file path, because selecting a clip
        // makes sense only once the project is loaded in both.
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            return store().getState().filePath == file.getFullPathName() && shell->findEngineClip (otherId) != nullptr;
        }));
        VirodadStore::SelectContentAction select;
        select.contentId = openId;
        store().dispatch (select);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return roll().getContent() == openId; }));
    }

    void TearDown() override
    {
        // The shell goes first, then the messages it left behind are run, and only then does the
        // base fixture clean up.
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    VirodadStore::StateStore& store() { return shell->getStore(); }
    Virodad::PianoRollContainer& roll() { return shell->getPianoRoll(); }
    const std::vector<Virodad::PianoRollComponent::GhostClip>& ghosts() { return roll().getRoll().getGhostClips(); }

    void pressGhost()
    {
        roll().getGhostToggle().triggerClick();
        pumpMessages (20);
    }
};

TEST_F (GhostNotesShell, TheGhostButtonFillsAndEmptiesTheRollsGhostList)
{
    EXPECT_TRUE (ghosts().empty());

    pressGhost();
    ASSERT_TRUE (roll().areGhostNotesEnabled());
    ASSERT_EQ (ghosts().size(), 1u) << "the clip without notes and the open clip give none";
    EXPECT_EQ (ghosts()[0].contentId, otherId);
    // (0 - 1) - (8 - 0): the other clip's material sits nine beats before the open one's.
    ASSERT_EQ (ghosts()[0].notes.size(), 2u);
    EXPECT_EQ (ghosts()[0].notes[0].pitch, 48);
    // The note sounds at beat 0 and the open clip's material starts at beat 8, so in the open
    // clip's beats it lies at -8. Ghost starts may therefore be negative.
    EXPECT_DOUBLE_EQ (ghosts()[0].notes[0].start, 1.0 - 9.0);

    pressGhost();
    EXPECT_FALSE (roll().areGhostNotesEnabled());
    EXPECT_TRUE (ghosts().empty());
}

TEST_F (GhostNotesShell, GhostsFollowTheOtherClipsNotesAndTheOpenClip)
{
    pressGhost();
    ASSERT_EQ (ghosts().size(), 1u);

    store().dispatch (VirodadStore::SetContentNotesAction{
        otherId, notesJson ({{72, 0.0, 1.0}, {74, 1.0, 1.0}, {76, 2.0, 1.0}}),
        VirodadStore::makeActionUndoInfo ("Edit notes", true, false)});
    // The clip had two notes before the edit, so a count of three can only come from the new data.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ghosts().size() == 1u && ghosts()[0].notes.size() == 3u; }));
    EXPECT_EQ (ghosts()[0].notes[0].pitch, 72);

    // The open clip's own edit leaves the ghosts as they were.
    store().dispatch (VirodadStore::SetContentNotesAction{
        openId, notesJson ({{61, 0.0, 1.0}}), VirodadStore::makeActionUndoInfo ("Edit notes", true, false)});
    // The list is expected to stay the same, so there is no condition to wait for; a fixed number
    // of pumps gives a wrong update time to appear.
    pumpMessages (40);
    ASSERT_EQ (ghosts().size(), 1u);
    EXPECT_EQ (ghosts()[0].contentId, otherId);

    // Opening the other clip turns the ghosts round.
    VirodadStore::SelectContentAction select;
    select.contentId = otherId;
    store().dispatch (select);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll().getContent() == otherId; }));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ghosts().size() == 1u && ghosts()[0].contentId == openId; }));
    ASSERT_EQ (ghosts()[0].notes.size(), 1u);
    // Pitch 61 comes from the edit made while this clip was open; the project file had 60.
    EXPECT_EQ (ghosts()[0].notes[0].pitch, 61);
    // The same sum with the roles swapped: (8 - 0) - (0 - 1) = 9, so a note at 0.0 lies nine beats
    // into the clip now open.
    EXPECT_DOUBLE_EQ (ghosts()[0].notes[0].start, 0.0 + 9.0);
}
} // namespace
