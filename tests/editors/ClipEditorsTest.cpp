/*
 * Drives the piano roll and sample editor containers directly and checks what they show, count and
 * draw. The clip under edit is held by id, and the clip itself is fetched through a callback that
 * the test supplies, so the lambdas here stand in for the clip lookup and point at a clip on the
 * test's stack. The piano roll tests follow selection, clip removal and the view options. The
 * sample editor tests follow when audio and length are read again, and the last one compares
 * pixels of a rendered waveform. State is set before the call under test, because the checks look
 * at counters and stored values from before and after it.
 */
#include "editors/PianoRollContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/WaveformComponent.h"
#include "theme/ThemePalette.h"
#include "engine/TrackContent.h"

#include <gtest/gtest.h>

using Virodad::PianoRollContainer;
using Virodad::SampleEditorContainer;

TEST (PianoRollEditor, SelectionNotifiesItsHookThenRefreshesThenTellsTheChange)
{
    PianoRollContainer container;
    auto& roll = container.getRoll();
    juce::StringArray events;
    roll.onSelectionChanged = [&] (const std::set<int>& selected)
    {
        events.add ("selection " + juce::String ((int)selected.size()) + " refreshes " +
                    juce::String (roll.getRefreshCount()));
    };
    roll.onSelectionChangeComplete = [&] { events.add ("changed refreshes " + juce::String (roll.getRefreshCount())); };

    container.replaceNotesFromJson (juce::JSON::parse ("[{\"note\":60},{\"note\":62},{\"note\":64}]"));
    // Read after the notes are loaded, so refreshes made by loading stay out of the comparison.
    const int before = roll.getRefreshCount();
    // Three notes give the valid indices 0 to 2, so 7 and -1 both go and two indices remain.
    roll.setSelection ({2, 7, -1, 0});
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{0, 2})); // ascending; indices past the list are dropped
    roll.notifySelectionChanged();
    // Two events in all show that setSelection itself calls neither hook. The first hook still
    // sees the old count and the second sees one more, so the refresh falls between them.
    EXPECT_EQ (events.joinIntoString ("; "),
               "selection 2 refreshes " + juce::String (before) + "; changed refreshes " + juce::String (before + 1));

    // A shorter list leaves no selected index behind past its end.
    container.replaceNotes ({Virodad::PianoRollNote{}});
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{0}));
}

TEST (PianoRollEditor, TheShownClipResolvesThroughTheHookAndEmptiesWhenRemoved)
{
    PianoRollContainer container;
    TrackContent clip;
    EXPECT_EQ (container.resolveShownContent(), nullptr);
    container.setContent (clip.uniqueId);
    EXPECT_EQ (container.resolveShownContent(), nullptr); // no resolver yet
    container.findTrackContent = [&] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };
    EXPECT_EQ (container.resolveShownContent(), &clip);

    // Notes and the pending flag are set first, so that the clearing on removal can be seen.
    container.replaceNotes ({Virodad::PianoRollNote{}});
    container.setPendingRefresh (true);
    // Removal of another clip's id must leave the shown clip alone.
    container.contentRemoved (clip.uniqueId + 1);
    EXPECT_EQ (container.getContent(), clip.uniqueId);
    container.contentRemoved (clip.uniqueId);
    EXPECT_EQ (container.getContent(), 0);
    EXPECT_TRUE (container.getEditedNotes().empty());
    EXPECT_FALSE (container.hasPendingRefresh());
    EXPECT_EQ (container.resolveShownContent(), nullptr);
}

TEST (PianoRollEditor, GhostOptionAndAlternateViewReportOnlyRealChanges)
{
    PianoRollContainer container;
    int optionChanges = 0;
    container.onGhostNotesChanged = [&] (bool) { ++optionChanges; };
    container.setGhostNotesEnabled (false);
    container.setGhostNotesEnabled (true);
    container.setGhostNotesEnabled (true);
    // False matches the starting state and the second true repeats the first, so one of the three
    // calls counts.
    EXPECT_EQ (optionChanges, 1);

    container.refreshAlternateView(); // not active: nothing to refresh
    EXPECT_EQ (container.getAlternateViewRefreshCount(), 0);
    container.enterAlternateView();
    container.refreshAlternateView();
    // Entering the view refreshes it once by itself, and the explicit call makes the second.
    EXPECT_EQ (container.getAlternateViewRefreshCount(), 2);
    container.leaveAlternateView();
    EXPECT_FALSE (container.isAlternateViewActive());
}

TEST (SampleEditor, ReloadsAndAdoptedRendersReadTheShownClip)
{
    SampleEditorContainer editor;
    TrackContent clip;
    clip.type = TrackContent::sampleKind;
    clip.sampleLengthSeconds = 2.5;
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (1, 100);
    // JUCE leaves the samples of a new AudioBuffer uninitialised.
    buffer->clear();
    clip.processedAudio = buffer;
    editor.contentProvider = [&] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };

    editor.setContent (clip.uniqueId);
    EXPECT_EQ (editor.getShownAudio(), clip.processedAudio);
    EXPECT_DOUBLE_EQ (editor.getShownLengthSeconds(), 2.5);

    auto pitched = std::make_shared<juce::AudioBuffer<float>> (1, 100);
    // Changing the clip's pointer does not reach the editor by itself: it goes on showing the old
    // buffer until it is told of a new render under its own clip's id.
    clip.processedAudio = pitched;
    editor.clipAudioReplaced (clip.uniqueId + 1); // another clip's render
    EXPECT_EQ (editor.getAdoptedRenderCount(), 0);
    EXPECT_EQ (editor.getShownAudio().get(), buffer.get());
    editor.clipAudioReplaced (clip.uniqueId);
    EXPECT_EQ (editor.getAdoptedRenderCount(), 1);
    EXPECT_EQ (editor.getShownAudio().get(), pitched.get());

    clip.sampleLengthSeconds = 3.0;
    editor.reloadContent();
    EXPECT_EQ (editor.getReloadCount(), 1);
    EXPECT_DOUBLE_EQ (editor.getShownLengthSeconds(), 3.0);

    // With no clip to be found, a reload drops the audio instead of keeping the last one.
    editor.contentProvider = [] (juce::int64) { return nullptr; };
    editor.reloadContent();
    EXPECT_EQ (editor.getShownAudio(), nullptr);
}

TEST (SampleEditor, ALoopWithoutAnEndIsOnlyAStartMarker)
{
    SampleEditorContainer editor;
    EXPECT_FALSE (editor.hasLoopRange());
    // The pair is stored as given even when it makes no range, so the start marker survives with
    // an end of -1.
    editor.setLoopRange (1.0, -1.0);
    EXPECT_FALSE (editor.hasLoopRange());
    EXPECT_EQ (editor.getLoopRange(), (std::pair<double, double> (1.0, -1.0)));
    editor.setLoopRange (1.0, 2.0);
    EXPECT_TRUE (editor.hasLoopRange());
    editor.setLoopRange (-1.0, -1.0);
    EXPECT_FALSE (editor.hasLoopRange());
}

TEST (ClipEditorsDrawing, TheWaveformIsDrawnWhereItBelongs)
{
    SampleEditorContainer editor;
    // The toolbar, ruler and scroll row take their heights first, which leaves 50 pixels for the
    // waveform. The pixel rows checked below depend on that.
    editor.setSize (400, 50 + SampleEditorContainer::toolbarHeight + SampleEditorContainer::rulerHeight
                             + SampleEditorContainer::scrollRowHeight);
    auto& view = editor.getWaveformView();
    TrackContent clip;
    clip.type = TrackContent::sampleKind;
    clip.sampleLengthSeconds = 1.0;
    auto silent = std::make_shared<juce::AudioBuffer<float>> (0, 0); // no channels: draws nothing
    clip.processedAudio = silent;
    editor.contentProvider = [&] (juce::int64) { return &clip; };
    editor.setContent (clip.uniqueId);
    editor.setLoopRange (0.25, 0.5);
    EXPECT_TRUE (view.createComponentSnapshot (view.getLocalBounds(), false).isValid());
    auto full = std::make_shared<juce::AudioBuffer<float>> (1, 1000);
    // The sign flips at each sample, so a pixel column that covers two or more samples meets both
    // peaks.
    for (int i = 0; i < 1000; ++i)
        full->setSample (0, i, i % 2 == 0 ? 0.8f : -0.8f);
    clip.processedAudio = full;
    clip.sampleRate = 1000.0;
    // The loop is removed before the pixel checks, which compare against the plain grid
    // background.
    editor.setLoopRange (-1.0, -1.0);
    editor.reloadContent();
    ASSERT_EQ (view.getHeight(), 50);
    const auto wave = view.createComponentSnapshot (view.getLocalBounds(), false);
    const auto background = ThemePalette::instance().app.tracks.editorGridBg;
    // The middle is at row 25 and a level of 0.8 reaches 20 pixels from it, up to row 5. Row 10 is
    // therefore inside the wave and row 2 is above it.
    EXPECT_NE (wave.getPixelAt (80, 10), background) << "the waveform reaches up to 0.8";
    EXPECT_EQ (wave.getPixelAt (80, 2), background) << "and no further";
}
