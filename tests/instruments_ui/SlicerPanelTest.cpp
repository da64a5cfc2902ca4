/*
 * Runs the slicer panel against a real engine, from loading a sample to slicing, auditioning,
 * dropping and painting. The panel passes edits on to the engine, and what the engine then holds
 * comes back to the panel's display at a tick. Tests therefore pump the message loop after a load
 * and call tickNow before they look at the panel. Waveform gestures are simulated by calling the
 * display's callbacks directly.
 */
#include "instrumentpanels/slicer/SlicerPanel.h"

#include "PanelTestSupport.h"
#include "support/CapturingLogger.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using PanelTest::paint;

namespace
{
// Two seconds of mono sound with a decaying burst every 11025 samples, eight in all, which gives
// the slicer clear onsets.
juce::File writeLoop (const juce::File& file)
{
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    juce::AudioBuffer<float> b (1, 88200);
    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample (0, i, 0.8f * std::exp (-(float) (i % 11025) / 800.0f) * std::sin ((float) i * 0.3f));
    writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    return file;
}

// The engine is declared before the panel and outlives it. The panel is held by pointer so that a
// test can destroy it early while the engine and the counter remain.
struct BoundSlicer
{
    BoundSlicer()
    {
        ThemePalette::resetToDefaultsForTesting();
        engine.prepare (44100.0, 256);
        panel = std::make_unique<SlicerPanel>();
        panel->setSize (SlicerPanel::panelWidth, 300);
        panel->onParametersChanged = [this] { ++notifications; };
        panel->bindEngine (&engine);
    }
    // The order matters: start the load, let the message loop deliver its result, then tick so
    // that the panel shows it.
    void loaded()
    {
        panel->loadSampleFile (writeLoop (temp.getFile()));
        VirodadTest::pumpMessages (50);
        panel->tickNow();
    }
    juce::TemporaryFile temp{".wav"};
    SlicerEngine engine;
    std::unique_ptr<SlicerPanel> panel;
    int notifications = 0;
};
} // namespace

TEST (SlicerPanel, ALoadFillsTheStripAndTheInfoLine)
{
    BoundSlicer b;
    b.loaded();
    EXPECT_EQ (b.notifications, 1);
    EXPECT_EQ (b.panel->fileLabel.getText(), b.temp.getFile().getFileName());
    EXPECT_EQ (b.panel->waveformDisplay.getMarkers(), b.engine.getNormalisedMarkers());
    EXPECT_TRUE (b.panel->infoLabel.getText().endsWith (juce::String (b.engine.getSliceCount()) + " slices"));
}

TEST (SlicerPanel, FixedModeSwapsTheControlsAndReslices)
{
    BoundSlicer b;
    b.loaded();
    // Box ids start at 1 because a JUCE combo box keeps 0 for no selection, so id 2 is the
    // engine's mode 1.
    b.panel->modeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (b.engine.sliceMode.load(), 1);
    EXPECT_FALSE (b.panel->sensitivityKnob.isVisible());
    EXPECT_TRUE (b.panel->divisionBox.isVisible());
    b.panel->tickNow();
    EXPECT_EQ (b.panel->waveformDisplay.getMarkers(), b.engine.getNormalisedMarkers());
    // The knob is hidden in this mode but stays connected, and its value still reaches the engine.
    b.panel->sensitivityKnob.setValue (0.9, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (b.engine.sensitivity.load(), 0.9f);
}

TEST (SlicerPanel, AClickAuditionsNoteThirtySixPlusTheIndexAndOpensTheDetail)
{
    BoundSlicer b;
    b.loaded();
    int before = 0;
    b.panel->onBeforeSlicePreview = [&] { ++before; };
    // Previewing and selecting are separate callbacks: the first plays note 36 + 0 and the second
    // opens the detail, whose title counts from 1.
    b.panel->waveformDisplay.onSlicePreview (0);
    b.panel->waveformDisplay.onSliceSelected (0);
    EXPECT_EQ (b.panel->getPreviewNote(), 36);
    EXPECT_EQ (before, 1);
    EXPECT_TRUE (b.panel->sliceDetailPanel.isVisible());
    EXPECT_EQ (b.panel->sliceDetailPanel.title.getText(), "Slice 1");
    b.panel->waveformDisplay.onPreviewStop();
    // -1 means that no preview note is held.
    EXPECT_EQ (b.panel->getPreviewNote(), -1);
    // Deleting the last marker while the last slice is selected closes the detail at the next tick.
    const int last = b.engine.getSliceCount() - 1;
    b.panel->waveformDisplay.onSliceSelected (last);
    EXPECT_TRUE (b.panel->waveformDisplay.onDeleteSlice (last));
    // The engine's answer to the deletion needs the message loop first. Only then can the tick see
    // that the selected index is past the last slice.
    VirodadTest::pumpMessages (30);
    b.panel->tickNow();
    EXPECT_FALSE (b.panel->sliceDetailPanel.isVisible());
}

TEST (SlicerPanel, ALateCallbackOfAReplacedEngineIsReportedAndChangesNothing)
{
    BoundSlicer b;
    SlicerEngine other;
    b.panel->bindEngine (&other);
    // Created after the second binding, so it holds only what is logged from the late load
    // onwards.
    VirodadTest::CapturingLogger log;
    // The first engine still holds the panel's callbacks: its load arrives late.
    ASSERT_TRUE (b.engine.loadSample (writeLoop (b.temp.getFile())));
    VirodadTest::pumpMessages (50);
    b.panel->tickNow();
    EXPECT_EQ (b.panel->fileLabel.getText(), "No sample loaded");
    EXPECT_FALSE (log.linesContaining ("slicer_stale_sample_callback").isEmpty());
    // The strip stays empty because the panel now follows the second engine, which has loaded
    // nothing.
    EXPECT_TRUE (b.panel->waveformDisplay.getMarkers().empty());
}

TEST (SlicerPanel, GoldenImagesFreshAndEdited)
{
    BoundSlicer b;
    // Painted before any load, as this is the picture of an empty panel.
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (*b.panel), PanelTest::goldenFile ("slicerPanelFresh.png")));
    b.loaded();
    b.panel->waveformDisplay.onSliceSelected (1);
    b.panel->tickNow();
    const auto edited = paint (*b.panel);
    EXPECT_TRUE (VirodadTest::matchesGolden (edited, PanelTest::goldenFile ("slicerPanelEdited.png")));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("slicerPanel.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (edited, out);
    }
}

// A cloud sample dropped on the strip asks the rack's cache for its file and
// loads it; without a cache the key is ignored; a file arriving after the
// panel went is dropped.
TEST (SlicerPanel, ADroppedCloudSampleLoadsTheFileTheRacksCacheGives)
{
    BoundSlicer b;
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "cloud_sample");
    o->setProperty ("key", "loops/break.wav");
    // The var takes shared ownership of the object, so there is no delete for the raw pointer
    // above.
    const juce::DragAndDropTarget::SourceDetails drop (juce::var (o), nullptr, {});

    ASSERT_TRUE (b.panel->waveformDisplay.isInterestedInDragSource (drop));
    b.panel->waveformDisplay.itemDropped (drop); // no cache yet
    // Gives a load started by mistake the time to arrive before the slice count is checked.
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (b.engine.getSliceCount(), 0);

    juce::StringArray asked;
    std::function<void (const juce::File&)> pending;
    Virodad::InstrumentPanelBase& base = *b.panel;
    base.setCloudSampleRequestHandler ([&] (const juce::String& key, std::function<void (const juce::File&)> onReady) {
        asked.add (key);
        // The answer is kept instead of being given at once, so the test decides when the file
        // arrives, even after the panel is gone.
        pending = std::move (onReady);
    });
    b.panel->waveformDisplay.itemDropped (drop);
    ASSERT_EQ (asked, juce::StringArray ("loops/break.wav"));
    pending (writeLoop (b.temp.getFile()));
    VirodadTest::pumpMessages (50);
    b.panel->tickNow();
    EXPECT_GT (b.engine.getSliceCount(), 0);
    EXPECT_EQ (b.panel->fileLabel.getText(), b.temp.getFile().getFileName());
    // Still one: the ignored drop and the request itself notify nobody, only the finished load
    // does.
    EXPECT_EQ (b.notifications, 1);

    b.panel->waveformDisplay.itemDropped (drop);
    // Destroyed while the second request is open. Calling the kept answer afterwards must not
    // touch the panel that has gone.
    b.panel.reset();
    pending (b.temp.getFile());
    VirodadTest::pumpMessages (50);
    // Two requests prove that the second drop did ask, so the late answer belonged to it and not
    // to the first one.
    EXPECT_EQ (asked.size(), 2);
}

// The panel draws only its dividers: a margin pixel away from them stays
// transparent, a divider pixel carries 0xff2a2a35.
TEST (SlicerPanel, ThePanelDrawsOnlyItsDividers)
{
    BoundSlicer b;
    b.panel->resized();
    const auto image = paint (*b.panel);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (b.panel->getWidth() - 2, b.panel->getHeight() - 2).getAlpha(), 0);
    // Taken from the label's lower edge, so the probe follows the layout if the rows above change
    // height.
    const int y = b.panel->infoLabel.getBottom() + 3;
    EXPECT_EQ (image.getPixelAt (6, y), juce::Colour (0xff2a2a35));
}

namespace
{
// The "Play to End" tick takes the theme's toggle tick colour, not the dialog look's stock one.
TEST (SlicerPanelToggle, PlayToEndTicksInTheThemesToggleColour)
{
    ThemePalette::resetToDefaultsForTesting();
    SlicerPanel panel;
    // Only the active tick is compared with the palette. The disabled tick and the text are
    // compared with fixed colours that do not follow the theme.
    const auto& toggle = panel.playToEndToggle;
    EXPECT_EQ (toggle.findColour (juce::ToggleButton::tickColourId), ThemePalette::instance().accent.primary);
    EXPECT_EQ (toggle.findColour (juce::ToggleButton::tickDisabledColourId), juce::Colour (0xff555566));
    EXPECT_EQ (toggle.findColour (juce::ToggleButton::textColourId), juce::Colours::white.withAlpha (0.6f));
}
} // namespace
