/*
 * Checks the operations that change drum rows, first on KitBeatsEngine alone and then through the
 * editor. A row is spread over parallel data: its name, note and values in the engine, its entries
 * in the kit's lists, its output targets and its line in the clip's step grid. The tests give rows
 * distinctive values, add, move, replace or remove, and check that the data still belongs
 * together. In the editor tests rig.labels collects the reported edits, so an action that changes
 * nothing is expected to leave it alone.
 */
#include "BeatsEditorRig.h"

#include <array>

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using namespace EditorsTest;
using VirodadTest::dragEventOn;
using VirodadTest::mouseEventOn;

TEST (KitBeatsEngineRows, AddedRowsTakeAFreeNameAndNoteAndAFullKitRefusesMore)
{
    RowKit kit ({"Kick", "Kick 2", "Snare"});
    KitBeatsEngine engine;
    engine.setKitList (kit.kits);
    engine.loadKit (0);
    ASSERT_TRUE (engine.addDrum (kit.sample ("Kick.wav")));
    EXPECT_EQ (engine.getNumRows(), 4);
    const auto& info = engine.getRowInfo (3);
    // Kick is taken by row 0 and Kick 2 by row 1, so the file's name gets the next free number.
    EXPECT_EQ (info.name, "Kick 3");
    EXPECT_EQ (info.category, "custom");
    EXPECT_EQ (info.midiNote, 39) << "36..38 are taken";
    EXPECT_FLOAT_EQ (engine.getRowParams (3).volume.load(), 0.8f);
    EXPECT_EQ (engine.getActiveKitEntry()->drumNames[3], "Kick 3");
    EXPECT_EQ (engine.getDrumOutputTargets (3), (std::vector<int64_t>{-1}));

    EXPECT_FALSE (engine.addDrum (kit.scratch.root.getChildFile ("missing.wav")));
    kit.scratch.root.getChildFile ("text.wav").replaceWithText ("not audio");
    EXPECT_FALSE (engine.addDrum (kit.scratch.root.getChildFile ("text.wav")));
    // Twenty more rows fill the kit to its limit of 24. ASSERT ends the test if one is refused,
    // where EXPECT would loop for ever.
    while (engine.getNumRows() < 24)
        ASSERT_TRUE (engine.addDrum (kit.sample ("Perc.wav")));
    EXPECT_FALSE (engine.addDrum (kit.sample ("Perc.wav"))) << "a 25th row";
    // The first Perc is row 4 and Perc 2 is row 5, so row 23 holds Perc 20.
    EXPECT_EQ (engine.getRowInfo (23).name, "Perc 20");

    // The new row plays its sample.
    engine.triggerVoice (3, 1.0f, 0.0f, 0);
    juce::AudioBuffer<float> out (2, 64);
    out.clear();
    engine.renderRows (out, 64);
    EXPECT_GT (out.getSample (0, 3), 0.3f);
}

TEST (KitBeatsEngineRows, ReplaceRemoveAndMoveKeepRowsKitListsRoutesAndPatternsTogether)
{
    RowKit kit ({"A", "B", "C", "Snare"});
    KitBeatsEngine engine;
    engine.setKitList (kit.kits);
    engine.loadKit (0);
    // A route and a volume that no other row has mark C, so it can be followed through the steps
    // below.
    engine.setDrumOutputTargets (2, {7});
    engine.setRowValue (2, "volume", 0.3f);

    // Replacing renames the row after the file, clear of the other names.
    ASSERT_TRUE (engine.replaceDrumSample (1, kit.sample ("Snare.wav")));
    EXPECT_EQ (engine.getRowInfo (1).name, "Snare 2");
    EXPECT_EQ (engine.getActiveKitEntry()->drumFiles[1], kit.scratch.root.getChildFile ("Snare.wav").getFullPathName());
    EXPECT_FALSE (engine.replaceDrumSample (4, kit.sample ("X.wav")));

    // Moving row 0 to row 2: B, C, A order, with values, routes and kit lists.
    engine.moveDrum (0, 2);
    EXPECT_EQ (rowNames (engine), juce::StringArray ({"Snare 2", "C", "A", "Snare"}));
    // The replacement changed the row's name and the kit entry's file, but the entry's name list
    // still says B.
    EXPECT_EQ (engine.getActiveKitEntry()->drumNames, juce::StringArray ({"B", "C", "A", "Snare"}));
    EXPECT_FLOAT_EQ (engine.getRowParams (1).volume.load(), 0.3f);
    EXPECT_EQ (engine.getDrumOutputTargets (1), (std::vector<int64_t>{7}));
    EXPECT_EQ (engine.getRowInfo (2).midiNote, 36);
    engine.moveDrum (0, 9); // ignored
    engine.moveDrum (1, 1);
    EXPECT_EQ (rowNames (engine), juce::StringArray ({"Snare 2", "C", "A", "Snare"}));

    // Removing row 0: the others move up with their voices and routes.
    engine.triggerVoice (1, 1.0f, 0.0f, 0);
    juce::AudioBuffer<float> out (2, 8);
    engine.renderRows (out, 8);
    ASSERT_TRUE (engine.getVoice (1, 0).playing());
    ASSERT_TRUE (engine.removeDrum (0));
    EXPECT_EQ (rowNames (engine), juce::StringArray ({"C", "A", "Snare"}));
    EXPECT_TRUE (engine.getVoice (0, 0).playing()) << "the sound goes on from its new place";
    EXPECT_EQ (engine.getDrumOutputTargets (0), (std::vector<int64_t>{7}));
    // Row 3 no longer exists and reads as the default target.
    EXPECT_EQ (engine.getDrumOutputTargets (3), (std::vector<int64_t>{-1}));
    EXPECT_EQ (engine.getActiveKitEntry()->layers.size(), 3u);
    EXPECT_EQ (juce::JSON::toString (engine.toKitJson()["drumOutputTargets"], true), "[[7], [-1], [-1]]");
    while (engine.getNumRows() > 1)
        ASSERT_TRUE (engine.removeDrum (0));
    EXPECT_FALSE (engine.removeDrum (0)) << "the last row stays";

    // Snare is the only row left, at index 0. The second argument is a row to leave out of the
    // comparison, or -1 for none, so Snare may keep its own name while a newcomer gets Snare 2.
    EXPECT_EQ (engine.makeUniqueDrumName ("", -1), "Drum");
    EXPECT_EQ (engine.makeUniqueDrumName ("Snare", -1), "Snare 2");
    EXPECT_EQ (engine.makeUniqueDrumName ("Snare", 0), "Snare");
}

TEST (BeatsEditorRows, DraggingARowIntoAGapMovesItAndReportsOnce)
{
    // A gap is numbered by the row below it. 2 * 31 + 2 = 64 is nearest to gap 2, and with row 0
    // taken out Kick lands at index 1. Gaps 0 and 1 both border row 0, so a drop there changes and
    // reports nothing.
    struct Case
    {
        int dropY; // the pointer's y in the row column at release
        const char* rows;
        const char* lit;
        size_t reports;
    } cases[] = {
        {2 * 31 + 2, "Snare,Kick,Hat,Tom", "1,0,2,3,-1", 1}, // the gap between rows 1 and 2
        {3 * 31 + 2, "Snare,Hat,Kick,Tom", "1,2,0,3,-1", 1}, // the gap below row 2
        {0, "Kick,Snare,Hat,Tom", "0,1,2,3,-1", 0},
        {31 + 2, "Kick,Snare,Hat,Tom", "0,1,2,3,-1", 0}, // its own place
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dropY);
        EditorRig rig;
        auto& row0 = *rig.editor.getRowControl (0);
        // Row 0 begins at the top of the column, so its y is also the column's y. Each drop is at
        // least 15 pixels from this press, so a drag starts even in the cases where nothing moves.
        const juce::Point<float> down (60.0f, 15.0f);
        row0.mouseDown (mouseEventOn (row0, down, left));
        row0.mouseDrag (dragEventOn (row0, down, {60.0f, (float)c.dropY}, left));
        row0.mouseUp (dragEventOn (row0, down, {60.0f, (float)c.dropY}, left));
        rig.pump();
        EXPECT_EQ (rig.engine.getRowNames().joinIntoString (","), c.rows);
        EXPECT_EQ (rig.litSteps(), c.lit);
        ASSERT_EQ (rig.labels.size(), c.reports);
        if (c.reports > 0)
        {
            EXPECT_TRUE (rig.labels[0].startsWith ("Reorder drum rows ")) << rig.labels[0];
        }
        // The drop position is cleared by the release, whether or not the row moved.
        EXPECT_EQ (rig.editor.getReorderDropIndex(), -1);
    }
}

TEST (BeatsEditorRows, AddReplaceDeleteAndDropsAreLabelledEdits)
{
    EditorRig rig;
    // Delete from the row's context menu: rows below move up, grid with them.
    rig.editor.getRowControl (1)->handleContextMenuResult (2);
    rig.pump();
    EXPECT_EQ (rig.engine.getRowNames().joinIntoString (","), "Kick,Hat,Tom");
    EXPECT_EQ (rig.litSteps(), "0,2,3,-1,-1");
    ASSERT_EQ (rig.labels.size(), 1u);
    // The label carries the grid as it is after the delete, one string of steps per row: Kick at
    // step 0, Hat at step 2, Tom at step 3.
    EXPECT_TRUE (rig.labels.back().startsWith ("Delete drum row 1000000000000000|0010000000000000|0001"));
    EXPECT_EQ (rig.editor.getNumRowControls(), 3);

    // Dropping a WAV file on row 1 replaces that row's sample; below the rows it adds one.
    const auto shaker = rig.kit.sample ("Shaker.WAV");
    const auto rowsArea = rig.editor.getRowViewport().getBounds();
    // The text file is passed over and the WAV is used despite its capital extension. The drop is
    // 41 pixels into the rows, and 41 / 31 gives row 1.
    rig.editor.filesDropped ({rig.kit.scratch.root.getChildFile ("notes.txt").getFullPathName(), shaker.getFullPathName()},
                             rowsArea.getX() + 40, rowsArea.getY() + 31 + 10);
    EXPECT_EQ (rig.engine.getRowNames().joinIntoString (","), "Kick,Shaker,Tom");
    EXPECT_TRUE (rig.labels.back().startsWith ("Replace drum sample"));
    EXPECT_EQ (rig.litSteps(), "0,2,3,-1,-1") << "a replace leaves the grid alone";

    rig.clip.beatsStepData->steps[3][9] = true; // a stale cell in the row the add will use
    EXPECT_TRUE (rig.editor.isInterestedInFileDrag ({shaker.getFullPathName()}));
    EXPECT_FALSE (rig.editor.isInterestedInFileDrag ({"a.txt", "b.mid"}));
    // 155 is below the three rows, which end at 93, so the drop adds a row. Shaker is taken, so
    // the name becomes Shaker 2.
    rig.editor.filesDropped ({shaker.getFullPathName()}, rowsArea.getX() + 40, rowsArea.getY() + 5 * 31);
    EXPECT_EQ (rig.engine.getRowNames().joinIntoString (","), "Kick,Shaker,Tom,Shaker 2");
    EXPECT_TRUE (rig.labels.back().startsWith ("Add drum row"));
    EXPECT_EQ (rig.litSteps(), "0,2,3,-1,-1") << "the added row's grid row starts empty";
    EXPECT_EQ (rig.editor.getNumRowControls(), 4);

    // The only row is never deleted.
    while (rig.engine.getNumRows() > 1)
        rig.editor.deleteDrumRow (0);
    const auto reports = rig.labels.size();
    rig.editor.deleteDrumRow (0);
    EXPECT_EQ (rig.labels.size(), reports);
    EXPECT_EQ (rig.engine.getNumRows(), 1);
}

TEST (BeatsEditorRows, TheNewPatternButtonClearsEveryCellAndAPickedReplacementNeedsItsRow)
{
    EditorRig rig;
    int unlabelled = 0;
    // Counts the reports that come without a label. Clearing must raise exactly one of these and
    // no labelled one.
    rig.editor.onPatternChanged = [&] (juce::int64, int, const juce::String&, const juce::String&, const juce::String&)
    { ++unlabelled; };
    // Clearing works in place: g still refers to the clip's data when it is read after the click.
    auto& g = *rig.clip.beatsStepData;
    g.velocity[0][0] = 0.3f;
    g.pan[1][1] = 0.5f;
    // The clear covers more than the 4 rows and 16 steps in use, so old values cannot come back
    // when rows or steps are added.
    g.velocity[7][40] = 0.2f; // beyond the shown rows and steps
    rig.editor.getNewPatternButton().onClick();
    EXPECT_EQ (rig.litSteps(), "-1,-1,-1,-1,-1");
    EXPECT_EQ (g.numSteps, 16) << "the step count stays";
    EXPECT_FLOAT_EQ (g.velocity[0][0], 1.0f);
    EXPECT_FLOAT_EQ (g.pan[1][1], 0.0f);
    EXPECT_FLOAT_EQ (g.velocity[7][40], 1.0f);
    EXPECT_EQ (unlabelled, 1);
    EXPECT_TRUE (rig.labels.empty());

    // A chooser's pick for a row deleted meanwhile changes nothing.
    const auto shaker = rig.kit.sample ("Shaker.wav");
    rig.editor.replaceDrumFromChooser (9, shaker);
    rig.editor.replaceDrumFromChooser (-1, shaker);
    EXPECT_EQ (rig.engine.getRowNames().joinIntoString (","), "Kick,Snare,Hat,Tom");
    EXPECT_TRUE (rig.labels.empty());
    rig.editor.replaceDrumFromChooser (2, shaker);
    EXPECT_EQ (rig.engine.getRowNames().joinIntoString (","), "Kick,Snare,Shaker,Tom");
    ASSERT_EQ (rig.labels.size(), 1u);
    EXPECT_TRUE (rig.labels.back().startsWith ("Replace drum sample"));
}

TEST (KitBeatsEngineRows, OutputTargetsCopyIntoTheGraphsArrayAndPatternNamesMatchIgnoringCase)
{
    RowKit kit ({"A", "B"});
    kit.kits[0].folder = kit.scratch.root.getChildFile ("Kit").getFullPathName();
    kit.scratch.root.getChildFile ("Kit/patterns.json")
        .replaceWithText (R"({"patterns": [{"name": "Basic Rock", "steps": {"A": "1"}}]})");
    KitBeatsEngine engine;
    engine.setKitList (kit.kits);
    engine.loadKit (0);
    // The second 7 is dropped and the order kept, which leaves 7, -1, 9.
    engine.setDrumOutputTargets (1, {7, -1, 9, 7});

    struct Case
    {
        int row, capacity;
        bool nullOut;
        std::vector<int64_t> expected;
    };
    // A capacity of 2 cuts the list to its first two. Row 0, which was given no targets, and the
    // rows 24 and -1 yield the single default -1. No room or no array yields nothing.
    const Case cases[]{
        {1, 8, false, {7, -1, 9}}, {1, 2, false, {7, -1}}, {0, 8, false, {-1}},   {24, 8, false, {-1}},
        {-1, 8, false, {-1}},      {1, 0, false, {}},      {1, 8, true, {}},
    };
    for (const auto& c : cases)
    {
        std::array<int64_t, 8> out{};
        // 99 is no expected target, so a returned count larger than what was written shows up as a
        // wrong value.
        out.fill (99);
        const int n = engine.copyDrumOutputTargets (c.row, c.nullOut ? nullptr : out.data(), c.capacity);
        EXPECT_EQ (std::vector<int64_t> (out.begin(), out.begin() + std::max (n, 0)), c.expected) << c.row << "/" << c.capacity;
    }

    EXPECT_TRUE (engine.hasPattern ("basic ROCK"));
    EXPECT_FALSE (engine.hasPattern ("Basic"));
}

TEST (BeatsEditorRows, CategoryAndOutputMenusEditTheRowAndReportAKitEdit)
{
    EditorRig rig;
    rig.editor.setRoutingChoices ({{42, "Drum Bus"}}, {{-1000001, "Out 3/4"}});
    auto* row = rig.editor.getRowControl (2);

    row->handleCategoryResult (2); // "Snare"
    EXPECT_EQ (rig.engine.getRowInfo (2).category, "snare");
    EXPECT_EQ (rig.labels, std::vector<juce::String> ({"kit edited"}));

    // Each step starts from the targets the one before left. Items 100 and 101 toggle -1 and 0;
    // 200 and 400 add the first entries of the two routing lists. Taking 0 out of {0} would leave
    // nothing, so the row falls back to -1.
    struct Step
    {
        int item;
        std::vector<int64_t> targets;
    } steps[] = {
        {101, {-1, 0}}, {100, {0}}, {101, {-1}}, {200, {-1, 42}}, {400, {-1, 42, -1000001}}, {150, {-1, 42, -1000001}},
    };
    for (const auto& s : steps)
    {
        rig.editor.getRowControl (2)->handleOutputResult (s.item);
        EXPECT_EQ (rig.engine.getDrumOutputTargets (2), s.targets) << s.item;
    }
    EXPECT_EQ (rig.labels.size(), 1u + 5u) << "every toggle reports, an unknown item nothing";

    // Menus tick what the row has.
    const auto menu = rig.editor.getRowControl (2)->buildCategoryMenu();
    // The iterator reads from the menu it is given, so the menu is kept in a variable that
    // outlives it.
    juce::PopupMenu::MenuItemIterator items (menu);
    juce::StringArray ticked;
    while (items.next())
        if (items.getItem().isTicked)
            ticked.add (items.getItem().text);
    EXPECT_EQ (ticked, juce::StringArray ({"Snare"}));
}

TEST (BeatsEditorRows, APickedNoteIsTheRowsAndTheOtherRowsNotesAreMarked)
{
    EditorRig rig; // notes 36..39
    auto* row = rig.editor.getRowControl (1);
    ASSERT_NE (row, nullptr);
    ASSERT_TRUE (row->getUsedNotes);
    // The row's own note, 37, is left out. The rest come in row order, not sorted, as the leading
    // 50 further down shows.
    EXPECT_EQ (row->getUsedNotes (1), std::vector<int> ({36, 38, 39}));

    row->commitNote (50);
    EXPECT_EQ (rig.engine.getRowInfo (1).midiNote, 50);
    EXPECT_EQ (rig.engine.getRowParams (1).midiNote.load(), 50);
    // 50 is 4 * 12 + 2, a D, and with note 60 called C4 its octave is 3. Calling 60 C5 turns the
    // text into D4.
    EXPECT_EQ (row->noteButton.getButtonText(), "D3");
    EXPECT_EQ (rig.labels, std::vector<juce::String> ({"kit edited"}));
    EXPECT_EQ (rig.editor.getRowControl (0)->getUsedNotes (0), std::vector<int> ({50, 38, 39}));

    // Every row follows the note numbering at once.
    Virodad::NoteNaming::setOctaveNumbering ("C5");
    EXPECT_EQ (row->noteButton.getButtonText(), "D4");
    EXPECT_EQ (rig.editor.getRowControl (0)->noteButton.getButtonText(), "C3");
    // The numbering is set outside the rig and would carry over into later tests, so it is put
    // back.
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    EXPECT_EQ (rig.editor.getRowControl (0)->noteButton.getButtonText(), "C2");
}

TEST (BeatsEditorRows, AReportedGridCarriesVelocitiesAndPansWithThreeDecimals)
{
    EditorRig rig;
    juce::String velocities, pans;
    rig.editor.onPatternChangedWithLabel = [&] (juce::int64, const juce::String&, int, const juce::String&,
                                                const juce::String& v, const juce::String& p)
    {
        velocities = v;
        pans = p;
    };
    auto& g = *rig.clip.beatsStepData;
    g.velocity[0][0] = 0.125f;
    g.pan[0][0] = -0.25f;
    // Deleting the last row is a way to get a report; the values under test sit in row 0, which
    // stays in place.
    rig.editor.deleteDrumRow (3);

    // Rows are parted by a bar and steps by a comma. The report covers 24 rows, not just those in
    // use, and row 0 has the pattern's 16 steps.
    const auto rows = juce::StringArray::fromTokens (velocities, "|", {});
    ASSERT_EQ (rows.size(), 24);
    const auto first = juce::StringArray::fromTokens (rows[0], ",", {});
    ASSERT_EQ (first.size(), 16);
    EXPECT_EQ (first[0], "0.125");
    EXPECT_EQ (first[1], "1.000");
    EXPECT_EQ (juce::StringArray::fromTokens (juce::StringArray::fromTokens (pans, "|", {})[0], ",", {})[0], "-0.250");
}
