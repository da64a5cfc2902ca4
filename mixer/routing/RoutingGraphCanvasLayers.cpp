#include "mixer/routing/RoutingGraphCanvas.h"

#include "theme/ThemePalette.h"
#include "widgets/BandedImagePaint.h"

#include <cstring>
#include <optional>

// The canvas's cached layers: the wires and cards at rest, the layer composed over them
// for hover, selection, activity and the drop target, and what paint puts on top.

namespace RG = Virodad::RoutingGraph;

namespace
{
const ThemePalette& pal() { return ThemePalette::instance(); }
} // namespace

// The bands share nothing they wait on (their own rasters, glyph tables and rows; the wire
// lines and laid-out text found without queueing), so a layer of the full window is split
// this many ways where the cores are there.
constexpr int layerBands = 8;

// Wires cross the columns steeply; past this slope the raster walks them segment by segment.
constexpr float wireSteepLimit = 2.0f;

class RoutingGraphPanel::Canvas::RasterLoan
{
public:
    explicit RasterLoan (Canvas& c) : canvas (c)
    {
        spare.setSteepLimit (wireSteepLimit);
        const std::scoped_lock l (canvas.rasterLock);
        for (size_t i = 0; i < canvas.rasters.size(); ++i)
            if (!canvas.rasterLent[i])
            {
                canvas.rasterLent[i] = true;
                index = i;
                break;
            }
        glyphUse.emplace (index < canvas.rasters.size() ? canvas.bandGlyphs[index] : spareGlyphs);
    }
    ~RasterLoan()
    {
        glyphUse.reset();
        if (index < canvas.rasters.size())
        {
            const std::scoped_lock l (canvas.rasterLock);
            canvas.rasterLent[index] = false;
        }
    }
    Virodad::PolylineRaster* get()
    {
        if (index >= canvas.rasters.size())
            return &spare;
        canvas.rasters[index].setSteepLimit (wireSteepLimit);
        return &canvas.rasters[index];
    }

    // What a band (an image at `top` in the layer's pixels) draws its wires with.
    WirePixels pixelsFor (juce::Image& band, int top, float scale)
    {
        return {get(), {&band, {0, top}, band.getBounds().translated (0, top), scale}};
    }

private:
    Canvas& canvas;
    size_t index = ~size_t{0};
    Virodad::PolylineRaster spare; // more bands than rasters: one of its own
    Virodad::GlyphEdgeTables spareGlyphs;
    std::optional<Virodad::GlyphEdgeTables::Use> glyphUse; // the band's text drawn from its tables
};

void RoutingGraphPanel::Canvas::paintRestingWires (juce::Graphics& g, const WirePixels& px)
{
    const auto& p = pal();
    g.drawImageAt (backgroundImage(), 0, 0);
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (viewTransform());
    const auto& layout = getLayout();
    const int gw = RG::gridWidth (layout), ch = RG::contentHeight (layout);
    g.setColour (p.app.grid.beatLineFaded.withAlpha (0.22f));
    for (int x = 0; x <= gw; x += RG::gridCell)
        g.drawVerticalLine (x, 0.0f, (float)ch);
    for (int y = 50; y <= ch; y += RG::gridCell)
        g.drawHorizontalLine (y, 0.0f, (float)gw);
    const auto visible = g.getClipBounds();
    for (size_t k = 0; k < snapshot.edges.size(); ++k)
        drawEdgeAt (g, px, k, visible);
}

void RoutingGraphPanel::Canvas::paintRestingCards (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (viewTransform());
    const auto visible = g.getClipBounds();
    for (const auto& [id, r] : getLayout().entries)
        if (const auto* n = nodeOfEntry (id); n != nullptr && r.expanded (12).intersects (visible))
            drawNode (g, *n, r, false);
}

juce::Rectangle<float> RoutingGraphPanel::Canvas::drawEdgeAt (juce::Graphics& g, const WirePixels& px, size_t k, juce::Rectangle<int> visible)
{
    const auto& e = snapshot.edges[k];
    if (e.type == RG::EdgeType::sidechain && !showSidechains)
        return {};
    const auto& geo = edgeGeometryAt (k);
    if (!geo.valid)
        return {};
    // The stroke's glow, the arrow head and the label all lie within this.
    const auto bounds = geo.path.getBounds().expanded (40.0f);
    if (!bounds.toNearestIntEdges().intersects (visible))
        return {};
    if (e.type == RG::EdgeType::sidechain)
        drawSidechainWire (g, px, k, e, geo);
    else
        drawWire (g, px, k, e, geo);
    return bounds;
}

bool RoutingGraphPanel::Canvas::differsFromRest (const Edge& e, Pass rest) const
{
    if (e.type == RG::EdgeType::sidechain && !showSidechains)
        return false;
    if (wireActivity (e) > 0.0f)
        return true;
    const auto m = wireEmphasis (e);
    if (m.emphasised || m.selected)
        return true;
    return rest == Pass::dimmed ? hoveredNodeId.isEmpty() : hoveredNodeId.isNotEmpty();
}

const RoutingGraphPanel::Canvas::RestingLayer& RoutingGraphPanel::Canvas::restingLayer (Pass rest, const LayerKey& key)
{
    auto& cached = restingLayers[rest == Pass::dimmed ? 1 : 0];
    auto restKey = key;
    restKey.activitySerial = 0;
    restKey.hoveredNode = restKey.litNode = {};
    restKey.hoveredEdge = restKey.selectedEdge = -1;
    if (!cached.image.isValid() || !(cached.key == restKey))
    {
        const int w = std::max (1, juce::roundToInt ((float)key.width * key.scale));
        const int h = std::max (1, juce::roundToInt ((float)key.height * key.scale));
        const juce::ScopedValueSetter<Pass> drawing (pass, rest);
        // The bands draw at once: what they read is made before they start.
        backgroundImage();
        getLayout();
        prepareEdgeGeometries();
        cached.wires = juce::Image (juce::Image::RGB, w, h, false);
        cached.image = juce::Image (juce::Image::RGB, w, h, false);
        // One pass: each band draws its wires, keeps them as its rows of the wires at rest, then
        // draws the cards over them. Hand-off: the bands write disjoint rows of the wires' pixels,
        // opened here and closed after the last band is joined.
        const juce::Image::BitmapData wirePixels (cached.wires, juce::Image::BitmapData::writeOnly);
        Virodad::BandedImagePaint::paintBands (cached.image, [this, &key, &wirePixels] (juce::Graphics& bg, juce::Image& band, int top) {
            RasterLoan loan (*this);
            {
                juce::Graphics::ScopedSaveState saved (bg);
                bg.addTransform (juce::AffineTransform::scale (key.scale));
                paintRestingWires (bg, loan.pixelsFor (band, top, key.scale));
            }
            {
                const juce::Image::BitmapData bandPixels (band, juce::Image::BitmapData::readOnly);
                const auto rowBytes = (size_t)(bandPixels.width * bandPixels.pixelStride);
                for (int y = 0; y < bandPixels.height; ++y)
                    std::memcpy (wirePixels.getLinePointer (top + y), bandPixels.getLinePointer (y), rowBytes);
            }
            bg.addTransform (juce::AffineTransform::scale (key.scale));
            paintRestingCards (bg);
        }, false, layerBands);
        cached.key = restKey;
        ++restingRenders;
    }
    return cached;
}

bool RoutingGraphPanel::Canvas::atRest() const
{
    if (hoveredNodeId.isNotEmpty() || (connectionDrag && connectionDrag->target))
        return false;
    return std::none_of (snapshot.edges.begin(), snapshot.edges.end(), [this] (const Edge& e) { return differsFromRest (e, Pass::resting); });
}

void RoutingGraphPanel::Canvas::paintLayer (juce::Graphics& g, const WirePixels& px, const LayerKey& key, const RestingLayer& resting)
{
    // The wires and cards at rest (or dimmed beside a hovered card) come from their own image;
    // a card drawn otherwise now first gets back the wires under it, then the wires that look
    // otherwise go over everything, then those cards and the ones such wires cross.
    const auto rest = hoveredNodeId.isNotEmpty() ? Pass::dimmed : Pass::resting;
    const auto toLayer = viewTransform().scaled (key.scale);
    const auto contentVisible = g.getClipBounds().toFloat().transformedBy (viewTransform().inverted()).getSmallestIntegerContainer();
    std::vector<size_t> changedEdges;
    std::vector<juce::Rectangle<float>> changedBounds;
    for (size_t k = 0; k < snapshot.edges.size(); ++k)
        if (differsFromRest (snapshot.edges[k], rest))
        {
            const auto& geo = edgeGeometryAt (k);
            if (const auto b = geo.path.getBounds().expanded (40.0f); geo.valid && b.toNearestIntEdges().intersects (contentVisible))
            {
                changedEdges.push_back (k);
                changedBounds.push_back (b);
            }
        }
    const auto lit = connectionDrag && connectionDrag->target ? connectionDrag->target->nodeId : juce::String();
    std::vector<std::pair<const Node*, Area>> cards;
    for (const auto& [id, r] : getLayout().entries)
    {
        const auto* n = nodeOfEntry (id);
        if (n == nullptr || !r.expanded (12).intersects (contentVisible))
            continue;
        const auto card = r.toFloat().expanded (12.0f);
        if (id == hoveredNodeId || id == lit
            || std::any_of (changedBounds.begin(), changedBounds.end(), [&card] (const auto& b) { return b.intersects (card); }))
            cards.emplace_back (n, r);
    }
    {
        juce::Graphics::ScopedSaveState unscaled (g);
        g.addTransform (juce::AffineTransform::scale (1.0f / key.scale));
        g.drawImageAt (resting.image, 0, 0);
        for (const auto& [n, r] : cards)
        {
            // The card with its outline, in layer pixels.
            const auto area = r.toFloat().expanded (2.0f).transformedBy (toLayer).getSmallestIntegerContainer().expanded (1);
            g.drawImage (resting.wires, area.getX(), area.getY(), area.getWidth(), area.getHeight(), area.getX(), area.getY(),
                         area.getWidth(), area.getHeight());
        }
    }
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (viewTransform());
    for (const auto k : changedEdges)
        drawEdgeAt (g, px, k, contentVisible);
    for (const auto& [n, r] : cards)
        drawNode (g, *n, r, false);
}

void RoutingGraphPanel::Canvas::paint (juce::Graphics& g)
{
    bandFonts = {};
    ++paintCount;
    const auto& p = pal();
    auto indexOf = [this] (const std::optional<Edge>& edge) {
        if (edge)
            for (size_t k = 0; k < snapshot.edges.size(); ++k)
                if (snapshot.edges[k].sameRoute (*edge))
                    return (int)k;
        return -1;
    };
    const auto& layout = getLayout();
    prepareEdgeGeometries(); // the bands below only read them
    LayerKey key;
    key.width = getWidth();
    key.height = getHeight();
    key.scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    key.zoom = zoom;
    key.panX = panX;
    key.panY = panY;
    key.snapshotSerial = snapshotSerial;
    key.layoutSerial = layoutSerial;
    key.activitySerial = activitySerial;
    key.paletteGeneration = p.generation;
    key.hoveredNode = hoveredNodeId;
    key.litNode = connectionDrag && connectionDrag->target ? connectionDrag->target->nodeId : juce::String();
    key.hoveredEdge = indexOf (hoveredEdge);
    key.selectedEdge = indexOf (selectedEdge);
    key.showSidechains = showSidechains;
    auto unlit = [] (LayerKey k) {
        k.litNode = {};
        return k;
    };
    // The layer may be the picture at rest itself, which nothing draws into.
    const bool layerIsResting = layer.getPixelData() == restingLayers[0].image.getPixelData();
    if (layerValid && !(key == layerKey) && unlit (key) == unlit (layerKey))
    {
        if (layerIsResting)
            layer = layer.createCopy();
        // Only the drop target moved: draw the cards it left and reached afresh, clipped to them.
        for (const auto& id : {layerKey.litNode, key.litNode})
            if (const auto area = litNodeLayerArea (id, key.scale); !area.isEmpty())
            {
                const auto& resting = restingLayer (hoveredNodeId.isNotEmpty() ? Pass::dimmed : Pass::resting, key);
                juce::Graphics lg (layer);
                lg.reduceClipRegion (area);
                lg.addTransform (juce::AffineTransform::scale (key.scale));
                RasterLoan loan (*this);
                auto px = loan.pixelsFor (layer, 0, key.scale);
                px.target.clip = area.getIntersection (layer.getBounds());
                paintLayer (lg, px, key, resting);
            }
        layerKey = key;
        ++layerPatches;
    }
    else if ((!layerValid || !(key == layerKey)) && atRest())
    {
        // Nothing is drawn otherwise than at rest: the picture at rest is the layer.
        layer = restingLayer (Pass::resting, key).image;
        layerKey = key;
        layerValid = true;
        ++layerRenders;
    }
    else if (!layerValid || !(key == layerKey))
    {
        const int w = std::max (1, juce::roundToInt ((float)getWidth() * key.scale));
        const int h = std::max (1, juce::roundToInt ((float)getHeight() * key.scale));
        if (layer.getWidth() != w || layer.getHeight() != h || layerIsResting)
            layer = juce::Image (juce::Image::RGB, w, h, false);
        const auto& resting = restingLayer (hoveredNodeId.isNotEmpty() ? Pass::dimmed : Pass::resting, key);
        Virodad::BandedImagePaint::paintBands (layer, [this, &key, &resting] (juce::Graphics& lg, juce::Image& band, int top) {
            RasterLoan loan (*this);
            lg.addTransform (juce::AffineTransform::scale (key.scale));
            paintLayer (lg, loan.pixelsFor (band, top, key.scale), key, resting);
        }, false, layerBands);
        layerKey = key;
        layerValid = true;
        ++layerRenders;
    }
    g.drawImage (layer, getLocalBounds().toFloat());
    {
        // Ports come from kept pictures when the canvas's pixels are the display's (else drawn as paths).
        const bool portPicturesFit = std::abs (key.scale - 1.0f) < 1.0e-6f;
        juce::Rectangle<int> visible;
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (viewTransform());
            visible = g.getClipBounds();
            for (const auto& [id, r] : layout.entries)
                if (const auto* n = nodeOfEntry (id); n != nullptr && r.expanded (12).intersects (visible))
                {
                    drawNodeMeter (g, *n, r);
                    if (!portPicturesFit)
                        drawPorts (g, *n, r);
                }
        }
        if (portPicturesFit)
            drawPortsFromPictures (g, visible);
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (viewTransform());
        drawAddTrackButton (g, layout.addTrackButton);
        drawDragPreview (g);
    }
    const int band = std::min (RG::headerBandHeight, getHeight());
    g.setColour (p.app.tracks.laneBgEven.darker (0.15f));
    g.fillRect (0, 0, getWidth(), band);
    g.setColour (p.app.tracks.border.withAlpha (0.55f));
    g.drawHorizontalLine (band - 1, 0.0f, (float)getWidth());
    drawHeader (g);
}

