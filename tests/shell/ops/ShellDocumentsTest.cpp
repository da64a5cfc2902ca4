/*
 * Checks three things the shell reads out of its current state: the preset document of a track's
 * instrument, the transport document and the label of a routing source. Each test first brings the
 * fixture's store or engine into a known state, by adding tracks, hosting a fake instrument or
 * dispatching actions, and then compares the answer with literal values. Presets are asked for by
 * track index, while routing sources go by track id.
 */
#include "shell/ops/OpsShellFixture.h"
#include "engine/EffectStandIns.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/TrackActions.h"

#include <gtest/gtest.h>

// The documents the shell hands the control server: a track's instrument
// presets with the current one, and the transport's state.
namespace
{
// One name is padded with spaces and the starting index lies past the end, so the preset document
// has to tidy both.
class ThreeProgramInstrument : public VirodadTest::FakePluginInstance
{
public:
    ThreeProgramInstrument() { name = "Three Programs"; }
    int getNumPrograms() override { return 3; }
    int getCurrentProgram() override { return program; }
    void setCurrentProgram (int index) override { program = index; }
    const juce::String getProgramName (int index) override { return juce::StringArray{" Pad ", "Bass", "Lead"}[index]; }
    int program = 7; // beyond the list: the last one counts
};

using ShellDocuments = VirodadTest::OpsShellFixture;

TEST_F (ShellDocuments, APresetListNamesTheCurrentProgramAndATrackWithoutAnInstrumentHasNone)
{
    const int audio = addTrack (VirodadStore::TrackState::Type::Audio);
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    // The instrument lands on the current track, so the selection comes first; the assertion below
    // ends the test early if nothing is hosted there.
    engine.setCurrentTrack (keys);
    engine.setInstrument (std::make_unique<ThreeProgramInstrument>());
    ASSERT_NE (engine.getTrack (keys)->hostedInstrument, nullptr);

    const auto hosted = shell->buildInstrumentPresetInfoJson (keys);
    EXPECT_EQ ((int)hosted["trackIndex"], keys);
    EXPECT_EQ ((int)hosted["presetCount"], 3);
    // The plugin reports 7 with 3 programs, so the index comes down to 3 - 1 = 2, and the name
    // follows the corrected index.
    EXPECT_EQ ((int)hosted["presetIndex"], 2);
    EXPECT_EQ (hosted["presetName"].toString(), "Lead");
    ASSERT_EQ (hosted["presets"].size(), 3);
    EXPECT_EQ (hosted["presets"][0]["name"].toString(), "Pad") << "names are trimmed";
    EXPECT_EQ ((int)hosted["presets"][0]["index"], 0);
    const auto answered = shell->executeControlCommand ("plugin.preset.getInfo", juce::JSON::parse (R"({"trackIndex": )" + juce::String (keys) + "}"));
    EXPECT_EQ (juce::JSON::toString (answered["data"], true), juce::JSON::toString (hosted, true)) << "the command answers the shell's document";

    // An audio track, an index far beyond the tracks added here and a negative index get the same
    // empty answer, with the asked index echoed back.
    for (const int track : {audio, 200, -1})
    {
        const auto none = shell->buildInstrumentPresetInfoJson (track);
        EXPECT_EQ ((int)none["trackIndex"], track);
        EXPECT_EQ (none["presetName"].toString(), "(none)") << track;
        EXPECT_EQ ((int)none["presetIndex"], -1) << track;
        EXPECT_EQ ((int)none["presetCount"], 0) << track;
    }
}

TEST_F (ShellDocuments, TheTransportStateCarriesTheProjectsTempoAndPlayFlags)
{
    shell->getStore().dispatch (
        VirodadStore::SetBpmAction{96.0, VirodadStore::makeActionUndoInfo ("Set BPM", true, false)});
    // Runs the message loop briefly, so that anything the dispatch posted is handled before the
    // document is built.
    VirodadTest::pumpMessages (3);
    const auto state = shell->buildTransportStateJson();
    EXPECT_DOUBLE_EQ ((double)state["bpm"], 96.0);
    EXPECT_FALSE ((bool)state["playing"]);
    EXPECT_FALSE ((bool)state["recording"]);
}
TEST_F (ShellDocuments, ASidechainSourceReadsAsItsTracksNameOrItsInputs)
{
    const int bass = addTrack (VirodadStore::TrackState::Type::Audio);
    const int unnamed = addTrack (VirodadStore::TrackState::Type::Instrument);
    auto& store = shell->getStore();
    store.dispatch (VirodadStore::SetTrackNameAction{bass, "Bass", VirodadStore::makeActionUndoInfo ("Rename track", true, false)});
    store.dispatch (VirodadStore::SetTrackNameAction{unnamed, "", VirodadStore::makeActionUndoInfo ("Rename track", true, false)});
    const auto& tracks = store.getState().tracks;
    // The id selects the rule. Zero gives an empty label even with an input name, a positive id is
    // looked up among the tracks, and a negative one takes the input's name, or "Input" when that
    // is empty. A nameless track is numbered from one, so index 1 reads "Track 2".
    const struct
    {
        juce::int64 id;
        juce::String input, label;
    } cases[] = {
        {0, "Mic", ""},                                                    // no source
        {tracks[(size_t)bass].trackId, "", "Bass"},                        // a track by its id
        {tracks[(size_t)unnamed].trackId, "", "Track " + juce::String (unnamed + 1)},
        {987654321, "", ""},                                               // a track no longer there
        {-1000, "Mic L", "Mic L"},                                         // an audio input
        {-1003, "", "Input"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (shell->getRoutingSourceName (c.id, c.input), c.label) << c.id;
}
} // namespace
