/*
 * Drives the slicer's waveform strip with synthetic mouse, wheel, menu and drop events and checks
 * the markers, slices and pixels that result. Most tests build a fixture that writes a short click
 * loop to a temporary file, loads it into a real slicer engine and joins display and engine
 * through callbacks, so a gesture runs from the display into the engine and the engine's markers
 * and flags are copied back. The drop tests need no engine and use bare displays. The last test
 * counts body image rebuilds across repaints and compares the picture with a stored one.
 */
#include "instrumentpanels/slicer/SlicerWaveformDisplay.h"
#include "instrumentpanels/sampler/SamplerWaveformDisplay.h"

#include "PanelTestSupport.h"
#include "instruments/slicer/SlicerEngine.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using PanelTest::paint;

namespace
{
// A four-beat loop: a decaying click every quarter second.
juce::File writeLoop (const juce::File& file)
{
    // The result is one second of mono 16-bit audio: 44100 samples hold four clicks, starting at
    // samples 0, 11025, 22050 and 33075.
    juce::WavAudioFormat wav;
    // FileOutputStream opens an existing file at its end, so an old file has to go first or the
    // new WAV data would land behind it.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    juce::AudioBuffer<float> b (1, 44100);
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        // The position within the current click drives the decay. The level falls by a factor of e
        // every 800 samples, so after 11024 samples it is about a millionth of its start and the
        // next click stands out as a clear onset.
        const int t = i % 11025;
        b.setSample (0, i, 0.8f * std::exp (-(float) t / 800.0f) * std::sin ((float) i * 0.3f));
    }
    writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    // The writer is destroyed as the function returns, which completes the WAV file before the
    // caller opens it.
    return file;
}

// Joins a loaded engine to a display the way an owner would. The callbacks capture this, so an
// instance must stay where it was built.
struct WiredDisplay
{
    WiredDisplay()
    {
        // The palette is shared by the whole process. Resetting it keeps colours set by another
        // test out of the pixel checks.
        ThemePalette::resetToDefaultsForTesting();
        engine.prepare (44100.0, 256);
        EXPECT_TRUE (engine.loadSample (writeLoop (temp.getFile())));
        display.setSize (500, 80);
        display.findMarkerNear = [this] (float x, float t) { return engine.findMarkerNear (x, t); };
        display.sliceIndexAt = [this] (float x) { return engine.sliceIndexAt (x); };
        display.onSlicePreview = [this] (int s) { previews.push_back (s); };
        display.onSliceSelected = [this] (int s) { display.setSelectedSlice (s); };
        // The markers are read back after the move instead of trusting the requested x, because
        // the engine may stop a marker short of it. The display then shows the position the engine
        // really holds.
        display.onMoveSlice = [this] (int m, float x) {
            const bool moved = engine.moveSlice (m, x);
            display.setMarkers (engine.getNormalisedMarkers());
            return moved;
        };
        // These calls copy the engine's state into the display. Nothing here repeats them by
        // itself, so a test that changes the engine another way must set the display again, as the
        // reverse test does with its flags.
        display.setOverview (engine.getOverviewMinimum(), engine.getOverviewMaximum(), SlicerWaveformDisplay::overviewBins);
        display.setMarkers (engine.getNormalisedMarkers());
        display.setReversedFlags (engine.getReversedFlags());
        display.setHasSample (true);
    }
    void press (float x, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        display.mouseDown (VirodadTest::mouseEventOn (display, {x, 40.0f}, mods));
    }
    // The first argument is where the button went down, not the previous mouse position, so calls
    // in one gesture repeat it and each gives the total distance.
    void dragTo (float from, float to)
    {
        display.mouseDrag (VirodadTest::dragEventOn (display, {from, 40.0f}, {to, 40.0f}, juce::ModifierKeys::leftButtonModifier));
    }
    juce::TemporaryFile temp{".wav"};
    SlicerEngine engine;
    SlicerWaveformDisplay display;
    std::vector<int> previews;
};
} // namespace

TEST (SlicerWaveformDisplay, MarkersAreDrawnWhereTheirPositionsFall)
{
    WiredDisplay w;
    const auto& markers = w.display.getMarkers();
    // The loop below skips the first and last marker, so fewer than three would let the test pass
    // without checking a pixel.
    ASSERT_GE (markers.size(), 3u);
    const auto image = paint (w.display);
    for (size_t m = 1; m + 1 < markers.size(); ++m)
    {
        const int c = juce::roundToInt (w.display.columnFor (markers[m]));
        const auto handle = image.getPixelAt (c, 2); // the handle's top row
        const auto beside = image.getPixelAt (c + 8, 2);
        // Red minus blue measures how warm a pixel is. The handle must exceed 80 and a pixel eight
        // columns to its right must stay under 40, which proves a narrow handle and not a coloured
        // band.
        EXPECT_GT ((int) handle.getRed() - (int) handle.getBlue(), 80) << m;
        EXPECT_LT ((int) beside.getRed() - (int) beside.getBlue(), 40) << m;
    }
}

TEST (SlicerWaveformDisplay, AClickAuditionsAndSelectsAndAMarkerMovesOnlyAfterFourPixels)
{
    WiredDisplay w;
    const auto before = w.display.getMarkers();
    const float c1 = w.display.columnFor (before[1]);
    // One pixel beside the marker is close enough to grab it, and the same press also auditions
    // and selects a slice.
    w.press (c1 + 1.0f);
    ASSERT_EQ (w.previews.size(), 1u);
    EXPECT_EQ (w.display.getSelectedSlice(), w.previews[0]);
    w.dragTo (c1 + 1.0f, c1 + 3.0f); // under 4 pixels: nothing moves
    EXPECT_EQ (w.display.getMarkers(), before);
    // Still the same press: the total is now 39 pixels, past the threshold, so the marker follows.
    w.dragTo (c1 + 1.0f, c1 + 40.0f);
    EXPECT_GT (w.display.getMarkers()[1], before[1]);
    // Dragged onto its neighbour it stops 64 samples short.
    w.dragTo (c1 + 1.0f, w.display.columnFor (before[2]) + 30.0f);
    const int length = w.engine.getSampleLength();
    EXPECT_LE (w.engine.getSliceStart (1), w.engine.getSliceStart (2) - 64);
    // The marker must also end up right of where it began, since a refused move would satisfy the
    // 64-sample gap as well.
    EXPECT_GT (w.engine.getSliceStart (1), (int) (before[1] * (float) length));
    w.display.mouseUp (VirodadTest::mouseEventOn (w.display, {0.0f, 0.0f}));

    // Marker 0 is never dragged: a press at the start moves nothing.
    const auto now = w.display.getMarkers();
    w.press (2.0f);
    // A drag of 58 pixels is far beyond the four-pixel threshold, so a still marker cannot be put
    // down to too short a movement.
    w.dragTo (2.0f, 60.0f);
    EXPECT_EQ (w.display.getMarkers()[0], now[0]);
    w.display.mouseUp (VirodadTest::mouseEventOn (w.display, {0.0f, 0.0f}));
}

TEST (SlicerWaveformDisplay, TheMenuOffersDeleteOnlyForRealMarkersAndReverseByState)
{
    WiredDisplay w;
    int marker = 0, slice = 0;
    const auto m1 = w.display.getMarkers()[1];
    // Besides building the menu, the call fills marker and slice with what lies at the position,
    // and handleMenuResult needs both back later.
    auto menu = w.display.makeContextMenu (m1, marker, slice);
    EXPECT_EQ (marker, 1);
    juce::PopupMenu::MenuItemIterator it (menu);
    juce::StringArray items;
    while (it.next())
        if (it.getItem().itemID != 0)
            items.add (it.getItem().text);
    EXPECT_TRUE (items.contains ("Delete slice marker"));
    EXPECT_TRUE (items.contains ("Reverse slice"));
    w.display.onToggleReverse = [&] (int s) {
        const bool ok = w.engine.toggleSliceReversed (s);
        w.display.setReversedFlags (w.engine.getReversedFlags());
        return ok;
    };
    // Result 3 is the reverse entry. It reaches the engine through the callback set just above.
    w.display.handleMenuResult (3, m1, marker, slice);
    EXPECT_TRUE (w.engine.isSliceReversed (slice));
    // 0.0005 of 44100 samples is about sample 22, next to the loop's start. Marker 0 or a negative
    // marker are both accepted there, as neither can be deleted.
    menu = w.display.makeContextMenu (0.0005f, marker, slice);
    EXPECT_LE (marker, 0);
    juce::PopupMenu::MenuItemIterator again (menu);
    items.clear();
    while (again.next())
        items.add (again.getItem().text);
    EXPECT_FALSE (items.contains ("Delete slice marker"));
}

TEST (SlicerWaveformDisplay, TheWheelZoomsAboutThePointerBetweenOneAndSixtyFour)
{
    WiredDisplay w;
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    const float x = 300.0f;
    // The loop position under the pointer is noted before zooming, as it is the point that must
    // not move.
    const float under = w.display.positionAt (x);
    w.display.mouseWheelMove (VirodadTest::mouseEventOn (w.display, {x, 40.0f}), wheel);
    EXPECT_FLOAT_EQ (w.display.getZoom(), 2.5f);
    EXPECT_NEAR (w.display.positionAt (x), under, 1.0e-4f);
    // Equal steps of 1.5 would reach 17.5 after eleven notches, so arriving at 64 shows that the
    // step grows with the zoom and that the upper limit holds.
    for (int i = 0; i < 10; ++i)
        w.display.mouseWheelMove (VirodadTest::mouseEventOn (w.display, {x, 40.0f}), wheel);
    EXPECT_FLOAT_EQ (w.display.getZoom(), 64.0f);
    w.display.mouseDoubleClick (VirodadTest::mouseEventOn (w.display, {x, 40.0f}));
    EXPECT_FLOAT_EQ (w.display.getZoom(), 1.0f);
    EXPECT_FLOAT_EQ (w.display.getViewStart(), 0.0f);
}

TEST (SlicerWaveformDisplay, OnlyAudioFilesAndSampleItemsAreAccepted)
{
    SlicerWaveformDisplay d;
    EXPECT_TRUE (d.isInterestedInFileDrag ({"/a/loop.WAV"}));
    EXPECT_FALSE (d.isInterestedInFileDrag ({"/a/notes.txt"}));
    std::vector<juce::File> dropped;
    d.onFileDropped = [&] (const juce::File& f) { dropped.push_back (f); };
    // Two valid files are dropped together, and the first one alone is handed on.
    d.filesDropped ({"/a/one.wav", "/a/two.wav"}, 0, 0);
    ASSERT_EQ (dropped.size(), 1u);
    EXPECT_EQ (dropped[0].getFileName(), "one.wav");
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "browser_sample");
    // The var takes a counted reference to the object and frees it, so there is no delete. The
    // item has the right type but no path, which is enough to refuse it.
    juce::var nothing (o);
    EXPECT_FALSE (d.isInterestedInDragSource ({nothing, nullptr, {}}));
}

// The slicer's strip and the sampler's display take drops by the one rule.
TEST (SlicerWaveformDisplay, TheSlicerAndTheSamplerAcceptTheSameDrops)
{
    SlicerWaveformDisplay slicer;
    SamplerWaveformDisplay sampler;
    // The rows cover the edges of the rule: case is ignored, one audio file among others is
    // enough, and a file merely called "wav" has no extension and is refused.
    const struct
    {
        juce::StringArray files;
        bool taken;
    } fileRows[] = {{{"/a/x.wav"}, true},  {{"/a/x.AIF"}, true},  {{"/a/x.aiff"}, true},         {{"/a/x.Mp3"}, true},
                    {{"/a/x.flac"}, true}, {{"/a/x.OGG"}, true},  {{"/a/x.txt", "/a/y.wav"}, true}, {{"/a/x.mid"}, false},
                    {{"/a/wav"}, false},   {{}, false}};
    for (const auto& row : fileRows)
    {
        EXPECT_EQ (slicer.isInterestedInFileDrag (row.files), row.taken) << row.files.joinIntoString (",");
        EXPECT_EQ (sampler.isInterestedInFileDrag (row.files), row.taken) << row.files.joinIntoString (",");
    }
    const auto item = [] (const char* type, const char* key, const char* value) {
        auto* o = new juce::DynamicObject();
        o->setProperty ("type", type);
        o->setProperty (key, value);
        return juce::var (o);
    };
    // The type decides first: a preset is refused although its path would do for a sample. A
    // browser sample also needs an absolute path, so plain "x.wav" fails.
    const struct
    {
        juce::var description;
        bool taken;
    } itemRows[] = {{item ("browser_sample", "path", "/a/x.wav"), true}, {item ("browser_sample", "path", "x.wav"), false},
                    {item ("cloud_sample", "key", "k1"), true},          {item ("cloud_sample", "key", ""), false},
                    {item ("preset", "path", "/a/x.wav"), false}};
    for (const auto& row : itemRows)
    {
        EXPECT_EQ (slicer.isInterestedInDragSource ({row.description, nullptr, {}}), row.taken);
        EXPECT_EQ (sampler.isInterestedInDragSource ({row.description, nullptr, {}}), row.taken);
    }
}

TEST (SlicerWaveformDisplay, TheBodyIsRebuiltOnlyWhenItChangesAndGoldenImage)
{
    WiredDisplay w;
    paint (w.display);
    // The first paint has to build the body, so the count is taken after it and later checks
    // compare against it.
    const int builds = w.display.getImageBuilds();
    w.display.setPlayPosition (0.3f);
    paint (w.display);
    EXPECT_EQ (w.display.getImageBuilds(), builds);
    // Selecting a slice changes the body itself, unlike the moving play position, and must cost
    // exactly one rebuild.
    w.display.setSelectedSlice (2);
    const auto image = paint (w.display);
    EXPECT_EQ (w.display.getImageBuilds(), builds + 1);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, PanelTest::goldenFile ("slicerWaveformDisplay.png")));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("slicerWaveformDisplay.png"));
        // The stream starts at the end of an existing file. Going back to 0 and truncating keeps
        // an earlier, longer picture from leaving its tail behind the new one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
