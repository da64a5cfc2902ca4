/*
 * Exercises the multiband panel, its graph and its band strip with synthetic mouse events, typed
 * texts, menu results and controller values. An edit changes the panel's state, which is published
 * through onStateChanged and read back by the fixture; setState changes the panel without
 * publishing. The graph draws displayState, the stored bands plus modulation, while the strip
 * shows the selected band. Further tests count how often the graph rebuilds its cached pictures,
 * compare painted images and check pixel positions. Band indexes start at 0, whereas parameter ids
 * such as band1Threshold start at 1.
 */
#include "effecteditors/EQBandValueInputPopup.h"
#include "effecteditors/EQGraphDrawing.h"
#include "effecteditors/MultibandInternalEffect.h"
#include "effects/processors/MultibandEffectProcessor.h"

#include "Screenshots.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlHelpers.h"
#include "widgets/PresetBar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A click on a toggling button: the toggle flips, then onClick runs.
void clickToggle (juce::Button& b) { b.setToggleState (!b.getToggleState(), juce::sendNotificationSync); }

// 2^(1/3) is about 1.26, the smallest ratio allowed between a band's high and low edge: a band
// that starts at 100 Hz ends no lower than 125.99 Hz.
const float third = std::pow (2.0f, 1.0f / 3.0f);

// Holds one panel of 616 x 320 and records what it publishes. state() decodes the last published
// value, not the panel's current one: after a setState it still gives the result of the previous
// edit, so read it after an edit, or use panel.getState().
class MultibandEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows();
        // The palette is shared by the whole process and one test below changes its accent, so the
        // default colours are put back before a test paints or compares them.
        ThemePalette::resetToDefaultsForTesting();
        panel.setBounds (0, 0, 616, 320);
        panel.onStateChanged = [this] (const juce::var& v) {
            ++published;
            last = v;
        };
    }
    MultibandVisualizer& graph() { return panel.graph; }
    // The click lands at half the plot's height, at the x the graph itself gives for the
    // frequency. Going from hertz to pixels and back can cost a little precision, which the
    // tolerances of 1 to 3 Hz in the expectations allow for.
    void doubleClickAt (double hz)
    {
        auto& g = graph();
        g.mouseDoubleClick (VirodadTest::mouseEventOn (g, {g.xOf (hz), g.getPlot().getCentreY()}, juce::ModifierKeys::leftButtonModifier, 2));
    }
    MultibandState state() const { return MultibandState::fromVar (last); }
    MultibandInternalEffect panel;
    int published = 0;
    juce::var last;
};

TEST_F (MultibandEditor, DoubleClickAddsAnOctaveAroundTheClickAndSelectsIt)
{
    // An octave centred on the click is centred by ratio, not by difference: 1000 / sqrt(2) =
    // 707.1 Hz up to 1000 x sqrt(2) = 1414.2 Hz.
    doubleClickAt (1000.0);
    ASSERT_EQ (published, 1);
    auto s = state();
    ASSERT_EQ (s.numBands, 1);
    EXPECT_NEAR (s.bands[0].low, 707.1f, 2.0f);
    EXPECT_NEAR (s.bands[0].high, 1414.2f, 3.0f);
    EXPECT_EQ (graph().getSelectedBand(), 0);
    doubleClickAt (1000.0); // inside the band: nothing
    EXPECT_EQ (published, 1);
    // A gap under a third of an octave takes nothing; one just over it is filled.
    panel.setState (juce::JSON::parse (R"({"numBands": 2, "bands": [{"low": 100, "high": 1000}, {"low": 1200, "high": 4000}]})"));
    // 1200 / 1000 is 1.2, below the 1.26 a band needs, so the click is ignored and nothing is
    // published.
    doubleClickAt (1100.0);
    EXPECT_EQ (published, 1);
    panel.setState (juce::JSON::parse (R"({"numBands": 2, "bands": [{"low": 100, "high": 1000}, {"low": 1270, "high": 4000}]})"));
    // 1270 / 1000 is 1.27, just wide enough. An octave around 1130 Hz would run from 799 to 1598
    // Hz, so it is cut to the gap. The new band gets index 2 although it lies between the other
    // two: the order of the array is not the order of frequency.
    doubleClickAt (1130.0);
    ASSERT_EQ (published, 2);
    s = state();
    ASSERT_EQ (s.numBands, 3) << juce::JSON::toString (last, true);
    EXPECT_NEAR (s.bands[2].low, 1000.0f, 1.0f);
    EXPECT_NEAR (s.bands[2].high, 1270.0f, 1.0f);
    EXPECT_EQ (graph().getSelectedBand(), 2);
}

TEST_F (MultibandEditor, DraggingASharedEdgeMovesTheNeighbourAndKeepsBothAThirdWide)
{
    panel.setState (juce::JSON::parse (R"({"numBands": 2, "bands": [{"low": 200, "high": 1000}, {"low": 1000, "high": 2000}]})"));
    auto& g = graph();
    const juce::Point<float> edge (g.xOf (1000.0), g.getPlot().getCentreY());
    g.mouseDown (VirodadTest::mouseEventOn (g, edge, juce::ModifierKeys::leftButtonModifier));
    // Both targets lie beyond what the outer edges permit. Going up, the shared edge has to stay
    // at or below 2000 / 1.26 = 1587 Hz for band 1's sake; going down, at or above 200 x 1.26 =
    // 252 Hz for band 0's. Both drags are given from the same press point, and the factor 0.999
    // absorbs float rounding.
    for (double target : {1900.0, 150.0})
    {
        g.mouseDrag (VirodadTest::dragEventOn (g, edge, {g.xOf (target), edge.y}, juce::ModifierKeys::leftButtonModifier));
        const auto s = state();
        EXPECT_FLOAT_EQ (s.bands[0].high, s.bands[1].low) << target;
        EXPECT_GE (s.bands[0].high / s.bands[0].low, third * 0.999f) << target;
        EXPECT_GE (s.bands[1].high / s.bands[1].low, third * 0.999f) << target;
    }
    g.mouseUp (VirodadTest::mouseEventOn (g, edge));
}

TEST_F (MultibandEditor, FullHeightBodyDragRaisesTheThresholdToZero)
{
    panel.setState (juce::JSON::parse (R"({"numBands": 1, "bands": [{"low": 200, "high": 2000, "threshold": -20}]})"));
    auto& g = graph();
    const auto plot = g.getPlot();
    // The press lies 2 px above the plot's bottom so that a drag by the full height has room.
    // Since x doesn't change during the drag, the band's edges stay put and the vertical movement
    // alone sets the threshold, which stops at 0, the top of its range.
    const juce::Point<float> body (g.xOf (600.0), plot.getBottom() - 2.0f);
    g.mouseDown (VirodadTest::mouseEventOn (g, body, juce::ModifierKeys::leftButtonModifier));
    g.mouseDrag (VirodadTest::dragEventOn (g, body, {body.x, body.y - plot.getHeight()}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FLOAT_EQ (state().bands[0].threshold, 0.0f);
    EXPECT_NEAR (state().bands[0].low, 200.0f, 0.5f);
    g.mouseUp (VirodadTest::mouseEventOn (g, body));
    // The wheel at ratio 20 stays there and reports nothing.
    panel.setState (juce::JSON::parse (R"({"numBands": 1, "bands": [{"low": 200, "high": 2000, "ratio": 20}]})"));
    const int before = published;
    // The empty braces zero the remaining fields, such as isReversed and isSmooth, which would
    // otherwise hold indeterminate values.
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 1.0f;
    g.mouseWheelMove (VirodadTest::mouseEventOn (g, body), wheel);
    EXPECT_EQ (published, before);
}

TEST_F (MultibandEditor, EdgeTextsInKilohertz)
{
    for (const char* text : {"2k", "2K", "2kHz", "2 khz"})
        EXPECT_FLOAT_EQ (MultibandInternalEffect::parseEdgeText (text), 2000.0f) << text;
    EXPECT_FLOAT_EQ (MultibandInternalEffect::parseEdgeText ("500"), 500.0f);
    panel.setState (juce::JSON::parse (R"({"numBands": 1, "bands": [{"low": 200, "high": 1000}]})"));
    // The field splits a value into number and unit: 2000 Hz shows as "2" beside a "kHz" label.
    panel.bandStrip.highEdge.setText ("2 khz", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (state().bands[0].high, 2000.0f);
    EXPECT_EQ (panel.bandStrip.highEdge.getText(), "2");
    EXPECT_EQ (panel.bandStrip.highUnit.getText(), "kHz");
    // A typed number without a suffix is in hertz whatever the unit label shows at that moment:
    // 500 entered beside "kHz" gives 500 Hz, and the label changes to match.
    panel.bandStrip.highEdge.setText ("500", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (state().bands[0].high, 500.0f);
    EXPECT_EQ (panel.bandStrip.highUnit.getText(), "Hz");
}

TEST_F (MultibandEditor, TheAddButtonTakesTheLargestGap)
{
    // triggerClick posts the click as a message instead of running it, so the dispatch loop has to
    // turn before anything is published.
    panel.addBandButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    ASSERT_EQ (published, 1);
    auto s = state();
    ASSERT_EQ (s.numBands, 1);
    EXPECT_NEAR (s.bands[0].low, 447.2f, 0.5f); // one octave around sqrt(20 x 20000)
    EXPECT_NEAR (s.bands[0].high, 894.4f, 0.5f);
    // Six bands fill the available slots. The button is disabled for that reason even though the
    // range from 1280 Hz to 20 kHz is still free.
    panel.setState (juce::JSON::parse (R"({"numBands": 6, "bands": [{"low": 20, "high": 40}, {"low": 40, "high": 80},
        {"low": 80, "high": 160}, {"low": 160, "high": 320}, {"low": 320, "high": 640}, {"low": 640, "high": 1280}]})"));
    EXPECT_FALSE (panel.addBandButton.isEnabled());
    EXPECT_EQ (panel.addBandButton.getTooltip(), "All bands are in use");
    float lo = 0.0f, hi = 0.0f;
    MultibandState tight;
    tight.numBands = 2;
    // These bands reach both ends of the 20 Hz to 20 kHz range and leave 10000 to 11000 Hz free, a
    // ratio of 1.1. That is less than a third of an octave, so no usable gap is reported.
    tight.bands[0].low = 20.0f, tight.bands[0].high = 10000.0f;
    tight.bands[1].low = 11000.0f, tight.bands[1].high = 20000.0f;
    EXPECT_FALSE (MultibandInternalEffect::findLargestFreeGap (tight, lo, hi));
}

TEST_F (MultibandEditor, ListenAltSoloAndExt)
{
    MultibandEffectProcessor processor;
    // The processor is local to the test and dies before the fixture's panel, so it has to be
    // unbound again at the end; otherwise the panel would keep a pointer to a destroyed object.
    panel.setBoundProcessor (&processor);
    panel.setState (juce::JSON::parse (R"({"numBands": 2, "bands": [{"low": 100, "high": 500}, {"low": 500, "high": 5000}]})"));
    graph().selectBand (1);
    // Listening belongs to the button, not to one band: while it is on, selecting another band
    // moves the processor's listen band along. A listen band of -1 means that none is soloed.
    panel.bandStrip.listenButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (processor.getListenBand(), 1);
    graph().selectBand (0);
    EXPECT_EQ (processor.getListenBand(), 0);
    panel.bandStrip.listenButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (processor.getListenBand(), -1);
    // Alt on a band solos it until the release.
    auto& g = graph();
    const juce::Point<float> body (g.xOf (1500.0), g.getPlot().getCentreY());
    // 1500 Hz lies in band 1 while band 0 is selected. The press also selects the band it hits,
    // which is why the EXT click further down changes bands[1].
    g.mouseDown (VirodadTest::mouseEventOn (g, body, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_EQ (processor.getListenBand(), 1);
    g.mouseUp (VirodadTest::mouseEventOn (g, body));
    EXPECT_EQ (processor.getListenBand(), -1);
    // EXT: a click keys the band from the sidechain, a right-click asks for the source.
    juce::Rectangle<int> asked;
    // An area of zero width would count as empty in the check below, so it is widened to at least
    // one pixel.
    panel.onSidechainSourceMenu = [&asked] (juce::Rectangle<int> area) { asked = area.withWidth (juce::jmax (1, area.getWidth())); };
    clickToggle (panel.bandStrip.extButton);
    EXPECT_TRUE (state().bands[1].ext);
    panel.bandStrip.extButton.onRightClick();
    EXPECT_FALSE (asked.isEmpty());
    panel.setBoundProcessor (nullptr);
}

TEST_F (MultibandEditor, BandMenuResultsAndTypedValues)
{
    panel.setState (juce::JSON::parse (R"({"numBands": 2, "bands": [{"low": 100, "high": 500, "ratio": 3}, {"low": 500, "high": 5000}]})"));
    auto& g = graph();
    // The first argument is the band, the second the menu item's id: 20 switches the band on or
    // off, 21 switches its external key and 23 resets it.
    g.handleBandMenuResult (0, 20);
    EXPECT_FALSE (state().bands[0].enabled);
    g.handleBandMenuResult (0, 21);
    EXPECT_TRUE (state().bands[0].ext);
    // The reset brings back what the earlier steps changed apart from the key: the band is enabled
    // again and its ratio goes from 3 to the default 2, while the high edge stays at 500 Hz.
    g.handleBandMenuResult (0, 23);
    EXPECT_TRUE (state().bands[0].enabled);
    EXPECT_TRUE (state().bands[0].ext); // a reset keeps the edges and the key
    EXPECT_FLOAT_EQ (state().bands[0].ratio, 2.0f);
    EXPECT_FLOAT_EQ (state().bands[0].high, 500.0f);
    // A typed high edge stops at the neighbour; a typed low edge a third of an octave below the high one.
    g.applyTypedValue (0, (int) MultibandParam::high, 3000.0f);
    EXPECT_FLOAT_EQ (state().bands[0].high, 500.0f);
    // 480 Hz would leave a ratio of 500 / 480 = 1.04, so the low edge stops at 500 / 1.26 = 396.85
    // Hz.
    g.applyTypedValue (0, (int) MultibandParam::low, 480.0f);
    EXPECT_NEAR (state().bands[0].low, 500.0f / std::pow (2.0f, 1.0f / 3.0f), 0.01f);
    // Values outside a parameter's range are limited, not refused: -90 becomes -60, the bottom of
    // the threshold range.
    g.applyTypedValue (1, (int) MultibandParam::threshold, -90.0f);
    EXPECT_FLOAT_EQ (state().bands[1].threshold, -60.0f);
    g.selectBand (0);
    // Removing band 0 moves band 1 down into its slot, so bands[0] now starts at 500 Hz. The
    // selection stays at index 0 and thereby refers to the band that moved in.
    panel.bandStrip.removeButton.onClick(); // the strip's remove button removes the selected band
    EXPECT_EQ (state().numBands, 1);
    EXPECT_FLOAT_EQ (state().bands[0].low, 500.0f);
    EXPECT_EQ (g.getSelectedBand(), 0);
    EXPECT_EQ (MultibandVisualizer::paramTitle (9), "Stereo Link");
}

TEST_F (MultibandEditor, TheValuePopUpSetsTheBandsValue)
{
    panel.setState (juce::JSON::parse (R"({"numBands": 1, "bands": [{"low": 100, "high": 500}]})"));
    // The panel is put on the desktop and shown first, so that the pop-up opens from a component
    // that is on screen.
    panel.addToDesktop (0);
    panel.setVisible (true);
    graph().handleBandMenuResult (0, 3); // "Set Threshold..."
    EQBandValueInputPopup* popup = nullptr;
    // The pop-up appears some time after the menu result. The loop therefore turns the message
    // queue up to 50 times for 10 ms, about half a second, and stops as soon as the box is found.
    for (int attempt = 0; attempt < 50 && popup == nullptr; ++attempt)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        // The editor sits as a child inside a CallOutBox, which is a desktop component of its own.
        // The break leaves just the innermost loop; the popup == nullptr conditions end the two
        // outer ones.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && popup == nullptr; ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                for (auto* child : box->getChildren())
                    if ((popup = dynamic_cast<EQBandValueInputPopup*> (child)) != nullptr)
                        break;
    }
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getName(), "Threshold");
    popup->getEditor().setText ("-33.5");
    popup->getEditor().onReturnKey();
    EXPECT_FLOAT_EQ (state().bands[0].threshold, -33.5f);
    // Messages posted by the return key are delivered while the panel is still on the desktop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    panel.removeFromDesktop();
}

TEST_F (MultibandEditor, ExtraWidthStopsAtSixHundred)
{
    panel.resizeHandle.mouseDown (VirodadTest::mouseEventOn (panel.resizeHandle, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier));
    // A drag of 900 px is cut to 600, so the panel grows from 616 to 1216 px. The state stores the
    // extra width, not the total.
    panel.resizeHandle.onDrag (900);
    EXPECT_EQ (panel.getWidth(), 1216);
    EXPECT_EQ ((int) last["vizExtraWidth"], 600);
}

TEST_F (MultibandEditor, KnobsFollowTheSelectedBandAndCarryItsIds)
{
    panel.setState (juce::JSON::parse (R"({"numBands": 2, "bands": [{"low": 100, "high": 500, "threshold": -10}, {"low": 500, "high": 5000, "threshold": -30}]})"));
    // The strip has one knob per parameter, not one per band. This reference therefore stays valid
    // across selections, while the knob's value and parameterId change to those of the band now
    // shown.
    auto& threshold = panel.bandStrip.knob (MultibandParam::threshold);
    EXPECT_DOUBLE_EQ (threshold.getValue(), -10.0);
    EXPECT_EQ (threshold.parameterId, "band1Threshold");
    graph().selectBand (1);
    EXPECT_DOUBLE_EQ (threshold.getValue(), -30.0);
    EXPECT_EQ (threshold.parameterId, "band2Threshold");
    // An edit goes to the band selected at that moment; band 0 has to keep its -10.
    threshold.setValue (-40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (state().bands[1].threshold, -40.0f);
    EXPECT_FLOAT_EQ (state().bands[0].threshold, -10.0f);
}

TEST_F (MultibandEditor, AMappedCcMovesItsBandWhicheverBandIsShown)
{
    panel.setState (juce::JSON::parse (R"({"numBands": 2, "bands": [{"low": 100, "high": 500, "threshold": -10}, {"low": 500, "high": 5000, "threshold": -30}]})"));
    graph().selectBand (1);
    // bandControl gives the control of a fixed band, whichever one the strip shows. Its mapping id
    // counts bands from 0 and the other names count from 1; because links are stored under the
    // mapping id, a change to that text would leave stored links unmatched.
    auto& control = panel.bandControl (0, (int) MultibandParam::threshold);
    EXPECT_EQ (control.getMappingId(), "multiband/band0/threshold") << "the key its links are stored under";
    EXPECT_EQ (control.getControllerTargetId(), "Band 1 Threshold") << "what menus show";
    EXPECT_EQ (control.getMappingDisplayName(), "band1Threshold");
    EXPECT_EQ (control.getModulationId(), "band1Threshold") << "the processor's modulation id";
    MappedControlHelpers::ControllerLinkUiState link;
    link.ccNumber = "21";
    link.outputMin = "0.0";
    link.outputMax = "1.0";
    control.applyLinksFromDialog ({link});
    // Value 127 on channel 1, controller 21, is the top of the link's 0 to 1 output range, and the
    // top of the threshold range is 0.
    ASSERT_TRUE (control.handleMidiCc (1, 21, 127));
    EXPECT_FLOAT_EQ (state().bands[0].threshold, 0.0f);
    EXPECT_FLOAT_EQ (state().bands[1].threshold, -30.0f);
    EXPECT_EQ (graph().getSelectedBand(), 1);
    // The strip still shows band 2's own value.
    EXPECT_DOUBLE_EQ (panel.bandStrip.knob (MultibandParam::threshold).getValue(), -30.0);
    // A band that does not exist takes nothing.
    const int before = published;
    // Controls can be asked for beyond numBands: index 4 is valid here although two bands exist.
    // Writing through such a control has to leave the state untouched and publish nothing.
    panel.bandControl (4, (int) MultibandParam::ratio).setValueFromMapping (5.0, 0.5, false);
    EXPECT_EQ (published, before);
    // A modulator moves the graph's band, not the stored one.
    panel.bandControl (1, (int) MultibandParam::threshold).setModulationOffset (0.25f);
    // The offset is a fraction of the parameter's range. The threshold spans 60, from -60 to 0, so
    // 0.25 adds 15 and -30 is drawn at -15, while getState() still holds -30. An offset of 0 takes
    // the drawn band back to the stored value.
    EXPECT_FLOAT_EQ (graph().displayState.bands[1].threshold, -15.0f);
    EXPECT_FLOAT_EQ (panel.getState()["bands"][1]["threshold"], -30.0f);
    panel.bandControl (1, (int) MultibandParam::threshold).setModulationOffset (0.0f);
    EXPECT_FLOAT_EQ (graph().displayState.bands[1].threshold, -30.0f);
    // Edges map logarithmically over 20 Hz .. 20 kHz.
    EXPECT_NEAR (panel.bandControl (0, (int) MultibandParam::low).toValue (0.5), 632.46, 0.1);
}

// A half-strength link moves a band half way from where it stands, so the
// control reports its own position rather than 0.
TEST_F (MultibandEditor, AHalfStrengthLinkMovesTheBandHalfWayFromItsValue)
{
    panel.setState (juce::JSON::parse (R"({"numBands": 1, "bands": [{"low": 100, "high": 5000, "threshold": -20}]})"));
    auto& control = panel.bandControl (0, (int) MultibandParam::threshold);
    // -20 lies 40 above the bottom of a range 60 wide, which gives 0.667.
    EXPECT_NEAR (control.getNormalisedValue(), 40.0 / 60.0, 1e-6);
    MappedControlHelpers::ControllerLinkUiState link;
    link.ccNumber = "22";
    link.outputMin = "0.0";
    link.outputMax = "1.0";
    link.strength = 0.5f;
    control.applyLinksFromDialog ({link});
    // The controller asks for 1.0, and half strength covers half the way there from 0.667, to
    // 0.833, which is -60 + 0.833 x 60 = -10. Were the control to report 0 as its position, the
    // result would be 0.5, or -30.
    ASSERT_TRUE (control.handleMidiCc (1, 22, 127));
    EXPECT_NEAR (state().bands[0].threshold, -10.0f, 0.01f);
}

TEST_F (MultibandEditor, GraphPicturesFollowWhatTheyDependOn)
{
    // Each cached picture and response is made again only when what it shows changed, and a
    // picture built up from the caches matches one painted afresh for the same state.
    const auto* json = R"({"numBands": 3, "bands": [{"low": 20, "high": 200, "threshold": -30, "ratio": 4},
        {"low": 200, "high": 2000, "threshold": -20}, {"low": 2000, "high": 20000, "threshold": -12, "ratio": 6}]})";
    panel.setState (juce::JSON::parse (json));
    float bins[96];
    for (int i = 0; i < 96; ++i)
        bins[i] = 0.7f - (float) i / 160.0f;
    panel.updateSpectrum (bins, true);
    auto& g = graph();
    // The first painting fills the caches. Without it the first comparison below would also count
    // the initial builds of the crossover picture and the backdrop.
    EditorTest::paintOf (g);
    struct Counts
    {
        int crossover, backdrop, responses;
    };
    auto counts = [&g] { return Counts{g.getCrossoverBuilds(), g.getBackdropBuilds(), g.getResponseBuilds()}; };
    // Compares the builds since a snapshot with the expected ones, in the order crossover,
    // backdrop, responses. The snapshot has to be taken before the change, because the painting
    // that follows is what rebuilds.
    auto expectBuilt = [&] (const char* what, Counts before, Counts added) {
        const auto now = counts();
        EXPECT_EQ (now.crossover - before.crossover, added.crossover) << what << ": crossover";
        EXPECT_EQ (now.backdrop - before.backdrop, added.backdrop) << what << ": backdrop";
        EXPECT_EQ (now.responses - before.responses, added.responses) << what << ": responses";
    };
    // The backdrop under the spectrum's whole gradient is made once for a backdrop and theme.
    const int filled = g.getFilledBuilds();
    auto before = counts();
    // The tests write displayState directly, past the panel, so nothing is published. A threshold
    // changes the response curves but neither the crossover picture nor the backdrop, hence {0, 0,
    // 1}.
    g.displayState.bands[1].threshold = -40.0f;
    g.invalidate();
    EditorTest::paintOf (g);
    expectBuilt ("threshold", before, {0, 0, 1});
    before = counts();
    // Selection is drawn over the cached pictures, so it rebuilds none of them.
    g.selectBand (2);
    EditorTest::paintOf (g);
    expectBuilt ("selection", before, {0, 0, 0});
    before = counts();
    // No invalidate() is called for this change or the next one: painting itself has to notice
    // that displayState differs from what the caches were made for.
    g.displayState.bands[1].enabled = false;
    EditorTest::paintOf (g);
    expectBuilt ("band off", before, {0, 0, 1});
    before = counts();
    g.displayState.bands[1].enabled = true;
    // Both sides of the shared edge move together so that the two bands still meet. A moved edge
    // alters the crossover picture as well as the responses, while the backdrop doesn't depend on
    // the bands.
    g.displayState.bands[1].high = g.displayState.bands[2].low = 3000.0f;
    EditorTest::paintOf (g);
    expectBuilt ("edge", before, {1, 0, 1});
    before = counts();
    EditorTest::paintOf (g);
    expectBuilt ("nothing", before, {0, 0, 0});
    EXPECT_EQ (g.getFilledBuilds(), filled) << "the bands' changes leave the spectrum's picture";
    // A new accent colours the spectrum's gradient again; a new size makes both pictures again.
    const auto& palette = ThemePalette::instance();
    // Setting the accent and resetting the palette are two theme changes, each followed by a
    // painting, so the filled picture is built twice: filled + 1, then filled + 2.
    ThemePalette::setAccentColours (juce::Colours::orange, palette.accent.secondary, palette.accent.tertiary);
    EditorTest::paintOf (g);
    EXPECT_EQ (g.getFilledBuilds(), filled + 1);
    ThemePalette::resetToDefaultsForTesting();
    EditorTest::paintOf (g);
    EXPECT_EQ (g.getFilledBuilds(), filled + 2);
    before = counts();
    // A size change makes everything cached out of date. The width is restored afterwards so that
    // the graph matches the fresh panel's, which is laid out from the same bounds.
    g.setSize (g.getWidth() - 10, g.getHeight());
    EditorTest::paintOf (g);
    expectBuilt ("size", before, {1, 1, 1});
    EXPECT_EQ (g.getFilledBuilds(), filled + 3);
    g.setSize (g.getWidth() + 10, g.getHeight());

    g.selectBand (0);
    EditorTest::paintOf (g);
    // The painting before this one has brought the caches up to date, so this picture is put
    // together from them. The fresh panel has no caches yet and gets the same displayState,
    // spectrum and selection; the two pictures have to agree to the last pixel.
    const auto shown = EditorTest::paintOf (g);
    MultibandInternalEffect fresh;
    fresh.setBounds (panel.getBounds());
    fresh.setState (g.displayState.toVar());
    fresh.updateSpectrum (bins, true);
    EXPECT_EQ (VirodadTest::differingPixels (shown, EditorTest::paintOf (fresh.graph)), 0);
}

// On a display of twice the pixels the reduction regions, the curves and the spectrum are drawn
// at that size in the same places: averaged down, the picture is the one drawn at scale 1 (the
// text, hinted for its size, aside).
TEST_F (MultibandEditor, GraphAtTwiceThePixelScaleDrawsTheSamePicture)
{
    // The look is destroyed at the end of the test, before the fixture's panel, so the panel has
    // to let go of it first; that is what setLookAndFeel (nullptr) at the end does.
    CustomLookAndFeel look;
    panel.setLookAndFeel (&look);
    panel.setState (juce::JSON::parse (R"({"numBands": 3, "bands": [{"low": 20, "high": 200, "threshold": -30, "ratio": 4},
        {"low": 200, "high": 2000, "threshold": -20, "makeup": 3}, {"low": 2000, "high": 20000, "threshold": -12, "ratio": 6}]})"));
    float bins[96];
    for (int i = 0; i < 96; ++i)
        bins[i] = 0.75f - (float) i / 150.0f + 0.05f * std::sin ((float) i * 0.7f);
    panel.updateSpectrum (bins, true);
    // One value per band slot, in the order of the bands. The last three slots have no band here
    // and get 0.
    const float reductions[6] = {4.0f, 1.0f, 7.5f, 0, 0, 0};
    graph().setBandMeters (reductions);
    const auto single = EditorTest::paintOf (graph());
    const int w = graph().getWidth(), h = graph().getHeight();
    juce::Image twice (juce::Image::ARGB, w * 2, h * 2, true);
    {
        juce::Graphics g (twice);
        // The component keeps its logical size and the transform alone doubles it, as a display
        // with two physical pixels per logical one would.
        g.addTransform (juce::AffineTransform::scale (2.0f));
        graph().paintEntireComponent (g, false);
    }
    EditorTest::saveShot (twice, "MultibandVisualizer_scale2");
    juce::Image averaged (juce::Image::ARGB, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int sum[4] = {};
            // Each averaged pixel is the mean of a 2 x 2 block, summed per channel: (3, 5), for
            // instance, comes from (6, 10), (7, 10), (6, 11) and (7, 11).
            for (const auto& [dx, dy] : {std::pair (0, 0), std::pair (1, 0), std::pair (0, 1), std::pair (1, 1)})
            {
                const auto c = twice.getPixelAt (2 * x + dx, 2 * y + dy);
                sum[0] += c.getRed(), sum[1] += c.getGreen(), sum[2] += c.getBlue(), sum[3] += c.getAlpha();
            }
            averaged.setPixelAt (x, y, juce::Colour ((juce::uint8) (sum[0] / 4), (juce::uint8) (sum[1] / 4), (juce::uint8) (sum[2] / 4),
                                                     (juce::uint8) (sum[3] / 4)));
        }
    // Below the badges' and read-outs' row and left of the grid labels' column.
    const auto plot = graph().getPlot().toNearestInt().withTrimmedTop (20).withTrimmedBottom (2).withTrimmedLeft (2).withTrimmedRight (2);
    const auto area = [&] (const juce::Image& image) { return image.getClippedImage (plot).createCopy(); };
    // Anti-aliased lines drawn at two scales don't average out to identical values, so up to a
    // fiftieth of the compared pixels, 2 %, may differ.
    EXPECT_LE (VirodadTest::differingPixels (area (averaged), area (single)), plot.getWidth() * plot.getHeight() / 50);
    panel.setLookAndFeel (nullptr);
}

TEST_F (MultibandEditor, GraphWithThreeBandsAndASpectrumGolden)
{
    CustomLookAndFeel look;
    panel.setLookAndFeel (&look);
    panel.setState (juce::JSON::parse (R"({"numBands": 3, "bands": [{"low": 20, "high": 200, "threshold": -30, "ratio": 4},
        {"low": 200, "high": 2000, "threshold": -20, "makeup": 3}, {"low": 2000, "high": 20000, "threshold": -12, "ratio": 6}]})"));
    float bins[96];
    for (int i = 0; i < 96; ++i)
        bins[i] = 0.75f - (float) i / 150.0f + 0.05f * std::sin ((float) i * 0.7f);
    panel.updateSpectrum (bins, true);
    const float reductions[6] = {4.0f, 1.0f, 7.5f, 0, 0, 0};
    graph().setBandMeters (reductions);
    const auto image = EditorTest::paintOf (graph());
    EditorTest::saveShot (panel, "MultibandInternalEffect_bands");
    // The golden picture covers the graph alone, painted with this look, spectrum and set of
    // reductions. A change to one of these inputs, or to how the graph draws them, means that the
    // stored picture has to be made again.
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/effecteditors/golden/MultibandVisualizer_threeBands.png")));
    const int builds = graph().getResponseBuilds();
    graph().setBandMeters (reductions);
    EditorTest::paintOf (graph());
    EXPECT_EQ (graph().getResponseBuilds(), builds); // meters alone rebuild nothing
    panel.setLookAndFeel (nullptr);
}

TEST_F (MultibandEditor, APresetKeepsTheGraphWidth)
{
    panel.setExtraWidth (200);
    ASSERT_NE (panel.getPresetBar(), nullptr);
    // Widening the panel may already have published, so the count starts again here to isolate the
    // preset's own report.
    published = 0;
    // Unlike setState, loading a preset publishes, and exactly once. The preset's bands are taken
    // but its vizExtraWidth of 0 is not: the width stays at 616 + 200 = 816 px.
    panel.getPresetBar()->onLoadState (juce::JSON::parse (R"({"numBands": 1, "vizExtraWidth": 0, "bands": [{"low": 100, "high": 400}]})"));
    EXPECT_EQ (published, 1);
    EXPECT_EQ (state().numBands, 1);
    EXPECT_EQ (state().vizExtraWidth, 200);
    EXPECT_EQ (panel.getWidth(), 816);
}

TEST_F (MultibandEditor, OpenInWindowAndTheDetailViewsLayout)
{
    panel.resized();
    EXPECT_FALSE (panel.openInWindowButton.isVisible()) << "no window offered";
    int opened = 0;
    // Whether the button shows depends on this callback being set. Assigning it notifies nobody,
    // so refreshControlStates() and resized() have to follow before visibility and bounds are
    // right.
    panel.onToggleEditorRequested = [&opened] { ++opened; };
    panel.refreshControlStates();
    panel.resized();
    ASSERT_TRUE (panel.openInWindowButton.isVisible());
    EXPECT_EQ (panel.openInWindowButton.getBounds().getWidth(), 18);
    const auto bar = panel.getPresetBar()->getBounds();
    EXPECT_LE (bar.getRight(), panel.openInWindowButton.getX());
    EXPECT_EQ (bar.getY(), panel.openInWindowButton.getBounds().getCentreY() - 11);
    panel.openInWindowButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (opened, 1);
    EXPECT_TRUE (panel.resizeHandle.isVisible());

    // The flag takes effect at once, with no further resized() call. It overrides the callback:
    // the window button disappears although onToggleEditorRequested is still set, and comes back
    // when the flag is cleared.
    panel.setLayoutFlag (true); // hosted in the detail view
    EXPECT_FALSE (panel.openInWindowButton.isVisible());
    EXPECT_FALSE (panel.resizeHandle.isVisible());
    EXPECT_EQ (panel.getPresetBar()->getRight(), bar.getRight() + 22) << "the bar takes the whole row";
    panel.setLayoutFlag (false);
    EXPECT_TRUE (panel.openInWindowButton.isVisible());
}

TEST_F (MultibandEditor, ExtWithoutASourceWarnsAndOffersTheMenu)
{
    panel.setState (juce::JSON::parse (R"({"numBands": 1, "bands": [{"low": 100, "high": 1000}]})"));
    int menus = 0;
    panel.onSidechainSourceMenu = [&menus] (juce::Rectangle<int>) { ++menus; };
    const auto& p = ThemePalette::instance();
    // There is no active sidechain yet, but the band's key is off as well, so the button has its
    // ordinary colour. The warning needs both: the key on and no source.
    EXPECT_EQ (panel.bandStrip.extButton.onColour, p.accent.primary.darker (0.55f));
    clickToggle (panel.bandStrip.extButton);
    EXPECT_TRUE (state().bands[0].ext);
    EXPECT_EQ (menus, 1) << "switching a key on offers the source menu";
    EXPECT_EQ (panel.bandStrip.extButton.onColour, p.app.meters.warning);
    EXPECT_EQ (panel.bandStrip.extButton.getTooltip(),
               "No sidechain source picked - this band is keying off its own signal (right-click to choose)");
    // Providing a source clears the warning without touching the band; ext stays on, and colour
    // and tooltip change.
    panel.setSidechainActive (true);
    EXPECT_EQ (panel.bandStrip.extButton.onColour, p.accent.primary.darker (0.55f));
    EXPECT_EQ (panel.bandStrip.extButton.getTooltip(), "Detect from sidechain input (right-click: choose source)");
    clickToggle (panel.bandStrip.extButton);
    EXPECT_EQ (menus, 1) << "switching it off offers nothing";
    // A muted band dims its knobs and captions only.
    clickToggle (panel.bandStrip.muteButton);
    // A component keeps its alpha in eight bits, so 0.45 comes back as 115 / 255 = 0.451; an exact
    // comparison would fail.
    EXPECT_NEAR (panel.bandStrip.knob (MultibandParam::threshold).getAlpha(), 0.45f, 0.005f);
    EXPECT_NEAR (panel.bandStrip.knobCaption (MultibandParam::threshold).getAlpha(), 0.45f, 0.005f);
    EXPECT_FLOAT_EQ (panel.bandStrip.lowEdge.getAlpha(), 1.0f);
}

TEST_F (MultibandEditor, TheSpectrumRisesFastAndFallsSlowly)
{
    std::array<float, 96> bins{};
    bins.fill (0.4f);
    panel.updateSpectrum (bins.data(), true);
    EXPECT_TRUE (graph().spectrumHeld);
    EXPECT_FLOAT_EQ (graph().spectrum[10], 0.4f) << "the first frame is taken as it is";
    bins.fill (0.8f);
    panel.updateSpectrum (bins.data(), true);
    // A rise covers half the distance in one frame: from 0.4 towards 0.8 gives 0.6.
    EXPECT_FLOAT_EQ (graph().spectrum[10], 0.6f);
    bins.fill (0.2f);
    panel.updateSpectrum (bins.data(), true);
    // A fall covers a quarter of it: from 0.6 towards 0.2 gives 0.5.
    EXPECT_FLOAT_EQ (graph().spectrum[10], 0.5f);
    panel.updateSpectrum (bins.data(), false);
    EXPECT_FALSE (graph().spectrumHeld) << "no frame: nothing is drawn";
}

TEST_F (MultibandEditor, TheStripReadsTheSelectedBandsReductionFromTheProcessor)
{
    MultibandEffectProcessor processor;
    // The processor has to know its sample rate and block size before it is given audio. The same
    // state goes to the processor and to the panel, because binding them is not what hands the
    // bands over in this test.
    processor.prepareToPlay (48000.0, 256);
    const auto s = juce::JSON::parse (R"({"numBands": 1, "bands": [{"low": 100, "high": 1000, "threshold": -40, "ratio": 10}]})");
    processor.setState (s);
    panel.setState (s);
    panel.setBoundProcessor (&processor);
    juce::AudioBuffer<float> b (2, 256);
    // 100 blocks of 256 samples are 25600 samples, about 0.53 s at 48 kHz, which gives the
    // detector time to settle.
    for (int block = 0; block < 100; ++block)
    {
        // 0.0393 radians per sample is about 300 Hz, inside the band from 100 to 1000 Hz. An
        // amplitude of 0.8 is about -2 dB, far above the threshold of -40. Counting samples across
        // blocks keeps the sine free of jumps at the block borders.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                b.setSample (ch, i, 0.8f * std::sin ((float) (block * 256 + i) * 0.0393f));
        processor.applyPendingState();
        processor.processBlock (b);
    }
    std::array<float, 96> bins{};
    // The reduction read-out doesn't depend on a spectrum frame: with false passed here the strip
    // still shows what the processor reports.
    panel.updateSpectrum (bins.data(), false);
    EXPECT_GT (panel.getStripReductionDb(), 1.0f);
    EXPECT_TRUE (panel.bandStrip.getGainReductionText().startsWith ("-"));
    EXPECT_TRUE (panel.bandStrip.getGainReductionText().endsWith (" dB"));
    panel.setBoundProcessor (nullptr);
}

TEST_F (MultibandEditor, StripRightClicksWheelAndResetsReachTheShownBand)
{
    panel.setState (juce::JSON::parse (R"({"numBands": 2, "bands": [{"low": 100, "high": 500}, {"low": 500, "high": 5000, "threshold": -30}]})"));
    graph().selectBand (1);
    // The strip's knobs and edges hand their right-click to the shown band's control.
    EXPECT_TRUE (panel.bandStrip.knob (MultibandParam::threshold).onSecondaryClick);
    EXPECT_TRUE (panel.bandStrip.lowEdge.onRightClick);
    {
        panel.addToDesktop (0);
        auto& knob = panel.bandStrip.knob (MultibandParam::threshold);
        knob.mouseDown (VirodadTest::mouseEventOn (knob, {5.0f, 5.0f}, juce::ModifierKeys::rightButtonModifier));
        // dismissAllActiveMenus() returns true if a menu was open, so this one call both proves
        // that the right-click opened one and closes it before the panel leaves the desktop.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the band control's menu opened";
        panel.removeFromDesktop();
    }

    // "Reset" values: the table default, an edge kept a third of an octave from the other.
    struct Case
    {
        int param;
        float low, high, expected;
    };
    // The default is read from the parameter table, so the test follows if the table changes.
    const float def = MultibandParams::info ((int) MultibandParam::threshold).defaultValue;
    // The first two cases have room for the plain defaults. In the third the high edge at 60 Hz
    // limits the low one to 60 / 1.26 = 47.62 Hz; in the fourth the low edge at 8000 Hz lifts the
    // high one to 8000 x 1.26 = 10079 Hz.
    for (const auto& c : {Case{(int) MultibandParam::threshold, 500, 5000, def},
                          Case{(int) MultibandParam::low, 500, 5000, MultibandParams::info ((int) MultibandParam::low).defaultValue},
                          Case{(int) MultibandParam::low, 20, 60, 60.0f / third},
                          Case{(int) MultibandParam::high, 8000, 20000, 8000.0f * third}})
    {
        MultibandBandState b;
        b.low = c.low, b.high = c.high;
        EXPECT_NEAR (MultibandBandMappedControl::resetValue (c.param, b), c.expected, 0.01f) << c.param << " " << c.low;
    }

    // The wheel steps an edge by 2 % of its value, within its neighbours.
    panel.bandStrip.highEdge.onWheel (1.0f);
    // One step up is 5000 x 1.02 = 5100 Hz.
    EXPECT_NEAR (state().bands[1].high, 5100.0f, 0.01f);
    // A step down would give 500 x 0.98 = 490 Hz, inside the neighbour, so the edge doesn't move.
    // The step up that follows starts from 500 Hz again and gives 510 Hz.
    panel.bandStrip.lowEdge.onWheel (-1.0f);
    EXPECT_NEAR (state().bands[1].low, 500.0f, 0.01f) << "band 1's high edge stops it";
    panel.bandStrip.lowEdge.onWheel (1.0f);
    EXPECT_NEAR (state().bands[1].low, 510.0f, 0.01f);

    // A negative modulation moves the graph down as a positive one moves it up.
    panel.bandControl (1, (int) MultibandParam::threshold).setModulationOffset (-0.25f);
    EXPECT_TRUE (panel.bandControl (1, (int) MultibandParam::threshold).isModulated());
    EXPECT_LT (graph().displayState.bands[1].threshold, -30.0f);
    // An offset this small counts as no modulation. Applied, it would shift the threshold by
    // 0.00005 x 60 = 0.003, enough to fail the exact comparison below; instead the stored -30 is
    // drawn.
    panel.bandControl (1, (int) MultibandParam::threshold).setModulationOffset (0.00005f);
    EXPECT_FALSE (panel.bandControl (1, (int) MultibandParam::threshold).isModulated());
    EXPECT_FLOAT_EQ (graph().displayState.bands[1].threshold, -30.0f);
}

TEST_F (MultibandEditor, AMappedEdgeStopsAtItsNeighbour)
{
    panel.setState (juce::JSON::parse (R"({"numBands": 2, "bands": [{"low": 100, "high": 500}, {"low": 800, "high": 5000}]})"));
    auto& high = panel.bandControl (0, (int) MultibandParam::high);
    // The bands start with a gap from 500 to 800 Hz. The high edge may use it up but not enter
    // band 1, so 3000 Hz becomes 800 Hz.
    high.setValueFromMapping (3000.0, 0.0, false);
    EXPECT_FLOAT_EQ (state().bands[0].high, 800.0f) << "band 2's low edge stops it";
    auto& low = panel.bandControl (1, (int) MultibandParam::low);
    // This step relies on the one before: band 0 now ends at 800 Hz, so band 1's low edge has no
    // room left to go down.
    low.setValueFromMapping (50.0, 0.0, false);
    EXPECT_FLOAT_EQ (state().bands[1].low, 800.0f) << "band 1's high edge stops it";
    // 110 Hz is closer to the low edge at 100 Hz than the smallest band allows, so the edge stops
    // at 125.99 Hz.
    high.setValueFromMapping (110.0, 0.0, false);
    EXPECT_NEAR (state().bands[0].high, 100.0f * third, 0.01f) << "a third of an octave above the low edge";
}

// An edge driven by a controller past the band's other edge stops a third of
// an octave short of it: the band never turns over onto its neighbour.
TEST_F (MultibandEditor, AMappedEdgeNeverCrossesItsOtherEdge)
{
    const auto* json = R"({"numBands": 2, "bands": [{"low": 100, "high": 500}, {"low": 800, "high": 5000}]})";
    // Each case starts from the same two bands and lists the edges band 0 should end with. Those
    // pushed too far stop at 500 / 1.26 = 396.85 Hz or 100 x 1.26 = 125.99 Hz. The last stays
    // within limits: 1 % of the 19980 Hz range is 199.8 Hz, so 500 becomes 699.8 Hz.
    struct Case
    {
        const char* what;
        int param;
        int kind; // 0 value, 1 normalised, 2 relative, 3 relative percent
        double amount;
        float low, high;
    } cases[] = {
        {"low to 1000 Hz", (int) MultibandParam::low, 0, 1000.0, 500.0f / third, 500.0f},
        {"low to the top", (int) MultibandParam::low, 1, 1.0, 500.0f / third, 500.0f},
        {"low up 2000 Hz", (int) MultibandParam::low, 2, 2000.0, 500.0f / third, 500.0f},
        {"high to 50 Hz", (int) MultibandParam::high, 0, 50.0, 100.0f, 100.0f * third},
        {"high down 50 %", (int) MultibandParam::high, 3, -50.0, 100.0f, 100.0f * third},
        {"high up 1 %", (int) MultibandParam::high, 3, 1.0, 100.0f, 699.8f}, // 1 % of 20..20000 Hz, in Hz
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Restoring the bands for every case keeps one result from becoming the start of the next.
        // It publishes nothing, so the state read below comes from the control's own edit.
        panel.setState (juce::JSON::parse (json));
        auto& control = panel.bandControl (0, c.param);
        // The last argument selects how the amount is read: as a normalised position for
        // setValueFromMapping, as a percentage for applyRelativeChange. The absolute call takes
        // the value and the normalised position side by side, so the amount is passed for both.
        if (c.kind < 2)
            control.setValueFromMapping (c.amount, c.amount, c.kind == 1);
        else
            control.applyRelativeChange (c.amount, c.kind == 3);
        const auto s = state();
        EXPECT_NEAR (s.bands[0].low, c.low, 0.01f);
        EXPECT_NEAR (s.bands[0].high, c.high, 0.05f);
        EXPECT_FLOAT_EQ (s.bands[1].low, 800.0f) << "the neighbour stays";
        EXPECT_FLOAT_EQ (s.bands[1].high, 5000.0f);
    }
}
} // namespace

namespace
{
TEST (MultibandBandStripTest, EditsItsOwnCopyInItsLayout)
{
    // The strip is used here without a panel. It edits its own copy of the band and hands the
    // whole band to onBandChanged, so the limits checked below are applied by the strip itself.
    MultibandBandStrip strip;
    std::vector<MultibandBandState> sent;
    strip.onBandChanged = [&sent] (const MultibandBandState& b) { sent.push_back (b); };
    MultibandBandState band;
    band.low = 100.0f, band.high = 1000.0f;
    strip.setBand (1, band);
    EXPECT_TRUE (sent.empty()) << "showing a band reports nothing";
    strip.setBounds (0, 0, 600, 34);

    // A low edge typed above the high edge stops a third of an octave below it.
    strip.lowEdge.setText ("2k", juce::sendNotificationSync);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_NEAR (sent.back().low, 1000.0f / std::pow (2.0f, 1.0f / 3.0f), 0.01f);
    // The field is rewritten with the limited value, 1000 / 1.259921 = 793.701, not left showing
    // the typed 2k.
    EXPECT_EQ (strip.lowEdge.getText(), "793.701") << "six significant digits from 100 on";
    EXPECT_EQ (strip.lowUnit.getText(), "Hz");
    EXPECT_EQ (strip.knob (MultibandParam::link).getTextFromValue (1.0), "100%");
    EXPECT_EQ (strip.knob (MultibandParam::attack).getTextFromValue (10.0), "10ms") << "the suffix once";
    EXPECT_EQ (strip.knob (MultibandParam::threshold).parameterId, "band2Threshold");

    // From the left: 40 px badge column, mute, listen, EXT, LOW and HIGH columns, then the knobs.
    EXPECT_EQ (strip.muteButton.getBounds(), juce::Rectangle<int> (46, 13, 20, 18));
    EXPECT_EQ (strip.extButton.getBounds(), juce::Rectangle<int> (90, 13, 26, 18));
    EXPECT_EQ (strip.highEdge.getBounds(), juce::Rectangle<int> (193, 12, 40, 20));
    EXPECT_EQ (strip.knob (MultibandParam::threshold).getBounds(), juce::Rectangle<int> (271, 10, 24, 24));
    EXPECT_EQ (strip.knob (MultibandParam::makeup).getBounds().getWidth(), 24);
    // 584 + 16 = 600: the button ends flush with the strip's right side.
    EXPECT_EQ (strip.removeButton.getBounds(), juce::Rectangle<int> (584, 14, 16, 16));

    // The badge in the band's colour, the reduction read-out above it.
    strip.setGainReduction (3.24f);
    EXPECT_EQ (strip.getGainReductionText(), "-3.2 dB");
    strip.setGainReduction (0.05f);
    // A reduction this small reads as zero and loses the minus sign as well, so an idle band
    // doesn't show "-0.0 dB".
    EXPECT_EQ (strip.getGainReductionText(), "0.0 dB");
    const auto image = EditorTest::paintOf (strip);
    // The point lies inside the 40 px badge column. The colour index is the band index given to
    // setBand, 1, which is the second band.
    const auto badge = image.getPixelAt (14, 18);
    EXPECT_EQ (badge.getRed(), eqBandColour (1).getRed());
    EXPECT_EQ (badge.getGreen(), eqBandColour (1).getGreen());
}
} // namespace

// The graph's pieces where the plot's axes put them: each badge 18 x 13 at 3 px right of its
// band's low edge and 3 px below the plot's top, the selected one ringed 1.5 px outside it, a
// band's reduction read-out 21 px right of its badge, the information line 18 px below the top
// and the SOLO mark right-aligned 36 px left of the plot's right.
TEST_F (MultibandEditor, BadgesReadOutsAndMarksSitWhereThePlotPutsThem)
{
    panel.setState (juce::JSON::parse (R"({"numBands": 2, "bands": [{"low": 20, "high": 200, "threshold": -30, "ratio": 4},
        {"low": 200, "high": 2000, "threshold": -20}]})"));
    auto& g = graph();
    const auto plot = g.getPlot();
    const float w = (float) g.getWidth(), h = (float) g.getHeight();
    // The plot leaves a 1 px border all round plus 22 px on the left and 13 px at the bottom. Its
    // right side is therefore at 23 + w - 24 = w - 1.
    EXPECT_EQ (plot, juce::Rectangle<float> (23.0f, 1.0f, w - 2.0f - 22.0f, h - 2.0f - 13.0f));
    // Returns the bounding box of the pixels that differ between two pictures inside an area, or
    // an empty rectangle. A pixel counts when its red, green and blue differences add up to more
    // than 40, so faint differences are left out. Each mark is found by comparing pictures with
    // and without it.
    const auto differing = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> within) {
        juce::Rectangle<int> ink;
        for (int y = within.getY(); y < within.getBottom(); ++y)
            for (int x = within.getX(); x < within.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                if (std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue()) > 40)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({x, y, 1, 1});
            }
        return ink;
    };
    const auto plain = EditorTest::paintOf (g);

    // Band 2's badge, in its colour, from xLow + 3 for 18 px and from the plot's top + 3 for 13 px.
    const float xb = g.xOf (200.0) + 3.0f;
    const auto colour = eqBandColour (1);
    // Anti-aliasing and blending shift the colour slightly, so a summed difference of up to 24
    // still counts as the badge.
    const auto isBadge = [&] (int x, int y) {
        const auto p = plain.getPixelAt (x, y);
        return std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen()) + std::abs (p.getBlue() - colour.getBlue()) <= 24;
    };
    // -1 stands for not found. The scans below keep the first hit as left or top and overwrite
    // right or bottom with each later hit, so gaps within the badge don't end the search.
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = (int) xb - 4; x < (int) xb + 24; ++x)
        if (isBadge (x, (int) plot.getY() + 5))
            left = left < 0 ? x : left, right = x;
    for (int y = 0; y < (int) plot.getY() + 24; ++y)
        if (isBadge ((int) xb + 2, y))
            top = top < 0 ? y : top, bottom = y;
    EXPECT_NEAR ((float) left, xb, 1.0f);
    // right is the last pixel inside the badge, so its outer edge lies one further; bottom is
    // treated the same way.
    EXPECT_NEAR ((float) right + 1.0f, xb + 18.0f, 1.0f);
    EXPECT_NEAR ((float) top, plot.getY() + 3.0f, 1.0f);
    EXPECT_NEAR ((float) bottom + 1.0f, plot.getY() + 16.0f, 1.0f);
    EXPECT_EQ (g.badgeOf (1), juce::Rectangle<float> (xb, plot.getY() + 3.0f, 18.0f, 13.0f));
    // The first band's low edge lies on the plot's left: its badge 3 px right of it.
    EXPECT_EQ (g.badgeOf (0).getX(), plot.getX() + 3.0f);

    // Selecting band 2 rings its badge: the ring's ink runs 1.5 px (+ half its 1.1 px) outside.
    g.selectBand (1);
    const auto selected = EditorTest::paintOf (g);
    // The area is wider than the badge on both sides, from xb - 6 to about xb + 24, so that a ring
    // drawn too far out would still be caught instead of being cut off.
    const auto ring = differing (plain, selected, {(int) xb - 6, 0, 30, (int) plot.getY() + 24});
    EXPECT_NEAR ((float) ring.getX(), xb - 1.5f - 0.55f, 1.0f);
    EXPECT_NEAR ((float) ring.getRight(), xb + 18.0f + 1.5f + 0.55f, 1.0f);
    EXPECT_NEAR ((float) ring.getBottom(), plot.getY() + 16.0f + 1.5f + 0.55f, 1.0f);

    // A reduction on band 2: "-4.0 dB" left-aligned from the badge's x + 21, in the badge's row.
    const float reductions[6] = {0.0f, 4.0f, 0, 0, 0, 0};
    g.setBandMeters (reductions);
    const auto reducing = EditorTest::paintOf (g);
    // The comparison is with the selected picture, not the plain one, so the ring is in both and
    // cancels out, leaving the read-out as the difference.
    const auto text = differing (selected, reducing, {(int) xb + 19, 0, 60, (int) plot.getY() + 17});
    ASSERT_FALSE (text.isEmpty());
    EXPECT_GE ((float) text.getX(), xb + 21.0f - 0.5f);
    EXPECT_LE ((float) text.getX(), xb + 21.0f + 2.0f);
    EXPECT_GE ((float) text.getY(), plot.getY() + 3.0f);
    EXPECT_LE ((float) text.getBottom(), plot.getY() + 16.0f);
    const float none[6] = {};
    // The meters go back to zero because the pictures that follow are compared with selected,
    // which was painted without a reduction.
    g.setBandMeters (none);

    // SOLO: right-aligned in (int (plotX + plotW) - 76, int (plotY) + 2, 40, 12).
    g.soloBand = 1;
    // The box starts 76 px left of the plot's right and is 40 px wide, so it ends 36 px from the
    // right. The text may end up to 3 px short of that.
    const auto solo = differing (EditorTest::paintOf (g), selected, {(int) plot.getRight() - 90, 0, 90, (int) plot.getY() + 16});
    g.soloBand = -1;
    ASSERT_FALSE (solo.isEmpty());
    EXPECT_LE (solo.getRight(), (int) plot.getRight() - 36);
    EXPECT_GE (solo.getRight(), (int) plot.getRight() - 39);
    EXPECT_GE (solo.getY(), (int) plot.getY() + 2);
    EXPECT_LE (solo.getBottom(), (int) plot.getY() + 14);

    // The information line of the hovered band, centred in (plotX, plotY + 18, plotW, 14).
    g.mouseMove (VirodadTest::mouseEventOn (g, {g.xOf (600.0), plot.getCentreY()}));
    const auto hovered = EditorTest::paintOf (g);
    // The 18 px high area starts one pixel above the line's 14 px box and ends 3 px below it, so
    // text that strays a little out of the box is still measured.
    const auto info = differing (selected, hovered, {(int) plot.getX() + 1, (int) plot.getY() + 17, (int) plot.getWidth() - 2, 18});
    ASSERT_FALSE (info.isEmpty());
    EXPECT_GE (info.getY(), (int) plot.getY() + 18);
    EXPECT_LE (info.getBottom(), (int) plot.getY() + 32);
    EXPECT_NEAR ((float) info.getCentreX(), plot.getCentreX(), 2.0f);
    EditorTest::saveShot (hovered, "MultibandVisualizer_geometry");
}

// The strip's captions keep the shared caption style: 7 px grey, centred, never
// squeezed, and each fits its column at that size.
TEST_F (MultibandEditor, BandStripCaptionsKeepTheCaptionStyleAndFitTheirColumns)
{
    panel.setState (juce::JSON::parse (R"({"numBands": 1, "bands": [{"low": 200, "high": 1000}]})"));
    auto& strip = panel.bandStrip;
    // An empty text means that the wording isn't checked. The knob captions added below use it;
    // style and width are checked for them as well.
    std::vector<std::pair<juce::Label*, juce::String>> captions {{&strip.lowCaption, "LOW"}, {&strip.highCaption, "HIGH"}};
    // The loop relies on the parameter order: threshold is the first one with a knob, and the
    // parameters from there up to count have captions in the strip.
    for (int p = (int) MultibandParam::threshold; p < MultibandParams::count; ++p)
        captions.push_back ({&strip.knobCaption ((MultibandParam) p), {}});
    for (auto& [label, text] : captions)
    {
        const auto name = label->getText();
        if (text.isNotEmpty())
        {
            EXPECT_EQ (name, text);
        }
        // A minimum scale of 1 forbids squeezing the text, so a caption too wide for its column
        // would be cut; the width check below guards against that.
        EXPECT_FLOAT_EQ (label->getMinimumHorizontalScale(), 1.0f) << name;
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 7.0f) << name;
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xff777777)) << name;
        EXPECT_TRUE (label->getJustificationType() == juce::Justification::centred) << name;
        EXPECT_LE (label->getFont().getStringWidthFloat (name), (float) label->getWidth()) << name;
    }
    juce::Image shot (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (shot);
        panel.paintEntireComponent (g, true);
    }
    juce::File ("/tmp/shots/R9").createDirectory();
    juce::FileOutputStream out (juce::File ("/tmp/shots/R9/multiband-strip.png"));
    // The picture is there to be looked at and no check depends on it: if the file can't be
    // opened, the test simply goes on.
    if (out.openedOk())
    {
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
}

namespace
{
TEST_F (MultibandEditor, AStateEqualToTheShownOneChangesNothing)
{
    const auto json = juce::JSON::parse (R"({"numBands": 2, "bands": [{"low": 100, "high": 500}, {"low": 500, "high": 5000}]})");
    panel.setState (json);
    const auto laidOut = graph().getBounds();
    // Stands for anything the panel would lay out or reset again.
    graph().setBounds (laidOut.withTrimmedBottom (20));
    const int before = published;
    // Both forms of the same state are tried. getState() carries the panel's full values, while
    // json leaves out the ones at their defaults, so equality has to be judged on the decoded
    // state and not on the text.
    panel.setState (panel.getState());
    panel.setState (json);
    EXPECT_EQ (graph().getBounds(), laidOut.withTrimmedBottom (20));
    EXPECT_EQ (published, before);
    // A different state is taken and laid out again.
    panel.setState (juce::JSON::parse (R"({"numBands": 1, "bands": [{"low": 100, "high": 500}]})"));
    // The return to the laid-out bounds shows that the shortened graph would have been noticed
    // above, had the panel laid itself out again.
    EXPECT_EQ (graph().getBounds(), laidOut);
    EXPECT_EQ (MultibandState::fromVar (panel.getState()).numBands, 1);
}
} // namespace
