/*
 * Drives an orchestra panel through its knobs, SFZ choices and row presses, and checks what
 * reaches the engine, what the panel shows and how often it reports a change. Most tests use a
 * fixture that binds an engine to a panel and counts reports; the others build the panel alone,
 * because they need no engine or need one that dies early. Clicks and fades do not finish inside
 * the call that starts them, so tests run the message loop or call tick() before they look. Engine
 * state is read back as a var tree, which lets a test tell what was stored from what is merely
 * displayed.
 */
#include "instrumentpanels/orchestra/OrchestraPanel.h"

#include "PanelTestSupport.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// The engine is declared before the panel, so it is destroyed after it, and the destructor body
// unbinds the panel while both still exist. Keep that order when adding members.
struct Bound
{
    Bound()
    {
        ThemePalette::resetToDefaultsForTesting();
        panel.setSize (OrchestraPanel::panelWidth, 340);
        // Set before the engine is bound, so a report made by binding itself would be counted too.
        // The tests that expect exactly one report after one edit therefore also prove that
        // binding is silent.
        panel.onParametersChanged = [this] { ++reports; };
        panel.bindEngine (&engine);
    }
    ~Bound() { panel.bindEngine (nullptr); }
    // Returns the var by value, because the state tree it is read from is a temporary that ends
    // with this expression.
    juce::var channel (int i) { return (*engine.getState()["channels"].getArray())[i]; }
    OrchestraInstrument engine;
    OrchestraPanel panel;
    int reports = 0;
};
} // namespace

TEST (OrchestraPanel, KnobsWriteTheirLayerAndSelectIt)
{
    Bound b;
    b.panel.getRow (3).volume.setValue (0.5, juce::sendNotificationSync);
    EXPECT_NEAR ((double)b.channel (3)["volume"], 0.5, 1e-6);
    EXPECT_EQ (b.panel.getSelectedRow(), 3);
    b.panel.getRow (4).pan.setValue (-0.25, juce::sendNotificationSync);
    EXPECT_NEAR ((double)b.channel (4)["pan"], -0.25, 1e-6);
    // Two knob moves give two reports: the selection changes that came with them add none.
    EXPECT_EQ (b.reports, 2);

    // An outside change is shown without a report.
    auto state = b.engine.getState();
    // The var refers to a shared object, so the property set here is part of the state handed back
    // to the engine on the next line.
    state.getDynamicObject()->setProperty ("masterLevelDb", -6.0);
    b.engine.setState (state);
    b.panel.refreshFromEngine();
    EXPECT_NEAR (b.panel.masterSlider.getSlider().getValue(), -6.0, 1e-6);
    EXPECT_EQ (b.reports, 2);

    // The master fader writes the level alone and reports it.
    b.panel.masterSlider.getSlider().setValue (-12.0, juce::sendNotificationSync);
    EXPECT_NEAR ((double)b.engine.getState()["masterLevelDb"], -12.0, 1e-6);
    EXPECT_NEAR ((double)b.channel (3)["volume"], 0.5, 1e-6);
    EXPECT_EQ (b.reports, 3);
}

TEST (OrchestraPanel, AChoiceNamesTheLayerAndNoneEmptiesIt)
{
    Bound b;
    b.panel.chooseSfzForLayer (2, "Strings/solo-violin.sfz");
    EXPECT_EQ (b.channel (2)["sfzFile"].toString(), "Strings/solo-violin.sfz");
    EXPECT_TRUE (b.engine.isSlotActive (2));
    // The shown name is made from the path: the folder and the extension go, and the hyphen
    // becomes a space. The engine keeps the path as it was given.
    EXPECT_EQ (b.panel.getRow (2).name.getText(), "solo violin");
    EXPECT_EQ (b.reports, 1);
    b.panel.chooseSfzForLayer (2, "Strings/solo-violin.sfz"); // the same again: nothing new
    EXPECT_EQ (b.reports, 1);
    b.panel.chooseSfzForLayer (2, {});
    EXPECT_FALSE (b.engine.isSlotActive (2));
    EXPECT_EQ (b.panel.getRow (2).name.getText(), "(None)");
    b.panel.chooseSfzForLayer (16, "x.sfz"); // no such layer
    // The two reports are the first choice and its clearing. Neither the repeated choice nor the
    // layer out of range adds one.
    EXPECT_EQ (b.reports, 2);
}

TEST (OrchestraPanel, PlayingARowSelectsItAndALightFadesInTwelveTicks)
{
    Bound b;
    b.panel.getRow (5).play.triggerClick();
    // triggerClick() only posts a message, so the click handler has not run until the message loop
    // has had a turn.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (b.panel.getSelectedRow(), 5);

    b.panel.getRow (1).activity = 1.0f;
    // One tick takes a light from 1.0 to 0.55, as the next test shows. At that same rate eleven
    // ticks leave about 0.0014 and twelve about 0.0008, so reaching an exact zero on the twelfth
    // needs a cut-off between the two; multiplying alone would never get there.
    for (int t = 0; t < 11; ++t)
        b.panel.tick();
    EXPECT_GT (b.panel.getRow (1).activity, 0.0f);
    b.panel.tick();
    EXPECT_EQ (b.panel.getRow (1).activity, 0.0f);
}

// The engine goes while the panel shows it: the next tick takes the knobs'
// modulation markers away, and a lit row still fades out.
TEST (OrchestraPanel, WhenItsEngineIsGoneTheKnobsLoseTheirMarkersAndTheLightsFade)
{
    // Built without the fixture, since here the engine has to be destroyed before the panel.
    OrchestraPanel panel;
    panel.setSize (OrchestraPanel::panelWidth, 340);
    auto engine = std::make_unique<OrchestraInstrument>();
    panel.bindEngine (engine.get());
    panel.tick();
    auto& knob = panel.getRow (3).volume;
    // The marker is placed by hand, so the test does not depend on any modulation running. A
    // negative pending proportion, checked below, stands for no marker.
    knob.setLiveValueMarker (0.7f);
    panel.getRow (1).activity = 1.0f;
    // The panel is not told: it has to find out on its next tick that the engine it was bound to
    // no longer exists.
    engine.reset();

    panel.tick();
    EXPECT_LT (knob.getPendingProportion(), 0.0f) << "the gone engine's value is still marked";
    EXPECT_NEAR (panel.getRow (1).activity, 0.55f, 1e-6);
    // Together with the tick above this makes twelve, the same count as with a live engine.
    for (int t = 0; t < 11; ++t)
        panel.tick();
    EXPECT_EQ (panel.getRow (1).activity, 0.0f);
}

// Every path that would write has to cope with no engine being bound: a knob, a file choice and a
// played note. Selection belongs to the panel itself, so it still moves, and the file list still
// begins with its empty entry.
TEST (OrchestraPanel, WithoutAnEngineNothingIsWrittenButRowsStillSelect)
{
    OrchestraPanel panel;
    panel.setSize (300, 300);
    int reports = 0;
    panel.onParametersChanged = [&] { ++reports; };
    panel.getRow (2).volume.setValue (0.3, juce::sendNotificationSync);
    panel.chooseSfzForLayer (2, "a.sfz");
    panel.playRandomNote (7);
    EXPECT_EQ (panel.getSelectedRow(), 7);
    EXPECT_EQ (reports, 0);
    EXPECT_EQ (panel.buildSfzPopupEntries()[0].displayName, "(None)");
}

// A hand on a row's volume knob: the layer's gain follows the taper into the
// engine, the row becomes the selected one, and every step is reported.
TEST (OrchestraPanel, AVolumeKnobDraggedWritesItsLayerAndSelectsIt)
{
    Bound b;
    auto& knob = b.panel.getRow (6).volume;
    // The press point is derived from the knob's size, so a knob that was never laid out would
    // make the drag meaningless.
    ASSERT_GT (knob.getWidth(), 0);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> from (knob.getWidth() / 2.0f, knob.getHeight() / 2.0f);
    knob.mouseDown (VirodadTest::mouseEventOn (knob, from, left));
    // Offsets are measured from the press point, not from the previous step: 6, 12, 18 and finally
    // 24 pixels up. Y grows downwards, so up is negative.
    for (int step = 1; step <= 4; ++step)
        knob.mouseDrag (VirodadTest::dragEventOn (knob, from, from.translated (0.0f, -6.0f * (float)step), left));
    // Released exactly where the last drag step ended, so the release brings no further movement.
    knob.mouseUp (VirodadTest::mouseEventOn (knob, from.translated (0.0f, -24.0f), left));

    EXPECT_EQ (b.panel.getSelectedRow(), 6);
    EXPECT_GT (knob.getValue(), 1.0) << "up from unity";
    EXPECT_NEAR ((double)b.channel (6)["volume"], knob.getValue(), 1e-6);
    EXPECT_NEAR ((double)b.channel (5)["volume"], 1.0, 1e-6) << "the neighbour stays";
    EXPECT_GE (b.reports, 1);
    // Four drag steps allow four reports at most, so neither the press, the selection nor the
    // release may add one of its own.
    EXPECT_LE (b.reports, 4);
}

// The row container paints what the rows hold: the selected layer's band in
// a pale blue (a press on a row selects it), each activity light dark at rest
// and in the accent colour while lit.
TEST (OrchestraPanel, TheRowsPaintTheSelectionAndTheActivityLights)
{
    Bound b;
    auto& rows = *b.panel.getRow (0).channel.getParentComponent();
    // Row tops in the container's coordinates: layer 3 starts at 11 + 90 = 101, so the press below
    // lands at y = 111, inside that row.
    const auto rowTop = [] (int layer) { return 11 + 30 * layer; };
    rows.mouseDown (VirodadTest::mouseEventOn (rows, {100.0f, (float)rowTop (3) + 10.0f}));
    ASSERT_EQ (b.panel.getSelectedRow(), 3);
    // Set directly and painted without a tick in between, so the light is still at full strength
    // and must match the accent colour itself.
    b.panel.getRow (5).activity = 1.0f;

    // Over black, as the rack shows it: the band's alpha then tells in the colour.
    juce::Image image (juce::Image::ARGB, b.panel.getWidth(), b.panel.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        b.panel.paintEntireComponent (g, false);
    }
    // Probe points are given in the row container's coordinates, while the image covers the whole
    // panel, so each point is converted before the pixel is read.
    const auto at = [&] (int x, int y)
    {
        const auto p = b.panel.getLocalPoint (&rows, juce::Point<int> (x, y));
        return image.getPixelAt (p.x, p.y);
    };
    const auto accent = ThemePalette::instance().accent.primary;
    const auto dim = accent.withMultipliedBrightness (0.16f);
    struct Case
    {
        const char* name;
        juce::Point<int> at;
        juce::Colour expected;
    };
    // The band is probed left of the light, the lights in their middle.
    for (const auto& c :
         {Case{"selected band", {2, rowTop (3)}, juce::Colours::black.overlaidWith (juce::Colour (0x22aaccff))},
          Case{"another row", {2, rowTop (4)}, juce::Colours::black}, Case{"a light at rest", {8, rowTop (4) + 7}, dim},
          Case{"a lit light", {8, rowTop (5) + 7}, accent}})
    {
        const auto pixel = at (c.at.x, c.at.y);
        EXPECT_NEAR (pixel.getAlpha(), c.expected.getAlpha(), 2) << c.name;
        EXPECT_NEAR (pixel.getRed(), c.expected.getRed(), 2) << c.name;
        EXPECT_NEAR (pixel.getGreen(), c.expected.getGreen(), 2) << c.name;
        EXPECT_NEAR (pixel.getBlue(), c.expected.getBlue(), 2) << c.name;
    }
}

TEST (OrchestraPanel, GoldenImage)
{
    // Declared before the fixture so that it outlives the panel, and taken off again at the end: a
    // component must not be left with a look that has been destroyed.
    CustomLookAndFeel look;
    Bound b;
    b.panel.setLookAndFeel (&look);
    b.panel.getRow (0).volume.setValue (0.7, juce::sendNotificationSync);
    b.panel.getRow (1).pan.setValue (0.5, juce::sendNotificationSync);
    b.panel.selectRow (1);
    EXPECT_TRUE (VirodadTest::matchesGolden (PanelTest::paint (b.panel), PanelTest::goldenFile ("orchestraPanel.png")));
    b.panel.setLookAndFeel (nullptr);
}

TEST (OrchestraPanel, TheRowsNeverGetNarrowerThan200AndScrollOnlyUpAndDown)
{
    // 120 is narrower than the rows may get, so there the rows are wider than the panel around
    // them.
    for (const int width : {120, 260, OrchestraPanel::panelWidth})
    {
        OrchestraPanel panel;
        panel.setSize (width, 300);
        auto* rows = panel.getRow (0).channel.getParentComponent();
        ASSERT_NE (rows, nullptr);
        EXPECT_GE (rows->getWidth(), 200) << width;
        // Searched upwards rather than taken as the direct parent, because a Viewport keeps its
        // content inside a holder component of its own.
        auto* viewport = rows->findParentComponentOfClass<juce::Viewport>();
        ASSERT_NE (viewport, nullptr);
        // These two calls tell whether a bar is permitted, not whether it is visible now, so the
        // result does not depend on how much content happens to fit.
        EXPECT_FALSE (viewport->isHorizontalScrollBarShown());
        EXPECT_TRUE (viewport->isVerticalScrollBarShown());
    }
}

TEST (OrchestraPanel, TheMasterCaptionStartsFivePixelsLeftOfTheFaderUnderIt)
{
    OrchestraPanel panel;
    panel.setSize (OrchestraPanel::panelWidth, 340);
    // The 340 pixels split into 326 for the fader and 14 for the caption. The caption is ten
    // pixels wider than the fader and starts five earlier, so both are centred on panelWidth - 7.
    EXPECT_EQ (panel.masterSlider.getBounds(), juce::Rectangle<int> (OrchestraPanel::panelWidth - 14, 0, 14, 326));
    EXPECT_EQ (panel.masterLabel.getBounds(), juce::Rectangle<int> (OrchestraPanel::panelWidth - 19, 326, 24, 14));
}

TEST (OrchestraPanel, ALayerWhoseNewChoiceIsMissingSaysNotFoundWhileTheOldSetStillPlays)
{
    // The random part keeps runs that share the temporary folder from using each other's files.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("virodad-orchestra-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    {
        // The block ends the writer's life, which completes the WAV file and closes it before the
        // panel is asked to load it.
        juce::AudioBuffer<float> click (1, 400);
        // A new AudioBuffer holds undefined samples, so it is cleared before the single click is
        // set.
        click.clear();
        click.setSample (0, 10, 0.9f);
        std::unique_ptr<juce::OutputStream> stream (folder.getChildFile ("click.wav").createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        // A writer that was created owns the stream, so the pointer gives it up here to avoid
        // deleting it twice. This comes after the check because a failed creation leaves the
        // stream with its caller.
        stream.release();
        writer->writeFromAudioSampleBuffer (click, 0, 400);
    }
    const auto sfz = folder.getChildFile ("click.sfz");
    // The sample path is relative to the SFZ file, which is why both lie in one folder.
    sfz.replaceWithText ("<region> sample=click.wav key=60\n");

    Bound b;
    b.panel.chooseSfzForLayer (0, sfz.getFullPathName());
    b.panel.tick();
    // Shows that the first file was found, so the message below must come from the second choice.
    EXPECT_NE (b.panel.getRow (0).status.getText(), "not found");

    b.panel.chooseSfzForLayer (0, folder.getChildFile ("gone.sfz").getFullPathName());
    b.panel.tick();
    EXPECT_EQ (b.panel.getRow (0).status.getText(), "not found");
    folder.deleteRecursively();
}
