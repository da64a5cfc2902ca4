/*
 * Follows the pitch view's side panel through its states: waveform view, analysed without a
 * selection, with all notes selected, deselected again, and back in the waveform view. In each
 * state it counts the note controls that are visible and have a non-empty area, and searches the
 * panel for the hint label, which must not stand beside them.
 */
#include "editors/sample/SampleEditorFixture.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
// Has to match the label's text exactly, since the search below compares the whole string.
const juce::String selectHint = "Select notes to edit (Ctrl+A = all)";

// Searches depth first and answers with the matching label's own visible flag. A hidden parent is
// not taken into account.
bool hintShown (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == selectHint)
            return label->isVisible();
        if (hintShown (*child))
            return true;
    }
    return false;
}

// Knobs, style buttons and action buttons that are shown and laid out.
int noteControlsShown (Virodad::SampleEditorContainer& editor)
{
    // Reaches 10 at most: four knobs, three style buttons and three action buttons.
    int shown = 0;
    for (int i = 0; i < 4; ++i)
        shown += editor.getPitchKnob (i).isVisible() && !editor.getPitchKnob (i).getBounds().isEmpty() ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        shown += (editor.getStyleButton (i).isVisible() && !editor.getStyleButton (i).getBounds().isEmpty() ? 1 : 0)
                 + (editor.getPitchActionButton (i).isVisible() && !editor.getPitchActionButton (i).getBounds().isEmpty() ? 1 : 0);
    return shown;
}

void keepShot (juce::Component& c, const char* name)
{
    const auto folder = juce::File ("/tmp/shots/M4");
    // Images are written only where this folder already exists, so an ordinary run leaves no files
    // behind.
    if (!folder.isDirectory())
        return;
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f), out);
}
} // namespace

// The pitch view's note controls are there only while notes of a current
// analysis are selected; otherwise the hint stands in their place, and each
// change lays the side panel out again.
TEST (SamplePitchControls, NoteControlsAreShownOnlyWithASelectionAndTheHintOtherwise)
{
    SampleEditorFixture f;
    f.editor.setSize (1100, 600);
    auto& side = f.editor.getSidebarHost();
    side.setSize (Virodad::SampleEditorContainer::sidePanelWidth, 560);
    f.loadHeldTone (330.0);
    int activations = 0;
    // Counts how often the controls come on, not how often they are refreshed.
    f.editor.onPitchControlsEnabled = [&] { ++activations; };
    EXPECT_EQ (noteControlsShown (f.editor), 0) << "the waveform view";
    EXPECT_FALSE (hintShown (side));

    f.analyseInPitchView();
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    EXPECT_EQ (noteControlsShown (f.editor), 0) << "nothing selected";
    EXPECT_TRUE (hintShown (side));
    // Key and scale apply without a selection, so the key selector has to stay usable beside the
    // hint.
    EXPECT_TRUE (f.editor.getKeySelector().isVisible() && f.editor.getKeySelector().isEnabled());
    keepShot (side, "pitchSideNothingSelected.png");

    f.editor.selectAllNotes();
    EXPECT_EQ (noteControlsShown (f.editor), 10);
    EXPECT_FALSE (hintShown (side));
    EXPECT_EQ (activations, 1);
    EXPECT_TRUE (f.editor.getPitchKnob (0).isEnabled());
    keepShot (side, "pitchSideNotesSelected.png");

    f.editor.setSelectedPitchNotes ({});
    EXPECT_EQ (noteControlsShown (f.editor), 0);
    EXPECT_TRUE (hintShown (side));

    f.editor.getViewSelector().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (noteControlsShown (f.editor), 0);
    EXPECT_FALSE (hintShown (side)) << "only the pitch view shows the hint";
}
