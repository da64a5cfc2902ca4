/*
 * Binds a sub synth panel to a real engine and checks that edits reach the engine at once while
 * change reports stay few: one per finished drag, or one per single edit. The fixture counts the
 * reports and keeps the engine state seen at the latest one, which lets a test prove what a store
 * would have received even when the panel is destroyed or rebound in mid-drag. Other tests cover
 * the filter switch, decibel conversion, waveform stepping, the Init preset, controller mapping
 * and title style. Golden images fix the look before and after a set of edits.
 */
#include "instrumentpanels/sub/SubPanel.h"

#include "PanelTestSupport.h"
#include "effects/eq/PresetFile.h"
#include "support/GoldenImages.h"
#include "support/TemporaryHome.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// Members are built in declaration order and destroyed in reverse, so the home folder and the
// engine exist before the panel and outlast it.
struct BoundSub
{
    BoundSub()
    {
        ThemePalette::resetToDefaultsForTesting();
        panel = std::make_unique<SubPanel>();
        panel->setSize (SubPanel::panelWidth, 300);
        // Reads the panel's own engine, as the rack does (the panel may be mid-destruction).
        panel->onParametersChanged = [this, p = panel.get()] {
            // The raw pointer p is needed because unique_ptr::reset clears the pointer before it
            // deletes. During the panel's destructor the panel member is already null, yet p still
            // leads to the object that is reporting.
            ++notifications;
            if (auto* e = p->liveEngine())
                lastReported = e->getState();
        };
        panel->bindEngine (engine.get());
    }
    PanelTest::HomeUnlessGiven home; // first: the panel seeds its presets there
    std::unique_ptr<SubEngine> engine = std::make_unique<SubEngine>();
    std::unique_ptr<SubPanel> panel;
    int notifications = 0;
    juce::var lastReported;
};

using PanelTest::paint;
} // namespace

TEST (SubPanel, ADragMovesTheEngineEveryStepAndNotifiesOnceAtItsEnd)
{
    BoundSub b;
    auto& knob = b.panel->cutoff;
    // setValue alone does not start a drag, so the tests call the knob's drag hooks themselves.
    knob.onDragStart();
    for (double v : {300.0, 600.0, 1000.0})
    {
        knob.setValue (v, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (b.engine->base.filterCutoff, (float) v);
    }
    EXPECT_EQ (b.notifications, 0);
    knob.onDragEnd();
    EXPECT_EQ (b.notifications, 1);
    // A change outside a drag notifies at once.
    b.panel->drive.setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (b.notifications, 2);
}

TEST (SubPanel, ADragCutOffByDestructionOrRebindingStillReachesTheStore)
{
    {
        BoundSub b;
        b.panel->resonance.onDragStart();
        b.panel->resonance.setValue (0.7, juce::sendNotificationSync);
        // The engine belongs to the fixture and is still alive here, so the dying panel can report
        // the unfinished edit with the value 0.7.
        b.panel.reset(); // no drag end ever comes
        EXPECT_EQ (b.notifications, 1);
        EXPECT_FLOAT_EQ ((float) b.lastReported["filterResonance"], 0.7f);
    }
    {
        BoundSub b;
        b.panel->amp[0].onDragStart();
        b.panel->amp[0].setValue (1.2, juce::sendNotificationSync);
        SubEngine other;
        // The pending edit has to be reported before the switch to the new engine. The recorded
        // attack of 1.2 comes from the old engine, while the new one keeps its own 0.005.
        b.panel->bindEngine (&other);
        EXPECT_EQ (b.notifications, 1);
        EXPECT_FLOAT_EQ ((float) b.lastReported["attack"], 1.2f);
        EXPECT_FALSE (b.panel->dragInProgress);
        EXPECT_FLOAT_EQ (other.base.attack, 0.005f);
    }
}

TEST (SubPanel, TheFilterSwitchBypassesAndTheOtherSwitchesKeepTheirState)
{
    BoundSub b;
    auto state = b.engine->getState();
    // This flag is set through the state and not by a click. The later edits show that the panel
    // carries it along when it writes other values.
    state.getDynamicObject()->setProperty ("filterEnvBypass", true);
    b.engine->setState (state);
    b.panel->refreshFromEngine();
    b.panel->filterTitle.style.onClick();
    EXPECT_TRUE (b.engine->filterBypass);
    EXPECT_TRUE (b.panel->filterDisplay.isDimmed());
    EXPECT_TRUE ((bool) b.panel->cutoff.getProperties()["sectionOff"]);
    // One report for the click: taking over the outside state with refreshFromEngine added none.
    EXPECT_EQ (b.notifications, 1);
    // An unrelated knob edit is the risky moment, as writing the panel's values must not reset the
    // envelope switch.
    b.panel->velocity.setValue (0.4, juce::sendNotificationSync);
    EXPECT_TRUE (b.engine->filterEnvBypass);
    b.panel->filterTitle.style.onClick();
    EXPECT_FALSE (b.engine->filterBypass);
}

TEST (SubPanel, TheFaderSpeaksDecibelsAndTheEngineLinearGain)
{
    BoundSub b;
    b.panel->output.getSlider().setValue (-60.0, juce::sendNotificationSync);
    // Decibels become gain by 10^(dB/20), so -60 gives 10^-3 = 0.001.
    EXPECT_NEAR (b.engine->base.volume, 0.001f, 1.0e-6f);
    // A gain of zero has no finite decibel value, so the fader has to rest at its lower end of
    // -60.
    b.engine->base.volume = 0.0f;
    b.panel->refreshFromEngine();
    EXPECT_NEAR (b.panel->output.getSlider().getValue(), -60.0, 1.0e-6);
}

TEST (SubPanel, TheWaveformSelectorWrapsAndItsZonesAre22PixelsWide)
{
    BoundSub b;
    auto& bar = b.panel->waveform;
    bar.setSize (120, 55);
    // The selector starts at 0 and has five shapes, 0 to 4, so one step back wraps to 4.
    bar.stepPrevious();
    EXPECT_EQ (bar.getWaveform(), 4);
    EXPECT_EQ (b.engine->waveform, 4);
    bar.stepNext();
    EXPECT_EQ (bar.getWaveform(), 0);
    // x = 20 lies inside the 22-pixel zone at the left edge and steps back from 0 to 4.
    bar.mouseDown (VirodadTest::mouseEventOn (bar, {20.0f, 20.0f}));
    EXPECT_EQ (bar.getWaveform(), 4);
    juce::MouseWheelDetails sideways{};
    // With the vertical part left at zero, the sideways movement alone has to produce the step,
    // here from 4 to 3.
    sideways.deltaX = 1.0f;
    bar.mouseWheelMove (VirodadTest::mouseEventOn (bar, {60.0f, 20.0f}), sideways);
    EXPECT_EQ (bar.getWaveform(), 3);
    // Two step calls, one click and one wheel turn make four reports.
    EXPECT_EQ (b.notifications, 4);
}

TEST (SubPanel, ThePickerPicksCellsAndIgnoresTheEmptyOne)
{
    SubWaveformPickerPopup popup;
    int picked = -1;
    popup.onPick = [&] (int i) { picked = i; };
    // Cells are 72 by 52 pixels in rows of three. This point is in column 2 of row 1, index 1 * 3
    // + 2 = 5, which holds no waveform. The next click, one column to the left, gives index 4.
    popup.mouseDown (VirodadTest::mouseEventOn (popup, {72.0f * 2 + 10.0f, 52.0f + 10.0f}));
    EXPECT_EQ (picked, -1);
    popup.mouseDown (VirodadTest::mouseEventOn (popup, {72.0f + 10.0f, 52.0f + 10.0f}));
    EXPECT_EQ (picked, 4);
    EXPECT_EQ (subWaveformName (7), "?");
}

TEST (SubPanel, GoldenImagesFreshAndEdited)
{
    VirodadTest::TemporaryHome home; // the preset bar lists this test's presets only
    // Written before the panel exists, so that the preset bar finds it when the panel is built.
    Virodad::writePresetFile ("sub", "Init", "", juce::JSON::parse ("{}"));
    // The panel keeps just a pointer to the look, so look is declared before the fixture and
    // detached at the end.
    CustomLookAndFeel look;
    BoundSub b;
    b.panel->setLookAndFeel (&look);
    EXPECT_TRUE (VirodadTest::matchesGolden (
        paint (*b.panel), juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/instruments_ui/golden/subPanelFresh.png")));
    b.panel->waveform.stepNext();
    b.panel->cutoff.setValue (800.0, juce::sendNotificationSync);
    b.panel->resonance.setValue (0.6, juce::sendNotificationSync);
    b.panel->amp[2].setValue (0.5, juce::sendNotificationSync);
    b.panel->envelopeTitle.style.onClick();
    EXPECT_TRUE (VirodadTest::matchesGolden (
        paint (*b.panel), juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/instruments_ui/golden/subPanelEdited.png")));
    b.panel->setLookAndFeel (nullptr);
}

TEST (SubPanel, AnUnnamedEngineGetsInitOnceThroughTheBar)
{
    VirodadTest::TemporaryHome home;
    BoundSub b;
    auto init = b.engine->getState();
    // 0.25 differs from the engine's default attack of 0.005, so finding it in the state later
    // proves that the preset was loaded.
    init.getDynamicObject()->setProperty ("attack", 0.25);
    ASSERT_EQ (Virodad::writePresetFile ("sub", "Init", "Factory", init), "");
    b.panel->presetBar.loadSelectedPreset();
    b.engine->presetName.set ({});
    b.panel->selectInitPresetIfUnnamed();
    EXPECT_EQ (b.notifications, 1);
    EXPECT_EQ (b.engine->presetName.get(), "Init");
    EXPECT_NEAR ((double) b.engine->getState()["attack"], 0.25, 1.0e-6);
    // Clearing the name again must not bring a second report, so the choice of Init does not
    // repeat.
    b.engine->presetName.set ({});
    b.panel->selectInitPresetIfUnnamed();
    EXPECT_EQ (b.notifications, 1);
}

TEST (SubPanel, RetrigIsAMappableSwitchTheDisplaysFollowModulationAndThePanelLeavesItsBackgroundToTheRack)
{
    BoundSub b;
    // A controller link switches phase restart like a click does.
    auto* mapped = dynamic_cast<MappedControlHelpers::KeyboardMappedControl*> (&b.panel->retrigger);
    ASSERT_NE (mapped, nullptr);
    // The switch must start on, otherwise the mapped value 0.0 would change nothing and the checks
    // below would prove little.
    ASSERT_TRUE (b.panel->retrigger.getToggleState());
    mapped->setValueFromMapping (0.0, 0.0, true);
    EXPECT_FALSE (b.panel->retrigger.getToggleState());
    EXPECT_FALSE (b.engine->phaseRetrigger);
    EXPECT_GE (b.notifications, 1);

    // A modulated value reaches the filter display as soon as the knob shows it.
    b.panel->cutoff.setPendingDisplay (1.0f);
    // The knob's display value is a 0 to 1 position, and its upper end appears in the filter
    // display as 2000.
    EXPECT_NEAR (b.panel->filterDisplay.cutoff, 2000.0f, 0.5f);

    // The panel paints nothing of its own between its controls.
    const auto image = paint (*b.panel);
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (b.panel->getWidth() - 3, b.panel->getHeight() - 3).getAlpha(), 0);
}

TEST (SubPanel, TheFourSectionTitlesShareOneBoldNinePixelStyle)
{
    BoundSub b;
    const juce::Label* titles[] = {&b.panel->oscillatorCaption, &b.panel->voiceCaption, &b.panel->filterTitle,
                                   &b.panel->envelopeTitle};
    for (const auto* title : titles)
    {
        EXPECT_FLOAT_EQ (title->getFont().getHeight(), 9.0f) << title->getText();
        EXPECT_TRUE (title->getFont().isBold()) << title->getText();
        EXPECT_EQ (title->getJustificationType(), juce::Justification (juce::Justification::centredLeft))
            << title->getText();
    }
    // The switchable titles still take clicks.
    for (const juce::Component* title : {static_cast<juce::Component*> (&b.panel->filterTitle),
                                         static_cast<juce::Component*> (&b.panel->envelopeTitle)})
    {
        // JUCE returns two flags, one for the component and one for its children. Clicks on the
        // title itself depend on the first.
        bool self = false, children = false;
        title->getInterceptsMouseClicks (self, children);
        EXPECT_TRUE (self);
    }
}
