/*
 * Exercises the synth panel against a real engine in both directions: control edits must land in
 * the engine's fields and be reported once, while state set from outside must appear in the
 * controls without a report. Much of the rest follows how one value governs other controls, such
 * as a bypass, a zero level, a single unison voice or a modulation offset that dims or wakes them.
 * Further tests cover the modulation matrix, a panel whose engine has gone, and finding controls
 * by name. Golden images and two corner pixels check the drawing.
 */
#include "instrumentpanels/synth/SynthPanel.h"

#include "PanelTestSupport.h"
#include "effects/eq/PresetFile.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "support/TemporaryHome.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/instruments_ui/golden");
}

// The panel at its rack size: its width in the rack by the rack's height.
constexpr int rackHeight = 288; // the rack cell below its header in a 1000 px high window

// The home folder and the engine are declared before the panel, so they are ready when it is built
// and still there when it is destroyed.
struct BoundPanel
{
    BoundPanel()
    {
        ThemePalette::resetToDefaultsForTesting();
        panel = std::make_unique<SynthPanel>();
        panel->setSize (SynthPanel::panelWidth, rackHeight);
        // The callback is in place before the engine is bound, so a report made by binding itself
        // would show up as a wrong count in the tests.
        panel->onParametersChanged = [this] { ++notifications; };
        panel->bindEngine (engine.get());
    }
    PanelTest::HomeUnlessGiven home; // first: the panel seeds its presets there
    std::unique_ptr<SynthEngine> engine = std::make_unique<SynthEngine>();
    std::unique_ptr<SynthPanel> panel;
    int notifications = 0;
};

using PanelTest::paint;
} // namespace

TEST (SynthPanel, AKnobEditWritesTheEngineAndNotifiesOnce)
{
    BoundPanel b;
    b.panel->cutoff.setValue (2500.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (b.engine->stored.filterCutoff, 2500.0f);
    EXPECT_EQ (b.notifications, 1);
    // The exported state is checked as well as the field, because that is the form in which the
    // value leaves the engine.
    EXPECT_EQ ((float) b.engine->getState()["filterCutoff"], 2500.0f);

    b.panel->osc[1].level.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (b.engine->stored.osc[1].volume, 0.5f);
    // Item ids equal the number of voices, so no offset applies here, unlike with the waveforms.
    b.panel->voices.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (b.engine->fixed.unisonVoices, 4);
    EXPECT_EQ (b.notifications, 3);
}

TEST (SynthPanel, AnOutsideStateShowsOnRefreshWithoutNotifying)
{
    // The home and the preset come before the panel, so its preset bar can list "Deep Pad" and
    // select it by name on refresh.
    VirodadTest::TemporaryHome home;
    ASSERT_EQ (Virodad::writePresetFile ("synth", "Deep Pad", "Pads", juce::JSON::parse ("{}")), "");
    BoundPanel b;
    auto state = b.engine->getState();
    state.getDynamicObject()->setProperty ("filterCutoff", 440.0);
    state.getDynamicObject()->setProperty ("attack", 1.5);
    state.getDynamicObject()->setProperty ("unisonVoices", 3);
    state.getDynamicObject()->setProperty ("filterBypass", true);
    state.getDynamicObject()->setProperty ("presetName", "Deep Pad");
    b.engine->setState (state);
    // Changing the engine does not move the controls by itself. The refresh copies the state into
    // them and must stay silent, or loading a state would count as a user edit.
    b.panel->refreshFromEngine();
    EXPECT_NEAR (b.panel->cutoff.getValue(), 440.0, 1.0e-3);
    EXPECT_NEAR (b.panel->ampEnv[0].getValue(), 1.5, 1.0e-6);
    EXPECT_EQ (b.panel->voices.getSelectedId(), 3);
    EXPECT_TRUE (b.panel->switches[0].off);
    EXPECT_EQ (b.panel->presetBar.getSelectedPresetName(), "Deep Pad");
    EXPECT_FLOAT_EQ (b.panel->ampEnvDisplay.attack, 1.5f);
    EXPECT_EQ (b.notifications, 0);
}

TEST (SynthPanel, TheWaveformBarStepsPastTheHiddenShapesAndKeepsAStoredOne)
{
    BoundPanel b;
    auto& bar = b.panel->osc[0].bar;
    EXPECT_EQ (bar.getWaveform(), 2); // SAW
    bar.step (-1);                    // display order wraps from SAW's first place to STACK
    EXPECT_EQ (bar.getWaveform(), 29);
    // The bar counts waveforms from 1 and the engine from 0, so bar 29 is stored as 28.
    EXPECT_EQ (b.engine->fixed.waveform[0], 28);
    EXPECT_EQ (b.panel->osc[0].captions[0].getText(), "CHORD");
    // Stepping from 12 goes past 13 (PWM SAW) to 14.
    bar.setWaveform (12);
    bar.step (1);
    EXPECT_EQ (bar.getWaveform(), 14);

    // A state holding J-NO (index 17) still shows it.
    b.engine->fixed.waveform[2] = 17;
    b.panel->refreshFromEngine();
    EXPECT_EQ (b.panel->osc[2].bar.getWaveform(), 18);
    EXPECT_EQ (b.panel->osc[2].captions[0].getText(), "DRIFT");
}

TEST (SynthPanel, TheMorphReadoutNamesTheBlendedOscillators)
{
    BoundPanel b;
    auto& p = *b.panel;
    // Oscillator 2 stays at its starting level of 0, so the blend runs from 1 to 3 and the middle
    // reads "1>3".
    p.osc[0].level.setValue (0.8, juce::sendNotificationSync);
    p.osc[2].level.setValue (0.6, juce::sendNotificationSync);
    p.morphSwitch.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (p.morphReadoutText (0.0), "OSC 1");
    EXPECT_EQ (p.morphReadoutText (0.5), "1>3");
    EXPECT_EQ (p.morphReadoutText (1.0), "OSC 3");
    // Writing the values also brings the enabled state and dimming of the controls up to date,
    // which the next checks rely on.
    p.pushToEngine();
    EXPECT_FALSE (p.osc[2].octave.isEnabled());
    EXPECT_NEAR (p.osc[2].octave.getAlpha(), 0.3f, 0.01f);
    // With every level at 0 there is nothing left to blend, so the readout turns to "Off" even
    // while the morph switch is on.
    for (auto& o : p.osc)
        o.level.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (p.morphReadoutText (0.5), "Off");

    p.morphSwitch.setToggleState (false, juce::sendNotificationSync);
    // A morph that is switched off dims its slider to 0.45 and shows "Off" whatever the levels
    // are.
    EXPECT_NEAR (p.morphSlider.getAlpha(), 0.45f, 0.01f);
    EXPECT_EQ (p.morphReadout.getText(), "Off");
}

TEST (SynthPanel, BypassingTheFilterDimsItsKnobsAndMutesBothFilterDisplays)
{
    BoundPanel b;
    auto& p = *b.panel;
    // Index 4 is the envelope amount. It must not be zero at the start, because zero alone would
    // dim the envelope display and hide the effect of the bypass.
    p.filterEnv[4].setValue (0.5, juce::sendNotificationSync);
    EXPECT_FALSE (p.filterEnvDisplay.isDimmed());
    p.filterDisplay.title.onClick();
    EXPECT_EQ (b.engine->fixed.filterBypass, 1);
    EXPECT_TRUE (p.filterDisplay.isDimmed());
    EXPECT_TRUE (p.filterEnvDisplay.isDimmed());
    // The envelope's own title is locked while the filter is bypassed, and the second click on the
    // filter title releases the section again.
    EXPECT_FALSE (p.filterEnvDisplay.title.enabled);
    EXPECT_FALSE (p.filterEnv[0].isEnabled());
    EXPECT_NEAR (p.filterEnv[0].getAlpha(), 0.3f, 0.01f);
    EXPECT_TRUE ((bool) p.cutoff.getProperties()["sectionOff"]);
    p.filterDisplay.title.onClick();
    EXPECT_TRUE (p.filterEnv[0].isEnabled());

    // An envelope amount of exactly zero mutes the filter envelope display.
    p.filterEnv[4].setValue (0.0, juce::sendNotificationSync);
    EXPECT_TRUE (p.filterEnvDisplay.isDimmed());
}

TEST (SynthPanel, OneUnisonVoiceDisablesTheSpreadAndSilentOscillatorsDim)
{
    BoundPanel b;
    auto& p = *b.panel;
    // The fresh panel has one unison voice, and a single voice has nothing to spread.
    EXPECT_FALSE (p.spread.isEnabled());
    EXPECT_NEAR (p.spread.getAlpha(), 0.3f, 0.01f);
    p.voices.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (p.spread.isEnabled());
    // Oscillators 2 and 3 start at level 0.
    EXPECT_NEAR (p.osc[1].title.getAlpha(), 0.45f, 0.01f);
    EXPECT_TRUE (p.osc[1].bar.isDimmed());
    EXPECT_FALSE (p.osc[0].bar.isDimmed());
}

TEST (SynthPanel, AModulatorOnAZeroKnobWakesItsOscillatorAndTheEnvelopeDisplay)
{
    BoundPanel b;
    auto& p = *b.panel;
    // Both knobs are at zero before modulation is added, so the offset alone must explain any
    // waking. The assertions confirm that starting point.
    p.filterEnv[4].setValue (0.0, juce::sendNotificationSync);
    ASSERT_TRUE (p.osc[1].bar.isDimmed());
    ASSERT_TRUE (p.filterEnvDisplay.isDimmed());

    // The knob value itself stays 0 and the offset lifts the effective value to 0.4. Dimming has
    // to follow that sum, not the stored level.
    p.osc[1].level.setOwnedModulationOffset (0.4f);
    p.filterEnv[4].setOwnedModulationOffset (0.4f);
    EXPECT_NEAR (p.osc[1].title.getAlpha(), 1.0f, 0.01f);
    EXPECT_FALSE (p.osc[1].bar.isDimmed());
    EXPECT_FALSE (p.filterEnvDisplay.isDimmed());

    // Taking the offsets away must dim both again, which shows that waking is not a one-way
    // change.
    p.osc[1].level.setOwnedModulationOffset (0.0f);
    p.filterEnv[4].setOwnedModulationOffset (0.0f);
    EXPECT_NEAR (p.osc[1].title.getAlpha(), 0.45f, 0.01f);
    EXPECT_TRUE (p.osc[1].bar.isDimmed());
    EXPECT_TRUE (p.filterEnvDisplay.isDimmed());
}

TEST (SynthPanel, AMatrixDragNotifiesOnceAtItsEnd)
{
    BoundPanel b;
    auto& m = b.panel->matrix;
    // The matrix signals the start and end of a gesture itself. Depth changes between the two
    // reach the engine but hold back the report.
    m.onGesture (true);
    m.onDepthChanged (2, 0, 0.25f);
    m.onDepthChanged (2, 0, 0.5f);
    EXPECT_EQ (b.notifications, 0);
    m.onGesture (false);
    EXPECT_EQ (b.notifications, 1);
    EXPECT_FLOAT_EQ (b.engine->matrix.amount[2][0], 0.5f);
    // Cell row 2, column 0 is also kept in the separate mod wheel fields, and both copies must
    // agree after the edit.
    EXPECT_EQ (b.engine->fixed.modWheelDest, 0);
    EXPECT_FLOAT_EQ (b.engine->stored.modWheelAmount, 0.5f);
    // New KEY TRACK and PITCH WHEEL cells read bipolar, the others unipolar; a choice notifies at once.
    EXPECT_TRUE (m.isBipolar (1, 3));
    EXPECT_FALSE (m.isBipolar (0, 3));
    m.setBipolar (0, 3, true);
    // An explicit choice of bipolar is stored as 2, and as it happens outside a gesture it adds
    // the second report.
    EXPECT_EQ (b.engine->matrix.polarity[0][3], 2);
    EXPECT_EQ (b.notifications, 2);
}

TEST (SynthPanel, AGoneEngineIsNeverTouched)
{
    BoundPanel b;
    // The engine is destroyed while the panel is still bound. The panel must notice this through
    // liveEngine, and every later call has to end quietly without a report.
    b.engine.reset();
    EXPECT_EQ (b.panel->liveEngine(), nullptr);
    b.panel->cutoff.setValue (300.0, juce::sendNotificationSync);
    b.panel->refreshFromEngine();
    b.panel->applyPitchBendRangeChoice (5);
    EXPECT_EQ (b.notifications, 0);
    // The settings menu's result outside 1..24 changes nothing either.
    BoundPanel live;
    // 0 and 25 lie just outside both ends of the range, so the value stays at 12. The single
    // report at the end comes from the valid choice of 2.
    live.panel->applyPitchBendRangeChoice (0);
    live.panel->applyPitchBendRangeChoice (25);
    EXPECT_EQ (live.engine->fixed.pitchBendRange, 12);
    live.panel->applyPitchBendRangeChoice (2);
    EXPECT_EQ (live.engine->fixed.pitchBendRange, 2);
    EXPECT_EQ (live.notifications, 1);
}

TEST (SynthPanel, ScriptsReachKnobsAndTitlesByName)
{
    BoundPanel b;
    auto& p = *b.panel;
    // Spaces around the name and upper case are ignored, but the whole name must match, so "cut"
    // finds nothing.
    EXPECT_EQ (p.findControlByName (" Cutoff "), &p.cutoff);
    EXPECT_EQ (p.findControlByName ("cut"), nullptr);
    EXPECT_EQ (p.findControlByName ("osc"), &p.osc[0].bar);
    EXPECT_EQ (p.findControlByName ("osc1"), &p.osc[0].bar);
    EXPECT_EQ (p.findControlByName ("volume"), &p.master);
    juce::Component* display = nullptr;
    juce::Rectangle<float> area;
    // A title's area becomes known when the display draws it. Before the first paint the search
    // fails instead of returning an empty rectangle.
    EXPECT_FALSE (p.findSectionTitleArea ("filterenvtitle", display, area)); // not painted yet
    EXPECT_EQ (p.findControlByName ("filterenvtitle"), nullptr);
    PanelTest::paint (p);
    EXPECT_TRUE (p.findSectionTitleArea ("FilterEnvTitle", display, area));
    EXPECT_EQ (display, &p.filterEnvDisplay);
    EXPECT_GT (area.getWidth(), 0.0f);
}

TEST (SynthPanel, GoldenImagesFreshAndEdited)
{
    VirodadTest::TemporaryHome home; // the preset bar lists this test's presets only
    // The preset is written before the panel is built so that the preset bar in the picture has
    // known contents.
    Virodad::writePresetFile ("synth", "Init", "", juce::JSON::parse ("{}"));
    CustomLookAndFeel look;
    BoundPanel b;
    b.panel->setLookAndFeel (&look);
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (*b.panel), goldenFolder().getChildFile ("synthPanelFresh.png")));

    auto& p = *b.panel;
    p.osc[0].bar.setWaveform (9);
    p.osc[1].level.setValue (0.6, juce::sendNotificationSync);
    p.osc[1].bar.setWaveform (12);
    p.cutoff.setValue (3200.0, juce::sendNotificationSync);
    p.resonance.setValue (0.6, juce::sendNotificationSync);
    p.filterEnv[4].setValue (-0.5, juce::sendNotificationSync);
    p.ampEnv[0].setValue (0.6, juce::sendNotificationSync);
    p.ampEnvDisplay.title.onClick();
    p.voices.setSelectedId (3, juce::sendNotificationSync);
    // This changes the engine behind the panel's back, so the refresh on the next line is needed
    // before the matrix shows 0.7.
    b.engine->matrix.amount[0][0] = 0.7f;
    p.refreshFromEngine();
    const auto edited = paint (p);
    edited.rescaled (edited.getWidth(), edited.getHeight());
    EXPECT_TRUE (VirodadTest::matchesGolden (edited, goldenFolder().getChildFile ("synthPanelEdited.png")));
    p.setLookAndFeel (nullptr);
}

TEST (SynthPanel, LeavesItsBackgroundToTheRack)
{
    // The rack draws the slot behind the panel; the panel paints nothing of its own between its controls.
    BoundPanel b;
    const auto image = paint (*b.panel);
    // Two points three pixels in from opposite corners must stay fully transparent, which a
    // background fill by the panel would break.
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (b.panel->getWidth() - 3, b.panel->getHeight() - 3).getAlpha(), 0);
}
