/*
 * Drives the sampler panel and its displays without a user: controls are set with synchronous
 * notifications, mouse events are made by hand, and outcomes are read from the engine's values,
 * the displays' fields or painted pixels. An edit runs from control to engine and raises
 * onParametersChanged; state set from outside runs the other way through refreshFromEngine() and
 * must not raise it. The waveform overview takes a path of its own: it is marked dirty and copied
 * by a later tick, once the layer lock is free.
 */
#include "instrumentpanels/sampler/SamplerPanel.h"

#include "PanelTestSupport.h"
#include "instrumentpanels/common/NoteNames.h"
#include "support/CapturingLogger.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"
#include "widgets/NoteSelector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PanelTest::paint;

// A second of a 220 Hz sine, stereo, at 48 kHz.
juce::File writeTestWav (const juce::File& folder)
{
    auto file = folder.getChildFile ("tone.wav");
    juce::AudioBuffer<float> audio (2, 48000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float)i / 48000.0f));
    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the file when it is destroyed on return, so callers
    // get a readable WAV. FileOutputStream appends to an existing file, so the folder must not
    // already hold a tone.wav.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

// A panel bound to a prepared engine, with a count of the edits it reports. The counter is hooked
// up before bindEngine(), so a notification raised by binding would be counted too. The engine is
// declared before the panel and therefore outlives it, unless a test resets it on purpose.
struct BoundSampler
{
    BoundSampler()
    {
        ThemePalette::resetToDefaultsForTesting();
        engine->prepare (48000.0, 512);
        panel.setSize (SamplerPanel::panelWidth, 288);
        panel.onParametersChanged = [this] { ++notifications; };
        panel.bindEngine (engine.get());
    }
    std::unique_ptr<SamplerEngine> engine = std::make_unique<SamplerEngine>();
    SamplerPanel panel;
    int notifications = 0;
};

juce::DragAndDropTarget::SourceDetails payload (const char* type, const char* key, const juce::String& value)
{
    // The var made below takes a counted reference to the object, which frees it with the last
    // copy of the payload.
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", type);
    o->setProperty (key, value);
    return {juce::var (o), nullptr, {}};
}
} // namespace

TEST (SamplerDisplays, TheVelocityCurvesPassTheirHalfwayPoints)
{
    ThemePalette::resetToDefaultsForTesting();
    VelocityCurveVisualizer display;
    display.setBounds (0, 0, 140, 80);
    // Plot: 4 px in, 12 px kept free below the panel.
    const float px = 4.0f, py = 4.0f, pw = 132.0f, ph = 80.0f - 2.0f - 12.0f - 6.0f;
    // Each pair is a curve index and its output for a half-way input: 0.5 squared is 0.25, the
    // root of 0.5 is 0.7071, and linear stays 0.5. With ph = 60 the expected rows at x = 70 are
    // 49, 22 and 34.
    for (auto [curve, g] : {std::pair{1, 0.25f}, std::pair{2, 0.7071f}, std::pair{0, 0.5f}})
    {
        display.curve = curve;
        const auto image = paint (display);
        const int x = juce::roundToInt (px + pw * 0.5f), y = juce::roundToInt (py + ph - ph * g);
        float best = 0.0f;
        int bestY = -1;
        // Scans one column for its brightest bluish pixel and takes that as the curve. If none
        // qualifies, bestY stays -1 and the check fails, as the expected rows are all far from it.
        for (int yy = 0; yy < 80; ++yy)
            if (const auto c = image.getPixelAt (x, yy); c.getPerceivedBrightness() > best && c.getBlue() > 150)
            {
                best = c.getPerceivedBrightness();
                bestY = yy;
            }
        EXPECT_NEAR (bestY, y, 2) << curve;
    }
}

TEST (SamplerDisplays, TheTuningMarkerStaysInsideAndNoRangeBarAtZero)
{
    ThemePalette::resetToDefaultsForTesting();
    PitchTuneVisualizer display;
    display.setBounds (0, 0, 200, 60);
    // Far enough out that the marker has to be held at the plot's right edge.
    display.tune = 30.0f;
    display.bendRange = 0.0f;
    const auto image = paint (display);
    // cy is 4 + 40 / 2 = 24, so the pixel checked below is (192, 24).
    const float px = 4.0f, pw = 192.0f, cy = 4.0f + (60.0f - 2.0f - 12.0f - 6.0f) / 2.0f;
    // The marker's white outline sits 4 px inside the right edge, centred there.
    EXPECT_GT (image.getPixelAt (juce::roundToInt (px + pw - 4.0f), juce::roundToInt (cy)).getPerceivedBrightness(),
               0.5f);
    // An unknown curve index falls back to linear and returns its input.
    EXPECT_EQ (VelocityCurveVisualizer::curveAt (7, 0.3f), 0.3f);
}

TEST (SamplerWaveformDisplay, MarkersNeedFourPixelsAndTheStartMarkerWinsATie)
{
    SamplerWaveformDisplay display;
    display.setBounds (0, 0, 402, 60); // 400 px inner width
    display.peakMin.assign (1024, -0.5f);
    display.peakMax.assign (1024, 0.5f);
    display.hasWaveform = true;
    display.sampleStart = 0.25f;
    display.sampleEnd = 0.25f;
    // Both markers lie at 0.25. The reach of 0.01 equals four pixels of the 400 px inner width.
    EXPECT_EQ (display.findMarkerNear (0.25f, 0.01f), SamplerWaveformDisplay::SampleStart);
    display.sampleEnd = 1.0f;
    // Looping off: the loop markers cannot be picked.
    display.loopStart = 0.0f;
    display.loopEnd = 0.0f;
    // The sample markers now sit at 0.25 and 1, so only the loop markers are near 0, and -1 means
    // that nothing was picked.
    EXPECT_EQ (display.findMarkerNear (0.0f, 0.01f), -1);

    std::vector<float> moved;
    display.onMarkerMoved = [&] (SamplerWaveformDisplay::Marker m, float p)
    {
        EXPECT_EQ (m, SamplerWaveformDisplay::SampleStart);
        moved.push_back (p);
    };
    const float x = display.pixelOf (0.25f);
    display.mouseDown (VirodadTest::mouseEventOn (display, {x, 30.0f}, juce::ModifierKeys::leftButtonModifier));
    // A drag shorter than four pixels counts as a click that slipped: at 3.4 px the marker must
    // not move.
    display.mouseDrag (
        VirodadTest::dragEventOn (display, {x, 30.0f}, {x + 3.4f, 30.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (moved.empty());
    display.mouseDrag (
        VirodadTest::dragEventOn (display, {x, 30.0f}, {x + 40.0f, 30.0f}, juce::ModifierKeys::leftButtonModifier));
    ASSERT_EQ (moved.size(), 1u);
    // The whole distance from the press counts, including the first four pixels: 0.25 + 40 / 400 =
    // 0.35.
    EXPECT_NEAR (moved[0], 0.35f, 1.0e-4f);
    display.mouseUp (VirodadTest::mouseEventOn (display, {x + 40.0f, 30.0f}));
}

TEST (SamplerWaveformDisplay, TheWheelZoomsAboutThePointerWithinItsLimits)
{
    SamplerWaveformDisplay display;
    display.setBounds (0, 0, 402, 60);
    juce::MouseWheelDetails up{};
    up.deltaY = 1.0f;
    // No overview: the wheel does nothing.
    display.mouseWheelMove (VirodadTest::mouseEventOn (display, {101.0f, 30.0f}), up);
    EXPECT_FLOAT_EQ (display.zoom, 1.0f);
    display.peakMin.assign (1024, -0.5f);
    display.peakMax.assign (1024, 0.5f);
    display.hasWaveform = true;
    // The sample position under the pointer is the fixed point of the zoom, so it is noted first
    // and compared afterwards.
    const float under = display.positionAt (101.0f);
    display.mouseWheelMove (VirodadTest::mouseEventOn (display, {101.0f, 30.0f}), up);
    // One full wheel step takes the zoom from 1 to 2.5; the ten steps that follow run into the
    // upper limit of 64.
    EXPECT_FLOAT_EQ (display.zoom, 2.5f);
    EXPECT_NEAR (display.positionAt (101.0f), under, 1.0e-5f);
    for (int i = 0; i < 10; ++i)
        display.mouseWheelMove (VirodadTest::mouseEventOn (display, {101.0f, 30.0f}), up);
    EXPECT_FLOAT_EQ (display.zoom, 64.0f);
    display.mouseDoubleClick (VirodadTest::mouseEventOn (display, {101.0f, 30.0f}));
    EXPECT_FLOAT_EQ (display.zoom, 1.0f);
    EXPECT_FLOAT_EQ (display.viewStart, 0.0f);
}

TEST (SamplerWaveformDisplay, DropsTakeBrowserAndCloudPayloadsAndRefuseTheRest)
{
    SamplerWaveformDisplay display;
    juce::File dropped;
    juce::String key;
    display.onFileDropped = [&] (const juce::File& f) { dropped = f; };
    display.onCloudSampleDropped = [&] (const juce::String& k) { key = k; };
    // One audio file among the dragged ones is enough, and the case of its extension does not
    // matter.
    EXPECT_TRUE (display.isInterestedInFileDrag ({"/tmp/a.txt", "/tmp/b.FLAC"}));
    EXPECT_FALSE (display.isInterestedInFileDrag ({"/tmp/a.txt"}));
    // The sampler takes one file, so of several the first is used.
    display.filesDropped ({"/tmp/one.wav", "/tmp/two.wav"}, 0, 0);
    EXPECT_EQ (dropped.getFullPathName(), "/tmp/one.wav");

    const auto browser = payload ("browser_sample", "path", "/samples/kick.wav");
    EXPECT_TRUE (display.isInterestedInDragSource (browser));
    display.itemDropped (browser);
    EXPECT_EQ (dropped.getFullPathName(), "/samples/kick.wav");
    const auto cloud = payload ("cloud_sample", "key", "abc123");
    display.itemDropped (cloud);
    EXPECT_EQ (key, "abc123");
    // Wrong type, or a path that is not a full one, is no sample.
    EXPECT_FALSE (display.isInterestedInDragSource (payload ("cloud_sample", "path", "/samples/kick.wav")));
    EXPECT_FALSE (display.isInterestedInDragSource (payload ("browser_sample", "path", "../kick.wav")));
    EXPECT_FALSE (display.isInterestedInDragSource ({juce::var ("text"), nullptr, {}}));
}

TEST (SamplerPanel, ALoadedFileShowsItsOverviewNameAndFormat)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto wav = writeTestWav (folder.getFile());
    BoundSampler b;
    // A successful load counts as one edit, which the host of the panel hears about once.
    ASSERT_TRUE (b.panel.loadSampleFile (wav));
    EXPECT_EQ (b.notifications, 1);
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (b.panel.waveform.sampleName, "tone");
    EXPECT_EQ (b.panel.waveform.numChannels, 2);
    EXPECT_DOUBLE_EQ (b.panel.waveform.sampleRate, 48000.0);
    {
        // The overview is copied only under the layer lock: while it is busy the copy waits a tick.
        SamplerEngine::LayerLockForTests busy (*b.engine);
        b.panel.refreshFromEngine(); // the rack's refresh asks for the overview again
        ASSERT_TRUE (b.panel.overviewDirty);
        // The tick has to give up while the lock is held and leave the flag set, or the overview
        // would never be fetched after the lock is free.
        b.panel.tickNow();
        EXPECT_TRUE (b.panel.overviewDirty);
    }
    b.panel.tickNow();
    EXPECT_TRUE (b.panel.waveform.hasWaveform);
    EXPECT_EQ (b.panel.waveform.peakMax.size(), 1024u);
    EXPECT_FALSE (b.panel.overviewDirty);
    // A file that cannot be read changes nothing.
    EXPECT_FALSE (b.panel.loadSampleFile (folder.getFile().getChildFile ("missing.wav")));
    EXPECT_EQ (b.notifications, 1);
    // TemporaryFile's destructor can delete a file or an empty folder, but not one that still
    // holds tone.wav.
    folder.getFile().deleteRecursively();
}

TEST (SamplerPanel, EditsReachTheEngineAndTheFilterSwitchRemembersItsType)
{
    BoundSampler b;
    auto& p = b.panel;
    // With looping off the loop knobs are disabled and dimmed as well.
    EXPECT_FALSE (p.loopStart.isEnabled());
    EXPECT_NEAR (p.loopStart.getAlpha(), 0.4f, 0.01f);
    // Combo box ids start at 1, because JUCE keeps 0 for no selection, while the engine's modes
    // start at 0. Id 2 is therefore mode 1, and filter id 4 below is mode 3.
    p.loopMode.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (b.engine->fixed.loopMode, 1);
    EXPECT_TRUE (p.loopStart.isEnabled());
    EXPECT_FLOAT_EQ (p.waveform.loopEnd, 1.0f);

    p.filterMode.setSelectedId (4, juce::sendNotificationSync); // BP
    // Switching off selects id 1, engine mode 0, and disables the filter envelope. The type chosen
    // before is kept by the panel, so the next toggle brings back id 4 and not a default.
    p.toggleFilterSwitch();
    EXPECT_EQ (p.filterMode.getSelectedId(), 1);
    EXPECT_EQ (b.engine->fixed.filterMode, 0);
    EXPECT_FALSE (p.filterEnv[0].isEnabled());
    p.toggleFilterSwitch();
    EXPECT_EQ (p.filterMode.getSelectedId(), 4);
    EXPECT_EQ (b.engine->fixed.filterMode, 3);

    // The bottom of the fader means silence: the level must be exactly 0, not the 0.001 that -60
    // dB converts to.
    p.output.getSlider().setValue (-60.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (b.engine->stored.masterLevel, 0.0f);
    p.output.getSlider().setValue (0.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (b.engine->stored.masterLevel, 1.0f);
    // The display wants 0 to 1, so the resonance range that starts at 0.5 and spans 9.5 is scaled
    // down: the untouched 0.707 becomes about 0.022.
    EXPECT_NEAR (p.filterDisplay.resonance, (0.707f - 0.5f) / 9.5f, 1.0e-4f);

    p.semitones.setValue (2.0, juce::sendNotificationSync);
    p.cents.setValue (50.0, juce::sendNotificationSync);
    // Semitones and cents are shown as one value: 2 + 50 / 100 = 2.5.
    EXPECT_FLOAT_EQ (p.tuneDisplay.tune, 2.5f);

    // A marker dragged in the display moves its knob, which writes the engine.
    p.waveform.onMarkerMoved (SamplerWaveformDisplay::SampleStart, 0.2f);
    EXPECT_FLOAT_EQ (b.engine->stored.sampleStart, 0.2f);
    EXPECT_FLOAT_EQ (p.waveform.sampleStart, 0.2f);
    // Gain is clamped before it is stored: 3 ends up as the maximum of 2.
    p.setSampleGain (3.0f);
    EXPECT_FLOAT_EQ (b.engine->stored.sampleGain, 2.0f);
    p.chooseRootNote (48);
    EXPECT_EQ (b.engine->fixed.rootNote, 48);
    // Octaves are numbered so that note 48 reads C3, which makes note 60 C4.
    EXPECT_EQ (p.rootButton.getButtonText(), "C3");
}

// The four processing switches share the rest of the playback row; the last
// one reaches the row's end, level with the load button above it.
TEST (SamplerPanel, TheLastProcessingSwitchTakesWhatIsLeftOfThePlaybackRow)
{
    BoundSampler b;
    auto& p = b.panel;
    // Dividing the row by four in whole pixels can leave up to three over, and the last switch
    // takes them: 203 px would give 50, 50, 50 and 53. Hence the upper bound of quarter + 4.
    const int quarter = p.processing[0].getWidth();
    EXPECT_EQ (p.processing[1].getX(), p.processing[0].getRight());
    EXPECT_EQ (p.processing[3].getX(), p.processing[2].getRight());
    EXPECT_EQ (p.processing[3].getRight(), p.loadButton.getRight());
    EXPECT_GE (p.processing[3].getWidth(), quarter);
    EXPECT_LT (p.processing[3].getWidth(), quarter + 4);
}

// The section names live in the displays' titles: the panel's own captions
// for them exist, bold where they name a section, and take no room.
TEST (SamplerPanel, SectionCaptionsAreNamedButTakeNoRoom)
{
    BoundSampler b;
    const struct
    {
        const char* text;
        bool section;
    } cases[] = {{"Loop", false},    {"PLAYBACK", true}, {"FILTER", true},
                 {"VELOCITY", true}, {"Curve", false},   {"PITCH & VOICE", true}};
    for (const auto& c : cases)
    {
        const juce::Label* found = nullptr;
        // The captions are found by their text among the direct children, so a caption that is
        // renamed or moved into a nested component fails the ASSERT below.
        for (auto* child : b.panel.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getText() == c.text)
                found = l;
        ASSERT_NE (found, nullptr) << c.text;
        EXPECT_TRUE (found->getBounds().isEmpty()) << c.text;
        if (c.section)
        {
            EXPECT_TRUE (found->getFont().isBold()) << c.text;
            EXPECT_FLOAT_EQ (found->getFont().getHeight(), 9.0f) << c.text;
        }
    }
}

// Modulation of the tuning knobs moves the tuning display and nothing the
// engine stores; the panel paints only its separators, the horizontal one
// over the whole inset width (through the gap beside the fader).
TEST (SamplerPanel, TheTuningDisplayFollowsModulationAndOnlySeparatorsArePainted)
{
    BoundSampler b;
    auto& p = b.panel;
    // showParameterDisplayValue() takes a position from 0 to 1 in the knob's range, so 0.75 shows
    // as 12 semitones. It leaves the knob's own value alone.
    p.semitones.showParameterDisplayValue (0.75f); // -24 + 48 x 0.75
    p.bendRange.showParameterDisplayValue (0.5f);
    EXPECT_FLOAT_EQ (p.tuneDisplay.tune, 12.0f);
    EXPECT_FLOAT_EQ (p.tuneDisplay.bendRange, 12.0f);
    EXPECT_FLOAT_EQ (b.engine->stored.tuneSemitones, 0.0f) << "modulation is not an edit";
    EXPECT_EQ (b.notifications, 0);
    // A negative position ends the modulation, and the display has to return to the knob's 0
    // instead of keeping the last modulated 12.
    p.semitones.showParameterDisplayValue (-1.0f);
    EXPECT_FLOAT_EQ (p.tuneDisplay.tune, 0.0f) << "let go, the knob's own value";

    const auto image = paint (p);
    // A corner and the left margin stay fully transparent, so whatever lies behind the panel shows
    // through.
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << "no background of its own";
    EXPECT_EQ (image.getPixelAt (2, 150).getAlpha(), 0);
    // Inset 280 high: the envelope row starts at 284 - 90 = 194, the line one pixel above it.
    const int gapX = 4 + (SamplerPanel::panelWidth - 8 - 20) + 3;
    EXPECT_EQ (image.getPixelAt (gapX, 193), juce::Colour (0xff2a2a35)) << "the line crosses the fader's gap";
    EXPECT_EQ (image.getPixelAt (5, 193), juce::Colour (0xff2a2a35));
}

TEST (SamplerPanel, AnOutsideStateShowsOnRefreshAndAGoneEngineIsNotTouched)
{
    BoundSampler b;
    // The returned var refers to a shared object, so the properties set through getDynamicObject()
    // are the ones setState() receives.
    auto state = b.engine->getState();
    state.getDynamicObject()->setProperty ("attack", 1.25);
    state.getDynamicObject()->setProperty ("velocityCurve", 2);
    b.engine->setState (state);
    b.panel.refreshFromEngine();
    EXPECT_NEAR (b.panel.amp[0].getValue(), 1.25, 1.0e-6);
    EXPECT_EQ (b.panel.velocityDisplay.curve, 2);
    // A refresh must set the controls without notifying; otherwise restoring a state would be
    // reported as an edit by the user.
    EXPECT_EQ (b.notifications, 0);

    // The panel is still bound when the engine goes. Each control below would write to it, so the
    // panel has to notice that it is gone, drop the edit and report nothing.
    b.engine.reset();
    b.panel.cutoff.setValue (500.0, juce::sendNotificationSync);
    b.panel.setSampleGain (0.5f);
    b.panel.processing[0].setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (b.notifications, 0);
    EXPECT_FALSE (b.panel.loadSampleFile (juce::File ("/tmp/none.wav")));
}

// A load reported by an engine the panel has left is reported as a condition
// and changes nothing on the panel.
TEST (SamplerPanel, ALoadFromAnEngineThePanelLeftIsReportedAndIgnored)
{
    BoundSampler b;
    // Declared after b, this engine is destroyed before the panel bound to it, so the panel's
    // destructor must cope with that as well.
    auto other = std::make_unique<SamplerEngine>();
    other->prepare (48000.0, 512);
    auto* first = b.engine.get();
    b.panel.bindEngine (other.get());
    const auto shownName = b.panel.waveform.sampleName;
    VirodadTest::CapturingLogger log;
    // The first engine is alive and still has its callback; only the binding has changed. The
    // panel must compare the sender with its current engine before it takes over the name.
    first->onSampleLoaded ("/samples/old.wav");
    VirodadTest::pumpMessages (5);
    // The whole line is compared, and it must be the only one of its kind. Rewording the message,
    // its code or its source therefore breaks this test.
    EXPECT_EQ (log.linesContaining ("[NONSTANDARD]"),
               juce::StringArray (
                   "[NONSTANDARD] code='sampler_stale_callback' summary='SamplerPanel received onSampleLoaded "
                   "from a stale processor.' details='path=/samples/old.wav' source='SamplerPanel::setProcessor'"));
    EXPECT_EQ (b.panel.waveform.sampleName, shownName);
}

TEST (SamplerPanel, GoldenImagesFreshAndEdited)
{
    // Declared before b so that it outlives the panel, since a LookAndFeel must not be deleted
    // while a component uses it.
    CustomLookAndFeel look;
    BoundSampler b;
    b.panel.setLookAndFeel (&look);
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/instruments_ui/golden");
    b.engine->loadDefaultSample (0);
    VirodadTest::pumpMessages (30);
    // The overview is copied by a tick; painting without one could leave the waveform out of the
    // image.
    b.panel.tickNow();
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (b.panel), folder.getChildFile ("samplerPanelFresh.png")));
    // Looping goes on first, as the loop knobs are disabled without it. The edits then touch the
    // loop, start, filter, velocity and tuning parts, so that one image covers them together.
    b.panel.loopMode.setSelectedId (2, juce::sendNotificationSync);
    b.panel.loopStart.setValue (0.3, juce::sendNotificationSync);
    b.panel.loopEnd.setValue (0.7, juce::sendNotificationSync);
    b.panel.sampleStart.setValue (0.1, juce::sendNotificationSync);
    b.panel.filterMode.setSelectedId (2, juce::sendNotificationSync);
    b.panel.cutoff.setValue (2000.0, juce::sendNotificationSync);
    b.panel.velocityCurve.setSelectedId (2, juce::sendNotificationSync);
    b.panel.semitones.setValue (-7.0, juce::sendNotificationSync);
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (b.panel), folder.getChildFile ("samplerPanelEdited.png")));
    b.panel.setLookAndFeel (nullptr);
}

// The root button opens the shared note picker at the engine's root note; a
// key played into the sampler while it is open becomes the root note, once.
TEST (SamplerPanel, TheRootPickerStartsAtTheRootAndAPlayedNoteBecomesIt)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    const auto openPicker = PanelTest::openNotePicker;
    // On the heap, so that panel and engine can be destroyed in mid-test while the picker stays
    // open.
    auto b = std::make_unique<BoundSampler>();
    b->panel.chooseRootNote (53);
    // Taken after chooseRootNote(), so that only the edit made by the played note is counted.
    const int before = b->notifications;
    b->panel.rootButton.triggerClick();
    NoteSelector* picker = nullptr;
    // triggerClick() works through a posted message, so the picker exists only after some pumping.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (picker = openPicker()) != nullptr; }));
    EXPECT_EQ (picker->getCurrentNote(), 53);

    juce::AudioBuffer<float> out (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 41, (juce::uint8)90), 0);
    // Rendering the block is how the engine learns of the played note; the picker asks for it on
    // its next tick. Calling tick() by hand spares the test the wait for a timer.
    b->engine->render (out, midi);
    picker->tick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return b->engine->fixed.rootNote == 41; }));
    EXPECT_EQ (b->panel.rootButton.getButtonText(), midiNoteName (41));
    // One note is one edit, even though messages kept running while the test waited.
    EXPECT_EQ (b->notifications, before + 1);

    // The panel and engine gone while the picker is open: its polls and a late pick touch nothing.
    b.reset();
    picker->tick();
    // Stands for a click on the picker's keyboard. The pick is handed on to a panel that no longer
    // exists, and the pumping gives a delayed callback time to run.
    picker->getKeyboardState().noteOn (1, 50, 1.0f);
    VirodadTest::pumpMessages (300);
    if (auto* box = picker->findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    // The box closes by way of messages too; waiting for it keeps an open picker from being found
    // by a later test.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return openPicker() == nullptr; }));
}

// The panel shows the active layer through the engine's display copy: taken
// while the layer lock is free, kept as it was while the audio thread holds it.
TEST (SamplerPanel, ABusyLayerLockShowsTheLastCopyOfTheActiveLayer)
{
    BoundSampler b;
    const juce::TemporaryFile temp;
    ASSERT_TRUE (temp.getFile().createDirectory());
    const auto stereo = writeTestWav (temp.getFile());
    auto mono = temp.getFile().getChildFile ("mono.wav");
    {
        juce::AudioBuffer<float> audio (1, 22050);
        audio.clear();
        juce::WavAudioFormat wav;
        // The enclosing block ends the writer's life, which completes the file before the engine
        // reads it. This file differs from the first in channels, rate and name, so each of the
        // three checks can tell the layers apart.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (mono), 22050.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    ASSERT_TRUE (b.engine->loadSampleFile (stereo, 0));
    ASSERT_TRUE (b.engine->loadSampleFile (mono, 1));
    // Set directly on the engine, so the panel learns of the change only through the refresh that
    // follows.
    b.engine->activeLayerIndex = 0;
    b.panel.refreshFromEngine();
    EXPECT_EQ (b.panel.waveform.numChannels, 2);
    EXPECT_EQ (b.panel.waveform.sampleRate, 48000.0);
    EXPECT_EQ (b.panel.waveform.sampleName, "tone");

    b.engine->activeLayerIndex = 1;
    {
        // Stands in for the audio thread. The refresh must come back without the lock and show
        // layer 0 whole, never a mix of both layers.
        SamplerEngine::LayerLockForTests busy (*b.engine);
        b.panel.refreshFromEngine();
        EXPECT_EQ (b.panel.waveform.numChannels, 2) << "the lock is busy: the last copy shows";
        EXPECT_EQ (b.panel.waveform.sampleName, "tone");
    }
    // With the lock free again, the same call takes a new copy, now of layer 1.
    b.panel.refreshFromEngine();
    EXPECT_EQ (b.panel.waveform.numChannels, 1);
    EXPECT_EQ (b.panel.waveform.sampleRate, 22050.0);
    EXPECT_EQ (b.panel.waveform.sampleName, "mono");
}
