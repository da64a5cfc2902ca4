// The rows' samples in a drums track's stored state: what a project or an
// undo step gives back when rows play other samples than their kit's.
#include "DrumSampleFiles.h"
#include "KitFolders.h"

#include "Common/VarDeepEquals.h"
#include "engine/beats/DrumPatterns.h"
#include "engine/beats/KitBeatsEngine.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

// A kit "Origin": a hat with two velocity layers (clicks at 7 and 8), a kick
// (3) and a snare (11); and a tom (23) and a clap (19) from elsewhere.
struct Kit
{
    ScratchFolder scratch;
    juce::File folder = scratch.root.getChildFile ("Origin");
    juce::File tom = scratch.root.getChildFile ("Other").getChildFile ("tom.wav");
    juce::File clap = scratch.root.getChildFile ("Other").getChildFile ("clap.flac");

    Kit()
    {
        folder.createDirectory();
        tom.getParentDirectory().createDirectory();
        writeSample (folder.getChildFile ("hat.wav"), clickSample (64, {{7, 1.0f}}));
        writeSample (folder.getChildFile ("hat_loud.wav"), clickSample (64, {{8, 1.0f}}));
        writeSample (folder.getChildFile ("kick.wav"), clickSample (64, {{3, 1.0f}}));
        writeSample (folder.getChildFile ("snare.wav"), clickSample (64, {{11, 1.0f}}));
        writeSample (tom, clickSample (64, {{23, 1.0f}}));
        writeSample (clap, clickSample (64, {{19, 1.0f}}));
        folder.getChildFile ("drumkit.json").replaceWithText (R"({"kitName": "Origin", "instruments": [
            {"name": "Hat", "layers": [{"minVelocity": 0.6, "files": ["hat_loud.wav"]},
                                       {"minVelocity": 0, "files": ["hat.wav"]}]},
            {"name": "Kick", "file": "kick.wav"}, {"name": "Snare", "file": "snare.wav"}]})");
    }
    std::vector<DrumKitEntry> kits() const { return DrumkitLibrary::listKits (juce::Array<juce::File>{scratch.root}); }
};

// Made the way the sync makes a drums track's engine: the list, the rate,
// the track's kit, then its stored state.
std::unique_ptr<KitBeatsEngine> engineFor (std::vector<DrumKitEntry> kits, const juce::var& state)
{
    auto engine = std::make_unique<KitBeatsEngine>();
    engine->setKitList (std::move (kits));
    engine->prepare (rate, block);
    engine->loadKitByName ("Origin");
    if (state.getDynamicObject() != nullptr)
        engine->applyKitJson (state);
    return engine;
}

// The first sounding frame of each row hit alone at full velocity (-1: silent).
std::vector<int> clickFrames (KitBeatsEngine& engine)
{
    std::vector<int> frames;
    juce::AudioBuffer<float> buffer (2, block);
    for (int row = 0; row < engine.getNumRows(); ++row)
    {
        buffer.clear();
        engine.triggerVoice (row, 1.0f, 0.0f, 0);
        engine.renderRows (buffer, block);
        int first = -1;
        for (int i = 0; i < block && first < 0; ++i)
            if (std::abs (buffer.getSample (0, i)) > 1e-4f)
                first = i;
        frames.push_back (first);
    }
    return frames;
}

juce::var parse (const juce::String& text)
{
    return juce::JSON::parse (text);
}
} // namespace

TEST (KitSampleState, RowsGivenOtherSamplesComeBackFromTheStoredStateInAFreshEngine)
{
    Kit kit;
    auto engine = engineFor (kit.kits(), {});
    ASSERT_EQ (clickFrames (*engine), (std::vector<int>{8, 3, 11}));
    EXPECT_FALSE (engine->hasCustomDrumSamples());
    EXPECT_FALSE (engine->toKitJson().hasProperty ("drumSamples")) << "the kit's own samples need no list";

    ASSERT_TRUE (engine->replaceDrumSample (2, kit.tom));
    ASSERT_TRUE (engine->addDrum (kit.clap));
    engine->moveDrum (3, 0); // clap, hat, kick, tom
    EXPECT_TRUE (engine->hasCustomDrumSamples());
    const auto state = engine->toKitJson();
    const auto samples = state["drumSamples"];
    ASSERT_TRUE (samples.isArray());
    ASSERT_EQ (samples.size(), 4);
    EXPECT_EQ (samples[0][0]["files"][0].toString(), kit.clap.getFullPathName());
    EXPECT_EQ (samples[1].size(), 2) << "both hat layers";
    EXPECT_EQ (samples[3][0]["files"][0].toString(), kit.tom.getFullPathName());

    // A project reopened, or the step undone into a new engine: the same rows sound.
    auto reopened = engineFor (kit.kits(), state);
    EXPECT_EQ (reopened->getRowNames(), juce::StringArray ({"clap", "Hat", "Kick", "tom"}));
    EXPECT_EQ (clickFrames (*reopened), (std::vector<int>{19, 8, 3, 23}));
    EXPECT_TRUE (Virodad::varDeepEquals (reopened->toKitJson(), state)) << juce::JSON::toString (reopened->toKitJson());

    // The first engine takes back the state from before the edits (an undo):
    // the kit's samples again, though that state names none.
    auto untouched = engineFor (kit.kits(), {});
    untouched->chooseKit (0);
    const auto before = untouched->toKitJson();
    ASSERT_EQ ((int)before["numTracks"], 3);
    engine->applyKitJson (before);
    EXPECT_EQ (engine->getNumRows(), 3);
    EXPECT_EQ (clickFrames (*engine), (std::vector<int>{8, 3, 11}));
    EXPECT_FALSE (engine->toKitJson().hasProperty ("drumSamples"));
}

TEST (KitSampleState, StoredLayersAreReadWarilyAndOnlyForTheirOwnKit)
{
    Kit kit;
    const auto kick = kit.folder.getChildFile ("kick.wav").getFullPathName();
    struct Case
    {
        const char* name;
        juce::String state;
        std::vector<int> clicks;
        bool carriesSamples;
    } cases[] = {
        // The kit's own layers: nothing decoded, so the deleted files are not missed.
        {"the kit's own layers",
         R"({"kitName": "Origin", "numTracks": 3, "drumSamples": [[{"minVelocity": 0.6, "files": ["hat_loud.wav"]},
            {"minVelocity": 0, "files": ["hat.wav"]}], [{"minVelocity": 0, "files": ["kick.wav"]}],
            [{"minVelocity": 0, "files": ["snare.wav"]}]]})",
         {8, 3, 11}, false},
        {"layers kept for another kit", R"({"kitName": "Gone", "numTracks": 3, "drumSamples": [[], [], []]})",
         {8, 3, 11}, false},
        {"no rows set", R"({"kitName": "Origin", "drumSamples": [[], [], []]})", {8, 3, 11}, false},
        // Odd entries are skipped: a word for a velocity, empty and non-text
        // files, a layer without files, a row that is no list.
        {"odd entries",
         R"({"numTracks": 3, "drumSamples": [[{"minVelocity": "loud", "files": ["", 5, ")" + kit.tom.getFullPathName()
             + R"("]}, {"files": []}], 7, [{"minVelocity": 2, "files": [")" + kick + R"("]}]]})",
         {23, -1, -1}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto engine = engineFor (kit.kits(), {});
        // The samples on disk go: only what was decoded before can sound.
        kit.folder.getChildFile ("kick.wav").moveFileTo (kit.scratch.root.getChildFile ("kick.keep"));
        engine->applyKitJson (parse (c.state));
        const auto clicks = clickFrames (*engine);
        kit.scratch.root.getChildFile ("kick.keep").moveFileTo (kit.folder.getChildFile ("kick.wav"));
        EXPECT_EQ (clicks, c.clicks);
        EXPECT_EQ (engine->toKitJson().hasProperty ("drumSamples"), c.carriesSamples);
    }
    // A velocity above 1 is taken as 1.
    auto engine = engineFor (kit.kits(), parse (cases[3].state));
    const auto* active = engine->getActiveKitEntry();
    ASSERT_NE (active, nullptr);
    ASSERT_EQ (active->layers.size(), 3u);
    ASSERT_EQ (active->layers[2].size(), 1u);
    EXPECT_FLOAT_EQ (active->layers[2][0].minVelocity, 1.0f);
    EXPECT_TRUE (active->layers[1].empty());
    juce::StringArray files;
    files.add (kit.tom.getFullPathName());
    files.add ({});
    files.add (kick);
    EXPECT_EQ (active->drumFiles, files);
}

TEST (KitSampleState, ASavedKitIsTheRowsUntouchedLayersAndAFreshListKeepsUnsavedRows)
{
    VirodadTest::TemporaryHome home;
    Kit kit;
    auto engine = engineFor (kit.kits(), {});
    ASSERT_TRUE (engine->addDrum (kit.clap));

    // Listed afresh (another track saved a kit): the added row and its sample stay.
    engine->setKitList (kit.kits());
    ASSERT_NE (engine->getActiveKitEntry(), nullptr);
    EXPECT_EQ (engine->getActiveKitEntry()->drumNames, juce::StringArray ({"Hat", "Kick", "Snare", "clap"}));
    EXPECT_TRUE (engine->hasCustomDrumSamples());
    EXPECT_EQ (engine->toKitJson()["drumSamples"][3][0]["files"][0].toString(), kit.clap.getFullPathName());

    juce::StringArray missing;
    ASSERT_EQ (engine->saveDrumkit ("Mine", missing), "");
    EXPECT_FALSE (engine->hasCustomDrumSamples()) << "the rows are the saved kit's own";
    const auto state = engine->toKitJson();
    EXPECT_EQ (state["kitName"].toString(), "Mine");
    EXPECT_FALSE (state.hasProperty ("drumSamples"));

    // The project reopened: the saved kit gives every row its sample.
    auto reopened = std::make_unique<KitBeatsEngine>();
    reopened->setKitList (DrumkitLibrary::listKits());
    reopened->prepare (rate, block);
    ASSERT_TRUE (reopened->loadKitByName ("Mine"));
    reopened->applyKitJson (state);
    EXPECT_EQ (clickFrames (*reopened), (std::vector<int>{8, 3, 11, 19}));
    EXPECT_FALSE (reopened->hasCustomDrumSamples());

    // A new kit starts with nothing to compare: its first drum is its own sample.
    engine->newKit ("Empty");
    EXPECT_FALSE (engine->hasCustomDrumSamples());
    ASSERT_TRUE (engine->addDrum (kit.tom));
    EXPECT_TRUE (engine->hasCustomDrumSamples());
}

namespace
{
// Each row's steps of the named pattern as the editor writes it into a clip.
juce::String patternRows (const KitBeatsEngine& engine, const juce::String& name)
{
    const int index = engine.getPatternNames().indexOf (name);
    if (index < 0)
        return "none";
    TrackContent clip;
    DrumPatterns::applyPattern (*engine.getPattern (index), engine.getRowNames(), *clip.beatsStepData);
    juce::StringArray rows;
    for (int r = 0; r < engine.getNumRows(); ++r)
    {
        juce::String text;
        for (int j = 0; j < 4; ++j)
            text << (clip.beatsStepData->steps[r][j] ? "1" : "0");
        rows.add (text);
    }
    return rows.joinIntoString (" ");
}
} // namespace

TEST (KitSampleState, PatternsFollowTheirDrumsIntoRowsReorderedAndRenamed)
{
    VirodadTest::TemporaryHome home;
    Kit kit;
    // Keyed by the kit's names: the hat, kick and snare each on a step of their own.
    kit.folder.getChildFile ("patterns.json")
        .replaceWithText (R"({"patterns": [{"name": "Groove", "steps": {"Hat": "1000", "Kick": "0100", "Snare": "0010"}}]})");
    // Saved from rows named "Crack" (the snare) and "Snare" (the hat).
    const auto userPatterns = DrumkitLibrary::userPatternsFile ("Origin");
    ASSERT_TRUE (userPatterns.getParentDirectory().createDirectory());
    ASSERT_TRUE (userPatterns.replaceWithText (R"({"patterns": [{"name": "Mine", "steps": {"Crack": "1111", "Snare": "0001"}}]})"));
    const juce::String hat = R"([{"minVelocity": 0.6, "files": ["hat_loud.wav"]}, {"minVelocity": 0, "files": ["hat.wav"]}])";
    const juce::String kick = R"([{"minVelocity": 0, "files": ["kick.wav"]}])";
    const juce::String snare = R"([{"minVelocity": 0, "files": ["snare.wav"]}])";
    const juce::String tom = "[{\"minVelocity\": 0, \"files\": [" + juce::JSON::toString (kit.tom.getFullPathName()) + "]}]";
    auto stateOf = [] (const juce::StringArray& names, const juce::StringArray& samples)
    {
        juce::StringArray rows;
        for (const auto& n : names)
            rows.add ("{\"name\": \"" + n + "\"}");
        return parse ("{\"kitName\": \"Origin\", \"numTracks\": " + juce::String (names.size()) + ", \"drumTracks\": ["
                      + rows.joinIntoString (", ") + "], \"drumSamples\": [" + samples.joinIntoString (", ") + "]}");
    };

    struct Case
    {
        const char* name;
        juce::StringArray rows, samples;
        std::vector<int> clicks;
        juce::String groove, mine;
    } cases[] = {
        {"reordered and renamed", {"Crack", "Tss", "Boom"}, {snare, hat, kick}, {11, 8, 3},
         "0010 1000 0100", "1111 0000 0000"},
        // The hat takes the name the snare gives up.
        {"a name handed on", {"Snare", "Crack", "Kick"}, {hat, snare, kick}, {8, 11, 3},
         "1000 0010 0100", "0001 1111 0000"},
        {"a sample replaced in place", {"Hat", "tom", "Snare"}, {hat, tom, snare}, {8, 23, 11},
         "1000 0100 0010", "0000 0000 0001"},
        // A drum the kit lacks keys its own name.
        {"moved and one added", {"Kick", "tom", "Hat"}, {kick, tom, hat}, {3, 23, 8},
         "0100 0000 1000", "0000 0000 0000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto reopened = engineFor (kit.kits(), stateOf (c.rows, c.samples));
        ASSERT_EQ (reopened->getRowNames(), c.rows);
        EXPECT_EQ (clickFrames (*reopened), c.clicks);
        EXPECT_EQ (patternRows (*reopened, "Groove"), c.groove);
        EXPECT_EQ (patternRows (*reopened, "Mine"), c.mine);

        // Undone back to the kit's own rows, the patterns follow again.
        auto untouched = engineFor (kit.kits(), {});
        untouched->chooseKit (0);
        reopened->applyKitJson (untouched->toKitJson());
        EXPECT_EQ (reopened->getRowNames().joinIntoString (","), "Hat,Kick,Snare");
        EXPECT_EQ (patternRows (*reopened, "Groove"), juce::String ("1000 0100 0010"));
    }

    // Moved in the editor, then the move undone.
    auto engine = engineFor (kit.kits(), {});
    engine->chooseKit (0);
    const auto before = engine->toKitJson();
    engine->moveDrum (0, 2); // kick, snare, hat
    EXPECT_EQ (patternRows (*engine, "Groove"), juce::String ("0100 0010 1000"));
    engine->applyKitJson (before);
    EXPECT_EQ (engine->getRowNames().joinIntoString (","), "Hat,Kick,Snare");
    EXPECT_EQ (clickFrames (*engine), (std::vector<int>{8, 3, 11}));
    EXPECT_EQ (patternRows (*engine, "Groove"), juce::String ("1000 0100 0010"));
}
