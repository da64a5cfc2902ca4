/*
 * Checks the text paths that name a spot in the beats editor, first as parsed values and then as a
 * component with a rectangle inside it. The parsing test needs no editor. The resolving test
 * builds an AnchorRig, where the engine's kit supplies the row names and the clip supplies the
 * step count and the velocities that place the value handles. Its later checks narrow, scroll and
 * hide parts of that same editor, so they depend on the state left by the lines before them.
 */
#include "editors/beats/BeatsEditorContainer.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/TrackContent.h"

#include <gtest/gtest.h>

namespace
{
struct AnchorRig
{
    // The editor is handed pointers to the engine and the clip, so it is declared last and
    // destroyed first.
    KitBeatsEngine engine;
    TrackContent clip;
    BeatsEditorContainer editor;

    AnchorRig()
    {
        // Eight drums give rows 0 to 7, which is why row 7 resolves below and row 8 does not.
        engine.setKitList ({{"Acoustic", "/kits/a", {"Kick", "Snare", "Closed Hat", "Open Hat", "Clap", "Tom", "Rim", "Crash"}}});
        engine.loadKit (0);
        clip.type = TrackContent::beatsKind;
        clip.beatsStepData->numSteps = 16;
        clip.beatsStepData->steps[0][0] = true; // kept: the editor fills only an empty clip
        // The step itself stays off, so the value handle at velocity 0 is looked up on an unlit
        // cell.
        clip.beatsStepData->velocity[1][2] = 0.0f;
        editor.setSize (1100, 400);
        editor.setContentLookup ([this] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; });
        editor.setEngine (&engine);
        editor.bindContent (&clip);
    }

    BeatsEditorContainer::AnchorTarget resolve (const char* path)
    {
        const auto anchor = BeatsAnchor::parse (path);
        // A path that does not parse skips the editor and gives a default-made target.
        return anchor.has_value() ? editor.resolveAnchor (*anchor) : BeatsEditorContainer::AnchorTarget{};
    }
};
} // namespace

TEST (BeatsAnchors, PathsThatAreAnchors)
{
    struct Case
    {
        const char* path;
        bool anchor;
        int kind;
    } cases[] = {
        {"step/kick/3", true, BeatsAnchor::stepCell},   {"step/7/015/value", true, BeatsAnchor::stepValue},
        {"step/kick/1234", false, 0},                   {"step//3", false, 0},
        {"step/kick/x", false, 0},                      {"row/snare", true, BeatsAnchor::row},
        {"row/snare/mute", true, BeatsAnchor::rowPart}, {"row/snare/volume", false, 0},
        {"tool/pencil", true, BeatsAnchor::element},    {"grid", true, BeatsAnchor::element},
        {"steps/add", true, BeatsAnchor::element},      {"nothing", false, 0},
        {"", false, 0},                                 {"row/", false, 0},
    };
    for (const auto& c : cases)
    {
        const auto a = BeatsAnchor::parse (c.path);
        EXPECT_EQ (a.has_value(), c.anchor) << c.path;
        // An empty optional must not be dereferenced, so the kind in the failing rows of the table
        // is a filler.
        if (a.has_value())
        {
            EXPECT_EQ (a->kind, c.kind) << c.path;
        }
    }
}

TEST (BeatsAnchors, ResolvesCellsHandlesRowsPartsAndToolbarElements)
{
    AnchorRig rig;
    const int w = rig.editor.getGrid().getCellWidth();
    auto& grid = rig.editor.getGrid();

    // Step 5 lies past one 3-pixel gap, hence 5 * w + 3. With cells 28 wide, a value handle is 22
    // wide and starts 14 - 11 = 3 pixels into its cell.
    struct Case
    {
        const char* path;
        bool found;
        juce::Component* component;
        juce::Rectangle<int> area; // empty: not checked
    } cases[] = {
        {"step/kick/3", true, &grid, {3 * w, 0, w, 31}},
        {"step/KICK/5", true, &grid, {5 * w + 3, 0, w, 31}},
        {"step/7/0", true, &grid, {0, 7 * 31, w, 31}},
        {"step/8/0", false, nullptr, {}},   // no such row
        {"step/kick/16", false, nullptr, {}}, // beyond the clip's steps
        {"step/kick/0/value", true, &grid, {w / 2 - (w - 6) / 2, -3, w - 6, 6}},   // velocity 1: the top
        {"step/snare/2/value", true, &grid, {2 * w + w / 2 - (w - 6) / 2, 31 + 26, w - 6, 7}}, // velocity 0
        {"row/snare", true, rig.editor.getRowControl (1), {}},
        {"row/snare/mute", true, &rig.editor.getRowControl (1)->muteButton, {}},
        {"row/0/color", true, rig.editor.getRowControl (0), {0, 0, 8, 31}},
        {"row/nobody", false, nullptr, {}},
        {"tool/velocity", true, &rig.editor.getToolButton (1), {}},
        {"grid", true, &grid, {}},
        {"toolbar", true, nullptr, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto t = rig.resolve (c.path);
        EXPECT_EQ (t.found, c.found);
        // A null component in the table skips this check, so for the toolbar just the found flag
        // is compared.
        if (c.component != nullptr)
        {
            EXPECT_EQ (t.component, c.component);
        }
        if (!c.area.isEmpty())
        {
            EXPECT_EQ (t.area, c.area);
        }
    }

    // A cell scrolled out of view, a hidden button: not found.
    rig.editor.setSize (500, 400); // narrow enough for the 16 steps to scroll
    rig.editor.getGridViewport().setViewPosition (10 * w, 0);
    // The viewport limits the position to what can scroll. Unless it really moved by more than one
    // cell, step 0 would still be in view and the next check would mean nothing.
    ASSERT_GT (rig.editor.getGridViewport().getViewPositionX(), w);
    EXPECT_FALSE (rig.resolve ("step/kick/0").found);
    rig.editor.getAddStepsButton().setVisible (false);
    EXPECT_FALSE (rig.resolve ("steps/add").found);

    // A known state for scripted runs.
    rig.editor.chooseTool (BeatsSequencerGrid::panTool);
    rig.editor.getRepeatList().setSelectedItemIndex (2, juce::sendNotificationSync);
    // Tool, repeat list and scroll position were all moved beforehand, so the checks below see
    // this call's work and not the starting state.
    rig.editor.prepareForAutomation();
    EXPECT_EQ (grid.getTool(), (int)BeatsSequencerGrid::pencilTool);
    EXPECT_EQ (grid.getRepeatPeriod(), 0);
    EXPECT_EQ (rig.editor.getGridViewport().getViewPositionX(), 0);
    EXPECT_TRUE (rig.resolve ("step/kick/0").found);
    EXPECT_EQ (rig.editor.shownStepCount(), 16);
}
