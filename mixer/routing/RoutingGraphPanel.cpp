#include "mixer/routing/RoutingGraphPanel.h"

#include "engine/HostAudioProcessor.h"
#include "mixer/routing/RoutingGraphCanvas.h"
#include "store/StateStore.h"
#include "theme/ThemePalette.h"

namespace RG = Virodad::RoutingGraph;
namespace M = Virodad::Mixer;
using Kind = RoutingGraphPanel::Request::Kind;

RoutingGraphPanel::SidechainToggleButton::SidechainToggleButton() : juce::Button ("Sidechains")
{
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
    const float iw = std::max (body.getWidth() - 16.0f, 0.0f), t = std::min (iw, 12.0f);
    g.setColour (on ? p.accent.primary : p.text.muted);
    g.fillEllipse (juce::Rectangle<float> (8, 8).withCentre ({body.getX() + 8 + t / 2, body.getCentreY()}));
    g.setColour (on ? p.text.bright : p.text.muted);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (juce::translate ("Sidechains"),
                juce::Rectangle<float> (body.getX() + 8 + t, body.getY(), iw - t, body.getHeight()).toNearestInt(),
                juce::Justification::centredLeft, true);
}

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

    applySidechainVisibility();
    sidechainToggle->onClick = [this] { applySidechainVisibility(); };
    addAndMakeVisible (*sidechainToggle);

    startTimerHz (30);
    refresh();
}

RoutingGraphPanel::~RoutingGraphPanel()
{
    stopTimer();
}

const VirodadStore::AppState& RoutingGraphPanel::state() const { return store.getState(); }

void RoutingGraphPanel::refresh()
{
    if (!validateSnapshot || !snapshotProvider)
        return;
    validateSnapshot();
    rebuildCanvas();
}

void RoutingGraphPanel::rebuildCanvas()
{
    if (!snapshotProvider)
        return;
    auto copy = snapshotProvider();
    canvas->setSnapshot (std::move (copy), trackColours);
    ++rebuilds;
}

void RoutingGraphPanel::setMeterMode (int mode)
{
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
    if (!show && canvas->getSelectedEdge() && canvas->getSelectedEdge()->type == RG::EdgeType::sidechain)
        canvas->clearSelection();
    canvas->repaint();
}

void RoutingGraphPanel::paint (juce::Graphics& g) { g.fillAll (ThemePalette::instance().app.pluginWindow.background); }

void RoutingGraphPanel::resized()
{
    canvas->setBounds (getLocalBounds());
    sidechainToggle->setBounds (getWidth() - 134, 27, 118, 24);
}

bool RoutingGraphPanel::keyPressed (const juce::KeyPress& key)
{
    return key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey;
}

void RoutingGraphPanel::visibilityChanged()
{
    if (!isVisible())
        primed = false;
}

void RoutingGraphPanel::timerCallback()
{
    if (!isShowing())
        return;
    if (canvas->isMouseOverOrDragging (true))
        canvas->updateHover (canvas->screenToContent (canvas->getMouseXYRelative().toFloat()));
    else
        canvas->clearHover();
    refreshActivity();
    if (validateSnapshot && validateSnapshot())
        rebuildCanvas();
}

void RoutingGraphPanel::refreshActivity()
{
    const auto now = PeakMeterBallistics::nowMs();
    const auto& snap = canvas->getSnapshot();
    Canvas::MeterFrame frame;
    bool meterMoved = !primed;
    auto feed = [&] (StereoMeterState& m, std::pair<float, float> peak, std::pair<float, float> secondary) {
        m.left.update (peak.first, now);
        m.right.update (peak.second, now);
        if (std::abs (peak.first - m.lastLeft) > 0.001f || std::abs (peak.second - m.lastRight) > 0.001f)
            meterMoved = true;
        m.lastLeft = peak.first;
        m.lastRight = peak.second;
        m.secondaryLeft = secondary.first;
        m.secondaryRight = secondary.second;
    };
    for (const auto& n : snap.nodes)
    {
        if (n.kind == RG::NodeKind::master)
        {
            const auto secondary = meterMode == 2 ? engine.getMasterVuLevels() : engine.getMasterRmsLevels();
            feed (masterMeter, engine.getMasterMeterLevels(), meterMode == 0 ? std::pair<float, float>{} : secondary);
            frame.meters.push_back ({n.id, masterMeter});
            frame.levels.push_back ({n.id, std::max (masterMeter.lastLeft, masterMeter.lastRight)});
            continue;
        }
        if ((n.kind != RG::NodeKind::track && n.kind != RG::NodeKind::bus) || n.trackIndex < 0 || n.trackIndex >= 128)
            continue;
        const auto i = (size_t)n.trackIndex;
        const auto secondary = meterMode == 2 ? engine.getTrackVuLevels (n.trackIndex) : engine.getTrackRmsLevels (n.trackIndex);
        feed (trackMeters[i], engine.getTrackMeterLevels (n.trackIndex), meterMode == 0 ? std::pair<float, float>{} : secondary);
        frame.meters.push_back ({n.id, trackMeters[i]});
        frame.levels.push_back ({n.id, std::max (trackMeters[i].lastLeft, trackMeters[i].lastRight)});
        // MIDI flow: a moving counter lights the track's MIDI input, then fades.
        const int counter = engine.getTrackMidiActivity (n.trackIndex);
        midiFlow[i] = primed && counter != midiCounters[i] ? 1.0f : midiFlow[i] * 0.8f;
        midiCounters[i] = counter;
        if (midiFlow[i] > 0.01f)
            frame.flows.push_back ({"midi-in", n.id, RG::EdgeRole::midiInput, -1, midiFlow[i]});
    }
    if (routerActivityProvider)
        for (const auto& e : snap.edges)
            if (e.role == RG::EdgeRole::midiRouter)
                if (const auto* from = snap.findNode (e.source); from != nullptr && from->trackIndex >= 0)
                    if (const float level = routerActivityProvider (from->trackIndex, e.slotIndex); level > 0.0f)
                        frame.flows.push_back ({e.source, e.target, e.role, e.slotIndex, level});
    primed = true;
    canvas->setMeterFrame (std::move (frame), meterMoved);
}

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
    const int index = state().findTrackIndex (edge.sourceTrackId);
    if (index < 0)
        return;
    send (M::SetTrackSendLevelIntent{index, edge.outputTargetId, juce::jlimit (0.0f, 1.0f, level)});
}

void RoutingGraphPanel::removeEdge (const Edge& e)
{
    using R = RG::EdgeRole;
    if (!e.isRemovable())
    {
        send (M::RoutingStatusMessageIntent{
            Virodad::RoutingEditRules::rejectionMessage (Virodad::RoutingEditRules::Rejection::setElsewhere)});
        return;
    }
    switch (e.role)
    {
        case R::mainOutput:
            if (e.auxBusIndices.empty())
                send (M::RoutingDisconnectAudioRouteIntent{e.sourceTrackId, e.outputTargetId});
            else
                send (M::RoutingDisconnectOutputsIntent{e.sourceTrackId, e.outputTargetId, true, e.auxBusIndices});
            break;
        case R::auxOutput:
            if (e.auxBusIndices.size() <= 1)
                send (M::RoutingDisconnectAuxRouteIntent{e.sourceTrackId, e.auxBusIndex, e.outputTargetId});
            else
                send (M::RoutingDisconnectOutputsIntent{e.sourceTrackId, e.outputTargetId, false, e.auxBusIndices});
            break;
        case R::midiRouter:
            send (M::RoutingDisconnectMidiRouteIntent{e.sourceTrackId, e.slotIndex,
                                                      e.midiTargetUid.isNotEmpty() ? e.midiTargetUid : e.midiDeviceId});
            break;
        case R::sidechain: send (M::RoutingSetSidechainSourceIntent{e.targetTrackId, e.slotIndex, 0, {}}); break;
        case R::beatsMidiOut: send (M::RoutingDisconnectBeatsMidiOutIntent{e.sourceTrackId}); break;
        default: break;
    }
}
