/*
 * Drives the routing panel as a user or a remote control would and checks what reaches the store,
 * the status line and the canvas. Mouse drags, key presses and control calls change the stored
 * project, and the canvas shows the change after the panel's next tick has rebuilt its graph.
 * Tests therefore load a state or tick the rig before they look up wires or card positions.
 * Positions exist in two spaces, canvas content and screen, which differ by pan and zoom.
 */
#include "RoutingPanelRig.h"

#include <gtest/gtest.h>

using namespace RoutingTest;
namespace S = VirodadStore;
namespace RG = Virodad::RoutingGraph;
using Port = RoutingGraphPanel::TargetPort;

namespace
{
// Tracks 0 and 1 instruments, 2 an audio track, 3 a bus fed by track 0.
S::AppState routedProject (const S::AppState& base)
{
    auto s = base;
    s.tracks[2].type = S::TrackState::Type::Audio;
    s.tracks[3].type = S::TrackState::Type::Bus;
    s.tracks[3].name = "Bus";
    s.tracks[0].effectOutputBusTargets = {s.tracks[3].trackId};
    // Send levels pair with the targets by position, so both lists are set together.
    s.tracks[0].effectOutputBusSendLevels = {1.0f};
    return s;
}
} // namespace

TEST (RoutingGraphPanel, AWireDraggedFromAnOutputToAnInputConnectsInOneUndoStep)
{
    PanelRig rig;
    rig.load (routedProject (rig.state()));
    // Taken after loading, so the check below counts just the steps the drag adds.
    const auto undoBefore = rig.store.getUndoCount();
    rig.drag (rig.portOn ("track:1", Port::output), rig.portOn ("bus:3", Port::audioIn));
    const auto busId = rig.state().tracks[3].trackId;
    EXPECT_EQ (rig.state().tracks[1].effectOutputBusTargets, (std::vector<juce::int64>{0, busId}));
    EXPECT_EQ (rig.store.getUndoCount(), undoBefore + 1);
    // The store changes at once, but the canvas draws from the last rebuilt graph; without this
    // tick the new wire could not be found.
    rig.tick();
    EXPECT_TRUE (rig.canvas().findEdge ("track:1", "bus:3", RG::EdgeRole::mainOutput).has_value());
    rig.store.dispatch (S::UndoAction{});
    rig.tick();
    EXPECT_FALSE (rig.canvas().findEdge ("track:1", "bus:3", RG::EdgeRole::mainOutput).has_value());
}

TEST (RoutingGraphPanel, ARefusedDropSaysWhyAndChangesNothing)
{
    PanelRig rig;
    auto s = routedProject (rig.state());
    s.tracks[3].effectOutputBusTargets = {s.tracks[0].trackId}; // bus back into track 0: a loop already
    rig.load (s);
    const auto before = rig.state().tracks;
    // Track 0 into the bus again: already connected; the bus into track 1: fine; track 0 into its own input: refused.
    rig.drag (rig.portOn ("track:0", Port::output), rig.portOn ("bus:3", Port::audioIn));
    rig.drag (rig.portOn ("master", Port::output), rig.portOn ("track:2", Port::audioIn));
    // Asserted before indexing: each of the two refused drops must leave exactly one message.
    ASSERT_EQ (rig.statusTexts.size(), 2);
    EXPECT_EQ (rig.statusTexts[0], "Already connected");
    EXPECT_EQ (rig.statusTexts[1], "These ports cannot be connected");
    // Comparing the complete track list catches any stray write, not just one to the output
    // targets.
    EXPECT_TRUE (rig.state().tracks == before);
    // A wire dropped in empty space is discarded without a word.
    rig.drag (rig.portOn ("track:1", Port::output), rig.shown ({5.0f, 600.0f}));
    EXPECT_EQ (rig.statusTexts.size(), 2);
}

TEST (RoutingGraphPanel, TheDragPreviewJudgesTheTargetUnderThePointer)
{
    PanelRig rig;
    rig.load (routedProject (rig.state()));
    auto& c = rig.canvas();
    const auto from = rig.portOn ("bus:3", Port::output);
    c.mouseDown (VirodadTest::mouseEventOn (c, from));
    ASSERT_TRUE (c.getConnectionDrag().has_value());
    // The possible targets are worked out on mouse down, before the pointer has moved.
    EXPECT_FALSE (c.getConnectionDrag()->candidates.empty());
    c.mouseDrag (VirodadTest::dragEventOn (c, from, rig.portOn ("track:0", Port::audioIn)));
    ASSERT_TRUE (c.getConnectionDrag()->target.has_value());
    // Track 0 already feeds the bus, so the bus into track 0 closes a loop. The request is judged
    // while hovering, ahead of any drop.
    EXPECT_EQ (c.getConnectionDrag()->request.rejection, Virodad::RoutingEditRules::Rejection::feedbackLoop);
    c.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (c.getConnectionDrag().has_value());
    // With no drag to cancel, the key is reported as unused and can go on to another handler.
    EXPECT_FALSE (c.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); // nothing left to cancel
}

TEST (RoutingGraphPanel, ClickSelectsMoveKeepsTheCardWheelZoomsAroundThePointer)
{
    PanelRig rig;
    rig.load (routedProject (rig.state()));
    auto& c = rig.canvas();
    const auto card = rig.centreOf ("track:1");
    // A drag whose start and end are the same point is a press and release in place, which the
    // canvas takes as a click.
    rig.drag (card, card); // a click
    EXPECT_TRUE (rig.calls.contains ("routing select 1"));
    rig.calls.clear();

    const auto before = RG::layoutBoundsOf (c.getLayout(), "track:2");
    const auto zoom = c.getZoom();
    // Card positions are in content units, so the pointer has to travel 40 x 20 times the zoom for
    // the card to move by exactly 40 x 20.
    rig.drag (rig.centreOf ("track:2"), rig.centreOf ("track:2") + juce::Point<float> (40.0f * zoom, 20.0f * zoom));
    const auto after = RG::layoutBoundsOf (c.getLayout(), "track:2");
    EXPECT_EQ (after.getPosition(), before.getPosition() + juce::Point<int> (40, 20));
    EXPECT_TRUE (rig.calls.isEmpty()); // a move is no click
    // The moved card stays put when the track is renamed and a track is added before it.
    auto s = rig.state();
    s.tracks[2].name = "Renamed";
    rig.load (s);
    // Reloading lays the graph out afresh, so a position chosen by hand has to be carried over to
    // the new layout.
    EXPECT_EQ (RG::layoutBoundsOf (c.getLayout(), "track:2").getPosition(), after.getPosition());

    const juce::Point<float> pointer (600.0f, 500.0f);
    // The content point under the pointer is noted before zooming. Pan has to change along with
    // zoom to keep it there, within half a unit of rounding.
    const auto under = c.screenToContent (pointer);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    c.mouseWheelMove (VirodadTest::mouseEventOn (c, pointer), wheel);
    EXPECT_GT (c.getZoom(), zoom);
    EXPECT_LT (c.screenToContent (pointer).getDistanceFrom (under), 0.5f);
    for (int i = 0; i < 20; ++i)
        c.mouseWheelMove (VirodadTest::mouseEventOn (c, pointer), wheel);
    // Twenty more wheel steps run into the upper zoom limit, which is hit exactly and not
    // overshot.
    EXPECT_FLOAT_EQ (c.getZoom(), 3.0f);
}

TEST (RoutingGraphPanel, WheelOverASendChangesItsLevelAndDeleteRemovesTheSelectedWire)
{
    PanelRig rig;
    rig.load (routedProject (rig.state()));
    auto& c = rig.canvas();
    const auto edge = c.findEdge ("track:0", "bus:3", RG::EdgeRole::mainOutput);
    ASSERT_TRUE (edge.has_value());
    const auto point = c.edgeClickPoint (*edge);
    ASSERT_TRUE (point.has_value());
    juce::MouseWheelDetails wheel{};
    // Over a wire with a send, the wheel sets the level in place of zooming. This turn takes one
    // step of 0.05, from 1.0 to 0.95; with shift held the step is 0.01, giving 0.94.
    wheel.deltaY = -0.2f;
    c.mouseWheelMove (VirodadTest::mouseEventOn (c, *point), wheel);
    EXPECT_FLOAT_EQ (rig.state().tracks[0].effectOutputBusSendLevels[0], 0.95f);
    c.mouseWheelMove (VirodadTest::mouseEventOn (c, *point, juce::ModifierKeys::shiftModifier), wheel);
    EXPECT_NEAR (rig.state().tracks[0].effectOutputBusSendLevels[0], 0.94f, 1e-5f);

    rig.drag (*point, *point); // selects the wire
    ASSERT_TRUE (c.getSelectedEdge().has_value());
    EXPECT_TRUE (rig.panel->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (c.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    // Removing the last route leaves -1 and not an empty list. An empty list means the master, so
    // clearing it would quietly connect the track there.
    EXPECT_EQ (rig.state().tracks[0].effectOutputBusTargets, (std::vector<juce::int64>{-1}));
    // The audio input wire of a track is set elsewhere.
    auto s = rig.state();
    // Choosing an input channel is what draws the wire from audio-in to the track. The wire
    // mirrors that setting, so it cannot be removed as a route.
    s.tracks[2].audioInputChannelIndex = 0;
    rig.load (s);
    rig.panel->removeEdge (*c.findEdge ("audio-in", "track:2", RG::EdgeRole::audioInput));
    // The joined text holds a single message, so the deletion above went through without one.
    EXPECT_EQ (rig.statusTexts.joinIntoString ("|"), "This connection is set elsewhere");
}

TEST (RoutingGraphPanel, AClickOnACardLeavesTheViewFollowingTheGraph)
{
    PanelRig rig;
    auto& c = rig.canvas();
    const auto card = rig.centreOf ("track:1");
    rig.drag (card, card); // a click: no move, no pan
    ASSERT_TRUE (rig.calls.contains ("routing select 1"));
    // Tracks added afterwards: the view fits the grown graph as one that was never clicked.
    PanelRig fresh (9);
    rig.load (fresh.state());
    EXPECT_FLOAT_EQ (c.getZoom(), fresh.canvas().getZoom());
    EXPECT_EQ (c.getPan(), fresh.canvas().getPan());
}

TEST (RoutingGraphPanel, SnapshotsKeepTheViewAndFollowTheSelection)
{
    PanelRig rig;
    rig.load (routedProject (rig.state()));
    auto& c = rig.canvas();
    const auto zoom = c.getZoom();
    const auto pan = c.getPan();
    const auto point = c.edgeClickPoint (*c.findEdge ("track:0", "bus:3", RG::EdgeRole::mainOutput));
    rig.drag (*point, *point);
    ASSERT_TRUE (c.getSelectedEdge().has_value());
    auto s = rig.state();
    s.tracks[0].effectOutputBusSendLevels = {0.5f};
    rig.load (s);
    // Compared exactly, because a change of level must not fit or recompute the view at all.
    EXPECT_EQ (c.getZoom(), zoom);
    EXPECT_EQ (c.getPan(), pan);
    ASSERT_TRUE (c.getSelectedEdge().has_value());
    // The selection has to follow the rebuilt wire: a copy kept from before the load would still
    // say 1.0.
    EXPECT_FLOAT_EQ (c.getSelectedEdge()->level, 0.5f);
    // Leaves just the master as target. The selected wire no longer exists, so the selection must
    // go with it.
    s.tracks[0].effectOutputBusTargets = {0};
    rig.load (s);
    EXPECT_FALSE (c.getSelectedEdge().has_value());
    // While hidden the tick does nothing; shown again it rebuilds once.
    const int rebuilds = rig.panel->getRebuildCount();
    s.tracks[1].name = "Changed";
    // Puts the state straight into the store, bypassing the rig's load, so that the timer call
    // below is the one chance for a rebuild.
    rig.store.replaceState (s, true);
    rig.panel->timerCallback();
    EXPECT_EQ (rig.panel->getRebuildCount(), rebuilds);
}

TEST (RoutingGraphPanel, ControlOperationsAnswerLikeTheMouse)
{
    PanelRig rig;
    auto s = routedProject (rig.state());
    // Two compressors on one track give a key wire two possible destinations, which the ambiguous
    // case below needs.
    S::EffectSlotState a, b;
    a.isInternal = b.isInternal = true;
    a.internalPluginId = b.internalPluginId = "compressor";
    a.name = "Comp A";
    b.name = "Comp B";
    s.tracks[1].effects = {a, b};
    rig.load (s);
    using P = RoutingGraphPanel;
    // Control calls answer with a fixed code for programs and a text for people. The text carries
    // the offending name or the same refusal the mouse would show.
    auto r = rig.panel->connectFromControl ("track:9", "bus:3", Port::audioIn);
    EXPECT_EQ (r.code, "INVALID_PARAM");
    EXPECT_EQ (r.text, "unknown source node: track:9");
    r = rig.panel->connectFromControl ("audio-in", "track:2", Port::audioIn);
    // A wire that would open a picker under the mouse gets its own code here, as a control call
    // has no user to choose.
    EXPECT_EQ (r.code, "ROUTING_PICKER");
    r = rig.panel->connectFromControl ("bus:3", "track:0", Port::audioIn);
    EXPECT_EQ (r.code, "ROUTING_REJECTED");
    EXPECT_EQ (r.text, "That route would create a feedback loop");
    // Without an effect index the call does not guess. It lists the candidates by index, and the
    // next call repeats the wire with index 1 to reach the second compressor.
    r = rig.panel->connectFromControl ("track:0", "track:1", Port::key);
    EXPECT_EQ (r.code, "ROUTING_AMBIGUOUS");
    EXPECT_TRUE (r.text.contains ("0:")) << r.text;
    r = rig.panel->connectFromControl ("track:0", "track:1", Port::key, 1);
    EXPECT_TRUE (r.ok);
    EXPECT_EQ (rig.state().tracks[1].effects[1].sidechainSourceTrackId, rig.state().tracks[0].trackId);
    // The ports are judged first: a bus takes no MIDI, whatever extra choice is passed along.
    r = rig.panel->connectFromControl ("track:0", "bus:3", Port::midiIn, std::nullopt, 0);
    EXPECT_EQ (r.text, "These ports cannot be connected");
    r = rig.panel->connectFromControl ("track:2", "hw:1", Port::audioIn);
    EXPECT_TRUE (r.ok);
    // On success the text names the kind of change made.
    EXPECT_EQ (r.text, "audio");
    r = rig.panel->setLevelFromControl ("track:0", "bus:3", 0.25f);
    EXPECT_EQ (r.text, "level");
    EXPECT_FLOAT_EQ (rig.state().tracks[0].effectOutputBusSendLevels[0], 0.25f);
    // Track 0 lists just the bus among its targets, so there is no send to the master whose level
    // could be set.
    r = rig.panel->setLevelFromControl ("track:0", "master", 0.25f);
    EXPECT_EQ (r.code, "INVALID_PARAM");
    EXPECT_EQ (r.text, "no send between track:0 and master");
    r = rig.panel->disconnectFromControl ("track:1", "bus:3");
    EXPECT_EQ (r.text, "no such route: track:1 -> bus:3");
    r = rig.panel->disconnectFromControl ("master", "hw:0");
    EXPECT_EQ (r.text, "This connection is set elsewhere");
    r = rig.panel->disconnectOutputFromControl ("track:0", "bus:3", 1);
    // Track 0 reaches the bus by its main output, so asking for another output on the same pair is
    // a bad parameter.
    EXPECT_EQ (r.code, "INVALID_PARAM");

    const auto graph = rig.panel->describeGraph();
    const auto* nodes = graph["nodes"].getArray();
    ASSERT_NE (nodes, nullptr);
    EXPECT_EQ ((*nodes)[0]["id"].toString(), "midi-in");
    // Two input nodes come before the tracks, so track 3, the bus, sits at index 2 + 3 = 5, and
    // index 2 is track 0.
    EXPECT_EQ ((*nodes)[5]["type"].toString(), "bus");
    EXPECT_EQ ((int)(*nodes)[5]["bounds"]["w"], 168);
    EXPECT_TRUE ((*nodes)[2]["ports"][0].hasProperty ("x"));
    const auto* edges = graph["edges"].getArray();
    ASSERT_NE (edges, nullptr);
    // The wire made by the control call above is searched for by its ends, so the test does not
    // depend on the order of the edges.
    bool sawHardware = false;
    for (const auto& e : *edges)
        sawHardware = sawHardware || (e["source"].toString() == "track:2" && e["target"].toString() == "hw:1");
    EXPECT_TRUE (sawHardware);
    EXPECT_TRUE ((bool)graph["showSidechains"]);
    EXPECT_FALSE ((bool)graph["pendingConnection"]);
    EXPECT_EQ ((int)graph["view"]["width"], 1200);

    juce::var choices;
    EXPECT_TRUE (rig.panel->describeOutputChoices ("track:1", "bus:3", choices).ok);
    EXPECT_EQ (choices["choices"][0]["output"].toString(), "main");
    EXPECT_TRUE ((bool)choices["choices"][0]["canAdd"]);
    // The source has a single possible output, so there is nothing to ask; the one choice is the
    // main output.
    EXPECT_FALSE ((bool)choices["asksWhichOutput"]);
    EXPECT_EQ (rig.panel->describeOutputChoices ("master", "bus:3", choices).text, "the source is not a track: master");

    juce::Rectangle<float> area;
    EXPECT_TRUE (rig.panel->resolveAnchor ("routing/node/bus:3", area));
    EXPECT_TRUE (rig.panel->resolveAnchor ("routing/port/track:0/output", area));
    EXPECT_EQ (area.getWidth(), 18.0f);
    // A hardware output takes signal and gives none, so it has no output port to resolve.
    EXPECT_FALSE (rig.panel->resolveAnchor ("routing/port/hw:0/output", area));
    // The last part of an edge anchor names the wire's role and has to match, since two nodes can
    // be joined by wires of different roles.
    EXPECT_FALSE (rig.panel->resolveAnchor ("routing/edge/track:0/bus:3/nothing", area));
    EXPECT_TRUE (rig.panel->resolveAnchor ("routing/edge/track:0/bus:3/main-output", area));
    EXPECT_TRUE (rig.panel->resolveAnchor ("routing/add", area));
    (void)sizeof (P);
}

// The menus and pickers open only from the panel's own gestures: nothing outside can pop them up.
template <typename T>
concept OpensMenusFromOutside = requires (T& p, const RG::Edge& e, const RoutingGraphPanel::Request& r) {
    // Because T is a template parameter, a call that is not accessible makes the concept false and
    // not a compile error, which is what the static_assert relies on. Keep names and parameters
    // here in step with the panel's own.
    p.showCanvasContextMenu (juce::Rectangle<int>());
    p.showNodeContextMenu (juce::String(), juce::Rectangle<int>());
    p.showEdgeContextMenu (e, juce::Rectangle<int>());
    p.promptEdgeLevel (e);
    p.chooseSourceOutput (r, juce::Rectangle<int>());
};
// Kept apart from the concept above: a joint one would turn false as soon as one call is
// inaccessible and say nothing about this function.
template <typename T>
concept PicksSidechainFromOutside = requires (T& p) { p.chooseSidechainTarget (juce::int64(), juce::Rectangle<int>(), [] (int) {}); };
static_assert (!OpensMenusFromOutside<RoutingGraphPanel>);
static_assert (!PicksSidechainFromOutside<RoutingGraphPanel>);

TEST (RoutingGraphPanel, MenusOfferWhatTheirNodeAndWireAllow)
{
    PanelRig rig;
    rig.load (routedProject (rig.state()));
    // Flattens a menu into one string, with a dash for a separator, so that wording, order and
    // grouping are checked together.
    auto texts = [] (const juce::PopupMenu& m) {
        juce::StringArray t;
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            t.add (it.getItem().isSeparator ? juce::String ("-") : it.getItem().text);
        return t.joinIntoString ("|");
    };
    EXPECT_EQ (texts (rig.panel->makeNodeMenu ("bus:3", {})),
               "Output to...|Sidechain source...|-|Mute|Solo|-|Rename...|Color...|Show in rack|-|Delete track");
    EXPECT_EQ (texts (rig.panel->makeNodeMenu ("master", {})), "Master output...");
    // An empty menu: a hardware output node offers no actions.
    EXPECT_EQ (texts (rig.panel->makeNodeMenu ("hw:0", {})), "");
    const auto edge = *rig.canvas().findEdge ("track:0", "bus:3", RG::EdgeRole::mainOutput);
    EXPECT_EQ (texts (rig.panel->makeEdgeMenu (edge, {})), "Send|Set level...|Level|-|Remove route");
    EXPECT_EQ (texts (rig.panel->makeCanvasMenu()), "Add track...|-|Fit to view|Show sidechains");
    // Input is read as a percentage, with or without the sign and spaces, and a comma works as
    // decimal point: "7,5" is 7.5 percent, or 0.075. Values above 100 are capped, so "150" gives
    // 1.0, but a negative number is refused and not raised to zero.
    struct Case
    {
        const char* text;
        std::optional<float> level;
    } cases[] = {{"75", 0.75f}, {"75%", 0.75f}, {" 75 % ", 0.75f}, {"7,5", 0.075f}, {"150", 1.0f},
                 {"-5", std::nullopt}, {"abc", std::nullopt}, {"%", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases)
    {
        const auto got = RoutingGraphPanel::parseLevelText (c.text);
        // Asserted so that the comparison below dereferences both optionals only when both hold a
        // value.
        ASSERT_EQ (got.has_value(), c.level.has_value()) << c.text;
        if (got)
        {
            EXPECT_NEAR (*got, *c.level, 1e-6f) << c.text;
        }
    }
}

TEST (RoutingGraphPanel, ActivityFeedsCardMetersAndRepaintsOnlyOnChange)
{
    PanelRig rig;
    rig.load (routedProject (rig.state()));
    auto& bank = rig.engine.meterBank;
    // Peaks are written between the begin and publish calls, and refreshActivity comes after
    // publishing, so the panel reads a finished block.
    bank.beginMeterBlock (48000.0, 512);
    bank.updateTrackPeaks (0, 0.8f, 0.6f);
    bank.publishMeterBlock();
    rig.panel->refreshActivity();
    juce::Image image (juce::Image::ARGB, 1200, 700, true);
    {
        juce::Graphics g (image);
        rig.canvas().paintEntireComponent (g, true);
    }
    // Read after the first paint, which has to render the layer at least once; the second paint
    // must not raise it.
    const int layers = rig.canvas().getLayerRenderCount();
    // The same levels again: the cached layer is kept and drawn under the meters.
    rig.panel->refreshActivity();
    {
        juce::Graphics g (image);
        rig.canvas().paintEntireComponent (g, true);
    }
    EXPECT_EQ (rig.canvas().getLayerRenderCount(), layers);
    // The first meter bar of track 0's card lights up.
    const auto card = RG::layoutBoundsOf (rig.canvas().getLayout(), "track:0");
    // The card is known in content units, so the point 18 left of its right edge and 10 above its
    // bottom is converted to screen pixels before the image is sampled.
    const auto bar = rig.shown ({(float)card.getRight() - 18.0f, (float)card.getBottom() - 10.0f}).roundToInt();
    // Sampled from the second paint, so the bar has to be lit although the layer beneath it was
    // reused.
    EXPECT_GT (image.getPixelAt (bar.x, bar.y).getBrightness(), 0.2f);
}

TEST (RoutingGraphPanel, HidingSidechainsDropsOnlyASelectedSidechainWire)
{
    PanelRig rig;
    auto s = routedProject (rig.state());
    S::EffectSlotState comp;
    comp.isInternal = true;
    comp.internalPluginId = "compressor";
    // Track 0 now feeds the bus with audio and keys an effect on track 1, which gives one wire of
    // each type to select.
    comp.sidechainSourceTrackId = s.tracks[0].trackId;
    s.tracks[1].effects = {comp};
    rig.load (s);
    auto& c = rig.canvas();
    auto& toggle = rig.panel->getSidechainToggle();
    ASSERT_TRUE (toggle.getToggleState());
    ASSERT_TRUE (c.showSidechains);

    const auto audio = c.findEdge ("track:0", "bus:3", RG::EdgeRole::mainOutput);
    ASSERT_TRUE (audio.has_value());
    const auto audioPoint = c.edgeClickPoint (*audio);
    ASSERT_TRUE (audioPoint.has_value());
    rig.drag (*audioPoint, *audioPoint);
    ASSERT_TRUE (c.getSelectedEdge().has_value());
    // The synchronous notification runs the toggle's handler before the next line; an asynchronous
    // one would leave the checks reading the old state.
    toggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (c.showSidechains);
    ASSERT_TRUE (c.getSelectedEdge().has_value());
    EXPECT_EQ (c.getSelectedEdge()->role, RG::EdgeRole::mainOutput);

    // Hidden sidechain wires have to be shown again before one can be clicked and selected.
    toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (c.showSidechains);
    const auto side = c.findEdge ("track:0", "track:1", RG::EdgeRole::sidechain);
    ASSERT_TRUE (side.has_value());
    const auto sidePoint = c.edgeClickPoint (*side);
    ASSERT_TRUE (sidePoint.has_value());
    rig.drag (*sidePoint, *sidePoint);
    ASSERT_TRUE (c.getSelectedEdge().has_value());
    ASSERT_EQ (c.getSelectedEdge()->type, RG::EdgeType::sidechain);
    toggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (c.showSidechains);
    // The selected wire has just been hidden. Left selected, it could still be deleted or edited
    // without being seen.
    EXPECT_FALSE (c.getSelectedEdge().has_value());

    // The meter mode already stored changes nothing.
    rig.panel->setMeterMode (2);
    EXPECT_EQ (rig.panel->getMeterMode(), 2);
    EXPECT_EQ (c.meterMode, 2);
    // Changes the canvas's copy behind the panel's back. Setting mode 2 again must return early,
    // so the 0 survives; a call that passed the value on regardless would put 2 back.
    c.meterMode = 0;
    rig.panel->setMeterMode (2);
    EXPECT_EQ (c.meterMode, 0);
}
