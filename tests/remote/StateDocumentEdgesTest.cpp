// The state documents at their edges: an empty project, a fresh history, the
// capture limit and the clip fingerprint.
#include "ControlTestHost.h"
#include "remote/ControlSnapshots.h"
#include "remote/TestHarnessDocuments.h"
#include "remote/commands/HostCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Covers the two documents built from a project without tracks: the full host snapshot and the
// project info.
TEST (StateDocumentEdges, AnEmptyProjectHasNoTracksNoFocusAndNoLength)
{
    TestHost host;
    // TestHost comes with a project of its own, so the default AppState has to replace it first;
    // otherwise the counts and lengths below would describe that project.
    host.store.replaceState (VirodadStore::AppState {}, true);
    const auto snapshot = hostSnapshotToVar (host);
    EXPECT_EQ (snapshot["trackCount"], juce::var (0));
    ASSERT_TRUE (snapshot["tracks"].isArray());
    EXPECT_EQ (snapshot["tracks"].size(), 0);
    // The pointer is asserted before the next line reads through it. One property means that
    // without a track the focus object holds trackIndex and nothing else, with -1 for no track.
    auto* focus = snapshot["trackFocus"].getDynamicObject();
    ASSERT_NE (focus, nullptr);
    EXPECT_EQ (focus->getProperties().size(), 1);
    EXPECT_EQ (snapshot["trackFocus"]["trackIndex"], juce::var (-1));
    EXPECT_EQ (static_cast<double> (snapshot["transport"]["projectLengthBeats"]), 0.0);
    EXPECT_EQ (static_cast<double> (snapshot["transport"]["projectLengthSeconds"]), 0.0);

    const auto info = projectInfoToVar (host.store.getState(), {}, false);
    EXPECT_EQ (info["displayName"].toString(), "Untitled");
    EXPECT_TRUE (info["path"].toString().isEmpty());
    EXPECT_TRUE (info["fileName"].toString().isEmpty());
    EXPECT_TRUE (info["directory"].toString().isEmpty());
    EXPECT_FALSE (static_cast<bool> (info["hasPath"]));
    EXPECT_EQ (static_cast<double> (info["projectLengthSeconds"]), 0.0);
}

TEST (StateDocumentEdges, AFreshHistoryHasOnlyTheInitialPosition)
{
    VirodadStore::StateStore store;
    const auto undo = undoInfoToVar (store);
    EXPECT_FALSE (static_cast<bool> (undo["canUndo"]));
    EXPECT_FALSE (static_cast<bool> (undo["canRedo"]));
    // The starting state counts as a position but not as an edit: the count is 1 and the last
    // index 0, while undoHistory stays empty.
    EXPECT_EQ (undo["historyCount"], juce::var (1));
    EXPECT_EQ (undo["historyLast"], juce::var (0));
    EXPECT_EQ (undo["historyPos"], juce::var (0));
    EXPECT_TRUE (undo["undoHint"].toString().isEmpty());
    EXPECT_TRUE (undo["redoHint"].toString().isEmpty());
    EXPECT_EQ (undo["undoHistory"].size(), 0);
}

// Reports 5000 captured samples, more than the limit of 4096, so a capped result must come from
// testAudioCaptureToVar and not from the device running short.
struct TwoChannelCapture : TestAudioAccess
{
    TestAudioFacts getState() override { return {true, 48000.0, 64, 0, 2, 3, 5000, 0.5, 0.5}; }
    std::vector<std::vector<float>> readCapture (int maxSamples) override
    {
        // Clamps before the cast: -5 passes through min unchanged, becomes 0 in max and gives
        // empty channels. Cast to size_t directly it would turn into a huge length.
        const auto n = static_cast<size_t> (std::max (0, std::min (maxSamples, 5000)));
        return std::vector<std::vector<float>> (2, std::vector<float> (n, 0.5f));
    }
    void clearCapture() override {}
    void clearInput() override {}
    void pushInputSine (double, double, float, int) override {}
};

TEST (StateDocumentEdges, TheCaptureLimitIsHeldBetweenNoneAndFourThousandNinetySix)
{
    TwoChannelCapture device;
    const auto large = testAudioCaptureToVar (device, 10000);
    ASSERT_EQ (large["channels"].size(), 2);
    EXPECT_EQ (large["channels"][0].size(), 4096);
    EXPECT_EQ (large["channels"][1].size(), 4096);

    // A negative request still yields both channels, each empty, and the state goes on reporting
    // the 5000 samples held rather than the number returned.
    const auto negative = testAudioCaptureToVar (device, -5);
    ASSERT_EQ (negative["channels"].size(), 2);
    EXPECT_EQ (negative["channels"][0].size(), 0);
    EXPECT_EQ (negative["channels"][1].size(), 0);
    EXPECT_EQ (negative["state"]["capturedSamples"], juce::var (juce::int64 {5000}));
}

TEST (StateDocumentEdges, TheFingerprintFollowsTheClipsMaterialOnly)
{
    auto clip = makeSmallProject().contents[9];
    clip.type = VirodadStore::ContentState::Type::Notes;
    clip.notesData = parse (R"([{"note": 60, "start": 0.0, "length": 1.0, "velocity": 100}])");
    const auto first = contentSummaryToVar (clip)["contentHash"];
    EXPECT_EQ (contentSummaryToVar (clip)["contentHash"], first);
    // The hash fits an unsigned 32-bit value carried in 64 bits, so one with its top bit set stays
    // positive.
    EXPECT_GE (static_cast<juce::int64> (first), 0);
    EXPECT_LE (static_cast<juce::int64> (first), juce::int64 {0xffffffff});

    auto moved = clip;
    moved.startBeat += 4.0;
    moved.name = "Elsewhere";
    EXPECT_EQ (contentSummaryToVar (moved)["contentHash"], first);

    // Parsed anew from the same text, so the equal hash must come from what the notes contain and
    // not from sharing one array.
    auto copy = clip;
    copy.notesData = parse (R"([{"note": 60, "start": 0.0, "length": 1.0, "velocity": 100}])");
    EXPECT_EQ (contentSummaryToVar (copy)["contentHash"], first);

    auto louder = clip;
    louder.notesData = parse (R"([{"note": 60, "start": 0.0, "length": 1.0, "velocity": 101}])");
    EXPECT_NE (contentSummaryToVar (louder)["contentHash"], first);

    // -0.0 equals 0.0 but has its sign bit set, so a hash over raw bits could tell them apart; the
    // fingerprint must not.
    auto negativeZero = clip;
    negativeZero.notesData = parse (R"([{"note": 60, "start": -0.0, "length": 1.0, "velocity": 100}])");
    EXPECT_EQ (contentSummaryToVar (negativeZero)["contentHash"], first);
}
} // namespace
} // namespace Virodad
