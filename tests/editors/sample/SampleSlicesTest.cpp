/*
 * Tests the slice popup and the stretch-to-tempo popup, both alone and opened from the editor.
 * Alone, a popup is built with stored settings and its callbacks are counted. Through the editor,
 * a mode change previews markers in the waveform view at once, Apply reports them to the host
 * callback, and closing without Apply restores the markers and the tool from before. Opening a
 * popup and clicking its buttons need the message loop to run before the outcome can be checked,
 * and the tests close open popups before they end.
 */
#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/SamplePopupBoxes.h"
#include "editors/sample/SampleOpsSliderPopup.h"
#include "editors/sample/SampleSlicePopup.h"
#include "widgets/ThemedDialogLookAndFeel.h"
#include "support/MouseEvents.h"
#include "support/GoldenImages.h"

#include <gtest/gtest.h>

using namespace VirodadTest;
using SlicePopupContent = Virodad::SampleEditorContainer::SlicePopupContent;
using StretchToProjBpmPopup = Virodad::SampleEditorContainer::StretchToProjBpmPopup;

namespace
{
// Clicks at 120 BPM: one short burst every half second.
juce::AudioBuffer<float> clickTrack (double rate, double seconds)
{
    juce::AudioBuffer<float> b (1, (int)(rate * seconds));
    // A new AudioBuffer has undefined contents, so the gaps between the bursts must be silenced
    // explicitly.
    b.clear();
    // The fixed seed gives the same noise on each run, which keeps the detected tempo repeatable.
    juce::Random random (5);
    // Each burst fades linearly over 400 samples. At 8000 Hz the bursts start 4000 samples apart;
    // the inner bound stops one that begins near the end from writing past the buffer.
    for (int beat = 0; beat * 0.5 < seconds; ++beat)
        for (int i = 0; i < 400 && beat * (int)(rate * 0.5) + i < b.getNumSamples(); ++i)
            b.setSample (0, beat * (int)(rate * 0.5) + i, (random.nextFloat() * 2.0f - 1.0f) * (1.0f - i / 400.0f));
    return b;
}

// The source folder is fixed at build time, so the images are found whatever directory the tests
// run from.
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/editors/golden");
}
} // namespace

TEST (SampleSlicePopup, OpensOnTheKeptMarkersOrTheLastModeAndReportsOnce)
{
    {
        // The stored mode 3 loses to the existing markers: mode 8 keeps them as they are, and the
        // two sliders have nothing to control until another mode is chosen.
        SlicePopupContent popup (3, 0.4f, 0.25f, true);
        EXPECT_EQ (popup.getModeSelector().getSelectedId(), 8) << "markers exist: keep them";
        EXPECT_FALSE (popup.getSensitivity().isEnabled());
        EXPECT_FALSE (popup.getMinimumLength().isEnabled());
        popup.getModeSelector().setSelectedId (1, juce::sendNotificationSync);
        EXPECT_TRUE (popup.getSensitivity().isEnabled());
    }
    // Neither 0 nor -2 is a mode the popup can open on, so both fall back to mode 1.
    for (const int stored : {0, -2})
    {
        SlicePopupContent popup (stored, 5.0f, 50.0f, false);
        EXPECT_EQ (popup.getModeSelector().getSelectedId(), 1);
        EXPECT_FLOAT_EQ ((float)popup.getSensitivity().getValue(), 1.0f) << "clamped";
        EXPECT_FLOAT_EQ ((float)popup.getMinimumLength().getValue(), 10.0f);
    }
    // The counters live outside the scopes because cancelling is signalled when the popup is
    // destroyed at a closing brace.
    int cancels = 0, applies = 0;
    {
        SlicePopupContent popup (2, 0.0f, 0.1f, false);
        // The preview callback returns the number of slices, which the label shows: mode 2 gives
        // the singular text, other modes the plural.
        popup.onPreview = [] (int mode, float, float) { return mode == 2 ? 1 : 3; };
        popup.onCancel = [&] { ++cancels; };
        popup.refreshPreview();
        EXPECT_EQ (popup.getCountLabel().getText(), "1 slice");
        popup.getModeSelector().setSelectedId (4, juce::sendNotificationSync);
        EXPECT_EQ (popup.getCountLabel().getText(), "3 slices");
    }
    EXPECT_EQ (cancels, 1) << "closed without Apply";
    {
        SlicePopupContent popup (2, 0.0f, 0.1f, false);
        // Adding the mode instead of 1 checks two things in one number: a total of 2 means a
        // single call that carried mode 2.
        popup.onApply = [&] (int mode, float, float) { applies += mode; };
        popup.onCancel = [&] { ++cancels; };
        popup.apply();
    }
    EXPECT_EQ (applies, 2);
    EXPECT_EQ (cancels, 1);
}

TEST (SampleSlicePopup, MarkersFollowThePopupLiveAndCancelPutsThemBack)
{
    SampleEditorFixture f;
    f.editor.projectTempoProvider = [] { return 120.0; };
    std::vector<std::vector<int>> reported;
    f.editor.onSliceMarkersChanged = [&] (juce::int64, const std::vector<int>& m) { reported.push_back (m); };
    // The markers are written into the clip itself, so the editor must reload before its view and
    // the popup know of them.
    f.clip.slicePoints = {0, 1234};
    f.editor.reloadContent();

    f.editor.showSlicePopup();
    // The popup is looked up after messages have been dispatched for 50 ms, which gives it time to
    // open.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    auto* popup = openSamplePopup<SlicePopupContent>();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getCountLabel().getText(), "2 slices"); // kept as they are
    EXPECT_TRUE (f.editor.getWaveformView().isSliceSelectMode());
    popup->getModeSelector().setSelectedId (2, juce::sendNotificationSync); // quarters at 120 BPM: every 4000 samples
    EXPECT_EQ (f.editor.getWaveformView().getSliceMarkers(), std::vector<int> ({0, 4000}));
    // Mode 7 empties the view. The next choice, mode 8, must therefore take its markers from what
    // the popup kept on opening and not from the view.
    popup->getModeSelector().setSelectedId (7, juce::sendNotificationSync);
    EXPECT_TRUE (f.editor.getWaveformView().getSliceMarkers().empty());
    EXPECT_EQ (popup->getCountLabel().getText(), "0 slices");
    popup->getModeSelector().setSelectedId (8, juce::sendNotificationSync); // keep the markers it opened with
    EXPECT_EQ (f.editor.getWaveformView().getSliceMarkers(), std::vector<int> ({0, 1234}));
    EXPECT_EQ (popup->getCountLabel().getText(), "2 slices");
    // The view is emptied again so that the markers seen after closing can only come from the
    // cancel.
    popup->getModeSelector().setSelectedId (7, juce::sendNotificationSync);
    closeSamplePopupBoxes(); // a click outside
    EXPECT_EQ (f.editor.getWaveformView().getSliceMarkers(), std::vector<int> ({0, 1234}));
    EXPECT_FALSE (f.editor.getWaveformView().isSliceSelectMode()) << "the tool from before comes back";
    EXPECT_TRUE (f.editor.getRectTool().getToggleState());
    // Previews and the cancel change the view alone; the host callback stays silent until Apply.
    EXPECT_TRUE (reported.empty());

    f.editor.showSlicePopup();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // The first popup is closed by now, so its pointer must be fetched anew.
    popup = openSamplePopup<SlicePopupContent>();
    ASSERT_NE (popup, nullptr);
    popup->getModeSelector().setSelectedId (4, juce::sendNotificationSync); // sixteenths: 1000 samples
    // triggerClick posts its click as a message, so nothing is applied until the loop below runs.
    popup->getApplyButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (reported.size(), 1u);
    // 8000 samples in steps of 1000 give markers 0 to 7000, eight in all.
    EXPECT_EQ (reported[0].size(), 8u);
    EXPECT_EQ (reported[0][1], 1000);
    EXPECT_EQ (f.editor.getSliceSettings().mode, 4);
    EXPECT_TRUE (f.editor.getWaveformView().isSliceSelectMode());
    EXPECT_TRUE (f.editor.getSliceTool().getToggleState());
    EXPECT_EQ (openSamplePopup<SlicePopupContent>(), nullptr);
    closeSamplePopupBoxes();
}

// A marker hovered while the popup had the slice tool is not lit when the
// slice tool comes back after a cancel to the range tool.
TEST (SampleSlicePopup, CancellingBackToTheRangeToolForgetsTheHoveredMarker)
{
    // Samples a pixel near the top of the marker at sample 4000, where a lit and an unlit marker
    // differ in colour.
    const auto markerTop = [] (SampleEditorFixture& f)
    {
        auto& view = f.editor.getWaveformView();
        const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (juce::roundToInt (view.secondsToX (4000.0 / fixtureRate)), 1);
    };
    // This editor provides the reference colour. It gets the same markers and pointer position but
    // never opens the popup, so the hover state is the one thing that can differ.
    SampleEditorFixture never;
    never.clip.slicePoints = {0, 4000};
    never.editor.reloadContent();
    auto& neverView = never.editor.getWaveformView();
    // The same pointer over the marker with the range tool: no marker hovered.
    neverView.mouseMove (mouseEventOn (neverView, {neverView.secondsToX (4000.0 / fixtureRate), 2.0f}));
    neverView.setSliceSelectMode (true);
    const auto unlit = markerTop (never);

    SampleEditorFixture f;
    f.clip.slicePoints = {0, 4000};
    f.editor.reloadContent();
    auto& view = f.editor.getWaveformView();
    f.editor.showSlicePopup();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_NE (openSamplePopup<SlicePopupContent>(), nullptr);
    ASSERT_TRUE (view.isSliceSelectMode());
    // The marker reacts to the pointer because the popup has switched the view to the slice tool;
    // the assertion below makes sure it really lit up, or the final comparison would prove
    // nothing.
    view.mouseMove (mouseEventOn (view, {view.secondsToX (4000.0 / fixtureRate), 2.0f}));
    ASSERT_NE (markerTop (f), unlit) << "the hovered marker is lit";
    closeSamplePopupBoxes(); // cancel: back to the range tool
    ASSERT_FALSE (view.isSliceSelectMode());
    // The pointer is not moved again, so a hover kept from before the cancel would show up here as
    // a lit marker.
    view.setSliceSelectMode (true);
    EXPECT_EQ (markerTop (f), unlit);
}

TEST (SampleStretchPopup, TheLabelStatesTheTemposAndTheRatio)
{
    // The second argument is the tempo read from the file name, and 0 leaves the hint out. A ratio
    // of 140 / 120 = 1.1667 lengthens the audio by 16.7 %, which is worded as slower.
    EXPECT_EQ (StretchToProjBpmPopup::describe (140.0, 0.0, 120.0, 140.0 / 120.0),
               juce::String (juce::CharPointer_UTF8 ("Detected BPM:   140.0\nProject BPM:      120.0\n"
                                                     "Stretch ratio:      1.167\xc3\x97  (16.7% slower)")));
    // The hint 119.6 is shown as a whole number, and a ratio of exactly 1 takes the "faster"
    // wording.
    const auto even = StretchToProjBpmPopup::describe (120.0, 119.6, 120.0, 1.0);
    EXPECT_TRUE (even.startsWith ("Detected BPM:   120.0  (filename hint: 120)")) << even;
    EXPECT_TRUE (even.endsWith ("1.000" + juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) + "  (0.0% faster)")) << even;
}

TEST (SampleStretchPopup, TheSamplesOwnTempoIsFoundOrTheUserIsTold)
{
    SampleEditorFixture f;
    f.editor.projectTempoProvider = [] { return 100.0; };
    std::vector<std::pair<juce::String, juce::String>> notices;
    // Replacing the notice function collects the messages in a list, where title and text can be
    // checked.
    f.editor.showNotice = [&] (const juce::String& t, const juce::String& m) { notices.emplace_back (t, m); };

    // Silence has no beat to find.
    juce::AudioBuffer<float> silence (1, (int)(fixtureRate * 4.0));
    silence.clear();
    f.clip.setSourceAudio (silence, fixtureRate);
    f.clip.rebuildProcessedAudio();
    f.editor.reloadContent();
    f.editor.stretchToProjectBpm();
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].first, "Stretch to Project BPM");
    EXPECT_TRUE (notices[0].second.startsWith ("Could not detect sample BPM."));

    // New source audio reaches the editor in three steps: set it on the clip, rebuild the clip's
    // processed audio, then reload the editor.
    f.clip.setSourceAudio (clickTrack (fixtureRate, 8.0), fixtureRate);
    f.clip.rebuildProcessedAudio();
    f.editor.reloadContent();
    const double bpm = f.editor.detectSampleTempo();
    EXPECT_NEAR (bpm, 120.0, 1.5);
    f.editor.stretchToProjectBpm();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    auto* popup = openSamplePopup<StretchToProjBpmPopup>();
    ASSERT_NE (popup, nullptr);
    // The expected ratio is built from the detected tempo, not from 120, because detection may be
    // off by up to 1.5 BPM.
    EXPECT_TRUE (popup->getText().getText().contains (juce::String (bpm / 100.0, 3))) << popup->getText().getText();
    popup->getApplyButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u);
    EXPECT_EQ (f.clip.sampleEditOps[0].type, SampleEditOp::timeStretch);
    // The operation stores the new length in seconds: 8 s detected at 120 BPM and played at 100
    // BPM become about 9.6 s.
    EXPECT_NEAR (f.clip.sampleEditOps[0].value, 8.0 * bpm / 100.0, 1.0e-3) << "played at 100 BPM it lasts longer";
    ASSERT_EQ (f.reports.size(), 1u);
    EXPECT_EQ (f.reports[0].label, "Stretch to project BPM");
    closeSamplePopupBoxes();
}

TEST (SampleSlicePopup, Goldens)
{
    SlicePopupContent slices (1, 0.2f, 0.5f, true);
    // A fixed count keeps the picture independent of any real slicing.
    slices.onPreview = [] (int, float, float) { return 12; };
    slices.refreshPreview();
    const auto sliceImage = slices.createComponentSnapshot (slices.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (matchesGolden (sliceImage, goldenFolder().getChildFile ("sampleSlicePopup.png")));
    StretchToProjBpmPopup stretch (140.0, 140.0, 120.0, 140.0 / 120.0);
    const auto stretchImage = stretch.createComponentSnapshot (stretch.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (matchesGolden (stretchImage, goldenFolder().getChildFile ("sampleStretchPopup.png")));
}

TEST (SampleSlicePopup, AGridModeStopsAt128MarkersAndAnUnknownModeClears)
{
    SampleEditorFixture f;
    f.editor.projectTempoProvider = [] { return 120.0; };
    f.clip.setSourceAudio (juce::AudioBuffer<float> (1, 60 * (int)fixtureRate), fixtureRate);
    f.clip.rebuildProcessedAudio();
    f.editor.reloadContent();
    // A minute at 120 BPM has 120 beats, so 480 sixteenths; the cap keeps the first 128, and the
    // last of those lies at 127 x 1000.
    EXPECT_EQ (f.editor.placeSliceMarkers (4, 0.0f, 0.1f), 128); // sixteenths of a minute would be 480
    const auto& markers = f.editor.getWaveformView().getSliceMarkers();
    ASSERT_EQ (markers.size(), 128u);
    EXPECT_EQ (markers[1], 1000);
    EXPECT_EQ (markers.back(), 127000);
    // An unknown mode also removes the markers placed just before, instead of leaving them in the
    // view.
    EXPECT_EQ (f.editor.placeSliceMarkers (42, 0.0f, 0.1f), 0);
    EXPECT_TRUE (f.editor.getWaveformView().getSliceMarkers().empty());
}

// With no clip shown there is nothing to slice: the slice tool opens nothing
// and leaves the range tool on; a popup whose clip went away keeps its markers.
TEST (SampleSlicePopup, WithoutAClipNothingChanges)
{
    {
        SampleEditorFixture f;
        f.editor.showNothing();
        f.editor.getSliceTool().triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (openSamplePopup<SlicePopupContent>(), nullptr);
        EXPECT_FALSE (f.editor.getWaveformView().isSliceSelectMode());
        EXPECT_TRUE (f.editor.getRectTool().getToggleState());
        EXPECT_FALSE (f.editor.getSliceTool().getToggleState());
        closeSamplePopupBoxes();
    }
    SampleEditorFixture f;
    f.editor.projectTempoProvider = [] { return 120.0; };
    f.clip.slicePoints = {0, 1234};
    f.editor.reloadContent();
    f.editor.showSlicePopup();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    auto* popup = openSamplePopup<SlicePopupContent>();
    ASSERT_NE (popup, nullptr);
    popup->getModeSelector().setSelectedId (2, juce::sendNotificationSync);
    // The popup stays open while its clip is taken away, so its next mode change has no clip to
    // act on.
    f.editor.showNothing();
    // A copy is taken, so that a later change in the view cannot alter the expected value too.
    const auto before = f.editor.getWaveformView().getSliceMarkers();
    // With a clip shown, mode 8 would bring back 0 and 1234; here the view must stay as it is.
    popup->getModeSelector().setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (f.editor.getWaveformView().getSliceMarkers(), before);
    closeSamplePopupBoxes();
}

// The rows are 24 px high and 32 px apart from y = 10, so the third ends at 98 and the count
// starts at 104. The controls, the count and Cancel share the right edge at 250, and Apply sits 8
// px to the left of Cancel.
TEST (SampleSlicePopup, RowsThenTheCountThenTheButtonRowAtTheBottomRight)
{
    SlicePopupContent popup (1, 0.0f, 0.1f, false);
    popup.resized();
    EXPECT_EQ (popup.getModeSelector().getBounds(), juce::Rectangle<int> (90, 10, 160, 24));
    EXPECT_EQ (popup.getSensitivity().getBounds(), juce::Rectangle<int> (90, 42, 160, 24));
    EXPECT_EQ (popup.getMinimumLength().getBounds(), juce::Rectangle<int> (90, 74, 160, 24));
    EXPECT_EQ (popup.getCountLabel().getBounds(), juce::Rectangle<int> (10, 104, 240, 20)) << "6 px under the last row";
    const auto apply = popup.getApplyButton().getBounds(), cancel = popup.getCancelButton().getBounds();
    EXPECT_EQ (cancel.getRight(), 250);
    EXPECT_EQ (cancel.getBottom(), 174);
    EXPECT_EQ (cancel.getHeight(), 22);
    EXPECT_EQ (apply.getY(), cancel.getY());
    EXPECT_EQ (apply.getRight(), cancel.getX() - 8);
}

// The popups' choosers are the kit's themed combo boxes, and the slice
// popup's buttons draw with the themed dialog look.
TEST (SampleSlicePopup, ChoosersAreThemedCombosAndTheButtonsUseTheDialogLook)
{
    SampleEditorFixture f;
    f.editor.showSlicePopup();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    auto* slices = openSamplePopup<SlicePopupContent>();
    ASSERT_NE (slices, nullptr);
    EXPECT_NE (dynamic_cast<Virodad::ThemedControls::ComboBox*> (&slices->getModeSelector()), nullptr);
    auto& dialogLook = Virodad::ThemedDialog::getLookAndFeel();
    // Addresses are compared because the buttons must use the one shared look object, not merely
    // one of the same type.
    EXPECT_EQ (&slices->getApplyButton().getLookAndFeel(), &dialogLook);
    EXPECT_EQ (&slices->getCancelButton().getLookAndFeel(), &dialogLook);
    EXPECT_EQ (slices->getApplyButton().getButtonText(), "Apply");
    EXPECT_EQ (slices->getCancelButton().getButtonText(), "Cancel");
    closeSamplePopupBoxes();

    // The first operation button opens a slider popup of another class, whose mode chooser must be
    // visible as well as themed.
    f.editor.getOperationButton (0).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    auto* playtime = openSamplePopup<Virodad::SampleEditorContainer::SampleOpsSliderPopup>();
    ASSERT_NE (playtime, nullptr);
    EXPECT_TRUE (playtime->getModeSelector().isVisible());
    EXPECT_NE (dynamic_cast<Virodad::ThemedControls::ComboBox*> (&playtime->getModeSelector()), nullptr);
    closeSamplePopupBoxes();
}
