/*
 * Drives the slice context menu's handler directly with item ids, a clicked sample and a marker
 * index, without opening a menu. Adding and deleting change the view's markers and report the new
 * list through the editor's callback, while the other ids tried here run editor operations on the
 * selection. The steps build on each other: the marker list and the report count carry over from
 * one call to the next.
 */
#include "editors/AppClipboard.h"
#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/SampleSliceMenu.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

TEST (SampleSliceMenu, MarkersAreAddedAndDeletedWhereClickedAndTheRestGoesToTheEditor)
{
    SampleEditorFixture f;
    std::vector<std::vector<int>> reported;
    f.editor.onSliceMarkersChanged = [&] (juce::int64, const std::vector<int>& m) { reported.push_back (m); };
    auto& view = f.editor.getWaveformView();

    Virodad::handleSliceContextMenu (f.editor, view, 1, 3000, -1);
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_EQ (reported[0], std::vector<int> ({0, 3000})) << "the first marker is the start";
    Virodad::handleSliceContextMenu (f.editor, view, 1, 3007, -1); // closer than 8 samples to one
    Virodad::handleSliceContextMenu (f.editor, view, 1, 3000, -1);
    EXPECT_EQ (reported.size(), 1u);
    Virodad::handleSliceContextMenu (f.editor, view, 1, 1000, -1);
    EXPECT_EQ (view.getSliceMarkers(), std::vector<int> ({0, 1000, 3000}));
    // Index 0 is the marker at the start; the refused delete sends no report either, so the count
    // stays at 2.
    Virodad::handleSliceContextMenu (f.editor, view, 2, 0, 0); // never the first
    EXPECT_EQ (reported.size(), 2u);
    Virodad::handleSliceContextMenu (f.editor, view, 2, 1000, 1);
    EXPECT_EQ (view.getSliceMarkers(), std::vector<int> ({0, 3000}));
    EXPECT_EQ (reported.size(), 3u);
    Virodad::handleSliceContextMenu (f.editor, view, 1, 3008, -1); // 8 samples away is far enough
    // 1 << 20 is 1048576, far beyond the fixture's audio, so the new marker is held to the last
    // valid index.
    Virodad::handleSliceContextMenu (f.editor, view, 1, 1 << 20, -1); // past the end: the last sample
    EXPECT_EQ (view.getSliceMarkers(), std::vector<int> ({0, 3000, 3008, fixtureLength - 1}));
    EXPECT_EQ (reported.size(), 5u);

    bool deleteEnabled = true;
    const auto atTheStart = Virodad::makeSliceContextMenu ({}); // the iterator holds a reference
    for (juce::PopupMenu::MenuItemIterator it (atTheStart); it.next();)
        if (it.getItem().itemID == 2)
            deleteEnabled = it.getItem().isEnabled;
    EXPECT_FALSE (deleteEnabled);

    // The clipboard is shared by the whole application: emptying it first proves that item 11
    // filled it, and emptying it at the end keeps the audio from later tests.
    appClipboard().clearAll();
    f.select (0.25, 0.5);
    Virodad::handleSliceContextMenu (f.editor, view, 11, 0, -1);
    EXPECT_TRUE (appClipboard().hasAudio());
    Virodad::handleSliceContextMenu (f.editor, view, 13, 0, -1);
    ASSERT_FALSE (f.reports.empty());
    EXPECT_EQ (f.reports.back().label, "Trim selection");
    appClipboard().clearAll();
}
