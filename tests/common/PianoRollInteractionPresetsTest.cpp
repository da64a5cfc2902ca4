/*
 * Applies the piano roll's interaction presets to a settings record and compares whole records,
 * then checks the functions that turn stored field values into names and back. The first preset in
 * the list is the reference for three results that must agree: applying it by id, asking for the
 * defaults and constructing a new record. The name functions are also given values outside their
 * range, which must fall back to a fixed name or to the caller's value.
 */
#include "Common/PianoRollInteractionPresets.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::PianoRollInteractionSettings;

// Ten fields are compared by hand, so a field added to the settings goes unchecked in this test
// until it is added to this expression.
bool sameFields (const PianoRollInteractionSettings& a, const PianoRollInteractionSettings& b)
{
    return a.defaultTool == b.defaultTool && a.bareClickEmpty == b.bareClickEmpty && a.dragEmpty == b.dragEmpty
           && a.momentaryPencilB == b.momentaryPencilB && a.doubleClickEmpty == b.doubleClickEmpty
           && a.doubleClickNote == b.doubleClickNote && a.activePreset == b.activePreset
           && a.showVelocityLine == b.showVelocityLine && a.dimNotesByVelocity == b.dimNotesByVelocity
           && a.showNoteNames == b.showNoteNames;
}

TEST (PianoRollInteractionPresets, SixPresetsReplaceEveryFieldAndAnUnknownIdChangesNothing)
{
    const auto& presets = Virodad::getPianoRollInteractionPresets();
    ASSERT_EQ (presets.size(), 6u);
    juce::StringArray ids;
    for (const auto& p : presets)
        ids.add (p.id);
    EXPECT_EQ (ids, juce::StringArray ({"virodad", "fl", "ableton", "cubase", "logic", "reaper"}));

    PianoRollInteractionSettings s;
    // Applying "ableton" first leaves another preset's values in the record, so a field that
    // "virodad" fails to overwrite can show up in the comparison below.
    ASSERT_TRUE (Virodad::applyPianoRollInteractionPreset (s, "ableton"));
    EXPECT_EQ (s.momentaryPencilB, 1);
    EXPECT_FALSE (s.showNoteNames);
    ASSERT_TRUE (Virodad::applyPianoRollInteractionPreset (s, "virodad"));
    EXPECT_TRUE (sameFields (s, presets[0].settings));
    EXPECT_EQ (s.activePreset, "virodad");
    EXPECT_EQ (s.doubleClickEmpty, 1);
    EXPECT_TRUE (sameFields (Virodad::pianoRollDefaultInteraction(), presets[0].settings)) << "the defaults are the preset's";
    EXPECT_TRUE (sameFields (PianoRollInteractionSettings{}, presets[0].settings)) << "a new record holds the preset's values";

    // The copy shows that a refused id leaves no partial write behind. Both an empty id and one
    // with the wrong case are refused.
    const auto before = s;
    EXPECT_FALSE (Virodad::applyPianoRollInteractionPreset (s, ""));
    EXPECT_FALSE (Virodad::applyPianoRollInteractionPreset (s, "Ableton"));
    EXPECT_TRUE (sameFields (s, before));

    // Found by the exact id only; the list is shown by display name.
    ASSERT_NE (Virodad::findPianoRollInteractionPreset ("logic"), nullptr);
    EXPECT_STREQ (Virodad::findPianoRollInteractionPreset ("logic")->displayName, "Logic Pro");
    EXPECT_EQ (Virodad::findPianoRollInteractionPreset ("Logic"), nullptr);
    EXPECT_EQ (Virodad::findPianoRollInteractionPreset (""), nullptr);
}

TEST (PianoRollInteractionPresets, FieldNamesParseExactlyAndUnknownValuesGiveTheFixedName)
{
    struct Case
    {
        juce::String got, expected;
    };
    // Numbers outside the known range get a fixed name: 9 gives "multitool", -1 gives "marquee"
    // and 5 gives "properties". For a bare click that name is "select", which belongs to value 1,
    // not to value 0.
    const Case names[] = {
        {Virodad::defaultToolName (1), "pencil"},          {Virodad::defaultToolName (9), "multitool"},
        {Virodad::bareClickEmptyName (1), "select"},       {Virodad::bareClickEmptyName (7), "select"},
        {Virodad::bareClickEmptyName (2), "nothing"},      {Virodad::dragEmptyName (1), "draw"},
        {Virodad::dragEmptyName (-1), "marquee"},          {Virodad::doubleClickEmptyName (0), "create"},
        {Virodad::doubleClickEmptyName (7), "create"},     {Virodad::doubleClickEmptyName (1), "createDragLength"},
        {Virodad::doubleClickNoteName (1), "delete"},      {Virodad::doubleClickNoteName (5), "properties"},
    };
    for (const auto& c : names)
        EXPECT_EQ (c.got, c.expected);

    // The second argument is what comes back when the text matches no name. "Draw" with 2 gives 2,
    // and "delete " with 0 gives 0 because the trailing blank is not trimmed.
    EXPECT_EQ (Virodad::parseBareClickEmpty ("draw", 2), 0);
    EXPECT_EQ (Virodad::parseBareClickEmpty ("Draw", 2), 2) << "case matters";
    EXPECT_EQ (Virodad::parseDefaultTool ("pencil", 0), 1);
    EXPECT_EQ (Virodad::parseDragEmpty ("", 1), 1);
    EXPECT_EQ (Virodad::parseDoubleClickEmpty ("createDragLength", 0), 1);
    EXPECT_EQ (Virodad::parseDoubleClickNote ("nothing", 0), 2);
    EXPECT_EQ (Virodad::parseDoubleClickNote ("delete ", 0), 0);
}
} // namespace
