#pragma once

#include "mixer/MixerIntents.h"
#include "mixer/MixerViewModel.h"
#include "mixer/routing/RoutingEditRules.h"
#include "mixer/routing/RoutingGraph.h"
#include "mixer/routing/RoutingLayout.h"
#include "theme/PeakMeter.h"
#include "theme/StereoMeterState.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class HostAudioProcessor;
namespace VirodadStore
{
class StateStore;
struct AppState;
struct TrackState;
} // namespace VirodadStore

// The routing graph view: every input, track, bus, the master and the
// outputs as node cards with their wires, on a pannable, zoomable canvas.
// A dropped wire, a menu choice or a prompt leaves as a mixer intent; the
// panel never writes the store. Message thread; the engine is only read
// for live levels, the store's state only to judge routes and fill menus.
class RoutingGraphPanel : public juce::Component, private Virodad::UiClockedTimer
{
public:
    using Snapshot = Virodad::RoutingGraph::Snapshot;
    using Edge = Virodad::RoutingGraph::Edge;
    using Node = Virodad::RoutingGraph::Node;
    // The port of the target node a connection ends on.
    using TargetPort = Virodad::RoutingGraph::PortKind;
    using Request = Virodad::RoutingEditRules::ConnectionRequest;
    using Area = juce::Rectangle<int>;

    using StereoMeterState = ::StereoMeterState;
    // What the canvas shows of the project playing: wire flows, node glow and card meters.
    struct ActivityFrame
    {
        struct ConnectionLevel
        {
            juce::String source, target;
            Virodad::RoutingGraph::EdgeRole role = Virodad::RoutingGraph::EdgeRole::mainOutput;
            int slotIndex = -1;
            float level = 0.0f;
        };
        struct NodeLevel
        {
            juce::String nodeId;
            float level = 0.0f;
        };
        struct NodeMeter
        {
            juce::String nodeId;
            StereoMeterState meter;
        };
        std::vector<ConnectionLevel> flows;
        std::vector<NodeLevel> levels;
        std::vector<NodeMeter> meters;
        bool sameLevels (const ActivityFrame& other) const;
    };

    class Canvas;
    class SidechainToggleButton : public juce::Button
    {
    public:
        SidechainToggleButton();
        void paintButton (juce::Graphics&, bool over, bool down) override;
    };

    RoutingGraphPanel (HostAudioProcessor& engine, VirodadStore::StateStore& store,
                       const std::array<juce::Colour, 12>& trackColours);
    ~RoutingGraphPanel() override;

    std::function<void (const Virodad::Mixer::Intent&)> onIntent;
    std::function<bool()> validateSnapshot;
    std::function<const Snapshot&()> snapshotProvider;
    std::function<float (int trackIndex, int slotIndex)> routerActivityProvider;
    std::function<std::vector<Virodad::Mixer::SidechainTargetOption> (juce::int64 trackId)> sidechainTargetsProvider;
    std::function<std::vector<std::pair<juce::String, juce::String>>()> midiOutputsProvider;
    std::function<std::vector<Virodad::RoutingEditRules::AuxOutputInfo> (juce::int64 trackId)> auxOutputsProvider;

    void refresh();
    void setMeterMode (int mode);
    int getMeterMode() const noexcept { return meterMode; }
    Canvas& getCanvas() noexcept { return *canvas; }
    SidechainToggleButton& getSidechainToggle() noexcept { return *sidechainToggle; }

    // The edits every route takes, also used by the control commands.
    void performConnection (const Request& request, Area screenArea);
    void setOutputRoute (juce::int64 sourceTrackId, juce::int64 targetId, int output, bool disconnect);
    void setEdgeLevel (const Edge& edge, float level);
    void removeEdge (const Edge& edge);

    // Menus: built by these, shown at the area (tests read them built).
    juce::PopupMenu makeCanvasMenu();
    juce::PopupMenu makeNodeMenu (const juce::String& nodeId, Area screenArea);
    juce::PopupMenu makeEdgeMenu (const Edge& edge, Area screenArea);
    // The level a prompt's text means, 0..1, or none for text it cannot use.
    static std::optional<float> parseLevelText (const juce::String& text);

    // Control operations for the control commands: each first brings the
    // snapshot up to date, then ends as the intents the mouse would send.
    struct ControlResult
    {
        bool ok = true;
        juce::String code, text;
    };
    juce::var describeGraph();
    ControlResult describeOutputChoices (const juce::String& source, const juce::String& target, juce::var& result);
    ControlResult connectFromControl (const juce::String& source, const juce::String& target, TargetPort port,
                                      std::optional<int> slotIndex = std::nullopt,
                                      std::optional<int> auxIndex = std::nullopt);
    ControlResult disconnectOutputFromControl (const juce::String& source, const juce::String& target, int output);
    ControlResult disconnectFromControl (const juce::String& source, const juce::String& target,
                                         std::optional<Virodad::RoutingGraph::EdgeRole> role = std::nullopt);
    ControlResult setLevelFromControl (const juce::String& source, const juce::String& target, float level);
    void fitFromControl();
    float getZoom() const;
    // "routing/node/<id>", "routing/port/<id>/<port>", "routing/edge/<from>/<to>[/<role>]", "routing/add":
    // the element's rectangle in canvas coordinates, when it is on screen.
    bool resolveAnchor (const juce::String& path, juce::Rectangle<float>& area);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;

    // The 30 Hz tick; public so tests can drive it.
    void timerCallback() override;
    void refreshActivity();
    // The flows of the track's MIDI routers that pass something now, from its node to where each output goes.
    void collectRouterFlows (ActivityFrame& frame, const VirodadStore::AppState& state, const VirodadStore::TrackState& track,
                             const juce::String& nodeId) const;
    bool isActivityPrimed() const noexcept { return primed; }
    int getRebuildCount() const noexcept { return rebuilds; }

private:
    void rebuildCanvas();
    void refreshForControl();
    void showMenu (juce::PopupMenu menu, Area screenArea);
    void showCanvasContextMenu (Area screenArea);
    void showNodeContextMenu (const juce::String& nodeId, Area screenArea);
    void showEdgeContextMenu (const Edge& edge, Area screenArea);
    void promptEdgeLevel (const Edge& edge);
    void chooseSidechainTarget (juce::int64 trackId, Area screenArea, std::function<void (int)> onChosen);
    bool chooseSourceOutput (const Request& request, Area screenArea);
    void addOutputTargetsSubmenu (juce::PopupMenu& menu, const Node& node);
    void addMidiTargetsSubmenu (juce::PopupMenu& menu, const Node& node);
    void addSidechainSourceItems (juce::PopupMenu& menu, const Node& node, Area screenArea);
    void addMasterOutputSubmenu (juce::PopupMenu& menu);
    bool addEdgeOutputChoices (juce::PopupMenu& menu, const Edge& edge);
    void addOutputChoiceItems (juce::PopupMenu& menu, juce::int64 sourceTrackId, juce::int64 targetId,
                               const std::vector<Virodad::RoutingEditRules::OutputChoice>& choices,
                               bool allowDisconnect);
    void applySidechainVisibility();
    void send (const Virodad::Mixer::Intent& intent) const
    {
        if (onIntent)
            onIntent (intent);
    }
    const VirodadStore::AppState& state() const;

    HostAudioProcessor& engine;
    VirodadStore::StateStore& store;
    const std::array<juce::Colour, 12>& trackColours;
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<SidechainToggleButton> sidechainToggle;

    // Live activity: MIDI counters and flows per track index, meters.
    std::array<int, 128> midiCounters{};
    std::array<float, 128> midiFlow{};
    std::array<StereoMeterState, 128> trackMeters{};
    StereoMeterState masterMeter;
    bool primed = false;
    int meterMode = 0;
    int rebuilds = 0;
};
