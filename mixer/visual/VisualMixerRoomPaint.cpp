// The room view: walls, frequency lines, floor grid, the guide's zones and
// the measured tracks standing in it, farthest first.
#include "mixer/visual/VisualMixerPanel.h"

#include "mixer/visual/RoomRaster.h"
#include "mixer/visual/MixGuideProfiles.h"
#include "theme/ThemePalette.h"

#include <cmath>
#include <cstring>

namespace V = Virodad::VisualMixer;

namespace
{
const ThemePalette& pal() { return ThemePalette::instance(); }
juce::Colour white (float alpha) { return juce::Colours::white.withAlpha (alpha); }

// Both chips in the room view use this. It leaves its own border colour set on g, so a caller has
// to choose its text colour afterwards.
void chipBackground (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (juce::Colour (0xff1c1c1c).withAlpha (0.88f));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}
} // namespace

// The picture is built in three layers. The static picture (backdrop, walls, guide) is redrawn
// when its key changes, the room layer (that picture plus the pucks) when its signature changes,
// and the chips are drawn directly on every call. The order matters: the names are laid out first
// because the pucks are painted with their nameArea, and the static picture has to be settled
// before the signature that includes its generation is taken.
void VisualMixerPanel::paintRoomView (juce::Graphics& g, juce::Rectangle<int> plot)
{
    // The plot's background is part of the panel's backdrop.
    juce::Graphics::ScopedSaveState clip (g);
    // A rectangular clip inside the rounded outline: a path clip makes every fill after it
    // intersect an edge table, several times the cost of the room's whole picture.
    g.reduceClipRegion (plot.reduced (2));
    const auto room = roomBounds();
    int unheard = 0;
    auto pucks = buildRoomPucks (room, &unheard);
    layoutRoomNames (pucks, plot.reduced (2));
    // The chips at the top: short of the buttons beside the camera chip, so neither covers the other.
    int chipWidth = std::max (std::min (plot.getWidth() - 16, 430), 0);
    // A visible button cuts the chips off 6 units before its left edge. With the button 300 units
    // right of the plot's edge, 430 becomes 300 - 6 - 8 = 286. The outer max keeps a very narrow
    // plot from giving a negative width.
    for (const auto* b : {&tracksButton, &guideButton})
        if (b->isVisible())
            chipWidth = std::max (std::min (chipWidth, b->getX() - 6 - (plot.getX() + 8)), 0);
    const juce::Rectangle<int> infoChip (plot.getX() + 8, plot.getY() + 8, chipWidth, 22);
    const juce::Rectangle<int> unheardChip (plot.getX() + 8, plot.getY() + 34, chipWidth, 18);
    // The ceiling's label moves down out from under whatever the top of the plot shows there.
    const auto ceiling = V::projectRoomPoint (camera, room, -1, 1, 1).screen;
    // Hidden buttons and an absent unheard chip go in as empty rectangles, so the list keeps its
    // shape. The resulting y depends on what is showing, not just on the camera, which is why it
    // is part of StaticKey.
    const auto frequencyLabel = V::movedDownClearOf (
        {ceiling.x - 45, ceiling.y - 16, 90, 12},
        {infoChip, unheard > 0 ? unheardChip : juce::Rectangle<int>(), modeChipBounds(),
         tracksButton.isVisible() ? tracksButton.getBounds() : juce::Rectangle<int>(),
         guideButton.isVisible() ? guideButton.getBounds() : juce::Rectangle<int>()});
    // Walls, lines, labels and the guide: kept as a picture while size, camera and guide stay.
    auto paintStatic = [&] (juce::Graphics& g) {
        // Room coordinates run from -1 to 1: x is pan from left to right, y is frequency from
        // floor to ceiling, z is depth from the near edge to the back wall.
        auto at = [&] (float x, float y, float z) { return V::projectRoomPoint (camera, room, x, y, z).screen; };
        auto line = [&] (juce::Colour c, float x0, float y0, float z0, float x1, float y1, float z1) {
            g.setColour (c);
            g.drawLine (juce::Line<float> (at (x0, y0, z0), at (x1, y1, z1)), 1.0f);
        };
        auto quad = [&] (juce::Colour c, std::array<juce::Point<float>, 4> q) {
            juce::Path p;
            p.addQuadrilateral (q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y);
            g.setColour (c);
            g.fillPath (p);
        };

        // Walls: back, floor, left and right, and the two mud patches low on the back wall.
        quad (white (0.03f), {at (-1, -1, 1), at (1, -1, 1), at (1, 1, 1), at (-1, 1, 1)});
        quad (white (0.045f), {at (-1, -1, -1), at (1, -1, -1), at (1, -1, 1), at (-1, -1, 1)});
        quad (white (0.02f), {at (-1, -1, -1), at (-1, -1, 1), at (-1, 1, 1), at (-1, 1, -1)});
        quad (white (0.02f), {at (1, -1, -1), at (1, -1, 1), at (1, 1, 1), at (1, 1, -1)});
        // The patches reach from the floor up to the height of 150 Hz and leave the middle of the
        // back wall, pan -0.3 to 0.3, clear.
        const float mud = V::frequencyToRoomHeight (150.0f);
        quad (white (0.05f), {at (-1, -1, 1), at (-0.3f, -1, 1), at (-0.3f, mud, 1), at (-1, mud, 1)});
        quad (white (0.05f), {at (0.3f, -1, 1), at (1, -1, 1), at (1, mud, 1), at (0.3f, mud, 1)});

        g.setFont (juce::Font (10.0f));
        const std::pair<float, const char*> lines[] = {{50.0f, "50 Hz"}, {100.0f, "100"}, {200.0f, "200"}, {500.0f, "500"},
                                                       {1000.0f, "1k"},  {2000.0f, "2k"},  {5000.0f, "5k"},  {10000.0f, "10k"}};
        for (const auto& [hz, label] : lines)
        {
            const float h = V::frequencyToRoomHeight (hz);
            const auto c = white (hz == 1000.0f ? 0.12f : 0.06f);
            // One line across the back wall and one along the left wall meet in the corner x = -1,
            // z = 1, where the label is placed too.
            line (c, -1, h, 1, 1, h, 1);
            line (c, -1, h, -1, -1, h, 1);
            const auto p = at (-1, h, 1);
            g.setColour (white (0.45f));
            g.drawText (label, juce::Rectangle<float> (p.x - 48, p.y - 6, 44, 12), juce::Justification::centredRight);
        }
        // The same five values serve both directions of the floor grid: as pan positions for lines
        // running into the room, and as depths for lines running across it.
        for (float a : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
        {
            line (white (0.06f), a, -1, -1, a, -1, 1);
            line (white (0.06f), -1, -1, a, 1, -1, a);
        }
        // The edges of the floor and the back wall only. The near uprights and the ceiling's side
        // edges are left out, so the room stays open towards the viewer.
        const auto edge = white (0.18f);
        line (edge, -1, -1, -1, 1, -1, -1);
        line (edge, -1, -1, 1, 1, -1, 1);
        line (edge, -1, 1, 1, 1, 1, 1);
        line (edge, -1, -1, -1, -1, -1, 1);
        line (edge, 1, -1, -1, 1, -1, 1);
        line (edge, -1, -1, 1, -1, 1, 1);
        line (edge, 1, -1, 1, 1, 1, 1);

        g.setColour (white (0.5f));
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        auto p = at (0, -1, -1);
        g.drawText ("PAN", juce::Rectangle<float> (p.x - 40, p.y + 4, 80, 12), juce::Justification::centred);
        g.drawText ("FREQUENCY", frequencyLabel, juce::Justification::centred);
        p = at (1, -1, 0);
        g.drawText ("DEPTH", juce::Rectangle<float> (p.x + 6, p.y - 10, 70, 12), juce::Justification::centredLeft);
        g.setColour (white (0.38f));
        g.setFont (juce::Font (9.0f));
        g.drawText ("louder = nearer", juce::Rectangle<float> (p.x + 6, p.y + 2, 90, 11), juce::Justification::centredLeft);

        // The guide's zones: boxes in pan, frequency and depth, named at their near top-left corner.
        const auto& guide = V::mixGuideProfileAt (getGuideProfile());
        if (guide.zoneCount > 0 && guideOpacity > 0.01f)
            for (int z = 0; z < guide.zoneCount; ++z)
            {
                const auto& zone = guide.zones[z];
                const float y0 = V::frequencyToRoomHeight (zone.lowHz), y1 = V::frequencyToRoomHeight (zone.highHz);
                // The index is three bits: 1 picks the pan side, 2 the frequency edge, 4 the
                // depth. Corner 5, which is 1 + 4, is panMax at the low frequency and depthMax;
                // corner 2 is panMin at the high frequency and depthMin.
                auto corner = [&] (int i) {
                    return at ((i & 1) ? zone.panMax : zone.panMin, (i & 2) ? y1 : y0, (i & 4) ? zone.depthMax : zone.depthMin);
                };
                // This fills the face at depthMin. The order 0, 1, 3, 2 walks round its outline;
                // 0, 1, 2, 3 would cross over and fill a bow tie.
                quad (white (0.03f * guideOpacity), {corner (0), corner (1), corner (3), corner (2)});
                g.setColour (white (0.22f * guideOpacity));
                // Joins each corner to the ones that differ from it in a single bit, and only from
                // the side where that bit is clear. Of the 8 x 3 = 24 combinations that leaves 12,
                // so each edge of the box is drawn once. A second pass over a translucent line
                // would make it brighter.
                for (int i = 0; i < 8; ++i)
                    for (int bit : {1, 2, 4})
                        if ((i & bit) == 0)
                            g.drawLine (juce::Line<float> (corner (i), corner (i | bit)), 1.0f);
                const auto label = corner (2);
                g.setColour (white (0.6f * guideOpacity));
                g.setFont (juce::Font (10.0f));
                g.drawText (zone.label, juce::Rectangle<float> (label.x + 4, label.y + 2, 120, 12), juce::Justification::topLeft);
            }

    };
    // A value that paintStatic reads and that can change by itself has to be represented here,
    // otherwise the old picture stays on screen.
    struct StaticKey
    {
        int width = 0, height = 0;
        float scale = 0.0f, yaw = 0.0f, pitch = 0.0f, opacity = 0.0f;
        int guide = -1;
        float frequencyLabelY = 0.0f;
        // Images compare by the pixel data they share, not by content, so a changed backdrop has
        // to arrive as a new image. Holding it here also keeps that data alive, so a later image
        // cannot turn up at the same address and look equal.
        juce::Image backdrop; // the picture under it
        bool operator== (const StaticKey&) const = default;
    };
    // Content-keyed, so any panel may use it; message thread only.
    static StaticKey cachedKey;
    // There is one slot, not one per panel: a panel with a different key replaces the picture.
    static juce::Image cachedPicture;
    // Pixels per logical unit. Both cached images are made at this density so that text and lines
    // stay sharp on a scaled display.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const StaticKey key{plot.getWidth(), plot.getHeight(), scale, camera.yaw, camera.pitch, guideOpacity, getGuideProfile(), frequencyLabel.getY(), backdrop};
    if (!(key == cachedKey) || !cachedPicture.isValid())
    {
        // Opaque, over the backdrop: putting it on screen is then a copy, not a blend.
        cachedPicture = juce::Image (juce::Image::RGB, std::max (1, juce::roundToInt ((float)plot.getWidth() * scale)),
                                     std::max (1, juce::roundToInt ((float)plot.getHeight() * scale)), false);
        juce::Graphics pg (cachedPicture);
        // Moves the plot's corner to the image's corner, then scales to pixels, so paintStatic can
        // go on using panel coordinates. With the plot at (10, 20) and a scale of 2, the point
        // (15, 30) lands on pixel (10, 20).
        pg.addTransform (juce::AffineTransform::translation ((float)-plot.getX(), (float)-plot.getY()).scaled (scale));
        // Drawn before the clip is reduced, so the 2 unit rim around the room shows the backdrop
        // too.
        pg.drawImageAt (backdrop, 0, 0);
        pg.reduceClipRegion (plot.reduced (2));
        paintStatic (pg);
        cachedKey = key;
        // The generation is mixed into roomPucksSignature, so a new static picture also forces the
        // room layer to be drawn again.
        ++staticPictureGeneration;
    }

    // The pucks over the picture, kept while everything they draw from stays: a still room
    // (stopped, or nothing new measured) is one copy a frame.
    const auto signature = roomPucksSignature (pucks, scale);
    if (!roomLayer.isValid() || signature != roomLayerSignature || roomLayer.getWidth() != cachedPicture.getWidth()
        || roomLayer.getHeight() != cachedPicture.getHeight())
    {
        // The layer's memory is reused while the size stays. It need not be cleared, because the
        // picture copied in below has the same size and covers it all.
        if (roomLayer.getWidth() != cachedPicture.getWidth() || roomLayer.getHeight() != cachedPicture.getHeight())
            roomLayer = juce::Image (juce::Image::RGB, cachedPicture.getWidth(), cachedPicture.getHeight(), false);
        juce::Graphics lg (roomLayer);
        // Copied before the transform is added: the picture is in pixels already, and the
        // transform would move and scale it a second time.
        lg.drawImageAt (cachedPicture, 0, 0);
        lg.addTransform (juce::AffineTransform::translation ((float)-plot.getX(), (float)-plot.getY()).scaled (scale));
        lg.reduceClipRegion (plot.reduced (2));
        // Stems go straight into the layer's pixels: its origin is the plot's, at the pixel scale.
        roomLayerTarget = {&roomLayer, plot.getPosition(), scale,
                           ((plot.reduced (2) - plot.getPosition()).toFloat() * scale).getSmallestIntegerContainer()};
        // Painted in list order, so a nearer puck covers those behind it.
        for (const auto& puck : pucks)
            paintRoomPuck (lg, room, puck);
        // The target is set only while this layer is being painted. When it is empty,
        // paintRoomPuck draws its stems and bars as paths through the Graphics it was given.
        roomLayerTarget = {};
        // Pruning belongs to a redraw, not to a frame. The used marks are set while pucks are
        // painted, so pruning on a frame that painted none would throw out the pictures the next
        // redraw needs.
        pruneRoomShadows();
        pruneRoomPuckSprites();
        roomLayerSignature = signature;
        ++roomLayerRenders;
    }
    // At a scale of 1 the layer is placed pixel for pixel. Otherwise it holds more or fewer pixels
    // than the plot has units and is fitted back into the plot's rectangle.
    if (scale == 1.0f)
        g.drawImageAt (roomLayer, plot.getX(), plot.getY());
    else
        g.drawImage (roomLayer, plot.toFloat());

    // What the camera shows, and how many shown tracks have not been measured yet.
    static const char* const names[] = {"", "Front", "Top", "Side", "Orbit"};
    // Indexed by cameraMode like the names, so both tables need an entry for each mode, in the
    // same order. Entry 0 is blank.
    static const char* const hints[] = {"", "pan across, frequency up", "pan across, depth up the screen - nearer is louder",
                                        "depth across (nearer at the left), frequency up", "drag the room to turn it"};
    chipBackground (g, infoChip.toFloat());
    // The title gets up to 118 units and the hint what is left. A 430 wide chip has 414 inside:
    // 118 for the title, 296 for the hint. A 100 wide chip gives its 84 to the title, and the
    // hint's width is held at 0.
    const int t = std::min (std::max (chipWidth - 16, 0), 118);
    g.setColour (pal().accent.primary);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (juce::String ("Room: ") + names[cameraMode], plot.getX() + 16, plot.getY() + 8, t, 22, juce::Justification::centredLeft);
    g.setColour (white (0.6f));
    g.setFont (juce::Font (11.0f));
    g.drawText (hints[cameraMode], plot.getX() + 16 + t, plot.getY() + 8, std::max (chipWidth - 16 - t, 0), 22, juce::Justification::centredLeft, true);
    if (unheard > 0)
    {
        chipBackground (g, unheardChip.toFloat());
        g.setColour (white (0.55f));
        g.setFont (juce::Font (10.0f));
        // The number goes in after the translation, so the text looked up stays the same for any
        // count.
        g.drawText (juce::translate ("%N% not heard yet - they wait in the No signal lane.").replace ("%N%", juce::String (unheard)),
                    plot.getX() + 16, plot.getY() + 34,
                    std::max (chipWidth - 16, 0), 18, juce::Justification::centredLeft, true);
    }
}

namespace
{
// The radius a room puck is drawn at, to the whole pixel its picture is placed by.
int roomPuckRadius (const V::Projected& p) { return juce::roundToInt ((float)juce::roundToInt (11.0f * std::max (p.scale, 0.35f) * 4.0f) / 4.0f); }
} // namespace

// The pucks in front first: they keep the places a reader looks at. Laid out again only when a
// puck, a name or the room moved.
void VisualMixerPanel::layoutRoomNames (std::vector<RoomPuck>& pucks, juce::Rectangle<int> area)
{
    // One entry per puck, nearest first, which is the reverse of the list's painting order.
    std::vector<V::PuckName> names;
    names.reserve (pucks.size());
    for (auto it = pucks.rbegin(); it != pucks.rend(); ++it)
    {
        // Has to be the radius used for placing the name in paintRoomPuck. At a scale of 0.8 it is
        // 8.8, rounded to 8.75 in quarter steps and then to 9. The 0.35 floor on the scale makes 4
        // the smallest.
        const int r = roomPuckRadius (it->p);
        const auto centre = juce::Point<float> (it->p.screen.x, it->p.screen.y).roundToInt();
        names.push_back ({{centre.x - r, centre.y - r, 2 * r, 2 * r}, nameWidth (*it->c)});
    }
    if (names != roomLaidOutNames || area != roomLaidOutArea)
    {
        // Right of the puck, as wide as the room's name picture.
        roomNameAreas = V::layoutPuckNames (names, area, {true, 5, 130});
        // The names are moved away here, after the layout has used them, so the loop below has to
        // count by pucks.
        roomLaidOutNames = std::move (names);
        roomLaidOutArea = area;
    }
    // Undoes the reversal: with three pucks, area 0 goes to pucks[2], the nearest. The areas have
    // to be as many as the pucks and in the order the names went in.
    for (size_t i = 0; i < pucks.size(); ++i)
        pucks[pucks.size() - 1 - i].nameArea = roomNameAreas[i];
}

// Draws from the bottom up: floor shadow, stem, frequency range, bands, body, name, warning mark.
// A track without an analysis, or one faded to nearly nothing, draws nothing and leaves its cached
// pictures unmarked, so the next prune drops them.
void VisualMixerPanel::paintRoomPuck (juce::Graphics& g, juce::Rectangle<float> room, const RoomPuck& puck)
{
    const auto& c = *puck.c;
    const auto* slot = findTrackAnalysis (c.trackId);
    if (slot == nullptr)
        return;
    const auto& r = slot->displayed;
    const bool silenced = c.mute || c.dimmed;
    // A muted or dimmed track keeps 40 percent of its fade: at a fade of 0.5 that is 0.2. This
    // alpha goes into the body, name, stem, shadow and mark.
    const float a = puck.fade * (silenced ? 0.4f : 1.0f);
    if (a <= 0.01f)
        return;
    const float X = puck.p.screen.x, Y = puck.p.screen.y, d = std::max (puck.p.scale, 0.35f), m = 11.0f * d;
    const float z = V::depthFromLevelDb (r.levelDb);
    const auto colour = c.colour.withMultipliedAlpha (a);
    // The depth is fixed by the track's level, so the stem's foot, the range bar and the band
    // boxes lie in one upright plane across the room.
    auto at = [&] (float x, float y) { return V::projectRoomPoint (camera, room, x, y, z).screen; };

    const auto floor = at (c.pan, -1.0f);
    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    {
        // The floor shadow: one picture per size and darkness, shared by every puck.
        const auto& shadow = roomShadow (d, a, physical);
        // Centres the ellipse under the stem: it is 24 by 8.16 units at d = 1, and half of each is
        // taken off. The whole-unit corner keeps the shadow from being resampled at a scale of 1.
        const auto at = juce::Point<float> (floor.x - 12 * d, floor.y - 4.08f * d).roundToInt();
        g.drawImage (shadow, juce::Rectangle<float> ((float)at.x, (float)at.y, (float)shadow.getWidth() / physical, (float)shadow.getHeight() / physical));
    }
    const auto stemColour = colour.withMultipliedAlpha (0.35f);
    // From panel coordinates to the layer's pixels. The direct drawing calls bypass the Graphics
    // and its transform, so points, lengths and thicknesses have to be converted by hand.
    auto toLayer = [this] (juce::Point<float> p) { return (p - roomLayerTarget.origin.toFloat()) * roomLayerTarget.scale; };
    if (roomLayerTarget.image != nullptr)
    {
        const float k = roomLayerTarget.scale;
        V::drawDashedHairline (*roomLayerTarget.image, roomLayerTarget.clip, toLayer ({X, Y}), toLayer (floor), k, 2.0f * k, 3.0f * k, stemColour);
    }
    else
    {
        juce::Path stem, dashed;
        stem.startNewSubPath (X, Y);
        stem.lineTo (floor);
        // The same pattern as in the layer, 2 on and 3 off, here in logical units.
        const float dashes[] = {2.0f, 3.0f};
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, stem, dashes, 2);
        g.setColour (stemColour);
        g.fillPath (dashed);
    }
    // For the range as for the bands, 2 shows it for all tracks and 1 for selected ones only.
    if (rangeSetting == 2 || (rangeSetting == 1 && c.selected))
    {
        const float centre = V::frequencyToRoomHeight (r.centroidHz);
        // The stereo spread at the centroid's height, measured on screen after projection, so
        // turning the camera narrows the bar. The bar does not get thinner than 9 * d, which keeps
        // a mono track visible.
        const float E = at (c.pan - r.spread, centre).getDistanceFrom (at (c.pan + r.spread, centre));
        const auto low = at (c.pan, V::frequencyToRoomHeight (r.lowHz)), high = at (c.pan, V::frequencyToRoomHeight (r.highHz));
        const auto barColour = colour.withMultipliedAlpha (c.selected ? 0.34f : 0.2f);
        const float thickness = std::max (E, 9.0f * d);
        if (roomLayerTarget.image != nullptr)
        {
            const float k = roomLayerTarget.scale;
            V::fillRoundedBar (*roomLayerTarget.image, roomLayerTarget.clip, toLayer (low), toLayer (high), thickness * k, barColour);
        }
        else
        {
            juce::Path bar;
            bar.startNewSubPath (low);
            bar.lineTo (high);
            g.setColour (barColour);
            g.strokePath (bar, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
    if (bandSetting == 2 || (bandSetting == 1 && c.selected))
    {
        // Bands are judged against the track's loudest one. If its index is outside the array, the
        // overall level stands in.
        const float top = r.peakBand >= 0 && r.peakBand < V::maxBands ? r.bandDb[(size_t)r.peakBand] : r.levelDb;
        const int count = std::min (std::max (r.bandCount, 0), V::maxBands);
        for (int i = 0; i < count; ++i)
        {
            const float db = r.bandDb[(size_t)i];
            if (db < top - 30.0f)
                continue;
            // Half the box's width in pan. The minimum keeps a band without spread from collapsing
            // into a line.
            const float h = std::max (V::spreadOf (r.bandPan[(size_t)i], r.bandWidth[(size_t)i]), 0.02f);
            const float lo = V::frequencyToRoomHeight ((float)V::bandLowerHz (i));
            const float hi = V::frequencyToRoomHeight ((float)V::bandUpperHz (i));
            const float pan = r.bandPan[(size_t)i];
            juce::Path box;
            const auto p0 = at (pan - h, lo), p1 = at (pan + h, lo), p2 = at (pan + h, hi), p3 = at (pan - h, hi);
            box.addQuadrilateral (p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
            // Opacity rises with the band's level inside the 30 dB window: 0.12 at the bottom,
            // 0.395 in the middle, 0.67 at the peak, before fade and selection. It starts from
            // c.colour because withAlpha replaces the alpha already multiplied into colour.
            g.setColour (c.colour.withAlpha ((silenced ? 0.4f : 1.0f) * puck.fade * (c.selected ? 1.0f : 0.55f)
                                             * ((db - (top - 30.0f)) / 30.0f * 0.55f + 0.12f)));
            g.fillPath (box);
        }
    }
    // Body, rings and number, and the name: a picture each per track while its look stays (the
    // name's does not change with the puck's size, so a puck moving in depth redraws only its body).
    const auto& sprite = roomPuckSprite (c, colour, a, m, physical);
    const float scale = sprite.key.scale;
    const auto centre = juce::Point<float> (X, Y).roundToInt();
    g.setOpacity (1.0f); // the fade is in the picture
    // drawn is the part of the full picture that was kept, in pixels. Dividing by the scale gives
    // units, and taking off the origin puts the body's middle on the puck's centre even when the
    // picture has been trimmed.
    g.drawImage (sprite.image, (sprite.drawn.toFloat() / scale).translated ((float)(centre.x - sprite.originX), (float)(centre.y - sprite.originY)));
    const auto& name = sprite.name;
    if (name.image.isValid())
    {
        // At a whole pixel, so the picture is copied rather than resampled; right of the puck
        // unless that place would cover another name or puck.
        const auto at = puck.nameArea.isEmpty() ? juce::Point<int> (centre.x + roomPuckRadius (puck.p) + 5, centre.y - 7) : puck.nameArea.getPosition();
        g.drawImage (name.image, (name.drawn.toFloat() / scale).translated ((float)at.x, (float)at.y));
    }
    // Drawn directly at the body's lower left, so it is not in the sprite key, but it has to be in
    // the signature. At d = 1 the mark is 12 units wide and starts 14.6 left of the centre.
    if (r.lowEndOffCentre)
    {
        const float b = std::max (6.0f * d, 5.0f);
        const juce::Rectangle<float> mark (X - m - 0.6f * b, Y + m - 0.6f * b, 2 * b, 2 * b);
        g.setColour (pal().app.meters.warning.withAlpha (a));
        g.fillEllipse (mark);
        g.setColour (juce::Colours::black.withAlpha (0.85f * a));
        g.setFont (juce::Font (std::max (1.6f * b, 8.0f), juce::Font::bold));
        g.drawText ("!", mark, juce::Justification::centred);
    }
}

// Size and darkness are rounded before they become the key, so pucks that differ by less than a
// step share a picture. Marking it used carries it over the next prune.
const juce::Image& VisualMixerPanel::roomShadow (float d, float a, float scale)
{
    const int quarterWidth = juce::roundToInt (24.0f * d * 4.0f), alpha = juce::roundToInt (0.35f * a * 255.0f);
    // Width from bit 40 up, alpha in bits 32 to 39, scale in thousandths below. For d = 1, a = 1
    // and a scale of 1.5 the parts are 96, 89 and 1500.
    const auto key = (juce::uint64)quarterWidth << 40 | (juce::uint64)alpha << 32 | (juce::uint64)juce::roundToInt (scale * 1000.0f);
    auto& shadow = roomShadows[key];
    shadow.used = true;
    if (!shadow.image.isValid())
    {
        // Taken from the rounded width, not from d, so the picture does not depend on which puck
        // asked first.
        const float w = (float)quarterWidth / 4.0f, h = w * (8.16f / 24.0f);
        shadow.image = juce::Image (juce::Image::ARGB, std::max (1, (int)std::ceil (w * scale)), std::max (1, (int)std::ceil (h * scale)), true);
        juce::Graphics g (shadow.image);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8)alpha));
        g.fillEllipse (0.0f, 0.0f, w * scale, h * scale);
    }
    return shadow.image;
}

// Drops what went unused since the last call and clears the marks on the rest. It therefore has to
// run after all pucks of a redraw are painted, and once per redraw.
void VisualMixerPanel::pruneRoomShadows()
{
    for (auto it = roomShadows.begin(); it != roomShadows.end();)
    {
        if (!it->second.used)
            it = roomShadows.erase (it);
        else
            (it++)->second.used = false;
    }
}

const VisualMixerPanel::RoomPuckSprite& VisualMixerPanel::roomPuckSprite (const ChannelVM& c, juce::Colour colour, float a, float m, float scale)
{
    // The colour already carries the fade and the mute in its alpha, so a has no field of its own.
    // The radius is kept in quarter units, so tiny depth changes do not redraw the body.
    RoomSpriteKey key{colour.getARGB(), juce::roundToInt (m * 4.0f), scale, c.selected, c.trackIndex + 1};
    // One entry per track: a new look replaces the old picture rather than being added beside it.
    auto& sprite = roomPuckSprites[c.trackId];
    sprite.used = true;
    RoomNameKey nameKey{c.name, juce::roundToInt ((c.selected ? 0.95f : 0.8f) * a * 255.0f), scale};
    // Checked before the body's early return below, so a renamed track gets its new name even when
    // its body is unchanged.
    if (!sprite.name.image.isValid() || !(sprite.name.key == nameKey))
    {
        auto& name = sprite.name;
        name.key = nameKey;
        name.image = juce::Image (juce::Image::ARGB, std::max (1, juce::roundToInt (130.0f * scale)), std::max (1, juce::roundToInt (14.0f * scale)), true);
        {
            // The scope ends the Graphics before coveredArea reads the pixels.
            juce::Graphics g (name.image);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8)nameKey.alpha));
            g.setFont (juce::Font (11.0f));
            g.drawText (c.name, juce::Rectangle<float> (0.0f, 0.0f, 130.0f, 14.0f), juce::Justification::centredLeft, true);
        }
        name.drawn = name.image.getBounds();
        // Trimmed only at a scale of 1, where the offset of the kept part is a whole unit. The
        // copy matters: a clipped image still refers to the full one and would keep its memory. A
        // name with no visible pixels becomes a null image, which paintRoomPuck skips.
        if (scale == 1.0f)
        {
            const auto covered = coveredArea (name.image);
            name.drawn = covered;
            name.image = covered.isEmpty() ? juce::Image() : name.image.getClippedImage (covered).createCopy();
        }
        ++roomSpriteRenders;
    }
    if (sprite.image.isValid() && sprite.key == key)
        return sprite;
    m = (float)key.quarterRadius / 4.0f;
    // Room for the outer ring all round.
    const int reach = (int)std::ceil (2.0f * m + 5.0f), right = reach, half = std::max (reach, 8);
    sprite.originX = reach;
    sprite.originY = half;
    sprite.image = juce::Image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float)(reach + right) * scale)),
                                std::max (1, juce::roundToInt ((float)(2 * half) * scale)), true);
    {
        juce::Graphics g (sprite.image);
        g.addTransform (juce::AffineTransform::scale (scale));
        const float X = (float)reach, Y = (float)half, d = m / 11.0f;
        juce::ColourGradient body (colour.brighter (0.32f), X - 0.3f * m, Y - 0.4f * m, colour.darker (0.45f), X, Y + m, true);
        body.addColour (0.5, colour);
        g.setGradientFill (body);
        g.fillEllipse (X - m, Y - m, 2 * m, 2 * m);
        if (c.selected)
        {
            // A glow that weakens outwards: alpha 0.22 at the body, 0.11 at the middle ring and 0
            // at the outermost, all times a.
            for (int n = 2; n >= 0; --n)
            {
                const float v = (float)n / 2.0f, w = 9.0f * v * d + 2.0f;
                g.setColour (white ((1.0f - v) * 0.22f * a));
                g.drawEllipse (X - m - w, Y - m - w, 2 * (m + w), 2 * (m + w), 2.0f * v + 1.5f);
            }
            g.setColour (white (0.95f * a));
            g.drawEllipse (X - m - 2, Y - m - 2, 2 * m + 4, 2 * m + 4, 2.0f);
        }
        else
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f * a));
            g.drawEllipse (X - m + 0.5f, Y - m + 0.5f, 2 * m - 1, 2 * m - 1, 1.0f);
        }
        // Smaller bodies have no room for a number. The font grows with the radius, 9.9 at m = 9,
        // and stops at 12.
        if (m >= 9.0f)
        {
            g.setColour (white (0.9f * a));
            g.setFont (juce::Font (std::min (1.1f * m, 12.0f), juce::Font::bold));
            g.drawText (juce::String (key.number), juce::Rectangle<float> (X - m, Y - m, 2 * m, 2 * m), juce::Justification::centred);
        }
    }
    sprite.drawn = sprite.image.getBounds();
    // Unlike the name, a body with nothing visible keeps its full picture, because paintRoomPuck
    // draws it without checking that it is valid.
    if (scale == 1.0f)
        if (const auto covered = coveredArea (sprite.image); !covered.isEmpty())
        {
            sprite.drawn = covered;
            sprite.image = sprite.image.getClippedImage (covered).createCopy();
        }
    sprite.key = key;
    ++roomSpriteRenders;
    return sprite;
}

// Whatever paintRoomPuck reads has to reach this hash, directly or through a value derived from
// it; a change that does not would leave the old layer on screen.
juce::uint64 VisualMixerPanel::roomPucksSignature (const std::vector<RoomPuck>& pucks, float scale) const
{
    // FNV-1a over everything the pucks are drawn from.
    juce::uint64 h = 1469598103934665603ull;
    auto mix = [&h] (juce::uint64 v) {
        for (int i = 0; i < 8; ++i, v >>= 8)
            h = (h ^ (v & 0xff)) * 1099511628211ull;
    };
    // Hashes the exact bits, so the smallest change in a value counts.
    auto mixFloat = [&mix] (float f) {
        juce::uint32 bits;
        std::memcpy (&bits, &f, sizeof bits);
        mix (bits);
    };
    mix ((juce::uint64)staticPictureGeneration);
    mixFloat (scale);
    // Keeps the two settings apart while bandSetting is below 16: range 2 with band 1 gives 33,
    // range 1 with band 2 gives 18.
    mix ((juce::uint64)(rangeSetting * 16 + bandSetting));
    mixFloat (camera.yaw);
    mixFloat (camera.pitch);
    for (const auto& p : pucks)
    {
        const auto& c = *p.c;
        mix ((juce::uint64)c.trackId);
        mix ((juce::uint64)c.trackIndex);
        mix ((juce::uint64)c.name.hashCode64());
        // Colour from bit 8 up, selection in bit 1, silence in bit 0. Mute and dimmed share a bit
        // because they are drawn alike.
        mix ((juce::uint64)c.colour.getARGB() << 8 | (c.selected ? 1u : 0u) << 1 | (c.mute || c.dimmed ? 1u : 0u));
        for (const float f : {p.p.screen.x, p.p.screen.y, p.p.depth, p.p.scale, p.fade})
            mixFloat (f);
        const auto* slot = findTrackAnalysis (c.trackId);
        // Such a puck is not painted. Once its track has an analysis, the values below join the
        // hash and the layer is redrawn.
        if (slot == nullptr)
            continue;
        const auto& r = slot->displayed;
        for (const float f : {r.levelDb, r.centroidHz, r.lowHz, r.highHz, r.spread})
            mixFloat (f);
        // The cast to 32 bits first keeps a peakBand of -1 within its half of the word.
        mix ((juce::uint64)(juce::uint32)r.peakBand << 32 | (juce::uint32)r.bandCount << 1 | (r.lowEndOffCentre ? 1u : 0u));
        // The same condition as for drawing the boxes, so band values that are not shown do not
        // cause redraws.
        if (bandSetting == 2 || (bandSetting == 1 && c.selected))
            for (int i = 0; i < std::min (std::max (r.bandCount, 0), V::maxBands); ++i)
            {
                mixFloat (r.bandDb[(size_t)i]);
                mixFloat (r.bandPan[(size_t)i]);
                mixFloat (r.bandWidth[(size_t)i]);
            }
    }
    return h;
}

// Works like pruneRoomShadows and drops the pictures of tracks that were not painted in this
// redraw.
void VisualMixerPanel::pruneRoomPuckSprites()
{
    for (auto it = roomPuckSprites.begin(); it != roomPuckSprites.end();)
    {
        if (!it->second.used)
            it = roomPuckSprites.erase (it);
        else
            (it++)->second.used = false;
    }
}
