// The shell's handlers of the piano roll's four singer text callbacks: each
// turns the edit into its store action with its undo label, on the clip it
// names. (The roll's singing controls stay hidden, so only these handlers are
// reached here.)

#include "shell/ops/OpsShellFixture.h"
#include "editors/PianoRollContainer.h"

#include <gtest/gtest.h>

namespace
{
class SingerTextCallbacks : public VirodadTest::OpsShellFixture
{
protected:
    juce::int64 notesClip()
    {
        const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
        shell->createAiClipAtBeat (track, 0.0, "Sung",
                                   juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1},
                                                          {"note": 62, "start": 1, "duration": 1}])"),
                                   4.0);
        EXPECT_EQ (shell->getStore().getState().contents.size(), 1u);
        return shell->getStore().getState().contents.begin()->first;
    }
};

TEST_F (SingerTextCallbacks, EachTextEditBecomesItsStoreActionOnTheNamedClip)
{
    const auto id = notesClip();
    auto& roll = shell->getPianoRoll();
    ASSERT_TRUE (roll.onSingerLyricsEdited != nullptr);
    ASSERT_TRUE (roll.onSingerLyricsAutoFit != nullptr);
    ASSERT_TRUE (roll.onSingerPhonemeOverridesEdited != nullptr);
    ASSERT_TRUE (roll.onSingerPhonemeTimingEdited != nullptr);
    const auto clip = [&] { return shell->getStore().getState().findContent (id); };
    const auto lastUndo = [&] { return shell->getStore().getUndoLabels()[0]; };

    roll.onSingerLyricsEdited (id, "la lu");
    EXPECT_EQ (clip()->singerLyrics, "la lu");
    EXPECT_EQ (lastUndo(), "Edit singer lyrics");

    roll.onSingerLyricsAutoFit (id, {{0, 1, "la"}, {1, 1, "lu"}});
    ASSERT_EQ (clip()->singerLyricGroups.size(), 2u);
    EXPECT_EQ (clip()->singerLyricGroups[1].noteStartIndex, 1);
    EXPECT_EQ (clip()->singerLyricGroups[1].displayLyric, "lu");
    EXPECT_EQ (lastUndo(), "Auto-fit singer lyrics");

    roll.onSingerPhonemeOverridesEdited (id, "L AA1");
    EXPECT_EQ (clip()->singerPhonemeOverrides, "L AA1");
    EXPECT_EQ (lastUndo(), "Edit singer phoneme overrides");

    roll.onSingerPhonemeTimingEdited (id, "0:0.25");
    EXPECT_EQ (clip()->singerPhonemeTiming, "0:0.25");
    EXPECT_EQ (lastUndo(), "Edit singer phoneme timing");

    // One undo step takes back the last edit only.
    ASSERT_TRUE (shell->performUndo());
    EXPECT_EQ (clip()->singerPhonemeTiming, "");
    EXPECT_EQ (clip()->singerPhonemeOverrides, "L AA1");
}
} // namespace
