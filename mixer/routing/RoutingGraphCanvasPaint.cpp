/*
 * Draws the canvas piece by piece: wires with arrow heads and labels, cards, ports, the drag
 * preview, the header and the backdrop. For a wire, wireActivity and wireEmphasis give the state,
 * wireColour and emphasise turn it into a colour, and strokePieces sends the line to the band's
 * raster, while heads and labels go through juce::Graphics. The member pass decides whether hover,
 * selection and activity count at all, so one set of drawing code serves both the cached pictures
 * and the live layer over them. Wires, cards, ports and the preview are measured in content units
 * and mapped by viewTransform; the header works in the canvas's own units. Cached text shares
 * textMutex, which a caller must not already hold.
 */
#include "mixer/routing/RoutingGraphCanvas.h"

#include "Common/TrackColourThemes.h"
#include "theme/ThemePalette.h"
#include "widgets/GlyphButtons.h"
#include "widgets/GlyphEdgeTables.h"

#include <cmath>
#include <memory>
#include <optional>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace RG = Virodad::RoutingGraph;

namespace
{
const ThemePalette& pal() { return ThemePalette::instance(); }
juce::Colour audioColour() { return pal().accent.tertiary; }
juce::Colour midiColour() { return pal().accent.secondary; }
juce::Colour sidechainColour() { return pal().accent.primary; }
juce::Colour canvasBase() { return pal().app.pluginWindow.background; }
const juce::Colour warning{0xffff4500};

// The layers are painted in bands on several threads, and JUCE's typefaces fill their
// glyph tables on first use without a lock. A line of text is laid out once per text, font
// and box (JUCE's own cache holds 128 lines, fewer than a canvas shows) and drawn moved to where
// its box is. Laying out (which may fill a glyph table) takes the text lock alone; a band draws a
// laid-out line from glyph tables of its own sharing the lock, so the bands draw their text at
// once (JUCE's glyph cache would have them queue glyph by glyph). The laid-out lines are added and
// dropped only under the lock alone; a band keeps the line it draws, so none goes while it is drawn.
std::shared_mutex textMutex;
// One line of text laid out with its box at the origin. Position is not part of it, so the same
// label in an equal box elsewhere reuses it; the text itself is the map's key.
struct LaidOutLine
{
    // Compared exactly when a line is looked up: a box of another width or height gets a line of
    // its own.
    float width, height;
    int justification;
    bool ellipsis;
    Virodad::GlyphEdgeTables::Line line;
};
std::unordered_map<juce::String, std::vector<std::shared_ptr<const LaidOutLine>>> laidOutLines;
// Counts distinct texts, the keys of the map; several fonts or boxes of one text count once.
constexpr size_t laidOutLimit = 4096;

// Draws one line with the font and colour already set on g. It looks the line up under the shared
// lock, lays it out under the exclusive lock if it is new, then draws it moved to the box's
// corner.
void drawTextLocked (const juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification j, bool ellipsis)
{
    // Tested before any locking, so text outside a band's clip costs that band no wait.
    if (text.isEmpty() || !g.getInternalContext().clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;
    const auto font = g.getCurrentFont();
    // Call only with textMutex held, shared or alone, since it walks the map.
    auto find = [&]() -> std::shared_ptr<const LaidOutLine> {
        const auto lines = laidOutLines.find (text);
        if (lines != laidOutLines.end())
            for (const auto& l : lines->second)
                if (l->width == area.getWidth() && l->height == area.getHeight() && l->justification == j.getFlags()
                    && l->ellipsis == ellipsis && l->line.font == font)
                    return l;
        return nullptr;
    };
    std::shared_lock shared (textMutex);
    auto line = find();
    if (line == nullptr)
    {
        // A shared lock cannot be raised to an exclusive one: asking for the lock alone while
        // still holding it shared would leave the thread waiting for itself.
        shared.unlock();
        {
            const std::unique_lock alone (textMutex);
            // Another band may have added this very line between the two locks; without a second
            // look it would be stored twice.
            line = find();
            if (line == nullptr)
            {
                // The whole store goes at once. The test comes before the insertion, so the map
                // can reach 4097 texts; the next missing line then empties it.
                if (laidOutLines.size() > laidOutLimit)
                    laidOutLines.clear();
                auto made = std::make_shared<LaidOutLine> (LaidOutLine{area.getWidth(), area.getHeight(), j.getFlags(), ellipsis, {font, {}, {}, {}}});
                // Laid out from the origin and cut to the width, with an ellipsis if asked for;
                // the next step moves the glyphs to their place within the box.
                made->line.glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), ellipsis);
                made->line.glyphs.justifyGlyphs (0, made->line.glyphs.getNumGlyphs(), 0.0f, 0.0f, area.getWidth(), area.getHeight(), j);
                // Done while the line can still be changed and no other thread can see it. Once in
                // the map it is handed out as const.
                Virodad::GlyphEdgeTables::prepare (made->line);
                laidOutLines[text].push_back (made);
                line = std::move (made);
            }
        }
        // The map may be emptied before this lock is gained; the pointer in line keeps the glyphs
        // alive all the same.
        shared.lock();
    }
    const auto at = juce::AffineTransform::translation (area.getX(), area.getY());
    // A band draws from its own glyph tables; elsewhere (or where they cannot serve) through JUCE, alone.
    if (auto* tables = Virodad::GlyphEdgeTables::current(); tables != nullptr && tables->draw (const_cast<juce::Graphics&> (g), line->line, at))
        return;
    // Let go before the lock is asked for alone, for the same reason as above. The drawing below
    // needs no map entry, only the line held here.
    shared.unlock();
    const std::unique_lock alone (textMutex);
    line->line.glyphs.draw (g, at);
}
// Whole-number boxes go through the float version, so they find the same kept lines as a float box
// of equal size.
void drawTextLocked (const juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification j, bool ellipsis)
{
    drawTextLocked (g, text, area.toFloat(), j, ellipsis);
}
void drawTextLocked (const juce::Graphics& g, const juce::String& text, int x, int y, int w, int h, juce::Justification j, bool ellipsis)
{
    drawTextLocked (g, text, juce::Rectangle<int> (x, y, w, h).toFloat(), j, ellipsis);
}
// Keeps nothing between calls: layout and drawing both run under the exclusive lock each time. It
// is used for the header's hint and the refusal message, which paint draws after the bands have
// finished.
template <typename... Args>
void drawFittedTextLocked (const juce::Graphics& g, Args&&... args)
{
    const std::unique_lock alone (textMutex);
    g.drawFittedText (std::forward<Args> (args)...);
}

void fitText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification j)
{
    drawTextLocked (g, text, area, j, true);
}
} // namespace

namespace
{
// A node's colour text: six characters take an opaque "FF" in front; eight are
// ARGB read from the hex digits among them (other characters skipped).
std::optional<juce::Colour> nodeColourFromText (const juce::String& text)
{
    // For example "3366cc" becomes "FF3366cc" and is read as 0xff3366cc, fully opaque.
    const auto argb = text.length() == 6 ? "FF" + text : text;
    // Empty text, or any length other than six or eight, gives no colour, and the caller's
    // value_or supplies its own.
    if (argb.length() != 8)
        return std::nullopt;
    return juce::Colour ((juce::uint32) argb.getHexValue64());
}
} // namespace

juce::Colour RoutingGraphPanel::Canvas::nodeColour (const Node& n) const
{
    switch (n.kind)
    {
        case RG::NodeKind::midiInput:
        case RG::NodeKind::midiOutput: return midiColour();
        case RG::NodeKind::audioInput: return audioColour();
        case RG::NodeKind::track:
        case RG::NodeKind::bus:
        {
            // A readable custom colour wins over the palette. The index is raised to at least 0
            // and wrapped at 12, so 14 picks entry 2 and -1 picks entry 0.
            auto colour = nodeColourFromText (n.customColor).value_or (trackColours[(size_t) (juce::jmax (0, n.colorIndex) % 12)]);
            // A muted card turns grey at 60 percent of its brightness: 0.8 becomes 0.48. Wires
            // take their colour by type and are not affected here.
            if (n.mute)
                colour = colour.withSaturation (0.0f).withBrightness (juce::jlimit (0.0f, 1.0f, 0.6f * colour.getBrightness()));
            return colour;
        }
        case RG::NodeKind::master:
            // No custom colour and an unreadable one lead to slightly different greys: 0xff333333
            // for empty text, 0xff353535 for text that does not parse.
            if (n.customColor.isEmpty())
                return juce::Colour (0xff333333);
            return nodeColourFromText (n.customColor).value_or (juce::Colour (0xff353535));
        default: return pal().app.grid.labelText;
    }
}

// How strongly a wire is flowing now, which feeds its colour, width and glow.
float RoutingGraphPanel::Canvas::wireActivity (const Edge& e) const
{
    // Pictures at rest are kept across changes of activity, so no flow may be drawn into them.
    if (pass != Pass::live)
        return 0.0f;
    // Paint asks for the snapshot's own edges; their flows are found once a frame.
    const auto k = (size_t)(&e - snapshot.edges.data());
    if (&e >= snapshot.edges.data() && k < edgeActivity.size())
        return edgeActivity[k];
    // An edge from outside the snapshot's array is matched by its route instead. edgeActivity may
    // be shorter than the edges; a wire without an entry counts as silent.
    for (size_t i = 0; i < snapshot.edges.size() && i < edgeActivity.size(); ++i)
        if (snapshot.edges[i].sameRoute (e))
            return edgeActivity[i];
    return 0.0f;
}

// Combines three states in order: the hovered card sets the ground, then a selected wire, or else
// a hovered wire, is raised above it. differsFromRest reads the selected and emphasised flags to
// decide which wires must be drawn again over the resting picture.
RoutingGraphPanel::Canvas::Emphasis RoutingGraphPanel::Canvas::wireEmphasis (const Edge& e) const
{
    Emphasis m;
    if (pass != Pass::live)
    {
        // The resting pass draws every wire at rest, or as dimmed beside a hovered card.
        if (pass == Pass::dimmed)
        {
            // Must stay equal to the values for unrelated wires in the live pass below.
            // differsFromRest leaves such wires to the dimmed picture, so differing numbers would
            // make a wire jump when it is redrawn.
            m.alphaScale = 0.24f;
            m.labelAlpha = 0.34f;
        }
        return m;
    }
    m.selected = selectedEdge && e.sameRoute (*selectedEdge);
    const bool hovered = hoveredEdge && e.sameRoute (*hoveredEdge);
    if (hoveredNodeId.isNotEmpty())
    {
        if (e.source == hoveredNodeId || e.target == hoveredNodeId)
        {
            m.emphasised = true;
            m.alphaScale = 1.22f;
            m.extraWidth = 1.15f;
            m.glow = 0.48f;
        }
        else
        {
            // The wire does not touch the hovered card and fades back; selection or hover of the
            // wire itself can still lift it below.
            m.alphaScale = 0.24f;
            m.labelAlpha = 0.34f;
        }
    }
    // Selection sets the alpha outright but only ever raises width and glow. A selected wire away
    // from the hovered card thus goes from 0.24 to 1.3, not to a mixture of the two.
    if (m.selected)
    {
        m.emphasised = true;
        m.alphaScale = 1.3f;
        m.extraWidth = std::max (m.extraWidth, 1.8f);
        m.glow = std::max (m.glow, 0.6f);
        m.labelAlpha = 1.0f;
    }
    else if (hovered)
    {
        // Each value is a maximum, so hovering never weakens a wire. One on the hovered card keeps
        // its 1.22, 1.15 and 0.48 and gains only a full label; an unrelated one rises from 0.24 to
        // 1.1.
        m.emphasised = true;
        m.alphaScale = std::max (m.alphaScale, 1.1f);
        m.extraWidth = std::max (m.extraWidth, 0.9f);
        m.glow = std::max (m.glow, 0.3f);
        m.labelAlpha = 1.0f;
    }
    return m;
}

// Activity above 0.01 takes precedence over dimmed, so a dimmed edge regains its colour while
// something flows through it.
juce::Colour RoutingGraphPanel::Canvas::wireColour (RG::EdgeType type, bool dimmed, float activity) const
{
    const auto base = type == RG::EdgeType::midi ? midiColour() : type == RG::EdgeType::sidechain ? sidechainColour() : audioColour();
    if (activity > 0.01f)
    {
        const float e = juce::jlimit (0.0f, 1.0f, activity);
        // Alpha has a floor of 0.82: activity 0.1 would give 0.71 and is lifted to 0.82, while 0.5
        // gives 0.83 and a colour 27 percent of the way to white.
        return base.interpolatedWith (juce::Colours::white, 0.54f * e).withAlpha (std::max (0.68f + 0.3f * e, 0.82f));
    }
    return dimmed ? base.withSaturation (0.0f).withAlpha (0.22f) : base.withAlpha (0.72f);
}

namespace
{
juce::Colour emphasise (juce::Colour c, bool emphasised, bool selected, float alphaScale)
{
    if (emphasised)
        c = c.interpolatedWith (juce::Colours::white, selected ? 0.3f : 0.18f);
    return c.withAlpha (juce::jlimit (0.03f, 1.0f, c.getFloatAlpha() * alphaScale));
}
} // namespace

void RoutingGraphPanel::Canvas::drawWireLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r,
                                              juce::Colour colour, const Emphasis& m)
{
    if (text.isEmpty())
        return;
    // A faded label with labelAlpha 0.34 gets a backing of about 0.28; a full one gets 0.82.
    const float a = std::min (0.82f * m.labelAlpha, 1.0f);
    if (a <= 0.02f)
        return;
    g.setColour (canvasBase().withAlpha (a));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.9f * m.labelAlpha)));
    g.setFont (bandFonts.wireLabel);
    fitText (g, text, r.reduced (4.0f, 0.0f), juce::Justification::centred);
}

// Strokes each piece straight into the band's pixels, with up to two layers of width and colour.
// Widths and capReach come in content units. The juce::Graphics transform plays no part here, so
// points and widths are taken through the view by hand.
void RoutingGraphPanel::Canvas::strokePieces (const WirePixels& px, const WireStrokeCache::Pieces& pieces,
                                              std::initializer_list<Virodad::PolylineRaster::Layer> layers, float capReach)
{
    if (px.raster == nullptr)
        return;
    // Widths from content units to view units (the raster takes them on to pixels).
    std::array<Virodad::PolylineRaster::Layer, 2> inView{};
    int used = 0;
    // Layers with no width or no opacity are dropped, and a third visible one would be ignored, as
    // inView holds two.
    for (const auto& l : layers)
        if (l.width > 0.0f && l.colour.getAlpha() > 0 && used < (int)inView.size())
            inView[(size_t)used++] = {l.width * zoom, l.colour};
    if (used == 0)
        return;
    const auto toView = viewTransform();
    std::vector<juce::Point<float>> points;
    for (const auto& piece : pieces)
    {
        // A single point has no direction to carry on along and no line to stroke.
        if (piece.size() < 2)
            continue;
        points.resize (piece.size());
        for (size_t i = 0; i < piece.size(); ++i)
            points[i] = piece[i].transformedBy (toView);
        // Carried on along the line's first and last directions, as far as a round cap reaches.
        auto carry = [&points, capReach, this] (size_t end, size_t inner) {
            const auto d = points[end] - points[inner];
            // Where the end points coincide there is no direction, and the division would blow up;
            // the end stays put. Otherwise a capReach of 0.75 at zoom 2 moves the end 1.5 view
            // units outward.
            if (const float length = d.getDistanceFromOrigin(); length > 1.0e-4f)
                points[end] += d * (capReach * zoom / length);
        };
        if (capReach > 0.0f)
        {
            carry (0, 1);
            // With just two points this measures from the first point already moved. The direction
            // is the same and the step is divided by the new length, so the reach still comes out
            // right.
            carry (points.size() - 1, points.size() - 2);
        }
        px.raster->stroke (px.target, points.data(), (int)points.size(), inView.data(), used);
    }
}

// Shared by plain wires and self loops. With base 1.5, activity 0.5 and no emphasis, the glow is
// 5.5 wide at 0.17 of the colour's alpha, the line is 3.1 wide, and both ends are carried on by
// 1.55.
void RoutingGraphPanel::Canvas::strokeWire (const WirePixels& px, const WireStrokeCache::Pieces& pieces, juce::Colour colour,
                                            float base, float activity, const Emphasis& m)
{
    const float gl = juce::jlimit (0.0f, 1.0f, activity + m.glow);
    // The glow and the line in one pass; both ends carried on as the line's round cap reaches
    // (the glow's wider cap lies under the port and the arrow head).
    const float core = base + m.extraWidth + 3.2f * activity;
    if (gl > 0.01f)
        strokePieces (px, pieces, {{base + m.extraWidth + 8 * gl, colour.withMultipliedAlpha (0.34f * gl)}, {core, colour}}, 0.5f * core);
    else
        strokePieces (px, pieces, {{core, colour}}, 0.5f * core);
}

// Draws a MIDI or audio wire. The line goes into the band's pixels through px, the head and label
// through g onto the same band, so the order of calls is the order of stacking: the head covers
// the line's lengthened end.
void RoutingGraphPanel::Canvas::drawWire (juce::Graphics& g, const WirePixels& px, size_t k, const Edge& e, const EdgeGeometry& geo)
{
    if (!geo.valid)
        return;
    const float activity = wireActivity (e);
    const auto m = wireEmphasis (e);
    const auto colour = emphasise (wireColour (e.type, e.dimmed, activity), m.emphasised, m.selected, m.alphaScale);
    juce::Path head;
    juce::Rectangle<float> label;
    float base = 1.5f;
    if (geo.isSelfLoop)
    {
        // A loop comes back to its card from the right, so the head points left: the tip is at the
        // end and the base 7 units to its right.
        head.addTriangle (geo.end, {geo.end.x + 7, geo.end.y - 5}, {geo.end.x + 7, geo.end.y + 5});
        const auto S = RG::layoutBoundsOf (getLayout(), e.source).toFloat();
        label = {S.getRight() + 10, S.getY() - 2, 78, 18};
    }
    else
    {
        // Level sets the width of audio wires only, from 0.54 at level 0 to 1.26 at level 1; other
        // wires keep 1.5.
        if (e.type == RG::EdgeType::audio)
            base = 0.54f + 0.72f * e.level;
        head.addTriangle (geo.end, {geo.end.x - 8, geo.end.y - 4}, {geo.end.x - 8, geo.end.y + 4});
        const float mx = std::trunc (geo.start.x + (geo.end.x - geo.start.x) / 2);
        // The label follows the wire's sideways offset so that parallel wires do not stack their
        // labels. From y 100 to 200 with an offset of 20 the centre is at 165.
        const float my = std::trunc (geo.start.y + (geo.end.y - geo.start.y) / 2 + 0.75f * geo.parallelOffset);
        label = {mx - 38, my - 9, 76, 18};
    }
    // The kept stroke is asked for by edge index, stroke kind, path and the accuracy g needs, so k
    // must be this edge's place in the snapshot.
    strokeWire (px, *wireStrokes.get (k, WireStrokeCache::Stroke::plain, geo.path, strokeAccuracy (g)), colour, base, activity, m);
    g.setColour (colour);
    g.fillPath (head);
    drawWireLabel (g, e.label, label, colour, m);
}

// Unlike the other wires, glow and line are stroked apart, since the glow follows the unbroken
// path and the line the dashes. The glow must come first or it would tint the dashes.
void RoutingGraphPanel::Canvas::drawSidechainWire (juce::Graphics& g, const WirePixels& px, size_t k, const Edge& e, const EdgeGeometry& geo)
{
    if (!geo.valid)
        return;
    const float activity = wireActivity (e);
    const auto m = wireEmphasis (e);
    const auto colour = emphasise (wireColour (e.type, e.dimmed, activity), m.emphasised, m.selected, m.alphaScale);
    const float gl = juce::jlimit (0.0f, 1.0f, activity + m.glow);
    const float accuracy = strokeAccuracy (g);
    if (gl > 0.01f)
        strokePieces (px, *wireStrokes.get (k, WireStrokeCache::Stroke::plain, geo.path, accuracy),
                      {{3 + 6 * gl, colour.withMultipliedAlpha (0.3f * gl)}}, 0.0f);
    // Shared by the bands, which only read it; the language makes its first construction safe
    // across threads.
    static const std::vector<float> dashes{5.0f, 4.0f};
    // Activity does not widen the dashes; it shows in the colour and the glow. Each piece is
    // carried on by half this width at both ends, which narrows the gaps a little.
    const float dashWidth = m.extraWidth + 1.5f;
    strokePieces (px, *wireStrokes.get (k, WireStrokeCache::Stroke::dashed, geo.path, accuracy, dashes), {{dashWidth, colour}},
                  0.5f * dashWidth);
    g.setColour (colour);
    juce::Path head;
    // The wire arrives from above, so the head points down with its base 8 units over the end.
    head.addTriangle (geo.end, {geo.end.x - 4, geo.end.y - 8}, {geo.end.x + 4, geo.end.y - 8});
    g.fillPath (head);
    drawWireLabel (g, e.label,
                   {std::trunc (geo.end.x + 0.4f * geo.parallelOffset) - 38, std::trunc (geo.end.y - 0.6f * geo.sidechainLift) - 9, 76, 18},
                   colour, m);
}

// A node without an entry in the current meter frame gives null; the cards then keep the full
// width for their title. The result points into meterFrame and is for use within the same paint.
const RoutingGraphPanel::StereoMeterState* RoutingGraphPanel::Canvas::meterFor (const juce::String& id) const
{
    for (const auto& m : meterFrame.meters)
        if (m.nodeId == id)
            return &m.meter;
    return nullptr;
}


// Lays the chips out from left to right; x is shared with the lambda and moves on only for chips
// that are shown, so absent states leave no gap.
void RoutingGraphPanel::Canvas::drawStatusChips (juce::Graphics& g, const Node& n, juce::Colour c, juce::Rectangle<float> area)
{
    float x = area.getX();
    const float y = area.getY() + 1;
    auto chip = [&] (const juce::String& text) {
        // Estimated from the number of characters: "S" gives 15 and is raised to 16, "IN" gives
        // 22, and "FX OFF" gives 50 and is held at 40.
        const float w = juce::jlimit (16.0f, 40.0f, 7.0f * (float)text.length() + 8.0f);
        g.setColour (c.withAlpha (0.18f));
        g.fillRoundedRectangle ({x, y, w, 12}, 4.0f);
        g.setColour (c.withAlpha (0.85f));
        g.setFont (bandFonts.chip);
        fitText (g, text, {x, y, w, 12}, juce::Justification::centred);
        x += w + 4;
    };
    if (n.solo)
        chip ("S");
    if (n.mute)
        chip ("M");
    if (n.armed)
    {
        Virodad::drawRecordArmButton (g, {x, y, 16, 12}, true, false, 4.0f);
        // The button's width of 16 and the usual gap of 4, as a one-letter chip takes.
        x += 20;
    }
    if (n.monitor)
        chip ("IN");
    if (n.effectChainBypassed)
        chip (juce::translate ("FX OFF"));
}

void RoutingGraphPanel::Canvas::drawNodeBadges (juce::Graphics& g, const Node& n, juce::Colour c, Area area)
{
    if (area.getWidth() < 80)
        return;
    juce::StringArray badges;
    if (n.midiEffectCount > 0)
        badges.add (juce::translate ("MIDI") + " " + juce::String (n.midiEffectCount));
    // Added for every card that gets this far, so there is at least one badge and the division by
    // count below is never by zero.
    badges.add (juce::translate (n.trackType == 0 ? "INST" : n.trackType == 1 ? "AUDIO" : n.trackType == 2 ? "DRUMS" : "BUS"));
    if (n.effectCount > 0)
        badges.add (juce::translate ("FX") + " " + juce::String (n.effectCount));
    const int count = std::min (badges.size(), 4);
    // Each badge takes an equal share less the gap: 152 units for three badges give 50 - 3 = 47.
    // None is narrower than 28.
    const int bw = std::max (area.getWidth() / count - 3, 28);
    int x = area.getX();
    for (int i = 0; i < count; ++i)
    {
        g.setColour (c.withAlpha (0.1f));
        g.fillRoundedRectangle (Area (x, area.getY(), bw, area.getHeight()).toFloat(), 3.0f);
        g.setColour (pal().text.label.withAlpha (0.78f));
        g.setFont (bandFonts.badge);
        drawTextLocked (g, badges[i], x + 3, area.getY(), std::max (bw - 6, 0), area.getHeight(), juce::Justification::centred, true);
        x += bw + 3;
    }
}

// Painted over the finished layer in each frame, so moving levels do not force the cached cards to
// be drawn again. The rectangle must match the one in drawNode.
void RoutingGraphPanel::Canvas::drawNodeMeter (juce::Graphics& g, const Node& n, Area r)
{
    const auto* meter = meterFor (n.id);
    if (meter == nullptr || (n.kind != RG::NodeKind::track && n.kind != RG::NodeKind::bus && n.kind != RG::NodeKind::master))
        return;
    // x + w is the card's right edge whatever the strip's width, so the meter starts 20 units
    // inside it and leaves 8 free. A card from 100 to 300 has its meter from 280 to 292.
    const int x = r.getX() + std::min (5, r.getWidth()), w = r.getWidth() - std::min (5, r.getWidth());
    drawStereoPeakMeter (g, {x + w - 20, r.getY() + 8, 12, r.getHeight() - 16}, *meter, 5, 2, meterMode != 0,
                         PeakMeterBallistics::nowMs());
}

// Draws a card without its ports. The layers pass false for withMeter and leave the meter to
// drawNodeMeter.
void RoutingGraphPanel::Canvas::drawNode (juce::Graphics& g, const Node& n, Area r, bool withMeter)
{
    const auto c = nodeColour (n);
    const bool dim = n.mute;
    // Selection comes with the snapshot and is part of the resting picture; hover and drop target
    // are not, so they count only in the live pass.
    const bool lit = n.selected
                     || (pass == Pass::live
                         && (n.id == hoveredNodeId || (connectionDrag && connectionDrag->target && connectionDrag->target->nodeId == n.id)));
    const auto rf = r.toFloat();
    g.setColour (pal().app.tracks.infoBg.interpolatedWith (c, dim ? 0.03f : 0.08f).withAlpha (0.96f));
    g.fillRoundedRectangle (rf, 7.0f);
    if (lit)
    {
        g.setColour (c.withAlpha (0.9f));
        g.drawRoundedRectangle (rf, 7.0f, 1.8f);
    }
    else
    {
        g.setColour (pal().app.tracks.border.withAlpha (0.85f));
        g.drawRoundedRectangle (rf, 7.0f, 1.0f);
    }
    const int s = std::min (5, r.getWidth());
    g.setColour (c.withAlpha (dim ? 0.38f : 0.88f));
    g.fillRoundedRectangle ((float)r.getX(), r.getY() + 3.0f, (float)s, (float)std::max (0, r.getHeight() - 6), 2.5f);
    const int x = r.getX() + s, w = r.getWidth() - s;
    const auto* meter = meterFor (n.id);
    const bool meterKind = n.kind == RG::NodeKind::track || n.kind == RG::NodeKind::bus || n.kind == RG::NodeKind::master;
    if (meter != nullptr && meterKind && withMeter)
        drawStereoPeakMeter (g, {x + w - 20, r.getY() + 8, 12, r.getHeight() - 16}, *meter, 5, 2, meterMode != 0,
                             PeakMeterBallistics::nowMs());
    const int tx = x + 12, ty = r.getY() + 6;
    int tw = std::max (0, w - 24);
    // Room is kept even when withMeter is false, because the meter is put on top later. A card 180
    // wide has 151 for its title, or 133 with a meter, which ends 10 units short of it.
    if (meter != nullptr)
        tw -= std::min (18, tw);
    // The clamps keep sizes from going negative on small cards. At a height of 60 the inner height
    // is 48: 17 for the title, and the last 10 for the badges.
    const int th = std::max (0, r.getHeight() - 12), tt = std::min (17, th);
    g.setColour (dim ? pal().text.muted : pal().text.bright);
    g.setFont (bandFonts.cardLabel);
    drawTextLocked (g, n.label, tx, ty, tw, tt, juce::Justification::centredLeft, true);
    if (n.kind == RG::NodeKind::track || n.kind == RG::NodeKind::bus)
    {
        drawStatusChips (g, n, c, Area (tx, ty + tt, tw, th - tt).toFloat());
        drawNodeBadges (g, n, c, {x + 14, ty + th - std::min (10, th), std::max (0, w - 28), std::min (10, th)});
    }
    else
    {
        g.setColour (pal().text.muted);
        g.setFont (bandFonts.cardDetail);
        drawTextLocked (g, n.detail, tx, ty + tt, tw, std::min (15, th - tt), juce::Justification::centredLeft, true);
    }
}

// Works out a port's size, colour and strength from hover and drag. Later tests override earlier
// ones, and the result holds what drawPortLook draws with, apart from the palette's canvas colour,
// so it can also serve as a picture's key.
RoutingGraphPanel::Canvas::PortLook RoutingGraphPanel::Canvas::portLook (const Node& n, PortKind kind) const
{
    PortLook look;
    look.colour = kind == PortKind::output    ? pal().text.bright
                  : kind == PortKind::audioIn ? audioColour()
                  : kind == PortKind::midiIn  ? midiColour()
                                              : sidechainColour();
    const PortRef self{n.id, kind};
    const bool hovered = hoveredPort && *hoveredPort == self;
    const bool dragSource = connectionDrag && kind == PortKind::output && connectionDrag->sourceNodeId == n.id;
    const bool dropTarget = connectionDrag && connectionDrag->target && *connectionDrag->target == self;
    const bool candidate = connectionDrag
                           && std::find (connectionDrag->candidates.begin(), connectionDrag->candidates.end(), self)
                                  != connectionDrag->candidates.end();
    if (hovered || dragSource)
    {
        look.radius = 5.5f;
        look.alpha = 0.95f;
    }
    if (connectionDrag)
    {
        // Tested before candidate: the target takes the strongest look even when the connection
        // would be refused, and only the ring's colour then tells the difference.
        if (dropTarget)
        {
            look.radius = 7.0f;
            look.alpha = 1.0f;
            look.ring = (connectionDrag->request.kind == Request::Kind::rejected ? warning : look.colour).withAlpha (0.9f);
        }
        else if (candidate)
        {
            look.radius = 5.0f;
            look.alpha = 0.85f;
        }
        else if (!dragSource)
            look.alpha = 0.14f;
    }
    return look;
}

// The disc in the canvas colour goes first and stands out 1.5 units around the port, which parts
// it from wires and card edge beneath. A ring with alpha 0 means no ring.
void RoutingGraphPanel::Canvas::drawPortLook (juce::Graphics& g, const PortLook& look, juce::Point<float> p)
{
    const float radius = look.radius, a = look.alpha;
    g.setColour (canvasBase().withAlpha (std::min (a + 0.2f, 1.0f)));
    g.fillEllipse (juce::Rectangle<float> (2 * (radius + 1.5f), 2 * (radius + 1.5f)).withCentre (p));
    g.setColour (look.colour.withAlpha (a));
    g.fillEllipse (juce::Rectangle<float> (2 * radius, 2 * radius).withCentre (p));
    if (look.ring.getAlpha() > 0)
    {
        g.setColour (look.ring);
        g.drawEllipse (juce::Rectangle<float> (2 * (radius + 4), 2 * (radius + 4)).withCentre (p), 1.6f);
    }
}

void RoutingGraphPanel::Canvas::drawPorts (juce::Graphics& g, const Node& n, Area r)
{
    for (auto kind : RG::portsOf (n))
        drawPortLook (g, portLook (n, kind), RG::portPosition (r, n, kind));
}

void RoutingGraphPanel::Canvas::drawPortsFromPictures (juce::Graphics& g, juce::Rectangle<int> visible)
{
    // g in the canvas's own pixels. Each look at each place within a pixel is drawn once into a
    // picture of its own and kept; a frame puts the pictures at whole pixels.
    constexpr float reach = 7.0f + 4.0f + 1.6f; // the drop ring's outer edge
    // At zoom 1 the reach of 12.6 rounds up to 13, plus 2 makes 15, so a picture is 31 pixels
    // square. The spare pixels take the shift within a pixel and the soft edge.
    const int half = (int)std::ceil (reach * zoom) + 2, size = 2 * half + 1;
    // Zoom and the palette's canvas colour shape the pictures but are not in the key, so a change
    // of either drops them all. The size is tested once per call, so the store may pass 4096 until
    // the next one.
    if (portPictures.size() > 4096 || portPicturesZoom != zoom || portPicturesPalette != pal().generation)
    {
        portPictures.clear();
        portPicturesZoom = zoom;
        portPicturesPalette = pal().generation;
    }
    const auto toView = viewTransform();
    for (const auto& [id, r] : getLayout().entries)
    {
        const auto* n = nodeOfEntry (id);
        if (n == nullptr || !r.expanded (12).intersects (visible))
            continue;
        for (auto kind : RG::portsOf (*n))
        {
            const auto look = portLook (*n, kind);
            const auto at = RG::portPosition (r, *n, kind).transformedBy (toView);
            // Floor rather than truncation keeps the remainder from 0 up to 1 left of the origin
            // too: -0.25 becomes pixel -1 and remainder 0.75.
            const float ix = std::floor (at.x), iy = std::floor (at.y);
            const PortPictureKey key{look.colour.getARGB(), look.ring.getARGB(), look.radius, look.alpha, at.x - ix, at.y - iy};
            auto it = portPictures.find (key);
            if (it == portPictures.end())
            {
                juce::Image picture (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
                {
                    juce::Graphics pg (picture);
                    // The look is drawn about the origin, scaled first and then moved to the
                    // middle pixel plus the remainder. Placing the picture at ix - half puts the
                    // port exactly where it belongs.
                    pg.addTransform (juce::AffineTransform::scale (zoom).translated ((float)half + key.fx, (float)half + key.fy));
                    drawPortLook (pg, look, {});
                }
                it = portPictures.emplace (key, std::move (picture)).first;
            }
            g.drawImageAt (it->second, (int)ix - half, (int)iy - half);
        }
    }
}

void RoutingGraphPanel::Canvas::drawAddTrackButton (juce::Graphics& g, Area r)
{
    if (r.isEmpty())
        return;
    const bool active = addTrackPressed || addTrackHovered;
    // Drawn one unit inside the box, so the dashed outline, 1.2 wide, stays within it.
    const auto body = juce::Rectangle<float> (r.getX() + 1.0f, r.getY() + 1.0f, (float)std::max (r.getWidth() - 2, 0),
                                              (float)std::max (r.getHeight() - 2, 0));
    g.setColour (audioColour().withAlpha (addTrackPressed ? 0.28f : addTrackHovered ? 0.18f : 0.08f));
    g.fillRoundedRectangle (body, 7.0f);
    juce::Path outline, dashed;
    outline.addRoundedRectangle (body, 7.0f);
    const float dashes[] = {5.0f, 4.0f};
    juce::PathStrokeType (1.2f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (audioColour().withAlpha (active ? 0.9f : 0.5f));
    g.fillPath (dashed);
    // The plus sign takes at most 18 of the room inside the margins, the words the rest: a width
    // of 150 leaves 126, split into 18 and 108.
    const int pw = std::min (18, std::max (r.getWidth() - 24, 0));
    g.setColour (active ? pal().text.bright : pal().text.label);
    g.setFont (juce::Font (17.0f, juce::Font::bold));
    drawTextLocked (g, "+", r.getX() + 12, r.getY(), pw, r.getHeight(), juce::Justification::centredLeft, true);
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    drawTextLocked (g, juce::translate ("Add track"), r.getX() + 12 + pw, r.getY(), std::max (r.getWidth() - 24, 0) - pw,
                r.getHeight(), juce::Justification::centredLeft, true);
}

// The one source of the preview's shape: drawDragPreview paints it and dragFrameArea measures it.
// Anything drawn beyond bounds would fall outside the measured area.
std::optional<RoutingGraphPanel::Canvas::DragPreview> RoutingGraphPanel::Canvas::dragPreview()
{
    if (!connectionDrag)
        return std::nullopt;
    const auto* source = nodeOfEntry (connectionDrag->sourceNodeId);
    const auto sr = RG::layoutBoundsOf (getLayout(), connectionDrag->sourceNodeId);
    // The source may be missing from the nodes or the layout while a drag is held; there is then
    // nothing to start the curve from.
    if (source == nullptr || sr.isEmpty())
        return std::nullopt;
    DragPreview v;
    const auto s = RG::portPosition (sr, *source, PortKind::output);
    v.end = connectionDrag->pointer;
    v.colour = pal().text.bright;
    // Over a target the curve's end leaves the pointer and snaps to the port. If the target's card
    // cannot be found, the end stays at the pointer, but the colour still follows the request.
    if (const auto& target = connectionDrag->target)
    {
        if (const auto* tn = nodeOfEntry (target->nodeId))
            if (const auto tr = RG::layoutBoundsOf (getLayout(), target->nodeId); !tr.isEmpty())
                v.end = RG::portPosition (tr, *tn, target->portKind);
        using K = Request::Kind;
        switch (connectionDrag->request.kind)
        {
            case K::rejected:
                v.colour = warning;
                v.text = Virodad::RoutingEditRules::rejectionMessage (connectionDrag->request.rejection);
                break;
            case K::midiRoute:
            case K::midiInputPicker: v.colour = midiColour(); break;
            case K::sidechainRoute:
            case K::sidechainInputPicker: v.colour = sidechainColour(); break;
            default: v.colour = audioColour(); break;
        }
    }
    const auto e = v.end;
    // How far the curve runs level at both ends: 40 percent of the horizontal distance, at least
    // 30. A distance of 200 gives 80, and 20 gives 30, so near or backward drags still bend.
    const float d = std::max (0.4f * std::abs (e.x - s.x), 30.0f);
    v.path.startNewSubPath (s);
    v.path.cubicTo (s.x + d, s.y, e.x - d, e.y, e.x, e.y);
    // The glow stroke, the end dot and the refusal's box.
    v.bounds = v.path.getBounds().expanded (4.0f).getUnion (juce::Rectangle<float> (8, 8).withCentre (e));
    // The same box as drawDragPreview fills for the message; change both together.
    if (v.text.isNotEmpty())
        v.bounds = v.bounds.getUnion ({std::trunc (e.x) + 12, std::trunc (e.y) - 10, 230, 20});
    return v;
}

void RoutingGraphPanel::Canvas::drawDragPreview (juce::Graphics& g)
{
    const auto v = dragPreview();
    if (!v)
        return;
    const auto e = v->end;
    const auto colour = v->colour;
    g.setColour (colour.withAlpha (0.25f));
    g.strokePath (v->path, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    juce::Path dashed;
    const float dashes[] = {6.0f, 4.0f};
    juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createDashedStroke (dashed, v->path, dashes, 2);
    g.setColour (colour.withAlpha (0.95f));
    // A dashed stroke is built as an outline, so it is filled, not stroked.
    g.fillPath (dashed);
    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (8, 8).withCentre (e));
    if (v->text.isNotEmpty())
    {
        const float x = std::trunc (e.x), y = std::trunc (e.y);
        g.setColour (canvasBase().withAlpha (0.9f));
        g.fillRoundedRectangle ({x + 12, y - 10, 230, 20}, 5.0f);
        g.setColour (warning.withAlpha (0.95f));
        g.setFont (juce::Font (10.5f));
        // The text sits 6 units inside the box at both sides, hence x + 18 and 230 - 12 = 218.
        drawFittedTextLocked (g, v->text, (int)x + 18, (int)y - 10, 218, 20, juce::Justification::centredLeft, 1, 1.0f);
    }
}

namespace
{
void drawLegendChip (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, const juce::String& text, bool dashed)
{
    // Sized by character count with a minimum of 74: "MIDI" gives 52 and becomes 74, "Sidechain"
    // gives 92, which fits its slot of 104.
    const int w = std::max (8 * text.length() + 20, 74), h = 22;
    const auto chip = juce::Rectangle<int> (w, h).withCentre (area.getCentre()).toFloat();
    // Multiplied rather than set, so a colour that arrives faded stays faded: the hidden sidechain
    // entry at 0.4 gets an outline of 0.72 * 0.4, about 0.29.
    g.setColour (colour.withMultipliedAlpha (0.13f));
    g.fillRoundedRectangle (chip, 6.0f);
    g.setColour (colour.withMultipliedAlpha (0.72f));
    if (dashed)
    {
        juce::Path outline, stroke;
        outline.addRoundedRectangle (chip, 6.0f);
        const float dashes[] = {4.0f, 3.0f};
        juce::PathStrokeType (1.0f).createDashedStroke (stroke, outline, dashes, 2);
        g.fillPath (stroke);
    }
    else
        g.drawRoundedRectangle (chip, 6.0f, 1.0f);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    drawTextLocked (g, text, chip, juce::Justification::centred, true);
}
} // namespace

// Each item cuts its slot from the left of what remains, so the order of calls is the order on
// screen. Every cut is limited to the width left, and a narrow canvas ends with empty slots.
void RoutingGraphPanel::Canvas::drawHeader (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (18);
    area = area.withHeight (std::min (42, area.getHeight()));
    g.setColour (pal().text.bright);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    drawTextLocked (g, juce::translate ("Routing"), area.removeFromLeft (std::min (120, area.getWidth())),
                juce::Justification::centredLeft, true);
    drawLegendChip (g, area.removeFromLeft (std::min (92, area.getWidth())), midiColour(), juce::translate ("MIDI"), false);
    area.removeFromLeft (std::min (8, area.getWidth()));
    drawLegendChip (g, area.removeFromLeft (std::min (92, area.getWidth())), audioColour(), juce::translate ("Audio"), false);
    area.removeFromLeft (std::min (8, area.getWidth()));
    drawLegendChip (g, area.removeFromLeft (std::min (104, area.getWidth())),
                    sidechainColour().withMultipliedAlpha (showSidechains ? 1.0f : 0.4f), juce::translate ("Sidechain"), true);
    area.removeFromLeft (std::min (16, area.getWidth()));
    // Title, chips and gaps take 440 and the margins 36, so the hint appears once the canvas is
    // wider than 696.
    if (area.getWidth() > 220)
    {
        g.setColour (pal().text.muted);
        g.setFont (juce::Font (10.5f));
        drawFittedTextLocked (g, connectionDrag ? juce::translate ("Drop on an input, MIDI or key port to connect")
                                         : juce::translate ("Drag from a node's output port to connect. Right-click for options."),
                          area, juce::Justification::centredLeft, 1, 1.0f);
    }
}

// Rebuilt when the canvas size or the palette generation changes. restingLayer calls it before its
// bands start, so that they find it ready and only read it.
const juce::Image& RoutingGraphPanel::Canvas::backgroundImage()
{
    const auto& p = pal();
    if (background.getWidth() != getWidth() || background.getHeight() != getHeight() || backgroundGeneration != p.generation)
    {
        background = juce::Image (juce::Image::RGB, std::max (1, getWidth()), std::max (1, getHeight()), false);
        juce::Graphics bg (background);
        // The image is created without being cleared, so this fill gives its pixels a defined
        // colour before the gradient goes over them.
        bg.fillAll (canvasBase());
        bg.setGradientFill (juce::ColourGradient (p.app.tracks.laneBgEven.darker (0.25f), 0, 0,
                                                  p.app.tracks.laneBgDark.darker (0.25f), 0, (float)getHeight(), false));
        bg.fillAll();
        backgroundGeneration = p.generation;
    }
    return background;
}

// The part of the layer, in layer pixels, that a card's lit outline can touch; paint clips its
// patch to it. The outline reaches 0.9 past the edge, within the 2 allowed, and one more pixel
// covers soft edges. No node or no place in the layout gives an empty area, which paint skips.
juce::Rectangle<int> RoutingGraphPanel::Canvas::litNodeLayerArea (const juce::String& nodeId, float scale)
{
    if (nodeId.isEmpty())
        return {};
    const auto r = RG::layoutBoundsOf (getLayout(), nodeId);
    if (r.isEmpty())
        return {};
    // The lit outline is 1.8 wide on the card's edge.
    return r.toFloat().expanded (2.0f).transformedBy (viewTransform().scaled (scale)).getSmallestIntegerContainer().expanded (1);
}

// The area a drag's visuals cover, in the canvas's own units rather than layer pixels. The target
// card is widened by 14, more than the 11.8 that the drop ring reaches from its port's centre.
juce::Rectangle<int> RoutingGraphPanel::Canvas::dragFrameArea()
{
    const auto preview = dragPreview();
    auto area = preview ? preview->bounds.transformedBy (viewTransform()) : juce::Rectangle<float>();
    if (connectionDrag && connectionDrag->target)
        if (const auto r = RG::layoutBoundsOf (getLayout(), connectionDrag->target->nodeId); !r.isEmpty())
            // The card's lit outline and the drop ring on its port.
            area = area.getUnion (r.toFloat().expanded (14.0f).transformedBy (viewTransform()));
    // Rounded outward, with two units more for smoothed edges.
    return area.getSmallestIntegerContainer().expanded (2);
}
