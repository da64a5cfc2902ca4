/*
 * Checks how drum patterns are turned into JSON, saved to a user file and brought back into a
 * clip's step grid. Small grids are built by hand, written through DrumPatterns or KitBeatsEngine,
 * and read again for comparison. The file tests work in scratch folders, and those that look up
 * user pattern files by kit name also set up a temporary home. Pattern rows are keyed by
 * instrument name in the JSON but by index in the grid, so the row name list passed along has to
 * be in grid order.
 */
#include "KitFolders.h"

#include "engine/beats/DrumPatterns.h"
#include "engine/beats/KitBeatsEngine.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace
{
using Grid = TrackContent::BeatsStepData;

// Builds a grid from (row, step, velocity, pan) cells and leaves the other cells at the defaults
// of Grid. Row and step index the arrays unchecked, so they must lie inside them.
Grid gridOf (int steps, const std::vector<std::tuple<int, int, float, float>>& cells)
{
    Grid g;
    g.numSteps = steps;
    for (const auto& [row, step, velocity, pan] : cells)
    {
        g.steps[row][step] = true;
        g.velocity[row][step] = velocity;
        g.pan[row][step] = pan;
    }
    return g;
}

// Writes a value on one line. Expected text is parsed and written again through here, so its
// spacing does not matter, but the order of its properties does.
juce::String json (const juce::var& v)
{
    return juce::JSON::toString (v, true);
}
} // namespace

TEST (DrumPatternSave, PatternObjectsWriteOnlyTheLanesThatDifferFromTheirDefaults)
{
    struct Case
    {
        // A value lane has one place per step, split by commas and empty where the step is off: a
        // lone hit on step 1 of 4 gives ",0.999,,". Once one hit in a row differs from the
        // default, the row's other hits are written too, hence the 1 at step 4 of the eight-step
        // case.
        const char* name;
        Grid grid;
        const char* written;
    } cases[] = {
        {"all at default", gridOf (4, {{0, 0, 1.0f, 0.0f}}),
         R"({"name": "P", "length": 4, "steps": {"Kick": "1000", "Snare": "0000"}})"},
        {"within half a thousandth", gridOf (4, {{0, 0, 0.9996f, 0.0004f}}),
         R"({"name": "P", "length": 4, "steps": {"Kick": "1000", "Snare": "0000"}})"},
        {"just beyond", gridOf (4, {{1, 1, 0.999f, 0.0f}}),
         R"({"name": "P", "length": 4, "steps": {"Kick": "0000", "Snare": "0100"}, "velocities": {"Snare": ",0.999,,"}})"},
        {"eight steps, two hits", gridOf (8, {{0, 0, 0.5f, -0.25f}, {0, 4, 1.0f, 0.0f}}),
         R"({"name": "P", "length": 8, "steps": {"Kick": "10001000", "Snare": "00000000"}, "velocities": {"Kick": "0.5,,,,1,,,"}, "pans": {"Kick": "-0.25,,,,0,,,"}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (json (DrumPatterns::patternToVar ("P", {"Kick", "Snare"}, c.grid, c.grid.numSteps)),
                   json (juce::JSON::parse (c.written)))
            << c.name;
    EXPECT_EQ (DrumPatterns::formatStepValue (1.0f), "1");
    EXPECT_EQ (DrumPatterns::formatStepValue (0.1234f), "0.123");
    // Rounding to three decimals gives zero here, and no minus sign may be left on it.
    EXPECT_EQ (DrumPatterns::formatStepValue (-0.0001f), "0");
}

TEST (DrumPatternSave, SavingReplacesEveryPatternOfTheNameAtTheFirstsPlaceAndKeepsADamagedFile)
{
    ScratchFolder scratch;
    const auto file = scratch.root.getChildFile ("Kit").getChildFile ("patterns_user.json");
    auto named = [] (const char* name) { return DrumPatterns::patternToVar (name, {"Kick"}, gridOf (4, {}), 4); };

    EXPECT_TRUE (DrumPatterns::savePattern (file, named ("A")).saved); // the folder is made
    EXPECT_TRUE (DrumPatterns::savePattern (file, named ("Groove")).saved);
    EXPECT_TRUE (DrumPatterns::savePattern (file, named ("B")).saved);
    // Names match without regard to case, so this replaces "Groove" at index 1, takes over the new
    // spelling and leaves "B" behind it.
    EXPECT_TRUE (DrumPatterns::savePattern (file, named ("groove")).saved);
    std::vector<DrumPattern> read;
    DrumPatterns::readPatternText (file.loadFileAsString(), read, false);
    ASSERT_EQ (read.size(), 3u);
    EXPECT_EQ (read[1].name, "groove");
    EXPECT_EQ (read[2].name, "B");
    EXPECT_FALSE (file.loadFileAsString().containsChar ('\n')) << "one line";

    // A file that is not a pattern file is set aside, not lost.
    for (const char* damaged : {"{\"patterns\": [", "[1, 2]", "{\"patterns\": 5}"})
    {
        // The three texts fail in different ways: JSON that is cut off, a valid array where an
        // object is needed, and "patterns" holding a number.
        file.replaceWithText (damaged);
        const auto result = DrumPatterns::savePattern (file, named ("New"));
        EXPECT_TRUE (result.saved) << damaged;
        EXPECT_TRUE (result.setAside.getFileName().startsWith ("patterns_user")) << damaged;
        EXPECT_EQ (result.setAside.loadFileAsString(), damaged);
        read.clear();
        DrumPatterns::readPatternText (file.loadFileAsString(), read, false);
        ASSERT_EQ (read.size(), 1u);
        EXPECT_EQ (read[0].name, "New");
    }
    // Each damaged file got a name of its own, so a later one did not overwrite an earlier one.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged*").size(), 3);
}

TEST (DrumPatternSave, AKitPatternSavedFromAClipComesBackIntoAClip)
{
    VirodadTest::TemporaryHome home;
    ScratchFolder scratch;
    const auto folder = writeKit (scratch.root, "Kit", "Rock Kit", 3);
    folder.getChildFile ("patterns.json")
        .replaceWithText (R"({"patterns": [{"name": "Basic", "steps": {"D0": "1010"}}, {"name": "Fill", "steps": {"D1": "1111"}}]})");
    std::vector<DrumKitEntry> kits;
    DrumkitLibrary::loadKitFolder (folder, kits);
    KitBeatsEngine engine;
    engine.setKitList (kits);
    engine.loadKit (0);
    EXPECT_EQ (engine.getPatternNames(), juce::StringArray ({"Basic", "Fill"}));

    // The hits cover the first and last step, full left pan and a row order that is not ascending.
    const auto grid = gridOf (12, {{0, 0, 0.5f, 0.0f}, {2, 11, 1.0f, -1.0f}, {1, 3, 0.25f, 0.5f}});
    const auto result = engine.savePattern ("basic", grid);
    ASSERT_TRUE (result.saved);
    EXPECT_EQ (result.setAside, juce::File());
    EXPECT_TRUE (DrumkitLibrary::userPatternsFile ("Rock Kit").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("patterns_user.json").exists()) << "the kit's own folder is left alone";
    // The saved pattern takes the place of the kit's "Basic" in the list, although it is stored in
    // another file.
    EXPECT_EQ (engine.getPatternNames(), juce::StringArray ({"basic", "Fill"}));

    TrackContent clip;
    DrumPatterns::applyPattern (*engine.getPattern (0), engine.getRowNames(), *clip.beatsStepData);
    const auto& back = *clip.beatsStepData;
    EXPECT_EQ (back.numSteps, 12);
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 12; ++j)
        {
            EXPECT_EQ (back.steps[r][j], grid.steps[r][j]) << r << "," << j;
            // A pattern holds no velocity or pan for steps that are off, so those are compared for
            // hits only.
            if (grid.steps[r][j])
            {
                EXPECT_FLOAT_EQ (back.velocity[r][j], grid.velocity[r][j]);
                EXPECT_FLOAT_EQ (back.pan[r][j], grid.pan[r][j]);
            }
        }

    // A renamed row takes its pattern entries along.
    engine.renamePatternRows ("D1", "Snare");
    EXPECT_EQ (engine.getPattern (1)->steps.count ("Snare"), 1u);
    EXPECT_EQ (engine.getPattern (1)->steps.count ("D1"), 0u);
}

TEST (DrumPatternSave, KitNamesThatGiveNoFolderOfTheirOwnGiveNoPatternFile)
{
    VirodadTest::TemporaryHome home;
    // These names are blank, name the current or parent folder, or have nothing left once
    // separators are removed. A null File stands for "no file".
    for (const char* name : {"", "  ", ".", "..", "//", " .. "})
        EXPECT_EQ (DrumkitLibrary::userPatternsFile (name), juce::File()) << name;
    // Outer spaces are trimmed and the separators dropped, not replaced.
    EXPECT_EQ (DrumkitLibrary::userPatternsFile (" a/b:c ").getParentDirectory().getFileName(), "abc");
    EXPECT_TRUE (DrumkitLibrary::userPatternsFile ("x").isAChildOf (DrumkitLibrary::userKitsFolder()));
}
