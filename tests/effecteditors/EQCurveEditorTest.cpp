/*
 * Tests the complete EQ panel: its state, presets, width grip, window button, mapped band
 * controls, modulation and sidechain flag. The rule behind most tests is that onStateChanged
 * reports edits, such as a button, a grip drag, a mapped control or a reset, whereas setState and
 * modulation stay silent. Each edit that changes something gives one report, and one that changes
 * nothing gives none. Bands are counted from zero in the code and from one in the names shown to
 * users. Where a TemporaryHome is used it is declared before the panel, so it exists when the
 * panel is built and outlives it.
 */
#include "effecteditors/EQCurveInternalEffect.h"
#include "effecteditors/EffectEditorFactories.h"
#include "effects/framework/InternalEffectRegistry.h"

#include "effects/editors/PresetFolders.h"
#include "support/TemporaryHome.h"
#include "widgets/PresetBar.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (EQCurveEditor, WidensWithItsExtraWidthAndReportsOnlyEdits)
{
    EQCurveInternalEffect panel;
    int reports = 0;
    panel.onStateChanged = [&reports] (const juce::var&) { ++reports; };
    EXPECT_EQ (panel.getWidth(), 589);
    EXPECT_EQ (panel.getHeight(), 300);
    auto wide = EQCurveState::makeInitial();
    wide.vizExtraWidth = 600;
    panel.setState (wide.toVar());
    // The extra width is added to the base width: 589 + 600 = 1189. Loading it is not reported.
    EXPECT_EQ (panel.getWidth(), 1189);
    EXPECT_EQ (reports, 0);

    // The initial state has three bands, so the new one is the fourth, at index 3, and becomes the
    // selected band. Adding and selecting together make one report.
    panel.getAddButton().onClick();
    EXPECT_EQ (panel.getCurveState().numBands, 4);
    EXPECT_EQ (panel.getGraph().getSelectedBand(), 3);
    EXPECT_EQ (reports, 1);
}

TEST (EQCurveEditor, ResetRestoresTheInitialStateWithoutAFlatPreset)
{
    VirodadTest::TemporaryHome home;
    EQCurveInternalEffect panel;
    // The user deleted the factory "Flat" preset after it was installed.
    ASSERT_TRUE (getInternalEffectPresetFolder ("eqcurve").getChildFile ("Factory").getChildFile ("Flat.json").deleteFile());
    panel.getPresetBar()->loadSelectedPreset();
    juce::var last;
    panel.onStateChanged = [&last] (const juce::var& s) { last = s; };
    auto edited = EQCurveState::makeInitial();
    edited.numBands = 5;
    edited.bands[0].gain = 9.0f;
    edited.vizExtraWidth = 200;
    panel.setState (edited.toVar());
    // With no preset file to load, the reset falls back to the built-in initial state. That
    // includes the width, which returns to 589; a reset through the preset would keep it.
    panel.resetToDefaults();
    // Compared as JSON text, because two juce::var objects are equal only when they hold the same
    // object, not when their contents match.
    EXPECT_EQ (juce::JSON::toString (panel.getState()), juce::JSON::toString (EQCurveState::makeInitial().toVar()));
    EXPECT_EQ (juce::JSON::toString (last), juce::JSON::toString (EQCurveState::makeInitial().toVar()));
    EXPECT_EQ (panel.getWidth(), 589);
}

TEST (EQCurveEditor, TheRackMakesItFromTheFactory)
{
    // The registry has to be filled before the lookup, or findByTypeId has no entry to return.
    registerBuiltInEffectEditors();
    const auto* entry = InternalEffectRegistry::instance().findByTypeId ("eqcurve");
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE ((bool) entry->editorFactory);
    auto editor = entry->editorFactory();
    EXPECT_EQ (editor->getEffectTypeId(), "eqcurve");
}

TEST (EQCurveEditor, StartsOnTheFlatPresetAndResetLoadsIt)
{
    VirodadTest::TemporaryHome home;
    EQCurveInternalEffect panel;
    ASSERT_NE (panel.getPresetBar(), nullptr);
    EXPECT_EQ (panel.getPresetBar()->getSelectedPresetName(), "Flat");
    EXPECT_EQ (panel.getCurveState().presetName, "Flat");
    EXPECT_EQ (panel.getCurveState().numBands, 3);

    juce::var last;
    panel.onStateChanged = [&last] (const juce::var& s) { last = s; };
    // Starts from the panel's own state and changes the band count, a gain, the preset name and
    // the width. The reset must undo the first three and leave the fourth.
    auto edited = EQCurveState::fromVar (panel.getState());
    edited.numBands = 6;
    edited.bands[1].gain = -7.0f;
    edited.presetName = {};
    edited.vizExtraWidth = 120;
    panel.setState (edited.toVar());
    panel.resetToDefaults();
    EXPECT_EQ (panel.getCurveState().presetName, "Flat");
    EXPECT_EQ (panel.getCurveState().numBands, 3);
    EXPECT_EQ (panel.getCurveState().bands[1].gain, 0.0f);
    EXPECT_EQ (panel.getCurveState().vizExtraWidth, 120) << "a preset keeps the graph's width";
    // The reset is reported, and the report equals the state the panel holds afterwards.
    EXPECT_EQ (juce::JSON::toString (last), juce::JSON::toString (panel.getState()));
}

TEST (EQCurveEditor, TheGripWidensTheGraphAndDoubleClickResets)
{
    VirodadTest::TemporaryHome home;
    EQCurveInternalEffect panel;
    int reports = 0, layouts = 0;
    panel.onStateChanged = [&reports] (const juce::var&) { ++reports; };
    panel.onLayoutChanged = [&layouts] { ++layouts; };
    auto& grip = panel.getResizeHandle();
    EXPECT_EQ (grip.getTooltip(), "Drag to widen the EQ graph (double-click to reset)");
    // The grip is pressed first, as in a real drag, and its drag callback is then called directly
    // with a distance in pixels.
    grip.mouseDown (VirodadTest::mouseEventOn (grip, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier));
    // 1000 is cut to the limit of 600, giving 589 + 600 = 1189. The next drag to 1200 is cut to
    // the same 600, so nothing changes and no report goes out.
    grip.onDrag (1000);
    EXPECT_EQ (panel.getWidth(), 1189);
    EXPECT_EQ (panel.getCurveState().vizExtraWidth, 600);
    EXPECT_EQ (reports, 1);
    EXPECT_EQ (layouts, 1);
    grip.onDrag (1200);
    EXPECT_EQ (reports, 1) << "a limited width that does not change is not reported";
    grip.mouseDoubleClick (VirodadTest::mouseEventOn (grip, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (panel.getWidth(), 589);
    EXPECT_EQ (reports, 2);
    // The width is already at its base, so a second reset changes nothing and the count stays at
    // 2.
    grip.mouseDoubleClick (VirodadTest::mouseEventOn (grip, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (reports, 2);
}

TEST (EQCurveEditor, WindowButtonAndGripFollowTheHostAndTheLayoutFlag)
{
    VirodadTest::TemporaryHome home;
    EQCurveInternalEffect panel;
    panel.setBounds (0, 0, 589, 300);
    EXPECT_FALSE (panel.getOpenInWindowButton().isVisible()) << "no window handler";
    int opened = 0;
    panel.onToggleEditorRequested = [&opened] { ++opened; };
    // Setting the handler alone does not update the button. This refresh makes it visible, and
    // resized() then lays the strip out again to give it room.
    panel.refreshControlStates();
    panel.resized();
    auto& button = panel.getOpenInWindowButton();
    EXPECT_TRUE (button.isVisible());
    EXPECT_EQ (button.getWidth(), 18);
    EXPECT_LE (panel.getPresetBar()->getRight(), button.getX()) << "the bar stops left of the button";
    button.triggerClick();
    // triggerClick posts its click as a message, so the loop has to run before the count can
    // change.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (opened, 1);
    EXPECT_TRUE (panel.getResizeHandle().isVisible());
    // The flag hides the window button and the grip even though a handler is set, and the preset
    // bar takes over the freed space up to the graph's width.
    panel.setLayoutFlag (true);
    EXPECT_FALSE (button.isVisible());
    EXPECT_FALSE (panel.getResizeHandle().isVisible());
    EXPECT_TRUE (panel.getGraph().isVisible());
    EXPECT_EQ (panel.getPresetBar()->getWidth(), panel.getGraph().getWidth()) << "the bar takes the whole strip";
}

// Nine bands of eight parameters make the 72. One case for each parameter, spread over different
// bands, checks the three names a control carries.
TEST (EQCurveEditor, SeventyTwoMappedBandControls)
{
    VirodadTest::TemporaryHome home;
    EQCurveInternalEffect panel;
    struct Case
    {
        int band, param;
        const char *controllerId, *shortName, *displayName;
    };
    // The controller id counts bands from 0 and the other two names from 1: band 3 gives
    // "band3/gain" but "band4Gain". Parameter 3 is also spelt differently, "dynSens" in the id and
    // "DynThreshold" in the short name. Saved mappings may depend on such ids, so treat them as
    // fixed.
    for (const auto& c : std::initializer_list<Case>{{0, 0, "eqcurve/band0/freq", "band1Freq", "Band 1 Freq"},
                                                     {3, 1, "eqcurve/band3/gain", "band4Gain", "Band 4 Gain"},
                                                     {8, 2, "eqcurve/band8/q", "band9Q", "Band 9 Q"},
                                                     {1, 3, "eqcurve/band1/dynSens", "band2DynThreshold", "Band 2 Threshold"},
                                                     {2, 4, "eqcurve/band2/dynRange", "band3DynRange", "Band 3 Range"},
                                                     {4, 5, "eqcurve/band4/dynRatio", "band5DynRatio", "Band 5 Ratio"},
                                                     {5, 6, "eqcurve/band5/dynAttack", "band6DynAttack", "Band 6 Attack"},
                                                     {6, 7, "eqcurve/band6/dynRelease", "band7DynRelease", "Band 7 Release"}})
    {
        auto& control = panel.bandControl (c.band, c.param);
        EXPECT_EQ (control.getControllerTargetId(), c.controllerId);
        EXPECT_EQ (control.getModulationId(), c.shortName);
        EXPECT_EQ (control.getMappingDisplayName(), c.displayName);
        // All the cases share the graph as their component, since a band has no widget of its own
        // there.
        EXPECT_EQ (control.getComponent(), &panel.getGraph());
    }

    int reports = 0;
    panel.onStateChanged = [&reports] (const juce::var&) { ++reports; };
    // Relative percent moves the frequency linearly: 199.8 Hz a percent.
    auto& freq = panel.bandControl (1, 0);
    freq.applyRelativeChange (1.0, true);
    EXPECT_NEAR (panel.getCurveState().bands[1].freq, 1199.8f, 0.01f);
    EXPECT_EQ (reports, 1);
    // With true the second argument counts, as a position from 0 to 1 on a logarithmic scale: 20 *
    // 1000^0.5 is about 632.5 Hz.
    freq.setValueFromMapping (0.0, 0.5, true);
    EXPECT_NEAR (panel.getCurveState().bands[1].freq, 20.0f * std::sqrt (1000.0f), 0.01f);
    // With false the first argument counts, as a plain value in hertz, here cut to the top of the
    // range.
    freq.setValueFromMapping (50000.0, 0.0, false);
    EXPECT_EQ (panel.getCurveState().bands[1].freq, 20000.0f);
    panel.bandControl (1, 5).applyRelativeChange (100.0, false);
    EXPECT_EQ (panel.getCurveState().bands[1].dynRatio, 20.0f) << "limited to its range";
    // Four calls, four changes, four reports.
    EXPECT_EQ (reports, 4);
}

TEST (EQCurveEditor, ModulationMovesTheGraphButNotTheState)
{
    VirodadTest::TemporaryHome home;
    EQCurveInternalEffect panel;
    int reports = 0;
    panel.onStateChanged = [&reports] (const juce::var&) { ++reports; };
    auto& gain = panel.bandControl (1, 1);
    // The graph's display state moves to 0 + 0.25 * 48 = 12 dB, while its working state and the
    // panel's state must stay at 0. Otherwise modulation would be saved as if the user had edited
    // the band.
    gain.setModulationOffset (0.25f); // a quarter of 48 dB
    EXPECT_TRUE (gain.isModulationActive());
    EXPECT_NEAR (panel.getGraph().getDisplayState().bands[1].gain, 12.0f, 1.0e-4f);
    EXPECT_EQ (panel.getGraph().getWorkingState().bands[1].gain, 0.0f);
    EXPECT_EQ (panel.getCurveState().bands[1].gain, 0.0f);
    EXPECT_EQ (panel.getBandRow().getBand().gain, panel.getCurveState().bands[0].gain);
    // An offset this small, about 0.0024 dB, counts as none: modulation ends and the display
    // returns to exactly the stored gain.
    gain.setModulationOffset (0.00005f);
    EXPECT_FALSE (gain.isModulationActive());
    EXPECT_EQ (panel.getGraph().getDisplayState().bands[1].gain, 0.0f);
    EXPECT_EQ (reports, 0);
}

TEST (EQCurveEditor, TheRowPointsAtTheSelectedBandsControls)
{
    VirodadTest::TemporaryHome home;
    EQCurveInternalEffect panel;
    // Selecting a band must repoint all the row's controls, so that mapping a knob in the row
    // addresses the band it currently shows.
    panel.getGraph().selectBand (2);
    for (int p = 0; p < EQCurveInternalEffect::parameterCount; ++p)
        EXPECT_EQ (panel.getBandRow().getMappedControl (p), &panel.bandControl (2, p));
    panel.getGraph().selectBand (0);
    EXPECT_EQ (panel.getBandRow().getMappedControl (7), &panel.bandControl (0, 7));
    // Parameters run from 0 to 7, and an index past them gives null instead of a control.
    EXPECT_EQ (panel.getBandRow().getMappedControl (8), nullptr);
}

TEST (EQCurveEditor, SidechainActiveReachesTheRowOnce)
{
    VirodadTest::TemporaryHome home;
    EQCurveInternalEffect panel;
    auto s = EQCurveState::fromVar (panel.getState());
    // The tooltip checked below belongs to external detection, so the band needs a type with
    // dynamics and both flags switched on.
    s.bands[0].type = eqPeak;
    s.bands[0].dynOn = s.bands[0].dynExt = true;
    panel.setState (s.toVar());
    panel.getGraph().selectBand (0);
    EXPECT_TRUE (panel.getBandRow().extButton.getTooltip().startsWith ("No sidechain source picked"));
    // The flag reaches the row directly: its tooltip changes without another setState or a new
    // selection.
    panel.setSidechainActive (true);
    EXPECT_TRUE (panel.isSidechainActive());
    EXPECT_TRUE (panel.getBandRow().extButton.getTooltip().startsWith ("Detect from sidechain input"));
}

// A panel with its own modulator strip lays its graph and band row out to the right of it.
TEST (EQCurveEditor, TheContentStartsRightOfThePanelsModulatorStrip)
{
    VirodadTest::TemporaryHome home;
    struct Strip : ModulatorStripContract
    {
        int getModulatorAreaWidth (int) const override { return 100; }
    } strip;
    EQCurveInternalEffect plain, withStrip;
    withStrip.modulatorPanel = &strip;
    // The strip is attached before this point, because it is the resize that lays the content out.
    for (auto* panel : {&plain, &withStrip})
        panel->setSize (700, 300);
    EXPECT_EQ (withStrip.getGraph().getX(), plain.getGraph().getX() + 100);
    EXPECT_EQ (withStrip.getBandRow().getX(), plain.getBandRow().getX() + 100);
    // The right edge does not move, so the strip's 100 px come out of the graph's width.
    EXPECT_EQ (withStrip.getGraph().getRight(), plain.getGraph().getRight());
}
