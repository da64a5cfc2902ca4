/*
 * Covers the way from a drum pattern to the first project. The text tests check how a pattern's
 * rows become bar-separated grids with comma-separated velocities and pans. The shell test then
 * supplies a pattern through a callback, builds the first project and checks the resulting tracks,
 * clip and master effect in the store.
 */
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ops/DrumPatternTexts.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
TEST (DrumPatternTexts, StepsAreClampedAndEveryRowIsWritten)
{
    Virodad::DrumPattern pattern;
    // The step count is kept within 4 to 64: 2 is raised to 4 here, and 100 is lowered to 64 at
    // the end of the test.
    pattern.steps = 2;
    // The steps text comes first, then velocities and pans. Both lists are shorter than the four
    // steps, so the missing velocities become 1 and the missing pans 0.
    pattern.rows["Kick"] = {"1001", {0.9f}, {0.25f}};
    pattern.rows["Snare"] = {"0100", {}, {}};
    const auto texts = Virodad::makeBeatsPatternTexts (pattern, {"Kick", "Snare", "Clap"});
    EXPECT_EQ (texts.steps, 4);
    const auto rows = juce::StringArray::fromTokens (texts.grid, "|", "");
    // The grid has 24 rows although only three drum names are passed; rows without a name are
    // rests.
    ASSERT_EQ (rows.size(), 24);
    EXPECT_EQ (rows[0], "1001");
    EXPECT_EQ (rows[1], "0100");
    EXPECT_EQ (rows[2], "0000") << "a drum the pattern does not know";
    EXPECT_EQ (rows[23], "0000");
    const auto velocities = juce::StringArray::fromTokens (texts.velocities, "|", "");
    EXPECT_EQ (velocities[0], "0.900,1.000,1.000,1.000") << "a hit without a velocity plays at 1";
    EXPECT_EQ (juce::StringArray::fromTokens (texts.pans, "|", "")[0], "0.250,0.000,0.000,0.000");

    pattern.steps = 100;
    EXPECT_EQ (Virodad::makeBeatsPatternTexts (pattern, {}).steps, 64);
}

// A kit's pattern file may hold a steps text shorter than its length: the
// steps past its end are rests, whatever lies in memory behind the text.
TEST (DrumPatternTexts, AStepsTextShorterThanThePatternEndsInRests)
{
    juce::String steps ("1001111111111111");
    // Writing a zero into the fifth byte ends the text there but leaves eleven ones in the same
    // memory. Code that indexed up to step 16 without checking the length would pick them up as
    // hits.
    const_cast<char*> (steps.toRawUTF8())[4] = 0; // the text is "1001", ones behind its end
    ASSERT_EQ (steps.length(), 4);
    Virodad::DrumPattern pattern;
    pattern.steps = 16;
    pattern.rows["Kick"] = {steps, {}, {}};
    const auto texts = Virodad::makeBeatsPatternTexts (pattern, {"Kick"});
    EXPECT_EQ (juce::StringArray::fromTokens (texts.grid, "|", "")[0], "1001000000000000");
}

// The engine and the device manager are fixture members, so they outlive the shell that a test
// holds as a local.
class FirstRun : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
};
} // namespace

TEST_F (FirstRun, TheSongHasASynthADrumsTrackWithItsPatternAndAMasterLimiter)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    // Test mode starts empty; a first start of the program builds the song at once.
    const auto tracksBefore = store.getState().tracks.size();
    std::vector<juce::String> asked;
    // Must be set before the project is created, since that call asks it for the pattern. It also
    // fills in the kit's row names through its last parameter and records each name asked for.
    shell->drumPatternSource = [&] (int, const juce::String& name, juce::StringArray& rows) -> std::optional<Virodad::DrumPattern>
    {
        asked.push_back (name);
        rows = {"Kick", "Snare"};
        Virodad::DrumPattern p;
        p.name = name;
        p.steps = 32;
        p.rows["Kick"] = {juce::String::repeatedString ("1000", 8), {}, {}};
        return p;
    };
    shell->createFirstRunProject();
    // The engine gets its tracks only while messages are pumped, so the test waits for the second
    // one before it reads the results.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (1) != nullptr; }, 3000));

    const auto& state = store.getState();
    ASSERT_EQ (state.tracks.size(), tracksBefore + 2);
    EXPECT_EQ (state.tracks[0].name, "Synth");
    EXPECT_EQ (state.tracks[0].internalInstrumentId, "synth");
    EXPECT_TRUE (state.tracks[0].armed);
    EXPECT_EQ (state.tracks[1].type, VirodadStore::TrackState::Type::Drums);
    EXPECT_FALSE (state.tracks[1].armed);
    ASSERT_EQ (state.tracks[1].contentIds.size(), 1u);
    const auto* clip = state.findContent (state.tracks[1].contentIds[0]);
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->name, "Pattern 1");
    // 32 steps at four steps to a beat make 8 beats.
    EXPECT_DOUBLE_EQ (clip->lengthBeats, 8.0);
    EXPECT_EQ (asked, std::vector<juce::String>{"Virodad Beat"});
    EXPECT_TRUE (state.editorView.selectedContentIds.empty());
    ASSERT_EQ (state.project.masterEffects.size(), 1u);
    EXPECT_EQ (state.project.masterEffects[0].name, "Limiter");
    EXPECT_EQ (store.getUndoLabels()[0], "Update master internal effect");
    EXPECT_EQ (shell->getCurrentTrackIndex(), 0);
}
