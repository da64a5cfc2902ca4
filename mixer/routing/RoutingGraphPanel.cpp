/*
 * Hosts the routing canvas, turns what the user does on it into mixer intents and feeds it live
 * levels. The constructor ties the canvas callbacks to methods here; connects, disconnects and
 * level changes end in send(), which passes an intent to onIntent and changes no state itself. The
 * canvas gets a new graph through rebuildCanvas(), either from refresh() or from a timer tick on
 * which validateSnapshot returns true. The same tick builds an ActivityFrame from the engine's
 * meters and MIDI counters, using per-track arrays indexed by track index. The callbacks may be
 * unset, so each use checks for that first.
 */
#include "mixer/routing/RoutingGraphPanel.h"

#include "engine/HostAudioProcessor.h"
#include "mixer/routing/RoutingGraphCanvas.h"
#include "mixer/routing/RoutingSnapshotBuilder.h"
#include "store/StateStore.h"
#include "theme/ThemePalette.h"

#include <cmath>

namespace RG = Virodad::RoutingGraph;
namespace M = Virodad::Mixer;
using Kind = RoutingGraphPanel::Request::Kind;

RoutingGraphPanel::SidechainToggleButton::SidechainToggleButton() : juce::Button ("Sidechains")
{
    // A click flips the state before onClick runs, so the handler can read the new state from
    // getToggleState().
    setClickingTogglesState (true);
    setToggleState (true, juce::dontSendNotification);
    setTooltip ("Show sidechain / detector-tap connections");
    setWantsKeyboardFocus (false);
}

void RoutingGraphPanel::SidechainToggleButton::paintButton (juce::Graphics& g, bool over, bool)
{
    const auto& p = ThemePalette::instance();
    const bool on = getToggleState();
    const auto body = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (on ? p.accent.primary.withAlpha (over ? 0.3f : 0.2f) : p.app.tracks.infoBg.withAlpha (over ? 0.92f : 0.72f));
    g.fillRoundedRectangle (body, 6.0f);
    g.setColour (on ? p.accent.primary.withAlpha (0.85f) : p.app.tracks.border.withAlpha (0.8f));
    g.drawRoundedRectangle (body, 6.0f, 1.0f);
    // Keeps 8 pixels free at each side and up to 12 for the dot. At the 118 pixel width set in
    // resized(), the body is 116 wide, iw is 100, t is 12 and the text gets 88. On a very narrow
    // button both shrink to 0 and never go negative.
    const float iw = std::max (body.getWidth() - 16.0f, 0.0f), t = std::min (iw, 12.0f);
    g.setColour (on ? p.accent.primary : p.text.muted);
    g.fillEllipse (juce::Rectangle<float> (8, 8).withCentre ({body.getX() + 8 + t / 2, body.getCentreY()}));
    g.setColour (on ? p.text.bright : p.text.muted);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (juce::translate ("Sidechains"),
                juce::Rectangle<float> (body.getX() + 8 + t, body.getY(), iw - t, body.getHeight()).toNearestInt(),
                juce::Justification::centredLeft, true);
}

// The engine, the store and the colour array are held by reference, so all three must outlive the
// panel.
RoutingGraphPanel::RoutingGraphPanel (HostAudioProcessor& e, VirodadStore::StateStore& s,
                                      const std::array<juce::Colour, 12>& colours)
    : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBound), engine (e), store (s), trackColours (colours)
{
    canvas = std::make_unique<Canvas>();
    sidechainToggle = std::make_unique<SidechainToggleButton>();
    setOpaque (true);

    auto* c = canvas.get();
    c->onNodeSelected = [this] (int index) { send (M::RoutingNodeSelectedIntent{index}); };
    c->onMasterSelected = [this] { send (M::RoutingMasterNodeSelectedIntent{}); };
    c->onAudioInputSelected = [this] { send (M::RoutingAudioInputNodeSelectedIntent{}); };
    c->onAddTrack = [this] { send (M::AddTrackDialogIntent{}); };
    c->onNodeContextMenu = [this] (const juce::String& id, Area a) { showNodeContextMenu (id, a); };
    c->onEdgeContextMenu = [this] (const Edge& edge, Area a) { showEdgeContextMenu (edge, a); };
    c->onCanvasContextMenu = [this] (Area a) { showCanvasContextMenu (a); };
    // An audio wire from a track with extra outputs first asks which output is meant.
    // chooseSourceOutput() then returns true and its menu makes the connection, so going on to
    // performConnection() would also route the main output.
    c->onConnectionRequested = [this] (const Request& r, Area a) {
        if (r.kind == Kind::audioRoute && chooseSourceOutput (r, a))
            return;
        performConnection (r, a);
    };
    c->onConnectionRejected = [this] (Virodad::RoutingEditRules::Rejection r) {
        send (M::RoutingStatusMessageIntent{Virodad::RoutingEditRules::rejectionMessage (r)});
    };
    c->onDeleteEdge = [this] (const Edge& edge) { removeEdge (edge); };
    c->onEdgeLevelChanged = [this] (const Edge& edge, float level) { setEdgeLevel (edge, level); };
    c->onEdgeDoubleClicked = [this] (const Edge& edge) { promptEdgeLevel (edge); };
    c->stateProvider = [this]() -> const VirodadStore::AppState& { return state(); };
    c->setOpaque (true);
    addAndMakeVisible (*c);

    // Run once by hand because the button was switched on without a notification, so onClick has
    // not fired and the canvas may not yet agree with it.
    applySidechainVisibility();
    sidechainToggle->onClick = [this] { applySidechainVisibility(); };
    addAndMakeVisible (*sidechainToggle);

    startTimerHz (30);
    refresh();
}

RoutingGraphPanel::~RoutingGraphPanel()
{
    // Stops ticks before the canvas and the other members they use are destroyed.
    stopTimer();
}

const VirodadStore::AppState& RoutingGraphPanel::state() const { return store.getState(); }

void RoutingGraphPanel::refresh()
{
    // Does nothing until the owner has set both callbacks. The result of validateSnapshot is
    // ignored here, so an explicit refresh rebuilds even when nothing changed, unlike the timer.
    if (!validateSnapshot || !snapshotProvider)
        return;
    validateSnapshot();
    rebuildCanvas();
}

void RoutingGraphPanel::rebuildCanvas()
{
    if (!snapshotProvider)
        return;
    // The provider returns a reference, and auto makes a copy of it, so the canvas owns its
    // snapshot and does not depend on the provider's object staying unchanged.
    auto copy = snapshotProvider();
    canvas->setSnapshot (std::move (copy), trackColours);
    ++rebuilds;
}

void RoutingGraphPanel::setMeterMode (int mode)
{
    // The mode also picks the second meter value in refreshActivity(): 0 shows none, 2 shows VU
    // and other values show RMS.
    if (mode == meterMode)
        return;
    meterMode = mode;
    if (canvas->meterMode != mode)
    {
        canvas->meterMode = mode;
        canvas->repaint();
    }
}

void RoutingGraphPanel::applySidechainVisibility()
{
    const bool show = sidechainToggle->getToggleState();
    if (show == canvas->showSidechains)
        return;
    canvas->showSidechains = show;
    // A selected sidechain wire is deselected when sidechains are switched off, so that no later
    // action applies to a wire the user has hidden.
    if (!show && canvas->getSelectedEdge() && canvas->getSelectedEdge()->type == RG::EdgeType::sidechain)
        canvas->clearSelection();
    canvas->repaint();
}

void RoutingGraphPanel::paint (juce::Graphics& g) { g.fillAll (ThemePalette::instance().app.pluginWindow.background); }

void RoutingGraphPanel::resized()
{
    canvas->setBounds (getLocalBounds());
    // Pins the button to the top right: in a panel 800 wide it spans x 666 to 784, which leaves 16
    // pixels at the right edge.
    sidechainToggle->setBounds (getWidth() - 134, 27, 118, 24);
}

bool RoutingGraphPanel::keyPressed (const juce::KeyPress& key)
{
    // Claims Delete and Backspace without acting on them. JUCE passes an unused key up to the
    // parent, so a press the canvas did not take ends here and cannot trigger something in the
    // window around the panel.
    return key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey;
}

void RoutingGraphPanel::visibilityChanged()
{
    // After hiding, the next activity pass records the MIDI counters afresh before it reacts to
    // changes in them.
    if (!isVisible())
        primed = false;
}

void RoutingGraphPanel::timerCallback()
{
    if (!Virodad::isShowingCached (*this))
        return;
    // Hover is worked out again on each tick and not just on mouse moves, so it stays right when
    // the content shifts under a pointer at rest.
    if (canvas->isMouseOverOrDragging (true))
        canvas->updateHover (canvas->screenToContent (canvas->getMouseXYRelative().toFloat()));
    else
        canvas->clearHover();
    // Activity is refreshed on each visible tick, while the costlier rebuild waits for
    // validateSnapshot to report a change.
    refreshActivity();
    if (validateSnapshot && validateSnapshot())
        rebuildCanvas();
}

void RoutingGraphPanel::refreshActivity()
{
    const auto now = PeakMeterBallistics::nowMs();
    const auto& state = store.getState();
    ActivityFrame frame;
    bool moved = false;
    // Node glow follows the loudest channel, lifted so that quiet tracks still show.
    auto glow = [&frame] (const juce::String& id, std::pair<float, float> peak) {
        // The power of 0.35 raises low peaks far more than high ones: 0.01 becomes about 0.2 and
        // 0.1 about 0.45. Peaks of 0.00005 or less add no entry, and peaks above 1 are capped at
        // 1.
        if (const float v = std::max (peak.first, peak.second); v > 0.00005f)
            if (const float a = juce::jlimit (0.0f, 1.0f, std::pow (v, 0.35f)); a > 0.01f)
                frame.levels.push_back ({id, a});
    };
    for (const auto& t : state.tracks)
    {
        // The per-track arrays hold 128 entries, so a track outside that range is left out of the
        // frame altogether.
        if (t.index < 0 || t.index >= 128)
            continue;
        const auto i = (size_t)t.index;
        const auto id = RG::nodeIdForTrack (t);
        const auto peak = engine.getTrackMeterLevels (t.index);
        const auto secondary = meterMode == 0   ? std::pair<float, float>{}
                               : meterMode == 2 ? engine.getTrackVuLevels (t.index)
                                                : engine.getTrackRmsLevels (t.index);
        // update() stands before the || on purpose. The other way round, one moving meter would
        // short-circuit the call for the tracks after it and their ballistics would stop.
        moved = trackMeters[i].update (peak, secondary, now) || moved;
        frame.meters.push_back ({id, trackMeters[i]});
        glow (id, peak);
        // MIDI flow: a moving counter lights the track's MIDI input, then fades. Unprimed, the
        // counters are only recorded, so MIDI that came while hidden does not flash.
        const int counter = engine.getTrackMidiActivity (t.index);
        if (!primed)
        {
            midiCounters[i] = counter;
            midiFlow[i] = 0.0f;
        }
        else if (counter != midiCounters[i])
        {
            // Tested for a difference and not for growth, so a counter that wraps or restarts
            // still counts as activity.
            midiCounters[i] = counter;
            // Each later tick without new MIDI multiplies this by 0.82. After 24 ticks, about 0.8
            // seconds at 30 Hz, it is below 0.01 and the flow is no longer sent.
            midiFlow[i] = 1.0f;
            frame.flows.push_back ({"midi-in", id, RG::EdgeRole::midiInput, -1, 1.0f});
        }
        else if ((midiFlow[i] *= 0.82f) > 0.01f)
            frame.flows.push_back ({"midi-in", id, RG::EdgeRole::midiInput, -1, midiFlow[i]});
        collectRouterFlows (frame, state, t, id);
    }
    // Set after the loop, so the whole first pass records counters and none of its tracks flashes.
    primed = true;
    const auto peak = engine.getMasterMeterLevels();
    const auto secondary = meterMode == 0 ? std::pair<float, float>{} : meterMode == 2 ? engine.getMasterVuLevels() : engine.getMasterRmsLevels();
    moved = masterMeter.update (peak, secondary, now) || moved;
    frame.meters.push_back ({"master", masterMeter});
    glow ("master", peak);
    canvas->setMeterFrame (std::move (frame), moved);
}

void RoutingGraphPanel::collectRouterFlows (ActivityFrame& frame, const VirodadStore::AppState& state, const VirodadStore::TrackState& track,
                                            const juce::String& nodeId) const
{
    if (!routerActivityProvider)
        return;
    // The position in midiEffects serves as the slot index, both when asking for the level and in
    // the flow, so two routers on one track stay apart.
    for (size_t j = 0; j < track.midiEffects.size(); ++j)
    {
        const auto& slot = track.midiEffects[j];
        if (slot.bypass || slot.internalPluginId != "midi_router")
            continue;
        const float level = routerActivityProvider (track.index, (int)j);
        if (level <= 0.01f)
            continue;
        // The returned var is a temporary, but JUCE shares arrays between vars by reference count,
        // so the pointer stays valid while slot.state holds the array. A missing property gives
        // null.
        const auto* outputs = slot.state.getProperty ("outputs", {}).getArray();
        if (outputs == nullptr)
            continue;
        for (const auto& o : *outputs)
        {
            // An output without the flag is on, as its wire is.
            const auto targetId = o.getProperty ("targetId", {}).toString();
            if (!(bool)o.getProperty ("enabled", true) || targetId.isEmpty())
                continue;
            // Type 1 names a MIDI device and type 0 a track uid. Another type, or a uid that
            // matches no track, leaves the target empty and adds no flow, as does an output back
            // to the same node.
            juce::String target;
            if (const int type = (int)o.getProperty ("type", 0); type == 1)
                target = "midi-out:" + targetId;
            else if (const auto* other = state.findTrackByUid (targetId); type == 0 && other != nullptr)
                target = RG::nodeIdForTrack (*other);
            if (target.isNotEmpty() && target != nodeId)
                frame.flows.push_back ({nodeId, target, RG::EdgeRole::midiRouter, (int)j, level});
        }
    }
}

// Carries out a request that has already been judged. The area is where a follow-up menu opens, if
// the request needs one.
void RoutingGraphPanel::performConnection (const Request& r, Area area)
{
    switch (r.kind)
    {
        case Kind::rejected: send (M::RoutingStatusMessageIntent{Virodad::RoutingEditRules::rejectionMessage (r.rejection)}); break;
        case Kind::audioRoute: send (M::RoutingConnectAudioRouteIntent{r.sourceTrackId, r.outputTargetId}); break;
        case Kind::midiRoute:
            send (M::RoutingConnectMidiRouteIntent{r.sourceTrackId, r.midiTargetUid, r.midiDeviceId, r.midiDeviceName});
            break;
        case Kind::sidechainRoute:
        {
            // Copied because the choice may come from a menu that is answered after this call has
            // returned, when r may be gone.
            const auto target = r.targetTrackId, source = r.sourceTrackId;
            chooseSidechainTarget (target, area, [this, target, source] (int slot) {
                send (M::RoutingSetSidechainSourceIntent{target, slot, source, {}});
            });
            break;
        }
        case Kind::masterOutput:
            if (r.hardwareOutputIndex >= 0)
                send (M::SetMasterOutputChannelIntent{r.hardwareOutputIndex});
            break;
        case Kind::midiInputPicker: send (M::ShowMidiInputMenuIntent{r.targetTrackIndex, area}); break;
        case Kind::audioInputPicker: send (M::ShowAudioInputMenuIntent{r.targetTrackIndex, area}); break;
        case Kind::sidechainInputPicker:
        {
            const auto target = r.targetTrackId;
            chooseSidechainTarget (target, area, [this, target, area] (int slot) {
                send (M::RoutingShowSidechainSourceMenuIntent{target, slot, area});
            });
            break;
        }
        default: break;
    }
}

// A negative output means the track's main output; 0 and up is the index of an extra output, which
// has its own pair of intents.
void RoutingGraphPanel::setOutputRoute (juce::int64 source, juce::int64 target, int output, bool disconnect)
{
    if (output < 0)
    {
        if (disconnect)
            send (M::RoutingDisconnectAudioRouteIntent{source, target});
        else
            send (M::RoutingConnectAudioRouteIntent{source, target});
    }
    else if (disconnect)
        send (M::RoutingDisconnectAuxRouteIntent{source, output, target});
    else
        send (M::RoutingConnectAuxRouteIntent{source, output, target});
}

void RoutingGraphPanel::setEdgeLevel (const Edge& edge, float level)
{
    if (!edge.isLevelEditable())
        return;
    // The edge knows its source by track id but the intent takes an index, so it is looked up at
    // the time of the edit. A track that is gone ends the call.
    const int index = state().findTrackIndex (edge.sourceTrackId);
    if (index < 0)
        return;
    send (M::SetTrackSendLevelIntent{index, edge.outputTargetId, juce::jlimit (0.0f, 1.0f, level)});
}

void RoutingGraphPanel::removeEdge (const Edge& e)
{
    using R = RG::EdgeRole;
    // Wires that are set in another place are not removed; the user gets a message saying so.
    if (!e.isRemovable())
    {
        send (M::RoutingStatusMessageIntent{
            Virodad::RoutingEditRules::rejectionMessage (Virodad::RoutingEditRules::Rejection::setElsewhere)});
        return;
    }
    switch (e.role)
    {
        // One wire can stand for the main output and extra outputs to the same target. With
        // auxBusIndices {2, 3}, a single intent removes the main route and both extra ones, true
        // meaning that the main output is included.
        case R::mainOutput:
            if (e.auxBusIndices.empty())
                send (M::RoutingDisconnectAudioRouteIntent{e.sourceTrackId, e.outputTargetId});
            else
                send (M::RoutingDisconnectOutputsIntent{e.sourceTrackId, e.outputTargetId, true, e.auxBusIndices});
            break;
        // Here the main output is not part of the wire, hence false in the grouped intent. With no
        // more than one index listed, auxBusIndex names the output.
        case R::auxOutput:
            if (e.auxBusIndices.size() <= 1)
                send (M::RoutingDisconnectAuxRouteIntent{e.sourceTrackId, e.auxBusIndex, e.outputTargetId});
            else
                send (M::RoutingDisconnectOutputsIntent{e.sourceTrackId, e.outputTargetId, false, e.auxBusIndices});
            break;
        // A router output ends on a track or on a device; the track uid is used when there is one,
        // otherwise the device id.
        case R::midiRouter:
            send (M::RoutingDisconnectMidiRouteIntent{e.sourceTrackId, e.slotIndex,
                                                      e.midiTargetUid.isNotEmpty() ? e.midiTargetUid : e.midiDeviceId});
            break;
        // A source id of 0 clears the key of that slot.
        case R::sidechain: send (M::RoutingSetSidechainSourceIntent{e.targetTrackId, e.slotIndex, 0, {}}); break;
        case R::beatsMidiOut: send (M::RoutingDisconnectBeatsMidiOutIntent{e.sourceTrackId}); break;
        default: break;
    }
}
