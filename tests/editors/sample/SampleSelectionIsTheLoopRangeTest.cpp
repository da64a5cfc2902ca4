#include "editors/sample/SampleEditorFixture.h"

#include <gtest/gtest.h>

using VirodadTest::SampleEditorFixture;

// The host's loop range is the editor's selection: a range the host hands in
// becomes the selection (measured, not reported back), clearing the loop range
// clears the selection, and a selection the user makes is what the host reads
// back as the loop range.
TEST (SampleSelectionLoopRange, TheHostsLoopRangeIsTheSelection)
{
    SampleEditorFixture f;
    std::vector<std::pair<double, double>> reported;
    f.editor.onLoopRangeChanged = [&] (double a, double b) { reported.emplace_back (a, b); };

    f.editor.setLoopRange (0.25, 0.5);
    EXPECT_EQ (f.editor.getSelection(), (std::pair<double, double> (0.25, 0.5)));
    EXPECT_EQ (f.editor.getWaveformView().getSelection(), (std::pair<double, double> (0.25, 0.5)));
    EXPECT_TRUE (f.editor.hasLoopRange());
    EXPECT_TRUE (f.editor.getOperationButton (2).isEnabled()) << "the selection's buttons";
    EXPECT_TRUE (reported.empty()) << "the host's own range is not reported back";

    f.editor.setSelectionAndNotify (0.1, 0.3);
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_EQ (f.editor.getLoopRange(), (std::pair<double, double> (0.1, 0.3)));

    f.editor.clearLoopRange();
    EXPECT_EQ (f.editor.getSelection(), (std::pair<double, double> (-1.0, -1.0)));
    EXPECT_FALSE (f.editor.hasLoopRange());
    EXPECT_FALSE (f.editor.getOperationButton (2).isEnabled());
    EXPECT_EQ (reported.size(), 1u);
}

// Showing nothing (the shown clip gone, or an id the look-up does not know)
// forgets the clip, its selection and its title.
TEST (SampleSelectionLoopRange, AnUnknownClipShowsNothing)
{
    SampleEditorFixture f;
    f.editor.setTitle ("Take");
    f.editor.setSelectionAndNotify (0.1, 0.3);
    f.editor.setContent (987654321);
    EXPECT_EQ (f.editor.getContent(), 0);
    EXPECT_EQ (f.editor.findShownContent(), nullptr);
    EXPECT_EQ (f.editor.getSelection(), (std::pair<double, double> (-1.0, -1.0)));
    EXPECT_TRUE (f.editor.getTitle().isEmpty());
    EXPECT_TRUE (f.editor.getWaveformView().getInfoLabel().isEmpty());

    f.editor.setContent (f.clip.uniqueId);
    EXPECT_EQ (f.editor.findShownContent(), &f.clip);
}
