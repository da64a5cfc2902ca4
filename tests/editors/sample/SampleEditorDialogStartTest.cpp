#include "editors/sample/SampleEditorFixture.h"

#include <gtest/gtest.h>

using VirodadTest::SampleEditorFixture;

// The dialogs start in the user's Music (open) or Documents (export) folder
// when no folder was used before; a selection export needs a selection; a
// drag is judged by its file names.
TEST (SampleEditorDialogStart, FoldersSelectionRuleAndDraggedNames)
{
    SampleEditorFixture f;
    juce::File openedAt, savedAt;
    int saves = 0;
    f.editor.chooseFileToOpen = [&] (const juce::File& start, auto) { openedAt = start; };
    f.editor.chooseFileToSave = [&] (const juce::String&, const juce::File& start, auto)
    {
        savedAt = start;
        ++saves;
    };

    f.editor.openAudioFile();
    EXPECT_EQ (openedAt, juce::File::getSpecialLocation (juce::File::userMusicDirectory));

    f.editor.exportSelection();
    f.editor.saveSelection();
    EXPECT_EQ (saves, 0) << "no selection, no dialog";
    f.editor.exportClip();
    ASSERT_EQ (saves, 1);
    EXPECT_EQ (savedAt, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Take.wav"));

    f.editor.onAudioFileDropped = [] (juce::int64, const juce::File&) {};
    EXPECT_TRUE (f.editor.isInterestedInFileDrag ({ "/nowhere/loop.AIF" }));
    EXPECT_FALSE (f.editor.isInterestedInFileDrag ({ "/nowhere/loop.m4a" }));
}
