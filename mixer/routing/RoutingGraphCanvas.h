#pragma once

#include "mixer/routing/RoutingGraphPanel.h"
#include "mixer/routing/WireStrokeCache.h"
#include "widgets/GlyphEdgeTables.h"
#include "widgets/PolylineRaster.h"

#include <map>
#include <mutex>
#include <tuple>

// The node-and-wire editor inside the routing panel. It changes only its
// own view, hover, selection, drags and user-placed node positions (kept
// until the program ends); every other effect leaves through a callback.
// Message thread.
class RoutingGraphPanel::Canvas : public juce::Component
{
public:
    using Layout = Virodad::RoutingGraph::Layout;
    using EdgeGeometry = Virodad::RoutingGraph::EdgeGeometry;
    using PortKind = Virodad::RoutingGraph::PortKind;

    struct PortRef
    {
        juce::String nodeId;
        PortKind portKind = PortKind::output;
        bool operator== (const PortRef&) const = default;
    };

    using MeterFrame = RoutingGraphPanel::ActivityFrame;

    struct ConnectionDrag
    {
        juce::String sourceNodeId, sourceKey;
        juce::Point<float> pointer;
        std::optional<PortRef> target;
        Request request;
        std::vector<PortRef> candidates;
    };

    Canvas();
    ~Canvas() override;

    std::function<void (int)> onNodeSelected;
    std::function<void()> onMasterSelected;
    std::function<void()> onAudioInputSelected;
    std::function<void()> onAddTrack;
    std::function<void (const juce::String&, Area)> onNodeContextMenu;
    std::function<void (const Edge&, Area)> onEdgeContextMenu;
    std::function<void (Area)> onCanvasContextMenu;
    std::function<void (const Request&, Area)> onConnectionRequested;
    std::function<void (Virodad::RoutingEditRules::Rejection)> onConnectionRejected;
    std::function<void (const Edge&)> onDeleteEdge;
    std::function<void (const Edge&, float)> onEdgeLevelChanged;
    std::function<void (const Edge&)> onEdgeDoubleClicked;
    std::function<const VirodadStore::AppState&()> stateProvider;

    void setSnapshot (Snapshot&& snapshot, const std::array<juce::Colour, 12>& colours);
    void setMeterFrame (MeterFrame&& frame, bool forceRepaint);
    const MeterFrame& getMeterFrame() const noexcept { return meterFrame; }
    void fitToView();
    juce::Point<float> screenToContent (juce::Point<float> p) const;
    juce::AffineTransform viewTransform() const { return juce::AffineTransform::scale (zoom).translated (panX, panY); }
    std::optional<Edge> findEdge (const juce::String& source, const juce::String& target,
                                  std::optional<Virodad::RoutingGraph::EdgeRole> role = std::nullopt) const;

    const Snapshot& getSnapshot() const noexcept { return snapshot; }
    const Layout& getLayout();
    float getZoom() const noexcept { return zoom; }
    juce::Point<float> getPan() const noexcept { return {panX, panY}; }
    const std::optional<Edge>& getSelectedEdge() const noexcept { return selectedEdge; }
    void clearSelection() { selectedEdge.reset(); }
    const std::optional<ConnectionDrag>& getConnectionDrag() const noexcept { return connectionDrag; }
    const Virodad::RoutingGraph::NodePositions& getNodePositions() const noexcept { return nodePositions; }
    int getPaintCount() const noexcept { return paintCount; }

    bool showSidechains = true;
    int meterMode = 0;

    // Hit tests and geometry, content coordinates.
    juce::String nodeAt (juce::Point<int> p);
    std::optional<PortRef> hitTestPort (juce::Point<float> p, float radius);
    std::optional<Edge> hitTestEdge (juce::Point<float> p);
    EdgeGeometry edgeGeometry (const Edge& edge);
    // The geometry of the snapshot's edge k, with its parallel slot (kept for the snapshot and layout).
    const EdgeGeometry& edgeGeometryAt (size_t k);
    // Makes the kept geometries current; paint does so before its bands start, which only read them.
    void prepareEdgeGeometries();
    float parallelEdgeOffset (const Edge& edge) const;
    Area nodeScreenArea (const juce::String& nodeId);
    std::optional<juce::Point<float>> edgeClickPoint (const Edge& edge);
    // Kept for tests: they find a port to drag from.
    juce::Point<float> portPositionOf (const PortRef& port);

    void updateHover (juce::Point<float> p);
    void clearHover();
    void beginConnectionDrag (const PortRef& output, juce::Point<float> p);
    std::vector<PortRef> validDropTargets (const juce::String& sourceNodeId);
    void updateDropTarget (juce::Point<float> p);
    void resetNodeDrag();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    struct Emphasis
    {
        bool emphasised = false, selected = false;
        float alphaScale = 1.0f, extraWidth = 0.0f, glow = 0.0f, labelAlpha = 1.0f;
    };

    void clampPan();
    const Node* nodeOfEntry (const juce::String& id) const
    {
        const auto it = nodeIndex.find (id);
        return it == nodeIndex.end() ? nullptr : &snapshot.nodes[it->second];
    }
    float wireActivity (const Edge& edge) const;
    // Each edge's activity from the meter frame, by its index in the snapshot.
    void updateEdgeActivity();
    std::vector<float> edgeActivity;
    std::vector<EdgeGeometry> edgeGeometries;
    std::pair<juce::uint64, juce::uint64> edgeGeometriesFor{~juce::uint64{0}, ~juce::uint64{0}};
    Emphasis wireEmphasis (const Edge& edge) const;
    juce::Colour wireColour (Virodad::RoutingGraph::EdgeType type, bool dimmed, float activity) const;
    juce::Colour nodeColour (const Node& node) const;
    void drawHeader (juce::Graphics&);
    // Where one band of a layer draws its wires straight into pixels: the image it paints
    // (placed at its rows of the layer, clipped as its Graphics is) and a raster of its own.
    struct WirePixels
    {
        Virodad::PolylineRaster* raster = nullptr;
        Virodad::PolylineRaster::Target target;
    };
    // Lends each band a raster and glyph tables of its own (its scratch memory) while it paints.
    class RasterLoan;
    // k: the edge's index in the snapshot, whose flattened line the cache keeps.
    void drawWire (juce::Graphics&, const WirePixels&, size_t k, const Edge&, const EdgeGeometry&);
    void drawSidechainWire (juce::Graphics&, const WirePixels&, size_t k, const Edge&, const EdgeGeometry&);
    // The line's pieces (content coordinates) stroked in up to two layers (widths in content units),
    // each end carried on by capReach (content units) as a round cap would reach.
    // A wire's glow (when lit or emphasised) and its line, wider with its activity.
    void strokeWire (const WirePixels&, const WireStrokeCache::Pieces&, juce::Colour, float base, float activity, const Emphasis&);
    void strokePieces (const WirePixels&, const WireStrokeCache::Pieces&, std::initializer_list<Virodad::PolylineRaster::Layer>,
                       float capReach);
    // The flattening accuracy Graphics::strokePath would use in this context.
    static float strokeAccuracy (const juce::Graphics& g) { return g.getInternalContext().getPhysicalPixelScaleFactor(); }
    const juce::Image& backgroundImage();
    void drawWireLabel (juce::Graphics&, const juce::String&, juce::Rectangle<float>, juce::Colour, const Emphasis&);
    void drawNode (juce::Graphics&, const Node&, Area, bool withMeter = true);
    void drawNodeMeter (juce::Graphics&, const Node&, Area);
    enum class Pass
    {
        live,
        resting,
        dimmed
    };
    struct LayerKey;
    void paintRestingWires (juce::Graphics&, const WirePixels&);
    void paintRestingCards (juce::Graphics&);
    struct RestingLayer;
    // Runs on several threads at once (one per band of the layer): reads only.
    void paintLayer (juce::Graphics&, const WirePixels&, const LayerKey&, const RestingLayer&);
    // Draws the snapshot's edge k when it is shown and within `visible`; gives the area it may cover.
    juce::Rectangle<float> drawEdgeAt (juce::Graphics&, const WirePixels&, size_t k, juce::Rectangle<int> visible);
    bool differsFromRest (const Edge&, Pass rest) const;
    // Nothing hovered, lit, selected or active: the layer would be the picture at rest.
    bool atRest() const;
    const RestingLayer& restingLayer (Pass rest, const LayerKey&);
    void drawStatusChips (juce::Graphics&, const Node&, juce::Colour, juce::Rectangle<float>);
    void drawNodeBadges (juce::Graphics&, const Node&, juce::Colour, Area);
    void drawPorts (juce::Graphics&, const Node&, Area);
    // How a port shows now: its dot, the ground ring around it and the drop ring (none when clear).
    struct PortLook
    {
        juce::Colour colour, ring;
        float radius = 4.5f, alpha = 0.32f;
    };
    PortLook portLook (const Node&, PortKind) const;
    static void drawPortLook (juce::Graphics&, const PortLook&, juce::Point<float> centre);
    // Every visible card's ports from kept pictures; g in the canvas's pixels, `visible` in content coordinates.
    void drawPortsFromPictures (juce::Graphics&, juce::Rectangle<int> visible);
    struct PortPictureKey
    {
        juce::uint32 colour, ring;
        float radius, alpha, fx, fy;
        auto tie() const { return std::tie (colour, ring, radius, alpha, fx, fy); }
        bool operator< (const PortPictureKey& o) const { return tie() < o.tie(); }
    };
    std::map<PortPictureKey, juce::Image> portPictures;
    float portPicturesZoom = 0.0f;
    juce::uint64 portPicturesPalette = 0;
    void drawAddTrackButton (juce::Graphics&, Area);
    // The dragged wire as paint draws it; its bounds (content coordinates) are what a drag frame repaints.
    struct DragPreview
    {
        juce::Path path;
        juce::Point<float> end;
        juce::Colour colour;
        juce::String text;
        juce::Rectangle<float> bounds;
    };
    std::optional<DragPreview> dragPreview();
    void drawDragPreview (juce::Graphics&);
    juce::Rectangle<int> litNodeLayerArea (const juce::String& nodeId, float scale);
    const StereoMeterState* meterFor (const juce::String& nodeId) const;

    Snapshot snapshot;
    std::map<juce::String, size_t> nodeIndex;
    // The fonts the bands draw with, made afresh by each paint before they start (making a font
    // reads JUCE's typeface cache under its lock, which bands would queue on; the default
    // typeface follows the theme).
    struct BandFonts
    {
        juce::Font wireLabel{10.0f}, chip{8.3f, juce::Font::bold}, badge{7.8f}, cardLabel{12.5f, juce::Font::bold}, cardDetail{10.5f};
    };
    BandFonts bandFonts;
    // The base fill and gradient, kept for the size and palette it was made with.
    juce::Image background;
    juce::uint64 backgroundGeneration = ~juce::uint64{0};
    // Grid, wires and cards (all but their meters) for one view, hover, selection and activity;
    // meters, ports and the dragged wire go over it each frame.
    struct LayerKey
    {
        int width = 0, height = 0;
        float scale = 0.0f, zoom = 0.0f, panX = 0.0f, panY = 0.0f;
        juce::uint64 snapshotSerial = 0, layoutSerial = 0, activitySerial = 0, paletteGeneration = 0;
        juce::String hoveredNode, litNode;
        int hoveredEdge = -1, selectedEdge = -1;
        bool showSidechains = true;
        bool operator== (const LayerKey&) const = default;
    };
    LayerKey layerKey;
    juce::Image layer;
    // Grid, wires and cards with no activity, hover or selection of wires, and the same without the
    // cards: at rest and dimmed (as beside a hovered card). Kept for the view, snapshot, layout and
    // palette; the layer starts from one of them.
    struct RestingLayer
    {
        LayerKey key;
        juce::Image image, wires; // with the cards, and what lies under them
    };
    std::array<RestingLayer, 2> restingLayers;
    WireStrokeCache wireStrokes; // an entry serves only an equal path, so it outlives snapshots
    // Rasters for the bands of a paint, lent one to a band. Hand-off: a band takes a free one under
    // the lock and gives it back when its painter returns; all are back when the paint returns.
    std::array<Virodad::PolylineRaster, 8> rasters;
    std::array<Virodad::GlyphEdgeTables, 8> bandGlyphs; // lent with the raster of the same index
    std::array<bool, 8> rasterLent{};
    std::mutex rasterLock;
    Pass pass = Pass::live;
    int restingRenders = 0;
    bool layerValid = false;
    juce::uint64 snapshotSerial = 0, layoutSerial = 0, activitySerial = 0;
    int layerRenders = 0, layerPatches = 0;
    juce::Rectangle<int> lastDragRepaint;

public:
    int getLayerRenderCount() const noexcept { return layerRenders; }
    int getRestingRenderCount() const noexcept { return restingRenders; }
    int getLayerPatchCount() const noexcept { return layerPatches; }
    int getWireStrokesMade() const { return wireStrokes.getStrokesMade(); }
    // What a connection drag repaints for its current state, local coordinates: the
    // wire, its end, a refusal's box and the target card with its ports.
    juce::Rectangle<int> dragFrameArea();
    const juce::Rectangle<int>& getLastDragRepaint() const noexcept { return lastDragRepaint; }
    // The next paint composes the layer afresh over the images at rest it keeps.
    // Kept for tests (with invalidateAllLayers): they compare a cached paint with a fresh one.
    void invalidateLayer() noexcept { layerValid = false; }
    // The next paint draws everything afresh, the images at rest too.
    void invalidateAllLayers() noexcept
    {
        layerValid = false;
        for (auto& r : restingLayers)
            r.image = {};
    }

private:
    std::array<juce::Colour, 12> trackColours{};
    MeterFrame meterFrame;
    bool meterRepaintPending = false;
    int meterFrameCount = 0;

    float zoom = 1.0f, panX = 0.0f, panY = 0.0f;
    juce::Point<float> panStart;
    bool isPanning = false, hasFittedView = false;
    // Set by the user's pan, zoom or node drag; Fit to view clears it. The graph's bounds at the last fit.
    bool viewMovedByUser = false;
    juce::Rectangle<int> fittedContent;

    juce::String hoveredNodeId;
    std::optional<PortRef> hoveredPort;
    std::optional<Edge> hoveredEdge, selectedEdge;
    std::optional<ConnectionDrag> connectionDrag;
    juce::String draggedNodeId, draggedNodeKey;
    juce::Point<int> draggedNodeOrigin;
    bool isDraggingNode = false, addTrackHovered = false, addTrackPressed = false, suppressNextMouseUp = false;

    Virodad::RoutingGraph::NodePositions nodePositions;
    std::optional<Layout> layoutCache;
    std::vector<std::pair<int, int>> parallelEdgeSlots;
    int paintCount = 0;
};
